/*
 * Keeps the running input reachable through one global record, so that a dying process can still
 * write it out. The main thread calls beginInput, runs the input and calls endInput; in between,
 * the watch thread reads the start times and the allocator hooks update the heap counters. Once
 * the crash handler is installed, an abort, a sanitizer report, too much heap growth and a hang
 * lead to saveCurrentInput. The byte mutations stand apart from this state and draw from the
 * caller's generator.
 */
#include "MutationLoopSupport.h"

#include <algorithm>
#include <ctime>
#include <chrono>
#include <pthread.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// GCC defines a macro for AddressSanitizer, while Clang answers through __has_feature. That test
// is nested because a preprocessor without __has_feature could not parse the call.
#define ORVALENT_FUZZ_HAS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVALENT_FUZZ_HAS_ASAN 1
#endif
#endif

#if ORVALENT_FUZZ_HAS_ASAN
// The sanitizer's runtime defines these, so a build without it must not refer to them or it would
// not link.
extern "C"
{
    void __sanitizer_set_death_callback (void (*callback)());
    int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*, size_t),
                                                   void (*freeHook) (const volatile void*));
    size_t __sanitizer_get_allocated_size (const volatile void* p);
    int __sanitizer_get_ownership (const volatile void* p);
}
#endif

// UndefinedBehaviorSanitizer has its own runtime beside AddressSanitizer's (with GCC) and ends the process
// without the death callback; aborting instead lets the handler save the input.
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1:abort_on_error=1"; }

namespace mutationloop
{
namespace
{
// What the crash handler needs, prepared before each input so that the handler only calls write(2).
struct CurrentInput
{
    // Borrowed from the caller's vector, not copied; endInput leaves it set because runForSeconds
    // may still save the input after run returns.
    const uint8_t* data = nullptr;
    size_t size = 0;
    // A fixed array, so that the handler has a ready C string and need not allocate.
    char failurePath[512] {};
    std::atomic<bool> written { false };
    // Zero in either start time means that this clock is not running, and the watch then skips its
    // limit.
    std::atomic<long long> startedMs { 0 };
    std::atomic<long long> startedCpuMs { 0 };
    // The processor-time clock of the thread that runs the input: the processor's own worker threads, which
    // some inputs start, do not count against it.
    std::atomic<clockid_t> cpuClock { CLOCK_PROCESS_CPUTIME_ID };
    // -1 means not paused; 0 would not do, since a pause in the input's first millisecond stores
    // 0.
    long long elapsedBeforePauseMs = -1; // while paused: the input's time so far
};

CurrentInput current;

// The captured stderr of the running input, and the real stderr while it is captured.
int capturedOutputFd = -1;
// Both descriptors stay -1 unless captureOutputDuringInputs opens its file, which makes capturing
// optional for the functions below.
int realStderrFd = -1;

// May be called repeatedly: both endInput and saveCurrentInput use it, and repeating the dup2
// changes nothing.
void stopCapturing()
{
    if (realStderrFd >= 0)
        dup2 (realStderrFd, STDERR_FILENO);
}

/** Copies what the input printed to the real stderr. */
void replayCapturedOutput()
{
    if (capturedOutputFd < 0 || lseek (capturedOutputFd, 0, SEEK_SET) != 0)
        return;
    char buffer[4096];
    for (ssize_t n; (n = read (capturedOutputFd, buffer, sizeof (buffer))) > 0;)
        [[maybe_unused]] auto written = write (STDERR_FILENO, buffer, (size_t) n);
}

void writeText (const char* text) { [[maybe_unused]] auto n = write (STDERR_FILENO, text, std::strlen (text)); }

void onAbortSignal (int)
{
    // The default action must be back before the signal is raised again; otherwise it would return
    // to this handler instead of ending the process with SIGABRT.
    saveCurrentInput();
    std::signal (SIGABRT, SIG_DFL);
    std::raise (SIGABRT);
}

// Atomic because the hooks run on whichever thread allocates. The live count can go below zero
// when an input frees older memory, but the peak starts at 0 and only rises: allocating 10 MB,
// freeing it and allocating 4 MB leaves a peak of 10 MB.
std::atomic<long long> liveDelta { 0 };
std::atomic<long long> peakDelta { 0 };

#if ORVALENT_FUZZ_HAS_ASAN
void onMalloc (const volatile void*, size_t size)
{
    const auto live = liveDelta.fetch_add ((long long) size) + (long long) size;
    auto peak = peakDelta.load();
    // A failed exchange reloads peak, so the loop ends once this thread has stored its value or
    // another has stored one at least as large. Nothing here may allocate, as that would call the
    // hook again.
    while (live > peak && ! peakDelta.compare_exchange_weak (peak, live))
    {
    }
}

void onFree (const volatile void* p)
{
    // The free hook gets no size, so it is asked from the sanitizer, and only for a pointer its
    // allocator owns.
    if (p != nullptr && __sanitizer_get_ownership (p))
        liveDelta.fetch_sub ((long long) __sanitizer_get_allocated_size (p));
}
#endif
} // namespace

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}

static long long cpuMs (clockid_t clock)
{
    timespec time {};
    clock_gettime (clock, &time);
    // Whole milliseconds, rounded down: 2 s and 345678900 ns give 2345.
    return (long long) time.tv_sec * 1000 + time.tv_nsec / 1000000;
}

long long processCpuMs() { return cpuMs (CLOCK_PROCESS_CPUTIME_ID); }

Bytes readFile (const std::filesystem::path& path)
{
    // A file that cannot be opened yields an empty vector, not an error.
    std::ifstream in (path, std::ios::binary);
    return Bytes (std::istreambuf_iterator<char> (in), {});
}

void writeFile (const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream (path, std::ios::binary | std::ios::trunc)
        .write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());
}

//==============================================================================
void installCrashHandler()
{
    std::signal (SIGABRT, onAbortSignal);
#if ORVALENT_FUZZ_HAS_ASAN
    // A sanitizer report need not raise SIGABRT, hence the second route. If both fire for one
    // input, the written flag lets only the first save it.
    __sanitizer_set_death_callback (saveCurrentInput);
#endif
}

void beginInput (const Bytes& input, const std::string& failurePath)
{
    current.data = input.data();
    current.size = input.size();
    std::snprintf (current.failurePath, sizeof (current.failurePath), "%s", failurePath.c_str());
    current.written = false;
    if (capturedOutputFd >= 0)
    {
        std::fflush (stderr);
        // Truncating does not move the file offset, so the seek must follow; without it the next
        // output would start after a gap of zeros.
        [[maybe_unused]] auto truncated = ftruncate (capturedOutputFd, 0);
        lseek (capturedOutputFd, 0, SEEK_SET);
        dup2 (capturedOutputFd, STDERR_FILENO);
    }
    liveDelta = 0;
    peakDelta = 0;
    // The clocks start after data, size and path are set, so the watch cannot abort on an input
    // that is only half recorded.
    current.startedMs = nowMs();
    clockid_t clock = CLOCK_PROCESS_CPUTIME_ID;
    if (pthread_getcpuclockid (pthread_self(), &clock) != 0)
        clock = CLOCK_PROCESS_CPUTIME_ID;
    // Stored before the start time, so that the watch does not subtract a reading of one clock
    // from another.
    current.cpuClock = clock;
    current.startedCpuMs = cpuMs (clock);
}

void endInput()
{
    current.startedMs = 0;
    current.startedCpuMs = 0;
    // Drops a pause that was not resumed, so that a late resumeInputClock cannot start the clock
    // between inputs.
    current.elapsedBeforePauseMs = -1;
    std::fflush (stderr);
    stopCapturing();
}

void captureOutputDuringInputs()
{
    const auto* folder = std::getenv ("TMPDIR");
    // mkstemp replaces the six X characters in place, so the pattern must be a writable string.
    std::string pattern = std::string (folder != nullptr && *folder != 0 ? folder : "/tmp") + "/input-output-XXXXXX";
    capturedOutputFd = mkstemp (pattern.data());
    if (capturedOutputFd < 0)
        return;
    // The file lives on through its descriptor and vanishes with the process, even after a crash.
    unlink (pattern.c_str());
    realStderrFd = dup (STDERR_FILENO);
}

void pauseInputClock()
{
    // Zeroing the start stops only the wall clock; processor time goes on counting, but a blocked
    // thread uses next to none.
    const auto started = current.startedMs.exchange (0);
    if (started != 0)
        current.elapsedBeforePauseMs = nowMs() - started;
}

void resumeInputClock()
{
    // Moves the start forward by the length of the pause. Started at 1000 and paused at 1400, the
    // input has used 400 ms; resumed at 9000, it gets a start of 8600 and still shows 400 ms.
    if (current.elapsedBeforePauseMs >= 0 && current.startedMs == 0)
        current.startedMs = nowMs() - current.elapsedBeforePauseMs;
    current.elapsedBeforePauseMs = -1;
}

void saveCurrentInput()
{
    // An empty vector may have a null data pointer, and an empty input is still worth saving, so
    // null is refused only with a non-zero size.
    if (current.data == nullptr && current.size != 0)
        return;
    // The exchange is atomic, so when two threads fail together only one of them writes.
    if (current.written.exchange (true))
        return;

    // Must come before the replay, which would otherwise copy the captured text back into the file
    // it is reading.
    stopCapturing();
    replayCapturedOutput();

    writeText ("\nfailing input written to ");
    writeText (current.failurePath);
    writeText ("\n");

    const int fd = open (current.failurePath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0)
    {
        for (size_t done = 0; done < current.size;)
        {
            // write may take fewer bytes than asked, so the loop goes on from where it stopped.
            const auto n = write (fd, current.data + done, current.size - done);
            if (n <= 0)
                break;
            done += (size_t) n;
        }
        close (fd);
    }

    // Small inputs also go to the log, as hex, so a CI failure can be replayed from the log alone.
    if (current.size <= 2048)
    {
        static const char digits[] = "0123456789abcdef";
        writeText ("failing input (hex): ");
        for (size_t i = 0; i < current.size; ++i)
        {
            // High half first: the byte 0x3A becomes "3a".
            const char pair[3] = { digits[current.data[i] >> 4], digits[current.data[i] & 15], 0 };
            writeText (pair);
        }
        writeText ("\n");
    }
}

//==============================================================================
bool hasHeapHooks()
{
#if ORVALENT_FUZZ_HAS_ASAN
    return true;
#else
    return false;
#endif
}

void installHeapHooks()
{
#if ORVALENT_FUZZ_HAS_ASAN
    __sanitizer_install_malloc_and_free_hooks (onMalloc, onFree);
#endif
}

// Stays 0 where the hooks are not installed, so the growth limit in runForSeconds then has no
// effect.
long long peakHeapGrowthBytes() { return peakDelta.load(); }

//==============================================================================
bool parseLoopOptions (int argc, char** argv, LoopOptions& options,
                       const std::function<bool (const std::string& name, const std::string& value)>& extra)
{
    for (int i = 1; i < argc; i += 2)
    {
        // A name without a value fails the whole parse.
        if (i + 1 >= argc)
            return false;
        const std::string name = argv[i], value = argv[i + 1];

        if (name == "--seconds")
            options.seconds = std::stod (value);
        else if (name == "--seed")
            options.seed = std::stoull (value), options.seedGiven = true;
        else if (name == "--write-seeds")
            options.writeSeeds = value;
        else if (name == "--replay")
            options.replay = value;
        else if (! extra || ! extra (name, value))
            return false;
    }

    if (! options.seedGiven)
        options.seed = (uint64_t) std::chrono::system_clock::now().time_since_epoch().count();
    return true;
}

void writeSeedFiles (const std::filesystem::path& folder, const std::vector<Bytes>& seeds, const std::string& extension)
{
    std::filesystem::create_directories (folder);
    for (size_t i = 0; i < seeds.size(); ++i)
        writeFile (folder / ("seed-" + std::to_string (i) + extension), seeds[i]);
}

RunTally runForSeconds (const std::vector<Bytes>& seeds, const std::function<Bytes()>& next,
                        const std::function<void (const Bytes&, long long)>& run, double seconds,
                        long long heapGrowthLimitBytes, const std::string& what, long long perInputByte)
{
    RunTally tally;
    const auto started = nowMs();
    // Fixed before the seeds run, so they use up part of the time, yet they are all run even when
    // it is over.
    const auto endMs = started + (long long) (seconds * 1000.0);

    const auto runChecked = [&] (const Bytes& input)
    {
        // Numbers start at 0. run must call beginInput, or the peak read below would still include
        // earlier inputs.
        run (input, tally.executions++);

        const auto growth = peakHeapGrowthBytes();
        tally.largestHeapGrowth = std::max (tally.largestHeapGrowth, growth);
        // With a limit of 1000, 4 per input byte and an input of 100 bytes, growth above 1400
        // fails.
        if (growth > heapGrowthLimitBytes + perInputByte * (long long) input.size())
        {
            std::fprintf (stderr, "one %s input grew the heap by %lld bytes\n", what.c_str(), growth);
            saveCurrentInput();
            std::abort();
        }
    };

    for (const auto& seed : seeds)
        runChecked (seed);
    while (nowMs() < endMs)
        runChecked (next());

    // The floor lets callers divide by the time even when hardly any has passed.
    tally.seconds = std::max (0.001, (double) (nowMs() - started) / 1000.0);
    return tally;
}

//==============================================================================
HangWatch::HangWatch (long long limitMs)
    : thread (
          [this, limitMs]
          {
              // A tenth of the limit, kept within 10 to 200 ms: a 50 ms limit polls every 10 ms, a
              // 30 s limit every 200 ms.
              const auto pollMs = std::clamp (limitMs / 10, 10ll, 200ll);
              // stopping is declared before thread in the class, so it is initialised before this
              // lambda can read it.
              while (! stopping.load())
              {
                  std::this_thread::sleep_for (std::chrono::milliseconds (pollMs));
                  // The limit counts the processor time the input takes, which other programs on a loaded
                  // machine do not stretch; waits that take no processor time end at the wall-clock backstop.
                  const auto started = current.startedMs.load();
                  const auto startedCpu = current.startedCpuMs.load();
                  const auto wallLimitMs = std::max (limitMs, wallClockBackstopMs);
                  if ((started != 0 && nowMs() - started > wallLimitMs) ||
                      (startedCpu != 0 && cpuMs (current.cpuClock.load()) - startedCpu > limitMs))
                  {
                      // When stderr is captured, this line lands in the temporary file, and the
                      // handler then copies it out with the rest.
                      writeText ("\none input ran for too long\n");
                      std::abort();
                  }
              }
          })
{
}

HangWatch::~HangWatch()
{
    stopping = true;
    // Waits for at most about one poll interval; destroying a thread that is still joinable would
    // terminate the program.
    thread.join();
}

//==============================================================================
void ByteMutations::apply (size_t which, Bytes& input)
{
    // The draws come from a shared generator, so adding, removing or reordering one changes the
    // inputs that a given seed yields.
    switch (which)
    {
        case 0: // bit flips
            for (auto n = 1 + chooser.below (8); n > 0 && ! input.empty(); --n)
                input[chooser.below (input.size())] ^= (uint8_t) (1u << chooser.below (8));
            break;

        case 1: // a byte set to an interesting value
        {
            static constexpr uint8_t values[] = { 0x00, 0xFF, 0x7F, 0x80 };
            if (! input.empty())
                input[chooser.below (input.size())] = chooser.pick (values);
            break;
        }

        case 2: // random bytes inserted
        {
            // The size itself is a valid position, so bytes can be appended, and an empty input
            // can grow.
            const auto at = chooser.below (input.size() + 1);
            Bytes inserted (1 + chooser.below (32));
            for (auto& b : inserted)
                b = (uint8_t) chooser.any();
            input.insert (input.begin() + (ptrdiff_t) at, inserted.begin(), inserted.end());
            break;
        }

        case 3: // a range deleted
            if (! input.empty())
            {
                const auto at = chooser.below (input.size());
                // Bounded by what follows the start: with 10 bytes and a start of 7, the length is
                // 1 to 3.
                const auto length = 1 + chooser.below (std::min<size_t> (input.size() - at, 256));
                input.erase (input.begin() + (ptrdiff_t) at, input.begin() + (ptrdiff_t) (at + length));
            }
            break;

        case 4: // a range duplicated
            if (! input.empty())
            {
                const auto at = chooser.below (input.size());
                const auto length = 1 + chooser.below (std::min<size_t> (input.size() - at, 4096));
                // Copied first, because a vector must not be given a range of itself to insert.
                const Bytes copy (input.begin() + (ptrdiff_t) at, input.begin() + (ptrdiff_t) (at + length));
                const auto to = chooser.below (input.size() + 1);
                input.insert (input.begin() + (ptrdiff_t) to, copy.begin(), copy.end());
            }
            break;

        case 5: // spliced with another seed
        {
            // The seeds must not be empty: below (0) returns 0, which would index past the end.
            const auto& other = seeds[chooser.below (seeds.size())];
            const auto cut = chooser.below (input.size() + 1);
            const auto from = chooser.below (other.size() + 1);
            input.resize (cut);
            input.insert (input.end(), other.begin() + (ptrdiff_t) from, other.end());
            break;
        }

        case 6: // truncated
            input.resize (chooser.below (input.size() + 1));
            break;

        default: // a byte set at random
            if (! input.empty())
                input[chooser.below (input.size())] = (uint8_t) chooser.any();
            break;
    }
}
} // namespace mutationloop

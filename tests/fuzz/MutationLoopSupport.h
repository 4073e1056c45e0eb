#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

/**
    What the seeded mutation loops share: the handler that saves the input being run when the process
    dies, the heap growth of one input seen through the sanitizer's allocator hooks, a watch that aborts
    an input running too long, and the byte-level mutations. Everything here is driven from the loop's
    main thread; the watch runs a thread of its own, and the handler runs on whichever thread dies.
*/
namespace mutationloop
{
using Bytes = std::vector<uint8_t>;

long long nowMs();

Bytes readFile (const std::filesystem::path& path);
void writeFile (const std::filesystem::path& path, const Bytes& bytes);

//==============================================================================
/** Saves the running input on SIGABRT and, under AddressSanitizer, on its death callback. Call once. */
void installCrashHandler();

/** The input the handler saves (it must stay alive until endInput) and where it goes. Starts the
    watch's clock and zeroes the heap growth. */
void beginInput (const Bytes& input, const std::string& failurePath);
void endInput();

/** Stops and restarts the watch's clock within an input, around a wait for another process's lock; a
    restart without a stop before it changes nothing. */
void pauseInputClock();
void resumeInputClock();

/** Writes the input to its failure path, at most once per input, after what the input printed when
    that was captured. Only calls read(2), write(2), open(2), lseek(2) and dup2(2). */
void saveCurrentInput();

/** From now on, what an input prints on stderr goes to an unnamed temporary file that each input starts
    empty, and reaches stderr only when the input fails: the product's notes on every refused file would
    bury a failure's report. Call once, after TMPDIR names the folder to use. */
void captureOutputDuringInputs();

//==============================================================================
/** True in a build with AddressSanitizer, where the heap hooks below see every allocation and every
    allocation costs several times what it costs in a release build. */
bool hasHeapHooks();

/** Starts counting heap growth; call after the seeds are built. */
void installHeapHooks();

/** The largest growth of the live heap since the current input began, in bytes. */
long long peakHeapGrowthBytes();

//==============================================================================
/** Processor time of the whole process, in milliseconds (an input is timed by its own thread's clock). */
long long processCpuMs();

/** How long an input may wait (for a lock, a pipe, a message) before it counts as hung. */
constexpr long long wallClockBackstopMs = 30 * 1000;

/** Aborts, after a line on stderr, when one input takes more processor time than the limit, or waits
    longer than the wall-clock backstop (or the limit, when that is longer). */
class HangWatch
{
public:
    explicit HangWatch (long long limitMs);
    ~HangWatch();

    HangWatch (const HangWatch&) = delete;
    HangWatch& operator= (const HangWatch&) = delete;

private:
    std::atomic<bool> stopping { false };
    std::thread thread;
};

//==============================================================================
/** The options every loop takes: --seconds N, --seed S, --write-seeds DIR and --replay FILE. */
struct LoopOptions
{
    explicit LoopOptions (double defaultSeconds) : seconds (defaultSeconds) {}

    double seconds;
    uint64_t seed = 0;
    bool seedGiven = false;
    std::filesystem::path writeSeeds;
    std::filesystem::path replay;
};

/** Reads "--name value" pairs: the common ones into options, the loop's own through extra (false for a
    name it does not know). False on anything it cannot read. Without --seed, the seed comes from the
    clock. */
bool parseLoopOptions (int argc, char** argv, LoopOptions& options,
                       const std::function<bool (const std::string& name, const std::string& value)>& extra);

/** Writes the seeds as "seed-N<extension>" into the folder, which is created when missing. */
void writeSeedFiles (const std::filesystem::path& folder, const std::vector<Bytes>& seeds,
                     const std::string& extension);

struct RunTally
{
    long long executions = 0;
    long long largestHeapGrowth = 0;
    double seconds = 0.0;
};

/** Runs every seed, then mutated inputs from next until the time is up. run gets the input and its number.
    An input that grows the heap by more than the limit, plus perInputByte for each of its bytes, is saved and
    ends the process ("what" names it). */
RunTally runForSeconds (const std::vector<Bytes>& seeds, const std::function<Bytes()>& next,
                        const std::function<void (const Bytes&, long long)>& run, double seconds,
                        long long heapGrowthLimitBytes, const std::string& what, long long perInputByte = 0);

//==============================================================================
/** A seeded generator with the small choices the mutators make. */
class Chooser
{
public:
    explicit Chooser (std::mt19937_64& r) : random (r) {}

    size_t below (size_t n) { return n == 0 ? 0 : (size_t) (random() % n); }
    bool oneIn (size_t n) { return below (n) == 0; }
    uint64_t any() { return random(); }

    template <typename T, size_t N>
    const T& pick (const T (&items)[N])
    {
        return items[below (N)];
    }

private:
    std::mt19937_64& random;
};

/** The mutations that know nothing of the format: bit flips, interesting bytes, random insertions,
    deletions, duplications, splices with another seed, truncation and random bytes. */
class ByteMutations
{
public:
    static constexpr size_t count = 8;

    ByteMutations (Chooser& c, const std::vector<Bytes>& s) : chooser (c), seeds (s) {}

    /** Applies mutation number which (0 to count - 1); another number sets one random byte. */
    void apply (size_t which, Bytes& input);

    /** One of them, chosen at random. */
    void applyAny (Bytes& input) { apply (chooser.below (count), input); }

private:
    Chooser& chooser;
    const std::vector<Bytes>& seeds;
};
} // namespace mutationloop

// Feeds mutated state chunks to the processor for a fixed time, starting from real chunks.
//
//   StateChunkMutationLoop [--seconds N] [--seed S] [--corpus DIR] [--write-seeds DIR]
//   StateChunkMutationLoop --replay FILE
//
// The same seed gives the same sequence of inputs. When an input crashes, trips a sanitizer or breaks an
// invariant, it is written to state-chunk-failure-<seed>-<execution>.bin in the working folder first.

#include "TestPaths.h"
#include "StateChunkFuzzTarget.h"

#include "PreparedProcessor.h"
#include "core/NEVOLimiterAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ORVALENT_FUZZ_HAS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVALENT_FUZZ_HAS_ASAN 1
#endif
#endif

#if ORVALENT_FUZZ_HAS_ASAN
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
// without the death callback; aborting instead lets the handler below save the input.
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1:abort_on_error=1"; }

namespace
{
using Bytes = std::vector<uint8_t>;

constexpr size_t maxInputBytes = 512 * 1024;
constexpr uint32_t binaryXmlMagic = 0x21324356;
constexpr int hangLimitSeconds = 30;
constexpr long long heapGrowthLimitBytes = 32ll * 1024 * 1024;

//==============================================================================
// What a crash handler needs, prepared before each input so that the handler only calls write(2).
struct CurrentInput
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    char failurePath[256] {};
    std::atomic<bool> written { false };
    std::atomic<long long> startedMs { 0 };
};

CurrentInput current;

void writeText (const char* text) { [[maybe_unused]] auto n = write (STDERR_FILENO, text, std::strlen (text)); }

void saveCurrentInput()
{
    if (current.data == nullptr && current.size != 0)
        return;
    if (current.written.exchange (true))
        return;

    writeText ("\nfailing input written to ");
    writeText (current.failurePath);
    writeText ("\n");

    const int fd = open (current.failurePath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0)
    {
        for (size_t done = 0; done < current.size;)
        {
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
            const char pair[3] = { digits[current.data[i] >> 4], digits[current.data[i] & 15], 0 };
            writeText (pair);
        }
        writeText ("\n");
    }
}

void onAbortSignal (int)
{
    saveCurrentInput();
    std::signal (SIGABRT, SIG_DFL);
    std::raise (SIGABRT);
}

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}

//==============================================================================
// Heap growth during one input, seen through the sanitizer's allocator hooks.
std::atomic<long long> liveDelta { 0 };
std::atomic<long long> peakDelta { 0 };

#if ORVALENT_FUZZ_HAS_ASAN
void onMalloc (const volatile void*, size_t size)
{
    const auto live = liveDelta.fetch_add ((long long) size) + (long long) size;
    auto peak = peakDelta.load();
    while (live > peak && ! peakDelta.compare_exchange_weak (peak, live))
    {
    }
}

void onFree (const volatile void* p)
{
    if (p != nullptr && __sanitizer_get_ownership (p))
        liveDelta.fetch_sub ((long long) __sanitizer_get_allocated_size (p));
}
#endif

//==============================================================================
Bytes toBytes (const juce::MemoryBlock& block)
{
    const auto* begin = static_cast<const uint8_t*> (block.getData());
    return Bytes (begin, begin + block.getSize());
}

Bytes wrapAsBinaryXml (const std::string& text)
{
    Bytes out (8);
    const auto length = (uint32_t) text.size();
    std::memcpy (out.data(), &binaryXmlMagic, 4);
    std::memcpy (out.data() + 4, &length, 4);
    out.insert (out.end(), text.begin(), text.end());
    out.push_back (0);
    return out;
}

/** The text of a binary XML chunk, or false when the bytes are not one. */
bool extractXmlText (const Bytes& input, std::string& text)
{
    uint32_t magic = 0;
    if (input.size() <= 8 || (std::memcpy (&magic, input.data(), 4), magic != binaryXmlMagic))
        return false;

    text.assign (input.begin() + 8, input.end());
    while (! text.empty() && text.back() == 0)
        text.pop_back();
    return true;
}

Bytes readFile (const std::filesystem::path& path)
{
    std::ifstream in (path, std::ios::binary);
    return Bytes (std::istreambuf_iterator<char> (in), {});
}

//==============================================================================
/** Real chunks: what the processor writes, and the older forms it still reads. */
std::vector<Bytes> buildSeedCorpus (std::mt19937_64& random, const std::filesystem::path& corpusFolder)
{
    std::vector<Bytes> seeds;

    auto source = testsupport::makeProcessor();

    const auto save = [&]
    {
        juce::MemoryBlock block;
        source->getStateInformation (block);
        seeds.push_back (toBytes (block));
    };

    save(); // never restored: the default state

    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (int round = 0; round < 3; ++round)
    {
        for (auto* parameter : source->getParameters())
            parameter->setValueNotifyingHost (unit (random));
        save();
    }

    const auto mainTree = source->parameters.copyState();

    // The older XML form: the main tree's own XML at the root.
    if (auto xml = mainTree.createXml())
    {
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        seeds.push_back (toBytes (block));
    }

    // The oldest form: the main tree as a binary value-tree stream.
    {
        juce::MemoryOutputStream stream;
        mainTree.writeToStream (stream);
        seeds.push_back (toBytes (stream.getMemoryBlock()));
    }

    source.reset();

    // In name order, so that a seed replays the same sequence of inputs.
    std::vector<std::filesystem::path> files;
    std::error_code error;
    if (std::filesystem::is_directory (corpusFolder, error))
        for (const auto& entry : std::filesystem::directory_iterator (corpusFolder, error))
            if (entry.is_regular_file())
                files.push_back (entry.path());
    std::sort (files.begin(), files.end());
    for (const auto& file : files)
        seeds.push_back (readFile (file));

    return seeds;
}

//==============================================================================
class Mutator
{
public:
    Mutator (std::mt19937_64& r, const std::vector<Bytes>& s) : random (r), seeds (s) {}

    Bytes next()
    {
        auto input = seeds[below (seeds.size())];
        const auto rounds = 1 + below (4);
        for (size_t i = 0; i < rounds; ++i)
            mutate (input);

        if (input.size() > maxInputBytes)
            input.resize (maxInputBytes);
        return input;
    }

private:
    size_t below (size_t n) { return n == 0 ? 0 : (size_t) (random() % n); }
    bool oneIn (size_t n) { return below (n) == 0; }

    template <typename T, size_t N>
    const T& pick (const T (&items)[N])
    {
        return items[below (N)];
    }

    void mutate (Bytes& input)
    {
        std::string text;
        if (extractXmlText (input, text) && oneIn (2))
        {
            mutateText (text);
            input = wrapAsBinaryXml (text);
            return;
        }

        mutateBytes (input);
    }

    //==========================================================================
    void mutateBytes (Bytes& input)
    {
        switch (below (11))
        {
            case 0: // bit flips
                for (auto n = 1 + below (8); n > 0 && ! input.empty(); --n)
                    input[below (input.size())] ^= (uint8_t) (1u << below (8));
                break;

            case 1: // a byte set to an interesting value
            {
                static constexpr uint8_t values[] = { 0x00, 0xFF, 0x7F, 0x80 };
                if (! input.empty())
                    input[below (input.size())] = pick (values);
                break;
            }

            case 2: // random bytes inserted
            {
                const auto at = below (input.size() + 1);
                Bytes inserted (1 + below (32));
                for (auto& b : inserted)
                    b = (uint8_t) random();
                input.insert (input.begin() + (ptrdiff_t) at, inserted.begin(), inserted.end());
                break;
            }

            case 3: // a range deleted
                if (! input.empty())
                {
                    const auto at = below (input.size());
                    const auto length = 1 + below (std::min<size_t> (input.size() - at, 256));
                    input.erase (input.begin() + (ptrdiff_t) at, input.begin() + (ptrdiff_t) (at + length));
                }
                break;

            case 4: // a range duplicated
                if (! input.empty())
                {
                    const auto at = below (input.size());
                    const auto length = 1 + below (std::min<size_t> (input.size() - at, 4096));
                    const Bytes copy (input.begin() + (ptrdiff_t) at, input.begin() + (ptrdiff_t) (at + length));
                    const auto to = below (input.size() + 1);
                    input.insert (input.begin() + (ptrdiff_t) to, copy.begin(), copy.end());
                }
                break;

            case 5: // spliced with another seed
            {
                const auto& other = seeds[below (seeds.size())];
                const auto cut = below (input.size() + 1);
                const auto from = below (other.size() + 1);
                input.resize (cut);
                input.insert (input.end(), other.begin() + (ptrdiff_t) from, other.end());
                break;
            }

            case 6: // a 4-byte field overwritten with an extreme count or size
            {
                static constexpr uint32_t values[] = { 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,
                                                       0x40000000, 0x10000000, 0x00FFFFFF };
                if (input.size() >= 4)
                {
                    const auto value = pick (values);
                    std::memcpy (input.data() + below (input.size() - 3), &value, 4);
                }
                break;
            }

            case 7: // a compressed int (a count byte, then little-endian bytes) overwritten
            {
                static constexpr uint8_t fields[][5] = {
                    { 4, 0xFF, 0xFF, 0xFF, 0x7F }, { 4, 0x00, 0x00, 0x00, 0x80 }, { 0x84, 0x00, 0x00, 0x00, 0x80 },
                    { 4, 0xFF, 0xFF, 0xFF, 0xFF }, { 3, 0xFF, 0xFF, 0xFF, 0 },    { 0x81, 0x01, 0, 0, 0 }
                };
                const auto& field = pick (fields);
                const size_t length = 1 + (size_t) (field[0] & 0x7F);
                if (input.size() >= length)
                    std::memcpy (input.data() + below (input.size() - length + 1), field, length);
                break;
            }

            case 8: // the binary XML length field rewritten
                if (input.size() >= 8)
                {
                    const uint32_t actual = (uint32_t) input.size() - 9;
                    const uint32_t values[] = {
                        0,          1,          actual,     actual + 1,         actual - 1, actual + 1000,
                        0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, (uint32_t) random()
                    };
                    const auto value = pick (values);
                    std::memcpy (input.data() + 4, &value, 4);
                    if (oneIn (3))
                        std::memcpy (input.data(), &binaryXmlMagic, 4);
                }
                break;

            case 9: // truncated
                input.resize (below (input.size() + 1));
                break;

            default: // a byte set at random
                if (! input.empty())
                    input[below (input.size())] = (uint8_t) random();
                break;
        }
    }

    //==========================================================================
    size_t somePositionInside (const std::string& text)
    {
        // Mostly just after some tag opening, so that the change lands inside the document.
        if (oneIn (4) || text.empty())
            return below (text.size() + 1);

        const auto from = below (text.size());
        const auto gt = text.find ('>', from);
        return gt == std::string::npos ? text.size() : gt + 1;
    }

    void mutateText (std::string& text)
    {
        switch (below (8))
        {
            case 0: // deep nesting
            {
                static constexpr size_t depths[] = { 62, 63, 64, 65, 66, 200, 3000, 10000, 20000 };
                const auto depth = pick (depths);
                static const char* const openers[] = { "<a>", "<PARAM>", "<a b=\"1\">", "<a><!-- c -->",
                                                       "<![CDATA[x]]><a>" };
                const std::string opener = pick (openers);
                std::string nest;
                nest.reserve (depth * opener.size() * 2);
                for (size_t i = 0; i < depth; ++i)
                    nest += opener;
                if (oneIn (2))
                    for (size_t i = 0; i < depth; ++i)
                        nest += "</a>";
                text.insert (somePositionInside (text), nest);
                break;
            }

            case 1: // a document type with entities
            {
                static const char* const doctypes[] = {
                    "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"><!ENTITY b "
                    "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                    "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>",
                    "<!DOCTYPE NEVOLimiterState SYSTEM \"file:///dev/zero\">",
                    "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>",
                    "<!DOCTYPE r [<!ELEMENT r ANY>",
                    "<!doctype r>",
                };
                const auto xmlDeclarationEnd = text.rfind ("?>", 64);
                text.insert (xmlDeclarationEnd == std::string::npos || oneIn (3) ? 0 : xmlDeclarationEnd + 2,
                             pick (doctypes));
                if (oneIn (2))
                    replaceSomeValue (text, pick ({ "&d;", "&e;", "&a;", "&#0;", "&#x110000;", "&" }));
                break;
            }

            case 2: // a value swapped for an extreme or malformed number
                replaceSomeValue (text, pick ({ "nan",
                                                "NaN",
                                                "-nan",
                                                "inf",
                                                "-inf",
                                                "Infinity",
                                                "1e309",
                                                "-1e309",
                                                "1e-320",
                                                "2147483648",
                                                "-2147483648",
                                                "-2147483649",
                                                "4294967296",
                                                "99999999999999999999",
                                                "-0",
                                                "",
                                                " ",
                                                "0x7FFFFFFF",
                                                "1.#QNAN",
                                                "abc",
                                                "1e38",
                                                "-1e38",
                                                "3.4028236e38",
                                                "\xff\xfe" }));
                break;

            case 3: // a piece of another seed's text
            {
                std::string other;
                if (extractXmlText (seeds[below (seeds.size())], other) && ! other.empty())
                {
                    const auto from = below (other.size());
                    const auto length = 1 + below (std::min<size_t> (other.size() - from, 2048));
                    text.insert (somePositionInside (text), other.substr (from, length));
                }
                break;
            }

            case 4: // unterminated constructs
                text.insert (somePositionInside (text),
                             pick ({ "<!--", "<![CDATA[", "<", "\"", "<?xml", "</", "<a b=", "&#", "]]>" }));
                break;

            case 5: // a tag or attribute name changed
            {
                static const char* const names[] = { "PARAM", "Parameters", "CrossfeedState", "NEVOLimiterState", "id",
                                                     "value", "x" };
                const std::string from = pick (names), to = pick (names);
                const auto at = text.find (from, below (text.size() + 1));
                if (at != std::string::npos)
                    text.replace (at, from.size(), to);
                break;
            }

            case 6: // a long attribute value
                replaceSomeValue (text, std::string (1 + below (200000), (char) ('0' + below (10))));
                break;

            default: // text cut short
                text.resize (below (text.size() + 1));
                break;
        }
    }

    template <size_t N>
    const char* pick (const char* const (&&items)[N])
    {
        return items[below (N)];
    }

    /** Replaces a parameter value, or now and then any attribute's value (tree properties). */
    void replaceSomeValue (std::string& text, const std::string& replacement)
    {
        const std::string marker = oneIn (3) ? "=\"" : "value=\"";
        const auto at = text.find (marker, below (text.size() + 1));
        if (at == std::string::npos)
            return;
        const auto start = at + marker.size();
        const auto end = text.find ('"', start);
        if (end != std::string::npos)
            text.replace (start, end - start, replacement);
    }

    std::mt19937_64& random;
    const std::vector<Bytes>& seeds;
};

//==============================================================================
/** Aborts when one input runs for longer than any input should. */
class HangWatch
{
public:
    HangWatch()
        : thread (
              [this]
              {
                  while (! stopping.load())
                  {
                      std::this_thread::sleep_for (std::chrono::milliseconds (200));
                      const auto started = current.startedMs.load();
                      if (started != 0 && nowMs() - started > hangLimitSeconds * 1000ll)
                      {
                          writeText ("\none input ran for too long\n");
                          std::abort();
                      }
                  }
              })
    {
    }

    ~HangWatch()
    {
        stopping = true;
        thread.join();
    }

private:
    std::atomic<bool> stopping { false };
    std::thread thread;
};

int runOne (const Bytes& input)
{
    current.data = input.data();
    current.size = input.size();
    current.startedMs = nowMs();
    liveDelta = 0;
    peakDelta = 0;

    LLVMFuzzerTestOneInput (input.data(), input.size());

    current.startedMs = 0;
    return 0;
}

struct Options
{
    double seconds = 60.0;
    uint64_t seed = 0;
    bool seedGiven = false;
    std::filesystem::path corpus = testpaths::fuzzCorpusDir;
    std::filesystem::path writeSeeds;
    std::filesystem::path replay;
};

bool parseOptions (int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];

        if (name == "--seconds")
            options.seconds = std::stod (value);
        else if (name == "--seed")
            options.seed = std::stoull (value), options.seedGiven = true;
        else if (name == "--corpus")
            options.corpus = value;
        else if (name == "--write-seeds")
            options.writeSeeds = value;
        else if (name == "--replay")
            options.replay = value;
        else
            return false;
    }
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    Options options;
    if (! parseOptions (argc, argv, options))
    {
        std::fprintf (stderr, "usage: %s [--seconds N] [--seed S] [--corpus DIR] [--write-seeds DIR] | --replay FILE\n",
                      argv[0]);
        return 2;
    }

    std::signal (SIGABRT, onAbortSignal);
#if ORVALENT_FUZZ_HAS_ASAN
    __sanitizer_set_death_callback (saveCurrentInput);
#endif

    StateChunkFuzz::initialise();

    if (! options.replay.empty())
    {
        const auto input = readFile (options.replay);
        std::snprintf (current.failurePath, sizeof (current.failurePath), "state-chunk-failure-replay.bin");
        runOne (input);
        std::printf ("replayed %zu bytes from %s: no failure\n", input.size(), options.replay.c_str());
        StateChunkFuzz::shutdown();
        return 0;
    }

    if (! options.seedGiven)
        options.seed = (uint64_t) std::chrono::system_clock::now().time_since_epoch().count();
    std::printf ("state chunk mutation loop: --seed %llu --seconds %g\n", (unsigned long long) options.seed,
                 options.seconds);
    std::fflush (stdout);

    std::mt19937_64 random (options.seed);
    const auto seeds = buildSeedCorpus (random, options.corpus);
    std::printf ("%zu seed chunks\n", seeds.size());

    if (! options.writeSeeds.empty())
    {
        std::filesystem::create_directories (options.writeSeeds);
        for (size_t i = 0; i < seeds.size(); ++i)
            std::ofstream (options.writeSeeds / ("seed-" + std::to_string (i) + ".bin"), std::ios::binary)
                .write (reinterpret_cast<const char*> (seeds[i].data()), (std::streamsize) seeds[i].size());
    }

#if ORVALENT_FUZZ_HAS_ASAN
    __sanitizer_install_malloc_and_free_hooks (onMalloc, onFree);
#endif

    HangWatch hangWatch;
    Mutator mutator (random, seeds);

    long long executions = 0, largestHeapGrowth = 0;
    const auto started = nowMs();
    const auto endMs = started + (long long) (options.seconds * 1000.0);

    const auto runChecked = [&] (const Bytes& input)
    {
        std::snprintf (current.failurePath, sizeof (current.failurePath), "state-chunk-failure-%llu-%lld.bin",
                       (unsigned long long) options.seed, executions);
        runOne (input);
        ++executions;

        largestHeapGrowth = std::max (largestHeapGrowth, peakDelta.load());
        if (peakDelta.load() > heapGrowthLimitBytes)
        {
            std::fprintf (stderr, "one input grew the heap by %lld bytes\n", peakDelta.load());
            std::abort();
        }
    };

    for (const auto& seed : seeds)
        runChecked (seed);

    while (nowMs() < endMs)
        runChecked (mutator.next());

    const auto elapsedSeconds = (double) (nowMs() - started) / 1000.0;
    std::printf ("%lld executions in %.1f s (%.0f per second), no failure\n", executions, elapsedSeconds,
                 (double) executions / elapsedSeconds);
#if ORVALENT_FUZZ_HAS_ASAN
    std::printf ("largest heap growth during one input: %.2f MB\n", (double) largestHeapGrowth / (1024.0 * 1024.0));
#endif

    StateChunkFuzz::shutdown();
    return 0;
}

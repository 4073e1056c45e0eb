// Feeds mutated state chunks to the processor for a fixed time, starting from real chunks.
//
//   StateChunkMutationLoop [--seconds N] [--seed S] [--corpus DIR] [--write-seeds DIR]
//   StateChunkMutationLoop --replay FILE
//
// The same seed gives the same sequence of inputs. When an input crashes, trips a sanitizer or breaks an
// invariant, it is written to state-chunk-failure-<seed>-<execution>.bin in the working folder first.

#include "TestPaths.h"
#include "StateChunkFuzzTarget.h"
#include "MutationLoopSupport.h"

#include "PreparedProcessor.h"
#include "core/NEVOLimiterAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using mutationloop::Bytes;
using mutationloop::readFile;

constexpr size_t maxInputBytes = 512 * 1024;
// Stored and compared with memcpy, so it takes the machine's own byte order in both directions.
constexpr uint32_t binaryXmlMagic = 0x21324356;
// Equal to the watch's wall-clock backstop, so processor time and waiting have the same limit
// here.
constexpr long long hangLimitMs = 30 * 1000;
// A flat limit: main passes no allowance per input byte, so an input of the largest size gets no
// more than an empty one.
constexpr long long heapGrowthLimitBytes = 32ll * 1024 * 1024;

//==============================================================================
Bytes toBytes (const juce::MemoryBlock& block)
{
    const auto* begin = static_cast<const uint8_t*> (block.getData());
    return Bytes (begin, begin + block.getSize());
}

// Builds the layout that JUCE's copyXmlToBinary writes: four magic bytes, the text length, the
// text and a closing zero that the length does not count. "<a/>" becomes 8 + 4 + 1 = 13 bytes with
// a length of 4.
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
    // The comma expression copies the magic only after the size test has passed, so a short input
    // is not read past its end.
    if (input.size() <= 8 || (std::memcpy (&magic, input.data(), 4), magic != binaryXmlMagic))
        return false;

    // The length field is ignored on purpose of this function's loose reading: the text is
    // whatever follows the header, less its trailing zeros. It can therefore come out empty
    // although the result is true.
    text.assign (input.begin() + 8, input.end());
    while (! text.empty() && text.back() == 0)
        text.pop_back();
    return true;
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

    // Must precede the loop below, which changes the parameters of the same processor.
    save(); // never restored: the default state

    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    for (int round = 0; round < 3; ++round)
    {
        // Host values are normalised, hence the 0 to 1 range. The draws come from the run's
        // generator, so the seed also fixes these chunks.
        for (auto* parameter : source->getParameters())
            parameter->setValueNotifyingHost (unit (random));
        save();
    }

    // Taken after the last round, so both older forms below hold that round's values.
    const auto mainTree = source->getMainParameters().copyState();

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
    // With an error code, a missing corpus folder simply adds no files instead of throwing.
    std::error_code error;
    if (std::filesystem::is_directory (corpusFolder, error))
        for (const auto& entry : std::filesystem::directory_iterator (corpusFolder, error))
            if (entry.is_regular_file())
                files.push_back (entry.path());
    // Directory iteration has no defined order, and the mutator picks seeds by index, so an
    // unsorted list could give other inputs for the same seed.
    std::sort (files.begin(), files.end());
    for (const auto& file : files)
        seeds.push_back (readFile (file));

    return seeds;
}

//==============================================================================
class Mutator
{
public:
    Mutator (std::mt19937_64& r, const std::vector<Bytes>& s)
        : random (r), seeds (s), chooser (r), byteMutations (chooser, s)
    {
    }

    Bytes next()
    {
        // A copy, so the seeds stay intact for later rounds and splices. The corpus is never
        // empty, since the default state is always in it.
        auto input = seeds[below (seeds.size())];
        const auto rounds = 1 + below (4);
        for (size_t i = 0; i < rounds; ++i)
            mutate (input);

        // Applied after the rounds, so an input may be larger while it is being mutated. The cut
        // takes the tail, including the closing zero of a binary XML chunk.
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
        // About half of the rounds on an XML chunk edit its text; the others, and all rounds on
        // other chunks, edit raw bytes. A round that damages the magic therefore sends later
        // rounds to the byte mutations.
        if (extractXmlText (input, text) && oneIn (2))
        {
            mutateText (text);
            // Rewrapping gives the changed text a correct length again, so that the damage is in
            // the XML and not in the header. It also undoes a length broken by an earlier round.
            input = wrapAsBinaryXml (text);
            return;
        }

        mutateBytes (input);
    }

    //==========================================================================
    void mutateBytes (Bytes& input)
    {
        // The shared mutations, with three that know the chunk's binary fields among them.
        switch (const auto which = below (11))
        {
            case 6: // a 4-byte field overwritten with an extreme count or size
            {
                static constexpr uint32_t values[] = { 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF,
                                                       0x40000000, 0x10000000, 0x00FFFFFF };
                if (input.size() >= 4)
                {
                    const auto value = pick (values);
                    // The offset runs from 0 to size - 4, so the four bytes always fit; with
                    // exactly 4 bytes it can only be 0.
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
                // The low seven bits of the first byte count the bytes after it, and the top bit
                // is the sign. So 0x84 gives a length of 5 and 0x81 a length of 2, and the padding
                // in the shorter rows is not copied.
                const size_t length = 1 + (size_t) (field[0] & 0x7F);
                if (input.size() >= length)
                    std::memcpy (input.data() + below (input.size() - length + 1), field, length);
                break;
            }

            case 8: // the binary XML length field rewritten
                if (input.size() >= 8)
                {
                    // Header and closing zero take 9 bytes, so a chunk of 109 holds 100 bytes of
                    // text. With exactly 8 bytes the unsigned result wraps to 0xFFFFFFFF, one more
                    // extreme value.
                    const uint32_t actual = (uint32_t) input.size() - 9;
                    const uint32_t values[] = {
                        0,          1,          actual,     actual + 1,         actual - 1, actual + 1000,
                        0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, (uint32_t) random()
                    };
                    const auto value = pick (values);
                    std::memcpy (input.data() + 4, &value, 4);
                    // Now and then the magic is put back as well, so that bytes of another form
                    // are also read as binary XML.
                    if (oneIn (3))
                        std::memcpy (input.data(), &binaryXmlMagic, 4);
                }
                break;

            case 9: byteMutations.apply (6, input); break;

            case 10: byteMutations.apply (7, input); break;

            default: byteMutations.apply (which, input); break;
        }
    }

    //==========================================================================
    size_t somePositionInside (const std::string& text)
    {
        // Mostly just after some tag opening, so that the change lands inside the document.
        if (oneIn (4) || text.empty())
            return below (text.size() + 1);

        // In "<a><b/>", a start of 1 finds the '>' at 2 and returns 3, just before "<b/>". Without
        // a later '>' the end of the text is used, which is still a valid place to insert.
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
                // 62 to 66 step across 64 one level at a time; the others go up to 20000 levels.
                static constexpr size_t depths[] = { 62, 63, 64, 65, 66, 200, 3000, 10000, 20000 };
                const auto depth = pick (depths);
                static const char* const openers[] = { "<a>", "<PARAM>", "<a b=\"1\">", "<a><!-- c -->",
                                                       "<![CDATA[x]]><a>" };
                const std::string opener = pick (openers);
                std::string nest;
                nest.reserve (depth * opener.size() * 2);
                for (size_t i = 0; i < depth; ++i)
                    nest += opener;
                // Half of the time the nest stays open. The closing tags are always "</a>", so
                // after "<PARAM>" they do not match.
                if (oneIn (2))
                    for (size_t i = 0; i < depth; ++i)
                        nest += "</a>";
                text.insert (somePositionInside (text), nest);
                break;
            }

            case 1: // a document type with entities
            {
                // In the first one each entity holds ten of the one before, so a single "&d;"
                // expands to 1000 copies of a.
                static const char* const doctypes[] = {
                    "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"><!ENTITY b "
                    "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                    "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>",
                    "<!DOCTYPE NEVOLimiterState SYSTEM \"file:///dev/zero\">",
                    "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>",
                    "<!DOCTYPE r [<!ELEMENT r ANY>",
                    "<!doctype r>",
                };
                // rfind looks only for a match that starts at index 64 or before, so a "?>" deep
                // in the document is not taken for the declaration. With the 38 characters of
                // <?xml version="1.0" encoding="UTF-8"?>, the match is at 36 and the insertion at
                // 38.
                const auto xmlDeclarationEnd = text.rfind ("?>", 64);
                text.insert (xmlDeclarationEnd == std::string::npos || oneIn (3) ? 0 : xmlDeclarationEnd + 2,
                             pick (doctypes));
                // The reference is chosen apart from the document type, so it may well name an
                // entity that was not declared.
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
                // Some seeds are not binary XML, such as the value-tree stream; drawing one leaves
                // the text as it is.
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
                // Searching from a random place reaches later occurrences too. The match is plain
                // text, so it can also fall inside a longer word, and nothing changes when both
                // names are the same.
                const auto at = text.find (from, below (text.size() + 1));
                if (at != std::string::npos)
                    text.replace (at, from.size(), to);
                break;
            }

            case 6: // a long attribute value
                // One digit repeated 1 to 200000 times.
                replaceSomeValue (text, std::string (1 + below (200000), (char) ('0' + below (10))));
                break;

            default: // text cut short
                // Unlike a cut in the raw bytes, this one is wrapped again with a matching length
                // and a closing zero.
                text.resize (below (text.size() + 1));
                break;
        }
    }

    // Lets a braced list be passed directly. The array lasts only for the calling expression, but
    // the returned pointer refers to a string literal, which outlives it.
    template <size_t N>
    const char* pick (const char* const (&&items)[N])
    {
        return items[below (N)];
    }

    /** Replaces a parameter value, or now and then any attribute's value (tree properties). */
    void replaceSomeValue (std::string& text, const std::string& replacement)
    {
        const std::string marker = oneIn (3) ? "=\"" : "value=\"";
        // The search does not wrap around, so a start after the last match leaves the text
        // unchanged.
        const auto at = text.find (marker, below (text.size() + 1));
        if (at == std::string::npos)
            return;
        // In value="0.5" with the marker at 10, the value starts at 17 and ends at 20, so three
        // characters are replaced. The replacement goes in unescaped, which lets an entity
        // reference reach the parser.
        const auto start = at + marker.size();
        const auto end = text.find ('"', start);
        if (end != std::string::npos)
            text.replace (start, end - start, replacement);
    }

    std::mt19937_64& random;
    const std::vector<Bytes>& seeds;
    // Declared before byteMutations, which keeps a reference to it. Both draw from the same
    // generator as random, so the whole mutator follows one sequence.
    mutationloop::Chooser chooser;
    mutationloop::ByteMutations byteMutations;
};

//==============================================================================
void runOne (const Bytes& input, const std::string& failurePath)
{
    // input must outlive this call, because only its address is recorded. A failing input aborts
    // inside the target, so endInput is reached only by one that passed.
    mutationloop::beginInput (input, failurePath);
    LLVMFuzzerTestOneInput (input.data(), input.size());
    mutationloop::endInput();
}

struct Options : mutationloop::LoopOptions
{
    Options() : LoopOptions (60.0) {}

    std::filesystem::path corpus = testpaths::fuzzCorpusDir;
};

bool parseOptions (int argc, char** argv, Options& options)
{
    return mutationloop::parseLoopOptions (argc, argv, options,
                                           [&] (const std::string& name, const std::string& value)
                                           {
                                               // Called only for names the shared parser does not
                                               // know; returning false makes the whole parse fail,
                                               // and main prints the usage.
                                               if (name != "--corpus")
                                                   return false;
                                               options.corpus = value;
                                               return true;
                                           });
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

    mutationloop::installCrashHandler();

    // Comes before buildSeedCorpus, so that the message manager and the temporary home exist when
    // it makes a processor of its own.
    StateChunkFuzz::initialise();

    if (! options.replay.empty())
    {
        // A replay returns before the heap hooks and the watch are set up, so neither the growth
        // limit nor the time limit applies to it.
        const auto input = readFile (options.replay);
        runOne (input, "state-chunk-failure-replay.bin");
        std::printf ("replayed %zu bytes from %s: no failure\n", input.size(), options.replay.c_str());
        StateChunkFuzz::shutdown();
        return 0;
    }

    std::printf ("state chunk mutation loop: --seed %llu --seconds %g\n", (unsigned long long) options.seed,
                 options.seconds);
    // abort does not flush stdout, so without this a failing run could lose the line with the seed
    // needed to repeat it.
    std::fflush (stdout);

    // One generator serves the corpus and then the mutator, so repeating a run takes the same
    // corpus files as well as the same seed. The running time only decides how far the sequence
    // gets.
    std::mt19937_64 random (options.seed);
    const auto seeds = buildSeedCorpus (random, options.corpus);
    std::printf ("%zu seed chunks\n", seeds.size());

    if (! options.writeSeeds.empty())
        mutationloop::writeSeedFiles (options.writeSeeds, seeds, ".bin");

    mutationloop::installHeapHooks();

    // Outlives the loop, but both start times are 0 between inputs, so it stays quiet during the
    // shutdown below.
    mutationloop::HangWatch hangWatch (hangLimitMs);
    Mutator mutator (random, seeds);

    const auto tally = mutationloop::runForSeconds (
        seeds, [&] { return mutator.next(); },
        [&] (const Bytes& input, long long execution) {
            // Mutating happens before beginInput, so its time and allocations do not count against
            // the input. The name carries seed and execution number, which keeps failures of
            // different runs apart.
            runOne (input,
                    "state-chunk-failure-" + std::to_string (options.seed) + "-" + std::to_string (execution) + ".bin");
        },
        options.seconds, heapGrowthLimitBytes, "state chunk");

    std::printf ("%lld executions in %.1f s (%.0f per second), no failure\n", tally.executions, tally.seconds,
                 (double) tally.executions / tally.seconds);
    if (mutationloop::hasHeapHooks())
        std::printf ("largest heap growth during one input: %.2f MB\n",
                     (double) tally.largestHeapGrowth / (1024.0 * 1024.0));

    // Done while main still runs; the exit callback that initialise registered then finds nothing
    // left to destroy.
    StateChunkFuzz::shutdown();
    return 0;
}

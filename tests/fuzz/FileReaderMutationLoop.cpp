// Feeds mutated files to the product's readers of outside files, one file kind after another, for a fixed
// time per kind, starting from real files the product wrote.
//
//   FileReaderMutationLoop [--seconds N] [--seed S] [--kind K] [--write-seeds DIR]
//   FileReaderMutationLoop --replay FILE --kind K
//
// Kinds: theme, graph-layout, preset, deletion-record, migration-store, session. The same seed gives the
// same sequence of inputs for a kind, whether it runs alone or among the others. When an input crashes,
// trips a sanitizer, runs for more than a second (ten in the sanitizer build) or breaks an invariant
// (FileReaderFuzzTarget.h), it is written to file-reader-failure-<kind>-<seed>-<execution>.bin in the working folder
// first.

#include "FileReaderFuzzTarget.h"
#include "MutationLoopSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace
{
using FileReaderFuzz::Kind;
using FileReaderFuzz::TextForm;
using mutationloop::Bytes;

constexpr long long hangLimitMs = 1000;
// The sanitizer build (-O1 with AddressSanitizer) reads a file near its cap about ten times slower than
// Release, where the one-second limit holds; one preset input is read a dozen times by its readers and
// write paths.
constexpr long long sanitizerSlowdown = 10;
constexpr long long heapGrowthLimitBytes = 64ll * 1024 * 1024;
// Under the sanitizer's allocator every JSON or XML value of a few bytes costs a padded block or two: an
// 870 kB theme of one-element arrays ("[[1],[1],...]") took 73 MB there (about 10 MB in Release). Inputs near
// the cap may take this much per byte on top of the limit; what grows faster than that is still caught.
constexpr long long heapGrowthPerInputByte = 128;
// Inputs may pass the reader's cap by this much, so that the cap itself is tried.
constexpr size_t bytesBeyondCap = 64 * 1024;

std::string textOf (const Bytes& bytes) { return std::string (bytes.begin(), bytes.end()); }
Bytes bytesOf (const std::string& text) { return Bytes (text.begin(), text.end()); }

//==============================================================================
/** Mutations of the text of an XML or JSON file, from the byte level up to the structures that ask
    a parser for the most: deep nesting, long numbers, invalid UTF-8, document types with entities,
    processing instructions inside elements, truncation and splices. */
class TextMutations
{
public:
    TextMutations (mutationloop::Chooser& c, const std::vector<Bytes>& s) : chooser (c), seeds (s) {}

    void applyXml (std::string& text)
    {
        switch (chooser.below (12))
        {
            case 11:
                text.insert (positionAfterTag (text),
                             repeated (pick ({ "<PARAM id=\"p\" value=\"1\"/>", "<VALUE name=\"k\" val=\"v\"/>",
                                               "<Graph kind=\"spectrum\"/>", "<a>&lt;&amp;</a>", "<a>t</a>" }),
                                       true));
                break;
            case 0: insertXmlNesting (text); break;
            case 1: insertDocumentType (text); break;
            case 2: // a processing instruction inside an element, or a declaration where none may be
                text.insert (positionAfterTag (text), pick ({ "<?pi data?>", "<?xml version=\"1.0\"?>", "<?x",
                                                              "<?xml-stylesheet href=\"a\"?>", "<?\?>" }));
                break;
            case 3: replaceAttributeValue (text, longNumber()); break;
            case 4: insertInvalidUtf8 (text); break;
            case 5: // unterminated constructs
                text.insert (positionAfterTag (text),
                             pick ({ "<!--", "<![CDATA[", "<", "\"", "</", "<a b=", "&#", "]]>", "&", "<a b='" }));
                break;
            case 6: // a tag or attribute name swapped for another of the files' vocabulary
                swapName (text, { "PROPERTIES",
                                  "VALUE",
                                  "name",
                                  "val",
                                  "PARAMETERS",
                                  "PARAM",
                                  "id",
                                  "value",
                                  "preset_uuid",
                                  "version",
                                  "category",
                                  "parameterGroupId",
                                  "CROSSFEED",
                                  "FULL_STATE",
                                  "STANDARD_L2",
                                  "GraphLayout",
                                  "Graph",
                                  "Divider",
                                  "px",
                                  "weight",
                                  "isFactory",
                                  "graph_layout_full",
                                  "new_instance_layout" });
                break;
            case 7: // character references outside what a character may be
                replaceAttributeValue (text, pick ({ "&#x110000;", "&#0;", "&#xD800;", "&#99999999999;", "&#;", "&#x;",
                                                     "&lt", "&unknown;", "&#x7FFFFFFF;" }));
                break;
            case 8: insertPieceOfSeed (text); break;
            case 9: insertOddBytes (text); break;
            default: truncate (text); break;
        }
    }

    void applyJson (std::string& text)
    {
        switch (chooser.below (11))
        {
            case 10: // a long list, or an object of many members
                if (chooser.oneIn (2))
                    replaceJsonValue (
                        text,
                        std::string ("[")
                            .append (repeated (pick ({ "1,", "\"u\",", "null,", "{},", "[1],", "\"\\n\"," }), false))
                            .append ("1]"));
                else
                    replaceJsonValue (text, std::string ("{").append (repeated ("\"k\":1,", true)).append ("\"k\":1}"));
                break;
            case 0: insertJsonNesting (text); break;
            case 1: replaceJsonValue (text, longNumber()); break;
            case 2: insertInvalidUtf8 (text); break;
            case 3: // escapes that name no character, or half of one
                replaceJsonValue (text, pick ({ "\"\\ud800\"", "\"\\udc00\\ud800\"", "\"\\u0000\"", "\"\\uZZZZ\"",
                                                "\"\\\"", "\"\\x41\"", "\"\\u12\"", "\"\\ud83d\\ude00\"" }));
                break;
            case 4: // a piece of structure where it does not belong
                text.insert (chooser.below (text.size() + 1), pick ({ "{", "}", "[", "]", ",", ":", "\"", "//", "/*",
                                                                      "null", "true", "tru", ",,", "{}" }));
                break;
            case 5: // a value of another type
                replaceJsonValue (text, pick ({ "{\"a\":1}", "[]", "[[1],[2]]", "\"text\"", "null", "true", "1e5",
                                                "{\"current\":{}}", "\"#FFFFFF\"", "[\"#C315FF\",null]" }));
                break;
            case 6: insertPieceOfSeed (text); break;
            case 7: insertOddBytes (text); break;
            case 8: // a key repeated, or every key the same
            {
                const auto at = text.find ('"', chooser.below (text.size() + 1));
                const auto end = at == std::string::npos ? at : text.find ('"', at + 1);
                if (end != std::string::npos)
                    text.insert (at, text.substr (at, end - at + 1) + ":0,");
                break;
            }
            default: truncate (text); break;
        }
    }

private:
    template <size_t N>
    const char* pick (const char* const (&&items)[N])
    {
        return items[chooser.below (N)];
    }

    /** The piece many times over; with numbered names (the first quoted text gets 0, 1, ...) now and then,
        when asked, so that members and attributes differ. */
    std::string repeated (const std::string& piece, bool mayNumberNames)
    {
        static constexpr size_t counts[] = { 1000, 10000, 100000 };
        const auto count = chooser.pick (counts);
        const auto open = piece.find ('"');
        const auto close = open == std::string::npos ? open : piece.find ('"', open + 1);
        const auto numbered = mayNumberNames && close != std::string::npos && chooser.oneIn (2);

        std::string result;
        result.reserve (count * (piece.size() + 6));
        for (size_t i = 0; i < count; ++i)
        {
            if (numbered)
                result.append (piece, 0, close).append (std::to_string (i)).append (piece, close, std::string::npos);
            else
                result += piece;
        }
        return result;
    }

    size_t nestingDepth()
    {
        static constexpr size_t depths[] = { 31, 32, 33, 63, 64, 65, 100, 256, 1000, 10000, 100000 };
        return chooser.pick (depths);
    }

    /** Mostly just after a tag opening, so that the change lands inside the document. */
    size_t positionAfterTag (const std::string& text)
    {
        if (chooser.oneIn (4) || text.empty())
            return chooser.below (text.size() + 1);
        const auto gt = text.find ('>', chooser.below (text.size()));
        return gt == std::string::npos ? text.size() : gt + 1;
    }

    void insertXmlNesting (std::string& text)
    {
        const auto depth = nestingDepth();
        const std::string opener = depth > 10000 ? pick ({ "<a>", "<Graph>" })
                                                 : pick ({ "<a>", "<VALUE name=\"x\" val=\"1\">", "<PARAM>",
                                                           "<a><!-- c -->", "<?pi x?><a>", "<![CDATA[x]]><a>" });
        std::string nest;
        nest.reserve (depth * (opener.size() + 4));
        for (size_t i = 0; i < depth; ++i)
            nest += opener;
        if (chooser.oneIn (2))
            for (size_t i = 0; i < depth; ++i)
                nest += "</a>";
        text.insert (positionAfterTag (text), nest);
    }

    void insertJsonNesting (std::string& text)
    {
        const auto depth = nestingDepth();
        std::string nest;
        const auto objects = chooser.oneIn (2);
        nest.reserve (depth * 8);
        for (size_t i = 0; i < depth; ++i)
            nest += objects ? "{\"a\":" : "[";
        nest += "1";
        if (! chooser.oneIn (3))
            for (size_t i = 0; i < depth; ++i)
                nest += objects ? "}" : "]";

        if (chooser.oneIn (4))
            text = nest;
        else
            replaceJsonValue (text, nest);
    }

    void insertDocumentType (std::string& text)
    {
        const char* const doctype =
            pick ({ "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"><!ENTITY b "
                    "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                    "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>",
                    "<!DOCTYPE PROPERTIES SYSTEM \"file:///dev/zero\">",
                    "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>", "<!DOCTYPE r [<!ELEMENT r ANY>",
                    "<!doctype r>", "<!ENTITY x \"y\">" });
        const auto declarationEnd = text.find ("?>");
        text.insert (declarationEnd == std::string::npos || chooser.oneIn (3) ? 0 : declarationEnd + 2, doctype);
        if (chooser.oneIn (2))
            replaceAttributeValue (text, pick ({ "&d;", "&e;", "&a;", "&x;" }));
    }

    std::string longNumber()
    {
        const auto digits = [this] (size_t count)
        {
            std::string run (count, '0');
            for (auto& c : run)
                c = (char) ('0' + chooser.below (10));
            run[0] = (char) ('1' + chooser.below (9));
            return run;
        };

        switch (chooser.below (9))
        {
            case 0: return digits (400);
            case 1: return std::string ("-").append (digits (400));
            case 2: return std::string ("1e").append (digits (1 + chooser.below (12)));
            case 3: return std::string ("-1e-").append (digits (1 + chooser.below (12)));
            case 4: return std::string ("0.").append (400, '0').append ("1");
            case 5: return digits (400) + "." + digits (400) + "e" + pick ({ "+", "-", "" }) + digits (3);
            case 6: return std::string ("0x").append (400, 'F');
            case 7: return std::string (400, '9') + "e99999999999999999999";
            default:
                return pick ({ "1e309", "-1e309", "1e-400", "2147483648", "-2147483649", "9223372036854775808",
                               "18446744073709551616", "nan", "inf", "-0", "1.7976931348623157e309", "1E", "01", "." });
        }
    }

    void insertInvalidUtf8 (std::string& text)
    {
        const char* const sequence =
            pick ({ "\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF", "\xFE\xFF", "\xE2\x82", "\x80",
                    "\xE0\x80\xAF", "\xF8\x88\x80\x80\x80", "\xC3", "\xED\xBF\xBF", "\xF0\x9F\x98" });
        // Inside a quoted text mostly, where a parser copies characters.
        const auto quote = text.find ('"', chooser.below (text.size() + 1));
        const auto at = quote != std::string::npos && ! chooser.oneIn (4) ? quote + 1 : chooser.below (text.size() + 1);
        text.insert (at, sequence);
    }

    void insertOddBytes (std::string& text)
    {
        switch (chooser.below (4))
        {
            case 0: text.insert (0, "\xEF\xBB\xBF"); break;
            case 1: text.insert (0, "\xFF\xFE"); break;
            case 2: text.insert (chooser.below (text.size() + 1), 1, '\0'); break;
            default:
                text.insert (chooser.below (text.size() + 1), 1 + chooser.below (100000), " \t\r\n"[chooser.below (4)]);
                break;
        }
    }

    void insertPieceOfSeed (std::string& text)
    {
        const auto& other = seeds[chooser.below (seeds.size())];
        if (other.empty())
            return;
        const auto from = chooser.below (other.size());
        const auto length = 1 + chooser.below (std::min<size_t> (other.size() - from, 2048));
        text.insert (chooser.below (text.size() + 1), (const char*) other.data() + from, length);
    }

    void truncate (std::string& text)
    {
        // Often inside a multi-byte character or just before the end.
        const auto at = chooser.oneIn (2) || text.size() < 4 ? chooser.below (text.size() + 1)
                                                             : text.size() - 1 - chooser.below (3);
        text.resize (at);
    }

    void swapName (std::string& text, std::initializer_list<const char*> names)
    {
        const std::vector<const char*> list (names);
        const std::string from = list[chooser.below (list.size())], to = list[chooser.below (list.size())];
        const auto at = text.find (from, chooser.below (text.size() + 1));
        if (at != std::string::npos)
            text.replace (at, from.size(), to);
    }

    void replaceAttributeValue (std::string& text, const std::string& replacement)
    {
        const auto at = text.find ("=\"", chooser.below (text.size() + 1));
        if (at == std::string::npos)
        {
            text.insert (positionAfterTag (text), replacement);
            return;
        }
        const auto start = at + 2;
        const auto end = text.find ('"', start);
        if (end != std::string::npos)
            text.replace (start, end - start, replacement);
    }

    void replaceJsonValue (std::string& text, const std::string& replacement)
    {
        auto at = text.find_first_of (":[", chooser.below (text.size() + 1));
        if (at == std::string::npos)
        {
            text.insert (chooser.below (text.size() + 1), replacement);
            return;
        }
        auto start = at + 1;
        while (start < text.size() && (text[start] == ' ' || text[start] == '\r' || text[start] == '\n'))
            ++start;
        auto end = start;
        if (end < text.size() && text[end] == '"')
            end = std::min (text.size(), text.find ('"', end + 1) + 1);
        else
            end = std::min (text.size(), text.find_first_of (",}]\r\n", end));
        text.replace (start, end - start, replacement);
    }

    mutationloop::Chooser& chooser;
    const std::vector<Bytes>& seeds;
};

//==============================================================================
class FileMutator
{
public:
    FileMutator (std::mt19937_64& random, Kind k, const std::vector<Bytes>& s)
        : kind (k), seeds (s), chooser (random), byteMutations (chooser, s), textMutations (chooser, s),
          maxInputBytes (FileReaderFuzz::readerCapOf (k) + bytesBeyondCap)
    {
    }

    Bytes next()
    {
        auto input = seeds[chooser.below (seeds.size())];

        if (kind == Kind::graphLayout && chooser.oneIn (3))
            input = withMutatedNestedLayout (input);

        const auto rounds = 1 + chooser.below (4);
        for (size_t i = 0; i < rounds; ++i)
            mutate (input);

        // Now and then just past the reader's cap, the rest of the file left as it is.
        if (chooser.oneIn (200))
            input.resize (FileReaderFuzz::readerCapOf (kind) + 1 + chooser.below (16), ' ');

        if (input.size() > maxInputBytes)
            input.resize (maxInputBytes);
        return input;
    }

private:
    void mutate (Bytes& input)
    {
        if (chooser.oneIn (3))
        {
            byteMutations.applyAny (input);
            return;
        }

        auto text = textOf (input);
        if (FileReaderFuzz::textFormOf (kind) == TextForm::xml)
            textMutations.applyXml (text);
        else
            textMutations.applyJson (text);
        input = bytesOf (text);
    }

    /** The settings file with the XML text of one stored layout mutated, then escaped back in. */
    Bytes withMutatedNestedLayout (const Bytes& settingsFile)
    {
        const auto texts = FileReaderFuzz::nestedLayoutTexts (settingsFile);
        if (texts.empty())
            return settingsFile;

        const auto index = chooser.below (texts.size());
        auto text = texts[index];
        for (auto rounds = 1 + chooser.below (3); rounds > 0; --rounds)
            textMutations.applyXml (text);
        return FileReaderFuzz::withNestedLayoutText (settingsFile, index, text);
    }

    Kind kind;
    const std::vector<Bytes>& seeds;
    mutationloop::Chooser chooser;
    mutationloop::ByteMutations byteMutations;
    TextMutations textMutations;
    size_t maxInputBytes;
};

//==============================================================================
struct Options : mutationloop::LoopOptions
{
    Options() : LoopOptions (10.0) {}

    std::vector<Kind> kinds = FileReaderFuzz::allKinds();
    bool kindGiven = false;
};

bool parseOptions (int argc, char** argv, Options& options)
{
    const auto parsed = mutationloop::parseLoopOptions (argc, argv, options,
                                                        [&] (const std::string& name, const std::string& value)
                                                        {
                                                            const auto kind = FileReaderFuzz::kindNamed (value);
                                                            if (name != "--kind" || ! kind.has_value())
                                                                return false;
                                                            options.kinds = { *kind };
                                                            options.kindGiven = true;
                                                            return true;
                                                        });
    return parsed && (options.replay.empty() || options.kindGiven);
}

/** Whether the checked reader refused the input. */
bool runOne (Kind kind, const Bytes& input, const std::string& failurePath)
{
    mutationloop::beginInput (input, failurePath);
    const auto refused = FileReaderFuzz::run (kind, input.data(), input.size());
    mutationloop::endInput();
    return refused;
}

long long hangLimit() { return mutationloop::hasHeapHooks() ? hangLimitMs * sanitizerSlowdown : hangLimitMs; }

/** Each kind's own generator, so that a kind run alone sees the inputs it sees among the others. */
std::mt19937_64 generatorFor (uint64_t seed, Kind kind)
{
    std::seed_seq sequence { (uint32_t) seed, (uint32_t) (seed >> 32), (uint32_t) kind };
    return std::mt19937_64 (sequence);
}
} // namespace

int main (int argc, char** argv)
{
    Options options;
    if (! parseOptions (argc, argv, options))
    {
        std::fprintf (stderr,
                      "usage: %s [--seconds N] [--seed S] [--kind K] [--write-seeds DIR] | --replay FILE --kind K\n"
                      "kinds: theme, graph-layout, preset, deletion-record, migration-store, session\n",
                      argv[0]);
        return 2;
    }

    mutationloop::installCrashHandler();
    FileReaderFuzz::initialise ({ [] { mutationloop::pauseInputClock(); }, [] { mutationloop::resumeInputClock(); } });
    mutationloop::captureOutputDuringInputs();

    if (! options.replay.empty())
    {
        const auto kind = options.kinds.front();
        const auto input = mutationloop::readFile (options.replay);
        mutationloop::HangWatch hangWatch (hangLimit());
        runOne (kind, input, std::string ("file-reader-failure-") + FileReaderFuzz::nameOf (kind) + "-replay.bin");
        std::printf ("replayed %zu bytes from %s as %s: no failure\n", input.size(), options.replay.c_str(),
                     FileReaderFuzz::nameOf (kind));
        FileReaderFuzz::shutdown();
        return 0;
    }

    std::printf ("file reader mutation loop: --seed %llu --seconds %g (per kind)\n", (unsigned long long) options.seed,
                 options.seconds);
    std::fflush (stdout);

    mutationloop::installHeapHooks();
    mutationloop::HangWatch hangWatch (hangLimit());

    for (const auto kind : options.kinds)
    {
        const std::string kindName = FileReaderFuzz::nameOf (kind);
        auto random = generatorFor (options.seed, kind);
        const auto seeds = FileReaderFuzz::makeSeeds (kind, random);

        if (! options.writeSeeds.empty())
            mutationloop::writeSeedFiles (options.writeSeeds / kindName, seeds, {});

        FileMutator mutator (random, kind, seeds);
        long long refused = 0;
        const auto tally = mutationloop::runForSeconds (
            seeds, [&] { return mutator.next(); },
            [&] (const Bytes& input, long long execution)
            {
                if (runOne (kind, input,
                            "file-reader-failure-" + kindName + "-" + std::to_string (options.seed) + "-" +
                                std::to_string (execution) + ".bin"))
                    ++refused;
            },
            options.seconds, heapGrowthLimitBytes, kindName, heapGrowthPerInputByte);

        std::printf ("%-16s %zu seeds, %lld executions in %.1f s (%.0f per second), %.0f %% refused", kindName.c_str(),
                     seeds.size(), tally.executions, tally.seconds, (double) tally.executions / tally.seconds,
                     100.0 * (double) refused / (double) std::max (1ll, tally.executions));
        if (mutationloop::hasHeapHooks())
            std::printf (", largest heap growth %.2f MB", (double) tally.largestHeapGrowth / (1024.0 * 1024.0));
        std::printf ("\n");
        std::fflush (stdout);
    }

    std::printf ("no failure\n");
    FileReaderFuzz::shutdown();
    return 0;
}

// Checks every built-in text resource as bytes, read by a strict reader that keeps member order and
// repeated keys: format, key sets, counts and order, placeholders, and the completeness of the
// texts the interface names directly.

#include "TestPaths.h"
#include "RawJson.h"
#include "ui/foundation/BuiltInResources.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/TargetIds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The order carries meaning: English must stay first, because the walkthrough test treats index 0
// as the source language, and the scripts' i18n members are compared with this list position by
// position.
const std::vector<std::string> codes { "en", "ru", "jp", "pt", "de", "es", "fr" };

std::string bytesOf (const ResourceBytes& bytes)
{
    // Built from pointer and length, not as a C string, so an embedded NUL survives and the format
    // check can find it.
    return bytes.isEmpty() ? std::string() : std::string (bytes.data, (size_t) bytes.size);
}

juce::File sourceFolder()
{
    // testpaths::dataDir is <repository>/tests/ui/data.
    return juce::File (testpaths::dataDir)
        .getParentDirectory()
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile ("resources/locales-src");
}

// Reads one entry per line in file order, dropping blank lines and those that begin with #. A file
// that cannot be read yields an empty list, so callers compare the result with a known size or
// with the tables.
std::vector<std::string> readList (const juce::String& name)
{
    juce::StringArray lines;
    sourceFolder().getChildFile (name).readLines (lines);
    std::vector<std::string> result;
    for (const auto& line : lines)
        if (line.trim().isNotEmpty() && ! line.startsWith ("#"))
            result.push_back (line.trim().toStdString());
    return result;
}

/** Format every resource shares: UTF-8 without byte-order mark or NUL, CRLF line ends only,
    indentation in steps of two spaces. */
void expectTextFormat (const std::string& text, bool flatTwoSpaceMembers)
{
    // In this helper an ASSERT ends only the helper; the calling test carries on with its own
    // checks.
    ASSERT_FALSE (text.empty());
    // rfind with position 0 can match only at the very start, which makes it a prefix test. The
    // same idiom is used for key prefixes further down.
    EXPECT_NE (text.rfind ("\xEF\xBB\xBF", 0), 0u) << "byte-order mark";
    EXPECT_EQ (text.find ('\0'), std::string::npos) << "NUL byte";
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.data(), (int) text.size())) << "invalid UTF-8";

    int lines = 0;
    // Checks both directions: an LF needs a CR before it, and a CR needs an LF after it. Together
    // they leave CRLF as the only line end.
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\n')
        {
            ASSERT_TRUE (i > 0 && text[i - 1] == '\r') << "bare LF at byte " << i;
            ++lines;
        }
        if (text[i] == '\r')
            ASSERT_TRUE (i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at byte " << i;
    }
    // A resource squeezed onto one or two lines fails here.
    EXPECT_GT (lines, 2);

    std::istringstream stream (text);
    std::string line;
    int number = 0;
    while (std::getline (stream, line))
    {
        ++number;
        // getline splits at LF and leaves the CR on the line; it is removed so that the comparison
        // with a lone brace works and blank lines are recognised.
        if (! line.empty() && line.back() == '\r')
            line.pop_back();
        // Counts leading spaces only, so a tab used for indentation is the first character found
        // and is reported below.
        const auto indent = line.find_first_not_of (' ');
        if (indent == std::string::npos)
            continue;
        EXPECT_NE (line[indent], '\t') << "tab on line " << number;
        EXPECT_EQ (indent % 2, 0u) << "odd indentation on line " << number;
        // In a flat table everything except the outer braces is a member, so it must sit at
        // exactly two spaces. Nested resources only need an even indent.
        if (flatTwoSpaceMembers && line != "{" && line != "}")
            EXPECT_EQ (indent, 2u) << "line " << number;
    }
}

// Named placeholders are kept without order because a translation may rearrange them: "{a} {b}"
// equals "{b} {a}". printf ones are filled by position, so "%s %d" and "%d %s" differ. Repeats
// count in both.
struct Placeholders
{
    std::multiset<std::string> named;
    std::vector<std::string> printf;

    bool operator== (const Placeholders& other) const { return named == other.named && printf == other.printf; }
};

Placeholders placeholdersOf (const std::string& text)
{
    // The patterns are static so that they are compiled once rather than for each of the thousands
    // of texts.
    static const std::regex named (R"(\{[A-Za-z0-9_]+\})");
    static const std::regex printf ("%[sd]");
    Placeholders result;
    for (auto it = std::sregex_iterator (text.begin(), text.end(), named); it != std::sregex_iterator(); ++it)
        result.named.insert (it->str());
    for (auto it = std::sregex_iterator (text.begin(), text.end(), printf); it != std::sregex_iterator(); ++it)
        result.printf.push_back (it->str());
    return result;
}

std::string describe (const Placeholders& p)
{
    std::string s;
    for (const auto& n : p.named)
        s += n + " ";
    for (const auto& f : p.printf)
        s += f + " ";
    return s;
}

/** Units, abbreviations and names that read the same in every language, and words a language
    spells as English does. */
bool mayStayEnglish (const std::string& code, const std::string& text)
{
    static const std::set<std::string> allowed {
        "dB",      "Hz",       "kHz",    "ms",       "LUFS",      "LU",        "LRA",      "RMS",
        "FFT",     "M/S",      "L/R",    "VST3",     "L",         "R",         "OK",       "OS",
        "v1",      "v2",       "B",      "Orvalent", "Audio",     "Sondergap", "Nevo",     "Hann",
        "Hamming", "Blackman", "Harris", "Kaiser",   "CROSSFEED", "Crossfeed", "Lissajous"
    };
    static const std::map<std::string, std::set<std::string>> sameWord {
        { "pt", { "SOFTWARE", "Aurora", "Bokeh", "Triangular" } },
        { "de",
          { "SOFTWARE", "Bokeh", "Matrix", "FILTER", "TEST", "MODERN", "Stereo", "PRESET", "PRESETS", "Version",
            "Party" } },
        { "es", { "SOFTWARE", "Bokeh", "Rectangular", "Triangular", "no", "No", "COLOR" } },
        { "fr", { "Bokeh", "Version", "SPATIAL", "Vectorscope", "Options", "Perspective", "SPECTRO", "Documents" } },
    };
    // Languages without an entry, such as ru and jp, have only the common list to rely on.
    const auto language = sameWord.find (code);
    // The slash belongs to a word, so "M/S" and "L/R" are looked up whole. Lookup is
    // case-sensitive: German may keep "TEST" but not "Test".
    static const std::regex word (R"([A-Za-z0-9/]+)");
    for (auto it = std::sregex_iterator (text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
    {
        const auto token = it->str();
        const bool hasLetter =
            std::any_of (token.begin(), token.end(), [] (char c) { return std::isalpha ((unsigned char) c); });
        const bool known =
            allowed.count (token) > 0 || (language != sameWord.end() && language->second.count (token) > 0);
        // One unknown word is enough to refuse the text. "FFT 4096" passes, since FFT is listed
        // and 4096 has no letter; "Peak dB" fails on Peak.
        if (hasLetter && ! known)
            return false;
    }
    return true;
}

// One table in several views: keys has file order with repeats, texts has one entry per key. A
// difference between their sizes therefore reveals a repeated key.
struct LocaleTable
{
    std::string code;
    std::string bytes;
    rawjson::Value root;
    std::map<std::string, std::string> texts;
    std::vector<std::string> keys;
};

const std::vector<LocaleTable>& localeTables()
{
    // Parsed once on first use and shared by the tests, so references into it stay valid for the
    // whole run. If a table does not parse, the exception surfaces in whichever test asks first.
    static const std::vector<LocaleTable> tables = []
    {
        std::vector<LocaleTable> result;
        for (const auto& code : codes)
        {
            LocaleTable table;
            table.code = code;
            table.bytes = bytesOf (getBuiltInLocaleTable (code));
            table.root = rawjson::Reader::parse (table.bytes);
            for (const auto& [key, value] : table.root.members)
            {
                table.keys.push_back (key);
                // Assignment lets a later repeat win, which agrees with rawjson::Value::find.
                table.texts[key] = value.text;
            }
            result.push_back (std::move (table));
        }
        return result;
    }();
    return tables;
}

const LocaleTable& tableOf (const std::string& code)
{
    for (const auto& table : localeTables())
        if (table.code == code)
            return table;
    // Throws rather than returning an empty table, so a mistyped code cannot let a comparison
    // pass.
    throw std::runtime_error ("no table " + code);
}
} // namespace

TEST (LocaleTables, FormatAndHeader)
{
    for (const auto& table : localeTables())
    {
        SCOPED_TRACE (table.code);
        expectTextFormat (table.bytes, true);
        ASSERT_TRUE (table.root.isObject());
        // Must hold before the first two keys are indexed below.
        ASSERT_GE (table.keys.size(), 2u);
        EXPECT_EQ (table.keys[0], "_comment");
        EXPECT_FALSE (table.texts.at ("_comment").empty());
        EXPECT_EQ (table.texts.at ("_comment").find ('\n'), std::string::npos);
        EXPECT_EQ (table.keys[1], "_version");
        EXPECT_EQ (table.texts.at ("_version"), "1.0.0");

        for (const auto& [key, value] : table.root.members)
            EXPECT_TRUE (value.isString()) << key;
        // keys counts repeats and texts does not, so equality means that no key is repeated.
        EXPECT_EQ (table.texts.size(), table.keys.size()) << "a key occurs twice";
    }
}

TEST (LocaleTables, CountsKeySetsAndOrder)
{
    // The counts include _comment and _version. Measured against the 2882 of English, most
    // translations lack one key (2881), jp lacks one and adds two (2883), and de lacks three
    // (2879).
    const std::map<std::string, size_t> counts { { "en", 2882 }, { "ru", 2881 }, { "jp", 2883 }, { "pt", 2881 },
                                                 { "de", 2879 }, { "es", 2881 }, { "fr", 2881 } };

    auto english = std::vector<std::string> { "_comment", "_version" };
    for (const auto& key : readList ("keys.txt"))
        english.push_back (key);
    // Compares vectors, so the order of keys.txt is checked along with its content.
    EXPECT_EQ (tableOf ("en").keys, english);

    for (const auto& table : localeTables())
    {
        SCOPED_TRACE (table.code);
        EXPECT_EQ (table.keys.size(), counts.at (table.code));

        // Each language's expected list is the English order with its known differences applied; a
        // new difference must be entered here and in counts.
        auto expected = english;
        if (table.code != "en")
            expected.erase (std::find (expected.begin(), expected.end(), "tooltip_verticaltabbar_learn"));
        if (table.code == "jp")
        {
            // The extra key belongs directly after its neighbour, hence the + 1 on the position
            // found.
            expected.insert (std::find (expected.begin(), expected.end(), "controlpanel_test_panel") + 1,
                             "controlpanel_bypass");
            expected.insert (std::find (expected.begin(), expected.end(), "shared_label_right_short") + 1,
                             "shared_label_bypass");
        }
        if (table.code == "de")
            for (const auto* missing :
                 { "onboarding_guide_offline_play_nudge", "onboarding_guide_offline_sync_prompt" })
                expected.erase (std::find (expected.begin(), expected.end(), missing));
        EXPECT_EQ (table.keys, expected);
    }
}

TEST (LocaleTables, TranslationsKeepThePlaceholdersOfTheEnglishText)
{
    const auto& english = tableOf ("en").texts;
    for (const auto& table : localeTables())
    {
        SCOPED_TRACE (table.code);
        for (const auto& [key, text] : table.texts)
        {
            const auto source = english.find (key);
            // Keys that English does not have, such as the two extra ones in jp, have nothing to
            // be compared with.
            if (source == english.end())
                continue;
            const auto expected = placeholdersOf (source->second);
            const auto actual = placeholdersOf (text);
            EXPECT_TRUE (actual == expected)
                << key << ": has " << describe (actual) << "but English has " << describe (expected);
        }
    }
}

TEST (LocaleTables, NamedTextsAreCompleteInEveryLanguage)
{
    const auto tierA = readList ("tier_a.txt");
    // Guards against an unreadable or truncated list, with which the loops below would check
    // little or nothing and still pass.
    ASSERT_GT (tierA.size(), 300u);
    const auto& english = tableOf ("en").texts;

    std::map<std::string, int> identicalElsewhere;
    const std::set<std::string> named (tierA.begin(), tierA.end());

    for (const auto& table : localeTables())
    {
        SCOPED_TRACE (table.code);
        for (const auto& key : tierA)
        {
            const auto found = table.texts.find (key);
            // These gaps are known. They are asserted as absent, not merely skipped, so the
            // exception has to be removed here once a text is added.
            const bool expectedMissing = (table.code == "de" && key.rfind ("onboarding_guide_offline_", 0) == 0) ||
                                         (table.code != "en" && key == "tooltip_verticaltabbar_learn");
            if (expectedMissing)
            {
                EXPECT_EQ (found, table.texts.end()) << key;
                continue;
            }
            // An ASSERT, because found is dereferenced on the next line.
            ASSERT_NE (found, table.texts.end()) << key << " missing";
            EXPECT_FALSE (found->second.empty()) << key << " empty";
            if (table.code == "en")
                continue;

            const auto& source = english.at (key);
            EXPECT_TRUE (placeholdersOf (found->second) == placeholdersOf (source)) << key;
            // A text identical to the English one is accepted only if it consists of words that
            // may stay as they are.
            if (found->second == source)
                EXPECT_TRUE (mayStayEnglish (table.code, source)) << key << " is not translated: \"" << source << "\"";
        }

        if (table.code == "en")
            continue;
        // Texts outside the named set are only counted for the printout and cannot fail the test.
        // Header keys and keys unknown to English are left out.
        for (const auto& [key, text] : table.texts)
            if (named.count (key) == 0 && key[0] != '_' && english.count (key) > 0 && english.at (key) == text)
                ++identicalElsewhere[table.code];
    }

    for (const auto& [code, count] : identicalElsewhere)
        std::cout << "[ info ] " << code << ": " << count << " texts outside the named set still read as English\n";
}

TEST (LocaleTables, ManagerLoadsWhatTheCheckerReads)
{
    for (const auto& table : localeTables())
    {
        SCOPED_TRACE (table.code);
        LocaleManager::Table parsed;
        ASSERT_TRUE (LocaleManager::parseTable (getBuiltInLocaleTable (table.code).toString(), parsed));
        // keys includes _comment and _version, so the manager's table must hold these two entries
        // as well.
        EXPECT_EQ (parsed.size(), table.keys.size());
        for (const auto& [key, text] : table.texts)
            EXPECT_EQ (parsed[juce::String::fromUTF8 (key.c_str())], juce::String::fromUTF8 (text.c_str())) << key;
    }
    // Lookup is exact: Japanese is stored under "jp", not "ja", and upper case is not accepted.
    EXPECT_TRUE (getBuiltInLocaleTable ("ja").isEmpty());
    EXPECT_TRUE (getBuiltInLocaleTable ("EN").isEmpty());
}

namespace
{
// The tooltips that each table is expected to define twice with different texts. They are listed
// unsorted here and sorted before the comparison.
const std::vector<std::string> doubledTooltips { "tooltip_input_block_size",      "tooltip_input_overlap",
                                                 "tooltip_input_peak_smoother",   "tooltip_input_rms_smoother",
                                                 "tooltip_input_limiter_release", "tooltip_input_crest_comp",
                                                 "tooltip_topbar_preset_next",    "tooltip_loudness_momentary",
                                                 "tooltip_loudness_short_term",   "tooltip_loudness_integrated",
                                                 "tooltip_loudness_lra" };
}

TEST (TooltipTables, FormatMetadataHeadingsAndKeys)
{
    std::set<std::string> englishKeys;
    for (const auto& key : readList ("tooltip_keys.txt"))
        englishKeys.insert ("tooltip_" + key);
    // Counts distinct names, so a line repeated in the list file also shows up here.
    ASSERT_EQ (englishKeys.size(), 321u);

    for (const auto& code : codes)
    {
        SCOPED_TRACE (code);
        const auto bytes = bytesOf (getBuiltInTooltipTable (code));
        expectTextFormat (bytes, false);
        const auto root = rawjson::Reader::parse (bytes);
        ASSERT_TRUE (root.isObject());
        ASSERT_FALSE (root.members.empty());

        // The metadata must be the first member; the loop further down starts at index 1 for that
        // reason.
        const auto& [metaKey, metadata] = root.members.front();
        EXPECT_EQ (metaKey, "_metadata");
        ASSERT_TRUE (metadata.isObject());
        EXPECT_EQ (metadata.find ("language")->text, code);
        EXPECT_EQ (metadata.find ("type")->text, "tooltips");
        EXPECT_EQ (metadata.find ("version")->text, "1.0.0");
        EXPECT_NE (metadata.find ("description"), nullptr);
        // English is the source and carries no status, while the other languages must carry the
        // translation mark.
        if (code == "en")
            EXPECT_EQ (metadata.find ("status"), nullptr);
        else
        {
            ASSERT_NE (metadata.find ("status"), nullptr);
            EXPECT_EQ (metadata.find ("status")->text, "needs_translation");
        }

        int headings = 0;
        // Collects the texts of a key in file order, so back() is the one that a reader keeping
        // the later value returns.
        std::map<std::string, std::vector<std::string>> texts;
        for (size_t i = 1; i < root.members.size(); ++i)
        {
            const auto& [key, value] = root.members[i];
            ASSERT_TRUE (value.isString()) << key;
            // Section headings all share the key "comment", so they are counted and kept apart
            // from the tooltips.
            if (key == "comment")
            {
                ++headings;
                EXPECT_EQ (value.text.rfind ("=== ", 0), 0u) << value.text;
                continue;
            }
            EXPECT_EQ (key.rfind ("tooltip_", 0), 0u) << key;
            texts[key].push_back (value.text);
        }
        EXPECT_EQ (headings, code == "en" ? 38 : 36);

        std::set<std::string> keys;
        // Filled while walking a sorted map, so it comes out sorted; that is why the expected list
        // is sorted too.
        std::vector<std::string> doubled;
        for (const auto& [key, occurrences] : texts)
        {
            keys.insert (key);
            if (occurrences.size() > 1)
            {
                doubled.push_back (key);
                EXPECT_EQ (occurrences.size(), 2u) << key;
                // The two texts must differ, otherwise the check of which one survives would prove
                // nothing.
                EXPECT_NE (occurrences[0], occurrences[1]) << key;
            }
        }
        EXPECT_EQ (keys, englishKeys);
        auto expectedDoubled = doubledTooltips;
        std::sort (expectedDoubled.begin(), expectedDoubled.end());
        EXPECT_EQ (doubled, expectedDoubled);

        // A reader that builds one object keeps one heading and the later text of each doubled key.
        const auto parsed = juce::JSON::parse (getBuiltInTooltipTable (code).toString());
        ASSERT_NE (parsed.getDynamicObject(), nullptr);
        // 321 distinct tooltips plus _metadata and the single "comment" left after the repeats
        // collapse give 323.
        EXPECT_EQ (parsed.getDynamicObject()->getProperties().size(), 321 + 2);
        EXPECT_EQ (parsed["tooltip_topbar_preset_next"].toString().toStdString(),
                   texts["tooltip_topbar_preset_next"].back());
    }
}

TEST (TooltipTables, EnglishOrderAndClosingHeadings)
{
    const auto root = rawjson::Reader::parse (bytesOf (getBuiltInTooltipTable ("en")));
    std::vector<std::string> firstOccurrences;
    std::vector<std::string> headings;
    std::set<std::string> seen;
    for (const auto& [key, value] : root.members)
    {
        // insert returns false in second for a key already seen, so a doubled tooltip counts only
        // at its first place.
        if (key == "comment")
            headings.push_back (value.text);
        else if (key != "_metadata" && seen.insert (key).second)
            firstOccurrences.push_back (key);
    }

    std::vector<std::string> expected;
    for (const auto& key : readList ("tooltip_keys.txt"))
        expected.push_back ("tooltip_" + key);
    EXPECT_EQ (firstOccurrences, expected);

    // Must hold before the subtractions below, because size() - 3 on an unsigned number would wrap
    // around for a shorter list.
    ASSERT_GE (headings.size(), 3u);
    EXPECT_EQ (headings[headings.size() - 3], "=== MOBILE METERING ===");
    EXPECT_EQ (headings[headings.size() - 2], "=== AUDIO PLAYER ===");
    EXPECT_EQ (headings[headings.size() - 1], "=== TOP BAR PRODUCT STATE ===");
}

TEST (WalkthroughScripts, StructureStepsAndTargets)
{
    // steps counts the steps of a script, withText those whose label is not empty.
    struct Expected
    {
        std::string id, title, titleKey, descriptionKey, view;
        size_t steps, withText;
    };
    // Matched with the built-in scripts by index, so both must be in the same order.
    const std::vector<Expected> expected {
        { "walkthrough_quick_start", "Quick Walkthrough", "demo_playlist_quick_title", "demo_playlist_quick_desc",
          "main", 33, 22 },
        { "walkthrough_navigation_advanced", "Navigation Tour Walkthrough", "demo_playlist_navigation_title",
          "demo_playlist_navigation_desc", "main", 54, 39 },
        { "walkthrough_simple_quick_start", "Simple View Complete Guide", "demo_playlist_simple_title",
          "demo_playlist_simple_walkthrough_desc", "simple", 20, 17 },
    };

    // Names that the scripts use although TargetIds does not list them. The last loop of this test
    // demands that each is still in use, so a stale entry here fails.
    const std::set<std::string> outsideTargetIds { "button.bottomMenuClose", "button.bottomMenuToggle",
                                                   "control.limiterSlot.width" };
    auto knownTargets = outsideTargetIds;
    std::set<std::string> named;
    for (const auto& id : TargetIds::all())
        knownTargets.insert (id.toStdString());

    const auto scripts = getBuiltInWalkthroughScripts();
    // An ASSERT, since expected is indexed by script number in the loop.
    ASSERT_EQ (scripts.size(), expected.size());
    const auto& english = tableOf ("en").texts;

    for (size_t s = 0; s < scripts.size(); ++s)
    {
        const auto& e = expected[s];
        SCOPED_TRACE (e.id);
        EXPECT_EQ (scripts[s].name.toStdString(), e.id + "_json");
        const auto bytes = bytesOf (scripts[s].bytes);
        expectTextFormat (bytes, false);
        const auto root = rawjson::Reader::parse (bytes);

        EXPECT_EQ (root.find ("scriptId")->text, e.id);
        EXPECT_EQ (root.find ("title")->text, e.title);
        EXPECT_EQ (root.find ("titleKey")->text, e.titleKey);
        EXPECT_EQ (root.find ("descriptionKey")->text, e.descriptionKey);
        // The table is a map, so a count of 1 means that the key exists. This ties the script's
        // title and description to the locale texts.
        EXPECT_EQ (english.count (e.titleKey), 1u);
        EXPECT_EQ (english.count (e.descriptionKey), 1u);
        // Scalars are compared as written in the file: 0.5 spelled as 0.50 would fail.
        EXPECT_EQ (root.find ("apiVersion")->text, "1");
        EXPECT_EQ (root.find ("autoRestore")->text, "true");
        ASSERT_EQ (root.find ("requiredViews")->items.size(), 1u);
        EXPECT_EQ (root.find ("requiredViews")->items[0].text, e.view);
        EXPECT_EQ (root.find ("settings")->find ("overlayMode")->text, "spotlight");
        EXPECT_EQ (root.find ("settings")->find ("overlayAlpha")->text, "0.5");

        const auto& steps = root.find ("steps")->items;
        EXPECT_EQ (steps.size(), e.steps);
        std::set<std::string> ids;
        std::set<std::string> withText;
        std::map<std::string, std::string> englishLabels;
        for (const auto& step : steps)
        {
            const auto id = step.find ("stepId")->text;
            // insert reports false for an id already present, so step ids must be unique within a
            // script.
            EXPECT_TRUE (ids.insert (id).second) << id;
            EXPECT_NE (step.find ("description"), nullptr);
            ASSERT_NE (step.find ("label"), nullptr);
            // A step with an empty label shows no text; leaving it out of withText means that no
            // language may translate it.
            if (! step.find ("label")->text.empty())
            {
                withText.insert (id);
                englishLabels[id] = step.find ("label")->text;
            }
            const auto duration = std::stoi (step.find ("durationMs")->text);
            EXPECT_GE (duration, 300);
            EXPECT_LE (duration, 5000);

            // Gathers the names from the three places where a step can point at a target:
            // spotlight, actions and waitUntil. The last two are optional, and so is the target of
            // an action.
            std::vector<std::string> targets;
            EXPECT_LE (step.find ("spotlight")->items.size(), 4u) << id;
            for (const auto& target : step.find ("spotlight")->items)
                targets.push_back (target.text);
            if (const auto* actions = step.find ("actions"))
                for (const auto& action : actions->items)
                    if (const auto* target = action.find ("targetId"))
                        targets.push_back (target->text);
            if (const auto* wait = step.find ("waitUntil"))
            {
                targets.push_back (wait->find ("targetId")->text);
                // A step that waits must also carry this time limit.
                EXPECT_EQ (step.find ("waitTimeoutMs")->text, "4000");
            }
            for (const auto& target : targets)
            {
                EXPECT_EQ (knownTargets.count (target), 1u) << id << ": unknown target " << target;
                // Accumulates over all scripts, so a target shared by several is counted once in
                // the final total.
                named.insert (target);
            }
        }
        EXPECT_EQ (withText.size(), e.withText);

        const auto* i18n = root.find ("i18n");
        ASSERT_NE (i18n, nullptr);
        // With this size fixed, the loop below can index the members by language.
        ASSERT_EQ (i18n->members.size(), codes.size());
        for (size_t c = 0; c < codes.size(); ++c)
        {
            EXPECT_EQ (i18n->members[c].first, codes[c]);
            const auto& language = i18n->members[c].second;
            EXPECT_FALSE (language.find ("title")->text.empty());
            EXPECT_FALSE (language.find ("description")->text.empty());
            std::set<std::string> stepTexts;
            for (const auto& [id, text] : language.find ("steps")->members)
            {
                stepTexts.insert (id);
                EXPECT_FALSE (text.text.empty()) << codes[c] << " " << id;
                // Index 0 is English, whose texts may equal the labels. For the others an
                // identical text counts as untranslated; unlike in the locale tables there is no
                // list of exceptions.
                if (c > 0)
                    EXPECT_NE (text.text, englishLabels[id]) << codes[c] << " " << id << " is not translated";
            }
            // Comparing whole sets catches both a labelled step without a translation and a
            // translation for a step that has no label or does not exist.
            EXPECT_EQ (stepTexts, withText) << codes[c];
        }
    }

    // 92 distinct targets: 89 identifiers of TargetIds and three that only the scripts name.
    EXPECT_EQ (named.size(), 92u);
    for (const auto& target : outsideTargetIds)
        EXPECT_EQ (named.count (target), 1u) << target;
}

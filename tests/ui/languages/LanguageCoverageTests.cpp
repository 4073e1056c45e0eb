/*
 * Compares the recorded walk of each language after the first with the English walk, and fails
 * when a text is missing, null, empty or still English without leave. findGaps sorts what it meets
 * into the sections of Findings, writeReport puts them into a text file, and the first test prints
 * them and expects a total of zero. The walks come from walkAllLanguages, and the English one has
 * to be the first of them. The second test gives findGaps two hand-made records, so the shown-text
 * rule is checked apart from the real editor.
 */
#include "LanguageWalk.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>

// Every text the walk reaches in a language other than English must be that language's own: a key's text
// present and written for it, a built-in array's entry present, and no shown text left as the English walk
// showed it, unless the same-as-English list lets that text read so. Findings go to
// build/locale-coverage/<code>.txt.

namespace languagecoverage
{
using languagewalk::LanguageWalkRecord;

// Line breaks turn into a visible \n, which keeps each finding on one line of the report and the
// console.
juce::String quoted (const juce::String& text) { return "\"" + text.replace ("\n", "\\n") + "\""; }

/** One kind of finding and its lines, each ending with the step that first reached it. */
struct Section
{
    explicit Section (const char* heading) : title (heading) {}

    juce::String title;
    juce::StringArray lines;
};

struct Findings
{
    Section missingKeys { "keys with no text in the language" };
    Section keysFromKeyNames { "keys whose English text is made from the key name (no block in texts.txt)" };
    Section keysAsInEnglish { "keys whose text is the English one" };
    Section nullArrayEntries { "built-in text arrays with a null entry (English is shown)" };
    Section emptyArrayEntries { "built-in text arrays with an empty entry" };
    Section arrayEntriesAsInEnglish { "built-in text arrays whose entry is the English one" };
    Section shownAsInEnglish { "shown texts the same as in the English walk" };

    // The report, the console output and total() all go through this list, so a section left out
    // here would be neither shown nor counted. The pointers lead into this object and must not
    // outlive it.
    std::vector<Section*> all()
    {
        return { &missingKeys,       &keysFromKeyNames,        &keysAsInEnglish, &nullArrayEntries,
                 &emptyArrayEntries, &arrayEntriesAsInEnglish, &shownAsInEnglish };
    }

    // Counts lines, not places: a shown text merged from five widgets adds one.
    int total()
    {
        int n = 0;
        for (auto* section : all())
            n += section->lines.size();
        return n;
    }
};

// Matches a widget's text in one walk with the same spot in another. The text itself stays out
// because it is what gets compared, and the path keeps its indices, so siblings are matched one to
// one.
juce::String shownKey (const languagewalk::ShownText& shown)
{
    return shown.step + "\n" + shown.path + "\n" + shown.kind;
}

// Three separate passes cover the keys, the built-in arrays and the shown texts. One English word
// can therefore be found both by its key and on a widget, and then counts twice in total().
Findings findGaps (const LanguageWalkRecord& walk, const LanguageWalkRecord& english)
{
    const auto& allowList = languagewalk::SameAsEnglishList::standard();
    const auto& englishTable = languagewalk::localeTable ("en");
    const auto& table = languagewalk::localeTable (walk.code);
    const auto& written = languagewalk::keysWithWrittenTexts();
    // A key that English lacks gives an empty string. That can't match below, since blank texts
    // have already been sorted out as missing.
    auto englishText = [&englishTable] (const juce::String& key)
    {
        const auto found = englishTable.find (key);
        return found != englishTable.end() ? found->second : juce::String();
    };
    auto at = [] (const juce::String& step) { return "  [" + step + "]"; };

    Findings findings;
    for (const auto& [key, step] : walk.keys)
    {
        // The first matching branch wins, so a key gives at most one line. A text of nothing but
        // spaces counts as missing.
        const auto found = table.find (key);
        if (found == table.end() || found->second.trim().isEmpty())
            findings.missingKeys.lines.add (key + at (step));
        else if (written.count (key) == 0)
            findings.keysFromKeyNames.lines.add (key + " " + quoted (englishText (key)) + at (step));
        else if (found->second == englishText (key) && ! allowList.allows (walk.code, found->second))
            findings.keysAsInEnglish.lines.add (key + " " + quoted (found->second) + at (step));
    }

    for (const auto& [texts, step] : walk.arrays)
    {
        const auto englishEntry = juce::String::fromUTF8 (texts[0] != nullptr ? texts[0] : "<null>");
        const auto* entry = texts[walk.index];
        if (entry == nullptr)
            findings.nullArrayEntries.lines.add (quoted (englishEntry) + at (step));
        else if (juce::String::fromUTF8 (entry).trim().isEmpty())
            findings.emptyArrayEntries.lines.add (quoted (englishEntry) + at (step));
        else if (texts[0] != nullptr && juce::String::fromUTF8 (entry) == englishEntry &&
                 ! allowList.allows (walk.code, englishEntry))
            findings.arrayEntriesAsInEnglish.lines.add (quoted (englishEntry) + at (step));
    }

    // emplace keeps the first text when the English walk has the same step, path and kind twice.
    std::map<juce::String, juce::String> englishShown;
    for (const auto& shown : english.shown)
        englishShown.emplace (shownKey (shown), shown.text);
    // One line per text and kind of place: the same widget in other steps, and its siblings, add a count.
    std::map<juce::String, int> lineOfPlace;
    // places[k] is the number of widgets behind line k of shownAsInEnglish. Both grow together,
    // which keeps the indices in step.
    std::vector<int> places;
    for (const auto& shown : walk.shown)
    {
        // A spot that English never showed has nothing to compare with and is passed over. The
        // allow list is asked with the path as well, so a word may pass in one place and be
        // reported in another.
        const auto found = englishShown.find (shownKey (shown));
        if (found == englishShown.end() || found->second != shown.text ||
            allowList.allowsAt (walk.code, shown.text, shown.path))
            continue;
        const auto place = languagewalk::withoutIndices (shown.path) + "\n" + shown.kind + "\n" + shown.text;
        if (const auto seen = lineOfPlace.find (place); seen != lineOfPlace.end())
        {
            ++places[(size_t) seen->second];
            continue;
        }
        // The size is read before the line is added, so it is the index of the new line: the first
        // place gets 0, and places[0] starts at 1.
        lineOfPlace.emplace (place, findings.shownAsInEnglish.lines.size());
        places.push_back (1);
        findings.shownAsInEnglish.lines.add (shown.path + " (" + shown.kind + ") " + quoted (shown.text) +
                                             at (shown.step));
    }
    // The counts are final only after the whole walk, so they are added to the lines here. A text
    // met three times gets " (3 places)", a single one gets nothing.
    for (size_t k = 0; k < places.size(); ++k)
        if (places[k] > 1)
            findings.shownAsInEnglish.lines.getReference ((int) k) << " (" << places[k] << " places)";
    return findings;
}

// Writes the report even when nothing was found, with (0) behind each heading, and returns its
// full path for the failure message.
juce::String writeReport (const LanguageWalkRecord& walk, Findings& findings)
{
    juce::String text;
    text << "Locale coverage of " << walk.code << ": the real editor walked through " << walk.steps.size()
         << " steps, asking for " << (int) walk.keys.size() << " keys and " << (int) walk.arrays.size()
         << " built-in text arrays and showing " << (int) walk.shown.size() << " widget texts.\n"
         << "Each line ends with the step that first reached the text.\n";
    for (auto* section : findings.all())
    {
        text << "\n== " << section->title << " (" << section->lines.size() << ")\n";
        for (const auto& line : section->lines)
            text << "  " << line << "\n";
    }
    // These lines inform the reader and don't count in total(); the walk's problems are what fail
    // the test.
    text << "\n== not reached here\n";
    for (const auto& line : walk.unreached)
        text << "  " << line << "\n";
    text << "\n== steps\n  " << walk.steps.joinIntoString ("\n  ") << "\n";

    const auto file = languagewalk::reportFolder().getChildFile (walk.code + ".txt");
    file.replaceWithText (text);
    return file.getFullPathName();
}
} // namespace languagecoverage

TEST (LanguageCoverage, EveryTextTheWalkReachesIsTheLanguagesOwn)
{
    using namespace languagecoverage;
    const auto& walks = languagewalk::walkAllLanguages();
    // The loops below only see the walks they get, so a language without one would otherwise go
    // unnoticed.
    ASSERT_EQ ((int) walks.size(), languagewalk::languageCodes().size());
    const auto& english = walks.front();
    // With an empty English walk there would be nothing to match, and the shown-text check would
    // pass without testing anything.
    ASSERT_FALSE (english.keys.empty());
    ASSERT_FALSE (english.shown.empty());
    ASSERT_FALSE (languagewalk::keysWithWrittenTexts().empty()) << "resources/locales-src/texts.txt is not readable";

    for (const auto& walk : walks)
    {
        EXPECT_TRUE (walk.problems.isEmpty())
            << walk.code << ": the walk did not get everywhere:\n  " << walk.problems.joinIntoString ("\n  ");
        // The step is part of shownKey, so a step that English didn't take would leave its texts
        // uncompared.
        EXPECT_EQ (walk.steps.joinIntoString (", "), english.steps.joinIntoString (", "))
            << walk.code << ": the walk took other steps than in English";
    }

    // Starts at 1 because walks[0] is the English reference, which would match itself everywhere.
    for (size_t i = 1; i < walks.size(); ++i)
    {
        const auto& walk = walks[i];
        auto findings = findGaps (walk, english);
        const auto path = writeReport (walk, findings);

        juce::String summary;
        for (auto* section : findings.all())
        {
            for (const auto& line : section->lines)
                std::cout << walk.code << " | " << section->title << " | " << line << "\n";
            if (section->lines.isEmpty())
                continue;
            summary << "\n  " << section->lines.size() << " " << section->title << ", e.g.";
            // The failure message carries at most three examples per section; the console and the
            // file have them all.
            for (int k = 0; k < juce::jmin (3, section->lines.size()); ++k)
                summary << "\n      " << section->lines[k];
        }
        std::cout << std::flush;
        EXPECT_EQ (findings.total(), 0) << walk.code << ": " << findings.total()
                                        << " texts are not the language's own (all in " << path << "):" << summary;
    }
}

// The shown-text check on a walk made up here: a Russian crossfeed column heading left as the English "CROSSFEED"
// is found, while the same word passes in the browser's group row, where it stays in every language.
TEST (LanguageCoverage, AnEnglishHeadingIsFoundWhereTheSameGroupKeyPasses)
{
    using languagewalk::ShownText;
    const juce::String editor ("editor#0/NEVOLimiterAudioProcessorEditorV2#0");
    const ShownText heading { "start",
                              editor + "/CrossfeedPanel#0/InnerColumnComponent#0/LabelComponent#0/juce::Label#0",
                              "label", "CROSSFEED" };
    const ShownText group { "library:presets",
                            editor + "/LibraryPanel#0/PresetPanel#0/StylizedTableContainer#0/group#0", "row",
                            "CROSSFEED" };
    const ShownText card { "start", editor + "/NavigationMasterPanel#0/NavigationPanel#0/NavigationCardButton#1",
                           "card", "CROSSFEED" };

    // Keys and arrays stay empty, so total() counts shown texts alone.
    languagewalk::LanguageWalkRecord english, russian;
    english.code = "en";
    russian.code = "ru";
    russian.index = 1;
    english.shown = { heading, group, card };
    russian.shown = english.shown;

    auto findings = languagecoverage::findGaps (russian, english);
    const auto& lines = findings.shownAsInEnglish.lines;
    // All three texts equal the English ones and the group row is let through, which leaves two,
    // in the order of the walk.
    ASSERT_EQ (lines.size(), 2) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines[0].startsWith (heading.path)) << lines[0];
    EXPECT_TRUE (lines[1].startsWith (card.path)) << lines[1];
    EXPECT_EQ (findings.total(), 2);

    // Translated, nothing is found.
    russian.shown[0].text = juce::String::fromUTF8 ("КРОССФИД");
    // shown[1], the group row, stays English, so a total of zero also proves that the list lets it
    // pass.
    russian.shown[2].text = juce::String::fromUTF8 ("КРОССФИД");
    EXPECT_EQ (languagecoverage::findGaps (russian, english).total(), 0);
}

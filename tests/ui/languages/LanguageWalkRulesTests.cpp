#include "LanguageWalk.h"

#include "ui/foundation/InterfaceFonts.h"

#include <gtest/gtest.h>

// The rules the language walk judges by: the English stand-in of a key without a written text, the
// same-as-English list, and the checks of a text in its box.

namespace languagewalkrules
{
// A juce::String made directly from a char pointer expects plain ASCII, so case texts with
// umlauts, Cyrillic or Japanese have to come through here.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }
} // namespace languagewalkrules

// Ties textFromKey to the generator script: if one of them changes its rule alone, the keys
// without a written text show a difference here.
TEST (LanguageWalkRules, TheKeyStandInIsWhatTheGeneratorWroteForEveryKeyWithoutAText)
{
    juce::StringArray keys;
    languagewalk::localeSourceFolder().getChildFile ("keys.txt").readLines (keys);
    const auto& written = languagewalk::keysWithWrittenTexts();
    // An empty set also means that texts.txt could not be read. Each key would then count as
    // unwritten and be compared wrongly, so the test stops.
    ASSERT_FALSE (written.empty());
    const auto& english = languagewalk::localeTable ("en");

    int compared = 0;
    for (auto key : keys)
    {
        // The loop variable is a copy, so trimming it leaves the list alone. Blank lines and lines
        // starting with # are not keys.
        key = key.trim();
        if (key.isEmpty() || key.startsWith ("#") || written.count (key) != 0)
            continue;
        const auto found = english.find (key);
        // This has to be an assertion that ends the test, because the next line dereferences the
        // iterator.
        ASSERT_NE (found, english.end()) << key;
        EXPECT_EQ (found->second, languagewalk::textFromKey (key)) << key;
        ++compared;
    }
    // Without this the test would pass with nothing compared, for instance when keys.txt is
    // missing and gives no lines.
    EXPECT_GT (compared, 0);
}

// The part up to the first underscore goes, then kind words at the end, as long as a word remains:
// "family_first_title_label" loses both "label" and "title", while "accountpanel_title" keeps
// "Title". In "family__double" the empty part between the underscores survives as a leading space,
// so no letter gets a capital.
TEST (LanguageWalkRules, TheKeyStandInDropsTheFamilyAndTrailingKindWords)
{
    const std::pair<const char*, const char*> cases[] = {
        { "presetsettings_gear_tooltip", "Gear" },
        { "controlpanel_peak_smoother", "Peak smoother" },
        { "accountpanel_title", "Title" },
        { "family_first_title_label", "First" },
        { "lonely", "Lonely" },
        { "family__double", " double" },
        { "family_description_text", "Description" },
    };
    for (const auto& [key, text] : cases)
        EXPECT_EQ (languagewalk::textFromKey (key), juce::String (text)) << key;
}

// A change between digit and letter splits as a sign does, so "44.1kHz" gives 44, 1 and KHZ. The
// Japanese long vowel mark belongs to its word, while the full-width colon is dropped.
TEST (LanguageWalkRules, WordsSplitAtSignsAndBetweenDigitsAndLetters)
{
    using languagewalkrules::utf8;
    const struct
    {
        const char* text;
        const char* words;
    } cases[] = {
        { "-6.0 dB", "6|0|DB" },
        { "44.1kHz", "44|1|KHZ" },
        { "OS: 176/192", "OS|176|192" },
        { "LUFS-I", "LUFS|I" },
        { "Rückkopplung", "RÜCKKOPPLUNG" },
        { "Обход", "ОБХОД" },
        { "出力音量：", "出力音量" },
        { "ウェット/ドライ", "ウェット|ドライ" },
        { "  ", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (languagewalk::wordsOf (utf8 (c.text)).joinIntoString ("|"), utf8 (c.words)) << c.text;
}

// A listed phrase of several words is taken out only as a run: "CROSSFEED 2" passes, but
// "CROSSFEED" alone leaves letters over. Digits need no entry, so "0.0" passes. A colour code is
// left out as data only when it is complete: "#4E198" is one digit short, splits into 4, E and
// 198, and fails on the E.
TEST (LanguageWalkRules, ATextReadsAsInEnglishOnlyWhenListedWordsAndNumbersMakeItUp)
{
    using languagewalkrules::utf8;
    languagewalk::SameAsEnglishList list;
    list.add ("*", "dB");
    list.add ("*", "Hz");
    list.add ("*", "CROSSFEED 2");
    list.add ("*", "L");
    list.add ("de", "Preset");

    const struct
    {
        const char* code;
        const char* text;
        bool allowed;
    } cases[] = {
        { "ru", "-6.0 dB", true },
        { "ru", "1000 HZ", true },
        { "ru", "0.0", true },
        { "ru", "CROSSFEED 2", true },
        { "ru", "Crossfeed 2", true },
        { "ru", "CROSSFEED", false },
        { "ru", "L / R", false },
        { "ru", "L", true },
        { "de", "Preset", true },
        { "de", "PRESET: L", true },
        { "fr", "Preset", false },
        { "de", "Preset Browser", false },
        { "de", "dBs", false },
        { "ru", "support@orvalent.example", true },
        { "ru", "mailto:support@orvalent.example", true },
        { "ru", "https://www.orvalent.example/", true },
        { "ru", "#4E198E", true },
        { "ru", "Mail support@orvalent.example", false },
        { "ru", "#4E198", false },
        { "ru", "@ home", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (list.allows (c.code, utf8 (c.text)), c.allowed) << c.code << " " << c.text;
}

// The expected values depend on the entries of same-as-english.txt, so an edit of that file can
// require an edit here. The same text is tried in two languages, such as "CROSSFEED 80 Hz" in de
// and ru, to show that a language's section does not leak into another.
TEST (LanguageWalkRules, TheStandardListKeepsTheGlossaryWordsToTheirLanguage)
{
    const auto& list = languagewalk::SameAsEnglishList::standard();
    // A list that was not read would still satisfy the rows expecting false, so it is ruled out
    // first.
    ASSERT_FALSE (list.isEmpty());
    const struct
    {
        const char* code;
        const char* text;
        bool allowed;
    } cases[] = {
        { "de", "CROSSFEED 80 Hz", true },
        { "ru", "CROSSFEED 80 Hz", false },
        { "ru", "-- CROSSFEED --", false },
        { "ru", "CROSSFEED PRESET:", false },
        { "jp", "CROSSFEED 2", true },
        { "es", "OK", false },
        { "fr", "OK", true },
        { "de", "Bypass", true },
        { "ru", "Bypass", false },
        { "de", "Settings", false },
        { "pt", "-12.0 LUFS", true },
        { "ru", "Walk User Club", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (list.allows (c.code, juce::String::fromUTF8 (c.text)), c.allowed) << c.code << " " << c.text;
}

// Whole texts are compared by their words, so case and signs do not matter: "CROSSFEED PRESET:"
// matches "Crossfeed Preset". The place may sit anywhere in the path, with more segments before or
// after it, but its own segments must follow each other directly.
TEST (LanguageWalkRules, AWholeTextPassesOnlyWholeAndOnlyAtItsPlace)
{
    languagewalk::SameAsEnglishList list;
    list.add ("*", "dB");
    list.addWholeText ("Top/Button", "Crossfeed Preset");
    list.addWholeText ("menu:top", "-- GRAPHS --");

    const struct
    {
        const char* text;
        const char* path; // empty: a key's text
        bool allowed;
    } cases[] = {
        { "CROSSFEED PRESET:", "editor#0/Top#0/Button#2", true },
        { "Crossfeed Preset", "editor#0/Bar#1/Top#0/Button#0/Label#0", true },
        { "Crossfeed Preset", "", false },
        { "Crossfeed Preset", "editor#0/Top#0/Panel#0/Button#1", false }, // not a run of segments
        { "Crossfeed Preset", "editor#0/TopBar#0/Button#0", false },      // not a whole segment
        { "Crossfeed", "editor#0/Top#0/Button#2", false },                // a part of the whole text
        { "Crossfeed Preset dB", "editor#0/Top#0/Button#2", false },      // more than the whole text
        { "GRAPHS", "menu:top/item#4", true },
        { "GRAPHS", "menu:topbar/item#4", false },
        { "-6 dB", "", true },
    };
    for (const auto& c : cases)
    {
        // A row without a path goes through allows, which ignores whole texts, so "Crossfeed
        // Preset" fails there while "-6 dB" still passes by its listed phrase.
        const auto allowed =
            juce::String (c.path).isEmpty() ? list.allows ("ru", c.text) : list.allowsAt ("ru", c.text, c.path);
        EXPECT_EQ (allowed, c.allowed) << c.text << " at " << c.path;
    }
}

// The preset library's own names pass only in the widgets that keep them in every language.
TEST (LanguageWalkRules, TheStandardListKeepsThePresetLibrarysNamesToTheirWidgets)
{
    const auto& list = languagewalk::SameAsEnglishList::standard();
    // Places as the walk records them.
    const juce::String editor ("editor#0/NEVOLimiterAudioProcessorEditorV2#0");
    const auto browser = editor + "/LibraryPanel#0/PresetPanel#0";
    // The group and category tables differ only by number, which matching drops. Their rows are
    // therefore told apart by the last segment, "group" or "category".
    const auto groups = browser + "/StylizedTableContainer#0";
    const auto saveType = browser + "/DialogOverlayLayer#0/CustomPresetSaveDialog#0/juce::ComboBox#0";
    const auto topBar = editor + "/TopBarPanel#0";
    const auto crossfeedHeading = editor + "/CrossfeedPanel#0/InnerColumnComponent#0/LabelComponent#0/juce::Label#0";
    const auto crossfeedCard = editor + "/NavigationMasterPanel#0/NavigationPanel#0/NavigationCardButton#1";
    // Rows repeat a text at a second place to show that the place decides: "-- CROSSFEED --"
    // passes in the top bar's category menu and fails in the browser's filter menu. Two names do
    // not add up either: "CROSSFEED GRAPHS" fails at a group where "CROSSFEED" passes.
    const struct
    {
        const char* code;
        const char* text;
        juce::String path; // empty: a key's text or a built-in array's entry
        bool allowed;
    } cases[] = {
        { "ru", "CROSSFEED", groups + "/group#0", true },
        { "jp", "LIMITER", groups + "/group#3", true },
        { "fr", "COLOR", groups + "/group#2", true },
        { "ru", "CROSSFEED", crossfeedHeading, false },
        { "jp", "CROSSFEED", crossfeedHeading, false },
        { "ru", "CROSSFEED", crossfeedCard, false },
        { "ru", "CROSSFEED", browser + "/StylizedTableContainer#1/category#0", false },
        { "ru", "CROSSFEED", {}, false },
        { "jp", "GRAPHS", {}, false },
        { "ru", "COLOR", "menu:bottom-menu/item#1", false },
        { "ru", "CROSSFEED PRESET:", topBar + "/HorizontalButtonWDualToggle#0", true },
        { "ru", "CROSSFEED PRESET:", browser + "/HorizontalButtonWDualToggle#0", false },
        { "ru", "-- CROSSFEED --", "menu:topbar-category/item#0", true },
        { "ru", "-- CROSSFEED --", "menu:browser-filter/item#3", false },
        { "ru", "-- GRAPHS --", "menu:topbar-category/item#2", true },
        { "ru", "GRAPHS FULL PANEL", saveType + "/item#6", true },
        { "ru", "CROSSFEED", saveType + "/juce::Label#0", true },
        { "ru", "LIMITER FULL STATE", topBar + "/HorizontalButtonWDualToggle#0", false },
        { "ru", "CROSSFEED GRAPHS", groups + "/group#0", false },
        { "de", "CROSSFEED", crossfeedHeading, true }, // the German glossary keeps the word
    };
    for (const auto& c : cases)
    {
        const auto allowed = c.path.isEmpty() ? list.allows (c.code, c.text) : list.allowsAt (c.code, c.text, c.path);
        EXPECT_EQ (allowed, c.allowed) << c.code << " " << c.text << " at " << c.path;
    }
}

TEST (LanguageWalkRules, ATextFitsWhenEveryLineAndWordFitsTheBox)
{
    ScopedInterfaceFonts fonts;
    const auto font = makeFont (14.0f, true);
    const auto lineHeight = font.getHeight();
    // Box sizes come from measured widths, not fixed numbers, so the cases one pixel above or
    // below the limit stay right if the typeface changes.
    const auto wordWidth = font.getStringWidthFloat ("FEEDBACK");
    const auto pairWidth = font.getStringWidthFloat ("HIGH SHELF");

    // With pairWidth - 1 the two words cannot share a line, so the result depends on maxLines. The
    // texts with their own line break keep both lines even at maxLines 1, and there the height
    // decides: two line heights are enough, one and a half are not.
    const struct
    {
        const char* name;
        const char* text;
        float width, height;
        int maxLines;
        bool fits;
    } cases[] = {
        { "one line with room", "FEEDBACK", wordWidth + 1.0f, lineHeight, 1, true },
        { "one line a pixel short", "FEEDBACK", wordWidth - 1.0f, lineHeight, 1, false },
        { "two words wrapped", "HIGH SHELF", pairWidth - 1.0f, 2.0f * lineHeight, 2, true },
        { "two words with one line only", "HIGH SHELF", pairWidth - 1.0f, 2.0f * lineHeight, 1, false },
        { "a word wider than a wrapping box", "FEEDBACK FEEDBACK", wordWidth - 1.0f, 4.0f * lineHeight, 4, false },
        { "own lines that fit", "FEED\nBACK", wordWidth, 2.0f * lineHeight, 1, true },
        { "own lines too many for the height", "FEED\nBACK", wordWidth, 1.5f * lineHeight, 1, false },
        { "own line too wide", "FEEDBACK\nON", wordWidth - 1.0f, 3.0f * lineHeight, 3, false },
        { "no room at all", "ON", 0.0f, lineHeight, 1, false },
    };
    for (const auto& c : cases)
    {
        // The horizontal scale stays at its default of 1, so no squeezing hides a shortage of one
        // pixel.
        languagewalk::TextBox box { c.text, font, { 0.0f, 0.0f, c.width, c.height }, c.maxLines };
        EXPECT_EQ (languagewalk::describeOverflow (box).isEmpty(), c.fits)
            << c.name << ": " << languagewalk::describeOverflow (box);
    }
}

TEST (LanguageWalkRules, ALineBreakInsideAWordOfItsSourceIsFound)
{
    using languagewalkrules::utf8;
    // Sources are matched without regard to case, so "Feedback" also covers the drawn
    // "FEED\nBACK".
    const juce::StringArray sources { "Feedback", "HIGH SHELF", utf8 ("フィードバック"), utf8 ("高域シェルフ"),
                                      "Wet/Dry",  "REGULATE" };
    // A break counts only inside a word of a source: "SOME\nTHING" passes because no source holds
    // that word, and "WET/\nDRY" because the slash already ends one. Between kanji and katakana,
    // as in the 高域 case, a break is accepted; between two katakana of one word it is not.
    const struct
    {
        const char* text;
        bool broken;
    } cases[] = {
        { "FEED\nBACK", true }, { "HIGH\nSHELF", false }, { "FEEDBACK", false },        { "REGUL\nATE", true },
        { "WET/\nDRY", false }, { "SOME\nTHING", false }, { "フィード\nバック", true }, { "高域\nシェルフ", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (languagewalk::describeBrokenWord (utf8 (c.text), sources).isNotEmpty(), c.broken) << c.text;
}

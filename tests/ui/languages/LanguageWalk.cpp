/*
 * Walks the real plugin editor through its pages, drawers, dialogs and windows once per interface
 * language and notes the texts it shows and asks for. walkAllLanguages calls walkLanguage for each
 * code; that writes a small preset library, hooks in the Recorder, builds an EditorSession and
 * lets a Walker run its named steps. A step changes the editor, lets messages settle and has a
 * TreeRecorder go down the visible components, adding path, kind, text and fit to the shared
 * LanguageWalkRecord. Meanwhile the Recorder files locale keys and text arrays under the step that
 * first asked for them. Recording must start before the session is built and stop after it is
 * gone.
 */
#include "LanguageWalk.h"

#include "PreparedProcessor.h"
#include "TestPaths.h"
#include "TestSupport.h"
#include "core/AnalysisWindowFactory.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "core/UserManualWindowsShutdown.h"
#include "platform/OutputVolume.h"
#include "presets/PresetFolders.h"
#include "ui/widgets/DialogPillLookAndFeel.h"
#include "presets/ui/PresetPanel.h"
#include "presets/ui/PresetSettingsComponent.h"
#include "services/ui/UpdateDialog.h"
#include "standalone/ui/CompactAudioSettingsPanel.h"
#include "standalone/ui/InputMuteToggle.h"
#include "standalone/ui/NativeAudioSettingsDialog.h"
#include "standalone/ui/StandaloneAccess.h"
#include "ui/DesktopTestSupport.h"
#include "ui/SlideTestSupport.h"
#include "ui/editor/BottomBarPanel.h"
#include "ui/editor/BottomMenuComponent.h"
#include "ui/editor/MasterEditor.h"
#include "ui/editor/NEVOLimiterAudioProcessorEditorV2.h"
#include "ui/editor/NavigationCardButton.h"
#include "ui/editor/NavigationMasterPanel.h"
#include "ui/editor/RightSlidePanelHost.h"
#include "ui/editor/TopBarPanel.h"
#include "ui/foundation/BuiltInResources.h"
#include "ui/foundation/CaptionCase.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/graphs/GraphInspectorPanel.h"
#include "ui/graphs/GraphKind.h"
#include "ui/graphs/GraphPanel.h"
#include "ui/graphs/WindowButtonPanel.h"
#include "ui/panels/ColorPanel.h"
#include "ui/panels/LibraryPanel.h"
#include "ui/panels/SettingsGeneralPanel.h"
#include "ui/panels/UserManualTestSupport.h"
#include "ui/panels/UserManualWindow.h"
#include "ui/views/SharedSpectrogramContainer.h"
#include "ui/widgets/AppDesLookAndFeel.h"
#include "ui/widgets/ArrowButtonComponent.h"
#include "ui/widgets/HorizontalButton.h"
#include "ui/widgets/HorizontalButtonWDualToggle.h"
#include "ui/widgets/HorizontalButtonWToggle.h"
#include "ui/widgets/LockButtonComponent.h"
#include "ui/widgets/RoundedDropDownContainer.h"
#include "ui/widgets/StylizedTableContainer.h"

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>
#include <optional>

// The text census (tests/ui/foundation/TextCensus.cpp) records through the same observers; while the walk
// holds them it hands every text on, so a run with ORVALENT_TEXT_CENSUS still lists them.
namespace textcensus
{
// Declared by hand instead of through a header, so a changed signature on the other side shows up
// only when the program is linked.
void recordKey (const juce::String& key);
void recordArray (const LanguageTextArray& texts);
} // namespace textcensus

namespace languagewalk
{
using Editor = NEVOLimiterAudioProcessorEditorV2;

// The position in this list is the language index used throughout the walk: it selects the entry
// of a text array, goes into the processor's parameters and numbers the records. English has to
// stay at 0, because the EditorSession destructor goes back to index 0 and "en" together. A new
// code has to go where the text arrays have its column.
const juce::StringArray& languageCodes()
{
    static const juce::StringArray codes { "en", "ru", "jp", "pt", "de", "es", "fr" };
    return codes;
}

// Cuts each segment at its last "#", so "editor/juce::Label#2/tooltip" becomes
// "editor/juce::Label/tooltip". A segment without "#" is kept whole. Entries of the
// same-as-English list can therefore name a place without depending on how many siblings a widget
// has.
juce::String withoutIndices (const juce::String& path)
{
    juce::String result;
    for (const auto& segment : juce::StringArray::fromTokens (path, "/", ""))
        result << (result.isEmpty() ? "" : "/") << segment.upToLastOccurrenceOf ("#", false, false);
    return result;
}

// SameAsEnglishList::standard() allows these in all languages, so a new made-up name that reaches
// the screen has to be added here as well. Numbers need no entry: "Walk Out" also covers the
// channels "Walk Out 1" and "Walk Out 2", because allows() steps over digits.
const juce::StringArray& walkDataPhrases()
{
    // Preset names, the test device and its system volume endpoint, the update offer's server texts.
    static const juce::StringArray phrases {
        "Walk Factory Room", "Walk Factory Hall", "Walk User Night", "Walk User Club", "Walk Evening",
        "Walk Device",       "Walk Out",          "Walk Speakers",   "Walk notes",     "A new version is available!"
    };
    return phrases;
}

//==============================================================================
// Tables and sources

juce::File localeSourceFolder()
{
    // testpaths::dataDir is <repository>/tests/ui/data.
    return juce::File (testpaths::dataDir)
        .getParentDirectory()
        .getParentDirectory()
        .getParentDirectory()
        .getChildFile ("resources/locales-src");
}

// A sibling of the screenshot folder. It is created on each call if it is not there yet, so
// callers can write into it straight away.
juce::File reportFolder()
{
    auto folder = juce::File (testpaths::screenshotDir).getParentDirectory().getChildFile ("locale-coverage");
    folder.createDirectory();
    return folder;
}

// Parses a language's table on first use and keeps it for the rest of the process. The reference
// stays good after the lock is released: a std::map does not move its nodes when other codes are
// added, and a stored table is not changed again.
const LocaleManager::Table& localeTable (const juce::String& code)
{
    static std::mutex lock;
    static std::map<juce::String, LocaleManager::Table> tables;
    const std::lock_guard<std::mutex> guard (lock);
    auto found = tables.find (code);
    if (found == tables.end())
    {
        LocaleManager::Table table;
        LocaleManager::parseTable (getBuiltInLocaleTable (code).toString(), table);
        found = tables.emplace (code, std::move (table)).first;
    }
    return found->second;
}

// Collects the section heads of texts.txt: a line "[topbar_title]" gives the key topbar_title, and
// the text below it is passed over. Lines are compared as they stand, without trimming, so a head
// has to fill its whole line. If the file cannot be read the set is empty.
const std::set<juce::String>& keysWithWrittenTexts()
{
    static const std::set<juce::String> keys = []
    {
        std::set<juce::String> found;
        juce::StringArray lines;
        localeSourceFolder().getChildFile ("texts.txt").readLines (lines);
        for (const auto& line : lines)
            if (line.startsWith ("[") && line.endsWith ("]"))
                found.insert (line.substring (1, line.length() - 1));
        return found;
    }();
    return keys;
}

// Makes a plain text out of a key's own words: "settings_reset_all_button" loses its first field
// and the closing kind word and becomes "Reset all". A key without an underscore stands for
// itself, so "volume" gives "Volume".
juce::String textFromKey (const juce::String& key)
{
    static const juce::StringArray kindWords {
        "title",       "label",   "tooltip", "button", "btn",         "desc",
        "description", "message", "msg",     "text",   "placeholder", "caption"
    };
    juce::StringArray fields;
    // Splits at underscores. When none is left, the rest of the key becomes the last field and the
    // loop ends, so even a key without underscores gives one field.
    for (int start = 0;;)
    {
        const auto end = key.indexOfChar (start, '_');
        fields.add (key.substring (start, end < 0 ? key.length() : end));
        if (end < 0)
            break;
        start = end + 1;
    }
    juce::StringArray words;
    // Starts at 1 to leave out the first field, which is treated as a prefix and not as part of
    // the text.
    for (int i = 1; i < fields.size(); ++i)
        words.add (fields[i]);
    if (words.isEmpty())
        words.add (key);
    // Only kind words at the end are dropped, so "text" stays in "panel_text_size". The last
    // remaining word is kept even if it is a kind word: "panel_title" gives "Title" and not an
    // empty string.
    while (words.size() > 1 && kindWords.contains (words[words.size() - 1]))
        words.remove (words.size() - 1);
    const auto text = words.joinIntoString (" ");
    return text.substring (0, 1).toUpperCase() + text.substring (1);
}

//==============================================================================
// Words and the same-as-English list

namespace detail
{
// Counts the full-width digits used in Japanese text (0xff10 to 0xff19) along with the ASCII ones,
// so numbers in either form are treated alike.
bool isDigit (juce::juce_wchar c) noexcept { return (c >= '0' && c <= '9') || (c >= 0xff10 && c <= 0xff19); }

// The middle dot 0x30fb lies inside the katakana block but separates words, so it is left out. The
// long-vowel mark 0x30fc stays in, since it belongs to the word it stands in.
bool isKatakana (juce::juce_wchar c) noexcept { return c >= 0x30a0 && c <= 0x30ff && c != 0x30fb; }

bool isCjk (juce::juce_wchar c) noexcept
{
    // Hiragana and katakana, Han characters and half-width katakana. The half-width forms count
    // here but not in isKatakana, so describeBrokenWord passes over a line break next to one.
    return (c >= 0x3040 && c <= 0x30ff && c != 0x30fb) || (c >= 0x3400 && c <= 0x9fff) || (c >= 0xff66 && c <= 0xff9f);
}

/** A letter or digit of any script; punctuation, symbols and spaces are not. */
bool isWordCharacter (juce::juce_wchar c) noexcept
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    // Below 0xc0 lie the Latin-1 signs, and the multiplication and division signs (0xd7, 0xf7) sit
    // among the accented letters. The ordinal signs are cut off here too: "nº" is just the word N.
    if (c < 0xc0 || c == 0xd7 || c == 0xf7)
        return false;
    // Dashes, curly quotes, arrows, technical and box symbols, then Japanese punctuation and its
    // vertical forms. Letter-like signs such as the trademark sign fall in the first range and so
    // separate words as well.
    if ((c >= 0x2000 && c <= 0x2bff) || (c >= 0x3000 && c <= 0x303f) || c == 0x30fb || (c >= 0xfe30 && c <= 0xfe4f))
        return false;
    // In the full-width block only digits, Latin letters and the half-width kana from 0xff66 on
    // are word characters; full-width brackets, commas and the like are not.
    if (c >= 0xff00 && c <= 0xffef)
        return isDigit (c) || (c >= 0xff21 && c <= 0xff3a) || (c >= 0xff41 && c <= 0xff5a) || (c >= 0xff66);
    // What has not been ruled out counts as a letter, which is how Cyrillic, accented Latin, kana
    // and Han characters get through without being listed.
    return true;
}

bool isLetter (juce::juce_wchar c) noexcept { return isWordCharacter (c) && ! isDigit (c); }
} // namespace detail

// Words come back in capitals, so comparing two word lists ignores case. Punctuation and spaces
// only separate: "Pre-set (2)" gives PRE, SET and 2, the same as "PRE SET 2". A word is added only
// once it holds a character.
juce::StringArray wordsOf (const juce::String& text)
{
    juce::StringArray words;
    juce::String current;
    bool currentIsDigits = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (! detail::isWordCharacter (c))
        {
            if (current.isNotEmpty())
                words.add (toUpperCaseCaption (current));
            current.clear();
            continue;
        }
        // Digits and letters are separate words: "44.1kHz" is 44, 1 and KHZ.
        if (current.isNotEmpty() && detail::isDigit (c) != currentIsDigits)
        {
            words.add (toUpperCaseCaption (current));
            current.clear();
        }
        currentIsDigits = detail::isDigit (c);
        current += juce::String::charToString (c);
    }
    // The text can end without a separator after its last word, so the word still being collected
    // is added here.
    if (current.isNotEmpty())
        words.add (toUpperCaseCaption (current));
    return words;
}

// Reads a sectioned text file. Lines under "[de]" are phrases allowed in German, those under "[*]"
// in all languages, and those under "[whole some/place]" are complete texts allowed only at that
// place. Blank lines, lines starting with "#" and lines before the first head are passed over. A
// phrase can therefore neither start with "#" nor be wrapped in square brackets.
SameAsEnglishList SameAsEnglishList::load (const juce::File& file)
{
    SameAsEnglishList list;
    juce::StringArray lines;
    file.readLines (lines);
    juce::String section;
    for (auto line : lines)
    {
        line = line.trim();
        if (line.isEmpty() || line.startsWith ("#"))
            continue;
        if (line.startsWith ("[") && line.endsWith ("]"))
            section = line.substring (1, line.length() - 1);
        else if (section.startsWith ("whole "))
            list.addWholeText (section.fromFirstOccurrenceOf (" ", false, false).trim(), line);
        else if (section.isNotEmpty())
            list.add (section, line);
    }
    return list;
}

// Read once per process. The walk's own preset, device and notes texts are added under "*", so the
// file does not have to list test data.
const SameAsEnglishList& SameAsEnglishList::standard()
{
    static const SameAsEnglishList list = []
    {
        auto loaded = load (juce::File (testpaths::dataDir).getChildFile ("languages/same-as-english.txt"));
        for (const auto& phrase : walkDataPhrases())
            loaded.add ("*", phrase);
        return loaded;
    }();
    return list;
}

// Phrases are stored as words, in the same form the judged texts take, so case and punctuation in
// the list do not matter. A phrase of punctuation alone has no words and is not stored.
void SameAsEnglishList::add (const juce::String& code, const juce::String& phrase)
{
    const auto words = wordsOf (phrase);
    if (! words.isEmpty())
        phrases[code].push_back (words);
}

// For texts that may stay English in one place only. Unlike a phrase, such an entry has to match
// the complete text, so it cannot excuse a part of a longer one.
void SameAsEnglishList::addWholeText (const juce::String& place, const juce::String& text)
{
    if (const auto words = wordsOf (text); ! words.isEmpty() && place.isNotEmpty())
        wholeTexts.push_back ({ place, words });
}

namespace detail
{
// Judges one piece of text between spaces. This has to happen before the split into words, because
// afterwards an address or colour code would be a handful of English-looking words.
bool isDataChunk (const juce::String& chunk)
{
    // Addresses and colour codes are data, not words of the interface.
    if (chunk.contains ("://") || chunk.startsWith ("www.") || chunk.startsWith ("mailto:"))
        return true;
    // Something has to stand before the at sign and a dot somewhere after the last one; "@2x"
    // fails the first test and stays a word to judge.
    if (chunk.containsChar ('@') && chunk.indexOfChar ('@') > 0 &&
        chunk.fromLastOccurrenceOf ("@", false, false).containsChar ('.'))
        return true;
    // Six hex digits, or eight, make a colour code after "#". "#ff8800" is data, while "#12" is
    // not.
    const auto hex = chunk.trimCharactersAtStart ("#");
    return chunk.startsWithChar ('#') && (hex.length() == 6 || hex.length() == 8) &&
           hex.containsOnly ("0123456789abcdefABCDEF");
}
} // namespace detail

// Splits at white space, drops the data chunks and puts the rest back together for wordsOf. A text
// that is nothing but an address ends up with no words, and allows() accepts it.
juce::StringArray SameAsEnglishList::wordsToJudge (const juce::String& text)
{
    juce::StringArray chunks;
    for (const auto& chunk : juce::StringArray::fromTokens (text, " \t\n", ""))
        if (! detail::isDataChunk (chunk))
            chunks.add (chunk);
    return wordsOf (chunks.joinIntoString (" "));
}

// First looks for an entry that covers the complete text at this place, and otherwise falls back
// on the phrases that hold anywhere.
bool SameAsEnglishList::allowsAt (const juce::String& code, const juce::String& text, const juce::String& path) const
{
    // The slashes at both ends make a place match only whole path segments: "card" is found in
    // "/editor/card/tooltip/" but not in "/editor/cards/". Indices are gone by then, so an entry
    // has to be written without them.
    const auto place = "/" + withoutIndices (path) + "/";
    const auto words = wordsToJudge (text);
    for (const auto& whole : wholeTexts)
        if (whole.words == words && place.contains ("/" + whole.place + "/"))
            return true;
    return allows (code, text);
}

// The text passes when it can be laid out end to end from allowed phrases and numbers. With "Walk
// Out" listed, "Walk Out 2" is WALK, OUT, 2: the phrase takes two words, the number is stepped
// over and the end is reached. "Walk Out now" fails at NOW unless that is listed too.
bool SameAsEnglishList::allows (const juce::String& code, const juce::String& text) const
{
    const auto words = wordsToJudge (text);
    std::vector<const juce::StringArray*> candidates;
    // Phrases for all languages and those for this one compete together. The pointers lead into
    // the phrases map, which this const method does not change, so they stay good during the
    // search.
    for (const auto* section : { "*", code.toRawUTF8() })
        if (const auto found = phrases.find (section); found != phrases.end())
            for (const auto& phrase : found->second)
                candidates.push_back (&phrase);

    for (int i = 0; i < words.size();)
    {
        // Digits read the same in all languages. They are stepped over before a phrase is tried,
        // so a phrase can match only from a word that is not a number, though it may hold numbers
        // further on.
        if (detail::isDigit (words[i][0]))
        {
            ++i;
            continue;
        }
        int longest = 0;
        for (const auto* phrase : candidates)
        {
            const auto n = phrase->size();
            // Only a phrase longer than the best one so far is worth comparing, and it has to fit
            // into the words left. The second test also keeps words[i + k] inside the array.
            if (n <= longest || i + n > words.size())
                continue;
            bool same = true;
            for (int k = 0; k < n && same; ++k)
                same = words[i + k] == (*phrase)[k];
            if (same)
                longest = n;
        }
        // One word that no phrase starts at is enough to fail the text.
        if (longest == 0)
            return false;
        // The longest match is taken for good and no shorter one is tried later. With "A B", "A"
        // and "B C" listed, the text "A B C" uses up "A B" and then fails at C, so such overlaps
        // need their own entry.
        i += longest;
    }
    // Also reached by a text without words, such as a dash or an empty string, which is therefore
    // allowed.
    return true;
}

//==============================================================================
// Text boxes

juce::String describeOverflow (const TextBox& box)
{
    // An empty result means that the text fits. Half a pixel too much is let through: a text of
    // 100.4 px passes in a box of 100 px, one of 100.6 px does not.
    constexpr float tolerance = 0.5f;
    const auto width = box.area.getWidth();
    const auto lineHeight = box.font.getHeight();
    auto px = [] (float value) { return juce::String (value, 1) + " px"; };

    // A box without width or height is reported at once, whatever the text, since the measurements
    // below would have nothing sensible to compare with.
    if (width <= 0.0f || box.area.getHeight() <= 0.0f)
        return "no room: the box is " + px (width) + " x " + px (box.area.getHeight());

    const auto lines = juce::StringArray::fromLines (box.text);
    if (lines.size() > 1)
    {
        // A text with line breaks is drawn line by line as it is, without fitting.
        for (const auto& line : lines)
            if (const auto w = box.font.getStringWidthFloat (line); w > width + tolerance)
                return "the line \"" + line + "\" is " + px (w) + " wide, the box " + px (width);
        // Three lines of 14 px need 42 px: a box 41.5 px high still passes, one of 41 px does not.
        if ((float) lines.size() * lineHeight > box.area.getHeight() + tolerance)
            return juce::String (lines.size()) + " lines of " + px (lineHeight) + " in a box " +
                   px (box.area.getHeight()) + " high";
        return {};
    }

    // The natural width. With a minimum scale of 0.7, a text of 140 px can be squeezed to 98 px
    // and so passes in a box 100 px wide.
    const auto whole = box.font.getStringWidthFloat (box.text);
    // A fitted text is squeezed sideways down to its scale, whole, before it would be cut.
    if (whole * box.minimumHorizontalScale <= width + tolerance)
        return {};
    if (box.maxLines <= 1)
        return px (whole) + " wide on one line, the box " + px (width);

    // Wrapped at spaces: no word may be wider than the box, and the lines must be few enough.
    const auto words = juce::StringArray::fromTokens (box.text, " ", "");
    // Counts the lines of a greedy wrap at natural width. In a box of 100 px, words of 60, 30 and
    // 50 px with 5 px spaces put the first two on one line (95 px); the third would make it 150
    // px, so it starts a second line and the count ends at 2.
    int used = 0;
    juce::String line;
    for (const auto& word : words)
    {
        if (word.isEmpty())
            continue;
        // A single word cannot be wrapped, so it is allowed to be squeezed. If it is too wide even
        // then, more lines would not help.
        if (const auto w = box.font.getStringWidthFloat (word); w * box.minimumHorizontalScale > width + tolerance)
            return "the word \"" + word + "\" is " + px (w) + " wide, the box " + px (width);
        const auto candidate = line.isEmpty() ? word : line + " " + word;
        // The first word stays on the current line even when it is wider than the box at natural
        // width. Without the isNotEmpty test the empty line before it would be counted.
        if (line.isNotEmpty() && box.font.getStringWidthFloat (candidate) > width + tolerance)
        {
            ++used;
            line = word;
        }
        else
        {
            line = candidate;
        }
    }
    // The loop counts a line only when the next one begins, so the last line is still to be added.
    if (line.isNotEmpty())
        ++used;
    if (used > box.maxLines)
        return "needs " + juce::String (used) + " lines of " + px (width) + ", the box holds " +
               juce::String (box.maxLines);
    return {};
}

// Reports a line break that cuts a word in two, or returns an empty string. "Loud" above "ness" is
// reported when a source text contains "Loudness"; "Peak" above "hold" is fine when a source has
// "Peak hold". Each pair of neighbouring lines is looked at by itself, and the first bad one is
// returned.
juce::String describeBrokenWord (const juce::String& text, const juce::StringArray& sourceTexts)
{
    const auto lines = juce::StringArray::fromLines (text);
    for (int k = 0; k + 1 < lines.size(); ++k)
    {
        const auto& before = lines[k];
        const auto& after = lines[k + 1];
        if (before.isEmpty() || after.isEmpty())
            continue;
        const auto last = before.getLastCharacter(), first = after[0];
        // Only a break between two letters can split a word unnoticed. One after a hyphen or next
        // to a digit is accepted.
        if (! detail::isLetter (last) || ! detail::isLetter (first))
            continue;
        // Japanese has no spaces: only a break between two katakana is known to split a word.
        if ((detail::isCjk (last) || detail::isCjk (first)) &&
            ! (detail::isKatakana (last) && detail::isKatakana (first)))
            continue;

        // Compared in capitals, because a caption may be drawn in capitals while its source text
        // is stored in mixed case.
        const auto joined = toUpperCaseCaption (before + after);
        const auto spaced = toUpperCaseCaption (before + " " + after);
        bool atSpace = false;
        juce::String source;
        for (const auto& candidate : sourceTexts)
        {
            const auto upper = toUpperCaseCaption (candidate);
            // The whole list has to be searched: one source with a space at the break clears it,
            // even if an earlier source has the two parts joined. The first joined source is kept
            // for the message.
            atSpace = atSpace || upper.contains (spaced);
            if (source.isEmpty() && upper.contains (joined))
                source = candidate;
        }
        // When no source contains the joined text there is no evidence of a split word, so nothing
        // is reported.
        if (! atSpace && source.isNotEmpty())
            return "broken inside a word: \"" + before + "|" + after + "\" (from \"" + source + "\")";
    }
    return {};
}

// Works out the text, font and area a widget draws with, as far as this code knows how it draws;
// otherwise it returns nothing and fitOf records "-". The order of the tests matters: a cast to
// juce::TextButton or juce::ToggleButton also succeeds for their subclasses, so the widgets with
// drawing of their own are asked first. The numbers copy the drawing code and have to change along
// with it.
std::optional<TextBox> textBoxOf (juce::Component& widget)
{
    auto& lf = widget.getLookAndFeel();
    const auto w = (float) widget.getWidth(), h = (float) widget.getHeight();

    if (auto* label = dynamic_cast<juce::Label*> (&widget))
    {
        TextBox box { label->getText(), lf.getLabelFont (*label),
                      lf.getLabelBorderSize (*label).subtractedFrom (label->getLocalBounds()).toFloat() };
        // The same count JUCE uses when it draws a label: a text area 30 px high with a 14 px font
        // holds two lines, one of 20 px holds one, and a lower one still counts as one.
        box.maxLines = juce::jmax (1, (int) (box.area.getHeight() / box.font.getHeight()));
        // A label scale of zero or less means that JUCE's default applies.
        box.minimumHorizontalScale = label->getMinimumHorizontalScale() > 0.0f
                                         ? label->getMinimumHorizontalScale()
                                         : juce::Font::getDefaultMinimumHorizontalScaleFactor();
        if (dynamic_cast<StylizedTableContainer::StylizedTableLookAndFeel*> (&lf) != nullptr)
        {
            box.maxLines = 1; // drawn with drawText
            // drawText does not squeeze the text, so it has to fit at its full width.
            box.minimumHorizontalScale = 1.0f;
        }
        // The stored choice is in mixed case, and capitals usually run wider, so measuring it
        // unchanged could pass a text that is cut on screen.
        if (dynamic_cast<RoundedDropDownContainer::DropDownLookAndFeel*> (&lf) != nullptr &&
            dynamic_cast<juce::ComboBox*> (label->getParentComponent()) != nullptr)
            box.text = toUpperCaseCaption (box.text); // the drop-down shows its choice in capitals
        return box;
    }

    if (auto* pill = dynamic_cast<HorizontalButton*> (&widget))
    {
        // As the pill fits its caption (HorizontalButton::fitCaption) in the content area it paints.
        const juce::Rectangle<float> area { 0.0f, 0.0f, w, h };
        const auto& fit = pill->fitCaption (area);
        return TextBox { fit.getJoinedLines(), makeFont (fit.fontHeight, true),
                         HorizontalButton::getCaptionBox (area) };
    }

    if (auto* pill = dynamic_cast<HorizontalButtonWToggle*> (&widget))
    {
        const auto caption = pill->getButtonText();
        // A visible switch takes 32 px from the caption: a pill 120 px wide leaves 88 px.
        const auto captionWidth = pill->switchVisible ? w - 32.0f : w;
        if (pill->hasCaptionIcon())
        {
            const auto fh = HorizontalButtonWToggle::fitFontHeightToWidth (
                caption, captionWidth - pill->getFontHeight() - 6.0f, pill->getFontHeight());
            // The icon's room depends on the font height after fitting. With 88 px and a 14 px
            // font, the caption is fitted to 68 px. If the font stays at 14 px, the box starts at
            // 20 px and is 68 px wide; if it shrinks to 12 px, the box starts at 18 px and is 70
            // px wide.
            const auto iconAndGap = fh + 2.0f + 4.0f;
            return TextBox { caption, makeFont (fh, true), { iconAndGap, 0.0f, captionWidth - iconAndGap, h } };
        }
        // The font is fitted to 4 px less than the room, while the box below has the full caption
        // width, so a caption that was fitted has a little slack.
        const auto fh =
            HorizontalButtonWToggle::fitFontHeightToWidth (caption, captionWidth - 4.0f, pill->getFontHeight());
        return TextBox { caption, makeFont (fh, true), { 0.0f, 0.0f, captionWidth, h } };
    }

    if (auto* card = dynamic_cast<NavigationCardButton*> (&widget))
    {
        // As the card's surface draws its title (NavigationCardButton.cpp).
        auto& surface = card->getSurface();
        const auto sw = (float) surface.getWidth(), sh = (float) surface.getHeight();
        if (surface.layoutMode == NavigationCardButton::LayoutMode::tile)
        {
            // As the surface fits and draws its title.
            juce::ignoreUnused (sw, sh);
            return TextBox { surface.titleFit.getJoinedLines(), makeFont (surface.titleFit.fontHeight, true),
                             surface.titleBox };
        }
        // Leaves 12 px at each side and, with a visible switch, another 31 px: a surface 200 px
        // wide gives 200 - 24 - 31 = 145 px. A surface too small for this gives zero rather than a
        // negative width, which describeOverflow then reports as no room.
        const auto titleWidth =
            juce::jmax (juce::jmax (sw - 24.0f, 0.0f) - (surface.switchVisible ? 31.0f : 0.0f), 0.0f);
        const auto titleHeight = juce::jmin (juce::jmax (sh - 14.0f, 0.0f), 20.0f);
        return TextBox { card->getDisplayTitle(), makeFont (14.0f, true), { 12.0f, 7.0f, titleWidth, titleHeight } };
    }

    if (auto* circle = dynamic_cast<ColorPanel::PresetCircleButton*> (&widget))
        return TextBox { circle->getButtonText(), makeFont (14.0f, true), widget.getLocalBounds().toFloat() };

    if (auto* button = dynamic_cast<juce::TextButton*> (&widget))
    {
        if (dynamic_cast<PresetDialogPillButtonLookAndFeel*> (&lf) != nullptr ||
            dynamic_cast<DialogPillButtonLookAndFeel*> (&lf) != nullptr)
        {
            // As the pill looks fit their captions (DialogPillDrawing).
            const auto fit = DialogPillDrawing::fitCaption (*button);
            return TextBox { fit.getJoinedLines(), makeFont (fit.fontHeight), DialogPillDrawing::captionBox (*button),
                             2 };
        }
        // LookAndFeel_V2::drawButtonText with the look-and-feel's button font.
        const auto font = lf.getTextButtonFont (*button, button->getHeight());
        const auto yIndent = juce::jmin (4, button->proportionOfHeight (0.3f));
        const auto cornerSize = juce::jmin (button->getHeight(), button->getWidth()) / 2;
        // For a button of 100 x 24 px with a 14 px font: yIndent is 4, cornerSize 12 and
        // fontHeight 8, so both indents are min(8, 2 + 12 / 2) = 8 and the text gets 84 x 16 px.
        // On a side connected to another button the indent shrinks to 2 + 12 / 4 = 5.
        const auto fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
        const auto leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button->isConnectedOnLeft() ? 4 : 2));
        const auto rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button->isConnectedOnRight() ? 4 : 2));
        TextBox box { button->getButtonText(), font,
                      juce::Rectangle<int> (leftIndent, yIndent, button->getWidth() - leftIndent - rightIndent,
                                            button->getHeight() - 2 * yIndent)
                          .toFloat(),
                      2 };
        box.minimumHorizontalScale = juce::Font::getDefaultMinimumHorizontalScaleFactor(); // drawFittedText
        return box;
    }

    if (auto* mute = dynamic_cast<InputMuteToggle*> (&widget))
    {
        // Draws the caption of its state, never its name (which is for screen readers).
        const auto layout = mute->getCaptionLayout();
        // With no caption in its present state there is nothing to measure, so the result is the
        // same as for a widget without text.
        if (layout.text.isEmpty())
            return std::nullopt;
        return TextBox { layout.text, layout.font, layout.textArea };
    }

    if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&widget))
    {
        // The font follows the height up to 15 px: a toggle 16 px high gets 12 px. The text then
        // starts after 12 + 10 = 22 px in the app's own look and after 13 + 10 = 23 px in JUCE's,
        // where the tick box is 1.1 times the font size.
        const auto size = juce::jmin (15.0f, h * 0.75f);
        if (dynamic_cast<AppDesLookAndFeel*> (&lf) != nullptr)
            return TextBox {
                toggle->getButtonText(), makeFont (size),
                widget.getLocalBounds().withTrimmedLeft (juce::roundToInt (size) + 10).withTrimmedRight (2).toFloat(),
                10
            };
        // LookAndFeel_V4::drawToggleButton.
        return TextBox { toggle->getButtonText(), juce::Font (size),
                         widget.getLocalBounds()
                             .withTrimmedLeft (juce::roundToInt (size * 1.1f) + 10)
                             .withTrimmedRight (2)
                             .toFloat(),
                         10 };
    }

    return std::nullopt;
}

//==============================================================================
// Recording

namespace detail
{
// Listens to the locale manager and the language arrays and files what they are asked for under
// the current step. The observers are static functions that carry no object, so there is one
// instance for the process and only one walk can record at a time. The lock guards the target, the
// step name and the two sets of things already seen.
class Recorder
{
public:
    static Recorder& get()
    {
        static Recorder recorder;
        return recorder;
    }

    // Keeps a pointer to the record without owning it, so the record has to stay where it is until
    // end(). The seen sets are cleared so that each language gets its own complete list.
    void begin (LanguageWalkRecord& record)
    {
        {
            const std::lock_guard<std::mutex> guard (lock);
            target = &record;
            // Texts asked for while the session is being built, before the Walker sets its first
            // step, are filed under this name.
            step = "build";
            seenKeys.clear();
            seenArrays.clear();
        }
        // Hooked in only after the target is set, so the first key asked for already has a record
        // to go into.
        LocaleManager::setKeyObserver (&Recorder::keyAsked);
        setLanguageTextObserver (&Recorder::arrayAsked);
    }

    // Gives the observers back to the census if one is running, otherwise unhooks them. The target
    // is cleared last: a callback that is still on its way finds a null target and records
    // nothing.
    void end()
    {
        const bool census = censusRunning();
        LocaleManager::setKeyObserver (census ? &textcensus::recordKey : nullptr);
        setLanguageTextObserver (census ? &textcensus::recordArray : nullptr);
        const std::lock_guard<std::mutex> guard (lock);
        target = nullptr;
    }

    // Affects only what is asked for from now on. A key or array already recorded keeps the step
    // that asked for it first.
    void setStep (const juce::String& name)
    {
        const std::lock_guard<std::mutex> guard (lock);
        step = name;
    }

    /** The arrays recorded so far, for the texts a caption may have been made from. */
    std::vector<const char* const*> arraysSoFar()
    {
        // Returns a copy made under the lock, so the caller can go through it while more arrays
        // are being recorded. Outside begin() and end() it is empty.
        const std::lock_guard<std::mutex> guard (lock);
        std::vector<const char* const*> arrays;
        if (target != nullptr)
            for (const auto& use : target->arrays)
                arrays.push_back (use.texts);
        return arrays;
    }

private:
    // The variable counts as unset when it is empty.
    static bool censusRunning()
    {
        const auto* path = std::getenv ("ORVALENT_TEXT_CENSUS");
        return path != nullptr && *path != 0;
    }

    // The census gets each request, repeats included, while the record takes a key only the first
    // time. The census is called before the lock is taken, so its code does not run while the
    // recorder is locked.
    static void keyAsked (const juce::String& key)
    {
        if (censusRunning())
            textcensus::recordKey (key);
        auto& recorder = get();
        const std::lock_guard<std::mutex> guard (recorder.lock);
        // insert() reports true only for a key not seen before in this language, which keeps the
        // list free of duplicates and in the order of first use.
        if (recorder.target != nullptr && recorder.seenKeys.insert (key).second)
            recorder.target->keys.push_back ({ key, recorder.step });
    }

    // Works like keyAsked, but an array is recognised by its address: two arrays with the same
    // texts are recorded as two.
    static void arrayAsked (const LanguageTextArray& texts)
    {
        if (censusRunning())
            textcensus::recordArray (texts);
        auto& recorder = get();
        const std::lock_guard<std::mutex> guard (recorder.lock);
        if (recorder.target != nullptr && recorder.seenArrays.insert (texts).second)
            recorder.target->arrays.push_back ({ texts, recorder.step });
    }

    std::mutex lock;
    LanguageWalkRecord* target = nullptr;
    juce::String step;
    std::set<juce::String> seenKeys;
    std::set<const char* const*> seenArrays;
};

// Gives the readable C++ type name, such as "juce::Label", for use in widget paths, so a path does
// not depend on the names or texts given to components. __cxa_demangle returns memory from malloc,
// hence std::free as the deleter. If demangling fails, the raw type name is used.
juce::String classNameOf (const juce::Component& component)
{
    int status = 0;
    std::unique_ptr<char, void (*) (void*)> name (
        abi::__cxa_demangle (typeid (component).name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name != nullptr ? juce::String (name.get()) : juce::String (typeid (component).name());
}

/** Whether a button draws its own text where getButtonText says (icon buttons keep a name they never draw). */
bool drawsButtonText (juce::Button& button)
{
    // For text buttons and toggles the class alone does not settle it: the same class draws an
    // icon instead of its text under certain look-and-feels, so those are ruled out by type. Of
    // the remaining button classes only hyperlinks count.
    auto& lf = button.getLookAndFeel();
    if (dynamic_cast<HorizontalButton*> (&button) != nullptr ||
        dynamic_cast<HorizontalButtonWToggle*> (&button) != nullptr)
        return true;
    if (dynamic_cast<juce::TextButton*> (&button) != nullptr)
        return dynamic_cast<CompactAudioSettingsPanel::CircleButtonLookAndFeel*> (&lf) == nullptr;
    if (dynamic_cast<juce::ToggleButton*> (&button) != nullptr)
        return dynamic_cast<ArrowButtonComponent::ArrowButtonLookAndFeel*> (&lf) == nullptr &&
               dynamic_cast<LockButtonComponent::LockButtonLookAndFeel*> (&lf) == nullptr;
    return dynamic_cast<juce::HyperlinkButton*> (&button) != nullptr;
}

/** Takes down the texts of every visible widget below a root, for one walk step. */
class TreeRecorder
{
public:
    TreeRecorder (LanguageWalkRecord& recordToFill, const juce::String& stepName)
        : record (recordToFill), step (stepName)
    {
    }

    // A document window paints its name in the title bar itself and has no label child for it, so
    // the title is added here; the walk over the children would miss it.
    void visitRoot (juce::Component& root, const juce::String& rootName)
    {
        if (auto* window = dynamic_cast<juce::DocumentWindow*> (&root);
            window != nullptr && window->getName().isNotEmpty())
            add (rootName, "title", window->getName());
        visit (root, rootName, true);
    }

    // Reads the items from the menu object, so the menu does not have to be opened. The iterator
    // also goes into submenus. The number counts recorded items only: "A", a separator and "B"
    // become item#0 and item#1.
    void addMenu (const juce::String& name, const juce::PopupMenu& menu)
    {
        juce::PopupMenu::MenuItemIterator items (menu, true);
        int n = 0;
        while (items.next())
        {
            const auto& item = items.getItem();
            if (! item.isSeparator && item.text.isNotEmpty())
                add ("menu:" + name + "/item#" + juce::String (n++), "menu", item.text);
        }
    }

private:
    // The fit has three meanings: "-" is not measured, an empty string is measured and fits, and
    // anything else describes the problem. Blank texts are dropped here, so callers can pass
    // whatever a widget returns.
    void add (const juce::String& path, const juce::String& kind, const juce::String& text, juce::String fit = "-")
    {
        if (text.trim().isNotEmpty())
            record.shown.push_back ({ step, path, kind, text, std::move (fit) });
    }

    // Joins both checks into one note. A broken word can only be found where the drawn text has
    // line breaks, so the search through the source texts is left out otherwise.
    juce::String fitOf (juce::Component& widget)
    {
        const auto box = textBoxOf (widget);
        if (! box.has_value())
            return "-";
        auto problem = describeOverflow (*box);
        if (box->text.containsChar ('\n'))
            if (const auto broken = describeBrokenWord (box->text, sourceTexts()); broken.isNotEmpty())
                problem = problem.isEmpty() ? broken : problem + "; " + broken;
        return problem;
    }

    /** The texts of the current language a caption may be cut from: every table text and recorded array entry. */
    const juce::StringArray& sourceTexts()
    {
        // The list is kept between calls and rebuilt only when more arrays have been recorded.
        // Comparing the count is enough, because arrays are only added while a walk runs. The
        // returned reference holds until the next call.
        const auto arrays = Recorder::get().arraysSoFar();
        if (sources.isEmpty() || arrays.size() != arraysCounted)
        {
            sources.clear();
            for (const auto& [key, text] : localeTable (record.code))
                sources.add (text);
            // An array may have no entry for this language; such a null pointer must not reach
            // fromUTF8.
            for (const auto* texts : arrays)
                if (texts[record.index] != nullptr)
                    sources.add (juce::String::fromUTF8 (texts[record.index]));
            arraysCounted = arrays.size();
        }
        return sources;
    }

    /** The root counts as shown whether or not it is visible itself (a parent off the desktop). */
    void visit (juce::Component& component, const juce::String& path, bool isRoot = false)
    {
        // Returning here leaves out the whole subtree, which is how children of a hidden panel
        // stay out of the record although their own visible flag may still be set.
        if ((! isRoot && ! component.isVisible()) || component.getWidth() <= 0 || component.getHeight() <= 0)
            return;

        recordWidget (component, path);
        // A text editor is built from inner components of its own; its text has just been
        // recorded, so they are not visited.
        if (dynamic_cast<juce::TextEditor*> (&component) != nullptr)
            return;

        std::map<juce::String, int> seen;
        for (auto* child : component.getChildren())
        {
            const auto name = classNameOf (*child);
            // Counts siblings of the same class, hidden ones included: with three labels of which
            // the first is hidden, the others are still #1 and #2. Paths therefore stay the same
            // when a sibling is shown or hidden.
            const auto index = seen[name]++;
            visit (*child, path + "/" + name + "#" + juce::String (index));
        }
    }

    // The first chain gives the widget one main text at most. The tests after it stand on their
    // own, so one widget can also add list items, column names or a tooltip.
    void recordWidget (juce::Component& component, const juce::String& path)
    {
        if (auto* label = dynamic_cast<juce::Label*> (&component))
        {
            // While a label is being edited its text sits in a text editor child, which visit()
            // records; adding it here as well would list it twice.
            if (! label->isBeingEdited())
                add (path, "label", label->getText(), fitOf (component));
        }
        else if (auto* editor = dynamic_cast<juce::TextEditor*> (&component))
        {
            add (path, "text", editor->getText());
        }
        else if (auto* card = dynamic_cast<NavigationCardButton*> (&component))
        {
            add (path, "card", card->getDisplayTitle(), fitOf (component));
            add (path + "/description", "card-text", card->getDescription());
        }
        else if (auto* button = dynamic_cast<juce::Button*> (&component);
                 button != nullptr && drawsButtonText (*button))
        {
            const auto kind = dynamic_cast<juce::ToggleButton*> (button) != nullptr      ? "toggle"
                              : dynamic_cast<juce::HyperlinkButton*> (button) != nullptr ? "link"
                                                                                         : "button";
            add (path, kind, button->getButtonText(), fitOf (component));
        }

        // The choices are recorded although the list is closed. The chosen one appears again
        // through the combo box's own label child.
        if (auto* combo = dynamic_cast<juce::ComboBox*> (&component))
            for (int i = 0; i < combo->getNumItems(); ++i)
                add (path + "/item#" + juce::String (i), "item", combo->getItemText (i));

        // Column names are painted by the header and not held by children; only the visible
        // columns are asked for.
        if (auto* header = dynamic_cast<juce::TableHeaderComponent*> (&component))
            for (int i = 0; i < header->getNumColumns (true); ++i)
                add (path + "/column#" + juce::String (i), "column",
                     header->getColumnName (header->getColumnIdOfIndex (i, true)));

        if (auto* row = dynamic_cast<UpdateDialog::AccordionToggle*> (&component))
            add (path, "label", row->text);

        if (auto* table = dynamic_cast<StylizedTableContainer*> (&component))
            if (auto* browser = dynamic_cast<PresetPanel*> (table->getParentComponent()))
                recordPresetTableRows (*browser, *table, path);

        // TooltipClient is a separate base class and not a Component, so this cast finds it on any
        // kind of widget. An empty tooltip is dropped by add().
        if (auto* client = dynamic_cast<juce::TooltipClient*> (&component))
            add (path + "/tooltip", "tooltip", client->getTooltip());

        if (auto* pill = dynamic_cast<HorizontalButtonWDualToggle*> (&component))
        {
            // Drawn in capitals, scrolling when long (not measured).
            add (path, "button", toUpperCaseCaption (pill->getButtonText()));
            add (path + "/chevron", "tooltip", pill->chevronTooltip);
            add (path + "/previous", "tooltip", pill->firstSwitchTooltip);
            add (path + "/next", "tooltip", pill->secondSwitchTooltip);
            for (int i = 0; i < HorizontalButtonWDualToggle::numActions; ++i)
                add (path + "/action#" + juce::String (i), "tooltip", pill->getActionTooltip (i));
        }
    }

    /** The texts the preset browser paints in its group and category rows. */
    void recordPresetTableRows (PresetPanel& browser, StylizedTableContainer& table, const juce::String& path)
    {
        // Rows are painted from the browser's data and have no components to visit. The table is
        // recognised by its address; another table of the browser adds nothing here.
        if (&table == &browser.getGroupTable())
            for (size_t i = 0; i < browser.groupRows.size(); ++i)
                add (path + "/group#" + juce::String ((int) i), "row", browser.groupRows[i].title);
        else if (&table == &browser.getCategoryTable())
            for (size_t i = 0; i < browser.categoryRows.size(); ++i)
                add (path + "/category#" + juce::String ((int) i), "row",
                     browser.presetTypeDisplayName (browser.categoryRows[i].title));
    }

    LanguageWalkRecord& record;
    juce::String step;
    juce::StringArray sources;
    // Number of recorded arrays when sources was last built; a different number makes
    // sourceTexts() build it again.
    size_t arraysCounted = 0;
};

//==============================================================================
// The standalone form: a main window stand-in with a device manager on a test device

class WalkDevice : public juce::AudioIODevice
{
public:
    // An output device that opens, starts and stops as asked but has no audio thread: it does not
    // call its callback for audio blocks, so the interface sees a running device while no sound is
    // processed.
    WalkDevice() : juce::AudioIODevice ("Walk Device", "Walk") {}

    juce::StringArray getOutputChannelNames() override { return { "Walk Out 1", "Walk Out 2" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256, 512 }; }
    int getDefaultBufferSize() override { return 512; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger& outputs, double rate, int buffer) override
    {
        opened = true;
        activeOutputs = outputs;
        // A rate or buffer size of zero or less is replaced, so the device does not report a rate
        // of 0.
        sampleRate = rate > 0.0 ? rate : 48000.0;
        bufferSize = buffer > 0 ? buffer : 512;
        return {};
    }
    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* callback) override
    {
        // Stored before the callback is told, so isPlaying() is already true if the callback asks
        // during audioDeviceAboutToStart.
        current = callback;
        if (callback != nullptr)
            callback->audioDeviceAboutToStart (this);
    }
    void stop() override
    {
        // The pointer is cleared before the callback hears of it, so isPlaying() is false by then
        // and a second stop() does nothing.
        if (auto* callback = std::exchange (current, nullptr))
            callback->audioDeviceStopped();
    }
    bool isPlaying() override { return current != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    bool opened = false;
    juce::BigInteger activeOutputs;
    double sampleRate = 48000.0;
    int bufferSize = 512;
    juce::AudioIODeviceCallback* current = nullptr;
};

// Offers the one test device as an output and has no inputs. The name must be the same in
// getDeviceNames and createDevice, since the manager creates devices by name.
class WalkDeviceType : public juce::AudioIODeviceType
{
public:
    WalkDeviceType() : juce::AudioIODeviceType ("Walk") {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool wantInputs) const override
    {
        return wantInputs ? juce::StringArray() : juce::StringArray { "Walk Device" };
    }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override
    {
        return device != nullptr && ! asInput ? 0 : -1;
    }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    // JUCE's device manager takes ownership of the returned object. A name that is not known gives
    // a null pointer.
    juce::AudioIODevice* createDevice (const juce::String& output, const juce::String&) override
    {
        return output == "Walk Device" ? new WalkDevice() : nullptr;
    }
};

// Takes the place of the standalone app's access object for as long as it lives, so the editor
// finds a device manager and an input mute as it would in the standalone app. The earlier instance
// is put back at the end.
struct WalkStandaloneAccess : StandaloneAccess
{
    WalkStandaloneAccess() : previous (StandaloneAccess::getInstance())
    {
        // Added before initialise(): JUCE's manager creates the platform's own device types only
        // when it has none, so the machine's sound hardware stays out of the walk.
        manager.addAudioDeviceType (std::make_unique<WalkDeviceType>());
        manager.initialise (0, 2, nullptr, true);
        StandaloneAccess::setInstance (this);
    }

    ~WalkStandaloneAccess() override
    {
        // The earlier access object goes back first, so the global instance no longer leads to
        // this manager while its device is being closed.
        StandaloneAccess::setInstance (previous);
        manager.closeAudioDevice();
    }

    juce::AudioDeviceManager* getHolderDeviceManager() noexcept override { return &manager; }
    bool isInputMuted() const override { return muted; }
    void setInputMuted (bool shouldMute) override
    {
        muted = shouldMute;
        // Listeners are told directly inside the call, so the interface has heard of the change
        // when setInputMuted returns. The list holds plain pointers and owns nothing.
        for (auto* listener : listeners)
            listener->muteInputStateChanged (muted);
    }
    void addMuteInputListener (MuteInputListener* listener) override { listeners.addIfNotAlreadyThere (listener); }
    void removeMuteInputListener (MuteInputListener* listener) override
    {
        listeners.removeFirstMatchingValue (listener);
    }

    juce::AudioDeviceManager manager;
    StandaloneAccess* previous;
    bool muted = false;
    juce::Array<MuteInputListener*> listeners;
};
} // namespace detail

//==============================================================================
// The editor session

struct EditorSession::Objects
{
    // The order of these members is a rule: they are destroyed from last to first. The editor goes
    // before the processor it refers to, and both before the clock, the fake volumes, the
    // standalone access and the fonts. The volume scope also goes before the volumes it was given.
    ScopedInterfaceFonts fonts;
    detail::WalkStandaloneAccess standalone;
    platform::FakeOutputVolumeSystem volumes;
    std::optional<platform::ScopedOutputVolumeSystem> volumeScope;
    slidetest::ManualClock clock;
    juce::Component parent;
    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
    std::unique_ptr<Editor> editor;
};

// The index must be valid for languageCodes(). The fake volume system and the standalone access
// are in place before the processor and editor are made, so both find them from the start.
EditorSession::EditorSession (int languageIndex) : objects (std::make_unique<Objects>())
{
    objects->volumes.addEndpoint ("Walk Speakers", 0.4f, false, true);
    objects->volumeScope.emplace (objects->volumes);

    objects->processor = testsupport::makeProcessor();
    // Two text sources have to be switched, the language index in the parameters and the key table
    // of the locale manager. Both are set before the editor is built, so that it is built in this
    // language.
    setCurrentLanguageIndex (objects->processor->getMainParameters(), languageIndex);
    LocaleManager::getInstance().loadEmbeddedLanguage (languageCodes()[languageIndex]);

    objects->editor = std::make_unique<Editor> (*objects->processor, objects->processor->getMainParameters());
    // From here on slides follow the hand-moved clock: a drawer does not get anywhere until
    // finishSlides() moves the time on.
    objects->editor->setSlideClock (objects->clock.clock());
    objects->parent.setSize (objects->editor->getWidth(), objects->editor->getHeight());
    objects->parent.addAndMakeVisible (*objects->editor);
    settle (80);
}

// The language index is reset while the processor and its parameters still exist. The editor must
// go before the processor it was built on.
EditorSession::~EditorSession()
{
    setCurrentLanguageIndex (objects->processor->getMainParameters(), 0);
    objects->editor.reset();
    objects->processor.reset();
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    // Lets messages left over from the teardown run now, before another session is built.
    testsupport::pumpMessages (20);
}

NEVOLimiterAudioProcessor& EditorSession::processor() { return *objects->processor; }
Editor& EditorSession::editor() { return *objects->editor; }
juce::Component& EditorSession::parent() { return objects->parent; }
juce::AudioDeviceManager& EditorSession::deviceManager() { return objects->standalone.manager; }

// First delivers calls that were already posted, then runs the message loop for the given time, so
// that what they set off gets its turn too.
void EditorSession::settle (int milliseconds)
{
    testsupport::deliverPostedCalls();
    testsupport::pumpMessages (milliseconds);
}

void EditorSession::finishSlides()
{
    auto& e = editor();
    auto step = [&] (int ms)
    {
        // Moves the fake time and then drives the animations by hand, so 600 ms of sliding take
        // next to no real time. Hosts that do not exist or are at rest are passed over.
        objects->clock.advance (ms);
        for (auto* host : { e.getAccountHost(), e.getColourHost(), e.getAudioSettingsHost(), e.getSettingsGeneralHost(),
                            e.getOptimizationDataHost() })
            if (host != nullptr && host->isAnimating())
                host->advanceAnimation();
        if (auto* library = e.getLibraryPanel(); library != nullptr && library->isAnimating())
            library->advanceAnimation();
    };
    step (0); // the library drawer takes its start time on the first step
    step (300);
    step (300);
    settle();
}

// Brings the editor back to a state without dialogs, drawers or an open menu, so that a step can
// start from it whatever ran before.
void EditorSession::closeOverlays()
{
    auto& e = editor();
    if (auto* browser = dynamic_cast<PresetPanel*> (e.getLibraryPresetsPage()))
    {
        // Destroys the dialogs through the slots that own them, without pressing their buttons, so
        // none of their questions gets an answer.
        browser->saveDialog.reset();
        browser->noticeDialog.reset();
        browser->confirmDialog.reset();
        browser->resaveDialog.reset();
        browser->deleteDialog.reset();
        browser->closeSettingsPanel();
    }
    e.hideAccountPanelPopup();
    e.hideColorPanelPopup();
    e.hideAudioSettingsDrawer();
    e.hideSettingsGeneralDrawer();
    e.hideOptimizationDataDrawer();
    // This call toggles, so the drawer must be known to be open; otherwise it would be opened
    // here.
    if (auto* library = e.getLibraryPanel(); library != nullptr && library->isDrawerOpen())
        e.toggleLibraryPresetsPage();
    if (auto* bar = e.getBottomBar(); bar != nullptr && bar->getMenu().isMenuOpen())
    {
        // triggerClick only posts the click, so the menu closes while settle() runs the messages.
        bar->getMenu().getMenuButton().triggerClick();
        settle();
    }
    finishSlides();
}

// Returns null if the page did not open. Otherwise waits up to three seconds for the preset list
// to load at least once, so there are rows to record and click.
PresetPanel* EditorSession::openPresetBrowser()
{
    editor().openLibraryPresetsPage();
    finishSlides();
    auto* browser = dynamic_cast<PresetPanel*> (editor().getLibraryPresetsPage());
    if (browser == nullptr || ! browser->isOpen)
        return nullptr;
    testsupport::pumpUntil ([browser] { return browser->getListReloadCount() > 0; }, 3000);
    settle();
    return browser;
}

juce::Image EditorSession::snapshot()
{
    return objects->parent.createComponentSnapshot (objects->parent.getLocalBounds(), true, 1.0f);
}

// Deletes whatever folder getSharedPresetDirectory() names before writing, so it may only run
// where that is a throwaway folder. Starting clean also matters to the walk: "Walk Evening", saved
// during the previous language, has to be gone for the saved-notice step.
void EditorSession::writePresetLibrary()
{
    getSharedPresetDirectory().deleteRecursively();
    const auto factory = getCrossfeedPresetRoot().getChildFile ("FACTORY/CROSSFEED");
    const auto user = getCrossfeedPresetRoot().getChildFile ("USER/CROSSFEED");
    factory.createDirectory();
    user.createDirectory();
    const std::pair<const char*, bool> presets[] = { { "Walk Factory Room", true },
                                                     { "Walk Factory Hall", true },
                                                     { "Walk User Night", false },
                                                     { "Walk User Club", false } };
    int n = 0;
    for (const auto& [name, isFactory] : presets)
    {
        juce::XmlElement root ("PRESET");
        root.setAttribute ("name", name);
        root.setAttribute ("category", "CROSSFEED");
        // The presets get ids ending in 1 to 4. The last group has eleven fixed characters and
        // needs twelve, so there is room for one digit only; a tenth preset would make the id too
        // long.
        root.setAttribute ("preset_uuid", juce::String::formatted ("6c1f3a52-7d0e-4b8a-9f21-3b5c7e9a0d1%d", ++n));
        root.setAttribute ("client_updated_at", "1710417600000");
        root.writeTo ((isFactory ? factory : user).getChildFile (juce::String (name) + ".xml"));
    }
}

//==============================================================================
// The walk

namespace detail
{
// Runs the steps of one language in a fixed order on one live editor. It holds only references, so
// the record and the session have to outlive it. Some steps build on earlier ones, so they cannot
// be moved around freely.
class Walker
{
public:
    Walker (LanguageWalkRecord& recordToFill, EditorSession& sessionToWalk, bool displayAvailable)
        : record (recordToFill), session (sessionToWalk), editor (sessionToWalk.editor()), hasDisplay (displayAvailable)
    {
    }

    void run()
    {
        // Records the editor as it comes up, before a route has been chosen.
        step ("start", [this] { captureEditor(); });
        walkRoutes();
        walkGraphs();
        walkDrawers();
        walkPresetBrowser();
        walkBottomMenu();
        walkOtherViews();
        walkWindows();
    }

private:
    // The name is set everywhere before the action runs, so that keys, texts and problems from
    // inside it are filed under this step; the closing settle() catches texts asked for by late
    // messages. The action has finished when this returns, which is why callers may capture local
    // variables by reference.
    void step (const juce::String& name, const std::function<void()>& action)
    {
        Recorder::get().setStep (name);
        record.steps.add (name);
        currentStep = name;
        action();
        session.settle (20);
    }

    // Waits for pending updates before reading the tree. A fresh TreeRecorder is used each time,
    // so its cached source texts last for one capture only.
    void capture (juce::Component& root, const juce::String& rootName)
    {
        session.settle (20);
        revealHoverControls (root);
        TreeRecorder (record, currentStep).visitRoot (root, rootName);
    }

    /** The spectrogram's view controls fade in while the pointer is over it: shown here wherever the pointer is. */
    static void revealHoverControls (juce::Component& root)
    {
        std::vector<juce::Component*> panels;
        std::function<void (juce::Component&)> find = [&] (juce::Component& c)
        {
            if (! c.isVisible() && &c != &root)
                return;
            // Only a container whose timer runs is taken: the controls fade in over time, and
            // without the timer waiting for them would be in vain.
            if (auto* spectrogram = dynamic_cast<SharedSpectrogramContainer*> (&c);
                spectrogram != nullptr && spectrogram->isTimerRunning())
            {
                // The probe is not put back, so this container goes on acting as if the pointer
                // were over it.
                spectrogram->hoverProbe = [] { return true; };
                for (auto* child : spectrogram->getChildren())
                    if (dynamic_cast<SharedSpectrogramContainer::ViewControlPanel*> (child) != nullptr)
                        panels.push_back (child);
            }
            for (auto* child : c.getChildren())
                find (*child);
        };
        find (root);
        if (panels.empty())
            return;
        // Waits up to two seconds of real time until the panels are visible and all but fully
        // opaque. A panel without a size is not waited for, since TreeRecorder would leave it out
        // anyway.
        testsupport::pumpUntil (
            [&panels]
            {
                for (auto* panel : panels)
                    if (! panel->getBounds().isEmpty() && (! panel->isVisible() || panel->getAlpha() < 0.999f))
                        return false;
                return true;
            },
            2000);
    }

    void captureEditor() { capture (session.parent(), "editor"); }

    void addMenu (const juce::String& name, const juce::PopupMenu& menu)
    {
        TreeRecorder (record, currentStep).addMenu (name, menu);
    }

    // A problem is something that should have worked in this step, so it carries the step's name.
    // An unreached entry is a place this run has no means to get to; it is listed once and is not
    // tied to a step.
    void problem (const juce::String& text) { record.problems.add (currentStep + ": " + text); }
    void unreached (const juce::String& text) { record.unreached.addIfNotAlreadyThere (text); }

    //==========================================================================
    void showRoute (Editor::MainRoute route)
    {
        using Route = Editor::MainRoute;
        // The graphs and crossfeed routes are reached by showing their panel, after hiding the
        // other one. For the remaining routes both panels are hidden first and the route is then
        // set directly.
        if (route == Route::graphs)
        {
            editor.setCrossfeedPanelVisible (false);
            editor.setGraphPanelVisible (true);
        }
        else if (route == Route::crossfeed)
        {
            editor.setGraphPanelVisible (false);
            editor.setCrossfeedPanelVisible (true);
        }
        else
        {
            if (editor.isGraphPanelVisible())
                editor.setGraphPanelVisible (false);
            editor.setCrossfeedPanelVisible (false);
            editor.setActiveMainRoute (route);
        }
        session.settle();
        // Checks where the editor really is once messages have run, since the calls above only ask
        // for the change.
        if (editor.getActiveMainRoute() != route)
            problem ("the editor is on " + Editor::mainRouteToString (editor.getActiveMainRoute()));
    }

    void walkRoutes()
    {
        // Goes through the enum by number, so the values have to be consecutive and essentials has
        // to stay the last; a route added after it would not be walked.
        for (int r = 0; r <= (int) Editor::MainRoute::essentials; ++r)
        {
            const auto route = (Editor::MainRoute) r;
            step ("route:" + Editor::mainRouteToString (route),
                  [this, route]
                  {
                      session.closeOverlays();
                      showRoute (route);
                      captureEditor();
                      juce::StringArray codes;
                      // The menu is built and read without being opened. The codes it fills in are
                      // not needed here.
                      addMenu ("topbar-category", editor.getTopBar()->buildCategoryMenu (codes));
                  });
        }

        step ("route:crossfeed:visuals",
              [this]
              {
                  showRoute (Editor::MainRoute::crossfeed);
                  editor.setCrossfeedVisualsVisible (true);
                  session.settle();
                  if (! editor.areCrossfeedVisualsShown())
                      problem ("the crossfeed visuals did not show");
                  captureEditor();
                  // Undone in this order so that the crossfeed panel is showing again for the
                  // steps that follow.
                  editor.setCrossfeedVisualsVisible (false);
                  editor.setCrossfeedPanelVisible (true);
              });
        step ("meters:container",
              [this]
              {
                  // Toggled twice, so the layout ends up as it was before the step.
                  editor.toggleMeterLayout();
                  captureEditor();
                  editor.toggleMeterLayout();
              });
        step ("help-row",
              [this]
              {
                  editor.setHelpPanelVisible (true);
                  captureEditor();
                  editor.setHelpPanelVisible (false);
              });
        step ("topbar:input-muted",
              [this]
              {
                  if (auto* access = StandaloneAccess::getInstance())
                  {
                      // This reaches the session's own WalkStandaloneAccess, which tells its
                      // listeners at once. The mute is taken back after the capture, since later
                      // steps share the editor.
                      access->setInputMuted (true);
                      captureEditor();
                      access->setInputMuted (false);
                  }
              });
    }

    //==========================================================================
    static std::vector<GraphKind> kindsOf (const GraphPanel& panel)
    {
        std::vector<GraphKind> kinds;
        for (int i = 0; i < panel.getNumTiles(); ++i)
            kinds.push_back (panel.getTile (i)->getKind());
        return kinds;
    }

    /** Shows exactly these tiles; false when one of them did not become a tile (the panel opens a window
        for a graph it has no room for). */
    static bool showOnly (GraphPanel& panel, const std::vector<GraphKind>& kinds)
    {
        // kindsOf() returns a copy, so the loop is not upset when removeGraph() changes the
        // panel's tiles.
        for (auto kind : kindsOf (panel))
            panel.removeGraph (kind);
        bool hosted = true;
        for (auto kind : kinds)
        {
            panel.addGraph (kind);
            hosted = hosted && panel.findTile (kind) != nullptr;
        }
        return hosted;
    }

    void walkGraphs()
    {
        showRoute (Editor::MainRoute::graphs);
        auto* panel = dynamic_cast<GraphPanel*> (editor.getPrimaryMainComponent());
        if (panel == nullptr)
        {
            problem ("no graph panel on the graphs route");
            return;
        }
        // Remembered so that the panel can be given back its own tiles after the steps that
        // replace them.
        const auto initial = kindsOf (*panel);

        step ("graphs:empty",
              [this, panel]
              {
                  showOnly (*panel, {});
                  captureEditor();
              });
        // Takes the selector buttons to be numbered like GraphKind, so the values from 0 up to the
        // number of buttons must all be valid kinds.
        for (int k = 0; k < GraphPanel::numSelectorButtons; ++k)
        {
            const auto kind = (GraphKind) k;
            step (juce::String ("graphs:") + getGraphKindName (kind),
                  [this, panel, kind]
                  {
                      if (! showOnly (*panel, { kind }))
                          problem ("the tile did not open");
                      captureEditor();
                  });
        }
        step ("graphs:four-tiles",
              [this, panel]
              {
                  if (! showOnly (*panel, { GraphKind::spectrogram, GraphKind::waveform, GraphKind::vectorscope,
                                            GraphKind::spectrum }))
                      problem ("not every tile opened");
                  captureEditor();
              });
        showOnly (*panel, initial);

        step ("split-view",
              [this]
              {
                  editor.setRightColumnOpen (true);
                  session.settle();
                  auto* inspector = editor.getGraphInspector();
                  auto* column = inspector != nullptr ? inspector->getGraphPanel() : nullptr;
                  if (column == nullptr || ! inspector->isVisible())
                  {
                      problem ("the split column did not open");
                      return;
                  }
                  // The split column has a graph panel of its own. Its tiles are noted here and
                  // put back before the column is closed.
                  const auto before = kindsOf (*column);
                  if (! showOnly (*column, { GraphKind::metering }))
                      problem ("the tile did not open in the split column");
                  captureEditor();
                  showOnly (*column, before);
                  editor.setRightColumnOpen (false);
              });
    }

    //==========================================================================
    void walkDrawers()
    {
        using Operation = void (Editor::*)();
        // Pointers to member functions let one loop drive all the drawers; a new drawer needs only
        // a line here if it opens with a call without arguments.
        const std::pair<const char*, Operation> drawers[] = {
            { "account", &Editor::showAccountPanelPopup },
            { "colour", &Editor::showColorPanelPopup },
            { "audio-settings", &Editor::openAudioSettingsDrawer },
            { "optimisation-data", &Editor::openOptimizationDataDrawer },
            { "general-settings", &Editor::openSettingsGeneralDrawer },
        };
        showRoute (Editor::MainRoute::crossfeed);
        // The open = open in the capture copies the structured binding, which a lambda cannot
        // capture by its plain name before C++20.
        for (const auto& [name, open] : drawers)
            step (juce::String ("drawer:") + name,
                  [this, open = open]
                  {
                      session.closeOverlays();
                      (editor.*open)();
                      // The drawer would stay at the start of its slide without this, as the
                      // session's clock only moves by hand.
                      session.finishSlides();
                      captureEditor();
                  });

        step ("drawer:colour:picker",
              [this]
              {
                  session.closeOverlays();
                  editor.showColorPanelPopup();
                  session.finishSlides();
                  auto* colour = editor.getColourPanel();
                  if (colour == nullptr)
                  {
                      problem ("no colour panel");
                      return;
                  }
                  colour->showPickerForRow (colour->getColourRow (0));
                  if (colour->getPicker() == nullptr)
                      problem ("the colour picker did not open");
                  captureEditor();
                  addMenu ("colour-slot", colour->buildUserSlotMenu (0));
                  colour->closePicker();
              });

        step ("drawer:general-settings:migrations",
              [this]
              {
                  session.closeOverlays();
                  editor.openSettingsGeneralDrawer();
                  session.finishSlides();
                  auto* settings = editor.getSettingsGeneralPanel();
                  auto* button = settings != nullptr ? settings->getMigrationsButton() : nullptr;
                  // The button leads to the dialog only while a migration is pending. That depends
                  // on the state of the data and not on the interface, so its absence is noted as
                  // unreached and not as a problem.
                  if (button == nullptr || ! button->isShowing() || ! button->isEnabled() ||
                      ! settings->isMigrationsRowPending())
                  {
                      unreached ("the migration dialog of the general settings: no migration is pending");
                      return;
                  }
                  button->triggerClick();
                  session.settle();
                  captureEditor();
              });
        session.closeOverlays();
    }

    //==========================================================================
    bool selectPreset (PresetPanel& browser, bool factory)
    {
        if (browser.selectedGroup != "CROSSFEED")
        {
            // The count is read before the category is chosen. The reload comes later through
            // messages, and only a count above this one shows that the rows belong to the new
            // category.
            const auto reloads = browser.getListReloadCount();
            browser.selectCategory ("CROSSFEED");
            testsupport::pumpUntil ([&] { return browser.getListReloadCount() > reloads; }, 2000);
        }
        for (int i = 0; i < (int) browser.categoryRows.size(); ++i)
            if (browser.categoryRows[(size_t) i].title == "CROSSFEED")
                browser.handleRowClicked (i, browser.categoryRows);
        session.settle();
        for (int i = 0; i < (int) browser.presetRows.size(); ++i)
        {
            const auto& row = browser.presetRows[(size_t) i];
            if (row.kind == 2 && row.preset.isFactory == factory)
            {
                browser.handleRowClicked (i, browser.presetRows);
                session.settle();
                // Selecting is confirmed by the browser's own state, so a click that was not taken
                // counts as a failure. Only the first matching preset is tried; without one the
                // result is false.
                return browser.selectedPresetRow == i;
            }
        }
        return false;
    }

    // Opens one of the browser's dialogs, records the editor and destroys the dialog again without
    // pressing its buttons. The slot is emptied first, because a dialog left there would look as
    // if the new one had opened. Opening may take a few messages, so it waits for up to three
    // seconds.
    template <typename Dialog>
    void showDialog (PresetPanel& browser, std::unique_ptr<Dialog> PresetPanel::*slot,
                     const std::function<void()>& open)
    {
        (browser.*slot).reset();
        open();
        if (! testsupport::pumpUntil ([&] { return (browser.*slot) != nullptr; }, 3000))
        {
            problem ("the dialog did not open");
            return;
        }
        captureEditor();
        (browser.*slot).reset();
        session.settle();
    }

    void walkPresetBrowser()
    {
        PresetPanel* browser = nullptr;
        step ("library:presets",
              [this, &browser]
              {
                  session.closeOverlays();
                  // Sets the local variable outside the lambda; step() runs the action before it
                  // returns, so the check below sees the result. Without a browser the remaining
                  // steps are left out.
                  browser = session.openPresetBrowser();
                  if (browser == nullptr)
                  {
                      problem ("the preset browser did not open");
                      return;
                  }
                  captureEditor();
                  addMenu ("browser-filter", browser->buildCategoryFilterMenu (PresetPanel::categoryFilterCodes()));
              });
        if (browser == nullptr)
            return;
        auto& b = *browser;

        step ("browser:settings-card",
              [this, &b]
              {
                  b.getSettingsButton().triggerClick();
                  session.settle();
                  if (b.getSettingsCard() == nullptr)
                      problem ("the settings card did not open");
                  captureEditor();
                  b.closeSettingsPanel();
              });
        step ("browser:save-dialog",
              [this, &b] { showDialog (b, &PresetPanel::saveDialog, [&b] { b.getSaveButton().triggerClick(); }); });
        step ("browser:saved-notice",
              [this, &b] {
                  showDialog (b, &PresetPanel::noticeDialog,
                              [&b] { b.performSavePreset ("Walk Evening", "CROSSFEED", {}, true); });
              });
        // Makes the same call as the step before. The first time the name was free and the save
        // ended in a notice; now the preset exists and the browser asks before overwriting. These
        // two steps cannot be swapped.
        step ("browser:overwrite-question",
              [this, &b]
              {
                  showDialog (b, &PresetPanel::confirmDialog,
                              [&b] { b.performSavePreset ("Walk Evening", "CROSSFEED", {}, true); });
              });
        step ("browser:resave-dialog",
              [this, &b]
              {
                  if (! selectPreset (b, false))
                      problem ("no user preset to select");
                  showDialog (b, &PresetPanel::resaveDialog, [&b] { b.getResaveButton().triggerClick(); });
              });
        step ("browser:delete-dialog",
              [this, &b]
              {
                  // Selects again instead of relying on the step before, since saving or closing a
                  // dialog may have changed the selection.
                  if (! selectPreset (b, false))
                      problem ("no user preset to select");
                  showDialog (b, &PresetPanel::deleteDialog, [&b] { b.getDeleteButton().triggerClick(); });
              });
        step ("browser:delete-refused-notice",
              [this, &b]
              {
                  // The same button as in the delete step, but on a factory preset, where the
                  // browser answers with a notice instead of a question.
                  if (! selectPreset (b, true))
                      problem ("no factory preset to select");
                  showDialog (b, &PresetPanel::noticeDialog, [&b] { b.getDeleteButton().triggerClick(); });
              });
        step ("browser:factory-reset-question",
              [this, &b] { showDialog (b, &PresetPanel::confirmDialog, [&b] { b.showFactoryResetConfirmation(); }); });
        session.closeOverlays();
    }

    //==========================================================================
    void openBottomMenu()
    {
        // Also closes the menu if it is still open, so the click below opens it and does not
        // toggle it shut.
        session.closeOverlays();
        auto& menu = editor.getBottomBar()->getMenu();
        menu.getMenuButton().triggerClick();
        session.settle();
        if (! menu.isMenuOpen())
            problem ("the bottom menu did not open");
    }

    void walkBottomMenu()
    {
        step ("bottom-menu",
              [this]
              {
                  openBottomMenu();
                  captureEditor();
                  addMenu ("language", editor.getBottomBar()->buildLanguageMenu());
              });

        auto& popup = editor.getBottomBar()->getMenu().getPopup();
        // The audio settings row comes as a pointer and may be missing, unlike the other rows,
        // which come as references; the null test in the loop is there for it.
        const std::pair<const char*, juce::Button*> rows[] = {
            { "data", &popup.getDataButton() },
            { "account", &popup.getAccountButton() },
            { "settings", &popup.getSettingsButton() },
            { "colour", &popup.getColorButton() },
            { "audio-settings", popup.getAudioSettingsButton() },
        };
        for (const auto& [name, button] : rows)
            step (juce::String ("bottom-menu:") + name,
                  [this, button = button]
                  {
                      if (button == nullptr)
                      {
                          problem ("the row is missing");
                          return;
                      }
                      // A row's click usually shuts the menu and opens a drawer, so the menu is
                      // opened afresh for each row.
                      openBottomMenu();
                      button->triggerClick();
                      session.settle();
                      session.finishSlides();
                      captureEditor();
                  });

        step ("bottom-menu:manual",
              [this, &popup]
              {
                  std::unique_ptr<UserManualDialog> headless;
                  // A reference to the global factory, so assigning to it changes what the manual
                  // button opens.
                  auto& factory = getManualWindowFactory();
                  const auto saved = factory;
                  // Without a display the button is given a factory that makes the manual's
                  // content with no window around it. The lambda refers to the local variable
                  // headless, so it must not stay installed beyond this step.
                  if (! hasDisplay)
                      factory = [&headless] (const juce::String& code)
                      { headless = std::make_unique<UserManualDialog> (code); };
                  openBottomMenu();
                  popup.getManualButton().triggerClick();
                  session.settle (60);
                  // Put back only after settle(), because the click is posted and calls the
                  // factory while the messages run.
                  factory = saved;
                  if (headless != nullptr)
                  {
                      // Nothing lays the dialog out without a window, and TreeRecorder leaves out
                      // a root that has no size.
                      headless->setSize (900, 640);
                      capture (*headless, "manual");
                      unreached ("the manual window's title bar: needs a display (its content was walked)");
                      return;
                  }
                  const auto windows = UserManualWindow::getOpenWindows();
                  if (windows.isEmpty())
                      problem ("no manual window opened");
                  for (auto* window : windows)
                      capture (*window, "window:manual");
                  closeAllUserManualWindows();
              });
        session.closeOverlays();
    }

    //==========================================================================
    void walkOtherViews()
    {
        step ("window-buttons",
              [this]
              {
                  // The editor keeps its window-button panel out of sight; shown here in a stand-in parent, as
                  // its own tests place it.
                  auto* panel = editor.getNavigationMaster()->getWindowButtonPanel();
                  if (panel == nullptr)
                  {
                      problem ("the editor has no window-button panel");
                      return;
                  }
                  juce::Component top;
                  top.setSize (960, 780);
                  // Adding the panel here takes it away from the parent it had; JUCE components do
                  // not own their children, so top only borrows it.
                  top.addAndMakeVisible (*panel);
                  panel->setBounds (100, 300, 150, 40);
                  panel->getGraphsButton().triggerClick();
                  session.settle();
                  if (! panel->isPopupOpen())
                      problem ("the window button popup did not open");
                  capture (top, "window-buttons");
                  panel->hideGraphButtonPopup();
                  // The panel has to leave top before that local component is destroyed. It does
                  // not go back under its old parent and is only hidden.
                  top.removeChildComponent (panel);
                  panel->setVisible (false);
              });

        step ("dialog:update",
              [this]
              {
                  // A made-up offer, passed straight to the dialog. Version and date are digits,
                  // the link counts as a data chunk, and "Walk notes" is among the walk's phrases,
                  // so none of them looks like untranslated text.
                  VersionCheckService::VersionInfo info;
                  info.currentVersion = "9.9.9";
                  info.releaseDate = "2030-01-01";
                  info.releaseNotes = "Walk notes";
                  info.linuxUrl = "https://127.0.0.1/walk.tar.gz";
                  auto dialog = std::make_unique<UpdateDialog> (info, true);
                  // Shown as a child of the editor, so the normal capture of the editor includes
                  // it.
                  editor.addAndMakeVisible (*dialog);
                  dialog->updateBounds();
                  captureEditor();
                  editor.removeChildComponent (dialog.get());
              });

        step ("blackout",
              [this]
              {
                  ExtractedProductBlackoutOverlay overlay;
                  overlay.setSize (960, 780);
                  capture (overlay, "blackout");
              });
    }

    void walkWindows()
    {
        // These steps open real desktop windows. Without a display the gap is noted once and the
        // record is otherwise complete.
        if (! hasDisplay)
        {
            unreached ("the analysis windows and the audio settings dialog: they need a display (run under xvfb-run)");
            return;
        }

        const std::pair<AnalysisWindowKind, const char*> windows[] = {
            { AnalysisWindowKind::vectorscope, "vectorscope" }, { AnalysisWindowKind::polarSample, "polar-sample" },
            { AnalysisWindowKind::polarLevel, "polar-level" },  { AnalysisWindowKind::fft, "fft" },
            { AnalysisWindowKind::spectrogram, "spectrogram" }, { AnalysisWindowKind::waveform, "waveform" },
            { AnalysisWindowKind::metering, "metering" },       { AnalysisWindowKind::loudness, "loudness" },
        };
        for (const auto& [kind, name] : windows)
            step (juce::String ("window:") + name,
                  [this, kind = kind]
                  {
                      auto& processor = session.processor();
                      auto* window = processor.getAnalysisWindows().open (kind);
                      session.settle (60);
                      if (window == nullptr)
                      {
                          problem ("the window did not open");
                          return;
                      }
                      capture (*window, "window");
                      // The window belongs to the processor's collection and is closed through it,
                      // so the pointer must not be used after this.
                      processor.getAnalysisWindows().close (kind);
                  });

        step ("window:audio-settings",
              [this]
              {
                  // show() fills both by reference, and close() clears up through them, so they
                  // have to live until the wait at the end of the step is over.
                  NativeAudioSettingsDialog::DialogPointer dialog;
                  NativeAudioSettingsDialog::LookAndFeelOwner lookAndFeel;
                  NativeAudioSettingsDialog::show (&editor, session.deviceManager(), dialog, lookAndFeel,
                                                   &session.processor().getMainParameters());
                  session.settle (80);
                  if (dialog == nullptr)
                  {
                      problem ("the dialog did not open");
                      return;
                  }
                  capture (*dialog, "window:audio-settings");
                  NativeAudioSettingsDialog::close (dialog, lookAndFeel);
                  session.settle (300); // its look-and-feel goes 250 ms later
              });
    }

    LanguageWalkRecord& record;
    EditorSession& session;
    Editor& editor;
    const bool hasDisplay;
    juce::String currentStep;
};

// Walks one language and returns its record. The library is written before the session so that the
// browser finds its presets. The recorder starts before the session so that texts asked for while
// the editor is built are caught.
LanguageWalkRecord walkLanguage (int index, bool hasDisplay)
{
    LanguageWalkRecord record;
    record.index = index;
    record.code = languageCodes()[index];

    // The manual windows start no web view and find no pages; it loads English first, so it comes first.
    const manualtest::ScopedManualEnvironment manual;
    EditorSession::writePresetLibrary();

    auto& recorder = Recorder::get();
    recorder.begin (record);
    {
        // The inner scope destroys the session, and the editor with it, while the recorder is
        // still listening.
        EditorSession session (index);
        Walker (record, session, hasDisplay).run();
    }
    // The recorder points at the local record, so it has to let go before the record is returned.
    recorder.end();
    return record;
}
} // namespace detail

// The walk is long, so it runs once, on the first call, and the result is kept for the rest of the
// process. The records stand in the order of languageCodes(), so walks[i] has index i and English
// comes first.
const std::vector<LanguageWalkRecord>& walkAllLanguages()
{
    static const std::vector<LanguageWalkRecord> walks = []
    {
        const auto hasDisplay = uitest::prepareDesktopForWindows();
        std::vector<LanguageWalkRecord> result;
        for (int i = 0; i < languageCodes().size(); ++i)
            result.push_back (detail::walkLanguage (i, hasDisplay));
        getSharedPresetDirectory().deleteRecursively(); // the walk's library and saves go with it
        return result;
    }();
    return walks;
}
} // namespace languagewalk

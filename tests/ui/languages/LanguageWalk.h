#pragma once

#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/LocaleManager.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class NEVOLimiterAudioProcessor;
class NEVOLimiterAudioProcessorEditorV2;
class PresetPanel;

// A walk through the real editor in each interface language: every main route, drawer, preset browser
// dialog, menu and window it can reach here, recording the translation keys and built-in text arrays
// asked for on the way and the texts the visible widgets show, with a check of whether each caption is
// drawn whole in its box.
namespace languagewalk
{
/** One text a visible widget shows. */
struct ShownText
{
    juce::String step; // the walk step that showed it
    juce::String path; // the widget's place in its tree: class#index segments
    juce::String kind; // label, button, toggle, link, card, tooltip, text, item, menu, column, title, row
    juce::String text;
    /** Empty when the text is drawn whole in its box; "-" when not measured; else what does not fit. */
    juce::String fit = "-";
};

struct KeyUse
{
    juce::String key, step;
};

struct ArrayUse
{
    const char* const* texts;
    juce::String step;
};

/** What the walk in one language recorded, in first-use order. */
struct LanguageWalkRecord
{
    int index = 0;
    juce::String code;
    std::vector<KeyUse> keys;
    std::vector<ArrayUse> arrays;
    std::vector<ShownText> shown;
    juce::StringArray steps;
    /** What the walk could not reach here (no display, nothing to open). */
    juce::StringArray unreached;
    /** Steps that did not do what they should: the walk is incomplete. */
    juce::StringArray problems;
};

/** A widget path without its sibling numbers ("a#0/b#3" is "a/b"): the same kind of place in any step. */
juce::String withoutIndices (const juce::String& path);

/** The interface languages in parameter order. */
const juce::StringArray& languageCodes();

/** Walks the editor once in every language; the process keeps the result. Message thread. */
const std::vector<LanguageWalkRecord>& walkAllLanguages();

/** Texts the walk itself made up (preset names, the test device's names): not interface texts. */
const juce::StringArray& walkDataPhrases();

//==============================================================================
/** The built-in locale table of a language code. */
const LocaleManager::Table& localeTable (const juce::String& code);

/** The keys that have a block in resources/locales-src/texts.txt; empty when the file cannot be read. */
const std::set<juce::String>& keysWithWrittenTexts();

/** The English stand-in scripts/generate_resources.py writes for a key without a block (text_from_key). */
juce::String textFromKey (const juce::String& key);

/** The source folder resources/locales-src of the repository. */
juce::File localeSourceFolder();

/** The build folder's locale-coverage report folder, created. */
juce::File reportFolder();

//==============================================================================
/**
    Which texts may read the same as in English, per language, from tests/ui/data/languages/same-as-english.txt:
    a text passes when, after its words and phrases on the list (any case, whole words) are taken out,
    no letter is left; a text a widget shows passes too when its words are exactly those of one of the whole
    texts listed for the widget's place.
*/
class SameAsEnglishList
{
public:
    /** Reads the list; the sections are "[*]" (every language), "[<code>]" and "[whole <place>]" (texts that pass
        in every language only as the whole text, and only at that place). */
    static SameAsEnglishList load (const juce::File& file);
    static const SameAsEnglishList& standard();

    void add (const juce::String& code, const juce::String& phrase);
    /** A text that passes only whole, and only in a widget whose path, without its numbers, holds the place as a
        run of whole segments ("TopBarPanel/HorizontalButtonWDualToggle", "menu:topbar-category"). */
    void addWholeText (const juce::String& place, const juce::String& text);
    /** A text of no particular widget (a key's text, a built-in array's entry): no whole text applies. */
    bool allows (const juce::String& code, const juce::String& text) const;
    /** A text the widget at path shows. */
    bool allowsAt (const juce::String& code, const juce::String& text, const juce::String& path) const;
    bool isEmpty() const noexcept { return phrases.empty(); }

private:
    struct WholeText
    {
        juce::String place;
        juce::StringArray words;
    };

    /** The text's words, data chunks (addresses, colour codes) left out. */
    static juce::StringArray wordsToJudge (const juce::String& text);

    std::map<juce::String, std::vector<juce::StringArray>> phrases;
    std::vector<WholeText> wholeTexts;
};

/** The words of a text as the list matches them: runs of letters and digits, in capitals. */
juce::StringArray wordsOf (const juce::String& text);

//==============================================================================
/** A text in a box at a font, as a widget draws it. */
struct TextBox
{
    juce::String text;
    juce::Font font;
    juce::Rectangle<float> area;
    /** The most lines the widget lets the text take (a text with line breaks keeps its own lines). */
    int maxLines = 1;
    /** How far the widget squeezes a line sideways before it gives up (juce's fitted text: 0.7). */
    float minimumHorizontalScale = 1.0f;
};

/** Empty when the text is drawn whole at its font in its box; else what does not fit. */
juce::String describeOverflow (const TextBox& box);

/** Empty when no line break of the text falls inside a word of one of the texts it was made from; else
    the broken word. Breaks between two letters of the same word count; Japanese is judged by script only
    between katakana. */
juce::String describeBrokenWord (const juce::String& text, const juce::StringArray& sourceTexts);

/** The box a widget draws its text in, when this walk knows how the widget draws; nothing otherwise. */
std::optional<TextBox> textBoxOf (juce::Component& widget);

//==============================================================================
/**
    The editor as the walk and the pictures use it: the standalone form with a test audio device and
    fake system volumes, in one language, inside a parent of the default size, its slides on a clock of
    its own. Message thread.
*/
class EditorSession
{
public:
    explicit EditorSession (int languageIndex);
    ~EditorSession();

    NEVOLimiterAudioProcessor& processor();
    NEVOLimiterAudioProcessorEditorV2& editor();
    juce::Component& parent();
    juce::AudioDeviceManager& deviceManager();

    /** Delivers what is posted and lets timers run a little. */
    void settle (int milliseconds = 40);
    /** Runs every drawer's and the library's slide to its end. */
    void finishSlides();
    /** Closes the drawers, the library, the bottom menu and the dialogs. */
    void closeOverlays();
    /** Opens the library drawer on the preset browser and waits for its list; null when it did not open. */
    PresetPanel* openPresetBrowser();
    juce::Image snapshot();

    /** Writes the preset library the walk browses (two factory and two user crossfeed presets). */
    static void writePresetLibrary();

private:
    struct Objects;
    std::unique_ptr<Objects> objects;
};
} // namespace languagewalk

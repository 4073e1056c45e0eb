/*
 * Gives the preset tests a real processor and panel on an emptied library, plus helpers that write
 * preset files by hand. A test usually writes its files first, then calls open() or refresh(),
 * which pump the posted list scan, and then reads the rows. The panel's scan and warning hooks are
 * replaced so that nothing runs on another thread or waits for a user. The fixture owns both
 * processor and panel and takes them down in that dependency's order.
 */
#pragma once

#include "PreparedProcessor.h"
#include "TestSupport.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "presets/PresetFileFormat.h"
#include "presets/PresetFolders.h"
#include "presets/ui/PresetPanel.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/LocaleManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace presetuitest
{
// Two different UUIDs, so a test can tell which file's identity a save has kept.
inline const char* const uuidA = "0f8fad5b-d9cb-469f-a165-70867728950e";
inline const char* const uuidB = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

/** Writes a preset file with the root attributes given (name, uuid ...) and optional inner XML. */
inline juce::File writePreset (const juce::File& file,
                               std::initializer_list<std::pair<const char*, juce::String>> attributes,
                               const juce::String& inner = {})
{
    // Values go in without XML escaping, so callers must pass text free of quotes, ampersands and
    // angle brackets.
    juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PRESET");
    for (const auto& [key, value] : attributes)
        text << " " << key << "=\"" << value << "\"";
    text << (inner.isEmpty() ? juce::String ("/>\n") : ">" + inner + "</PRESET>\n");
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text);
    return file;
}

inline juce::File crossfeedFolder (bool factory)
{
    return getCrossfeedPresetRoot().getChildFile (factory ? "FACTORY/CROSSFEED" : "USER/CROSSFEED");
}

/** A panel in a parent, on a preset library emptied first, English texts, warnings recorded. */
struct PanelFixture
{
    PanelFixture()
    {
        // Set before the panel is built, because tests compare English wording.
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        // Emptied before the processor and the panel exist, so neither can pick up presets from an
        // earlier test.
        getSharedPresetDirectory().deleteRecursively();
        processor = testsupport::makeProcessor();
        makePanel();
    }

    ~PanelFixture()
    {
        // The panel was built on references to the processor and its parameters, so it has to go
        // first.
        panel.reset();
        processor.reset();
        // Lets messages that are still queued run out here and not in the next test.
        testsupport::pumpMessages (5);
    }

    void makePanel()
    {
        panel = std::make_unique<PresetPanel> (processor->getMainParameters(), *processor);
        panel->setEmbeddedMode();
        // The folder scan runs in place, so a refresh is one posted call like every other.
        panel->runListScan = [] (std::function<void()> scan) { scan(); };
        // The hook captures this fixture, so the panel must not outlive it.
        panel->showWarning = [this] (const juce::String& title, const juce::String& message)
        { warnings.push_back (title + " | " + message); };
        parent.setSize (942, 600);
        parent.addAndMakeVisible (*panel);
        panel->setBounds (0, 0, 942, 600);
    }

    /** Opens the panel and runs the posted refresh. */
    void open()
    {
        panel->openPanel();
        testsupport::pumpMessages (10);
    }

    void refresh()
    {
        panel->refreshPresetList();
        testsupport::pumpMessages (10);
    }

    /** The presets table's preset names, in order. */
    std::vector<juce::String> presetNames() const
    {
        // Rows of kind 2 carry a preset; rows of other kinds are skipped, so the names alone can
        // be compared.
        std::vector<juce::String> names;
        for (const auto& row : panel->presetRows)
            if (row.kind == 2)
                names.push_back (row.preset.name);
        return names;
    }

    // The index counts rows of every kind, so it can be larger than the preset's place in
    // presetNames(). With duplicate names the first row wins, and -1 means there is none.
    int presetRowIndex (const juce::String& name) const
    {
        for (int i = 0; i < (int) panel->presetRows.size(); ++i)
            if (panel->presetRows[(size_t) i].kind == 2 && panel->presetRows[(size_t) i].preset.name == name)
                return i;
        return -1;
    }

    // A property that was never set comes back as a void var.
    juce::var property (const char* key) const { return processor->getMainParameters().state.getProperty (key); }

    ScopedInterfaceFonts fonts;
    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
    juce::Component parent;
    std::unique_ptr<PresetPanel> panel;
    std::vector<juce::String> warnings;
};
} // namespace presetuitest

#pragma once

#include "EditorTestSupport.h"
#include "IsolatedHome.h"
#include "platform/TextClipboard.h"
#include "presets/PresetFolders.h"
#include "standalone/ui/StandaloneAccess.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace topbartest
{
/** Stands in for the standalone main window: binds itself, keeps the mute switch and its listeners. */
struct FakeStandaloneAccess : StandaloneAccess
{
    FakeStandaloneAccess() : previous (StandaloneAccess::getInstance()) { StandaloneAccess::setInstance (this); }
    ~FakeStandaloneAccess() override { StandaloneAccess::setInstance (previous); }

    juce::AudioDeviceManager* getHolderDeviceManager() noexcept override { return nullptr; }
    bool isInputMuted() const override { return muted; }
    void setInputMuted (bool shouldMute) override
    {
        // The flag is stored before the listeners are called, so a listener that asks
        // isInputMuted() gets the new value. They are told even when the value did not change.
        muted = shouldMute;
        for (auto* listener : listeners)
            listener->muteInputStateChanged (muted);
    }
    void addMuteInputListener (MuteInputListener* listener) override { listeners.addIfNotAlreadyThere (listener); }
    void removeMuteInputListener (MuteInputListener* listener) override
    {
        listeners.removeFirstMatchingValue (listener);
    }

    StandaloneAccess* previous;
    bool muted = false;
    juce::Array<MuteInputListener*> listeners;
};

/** Counts what is copied to it. */
struct CountingClipboard : TextClipboard
{
    void copyText (const juce::String& text) override
    {
        ++copies;
        last = text;
    }
    juce::String getText() const override { return last; }

    int copies = 0;
    juce::String last;
};

/** A processor and a top bar on it, in the standalone form when asked; HOME points at a fresh folder, so the
    preset folders start empty. */
struct TopBarFixture
{
    // The processor is built in the initialiser list, after home and homeScope, which are declared
    // above it, so HOME already points at the fresh folder by then.
    explicit TopBarFixture (bool standalone = false, int width = 1400) : processor (editortest::makeProcessorWith())
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        if (standalone)
            access.emplace();
        processor->getProductState().setClipboard (clipboard);
        bar = std::make_unique<TopBarPanel> (processor->getMainParameters(), *processor);
        bar->setSize (width, 40);
    }

    ~TopBarFixture()
    {
        // The panel holds references into the processor, so it goes first.
        bar.reset();
        processor.reset();
        access.reset();
        std::error_code ignored;
        std::filesystem::remove_all (home, ignored);
        testsupport::pumpMessages (5);
    }

    juce::ValueTree& state() { return processor->getMainParameters().state; }

    /** Writes an empty preset file into a crossfeed (or graphs) folder and returns it. */
    juce::File addPreset (const juce::String& fileName, bool factory, const juce::String& graphsSub = {})
    {
        // An empty graphsSub picks the crossfeed folders; otherwise it names the graphs subfolder
        // to use.
        const auto folder =
            graphsSub.isNotEmpty()
                ? (factory ? getGraphsFactoryPresetDirectory (graphsSub) : getGraphsUserPresetDirectory (graphsSub))
                : getCrossfeedPresetRoot().getChildFile (factory ? "FACTORY/CROSSFEED" : "USER/CROSSFEED");
        folder.createDirectory();
        auto file = folder.getChildFile (fileName);
        file.replaceWithText ("<PRESET/>");
        return file;
    }

    static std::filesystem::path makeTemporaryFolder()
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and
        // pattern then holds the real path.
        auto pattern = (std::filesystem::temp_directory_path() / "topbar-XXXXXX").string();
        if (mkdtemp (pattern.data()) == nullptr)
            std::abort();
        return pattern;
    }

    ScopedInterfaceFonts fonts;
    std::filesystem::path home = makeTemporaryFolder();
    testsupport::ScopedHome homeScope { home.string() };
    std::shared_ptr<CountingClipboard> clipboard = std::make_shared<CountingClipboard>();
    std::optional<FakeStandaloneAccess> access;
    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
    std::unique_ptr<TopBarPanel> bar;
};
} // namespace topbartest

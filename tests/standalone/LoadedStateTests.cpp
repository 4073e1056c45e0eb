#include "StandaloneTestSupport.h"
#include "TestSupport.h"

#include "core/CheckedFile.h"
#include "core/GraphLayoutSettings.h"
#include "standalone/CustomStandaloneFilterWindow.h"
#include "ui/editor/NEVOLimiterAudioProcessorEditorV2.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/graphs/GraphPanel.h"
#include "ui/widgets/HorizontalButton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// "Load a saved state..." brings the whole state back, the graph layout it holds among it.

using namespace standalonetest;

namespace loadedstate
{
const std::vector<GraphKind> threeGraphs { GraphKind::spectrum, GraphKind::waveform, GraphKind::vectorscope };

template <typename Wanted>
Wanted* findChild (juce::Component& root, const std::function<bool (Wanted&)>& matches = {})
{
    if (auto* found = dynamic_cast<Wanted*> (&root); found != nullptr && (! matches || matches (*found)))
        return found;
    for (auto* child : root.getChildren())
        if (auto* found = findChild<Wanted> (*child, matches))
            return found;
    return nullptr;
}

/** The graphs page's panel of the editor below root, shown so that its tiles have room. */
GraphPanel* showGraphsPage (juce::Component& root)
{
    auto* editor = findChild<NEVOLimiterAudioProcessorEditorV2> (root);
    if (editor == nullptr)
        return nullptr;
    editor->setActiveMainRoute (NEVOLimiterAudioProcessorEditorV2::MainRoute::graphs);
    testsupport::pumpMessages (20);
    return findChild<GraphPanel> (*editor, [] (GraphPanel& panel)
                                  { return panel.getLayout().mode == GraphLayout::PanelMode::full; });
}

std::vector<GraphKind> tileKinds (GraphPanel& panel)
{
    std::vector<GraphKind> kinds;
    for (int i = 0; i < panel.getNumTiles(); ++i)
        kinds.push_back (panel.getTile (i)->getKind());
    return kinds;
}

/** Closes the tile of the kind with its "X", as the user does. */
void closeTile (GraphPanel& panel, GraphKind kind)
{
    for (int i = 0; i < panel.getNumTiles(); ++i)
        if (panel.getTile (i)->getKind() == kind)
        {
            panel.getTile (i)->getRemoveButton().triggerClick();
            testsupport::pumpMessages (20);
            return;
        }
}

/** The product's processor, the "Test" device and state files in a scratch folder; the save and load
    commands take nextPick instead of asking. */
struct LoadedStateFixture : ::testing::Test
{
    void SetUp() override
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        // A new editor starts from the last layout used, which an earlier case may have left.
        GraphLayoutSettings::removeValue (GraphLayoutSettings::fullLayoutKey);
        GraphLayoutSettings::removeValue (GraphLayoutSettings::splitLayoutKey);
        chosen = scratch.folder.getChildFile ("three graphs.state");
    }

    CustomStandalonePluginHolder::Options options()
    {
        auto result = makeTestOptions (scratch.folder);
        result.createProcessor = [] { return std::make_unique<NEVOLimiterAudioProcessor>(); };
        result.pickStateFile = [this] (bool, const juce::File&, std::function<void (const juce::File&)> picked)
        { picked (nextPick); };
        return result;
    }

    ScopedInterfaceFonts fonts;
    ScratchFolder scratch;
    juce::File chosen, nextPick;
};
} // namespace loadedstate

using LoadedState = loadedstate::LoadedStateFixture;

TEST_F (LoadedState, TheGraphLayoutComesBackIntoTheOpenEditor)
{
    SKIP_WITHOUT_DISPLAY();
    CustomStandaloneFilterWindow window ("Orvalent Crossfeed 2", juce::Colours::black, options(), [] {});
    testsupport::pumpMessages (20);
    auto* page = loadedstate::showGraphsPage (*window.getContentComponent());
    ASSERT_NE (page, nullptr);
    for (auto kind : loadedstate::threeGraphs)
        page->addGraph (kind);
    ASSERT_EQ (loadedstate::tileKinds (*page), loadedstate::threeGraphs);

    auto& holder = *window.getPluginHolder();
    nextPick = chosen;
    holder.askUserToSaveState();
    ASSERT_TRUE (chosen.existsAsFile());

    struct Case
    {
        const char* name;
        std::function<void()> restore;
    };
    const Case cases[] = {
        { "Load a saved state...", [&holder] { holder.askUserToLoadState(); } },
        { "a host's restore on its own thread",
          [this, &holder]
          {
              const auto bytes = CheckedFile::readBytes (chosen, CheckedFile::recordFileCap);
              ASSERT_TRUE (bytes.has_value());
              std::atomic<bool> done { false };
              std::thread host (
                  [&]
                  {
                      holder.processor->setStateInformation (bytes->getData(), (int) bytes->getSize());
                      done = true;
                  });
              EXPECT_TRUE (testsupport::pumpUntil ([&] { return done.load(); }));
              host.join();
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        loadedstate::closeTile (*page, GraphKind::waveform);
        ASSERT_EQ (page->getNumTiles(), 2);

        c.restore();
        testsupport::pumpMessages (20);
        EXPECT_EQ (loadedstate::tileKinds (*page), loadedstate::threeGraphs);
        EXPECT_EQ (holder.getMessageBox().getAlertWindow(), nullptr);
    }
}

TEST_F (LoadedState, AnEditorOpenedAfterTheLoadShowsTheGraphLayoutOfTheFile)
{
    CustomStandalonePluginHolder holder (options());
    auto& processor = *holder.processor;
    const auto openEditor = [&processor]
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        editor->setSize (960, 780);
        return editor;
    };

    {
        auto editor = openEditor();
        auto* page = loadedstate::showGraphsPage (*editor);
        ASSERT_NE (page, nullptr);
        for (auto kind : loadedstate::threeGraphs)
            page->addGraph (kind);
        nextPick = chosen;
        holder.askUserToSaveState();
        loadedstate::closeTile (*page, GraphKind::waveform);
        ASSERT_EQ (page->getNumTiles(), 2) << "the state and the shared settings file now hold two";
    }

    holder.askUserToLoadState();
    testsupport::pumpMessages (20);

    auto editor = openEditor();
    auto* page = loadedstate::showGraphsPage (*editor);
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (loadedstate::tileKinds (*page), loadedstate::threeGraphs);
}

#pragma once

#include "PreparedProcessor.h"
#include "TestSupport.h"
#include "core/GraphLayoutSettings.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "dsp/AnalysisRings.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/graphs/GraphLayoutText.h"
#include "ui/graphs/GraphPanel.h"
#include "ui/graphs/GraphSelectorBar.h"
#include "ui/widgets/HorizontalButton.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace graphpaneltest
{
/** A window stand-in: the processor's window factory records the kinds it was asked for. */
struct WindowRecorder
{
    std::vector<AnalysisWindowKind> opened;

    void install (NEVOLimiterAudioProcessor& processor)
    {
        processor.getAnalysisWindows().setFactory (
            [this] (AnalysisWindowKind kind, NEVOLimiterAudioProcessor&, juce::AudioProcessorValueTreeState&,
                    AnalysisWindowHooks)
            {
                opened.push_back (kind);
                return std::make_unique<juce::Component>();
            });
    }
};

/** A graph panel inside a parent (its callbacks act only while it has one), on a fresh processor with
    no stored layouts. */
class GraphPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        GraphLayoutSettings::removeValue (GraphLayoutSettings::fullLayoutKey);
        GraphLayoutSettings::removeValue (GraphLayoutSettings::splitLayoutKey);
        processor = testsupport::makeProcessor();
        windows.install (*processor);
    }

    void TearDown() override
    {
        panel.reset();
        processor.reset();
    }

    GraphPanel& makePanel (GraphLayout::PanelMode mode = GraphLayout::PanelMode::full, int width = 1200,
                           int height = 820, const juce::String& activeId = {})
    {
        panel = std::make_unique<GraphPanel> (processor->getMainParameters(), *processor, activeId, mode);
        parent.setBounds (0, 0, width, height);
        parent.addAndMakeVisible (*panel);
        panel->setBounds (0, 0, width, height);
        return *panel;
    }

    /** Clicks a selector button as the user does. */
    void clickKind (GraphKind kind)
    {
        auto* button = dynamic_cast<juce::Button*> (panel->getSelectorButtons()[(size_t) kind]);
        ASSERT_NE (button, nullptr);
        button->triggerClick();
        testsupport::pumpMessages (5);
    }

    juce::String savedText (GraphLayout::PanelMode mode = GraphLayout::PanelMode::full)
    {
        return readGraphLayoutTextFromState (processor->getMainParameters(), mode);
    }

    std::vector<GraphKind> tileKinds() const
    {
        std::vector<GraphKind> kinds;
        for (int i = 0; i < panel->getNumTiles(); ++i)
            kinds.push_back (panel->getTile (i)->getKind());
        return kinds;
    }

    ScopedInterfaceFonts fonts;
    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
    WindowRecorder windows;
    juce::Component parent;
    std::unique_ptr<GraphPanel> panel;
};

/** Seeds the state's layout of the mode with the given kinds, in order. */
inline void seedLayout (NEVOLimiterAudioProcessor& processor, GraphLayout::PanelMode mode,
                        const std::vector<GraphKind>& kinds)
{
    GraphLayout layout;
    layout.mode = mode;
    for (auto kind : kinds)
        layout.graphs.push_back ({ kind, GraphRegion::hero, false, false, 1.0f, 0 });
    saveGraphLayoutToState (processor.getMainParameters(), mode, graphLayoutToXml (layout));
}

/** Fills the ring with counting values: pair i carries (start + i, -(start + i)). */
inline void pushCounting (StereoSampleRing& ring, int count, int start)
{
    for (int i = 0; i < count; ++i)
        ring.push ({ (float) (start + i), (float) -(start + i) });
}
} // namespace graphpaneltest

namespace graphpaneltest
{
/** A mouse event for the component: pressed at down, now at position (both in its coordinates). */
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> down, juce::Point<float> position,
                                    bool buttonDown, juce::ModifierKeys keys = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             keys.withFlags (buttonDown ? juce::ModifierKeys::leftButtonModifier : 0),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, down, now, 1,
                             position != down);
}

/** Press at from, drag through the steps, release at the last one (tile coordinates). */
inline void dragTile (juce::Component& tile, juce::Point<float> from, const std::vector<juce::Point<float>>& steps,
                      bool release = true)
{
    tile.mouseDown (mouseEvent (tile, from, from, true));
    for (auto step : steps)
        tile.mouseDrag (mouseEvent (tile, from, step, true));
    if (release)
        tile.mouseUp (mouseEvent (tile, from, steps.empty() ? from : steps.back(), false));
}
} // namespace graphpaneltest

// One tick of a right-hand drawer's slide at 420 x 740: the step (re-place and backdrop capture with its
// quarter-size blur) and the paint of the drawer (glass, card and panel) that the step's repaint asks
// for, at display scale 1 and 2; over a striped parent (the drawer's own cost) and over the main editor
// (its real backdrop); into an ARGB picture and into an RGB one, the format of an opaque window's picture on
// X11. The budget of a step is 1 ms at either scale.
#include "BenchmarkReporting.h"
#include "platform/MessageLoop.h"
#include "IsolatedHome.h"
#include "PreparedProcessor.h"
#include "ui/editor/NEVOLimiterAudioProcessorEditorV2.h"
#include "ui/editor/RightSlidePanelHost.h"
#include "ui/panels/SettingsGeneralPanel.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
struct Stripes : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        for (int x = 0; x < getWidth(); x += 20)
        {
            g.setColour ((x / 20) % 2 == 0 ? juce::Colour (0xff2040e0) : juce::Colour (0xfff0d020));
            g.fillRect (x, 0, 20, getHeight());
        }
    }
};

void slideTick (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto scale = (float) state.range (0);
    const bool overEditor = state.range (1) != 0;
    const auto format = state.range (2) != 0 ? juce::Image::RGB : juce::Image::ARGB;
    auto processor = testsupport::makePreparedProcessor();

    std::unique_ptr<juce::Component> parent;
    if (overEditor)
        parent = std::make_unique<NEVOLimiterAudioProcessorEditorV2> (*processor, processor->getMainParameters());
    else
        parent = std::make_unique<Stripes>();
    parent->setSize (960, 780);

    RightSlidePanelHost host;
    auto panel = std::make_unique<SettingsGeneralPanel> (processor->getMainParameters());
    host.setContent (std::move (panel));
    parent->addChildComponent (host);

    // The clock stays mid-slide, so every step moves, captures and repaints as a running slide does.
    juce::int64 now = 0;
    host.setClock ([&now] { return now; });
    host.updateSlideBounds();
    host.show();
    now = 150;

    juce::Image image (format, juce::roundToInt (420 * scale), juce::roundToInt (740 * scale), true);
    for (auto _ : state)
    {
        host.advanceAnimation();
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        host.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
    testsupport::reportShareOfBudget (state, 0.001, "share_of_budget"); // 1 ms per step
    state.SetLabel (juce::String (host.getWidth()).toStdString() + " x " +
                    juce::String (host.getHeight()).toStdString() +
                    (overEditor ? " over the editor" : " over stripes") +
                    (format == juce::Image::RGB ? " into RGB" : " into ARGB"));
    host.setVisible (false);
    parent->removeChildComponent (&host);
    platform::runMessageLoopFor (20);
}
} // namespace

BENCHMARK (slideTick)
    ->ArgsProduct ({ { 1, 2 }, { 0, 1 }, { 0, 1 } })
    ->ArgNames ({ "scale", "editor", "rgb" })
    ->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    const testsupport::ScopedIsolatedHome home ("orvalent-drawer-bench");
    return testsupport::runBenchmarks (argc, argv);
}

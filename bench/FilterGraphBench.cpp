// The crossfeed panel's graphs: drawCurves of a static 400 x 200 filter graph with 256 and 2000 points, at 1x
// and 2x (budget 0.5 ms), and one tick of the post-DSP graph host at 192 kHz with the spectrum shown at its
// default size, the view's own analysis included (3072 pairs waiting; budget 1 ms). The host pumps only while
// it is on screen, so the tick needs a display (run under xvfb-run).
#include "../tests/ui/DesktopTestSupport.h"
#include "BenchmarkReporting.h"
#include "IsolatedHome.h"
#include "ParameterHostProcessor.h"
#include "PreparedProcessor.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "core/AnalysisTaps.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/graphs/FilterGraphPanel.h"
#include "ui/graphs/PostDSPEQGraphHost.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace
{
// Both curve cases run through here with the same panel, curves and logical size, so scale changes
// nothing but the pixel count. Everything up to the image is built before the loop; an iteration
// times the graphics context, its transform and the one drawCurves call.
void drawCurvesAt (benchmark::State& state, int scale)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    ScopedInterfaceFonts fonts;
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    testsupport::ParameterHostProcessor host;
    juce::AudioProcessorValueTreeState tree (host, nullptr, "STATE", {});
    FilterGraphPanel panel (tree, nullptr, true, false);
    panel.setBounds (0, 0, 400, 200);

    const auto points = (int) state.range (0);
    std::vector<float> frequencies, left, right;
    // Points are spaced evenly in log frequency: i = 0 gives 20 Hz and the last gives 20 * 1000 =
    // 20000 Hz. The divisor is points - 1, so at least two points are needed.
    for (int i = 0; i < points; ++i)
    {
        const auto hz = 20.0f * std::pow (1000.0f, (float) i / (float) (points - 1));
        frequencies.push_back (hz);
        // ln (hz) runs from about 3.0 to 9.9, a little over one full wave. Left swings within -10
        // to -2 and right within -6 to 0, so the two channels have different shapes to draw.
        left.push_back (-6.0f + 4.0f * std::sin (std::log (hz)));
        right.push_back (-3.0f + 3.0f * std::cos (std::log (hz)));
    }
    panel.setTargetCorrectionCurve (frequencies, left, right);

    juce::Image image (juce::Image::ARGB, 400 * scale, 200 * scale, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        // The context is new in each iteration because addTransform accumulates: on a kept context
        // a scale of 2 would become 4 at the second pass.
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        panel.drawCurves (g, panel.getGrid().getPlotArea());
    }
    testsupport::reportShareOfBudget (state, 0.0005, "share_of_budget");
}

void drawCurves (benchmark::State& state) { drawCurvesAt (state, 1); }

void drawCurves2x (benchmark::State& state)
{
    drawCurvesAt (state, 2);
    state.SetLabel ("2x");
}

void hostTick (benchmark::State& state)
{
    constexpr double rate = 192000.0;
    // One 16 ms tick of audio: 192000 * 0.016 = 3072 pairs.
    constexpr int pairsPerTick = 3072;
    const juce::ScopedJuceInitialiser_GUI juce;
    ScopedInterfaceFonts fonts;
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    if (! uitest::prepareDesktopForWindows())
    {
        // Returning here keeps the window from being created without a display; the case is then
        // listed with this error instead of a time.
        state.SkipWithError ("needs a display (xvfb-run)");
        return;
    }

    auto processor = testsupport::makePreparedProcessor (rate, 512);
    juce::Component window;
    window.setBounds (0, 0, 400, 300);
    auto host = std::make_unique<PostDSPEQGraphHost> (processor->getMainParameters(), *processor,
                                                      PostDSPEQGraphHost::ButtonLayout::innerColumn);
    host->setBounds (0, 0, 400, 300);
    window.addAndMakeVisible (*host);
    window.addToDesktop (0);
    window.setVisible (true);
    host->toggleView (PostDSPEQGraphHost::fft);
    host->stopTimer(); // ticks only here

    // Runs on across iterations so the tones stay continuous. A tick holds 440 * 0.016 = 7.04
    // periods of the left tone, so restarting at 0 would put a jump in the phase at every tick
    // boundary.
    juce::int64 position = 0;
    for (auto _ : state)
    {
        // Synthesis and the ring pushes are kept off the clock; the timed part is timerCallback
        // alone, called directly with a fresh tick of pairs waiting.
        state.PauseTiming();
        for (int i = 0; i < pairsPerTick; ++i, ++position)
        {
            const auto t = (double) position / rate;
            processor->getAnalysisTaps().getSpectrumRing().push (
                { 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * t),
                  0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 3000.0 * t) });
        }
        state.ResumeTiming();
        host->timerCallback();
    }
    testsupport::reportShareOfBudget (state, 0.001, "share_of_budget");
    window.removeFromDesktop();
    host.reset();
}
} // namespace

BENCHMARK (drawCurves)->Arg (256)->Arg (2000)->Unit (benchmark::kMicrosecond);
BENCHMARK (drawCurves2x)->Arg (256)->Arg (2000)->Unit (benchmark::kMicrosecond);
BENCHMARK (hostTick)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    // Held until runBenchmarks returns, so every case runs inside its scope.
    const testsupport::ScopedIsolatedHome home ("orvalent-filter-graph-bench");
    return testsupport::runBenchmarks (argc, argv);
}

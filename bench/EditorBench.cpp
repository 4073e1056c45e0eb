// The editor shell: one top-level editor built and destroyed (with its main editor, layout and
// registrations), and one full repaint of the editor at its default 960 x 780 into a software image. meanUnderTitle:
// the mean colour of what lies under the top bar's logo and title (the background picture, as the bar picks its
// text colour there), both ways in one run: way 0 the kernel (pixels::meanColour), way 1 every pixel read through
// Image::getPixelAt (no drawing call gives a mean), at 1x and 2x.
#include "BenchmarkReporting.h"
#include "platform/MessageLoop.h"
#include "IsolatedHome.h"
#include "PreparedProcessor.h"
#include "ui/editor/MasterEditor.h"
#include "ui/editor/NEVOLimiterAudioProcessorEditorV2.h"
#include "ui/editor/TopBarPanel.h"
#include "ui/pixels/MeanColour.h"
#include "ui/widgets/ReadableTextColour.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
void constructAndDestroy (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto processor = testsupport::makePreparedProcessor();
    for (auto _ : state)
    {
        auto editor = std::make_unique<MasterEditor> (*processor);
        benchmark::DoNotOptimize (editor.get());
        editor.reset();
    }
    // Posted calls of the destroyed editors (all no-ops now) are left to the loop.
    platform::runMessageLoopFor (50);
}

void fullRepaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto processor = testsupport::makePreparedProcessor();
    MasterEditor editor (*processor);
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
    state.SetLabel ((juce::String (editor.getWidth()) + " x " + juce::String (editor.getHeight())).toStdString());
    state.counters["pixels"] = (double) editor.getWidth() * editor.getHeight();
}

/** The alpha-weighted mean of the image's pixels as the public image API reads them, pixel by pixel. */
juce::Colour meanThroughPixelReads (const juce::Image& image)
{
    double red = 0.0, green = 0.0, blue = 0.0, alpha = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            const auto a = (double) c.getAlpha();
            red += a * c.getRed();
            green += a * c.getGreen();
            blue += a * c.getBlue();
            alpha += a;
        }
    return alpha > 0.0 ? juce::Colour ((juce::uint8) juce::roundToInt (red / alpha),
                                       (juce::uint8) juce::roundToInt (green / alpha),
                                       (juce::uint8) juce::roundToInt (blue / alpha))
                       : juce::Colour();
}

void meanUnderTitle (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto processor = testsupport::makePreparedProcessor();
    MasterEditor editor (*processor);
    auto& bar = *editor.getMainView()->getTopBar();
    const auto area = bar.getLogoArea().getUnion (bar.getTitleLabel().getBounds());
    const auto scale = (int) state.range (1);
    auto under = paintWhatLiesUnder (bar, area);
    if (scale > 1)
        under = under.rescaled (under.getWidth() * scale, under.getHeight() * scale);
    const auto kernel = state.range (0) == 0;
    for (auto _ : state)
    {
        if (kernel)
            benchmark::DoNotOptimize (pixels::meanColour (under, under.getBounds()).colour);
        else
            benchmark::DoNotOptimize (meanThroughPixelReads (under));
    }
    state.SetLabel ((juce::String (kernel ? "kernel, " : "pixel reads, ") + juce::String (under.getWidth()) + " x " +
                     juce::String (under.getHeight()))
                        .toStdString());
}
} // namespace

BENCHMARK (constructAndDestroy)->Unit (benchmark::kMicrosecond);
BENCHMARK (fullRepaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (meanUnderTitle)->ArgsProduct ({ { 0, 1 }, { 1, 2 } })->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    const testsupport::ScopedIsolatedHome home ("orvalent-editor-bench");
    return testsupport::runBenchmarks (argc, argv);
}

// The plot grid's frequency mapping (one call, and a 1024-point curve at several warps), the grid painted
// at 600 x 300 and a knob painted at 70 x 100, in microseconds (nanoseconds for the single call).
#include "ui/foundation/InterfaceFonts.h"
#include "ui/widgets/GridComponent.h"
#include "ui/widgets/RotaryKnobContainer.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <vector>

namespace
{
// Times the plot grid's frequency-to-position mapping and full software paints of the grid and a
// knob. Each benchmark builds its component once outside the timed loop, gives it bounds and
// settings, then repeats only the call or paint under test. The paints go into an in-memory image,
// so they need no window.
GridComponent::YAxisConfig decibelAxis()
{
    GridComponent::YAxisConfig axis;
    axis.minValue = -2.0f;
    axis.maxValue = 10.0f;
    axis.step = 2.0f;
    axis.unit = "dB";
    return axis;
}

void frequencyToXSingle (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    GridComponent grid;
    grid.setBounds (0, 0, 600, 300);
    grid.setWarpAmount (0.3f);
    auto hz = 20.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (grid.frequencyToX (hz));
        // Each call gets a new frequency, 1% higher than the last, so the loop sweeps the range
        // instead of repeating one input. The highest value passed is about 19190 Hz (19000 *
        // 1.01), after which it restarts at 20.
        hz = hz > 19000.0f ? 20.0f : hz * 1.01f;
    }
}

void frequencyToXCurve (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    GridComponent grid;
    grid.setBounds (0, 0, 600, 300);
    // Benchmark arguments are integers, so the warp comes in hundredths: -100 gives -1.0 and 50
    // gives 0.5.
    grid.setWarpAmount ((float) state.range (0) / 100.0f);
    std::vector<float> frequencies (1024), xs (1024);
    // Log-spaced points: i = 0 gives 20 Hz, i = 1023 gives 20 * 1000 = 20000 Hz. They are computed
    // before the loop so that pow is not timed.
    for (size_t i = 0; i < frequencies.size(); ++i)
        frequencies[i] = 20.0f * std::pow (1000.0f, (float) i / 1023.0f);
    for (auto _ : state)
    {
        for (size_t i = 0; i < frequencies.size(); ++i)
            xs[i] = grid.frequencyToX (frequencies[i]);
        benchmark::DoNotOptimize (xs.data());
    }
}

void gridPaint (benchmark::State& state)
{
    // Declared first so that it is destroyed last, after the fonts, the grid and the image that
    // rely on JUCE being initialised.
    const juce::ScopedJuceInitialiser_GUI juce;
    const ScopedInterfaceFonts fonts;
    GridComponent grid;
    grid.showPlotBackground();
    grid.setYAxis (decibelAxis());
    grid.setBounds (0, 0, 600, 300);
    juce::Image image (juce::Image::ARGB, 600, 300, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        grid.paintEntireComponent (g, true);
    }
}

void knobPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const ScopedInterfaceFonts fonts;
    RotaryKnobContainer knob ("Crossfeed");
    knob.knobSize = 70;
    knob.titleHeight = 25;
    knob.setBounds (0, 0, 70, 100);
    // The synchronous notification runs the slider's listeners before this returns, so the first
    // timed pass already paints the final value.
    knob.slider.setValue (0.7, juce::sendNotificationSync);
    juce::Image image (juce::Image::ARGB, 70, 100, true);
    for (auto _ : state)
    {
        knob.slider.repaint(); // drop the knob's cached image so every pass draws it
        juce::Graphics g (image);
        knob.paintEntireComponent (g, true);
    }
}
} // namespace

BENCHMARK (frequencyToXSingle)->Unit (benchmark::kNanosecond);
BENCHMARK (frequencyToXCurve)->Arg (-100)->Arg (0)->Arg (50)->Arg (100)->Unit (benchmark::kMicrosecond);
BENCHMARK (gridPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (knobPaint)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();

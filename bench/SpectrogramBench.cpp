// Spectrogram cost: analysis of one host tick's worth of pairs (3072, 16 ms at 192 kHz) at both
// transform sizes, and one paint of the view at the editor's sizes, at 1x and 2x display scale, with the
// allocations per paint and the share of the 8 ms frame budget. Between two paints one timer tick's worth
// of samples arrives (55 ms at 48 kHz, 3 to 4 new rows), as while audio runs, so every timed paint draws
// its slices anew; "still" paints see no new rows. paintChanged paints as the view's frames reach the window: the
// picture brought up to date first and only the area it reports changed repainted.
#include "AllocationCounter.h"
#include "BenchmarkReporting.h"
#include "ForcedInstructionSet.h"
#include "ui/pixels/CoverTint.h"
#include "ui/pixels/InstructionSet.h"
#include "ui/views/SpectrogramComponent.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <string>

namespace
{
void feedTones (SpectrogramComponent& view, int count, int& phase)
{
    for (int i = 0; i < count; ++i, ++phase)
    {
        const auto l = (float) (0.4 * std::sin (0.031 * phase) + 0.2 * std::sin (0.77 * phase));
        view.pushSample (l, 0.7f * l);
    }
}

void analysis (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    SpectrogramComponent view;
    view.sampleRate = 192000.0;
    view.setFftOrder ((int) state.range (0), 2);
    int phase = 0;
    feedTones (view, 20000, phase);
    for (auto _ : state)
        feedTones (view, 3072, phase);
    state.SetLabel ("3072 pairs, N = " + std::to_string (1 << state.range (0)));
}

// The timed paint, in a function of its own so that an instruction count can be limited to it
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*paintTimed*'); returns its allocations.
[[gnu::noinline]] long long paintTimed (SpectrogramComponent& view, juce::Image& image, int scale, bool changedOnly)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    const testsupport::ScopedAllocationCounter counter;
    if (changedOnly)
        g.reduceClipRegion (view.updatePicture ((float) scale));
    view.paint (g);
    return counter.getCount();
}

void paintCase (benchmark::State& state, bool changedOnly)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto width = (int) state.range (0), height = (int) state.range (1);
    const bool large = state.range (2) != 0;
    const bool still = state.range (3) != 0;
    const auto scale = (int) state.range (4);

    SpectrogramComponent view;
    view.setSize (width, height);
    view.sampleRate = 48000.0;
    if (large)
    {
        view.setHistoryRows (540);
        view.setSliceCount (360);
        view.setProjection3D (true);
    }
    int phase = 0;
    feedTones (view, 768 * (large ? 560 : 380), phase);

    juce::Image image (juce::Image::ARGB, width * scale, height * scale, true);
    const auto transform = juce::AffineTransform::scale ((float) scale);
    {
        juce::Graphics g (image);
        g.addTransform (transform);
        view.paint (g); // first paint: fonts and glyphs are cached here
    }
    long long allocations = 0;
    for (auto _ : state)
    {
        if (! still)
        {
            state.PauseTiming();
            feedTones (view, 2640, phase);
            state.ResumeTiming();
        }
        allocations += paintTimed (view, image, scale, changedOnly);
    }
    if (testsupport::ScopedAllocationCounter::isAvailable())
        state.counters["allocs_per_paint"] = (double) allocations / (double) state.iterations();
    state.counters["slices_drawn"] = view.getLastPaintedSliceCount();
    testsupport::reportShareOfBudget (state, 0.008, "share_of_budget");
    state.SetLabel (std::string (large ? "540 rows, 360 slices, 3D" : "defaults") + (still ? ", still" : "") +
                    (scale != 1 ? ", 2x" : "") + (changedOnly ? ", changed area" : ""));
}

void paint (benchmark::State& state) { paintCase (state, false); }
void paintChanged (benchmark::State& state) { paintCase (state, true); }

// The slices' gradient through their cover onto the frame at 2x (1800 x 1120, 360 thin translucent slices drawn
// back to front, most of the area in runs under one), forced onto one instruction set (the argument: scalar,
// SSE2): what the wider one gains.
void sliceTint (benchmark::State& state)
{
    const auto set = instructionSetOrSkip (state);
    if (! set)
        return;
    const pixels::ScopedInstructionSet forced (*set);
    juce::Image background (juce::Image::ARGB, 1800, 1120, true), frame (juce::Image::ARGB, 1800, 1120, true);
    juce::Image cover (juce::Image::SingleChannel, 1800, 1120, true);
    background.clear (background.getBounds(), juce::Colour (0xff101820));
    {
        juce::Graphics g (cover);
        juce::Random random (6);
        for (int i = 0; i < 360; ++i)
        {
            juce::Path slice;
            const auto x0 = 100.0f + 1.2f * (float) i, y0 = 1000.0f - 2.0f * (float) i;
            slice.startNewSubPath (x0, y0);
            for (int k = 1; k <= 200; ++k)
                slice.lineTo (x0 + 5.5f * (float) k,
                              y0 - 60.0f * random.nextFloat() - 30.0f * std::sin (0.05f * (float) k));
            g.setColour (juce::Colours::white.withAlpha (0.15f + 0.85f * (float) i / 360.0f));
            g.strokePath (slice, juce::PathStrokeType (1.5f));
        }
    }
    const pixels::GradientTable colours (
        { juce::Colour (0xff2040ff), 100.0f, 100.0f, juce::Colour (0xffff4020), 1700.0f, 1020.0f, false });
    for (auto _ : state)
    {
        pixels::tintThroughCover (background, cover, colours, frame, frame.getBounds());
        benchmark::DoNotOptimize (frame.getPixelAt (900, 560));
    }
}
} // namespace

BENCHMARK (analysis)->Arg (10)->Arg (11)->Unit (benchmark::kMicrosecond);
BENCHMARK (paint)
    ->Args ({ 900, 560, 1, 0, 1 })
    ->Args ({ 340, 250, 0, 0, 1 })
    ->Args ({ 900, 560, 0, 0, 1 })
    ->Args ({ 900, 560, 1, 1, 1 })
    ->Args ({ 340, 250, 0, 1, 1 })
    ->Args ({ 900, 560, 1, 0, 2 })
    ->Args ({ 340, 250, 0, 0, 2 })
    ->Args ({ 900, 560, 0, 0, 2 })
    ->Args ({ 900, 560, 1, 1, 2 })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (paintChanged)
    ->Args ({ 900, 560, 1, 0, 1 })
    ->Args ({ 900, 560, 0, 0, 1 })
    ->Args ({ 900, 560, 1, 0, 2 })
    ->Args ({ 900, 560, 0, 0, 2 })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (sliceTint)
    ->ArgName ("set")
    ->Arg ((int) pixels::InstructionSet::scalar)
    ->Arg ((int) pixels::InstructionSet::sse2)
    ->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();

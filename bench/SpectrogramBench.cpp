// Spectrogram cost: analysis of one host tick's worth of pairs (3072, 16 ms at 192 kHz) at both
// transform sizes, and one paint of the view at the editor's sizes, at 1x and 2x display scale, with the
// allocations per paint and the share of the 8 ms frame budget. Between two paints one timer tick's worth
// of samples arrives (55 ms at 48 kHz, 3 to 4 new rows), as while audio runs, so every timed paint draws
// its slices anew; "still" paints see no new rows. paintChanged paints as the view's frames reach the window: the
// picture brought up to date first and only the area it reports changed repainted.
#include "AllocationCounter.h"
#include "BenchmarkReporting.h"
#include "TintBranch.h"
#include "ui/pixels/CoverTint.h"
#include "ui/pixels/CoverageLines.h"
#include "ui/views/SpectrogramComponent.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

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
    {
        view.drawFrame ((float) scale);
        juce::RectangleList<int> repainted;
        for (const auto& area : view.getChangedAreas().getRepainted())
            repainted.add (area);
        g.reduceClipRegion (repainted);
    }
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

// The slice kernels against what the framework would draw in their place, on the real case: the 540-row, 360-slice
// view in perspective at 900 x 560 with new rows, at 1x and 2x. sliceCover strokes the slices' lines into their cover,
// the kernel's way or as paths; sliceTint lays the slices' gradient through the cover over the static layer into the
// frame where the slices lie, the kernel's way (on its plain loops or its SSE2 branch) or as the static layer drawn and
// the gradient filled through the cover as an alpha image.
struct SliceCase
{
    explicit SliceCase (int scaleToUse) : scale (scaleToUse)
    {
        view.setSize (900, 560);
        view.sampleRate = 48000.0;
        view.setHistoryRows (540);
        view.setSliceCount (360);
        view.setProjection3D (true);
        int phase = 0;
        feedTones (view, 768 * 560, phase);
        juce::Image image (juce::Image::ARGB, 900 * scale, 560 * scale, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        view.paint (g);
        parts = view.getFrameParts();
        view.forEachSliceLine (
            [this] (const float* xs, const float* ys, size_t count, float width, float opacity) {
                lines.push_back ({ { xs, xs + count }, { ys, ys + count }, width, opacity });
            });
    }

    struct Line
    {
        std::vector<float> xs, ys;
        float width, opacity;
    };

    const juce::ScopedJuceInitialiser_GUI juce;
    const int scale;
    SpectrogramComponent view;
    SpectrogramComponent::FrameParts parts;
    std::vector<Line> lines;
};

// One timed drawing, out of line for an instruction count (--toggle-collect='*timedSliceDrawing*').
template <typename Draw, typename Parts>
[[gnu::noinline]] void timedSliceDrawing (Draw& draw, const Parts& parts, juce::Image& target)
{
    draw (parts, target);
}

template <typename Draw>
void coverSlices (benchmark::State& state, Draw&& draw)
{
    const SliceCase slices ((int) state.range (0));
    juce::Image cover (juce::Image::SingleChannel, slices.parts.sliceCover.getWidth(),
                       slices.parts.sliceCover.getHeight(), true);
    for (auto _ : state)
    {
        state.PauseTiming();
        cover.clear (slices.parts.sliceClip);
        state.ResumeTiming();
        timedSliceDrawing (draw, slices, cover);
        benchmark::DoNotOptimize (cover.getPixelAt (450, 280));
    }
    state.counters["slices"] = (double) slices.lines.size();
}

void sliceCover (benchmark::State& state)
{
    pixels::CoverageLines kernel;
    coverSlices (state,
                 [&kernel] (const SliceCase& slices, juce::Image& cover)
                 {
                     for (const auto& line : slices.lines)
                         kernel.addPolyline (cover, line.xs.data(), line.ys.data(), line.xs.size(), line.width,
                                             line.opacity, slices.parts.sliceClip);
                 });
}

void sliceCoverFramework (benchmark::State& state)
{
    coverSlices (state,
                 [] (const SliceCase& slices, juce::Image& cover)
                 {
                     juce::Graphics g (cover);
                     g.reduceClipRegion (slices.parts.sliceClip);
                     juce::Path path;
                     for (const auto& line : slices.lines)
                     {
                         path.clear();
                         path.startNewSubPath (line.xs[0], line.ys[0]);
                         for (size_t k = 1; k < line.xs.size(); ++k)
                             path.lineTo (line.xs[k], line.ys[k]);
                         g.setColour (juce::Colours::white.withAlpha (line.opacity));
                         g.strokePath (path, juce::PathStrokeType (line.width, juce::PathStrokeType::mitered,
                                                                   juce::PathStrokeType::butt));
                     }
                 });
}

template <typename Tint>
void tintSlices (benchmark::State& state, int scale, Tint&& tint)
{
    const SliceCase slices (scale);
    juce::Image frame (juce::Image::ARGB, slices.parts.staticLayer.getWidth(), slices.parts.staticLayer.getHeight(),
                       true);
    for (auto _ : state)
    {
        timedSliceDrawing (tint, slices.parts, frame);
        benchmark::DoNotOptimize (frame.getPixelAt (450, 280));
    }
}

void sliceTint (benchmark::State& state)
{
    const ForcedTintBranch branch (state);
    if (state.error_occurred())
        return;
    std::optional<pixels::GradientTable> colours;
    tintSlices (state, (int) state.range (1),
                [&colours] (const SpectrogramComponent::FrameParts& parts, juce::Image& frame)
                {
                    if (! colours)
                        colours.emplace (parts.sliceGradient);
                    pixels::tintThroughCover (parts.staticLayer, parts.sliceCover, *colours, frame, parts.sliceClip);
                });
}

void sliceTintFramework (benchmark::State& state)
{
    tintSlices (state, (int) state.range (0),
                [] (const SpectrogramComponent::FrameParts& parts, juce::Image& frame)
                {
                    frame.clear (parts.sliceClip);
                    juce::Graphics g (frame);
                    g.reduceClipRegion (parts.sliceClip);
                    g.drawImageAt (parts.staticLayer, 0, 0);
                    g.setGradientFill (parts.sliceGradient);
                    g.drawImageAt (parts.sliceCover, 0, 0, true);
                });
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
BENCHMARK (sliceCover)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (sliceCoverFramework)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (sliceTint)
    ->ArgNames ({ "sse2", "scale" })
    ->ArgsProduct ({ { 0, 1 }, { 1, 2 } })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (sliceTintFramework)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();

// Spectrum and waveform views: analysis cost of one second of live input (so the time per iteration is
// the share of one core), paints at 1200 x 600 with warm layers, after a resize and after new levels (the whole view,
// and the changed area only as the window's refresh repaints it), the waveform's with and without a new point and
// right after one, at 1x and 2x display scale with their share of the frame budget (10 ms spectrum, 2 ms waveform),
// each waveform case also over its card on the graphs page (bound to the card's backdrop, and unbound over the card's
// image as the window drew it before), and the waveform's ring reading against the frame rate of 192 kHz.
#include "BenchmarkReporting.h"
#include "CardBackdrop.h"
#include "ui/views/FFTComponent.h"
#include "ui/views/ViewBackdrop.h"
#include "ui/views/WaveformComponent.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <string>

namespace
{
void feed (FFTComponent& view, int count, int& phase)
{
    for (int i = 0; i < count; ++i, ++phase)
    {
        const auto l = (float) (0.4 * std::sin (0.031 * phase) + 0.2 * std::sin (0.77 * phase));
        view.pushSample (l, 0.7f * l);
    }
}

// One second of input at the rate: seconds per iteration = share of one core.
void spectrumAnalysis (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    FFTComponent view;
    const auto rate = (int) state.range (0);
    view.setSampleRate (rate);
    view.setFftSettings ((int) state.range (1), 2);
    int phase = 0;
    feed (view, 40000, phase);
    for (auto _ : state)
        feed (view, rate, phase);
    state.SetLabel ("1 s at " + std::to_string (rate) + " Hz, N = " + std::to_string (1 << state.range (1)) +
                    " (time = share of a core)");
}

// One paint of the timed loop, on its own so that an instruction count can take these alone.
[[gnu::noinline]] void paintSpectrum (FFTComponent& view, juce::Image& image, int scale, bool changedOnly)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    if (changedOnly)
        g.reduceClipRegion (view.updateFrame ((float) scale));
    view.paint (g);
}

void spectrumPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const bool resize = state.range (0) == 1, newLevels = state.range (0) >= 2;
    // As the window's refresh repaints after new levels: the view's area that changed only.
    const bool changedOnly = state.range (0) == 3;
    const auto scale = (int) state.range (1);
    const auto transform = juce::AffineTransform::scale ((float) scale);
    FFTComponent view;
    view.setSize (1200, 600);
    for (int c = 0; c < FFTComponent::numChannels; ++c)
        view.getChannelButton (c).setToggleState (true, juce::dontSendNotification);
    view.setSampleRate (48000);
    int phase = 0;
    feed (view, 48000, phase);
    juce::Image image (juce::Image::ARGB, 1201 * scale, 601 * scale, true);
    {
        juce::Graphics g (image);
        g.addTransform (transform);
        view.paint (g);
    }
    int flip = 0;
    for (auto _ : state)
    {
        if (resize)
        {
            state.PauseTiming();
            view.setSize (1200 + (flip ^= 1), 600);
            state.ResumeTiming();
        }
        if (newLevels)
        {
            state.PauseTiming();
            feed (view, view.getHopSize(), phase);
            state.ResumeTiming();
        }
        paintSpectrum (view, image, scale, changedOnly);
    }
    testsupport::reportShareOfBudget (state, 0.010, "share_of_budget");
    state.SetLabel (std::string (resize      ? "five channels, after a resize"
                                 : newLevels ? "five channels, warm layers, new levels every paint"
                                             : "five channels, warm layers") +
                    (changedOnly ? ", the changed area repainted" : "") + (scale != 1 ? ", 2x" : ""));
}

struct Host : juce::Component
{
};

void waveformRead (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto ring = std::make_unique<WaveformRing>();
    Host parent;
    WaveformComponent view;
    parent.addAndMakeVisible (view);
    view.setRing (ring.get());
    view.setReaderMode (2);
    std::int64_t frames = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < 8192; ++i)
            ring->push ({ 0.3f, 0.2f, 0.25f, 0.2f, 0.9f, 1.0f, 0 });
        state.ResumeTiming();
        view.readWaveformRing();
        frames += 8192;
    }
    state.counters["frames_per_s"] = benchmark::Counter ((double) frames, benchmark::Counter::kIsRate);
    state.counters["x_192k"] = benchmark::Counter ((double) frames / 192000.0, benchmark::Counter::kIsRate);
}

// The timed paint, in a function of its own so that an instruction count can be limited to it
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*paintTimed*').
// Repainting only what changed, it first brings the picture up to the data and repaints where it changed, as
// the view's timer does after a new point.
// With a card under it, the card's image is drawn under the clip first, as the window paints an opaque card under a
// translucent view.
[[gnu::noinline]] void paintTimed (WaveformComponent& view, juce::Image& image, int scale, bool changedOnly,
                                   const CardBackdrop* cardUnder)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    if (changedOnly)
        g.reduceClipRegion (view.composeChanges());
    if (cardUnder != nullptr)
        cardUnder->paintUnder (g, view);
    view.paint (g);
}

void waveformPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    Host parent;
    WaveformComponent view;
    parent.addAndMakeVisible (view);
    view.setBounds (0, 0, 1200, 600);
    // Over its card on the graphs page: bound to the card's image (the window paints nothing under the opaque view),
    // or unbound, the card's image drawn under the translucent view.
    const bool overBackdrop = state.range (2) == 1, overCard = state.range (2) == 2;
    // The view in a card's frame below its header, as on a graphs page tile.
    const CardBackdrop card (1216, 646, { 8, 8 + 30 + 8 }, (int) state.range (0));
    if (overBackdrop)
        view.setViewBackdrop (&card);
    view.inputButton.setToggleState (true, juce::dontSendNotification);
    view.setVisibleSeconds (60.0);
    const int points = juce::roundToInt (60.0 * view.getPointsPerSecond()) + 10;
    for (int i = 0; i < points; ++i)
    {
        const float v = -12.0f + 8.0f * std::sin ((float) i * 0.05f);
        view.appendHistoryPoint (v + 1.0f, v, std::min (0.0f, v + 4.0f));
    }
    view.updatePeakMarkers();
    const auto scale = (int) state.range (0);
    const bool newPoints = state.range (1) == 1 || state.range (1) == 3, afterNewPoint = state.range (1) == 2;
    // As the view's timer repaints after a new point: where the picture changed only.
    const bool plotOnly = state.range (1) == 3;
    juce::Image image (juce::Image::ARGB, 1200 * scale, 600 * scale, true);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        view.paint (g); // first paint: fonts and glyphs are cached here
    }
    if (plotOnly)
        view.composeChanges(); // the first look after the first paint, which takes in all of it
    int next = points;
    for (auto _ : state)
    {
        if (newPoints)
        {
            state.PauseTiming();
            const float v = -12.0f + 8.0f * std::sin ((float) next++ * 0.05f);
            view.appendHistoryPoint (v + 1.0f, v, std::min (0.0f, v + 4.0f));
            state.ResumeTiming();
        }
        if (afterNewPoint)
        {
            // The paint that shows a new point goes untimed: the one after it, of the same data, is timed.
            state.PauseTiming();
            const float v = -12.0f + 8.0f * std::sin ((float) next++ * 0.05f);
            view.appendHistoryPoint (v + 1.0f, v, std::min (0.0f, v + 4.0f));
            {
                juce::Graphics first (image);
                first.addTransform (juce::AffineTransform::scale ((float) scale));
                view.paint (first);
            }
            state.ResumeTiming();
        }
        paintTimed (view, image, scale, plotOnly, overCard ? &card : nullptr);
    }
    testsupport::reportShareOfBudget (state, 0.002, "share_of_budget");
    state.SetLabel (std::string ("1200 x 600, 60 s span") + (newPoints ? ", a new point every paint" : "") +
                    (plotOnly ? ", where it changed repainted" : "") +
                    (afterNewPoint ? ", the paint after a new point's" : "") +
                    (overBackdrop ? ", over its card's backdrop" : "") + (overCard ? ", over its card unbound" : "") +
                    (scale != 1 ? ", 2x" : ""));
}
} // namespace

BENCHMARK (spectrumAnalysis)->Args ({ 192000, 14 })->Args ({ 48000, 11 })->Unit (benchmark::kMillisecond);
BENCHMARK (spectrumPaint)
    ->Args ({ 0, 1 })
    ->Args ({ 1, 1 })
    ->Args ({ 2, 1 })
    ->Args ({ 0, 2 })
    ->Args ({ 1, 2 })
    ->Args ({ 2, 2 })
    ->Args ({ 3, 1 })
    ->Args ({ 3, 2 })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (waveformRead)->Unit (benchmark::kMicrosecond);
BENCHMARK (waveformPaint)->ArgsProduct ({ { 1, 2 }, { 0, 1, 2, 3 }, { 0, 1, 2 } })->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();

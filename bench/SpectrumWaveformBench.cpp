// Spectrum and waveform views: analysis cost of one second of live input (so the time per iteration is
// the share of one core), paints at 1200 x 600 with warm layers, after a resize and after new levels (the whole view,
// and the changed area only as the window's refresh repaints it), the waveform's with and without a new point and
// right after one, at 1x and 2x display scale with their share of the frame budget (10 ms spectrum, 2 ms waveform),
// each waveform case also over its card on the graphs page (bound to the card's backdrop, and unbound over the card's
// image as the window drew it before), the waveform's ring reading against the frame rate of 192 kHz, and each pixel
// kernel the views draw with against the framework's call it stands for, on the views' own pictures.
#include "BenchmarkReporting.h"
#include "CardBackdrop.h"
#include "RepaintedAreas.h"
#include "ui/pixels/ColumnAreas.h"
#include "ui/pixels/LayOver.h"
#include "ui/views/FFTComponent.h"
#include "ui/views/ViewBackdrop.h"
#include "ui/views/WaveformComponent.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cmath>
#include <functional>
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

/** The spectrum at 1200 x 600 with its five channels on, after a second of input at 48 kHz. */
void showFiveChannels (FFTComponent& view, int& phase)
{
    view.setSize (1200, 600);
    for (int c = 0; c < FFTComponent::numChannels; ++c)
        view.getChannelButton (c).setToggleState (true, juce::dontSendNotification);
    view.setSampleRate (48000);
    feed (view, 48000, phase);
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
    {
        view.updateFrame ((float) scale);
        g.reduceClipRegion (testsupport::repaintedAreas (view.getChangedAreas().getRepainted()));
    }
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
    int phase = 0;
    showFiveChannels (view, phase);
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
    {
        view.repaintChanges();
        g.reduceClipRegion (testsupport::repaintedAreas (view.getChangedAreas().getRepainted()));
    }
    if (cardUnder != nullptr)
        cardUnder->paintUnder (g, view);
    view.paint (g);
}

/** The input trace shown over a 60 s span, from points of a slow swing (and the other two histories beside it);
    returns how many. */
int fillHistory (WaveformComponent& view)
{
    view.inputButton.setToggleState (true, juce::dontSendNotification);
    view.setVisibleSeconds (60.0);
    const int points = juce::roundToInt (60.0 * view.getPointsPerSecond()) + 10;
    for (int i = 0; i < points; ++i)
    {
        const float v = -12.0f + 8.0f * std::sin ((float) i * 0.05f);
        view.appendHistoryPoint (v + 1.0f, v, std::min (0.0f, v + 4.0f));
    }
    view.updatePeakMarkers();
    return points;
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
    const int points = fillHistory (view);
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
        view.repaintChanges(); // what the first paint found, repainted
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

// The pixel kernels against the framework: each iteration draws a view's case both ways from the same start, timed
// apart; the time shown is the kernel's and framework_over_kernel the framework's time over it. The two draws are
// functions of their own, so that an instruction count can take each alone
// (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*drawByKernel*', or '*drawByFramework*').
struct KernelCase
{
    std::string name;
    juce::Image start;
    std::function<void (juce::Image&)> kernel, framework;
};

[[gnu::noinline]] void drawByKernel (const KernelCase& c, juce::Image& target) { c.kernel (target); }
[[gnu::noinline]] void drawByFramework (const KernelCase& c, juce::Image& target) { c.framework (target); }

/** The spectrum at 1200 x 600 with its five channels on, painted at the scale: its layers, curves and plot. */
struct PaintedSpectrum
{
    explicit PaintedSpectrum (int scale)
    {
        int phase = 0;
        showFiveChannels (view, phase);
        juce::Image image (juce::Image::ARGB, 1200 * scale, 600 * scale, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        view.paint (g);
        const auto m = view.computeLayoutMetrics();
        plot =
            (juce::Rectangle<float> ((float) m.plotLeft, (float) m.plotTop, (float) (1200 - m.plotLeft - m.plotRight),
                                     (float) (600 - m.plotTop - m.plotBottom)) *
             (float) scale)
                .getSmallestIntegerContainer();
    }

    const juce::Image& background() const { return view.getBackgroundLayer(); }
    std::vector<const CurveFrame::Curve*> areas() const
    {
        std::vector<const CurveFrame::Curve*> withAreas;
        for (const auto& curve : view.getCurves())
            if (curve.numPoints >= 2 && curve.area != nullptr)
                withAreas.push_back (&curve);
        return withAreas;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    FFTComponent view;
    juce::Rectangle<int> plot; // in the picture's pixels
};

/** The background under an area drawn over cleared pixels, through the framework. */
void drawBackgroundThere (juce::Image& target, const juce::Image& background, juce::Rectangle<int> area)
{
    target.clear (area);
    juce::Graphics (target).drawImageAt (background.getClippedImage (area), area.getX(), area.getY());
}

/** The spectrum's plot drawn again from its background: copied, or drawn over cleared pixels. */
KernelCase spectrumCopy (const PaintedSpectrum& spectrum)
{
    const auto& background = spectrum.background();
    const auto plot = spectrum.plot;
    return { "the spectrum's plot from its background", spectrum.view.getPicture(),
             [&background, plot] (juce::Image& target) { pixels::copyPixels (target, background, plot); },
             [&background, plot] (juce::Image& target) { drawBackgroundThere (target, background, plot); } };
}

/** The spectrum's five areas over its plot: blended down whole columns, or filled as paths. */
KernelCase spectrumAreas (const PaintedSpectrum& spectrum)
{
    struct Area
    {
        const CurveFrame::Curve* curve;
        std::vector<juce::PixelARGB> rows;
    };
    auto areas = std::make_shared<std::vector<Area>>();
    for (const auto* curve : spectrum.areas())
        areas->push_back ({ curve, pixels::rowColours (*curve->area, spectrum.background().getHeight()) });
    const auto plot = spectrum.plot;
    return { "the spectrum's five areas over its plot", spectrum.background(),
             [areas, plot] (juce::Image& target)
             {
                 std::vector<float> tops;
                 for (const auto& [curve, rows] : *areas)
                 {
                     const auto first = CurveFrame::areaTops (*curve, tops);
                     pixels::fillColumnArea (target, plot,
                                             { first, (int) tops.size(), tops.data(), nullptr, curve->points[0].x,
                                               curve->points[curve->numPoints - 1].x },
                                             curve->baseY, rows);
                 }
             },
             [areas, plot] (juce::Image& target)
             {
                 juce::Graphics g (target);
                 g.reduceClipRegion (plot);
                 for (const auto& area : *areas)
                 {
                     const auto& curve = *area.curve;
                     juce::Path path;
                     path.startNewSubPath (curve.points[0].x, curve.baseY);
                     for (int i = 0; i < curve.numPoints; ++i)
                         path.lineTo (curve.points[i]);
                     path.lineTo (curve.points[curve.numPoints - 1].x, curve.baseY);
                     path.closeSubPath();
                     g.setGradientFill (*curve.area);
                     g.fillPath (path);
                 }
             } };
}

/** The spectrum's side shades, one colour down each column of its plot: blended a column colour at a time, or drawn
    from its overlay. */
KernelCase spectrumShades (const PaintedSpectrum& spectrum)
{
    const auto& overlay = spectrum.view.getOverlayLayer();
    const auto at = spectrum.view.getOverlayPosition();
    const auto plot = spectrum.plot, band = plot.reduced (8, 16);
    const int shade = plot.getWidth() / 10;
    struct Shade
    {
        juce::Rectangle<int> area;
        std::vector<juce::PixelARGB> colours;
    };
    auto shades = std::make_shared<std::vector<Shade>>();
    for (const auto& area : { band.withWidth (shade - 8), band.withLeft (band.getRight() - shade + 8) })
    {
        auto& next = shades->emplace_back();
        next.area = area;
        for (int x = area.getX(); x < area.getRight(); ++x)
            next.colours.push_back (overlay.getPixelAt (x - at.x, area.getCentreY() - at.y).getPixelARGB());
    }
    return { "the spectrum's side shades over its plot", spectrum.view.getPicture(),
             [shades] (juce::Image& target)
             {
                 for (const auto& shade : *shades)
                     pixels::blendColumnColours (target, shade.area, shade.colours.data());
             },
             [shades, &overlay, at] (juce::Image& target)
             {
                 juce::Graphics g (target);
                 for (const auto& shade : *shades)
                     g.drawImageAt (overlay.getClippedImage (shade.area - at), shade.area.getX(), shade.area.getY());
             } };
}

/** The waveform at 1200 x 600 with its input trace over a 60 s span, painted at the scale: its layers, picture and
    plot, and what its card's backdrop holds under it. */
struct PaintedWaveform
{
    explicit PaintedWaveform (int scale) : card (1216, 646, { 8, 8 + 30 + 8 }, scale)
    {
        parent.addAndMakeVisible (view);
        view.setBounds (0, 0, 1200, 600);
        fillHistory (view);
        juce::Image image (juce::Image::ARGB, 1200 * scale, 600 * scale, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        view.paint (g);
        plot = { 65 * scale, 40 * scale, view.getTraceRing().getWidth(), view.getTraceRing().getHeight() };
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    Host parent;
    WaveformComponent view;
    CardBackdrop card;
    juce::Rectangle<int> plot; // in the picture's pixels
};

/** The input trace's area in the waveform's ring of columns, all of them (as a new span draws them) or the few a new
    point draws again: blended down whole columns (from where the trace meets each column's middle and leaves it), or
    filled as a path through the trace's vertices. Each way takes its shape from the vertices on every draw, as the
    view would; the area's row colours are kept, as the view keeps them. */
KernelCase waveformArea (const PaintedWaveform& waveform, bool newColumnsOnly)
{
    const auto& view = waveform.view;
    const auto& ring = view.getTraceRing();
    const auto scale = (float) waveform.plot.getX() / 65.0f;
    // The trace's vertices in the ring's pixels: each column's lowest and highest points at its middle; for the new
    // columns, those whose lines and joins reach them.
    const auto window = view.copyVisibleWindow (0);
    const auto columnsPerPoint = (double) ring.getWidth() / (double) window.size();
    const int reach = (int) std::ceil (2.0f * scale) + 1;
    const auto columns = newColumnsOnly ? ring.getBounds().withLeft (ring.getWidth() - reach - 2) : ring.getBounds();
    auto vertices = std::make_shared<std::vector<juce::Point<float>>>();
    for (const auto& p : WaveformComponent::columnExtremes (window, 0, columnsPerPoint))
        if (p.column >= columns.getX() - reach - 3)
            vertices->push_back (
                { (float) p.column + 0.5f, view.dbToY (p.value) * scale - (float) waveform.plot.getY() });
    const auto base = (float) ring.getHeight();
    const juce::ColourGradient fill (juce::Colour (0xb2a050ff), 0.0f, 0.0f, juce::Colour (0x035d2ea9), 0.0f, base,
                                     false);
    auto rows = std::make_shared<std::vector<juce::PixelARGB>> (pixels::rowColours (fill, ring.getHeight()));
    return { newColumnsOnly ? "the waveform's input area over the columns a new point draws"
                            : "the waveform's input area over its ring",
             juce::Image (juce::Image::ARGB, ring.getWidth(), ring.getHeight(), true),
             [=] (juce::Image& target)
             {
                 std::vector<float> arrive, leave;
                 const int first = WaveformComponent::areaColumns (*vertices, arrive, leave);
                 pixels::fillColumnArea (target, columns,
                                         { first, (int) arrive.size(), arrive.data(), leave.data(), vertices->front().x,
                                           vertices->back().x },
                                         base, *rows);
             },
             [=] (juce::Image& target)
             {
                 juce::Path area;
                 area.startNewSubPath (vertices->front().x, base);
                 for (const auto& p : *vertices)
                     area.lineTo (p);
                 area.lineTo (vertices->back().x, base);
                 area.closeSubPath();
                 juce::Graphics g (target);
                 g.reduceClipRegion (columns);
                 g.setGradientFill (fill);
                 g.fillPath (area);
             } };
}

/** The waveform's ring laid over its static layer between the plot's sides: blended in one pass, or the static layer
    drawn and the ring drawn over it. */
KernelCase waveformLayOver (const PaintedWaveform& waveform)
{
    const auto& view = waveform.view;
    const auto& staticLayer = view.getStaticLayer();
    const auto& ring = view.getTraceRing();
    const auto plot = waveform.plot;
    const auto area = plot.reduced (plot.getX() / 2, 0);
    return { "the waveform's ring laid over its static layer", view.getPicture(),
             [&staticLayer, &ring, plot, area] (juce::Image& target)
             { pixels::layOver (target, staticLayer, area, ring, area.getPosition() - plot.getPosition()); },
             [&staticLayer, &ring, plot, area] (juce::Image& target)
             {
                 drawBackgroundThere (target, staticLayer, area);
                 juce::Graphics (target).drawImageAt (ring.getClippedImage (area - plot.getPosition()), area.getX(),
                                                      area.getY());
             } };
}

/** The waveform's picture laid over its card's image under it, as one opaque image: blended in one pass, or the
    card's image drawn and the picture over it. */
KernelCase waveformOverBackdrop (const PaintedWaveform& waveform)
{
    const auto& picture = waveform.view.getPicture();
    const auto under = waveform.card.imageUnder (waveform.view, waveform.card.scale).image;
    const auto underArgb = under.convertedToFormat (juce::Image::ARGB);
    return { "the waveform's picture over its card's image",
             juce::Image (juce::Image::RGB, picture.getWidth(), picture.getHeight(), true),
             [&picture, underArgb] (juce::Image& target)
             { pixels::layOverOpaque (target, underArgb, picture, { picture.getBounds() }); },
             [&picture, under] (juce::Image& target)
             {
                 juce::Graphics g (target);
                 g.drawImageAt (under, 0, 0);
                 g.drawImageAt (picture, 0, 0);
             } };
}

void runKernelCase (benchmark::State& state, const KernelCase& c)
{
    using Clock = std::chrono::steady_clock;
    auto target = c.start.createCopy();
    double kernelSeconds = 0.0, frameworkSeconds = 0.0;
    for (auto _ : state)
    {
        pixels::copyPixels (target, c.start, target.getBounds());
        const auto kernelStart = Clock::now();
        drawByKernel (c, target);
        const auto kernelEnd = Clock::now();
        pixels::copyPixels (target, c.start, target.getBounds());
        const auto frameworkStart = Clock::now();
        drawByFramework (c, target);
        const auto frameworkEnd = Clock::now();
        const auto seconds = std::chrono::duration<double> (kernelEnd - kernelStart).count();
        kernelSeconds += seconds;
        frameworkSeconds += std::chrono::duration<double> (frameworkEnd - frameworkStart).count();
        state.SetIterationTime (seconds);
    }
    if (kernelSeconds > 0.0)
        state.counters["framework_over_kernel"] = frameworkSeconds / kernelSeconds;
    state.SetLabel (c.name + (c.start.getWidth() > 1200 ? ", 2x" : ""));
}

void spectrumKernel (benchmark::State& state)
{
    const PaintedSpectrum spectrum ((int) state.range (1));
    using Make = KernelCase (*) (const PaintedSpectrum&);
    const Make cases[] = { spectrumCopy, spectrumAreas, spectrumShades };
    runKernelCase (state, cases[state.range (0)](spectrum));
}

void waveformKernel (benchmark::State& state)
{
    const PaintedWaveform waveform ((int) state.range (1));
    using Make = KernelCase (*) (const PaintedWaveform&);
    const Make cases[] = { [] (const PaintedWaveform& w) { return waveformArea (w, false); },
                           [] (const PaintedWaveform& w) { return waveformArea (w, true); }, waveformLayOver,
                           waveformOverBackdrop };
    runKernelCase (state, cases[state.range (0)](waveform));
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
BENCHMARK (spectrumKernel)->ArgsProduct ({ { 0, 1, 2 }, { 1, 2 } })->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (waveformKernel)->ArgsProduct ({ { 0, 1, 2, 3 }, { 1, 2 } })->UseManualTime()->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();

// Frame costs of the stereo-field views in steady state (images rendered once before timing): the vectorscope
// paint with a full ring (of the same pairs, and of fresh pairs each frame), the polar sample tick plus paint (flat,
// and in party mode with every point inside 0.8 R and the newest 90 fresh; and both with a frame of fresh pairs
// before each tick), the polar level paint (of the same pairs, and of fresh pairs each frame), the perspective
// point rebuild (with its allocations) and 2048 pushes into both meters; and the polar level's tint on its plain
// loops and its SSE2 branch. The paints run at 1x and 2x display scale (the last argument) and report their share
// of the frame budget.
// Beside them, each pixel kernel the views keep against the framework's drawing of the same frame, both timed in
// the same run: kernel_speedup is how many times faster the kernel's way is.
#include "AllocationCounter.h"
#include "BenchmarkReporting.h"
#include "TintBranch.h"
#include "CardBackdrop.h"
#include "ui/foundation/ColourAlpha.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/pixels/DotSprites.h"
#include "ui/pixels/CoverTint.h"
#include "ui/views/PolarLevelComponent.h"
#include "ui/views/PolarSampleComponent.h"
#include "ui/views/SharedMetering.h"
#include "ui/views/StereoFieldFrame.h"
#include "ui/views/StereoFieldImages.h"
#include "ui/views/VectorscopeComponent.h"
#include "ui/views/ViewBackdrop.h"

#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <juce_gui_basics/juce_gui_basics.h>

namespace stereoviewsbench
{
/** A target of the view's size times the scale, and a context drawing into it at that scale. */
struct ScaledTarget
{
    ScaledTarget (int width, int height, int scale)
        : image (juce::Image::ARGB, width * scale, height * scale, true),
          transform (juce::AffineTransform::scale ((float) scale))
    {
    }

    template <typename Paint>
    void paint (Paint&& paintInto)
    {
        juce::Graphics g (image);
        g.addTransform (transform);
        paintInto (g);
    }

    juce::Image image;
    juce::AffineTransform transform;
};

// A timed paint of the whole view, in a function of its own so that an instruction count can be limited to it
// (valgrind --tool=callgrind --toggle-collect='*paintScopeTimed*').
[[gnu::noinline]] void paintScopeTimed (VectorscopeComponent& scope, ScaledTarget& target)
{
    target.paint ([&] (juce::Graphics& g) { scope.paint (g); });
}

void vectorscopePaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto size = (int) state.range (0);
    VectorscopeComponent scope;
    scope.setSize (size, size);
    scope.setActive (true);
    juce::Random random (1);
    for (int i = 0; i < 4096; ++i)
        scope.pushSample (random.nextFloat() * 2.0f - 1.0f, random.nextFloat() * 2.0f - 1.0f);
    ScaledTarget target (size, size, (int) state.range (1));
    const auto paint = [&] (juce::Graphics& g) { scope.paint (g); };
    target.paint (paint);
    for (auto _ : state)
        paintScopeTimed (scope, target);
    testsupport::reportShareOfBudget (state, 0.004, "share_of_budget");
    scope.setActive (false);
}

/** The frame a window paints after the scope's tick found new pairs: the tick, then the paint through the areas
    it asked to repaint (gathered as the window gathers them). In a function of its own for an instruction count
    (valgrind --tool=callgrind --toggle-collect='*tickAndPaintTimed*'). */
[[gnu::noinline]] void tickAndPaintTimed (VectorscopeComponent& scope, ScaledTarget& target,
                                          const CardBackdrop* unboundCard)
{
    scope.timerCallback();
    juce::RectangleList<int> areas;
    for (const auto& area : scope.getRepaintAreas())
        areas.add (area);
    target.paint (
        [&] (juce::Graphics& g)
        {
            g.reduceClipRegion (areas);
            if (unboundCard != nullptr)
                unboundCard->paintUnder (g, scope);
            scope.paint (g);
        });
}

/** A vectorscope shown and active, fed random pairs over the whole field: 4096 samples at first. */
struct FedScope
{
    explicit FedScope (int size)
    {
        scope.setSize (size, size);
        scope.setVisible (true);
        scope.setActive (true);
        push (4096);
    }

    ~FedScope() { scope.setActive (false); }

    void push (int samples)
    {
        for (int i = 0; i < samples; ++i)
            scope.pushSample (random.nextFloat() * 2.0f - 1.0f, random.nextFloat() * 2.0f - 1.0f);
    }

    VectorscopeComponent scope;
    juce::Random random { 6 };
};

// As vectorscopePaint at its largest size, with 1600 fresh samples (a frame of audio at 48 kHz; every second pair
// is kept) pushed before each tick and paint, outside the timing: the dots move every frame, as they do while the
// signal runs.
void vectorscopeFreshFrame (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    FedScope fed (1200);
    auto& scope = fed.scope;
    ScaledTarget target (1200, 1200, (int) state.range (0));
    const auto paint = [&] (juce::Graphics& g) { scope.paint (g); };
    target.paint (paint);
    for (auto _ : state)
    {
        state.PauseTiming();
        fed.push (1600);
        state.ResumeTiming();
        tickAndPaintTimed (scope, target, nullptr);
    }
    testsupport::reportShareOfBudget (state, 0.004, "share_of_budget");
    state.counters["repaint_areas"] = (double) scope.getRepaintAreas().size();
}

// A timed paint over the card, in a function of its own so that an instruction count can be limited to it
// (valgrind --tool=callgrind --toggle-collect='*paintOverCardTimed*').
[[gnu::noinline]] void paintOverCardTimed (VectorscopeComponent& scope, const CardBackdrop& card, ScaledTarget& target,
                                           bool bound)
{
    target.paint (
        [&] (juce::Graphics& g)
        {
            if (! bound)
                card.paintUnder (g, scope);
            scope.paint (g);
        });
}

/** The vectorscope over its card's backdrop (card 1: bound to the card's image, the window painting nothing under
    the opaque view; card 2: unbound, the card's image drawn under the translucent view as the window does), with
    the same pairs each frame (fresh 0: a paint of the whole view) or 1600 fresh samples pushed outside the timing
    before each tick and paint (through the areas the tick asked to repaint). */
void vectorscopeOverCard (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto size = (int) state.range (0), scale = (int) state.range (1);
    const bool bound = state.range (2) == 1, fresh = state.range (3) == 1;
    FedScope fed (size);
    auto& scope = fed.scope;
    const CardBackdrop card (size + 16, size + 16, { 8, 8 }, scale);
    if (bound)
        scope.setViewBackdrop (&card);
    ScaledTarget target (size, size, scale);
    if (! bound)
        target.paint ([&] (juce::Graphics& g) { card.paintUnder (g, scope); });
    target.paint ([&] (juce::Graphics& g) { scope.paint (g); }); // the first paint: images and frame made
    for (auto _ : state)
    {
        if (fresh)
        {
            state.PauseTiming();
            fed.push (1600);
            state.ResumeTiming();
            tickAndPaintTimed (scope, target, bound ? nullptr : &card);
        }
        else
            paintOverCardTimed (scope, card, target, bound);
    }
    testsupport::reportShareOfBudget (state, 0.004, "share_of_budget");
    if (fresh)
        state.counters["repaint_areas"] = (double) scope.getRepaintAreas().size();
}

/** Milliseconds a call takes. */
template <typename Call>
double millisecondsOf (Call&& call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
}

/** The kernel's way and the framework's way of a frame, timed, each in a function of its own for an instruction
    count (valgrind --tool=callgrind --toggle-collect='*kernelWay*', and '*frameworkWay*'). */
template <typename Call>
[[gnu::noinline]] double kernelWay (Call&& call)
{
    return millisecondsOf (call);
}

template <typename Call>
[[gnu::noinline]] double frameworkWay (Call&& call)
{
    return millisecondsOf (call);
}

/** What the kernel's way timed that is the framework's way's too (valgrind: '*sharedPart*'). */
template <typename Call>
[[gnu::noinline]] double sharedPart (Call&& call)
{
    return millisecondsOf (call);
}

/** A pixel kernel's way and the framework's way of one frame, timed in turn in each iteration: the time per frame
    of each, and how many times faster the kernel's is. */
void reportWays (benchmark::State& state, double kernelMs, double frameworkMs)
{
    const auto frames = std::max (1.0, (double) state.iterations());
    state.counters["kernel_ms"] = kernelMs / frames;
    state.counters["framework_ms"] = frameworkMs / frames;
    state.counters["kernel_speedup"] = kernelMs > 0.0 ? frameworkMs / kernelMs : 0.0;
}

/** The framework's way of a stereo-field view's frame: its backdrop, its layers of dots (laid in images of their
    own) inside the plot's shape and its overlay, drawn one over another through the areas. */
void drawLayers (juce::Graphics& g, juce::Rectangle<int> bounds, const std::vector<juce::Rectangle<int>>& areas,
                 const juce::Image& backdrop, const juce::Image& overlay, const juce::Path& shape,
                 const std::vector<juce::Image>& dots)
{
    for (const auto& area : areas)
    {
        const juce::Graphics::ScopedSaveState inArea (g);
        g.reduceClipRegion (area);
        StereoFieldImages::drawUnderClip (g, backdrop, bounds);
        {
            const juce::Graphics::ScopedSaveState inShape (g);
            g.reduceClipRegion (shape);
            for (const auto& image : dots)
                StereoFieldImages::drawUnderClip (g, image, bounds);
        }
        StereoFieldImages::drawUnderClip (g, overlay, bounds);
    }
}

/** The vectorscope's diamond, as the view draws it. */
juce::Path diamondOf (const VectorscopeComponent& scope)
{
    const auto w = (float) scope.getWidth(), h = (float) scope.getHeight();
    const auto r = std::max (std::min (w, h) * 0.5f - 1.0f, 0.0f);
    juce::Path d;
    d.addQuadrilateral (w * 0.5f, h * 0.5f - r, w * 0.5f + r, h * 0.5f, w * 0.5f, h * 0.5f + r, w * 0.5f - r, h * 0.5f);
    return d;
}

/** The vectorscope's stored pairs as dots in an image of the display's pixels (the last ones cleared from it). */
const juce::Image& scopeDots (const VectorscopeComponent& scope, pixels::DotSprites& dots, juce::Image& image,
                              int scale)
{
    std::vector<juce::Point<float>> centres;
    for (const auto& p : scope.getPoints())
        if (std::abs (p.x) + std::abs (p.y) >= 0.00001f)
            centres.push_back (scope.project (p) * (float) scale);
    dots.clearIn (image);
    dots.setDots (image.getWidth(), image.getHeight(), scope.dotDiameter() * (float) scale, centres.data(),
                  (int) centres.size());
    dots.blendInto (image, withAlphaByte (StereoFieldImages::dotColour (ThemeColours::analysisTrace), 0xE0));
    return image;
}

/** The vectorscope of 1200 with 1600 fresh samples a frame, its frame drawn where it changed: composed in its
    pixels (the view's way), against its layers drawn one over another by the framework through the same areas. */
void vectorscopeLitPixels (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto scale = (int) state.range (0);
    FedScope fed (1200);
    auto& scope = fed.scope;
    ScaledTarget kernel (1200, 1200, scale), framework (1200, 1200, scale);
    kernel.paint ([&] (juce::Graphics& g) { scope.paint (g); });
    pixels::DotSprites dots;
    juce::Image dotsImage (juce::Image::ARGB, 1200 * scale, 1200 * scale, true);
    double kernelMs = 0.0, frameworkMs = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        fed.push (1600);
        state.ResumeTiming();
        kernelMs += kernelWay ([&] { tickAndPaintTimed (scope, kernel, nullptr); });
        frameworkMs += frameworkWay (
            [&]
            {
                const std::vector<juce::Image> layers { scopeDots (scope, dots, dotsImage, scale) };
                framework.paint (
                    [&] (juce::Graphics& g)
                    {
                        drawLayers (g, scope.getLocalBounds(), scope.getRepaintAreas(), scope.getBackdropImage(),
                                    scope.getOverlayImage(), diamondOf (scope), layers);
                    });
            });
    }
    reportWays (state, kernelMs, frameworkMs);
}

/** Dots of one colour as the framework draws them: one path of their ellipses filled into an image (cleared
    first where the last dots lay). */
struct PathDots
{
    void fill (juce::Image& image, const std::vector<juce::Point<float>>& centres, float diameter, juce::Colour colour)
    {
        path.clear();
        for (const auto& c : centres)
            path.addEllipse (c.x - 0.5f * diameter, c.y - 0.5f * diameter, diameter, diameter);
        juce::Graphics g (image);
        g.setColour (colour);
        g.fillPath (path);
    }

    juce::Path path;
};

/** The vectorscope's dots of 1200 with 1600 fresh samples a frame, at the display's pixels: summed into their lit
    pixels and coverages from the dot table (the view's way, which the frame reads), against one path of their
    ellipses filled by the framework into an image. */
void vectorscopeDotSprites (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto scale = (int) state.range (0);
    FedScope fed (1200);
    auto& scope = fed.scope;
    const auto diameter = scope.dotDiameter() * (float) scale;
    const auto colour = withAlphaByte (StereoFieldImages::dotColour (ThemeColours::analysisTrace), 0xE0);
    pixels::DotSprites dots;
    PathDots pathDots;
    juce::Image image (juce::Image::ARGB, 1200 * scale, 1200 * scale, true);
    std::vector<juce::Point<float>> centres;
    double kernelMs = 0.0, frameworkMs = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        fed.push (1600);
        centres.clear();
        for (const auto& p : scope.getPoints())
            if (std::abs (p.x) + std::abs (p.y) >= 0.00001f)
                centres.push_back (scope.project (p) * (float) scale);
        state.ResumeTiming();
        kernelMs += kernelWay (
            [&]
            {
                dots.setDots (1200 * scale, 1200 * scale, diameter, centres.data(), (int) centres.size());
                benchmark::DoNotOptimize (dots.getLitCoverages().data());
            });
        frameworkMs += frameworkWay (
            [&]
            {
                image.clear (pathDots.path.getBounds().getSmallestIntegerContainer().expanded (1));
                pathDots.fill (image, centres, diameter, colour);
            });
    }
    reportWays (state, kernelMs, frameworkMs);
    state.counters["dots"] = (double) centres.size();
}

/** The vectorscope of 1200 bound over its card with 1600 fresh samples a frame: the frame's writes laid over the
    card's image and that drawn where it changed (the view's way), against the card's image and the frame drawn
    by the framework through the same areas (a view alike fed the same pairs, unbound). */
void vectorscopeLayOver (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto scale = (int) state.range (0);
    VectorscopeComponent bound, unbound;
    const CardBackdrop card (1216, 1216, { 8, 8 }, scale);
    for (auto* scope : { &bound, &unbound })
    {
        scope->setSize (1200, 1200);
        scope->setVisible (true);
        scope->setActive (true);
    }
    bound.setViewBackdrop (&card);
    juce::Random random (6);
    const auto push = [&] (int samples)
    {
        for (int i = 0; i < samples; ++i)
        {
            const auto l = random.nextFloat() * 2.0f - 1.0f, r = random.nextFloat() * 2.0f - 1.0f;
            bound.pushSample (l, r);
            unbound.pushSample (l, r);
        }
    };
    push (4096);
    ScaledTarget kernel (1200, 1200, scale), framework (1200, 1200, scale);
    kernel.paint ([&] (juce::Graphics& g) { bound.paint (g); });
    framework.paint ([&] (juce::Graphics& g) { unbound.paint (g); });
    double kernelMs = 0.0, frameworkMs = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        push (1600);
        state.ResumeTiming();
        kernelMs += kernelWay ([&] { tickAndPaintTimed (bound, kernel, nullptr); });
        frameworkMs += frameworkWay (
            [&]
            {
                unbound.timerCallback();
                juce::RectangleList<int> areas;
                for (const auto& area : bound.getRepaintAreas())
                    areas.add (area);
                framework.paint (
                    [&] (juce::Graphics& g)
                    {
                        g.reduceClipRegion (areas);
                        card.paintUnder (g, unbound);
                        unbound.paint (g);
                    });
            });
    }
    reportWays (state, kernelMs, frameworkMs);
    for (auto* scope : { &bound, &unbound })
        scope->setActive (false);
}

/** The vectorscope's frame of 1200 laid over its card's image whole, as when the images or the card change: in its
    pixels (the view's way), against the card's image and the frame drawn by the framework into the laid image. */
void vectorscopeLayOverWhole (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto scale = (int) state.range (0);
    VectorscopeComponent scope;
    scope.setSize (1200, 1200);
    scope.setActive (true);
    juce::Random random (6);
    for (int i = 0; i < 4096; ++i)
        scope.pushSample (random.nextFloat() * 2.0f - 1.0f, random.nextFloat() * 2.0f - 1.0f);
    scope.renderBackdropImages ((float) scale);
    StereoFieldFrame frame;
    frame.setLayers (scope.getBackdropImage(), scope.getOverlayImage(), diamondOf (scope),
                     juce::AffineTransform::scale ((float) scale));
    pixels::DotSprites dots;
    std::vector<juce::Point<float>> centres;
    for (const auto& p : scope.getPoints())
        centres.push_back (scope.project (p) * (float) scale);
    dots.setDots (1200 * scale, 1200 * scale, scope.dotDiameter() * (float) scale, centres.data(),
                  (int) centres.size());
    frame.show ({ { dots, juce::Colour (0xe0c0a0ff) } });
    const CardBackdrop card (1216, 1216, { 8, 8 }, scale);
    const auto underRgb = card.imageUnder (scope, scale).image;
    const auto under = underRgb.convertedToFormat (juce::Image::ARGB);
    juce::Image kernel (juce::Image::RGB, 1200 * scale, 1200 * scale, false), framework = kernel.createCopy();
    double kernelMs = 0.0, frameworkMs = 0.0;
    for (auto _ : state)
    {
        kernelMs += kernelWay ([&] { frame.layOver (kernel, under, true); });
        frameworkMs += frameworkWay (
            [&]
            {
                juce::Graphics g (framework);
                g.drawImageAt (underRgb, 0, 0);
                g.drawImageAt (frame.getImage(), 0, 0);
            });
    }
    reportWays (state, kernelMs, frameworkMs);
    scope.setActive (false);
}

/** A polar sample view of 600 x 400 shown in a parent, fed pairs inside 0.8 R (levels up to 0.8, |x|, |y| <= 0.56):
    4096 at first. */
struct ShownPolarSample
{
    const juce::ScopedJuceInitialiser_GUI juce;

    explicit ShownPolarSample (bool party)
    {
        parent.setSize (600, 400);
        parent.addAndMakeVisible (view);
        parent.setVisible (true);
        view.setBounds (0, 0, 600, 400);
        if (party)
            view.getPartyButton().setToggleState (true, juce::sendNotificationSync);
        push (4096);
    }

    void push (int pairs)
    {
        for (int i = 0; i < pairs; ++i)
            view.pushSample ((random.nextFloat() * 2.0f - 1.0f) * 0.56f, (random.nextFloat() * 2.0f - 1.0f) * 0.56f,
                             -1.0f);
    }

    juce::Component parent;
    PolarSampleComponent view;
    juce::Random random { 2 };
};

// A timed tick and paint of the whole view (or through the areas the tick asked to repaint, gathered as the window
// gathers them), in a function of its own for an instruction count
// (valgrind --tool=callgrind --toggle-collect='*polarSampleTickAndPaintTimed*').
[[gnu::noinline]] void polarSampleTickAndPaintTimed (PolarSampleComponent& view, ScaledTarget& target,
                                                     bool throughChanges = false)
{
    view.timerCallback();
    juce::RectangleList<int> areas;
    for (const auto& area : view.getRepaintAreas())
        areas.add (area);
    target.paint (
        [&] (juce::Graphics& g)
        {
            if (throughChanges)
                g.reduceClipRegion (areas);
            view.paint (g);
        });
}

void polarSampleFrame (benchmark::State& state)
{
    const auto party = state.range (0) != 0;
    ShownPolarSample shown (party);
    auto& view = shown.view;
    ScaledTarget target (600, 400, (int) state.range (1));
    const auto paint = [&] (juce::Graphics& g) { view.paint (g); };
    view.timerCallback();
    target.paint (paint);
    for (auto _ : state)
        polarSampleTickAndPaintTimed (view, target);
    testsupport::reportShareOfBudget (state, party ? 0.008 : 0.002, "share_of_budget");
    if (party)
        state.counters["segments_per_frame"] = (double) view.getLinkSegmentCount();
    view.stopTimer();
}

/** The polar sample's colours of dots, normal and reflected, as the view lays them. */
std::array<juce::Colour, 2> polarDotColours()
{
    return { withAlphaByte (StereoFieldImages::dotColour (ThemeColours::analysisTrace), 0xE6),
             withAlphaByte (StereoFieldImages::dotColour (ThemeColours::analysisTraceAlt), 0xEB) };
}

/** The polar sample view flat, with 800 fresh pairs a frame: its tick and its frame drawn where it changed,
    composed in its pixels (the view's way), against its backdrop, its dots' image of both kinds (the last dots
    cleared from it, the reflected over the normal) inside the half disc and its overlay drawn one over another by
    the framework through the same areas. */
void polarSampleLitPixels (benchmark::State& state)
{
    const auto scale = (int) state.range (0);
    ShownPolarSample shown (false);
    auto& view = shown.view;
    ScaledTarget kernel (600, 400, scale), framework (600, 400, scale);
    std::vector<juce::Rectangle<int>> changed;
    const auto paintThroughChanges = [&] (ScaledTarget& target, auto&& paint)
    {
        juce::RectangleList<int> areas;
        for (const auto& area : changed)
            areas.add (area);
        target.paint (
            [&] (juce::Graphics& g)
            {
                g.reduceClipRegion (areas);
                paint (g);
            });
    };
    view.timerCallback();
    kernel.paint ([&] (juce::Graphics& g) { view.paint (g); });
    std::array<pixels::DotSprites, 2> dots;
    const auto colours = polarDotColours();
    const std::vector<juce::Image> layers { juce::Image (juce::Image::ARGB, 600 * scale, 400 * scale, true) };
    double kernelMs = 0.0, frameworkMs = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        shown.push (800);
        state.ResumeTiming();
        kernelMs += kernelWay (
            [&]
            {
                view.timerCallback();
                changed = view.getRepaintAreas();
                paintThroughChanges (kernel, [&] (juce::Graphics& g) { view.paint (g); });
            });
        // What the tick spends on projecting the pairs is the framework's way's too: a tick with no new pairs.
        kernelMs -= sharedPart ([&] { view.timerCallback(); });
        frameworkMs += frameworkWay (
            [&]
            {
                std::array<std::vector<juce::Point<float>>, 2> centres;
                for (const auto& p : view.getScreenPoints())
                    if (p.radius > 0.01f * view.radiusFor())
                        centres[p.reflected ? 1 : 0].push_back ({ p.x * (float) scale, p.y * (float) scale });
                for (size_t i = 0; i < dots.size(); ++i)
                {
                    dots[i].clearIn (layers[0]);
                    dots[i].setDots (600 * scale, 400 * scale, view.dotDiameter() * (float) scale, centres[i].data(),
                                     (int) centres[i].size());
                }
                for (size_t i = 0; i < dots.size(); ++i)
                    dots[i].blendInto (layers[0], colours[i]);
                paintThroughChanges (
                    framework,
                    [&] (juce::Graphics& g)
                    {
                        drawLayers (g, view.getLocalBounds(), changed, view.getBackdropImage(), view.getOverlayImage(),
                                    StereoFieldImages::halfDisc (300.0f, view.baselineYFor(), view.radiusFor()),
                                    layers);
                    });
            });
    }
    reportWays (state, kernelMs, frameworkMs);
    view.stopTimer();
}

/** The polar sample's dots of both kinds flat with 800 fresh pairs a frame, in the dots' image of the display's
    pixels: the last dots cleared from it and the new ones summed from the dot table and laid into it, the reflected
    over the normal (the view's way), against the last box cleared and a path of each kind's ellipses filled by the
    framework. */
void polarSampleDotSprites (benchmark::State& state)
{
    const auto scale = (int) state.range (0);
    ShownPolarSample shown (false);
    auto& view = shown.view;
    const auto diameter = view.dotDiameter() * (float) scale;
    const auto colours = polarDotColours();
    std::array<pixels::DotSprites, 2> dots;
    std::array<PathDots, 2> pathDots;
    juce::Image kernel (juce::Image::ARGB, 600 * scale, 400 * scale, true), framework = kernel.createCopy();
    std::array<std::vector<juce::Point<float>>, 2> centres;
    double kernelMs = 0.0, frameworkMs = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        shown.push (800);
        view.timerCallback();
        for (auto& kind : centres)
            kind.clear();
        for (const auto& p : view.getScreenPoints())
            if (p.radius > 0.01f * view.radiusFor())
                centres[p.reflected ? 1 : 0].push_back ({ p.x * (float) scale, p.y * (float) scale });
        state.ResumeTiming();
        kernelMs += kernelWay (
            [&]
            {
                for (size_t i = 0; i < dots.size(); ++i)
                {
                    dots[i].clearIn (kernel);
                    dots[i].setDots (600 * scale, 400 * scale, diameter, centres[i].data(), (int) centres[i].size());
                }
                for (size_t i = 0; i < dots.size(); ++i)
                    dots[i].blendInto (kernel, colours[i]);
            });
        frameworkMs += frameworkWay (
            [&]
            {
                framework.clear (pathDots[0]
                                     .path.getBounds()
                                     .getUnion (pathDots[1].path.getBounds())
                                     .getSmallestIntegerContainer()
                                     .expanded (1));
                for (size_t i = 0; i < pathDots.size(); ++i)
                    pathDots[i].fill (framework, centres[i], diameter, colours[i]);
            });
    }
    reportWays (state, kernelMs, frameworkMs);
    state.counters["dots"] = (double) (centres[0].size() + centres[1].size());
    view.stopTimer();
}

/** The polar sample's links in party mode with 800 fresh pairs a frame, filled into their image: built up in a
    cover a colour and tinted through it (the view's way), against each bucket's outlines filled by the
    framework. */
void polarSampleLinks (benchmark::State& state)
{
    const auto scale = (int) state.range (0);
    ShownPolarSample shown (true);
    auto& view = shown.view;
    juce::Image kernel (juce::Image::ARGB, 600 * scale, 400 * scale, true), framework = kernel.createCopy();
    const juce::Colour colours[] = { ThemeColours::analysisTrace, ThemeColours::analysisTraceAlt };
    double kernelMs = 0.0, frameworkMs = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        shown.push (800);
        view.timerCallback();
        view.buildPartyLayers (view.getLocalBounds().toFloat());
        kernel.clear (kernel.getBounds());
        framework.clear (framework.getBounds());
        state.ResumeTiming();
        kernelMs += kernelWay ([&] { view.fillLinks (kernel, (float) scale, (float) scale); });
        frameworkMs += frameworkWay (
            [&]
            {
                juce::Graphics g (framework);
                g.addTransform (juce::AffineTransform::scale ((float) scale));
                const auto& links = view.getPartyLayers().links;
                for (size_t group = 0; group < 2; ++group)
                    for (size_t a = 0; a < 16; ++a)
                        for (const auto& path : links[group][a])
                            if (! path.isEmpty())
                            {
                                g.setColour (colours[group].withAlpha (PolarSampleComponent::alphaByte (
                                    PolarSampleComponent::linkAlphaFraction ((int) a))));
                                g.fillPath (path);
                            }
            });
    }
    reportWays (state, kernelMs, frameworkMs);
    state.counters["segments_per_frame"] = (double) view.getLinkSegmentCount();
    view.stopTimer();
}

// As polarSampleFrame, with 800 fresh pairs (a frame of audio at 48 kHz) pushed before each tick, outside the
// timing: the points and their ages move every frame, as they do while the signal runs. Flat, the paint goes through
// the areas the tick asked to repaint.
void polarSampleFreshFrame (benchmark::State& state)
{
    const auto party = state.range (0) != 0;
    ShownPolarSample shown (party);
    auto& view = shown.view;
    ScaledTarget target (600, 400, (int) state.range (1));
    const auto paint = [&] (juce::Graphics& g) { view.paint (g); };
    view.timerCallback();
    target.paint (paint);
    for (auto _ : state)
    {
        state.PauseTiming();
        shown.push (800);
        state.ResumeTiming();
        polarSampleTickAndPaintTimed (view, target, ! party);
    }
    testsupport::reportShareOfBudget (state, party ? 0.008 : 0.002, "share_of_budget");
    if (party)
        state.counters["segments_per_frame"] = (double) view.getLinkSegmentCount();
    view.stopTimer();
}

// A timed polar level paint, in a function of its own so that an instruction count can be limited to it
// (valgrind --tool=callgrind --toggle-collect='*paintPolarLevelTimed*').
[[gnu::noinline]] void paintPolarLevelTimed (PolarLevelComponent& view, ScaledTarget& target)
{
    target.paint ([&] (juce::Graphics& g) { view.paint (g); });
}

void polarLevelPaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    PolarLevelComponent view;
    view.setSize (600, 300);
    juce::Random random (3);
    for (int i = 0; i < 1024; ++i)
        view.pushSample (random.nextFloat() * 2.0f - 1.0f, random.nextFloat() * 2.0f - 1.0f);
    ScaledTarget target (600, 300, (int) state.range (0));
    const auto paint = [&] (juce::Graphics& g) { view.paint (g); };
    target.paint (paint);
    for (auto _ : state)
        paintPolarLevelTimed (view, target);
    testsupport::reportShareOfBudget (state, 0.001, "share_of_budget");
}

// As polarLevelPaint, with 800 fresh pairs (a frame of audio at 48 kHz) pushed before each paint, outside the
// timing: the lines move every frame, as they do while the signal runs.
void polarLevelFreshFrame (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    PolarLevelComponent view;
    view.setSize (600, 300);
    juce::Random random (3);
    const auto push = [&] (int pairs)
    {
        for (int i = 0; i < pairs; ++i)
            view.pushSample (random.nextFloat() * 2.0f - 1.0f, random.nextFloat() * 2.0f - 1.0f);
    };
    push (1024);
    ScaledTarget target (600, 300, (int) state.range (0));
    const auto paint = [&] (juce::Graphics& g) { view.paint (g); };
    target.paint (paint);
    for (auto _ : state)
    {
        state.PauseTiming();
        push (800);
        state.ResumeTiming();
        paintPolarLevelTimed (view, target);
    }
    testsupport::reportShareOfBudget (state, 0.001, "share_of_budget");
}

/** A polar level of 600 x 300 fed 800 fresh pairs a frame and painted (outside the timing), so that its spokes,
    rays and covers are those of a frame while the signal runs. */
struct FreshPolarLevel
{
    explicit FreshPolarLevel (int scaleToUse) : scale (scaleToUse), target (600, 300, scaleToUse)
    {
        view.setSize (600, 300);
        push (1024);
        next();
    }

    void push (int pairs)
    {
        for (int i = 0; i < pairs; ++i)
            view.pushSample (random.nextFloat() * 2.0f - 1.0f, random.nextFloat() * 2.0f - 1.0f);
    }

    void next()
    {
        push (800);
        target.paint ([&] (juce::Graphics& g) { view.paint (g); });
    }

    /** The rows above the hub, in the display's pixels. */
    juce::Rectangle<int> aboveHub() const
    {
        return { 0, 0, 600 * scale, juce::roundToInt (300.0f * 0.85f * (float) scale) };
    }

    int scale;
    PolarLevelComponent view;
    juce::Random random { 3 };
    ScaledTarget target;
};

/** The polar level's spokes and rays of a frame laid into a cover a colour: in its pixels (the view's way), against
    each bucket stroked by the framework into the covers. */
void polarLevelLines (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    FreshPolarLevel level ((int) state.range (0));
    const auto scale = (float) level.scale;
    std::array<juce::Image, 2> kernel, framework;
    for (auto* covers : { &kernel, &framework })
        for (auto& cover : *covers)
            cover = juce::Image (juce::Image::SingleChannel, 600 * level.scale, 300 * level.scale, true);
    double kernelMs = 0.0, frameworkMs = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        level.next();
        for (auto* covers : { &kernel, &framework })
            for (auto& cover : *covers)
                cover.clear (cover.getBounds());
        state.ResumeTiming();
        kernelMs += kernelWay (
            [&]
            {
                for (int colour = 0; colour < 2; ++colour)
                    level.view.layLines (kernel[(size_t) colour], colour, scale, level.aboveHub());
            });
        frameworkMs += frameworkWay (
            [&]
            {
                for (size_t colour = 0; colour < 2; ++colour)
                {
                    juce::Graphics g (framework[colour]);
                    g.reduceClipRegion (level.aboveHub());
                    g.addTransform (juce::AffineTransform::scale (scale));
                    for (int bucket = 0; bucket < 16; ++bucket)
                        if (const auto& path = level.view.getLines()[colour][(size_t) bucket]; ! path.isEmpty())
                        {
                            g.setColour (juce::Colours::white.withAlpha (PolarLevelComponent::lineAlpha (bucket)));
                            g.strokePath (path, juce::PathStrokeType (PolarLevelComponent::lineWidth (bucket),
                                                                      juce::PathStrokeType::mitered,
                                                                      juce::PathStrokeType::butt));
                        }
                }
            });
    }
    reportWays (state, kernelMs, frameworkMs);
}

/** The polar level's backdrop tinted through both covers of a frame's lines into its lines' image: in its pixels
    (the view's way), against the backdrop copied and each colour filled through its cover by the framework. */
void polarLevelTwoCovers (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    FreshPolarLevel level ((int) state.range (0));
    juce::Image kernel (juce::Image::ARGB, 600 * level.scale, 300 * level.scale, true), framework;
    const juce::Colour colours[] = { ThemeColours::analysisTrace, ThemeColours::analysisTraceAlt };
    double kernelMs = 0.0, frameworkMs = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        level.next();
        state.ResumeTiming();
        kernelMs += kernelWay ([&] { level.view.tintLines (kernel); });
        frameworkMs += frameworkWay (
            [&]
            {
                framework = level.view.getUnderImage().createCopy();
                juce::Graphics g (framework);
                for (size_t colour = 0; colour < 2; ++colour)
                {
                    auto fill = level.view.shadedFill (colours[colour], 255);
                    fill.point1 *= (float) level.scale;
                    fill.point2 *= (float) level.scale;
                    g.setGradientFill (fill);
                    g.drawImageAt (level.view.getLineCovers()[colour], 0, 0, true);
                }
            });
    }
    reportWays (state, kernelMs, frameworkMs);
}

// The polar level's tint of its lines image at 2x (1200 x 600, about two pixels in five under a line, in runs as
// thin lines leave them), on the plain loops or the SSE2 branch (the argument: 0, 1): what the wider one gains.
void polarLevelTint (benchmark::State& state)
{
    const ForcedTintBranch branch (state);
    if (state.error_occurred())
        return;
    juce::Image backdrop (juce::Image::ARGB, 1200, 600, true), target (juce::Image::ARGB, 1200, 600, true);
    std::array<juce::Image, 2> covers { juce::Image (juce::Image::SingleChannel, 1200, 600, true),
                                        juce::Image (juce::Image::SingleChannel, 1200, 600, true) };
    backdrop.clear (backdrop.getBounds(), juce::Colour (0x30203040));
    juce::Random random (8);
    for (auto& cover : covers)
    {
        juce::Graphics g (cover);
        for (int i = 0; i < 160; ++i)
        {
            g.setColour (juce::Colours::white.withAlpha (0.3f + 0.7f * random.nextFloat()));
            const auto angle = random.nextFloat() * juce::MathConstants<float>::pi;
            g.drawLine (600.0f, 600.0f, 600.0f - 560.0f * std::cos (angle), 600.0f - 560.0f * std::sin (angle), 2.5f);
        }
    }
    for (auto _ : state)
    {
        pixels::tintThroughTwoCovers (backdrop, covers[0], juce::PixelARGB (255, 40, 200, 255), covers[1],
                                      juce::PixelARGB (255, 250, 120, 30), target, target.getBounds());
        benchmark::DoNotOptimize (target.getPixelAt (600, 300));
    }
}

void rebuild3DPoints (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    PolarSampleComponent view;
    view.setSize (600, 400);
    juce::Random random (4);
    for (int i = 0; i < 4096; ++i)
        view.pushSample (random.nextFloat() * 2.0f - 1.0f, random.nextFloat() * 2.0f - 1.0f, -1.0f);
    // The smoothed energy settles first: the points move to their steady bin, whose path keeps its storage.
    for (int i = 0; i < 300; ++i)
        view.rebuild3DPoints();
    long long allocations = 0;
    for (auto _ : state)
    {
        const testsupport::ScopedAllocationCounter counter;
        view.rebuild3DPoints();
        allocations += counter.getCount();
    }
    if (testsupport::ScopedAllocationCounter::isAvailable())
        state.counters["allocs_per_call"] = (double) allocations / (double) state.iterations();
    view.stopTimer();
}

void meterPushes (benchmark::State& state)
{
    SharedMetering::PolarityLineDisplay polarity;
    SharedMetering::StereoBalanceDisplay balance;
    std::vector<std::pair<float, float>> pairs (2048);
    juce::Random random (5);
    for (auto& p : pairs)
        p = { random.nextFloat() * 2.0f - 1.0f, random.nextFloat() * 2.0f - 1.0f };
    for (auto _ : state)
    {
        for (const auto& [l, r] : pairs)
        {
            polarity.pushSample (l, r);
            balance.pushSample (l, r);
        }
        benchmark::DoNotOptimize (polarity.getSumLR());
    }
}
} // namespace stereoviewsbench

using namespace stereoviewsbench;

BENCHMARK (vectorscopePaint)
    ->ArgNames ({ "size", "scale" })
    ->ArgsProduct ({ { 200, 600, 1200 }, { 1, 2 } })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (vectorscopeFreshFrame)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (vectorscopeOverCard)
    ->ArgNames ({ "size", "scale", "card", "fresh" })
    ->ArgsProduct ({ { 1200 }, { 1, 2 }, { 1, 2 }, { 0, 1 } })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (vectorscopeLitPixels)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (vectorscopeDotSprites)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (vectorscopeLayOver)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (vectorscopeLayOverWhole)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (polarSampleFrame)
    ->ArgNames ({ "party", "scale" })
    ->ArgsProduct ({ { 0, 1 }, { 1, 2 } })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (polarSampleLitPixels)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (polarSampleDotSprites)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (polarSampleLinks)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (polarSampleFreshFrame)
    ->ArgNames ({ "party", "scale" })
    ->ArgsProduct ({ { 0, 1 }, { 1, 2 } })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (polarLevelPaint)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (polarLevelFreshFrame)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (polarLevelLines)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (polarLevelTwoCovers)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (polarLevelTint)->ArgName ("sse2")->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK (rebuild3DPoints)->Unit (benchmark::kMillisecond);
BENCHMARK (meterPushes)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();

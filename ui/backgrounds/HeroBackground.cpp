/*
 * Composes a hero scene from a background fill, wave art, two glows and a logo mark, laid out in
 * fixed canvas units and scaled to the target area. A Painter derives its Style from the theme
 * seeds, asks WaveLayerCache for the matching recoloured art and shows the raw art until that is
 * ready. The cache keeps one rendered layer per art, renders on a worker thread and reports back
 * on the message thread. Its entries are shared by all painters and guarded by one lock. The
 * finished scene is kept as an image until the style, the wave layer or the pixel size changes.
 */
#include "ui/backgrounds/HeroBackground.h"

#include "services/WorkerThreadOwner.h"
#include "ui/backgrounds/ImageRecolouring.h"
#include "ui/foundation/ThemeManager.h"

#include <BinaryData.h>

#include <cmath>

namespace HeroBackground
{
namespace
{
// Gains and light amounts that differ by no more than this count as equal, so float rounding does
// not trigger a new render.
constexpr float tolerance = 1.0e-4f;

juce::Colour scaledBrightness (juce::Colour colour, float gain)
{
    // With gain 1.15 a brightness of 0.8 becomes 0.92, while 0.9 would give 1.035 and is held at
    // 1. Black stays black at any gain.
    return colour.withBrightness (juce::jmin (colour.getBrightness() * gain, 1.0f));
}

float perceivedLightness (juce::Colour colour)
{
    // The three weights add up to 1, so the result runs from 0 for black to 1 for white. Pure
    // green gives about 0.83 and pure blue about 0.26.
    const auto r = colour.getFloatRed(), g = colour.getFloatGreen(), b = colour.getFloatBlue();
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
}

// One ring of a glow: its distance from the centre as a fraction of the radius, and its alpha
// before the strength is applied.
struct GlowStop
{
    float position, alpha;
};

// Positions must rise from 0 to 1. paintGlow addresses the ends as entries 0 and 12 and loops over
// 1 to 11, so adding or removing a stop means changing those numbers too.
constexpr GlowStop glowStops[] { { 0.0f, 0.1961f },    { 0.3665f, 0.1945f }, { 0.4275f, 0.1905f }, { 0.4915f, 0.1788f },
                                 { 0.5475f, 0.1624f }, { 0.606f, 0.1401f },  { 0.681f, 0.1046f },  { 0.758f, 0.0644f },
                                 { 0.8405f, 0.0311f }, { 0.879f, 0.0202f },  { 0.9355f, 0.0081f }, { 0.998f, 0.0002f },
                                 { 1.0f, 0.0f } };

void paintGlow (juce::Graphics& g, juce::Point<float> centre, float rx, float ry, juce::Colour colour, float strength)
{
    const auto stopColour = [&] (float alpha)
    { return colour.withAlpha (juce::jlimit (0.0f, 1.0f, alpha * strength)); };
    // The second point lies ry below the centre, which makes a circular gradient of radius ry; the
    // ellipse comes from the transform further down.
    juce::ColourGradient gradient (stopColour (glowStops[0].alpha), centre, stopColour (glowStops[12].alpha),
                                   centre.translated (0.0f, ry), true);
    for (int i = 1; i < 12; ++i)
        gradient.addColour (glowStops[i].position, stopColour (glowStops[i].alpha));

    juce::FillType fill (gradient);
    // Stretches the circle sideways about its own centre. For rx 1844.95 and ry 1627.67 the factor
    // is about 1.13. ry must not be 0.
    if (std::abs (rx - ry) > 0.01f)
        fill = fill.transformed (juce::AffineTransform::scale (rx / ry, 1.0f, centre.x, centre.y));
    g.setFillType (fill);
    // The whole canvas can be filled because the last stop has alpha 0, so nothing shows beyond
    // the ellipse.
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, canvasWidth, canvasHeight));
}

/** Dark parts of the art lifted toward the tint (light themes); alpha kept. */
juce::Image liftDarkParts (const juce::Image& layer, juce::Colour tint, float amount,
                           const std::function<bool()>& shouldStop)
{
    // juce::Image copies share their pixels and the recolouring works in place, so without a real
    // copy the caller's layer would change as well.
    auto copy = layer.createCopy();
    return pixels::recolour (copy, darkPartsLift (tint, amount), shouldStop) ? copy : juce::Image();
}
} // namespace

//==============================================================================
WaveArt waveArtPreset (int preset)
{
    // Presets 2 to 4 placed by the canvas width above the bottom, the first at a fixed place and scale.
    const auto placed = [] (const char* data, int size, float widthFraction, float bottomOffset)
    { return WaveArt { data, size, widthFraction, 0.0f, bottomOffset, 0.0f, 0.0f, 0.0f, true, true }; };
    // Any number other than 2, 3 or 4 gives the first art.
    switch (preset)
    {
        case 2: return placed (BinaryData::hero_wave_2_png, BinaryData::hero_wave_2_pngSize, 1.0f, 350.0f);
        case 3: return placed (BinaryData::hero_wave_3_png, BinaryData::hero_wave_3_pngSize, 1.0f, 380.0f);
        case 4: return placed (BinaryData::hero_wave_4_png, BinaryData::hero_wave_4_pngSize, 1.1302f, 420.0f);
        default: break;
    }
    WaveArt first { BinaryData::hero_wave_1_png, BinaryData::hero_wave_1_pngSize };
    // A fixed scale above 0 makes paintHero use fixedX and fixedY and ignore the width fraction
    // and bottom offset.
    first.fixedScale = 0.99974f;
    first.fixedX = -0.305f;
    first.fixedY = 2004.827f;
    return first;
}

bool Style::operator== (const Style& other) const noexcept
{
    // Compares just what renderThemedWave reads. Mirroring, glow and logo colours are left out
    // because they matter only when the scene is painted, so a mirrored and an unmirrored style
    // can share one layer. Art is compared by its data pointer. A new input to the wave rendering
    // must be added here, or stale layers would be taken as matching.
    return seeds == other.seeds && sceneBackground == other.sceneBackground && art.data == other.art.data &&
           std::abs (brightnessGain - other.brightnessGain) <= tolerance &&
           std::abs (lightAmount - other.lightAmount) <= tolerance;
}

bool Style::isThemed() const noexcept
{
    // With the default seeds, a gain of 1 and no lift the raw art is already the right picture,
    // and rendering and caching are skipped.
    const bool defaultLook =
        seeds == ThemeSeeds() && std::abs (brightnessGain - 1.0f) <= tolerance && lightAmount <= tolerance;
    return ! defaultLook;
}

Style defaultStyle() { return {}; }

Style styleFromSeeds (const ThemeSeeds& seeds, bool mirrored, float gain)
{
    // The art stays that of a default Style; a caller with other art must set it afterwards, as
    // refreshStyle does.
    auto style = defaultStyle();
    style.seeds = seeds;
    style.mirrored = mirrored;
    style.brightnessGain = gain;

    // Colours are derived from the pastel form, but style.seeds keeps the seeds as given, since
    // isThemed and the cache compare those.
    const auto pastel = Theme::applyPastel (seeds);
    const auto derive = [&pastel] (int anchor, juce::uint32 argb)
    { return Theme::deriveRoleColour (pastel, anchor, juce::Colour (argb)); };

    style.sceneBackground = derive (Theme::backgroundAnchor, 0xff060010);
    style.darkTarget = derive (Theme::accentSecondaryAnchor, 0xff511ce3);
    style.lightTarget = derive (Theme::accentPrimaryAnchor, 0xffd116ea);

    // Measured on the derived background, before the light branch replaces it; the light amount
    // below uses this same value.
    const auto lightness = perceivedLightness (style.sceneBackground);
    if (lightness > 0.5f)
    {
        // A light scene takes the seed background itself, made opaque, and drops the caller's
        // gain, so an intensity of 1.15 has no effect here.
        style.sceneBackground = seeds.backgroundBase.withAlpha ((juce::uint8) 255);
        style.brightnessGain = 1.0f;
        style.glowColour = pastel.accentPrimary;
    }
    else
    {
        style.glowColour = derive (Theme::accentPrimaryAnchor, 0xff650074);
    }
    // Rises from 0 at lightness 0.08 to 1 at 0.38; 0.23 gives 0.5. Scenes in the light branch
    // above therefore have the full amount.
    style.lightAmount = juce::jlimit (0.0f, 1.0f, (lightness - 0.08f) / 0.3f);
    return style;
}

juce::Image loadRawArt (const WaveArt& art)
{
    if (art.data == nullptr || art.dataSize <= 0)
        return {};
    // The image cache hands out shared pixels, so the result must be copied before anything writes
    // to it.
    return juce::ImageCache::getFromMemory (art.data, art.dataSize);
}

// Renders on the calling thread and cannot be stopped early.
juce::Image renderThemedWave (const Style& style) { return renderThemedWave (style, loadRawArt (style.art), {}); }

juce::Image renderThemedWave (const Style& style, const juce::Image& raw, const std::function<bool()>& shouldStop)
{
    // The default look returns the raw image itself, not a copy.
    if (! raw.isValid() || ! style.isThemed())
        return raw;

    const auto analysis = WaveLayerCache::getInstance().analysisFor (style.art, raw);
    const auto pastel = Theme::applyPastel (style.seeds);
    // The targets start from the dark and light colours found in this art, not from
    // style.darkTarget and style.lightTarget, which colour the logo mark.
    const auto darkTarget = Theme::deriveRoleColour (pastel, Theme::accentSecondaryAnchor, analysis.dark.colour);
    const auto lightTarget = Theme::deriveRoleColour (pastel, Theme::accentPrimaryAnchor, analysis.light.colour);
    auto layer = remapImageColours (raw, analysis, darkTarget, lightTarget, style.brightnessGain, shouldStop);
    if (! layer.isValid())
        return {};

    // Lifts toward the same gained background colour that paintHero fills with, so dark parts of
    // the art approach what is painted behind them.
    if (style.lightAmount > tolerance)
        layer = liftDarkParts (layer, scaledBrightness (style.sceneBackground, style.brightnessGain), style.lightAmount,
                               shouldStop);
    return layer;
}

//==============================================================================
WaveLayerCache& WaveLayerCache::getInstance()
{
    static WaveLayerCache instance;
    return instance;
}

// The worker owner is made first, so it is destroyed after the cache, whose destructor joins the workers.
WaveLayerCache::WaveLayerCache() { WorkerThreadOwner::getInstance(); }

// Workers use this object's entries and lock, so they must have ended before the members are
// destroyed.
WaveLayerCache::~WaveLayerCache() { WorkerThreadOwner::getInstance().cancelAndJoinAll(); }

juce::Image WaveLayerCache::findCached (const Style& style)
{
    // Unthemed styles never need an entry; their raw art counts as cached, so no worker is started
    // for them when it loads.
    if (! style.isThemed())
        return loadRawArt (style.art);

    const juce::ScopedLock sl (lock);
    const auto found = entries.find (style.art.data);
    // An entry holds one rendered style per art, so a request for another style of the same art
    // misses.
    if (found != entries.end() && found->second.hasRendered && found->second.image.isValid() &&
        found->second.renderedStyle == style)
        return found->second.image;
    return {};
}

void WaveLayerCache::store (const Style& style, const juce::Image& image)
{
    // Leaves the request, callbacks and building flag alone. A worker already busy with this art
    // carries on and replaces the image when it completes.
    const juce::ScopedLock sl (lock);
    auto& entry = entries[style.art.data];
    entry.image = image;
    entry.renderedStyle = style;
    entry.hasRendered = true;
}

bool WaveLayerCache::isBuilding (const WaveArt& art) const
{
    const juce::ScopedLock sl (lock);
    // Uses find rather than the index operator, so that asking does not create an entry.
    const auto found = entries.find (art.data);
    return found != entries.end() && found->second.building;
}

void WaveLayerCache::setBeforeRenderHook (std::function<void()> hook)
{
    const juce::ScopedLock sl (lock);
    // The worker copies the hook at the start of each pass, so a change takes effect from the next
    // pass on.
    beforeRender = std::move (hook);
}

HueAnalysis WaveLayerCache::analysisFor (const WaveArt& art, const juce::Image& raw)
{
    const juce::ScopedLock sl (lock);
    // Remembers the analysis of one art only; alternating between two arts analyses again at each
    // switch. The lock is held during the analysis, so other cache calls wait for it.
    if (! analysisValid || analysedArt != art.data)
    {
        cachedAnalysis = analyseImageHues (raw);
        analysedArt = art.data;
        analysisValid = true;
    }
    return cachedAnalysis;
}

void WaveLayerCache::buildThemedWaveAsync (const Style& style, std::function<void()> callback)
{
    // On a hit the callback runs at once, on the caller's thread and before this call returns.
    // Otherwise it runs later on the message thread, and callers must cope with both.
    if (findCached (style).isValid())
    {
        if (callback)
            callback();
        return;
    }

    const auto raw = loadRawArt (style.art); // decoded here, on the caller's thread
    const void* key = style.art.data;
    bool launch = false;
    {
        const juce::ScopedLock sl (lock);
        auto& entry = entries[key];
        entry.raw = raw;
        // The newest request for an art replaces the earlier one, while callbacks of earlier
        // requests stay queued and run once the newest is done.
        entry.requestedStyle = style;
        entry.wanted = true;
        if (callback)
            entry.callbacks.push_back (std::move (callback));
        // Only the call that turns building on launches, which keeps it to one worker per art.
        if (! entry.building)
            launch = entry.building = true;
    }

    // Launched after the lock is released, because the worker takes the same lock as its first
    // step.
    if (launch)
        WorkerThreadOwner::getInstance().launch ("Hero wave layer",
                                                 [this, key] (const WorkerThreadOwner::StopRequest& shouldStop)
                                                 { runWorker (key, shouldStop); });
}

void WaveLayerCache::runWorker (const void* key, const std::function<bool()>& shouldStop)
{
    // Each pass renders the latest request. The loop ends when no newer request came in during the
    // render, or on a stop.
    for (;;)
    {
        Style request;
        juce::Image raw;
        std::function<void()> hook;
        {
            const juce::ScopedLock sl (lock);
            auto& entry = entries[key];
            // Copied under the lock so that the slow render can run without it. With wanted
            // cleared here, finding it true afterwards means a new request arrived meanwhile.
            request = entry.requestedStyle;
            raw = entry.raw;
            entry.wanted = false;
            hook = beforeRender;
        }

        if (hook)
            hook();

        const auto image = shouldStop() ? juce::Image() : renderThemedWave (request, raw, shouldStop);
        // Counts passes that were not stopped, whether or not they gave a valid image.
        if (! shouldStop())
            ++workerRenders;

        std::vector<std::function<void()>> taken;
        {
            const juce::ScopedLock sl (lock);
            auto& entry = entries[key];
            if (shouldStop())
            {
                // Stopped: the request stays wanted and its callbacks wait for the next build.
                entry.wanted = true;
                // Lets the next buildThemedWaveAsync for this art launch a worker again.
                entry.building = false;
                return;
            }

            // Kept even when a newer request waits, since findCached can still serve this style
            // until the next pass overwrites it. A null image is stored too, but findCached treats
            // it as a miss.
            entry.image = image;
            entry.renderedStyle = request;
            entry.hasRendered = true;
            // building stays true and the callbacks stay queued for the next pass.
            if (entry.wanted)
                continue;

            // Taking the callbacks and clearing building under one lock leaves no gap: a request
            // that comes later finds building false and starts its own worker.
            taken.swap (entry.callbacks);
            entry.building = false;
        }

        // Moves the callbacks to the message thread, where they may touch components, and runs
        // them outside the lock.
        if (! taken.empty())
            juce::MessageManager::callAsync (
                [callbacks = std::move (taken)]
                {
                    for (const auto& callback : callbacks)
                        callback();
                });
        return;
    }
}

//==============================================================================
const juce::Path& Renderer::getLogoMarkPath()
{
    // Parsed on first use and then kept for the life of the process.
    static const juce::Path path =
        findLargestSvgPath (juce::String::fromUTF8 (BinaryData::logo_mark_svg, BinaryData::logo_mark_svgSize));
    return path;
}

juce::Path Renderer::findLargestSvgPath (const juce::String& svgText)
{
    // Stays empty when the text is not valid XML or no path has a bounding box with an area.
    juce::Path best;
    float bestArea = 0.0f;

    // A std::function rather than auto, because the lambda has to call itself for the child
    // elements.
    const std::function<void (const juce::XmlElement&)> visit = [&] (const juce::XmlElement& element)
    {
        if (element.hasTagName ("path") && element.hasAttribute ("d"))
        {
            const auto path = juce::Drawable::parseSVGPath (element.getStringAttribute ("d"));
            const auto box = path.getBounds();
            // Size means the bounding box, not the filled area: a 10 by 4 path (40) beats a 3 by
            // 12 one (36). On a tie the first found stays. Transform attributes in the SVG are not
            // applied.
            if (box.getWidth() * box.getHeight() > bestArea)
            {
                bestArea = box.getWidth() * box.getHeight();
                best = path;
            }
        }
        for (const auto* child : element.getChildIterator())
            visit (*child);
    };

    if (const auto xml = juce::parseXML (svgText))
        visit (*xml);
    return best;
}

void Renderer::paintHero (juce::Graphics& g, juce::Rectangle<float> area, const Style& style,
                          const juce::Image& waveImage)
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    juce::Graphics::ScopedSaveState outerState (g);
    g.reduceClipRegion (area.toNearestInt());

    // The two axes scale independently, so the canvas always fills the area even if the
    // proportions differ.
    const auto sx = area.getWidth() / canvasWidth;
    const auto sy = area.getHeight() / canvasHeight;
    // Mirrored, canvas x 0 lands on the right edge of the area and canvasWidth on the left.
    const auto canvas = style.mirrored
                            ? juce::AffineTransform (-sx, 0.0f, area.getX() + canvasWidth * sx, 0.0f, sy, area.getY())
                            : juce::AffineTransform::scale (sx, sy).translated (area.getX(), area.getY());

    // Filled before the canvas transform is added, since area is in the caller's coordinates;
    // everything after it is in canvas units.
    g.setColour (scaledBrightness (style.sceneBackground, style.brightnessGain));
    g.fillRect (area);

    g.addTransform (canvas);

    if (waveImage.isValid())
    {
        const auto& art = style.art;
        auto image = waveImage;
        const auto iw = (float) image.getWidth();
        const auto ih = (float) image.getHeight();
        float xs, ys, x, y;
        if (art.fixedScale > 0.0f)
        {
            xs = ys = art.fixedScale;
            x = art.fixedX;
            y = art.fixedY;
        }
        else
        {
            // Cancels the uneven canvas scaling for the art. With sx 0.5 and sy 0.25 the aspect is
            // 2, and the art is scaled by xs * 0.5 both across and down.
            const auto aspect = art.compensateAspect ? juce::jmax (sx / juce::jmax (sy, 0.0001f), 0.01f) : 1.0f;
            xs = art.widthFraction * canvasWidth / juce::jmax (iw, 1.0f);
            ys = xs * aspect;
            x = art.xOffset;
            // Puts the art's lower edge at canvasHeight + aspect * bottomOffset. With an offset of
            // 350 and aspect 1, the lowest 350 units fall below the canvas and are clipped.
            y = canvasHeight - ih * ys + aspect * art.bottomOffset;
        }

        // Large art drawn small is first halved, so it is never drawn at less than half its size.
        const auto originalWidth = image.getWidth();
        auto deviceScale = xs * sx;
        // A scale of 0.2 is halved twice, to 0.4 and then 0.8. Small images stop earlier. rescaled
        // returns a new image, so the caller's waveImage is untouched.
        while (deviceScale < 0.5f && image.getWidth() > 64 && image.getHeight() > 16)
        {
            image = image.rescaled (image.getWidth() / 2, image.getHeight() / 2, juce::Graphics::highResamplingQuality);
            deviceScale *= 2.0f;
        }
        // Taken from the real widths, as integer halving drops odd pixels: 1001 becomes 500, then
        // 250, a factor of 4.004 and not 4.
        const auto shrink = (float) originalWidth / (float) image.getWidth();
        xs *= shrink;
        ys *= shrink;

        if (style.mirrored && art.keepOrientationWhenMirrored)
        {
            // Flips the art within the already mirrored canvas. The two flips cancel, so the art
            // lands where it would unmirrored, while the glows and mark stay mirrored.
            xs = -xs;
            x = canvasWidth - x;
        }

        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (image, juce::AffineTransform (xs, 0.0f, x, 0.0f, ys, y));
    }

    if (style.glowStrength > 0.0f)
    {
        const auto glow = scaledBrightness (style.glowColour, style.brightnessGain);
        paintGlow (g, { 2823.27f, 2277.92f }, 1844.95f, 1627.67f, glow, style.glowStrength);
        paintGlow (g, { 295.64f, 1500.63f }, 1546.51f, 1546.51f, glow, style.glowStrength);
    }

    const auto& mark = getLogoMarkPath();
    if (style.logoAlpha > 0.0f && ! mark.isEmpty())
    {
        juce::Graphics::ScopedSaveState markState (g);
        // Given in canvas units, so it mirrors with the scene; the saved state lifts it again
        // after the mark.
        g.reduceClipRegion (juce::Rectangle<int> (0, 0, 1568, 1374));
        const auto m = juce::AffineTransform::scale (33.76174f).rotated (-0.725074f).translated (-618.055f, 377.967f);
        // The gradient ends are in the mark's own SVG coordinates and go through the same
        // transform as the path, so the colours stay fixed to the shape.
        auto from = juce::Point<float> (27.8022f, 53.1726f).transformedBy (m);
        auto to = juce::Point<float> (26.8688f, -0.2992f).transformedBy (m);
        const auto colourOf = [&] (juce::Colour c)
        { return scaledBrightness (c, style.brightnessGain).withAlpha (style.logoAlpha); };
        g.setGradientFill (
            juce::ColourGradient (colourOf (style.darkTarget), from, colourOf (style.lightTarget), to, false));
        g.fillPath (mark, m);
    }
}

//==============================================================================
Painter::Painter (juce::Component& ownerToUse, const WaveArt& artToUse, float intensityToUse, bool mirroredScene)
    : owner (ownerToUse), intensity (intensityToUse), mirrored (mirroredScene), art (artToUse)
{
    style.art = art;
}

// Build callbacks still queued hold weak references; clearing them makes those callbacks return
// without touching the painter.
Painter::~Painter() { masterReference.clear(); }

// Lets an owner cut off pending build callbacks before it tears down what they would use.
void Painter::detach() { masterReference.clear(); }

void Painter::refreshStyle (bool notify)
{
    style = styleFromSeeds (Theme::ThemeManager::getInstance().getSeeds(), mirrored, intensity);
    // styleFromSeeds returns the default art, so the painter's own must be put back before any
    // cache lookup, which is keyed by it.
    style.art = art;
    // The kept scene was painted in the old style, and paint itself only checks the size.
    sceneCache = {};

    auto& cache = WaveLayerCache::getInstance();
    juce::Image image;
    if (style.isThemed() && style.seeds == ThemeSeeds() && style.lightAmount <= tolerance)
    {
        // Themed only by the gain: render the default look now, so it shows at once.
        image = cache.findCached (style);
        if (! image.isValid())
        {
            // Runs on the calling thread, then goes into the cache so that other painters with
            // this style need not render it.
            image = renderThemedWave (style);
            if (image.isValid())
                cache.store (style, image);
        }
    }
    else
    {
        image = cache.findCached (style);
    }

    waveLayer = image;
    waveLayerReady = image.isValid();
    if (! waveLayerReady)
    {
        // The raw art is shown in the meantime. The request below does nothing while the owner has
        // no size; paint and visibilityChanged try again.
        waveLayer = loadRawArt (art);
        ensureWaveLayer();
    }

    if (notify)
    {
        if (owner.isShowing())
            owner.repaint();
        if (onUpdated)
            onUpdated();
    }
}

void Painter::ensureWaveLayer()
{
    if (waveLayerReady || owner.getWidth() <= 0 || owner.getHeight() <= 0)
        return;

    // The callback may run after the painter is gone or its style has changed, so it holds a weak
    // reference and a copy of the requested style.
    WaveLayerCache::getInstance().buildThemedWaveAsync (style,
                                                        [weak = juce::WeakReference<Painter> (this), requested = style]
                                                        {
                                                            auto* self = weak.get();
                                                            // After a style change refreshStyle has made its own
                                                            // lookup, so a late result for the old style is
                                                            // dropped.
                                                            if (self == nullptr || self->style != requested)
                                                                return;

                                                            const auto image =
                                                                WaveLayerCache::getInstance().findCached (requested);
                                                            // Another painter using the same art with a
                                                            // different style may have replaced the entry since,
                                                            // so the layer is requested again.
                                                            if (! image.isValid())
                                                            {
                                                                self->waveLayerReady = false;
                                                                self->ensureWaveLayer();
                                                                return;
                                                            }

                                                            if (image != self->waveLayer)
                                                                self->waveLayer = image;
                                                            self->waveLayerReady = true;
                                                            // The kept scene still contains the raw art and has
                                                            // to be painted again with the new layer.
                                                            self->sceneCache = {};
                                                            self->owner.repaint();
                                                            if (self->onUpdated)
                                                                self->onUpdated();
                                                        });
}

void Painter::paint (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    ensureWaveLayer();
    if (bounds.isEmpty())
        return;

    // The scene is rendered at physical pixels to stay sharp: bounds of 400 by 300 at a factor of
    // 1.5 give a 600 by 450 image.
    const auto k = juce::jmax (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
    const auto pw = juce::roundToInt ((float) bounds.getWidth() * k);
    const auto ph = juce::roundToInt ((float) bounds.getHeight() * k);

    // Checks the size only; whoever changes the style or the wave layer must drop sceneCache.
    if (! sceneCache.isValid() || sceneCache.getWidth() != pw || sceneCache.getHeight() != ph)
    {
        sceneCache = {};
        if (pw >= 1 && ph >= 1)
        {
            juce::Image scene (juce::Image::ARGB, pw, ph, true);
            juce::Graphics sceneGraphics (scene);
            Renderer::paintHero (sceneGraphics, { 0.0f, 0.0f, (float) pw, (float) ph }, style, waveLayer);
            sceneCache = scene;
        }
    }

    if (sceneCache.isValid())
    {
        juce::Graphics::ScopedSaveState state (g);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        // Scales back to logical size, here 400 / 600, which the context's own factor of 1.5 then
        // undoes.
        g.drawImageTransformed (sceneCache, juce::AffineTransform::scale ((float) bounds.getWidth() / (float) pw,
                                                                          (float) bounds.getHeight() / (float) ph)
                                                .translated ((float) bounds.getX(), (float) bounds.getY()));
    }
    else
    {
        g.setColour (scaledBrightness (style.sceneBackground, style.brightnessGain));
        g.fillRect (bounds);
    }
}

void Painter::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &Theme::ThemeManager::getInstance())
        refreshStyle (true);
}

void warmUpThemedWave (const ThemeSeeds& seeds, bool mirrored, float intensity)
{
    // No callback is passed, as the aim is just to fill the cache. The layer is built for the art
    // of a default Style, so it serves painters with that same art and a matching style.
    WaveLayerCache::getInstance().buildThemedWaveAsync (styleFromSeeds (seeds, mirrored, intensity), nullptr);
}
} // namespace HeroBackground

//==============================================================================
SondergapHeroBackground::SondergapHeroBackground (const HeroBackground::WaveArt& art)
    : BackgroundStyleBase (true), painter (*this, art, 1.15f, true)
{
    // Sets the style before the first paint. No notification is needed, since nobody can be
    // listening yet.
    painter.refreshStyle (false);
    Theme::ThemeManager::getInstance().addChangeListener (&painter);
    painter.onUpdated = [this]
    {
        if (onContentChanged)
            onContentChanged();
    };
}

SondergapHeroBackground::~SondergapHeroBackground()
{
    // First stops theme changes, then disables pending build callbacks, and last drops the
    // function that captures this.
    Theme::ThemeManager::getInstance().removeChangeListener (&painter);
    painter.detach();
    painter.onUpdated = nullptr;
}

void SondergapHeroBackground::paint (juce::Graphics& g)
{
    clipToRoundedBounds (g);
    painter.paint (g, getLocalBounds());
}

void SondergapHeroBackground::visibilityChanged()
{
    // Starts the build ahead of the first paint when the component already has a size;
    // ensureWaveLayer returns at once if the layer is ready.
    if (isShowing())
        painter.ensureWaveLayer();
}

#include "ui/backgrounds/FrostedGlassCard.h"

#include "ui/foundation/ThemeColours.h"

#include <atomic>
#include <cmath>
#include <vector>

namespace
{
std::atomic<bool> captureRunning { false };

/** One box pass of the radius along a line of n values (stride apart), edge values repeated. */
void boxPass (const int* source, int* destination, int n, int radius)
{
    const auto window = 2 * radius + 1;
    const auto at = [source, n] (int i) { return source[juce::jlimit (0, n - 1, i)]; };

    int sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += at (i);

    for (int x = 0; x < n; ++x)
    {
        destination[x] = (sum + window / 2) / window;
        sum += at (x + radius + 1) - at (x - radius);
    }
}

/** Three box passes over the line starting at first, count values step bytes apart. */
void blurLine (juce::uint8* first, int count, int step, int radius, std::vector<int>& a, std::vector<int>& b)
{
    for (int i = 0; i < count; ++i)
        a[(size_t) i] = first[i * step];

    boxPass (a.data(), b.data(), count, radius);
    boxPass (b.data(), a.data(), count, radius);
    boxPass (a.data(), b.data(), count, radius);

    for (int i = 0; i < count; ++i)
        first[i * step] = (juce::uint8) juce::jlimit (0, 255, b[(size_t) i]);
}
} // namespace

FrostedGlassCard::FrostedGlassCard() { setOpaque (false); }

FrostedGlassCard::~FrostedGlassCard() = default;

bool FrostedGlassCard::isCaptureRunning() noexcept { return captureRunning.load(); }

void FrostedGlassCard::dropImages() noexcept
{
    backdrop = {};
    backdropValid = false;
    cache = {};
    cacheValid = false;
}

void FrostedGlassCard::applyDrawerPreset()
{
    blurRadius = 24;
    snapshotScale = 0.25f;
    saturation = 0.7f;
    noiseOpacity = 0.03f;
    tintColour = juce::Colours::transparentBlack;
    cornerRadius = 15.0f;
    borderEnabled = true;
    highlightEnabled = true;
    fallbackFillEnabled = true;
    borderThickness = 1.4f;
    drawerStyle = 1;
    drawerBorder = true;
    dropImages();
    repaint();
}

void FrostedGlassCard::setEffectsEnabled (bool enabled)
{
    if (effectsEnabled == enabled)
        return;
    effectsEnabled = enabled;
    dropImages();
    repaint();
}

void FrostedGlassCard::setBlurRadius (int radius)
{
    blurRadius = radius;
    dropImages();
}

void FrostedGlassCard::setSnapshotScale (float scale)
{
    snapshotScale = scale;
    dropImages();
}

void FrostedGlassCard::setSaturation (float factor)
{
    saturation = factor;
    dropImages();
}

#define ORVALENT_GLASS_SETTER(name, member, Type)                                                                      \
    void FrostedGlassCard::name (Type value)                                                                           \
    {                                                                                                                  \
        member = value;                                                                                                \
        cacheValid = false;                                                                                            \
        repaint();                                                                                                     \
    }

ORVALENT_GLASS_SETTER (setTintColour, tintColour, juce::Colour)
ORVALENT_GLASS_SETTER (setNoiseOpacity, noiseOpacity, float)
ORVALENT_GLASS_SETTER (setCornerRadius, cornerRadius, float)
ORVALENT_GLASS_SETTER (setBorderEnabled, borderEnabled, bool)
ORVALENT_GLASS_SETTER (setBorderThickness, borderThickness, float)
ORVALENT_GLASS_SETTER (setHighlightEnabled, highlightEnabled, bool)
ORVALENT_GLASS_SETTER (setFallbackFillEnabled, fallbackFillEnabled, bool)

#undef ORVALENT_GLASS_SETTER

void FrostedGlassCard::resized() { dropImages(); }

void FrostedGlassCard::moved() { dropImages(); }

//==============================================================================
void FrostedGlassCard::captureBackdrop (juce::Component* source, juce::Rectangle<int>& area)
{
    if (source == nullptr || area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    area = area.getIntersection (source->getLocalBounds());
    if (area.isEmpty())
        return;

    // One capture at a time in the whole process: a capture's own rendering may reach another card.
    if (captureRunning.exchange (true))
        return;

    auto* target = alphaTarget != nullptr ? alphaTarget : this;
    const auto previousAlpha = target->getAlpha();
    target->setAlpha (0.0f);

    const auto w = (int) std::nearbyint ((double) area.getWidth() * snapshotScale);
    const auto h = (int) std::nearbyint ((double) area.getHeight() * snapshotScale);
    juce::Image snapshot;
    if (w > 0 && h > 0)
    {
        snapshot = source->createComponentSnapshot (area, true, snapshotScale);
        if (snapshot.isValid())
        {
            snapshot = snapshot.convertedToFormat (juce::Image::ARGB);
            const auto radius = juce::jmax (1, (int) std::nearbyint ((double) blurRadius * snapshotScale));
            blurInPlace (snapshot, radius);
        }
    }

    target->setAlpha (previousAlpha);

    backdrop = snapshot;
    if (effectsEnabled && saturation != 1.0f && backdrop.isValid())
        scaleSaturation (backdrop, saturation);
    backdropValid = backdrop.isValid();
    cacheValid = false;
    repaint();

    captureRunning = false;
}

void FrostedGlassCard::blurInPlace (juce::Image& image, int radius)
{
    if (radius <= 0 || ! image.isValid())
        return;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const auto w = data.width, h = data.height, channels = data.pixelStride;
    std::vector<int> a ((size_t) juce::jmax (w, h)), b (a.size());

    for (int y = 0; y < h; ++y)
        for (int c = 0; c < channels; ++c)
            blurLine (data.getLinePointer (y) + c, w, data.pixelStride, radius, a, b);

    for (int x = 0; x < w; ++x)
        for (int c = 0; c < channels; ++c)
            blurLine (data.getPixelPointer (x, 0) + c, h, data.lineStride, radius, a, b);
}

void FrostedGlassCard::scaleSaturation (juce::Image& image, float factor)
{
    if (! image.isValid() || image.getFormat() != juce::Image::ARGB)
        return;

    // With hue and brightness (the largest channel) kept, every channel moves toward the brightness in
    // proportion to the saturation; premultiplied channels scale alike, so they need no unpremultiplying.
    const auto f = juce::jlimit (0.0f, 1.0f / 1.0e-6f, factor);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < data.height; ++y)
    {
        auto* p = reinterpret_cast<juce::PixelARGB*> (data.getLinePointer (y));
        for (int x = 0; x < data.width; ++x, ++p)
        {
            const float r = p->getRed(), g = p->getGreen(), b = p->getBlue();
            const auto v = juce::jmax (r, g, b);
            const auto move = [v, f] (float channel)
            { return (juce::uint8) juce::jlimit (0.0f, v, std::nearbyint (v - f * (v - channel))); };
            p->setARGB (p->getAlpha(), move (r), move (g), move (b));
        }
    }
}

const juce::Image& FrostedGlassCard::getNoiseTile()
{
    static const juce::Image tile = []
    {
        juce::Image image (juce::Image::ARGB, 64, 64, true);
        juce::Random random (42);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const auto v = (juce::uint8) random.nextInt (256);
                image.setPixelAt (x, y, juce::Colour (v, v, v, (juce::uint8) 40));
            }
        return image;
    }();
    return tile;
}

//==============================================================================
void FrostedGlassCard::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    if (w <= 0 || h <= 0)
        return;

    const auto scale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto bounds = getLocalBounds();
    if (! (cacheValid && cache.isValid() && cacheBounds == bounds && std::abs (cacheScale - scale) <= 0.01f))
    {
        cache = juce::Image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) w * scale)),
                             juce::jmax (1, juce::roundToInt ((float) h * scale)), true);
        juce::Graphics cg (cache);
        cg.addTransform (juce::AffineTransform::scale (scale));
        renderGlass (cg, (float) w, (float) h);
        cacheValid = true;
        cacheBounds = bounds;
        cacheScale = scale;
    }

    g.drawImage (cache, bounds.toFloat());
}

void FrostedGlassCard::renderGlass (juce::Graphics& g, float w, float h) const
{
    const juce::Rectangle<float> area (0.0f, 0.0f, w, h);
    juce::Path shape;
    shape.addRoundedRectangle (area, cornerRadius);

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (shape);

        bool base = true;
        if (backdropValid)
        {
            g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
            g.drawImage (backdrop, area);
        }
        else if (fallbackFillEnabled)
        {
            const bool darkText = ThemeColours::primaryText.getBrightness() < 0.5f;
            g.fillAll (drawerStyle == 1 ? (darkText ? juce::Colour (0xccffffff) : juce::Colours::transparentBlack)
                                        : juce::Colour (0xff0a0a0a));
        }
        else
        {
            base = false;
        }

        if (base)
        {
            if (effectsEnabled && noiseOpacity > 0.0f)
            {
                g.setTiledImageFill (getNoiseTile(), 0, 0, noiseOpacity);
                g.fillRect (area);
            }
            g.setColour (tintColour);
            g.fillRect (area);
        }
    }

    if (borderEnabled && borderThickness > 0.0f)
    {
        juce::ColourGradient border;
        if (drawerBorder)
        {
            border = juce::ColourGradient (ThemeColours::drawerBorderStart, 0.0f, 0.0f, ThemeColours::drawerBorderEnd,
                                           w, h, false);
            border.addColour (0.08, ThemeColours::drawerBorderLight);
            border.addColour (0.87, ThemeColours::drawerBorderShade);
        }
        else
        {
            border = juce::ColourGradient (ThemeColours::accentSecondary, 0.0f, 0.0f, ThemeColours::accentFuchsia, w, h,
                                           false);
            border.addColour (0.5, ThemeColours::accentPrimaryDeep);
        }
        g.setGradientFill (border);
        g.drawRoundedRectangle (area, cornerRadius, borderThickness);
    }

    if (effectsEnabled && highlightEnabled)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (shape);
        g.setGradientFill (juce::ColourGradient (ThemeColours::glowCentre, w * 0.5f, h * 0.5f, ThemeColours::glowEdge,
                                                 w * 0.5f + 0.6f * h, h * 0.5f, true));
        g.fillRect (area);
    }
}

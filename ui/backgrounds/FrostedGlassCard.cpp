#include "ui/backgrounds/FrostedGlassCard.h"

#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/FrameBlit.h"

#include <atomic>
#include <cmath>
#include <vector>

namespace
{
std::atomic<bool> captureRunning { false };

/** StackBlur's multiply-shift pair for radius r: (sum x mul) >> shift divides by (r + 1)^2. The shift is
    the smallest with 2^shift > 256 (r + 1)^2 and mul = ceil (2^shift / (r + 1)^2), which gives the
    published tables (512, 512, 456, 512, 328 ... with shifts 9, 11, 12, 13, 13 ...). */
struct StackBlurTables
{
    int mul[255] {};
    int shift[255] {};

    StackBlurTables()
    {
        for (int r = 0; r < 255; ++r)
        {
            const juce::int64 divisor = (juce::int64) (r + 1) * (r + 1);
            int s = 0;
            while (((juce::int64) 1 << s) <= 256 * divisor)
                ++s;
            shift[r] = s;
            mul[r] = (int) ((((juce::int64) 1 << s) + divisor - 1) / divisor);
        }
    }
};

const StackBlurTables& stackBlurTables()
{
    static const StackBlurTables tables;
    return tables;
}

/** One StackBlur pass over n values, `step` apart, of every channel in `channels`, edge values repeated:
    the triangle-weighted sum of the 2r + 1 neighbours, divided by the table pair. */
void stackBlurLine (juce::uint8* data, int n, int step, int channels, int radius, std::vector<int>& line)
{
    const auto& tables = stackBlurTables();
    const auto mul = (juce::int64) tables.mul[radius];
    const auto shift = tables.shift[radius];
    const auto last = n - 1;

    for (int c = 0; c < channels; ++c)
    {
        for (int i = 0; i < n; ++i)
            line[(size_t) i] = data[(size_t) i * (size_t) step + (size_t) c];
        const auto at = [&] (int i) { return (juce::int64) line[(size_t) juce::jlimit (0, last, i)]; };

        // sum: the weighted window; in: the values that gain weight next (right half with the centre),
        // out: those that lose weight (left half with the centre).
        juce::int64 sum = 0, in = 0, out = 0;
        for (int k = -radius; k <= radius; ++k)
        {
            const auto v = at (k);
            sum += (radius + 1 - std::abs (k)) * v;
            if (k <= 0)
                out += v;
            if (k > 0)
                in += v;
        }

        for (int x = 0; x < n; ++x)
        {
            data[(size_t) x * (size_t) step + (size_t) c] = (juce::uint8) ((sum * mul) >> shift);
            sum -= out;
            out -= at (x - radius);
            const auto entering = at (x + radius + 1);
            in += entering;
            sum += in;
            const auto centre = at (x + 1);
            out += centre;
            in -= centre;
        }
    }
}
/** a + (b - a) x f / 256 on all four 8-bit channels of two packed pixels at once. */
inline juce::uint32 lerpPacked (juce::uint32 a, juce::uint32 b, juce::uint32 f) noexcept
{
    const auto g = 256 - f;
    const auto rb = (((a & 0x00ff00ffu) * g + (b & 0x00ff00ffu) * f) >> 8) & 0x00ff00ffu;
    const auto ag = (((a >> 8) & 0x00ff00ffu) * g + ((b >> 8) & 0x00ff00ffu) * f) & 0xff00ff00u;
    return rb | ag;
}

/** p x f / 256 on all four channels of a packed pixel. */
inline juce::uint32 scalePacked (juce::uint32 p, juce::uint32 f) noexcept
{
    return (((p & 0x00ff00ffu) * f >> 8) & 0x00ff00ffu) | ((((p >> 8) & 0x00ff00ffu) * f) & 0xff00ff00u);
}

/** Scales the small picture up over the whole destination (bilinear, premultiplied), laying the grain
    tile over it at the given opacity when there is one. */
void upscaleWithGrain (const juce::Image& small, juce::Image& destination, const juce::Image* grain, float opacity)
{
    const juce::Image::BitmapData src (small, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dst (destination, juce::Image::BitmapData::writeOnly);
    const auto sw = src.width, sh = src.height, dw = dst.width, dh = dst.height;

    struct Tap
    {
        int i0, i1;
        juce::uint32 f; // weight of i1, 0..256
    };
    const auto taps = [] (int sourceSize, int destinationSize)
    {
        std::vector<Tap> result ((size_t) destinationSize);
        for (int i = 0; i < destinationSize; ++i)
        {
            const auto u =
                juce::jlimit (0.0, (double) (sourceSize - 1), ((double) i + 0.5) * sourceSize / destinationSize - 0.5);
            const auto i0 = (int) u;
            result[(size_t) i] = { i0, juce::jmin (i0 + 1, sourceSize - 1), (juce::uint32) ((u - i0) * 256.0 + 0.5) };
        }
        return result;
    };
    const auto columns = taps (sw, dw), rows = taps (sh, dh);

    // The grain over the picture: out = out x (1 - alpha x opacity) + grain x opacity (premultiplied).
    std::vector<juce::uint32> keep, add;
    if (grain != nullptr && opacity > 0.0f)
    {
        keep.resize (64 * 64);
        add.resize (64 * 64);
        const juce::Image::BitmapData tile (*grain, juce::Image::BitmapData::readOnly);
        const auto o = (juce::uint32) juce::jlimit (0, 256, (int) (opacity * 256.0f + 0.5f));
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const auto p = reinterpret_cast<const juce::PixelARGB*> (tile.getPixelPointer (x, y))->getNativeARGB();
                const auto scaled = scalePacked (p, o);
                keep[(size_t) (y * 64 + x)] = 256 - (scaled >> 24);
                add[(size_t) (y * 64 + x)] = scaled;
            }
    }

    std::vector<juce::uint32> line ((size_t) sw);
    for (int y = 0; y < dh; ++y)
    {
        const auto& row = rows[(size_t) y];
        const auto* top = reinterpret_cast<const juce::uint32*> (src.getLinePointer (row.i0));
        const auto* bottom = reinterpret_cast<const juce::uint32*> (src.getLinePointer (row.i1));
        for (int x = 0; x < sw; ++x)
            line[(size_t) x] = lerpPacked (top[x], bottom[x], row.f);

        auto* out = reinterpret_cast<juce::uint32*> (dst.getLinePointer (y));
        if (keep.empty())
        {
            for (int x = 0; x < dw; ++x)
            {
                const auto& c = columns[(size_t) x];
                out[x] = lerpPacked (line[(size_t) c.i0], line[(size_t) c.i1], c.f);
            }
            continue;
        }

        const auto* keepRow = keep.data() + ((y & 63) << 6);
        const auto* addRow = add.data() + ((y & 63) << 6);
        for (int x = 0; x < dw; ++x)
        {
            const auto& c = columns[(size_t) x];
            const auto pixel = lerpPacked (line[(size_t) c.i0], line[(size_t) c.i1], c.f);
            out[x] = scalePacked (pixel, keepRow[x & 63]) + addRow[x & 63];
        }
    }
}

/** Clears what lies outside the rounded rectangle of the image's size (anti-aliased corners). */
void applyRoundedCorners (juce::Image& image, float radius)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const auto w = data.width, h = data.height;
    radius = juce::jmin (radius, (float) w * 0.5f, (float) h * 0.5f);
    const auto extent = (int) std::ceil (radius);
    if (extent <= 0)
        return;

    for (int cy = 0; cy < extent; ++cy)
        for (int cx = 0; cx < extent; ++cx)
        {
            // Distance of the pixel centre from the corner circle's centre, as seen from the top-left corner.
            const auto dx = radius - ((float) cx + 0.5f), dy = radius - ((float) cy + 0.5f);
            const auto coverage = juce::jlimit (0.0f, 1.0f, radius - std::sqrt (dx * dx + dy * dy) + 0.5f);
            if (coverage >= 1.0f)
                continue;
            const auto weight = (juce::uint32) (coverage * 256.0f + 0.5f);
            for (auto [x, y] : { std::pair { cx, cy }, std::pair { w - 1 - cx, cy }, std::pair { cx, h - 1 - cy },
                                 std::pair { w - 1 - cx, h - 1 - cy } })
                reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y))->multiplyAlpha ((int) weight);
        }
}
} // namespace

FrostedGlassCard::FrostedGlassCard() { setOpaque (false); }

FrostedGlassCard::~FrostedGlassCard()
{
    stopTimer();
    dropImages();
}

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
    radius = juce::jmin (radius, 254);
    if (radius <= 0 || ! image.isValid())
        return;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const auto w = data.width, h = data.height, c = data.pixelStride;
    std::vector<int> line ((size_t) juce::jmax (w, h));

    for (int y = 0; y < h; ++y)
        stackBlurLine (data.getLinePointer (y), w, c, c, radius, line);
    for (int x = 0; x < w; ++x)
        stackBlurLine (data.getPixelPointer (x, 0), h, data.lineStride, c, radius, line);
}

int FrostedGlassCard::stackBlurMultiplier (int radius) { return stackBlurTables().mul[juce::jlimit (0, 254, radius)]; }

int FrostedGlassCard::stackBlurShift (int radius) { return stackBlurTables().shift[juce::jlimit (0, 254, radius)]; }

void FrostedGlassCard::scaleSaturation (juce::Image& image, float factor)
{
    if (! image.isValid())
        return;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const auto format = image.getFormat();
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
        {
            auto* p = data.getPixelPointer (x, y);
            juce::Colour colour;
            if (format == juce::Image::ARGB)
                colour = juce::Colour (reinterpret_cast<juce::PixelARGB*> (p)->getUnpremultiplied());
            else if (format == juce::Image::RGB)
                colour = juce::Colour (p[juce::PixelRGB::indexR], p[juce::PixelRGB::indexG], p[juce::PixelRGB::indexB]);
            else
                colour = juce::Colour (p[0], p[0], p[0], p[0]);

            float hue, saturation, brightness;
            colour.getHSB (hue, saturation, brightness);
            const auto alpha = colour.getAlpha();
            const juce::Colour result (hue, juce::jlimit (0.0f, 1.0f, saturation * factor), brightness, alpha);
            const auto premultiply = [alpha] (juce::uint8 v) { return (juce::uint8) ((v * alpha + 127) >> 8); };

            if (format == juce::Image::ARGB)
                reinterpret_cast<juce::PixelARGB*> (p)->setARGB (alpha, premultiply (result.getRed()),
                                                                 premultiply (result.getGreen()),
                                                                 premultiply (result.getBlue()));
            else if (format == juce::Image::RGB)
                reinterpret_cast<juce::PixelRGB*> (p)->setARGB (255, result.getRed(), result.getGreen(),
                                                                result.getBlue());
            else
                p[0] = premultiply (result.getRed());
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
        if (backdropValid)
        {
            renderGlassFromBackdrop (scale);
        }
        else
        {
            juce::Graphics cg (cache);
            cg.addTransform (juce::AffineTransform::scale (scale));
            renderGlass (cg, (float) w, (float) h);
        }
        cacheValid = true;
        cacheBounds = bounds;
        cacheScale = scale;
    }

    FrameBlit::draw (g, cache, bounds.toFloat());
    paintContent (g);
}

void FrostedGlassCard::timerCallback()
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;
    auto area = isTransformed() ? getBoundsInParent() : getBounds();
    captureBackdrop (parent, area);
}

void FrostedGlassCard::renderGlassFromBackdrop (float scale)
{
    // The backdrop, tint and highlight are smooth: they are composed at the backdrop's small size and
    // scaled up once, the grain added on the way; only the corners and the border are drawn at full size.
    const auto w = (float) getWidth(), h = (float) getHeight();
    auto small = backdrop.createCopy();
    {
        juce::Graphics g (small);
        g.addTransform (juce::AffineTransform::scale ((float) small.getWidth() / w, (float) small.getHeight() / h));
        g.setColour (tintColour);
        g.fillAll();
        if (effectsEnabled && highlightEnabled)
            fillHighlight (g, w, h);
    }

    upscaleWithGrain (small, cache, effectsEnabled ? &getNoiseTile() : nullptr, noiseOpacity);
    applyRoundedCorners (cache, cornerRadius * scale);

    juce::Graphics g (cache);
    g.addTransform (juce::AffineTransform::scale (scale));
    drawBorder (g, w, h);
}

void FrostedGlassCard::fillHighlight (juce::Graphics& g, float w, float h) const
{
    g.setGradientFill (juce::ColourGradient (ThemeColours::glowCentre, w * 0.5f, h * 0.5f, ThemeColours::glowEdge,
                                             w * 0.5f + 0.6f * h, h * 0.5f, true));
    g.fillRect (0.0f, 0.0f, w, h);
}

void FrostedGlassCard::drawBorder (juce::Graphics& g, float w, float h) const
{
    if (! borderEnabled || borderThickness <= 0.0f)
        return;

    juce::ColourGradient border;
    if (drawerBorder)
    {
        border = juce::ColourGradient (ThemeColours::drawerBorderStart, 0.0f, 0.0f, ThemeColours::drawerBorderEnd, w, h,
                                       false);
        border.addColour (0.08, ThemeColours::drawerBorderLight);
        border.addColour (0.87, ThemeColours::drawerBorderShade);
    }
    else
    {
        border =
            juce::ColourGradient (ThemeColours::accentSecondary, 0.0f, 0.0f, ThemeColours::accentFuchsia, w, h, false);
        border.addColour (0.5, ThemeColours::accentPrimaryDeep);
    }
    g.setGradientFill (border);
    g.drawRoundedRectangle (0.0f, 0.0f, w, h, cornerRadius, borderThickness);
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

    drawBorder (g, w, h);

    if (effectsEnabled && highlightEnabled)
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (shape);
        fillHighlight (g, w, h);
    }
}

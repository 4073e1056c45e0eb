#include "ui/views/StereoFieldFrame.h"

#include "ui/views/StereoFieldImages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
/** Records an edge table's levels per pixel as an image fill would use them: 255 where it blends unscaled. */
struct LevelRecorder
{
    std::uint8_t* levels;
    int width;
    std::uint8_t* row = nullptr;

    void setEdgeTableYPos (int y) noexcept { row = levels + (size_t) y * (size_t) width; }
    void handleEdgeTablePixel (int x, int level) noexcept { row[x] = (std::uint8_t) level; }
    void handleEdgeTablePixelFull (int x) noexcept { row[x] = 255; }
    void handleEdgeTableLine (int x, int count, int level) noexcept
    {
        std::memset (row + x, level >= 0xfe ? 255 : level, (size_t) count);
    }
    void handleEdgeTableLineFull (int x, int count) noexcept { std::memset (row + x, 255, (size_t) count); }
};

/** A pixel blended over opaque white. */
juce::PixelARGB overWhite (juce::PixelARGB p) noexcept
{
    juce::PixelARGB white (255, 255, 255, 255);
    white.blend (p);
    return white;
}

/** The overlay over what lies under it, to be blended over an opaque background afterwards. Over black that is
    what blending the layers in turn gives; over white, blending once lets more of the background through than
    blending in turn (each blend truncates), so the alpha grows by that excess, which scales with the background. */
inline juce::PixelARGB composed (juce::PixelARGB below, juce::PixelARGB belowOverWhite, juce::PixelARGB over) noexcept
{
    auto p = below;
    p.blend (over);
    auto inTurn = belowOverWhite;
    inTurn.blend (over);
    juce::PixelARGB once (255, 255, 255, 255);
    once.blend (p);
    const auto excess =
        (once.getRed() - inTurn.getRed()) + (once.getGreen() - inTurn.getGreen()) + (once.getBlue() - inTurn.getBlue());
    if (excess > 0)
        p.setAlpha ((juce::uint8) std::min (255, p.getAlpha() + (excess + 1) / 3));
    return p;
}
} // namespace

void StereoFieldFrame::setLayers (const juce::Image& backdropIn, const juce::Image& overlayIn, const juce::Path& shape,
                                  const juce::AffineTransform& toPixels)
{
    const auto backdrop = backdropIn.convertedToFormat (juce::Image::ARGB);
    const auto overlay = overlayIn.convertedToFormat (juce::Image::ARGB);
    width = backdrop.getWidth();
    height = backdrop.getHeight();
    jassert (overlay.getBounds() == backdrop.getBounds());
    frame = juce::Image (juce::Image::ARGB, width, height, false);

    std::vector<std::uint8_t> shapeLevels ((size_t) (width * height), 0);
    const juce::EdgeTable table ({ 0, 0, width, height }, shape, toPixels);
    LevelRecorder recorder { shapeLevels.data(), width };
    table.iterate (recorder);

    texels.assign ((size_t) (width * height), {});
    changed.clear();
    fresh.clear();
    rowSpans.clear();
    numLayers = 0;
    const juce::Image::BitmapData b (backdrop, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData o (overlay, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData f (frame, juce::Image::BitmapData::writeOnly);
    jassert (f.lineStride == width * 4);
    for (int top = 0; top < height; top += StereoFieldImages::bandRows)
    {
        int left = width, right = 0;
        for (int y = top; y < std::min (height, top + StereoFieldImages::bandRows); ++y)
        {
            const auto* back = reinterpret_cast<const juce::PixelARGB*> (b.getLinePointer (y));
            const auto* over = reinterpret_cast<const juce::PixelARGB*> (o.getLinePointer (y));
            auto* out = reinterpret_cast<juce::PixelARGB*> (f.getLinePointer (y));
            for (int x = 0; x < width; ++x)
            {
                const auto index = (size_t) (y * width + x);
                auto& t = texels[index];
                t.back = back[x];
                t.over = over[x];
                t.clean = composed (back[x], overWhite (back[x]), over[x]);
                t.level = shapeLevels[index];
                out[x] = t.clean;
                if (t.clean.getAlpha() != 0 || t.level != 0)
                {
                    left = std::min (left, x);
                    right = std::max (right, x + 1);
                }
            }
        }
        if (left < right)
            rowSpans.push_back ({ left, top, right - left, std::min (StereoFieldImages::bandRows, height - top) });
    }
}

void StereoFieldFrame::begin() { numLayers = 0; }

void StereoFieldFrame::addDots (const DotLayer& dots, juce::Colour colour)
{
    if (! frame.isValid() || numLayers >= (int) layers.size())
        return;
    layers[(size_t) numLayers++] = { &dots, colour.getPixelARGB() }; // premultiplied
}

void StereoFieldFrame::finish()
{
    if (! frame.isValid())
        return;
    const juce::Image::BitmapData f (frame, juce::Image::BitmapData::readWrite);
    auto* out = reinterpret_cast<juce::PixelARGB*> (f.data);
    auto* texel = texels.data();
    const auto size = width * height;

    // Each lit pixel once: the backdrop, every layer's dots over it in turn, then the overlay. The pixels lie far
    // apart: their memory is asked for a few pixels ahead.
    constexpr size_t ahead = 48;
    fresh.clear();
    for (int k = 0; k < numLayers; ++k)
    {
        const auto& lit = layers[(size_t) k].dots->getLit();
        for (size_t n = 0; n < lit.size(); ++n)
        {
            if (n + ahead < lit.size() && lit[n + ahead] < size)
            {
                __builtin_prefetch (texel + lit[n + ahead]);
                __builtin_prefetch (out + lit[n + ahead], 1);
            }
            const auto index = lit[n];
            if (index >= size)
                continue;
            auto& t = texel[index];
            if (t.mark != 0 || t.level == 0)
                continue;
            auto below = t.back;
            auto belowWhite = overWhite (below);
            for (int j = k; j < numLayers; ++j)
            {
                const auto coverage = layers[(size_t) j].dots->coverageAtIndex (index);
                if (coverage == 0)
                    continue;
                auto p = layers[(size_t) j].colour;
                p.multiplyAlpha (coverage);
                if (t.level == 255)
                {
                    below.blend (p);
                    belowWhite.blend (p);
                }
                else
                {
                    below.blend (p, (juce::uint32) t.level);
                    belowWhite.blend (p, (juce::uint32) t.level);
                }
            }
            out[index] = composed (below, belowWhite, t.over);
            t.mark = 1;
            fresh.push_back (index);
        }
    }

    // The last frame's dots that are gone.
    for (size_t n = 0; n < changed.size(); ++n)
    {
        if (n + ahead < changed.size())
        {
            __builtin_prefetch (texel + changed[n + ahead]);
            __builtin_prefetch (out + changed[n + ahead], 1);
        }
        if (const auto index = changed[n]; texel[index].mark == 0)
            out[index] = texel[index].clean;
    }
    for (const auto index : fresh)
        texel[index].mark = 0;
    std::swap (changed, fresh);
    numLayers = 0;
}

void StereoFieldFrame::draw (juce::Graphics& g, juce::Rectangle<float> bounds) const
{
    if (frame.isValid())
        StereoFieldImages::drawInBands (g, frame, bounds, rowSpans);
}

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
juce::PixelARGB composed (juce::PixelARGB below, juce::PixelARGB belowOverWhite, juce::PixelARGB over) noexcept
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
    backdrop = backdropIn.convertedToFormat (juce::Image::ARGB);
    overlay = overlayIn.convertedToFormat (juce::Image::ARGB);
    width = backdrop.getWidth();
    height = backdrop.getHeight();
    jassert (overlay.getBounds() == backdrop.getBounds());
    clean = juce::Image (juce::Image::ARGB, width, height, false);

    shapeLevels.assign ((size_t) (width * height), 0);
    marks.assign ((size_t) (width * height), 0);
    const juce::EdgeTable table ({ 0, 0, width, height }, shape, toPixels);
    LevelRecorder recorder { shapeLevels.data(), width };
    table.iterate (recorder);

    changed.clear();
    fresh.clear();
    rowSpans.clear();
    numLayers = 0;
    const juce::Image::BitmapData b (backdrop, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData o (overlay, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData c (clean, juce::Image::BitmapData::writeOnly);
    jassert (b.lineStride == width * 4 && o.lineStride == width * 4 && c.lineStride == width * 4);
    for (int top = 0; top < height; top += StereoFieldImages::bandRows)
    {
        int left = width, right = 0;
        for (int y = top; y < std::min (height, top + StereoFieldImages::bandRows); ++y)
        {
            const auto* back = reinterpret_cast<const juce::PixelARGB*> (b.getLinePointer (y));
            const auto* over = reinterpret_cast<const juce::PixelARGB*> (o.getLinePointer (y));
            auto* out = reinterpret_cast<juce::PixelARGB*> (c.getLinePointer (y));
            for (int x = 0; x < width; ++x)
            {
                out[x] = composed (back[x], overWhite (back[x]), over[x]);
                if (out[x].getAlpha() != 0 || shapeLevels[(size_t) (y * width + x)] != 0)
                {
                    left = std::min (left, x);
                    right = std::max (right, x + 1);
                }
            }
        }
        if (left < right)
            rowSpans.push_back ({ left, top, right - left, std::min (StereoFieldImages::bandRows, height - top) });
    }
    frame = clean.createCopy();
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
    const juce::Image::BitmapData b (backdrop, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData o (overlay, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData c (clean, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData f (frame, juce::Image::BitmapData::readWrite);
    const auto* back = reinterpret_cast<const juce::PixelARGB*> (b.data);
    const auto* over = reinterpret_cast<const juce::PixelARGB*> (o.data);
    const auto* without = reinterpret_cast<const juce::PixelARGB*> (c.data);
    auto* out = reinterpret_cast<juce::PixelARGB*> (f.data);
    const auto size = width * height;

    // Each lit pixel once: the backdrop, every layer's dots over it in turn, then the overlay.
    fresh.clear();
    for (int k = 0; k < numLayers; ++k)
        layers[(size_t) k].dots->forEachLit (
            [&] (int index, int)
            {
                if (index >= size || marks[(size_t) index] != 0)
                    return;
                const auto level = shapeLevels[(size_t) index];
                if (level == 0)
                    return;
                auto below = back[index];
                auto belowWhite = overWhite (below);
                for (int j = k; j < numLayers; ++j)
                {
                    const auto coverage = layers[(size_t) j].dots->coverageAtIndex (index);
                    if (coverage == 0)
                        continue;
                    auto p = layers[(size_t) j].colour;
                    p.multiplyAlpha (coverage);
                    if (level == 255)
                    {
                        below.blend (p);
                        belowWhite.blend (p);
                    }
                    else
                    {
                        below.blend (p, (juce::uint32) level);
                        belowWhite.blend (p, (juce::uint32) level);
                    }
                }
                out[index] = composed (below, belowWhite, over[index]);
                marks[(size_t) index] = 1;
                fresh.push_back (index);
            });

    // The last frame's dots that are gone.
    for (const auto index : changed)
        if (marks[(size_t) index] == 0)
            out[index] = without[index];
    for (const auto index : fresh)
        marks[(size_t) index] = 0;
    std::swap (changed, fresh);
    numLayers = 0;
}

void StereoFieldFrame::draw (juce::Graphics& g, juce::Rectangle<float> bounds) const
{
    if (frame.isValid())
        StereoFieldImages::drawInBands (g, frame, bounds, rowSpans);
}

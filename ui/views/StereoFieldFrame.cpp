#include "ui/views/StereoFieldFrame.h"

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

/** Rows per band of the region the frame is drawn through. */
constexpr int bandRows = 16;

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
    under = backdrop.createCopy();
    underOverWhite = juce::Image (juce::Image::ARGB, width, height, false);
    frame = juce::Image (juce::Image::ARGB, width, height, false);

    shapeLevels.assign ((size_t) (width * height), 0);
    marks.assign ((size_t) (width * height), 0);
    const juce::EdgeTable table ({ 0, 0, width, height }, shape, toPixels);
    LevelRecorder recorder { shapeLevels.data(), width };
    table.iterate (recorder);

    changed.clear();
    rowSpans.clear();
    const juce::Image::BitmapData b (backdrop, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData o (overlay, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData w (underOverWhite, juce::Image::BitmapData::writeOnly);
    const juce::Image::BitmapData f (frame, juce::Image::BitmapData::writeOnly);
    jassert (b.lineStride == width * 4 && w.lineStride == width * 4 && f.lineStride == width * 4);
    for (int top = 0; top < height; top += bandRows)
    {
        int left = width, right = 0;
        for (int y = top; y < std::min (height, top + bandRows); ++y)
        {
            const auto* back = reinterpret_cast<const juce::PixelARGB*> (b.getLinePointer (y));
            const auto* over = reinterpret_cast<const juce::PixelARGB*> (o.getLinePointer (y));
            auto* white = reinterpret_cast<juce::PixelARGB*> (w.getLinePointer (y));
            auto* out = reinterpret_cast<juce::PixelARGB*> (f.getLinePointer (y));
            for (int x = 0; x < width; ++x)
            {
                white[x] = overWhite (back[x]);
                out[x] = composed (back[x], white[x], over[x]);
                if (out[x].getAlpha() != 0 || shapeLevels[(size_t) (y * width + x)] != 0)
                {
                    left = std::min (left, x);
                    right = std::max (right, x + 1);
                }
            }
        }
        if (left < right)
            rowSpans.push_back ({ left, top, right - left, std::min (bandRows, height - top) });
    }
}

void StereoFieldFrame::begin()
{
    if (! frame.isValid())
        return;
    // The pixels the last frame changed show the backdrop again; finish composes them with this frame's.
    const juce::Image::BitmapData b (backdrop, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData u (under, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData w (underOverWhite, juce::Image::BitmapData::readWrite);
    const auto* back = reinterpret_cast<const juce::PixelARGB*> (b.data);
    auto* below = reinterpret_cast<juce::PixelARGB*> (u.data);
    auto* belowWhite = reinterpret_cast<juce::PixelARGB*> (w.data);
    for (const auto index : changed)
    {
        below[index] = back[index];
        belowWhite[index] = overWhite (back[index]);
        marks[(size_t) index] = 2;
    }
}

void StereoFieldFrame::addDots (const DotLayer& dots, juce::Colour colour)
{
    if (! frame.isValid())
        return;
    const juce::Image::BitmapData u (under, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData w (underOverWhite, juce::Image::BitmapData::readWrite);
    auto* below = reinterpret_cast<juce::PixelARGB*> (u.data);
    auto* belowWhite = reinterpret_cast<juce::PixelARGB*> (w.data);
    const auto argb = colour.getPixelARGB(); // premultiplied
    const auto size = width * height;
    dots.forEachLit (
        [&] (int index, int coverage)
        {
            if (index >= size)
                return;
            const auto level = shapeLevels[(size_t) index];
            if (level == 0)
                return;
            auto p = argb;
            p.multiplyAlpha (coverage);
            if (level == 255)
            {
                below[index].blend (p);
                belowWhite[index].blend (p);
            }
            else
            {
                below[index].blend (p, (juce::uint32) level);
                belowWhite[index].blend (p, (juce::uint32) level);
            }
            auto& mark = marks[(size_t) index];
            if (mark == 0)
                changed.push_back (index);
            mark = 1;
        });
}

void StereoFieldFrame::finish()
{
    if (! frame.isValid())
        return;
    const juce::Image::BitmapData u (under, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData w (underOverWhite, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData o (overlay, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData f (frame, juce::Image::BitmapData::readWrite);
    const auto* below = reinterpret_cast<const juce::PixelARGB*> (u.data);
    const auto* belowWhite = reinterpret_cast<const juce::PixelARGB*> (w.data);
    const auto* over = reinterpret_cast<const juce::PixelARGB*> (o.data);
    auto* out = reinterpret_cast<juce::PixelARGB*> (f.data);
    for (const auto index : changed)
        out[index] = composed (below[index], belowWhite[index], over[index]);

    // What the dots changed now is what the next frame resets; pixels that only went back drop out.
    size_t kept = 0;
    for (size_t i = 0; i < changed.size(); ++i)
    {
        const auto index = changed[i];
        if (marks[(size_t) index] == 1)
            changed[kept++] = index;
        marks[(size_t) index] = 0;
    }
    changed.resize (kept);
}

void StereoFieldFrame::draw (juce::Graphics& g, juce::Rectangle<float> bounds) const
{
    if (! frame.isValid() || bounds.isEmpty())
        return;
    // At a whole number of pixels per unit the frame goes in bands, each only as wide as where it is not clear;
    // otherwise whole.
    const auto perUnit = juce::roundToInt ((float) width / bounds.getWidth());
    const auto whole = perUnit < 1 || bandRows % perUnit != 0 || (float) (width / perUnit) != bounds.getWidth() ||
                       (float) (height / perUnit) != bounds.getHeight() ||
                       bounds.getX() != std::floor (bounds.getX()) || bounds.getY() != std::floor (bounds.getY());
    if (whole)
    {
        g.drawImage (frame, bounds, juce::RectanglePlacement::stretchToFit);
        return;
    }
    const auto x0 = (int) bounds.getX(), y0 = (int) bounds.getY();
    for (const auto& span : rowSpans)
    {
        const auto left = span.getX() / perUnit, right = (span.getRight() + perUnit - 1) / perUnit;
        const auto top = span.getY() / perUnit, bottom = (span.getBottom() + perUnit - 1) / perUnit;
        g.drawImage (frame, x0 + left, y0 + top, right - left, bottom - top, left * perUnit, top * perUnit,
                     (right - left) * perUnit, (bottom - top) * perUnit);
    }
}

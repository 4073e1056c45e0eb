#include "ui/views/SliceRasteriser.h"

#include <algorithm>
#include <cmath>

namespace
{
// Floor and ceiling of values known to be above -1 (pixel coordinates within a clip that starts at 0 or more).
inline int floorOf (float v) noexcept { return v < 0.0f ? -1 : (int) v; }
inline int ceilOf (float v) noexcept
{
    const int i = (int) v;
    return (float) i < v ? i + 1 : i;
}
} // namespace

void SliceRasteriser::setClip (juce::Rectangle<int> clipArea)
{
    clip = clipArea.getIntersection ({ 0, 0, 65535, 65535 });
}

void SliceRasteriser::setGradient (const juce::ColourGradient& gradient)
{
    const auto p1 = gradient.point1, p2 = gradient.point2;
    const auto entries =
        juce::jlimit (1, std::max (1, (gradient.getNumColours() - 1) << 8), 3 * (int) p1.getDistanceFrom (p2));
    lookup.resize ((size_t) entries);
    gradient.createLookupTable (lookup.data(), entries);

    // Table index of a pixel: floor (x gradientX + y gradientY + gradientStart), limited to the table.
    const auto dx = p2.x - p1.x, dy = p2.y - p1.y;
    const auto lengthSquared = dx * dx + dy * dy;
    if (! (lengthSquared > 1.0e-6f) || ! std::isfinite (lengthSquared))
    {
        gradientX = gradientY = gradientStart = 0.0f;
        return;
    }
    const auto k = (float) (entries - 1) / lengthSquared;
    gradientX = dx * k;
    gradientY = dy * k;
    gradientStart = -(p1.x * gradientX + p1.y * gradientY);
}

void SliceRasteriser::drawPolyline (juce::Image::BitmapData& target, const juce::Point<float>* points, int numPoints,
                                    float thickness, juce::uint8 opacity)
{
    if (clip.isEmpty() || numPoints < 2 || ! (thickness > 0.0f) || lookup.empty() || opacity == 0)
        return;

    // Locals, as pixel writes may alias members.
    const int last = (int) lookup.size() - 1;
    const juce::PixelARGB* const colours = lookup.data();
    const float gx = gradientX, gy = gradientY, g0 = gradientStart, alphaScale = (float) opacity;
    auto* const base = target.data;
    const int lineStride = target.lineStride, pixelStride = target.pixelStride;
    const int clipLeft = clip.getX(), clipTop = clip.getY(), clipRight = clip.getRight(), clipBottom = clip.getBottom();
    const float halfThickness = 0.5f * thickness;

    const auto blend = [colours, last, alphaScale] (juce::uint8* pixel, float position, float amount)
    {
        const int index = position <= 0.0f ? 0 : std::min ((int) position, last);
        reinterpret_cast<juce::PixelARGB*> (pixel)->blend (colours[index], (juce::uint32) (amount * alphaScale + 0.5f));
    };

    float left = points[0].x, right = left, top = points[0].y, bottom = top;
    for (int i = 1; i < numPoints; ++i)
    {
        const auto p0 = points[i - 1], p1 = points[i];
        left = std::min (left, p1.x);
        right = std::max (right, p1.x);
        top = std::min (top, p1.y);
        bottom = std::max (bottom, p1.y);

        // Walk the longer axis ("major"); the other is "minor". Selections rather than branches.
        const bool steep = std::abs (p1.y - p0.y) > std::abs (p1.x - p0.x);
        const float m0 = steep ? p0.y : p0.x, n0 = steep ? p0.x : p0.y;
        const float m1 = steep ? p1.y : p1.x, n1 = steep ? p1.x : p1.y;
        const bool flip = m1 < m0;
        const float a0 = flip ? m1 : m0, b0 = flip ? n1 : n0, a1 = flip ? m0 : m1, b1 = flip ? n0 : n1;
        const int majorLow = steep ? clipTop : clipLeft, majorHigh = steep ? clipBottom : clipRight;
        const int minorHigh = steep ? clipRight : clipBottom;
        const float minorLowF = (float) (steep ? clipLeft : clipTop), minorHighF = (float) minorHigh;
        const int majorStride = steep ? lineStride : pixelStride, minorStride = steep ? pixelStride : lineStride;
        const float majorStep = steep ? gy : gx, minorStep = steep ? gx : gy;

        // The columns (rows when steep) whose centres lie in [a0, a1).
        const float from = std::max (a0, (float) majorLow), to = std::min (a1, (float) majorHigh);
        if (! (from < to))
            continue;
        const int first = ceilOf (from - 0.5f), end = std::min (ceilOf (to - 0.5f), majorHigh);
        if (first >= end)
            continue;

        const float slope = (b1 - b0) / (a1 - a0);
        const float half = halfThickness * std::sqrt (1.0f + slope * slope);
        for (int major = first; major < end; ++major)
        {
            const float centre = b0 + slope * ((float) major + 0.5f - a0);
            const float from2 = std::max (centre - half, minorLowF), to2 = std::min (centre + half, minorHighF);
            if (! (from2 < to2))
                continue;

            const int minor = floorOf (from2);
            auto* pixel = base + major * majorStride + minor * minorStride;
            const float position = (float) major * majorStep + (float) minor * minorStep + g0;
            if (half <= 0.5f)
            {
                // At most two pixels; the second gets nothing when the extent ends in the first.
                const float split = (float) minor + 1.0f;
                blend (pixel, position, std::min (to2, split) - from2);
                if (to2 > split)
                    blend (pixel + minorStride, position + minorStep, to2 - split);
            }
            else
            {
                const int minorEnd = std::min (ceilOf (to2), minorHigh);
                for (int m = minor; m < minorEnd; ++m, pixel += minorStride)
                    blend (pixel, position + (float) (m - minor) * minorStep,
                           std::min (to2, (float) m + 1.0f) - std::max (from2, (float) m));
            }
        }
    }

    // Every pixel drawn lies within the thickness (at most thickness x sqrt 2 along an axis) of the points' bounds.
    const float margin = thickness + 1.0f;
    const auto reach =
        juce::Rectangle<float>::leftTopRightBottom (left - margin, top - margin, right + margin, bottom + margin);
    drawn =
        drawn.getUnion (clip.toFloat().getIntersection (reach).getSmallestIntegerContainer().getIntersection (clip));
}

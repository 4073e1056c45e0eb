/*
 * Reads alpha values to tell whether an area is fully opaque, and which columns of each horizontal
 * band hold something not fully transparent. The two functions are independent, and neither
 * changes the image.
 */
#include "ClearBounds.h"

#include <algorithm>

namespace pixels
{
bool isOpaque (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    if (area.isEmpty())
        return false;
    if (! image.hasAlphaChannel())
        return true;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    // The loop below reads four-byte pixels, so another format with alpha, such as single-channel,
    // is reported as not opaque unread.
    if (data.pixelFormat != juce::Image::ARGB)
        return false;
    // The alpha bytes of the area's rows, and-ed together: 255 only when every one is.
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        const auto* p = reinterpret_cast<const juce::PixelARGB*> (data.getLinePointer (y)) + area.getX();
        juce::uint8 all = 0xff;
        for (int x = 0; x < area.getWidth(); ++x)
            all &= p[x].getAlpha();
        if (all != 0xff)
            return false;
    }
    return true;
}

std::vector<juce::Rectangle<int>> nonClearBands (const juce::Image& image, int bandRows)
{
    std::vector<juce::Rectangle<int>> bands;
    if (! image.isValid() || bandRows < 1)
        return bands;
    const auto argb = image.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData data (argb, juce::Image::BitmapData::readOnly);
    const auto width = argb.getWidth(), height = argb.getHeight();
    // Per band, the first and last column of a row whose alpha is not 0.
    for (int top = 0; top < height; top += bandRows)
    {
        int left = width, right = 0;
        for (int y = top; y < std::min (height, top + bandRows); ++y)
        {
            const auto* row = reinterpret_cast<const juce::PixelARGB*> (data.getLinePointer (y));
            int x = 0;
            // Only columns left of the span found so far are tested, since others cannot widen it.
            // With width 10, rows filled at columns 3-5 and 4-8 give left 3, right 9 (exclusive).
            while (x < left && row[x].getAlpha() == 0)
                ++x;
            left = std::min (left, x);
            int end = width;
            while (end > right && row[end - 1].getAlpha() == 0)
                --end;
            right = std::max (right, end);
        }
        // A wholly clear band still has left = width and right = 0, so it is left out. With 10
        // rows and bandRows 4, the last band is 2 high.
        if (left < right)
            bands.push_back ({ left, top, right - left, std::min (bandRows, height - top) });
    }
    return bands;
}
} // namespace pixels

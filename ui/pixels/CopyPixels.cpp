/*
 * Copies a rectangle of raw pixels between two images at the same coordinates, without blending.
 */
#include "ui/pixels/CopyPixels.h"

#include <cstring>

namespace pixels
{
void copyPixels (juce::Image& target, const juce::Image& source, juce::Rectangle<int> area)
{
    // Clipped to both images, so the row pointers and byte counts below stay inside each.
    area = area.getIntersection (target.getBounds()).getIntersection (source.getBounds());
    if (area.isEmpty())
        return;
    // The row's byte count comes from the target's pixel stride alone, so it fits the source only
    // when the formats match.
    jassert (target.getFormat() == source.getFormat());
    const juce::Image::BitmapData to (target, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                      juce::Image::BitmapData::writeOnly);
    const juce::Image::BitmapData from (source, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    // Row by row, as the rows of either image may lie apart.
    const auto rowBytes = (size_t) to.pixelStride * (size_t) area.getWidth();
    for (int y = 0; y < area.getHeight(); ++y)
        std::memcpy (to.getLinePointer (y), from.getLinePointer (y), rowBytes);
}
} // namespace pixels

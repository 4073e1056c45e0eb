/*
 * Walks a picture on a grid, passing each colour it reads to a callback.
 */
#include "ui/pixels/Recolour.h"

namespace pixels
{
void forEachSampledColour (const juce::Image& picture, int step, const std::function<void (juce::Colour)>& visit)
{
    // A step of 0 would never advance the loops.
    if (! picture.isValid() || step <= 0)
        return;
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < pixels.height; y += step)
        for (int x = 0; x < pixels.width; x += step)
            visit (pixels.getPixelColour (x, y));
}
} // namespace pixels

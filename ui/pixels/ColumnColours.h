#pragma once
#include <juce_graphics/juce_graphics.h>
namespace pixels
{
/** Blends each column's colour (premultiplied) over the target's pixels of that column within the area, as a draw of
    an image holding those colours down its columns does; colours[i] is column area.getX() + i's. ARGB. */
void blendColumnColours (juce::Image& target, juce::Rectangle<int> area, const juce::PixelARGB* colours);
/** Per column of the image's area (ARGB, within it): its top pixel, and 1 where every row holds that pixel, else 0. */
void findAlikeColumns (const juce::Image& image, juce::Rectangle<int> area, juce::uint32* tops, juce::uint8* alike);
} // namespace pixels

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace pixels
{
/** A polyline through the middles of whole pixel columns: per column the height where it meets the middle
    coming from the left and where it leaves it to the right (the same when the column holds one point), and the
    horizontal extent of the area under it, in pixels within those columns. */
struct ColumnCurve
{
    int firstColumn = 0, numColumns = 0;
    const float* arrive = nullptr;
    const float* leave = nullptr; // may be arrive
    float left = 0.0f, right = 0.0f;
};

/** A vertical gradient's premultiplied colour on each of the rows 0 .. numRows - 1, picked as the framework's
    upright gradient fills pick theirs. */
std::vector<juce::PixelARGB> rowColours (const juce::ColourGradient& upright, int numRows);

/** Blends the rows' colours over the target's pixels (ARGB) within clip between the curve and the row
    baseY, each pixel at the share of it the area covers, as a path fill of that area does. Message thread. */
void fillColumnArea (juce::Image& target, juce::Rectangle<int> clip, const ColumnCurve& curve, float baseY,
                     const std::vector<juce::PixelARGB>& rows);

/** Blends each column's colour (premultiplied) over the target's pixels of that column within the area, as a draw of
    an image holding those colours down its columns does; colours[i] is column area.getX() + i's. ARGB. */
void blendColumnColours (juce::Image& target, juce::Rectangle<int> area, const juce::PixelARGB* colours);
/** Per column of the image's area (ARGB, within it): its top pixel, and 1 where every row holds that pixel, else 0. */
void findAlikeColumns (const juce::Image& image, juce::Rectangle<int> area, juce::uint32* tops, juce::uint8* alike);
} // namespace pixels

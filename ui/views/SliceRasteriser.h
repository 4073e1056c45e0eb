#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/**
    Draws thin anti-aliased polylines straight into an ARGB image, coloured by a linear gradient and
    blended with one opacity per line.

    Each segment is walked one pixel column at a time (one row at a time when it is steep), taking the
    columns whose centres it spans, so consecutive segments of a line share no column. In each column the
    stroke's extent across the line is thickness x sqrt (1 + slope^2), centred on the line at the column
    centre; every pixel is blended with the part of that extent it contains. The gradient is sampled at
    whole pixel positions through a lookup table filled by juce::ColourGradient, as JUCE's own gradient
    fills are.

    Drawing allocates nothing once the gradient table exists. Message thread only (one per view).
*/
class SliceRasteriser
{
public:
    /** Sets the pixel area lines may touch (target image coordinates, not negative). */
    void setClip (juce::Rectangle<int> clipArea);

    /** Sets the colours from an opaque gradient in target image coordinates. */
    void setGradient (const juce::ColourGradient& opaqueGradient);

    /** Strokes the polyline (target image coordinates) with the thickness and opacity (0..255) into the
        image data, which must be ARGB and contain the clip area. Non-finite points must be left out. */
    void drawPolyline (juce::Image::BitmapData& target, const juce::Point<float>* points, int numPoints,
                       float thickness, juce::uint8 opacity);

    /** The bounds of the pixels drawn since the last resetDrawnArea, within the clip. */
    juce::Rectangle<int> getDrawnArea() const noexcept { return drawn; }
    void resetDrawnArea() noexcept { drawn = {}; }

private:
    juce::Rectangle<int> clip, drawn;
    std::vector<juce::PixelARGB> lookup;
    float gradientX = 0, gradientY = 0, gradientStart = 0;
};

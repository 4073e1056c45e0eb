#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    A picture kept at the display's pixel size whose rows between two edges are opaque (a rounded card's straight
    middle, say): those rows are kept again without alpha, which the framework copies instead of blending.
    Message thread only.
*/
class OpaqueMiddlePicture
{
public:
    /** Keeps the picture; rows [opaqueTop, opaqueBottom) of it must be opaque (a pixel some levels short of it
        comes out as many levels darker). */
    void set (const juce::Image& picture, int opaqueTop, int opaqueBottom);
    void clear() { *this = {}; }
    const juce::Image& getPicture() const noexcept { return picture; }

    /** As g.drawImage (picture, area). */
    void draw (juce::Graphics& g, juce::Rectangle<float> area) const;

private:
    juce::Image picture, middle;
    int top = 0, bottom = 0;
};

#pragma once

#include <juce_graphics/juce_graphics.h>

namespace StretchedImageFill
{
/**
    Draws image stretched over area as g.drawImage (image, area, juce::RectanglePlacement::stretchToFit)
    does, to the same bytes: the renderer's clip and edge table, its sampling of the picture at the context's
    resampling quality and its blends, with each span's samples taken in one pass straight into the target.
    False, drawing nothing, when g does not render in software onto an RGB picture, the resampling quality
    is low, the image is neither RGB nor ARGB, or the stretch is no stretch (a move only) or turns the picture.
*/
bool draw (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area);

/** While false, draw always refuses (so callers take the framework's path; for comparisons). */
inline bool enabled = true;
} // namespace StretchedImageFill

#pragma once

#include "ui/foundation/ColourAlpha.h"
#include "ui/views/ChangedAreas.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Small pieces shared by the stereo-field views' cached backdrop images. */
namespace StereoFieldImages
{
/** What a translucent stereo-field view repaints: the box around all it changed (the parents paint through what it
    repaints, and the framework cuts their images by a clip of many areas slowly); it draws only in the boxes of its
    plot's reach in bands of shapeRows rows. */
constexpr ChangedAreas::Policy translucentChanges = ChangedAreas::oneBox;
constexpr int shapeRows = 16;

/** The context's physical pixel scale, 1 when it reports none. */
float physicalScale (juce::Graphics& g);

/** (grid · 0x9E3779B1) xor (trace · 0x9E37) xor shade over the analysis colours' ARGB values, modulo 2^32. */
juce::uint32 analysisColourKey();

/** The half disc of centre (cx, by) and radius r above its baseline, 48 segments. */
juce::Path halfDisc (float cx, float by, float r);

/** How far a plot's rim and its antialiasing reach beyond its shape, in view units: past that its images are
    clear, so they are drawn only inside the shape grown by it. */
constexpr float rimReach = 4.0f;

/** The half disc grown by rimReach, its baseline's side too. */
juce::Path halfDiscReach (float cx, float by, float r);

/** Strokes the half disc's rim as its overlay has it: a shade a little below, then the grid's line. */
void strokeHalfDiscRim (juce::Graphics& g, const juce::Path& halfDisc);

/** Renders the half-disc backdrop (gradient, rings, spokes, baseline) and rim overlay at the given pixel scale
    into fresh images of the component size times the scale. */
void renderHalfDiscImages (juce::Image& backdrop, juce::Image& overlay, int width, int height, float scale);

/** Renders the half-disc images again (a scale of 0 or less counts as 1) unless they already have that pixel size
    and were drawn with the current analysis colours, whose key it keeps in backdropKey. True when it rendered. */
bool refreshHalfDiscImages (juce::Image& backdrop, juce::Image& overlay, juce::uint32& backdropKey, int width,
                            int height, float scale);

/** Draws the image stretched over the bounds, as drawImage would; at a whole number of its pixels per unit only the
    part under the clip (the framework turns the clip into an edge table the size of the image drawn). */
void drawUnderClip (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> bounds);

/** Round-to-nearest of fraction · 255, limited to [0, 255]. */
juce::uint8 alphaByte (float fraction) noexcept;

/** Relative luminance (WCAG) of the colour's red, green and blue; its alpha is ignored. */
float relativeLuminance (juce::Colour colour) noexcept;

/** Contrast ratio (WCAG) of two colours' red, green and blue, 1 to 21. */
float contrastRatio (juce::Colour a, juce::Colour b) noexcept;

/** The colour made brighter, then paler (on a dark backdrop), or darker (on a light one), just as far as it takes
    to stand at the ratio against the backdrop. Hue and alpha are kept; a colour already there is returned as is. */
juce::Colour withContrast (juce::Colour colour, juce::Colour backdrop, float ratio);

/** What lies under the stereo-field views' dots: the theme background under the backdrop's shade. */
juce::Colour plotBackdrop();

/** A trace colour as the dots are drawn in it: at 7:1 against plotBackdrop on a dark theme and 12:1 on a light one,
    so that the dots of a quiet signal still show through the antialiasing and the host's panel on every theme. */
juce::Colour dotColour (juce::Colour trace);
} // namespace StereoFieldImages

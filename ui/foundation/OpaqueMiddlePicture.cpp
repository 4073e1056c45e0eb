/*
 * Draws a picture held at the display's pixel size, cheaply where it can. Storing a picture also
 * makes an alpha-free copy of its opaque rows, and drawing then chooses between two paths. When
 * the picture lands pixel for pixel on the display, the rows above, inside and below the opaque
 * band go out as separate images, the band from the copy. In any other case the whole picture is
 * drawn in one piece, so no seams can show between scaled strips.
 */
#include "ui/foundation/OpaqueMiddlePicture.h"

#include <cmath>

namespace
{
/** Whether the framework copies the image's pixels one to one onto the display's: a whole display scale that the
    transform undoes, and an offset the framework rounds to whole display pixels (under an eighth of one past). */
bool landsOnWholePixels (juce::Graphics& g, const juce::AffineTransform& t)
{
    // Physical pixels per logical unit. A picture 200 pixels wide drawn into an area 100 units
    // wide on a scale of 2 has mat00 = 0.5, and 0.5 * 2 = 1 passes; a scale of 1.5 fails the
    // whole-number test whatever the transform is.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto near = [] (float a, float b) { return std::abs (a - b) < 0.002f; };
    // Takes the position in 1/256 pixel and tests the top three bits of the fraction. 10.1 gives
    // 2585, fraction 25, and passes; 10.2 gives 2611, fraction 51, and fails because 51 has the 32
    // bit set.
    const auto rounds = [] (float v) { return ((int) (v * 256.0f) & 224) == 0; };
    return scale >= 1.0f && near (scale, std::round (scale)) && near (t.mat01, 0.0f) && near (t.mat10, 0.0f) &&
           near (t.mat00 * scale, 1.0f) && near (t.mat11 * scale, 1.0f) && rounds (t.mat02 * scale) &&
           rounds (t.mat12 * scale);
}
} // namespace

// Both edges are clamped into the picture, and bottom is never above top. With a height of 100,
// edges 120 and 150 both become 100, which leaves no middle and makes draw take the single-image
// path.
void OpaqueMiddlePicture::set (const juce::Image& newPicture, int opaqueTop, int opaqueBottom)
{
    picture = newPicture;
    top = juce::jlimit (0, picture.getHeight(), opaqueTop);
    bottom = juce::jlimit (top, picture.getHeight(), opaqueBottom);
    // Drops the copy of the previous picture first, since an empty band builds no new one.
    middle = {};
    if (bottom > top)
    {
        // Cleared to black, and the picture is blended over it. A fully opaque pixel arrives
        // unchanged, while a slightly transparent one is darkened.
        middle = juce::Image (juce::Image::RGB, picture.getWidth(), bottom - top, true);
        juce::Graphics g (middle);
        // Shifted up by top, so picture row top becomes row 0 of the copy; rows outside the band
        // fall off its edges.
        g.drawImageAt (picture, 0, -top);
    }
}

// Maps picture pixels to the area with one transform, then uses it for either the whole picture or
// its strips, so both paths cover the same place.
void OpaqueMiddlePicture::draw (juce::Graphics& g, juce::Rectangle<float> area) const
{
    // Also keeps the divisions by width and height below away from zero.
    if (! picture.isValid())
        return;
    const auto toArea = juce::AffineTransform::scale (area.getWidth() / (float) picture.getWidth(),
                                                      area.getHeight() / (float) picture.getHeight())
                            .translated (area.getX(), area.getY());
    // Scaled or off-grid strips would be filtered at their own edges and could leave visible lines
    // where they meet, so they are used for exact pixel copies alone.
    if (! middle.isValid() || ! landsOnWholePixels (g, toArea))
    {
        g.drawImageTransformed (picture, toArea);
        return;
    }
    // The offset is in picture rows and is applied before the scaling, so each strip lands where
    // those rows would land in the whole picture.
    const auto rows = [&] (const juce::Image& image, int from)
    { g.drawImageTransformed (image, juce::AffineTransform::translation (0.0f, (float) from).followedBy (toArea)); };
    // A clipped image refers to the same pixels as the picture, so taking the end strips copies
    // nothing. These rows keep their alpha and are blended.
    if (top > 0)
        rows (picture.getClippedImage ({ 0, 0, picture.getWidth(), top }), 0);
    rows (middle, top);
    if (bottom < picture.getHeight())
        rows (picture.getClippedImage ({ 0, bottom, picture.getWidth(), picture.getHeight() - bottom }), bottom);
}

/*
 * Draws a rounded card twice, once directly with drawImage and once through OpaqueMiddlePicture,
 * and expects the two results to agree within a small tolerance. The runs cover two scales,
 * targets with and without alpha, and areas on and between pixel edges. An empty string from
 * compareImages means the images agree.
 */
#include "ui/foundation/OpaqueMiddlePicture.h"
#include "ReferencePicture.h"

#include <gtest/gtest.h>

namespace
{
/** A picture under the draw: a gradient of every colour, partly transparent. */
juce::Image makeTarget (juce::Image::PixelFormat format, int width, int height)
{
    // Starts cleared because the gradient's end colours are translucent and blend with what lies
    // beneath them.
    juce::Image image (format, width, height, true);
    juce::Graphics g (image);
    juce::ColourGradient gradient (juce::Colour (0xc02060ff), 0.0f, 0.0f, juce::Colour (0x60ff8020), (float) width,
                                   (float) height, false);
    gradient.addColour (0.5, juce::Colour (0xff30d040));
    g.setGradientFill (gradient);
    g.fillAll();
    return image;
}
} // namespace

TEST (OpaqueMiddlePicture, DrawsAsThePictureDoes)
{
    for (const auto scale : { 1, 2 })
    {
        // A rounded card: opaque between its corners, a translucent mark over it.
        juce::Image picture (juce::Image::ARGB, 40 * scale, 30 * scale, true);
        {
            // The inner block destroys this context, so the drawing has ended before set receives
            // the picture.
            juce::Graphics g (picture);
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            g.setColour (juce::Colour (0xff3060c0));
            g.fillRoundedRectangle (0.0f, 0.0f, 40.0f, 30.0f, 6.0f);
            g.setColour (juce::Colour (0x80ffffff));
            g.fillEllipse (5.0f, 5.0f, 20.0f, 10.0f);
        }
        OpaqueMiddlePicture kept;
        // Both bounds are in picture pixels and grow with the scale: 7 and 23 become 14 and 46 at
        // scale 2, as the corner radius of 6 becomes 12.
        kept.set (picture, 7 * scale, 23 * scale);
        // The area at x 8.0 starts on a whole pixel at both scales; the one at 8.3 starts at 8.3
        // or 16.6, between pixels.
        for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
            for (const auto area : { juce::Rectangle<float> (8.0f, 6.0f, 40.0f, 30.0f),
                                     juce::Rectangle<float> (8.3f, 6.0f, 40.0f, 30.0f) })
            {
                SCOPED_TRACE (juce::String (scale) + "x " + area.toString() +
                              (format == juce::Image::RGB ? " RGB" : ""));
                const auto paint = [&] (bool whole)
                {
                    auto image = makeTarget (format, 60 * scale, 50 * scale);
                    juce::Graphics g (image);
                    g.addTransform (juce::AffineTransform::scale ((float) scale));
                    if (whole)
                        g.drawImage (picture, area);
                    else
                        kept.draw (g, area);
                    return image;
                };
                // The card's right edge is rasterised at 253 of 255: two levels off there, at most.
                EXPECT_EQ (testsupport::compareImages (paint (false), paint (true), { 2, 0.0, 2 }), juce::String());
            }
    }
}

// An area of one image copied onto another, as a draw over cleared pixels leaves it.
#include "ui/pixels/CopyPixels.h"

#include <gtest/gtest.h>

// The source is a translucent gradient, so a copy that blended with the target instead of
// replacing it would show up in the comparison.
TEST (CopyPixels, ReplacesTheAreaOnlyAsADrawOverClearedPixelsDoes)
{
    juce::Image source (juce::Image::ARGB, 30, 20, true);
    {
        juce::Graphics g (source);
        g.setGradientFill (
            juce::ColourGradient (juce::Colour (0x20ff0000), 0, 0, juce::Colour (0xe00040ff), 30, 20, false));
        g.fillAll();
    }
    // Within the images, past their edges, and empty.
    for (const auto area : { juce::Rectangle<int> (4, 3, 17, 9), juce::Rectangle<int> (25, 15, 20, 20),
                             juce::Rectangle<int> (5, 5, 0, 4) })
    {
        // Created without clearing, so the fills below must set every pixel before anything is
        // compared.
        juce::Image target (juce::Image::ARGB, 30, 20, false), expected (juce::Image::ARGB, 30, 20, false);
        target.clear (target.getBounds(), juce::Colour (0x80406080));
        expected.clear (expected.getBounds(), juce::Colour (0x80406080));
        pixels::copyPixels (target, source, area);
        // The second area, 20 x 20 from 25, 15, is cut to 5 x 5 by the 30 x 20 image. The empty
        // one stays empty, and the target must then keep its fill everywhere.
        const auto part = area.getIntersection (source.getBounds());
        // Without this the translucent source would blend with the fill instead of standing alone.
        expected.clear (part);
        {
            juce::Graphics g (expected);
            g.reduceClipRegion (part);
            g.drawImageAt (source, 0, 0);
        }
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ (target.getPixelAt (x, y).getARGB(), expected.getPixelAt (x, y).getARGB())
                    << area.toString() << " at " << x << ", " << y;
    }
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace pixelprobe
{
/** An opaque image of the given size filled with the backdrop colour. */
inline juce::Image backdrop (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics (image).fillAll (colour);
    return image;
}

/** The colour laid over an opaque backdrop, as the renderer composites it. */
inline juce::Colour over (juce::Colour base, juce::Colour layer) { return base.overlaidWith (layer); }

/** Each channel of the pixel within the tolerance of the expected colour. */
inline ::testing::AssertionResult pixelNear (const juce::Image& image, int x, int y, juce::Colour expected,
                                             int tolerance = 2)
{
    const auto actual = image.getPixelAt (x, y);
    const auto off = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b); };
    if (off (actual.getRed(), expected.getRed()) <= tolerance &&
        off (actual.getGreen(), expected.getGreen()) <= tolerance &&
        off (actual.getBlue(), expected.getBlue()) <= tolerance &&
        off (actual.getAlpha(), expected.getAlpha()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (true)
                                         << ", expected " << expected.toDisplayString (true);
}

/** Writes the image as "<screenshots>/widgets/<name>.png". */
inline void savePng (const juce::Image& image, const std::string& name)
{
    const auto file = juce::File (ORVALENT_SCREENSHOT_DIR).getChildFile ("widgets").getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}
} // namespace pixelprobe

#pragma once

#include "TestPaths.h"
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace stereoviewtest
{
/** Writes the image as build/screenshots/stereo-views/<name>.png. */
inline void saveScreenshot (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (testpaths::screenshotDir).getChildFile ("stereo-views");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    juce::PNGImageFormat png;
    ASSERT_TRUE (png.writeImageToStream (image, stream));
}

/** Sum of the colour channels, for "is something bright drawn here" probes. */
inline int brightness (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); }

/** Largest brightness in the square of the given half size around (x, y). */
inline int brightestNear (const juce::Image& image, int x, int y, int halfSize)
{
    int best = 0;
    for (int dy = -halfSize; dy <= halfSize; ++dy)
        for (int dx = -halfSize; dx <= halfSize; ++dx)
            if (juce::isPositiveAndBelow (x + dx, image.getWidth()) &&
                juce::isPositiveAndBelow (y + dy, image.getHeight()))
                best = std::max (best, brightness (image.getPixelAt (x + dx, y + dy)));
    return best;
}

/** Feeds pairs of a kind: 0 mono, 1 left only, 2 noise. */
inline std::pair<float, float> testPair (int kind, int i, juce::Random& random)
{
    const auto v = 0.85f * std::sin ((float) i * 0.031f);
    switch (kind)
    {
        case 0: return { v, v };
        case 1: return { v, 0.0f };
        default: return { random.nextFloat() * 1.6f - 0.8f, random.nextFloat() * 1.6f - 0.8f };
    }
}
} // namespace stereoviewtest

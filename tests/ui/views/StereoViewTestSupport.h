#pragma once

#include "TestPaths.h"
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>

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

/** WCAG relative luminance of an opaque sRGB colour. */
inline double relativeLuminance (juce::Colour c)
{
    const auto linear = [] (juce::uint8 v)
    {
        const auto s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
}

/** WCAG contrast ratio of two opaque colours, 1 to 21. */
inline double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto la = relativeLuminance (a), lb = relativeLuminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

/** Pixels that a paint with dots changed against the same paint without them, and how many of those reach the
    contrast ratio against the pixel they replaced. */
struct DotContrast
{
    int dotPixels = 0, contrasting = 0;
};

inline DotContrast measureDotContrast (const juce::Image& withoutDots, const juce::Image& withDots,
                                       juce::Rectangle<int> area, double ratio = 3.0)
{
    DotContrast result;
    area = area.getIntersection (withDots.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto before = withoutDots.getPixelAt (x, y), after = withDots.getPixelAt (x, y);
            if (std::abs (brightness (before) - brightness (after)) < 6)
                continue;
            ++result.dotPixels;
            result.contrasting += contrastRatio (before, after) >= ratio ? 1 : 0;
        }
    return result;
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

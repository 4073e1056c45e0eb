#pragma once

#include "ui/views/SpectrogramComponent.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>

namespace spectrogramtest
{
constexpr double twoPi = 6.283185307179586;

/** Feeds count pairs of a generator (sample index to left, right). */
inline void feed (SpectrogramComponent& view, int count, const std::function<std::pair<float, float> (int)>& pair,
                  int start = 0)
{
    for (int i = start; i < start + count; ++i)
    {
        const auto [l, r] = pair (i);
        view.pushSample (l, r);
    }
}

/** A sine of that frequency and amplitude at the rate, sample i. */
inline float sine (double hz, double rate, int i, double amplitude = 1.0)
{
    return (float) (amplitude * std::sin (twoPi * hz * (double) i / rate));
}

/** The frequency of a logarithmic row. */
inline double rowFrequency (int row, int numBins) { return 20.0 * std::pow (1000.0, (double) row / (double) numBins); }

/** The row whose level is highest. */
inline int peakRow (const std::vector<float>& levels)
{
    return (int) std::distance (levels.begin(), std::max_element (levels.begin(), levels.end()));
}

/** Writes the image as build/screenshots/spectrogram/<name>.png. */
inline void saveScreenshot (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (ORVALENT_SCREENSHOT_DIR).getChildFile ("spectrogram");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    juce::PNGImageFormat png;
    ASSERT_TRUE (png.writeImageToStream (image, stream));
}

/** Pixels differing from the backdrop inside the area. */
inline int litPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour backdrop = juce::Colours::black)
{
    int count = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) != backdrop)
                ++count;
    return count;
}
} // namespace spectrogramtest

#pragma once

#include "TestPaths.h"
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
    const auto folder = juce::File (testpaths::screenshotDir).getChildFile ("spectrogram");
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

/** Sum of the colour channels over an area. */
inline double ink (const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            sum += c.getRed() + c.getGreen() + c.getBlue();
        }
    return sum;
}

struct BlockDifference
{
    double largest = 0, mean = 0;
};

/** Differences of the mean colour (per channel, 0..255) of size x size blocks across an area. */
inline BlockDifference compareBlocks (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int size)
{
    BlockDifference result;
    int blocks = 0;
    for (int by = area.getY(); by + size <= area.getBottom(); by += size)
        for (int bx = area.getX(); bx + size <= area.getRight(); bx += size)
        {
            double sums[2][3] {};
            for (int y = by; y < by + size; ++y)
                for (int x = bx; x < bx + size; ++x)
                    for (int i = 0; i < 2; ++i)
                    {
                        const auto c = (i == 0 ? a : b).getPixelAt (x, y);
                        sums[i][0] += c.getRed();
                        sums[i][1] += c.getGreen();
                        sums[i][2] += c.getBlue();
                    }
            for (int channel = 0; channel < 3; ++channel)
            {
                const double difference = std::abs (sums[0][channel] - sums[1][channel]) / (size * size);
                result.largest = std::max (result.largest, difference);
                result.mean += difference;
            }
            ++blocks;
        }
    result.mean /= std::max (blocks * 3, 1);
    return result;
}
} // namespace spectrogramtest

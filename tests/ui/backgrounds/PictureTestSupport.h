#pragma once

#include "TestPaths.h"
#include "platform/MessageLoop.h"
#include "services/WorkerThreadOwner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>

namespace picturetest
{
/** A width x height image filled by colourAt (x, y). */
inline juce::Image makeImage (juce::Image::PixelFormat format, int width, int height,
                              const std::function<juce::Colour (int, int)>& colourAt)
{
    juce::Image image (format, width, height, true, juce::SoftwareImageType());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, colourAt (x, y));
    return image;
}

/** The PNG bytes of an image. */
inline juce::MemoryBlock pngBytes (const juce::Image& image)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    juce::PNGImageFormat().writeImageToStream (image, out);
    out.flush();
    return block;
}

/** Writes build/screenshots/backgrounds/<name>.png. */
inline void writeScreenshot (const juce::Image& image, const juce::String& name)
{
    auto folder = juce::File (testpaths::screenshotDir).getChildFile ("backgrounds");
    folder.createDirectory();
    auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

/** Paints the component (sized width x height) into a fresh software ARGB image. */
inline juce::Image paintInto (juce::Component& component, int width, int height)
{
    component.setSize (width, height);
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

/** Waits (pumping messages) until no image worker runs, so a test leaves none behind. */
inline bool waitForImageWorkers (int limitMs = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
    while (WorkerThreadOwner::getInstance().getNumRunning() > 0)
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        platform::runMessageLoopFor (5);
    }
    platform::runMessageLoopFor (5);
    return true;
}

/** Hue distance on the circle. */
inline float hueDistance (float a, float b)
{
    const auto d = std::abs (a - b);
    return std::min (d, 1.0f - d);
}
} // namespace picturetest

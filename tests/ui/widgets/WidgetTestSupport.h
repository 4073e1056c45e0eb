#pragma once

#include "TestPaths.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemeManager.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace widgettest
{
/** A notch of the wheel (down for a negative delta) at a point of the component, as the mouse sends it. */
inline void wheelAt (juce::Component& component, juce::Point<float> at, float deltaY)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), at, {},
                                  juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                  juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                  juce::MouseInputSource::defaultTiltY, &component, &component, now, at, now, 0, false);
    juce::MouseWheelDetails wheel;
    wheel.deltaX = 0.0f;
    wheel.deltaY = deltaY;
    wheel.isReversed = false;
    wheel.isSmooth = false;
    wheel.isInertial = false;
    component.mouseWheelMove (event, wheel);
}

/** The backdrop most pictures are painted over. */
inline const juce::Colour black { 0xff000000 };

/** "0xaarrggbb", so failing comparisons show readable colours. */
inline std::string hex (juce::Colour colour)
{
    return "0x" + juce::String::toHexString (colour.getARGB()).paddedLeft ('0', 8).toStdString();
}

/** What a colour looks like composited over an opaque backdrop. */
inline juce::Colour over (juce::Colour backdrop, juce::Colour colour) { return backdrop.overlaidWith (colour); }

/** Each channel within the tolerance. */
inline ::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    const auto close = [&] (int a, int b) { return std::abs (a - b) <= tolerance; };
    if (close (actual.getAlpha(), expected.getAlpha()) && close (actual.getRed(), expected.getRed()) &&
        close (actual.getGreen(), expected.getGreen()) && close (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << hex (actual) << " is not within " << tolerance << " of " << hex (expected);
}

/** The contrast ratio of two opaque colours as WCAG 2 defines it: 1 for equal colours, 21 for black on white. */
inline double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto luminance = [] (juce::Colour c)
    {
        const auto linear = [] (juce::uint8 channel)
        {
            const auto v = channel / 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow ((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear (c.getRed()) + 0.7152 * linear (c.getGreen()) + 0.0722 * linear (c.getBlue());
    };
    const auto la = luminance (a), lb = luminance (b);
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}

/** The pixel of an image within the tolerance of the expected colour, naming the position when not. */
inline ::testing::AssertionResult pixelNear (const juce::Image& image, int x, int y, juce::Colour expected,
                                             int tolerance = 2)
{
    auto result = near (image.getPixelAt (x, y), expected, tolerance);
    if (! result)
        result << " at (" << x << ", " << y << ")";
    return result;
}

/** An image of that size filled with an opaque backdrop. */
inline juce::Image backdropImage (int width, int height, juce::Colour backdrop = juce::Colours::black)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (backdrop);
    return image;
}

/** Paints the component (and its children) over the backdrop at its own size. */
inline juce::Image paintOver (juce::Component& component, juce::Colour backdrop = juce::Colours::black)
{
    auto image = backdropImage (component.getWidth(), component.getHeight(), backdrop);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

/** Writes the image as build/screenshots/<area>/<name>.png. */
inline void saveScreenshotIn (const juce::String& area, const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (testpaths::screenshotDir).getChildFile (area);
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    ASSERT_TRUE (stream.openedOk());
    juce::PNGImageFormat png;
    ASSERT_TRUE (png.writeImageToStream (image, stream));
}

/** Writes the image as build/screenshots/widgets/<name>.png. */
inline void saveScreenshot (const juce::Image& image, const juce::String& name)
{
    saveScreenshotIn ("widgets", image, name);
}

/** Enlarged copy for looking at small widgets. */
inline juce::Image enlarged (const juce::Image& image, int factor)
{
    return image.rescaled (image.getWidth() * factor, image.getHeight() * factor, juce::Graphics::lowResamplingQuality);
}

/** Puts the process-wide theme back to the default seeds when a test ends. */
struct DefaultThemeAfterTest
{
    ~DefaultThemeAfterTest() { Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds()); }
};
} // namespace widgettest

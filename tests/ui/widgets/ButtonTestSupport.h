#pragma once

#include "WidgetTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace widgettest
{
/** A mouse event at a position of the component, as the component itself would receive it. */
inline juce::MouseEvent mouseAt (juce::Component& component, float x, float y, bool buttonDown = false)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> position (x, y);
    return juce::MouseEvent (
        juce::Desktop::getInstance().getMainMouseSource(), position,
        buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
        juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
        juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
        juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, false);
}

/** Press and release at one point. */
inline void clickAt (juce::Component& component, float x, float y)
{
    component.mouseDown (mouseAt (component, x, y, true));
    component.mouseUp (mouseAt (component, x, y));
}

/** Paints a button's face directly, hover and press given, over an opaque backdrop. */
template <typename ButtonType>
juce::Image paintButtonOver (ButtonType& button, bool highlighted, bool down,
                             juce::Colour backdrop = juce::Colours::black)
{
    auto image = backdropImage (button.getWidth(), button.getHeight(), backdrop);
    juce::Graphics g (image);
    button.paintButton (g, highlighted, down);
    return image;
}

/** Counts the repaints of a visible component (installed in place of its image cache, which it owns). */
struct RepaintCounter : juce::CachedComponentImage
{
    static RepaintCounter& installOn (juce::Component& component)
    {
        auto* counter = new RepaintCounter();
        component.setVisible (true);
        component.setCachedComponentImage (counter);
        counter->count = 0; // installing repaints once
        return *counter;
    }
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return ++count, false; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++count, false; }
    void releaseResources() override {}
    int count = 0;
};

/** True when both images have the same size and every pixel is equal. */
inline ::testing::AssertionResult sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return ::testing::AssertionFailure() << "sizes differ";
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return ::testing::AssertionFailure()
                       << "first difference at (" << x << ", " << y << "): " << hex (a.getPixelAt (x, y)) << " vs "
                       << hex (b.getPixelAt (x, y));
    return ::testing::AssertionSuccess();
}

/** How many pixels differ from the backdrop colour. */
inline int countDifferentFrom (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) != colour)
                ++count;
    return count;
}
} // namespace widgettest

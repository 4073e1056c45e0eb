/*
 * Tests a flag stored as a property of a parameter tree's state, and the setup that lets a
 * Viewport scroll while its bars stay hidden and deaf to the mouse.
 */
#include "ParameterHostProcessor.h"
#include "ui/panels/InvisibleScrollViewport.h"

#include <gtest/gtest.h>

TEST (ForceVolumeSliderProperty, MissingReadsFalse)
{
    struct TreeProcessor : public testsupport::ParameterHostProcessor
    {
        // The parameter list is empty, since the flag lives in the state tree and needs no
        // parameter.
        TreeProcessor() : state (*this, nullptr, "PARAMETERS", {}) {}
        const juce::String getName() const override { return {}; }
        juce::AudioProcessorValueTreeState state;
    } tree;
    EXPECT_FALSE (isVolumeSliderForced (tree.state));
    setVolumeSliderForced (tree.state, true);
    EXPECT_TRUE (isVolumeSliderForced (tree.state));
    // Reads the raw property, which pins its key as well as its value.
    EXPECT_TRUE ((bool) tree.state.state.getProperty ("force_volume_slider"));
    setVolumeSliderForced (tree.state, false);
    EXPECT_FALSE (isVolumeSliderForced (tree.state));
}

TEST (InvisibleScrollViewport, ScrollsVerticallyWithoutVisibleBars)
{
    juce::Viewport viewport;
    juce::Component content;
    content.setSize (100, 1000);
    viewport.setViewedComponent (&content, false);
    viewport.setBounds (0, 0, 100, 200);
    // An odd thickness first, so that the check for the default below shows that the setup resets
    // it.
    viewport.setScrollBarThickness (3);

    configureInvisibleScrollViewport (viewport);
    // The second call shows that repeating the setup does no harm.
    configureInvisibleScrollViewport (viewport);

    EXPECT_FALSE (viewport.isVerticalScrollBarShown());
    EXPECT_FALSE (viewport.isHorizontalScrollBarShown());
    EXPECT_TRUE (viewport.canScrollVertically());
    EXPECT_EQ (viewport.getScrollBarThickness(), viewport.getLookAndFeel().getDefaultScrollbarWidth());
    for (auto* bar : { &viewport.getVerticalScrollBar(), &viewport.getHorizontalScrollBar() })
    {
        EXPECT_FALSE (bar->isVisible());
        EXPECT_TRUE (bar->autoHides());
        // Both start as true, so a false below must come from the bar.
        bool self = true, children = true;
        bar->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_FALSE (children);
        EXPECT_EQ (bar->findColour (juce::ScrollBar::thumbColourId), juce::Colour (0x00000000));
        EXPECT_EQ (bar->findColour (juce::ScrollBar::trackColourId), juce::Colour (0x00000000));
        EXPECT_EQ (bar->findColour (juce::ScrollBar::backgroundColourId), juce::Colour (0x00000000));
    }
    // The view can move by 1000 - 200 = 800, so 300 is not clamped.
    viewport.setViewPosition (0, 300);
    EXPECT_EQ (viewport.getViewPositionY(), 300);
}

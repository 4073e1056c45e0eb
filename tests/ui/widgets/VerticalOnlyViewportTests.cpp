#include "ui/widgets/VerticalOnlyViewport.h"

#include <gtest/gtest.h>

// The notes viewport: no horizontal scrolling, and the enclosing viewport holds still while it scrolls.

TEST (VerticalOnlyViewport, NeverScrollsSidewaysAndCallsBackWithTheVerticalPosition)
{
    juce::Viewport outer;
    juce::Component page;
    VerticalOnlyViewport inner;
    juce::Component content;
    outer.setViewedComponent (&page, false);
    outer.setBounds (0, 0, 300, 300);
    page.setSize (300, 900);
    page.addAndMakeVisible (inner);
    inner.setBounds (0, 0, 200, 200);
    content.setSize (400, 800);
    inner.setViewedComponent (&content, false);

    std::vector<int> changes, settled;
    inner.onViewPositionChanged = [&] (int y) { changes.push_back (y); };
    inner.onScrollSettled = [&] (int y) { settled.push_back (y); };

    inner.setViewPosition (120, 50);
    EXPECT_EQ (inner.getViewPositionX(), 0);
    EXPECT_EQ (inner.getViewPositionY(), 50);
    ASSERT_FALSE (changes.empty());
    EXPECT_EQ (changes.back(), 50);

    // While it scrolls the enclosing viewport does not scroll on drags; 200 ms later it does again.
    EXPECT_TRUE (inner.isScrolling());
    EXPECT_TRUE (inner.isTimerRunning());
    EXPECT_EQ (inner.getTimerInterval(), VerticalOnlyViewport::settleDelayMs);
    EXPECT_EQ (outer.getScrollOnDragMode(), juce::Viewport::ScrollOnDragMode::never);
    inner.timerCallback();
    EXPECT_FALSE (inner.isScrolling());
    EXPECT_FALSE (inner.isTimerRunning());
    EXPECT_EQ (outer.getScrollOnDragMode(), juce::Viewport::ScrollOnDragMode::all);
    EXPECT_EQ (settled, std::vector<int> { 50 });

    // Callbacks are optional.
    inner.onViewPositionChanged = nullptr;
    inner.onScrollSettled = nullptr;
    inner.setViewPosition (0, 10);
    inner.timerCallback();
    EXPECT_EQ (inner.getViewPositionY(), 10);
    EXPECT_EQ (inner.getScrollOnDragMode(), juce::Viewport::ScrollOnDragMode::all);
}

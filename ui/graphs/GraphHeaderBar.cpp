/*
 * Builds and lays out a header row and passes segment choices and channel states to the owner
 * through two replaceable callbacks. The child controls report through lambdas set in the
 * constructor, and selectedIndex is updated before the owner hears of a choice. The show flags
 * reach the child controls in resized(), so a changed flag needs a new layout to take effect
 * there.
 */
#include "ui/graphs/GraphHeaderBar.h"

#include <algorithm>

GraphHeaderBar::GraphHeaderBar()
{
    // The bar itself lets clicks through to what lies below, while its children still receive
    // theirs.
    setInterceptsMouseClicks (false, true);

    segments.fontHeight = 13.0f;
    segments.onSelectionChanged = [this] (int index)
    {
        selectedIndex = index;
        // Calling a copy lets the handler replace or clear onSegmentSelected while it runs.
        if (auto callback = onSegmentSelected)
            callback (index);
    };
    addAndMakeVisible (segments);

    for (auto* button : { &leftButton, &rightButton })
    {
        button->setStateTexts (button == &leftButton ? "L" : "R", button == &leftButton ? "L" : "R");
        button->setClickingTogglesState (true);
        button->setToggleState (true, juce::dontSendNotification);
        button->setFontHeight (12.0f);
        button->onClick = [this] { reportChannels(); };
        addAndMakeVisible (*button);
    }
}

GraphHeaderBar::~GraphHeaderBar()
{
    // The lambdas hold this, so they are dropped before the members are torn down.
    segments.onSelectionChanged = nullptr;
    leftButton.onClick = nullptr;
    rightButton.onClick = nullptr;
}

void GraphHeaderBar::reportChannels()
{
    if (auto callback = onChannelsToggled)
        callback (leftButton.getToggleState(), rightButton.getToggleState());
}

void GraphHeaderBar::setSelectedIndex (int index)
{
    // An empty control gives 0 and not -1. With three segments, index 7 becomes 2 and -1 becomes
    // 0.
    const auto last = segments.segments.size() < 2 ? 0 : segments.segments.size() - 1;
    selectedIndex = index < 0 ? 0 : std::min (index, last);
    segments.setSelectedIndex (selectedIndex, false);
    segments.repaint();
}

int GraphHeaderBar::getLayoutMode (int width) const
{
    // These sums must follow resized(): 50 is the margins (16), the icon square (26) and a gap
    // (8), and 60 is two buttons with the gap between them. With segments 200 wide and everything
    // shown, 318 is needed, so 317 gives 2.
    auto needed = (showIcon && (showSegments || showChannelButtons)) ? 50 : 16;
    if (showSegments)
        needed += segments.getPreferredWidth() + 8;
    if (showChannelButtons)
        needed += 60;
    return width < needed ? 2 : 1;
}

void GraphHeaderBar::resized()
{
    segments.setVisible (showSegments);
    leftButton.setVisible (showChannelButtons);
    rightButton.setVisible (showChannelButtons);
    // Cleared first, so that the owner gets an empty rectangle whenever no icon is laid out.
    iconBounds = {};

    if (! showSegments && ! showChannelButtons)
        return;

    juce::Rectangle<int> row (8, 6, std::max (0, getWidth() - 16),
                              std::min (rowHeight, std::max (0, getHeight() - 12)));
    const auto takeGap = [&row] { row.removeFromLeft (std::min (8, row.getWidth())); };

    if (showIcon)
    {
        const auto square = std::min (row.getWidth(), rowHeight);
        iconBounds = { row.getX() + (square - iconSize) / 2, row.getY() + (row.getHeight() - iconSize) / 2, iconSize,
                       iconSize };
        row.removeFromLeft (square);
        takeGap();
    }

    if (showChannelButtons)
    {
        // The buttons are cut from the right end before the segments, which get what is left and
        // so shrink first.
        rightButton.setBounds (row.removeFromRight (std::min (rowHeight, row.getWidth())));
        row.removeFromRight (std::min (8, row.getWidth()));
        leftButton.setBounds (row.removeFromRight (std::min (rowHeight, row.getWidth())));
        row.removeFromRight (std::min (8, row.getWidth()));
    }

    if (showSegments)
        segments.setBounds (row.removeFromLeft (std::min (segments.getPreferredWidth(), row.getWidth())));
}

void GraphHeaderBar::refreshTheme()
{
    segments.refreshTheme();
    leftButton.refreshTheme();
    rightButton.refreshTheme();
    repaint();
}

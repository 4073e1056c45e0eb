#pragma once

#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/HorizontalButton.h"
#include "ui/widgets/SegmentedPillControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The header row of a graph host: an 18-pixel icon slot that the owner draws, a segmented selector
    and the left and right channel toggles at the right end. Message thread only.
*/
class GraphHeaderBar : public juce::Component, public Theme::ThemeRefreshable
{
public:
    static constexpr int rowHeight = 26;
    static constexpr int iconSize = 18;

    GraphHeaderBar();
    ~GraphHeaderBar() override;

    std::function<void (int)> onSegmentSelected;
    std::function<void (bool, bool)> onChannelsToggled;

    bool showSegments = true;
    bool showChannelButtons = true;
    bool showIcon = true;

    /** Limits the index to the segments and selects it without calling onSegmentSelected. */
    void setSelectedIndex (int index);
    int getSelectedIndex() const noexcept { return selectedIndex; }

    /** 1 when everything fits one row at this width, 2 when narrow. */
    int getLayoutMode (int width) const;
    juce::Rectangle<int> getIconBounds() const noexcept { return iconBounds; }

    void resized() override;
    void refreshTheme() override;

    SegmentedPillControl& getSegments() noexcept { return segments; }
    HorizontalButton& getLeftButton() noexcept { return leftButton; }
    HorizontalButton& getRightButton() noexcept { return rightButton; }

private:
    void reportChannels();

    int selectedIndex = 0;
    juce::Rectangle<int> iconBounds;
    SegmentedPillControl segments;
    HorizontalButton leftButton { "L" }, rightButton { "R" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphHeaderBar)
};

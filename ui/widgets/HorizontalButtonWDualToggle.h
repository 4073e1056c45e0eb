#pragma once

#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/MarqueeScroll.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

/**
    The top bar's preset pill: an upper-case caption that scrolls as a marquee when too long, a chevron
    at the left, two icon switches beside it and a row of seven product-state actions at the right
    (compare slots A to D, copy, undo, redo), each with its own callback and tooltip. A press on a
    control or action never reaches the button; a click on the rest of the pill is a normal click.
    Hit areas and the caption area are placed by each paint. Message thread only.
*/
class HorizontalButtonWDualToggle : public juce::Button, public Theme::ThemeRefreshable, public juce::Timer
{
public:
    enum ProductStateActionButton
    {
        slotA = 0,
        slotB,
        slotC,
        slotD,
        copy,
        undo,
        redo,
        numActions
    };

    explicit HorizontalButtonWDualToggle (const juce::String& name);
    ~HorizontalButtonWDualToggle() override;

    std::function<void (bool)> onFirstSwitchChanged, onSecondSwitchChanged, onChevronChanged;
    std::function<void (ProductStateActionButton)> onProductStateAction;

    bool firstSwitchVisible = false;
    bool secondSwitchVisible = false;
    bool chevronVisible = false;
    bool copyActive = false;
    bool captionDimmed = false;
    /** The changed mark: a dot after the caption in the primary accent. */
    bool presetDirty = false;
    int activeSlot = -1;
    juce::String firstSwitchTooltip, secondSwitchTooltip, chevronTooltip;

    void setFirstSwitchState (bool state, bool notify);
    void setSecondSwitchState (bool state, bool notify);
    void setChevronState (bool state, bool notify);
    bool getFirstSwitchState() const noexcept { return firstSwitch.state; }
    bool getSecondSwitchState() const noexcept { return secondSwitch.state; }
    bool getChevronState() const noexcept { return chevron.state; }

    /** An unavailable switch is drawn dimmed and shows no hover; a press on it does nothing, and does not reach
        the pill either. Switches are available by default. */
    void setFirstSwitchEnabled (bool enabled);
    void setSecondSwitchEnabled (bool enabled);
    bool isFirstSwitchEnabled() const noexcept { return firstSwitch.enabled; }
    bool isSecondSwitchEnabled() const noexcept { return secondSwitch.enabled; }

    /** Indices outside 0 to 6 are ignored. */
    void setActionTooltip (int index, const juce::String& tooltip);
    juce::String getActionTooltip (int index) const;
    /** Slots outside 0 to 3 are ignored. */
    void setSlotFilled (int slot, bool filled);
    bool isSlotFilled (int slot) const noexcept { return slot >= 0 && slot < 4 && slotFilled[(size_t) slot]; }

    void setFontHeight (float height);
    void showActionRow();
    bool isActionRowVisible() const noexcept { return actionRowVisible; }

    void refreshTheme() override;
    void loadDefaultIcons();

    juce::String getTooltip() override;

    // Where the last paint placed things.
    juce::Rectangle<float> getChevronBounds() const noexcept { return chevron.bounds; }
    juce::Rectangle<float> getFirstSwitchBounds() const noexcept { return firstSwitch.bounds; }
    juce::Rectangle<float> getSecondSwitchBounds() const noexcept { return secondSwitch.bounds; }
    juce::Rectangle<float> getActionBounds (int index) const;
    juce::Rectangle<int> getCaptionArea() const noexcept { return captionArea; }
    /** The changed mark's dot; empty when the last paint drew none. */
    juce::Rectangle<float> getDirtyMarkBounds() const noexcept { return dirtyMarkBounds; }
    const juce::String& getCaptionText() const noexcept { return captionText; }
    int getCaptionWidth() const noexcept { return measuredWidth; }
    bool isCaptionScrolling() const noexcept { return marquee.scrolling; }
    float getScrollOffset() const noexcept { return marquee.offset; }
    int getPauseTicks() const noexcept { return marquee.pauseTicks; }
    bool isMarqueeTimerRunning() const noexcept { return isTimerRunning(); }
    int getMarqueeTimerInterval() const noexcept { return getTimerInterval(); }

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void timerCallback() override;

    void drawIconControl (juce::Graphics& g, juce::Rectangle<float> r, bool state, const juce::Drawable* drawable,
                          bool hover, float inset, float hoverInset, bool background, float verticalOffset);
    void drawActionButton (juce::Graphics& g, int index, juce::Rectangle<float> r, const juce::Drawable* drawable,
                           bool hover);

private:
    struct IconControl
    {
        bool state = false;
        bool enabled = true;
        juce::Rectangle<float> bounds;
        std::unique_ptr<juce::Drawable> drawable;
        juce::String svg;
    };

    /** -1 for none, 0 chevron, 1 and 2 the switches, 10 + i action i. */
    int regionAt (juce::Point<float> position) const;
    bool isInRegion (int region, juce::Point<float> position) const;
    void setControlState (IconControl& control, const std::function<void (bool)>& callback, bool state, bool notify);
    void setControlEnabled (IconControl& control, bool enabled);
    /** Where the pointer now is, and the control under it. */
    void followPointer (juce::Point<float> position);
    void layOut();
    void updateCaptionText();
    void updateScrollState();
    void startMarqueeTimer();

    float fontHeight = 14.0f;
    // Whether the last paint filled the face with the accent (on, or hovered outside the controls).
    bool accentFace = false;
    IconControl firstSwitch, secondSwitch, chevron;
    bool actionRowVisible = false;
    std::array<juce::Rectangle<float>, numActions> actionBounds;
    std::array<std::unique_ptr<juce::Drawable>, numActions> actionDrawables;
    std::array<juce::String, numActions> actionSvgs;
    std::array<bool, 4> slotFilled {};
    std::array<juce::String, numActions> actionTooltips;
    int hoverIndex = -1;

    int measuredWidth = 0;
    MarqueeScroll marquee;

    juce::String measuredText, captionText;
    float measuredFontHeight = 0.0f;
    juce::Rectangle<int> captionArea;
    juce::Rectangle<float> dirtyMarkBounds;
    juce::Font captionFont;

    // Where the mouse was last seen over the component; nothing once it has left.
    std::optional<juce::Point<float>> mousePosition;
    bool pressOnControl = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HorizontalButtonWDualToggle)
};

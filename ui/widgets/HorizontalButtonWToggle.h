#pragma once

#include "ui/foundation/ThemeManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

/**
    A pill text button, drawn like HorizontalButton, with an optional icon before its caption and an
    optional round switch at its right end. The switch toggles on mouse-down and reports through the
    callback of its mode; the button itself never sees a press on the switch. The caption font shrinks
    to fit. The switch can be hit only after a paint has placed it. Message thread only.
*/
class HorizontalButtonWToggle : public juce::Button, public Theme::ThemeRefreshable
{
public:
    enum class SwitchMode
    {
        power = 0,
        chevron = 1
    };

    explicit HorizontalButtonWToggle (const juce::String& name);
    ~HorizontalButtonWToggle() override;

    std::function<void (bool)> onSwitchChanged;
    std::function<void (bool)> onChevronChanged;

    /** Set before the first paint: nothing repaints when they change. */
    SwitchMode switchMode = SwitchMode::power;
    bool switchVisible = false;

    void setStateTexts (const juce::String& offText, const juce::String& onText);
    /** An empty or unparsable text removes the caption icon. */
    void setIconSvg (const juce::String& svgText);
    bool hasCaptionIcon() const noexcept { return captionIconDrawable != nullptr; }

    void setSwitchState (bool state, bool notify);
    void setChevronState (bool state, bool notify);
    bool getSwitchState() const noexcept { return switchState; }

    void setFontHeight (float height);
    float getFontHeight() const noexcept { return fontHeight; }

    void refreshTheme() override;
    void loadDefaultIcons();

    /** The largest bold height from the start height down in steps of 0.5 at which the text fits; 9
        when nothing above 9 fits or the start is 9 or less. */
    static float fitFontHeightToWidth (const juce::String& text, float maxWidth, float startHeight);

    /** The switch's hit area as the last paint placed it. */
    juce::Rectangle<float> getSwitchBounds() const noexcept { return switchBounds; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void drawSwitch (juce::Graphics& g, bool highlighted);

private:
    bool isInSwitch (juce::Point<float> position) const;

    juce::String onText, offText;
    float fontHeight = 16.0f;
    bool switchState = false;
    bool switchHover = false;
    juce::Rectangle<float> switchBounds;
    std::unique_ptr<juce::Drawable> powerDrawable, chevronDrawable, captionIconDrawable;
    juce::String powerSvg, chevronSvg, captionIconSvg;
    // Where the mouse was last seen over the component; nothing once it has left.
    std::optional<juce::Point<float>> mousePosition;
    bool pressOnSwitch = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HorizontalButtonWToggle)
};

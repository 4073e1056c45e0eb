#pragma once

#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/ButtonPulse.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The pill-shaped text toggle of the editor: a caption per state, a gradient outline, an accent fill
    when on and a tint under the mouse. Owners may turn off the selection fill, use the flat look, make
    it a tab with an accent bar (underline mode) or let it pulse. Message thread only.
*/
class HorizontalButton : public juce::Button, public Theme::ThemeRefreshable, public juce::Timer
{
public:
    explicit HorizontalButton (const juce::String& name);
    ~HorizontalButton() override;

    void setStateTexts (const juce::String& offText, const juce::String& onText);
    void setSelected (bool selected, juce::NotificationType notification);
    void setSelectedSilently (bool selected);

    void setFontHeight (float height);
    float getFontHeight() const noexcept { return fontHeight; }

    void enableUnderlineIndicator();
    void disableSelectionFill();
    void enableFlatStyle();
    /** Always draws the accent fill, on or off (solid action buttons). */
    void setFilledStyle();
    bool isFilledStyle() const noexcept { return filledStyle; }

    void setPulseEnabled (bool enabled);
    bool isPulseEnabled() const noexcept { return pulse.enabled; }
    float getPulsePhase() const noexcept { return pulse.phase; }
    int getPulsePause() const noexcept { return pulse.pause; }

    void refreshTheme() override;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void drawButtonContent (juce::Graphics& g, juce::Rectangle<float> area, bool highlighted, bool down);
    void timerCallback() override;

private:
    bool underlineIndicator = false;
    juce::String onText, offText;
    float fontHeight = 14.0f;
    bool selectionFillDisabled = false;
    bool flatStyle = false;
    bool filledStyle = false;
    ButtonPulse pulse;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HorizontalButton)
};

#pragma once

#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/ButtonPulse.h"
#include "ui/widgets/LabelFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The pill-shaped text toggle of the editor: a caption per state, a gradient outline, an accent fill
    when on and a tint under the mouse. Owners may turn off the selection fill, use the flat look, make
    it a tab with an accent bar (underline mode) or let it pulse. A caption too long for the pill shrinks
    from the font height down to 8 and wraps between words (fitText), clear of the rounded ends.
    Message thread only.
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

    /** Draws a stroked cross in place of the caption, in the caption's colour (close buttons: the bundled
        face has no glyph for a cross). The button text stays as its name for screen readers. */
    void setCloseCross (bool shouldDrawCross);
    bool isCloseCross() const noexcept { return closeCross; }

    void setPulseEnabled (bool enabled);
    bool isPulseEnabled() const noexcept { return pulse.enabled; }
    float getPulsePhase() const noexcept { return pulse.phase; }
    int getPulsePause() const noexcept { return pulse.pause; }

    void refreshTheme() override;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void drawButtonContent (juce::Graphics& g, juce::Rectangle<float> area, bool highlighted, bool down);
    void timerCallback() override;

    /** The caption's box inside a content area: clear of the rounded ends. */
    static juce::Rectangle<float> getCaptionBox (juce::Rectangle<float> area);
    /** The caption as fitted to a content area (kept until the text, area or font height change). */
    const TextFit& fitCaption (juce::Rectangle<float> area);

private:
    bool underlineIndicator = false;
    juce::String onText, offText;
    float fontHeight = 14.0f;
    bool selectionFillDisabled = false;
    bool flatStyle = false;
    bool filledStyle = false;
    bool closeCross = false;
    ButtonPulse pulse;

    struct FittedCaption
    {
        juce::String text;
        juce::Rectangle<float> box;
        float fontHeight = 0.0f;
        TextFit fit;
    } fitted;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HorizontalButton)
};

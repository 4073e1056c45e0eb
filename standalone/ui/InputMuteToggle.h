#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The standalone program's input-mute switch as a pill that names its state: "INPUT MUTED" with a
    crossed speaker on the fixed warning fill while muted, "INPUT ON" with a sounding speaker in an
    outline while the input is live. Its toggle state is the mute state and a click flips it; the
    owner passes the change on to the window. Narrower than twice its height it shows the icon only.
    The button text is the switch's name; the tooltip says what a click does in the current state
    (unmute while muted, mute while live) and why the input starts muted. Message thread only.
*/
class InputMuteToggle : public juce::ToggleButton
{
public:
    InputMuteToggle();

    /** Re-reads the name, the two state captions and the two tooltips in the interface language. */
    void applyTexts();

    /** The tooltip of the current state: what a click will do. */
    juce::String getTooltip() override;

    /** The caption of the current state. */
    juce::String getStateText() const;

    /** Where paintButton draws the caption of the current state, and in what font; no text while the
        switch shows the icon only. */
    struct CaptionLayout
    {
        juce::String text;
        juce::Font font;
        juce::Rectangle<float> textArea, iconArea;
    };
    CaptionLayout getCaptionLayout() const;

    /** The width that shows the caption of either state at the given height, at most maximumWidth. */
    int getIdealWidth (int height) const;

    /** False while the switch is too narrow for its caption and shows the icon only. */
    bool isCaptionShown() const noexcept { return getWidth() >= 2 * getHeight(); }

    /** The fill while muted: the same warning colour in every theme. */
    static juce::Colour getMutedFill();
    /** The caption and icon colour on that fill. */
    static juce::Colour getMutedInk();

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    static constexpr int maximumWidth = 150;

private:
    juce::Font captionFont (const juce::String& text, float width) const;

    juce::String mutedText, liveText, mutedHint, liveHint;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputMuteToggle)
};

#pragma once

#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/LabelFit.h"
#include "ui/widgets/ToggleIconButtonComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A round icon toggle beside a short upper-case caption that fits itself to its space (fitText): its
    bold font shrinks from 16 by 2 down to 8, and from 12 down the caption may also wrap at spaces and
    hyphens, never inside a word. The owner attaches and reads the public toggle. Message thread only.
*/
class ToggleButtonContainer : public juce::Component,
                              public juce::SettableTooltipClient,
                              public Theme::ThemeRefreshable,
                              public juce::Button::Listener
{
public:
    explicit ToggleButtonContainer (const juce::String& labelText);
    ~ToggleButtonContainer() override;

    void setLabelText (const juce::String& text);
    void setLayoutStyle (int style);
    int getLayoutStyle() const noexcept { return layoutStyle; }
    /** The loudness meter's small size: every fit size times 0.3. */
    void setCompactSize();
    float getTextScale() const noexcept { return textScale; }
    void setIconSvg (const juce::String& svgText);
    void setToggleState (bool on);

    void setTooltip (const juce::String& text) override;
    void refreshTheme() override;
    void buttonClicked (juce::Button* b) override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    /** The fit of a caption in a box with the toggle's sizes and text scale. */
    TextFit fitCaption (const juce::String& text, juce::Rectangle<float> box) const;
    /** The drawn caption size for a fitted one: 16, 14, 12, 10 or 8. */
    static float snapFontSize (float fitted);
    /** The space between the caption's area and its text. */
    static constexpr int captionInset = 2;

    juce::Label& getLabel() noexcept { return label; }
    /** The caption as set, upper-cased and on one line. */
    const juce::String& getCaptionText() const noexcept { return labelText; }

private:
    void setupLabel();
    void refreshColours();
    void fitLabelText();
    juce::Justification justificationForStyle() const;

    juce::Label label { "ButtonLabel" };
    juce::String labelText;

public:
    ToggleIconButtonComponent toggle;

private:
    juce::Colour labelColour;
    int layoutStyle = 1;
    float textScale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleButtonContainer)
};

#pragma once

#include "ui/foundation/LiveTextColourTarget.h"
#include "ui/foundation/ThemeManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** How a container asks a text child for its height at a width. */
class PreferredHeightComponent
{
public:
    virtual ~PreferredHeightComponent() = default;
    virtual int getPreferredHeight (int width) = 0;
};

/**
    A small label whose colour follows one of five theme text roles (keeping its own alpha), and that
    measures its wrapped height, with "**bold**" runs, for its container. Message thread only.
*/
class LabelComponent : public juce::Component,
                       public PreferredHeightComponent,
                       public Theme::ThemeRefreshable,
                       public Theme::LiveTextColourTarget
{
public:
    LabelComponent();
    explicit LabelComponent (const juce::String& text);

    void setText (const juce::String& text);
    juce::String getText() const { return label.getText(); }

    /** Stores the colour and the role it matches by red, green and blue (0: none). */
    void setTextColour (juce::Colour colour);
    juce::Colour getTextColour() const noexcept { return textColour; }
    int getTextRole() const noexcept { return textRole; }

    void refreshTheme() override;
    int getPreferredHeight (int width) override;
    void setTooltip (const juce::String& text);
    juce::String getTooltip() { return label.getTooltip(); }

    void resized() override;
    void paint (juce::Graphics&) override {}

    std::optional<juce::Colour> getRemappableTextColour() const override { return textColour; }
    void applyRemappedTextColour (juce::Colour newColour) override { setTextColour (newColour); }

    /** The measuring layout for that width (built when needed). */
    const juce::TextLayout& getMeasuringLayout (int width);

    /** How many times the measuring layout was built. */
    int getLayoutBuildCount() const noexcept { return layoutBuilds; }

    /** The current colour of a role 1 to 5. */
    static juce::Colour getRoleColour (int role);

private:
    void updateLayout (int width);
    void markStale();

    juce::Label label;
    juce::Colour textColour;
    int textRole = 1;
    float alpha = 1.0f;
    juce::Justification justification { juce::Justification::centred };
    juce::Font font;
    float lineHeightFactor = 1.45f;
    juce::TextLayout layout;
    juce::String measuredText;
    int measuredWidth = -1;
    bool stale = true;
    int layoutBuilds = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelComponent)
};

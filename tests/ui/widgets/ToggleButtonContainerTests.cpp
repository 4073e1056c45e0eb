#include "WidgetTestSupport.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/widgets/ToggleButtonContainer.h"

#include <cmath>

using namespace widgettest;

namespace
{
float boldWidth (const juce::String& text, float size)
{
    return std::ceil (makeFont (size, true).getStringWidthFloat (text));
}
} // namespace

TEST (ToggleButtonContainer, SnapsFittedSizes)
{
    struct Case
    {
        float fitted, drawn;
    };
    for (auto c : { Case { 16.0f, 16.0f }, Case { 15.0f, 16.0f }, Case { 14.0f, 14.0f }, Case { 13.0f, 14.0f },
                    Case { 12.0f, 12.0f }, Case { 11.0f, 12.0f }, Case { 9.5f, 10.0f }, Case { 8.9f, 8.0f },
                    Case { 4.8f, 8.0f } })
        EXPECT_FLOAT_EQ (ToggleButtonContainer::snapFontSize (c.fitted), c.drawn) << c.fitted;
}

TEST (ToggleButtonContainer, CaptionFitsItsWidth)
{
    ScopedInterfaceFonts fonts;
    ToggleButtonContainer toggle ("Regulate");
    EXPECT_EQ (toggle.getLabel().getText(), "REGULATE");
    EXPECT_EQ (toggle.getCaptionText(), "REGULATE");

    // The caption's area is the container less the toggle's 30 pixels, its text that less the insets.
    const auto frame = 30 + 2 * ToggleButtonContainer::captionInset;
    toggle.setBounds (0, 0, frame + (int) boldWidth ("REGULATE", 16.0f), 40);
    EXPECT_EQ (toggle.getLabel().getText(), "REGULATE");
    EXPECT_FLOAT_EQ (toggle.getLabel().getFont().getHeight(), 16.0f);
    EXPECT_EQ (toggle.toggle.getBounds(), juce::Rectangle<int> (2, 7, 25, 25));

    // A drawn size is never wider than the area: 15 fits, so 14 is drawn.
    toggle.setBounds (0, 0, frame + (int) boldWidth ("REGULATE", 15.0f), 40);
    EXPECT_FLOAT_EQ (toggle.getLabel().getFont().getHeight(), 14.0f);

    // Too narrow for 12: one word shrinks to 10 rather than splitting; the caption keeps its area.
    const auto narrow = frame + (int) boldWidth ("REGULATE", 12.0f) - 1;
    toggle.setBounds (0, 0, narrow, 40);
    EXPECT_EQ (toggle.getLabel().getText(), "REGULATE");
    EXPECT_FLOAT_EQ (toggle.getLabel().getFont().getHeight(), 10.0f);
    EXPECT_EQ (toggle.getLabel().getBounds(), juce::Rectangle<int> (30, 0, narrow - 30, 40));

    // Two words wrap between them at 12, and back to one line when wide.
    toggle.setLabelText ("Filter enable");
    const auto twoWords = frame + (int) boldWidth ("FILTER ENABLE", 12.0f) - 1;
    toggle.setBounds (0, 0, twoWords, 40);
    EXPECT_EQ (toggle.getLabel().getText(), "FILTER\nENABLE");
    EXPECT_FLOAT_EQ (toggle.getLabel().getFont().getHeight(), 12.0f);
    EXPECT_EQ (toggle.getLabel().getBounds(), juce::Rectangle<int> (30, 0, twoWords - 30, 40));
    toggle.setBounds (0, 0, 400, 40);
    EXPECT_EQ (toggle.getLabel().getText(), "FILTER ENABLE");
    toggle.setBounds (0, 0, twoWords, 40);
    EXPECT_EQ (toggle.getLabel().getText(), "FILTER\nENABLE");

    // Style 8 (the crossfeed panel): right-aligned in the same area; style 4 puts the toggle right.
    toggle.setLayoutStyle (8);
    EXPECT_EQ (toggle.getLabel().getY(), 0);
    EXPECT_EQ (toggle.getLabel().getJustificationType(), juce::Justification (juce::Justification::centredRight));
    toggle.setLayoutStyle (4);
    EXPECT_EQ (toggle.toggle.getX(), twoWords - 28);
    EXPECT_EQ (toggle.getLabel().getX(), 0);
    EXPECT_EQ (toggle.getLabel().getJustificationType(), juce::Justification (juce::Justification::centredLeft));
}

TEST (ToggleButtonContainer, CompactScaleStillDrawsAtLeastEight)
{
    ScopedInterfaceFonts fonts;
    ToggleButtonContainer toggle ("Filter enable");
    toggle.setCompactSize();
    for (auto width : { 40, 60, 120, 300 })
    {
        toggle.setBounds (0, 0, width, 30);
        EXPECT_GE (toggle.getLabel().getFont().getHeight(), 8.0f) << width;
    }
}

TEST (ToggleButtonContainer, EmptyOrZeroSizedCaptionsAreLeftAlone)
{
    ScopedInterfaceFonts fonts;
    ToggleButtonContainer empty ("");
    empty.setCompactSize();
    empty.setBounds (0, 0, 40, 30);
    EXPECT_FLOAT_EQ (empty.getLabel().getFont().getHeight(), 16.0f);
    EXPECT_TRUE (empty.getLabel().getText().isEmpty());

    ToggleButtonContainer zero ("Regulate");
    zero.setBounds (0, 0, 30, 40); // caption 0 wide
    EXPECT_FLOAT_EQ (zero.getLabel().getFont().getHeight(), 16.0f);
    EXPECT_EQ (zero.getLabel().getText(), "REGULATE");
    zero.setBounds (0, 0, 20, 40); // negative width
    EXPECT_EQ (zero.getLabel().getText(), "REGULATE");

    // A container lower than the toggle puts it at a negative y.
    zero.setBounds (0, 0, 100, 20);
    EXPECT_EQ (zero.toggle.getY(), -2);
}

TEST (ToggleButtonContainer, TooltipReachesBothParts)
{
    ToggleButtonContainer toggle ("Regulate");
    toggle.setTooltip ("Enable/disable loudness metering");
    EXPECT_EQ (toggle.toggle.getTooltip(), "Enable/disable loudness metering");
    EXPECT_EQ (toggle.getLabel().getTooltip(), "Enable/disable loudness metering");
    toggle.setToggleState (true);
    EXPECT_TRUE (toggle.toggle.getToggleState());
}

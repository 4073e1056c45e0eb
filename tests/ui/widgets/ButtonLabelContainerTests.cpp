/*
 * Checks how a button and its caption are stacked and centred in a row, and how the caption's font
 * shrinks with the row's width.
 */
#include "WidgetTestSupport.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/widgets/ButtonLabelContainer.h"

TEST (ButtonLabelContainer, LaysOutButtonAndCaption)
{
    ScopedInterfaceFonts fonts;
    struct Case
    {
        int width, height;
        juce::Rectangle<int> button, caption;
    };
    // Button and caption take 30 + 6 + 10 = 46 px. In a height of 100 they start at (100 - 46) / 2
    // = 27; in 30 they start at 0 and overflow. A width of 60 is raised to 80.
    const Case cases[] = {
        { 60, 30, { 0, 0, 80, 30 }, { 0, 36, 80, 10 } },
        { 200, 100, { 0, 27, 200, 30 }, { 0, 63, 200, 10 } },
    };
    for (const auto& c : cases)
    {
        ButtonLabelContainer row ("Vectorscope", "View");
        row.setBounds (0, 0, c.width, c.height);
        EXPECT_EQ (row.button.getBounds(), c.button) << c.width;
        EXPECT_EQ (row.caption.getBounds(), c.caption) << c.width;
    }
}

TEST (ButtonLabelContainer, CaptionShrinksToFitButNotBelowEightAndAHalf)
{
    ScopedInterfaceFonts fonts;
    // A caption about 152 px wide at 14 in a 100-px row.
    juce::String text = "W";
    // Stops at the last length that still fits 152 px.
    while (makeFont (14.0f, true).getStringWidthFloat (text + "W") <= 152.0f)
        text << "W";
    ButtonLabelContainer row ("Button", text);
    row.setBounds (0, 0, 100, 40);
    const auto height = row.caption.getFont().getHeight();
    // Either the text fits 95 px, 5 less than the row, or the font has reached its floor.
    EXPECT_TRUE (makeFont (height, true).getStringWidthFloat (text) <= 95.0f || height == 8.5f) << height;
    EXPECT_GE (height, 8.5f);
    EXPECT_LT (height, 14.0f);

    ButtonLabelContainer endless ("Button", "A caption far too long to ever fit a row of this width");
    endless.setBounds (0, 0, 80, 40);
    EXPECT_FLOAT_EQ (endless.caption.getFont().getHeight(), 8.5f);
}

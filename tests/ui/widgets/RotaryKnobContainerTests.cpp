/*
 * Checks a rotary knob with a value label and a title: how values become text and typed text
 * becomes values, where the parts are placed, how the title is fitted, and what is painted. Values
 * are set with synchronous notifications, so the label and slider can be compared at once without
 * a message loop. Expected title widths are measured with the interface font instead of being
 * written as constants. The paint test works out two points on the arc and compares their pixels
 * with theme colours laid over one another.
 */
#include "WidgetParameterHost.h"
#include "WidgetTestSupport.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/widgets/RotaryKnobContainer.h"

#include <cmath>

using namespace widgettest;

namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout knobLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "cf_cutoff", 1 }, "Cutoff",
                                                             juce::NormalisableRange<float> (300.0f, 1200.0f, 1.0f),
                                                             700.0f));
    return layout;
}

// Rounded up, so that the cast to int in the callers drops no fraction and the text really fits
// the width they build from it.
float boldTextWidth (const juce::String& text, float size)
{
    return std::ceil (makeFont (size, true).getStringWidthFloat (text));
}

/** The knob's own drawing at the slider's size over black. */
juce::Image paintKnob (RotaryKnobContainer& knob)
{
    auto image = backdropImage (knob.slider.getWidth(), knob.slider.getHeight());
    juce::Graphics g (image);
    // The true argument makes JUCE ignore the component's alpha level, so a transparency set on
    // the slider itself would not show in the compared pixels.
    knob.slider.paintEntireComponent (g, true);
    return image;
}
} // namespace

TEST (RotaryKnobContainer, ValueTextRoundsHalvesAwayFromZero)
{
    ScopedInterfaceFonts fonts;
    RotaryKnobContainer knob ("Level");
    // An interval of 0 means no snapping, so 2.5 and 2.4 reach the formatter unchanged.
    knob.setRange (-10.0, 10.0, 0.0);
    struct Case
    {
        int decimals;
        double value;
        const char* text;
    };
    // 2.5 and -2.5 tell the rounding rules apart: half-to-even would give 2 and -2, and always
    // rounding halves up would give -2 for the second. Neighbouring rows differ in value, because
    // JUCE sends no notification when a slider is set to the value it already has.
    for (auto c : { Case { 0, 2.5, "3" }, Case { 0, -2.5, "-3" }, Case { 0, 2.4, "2" }, Case { 1, 0.5, "0.5" },
                    Case { 2, -1.0, "-1.00" } })
    {
        // Set before the value, so the text made by the notification already uses this row's
        // number of decimals.
        knob.setNumDecimalPlaces (c.decimals);
        knob.slider.setValue (c.value, juce::sendNotificationSync);
        EXPECT_EQ (knob.getValueLabel().getText(), c.text) << c.value;
        // The public formatter must agree with the text shown in the label.
        EXPECT_EQ (knob.formatValue (c.value), c.text);
    }
}

TEST (RotaryKnobContainer, TypedValuesOutsideTheRangePutTheOldTextBack)
{
    ScopedInterfaceFonts fonts;
    RotaryKnobContainer knob ("Gain");
    knob.setRange (0.0, 20.0, 0.5);
    knob.slider.setValue (5.0, juce::sendNotificationSync);
    auto& label = knob.getValueLabel();

    // Setting the text with a synchronous notification stands in for a user finishing an edit in
    // the label.
    label.setText ("12.5", juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (knob.slider.getValue(), 12.5);
    EXPECT_EQ (label.getText(), "12.5");

    // 12.3 / 0.5 is 24.6, which rounds to 25 steps, or 12.5. The slider therefore keeps the value
    // it already had.
    label.setText ("12.3", juce::sendNotificationSync); // snapped to the interval
    EXPECT_DOUBLE_EQ (knob.slider.getValue(), 12.5);

    // Above the maximum of 20: the entry is refused, not clamped, so neither the value nor the
    // text becomes 20.
    label.setText ("25", juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (knob.slider.getValue(), 12.5);
    EXPECT_EQ (label.getText(), "12.5");

    label.setText ("abc", juce::sendNotificationSync); // counts as 0, which the range holds
    EXPECT_DOUBLE_EQ (knob.slider.getValue(), 0.0);
    EXPECT_EQ (label.getText(), "0.0");

    // Raising the minimum to 1 puts the 0 that unreadable text counts as outside the range. The
    // same input now takes the refusal path instead of being accepted.
    knob.setRange (1.0, 20.0, 0.5);
    knob.slider.setValue (4.0, juce::sendNotificationSync);
    label.setText ("abc", juce::sendNotificationSync); // 0 lies outside now
    EXPECT_DOUBLE_EQ (knob.slider.getValue(), 4.0);
    EXPECT_EQ (label.getText(), "4.0");
}

TEST (RotaryKnobContainer, SliderSetUp)
{
    RotaryKnobContainer knob ("Width");
    const auto rotary = knob.slider.getRotaryParameters();
    // The sweep is 1.6 pi, or 288 degrees, and is symmetric about 2 pi, which is twelve o'clock in
    // JUCE's rotary angles. The middle value therefore points straight up.
    EXPECT_FLOAT_EQ (rotary.startAngleRadians, 1.2f * juce::MathConstants<float>::pi);
    EXPECT_FLOAT_EQ (rotary.endAngleRadians, 2.8f * juce::MathConstants<float>::pi);
    EXPECT_TRUE (rotary.stopAtEnd);
    EXPECT_EQ (knob.slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_TRUE (knob.slider.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (knob.slider.getDoubleClickReturnValue(), 0.5);
    EXPECT_DOUBLE_EQ (knob.slider.getValue(), 0.5);
    EXPECT_EQ (knob.getTitleLabel().getText(), "WIDTH");

    // An attachment replaces the double-click value with the parameter's default.
    WidgetParameterHost host (knobLayout());
    knob.setRange (300.0, 1200.0, 1.0);
    // Declared after the knob and the host, so it is destroyed before the slider and the parameter
    // it connects.
    juce::AudioProcessorValueTreeState::SliderAttachment attachment (host.state, "cf_cutoff", knob.slider);
    EXPECT_DOUBLE_EQ (knob.slider.getDoubleClickReturnValue(), 700.0);
}

TEST (RotaryKnobContainer, LayoutCentresTheValueOnTheKnob)
{
    ScopedInterfaceFonts fonts;
    RotaryKnobContainer knob ("Mix");
    knob.knobSize = 70;
    knob.titleHeight = 25;
    // The title takes the bottom 25 of the 100 pixels, so it starts at 75. The 50 x 20 value label
    // is centred on the 70 px knob: (70 - 50) / 2 = 10 and (70 - 20) / 2 = 25.
    knob.setBounds (0, 0, 70, 100);
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (0, 0, 70, 70));
    EXPECT_EQ (knob.getValueLabel().getBounds(), juce::Rectangle<int> (10, 25, 50, 20));
    EXPECT_EQ (knob.getTitleLabel().getBounds(), juce::Rectangle<int> (0, 75, 70, 25));

    // Lower than the knob: the knob shrinks to the height, the title has no room.
    knob.setBounds (0, 0, 70, 50);
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (0, 0, 70, 50));
    EXPECT_EQ (knob.getValueLabel().getBounds(), juce::Rectangle<int> (10, 15, 50, 20));
    EXPECT_EQ (knob.getTitleLabel().getHeight(), 0);
}

TEST (RotaryKnobContainer, TitleFitSnapsAndBreaks)
{
    ScopedInterfaceFonts fonts;
    // Sizes snap to the nearest even number and ties go up: 13 lies between 12 and 14 and becomes
    // 14, 9 becomes 10, while 8.9 is closer to 8.
    EXPECT_FLOAT_EQ (RotaryKnobContainer::snapFontSize (12.5f), 12.0f);
    EXPECT_FLOAT_EQ (RotaryKnobContainer::snapFontSize (13.0f), 14.0f);
    EXPECT_FLOAT_EQ (RotaryKnobContainer::snapFontSize (9.0f), 10.0f);
    EXPECT_FLOAT_EQ (RotaryKnobContainer::snapFontSize (8.9f), 8.0f);

    // Wide enough at 12 (with the title's insets): drawn at 12 on one line.
    RotaryKnobContainer knob ("Regulate");
    const auto insets = 2 * RotaryKnobContainer::titleInset;
    // The narrowest width that still holds the word at 12, so the next case can cross the limit by
    // taking away a single pixel.
    knob.setBounds (0, 0, insets + (int) boldTextWidth ("REGULATE", 12.0f), 125);
    EXPECT_EQ (knob.getTitleLabel().getText(), "REGULATE");
    EXPECT_EQ (knob.getTitleText(), "REGULATE");
    EXPECT_FLOAT_EQ (knob.getTitleLabel().getFont().getHeight(), 12.0f);

    // Too narrow for 12: the word shrinks to 10 rather than splitting, in the title's own area.
    const auto narrow = insets + (int) boldTextWidth ("REGULATE", 12.0f) - 1;
    knob.setBounds (0, 0, narrow, 125);
    EXPECT_EQ (knob.getTitleLabel().getText(), "REGULATE");
    EXPECT_FLOAT_EQ (knob.getTitleLabel().getFont().getHeight(), 10.0f);
    EXPECT_EQ (knob.getTitleLabel().getBounds(), juce::Rectangle<int> (0, 105, narrow, 20));

    // Two words wrap between them at 10 (two lines of 12 are taller than the 20 pixels).
    knob.setLabelText ("High shelf");
    // One pixel too narrow for the whole caption at 10, the size a single word shrank to above, so
    // a line break is the remaining way to fit it.
    const auto twoWords = insets + (int) boldTextWidth ("HIGH SHELF", 10.0f) - 1;
    knob.setBounds (0, 0, twoWords, 125);
    EXPECT_EQ (knob.getTitleLabel().getText(), "HIGH\nSHELF");
    EXPECT_FLOAT_EQ (knob.getTitleLabel().getFont().getHeight(), 10.0f);
    EXPECT_EQ (knob.getTitleLabel().getBounds(), juce::Rectangle<int> (0, 105, twoWords, 20));

    // Wider again returns to one line; narrow again gives the same two lines.
    knob.setBounds (0, 0, 200, 125);
    EXPECT_EQ (knob.getTitleLabel().getText(), "HIGH SHELF");
    knob.setBounds (0, 0, twoWords, 125);
    EXPECT_EQ (knob.getTitleLabel().getText(), "HIGH\nSHELF");

    // With a text scale of 0.3 every snapped size is still at least 8.
    knob.setTextScale (0.3f);
    EXPECT_GE (knob.getTitleLabel().getFont().getHeight(), 8.0f);

    // setLabelText upper-cases through the caption function.
    knob.setLabelText (juce::String::fromUTF8 ("\xd1\x91\xd0\xb6"));
    EXPECT_TRUE (knob.getTitleLabel().getText().startsWith (juce::String::fromUTF8 ("\xd0\x81")));
}

TEST (RotaryKnobContainer, DisabledKnobShowsOnlyTheTrack)
{
    ScopedInterfaceFonts fonts;
    RotaryKnobContainer knob ("Level");
    knob.setBounds (0, 0, 100, 125);
    // The top of the range, so the value arc covers the whole track and both sample points lie on
    // it.
    knob.slider.setValue (1.0, juce::sendNotificationSync);

    // The arc's centre line at the value's end (the end angle, 2.8 pi) and on the track's side.
    const auto t = 11.2f;
    // The centre line runs half a stroke plus one pixel inside the 100 px square: 5.6 + 1 = 6.6,
    // which leaves a radius of (100 - 13.2) / 2 = 43.4.
    const auto inset = t * 0.5f + 1.0f;
    const auto r = (100.0f - 2.0f * inset) * 0.5f;
    const auto cx = 50.0f, cy = 50.0f;
    // Turns a rotary angle into a pixel. JUCE measures from twelve o'clock while cos and sin start
    // at three o'clock, hence the quarter turn taken off. For 2.8 pi this gives 54 degrees: x = 50
    // + 25.5 and y = 50 + 35.1, so pixel (75, 85).
    const auto at = [&] (float angle, float radius)
    {
        return juce::Point<int> (
            (int) std::floor (cx + radius * std::cos (angle - juce::MathConstants<float>::halfPi)),
            (int) std::floor (cy + radius * std::sin (angle - juce::MathConstants<float>::halfPi)));
    };
    const auto valueArc = at (2.0f * juce::MathConstants<float>::pi, r); // twelve o'clock, on the value arc
    const auto dot = at (2.8f * juce::MathConstants<float>::pi, r);

    const auto enabled = paintKnob (knob);
    // The colours are translucent, so the expected pixels are built in paint order: track over
    // black, value arc over track, dot over value arc.
    const auto trackOverBlack = over (juce::Colours::black, ThemeColours::fixed999999A30);
    const auto valueOverTrack = over (trackOverBlack, ThemeColours::accentPrimaryA85V4);
    EXPECT_TRUE (pixelNear (enabled, valueArc.x, valueArc.y, valueOverTrack));
    EXPECT_TRUE (pixelNear (enabled, dot.x, dot.y, over (valueOverTrack, ThemeColours::bg060010V11), 40));
    saveScreenshot (paintOver (knob), "knob_enabled");

    // Disabled through the container, as an owner would do it. Both points must then fall back to
    // the bare track colour, which shows that neither the value arc nor the dot was drawn.
    knob.setEnabled (false);
    const auto disabled = paintKnob (knob);
    EXPECT_TRUE (pixelNear (disabled, valueArc.x, valueArc.y, trackOverBlack));
    EXPECT_TRUE (pixelNear (disabled, dot.x, dot.y, trackOverBlack));
    saveScreenshot (paintOver (knob), "knob_disabled");
}

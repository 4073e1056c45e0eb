/*
 * Draws a two-state pill button whose fill, icon, caption and tooltip follow the toggle state at
 * the moment they are asked for. The translated strings are cached by applyTexts, which runs in
 * the constructor and has to run again after a language change. Painting takes its geometry from
 * getCaptionLayout, so what that method reports is what gets drawn. The width estimate in
 * getIdealWidth repeats the same proportions, so the two must be changed together.
 */
#include "standalone/ui/InputMuteToggle.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeColours.h"

namespace
{
constexpr float largestCaptionHeight = 12.0f;
constexpr float smallestCaptionHeight = 9.0f;

/** A speaker in a square: box and cone on the left, then a cross (muted) or two sound arcs. */
void drawSpeaker (juce::Graphics& g, juce::Rectangle<float> box, bool muted, juce::Colour colour)
{
    // Both axes are measured in fractions of the box width, so the drawing scales with s and
    // expects a square box.
    const auto s = box.getWidth();
    const auto at = [&box, s] (float x, float y)
    { return juce::Point<float> (box.getX() + x * s, box.getY() + y * s); };

    juce::Path speaker;
    speaker.startNewSubPath (at (0.0f, 0.36f));
    speaker.lineTo (at (0.22f, 0.36f));
    speaker.lineTo (at (0.5f, 0.1f));
    speaker.lineTo (at (0.5f, 0.9f));
    speaker.lineTo (at (0.22f, 0.64f));
    speaker.lineTo (at (0.0f, 0.64f));
    speaker.closeSubPath();
    g.setColour (colour);
    g.fillPath (speaker);

    // Below a box width of 12 the stroke stays at 1.2, which keeps the marks visible in a small
    // icon.
    const juce::PathStrokeType stroke (juce::jmax (1.2f, 0.1f * s), juce::PathStrokeType::curved,
                                       juce::PathStrokeType::rounded);
    juce::Path marks;
    if (muted)
    {
        marks.startNewSubPath (at (0.66f, 0.34f));
        marks.lineTo (at (0.98f, 0.66f));
        marks.startNewSubPath (at (0.66f, 0.66f));
        marks.lineTo (at (0.98f, 0.34f));
    }
    else
    {
        const auto centre = at (0.5f, 0.5f);
        // Angles run clockwise from twelve o'clock, so 45 to 135 degrees puts both arcs to the
        // right of the cone.
        for (const auto radius : { 0.22f * s, 0.42f * s })
            marks.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, juce::MathConstants<float>::pi * 0.25f,
                                 juce::MathConstants<float>::pi * 0.75f, true);
    }
    g.strokePath (marks, stroke);
}
} // namespace

InputMuteToggle::InputMuteToggle()
{
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    applyTexts();
}

void InputMuteToggle::applyTexts()
{
    auto& locale = LocaleManager::getInstance();
    setButtonText (locale.translate ("mute_audio_input"));
    mutedText = locale.translate ("mute_input_state_muted");
    liveText = locale.translate ("mute_input_state_live");
    mutedHint = locale.translate ("mute_input_hint");
    liveHint = locale.translate ("mute_input_hint_live");
    // The state captions are not part of the button text, so a change in them needs its own
    // repaint. getIdealWidth may also give a different result from here on.
    repaint();
}

juce::String InputMuteToggle::getTooltip() { return getToggleState() ? mutedHint : liveHint; }

juce::String InputMuteToggle::getStateText() const { return getToggleState() ? mutedText : liveText; }

juce::Colour InputMuteToggle::getMutedFill() { return ThemeColours::warningText; }

juce::Colour InputMuteToggle::getMutedInk() { return juce::Colour (0xff241500); }

// Tries 12, 11.5 and so on down to 9.5. Height 9 is returned without a fit test, so the caller
// must cope with a caption wider than the given width.
juce::Font InputMuteToggle::captionFont (const juce::String& caption, float width) const
{
    // The largest bold height, in steps of 0.5, at which the caption fits; the smallest otherwise.
    for (auto height = largestCaptionHeight; height > smallestCaptionHeight; height -= 0.5f)
    {
        const auto font = makeFont (height, true);
        if (font.getStringWidthFloat (caption) <= width)
            return font;
    }
    return makeFont (smallestCaptionHeight, true);
}

int InputMuteToggle::getIdealWidth (int height) const
{
    const auto h = (float) height;
    const auto font = makeFont (largestCaptionHeight, true);
    // The wider of the two captions counts, so a click does not change the width asked for.
    const auto captionWidth = juce::jmax (font.getStringWidthFloat (mutedText), font.getStringWidthFloat (liveText));
    // Left inset, icon, gap, caption, right inset.
    const auto wanted = 0.35f * h + 0.55f * h + 0.25f * h + captionWidth + 0.45f * h;
    // At height 30 the insets, icon and gap take 1.6 * 30 = 48. A caption 80 wide then gives 128;
    // one 110 wide gives 158, which is cut to 150.
    return juce::jmin (maximumWidth, (int) std::ceil (wanted));
}

InputMuteToggle::CaptionLayout InputMuteToggle::getCaptionLayout() const
{
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    const auto h = area.getHeight();
    if (! isCaptionShown())
    {
        const auto size = 0.6f * h;
        return { {},
                 makeFont (smallestCaptionHeight, true),
                 {},
                 juce::Rectangle<float> (size, size).withCentre (area.getCentre()) };
    }

    // Icon and caption as one group, centred when the pill is wider than they need.
    const auto iconSize = 0.55f * h, gap = 0.25f * h, leftInset = 0.35f * h, rightInset = 0.45f * h;
    const auto caption = getStateText();
    // Bounds of 128 by 30 give an area of 127 by 29, which leaves 127 - 46.4 = 80.6 for the
    // caption, just enough for the 80 that getIdealWidth measured.
    const auto room = juce::jmax (0.0f, area.getWidth() - leftInset - iconSize - gap - rightInset);
    const auto font = captionFont (caption, room);
    const auto textWidth = juce::jmin (room, font.getStringWidthFloat (caption));
    const auto groupWidth = iconSize + gap + textWidth;
    const auto left = juce::jmax (area.getX() + leftInset, area.getCentreX() - groupWidth / 2.0f);
    // The text area is one unit wider than the measured text, as a margin against drawText
    // shortening a caption that fits exactly.
    return { caption,
             font,
             { left + iconSize + gap, area.getY(), textWidth + 1.0f, h },
             { left, area.getCentreY() - iconSize / 2.0f, iconSize, iconSize } };
}

void InputMuteToggle::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    if (area.isEmpty())
        return;

    const auto h = area.getHeight();
    const auto corner = h / 2.0f;
    const auto muted = getToggleState();

    juce::Colour ink;
    if (muted)
    {
        auto fill = getMutedFill();
        if (down)
            fill = fill.darker (0.15f);
        else if (highlighted)
            fill = fill.brighter (0.12f);
        g.setColour (fill);
        g.fillRoundedRectangle (area, corner);
        ink = getMutedInk();
    }
    else
    {
        g.setColour (ThemeColours::backgroundTintedV5);
        g.fillRoundedRectangle (area, corner);
        g.setColour (ThemeColours::accentPrimary.withAlpha (highlighted ? 0.95f : 0.6f));
        // Inset by half the 1.2 stroke so that the outer edge of the outline stays within the
        // area.
        g.drawRoundedRectangle (area.reduced (0.6f), corner, 1.2f);
        ink = ThemeColours::primaryText;
    }
    if (! isEnabled())
        ink = ink.withMultipliedAlpha (0.5f);

    const auto layout = getCaptionLayout();
    drawSpeaker (g, layout.iconArea, muted, ink);
    if (layout.text.isEmpty())
        return;

    g.setColour (ink);
    g.setFont (layout.font);
    g.drawText (layout.text, layout.textArea, juce::Justification::centredLeft, true);
}

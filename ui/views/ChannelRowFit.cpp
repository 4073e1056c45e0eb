/*
 * Decides from the buttons' positions which of them, and whether the title, can show. The boxes
 * must be laid out afresh before each fit, as the last one may have moved MID onto SIDES.
 * placeTitle reads the place and visibility that fit gave MID, so it runs afterwards.
 */
#include "ui/views/ChannelRowFit.h"

#include "ui/widgets/ControlFit.h"

#include <algorithm>

void ChannelRowFit::fit (const std::array<juce::Component*, 5>& buttons, int leftStart, int cornerX, bool rowShown)
{
    auto leftEnd = leftStart;
    auto fits = true;
    for (int i = 0; i < 3; ++i)
    {
        auto& button = *buttons[(size_t) i];
        // Once one button passes cornerX the flag stays false, so no later one shows beyond a gap.
        fits = fits && button.getRight() <= cornerX;
        button.setVisible (rowShown && fits);
        if (fits)
            leftEnd = button.getRight();
    }
    auto& mid = *buttons[3];
    auto& sides = *buttons[4];
    const auto both = mid.getX() >= leftEnd + ControlFit::controlGap;
    const auto one = sides.getX() >= leftEnd + ControlFit::controlGap;
    if (! both)
        mid.setTopLeftPosition (sides.getPosition());
    mid.setVisible (rowShown && one);
    sides.setVisible (rowShown && both);
}

void ChannelRowFit::placeTitle (juce::Label& title, const std::array<juce::Component*, 5>& buttons, bool rowShown)
{
    constexpr int margin = 12;
    const auto& right = *buttons[2];
    const auto& mid = *buttons[3];
    const auto x = right.getRight() + margin;
    // Without MID the width comes out as zero.
    const auto end = mid.isVisible() ? mid.getX() - margin : x;
    title.setBounds (x, right.getY(), std::max (0, end - x), right.getHeight());
    title.setVisible (rowShown && ControlFit::squeezedLabelWidth (title) <= title.getWidth());
    title.toFront (false);
}

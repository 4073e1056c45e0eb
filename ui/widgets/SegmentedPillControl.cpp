/*
 * Lays out, hit-tests and paints a row of text segments, one of which is selected.
 * getSegmentBounds measures the labels afresh on each call, and paint, hovering and clicks all use
 * it, so what is drawn and what is hit agree without a cached layout. A click ends in
 * setSelectedIndex, the one place here that calls onSelectionChanged.
 */
#include "ui/widgets/SegmentedPillControl.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"

#include <cmath>

// With this on, JUCE repaints when the mouse enters or leaves, so mouseExit can clear hoverIndex
// without a repaint of its own.
SegmentedPillControl::SegmentedPillControl() { setRepaintsOnMouseActivity (true); }

int SegmentedPillControl::labelWidth (const juce::Font& font, const juce::String& text) const
{
    return (int) std::ceil (font.getStringWidthFloat (text));
}

// A shorter list pulls the selection back to its last segment without calling onSelectionChanged:
// index 4 becomes 2 when three segments remain. An empty list gives 0.
void SegmentedPillControl::setSegments (const juce::StringArray& newSegments)
{
    segments = newSegments;
    selectedIndex = juce::jlimit (0, juce::jmax (segments.size() - 1, 0), selectedIndex);
    repaint();
}

// Clamps the index, so with three segments 7 selects 2 and -1 selects 0. The callback comes last
// and gets the clamped index, so a handler already sees the new state; choosing the selected
// segment again does not call it.
void SegmentedPillControl::setSelectedIndex (int index, bool notify)
{
    const auto newIndex = index < 0 ? 0 : juce::jmin (index, juce::jmax (segments.size() - 1, 0));
    const auto changed = newIndex != selectedIndex;
    selectedIndex = newIndex;
    repaint();
    if (changed && notify && onSelectionChanged)
        onSelectionChanged (newIndex);
}

// Adds up the same widths as getSegmentBounds, so at this width labels are neither stretched nor
// shrunk.
int SegmentedPillControl::getPreferredWidth() const
{
    const auto font = makeFont (fontHeight, true);
    int total = 0;
    for (const auto& segment : segments)
        total += labelWidth (font, segment) + 2 * segmentPadding;
    return juce::jmax (total, 2 * segmentPadding * segments.size());
}

juce::Array<juce::Rectangle<float>> SegmentedPillControl::getSegmentBounds() const
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto font = makeFont (fontHeight, true);

    juce::Array<int> natural;
    int total = 0;
    for (const auto& segment : segments)
    {
        natural.add (labelWidth (font, segment) + 2 * segmentPadding);
        total += natural.getLast();
    }

    // Natural widths 60 and 40 in a width of 200 leave 100 spare, 50 each, giving 110 and 90. In a
    // width of 50 the scale is 0.5 and nothing is spare, giving 30 and 20.
    const auto extra = juce::jmax (W - (float) total, 0.0f) / (float) juce::jmax (segments.size(), 1);
    const auto scaled = (float) total > W && total > 0;
    const auto scale = scaled ? W / (float) total : 1.0f;

    juce::Array<juce::Rectangle<float>> bounds;
    float x = 0.0f;
    for (const auto width : natural)
    {
        const auto w = (float) width * scale + (scaled ? 0.0f : extra);
        bounds.add ({ x, 0.0f, w, H });
        x += w;
    }
    return bounds;
}

int SegmentedPillControl::getSegmentIndexAt (juce::Point<float> position) const
{
    const auto bounds = getSegmentBounds();
    // A shared edge belongs to the segment on its right, since a rectangle contains its left edge
    // but not its right one.
    for (int i = 0; i < bounds.size(); ++i)
        if (bounds.getReference (i).contains (position))
            return i;
    return -1;
}

void SegmentedPillControl::refreshTheme() { repaint(); }

void SegmentedPillControl::mouseMove (const juce::MouseEvent& e)
{
    const auto index = getSegmentIndexAt (e.position);
    if (index != hoverIndex)
    {
        hoverIndex = index;
        repaint();
    }
}

void SegmentedPillControl::mouseExit (const juce::MouseEvent&) { hoverIndex = -1; }

void SegmentedPillControl::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled())
        return;
    const auto index = getSegmentIndexAt (e.position);
    if (index >= 0)
        setSelectedIndex (index, true);
}

void SegmentedPillControl::paint (juce::Graphics& g)
{
    using namespace ThemeColours;

    const auto W = (float) getWidth(), H = (float) getHeight();
    if (W <= 0.0f || H <= 0.0f || segments.isEmpty())
        return;

    juce::Path pill;
    pill.addRoundedRectangle (0.7f, 0.7f, juce::jmax (W - 1.4f, 0.0f), juce::jmax (H - 1.4f, 0.0f), H * 0.5f);
    g.setColour (backgroundTintedV5);
    g.fillPath (pill);

    const auto bounds = getSegmentBounds();
    {
        // The clip cuts the square segment fills to the pill's round ends. It must be lifted
        // before the outline is stroked, as half of that stroke lies outside the path.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (pill);
        for (int i = 0; i < bounds.size(); ++i)
        {
            const auto r = bounds.getReference (i);
            if (i == selectedIndex)
                g.setGradientFill (juce::ColourGradient (accentPrimaryA85V8, r.getX(), r.getY(),
                                                         accentPrimaryBrightA75V3, r.getRight(), r.getBottom(), false));
            else if (i == hoverIndex && isEnabled())
                g.setGradientFill (juce::ColourGradient (accentPrimaryA75V3, r.getX(), r.getY(), accentPrimaryBrightA65,
                                                         r.getRight(), r.getBottom(), false));
            else
                continue;
            g.fillRect (r);
        }

        g.setColour (accentSecondaryV6.withAlpha ((juce::uint8) 0x59));
        // Line j stands between segments j - 1 and j. With four segments and 1 selected, only the
        // line at j = 3 is drawn.
        for (int j = 1; j < bounds.size(); ++j)
            if (j != selectedIndex && j - 1 != selectedIndex)
                g.fillRect (bounds.getReference (j).getX() - 0.5f, 5.7f, 1.0f, juce::jmax (H - 1.4f, 0.0f) - 10.0f);
    }

    g.setGradientFill (juce::ColourGradient (accentSecondaryV6, 0.0f, 0.0f, accentPrimaryV21, W, H, false));
    g.strokePath (pill, juce::PathStrokeType (1.4f));

    g.setFont (makeFont (fontHeight, true));
    for (int i = 0; i < bounds.size(); ++i)
    {
        const auto r = bounds.getReference (i);
        g.setColour (textOnThemeCopyV19.withAlpha ((juce::uint8) (i == selectedIndex ? 0xff : 0xd1)));
        const juce::Rectangle<int> textArea (juce::roundToInt (r.getX()), juce::roundToInt (r.getY()),
                                             juce::roundToInt (r.getWidth()), juce::roundToInt (r.getHeight()));
        g.drawFittedText (segments[i], textArea, juce::Justification::centred, 1, 0.8f);
    }

    // Drawn last so that the veil dims the labels and outline too.
    if (! isEnabled())
    {
        g.setColour (backgroundTintedV5.withAlpha ((juce::uint8) 0x73));
        g.fillPath (pill);
    }
}

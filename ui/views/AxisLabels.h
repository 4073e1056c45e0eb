#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Scale labels of the analysis views: where their text sits, and which of a row to draw when they crowd. */
namespace AxisLabels
{
/** One label: its text, the box it is drawn into with its justification, and the box its glyphs take. */
struct Label
{
    juce::String text;
    juce::Rectangle<float> area;
    juce::Justification justification = juce::Justification::centred;
    juce::Rectangle<float> textBox;
};

/** A label whose glyph box is the text's width and the font's height placed in the area as drawText places
    one line of it. */
inline Label make (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                   juce::Justification justification)
{
    const auto size = juce::Rectangle<float> (font.getStringWidthFloat (text), font.getHeight());
    return { text, area, justification, justification.appliedToRectangle (size, area) };
}

/** The two glyph boxes are closer than the gap. */
inline bool crowd (const Label& a, const Label& b, float gap)
{
    return a.textBox.expanded (gap * 0.5f).intersects (b.textBox.expanded (gap * 0.5f));
}

/** Thins a row of labels, in axis order, until no two kept ones crowd: all of them, else every second one
    counted from the anchor, else every fourth, and so on (the anchor always stays). Then drops the kept
    labels that touch the keep-out area (a control the host lays over the view). */
inline void thin (std::vector<Label>& labels, int anchor = 0, float gap = 2.0f, juce::Rectangle<float> keepOut = {})
{
    const auto count = (int) labels.size();
    anchor = juce::jlimit (0, juce::jmax (0, count - 1), anchor);
    const auto kept = [anchor] (int index, int step) { return (index - anchor) % step == 0; };

    int step = 1;
    for (; step < count; step *= 2)
    {
        bool clear = true;
        for (int i = 0; i < count && clear; ++i)
            for (int j = i + 1; j < count && clear; ++j)
                if (kept (i, step) && kept (j, step) && crowd (labels[(size_t) i], labels[(size_t) j], gap))
                    clear = false;
        if (clear)
            break;
    }

    std::vector<Label> result;
    for (int i = 0; i < count; ++i)
        if (kept (i, step) && ! labels[(size_t) i].textBox.intersects (keepOut))
            result.push_back (std::move (labels[(size_t) i]));
    labels = std::move (result);
}

/** Draws the labels in the graphics context's current font and colour. */
inline void draw (juce::Graphics& g, const std::vector<Label>& labels)
{
    for (const auto& label : labels)
        g.drawText (label.text, label.area, label.justification, false);
}

/**
    A view whose scale labels keep clear of a control its host lays over it (the graph panel's arrangement
    picker over the lower left tile). The area is in the view's coordinates; an empty one clears it.
*/
class KeepOutTarget
{
public:
    virtual ~KeepOutTarget() = default;
    virtual void setLabelKeepOut (juce::Rectangle<int> area) = 0;
};
} // namespace AxisLabels

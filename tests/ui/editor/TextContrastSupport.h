#pragma once

#include "ui/widgets/WidgetTestSupport.h"

#include <algorithm>
#include <vector>

namespace textcontrast
{
/** How well a text reads over what lies under it: over the pixels of the area that the text changes, the contrast
    ratio (WCAG 2) of each pixel with the text to the same pixel without it, at the 95th percentile, so the glyphs'
    cores count and a stray pixel does not. 1 when the text changes nothing. */
inline double textContrast (const juce::Image& withText, const juce::Image& withoutText, juce::Rectangle<int> area)
{
    std::vector<double> ratios;
    area = area.getIntersection (withText.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto a = withText.getPixelAt (x, y), b = withoutText.getPixelAt (x, y);
            if (a != b)
                ratios.push_back (widgettest::contrastRatio (a, b));
        }
    if (ratios.empty())
        return 1.0;
    std::sort (ratios.begin(), ratios.end());
    return ratios[(ratios.size() - 1) * 95 / 100];
}

/** The root painted as it is and again with the texts hidden: the texts' contrast over the area (root's
    coordinates). */
inline double contrastOf (juce::Component& root, const std::vector<juce::Component*>& texts, juce::Rectangle<int> area)
{
    const auto shown = root.createComponentSnapshot (root.getLocalBounds(), true, 1.0f);
    for (auto* text : texts)
        text->setVisible (false);
    const auto hidden = root.createComponentSnapshot (root.getLocalBounds(), true, 1.0f);
    for (auto* text : texts)
        text->setVisible (true);
    return textContrast (shown, hidden, area);
}

/** Enough for body text (WCAG 2, level AA). */
constexpr double readable = 4.5;
} // namespace textcontrast

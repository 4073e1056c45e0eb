#include "ui/widgets/ReadableTextColour.h"

#include "ui/foundation/ThemePalette.h"
#include "ui/pixels/MeanColour.h"

#include <vector>

namespace
{
constexpr float leastCoverage = 0.5f;

/** Paints one component's part as its parent would: its origin at its place, clipped to its bounds. */
template <typename Paint>
void paintAt (juce::Graphics& g, juce::Component& target, juce::Component& painted, juce::Point<int> areaOrigin,
              Paint&& paint)
{
    const juce::Graphics::ScopedSaveState save (g);
    g.setOrigin (target.getLocalPoint (&painted, juce::Point<int>()) - areaOrigin);
    if (g.reduceClipRegion (painted.getLocalBounds()))
        paint (painted);
}
} // namespace

juce::Image paintWhatLiesUnder (juce::Component& component, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return {};

    // At the window's whole display scale, as the window paints: pictures kept per scale are not made anew.
    auto scale = juce::Component::getApproximateScaleFactorForComponent (&component);
    if (auto* peer = component.getPeer())
        scale *= (float) peer->getPlatformScaleFactor();
    const auto wholeScale = juce::jlimit (1, 4, juce::roundToInt (scale));

    juce::Image image (juce::Image::ARGB, area.getWidth() * wholeScale, area.getHeight() * wholeScale, true);
    std::vector<juce::Component*> path;
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        path.push_back (c);

    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) wholeScale));
    // From the top down: each ancestor's own paint, then its children that come before the way to the component.
    for (auto level = path.size() - 1; level > 0; --level)
    {
        auto* ancestor = path[level];
        auto* next = path[level - 1];
        paintAt (g, component, *ancestor, area.getPosition(), [&g] (juce::Component& c) { c.paint (g); });
        for (auto* sibling : ancestor->getChildren())
        {
            if (sibling == next)
                break;
            if (! sibling->isVisible() ||
                ! component.getLocalArea (sibling, sibling->getLocalBounds()).intersects (area))
                continue;
            paintAt (g, component, *sibling, area.getPosition(),
                     [&g] (juce::Component& c)
                     {
                         if (auto* cached = c.getCachedComponentImage())
                             cached->paint (g);
                         else
                             c.paintEntireComponent (g, false);
                     });
        }
    }
    return image;
}

juce::Colour readableTextColourOver (juce::Component& component, juce::Rectangle<int> area, juce::Colour fallback)
{
    if (component.getParentComponent() == nullptr)
        return fallback;
    const auto image = paintWhatLiesUnder (component, area);
    const auto mean = pixels::meanColour (image, image.getBounds());
    return mean.coverage < leastCoverage ? fallback : Theme::getReadableTextColour (mean.colour);
}

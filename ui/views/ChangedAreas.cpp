#include "ui/views/ChangedAreas.h"

#include <cmath>

void ChangedAreas::setBounds (juce::Rectangle<int> viewBounds)
{
    if (viewBounds == bounds)
        return;
    bounds = viewBounds;
    pending.clear();
    repainted.clear();
}

void ChangedAreas::add (juce::Rectangle<int> area)
{
    area = area.getIntersection (bounds);
    if (! area.isEmpty())
        join (area);
}

void ChangedAreas::add (juce::Rectangle<int> pixelArea, float scale)
{
    if (scale <= 0.0f)
        return;
    // The smallest rectangle of view units that holds every pixel of the area.
    const auto left = (int) std::floor ((float) pixelArea.getX() / scale);
    const auto top = (int) std::floor ((float) pixelArea.getY() / scale);
    const auto right = (int) std::ceil ((float) pixelArea.getRight() / scale);
    const auto bottom = (int) std::ceil ((float) pixelArea.getBottom() / scale);
    add (juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom));
}

void ChangedAreas::addRows (int top, int bottom)
{
    add (juce::Rectangle<int>::leftTopRightBottom (bounds.getX(), top, bounds.getRight(), bottom));
}

void ChangedAreas::addColumns (int left, int right)
{
    add (juce::Rectangle<int>::leftTopRightBottom (left, bounds.getY(), right, bounds.getBottom()));
}

void ChangedAreas::addEverything()
{
    pending.clear();
    if (! bounds.isEmpty())
        pending.push_back (bounds);
}

void ChangedAreas::join (juce::Rectangle<int> area)
{
    // An area near another becomes the box around both, which may reach a third: join until none is near.
    for (auto joined = true; joined;)
    {
        joined = false;
        for (auto it = pending.begin(); it != pending.end(); ++it)
            if (it->expanded (policy.mergeGap).intersects (area))
            {
                area = area.getUnion (*it);
                pending.erase (it);
                joined = true;
                break;
            }
    }
    pending.push_back (area);
    if ((int) pending.size() > policy.maxAreas)
        addEverything();
}

void ChangedAreas::repaint (juce::Component& component)
{
    for (const auto& area : pending)
        component.repaint (area);
    markRepainted();
}

bool ChangedAreas::repaint (juce::Component& component, const juce::Graphics& paintUnderWay)
{
    const auto clip = paintUnderWay.getClipBounds();
    auto asked = false;
    for (const auto& area : pending)
        if (! clip.contains (area))
        {
            component.repaint (area);
            asked = true;
        }
    markRepainted();
    return asked;
}

void ChangedAreas::markRepainted()
{
    repainted.swap (pending);
    pending.clear();
}

juce::RectangleList<int> ChangedAreas::toDraw (const juce::Graphics& g) const
{
    // The repainted areas the clip meets, and whatever of the clip lies outside them (a repaint from elsewhere).
    const auto clip = g.getClipBounds();
    juce::RectangleList<int> drawn, rest (clip);
    for (const auto& area : repainted)
    {
        const auto part = area.getIntersection (clip);
        if (part.isEmpty())
            continue;
        rest.subtract (part);
        if (g.clipRegionIntersects (part))
            drawn.addWithoutMerging (part);
    }
    for (const auto& part : rest)
        if (g.clipRegionIntersects (part))
            drawn.addWithoutMerging (part);
    return drawn;
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace testsupport
{
/** The areas a view asked to have repainted, gathered into one region as the window gathers them. */
inline juce::RectangleList<int> repaintedAreas (const std::vector<juce::Rectangle<int>>& repainted)
{
    juce::RectangleList<int> areas;
    for (const auto& area : repainted)
        areas.add (area);
    return areas;
}

/**
    Set as a component's cached image (which the component then owns), takes down every area the component is
    asked to repaint, all of it as its local bounds. With passOn the repaints go on to its parent or window as
    they would without it.
*/
struct RepaintRecorder final : juce::CachedComponentImage
{
    explicit RepaintRecorder (juce::Component& ownerToUse, bool passOnRepaints = true)
        : owner (ownerToUse), passOn (passOnRepaints)
    {
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        asked.push_back (owner.getLocalBounds());
        return passOn;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        asked.push_back (area);
        return passOn;
    }
    void releaseResources() override {}

    juce::Component& owner;
    bool passOn;
    std::vector<juce::Rectangle<int>> asked;
};
} // namespace testsupport

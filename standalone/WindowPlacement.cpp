/*
 * Works out where the main window opens. readSavedPosition turns the stored attributes into an
 * optional point, and computeBounds clamps that point into a display or centres the window when
 * there is none. The display helpers expect a list that is not empty, which computeBounds checks
 * before it calls them.
 */
#include "standalone/WindowPlacement.h"

namespace
{
// The display that the framework picks for a rectangle: the one with the largest overlap (the
// last of equals), as juce::Displays::getDisplayForRect does.
const juce::Displays::Display* findDisplayForRect (const juce::Array<juce::Displays::Display>& displays,
                                                   juce::Rectangle<int> rect)
{
    int largestArea = -1;
    const juce::Displays::Display* found = nullptr;

    for (const auto& display : displays)
    {
        const auto overlap = display.totalArea.getIntersection (rect);
        const auto area = overlap.getWidth() * overlap.getHeight();
        // Starting from -1, a display without overlap still counts with area 0, so a window saved
        // on a screen since unplugged gets the last display in the list, not null.
        if (area >= largestArea)
        {
            largestArea = area;
            found = &display;
        }
    }

    return found;
}

const juce::Displays::Display& findMainDisplay (const juce::Array<juce::Displays::Display>& displays)
{
    for (const auto& display : displays)
        if (display.isMain)
            return display;
    return displays.getReference (0);
}
} // namespace

std::optional<juce::Point<int>> WindowPlacement::readSavedPosition (const juce::XmlElement* windowState)
{
    if (windowState == nullptr)
        return {};

    const auto x = windowState->getIntAttribute ("windowX", unsetCoordinate);
    const auto y = windowState->getIntAttribute ("windowY", unsetCoordinate);
    if (x == unsetCoordinate || y == unsetCoordinate)
        return {};

    return juce::Point<int> { x, y };
}

juce::Rectangle<int> WindowPlacement::computeBounds (const juce::Array<juce::Displays::Display>& displays,
                                                     std::optional<juce::Point<int>> savedPosition, int width,
                                                     int height)
{
    if (displays.isEmpty())
        return { 0, 0, width, height };

    if (savedPosition.has_value())
    {
        const juce::Rectangle<int> saved { savedPosition->x, savedPosition->y, width, height };
        const auto area = findDisplayForRect (displays, saved)->userArea;

        // In a user area of 1920 x 1040 at (0, 0), a 1000 x 600 window saved at (1500, 900) opens
        // at (920, 440). The jmax keeps the range valid for a window larger than the area, which
        // then starts at its top left corner.
        return { juce::jlimit (area.getX(), juce::jmax (area.getX(), area.getRight() - width), saved.getX()),
                 juce::jlimit (area.getY(), juce::jmax (area.getY(), area.getBottom() - height), saved.getY()), width,
                 height };
    }

    const auto area = findMainDisplay (displays).userArea;
    return { area.getX() + area.getWidth() / 2 - width / 2, area.getY() + area.getHeight() / 2 - height / 2, width,
             height };
}

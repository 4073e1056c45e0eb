#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/**
    Where the main window opens: at its saved position clamped into the user area of the display
    that holds most of it, or centred on the main display. Pure functions; any thread.
*/
namespace WindowPlacement
{
/** The "unset" value of "windowX" and "windowY". */
constexpr int unsetCoordinate = -100;

/** The saved position of a window-state element, whatever its tag: both coordinates must differ
    from -100 (the default of a missing attribute). */
std::optional<juce::Point<int>> readSavedPosition (const juce::XmlElement* windowState);

/** The bounds of a w by h window: (0, 0) without displays; the saved position clamped into the
    chosen display's user area; otherwise centred on the main display's user area. */
juce::Rectangle<int> computeBounds (const juce::Array<juce::Displays::Display>& displays,
                                    std::optional<juce::Point<int>> savedPosition, int width, int height);
} // namespace WindowPlacement

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The component and every parent above it are visible. Unlike isShowing, it does not ask for a window on the
    desktop, so that a view whose tile or panel is hidden rests while one painted into an image still works. */
inline bool isVisibleInTree (const juce::Component& component) noexcept
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return true;
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testsupport
{
/** The first component of the type below the parent, depth first; null when there is none. */
template <typename Type>
Type* findDescendant (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child))
            return found;
        if (auto* found = findDescendant<Type> (*child))
            return found;
    }
    return nullptr;
}
} // namespace testsupport

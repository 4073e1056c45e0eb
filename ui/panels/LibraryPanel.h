#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The paged drop-down drawer. For now only what the editor calls; not built yet. */
class LibraryPanel : public juce::Component
{
public:
    explicit LibraryPanel (bool instantMode) { juce::ignoreUnused (instantMode); }

    /** Top edge of the drawer in its parent. */
    int topInset = 40;

    /** Places the drawer for its slide progress. */
    void updateSlideBounds() {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryPanel)
};

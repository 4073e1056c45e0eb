#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The daily version check. For now only what the editor calls; nothing reaches the network. */
class VersionManager : public juce::Timer
{
public:
    VersionManager() = default;

    /** Where result dialogs appear, and whether the next check was asked for by the user. */
    juce::Component::SafePointer<juce::Component> targetComponent;
    bool manualCheck = false;

    void performVersionCheck() {}

    void timerCallback() override { performVersionCheck(); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionManager)
};

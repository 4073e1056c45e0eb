#pragma once

#include "ui/foundation/ThemePalette.h"

#include <juce_events/juce_events.h>
#include <juce_data_structures/juce_data_structures.h>

/**
    The hook for switching themes automatically. It watches "theme_auto_mode" on the bound state tree
    and the theme manager, but in this product it never changes the theme: every event only stops its
    timer and clears its state, and nothing starts the timer. Message thread only.
*/
class ThemeAutoSwitcher : private juce::Timer, private juce::ValueTree::Listener, private juce::ChangeListener
{
public:
    static ThemeAutoSwitcher& getInstance();
    ~ThemeAutoSwitcher() override;

    /** Moves the binding to this tree: listens to it and to the theme manager, and takes the current
        seeds as its snapshot. */
    void attachToState (juce::ValueTree state);

    /** When bound to this tree: stops listening to it and to the theme manager and forgets it. */
    void detachFromState (const juce::ValueTree& state);

    bool isAttachedTo (const juce::ValueTree& state) const { return boundState.isValid() && boundState == state; }

    /** Theme changes received while bound; they cause nothing. */
    int getThemeChangesSeen() const noexcept { return themeChangesSeen; }

private:
    ThemeAutoSwitcher();

    void stopSwitching();
    void unbind();
    void postStopSwitching();

    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    juce::ValueTree boundState;
    ThemeSeeds snapshot;
    bool switching = false, pendingSwitch = false, userOverride = false;
    int themeChangesSeen = 0;
    bool listeningToTheme = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ThemeAutoSwitcher)
    JUCE_DECLARE_NON_COPYABLE (ThemeAutoSwitcher)
};

/*
 * Binds one state tree at a time and, along with it, the theme manager. Attaching drops the old
 * binding first, and changes to the mode property or a redirected tree post a stop to the message
 * loop, while theme changes are only counted.
 */
#include "ui/foundation/ThemeAutoSwitcher.h"

#include "ui/foundation/ThemeManager.h"

namespace
{
const juce::Identifier& themeAutoModeKey()
{
    static const juce::Identifier key ("theme_auto_mode");
    return key;
}
} // namespace

ThemeAutoSwitcher& ThemeAutoSwitcher::getInstance()
{
    static ThemeAutoSwitcher instance;
    return instance;
}

// The manager is made first, so it outlives the switcher at program exit.
ThemeAutoSwitcher::ThemeAutoSwitcher() { Theme::ThemeManager::getInstance(); }

ThemeAutoSwitcher::~ThemeAutoSwitcher()
{
    stopTimer();
    unbind();
}

void ThemeAutoSwitcher::attachToState (juce::ValueTree state)
{
    // Also makes attaching twice harmless, as the old listeners are removed before new ones are
    // added.
    unbind();

    boundState = std::move (state);
    boundState.addListener (this);
    auto& manager = Theme::ThemeManager::getInstance();
    manager.addChangeListener (this);
    listeningToTheme = true;
    snapshot = manager.getSeeds();
    stopSwitching();
}

void ThemeAutoSwitcher::detachFromState (const juce::ValueTree& state)
{
    // A late detach for a tree that has since been replaced leaves the newer binding alone.
    if (isAttachedTo (state))
        unbind();
}

void ThemeAutoSwitcher::unbind()
{
    stopTimer();
    // Has to precede the reset below: reassigning a tree that still has listeners calls
    // valueTreeRedirected, which would post a needless stop.
    boundState.removeListener (this);
    boundState = {};
    if (listeningToTheme)
        Theme::ThemeManager::getInstance().removeChangeListener (this);
    listeningToTheme = false;
    switching = pendingSwitch = userOverride = false;
}

void ThemeAutoSwitcher::stopSwitching()
{
    stopTimer();
    switching = pendingSwitch = userOverride = false;
}

void ThemeAutoSwitcher::postStopSwitching()
{
    juce::MessageManager::callAsync (
        [weakThis = juce::WeakReference<ThemeAutoSwitcher> (this)]
        {
            if (auto* switcher = weakThis.get())
                switcher->stopSwitching();
        });
}

void ThemeAutoSwitcher::timerCallback() { stopTimer(); }

void ThemeAutoSwitcher::changeListenerCallback (juce::ChangeBroadcaster*) { ++themeChangesSeen; }

void ThemeAutoSwitcher::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // A tree's listeners also hear changes in its children, so the same property on a child is
    // filtered out here.
    if (boundState.isValid() && tree == boundState && property == themeAutoModeKey())
        postStopSwitching();
}

void ThemeAutoSwitcher::valueTreeRedirected (juce::ValueTree&) { postStopSwitching(); }

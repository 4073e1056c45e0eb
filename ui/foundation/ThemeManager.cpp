/*
 * Holds the current seeds and the palette built from them, and pushes each change into the global
 * colours before telling listeners. Settings loading goes through setSeeds, so it takes the same
 * path. It also keeps a list of root components, from which dead entries are pruned on use.
 */
#include "ui/foundation/ThemeManager.h"

#include "ui/foundation/ThemePersistence.h"

#include <algorithm>

namespace Theme
{
ThemeManager& ThemeManager::getInstance()
{
    static ThemeManager instance;
    return instance;
}

// The palette is built from seeds, so seeds must be declared before it in the class. The manager
// passes itself because getInstance cannot be re-entered while its static is still being
// constructed.
ThemeManager::ThemeManager() : palette (buildPalette (seeds)) { applyPalette (*this); }

ThemeManager::~ThemeManager() = default;

void ThemeManager::setSeeds (const ThemeSeeds& newSeeds)
{
    if (newSeeds == seeds)
        return;

    // applyPalette reads both members back through the manager, so they are updated first;
    // listeners are notified once the globals are new.
    seeds = newSeeds;
    palette = buildPalette (seeds);
    applyPalette (*this);
    sendChangeMessage();
}

void ThemeManager::registerRootComponent (juce::Component* component)
{
    pruneRootComponents();
    if (component == nullptr)
        return;

    const auto listed = std::any_of (rootComponents.begin(), rootComponents.end(),
                                     [component] (const auto& entry) { return entry.get() == component; });
    if (! listed)
        rootComponents.emplace_back (component);
}

void ThemeManager::unregisterRootComponent (juce::Component* component)
{
    rootComponents.erase (std::remove_if (rootComponents.begin(), rootComponents.end(),
                                          [component] (const auto& entry)
                                          { return entry.get() == nullptr || entry.get() == component; }),
                          rootComponents.end());
}

// A null argument matches no live entry, so only the dead ones go.
void ThemeManager::pruneRootComponents() { unregisterRootComponent (nullptr); }

std::vector<juce::Component*> ThemeManager::getRootComponents()
{
    pruneRootComponents();
    std::vector<juce::Component*> live;
    live.reserve (rootComponents.size());
    for (const auto& entry : rootComponents)
        live.push_back (entry.get());
    return live;
}

void ThemeManager::loadSeedsFromSettings (const juce::ValueTree& state) { setSeeds (seedsFromSettings (state)); }

void ThemeManager::saveSeedsToSettings (juce::ValueTree& state) const { writeSeedsToSettings (seeds, state); }

void ThemeManager::syncWithSettings (juce::ValueTree& state)
{
    if (settingsSynced)
    {
        saveSeedsToSettings (state);
        return;
    }

    // Only the first call loads. Seeds read from the file then override those in state and are
    // written back to it; if that read fails, the ones from state stay. Later calls just save.
    settingsSynced = true;
    loadSeedsFromSettings (state);

    ThemeSeeds current;
    if (readCurrentSeedsFromFile (current))
    {
        setSeeds (current);
        saveSeedsToSettings (state);
    }
}
} // namespace Theme

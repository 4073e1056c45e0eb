#pragma once

#include "ui/foundation/ThemePalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Theme
{
/** Implemented by components that copy theme colours: re-read them, re-apply them to children and repaint. */
class ThemeRefreshable
{
public:
    virtual ~ThemeRefreshable() = default;
    virtual void refreshTheme() = 0;
};

/**
    The process-wide owner of the theme seeds. Every accepted change rebuilds the palette, rewrites the
    global theme colours (ThemeColours) and sends an asynchronous change message. It also keeps the
    registered root components (the open editors) that a live theme change walks.

    Created on first use from any thread; everything else on the message thread.
*/
class ThemeManager : public juce::ChangeBroadcaster
{
public:
    static ThemeManager& getInstance();
    ~ThemeManager() override;

    ThemeSeeds getSeeds() const { return seeds; }

    /** The palette built from the current seeds; role 0 is the derived background. */
    const ThemePalette& getPalette() const noexcept { return palette; }

    /** The only way to change the theme. Equal seeds (see ThemeSeeds::operator==) change nothing and
        send nothing; several changes before the message loop runs reach each listener once. Saves nothing. */
    void setSeeds (const ThemeSeeds& newSeeds);

    /** Prunes, then appends the component unless it is already listed. */
    void registerRootComponent (juce::Component* component);

    /** Removes the component and every dead entry, keeping the order of the others. */
    void unregisterRootComponent (juce::Component* component);

    /** Removes every entry whose component is gone, keeping the order of the others. */
    void pruneRootComponents();

    /** Prunes, then returns the live roots in registration order. */
    std::vector<juce::Component*> getRootComponents();

    /** Reads the eight "theme_seed_*" properties (missing or invalid ones give the defaults) and applies them. */
    void loadSeedsFromSettings (const juce::ValueTree& state);

    /** Writes the current seeds into the eight properties, without undo. */
    void saveSeedsToSettings (juce::ValueTree& state) const;

    /** The first call in a process loads the seeds from the tree, then lets the "current" entry of
        "color_theme.json" win (applied and saved back into the tree); later calls only save. */
    void syncWithSettings (juce::ValueTree& state);

    /** Makes the next syncWithSettings act as the process's first again. */
    void forgetSettingsSyncForTesting() noexcept { settingsSynced = false; }

    /** The colour panel's live change: applies the seeds, saves them into the tree when it is valid,
        warms the themed background (see setThemeWarmUpHook), then walks every root (and the extra
        component when it lies outside them) replacing colour ids that held an old theme colour and
        refreshing every ThemeRefreshable. Runs the walk even when nothing changed. Message thread. */
    void applySeedsLive (juce::ValueTree state, const ThemeSeeds& newSeeds, juce::Component* extra = nullptr);

private:
    ThemeManager();

    ThemeSeeds seeds;
    ThemePalette palette;
    bool settingsSynced = false;
    std::vector<juce::WeakReference<juce::Component>> rootComponents;

    JUCE_DECLARE_NON_COPYABLE (ThemeManager)
};

/** Rewrites every theme colour from the manager's seeds and palette; on a light background it then
    runs the light pass. */
void applyPalette (const ThemeManager& manager);

/** The light-background pass over the colours the dark pass wrote. */
void applyLightPalette (const ThemeManager& manager);

/** Rewrites the alpha variants and copies of other theme colours. */
void updateDerivedColours (bool lightBackground);
} // namespace Theme

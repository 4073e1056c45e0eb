#pragma once

#include "ui/foundation/ThemeManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>
#include <vector>

/**
    The live theme remap: colours that components copied into colour ids when they were built are
    found by value after a theme change and replaced by the new value of the same theme colour.
    Message thread only.
*/
namespace Theme
{
/** (old ARGB, new ARGB); several pairs may share an old value, lookups take the first. */
using RemapPairs = std::vector<std::pair<juce::uint32, juce::uint32>>;

/** The theme colours a live change compares, in a fixed order (both snapshots use it). */
const std::vector<const juce::Colour*>& collectThemeColourSlots();

/** The current values of collectThemeColourSlots, in its order. */
std::vector<juce::uint32> snapshotThemeColours();

/** One pair per index below the shorter length whose values differ, skipping fully transparent old values. */
RemapPairs diffThemeColours (const std::vector<juce::uint32>& before, const std::vector<juce::uint32>& after);

/** For each id set explicitly on the component, in list order: when the first pair whose old value
    equals the id's colour has a different new value, the id takes it. */
void remapColourIds (juce::Component& component, const std::vector<int>& colourIds, const RemapPairs& pairs);

/** The same for a text editor, through its own colour lookup. */
void remapTextEditorColourIds (juce::TextEditor& editor, const std::vector<int>& colourIds, const RemapPairs& pairs);

/** Remaps the component and everything below it, calls refreshTheme on each ThemeRefreshable and
    repaints; a null component does nothing. */
void remapComponentTree (juce::Component* component, const RemapPairs& pairs);

/** The colour-id lists the remap walks, per framework class. */
const std::vector<int>& labelColourIds();
const std::vector<int>& textButtonColourIds();
const std::vector<int>& textEditorColourIds();
const std::vector<int>& comboBoxColourIds();

/** Called by applySeedsLive with the new seeds, true (themed) and 1.15 (intensity), so the themed
    background can be prepared before it is shown. Installed by the background code; empty until then. */
using ThemeWarmUpHook = std::function<void (const ThemeSeeds& seeds, bool themed, float intensity)>;

/** Replaces the hook (an empty function removes it). Message thread. */
void setThemeWarmUpHook (ThemeWarmUpHook hook);
} // namespace Theme

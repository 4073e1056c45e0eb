#pragma once

#include "ui/foundation/ThemePalette.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

/**
    Storage of the theme seeds: eight "theme_seed_*" properties of the processor's state tree, and
    "color_theme.json" in the product's state folder (the current seeds and four user slots), which every
    instance and deliverable on the machine shares. Without a data root nothing is read or written.
*/
namespace Theme
{
namespace SeedKeys
{
inline constexpr const char* backgroundBase = "theme_seed_background_base";
inline constexpr const char* panelTint = "theme_seed_panel_tint";
inline constexpr const char* accentPrimary = "theme_seed_accent_primary";
inline constexpr const char* accentSecondary = "theme_seed_accent_secondary";
inline constexpr const char* pastelAmount = "theme_seed_pastel_amount";
inline constexpr const char* sunlightBasePastel = "theme_seed_sunlight_base_pastel";
inline constexpr const char* sunlightStackedPastel = "theme_seed_sunlight_stacked_pastel";
inline constexpr const char* sunlightPanelBacking = "theme_seed_sunlight_panel_backing";
} // namespace SeedKeys

inline constexpr int numUserSlots = 4;
inline constexpr int numBuiltInThemes = 10;

/** "#RRGGBB" in upper case; the alpha is dropped. */
juce::String colourToHex (juce::Colour colour);

/** Accepts an optional "#" or "0x" (either case) and 6 or 8 hex digits (RRGGBB[AA]), surrounding spaces,
    tabs and line breaks ignored. Returns false and leaves the colour untouched for anything else. */
bool parseHexColour (const juce::String& text, juce::Colour& colour);

/** The property parsed as a colour, or the default when it is missing or invalid. */
juce::Colour readColourProperty (const juce::ValueTree& state, const juce::Identifier& key, juce::Colour defaultColour);

/** The seeds the eight properties hold (defaults for missing ones, amounts clamped). */
ThemeSeeds seedsFromSettings (const juce::ValueTree& state);

/** Writes the seeds into the eight properties, without undo. */
void writeSeedsToSettings (const ThemeSeeds& seeds, juce::ValueTree& state);

/** "color_theme.json" in the state folder; an empty file without a data root. */
juce::File getColorThemeFile();

/** The parsed file when it exists and holds a JSON object, otherwise a new empty object. */
juce::var loadColorThemeJson();

/** Writes an object over the file through a temporary file, with CRLF line ends; anything else is
    ignored. A file that is there but unreadable as an object is first renamed "color_theme.json.bad"
    (or a free numbered name, so an older copy stays), with a line on stderr. Returns true when written. */
bool saveColorThemeJson (const juce::var& root);

/** Re-reads the file, applies the caller's change and writes it back, all under the lock every process
    shares, so changes of other instances made in between are kept. The written file always holds
    "version" 2, "current" (the manager's seeds unless the change set it) and four "userSlots". Returns
    false when nothing was written (no data root, or the lock could not be taken). When another process
    holds the lock, onWaiting is called once before this one waits for it. Message thread. */
bool updateColorThemeJson (std::function<void (juce::var&)> edit, const std::function<void()>& onWaiting = {});

/** Changes for updateColorThemeJson: one user slot (0 to 3) set, or cleared with nullptr; the "current" entry. */
void setUserSlot (juce::var& root, int slot, const ThemeSeeds* seeds);
void setCurrentSeeds (juce::var& root, const ThemeSeeds& seeds);

/** The seeds of a user slot; false when the slot is empty or not a seed object. */
bool getUserSlot (const juce::var& root, int slot, ThemeSeeds& seeds);

/** The "current" entry of the file; false when there is none. */
bool readCurrentSeedsFromFile (ThemeSeeds& seeds);

juce::var seedsToVar (const ThemeSeeds& seeds);

/** False when the value is not an object; otherwise the defaults overridden by the members present. */
bool seedsFromVar (const juce::var& value, ThemeSeeds& seeds);

/** The ten built-in themes; 0 and any index outside 1 to 9 give the default seeds. */
ThemeSeeds getBuiltInThemeSeeds (int index);
} // namespace Theme

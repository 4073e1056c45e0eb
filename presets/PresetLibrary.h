#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/** The records the preset browser lists: one entry per preset file, one row per table line. */
struct PresetPanelRecords
{
    /** One preset as the browser knows it; copied by value into callbacks. */
    struct PresetInfo
    {
        juce::String name;
        juce::String description;
        juce::String category;
        juce::File file;
        juce::String uuid;
        bool isFactory = true;
        juce::String profileName;
        juce::String dateText;
        juce::String type { "FULL_STATE" };
    };

    /** kind: 0 group row, 1 category row, 2 preset row, 3 factory-reset row. */
    struct TableRow
    {
        int kind = 0;
        juce::String title;
        PresetInfo preset;
    };

    using Rows = std::vector<TableRow>;
};

/** The entries shown for a product's feature flags. */
struct VisiblePresetSet
{
    int productFlags = 0;
    std::vector<PresetPanelRecords::PresetInfo> presets;

    /** Stores the flags and keeps, in order, every entry whose type the flags show. */
    void rebuild (const std::vector<PresetPanelRecords::PresetInfo>& list, int flags);
};

/**
    The preset browser without its window: the entries read from the preset folders, the three tables'
    rows, the selection and the filters (search text, ALL / FACTORY / USER, ticked categories).
    Reading the folders (scanFolders) runs on any thread; everything else on the message thread.
*/
class PresetLibrary : public PresetPanelRecords
{
public:
    static constexpr int productFlags = 0x7FF;

    /** The groups of the first table, in order, and the types each one lists. */
    static juce::StringArray groupKeys();
    static juce::StringArray typesOfGroup (const juce::String& groupKey);
    /** The group that lists a type; empty when none does. */
    static juce::String groupOfType (const juce::String& type);

    /** The type code of a preset file, from the folders in its path (then words of its name). */
    static juce::String presetTypeForPath (const juce::File& file);
    /** Appends one entry per readable "*.xml" file below the folder; user files need a valid UUID. */
    static void readFolder (const juce::File& folder, bool isFactory, std::vector<PresetInfo>& entries);
    /** Creates the missing listed folders and reads them all, factory before user. Any thread. */
    static std::vector<PresetInfo> scanFolders();
    /** The folders a type's presets are read from: factory, then user. */
    static juce::File factoryFolderOfType (const juce::String& type);
    static juce::File userFolderOfType (const juce::String& type);

    /** Texts shown by the rows; the keys themselves when empty. */
    std::function<juce::String (const juce::String& key)> translate;

    /** Takes a fresh scan: placeholders for empty types, sorted by category then name, visible set. */
    void setEntries (std::vector<PresetInfo> scanned);
    /** scanFolders and setEntries at once. */
    void reload() { setEntries (scanFolders()); }
    /** Forgets the entry of a file. */
    void removeEntry (const juce::File& file);

    void rebuildGroupRows();
    void rebuildCategoryRows();
    void rebuildPresetRows();
    void rebuildAllRows();

    /** Selects a group of the first table and its first type; the index of that type's row or -1. */
    int selectGroup (const juce::String& key);
    /** Selects a group by category code, falling back to CROSSFEED, with that code's default type. */
    void selectCategoryCode (const juce::String& code);

    /** Whether an entry passes the source filter, the ticked categories and the search text. */
    bool passesFilters (const PresetInfo& entry) const;
    /** The visible presets of one type that pass the filters, in list order. */
    std::vector<PresetInfo> presetsOfType (const juce::String& type) const;

    /** The category filter menu's codes, item id = index + 1: the limiter group ids, then GRAPHS_FULL,
        GRAPHS_SPLIT and COLOR. */
    static juce::StringArray categoryFilterCodes();
    /** Applies the menu's answer; true when the ticked set may have changed. */
    bool applyCategoryFilterResult (int result, const juce::StringArray& codes);

    std::vector<PresetInfo> allPresets;
    VisiblePresetSet visiblePresets;
    Rows groupRows, categoryRows, presetRows, passOneRows, passTwoRows;
    int selectedPresetRow = -1;
    juce::String selectedGroup, selectedCategory, searchText;
    /** 0 all, 1 factory only, 2 user only. */
    int sourceFilter = 0;
    /** Type codes ticked in the category filter popup; none ticked filters nothing, and a type the popup has
        no item for is never hidden by it. */
    juce::StringArray selectedCategories;

private:
    juce::String text (const juce::String& key) const { return translate ? translate (key) : key; }
    void addPlaceholder (const juce::String& code);
};

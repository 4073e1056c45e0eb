/*
 * Turns preset files on disk into the rows, selection and filters of a three-table browser.
 * Scanned entries pass through setEntries, which adds placeholders, sorts them and fills
 * visiblePresets, and the preset rows are drawn from that visible set. Group and category rows
 * come from the fixed listedTypes table instead, filtered by the flags stored in visiblePresets.
 * Those flags are 0 until setEntries or removeEntry has run, and 0 shows nothing, so entries must
 * be set before rows are built or a group is selected. Filter changes and selectCategoryCode only
 * alter state; the rebuild methods then bring the rows into line.
 */
#include "presets/PresetLibrary.h"

#include "presets/PresetFileFormat.h"
#include "presets/PresetFolders.h"
#include "presets/PresetGroupTable.h"
#include "presets/PresetTypes.h"

#include <algorithm>

namespace
{
// Folder names that are type codes in themselves: presetTypeForPath returns the first one found as
// a whole folder in a path.
const char* const groupFolderCodes[] = { "FULL_STATE",      "NEVO_PASS1_L1", "NEVO_PASS1_L2",    "SIMPLE_L1",
                                         "SIMPLE_L2",       "STANDARD_L1",   "STANDARD_L2",      "ENHANCED_L1",
                                         "ENHANCED_L2",     "GLOBAL_COLUMN", "MULTIBAND_COLUMN", "SOFT_COLUMN",
                                         "SOFT_LEGACY",     "SOFT_MVP2",     "SAFETY_COLUMN",    "METER_CONTAINER",
                                         "DRIVE_REDUCTION", "ADAPT_IN" };

/** The types the browser lists, each under one group; a type without a real entry gets a placeholder. */
struct ListedType
{
    const char* group;
    const char* type;
};

// The shared library's groups in their order, then the full-state presets (the save dialog's LIMITER FULL STATE,
// the top bar's whole-state files), which have no group of their own there and would otherwise be unreachable.
constexpr ListedType listedTypes[] = {
    { "CROSSFEED", "CROSSFEED" }, { "GRAPHS", "GRAPHS_FULL" }, { "GRAPHS", "GRAPHS_SPLIT" },
    { "COLOR", "COLOR" },         { "LIMITER", "FULL_STATE" },
};

juce::File fullStateFolder (bool factory)
{
    // Index 0 is taken as the FULL_STATE folder, so this relies on that group staying first in
    // both directory lists.
    const auto& record = PresetGroupDirectories::getInstance();
    return factory ? record.factoryGroupDirectories[0] : record.userGroupDirectories[0];
}
} // namespace

void VisiblePresetSet::rebuild (const std::vector<PresetPanelRecords::PresetInfo>& list, int flags)
{
    productFlags = flags;
    // Cleared before the list is read, so the list passed in must not be this object's own
    // presets.
    presets.clear();
    for (const auto& entry : list)
        if (isPresetTypeShownForFlags (flags, entry.type))
            presets.push_back (entry);
}

//==============================================================================
juce::StringArray PresetLibrary::groupKeys() { return { "CROSSFEED", "GRAPHS", "COLOR", "LIMITER" }; }

juce::StringArray PresetLibrary::typesOfGroup (const juce::String& groupKey)
{
    // The order of listedTypes carries over, and selectGroup relies on it: GRAPHS gives
    // GRAPHS_FULL, then GRAPHS_SPLIT, so the first is the default. An unknown key gives an empty
    // array.
    juce::StringArray types;
    for (const auto& listed : listedTypes)
        if (groupKey == listed.group)
            types.add (listed.type);
    return types;
}

juce::String PresetLibrary::groupOfType (const juce::String& type)
{
    for (const auto& listed : listedTypes)
        if (type == listed.type)
            return listed.group;
    return {};
}

namespace
{
/** The factory or user folder of a listed type; empty for any other type. */
juce::File folderOfType (const juce::String& type, bool factory)
{
    if (type == "CROSSFEED")
        return getCrossfeedPresetRoot().getChildFile (factory ? "FACTORY/CROSSFEED" : "USER/CROSSFEED");
    if (type == "GRAPHS_FULL" || type == "GRAPHS_SPLIT")
    {
        const auto sub = type == "GRAPHS_SPLIT" ? "SPLIT" : "FULL";
        return factory ? getGraphsFactoryPresetDirectory (sub) : getGraphsUserPresetDirectory (sub);
    }
    if (type == "COLOR")
        return factory ? getColorFactoryPresetDirectory() : getColorUserPresetDirectory();
    if (type == "FULL_STATE")
        return fullStateFolder (factory);
    // An empty File makes readFolder return at once, so a type without a folder adds no entries.
    return {};
}
} // namespace

juce::File PresetLibrary::factoryFolderOfType (const juce::String& type) { return folderOfType (type, true); }

juce::File PresetLibrary::userFolderOfType (const juce::String& type) { return folderOfType (type, false); }

// Tries folders first, from specific roots to general codes, then words in the file name, and ends
// at FULL_STATE, so each file gets some type. The first match wins, which makes the order of the
// tests part of the result. A root folder without a known subfolder does not end the search; it
// falls through to the later tests.
juce::String PresetLibrary::presetTypeForPath (const juce::File& file)
{
    // One separator lets the same tests work on Windows paths. Each folder test has a slash on
    // both sides, so it matches a whole folder name in exact case and cannot match the file name
    // at the end.
    const auto p = file.getFullPathName().replaceCharacter ('\\', '/');
    const auto has = [&p] (const char* text) { return p.contains (text); };

    if (has ("/NevoOne/"))
    {
        if (has ("/META/"))
            return "META_PRESET";
        if (has ("/FULL/"))
            return "LABS_FULL_PRESET";
        if (has ("/MACRO/"))
            return "MACRO_PRESET";
        if (has ("/MOBILE/"))
            return "MOOD_PRESET";
    }
    // Both spellings are needed, as in .../Crossfeed/USER/CROSSFEED/a.xml; one of them alone
    // leaves the decision to the later tests.
    if (has ("/Crossfeed/") && has ("/CROSSFEED/"))
        return "CROSSFEED";
    if (has ("/Color/") || has ("/COLOR/"))
        return "COLOR";
    if (has ("/Graphs/") || has ("/GRAPHS/"))
    {
        if (has ("/SPLIT/"))
            return "GRAPHS_SPLIT";
        if (has ("/FULL/"))
            return "GRAPHS_FULL";
    }
    if (has ("/CorrectiveEq/") && has ("/POSTDSPEQ/"))
        return "POSTDSPEQ";
    for (const auto* code : groupFolderCodes)
        if (p.contains ("/" + juce::String (code) + "/"))
            return code;
    if (has ("/EQ/") || has ("/Eq/"))
    {
        if (has ("/FULL/"))
            return "EQ_FULL";
        if (has ("/BASE/"))
            return "HC_BASE";
        if (has ("/PROFILE/"))
            return "PROFILE";
        // The enclosing slashes keep codes with a common beginning apart: /MBE_MS/ is not found in
        // a path holding /MBE_MSM/, so the order of this list does not matter for them.
        for (const auto* code :
             { "MBE_REF", "MBE_HTB", "MBE_MSM", "MBE_MSS", "MBE_MS", "MBE_LRP", "MBE_LRL", "MBE_LRR", "MBE_CR" })
            if (p.contains ("/" + juce::String (code) + "/"))
                return code;
    }

    // No folder decided the type, so the lower-cased file name is searched for words.
    const auto n = file.getFileNameWithoutExtension().toLowerCase();
    const auto nameHas = [&n] (const char* text) { return n.contains (text); };
    const std::pair<const char*, const char*> passes[] = {
        { "nevo", "NEVO_PASS1_L" }, { "simple", "SIMPLE_L" }, { "standard", "STANDARD_L" }, { "enhanced", "ENHANCED_L" }
    };
    // The code lacks its last digit, which the l1 or l2 in the name supplies: "Simple Warm L2"
    // gives SIMPLE_L plus 2. A name with both gets 1, because l1 is tested first. Without either,
    // the search goes on to the single words below.
    for (const auto& [word, code] : passes)
    {
        if (nameHas (word) && nameHas ("l1"))
            return juce::String (code) + "1";
        if (nameHas (word) && nameHas ("l2"))
            return juce::String (code) + "2";
    }
    // Earlier words win when a name holds several: "Soft Meter" becomes SOFT_COLUMN, not
    // METER_CONTAINER.
    const std::pair<const char*, const char*> words[] = {
        { "global", "GLOBAL_COLUMN" },  { "multiband", "MULTIBAND_COLUMN" },
        { "soft", "SOFT_COLUMN" },      { "output", "SOFT_COLUMN" },
        { "safety", "SAFETY_COLUMN" },  { "meter", "METER_CONTAINER" },
        { "drive", "DRIVE_REDUCTION" }, { "adapt", "ADAPT_IN" },
        { "crossfeed", "CROSSFEED" },   { "postdspeq", "POSTDSPEQ" }
    };
    for (const auto& [word, code] : words)
        if (nameHas (word))
            return code;
    return "FULL_STATE";
}

// Walks the folder and its subfolders and builds each entry from the file's XML attributes, with
// fallbacks for what is absent. The type comes from the file's path, not from the folder that was
// asked for. Entries are appended, so one vector can collect several folders.
void PresetLibrary::readFolder (const juce::File& folder, bool isFactory, std::vector<PresetInfo>& entries)
{
    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
        return;

    // noCycles: a link back up the tree ends the walk instead of looping.
    for (const auto& item :
         juce::RangedDirectoryIterator (folder, true, "*.xml", juce::File::findFiles | juce::File::ignoreHiddenFiles,
                                        juce::File::FollowSymlinks::noCycles))
    {
        const auto file = item.getFile();
        const auto root = readPresetXml (file);
        if (root == nullptr)
            continue;

        PresetInfo entry;
        entry.file = file;
        entry.isFactory = isFactory;
        entry.name = presetNameFromFileName (root->hasAttribute ("name") ? root->getStringAttribute ("name")
                                                                         : file.getFileNameWithoutExtension());
        entry.description = root->getStringAttribute ("description");
        entry.uuid = root->getStringAttribute ("preset_uuid");

        // The profile's stored name is preferred; when it is blank, the file name within the
        // stored path stands in, without its extension.
        if (auto* eq = root->getChildByName ("EQ_PARAMS"))
        {
            auto profile = eq->getStringAttribute ("htProfile0Name").trim();
            if (profile.isEmpty())
                profile = juce::File::createFileWithoutCheckingPath (eq->getStringAttribute ("htProfile0Path"))
                              .getFileNameWithoutExtension();
            entry.profileName = presetNameFromFileName (profile).trim();
        }

        // The stamp is read as milliseconds since 1970. Text that does not start with a number
        // reads as 0, which leaves the date blank; only a missing or blank stamp falls back to the
        // file's modification time.
        const auto stamp = root->getStringAttribute ("client_updated_at").trim();
        const auto millis = stamp.isNotEmpty()
                                ? stamp.getLargeIntValue()
                                : juce::jmax ((juce::int64) 0, file.getLastModificationTime().toMilliseconds());
        if (millis > 0)
            entry.dateText = juce::Time (millis).formatted ("%d %b");

        if (! isFactory && ! isValidUuidText (entry.uuid))
            continue;

        entry.type = presetTypeForPath (file);
        // A file may name its own category, so category and type can differ. Sorting and
        // placeholders use the category, while presetsOfType uses the type.
        entry.category = root->hasAttribute ("category") ? root->getStringAttribute ("category") : entry.type;
        // Reached when the name attribute exists but yields an empty name, since the earlier
        // fallback covers only a missing attribute.
        if (entry.name.isEmpty())
            entry.name = presetNameFromFileName (file.getFileNameWithoutExtension());
        if (entry.description.isEmpty())
            entry.description = juce::String (isFactory ? "Factory " : "User ") + entry.category + " preset";
        entries.push_back (std::move (entry));
    }
}

std::vector<PresetLibrary::PresetInfo> PresetLibrary::scanFolders()
{
    ensureCrossfeedPresetDirectories();
    ensureGraphsPresetDirectories();
    ensureColorPresetDirectories();
    PresetGroupDirectories::getInstance().createMissingDirectories();

    std::vector<PresetInfo> entries;
    for (const auto& listed : listedTypes)
    {
        readFolder (factoryFolderOfType (listed.type), true, entries);
        readFolder (userFolderOfType (listed.type), false, entries);
    }
    return entries;
}

//==============================================================================
void PresetLibrary::addPlaceholder (const juce::String& code)
{
    // The leading bracket marks a placeholder, so an existing one does not count as a preset here,
    // and presetsOfType leaves it out of the rows.
    for (const auto& entry : allPresets)
        if (entry.category == code && ! entry.name.startsWith ("["))
            return;

    PresetInfo placeholder;
    placeholder.name = "[" + code + " - " + text ("presetpanel_no_presets_available") + "]";
    placeholder.description = text ("presetpanel_no_presets_available_for") + " " + code;
    placeholder.category = code;
    placeholder.type = code;
    placeholder.isFactory = false;
    allPresets.push_back (std::move (placeholder));
}

// Replaces all entries but leaves the three tables' rows as they were, so a rebuild of the rows
// has to follow.
void PresetLibrary::setEntries (std::vector<PresetInfo> scanned)
{
    allPresets = std::move (scanned);
    for (const auto& listed : listedTypes)
        addPlaceholder (listed.type);

    // Code-point order, case-sensitive: "Zed" before "abc".
    std::sort (allPresets.begin(), allPresets.end(),
               [] (const PresetInfo& a, const PresetInfo& b)
               {
                   const auto byCategory = a.category.compare (b.category);
                   return byCategory != 0 ? byCategory < 0 : a.name.compare (b.name) < 0;
               });
    // Must come after the sort, because the visible set copies the entries in their present order.
    visiblePresets.rebuild (allPresets, productFlags);
}

// Drops the entry from both lists without touching the file, and adds no placeholder if the type
// is now empty. Placeholders have an empty File, so passing one would remove them all. Existing
// rows hold copies and keep the entry until they are rebuilt.
void PresetLibrary::removeEntry (const juce::File& file)
{
    allPresets.erase (
        std::remove_if (allPresets.begin(), allPresets.end(), [&file] (const PresetInfo& p) { return p.file == file; }),
        allPresets.end());
    visiblePresets.rebuild (allPresets, productFlags);
}

//==============================================================================
void PresetLibrary::rebuildGroupRows()
{
    groupRows.clear();
    for (const auto& key : groupKeys())
        if (isPresetCategoryShownForFlags (visiblePresets.productFlags, key))
            groupRows.push_back ({ 0, key, {} });
}

void PresetLibrary::rebuildCategoryRows()
{
    categoryRows.clear();
    for (const auto& title : typesOfGroup (selectedGroup))
        if (isPresetTypeShownForFlags (visiblePresets.productFlags, title))
            categoryRows.push_back ({ 1, title, {} });
}

bool PresetLibrary::passesFilters (const PresetInfo& entry) const
{
    if ((sourceFilter == 1 && ! entry.isFactory) || (sourceFilter == 2 && entry.isFactory))
        return false;
    // The ticked set narrows the types the popup offers; a type it has no item for (CROSSFEED) always shows.
    static const auto offered = categoryFilterCodes();
    // With only COLOR ticked, a GRAPHS_FULL entry is hidden because the popup offers that type,
    // while a CROSSFEED entry stays. Ticked codes are stored in upper case, hence the conversion.
    const auto type = entry.type.toUpperCase();
    if (! selectedCategories.isEmpty() && offered.contains (type) && ! selectedCategories.contains (type))
        return false;
    // Blank text filters nothing; otherwise the name alone is searched, ignoring case.
    const auto search = searchText.trim().toUpperCase();
    return search.isEmpty() || entry.name.toUpperCase().contains (search);
}

std::vector<PresetLibrary::PresetInfo> PresetLibrary::presetsOfType (const juce::String& type) const
{
    std::vector<PresetInfo> shown;
    for (const auto& entry : visiblePresets.presets)
        if (entry.type == type && ! entry.name.startsWith ("[") && passesFilters (entry))
            shown.push_back (entry);
    return shown;
}

void PresetLibrary::rebuildPresetRows()
{
    presetRows.clear();
    if (selectedCategory.isEmpty())
        return;

    // The reset row comes first whenever a category is selected, even with no presets, so preset i
    // of the filtered list sits at row i + 1.
    TableRow reset;
    reset.kind = 3;
    reset.title = text ("presetpanel_factory_reset_title");
    presetRows.push_back (reset);
    // presetsOfType returns copies, so moving out of them leaves visiblePresets intact.
    for (auto& entry : presetsOfType (selectedCategory))
        presetRows.push_back ({ 2, {}, std::move (entry) });
}

void PresetLibrary::rebuildAllRows()
{
    rebuildGroupRows();
    // Without a selected group, the category and preset rows keep their earlier content.
    if (selectedGroup.isNotEmpty())
    {
        rebuildCategoryRows();
        rebuildPresetRows();
    }
}

// The old category is cleared first, so when the first type has no visible row the result is -1
// with no category and no preset rows.
int PresetLibrary::selectGroup (const juce::String& key)
{
    selectedGroup = key;
    selectedCategory = {};
    rebuildCategoryRows();

    const auto types = typesOfGroup (key);
    const auto wanted = types.isEmpty() ? juce::String() : types[0];
    for (int i = 0; i < (int) categoryRows.size(); ++i)
        if (wanted.isNotEmpty() && categoryRows[(size_t) i].title == wanted)
        {
            selectedCategory = wanted;
            rebuildPresetRows();
            return i;
        }

    presetRows.clear();
    return -1;
}

// Sets the selection only; the rows need a rebuild afterwards. The comparisons are case-sensitive,
// and a code that matches no branch leaves the category empty.
void PresetLibrary::selectCategoryCode (const juce::String& code)
{
    auto key = code;
    if (! isPresetCategoryShownForFlags (visiblePresets.productFlags, key))
        key = "CROSSFEED";

    selectedGroup = key;
    selectedCategory = {};
    if (key == "META")
        selectedCategory = "META_PRESET";
    else if (key == "FULL")
        selectedCategory = "LABS_FULL_PRESET";
    else if (key == "MACRO")
        selectedCategory = "MACRO_PRESET";
    else if (key == "CROSSFEED" || key == "POSTDSPEQ" || key == "COLOR")
        selectedCategory = key;
    else if (key == "GRAPHS")
        selectedCategory = "GRAPHS_FULL";
    else if (key == "LIMITER")
        selectedCategory =
            isPresetTypeShownForFlags (visiblePresets.productFlags, "FULL_STATE") ? "FULL_STATE" : "GLOBAL_COLUMN";
    else if (key == "EQ")
        selectedCategory = "EQ_FULL";
}

//==============================================================================
juce::StringArray PresetLibrary::categoryFilterCodes()
{
    // Order matters: applyCategoryFilterResult turns item id n into index n - 1.
    juce::StringArray codes;
    for (const auto& id : getPresetGroupIds())
        codes.add (id);
    codes.addArray ({ "GRAPHS_FULL", "GRAPHS_SPLIT", "COLOR" });
    return codes;
}

bool PresetLibrary::applyCategoryFilterResult (int result, const juce::StringArray& codes)
{
    if (result == 0 || (result >= 99996 && result <= 99999))
        return false;

    // Ticking every code shows the same entries as ticking none, but the next single toggle
    // differs: it hides one type here, and after a clear it shows only that type among those
    // offered.
    if (result == 10000)
    {
        selectedCategories.clear();
        for (const auto& code : codes)
            selectedCategories.add (code.toUpperCase());
    }
    else if (result == 10001)
    {
        selectedCategories.clear();
    }
    else if (result >= 1 && result <= codes.size())
    {
        // A single item toggles: item 1 is codes[0], added if absent and removed if present.
        const auto code = codes[result - 1].toUpperCase();
        if (selectedCategories.contains (code))
            selectedCategories.removeString (code);
        else
            selectedCategories.add (code);
    }
    else
    {
        return false;
    }
    return true;
}

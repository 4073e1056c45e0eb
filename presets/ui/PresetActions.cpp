// Saving, resaving, deleting and loading presets. Questions are answered later: each closure finds the
// actions through a weak reference first.

#include "presets/ui/PresetActions.h"

#include "presets/PresetDeletionRecord.h"
#include "presets/PresetFileFormat.h"
#include "presets/PresetFolders.h"
#include "presets/PresetGroupTable.h"
#include "ui/foundation/LocaleManager.h"
#include "presets/ui/GraphLayoutPreset.h"
#include "ui/graphs/GraphLayoutText.h"
#include "core/MainParameterTable.h"

namespace
{
// Checks, writes, rewrites, deletes and loads presets, reporting saves and deletions through the
// dialogs object and handing load results back to the caller. A save runs in stages: name and type
// are checked, a method for the kind of preset prepares the folder, and a closure then writes at
// once or after the user agrees to overwrite. Resaving skips that question, and loading only picks
// the reader for the entry's type. Limiter presets exist once per column, so writing or deleting
// one also acts on its twin. The crossfeed state has to be set before crossfeed presets can be
// saved.
bool isLinkedLimiterType (const juce::String& code)
{
    return code == "NEVO_PASS1" || code == "SIMPLE" || code == "STANDARD" || code == "ENHANCED";
}

/** A limiter column group of either case: ends in _l1 / _l2 and starts with a linked limiter type. */
bool isLimiterColumnGroup (const juce::String& groupId)
{
    // Lower-casing first lets one set of comparisons serve both spellings: "STANDARD_L2" passes as
    // "standard_l2", while "DRIVE_REDUCTION" already fails on the suffix.
    const auto id = groupId.toLowerCase();
    if (! (id.endsWith ("_l1") || id.endsWith ("_l2")))
        return false;
    // The first test accepts an id whose text before its first underscore is "nevo"; the others
    // need the full type followed by an underscore, so "simplex_l1" is not taken for a limiter.
    return id.upToFirstOccurrenceOf ("_", false, false) == "nevo" || id.startsWith ("nevo_pass1_") ||
           id.startsWith ("simple_") || id.startsWith ("standard_") || id.startsWith ("enhanced_");
}

/** The group id with its column suffix exchanged, in the same case. */
juce::String pairedColumnGroup (const juce::String& groupId)
{
    // Only the last character changes: "STANDARD_L1" becomes "STANDARD_L2" and "simple_l2" becomes
    // "simple_l1". Any ending other than 1 turns into 1, so call this only for ids that
    // isLimiterColumnGroup accepts.
    const auto stem = groupId.dropLastCharacters (1);
    const auto last = groupId.getLastCharacter();
    return stem + (last == '1' ? "2" : "1");
}

/** The group id a resave writes for an entry type. */
juce::String resaveGroupId (const juce::String& type)
{
    // Limiter column groups come out in lower case and other types in upper case: "Simple_L1"
    // gives "simple_l1", "crossfeed" gives "CROSSFEED".
    const auto upper = type.toUpperCase();
    return isLimiterColumnGroup (upper) ? upper.toLowerCase() : upper;
}

// The spaces on both sides are part of the result, so callers join it between two translated texts
// without adding their own.
juce::String quoted (const juce::String& name) { return " '" + name + "' "; }

// Slash and backslash would act as path separators, and the other characters are not allowed in
// Windows file names. The name is used to find and choose the preset's file, so save refuses them
// up front.
bool containsForbiddenCharacter (const juce::String& name) { return name.containsAnyOf ("/<>:\"|?*\\"); }

/** The root of a group preset, metadata first, then one attribute per parameter the state holds. */
struct GroupPresetContent
{
    juce::XmlElement xml { "PARAMETERS" };
    // Counts stored parameters, not metadata attributes. Zero therefore means a preset with
    // nothing to restore, and both callers refuse to write it.
    int count = 0;
};

// Here code goes into the metadata while groupId selects the parameters. They can differ in case:
// resaving a "simple_l1" entry passes "SIMPLE_L1" as code and "simple_l1" as groupId. Version and
// UUID are supplied by the caller, which takes them from the existing file before it is replaced.
void buildGroupPreset (GroupPresetContent& content, const juce::String& name, const juce::String& description,
                       const juce::String& code, const juce::String& groupId, int version, const juce::String& uuid,
                       juce::AudioProcessorValueTreeState& state)
{
    auto& root = content.xml;
    root.setAttribute ("name", name);
    // An empty description is replaced by a generated one, such as "User SIMPLE_L1 preset" for the
    // code "SIMPLE_L1".
    root.setAttribute ("description", description.isEmpty() ? "User " + code + " preset" : description);
    root.setAttribute ("category", code);
    root.setAttribute ("parameterGroupId", code);
    root.setAttribute ("isFactory", "0");
    root.setAttribute ("version", version);
    root.setAttribute ("client_updated_at", currentTimeMillisText());
    root.setAttribute ("preset_uuid", uuid);
    root.setAttribute ("lookupId", code);

    // Looks for "l2" anywhere in the id and in either case, so "SIMPLE_L2" and "simple_l2" both
    // count as the second column.
    const auto slotTwo = groupId.containsIgnoreCase ("l2");
    for (const auto& id : getPresetGroup (groupId).parameterIds)
    {
        const juce::String parameterId (id);
        auto* parameter = state.getParameter (parameterId);
        // A parameter listed for the group but absent from this state is left out and not counted,
        // so the count reported to the user may be lower than the length of the group's list.
        if (parameter == nullptr)
            continue;
        if (slotTwo && parameterId == ParamId::enabledSimpleLimiter2Slot1)
        {
            // In a second-column preset this one parameter is stored as "1" whatever its present
            // value is. It must be tested before the general branch, which would write the live
            // value instead.
            root.setAttribute (parameterId, "1");
            ++content.count;
        }
        else if (writeParameterValueAttribute (parameter, parameterId, &root))
        {
            ++content.count;
        }
    }
}

/** The user folder a group preset of this id is saved in. */
juce::File userFolderForGroup (const juce::String& groupId)
{
    // Crossfeed presets have a directory function of their own; the other groups are looked up by
    // id in the shared directory table.
    if (groupId.equalsIgnoreCase ("CROSSFEED"))
        return getCrossfeedUserPresetDirectory();
    return PresetGroupDirectories::getInstance().getUserDirectoryForGroup (groupId);
}

bool ensureFolder (const juce::File& folder)
{
    // An empty File stands for a folder that could not be determined. It is refused here, before
    // any attempt to create it.
    if (folder == juce::File())
        return false;
    return folder.isDirectory() || folder.createDirectory().wasOk();
}

bool hasExistingPreset (const juce::File& folder, const juce::String& name)
{
    // Asks for the file by preset name instead of composing a path, the same lookup that
    // deletePreset uses to find a limiter twin.
    return findPresetFileByName (folder, name).existsAsFile();
}

/** The path parts of a file below the shared preset root; empty when the file lies elsewhere. */
juce::StringArray partsBelowPresetRoot (const juce::File& file)
{
    const auto root = getSharedPresetDirectory();
    if (root == juce::File() || ! file.isAChildOf (root))
        return {};
    // Splits at both separators, so the result is the same on each platform. A file at
    // USER/EQ/a.xml below the root gives the parts "USER", "EQ" and "a.xml".
    return juce::StringArray::fromTokens (file.getRelativePathFrom (root), "/\\", {});
}
} // namespace

PresetActions::PresetActions (juce::AudioProcessorValueTreeState& mainParameters, PresetActionDialogs& dialogsToUse)
    : parameters (mainParameters), dialogs (dialogsToUse)
{
}

void PresetActions::listChanged()
{
    // The callback is optional; calling an empty std::function would throw.
    if (onListChanged)
        onListChanged();
}

bool PresetActions::isOfferedGroup (const juce::String& groupCode)
{
    // An empty group from the library means that it lists no folder for this code.
    return PresetLibrary::groupOfType (groupCode).isNotEmpty();
}

juce::AudioProcessorValueTreeState* PresetActions::sourceStateForGroup (const juce::String& groupId)
{
    // The crossfeed state may be null, so callers have to test the result. For other groups it is
    // the main state and never null.
    return groupId.equalsIgnoreCase ("CROSSFEED") ? crossfeedParameters : &parameters;
}

juce::String PresetActions::readValidPresetUuid (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};
    const auto xml = readPresetXml (file);
    // A missing file, unreadable XML, an absent attribute and malformed UUID text all end in the
    // same empty result.
    const auto uuid = xml != nullptr ? xml->getStringAttribute ("preset_uuid") : juce::String();
    return isValidUuidText (uuid) ? uuid : juce::String();
}

// The write runs before this method returns when the name is free. Otherwise a copy of it travels
// inside the answer closure, which captures nothing of this object because the answer may arrive
// after the object is gone. The closures passed in must therefore guard themselves, as those of
// the save methods do with their weak reference.
void PresetActions::writeOrAskOverwrite (const juce::File& folder, const juce::String& prefixKey,
                                         const juce::String& name, std::function<void()> write)
{
    if (! hasExistingPreset (folder, name))
    {
        write();
        return;
    }
    dialogs.askToOverwrite (tr ("presetpanel_overwrite_title"),
                            LocaleManager::getInstance().translate (prefixKey) + quoted (name) +
                                tr ("presetpanel_overwrite_named_suffix"),
                            tr ("presetpanel_overwrite_button"), tr ("presetdialog_cancel_button"),
                            [write] (bool yes)
                            {
                                if (yes)
                                    write();
                            });
}

//==============================================================================
void PresetActions::save (const juce::String& name, const juce::String& typeCode, const juce::String& description,
                          bool useColumn1)
{
    // Both name checks come before any folder is created or any question asked, so a rejected name
    // leaves the disk untouched.
    if (name.isEmpty())
    {
        dialogs.showNotice (tr ("presetpanel_save_error_title"), tr ("presetpanel_name_empty"));
        return;
    }
    if (containsForbiddenCharacter (name))
    {
        dialogs.showNotice (tr ("presetpanel_save_error_title"), tr ("presetpanel_name_invalid_chars"));
        return;
    }

    // Turns the dialog's type into a group code. "standard" with useColumn1 false becomes
    // "STANDARD_L2", and "DRIVE_REDUCTION_EDITOR" becomes "DRIVE_REDUCTION". The column flag
    // matters only for the linked limiter types.
    const auto type = typeCode.toUpperCase();
    auto group = type;
    if (type == "DRIVE_REDUCTION_EDITOR")
        group = "DRIVE_REDUCTION";
    else if (isLinkedLimiterType (type))
        group = type + (useColumn1 ? "_L1" : "_L2");

    // A preset the library would never list is not written: that save would seem to vanish.
    if (! isOfferedGroup (group))
    {
        dialogs.showNotice (tr ("presetpanel_save_error_title"), tr ("presetpanel_type_not_offered") + " " + group);
        return;
    }

    // The exact comparisons work because the code was converted to upper case above. Whatever is
    // not a full state or a graph layout is treated as a parameter group.
    if (group == "FULL_STATE")
        saveFullState (name, description);
    else if (group == "GRAPHS_FULL" || group == "GRAPHS_SPLIT")
        saveGraphs (name, description, group);
    else
        saveParameterGroup (name, group, description);
}

void PresetActions::saveFullState (const juce::String& name, const juce::String& description)
{
    // Directories are created before the folder is looked up; ensureFolder then confirms that this
    // one really exists and reports a failure before the user is asked anything.
    PresetGroupDirectories::getInstance().createMissingDirectories();
    const auto folder = PresetGroupDirectories::getInstance().getUserDirectoryForGroup ("FULL_STATE");
    if (! ensureFolder (folder))
    {
        dialogs.showNotice (tr ("presetpanel_save_error_title"), tr ("presetpanel_create_preset_dir_failed"));
        return;
    }
    // Name and description are captured by value, since the caller's strings may be gone when the
    // overwrite question is answered.
    auto write = [safe = juce::WeakReference<PresetActions> (this), name, description]
    {
        if (safe != nullptr)
            safe->writeFullState (name, description);
    };
    writeOrAskOverwrite (folder, "presetpanel_overwrite_named_prefix", name, write);
}

void PresetActions::saveGraphs (const juce::String& name, const juce::String& description, const juce::String& groupId)
{
    // The two graph codes must match exactly, in upper case; any other id returns without a
    // notice.
    if (groupId != "GRAPHS_FULL" && groupId != "GRAPHS_SPLIT")
        return;
    const auto split = groupId == "GRAPHS_SPLIT";
    ensureGraphsPresetDirectories();
    const auto folder = getGraphsUserPresetDirectory (split ? "SPLIT" : "FULL");
    if (! ensureFolder (folder))
    {
        dialogs.showNotice (tr ("presetpanel_save_error_title"), tr ("presetpanel_create_graphs_dir_failed"));
        return;
    }
    // The group id is reduced to the split flag here, and writeGraphs derives both the folder and
    // the category from that flag again.
    auto write = [safe = juce::WeakReference<PresetActions> (this), name, description, split]
    {
        if (safe != nullptr)
            safe->writeGraphs (name, description, split);
    };
    writeOrAskOverwrite (folder, "presetpanel_overwrite_graphs_named_prefix", name, write);
}

void PresetActions::saveParameterGroup (const juce::String& name, const juce::String& groupId,
                                        const juce::String& description)
{
    // The state, parameter list and folder are all checked before the overwrite question, so the
    // user is not asked to replace a preset that could not be written anyway.
    const auto isCrossfeed = groupId.equalsIgnoreCase ("CROSSFEED");
    if (isCrossfeed && crossfeedParameters == nullptr)
    {
        dialogs.showNotice (tr ("presetpanel_save_error_title"), tr ("presetpanel_crossfeed_unavailable"));
        return;
    }
    if (getPresetGroup (groupId).parameterIds.empty())
    {
        dialogs.showNotice (tr ("presetpanel_save_error_title"),
                            tr ("presetpanel_no_parameters_for_group") + " " + groupId);
        return;
    }
    const auto folder = userFolderForGroup (groupId);
    if (! ensureFolder (folder))
    {
        dialogs.showNotice (tr ("presetpanel_save_error_title"),
                            tr ("presetpanel_create_preset_dir_for_failed") + " " + groupId);
        return;
    }
    // Only the names are captured, not the values: the parameters are read when the write runs, so
    // the preset holds the state at the moment of the user's answer.
    auto write = [safe = juce::WeakReference<PresetActions> (this), name, groupId, description]
    {
        if (safe != nullptr)
            safe->writeParameterGroup (name, groupId, description);
    };
    writeOrAskOverwrite (folder, "presetpanel_overwrite_named_prefix", name, write);
}

void PresetActions::writeFullState (const juce::String& name, const juce::String& description)
{
    const auto result = writeFullStatePreset (name, description, parameters);
    if (! result.success)
    {
        dialogs.showNotice (tr ("presetpanel_save_error_title"), tr ("presetpanel_resave_write_failed"));
        return;
    }
    // The list is refreshed before the notice is shown, and only after a successful write. The
    // other writes keep the same order.
    listChanged();
    dialogs.showNotice (tr ("presetpanel_saved_title"), tr ("presetpanel_full_state_preset_label") + quoted (name) +
                                                            tr ("presetpanel_saved_successfully") + "\n(" +
                                                            juce::String (result.parameterCount) + " " +
                                                            tr ("presetpanel_parameters_suffix") + ")");
}

// Reached from the closure of saveGraphs and directly from resave, so it prepares the directories
// and chooses its target itself instead of relying on an earlier check.
void PresetActions::writeGraphs (const juce::String& name, const juce::String& description, bool splitPanel)
{
    const juce::String category (splitPanel ? "GRAPHS_SPLIT" : "GRAPHS_FULL");
    ensureGraphsPresetDirectories();
    const auto folder = getGraphsUserPresetDirectory (splitPanel ? "SPLIT" : "FULL");
    const auto target = chooseGroupPresetTarget (folder, name);
    // An empty target means that no path could be formed for this name; the notice includes the
    // folder to help find the cause.
    if (target.file == juce::File())
    {
        dialogs.showNotice (tr ("presetpanel_save_error_title"), tr ("presetpanel_internal_empty_path") + "\n" +
                                                                     tr ("presetpanel_save_dir_label") + ": " +
                                                                     folder.getFullPathName());
        return;
    }

    juce::XmlElement root ("GRAPHS_PRESET");
    root.setAttribute ("name", name);
    root.setAttribute ("description", description.isEmpty() ? juce::String ("User graph layout preset") : description);
    root.setAttribute ("category", category);
    root.setAttribute ("parameterGroupId", category);
    root.setAttribute ("panel", splitPanel ? "split" : "full");
    root.setAttribute ("isFactory", "0");
    // Version and UUID come from the file that is about to be replaced, so both have to be read
    // before writePresetXml. That lets an overwritten preset keep its identity while its version
    // moves on.
    root.setAttribute ("version", readNextPresetVersion (target.file));
    root.setAttribute ("client_updated_at", currentTimeMillisText());
    root.setAttribute ("preset_uuid", readOrCreatePresetUuid (target.file, target.uuid));
    // The root element takes ownership of the added child, which is why the pointer is released.
    if (auto layout = createGraphLayoutPresetXml (parameters, splitPanel ? GraphLayout::PanelMode::split
                                                                         : GraphLayout::PanelMode::full))
        root.addChildElement (layout.release());

    if (! writePresetXml (root, target))
    {
        // The notice adds facts about the parent folder so that a missing directory can be told
        // from a write-protected one. An empty path is shown as not existing.
        const auto parent = target.file.getParentDirectory();
        const auto yesNo = [] (bool yes) { return tr (yes ? "presetpanel_yes" : "presetpanel_no"); };
        dialogs.showNotice (tr ("presetpanel_save_error_title"),
                            tr ("presetpanel_resave_graphs_write_failed") + "\n\n" + tr ("presetpanel_file_label") +
                                ": " + target.file.getFullPathName() + "\n" + tr ("presetpanel_dir_exists_label") +
                                ": " + yesNo (parent.getFullPathName().isNotEmpty() && parent.exists()) + "\n" +
                                tr ("presetpanel_dir_writable_label") + ": " + yesNo (parent.hasWriteAccess()));
        return;
    }
    listChanged();
    dialogs.showNotice (tr ("presetpanel_saved_title"),
                        tr ("presetpanel_graphs_preset_label") + quoted (name) + tr ("presetpanel_saved_successfully"));
}

void PresetActions::writeParameterGroup (const juce::String& name, const juce::String& groupId,
                                         const juce::String& description)
{
    // The state is looked up again because the overwrite answer may come long after the check in
    // saveParameterGroup, and the crossfeed pointer is a public field that can change in between.
    auto* state = sourceStateForGroup (groupId);
    if (state == nullptr)
    {
        dialogs.showNotice (tr ("presetpanel_save_error_title"), tr ("presetpanel_crossfeed_unavailable"));
        return;
    }

    const auto code = groupId.toUpperCase();
    const auto target = chooseGroupPresetTarget (userFolderForGroup (groupId), name);
    // The whole preset is built in memory first. If none of the group's parameters could be
    // stored, the method returns before an existing file is touched.
    GroupPresetContent content;
    buildGroupPreset (content, name, description, code, groupId, readNextPresetVersion (target.file),
                      readOrCreatePresetUuid (target.file, target.uuid), *state);
    if (content.count == 0)
    {
        dialogs.showNotice (tr ("presetpanel_save_error_title"),
                            tr ("presetpanel_no_valid_parameters_for_group") + " " + groupId);
        return;
    }
    if (! writePresetXml (content.xml, target))
    {
        dialogs.showNotice (tr ("presetpanel_save_error_title"), tr ("presetpanel_resave_write_failed") + " " + name);
        return;
    }

    // The other column's copy follows the written preset only; what becomes of it is not reported.
    if (isLimiterColumnGroup (groupId))
        writeParameterGroupPreset (name, code, pairedColumnGroup (code), parameters);

    // Runs after the twin has been handled, so one refresh covers both columns.
    listChanged();
    dialogs.showNotice (tr ("presetpanel_saved_title"),
                        tr ("presetpanel_preset_label") + quoted (name) + tr ("presetpanel_saved_successfully") +
                            "\n(" + juce::String (content.count) + " " + tr ("presetpanel_parameters_suffix") + ")");
}

// Replaces a preset without asking. Parameter groups are written straight to the entry's file,
// while graph layouts and full states go through functions that find their file from the name. The
// type comparisons before the group branch are exact, so those types must arrive in upper case.
void PresetActions::resave (const PresetInfo& entry)
{
    if (entry.isFactory)
    {
        dialogs.showNotice (tr ("presetpanel_resave_not_allowed_title"), tr ("presetpanel_resave_factory_disallowed"));
        return;
    }
    const auto folder = entry.file.getParentDirectory();
    // The folder may have disappeared since the entry was listed, so it is created again. An entry
    // without a file is skipped.
    if (entry.file != juce::File() && ! folder.isDirectory())
        folder.createDirectory();

    // Colour entries end here without a write, a notice or a list refresh.
    if (entry.type == "COLOR")
        return;
    if (entry.type == "GRAPHS_FULL" || entry.type == "GRAPHS_SPLIT")
    {
        writeGraphs (entry.name,
                     entry.description.isEmpty() ? juce::String ("User graph layout preset") : entry.description,
                     entry.type == "GRAPHS_SPLIT");
        return;
    }
    if (entry.type == "FULL_STATE")
    {
        const auto result = writeFullStatePreset (entry.name, entry.description, parameters);
        if (! result.success)
        {
            dialogs.showNotice (tr ("presetpanel_resave_error_title"), tr ("presetpanel_resave_write_failed"));
            return;
        }
        // The version is read back from the written file, so the notice shows what is on disk. If
        // the file cannot be read, the number is simply left blank.
        const auto written = readPresetXml (result.file);
        const auto version = written != nullptr ? written->getStringAttribute ("version") : juce::String();
        listChanged();
        dialogs.showNotice (tr ("presetpanel_resaved_title"),
                            "'" + entry.name + "' " + tr ("presetpanel_resaved_local_suffix") + " (v" + version +
                                ")\n" + tr ("presetpanel_syncing_to_server"));
        return;
    }

    // From here on limiter ids are in lower case, but the metadata still receives the upper-case
    // type.
    const auto group = resaveGroupId (entry.type);
    auto* state = sourceStateForGroup (group);
    if (state == nullptr)
    {
        dialogs.showNotice (tr ("presetpanel_resave_error_title"), tr ("presetpanel_crossfeed_unavailable"));
        return;
    }
    if (getPresetGroup (group).parameterIds.empty())
    {
        dialogs.showNotice (tr ("presetpanel_resave_error_title"),
                            tr ("presetpanel_no_parameters_for_group") + " " + group);
        return;
    }

    GroupPresetContent content;
    buildGroupPreset (content, entry.name, entry.description, entry.type.toUpperCase(), group,
                      readNextPresetVersion (entry.file), readOrCreatePresetUuid (entry.file, entry.uuid), *state);
    // The count is tested first, so an empty preset never reaches the write and the old file stays
    // as it was. Both cases share one notice.
    if (content.count == 0 || ! writePresetXmlFile (content.xml, entry.file))
    {
        dialogs.showNotice (tr ("presetpanel_resave_error_title"), tr ("presetpanel_resave_write_failed"));
        return;
    }
    // The group is already in lower case here, so "simple_l1" writes its twin as "simple_l2". The
    // twin's result does not affect the notice.
    if (isLimiterColumnGroup (group))
        writeParameterGroupPreset (entry.name, group, pairedColumnGroup (group), parameters);

    listChanged();
    dialogs.showNotice (tr ("presetpanel_resaved_title"),
                        "'" + entry.name + "' " + tr ("presetpanel_resaved_local_suffix"));
}

// Does not consult deleteRefusal, so the caller has to do that first. The entry's own file decides
// the result: if it stays, the twin is not touched and the list is not refreshed.
bool PresetActions::deletePreset (const PresetInfo& entry)
{
    // A set deleteFileStep replaces the normal deletion for both the entry and its twin.
    const auto remove = [this] (const juce::File& file)
    { return deleteFileStep ? deleteFileStep (file) : file.deleteFile(); };
    // The UUID is read first and recorded only once the file is gone.
    const auto removeAndRecord = [&remove] (const juce::File& file)
    {
        const auto xml = readPresetXml (file);
        const auto uuid = xml != nullptr ? xml->getStringAttribute ("preset_uuid") : juce::String();
        // The file is checked again after the step, so a step that reports success while the file
        // remains still counts as a failure. File::deleteFile also returns true for a file that
        // was already missing, so such an entry can be removed from the list.
        if (! remove (file) || file.exists())
            return false;
        if (uuid.isNotEmpty())
            appendPresetDeletion (uuid);
        return true;
    };

    if (! removeAndRecord (entry.file))
    {
        dialogs.showNotice (tr ("presetdialog_error_delete_title"),
                            tr ("presetdialog_error_delete_failed_message").replace ("{0}", entry.name));
        return false;
    }

    // The same preset in the other limiter column, found by its name inside that column's folder.
    if (isLimiterColumnGroup (entry.type))
    {
        // For an entry "Lead" of type "simple_l1" this looks for "Lead" in the folder of
        // "SIMPLE_L2". A missing twin is normal and is passed over.
        const auto paired = pairedColumnGroup (entry.type.toUpperCase());
        const auto pairFile =
            findPresetFileByName (PresetGroupDirectories::getInstance().getUserDirectoryForGroup (paired), entry.name);
        // The twin's UUID is recorded like that of the first file. Its result is ignored because
        // the entry the user chose is already gone.
        if (pairFile.existsAsFile())
            removeAndRecord (pairFile);
    }

    listChanged();
    return true;
}

// Returns locale keys, not finished texts, and the first rule that applies decides. A file outside
// the preset root has no parts, so unless it is a factory or mood entry it is refused as not being
// a user preset.
std::pair<juce::String, juce::String> PresetActions::deleteRefusal (const PresetInfo& entry)
{
    // Judged below the preset root, so folders named FACTORY or USER above it change nothing.
    const auto parts = partsBelowPresetRoot (entry.file);
    // Folder names are compared case-sensitively and anywhere in the path, so a FACTORY folder at
    // any depth below the root protects its files even when the entry is not marked as factory.
    if (entry.isFactory || parts.contains ("FACTORY"))
        return { "presetdialog_error_factory_title", "presetdialog_error_factory_message" };
    if (entry.type == "MOOD_PRESET")
        return { "presetdialog_error_mood_title", "presetdialog_error_mood_message" };
    if (! parts.contains ("USER"))
        return { "presetdialog_error_user_only_title", "presetdialog_error_user_only_message" };
    if (! entry.file.existsAsFile())
        return { "presetdialog_error_delete_title", "presetdialog_error_not_found_message" };
    // Two empty strings tell the caller that deletion is allowed.
    return {};
}

//==============================================================================
PresetFileResult PresetActions::load (const PresetInfo& entry)
{
    // Upper-casing is only for choosing the reader; the type is passed on to the group reader as
    // the entry spells it.
    const auto type = entry.type.toUpperCase();
    if (type == "FULL_STATE")
        return readFullStatePreset (entry.file, parameters);
    if (type == "GRAPHS_FULL" || type == "GRAPHS_SPLIT")
        return readGraphLayoutPreset (entry.file, parameters);
    // A colour theme holds nothing this program applies; its file is not read, whatever group it names.
    if (type == "COLOR")
        return { false, 0, "Colour presets are not applied by this program", {} };
    // Both states are handed over because the entry may belong to either; the crossfeed pointer
    // may be null here.
    return readParameterGroupPreset (entry.file, entry.type, parameters, crossfeedParameters);
}

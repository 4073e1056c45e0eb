// The preset browser's save, resave, delete and factory-reset flows. Every dialog hop is a posted call
// that finds the panel through a weak reference first.

#include "core/NEVOLimiterAudioProcessor.h"
#include "presets/PresetDeletionRecord.h"
#include "presets/PresetFileFormat.h"
#include "presets/PresetFileService.h"
#include "presets/PresetFolders.h"
#include "presets/PresetGroupTable.h"
#include "presets/ui/PresetPanel.h"
#include "ui/graphs/GraphLayoutText.h"

namespace
{
bool isLinkedLimiterType (const juce::String& code)
{
    return code == "NEVO_PASS1" || code == "SIMPLE" || code == "STANDARD" || code == "ENHANCED";
}

/** A limiter column group of either case: ends in _l1 / _l2 and starts with a linked limiter type. */
bool isLimiterColumnGroup (const juce::String& groupId)
{
    const auto id = groupId.toLowerCase();
    if (! (id.endsWith ("_l1") || id.endsWith ("_l2")))
        return false;
    return id.upToFirstOccurrenceOf ("_", false, false) == "nevo" || id.startsWith ("nevo_pass1_") ||
           id.startsWith ("simple_") || id.startsWith ("standard_") || id.startsWith ("enhanced_");
}

/** The group id with its column suffix exchanged, in the same case. */
juce::String pairedColumnGroup (const juce::String& groupId)
{
    const auto stem = groupId.dropLastCharacters (1);
    const auto last = groupId.getLastCharacter();
    return stem + (last == '1' ? "2" : "1");
}

/** The group id a resave writes for an entry type. */
juce::String resaveGroupId (const juce::String& type)
{
    const auto upper = type.toUpperCase();
    return isLimiterColumnGroup (upper) ? upper.toLowerCase() : upper;
}

juce::String quoted (const juce::String& name) { return " '" + name + "' "; }

bool containsForbiddenCharacter (const juce::String& name) { return name.containsAnyOf ("/<>:\"|?*\\"); }

/** The root of a group preset, metadata first, then one attribute per parameter the state holds. */
struct GroupPresetContent
{
    juce::XmlElement xml { "PARAMETERS" };
    int count = 0;
};

void buildGroupPreset (GroupPresetContent& content, const juce::String& name, const juce::String& description,
                       const juce::String& code, const juce::String& groupId, int version, const juce::String& uuid,
                       juce::AudioProcessorValueTreeState& state)
{
    auto& root = content.xml;
    root.setAttribute ("name", name);
    root.setAttribute ("description", description.isEmpty() ? "User " + code + " preset" : description);
    root.setAttribute ("category", code);
    root.setAttribute ("parameterGroupId", code);
    root.setAttribute ("isFactory", "0");
    root.setAttribute ("version", version);
    root.setAttribute ("client_updated_at", currentTimeMillisText());
    root.setAttribute ("preset_uuid", uuid);
    root.setAttribute ("lookupId", code);

    const auto slotTwo = groupId.containsIgnoreCase ("l2");
    for (const auto& id : getPresetGroup (groupId).parameterIds)
    {
        const juce::String parameterId (id);
        auto* parameter = state.getParameter (parameterId);
        if (parameter == nullptr)
            continue;
        if (slotTwo && parameterId == "enabledSimpleLimiter2Slot1")
        {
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
    if (groupId.equalsIgnoreCase ("CROSSFEED"))
        return getCrossfeedUserPresetDirectory();
    return PresetGroupDirectories::getInstance().getUserDirectoryForGroup (groupId);
}

bool ensureFolder (const juce::File& folder)
{
    if (folder == juce::File())
        return false;
    return folder.isDirectory() || folder.createDirectory().wasOk();
}

bool hasExistingPreset (const juce::File& folder, const juce::String& name)
{
    return findPresetFileByName (folder, name).existsAsFile();
}

/** The path parts of a file below the shared preset root; empty when the file lies elsewhere. */
juce::StringArray partsBelowPresetRoot (const juce::File& file)
{
    const auto root = getSharedPresetDirectory();
    if (root == juce::File() || ! file.isAChildOf (root))
        return {};
    return juce::StringArray::fromTokens (file.getRelativePathFrom (root), "/\\", {});
}
} // namespace

//==============================================================================
template <typename Dialog>
std::function<void()> PresetPanel::makeSlotRelease (std::unique_ptr<Dialog> PresetPanel::*slot,
                                                    std::shared_ptr<const Dialog*> holder)
{
    return [safe = juce::WeakReference<PresetPanel> (this), slot, holder]
    {
        if (safe != nullptr && (safe->*slot).get() == *holder)
            (safe->*slot).reset();
    };
}

void PresetPanel::showNotice (const juce::String& title, const juce::String& message)
{
    auto holder = std::make_shared<const CustomNoticeDialog*> (nullptr);
    noticeDialog =
        showCustomNoticeDialog (dialogLayer, title, message, makeSlotRelease (&PresetPanel::noticeDialog, holder));
    *holder = noticeDialog.get();
}

juce::AudioProcessorValueTreeState* PresetPanel::sourceStateForGroup (const juce::String& groupId)
{
    return groupId.equalsIgnoreCase ("CROSSFEED") ? crossfeedParameters : &apvts;
}

juce::String PresetPanel::readValidPresetUuid (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};
    const auto xml = readPresetXml (file);
    const auto uuid = xml != nullptr ? xml->getStringAttribute ("preset_uuid") : juce::String();
    return isValidUuidText (uuid) ? uuid : juce::String();
}

void PresetPanel::writeOrAskOverwrite (const juce::File& folder, const juce::String& prefixKey,
                                       const juce::String& name, std::function<void()> write)
{
    if (! hasExistingPreset (folder, name))
    {
        write();
        return;
    }
    auto holder = std::make_shared<const CustomConfirmDialog*> (nullptr);
    auto release = makeSlotRelease (&PresetPanel::confirmDialog, holder);
    confirmDialog = showCustomConfirmDialog (
        dialogLayer, tr ("presetpanel_overwrite_title"),
        LocaleManager::getInstance().translate (prefixKey) + quoted (name) + tr ("presetpanel_overwrite_named_suffix"),
        [safe = juce::WeakReference<PresetPanel> (this), release, write] (bool yes)
        {
            if (safe == nullptr)
                return;
            release();
            if (yes)
                write();
        },
        tr ("presetpanel_overwrite_button"), tr ("presetdialog_cancel_button"));
    *holder = confirmDialog.get();
}

//==============================================================================
void PresetPanel::showSavePresetDialog()
{
    saveButton->setSelectedSilently (false);
    juce::MessageManager::callAsync (
        [safe = juce::WeakReference<PresetPanel> (this)]
        {
            if (safe == nullptr || ! safe->isLiveAndOpen())
                return;
            auto& panel = *safe;
            auto holder = std::make_shared<const CustomPresetSaveDialog*> (nullptr);
            auto release = panel.makeSlotRelease (&PresetPanel::saveDialog, holder);
            panel.saveDialog = showCustomPresetSaveDialog (
                panel.dialogLayer, "Save Preset", "My Preset", {}, {},
                [safe, release] (const juce::String& name, const juce::String& code, const juce::String& description,
                                 bool useColumn1)
                {
                    if (safe != nullptr && safe->isLive())
                        safe->performSavePreset (name, code, description, useColumn1);
                    release();
                },
                release);
            *holder = panel.saveDialog.get();
        });
}

void PresetPanel::performSavePreset (const juce::String& name, const juce::String& typeCode,
                                     const juce::String& description, bool useColumn1)
{
    if (name.isEmpty())
    {
        showNotice (tr ("presetpanel_save_error_title"), tr ("presetpanel_name_empty"));
        return;
    }
    if (containsForbiddenCharacter (name))
    {
        showNotice (tr ("presetpanel_save_error_title"), tr ("presetpanel_name_invalid_chars"));
        return;
    }

    const auto type = typeCode.toUpperCase();
    auto group = type;
    if (type == "DRIVE_REDUCTION_EDITOR")
        group = "DRIVE_REDUCTION";
    else if (isLinkedLimiterType (type))
        group = type + (useColumn1 ? "_L1" : "_L2");

    if (group == "FULL_STATE")
        saveFullStatePreset (name, description);
    else if (group == "GRAPHS_FULL" || group == "GRAPHS_SPLIT")
        saveGraphsPreset (name, description, group);
    else
        saveParameterGroupPreset (name, group, description);
}

void PresetPanel::saveFullStatePreset (const juce::String& name, const juce::String& description)
{
    PresetGroupDirectories::getInstance().createMissingDirectories();
    const auto folder = PresetGroupDirectories::getInstance().getUserDirectoryForGroup ("FULL_STATE");
    if (! ensureFolder (folder))
    {
        showNotice (tr ("presetpanel_save_error_title"), tr ("presetpanel_create_preset_dir_failed"));
        return;
    }
    auto write = [safe = juce::WeakReference<PresetPanel> (this), name, description]
    {
        if (safe != nullptr)
            safe->performFullStateSave (name, description);
    };
    writeOrAskOverwrite (folder, "presetpanel_overwrite_named_prefix", name, write);
}

void PresetPanel::saveGraphsPreset (const juce::String& name, const juce::String& description,
                                    const juce::String& groupId)
{
    if (groupId != "GRAPHS_FULL" && groupId != "GRAPHS_SPLIT")
        return;
    const auto split = groupId == "GRAPHS_SPLIT";
    ensureGraphsPresetDirectories();
    const auto folder = getGraphsUserPresetDirectory (split ? "SPLIT" : "FULL");
    if (! ensureFolder (folder))
    {
        showNotice (tr ("presetpanel_save_error_title"), tr ("presetpanel_create_graphs_dir_failed"));
        return;
    }
    auto write = [safe = juce::WeakReference<PresetPanel> (this), name, description, split]
    {
        if (safe != nullptr)
            safe->performGraphsSave (name, description, split);
    };
    writeOrAskOverwrite (folder, "presetpanel_overwrite_graphs_named_prefix", name, write);
}

void PresetPanel::saveParameterGroupPreset (const juce::String& name, const juce::String& groupId,
                                            const juce::String& description)
{
    const auto isCrossfeed = groupId.equalsIgnoreCase ("CROSSFEED");
    if (isCrossfeed && crossfeedParameters == nullptr)
    {
        showNotice (tr ("presetpanel_save_error_title"), tr ("presetpanel_crossfeed_unavailable"));
        return;
    }
    if (getPresetGroup (groupId).parameterIds.empty())
    {
        showNotice (tr ("presetpanel_save_error_title"), tr ("presetpanel_no_parameters_for_group") + " " + groupId);
        return;
    }
    const auto folder = userFolderForGroup (groupId);
    if (! ensureFolder (folder))
    {
        showNotice (tr ("presetpanel_save_error_title"),
                    tr ("presetpanel_create_preset_dir_for_failed") + " " + groupId);
        return;
    }
    auto write = [safe = juce::WeakReference<PresetPanel> (this), name, groupId, description]
    {
        if (safe != nullptr)
            safe->performParameterGroupSave (name, groupId, description);
    };
    writeOrAskOverwrite (folder, "presetpanel_overwrite_named_prefix", name, write);
}

void PresetPanel::performFullStateSave (const juce::String& name, const juce::String& description)
{
    const auto result = writeFullStatePreset (name, description, apvts);
    if (! result.success)
    {
        showNotice (tr ("presetpanel_save_error_title"), tr ("presetpanel_resave_write_failed"));
        return;
    }
    refreshPresetList();
    showNotice (tr ("presetpanel_saved_title"),
                tr ("presetpanel_full_state_preset_label") + quoted (name) + tr ("presetpanel_saved_successfully") +
                    "\n(" + juce::String (result.parameterCount) + " " + tr ("presetpanel_parameters_suffix") + ")");
}

void PresetPanel::performGraphsSave (const juce::String& name, const juce::String& description, bool splitPanel)
{
    const juce::String category (splitPanel ? "GRAPHS_SPLIT" : "GRAPHS_FULL");
    ensureGraphsPresetDirectories();
    const auto folder = getGraphsUserPresetDirectory (splitPanel ? "SPLIT" : "FULL");
    const auto target = chooseGroupPresetTarget (folder, name);
    if (target.file == juce::File())
    {
        showNotice (tr ("presetpanel_save_error_title"), tr ("presetpanel_internal_empty_path") + "\n" +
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
    root.setAttribute ("version", readNextPresetVersion (target.file));
    root.setAttribute ("client_updated_at", currentTimeMillisText());
    root.setAttribute ("preset_uuid", readOrCreatePresetUuid (target.file, target.uuid));
    if (auto layout = createGraphLayoutPresetXml (apvts, splitPanel ? GraphLayout::PanelMode::split
                                                                    : GraphLayout::PanelMode::full))
        root.addChildElement (layout.release());

    if (! writePresetXml (root, target))
    {
        const auto parent = target.file.getParentDirectory();
        const auto yesNo = [] (bool yes) { return tr (yes ? "presetpanel_yes" : "presetpanel_no"); };
        showNotice (tr ("presetpanel_save_error_title"),
                    tr ("presetpanel_resave_graphs_write_failed") + "\n\n" + tr ("presetpanel_file_label") + ": " +
                        target.file.getFullPathName() + "\n" + tr ("presetpanel_dir_exists_label") + ": " +
                        yesNo (parent.getFullPathName().isNotEmpty() && parent.exists()) + "\n" +
                        tr ("presetpanel_dir_writable_label") + ": " + yesNo (parent.hasWriteAccess()));
        return;
    }
    refreshPresetList();
    showNotice (tr ("presetpanel_saved_title"),
                tr ("presetpanel_graphs_preset_label") + quoted (name) + tr ("presetpanel_saved_successfully"));
}

void PresetPanel::performParameterGroupSave (const juce::String& name, const juce::String& groupId,
                                             const juce::String& description)
{
    auto* state = sourceStateForGroup (groupId);
    if (state == nullptr)
    {
        showNotice (tr ("presetpanel_save_error_title"), tr ("presetpanel_crossfeed_unavailable"));
        return;
    }

    const auto code = groupId.toUpperCase();
    const auto target = chooseGroupPresetTarget (userFolderForGroup (groupId), name);
    GroupPresetContent content;
    buildGroupPreset (content, name, description, code, groupId, readNextPresetVersion (target.file),
                      readOrCreatePresetUuid (target.file, target.uuid), *state);
    if (content.count == 0)
    {
        showNotice (tr ("presetpanel_save_error_title"),
                    tr ("presetpanel_no_valid_parameters_for_group") + " " + groupId);
        return;
    }
    if (! writePresetXml (content.xml, target))
    {
        showNotice (tr ("presetpanel_save_error_title"), tr ("presetpanel_resave_write_failed") + " " + name);
        return;
    }

    // The other column's copy follows the written preset only; what becomes of it is not reported.
    if (isLimiterColumnGroup (groupId))
        writeParameterGroupPreset (name, code, pairedColumnGroup (code), apvts);

    refreshPresetList();
    showNotice (tr ("presetpanel_saved_title"),
                tr ("presetpanel_preset_label") + quoted (name) + tr ("presetpanel_saved_successfully") + "\n(" +
                    juce::String (content.count) + " " + tr ("presetpanel_parameters_suffix") + ")");
}

//==============================================================================
void PresetPanel::showResaveConfirmation (const PresetInfo& entry, const juce::String& question)
{
    if (! isLiveAndOpen())
        return;
    auto holder = std::make_shared<const CustomPresetResaveDialog*> (nullptr);
    auto release = makeSlotRelease (&PresetPanel::resaveDialog, holder);
    resaveDialog = showCustomPresetResaveDialog (
        dialogLayer, question,
        [safe = juce::WeakReference<PresetPanel> (this), entry, release]
        {
            if (safe != nullptr && safe->isLive())
                safe->performResave (entry);
            release();
        },
        release);
    *holder = resaveDialog.get();
}

void PresetPanel::performResave (const PresetInfo& entry)
{
    if (entry.isFactory)
    {
        showNotice (tr ("presetpanel_resave_not_allowed_title"), tr ("presetpanel_resave_factory_disallowed"));
        return;
    }
    const auto folder = entry.file.getParentDirectory();
    if (entry.file != juce::File() && ! folder.isDirectory())
        folder.createDirectory();

    if (entry.type == "COLOR")
        return;
    if (entry.type == "GRAPHS_FULL" || entry.type == "GRAPHS_SPLIT")
    {
        performGraphsSave (entry.name,
                           entry.description.isEmpty() ? juce::String ("User graph layout preset") : entry.description,
                           entry.type == "GRAPHS_SPLIT");
        return;
    }
    if (entry.type == "FULL_STATE")
    {
        const auto result = writeFullStatePreset (entry.name, entry.description, apvts);
        if (! result.success)
        {
            showNotice (tr ("presetpanel_resave_error_title"), tr ("presetpanel_resave_write_failed"));
            return;
        }
        const auto written = readPresetXml (result.file);
        const auto version = written != nullptr ? written->getStringAttribute ("version") : juce::String();
        refreshPresetList();
        showNotice (tr ("presetpanel_resaved_title"), "'" + entry.name + "' " +
                                                          tr ("presetpanel_resaved_local_suffix") + " (v" + version +
                                                          ")\n" + tr ("presetpanel_syncing_to_server"));
        return;
    }

    const auto group = resaveGroupId (entry.type);
    auto* state = sourceStateForGroup (group);
    if (state == nullptr)
    {
        showNotice (tr ("presetpanel_resave_error_title"), tr ("presetpanel_crossfeed_unavailable"));
        return;
    }
    if (getPresetGroup (group).parameterIds.empty())
    {
        showNotice (tr ("presetpanel_resave_error_title"), tr ("presetpanel_no_parameters_for_group") + " " + group);
        return;
    }

    GroupPresetContent content;
    buildGroupPreset (content, entry.name, entry.description, entry.type.toUpperCase(), group,
                      readNextPresetVersion (entry.file), readOrCreatePresetUuid (entry.file, entry.uuid), *state);
    if (content.count == 0 || ! writePresetXmlFile (content.xml, entry.file))
    {
        showNotice (tr ("presetpanel_resave_error_title"), tr ("presetpanel_resave_write_failed"));
        return;
    }
    if (isLimiterColumnGroup (group))
        writeParameterGroupPreset (entry.name, group, pairedColumnGroup (group), apvts);

    refreshPresetList();
    showNotice (tr ("presetpanel_resaved_title"), "'" + entry.name + "' " + tr ("presetpanel_resaved_local_suffix"));
}

//==============================================================================
void PresetPanel::requestDeletePreset (const PresetInfo& entry, int rowIndex)
{
    const auto refuse = [this, &entry] (const char* titleKey, const char* messageKey)
    { showNotice (tr (titleKey), tr (messageKey).replace ("{0}", entry.name)); };

    // Judged below the preset root, so folders named FACTORY or USER above it change nothing.
    const auto parts = partsBelowPresetRoot (entry.file);
    if (entry.isFactory || parts.contains ("FACTORY"))
        return refuse ("presetdialog_error_factory_title", "presetdialog_error_factory_message");
    if (entry.type == "MOOD_PRESET")
        return refuse ("presetdialog_error_mood_title", "presetdialog_error_mood_message");
    if (! parts.contains ("USER"))
        return refuse ("presetdialog_error_user_only_title", "presetdialog_error_user_only_message");
    if (! entry.file.existsAsFile())
        return refuse ("presetdialog_error_delete_title", "presetdialog_error_not_found_message");

    deleteButton->setSelectedSilently (false);
    juce::MessageManager::callAsync (
        [safe = juce::WeakReference<PresetPanel> (this), entry, rowIndex]
        {
            juce::ignoreUnused (rowIndex);
            if (safe == nullptr || ! safe->isLiveAndOpen())
                return;
            auto& panel = *safe;
            auto holder = std::make_shared<const CustomPresetDeleteDialog*> (nullptr);
            auto release = panel.makeSlotRelease (&PresetPanel::deleteDialog, holder);
            const auto shown = entry.name.isNotEmpty() ? entry.name : entry.file.getFileNameWithoutExtension();
            panel.deleteDialog = showCustomPresetDeleteDialog (
                panel.dialogLayer, shown,
                [safe, entry, release]
                {
                    if (safe != nullptr && safe->isLive())
                        safe->deletePresetFile (entry);
                    release();
                },
                release);
            *holder = panel.deleteDialog.get();
        });
}

void PresetPanel::deletePresetFile (const PresetInfo& entry)
{
    const auto remove = [this] (const juce::File& file)
    { return deleteFileStep ? deleteFileStep (file) : file.deleteFile(); };
    // The UUID is read first and recorded only once the file is gone.
    const auto removeAndRecord = [&remove] (const juce::File& file)
    {
        const auto xml = readPresetXml (file);
        const auto uuid = xml != nullptr ? xml->getStringAttribute ("preset_uuid") : juce::String();
        if (! remove (file) || file.exists())
            return false;
        if (uuid.isNotEmpty())
            appendPresetDeletion (uuid);
        return true;
    };

    if (! removeAndRecord (entry.file))
    {
        showNotice (tr ("presetdialog_error_delete_title"),
                    tr ("presetdialog_error_delete_failed_message").replace ("{0}", entry.name));
        return;
    }

    // The same preset in the other limiter column, found by its name inside that column's folder.
    if (isLimiterColumnGroup (entry.type))
    {
        const auto paired = pairedColumnGroup (entry.type.toUpperCase());
        const auto pairFile =
            findPresetFileByName (PresetGroupDirectories::getInstance().getUserDirectoryForGroup (paired), entry.name);
        if (pairFile.existsAsFile())
            removeAndRecord (pairFile);
    }

    allPresets.erase (std::remove_if (allPresets.begin(), allPresets.end(),
                                      [&entry] (const PresetInfo& p) { return p.file == entry.file; }),
                      allPresets.end());
    rebuildGroupRows();
    if (selectedGroup.isNotEmpty())
    {
        rebuildCategoryRows();
        rebuildPresetRows();
    }
    selectedPresetRow = -1;
    refreshPresetList();
}

//==============================================================================
void PresetPanel::showFactoryResetConfirmation()
{
    auto holder = std::make_shared<const CustomConfirmDialog*> (nullptr);
    auto release = makeSlotRelease (&PresetPanel::confirmDialog, holder);
    confirmDialog = showCustomConfirmDialog (
        dialogLayer, tr ("presetpanel_factory_reset_title"), tr ("presetpanel_factory_reset_message"),
        [safe = juce::WeakReference<PresetPanel> (this), release] (bool yes)
        {
            if (safe == nullptr)
                return;
            release();
            if (yes)
                safe->applyFactoryDefaults();
        },
        tr ("presetpanel_factory_reset_button"), tr ("common_cancel"));
    *holder = confirmDialog.get();
}

void PresetPanel::applyFactoryDefaults()
{
    if (factoryResetStep)
        factoryResetStep();
    else
        processor.resetToFactoryDefaults();

    auto& state = apvts.state;
    state.setProperty ("currentPresetName", juce::String(), nullptr);
    state.setProperty ("currentPresetCategory", juce::String(), nullptr);
    state.removeProperty ("currentPresetFilePath", nullptr);
    state.setProperty ("currentPresetDirty", false, nullptr);

    if (! keepOpenAfterLoad)
    {
        closePanel();
        if (onCloseRequested)
            onCloseRequested();
    }
}

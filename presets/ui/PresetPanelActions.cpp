// The preset browser's side of the preset actions: its dialog slots, the questions it posts and the
// table updates after a change. Every dialog hop is a posted call that finds the panel through a weak
// reference first.

#include "core/NEVOLimiterAudioProcessor.h"
#include "presets/ui/PresetPanel.h"

//==============================================================================
template <typename Dialog>
std::function<void()> PresetPanel::makeSlotRelease (std::unique_ptr<Dialog> PresetPanel::*slot,
                                                    std::shared_ptr<const Dialog*> holder)
{
    // The release closure empties the slot if it still holds the dialog this closure was made for.
    // The release has to exist before the dialog does, so the dialog's address is read through the
    // shared holder, which the caller fills in afterwards. If a second notice has replaced the
    // first, the first one's late release finds a different pointer and leaves the second alone.
    return [safe = juce::WeakReference<PresetPanel> (this), slot, holder]
    {
        if (safe != nullptr && (safe->*slot).get() == *holder)
            (safe->*slot).reset();
    };
}

void PresetPanel::showNotice (const juce::String& title, const juce::String& message)
{
    auto holder = std::make_shared<const CustomNoticeDialog*> (nullptr);
    // Assigning to the slot destroys a notice that is still open, so the panel holds one notice at
    // a time.
    noticeDialog =
        showCustomNoticeDialog (dialogLayer, title, message, makeSlotRelease (&PresetPanel::noticeDialog, holder));
    *holder = noticeDialog.get();
}

// Puts a yes or no question in the confirmDialog slot. The factory reset question uses the same
// slot, so opening one of them replaces the other.
void PresetPanel::askToOverwrite (const juce::String& title, const juce::String& message,
                                  const juce::String& confirmText, const juce::String& cancelText,
                                  std::function<void (bool)> answer)
{
    auto holder = std::make_shared<const CustomConfirmDialog*> (nullptr);
    auto release = makeSlotRelease (&PresetPanel::confirmDialog, holder);
    confirmDialog = showCustomConfirmDialog (
        dialogLayer, title, message,
        [safe = juce::WeakReference<PresetPanel> (this), release, answer] (bool yes)
        {
            // With the panel gone the answer callback is not called, so an asker must not count on
            // hearing back.
            if (safe == nullptr)
                return;
            release();
            answer (yes);
        },
        confirmText, cancelText);
    *holder = confirmDialog.get();
}

void PresetPanel::showLoadWarning (const juce::String& title, const juce::String& message)
{
    // When showWarning is set it takes the message and no alert window opens. The JUCE box returns
    // at once, so the caller goes on before the user has read it.
    if (showWarning)
    {
        showWarning (title, message);
        return;
    }
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message,
                                            tr ("customnotificationdialog_ok"));
}

juce::String PresetPanel::readValidPresetUuid (const juce::File& file)
{
    return PresetActions::readValidPresetUuid (file);
}

//==============================================================================
void PresetPanel::showSavePresetDialog()
{
    saveButton->setSelectedSilently (false);
    // The dialog is built on a later pass of the message loop. The panel may be deleted or closed
    // by then, so the check sits inside the posted call and not before it.
    juce::MessageManager::callAsync (
        [safe = juce::WeakReference<PresetPanel> (this)]
        {
            if (safe == nullptr || ! safe->isLiveAndOpen())
                return;
            auto& panel = *safe;
            auto holder = std::make_shared<const CustomPresetSaveDialog*> (nullptr);
            auto release = panel.makeSlotRelease (&PresetPanel::saveDialog, holder);
            panel.saveDialog = showCustomPresetSaveDialog (
                panel.dialogLayer, tr ("presetdialog_save_title"), tr ("presetdialog_default_preset_name"),
                panel.saveDialogTypeCode(), {},
                [safe, release] (const juce::String& name, const juce::String& code, const juce::String& description,
                                 bool useColumn1)
                {
                    // Saving needs a live panel but not an open one, so a name confirmed after the
                    // panel was closed is still saved. The release comes last because the three
                    // strings are references and may belong to the dialog it destroys. It also
                    // runs when the save is skipped.
                    if (safe != nullptr && safe->isLive())
                        safe->performSavePreset (name, code, description, useColumn1);
                    release();
                },
                release);
            *holder = panel.saveDialog.get();
        });
}

juce::String PresetPanel::saveDialogTypeCode() const
{
    // The type on show, so a save from the crossfeed page starts as a crossfeed preset.
    return PresetActions::isOfferedGroup (selectedCategory) ? selectedCategory : juce::String ("CROSSFEED");
}

void PresetPanel::performSavePreset (const juce::String& name, const juce::String& typeCode,
                                     const juce::String& description, bool useColumn1)
{
    actions.save (name, typeCode, description, useColumn1);
}

void PresetPanel::saveFullStatePreset (const juce::String& name, const juce::String& description)
{
    actions.saveFullState (name, description);
}

void PresetPanel::saveGraphsPreset (const juce::String& name, const juce::String& description,
                                    const juce::String& groupId)
{
    actions.saveGraphs (name, description, groupId);
}

void PresetPanel::saveParameterGroupPreset (const juce::String& name, const juce::String& groupId,
                                            const juce::String& description)
{
    actions.saveParameterGroup (name, groupId, description);
}

// The perform calls go to the write functions of actions, while the save calls above go to its
// save functions. Keep the two routes apart when changing one of them.
void PresetPanel::performFullStateSave (const juce::String& name, const juce::String& description)
{
    actions.writeFullState (name, description);
}

void PresetPanel::performGraphsSave (const juce::String& name, const juce::String& description, bool splitPanel)
{
    actions.writeGraphs (name, description, splitPanel);
}

void PresetPanel::performParameterGroupSave (const juce::String& name, const juce::String& groupId,
                                             const juce::String& description)
{
    actions.writeParameterGroup (name, groupId, description);
}

//==============================================================================
void PresetPanel::showResaveConfirmation (const PresetInfo& entry, const juce::String& question)
{
    // Unlike the save and delete dialogs, this one opens within the caller's own call, so the
    // check stands at the top.
    if (! isLiveAndOpen())
        return;
    auto holder = std::make_shared<const CustomPresetResaveDialog*> (nullptr);
    auto release = makeSlotRelease (&PresetPanel::resaveDialog, holder);
    // The entry is captured by value, because a list reload while the question is open replaces
    // the library's entries.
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

void PresetPanel::performResave (const PresetInfo& entry) { actions.resave (entry); }

//==============================================================================
void PresetPanel::requestDeletePreset (const PresetInfo& entry, int rowIndex)
{
    // deleteRefusal returns two translation keys, and an empty title key means the preset may be
    // deleted. Otherwise the notice gives the reason, with {0} in the message replaced by the
    // preset's name, and the delete dialog is not opened.
    if (const auto [titleKey, messageKey] = PresetActions::deleteRefusal (entry); titleKey.isNotEmpty())
    {
        auto& locale = LocaleManager::getInstance();
        showNotice (locale.translate (titleKey), locale.translate (messageKey).replace ("{0}", entry.name));
        return;
    }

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
            // A preset without a name is shown by its file name, so a file called Warm.ext appears
            // as Warm.
            const auto shown = entry.name.isNotEmpty() ? entry.name : entry.file.getFileNameWithoutExtension();
            // The release is passed on its own as well as inside the confirm callback, so a path
            // that deletes nothing can still empty the slot.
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
    // If the deletion reports failure, the library and the tables stay as they were and the row
    // remains on show.
    if (! actions.deletePreset (entry))
        return;

    // The entry leaves the library before the rebuilds, which make their rows from it. No folder
    // scan is needed.
    library.removeEntry (entry.file);
    rebuildGroupRows();
    if (selectedGroup.isNotEmpty())
    {
        rebuildCategoryRows();
        rebuildPresetRows();
    }
    // Removing a row shifts the ones below it: after row 3 goes, the old row 4 answers to 3. The
    // remembered index is therefore dropped, with -1 for no row.
    selectedPresetRow = -1;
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
    // When factoryResetStep is set it runs in place of the processor's own reset. The steps below
    // follow in both cases.
    if (factoryResetStep)
        factoryResetStep();
    else
        processor.resetToFactoryDefaults();

    // These properties are written after the reset, so whatever it left in them is replaced. The
    // null undo manager keeps the changes out of the undo history. The file path is removed, not
    // blanked.
    auto& state = apvts.state;
    state.setProperty ("currentPresetName", juce::String(), nullptr);
    state.setProperty ("currentPresetCategory", juce::String(), nullptr);
    state.removeProperty ("currentPresetFilePath", nullptr);
    state.setProperty ("currentPresetDirty", false, nullptr);

    // The keepOpenAfterLoad setting covers a reset too. The panel closes itself first, so
    // onCloseRequested runs after closePanel has finished.
    if (! keepOpenAfterLoad)
    {
        closePanel();
        if (onCloseRequested)
            onCloseRequested();
    }
}

// The preset browser's loading: double click, LOAD and the hand-over to the preset file service.

#include "core/NEVOLimiterAudioProcessor.h"
#include "presets/PresetFileService.h"
#include "presets/ui/PresetPanel.h"

namespace
{
bool hasLoadableFile (const PresetPanel::PresetInfo& entry)
{
    return entry.file != juce::File() && entry.file.existsAsFile();
}
} // namespace

PresetFileResult PresetPanel::loadParameterGroupPreset (const PresetInfo& entry)
{
    return readParameterGroupPreset (entry.file, entry.type, apvts, &processor.getCrossfeedParameters());
}

void PresetPanel::showLoadError (const juce::String& messageKey, const juce::String& name)
{
    auto& locale = LocaleManager::getInstance();
    const auto title = locale.translate ("presetpanel_load_error_title");
    const auto message = locale.translate (messageKey).replace ("{name}", name);
    if (showWarning)
    {
        showWarning (title, message);
        return;
    }
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message,
                                            locale.translate ("customnotificationdialog_ok"));
}

bool PresetPanel::applyEntry (const PresetInfo& entry)
{
    // The service's verdict decides: a file it cannot read or apply (graph and colour entries, whose
    // groups hold no parameters, among them) is reported and leaves the current-preset keys alone.
    const auto result = loadParameterGroupPreset (entry);
    if (! result.success)
    {
        showLoadError ("presetpanel_load_error_failed", entry.name);
        return false;
    }

    writeStateProperty ("currentPresetCategory", entry.type.toUpperCase());
    writeStateProperty ("currentPresetName", entry.name);
    writeStateProperty ("currentPresetDirty", false);
    return true;
}

bool PresetPanel::loadPreset (const PresetInfo& entry)
{
    if (! hasLoadableFile (entry))
    {
        showLoadError ("presetpanel_load_error_file_not_found", entry.name);
        return false;
    }
    return applyEntry (entry);
}

void PresetPanel::handleRowDoubleClicked (int row, const Rows& rows)
{
    if (&rows != &presetRows)
    {
        handleRowClicked (row, rows);
        return;
    }
    if (! juce::isPositiveAndBelow (row, (int) presetRows.size()))
        return;

    const auto entry = presetRows[(size_t) row];
    if (entry.kind == 3)
    {
        selectedPresetRow = row;
        showFactoryResetConfirmation();
        return;
    }
    if (entry.kind != 2)
        return;

    selectedPresetRow = row;
    if (entry.preset.type.isNotEmpty())
        writeStateProperty ("selectedPresetCategory", entry.preset.type.toUpperCase());

    // A file removed since the list was read: nothing more, the panel stays open.
    if (! hasLoadableFile (entry.preset))
        return;

    if (applyEntry (entry.preset) && ! keepOpenAfterLoad)
        presetLoadCompleted();
}

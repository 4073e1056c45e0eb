// The preset browser's loading: double click, LOAD and the hand-over to the preset file service.

#include "core/NEVOLimiterAudioProcessor.h"
#include "presets/PresetFileService.h"
#include "presets/ui/PresetPanel.h"
#include "ui/foundation/ThemeColours.h"

#include <optional>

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
    showLoadWarning (locale.translate ("presetpanel_load_error_title"),
                     locale.translate (messageKey).replace ("{name}", name));
}

namespace
{
/** The list text colour of the panel and of its tables: the flash colour, or their own look's again. */
void setListTextColour (juce::Component& panel, std::optional<juce::Colour> colour)
{
    const auto apply = [&colour] (juce::Component& c)
    {
        if (colour.has_value())
            c.setColour (juce::ListBox::textColourId, *colour);
        else
            c.removeColour (juce::ListBox::textColourId);
    };
    apply (panel);
    for (auto* child : panel.getChildren())
        if (auto* table = dynamic_cast<juce::TableListBox*> (child))
            apply (*table);
}
} // namespace

bool PresetPanel::loadFullStatePreset (const PresetInfo& entry)
{
    processor.requestLimiterSettling();
    setListTextColour (*this, ThemeColours::presetLoadFlash);
    setColour (juce::ListBox::backgroundColourId, getLookAndFeel().findColour (juce::ListBox::backgroundColourId));

    const auto result = actions.load (entry);
    if (! result.success)
        showLoadError ("presetpanel_load_error_failed", entry.name);

    // Owned by the panel, so a panel closed within the delay leaves nothing behind.
    flashRestore.action = [this]
    {
        setListTextColour (*this, std::nullopt);
        toFront (true);
        repaint();
    };
    flashRestore.startTimer (50);
    return result.success;
}

bool PresetPanel::applyEntry (const PresetInfo& entry)
{
    // The reader's verdict decides: a file it cannot read or apply is reported and leaves the
    // current-preset keys alone.
    if (entry.type.toUpperCase() == "FULL_STATE")
    {
        if (! loadFullStatePreset (entry))
            return false;
    }
    else if (! actions.load (entry).success)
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

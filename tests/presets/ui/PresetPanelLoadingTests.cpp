/*
 * Drives the real preset panel over files written to disk and checks what a load changes:
 * parameters, the preset keys on the main state tree, warnings, and whether the panel stays open.
 * LoadingFixture writes its library and hooks the two callbacks before opening the panel, so a
 * test starts from a filled list and zero counters. Rows are then clicked, double-clicked or
 * loaded through the buttons, and the outcome is read from the processor and the panel's own
 * fields. Button clicks arrive through the message loop and need pumping before any check, while
 * the row handlers are called directly and checked at once.
 */
#include "PresetPanelTestSupport.h"
#include "ui/foundation/ThemeColours.h"

using namespace presetuitest;

namespace
{
// Returns the cut-off in hertz: getValue gives the normalised 0 to 1 position and convertFrom0to1
// maps it through the parameter's range. The pointer is not checked, so the crossfeed tree must
// hold cf_cutoff.
float cutoff (NEVOLimiterAudioProcessor& processor)
{
    auto* parameter = processor.getCrossfeedParameters().getParameter ("cf_cutoff");
    return parameter->convertFrom0to1 (parameter->getValue());
}

/** A library with one crossfeed preset (cut-off 1234 Hz) and one full-panel graph layout. */
struct LoadingFixture : PanelFixture
{
    // The files have to exist before open(), because the tests look rows up straight after
    // construction without refreshing the list. The callbacks are also set first, so the counters
    // cover everything from opening onward.
    LoadingFixture()
    {
        writePreset (crossfeedFolder (false).getChildFile ("Wide [id=" + juce::String (uuidA) + "].xml"),
                     { { "name", "Wide" },
                       { "category", "CROSSFEED" },
                       { "parameterGroupId", "CROSSFEED" },
                       { "preset_uuid", uuidA },
                       { "cf_cutoff", "1234" } });
        writePreset (getGraphsFactoryPresetDirectory ("FULL").getChildFile ("Layout.xml"), { { "name", "Layout" } });
        panel->onCloseRequested = [this] { ++closeRequests; };
        panel->onPresetLoaded = [this] { ++loads; };
        open();
    }

    // Tests for presence, not content: a key holding an empty string or false still counts as
    // written. A refused load must therefore leave the keys absent, not merely blank.
    bool noPresetKeys() const
    {
        for (const auto* key : { "currentPresetName", "currentPresetCategory", "currentPresetDirty" })
            if (processor->getMainParameters().state.hasProperty (key))
                return false;
        return true;
    }

    // Counts instead of flags, so a callback that fires twice for one load fails the test as well.
    int closeRequests = 0, loads = 0;
};
} // namespace

TEST (PresetPanelLoading, ADoubleClickLoadsTheCrossfeedPresetAndClosesThePanel)
{
    LoadingFixture f;
    ASSERT_TRUE (f.noPresetKeys());
    const auto row = f.presetRowIndex ("Wide");
    // Row 0 is the factory-reset row, so the only crossfeed preset lands on row 1.
    ASSERT_EQ (row, 1);

    f.panel->handleRowDoubleClicked (row, f.panel->presetRows);
    // The value has been through the normalised float form and back, so 1234 is compared within
    // half a hertz instead of exactly.
    EXPECT_NEAR (cutoff (*f.processor), 1234.0f, 0.5f);
    EXPECT_EQ (f.property ("currentPresetCategory").toString(), "CROSSFEED");
    EXPECT_EQ (f.property ("currentPresetName").toString(), "Wide");
    EXPECT_FALSE ((bool) f.property ("currentPresetDirty"));
    EXPECT_EQ (f.property ("selectedPresetCategory").toString(), "CROSSFEED");
    EXPECT_EQ (f.panel->selectedPresetRow, row);
    EXPECT_FALSE (f.panel->isOpen);
    EXPECT_EQ (f.closeRequests, 1);
    EXPECT_EQ (f.loads, 1);
    EXPECT_TRUE (f.warnings.empty());
}

TEST (PresetPanelLoading, WithOpenToggledOnTheLoadLeavesThePanelOpen)
{
    LoadingFixture f;
    f.panel->getOpenButton().triggerClick();
    // triggerClick only posts the click, and the toggle has not changed until the message loop has
    // run.
    testsupport::pumpMessages (5);
    ASSERT_TRUE (f.panel->keepOpenAfterLoad);

    f.panel->handleRowClicked (f.presetRowIndex ("Wide"), f.panel->presetRows);
    f.panel->getLoadButton().triggerClick();
    testsupport::pumpMessages (5);
    EXPECT_EQ (f.property ("currentPresetName").toString(), "Wide");
    EXPECT_TRUE (f.panel->isOpen);
    EXPECT_EQ (f.closeRequests, 0);
}

// Selecting and loading are separate steps: a click records the category of the row, while the
// current-preset keys and the parameters wait for a load.
TEST (PresetPanelLoading, ASingleClickWritesOnlyTheSelectedCategory)
{
    LoadingFixture f;
    f.panel->handleRowClicked (f.presetRowIndex ("Wide"), f.panel->presetRows);
    EXPECT_EQ (f.property ("selectedPresetCategory").toString(), "CROSSFEED");
    EXPECT_TRUE (f.noPresetKeys());
    // 700 Hz is the cut-off with nothing loaded, far enough from the preset's 1234 to show that no
    // value was applied.
    EXPECT_NEAR (cutoff (*f.processor), 700.0f, 0.5f);

    // The factory-reset row is only selected; outside the rows nothing happens.
    f.panel->handleRowClicked (0, f.panel->presetRows);
    EXPECT_EQ (f.panel->selectedPresetRow, 0);
    f.panel->handleRowClicked (42, f.panel->presetRows);
    // Index 42 lies beyond the list, and the earlier selection of row 0 has to survive it instead
    // of being cleared.
    EXPECT_EQ (f.panel->selectedPresetRow, 0);
}

TEST (PresetPanelLoading, LoadOfARemovedFileReportsItAndWritesNoKey)
{
    LoadingFixture f;
    const auto row = f.presetRowIndex ("Wide");
    f.panel->handleRowClicked (row, f.panel->presetRows);
    // The file goes behind the panel's back with no refresh, so the row is still listed and
    // selectable but points at nothing.
    f.panel->presetRows[(size_t) row].preset.file.deleteFile();

    f.panel->getLoadButton().triggerClick();
    testsupport::pumpMessages (5);
    EXPECT_EQ (f.warnings, (std::vector<juce::String> { "Preset Load Error | Preset file not found: Wide" }));
    EXPECT_TRUE (f.noPresetKeys());
    EXPECT_TRUE (f.panel->isOpen);

    // A double click on it: silence, the panel stays open.
    f.panel->handleRowDoubleClicked (row, f.panel->presetRows);
    // The count is still the one from the LOAD attempt, which shows that the double click added no
    // second warning.
    EXPECT_EQ (f.warnings.size(), 1u);
    EXPECT_TRUE (f.panel->isOpen);
    EXPECT_TRUE (f.noPresetKeys());

    // LOAD with nothing selected does nothing.
    f.panel->selectedPresetRow = -1;
    f.panel->getLoadButton().triggerClick();
    testsupport::pumpMessages (5);
    EXPECT_EQ (f.warnings.size(), 1u);
}

TEST (PresetPanelLoading, AFileTheServiceRejectsIsReportedAndKeepsThePanelOpen)
{
    LoadingFixture f;
    // A graph layout: its group holds no parameters, so the service cannot apply it.
    f.panel->selectCategory ("GRAPHS");
    // Rows are looked up only after pumping, so that the list for the newly selected category is
    // in place.
    testsupport::pumpMessages (10);
    const auto graph = f.presetRowIndex ("Layout");
    ASSERT_GE (graph, 0);
    f.panel->handleRowDoubleClicked (graph, f.panel->presetRows);
    EXPECT_EQ (f.warnings, (std::vector<juce::String> { "Preset Load Error | Failed to load preset: Layout" }));
    // The category is that of the row, GRAPHS_FULL, not the GRAPHS passed to selectCategory. It is
    // written even though the load fails, because selection comes before loading.
    EXPECT_EQ (f.property ("selectedPresetCategory").toString(), "GRAPHS_FULL");
    EXPECT_TRUE (f.noPresetKeys());
    EXPECT_TRUE (f.panel->isOpen);
    EXPECT_EQ (f.closeRequests, 0);

    // A crossfeed file that does not parse, through LOAD.
    f.panel->selectCategory ("CROSSFEED");
    testsupport::pumpMessages (10);
    const auto row = f.presetRowIndex ("Wide");
    // The tag is never closed, so parsing fails. The row was found before the file was overwritten
    // and the list is not refreshed, so the entry still reads "Wide" and the warning can name it.
    f.panel->presetRows[(size_t) row].preset.file.replaceWithText ("<PRESET name=\"Wide\"");
    f.panel->handleRowClicked (row, f.panel->presetRows);
    f.panel->getLoadButton().triggerClick();
    testsupport::pumpMessages (5);
    EXPECT_EQ (f.warnings.size(), 2u);
    EXPECT_EQ (f.warnings.back(), "Preset Load Error | Failed to load preset: Wide");
    EXPECT_TRUE (f.noPresetKeys());
    EXPECT_TRUE (f.panel->isOpen);
    // Covers both failures above: neither the double click nor LOAD may announce a loaded preset.
    EXPECT_EQ (f.loads, 0);
}

// A colour theme holds nothing this program applies: a COLOR row is reported as not loaded and the panel stays
// open, even for a file whose header names the crossfeed group and carries a cut-off.
TEST (PresetPanelLoading, AColourRowIsReportedUnloadedAndChangesNothing)
{
    LoadingFixture f;
    writePreset (getColorUserPresetDirectory().getChildFile ("Dusk [id=" + juce::String (uuidB) + "].xml"),
                 { { "name", "Dusk" },
                   { "category", "COLOR" },
                   { "parameterGroupId", "CROSSFEED" },
                   { "preset_uuid", uuidB },
                   { "cf_cutoff", "1234" } });
    writePreset (getColorFactoryPresetDirectory().getChildFile ("Dawn.xml"), { { "name", "Dawn" } });
    f.panel->selectCategory ("COLOR");
    testsupport::pumpMessages (10);

    // Each of the two files is tried by both routes, double click and LOAD, since the missing-file
    // case shows that the routes can differ in what they report.
    const struct
    {
        const char* name;
        bool byLoadPill;
    } cases[] = { { "Dusk", false }, { "Dusk", true }, { "Dawn", false }, { "Dawn", true } };
    for (const auto& c : cases)
    {
        const auto row = f.presetRowIndex (c.name);
        ASSERT_GE (row, 0) << c.name;
        // Cleared on each pass so the comparison below demands exactly one warning for this case,
        // not a growing list.
        f.warnings.clear();
        if (c.byLoadPill)
        {
            f.panel->handleRowClicked (row, f.panel->presetRows);
            f.panel->getLoadButton().triggerClick();
            testsupport::pumpMessages (5);
        }
        else
        {
            f.panel->handleRowDoubleClicked (row, f.panel->presetRows);
        }
        EXPECT_EQ (f.warnings, (std::vector<juce::String> { "Preset Load Error | Failed to load preset: " +
                                                            juce::String (c.name) }))
            << c.name << " " << c.byLoadPill;
        EXPECT_EQ (f.property ("selectedPresetCategory").toString(), "COLOR") << c.name;
        EXPECT_TRUE (f.noPresetKeys()) << c.name;
        // Dusk carries cf_cutoff 1234 and names the crossfeed group, so a load that trusted the
        // header over the row's type would move this away from 700.
        EXPECT_NEAR (cutoff (*f.processor), 700.0f, 0.5f) << c.name;
        EXPECT_TRUE (f.panel->isOpen) << c.name;
    }
    EXPECT_EQ (f.closeRequests, 0);
    EXPECT_EQ (f.loads, 0);
}

TEST (PresetPanelLoading, CloseAndTheTitleCloseButtonCloseAndAskTheOwner)
{
    LoadingFixture f;
    f.panel->getCloseButton().triggerClick();
    testsupport::pumpMessages (5);
    EXPECT_FALSE (f.panel->isOpen);
    EXPECT_TRUE (f.panel->isVisible()) << "the drawer hides an embedded panel";
    // Closing by button notifies the owner once, just as a load does, but leaves the load counter
    // at zero.
    EXPECT_EQ (f.closeRequests, 1);
    EXPECT_EQ (f.loads, 0);
}

TEST (PresetPanelLoading, AFullStateLoadsWithAFlashOfTheListAndAForeignOneIsRefused)
{
    LoadingFixture f;
    auto* input = f.processor->getMainParameters().getParameter ("input");
    ASSERT_NE (input, nullptr);
    input->setValueNotifyingHost (0.25f);
    // Read back instead of assuming 0.25, because the parameter may snap to a step. The later
    // comparison is then against what the save really stored.
    const auto saved = input->getValue();
    f.panel->performFullStateSave ("Whole", {});
    // Drops any notice left by the save, so it cannot interfere with the steps that follow.
    f.panel->noticeDialog.reset();
    f.panel->getOpenButton().triggerClick(); // stays open, so the flash can be seen ending
    input->setValueNotifyingHost (0.75f);

    f.panel->selectCategory ("LIMITER");
    testsupport::pumpMessages (10);
    const auto row = f.presetRowIndex ("Whole");
    ASSERT_GE (row, 0);
    f.panel->handleRowDoubleClicked (row, f.panel->presetRows);
    // The input was moved to 0.75 after saving, so matching the saved value proves that the load
    // restored it.
    EXPECT_FLOAT_EQ (input->getValue(), saved);
    EXPECT_EQ (f.property ("currentPresetCategory").toString(), "FULL_STATE");
    EXPECT_EQ (f.property ("currentPresetName").toString(), "Whole");
    EXPECT_TRUE (f.warnings.empty());
    // The flash is a colour override on the panel itself. Its end is detected below by the
    // override being gone, not by comparing with a normal colour.
    EXPECT_EQ (f.panel->findColour (juce::ListBox::textColourId), ThemeColours::presetLoadFlash);
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return ! f.panel->isColourSpecified (juce::ListBox::textColourId); }))
        << "the list colours come back";

    // A crossfeed preset dropped into the full-state folder: refused, nothing changes.
    f.processor->getMainParameters().state.removeProperty ("currentPresetName", nullptr);
    const auto foreign = PresetLibrary::userFolderOfType ("FULL_STATE").getChildFile ("Foreign.xml");
    writePreset (foreign, { { "name", "Foreign" }, { "parameterGroupId", "CROSSFEED" }, { "preset_uuid", uuidB } });
    f.panel->refreshPresetList();
    testsupport::pumpMessages (10);
    const auto foreignRow = f.presetRowIndex ("Foreign");
    ASSERT_GE (foreignRow, 0);
    input->setValueNotifyingHost (0.75f);
    // Taken after setting the input again, so that a refused load that touched the parameters
    // would show up as a difference from this reading.
    const auto before = input->getValue();
    f.panel->handleRowClicked (foreignRow, f.panel->presetRows);
    f.panel->getLoadButton().triggerClick();
    testsupport::pumpMessages (5);
    EXPECT_EQ (f.warnings, (std::vector<juce::String> { "Preset Load Error | Failed to load preset: Foreign" }));
    EXPECT_FLOAT_EQ (input->getValue(), before);
    EXPECT_FALSE (f.processor->getMainParameters().state.hasProperty ("currentPresetName"));
}

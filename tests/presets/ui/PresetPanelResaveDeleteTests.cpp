/*
 * Exercises the panel's resave, delete and factory-reset actions against real preset files,
 * checking the file contents, the notices shown and the deletion record. ActionFixture builds a
 * small crossfeed library and opens the panel; tests then either click through the confirmation
 * dialogs or hand an entry straight to performResave or deletePresetFile. The deletion record and
 * the two limiter column folders are shared on disk between tests, so the fixture clears them on
 * the way in and on the way out. Steps such as the file deletion and the reset are replaceable
 * functions on the panel, which lets a test force a failure or count calls.
 */
#include "PresetPanelTestSupport.h"
#include "presets/PresetDeletionRecord.h"

using namespace presetuitest;

namespace
{
juce::File limiterUserFolder (const char* group)
{
    return PresetGroupDirectories::getInstance().getUserDirectoryForGroup (group);
}

/** A user entry of the type for the file. */
PresetPanel::PresetInfo userEntry (const juce::String& name, const juce::File& file, const juce::String& type,
                                   const juce::String& uuid = {})
{
    // Builds an entry by hand, so a test can act on a file that the panel has never listed. The
    // uuid defaults to empty, which leaves the panel to cope with an entry that has none.
    PresetPanel::PresetInfo entry;
    entry.name = name;
    entry.file = file;
    entry.uuid = uuid;
    entry.isFactory = false;
    entry.type = type;
    return entry;
}

// A plain text search, independent of the record's layout. A record file that does not exist reads
// as an empty string, so the answer is then false.
bool recordHolds (const juce::String& uuid) { return getPresetDeletionRecordFile().loadFileAsString().contains (uuid); }

/** A library of one factory and one user crossfeed preset, one user colour preset and one user split
    graph layout; an empty deletion record. */
struct ActionFixture : PanelFixture
{
    ActionFixture()
    {
        // A record or column preset left by an interrupted run would upset the checks for absence,
        // so these go before anything is written.
        getPresetDeletionRecordFile().deleteFile();
        for (const auto* group : { "NEVO_PASS1_L1", "NEVO_PASS1_L2" })
            limiterUserFolder (group).deleteRecursively();
        factoryFile = writePreset (crossfeedFolder (true).getChildFile ("Room.xml"),
                                   { { "name", "Room" }, { "category", "CROSSFEED" }, { "preset_uuid", uuidB } });
        // The version of 7 gives the resave test a number to count on from, and the cut-off of
        // 1234 differs from the value that test sets on the live parameter.
        userFile = writePreset (crossfeedFolder (false).getChildFile ("Wide [id=" + juce::String (uuidA) + "].xml"),
                                { { "name", "Wide" },
                                  { "category", "CROSSFEED" },
                                  { "parameterGroupId", "CROSSFEED" },
                                  { "version", "7" },
                                  { "preset_uuid", uuidA },
                                  { "cf_cutoff", "1234" } });
        open();
    }

    // Repeats the cleanup because tests write into these places after construction, and the next
    // test has to find no record and no column presets.
    ~ActionFixture()
    {
        getPresetDeletionRecordFile().deleteFile();
        for (const auto* group : { "NEVO_PASS1_L1", "NEVO_PASS1_L2" })
            limiterUserFolder (group).deleteRecursively();
    }

    // Returns a copy, so tests can alter its fields without touching the panel's list. A missing
    // name is recorded with ADD_FAILURE because the fatal ASSERT macros need a void function; the
    // caller then carries on with a default entry.
    PresetPanel::PresetInfo entryFor (const juce::String& name) const
    {
        for (const auto& entry : panel->allPresets)
            if (entry.name == name)
                return entry;
        ADD_FAILURE() << "no entry " << name;
        return {};
    }

    juce::String noticeTitle() const { return panel->noticeDialog ? panel->noticeDialog->getTitleText() : "<none>"; }
    juce::String noticeMessage() const
    {
        return panel->noticeDialog ? panel->noticeDialog->getMessageText() : "<none>";
    }

    void select (const juce::String& name)
    {
        // ASSERT_GE leaves only this helper, not the calling test, so after a failure here the
        // test continues with the old selection.
        const auto row = presetRowIndex (name);
        ASSERT_GE (row, 0) << name;
        panel->handleRowClicked (row, panel->presetRows);
    }

    void click (juce::Button& button)
    {
        // The click is posted, not run at once. Pumping here lets the dialog it opens or closes
        // settle before the caller looks at the panel's dialog pointers.
        button.triggerClick();
        testsupport::pumpMessages (10);
    }

    juce::File factoryFile, userFile;
};
} // namespace

//==============================================================================
TEST (PresetPanelResave, AFactoryEntryAsksThenRefuses)
{
    ActionFixture f;
    const auto before = f.factoryFile.loadFileAsString();
    f.select ("Room");
    // The refusal comes only after confirmation: a factory entry gets the same question as any
    // other, and its file is compared with the earlier text to show that nothing was written.
    f.click (f.panel->getResaveButton());
    ASSERT_NE (f.panel->resaveDialog, nullptr);
    EXPECT_EQ (f.panel->resaveDialog->getMessageText(),
               "Resave [CROSSFEED] + [Room]?\n" +
                   LocaleManager::getInstance().translate ("presetpanel_resave_confirm_overwrite"));
    // Confirming destroys the dialog during the pump, which is why the pointer is expected to be
    // null straight afterwards.
    f.click (f.panel->resaveDialog->getConfirmButton());
    EXPECT_EQ (f.panel->resaveDialog, nullptr);
    EXPECT_EQ (f.noticeTitle(), "Resave Not Allowed");
    EXPECT_EQ (f.noticeMessage(), "Factory presets cannot be resaved.");
    EXPECT_EQ (f.factoryFile.loadFileAsString(), before);
}

TEST (PresetPanelResave, ACrossfeedEntryIsRewrittenInPlace)
{
    ActionFixture f;
    auto* cutoff = f.processor->getCrossfeedParameters().getParameter ("cf_cutoff");
    // 900 Hz differs from the 1234 in the file, so finding 900 after the resave proves that the
    // value came from the live parameter and was not carried over.
    cutoff->setValueNotifyingHost (cutoff->convertTo0to1 (900.0f));
    f.select ("Wide");
    f.click (f.panel->getResaveButton());
    ASSERT_NE (f.panel->resaveDialog, nullptr);
    f.click (f.panel->resaveDialog->getConfirmButton());

    EXPECT_EQ (f.noticeTitle(), "Preset Resaved");
    EXPECT_EQ (f.noticeMessage(), "'Wide' saved locally");
    ASSERT_TRUE (f.userFile.existsAsFile());
    // Still a single file: the resave overwrote the existing one and did not add another beside it
    // under a new name.
    EXPECT_EQ (findPresetFilesIn (crossfeedFolder (false)).size(), 1);
    const auto xml = readPresetXml (f.userFile);
    EXPECT_EQ (xml->getTagName(), "PARAMETERS");
    // The version is counted up from the one in the file, 7 to 8, while the uuid below stays the
    // same so the preset keeps its identity.
    EXPECT_EQ (xml->getIntAttribute ("version"), 8);
    EXPECT_EQ (xml->getStringAttribute ("description"), "User CROSSFEED preset");
    EXPECT_EQ (xml->getStringAttribute ("lookupId"), "CROSSFEED");
    EXPECT_EQ (xml->getStringAttribute ("parameterGroupId"), "CROSSFEED");
    EXPECT_EQ (xml->getStringAttribute ("preset_uuid"), uuidA);
    EXPECT_NEAR (xml->getDoubleAttribute ("cf_cutoff"), 900.0, 0.5);
}

TEST (PresetPanelResave, AMalformedUuidTakesTheFilesOrANewOne)
{
    ActionFixture f;
    auto entry = f.entryFor ("Wide");
    // The uuid is chosen in order: the entry's if well formed, else the one in the file, else a
    // fresh one. Here the entry's is malformed and the file still holds uuidA, so uuidA is kept.
    entry.uuid = "not-a-uuid";
    f.panel->performResave (entry);
    EXPECT_EQ (readPresetXml (f.userFile)->getStringAttribute ("preset_uuid"), uuidA);

    // Now both sources are malformed, which leaves only a new uuid. This header also has no
    // version attribute, so counting starts from zero and the resave writes 1.
    writePreset (f.userFile, { { "name", "Wide" }, { "preset_uuid", "broken" } });
    f.panel->performResave (entry);
    const auto made = readPresetXml (f.userFile)->getStringAttribute ("preset_uuid");
    EXPECT_TRUE (isValidUuidText (made));
    EXPECT_NE (made, uuidA);
    EXPECT_EQ (readPresetXml (f.userFile)->getIntAttribute ("version"), 1);
}

TEST (PresetPanelResave, AColourEntryDoesNothing)
{
    ActionFixture f;
    const auto file = writePreset (getColorUserPresetDirectory().getChildFile ("Dusk.xml"),
                                   { { "name", "Dusk" }, { "category", "COLOR" } });
    const auto entry = userEntry ("Dusk", file, "COLOR");
    const auto before = file.loadFileAsString();
    // A colour entry is skipped silently: no notice of success or refusal appears, and the file
    // keeps its text byte for byte.
    f.panel->performResave (entry);
    testsupport::pumpMessages (5);
    EXPECT_EQ (f.panel->noticeDialog, nullptr);
    EXPECT_EQ (file.loadFileAsString(), before);
}

TEST (PresetPanelResave, AGraphsEntryGoesThroughTheSavePath)
{
    ActionFixture f;
    const auto file = writePreset (getGraphsUserPresetDirectory ("SPLIT").getChildFile ("Split.xml"),
                                   { { "name", "Split" }, { "preset_uuid", uuidB }, { "version", "2" } });
    const auto entry = userEntry ("Split", file, "GRAPHS_SPLIT", uuidB);
    f.panel->performResave (entry);

    // The title is "Preset Saved" and not "Preset Resaved", which is the visible sign that a graph
    // entry goes through the ordinary save.
    EXPECT_EQ (f.noticeTitle(), "Preset Saved");
    // Found by its preset name, because the save path may choose another file name than the
    // original Split.xml.
    const auto written = findPresetFileByName (getGraphsUserPresetDirectory ("SPLIT"), "Split");
    ASSERT_TRUE (written.existsAsFile());
    const auto xml = readPresetXml (written);
    EXPECT_EQ (xml->getStringAttribute ("description"), "User graph layout preset");
    // Even by this route the version goes on from the file, 2 to 3, and the entry's uuid is kept.
    EXPECT_EQ (xml->getIntAttribute ("version"), 3);
    EXPECT_EQ (xml->getStringAttribute ("preset_uuid"), uuidB);
}

TEST (PresetPanelResave, AColumnEntryWritesItselfThenTheOtherColumn)
{
    ActionFixture f;
    // The entry sits in the second column and the first column's folder was emptied by the
    // fixture, so a Punch found there later can only come from this resave.
    const auto file = writePreset (limiterUserFolder ("NEVO_PASS1_L2").getChildFile ("Punch.xml"),
                                   { { "name", "Punch" }, { "preset_uuid", uuidB }, { "version", "1" } });
    const auto entry = userEntry ("Punch", file, "NEVO_PASS1_L2");
    f.panel->performResave (entry);

    EXPECT_EQ (f.noticeMessage(), "'Punch' saved locally");
    // The entry's own file is rewritten in place, version 1 to 2, under its own column as
    // category.
    EXPECT_EQ (readPresetXml (file)->getIntAttribute ("version"), 2);
    EXPECT_EQ (readPresetXml (file)->getStringAttribute ("category"), "NEVO_PASS1_L2");
    const auto copy = findPresetFileByName (limiterUserFolder ("NEVO_PASS1_L1"), "Punch");
    ASSERT_TRUE (copy.existsAsFile());
    // The copy carries the name of the column it was taken from, which tells it apart from a
    // preset saved directly in that column.
    EXPECT_EQ (readPresetXml (copy)->getStringAttribute ("syncedFrom"), "NEVO_PASS1_L2");
}

TEST (PresetPanelResave, AFailedMainWriteWritesNoCopy)
{
    ActionFixture f;
    // The entry's folder is a file: neither the folder nor the preset can be written.
    const auto blocker = limiterUserFolder ("NEVO_PASS1_L2").getSiblingFile ("blocker");
    // A regular file cannot have children, so creating Punch.xml beneath it fails whatever the
    // permissions of the account running the test.
    blocker.replaceWithText ("x");
    const auto entry = userEntry ("Punch", blocker.getChildFile ("Punch.xml"), "NEVO_PASS1_L2");
    f.panel->performResave (entry);

    EXPECT_EQ (f.noticeTitle(), "Resave Error");
    EXPECT_EQ (f.noticeMessage(), "Failed to write preset file.");
    // The other column is written only after the main file succeeds; otherwise a copy would exist
    // of a preset that was never saved.
    EXPECT_FALSE (findPresetFileByName (limiterUserFolder ("NEVO_PASS1_L1"), "Punch").exists());
    // The blocker lies beside the column folder, not inside it, so the fixture's cleanup would not
    // remove it.
    blocker.deleteFile();
}

TEST (PresetPanelResave, ACrossfeedEntryWithoutTheCrossfeedTreeIsRefused)
{
    ActionFixture f;
    const auto before = f.userFile.loadFileAsString();
    // Clears only the panel's pointer; the processor still owns its tree. The refusal has to come
    // before the file is opened for writing, which the unchanged text confirms.
    f.panel->crossfeedParameters = nullptr;
    f.panel->performResave (f.entryFor ("Wide"));
    EXPECT_EQ (f.noticeMessage(), "Crossfeed preset system is unavailable");
    EXPECT_EQ (f.userFile.loadFileAsString(), before);
}

//==============================================================================
TEST (PresetPanelDelete, Refusals)
{
    ActionFixture f;
    // Loose.xml lies directly in the crossfeed root, in neither the user nor the factory folder,
    // while Mine.xml lies in the factory folder although its entry will claim to be a user preset.
    const auto outside = writePreset (getCrossfeedPresetRoot().getChildFile ("Loose.xml"), { { "name", "Loose" } });
    const auto underFactory = writePreset (crossfeedFolder (true).getChildFile ("Mine.xml"), { { "name", "Mine" } });

    // Each variant starts as a copy of the deletable Wide entry and changes one field, so each
    // refusal can be traced to that field alone. The name stays "Wide" throughout, which is why
    // every message ends with it.
    auto user = f.entryFor ("Wide");
    auto factoryFlag = user;
    factoryFlag.isFactory = true;
    auto factoryPath = user;
    // The factory flag stays false here, so the refusal has to come from where the file is.
    factoryPath.file = underFactory;
    auto mood = user;
    mood.type = "MOOD_PRESET";
    auto loose = user;
    loose.file = outside;
    auto missing = user;
    missing.file = crossfeedFolder (false).getChildFile ("Gone.xml");

    struct Case
    {
        PresetPanel::PresetInfo entry;
        const char* title;
        juce::String message;
    };
    const Case cases[] = {
        { factoryFlag, "Cannot Delete Factory Preset", "Factory presets cannot be deleted.\n\nPreset: Wide" },
        { factoryPath, "Cannot Delete Factory Preset", "Factory presets cannot be deleted.\n\nPreset: Wide" },
        { mood, "Cannot Delete Mood Preset",
          "The three mood presets are fixed and cannot be deleted. Resave one to replace its sound.\n\nPreset: Wide" },
        { loose, "Cannot Delete Preset", "Only user presets can be deleted.\n\nPreset: Wide" },
        { missing, "Delete Error", "Preset file not found: Wide" },
    };
    for (const auto& c : cases)
    {
        f.panel->requestDeletePreset (c.entry, 1);
        testsupport::pumpMessages (10);
        EXPECT_EQ (f.noticeTitle(), c.title) << c.message;
        EXPECT_EQ (f.noticeMessage(), c.message);
        // A refusal shows its notice straight away and never gets as far as the confirmation
        // dialog.
        EXPECT_EQ (f.panel->deleteDialog, nullptr);
    }
    EXPECT_TRUE (outside.existsAsFile());
    EXPECT_TRUE (underFactory.existsAsFile());
    // The fixture deleted the record at the start, so the file itself must not exist: a refused
    // request leaves no trace in it.
    EXPECT_FALSE (getPresetDeletionRecordFile().exists());
}

TEST (PresetPanelDelete, TheFactoryResetRowIsRefusedWithAnEmptyName)
{
    ActionFixture f;
    // The front row is the factory-reset row, with kind 3. It stands for no file, and DELETE on it
    // must be refused like a factory preset.
    ASSERT_EQ (f.panel->presetRows.front().kind, 3);
    f.panel->handleRowClicked (0, f.panel->presetRows);
    f.click (f.panel->getDeleteButton());
    EXPECT_EQ (f.noticeTitle(), "Cannot Delete Factory Preset");
    // The row has no preset name, so the message ends right after "Preset: " with nothing filled
    // in.
    EXPECT_EQ (f.noticeMessage(), "Factory presets cannot be deleted.\n\nPreset: ");
}

TEST (PresetPanelDelete, CancelChangesNothing)
{
    ActionFixture f;
    f.select ("Wide");
    f.click (f.panel->getDeleteButton());
    ASSERT_NE (f.panel->deleteDialog, nullptr);
    // The name appears in quotation marks within the question, so the user can see which preset is
    // about to go.
    EXPECT_TRUE (f.panel->deleteDialog->getMessageText().contains ("\"Wide\""));
    f.click (f.panel->deleteDialog->getCancelButton());
    EXPECT_EQ (f.panel->deleteDialog, nullptr);
    EXPECT_TRUE (f.userFile.existsAsFile());
    EXPECT_FALSE (recordHolds (uuidA));
}

TEST (PresetPanelDelete, DeleteRemovesTheFileRecordsItAndUnlistsIt)
{
    ActionFixture f;
    f.select ("Wide");
    f.click (f.panel->getDeleteButton());
    ASSERT_NE (f.panel->deleteDialog, nullptr);
    // Pumped in two stages instead of through click(). The file, the record and the selection must
    // be right after the first few messages, while the list and the dialogs are checked after more
    // have run.
    f.panel->deleteDialog->getDeleteButton().triggerClick();
    testsupport::pumpMessages (5);
    EXPECT_FALSE (f.userFile.exists());
    EXPECT_TRUE (recordHolds (uuidA));
    // With its row gone the selection is reset to -1; a kept index would point at whichever preset
    // moved up into that place.
    EXPECT_EQ (f.panel->selectedPresetRow, -1);
    testsupport::pumpMessages (10);
    EXPECT_EQ (f.presetRowIndex ("Wide"), -1);
    EXPECT_EQ (f.panel->deleteDialog, nullptr);
    EXPECT_EQ (f.panel->noticeDialog, nullptr);
}

TEST (PresetPanelDelete, AFailedDeleteIsReportedAndNotRecorded)
{
    ActionFixture f;
    // Replaces the panel's file deletion with one that fails, so the error path runs without
    // depending on file permissions.
    f.panel->deleteFileStep = [] (const juce::File&) { return false; };
    f.select ("Wide");
    f.click (f.panel->getDeleteButton());
    ASSERT_NE (f.panel->deleteDialog, nullptr);
    f.click (f.panel->deleteDialog->getDeleteButton());
    EXPECT_EQ (f.noticeTitle(), "Delete Error");
    EXPECT_EQ (f.noticeMessage(), "Could not delete preset file: Wide");
    EXPECT_TRUE (f.userFile.existsAsFile());
    // The row has to stay listed since the file is still there, and the uuid must not be recorded,
    // or the record would name a preset that still exists.
    EXPECT_GE (f.presetRowIndex ("Wide"), 0);
    EXPECT_FALSE (recordHolds (uuidA));
}

TEST (PresetPanelDelete, ADeleteStepThatLeavesTheFileIsAFailure)
{
    ActionFixture f;
    // The step claims success but leaves the file in place. The panel must look at the disk itself
    // and not rely on the returned value.
    f.panel->deleteFileStep = [] (const juce::File&) { return true; };
    f.panel->deletePresetFile (f.entryFor ("Wide"));
    EXPECT_EQ (f.noticeMessage(), "Could not delete preset file: Wide");
    EXPECT_FALSE (recordHolds (uuidA));
}

// Deleting a preset in one column also deletes its partner in the other, and the partner is found
// by the name stored inside the file.
TEST (PresetPanelDelete, AColumnPresetTakesItsPairByNameOnly)
{
    ActionFixture f;
    // The file names a.xml and b.xml and the two uuids all differ, so only the shared name "Punch"
    // can link the pair.
    const auto main = writePreset (limiterUserFolder ("NEVO_PASS1_L1").getChildFile ("a.xml"),
                                   { { "name", "Punch" }, { "preset_uuid", uuidA } });
    const auto pair = writePreset (limiterUserFolder ("NEVO_PASS1_L2").getChildFile ("b.xml"),
                                   { { "name", "Punch" }, { "preset_uuid", uuidB } });
    // The reverse trap: the file is called Punch.xml but holds the name "Other", so matching by
    // file name would delete the wrong preset.
    const auto other =
        writePreset (limiterUserFolder ("NEVO_PASS1_L2").getChildFile ("Punch.xml"), { { "name", "Other" } });
    const auto entry = userEntry ("Punch", main, "NEVO_PASS1_L1");
    f.panel->deletePresetFile (entry);
    EXPECT_FALSE (main.exists());
    EXPECT_FALSE (pair.exists());
    EXPECT_TRUE (other.existsAsFile());
    EXPECT_TRUE (recordHolds (uuidA));
    // Both halves of the pair are recorded, each under its own uuid.
    EXPECT_TRUE (recordHolds (uuidB));
}

TEST (PresetPanelDelete, ANameWithParentStepsDeletesNothingOutsideTheUserFolder)
{
    ActionFixture f;
    // The stored name contains parent steps while the file itself has an ordinary name, so the
    // main deletion works and only the search for the pair has to deal with the odd name.
    const auto main =
        writePreset (limiterUserFolder ("NEVO_PASS1_L1").getChildFile ("evil.xml"), { { "name", "../../x" } });
    const auto pairFolder = limiterUserFolder ("NEVO_PASS1_L2");
    // Creates the other column's folder, empty, so the pair search has a real folder to look
    // through.
    pairFolder.createDirectory();
    // "../../x" from the column folder climbs two levels and lands outside it. A panel that built
    // the pair's path from the name would hit this file, or the .xml one below if it added an
    // extension; both hold the matching name.
    const auto bait = writePreset (pairFolder.getChildFile ("../../x"), { { "name", "../../x" } });
    const auto baitXml = writePreset (pairFolder.getChildFile ("../../x.xml"), { { "name", "../../x" } });
    const auto entry = userEntry ("../../x", main, "NEVO_PASS1_L1");
    f.panel->deletePresetFile (entry);
    EXPECT_FALSE (main.exists());
    EXPECT_TRUE (bait.existsAsFile());
    EXPECT_TRUE (baitXml.existsAsFile());
    // The two files lie above the folders that the fixture clears, so the test removes them
    // itself.
    bait.deleteFile();
    baitXml.deleteFile();
}

TEST (PresetPanelDelete, FoldersNamedUserAndFactoryAboveTheDataRootChangeNothing)
{
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("orvalent-delete-" + juce::Uuid().toString());
    // Puts FACTORY and USER into the path above the data root, so a check that looked for those
    // words anywhere in the full path would misjudge every preset below it.
    const auto home = temp.getChildFile ("FACTORY/USER/home");
    home.createDirectory();
    const juce::String oldHome (std::getenv ("HOME"));
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    // The test means something only if the preset directory follows HOME, so this is settled
    // before any file is written.
    ASSERT_TRUE (getSharedPresetDirectory().isAChildOf (home));
    {
        // The inner block destroys the fixture while HOME still points at the temporary folder, so
        // its cleanup works there and not on the real preset folders.
        ActionFixture f;
        f.panel->requestDeletePreset (f.entryFor ("Wide"), 1);
        testsupport::pumpMessages (10);
        // No refusal but a confirmation dialog: the FACTORY higher up in the path does not turn
        // Wide into a factory preset.
        EXPECT_EQ (f.panel->noticeDialog, nullptr);
        ASSERT_NE (f.panel->deleteDialog, nullptr);

        auto loose = f.entryFor ("Wide");
        // The opposite case: the USER higher up must not make a file in the crossfeed root count
        // as a user preset.
        loose.file = writePreset (getCrossfeedPresetRoot().getChildFile ("Loose.xml"), { { "name", "Loose" } });
        f.panel->requestDeletePreset (loose, 1);
        testsupport::pumpMessages (10);
        EXPECT_EQ (f.noticeTitle(), "Cannot Delete Preset");
    }
    setenv ("HOME", oldHome.toRawUTF8(), 1);
    temp.deleteRecursively();
}

//==============================================================================
TEST (PresetPanelFactoryReset, ResetRestoresDefaultsAndClearsThePresetKeys)
{
    // Runs twice with a fresh fixture, since the toggle affects only whether the panel closes
    // afterwards; the reset itself must come out the same both times.
    for (const auto keepOpen : { false, true })
    {
        ActionFixture f;
        int resets = 0, closeRequests = 0;
        // The replacement counts its calls but still performs the real reset, so both the single
        // call and its effect on the parameters can be checked.
        f.panel->factoryResetStep = [&]
        {
            ++resets;
            f.processor->resetToFactoryDefaults();
        };
        f.panel->onCloseRequested = [&] { ++closeRequests; };
        if (keepOpen)
            f.click (f.panel->getOpenButton());
        auto* cutoff = f.processor->getCrossfeedParameters().getParameter ("cf_cutoff");
        // This 0.9 is the normalised position, not hertz; it only has to differ from the default
        // so that a reset is noticeable.
        cutoff->setValueNotifyingHost (0.9f);
        auto& state = f.processor->getMainParameters().state;
        // Plants all four current-preset keys by hand, so clearing them is visible without loading
        // a preset first.
        state.setProperty ("currentPresetName", "Wide", nullptr);
        state.setProperty ("currentPresetCategory", "CROSSFEED", nullptr);
        state.setProperty ("currentPresetFilePath", f.userFile.getFullPathName(), nullptr);
        state.setProperty ("currentPresetDirty", true, nullptr);
        const auto userBefore = f.userFile.loadFileAsString();

        // Row 0 is the factory-reset row: LOAD on it opens a confirmation and leaves the step
        // uncalled until that is confirmed.
        f.panel->handleRowClicked (0, f.panel->presetRows);
        f.click (f.panel->getLoadButton());
        ASSERT_NE (f.panel->confirmDialog, nullptr);
        EXPECT_EQ (f.panel->confirmDialog->getConfirmButton().getButtonText(), "Reset");
        f.click (f.panel->confirmDialog->getConfirmButton());

        EXPECT_EQ (resets, 1);
        EXPECT_EQ (f.panel->confirmDialog, nullptr);
        EXPECT_NE (f.processor->getCrossfeedParameters().getParameter ("cf_cutoff")->getValue(), 0.9f);
        EXPECT_EQ (f.property ("currentPresetName").toString(), "");
        EXPECT_EQ (f.property ("currentPresetCategory").toString(), "");
        // The file path must be gone as a property, while for name and category it is enough that
        // they read as empty.
        EXPECT_FALSE (f.processor->getMainParameters().state.hasProperty ("currentPresetFilePath"));
        EXPECT_FALSE ((bool) f.property ("currentPresetDirty"));
        EXPECT_EQ (f.panel->isOpen, keepOpen);
        // The owner is asked to close once when the toggle is off and not at all when it is on, in
        // step with isOpen above.
        EXPECT_EQ (closeRequests, keepOpen ? 0 : 1);
        // A reset concerns the running state only; the user preset keeps its text and the factory
        // file stays in place.
        EXPECT_EQ (f.userFile.loadFileAsString(), userBefore);
        EXPECT_TRUE (f.factoryFile.existsAsFile());
    }
}

TEST (PresetPanelFactoryReset, CancelChangesNothing)
{
    ActionFixture f;
    int resets = 0;
    // Only counts, with no real reset behind it, so a call that slipped through on cancel shows up
    // as a number other than 0.
    f.panel->factoryResetStep = [&] { ++resets; };
    f.processor->getMainParameters().state.setProperty ("currentPresetName", "Wide", nullptr);
    // Opens the confirmation directly, without selecting the row or pressing LOAD, as only the
    // cancel path matters here.
    f.panel->showFactoryResetConfirmation();
    ASSERT_NE (f.panel->confirmDialog, nullptr);
    f.click (f.panel->confirmDialog->getCancelButton());
    EXPECT_EQ (resets, 0);
    EXPECT_EQ (f.panel->confirmDialog, nullptr);
    EXPECT_EQ (f.property ("currentPresetName").toString(), "Wide");
    EXPECT_TRUE (f.panel->isOpen);
}

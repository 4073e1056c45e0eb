/*
 * Drives the preset panel's save path on a real processor and checks what a user would notice: the
 * notice's words, the files left in the folders and the XML inside them. A SaveFixture clears the
 * limiter folders and opens the panel; a test then saves by a direct call or through the dialog,
 * and pumps messages so that posted work has run before it looks. The folders are real ones on
 * disk that outlast a test, which is why clearing comes first. Refusals are checked from both
 * sides, by the notice and by the folders staying empty.
 */
#include "PresetPanelTestSupport.h"
#include "presets/PresetFileService.h"
#include "presets/PresetGroupTable.h"
#include "ui/graphs/GraphLayoutText.h"

using namespace presetuitest;

namespace
{
// Asks the directory service for the path, so tests plant and look for files in the place where
// the panel saves them.
juce::File userLimiterFolder (const char* group)
{
    return PresetGroupDirectories::getInstance().getUserDirectoryForGroup (group);
}

// The base constructor has already built the panel but not opened it, so folders can still be
// changed here before the first list scan.
struct SaveFixture : PanelFixture
{
    SaveFixture()
    {
        // A leftover preset of the same name would turn a plain save into an overwrite question,
        // so these groups start without a folder.
        for (const auto* group : { "SIMPLE_L1", "SIMPLE_L2", "DRIVE_REDUCTION" })
            userLimiterFolder (group).deleteRecursively();
        // Opening comes last; opened earlier, the list could still hold presets from the folders
        // just deleted.
        open();
    }

    ~SaveFixture()
    {
        // Runs before the base destructor, so the panel still exists here. Clearing again keeps
        // the saved limiter presets from reaching later tests.
        for (const auto* group : { "SIMPLE_L1", "SIMPLE_L2", "DRIVE_REDUCTION" })
            userLimiterFolder (group).deleteRecursively();
    }

    // The placeholder stands for no notice, so a missing dialog fails a comparison with readable
    // text instead of dereferencing null.
    juce::String noticeTitle() const { return panel->noticeDialog ? panel->noticeDialog->getTitleText() : "<none>"; }
    juce::String noticeMessage() const
    {
        return panel->noticeDialog ? panel->noticeDialog->getMessageText() : "<none>";
    }

    // Enters where the dialog's choice arrives, so the name and type checks run. Pumping
    // afterwards lets posted work, such as the list refresh, finish before the caller's checks.
    void save (const juce::String& name, const juce::String& code, bool column1 = true)
    {
        panel->performSavePreset (name, code, {}, column1);
        testsupport::pumpMessages (10);
    }

    /** The group save below the dialog's choice: any group of the table, as other products save them. */
    void saveGroup (const juce::String& name, const juce::String& group)
    {
        // Goes past the type check that save() meets: "SIMPLE" is refused there with SIMPLE_L1 in
        // the notice, while SIMPLE_L1 given here is written.
        panel->saveParameterGroupPreset (name, group, {});
        testsupport::pumpMessages (10);
    }

    void answer (bool yes)
    {
        // A failed ASSERT leaves this helper but not the test that called it, so the caller's own
        // checks still run afterwards.
        ASSERT_NE (panel->confirmDialog, nullptr);
        (yes ? panel->confirmDialog->getConfirmButton() : panel->confirmDialog->getCancelButton()).triggerClick();
        // triggerClick posts the click instead of running it, so the answer takes effect during
        // this pump.
        testsupport::pumpMessages (10);
    }
};

// Gives null for an empty folder and also for two or more files, so a non-null result proves that
// the save left exactly one preset.
std::unique_ptr<juce::XmlElement> onlyPresetIn (const juce::File& folder)
{
    const auto files = findPresetFilesIn (folder);
    return files.size() == 1 ? readPresetXml (files[0]) : nullptr;
}
} // namespace

TEST (PresetPanelSave, NamesWithForbiddenCharactersAreRefused)
{
    SaveFixture f;
    for (const auto* name : { "a/b", "x\"y", "x\\y", "a:b", "a*b", "a?b", "a<b", "a>b", "a|b" })
    {
        // "SIMPLE" is itself a refused type, yet the notice expected is the one about the name:
        // the name has to be checked before the type.
        f.save (name, "SIMPLE");
        EXPECT_EQ (f.noticeTitle(), "Save Error") << name;
        EXPECT_EQ (f.noticeMessage(), "Preset name contains invalid characters") << name;
    }
    EXPECT_TRUE (findPresetFilesIn (userLimiterFolder ("SIMPLE_L1")).isEmpty());
    EXPECT_TRUE (findPresetFilesIn (userLimiterFolder ("SIMPLE_L2")).isEmpty());
}

TEST (PresetPanelSave, TypesTheBrowserDoesNotListAreRefusedAndWriteNothing)
{
    // Pairs the code passed in with the group the notice names. With column1 left true, "SIMPLE"
    // becomes SIMPLE_L1, and DRIVE_REDUCTION_EDITOR loses its suffix. GLOBAL_COLUMN comes back
    // unchanged, and an empty code leaves nothing after the colon.
    const std::pair<const char*, const char*> cases[] = {
        { "DRIVE_REDUCTION_EDITOR", "DRIVE_REDUCTION" },
        { "SIMPLE", "SIMPLE_L1" },
        { "GLOBAL_COLUMN", "GLOBAL_COLUMN" },
        { "", "" },
    };
    for (const auto& [code, group] : cases)
    {
        // A new fixture for each case, so a notice left by the case before cannot satisfy the
        // checks.
        SaveFixture f;
        f.save ("Push", code);
        EXPECT_EQ (f.noticeTitle(), "Save Error") << code;
        EXPECT_EQ (f.noticeMessage(), "Presets of this type cannot be saved here: " + juce::String (group)) << code;
        EXPECT_TRUE (findPresetFilesIn (userLimiterFolder ("DRIVE_REDUCTION")).isEmpty()) << code;
        EXPECT_TRUE (findPresetFilesIn (userLimiterFolder ("SIMPLE_L1")).isEmpty()) << code;
    }
}

TEST (PresetPanelSave, AGroupWithoutParametersIsNamed)
{
    SaveFixture f;
    // Calls the group save directly, so the notice comes from the group having no parameters and
    // not from the type check.
    f.saveGroup ("Theme", "COLOR");
    EXPECT_EQ (f.noticeMessage(), "No parameters found for group: COLOR");
}

TEST (PresetPanelSave, AGraphsSaveWritesTheEmptySplitLayoutAndIsListedAfterTheRefresh)
{
    SaveFixture f;
    // No layout has been stored in this fixture's state, so the save has to cope with a panel that
    // holds none.
    f.save ("Split View", "GRAPHS_SPLIT");
    // Looking in the SPLIT folder also proves that the type code picked the right one of the graph
    // folders.
    const auto xml = onlyPresetIn (getGraphsUserPresetDirectory ("SPLIT"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "GRAPHS_PRESET");
    EXPECT_EQ (xml->getStringAttribute ("panel"), "split");
    EXPECT_EQ (xml->getStringAttribute ("category"), "GRAPHS_SPLIT");
    EXPECT_EQ (xml->getStringAttribute ("description"), "User graph layout preset");
    EXPECT_EQ (xml->getIntAttribute ("version"), 1);
    // Built from the same unchanged state as the save, so the test follows the layout format
    // without spelling it out.
    const auto expected = createGraphLayoutPresetXml (f.processor->getMainParameters(), GraphLayout::PanelMode::split);
    ASSERT_NE (xml->getFirstChildElement(), nullptr);
    // The false makes attribute order count as well, so the saved child must match the expected
    // element exactly.
    EXPECT_TRUE (xml->getFirstChildElement()->isEquivalentTo (expected.get(), false));
    EXPECT_EQ (f.noticeMessage(), "Graph layout preset 'Split View' saved successfully");

    // The test never calls refresh(): the save must have asked for the new list itself, and the
    // pump inside save() has already run it.
    bool listed = false;
    for (const auto& entry : f.panel->allPresets)
        listed = listed || (entry.name == "Split View" && entry.type == "GRAPHS_SPLIT");
    EXPECT_TRUE (listed);
}

TEST (PresetPanelSave, AColumnSaveWritesItsColumnAndThenTheOtherOne)
{
    SaveFixture f;
    f.saveGroup ("Warm", "SIMPLE_L1");
    const auto main = onlyPresetIn (userLimiterFolder ("SIMPLE_L1"));
    ASSERT_NE (main, nullptr) << f.noticeMessage();
    EXPECT_EQ (main->getStringAttribute ("category"), "SIMPLE_L1");
    EXPECT_EQ (main->getStringAttribute ("description"), "User SIMPLE_L1 preset");
    // Taken from the group table, so adding a parameter to the group does not break the test. The
    // notice counts the saved column's parameters and not those of the linked copy.
    const auto count = (int) getPresetGroup ("SIMPLE_L1").parameterIds.size();
    EXPECT_EQ (f.noticeMessage(), "Preset 'Warm' saved successfully\n(" + juce::String (count) + " parameters)");

    // Searched by preset name, because the file name also depends on a UUID that the test does not
    // know.
    const auto linked = findPresetFileByName (userLimiterFolder ("SIMPLE_L2"), "Warm");
    ASSERT_TRUE (linked.existsAsFile());
    // This attribute tells the copy from a preset saved directly, and names the column it came
    // from.
    EXPECT_EQ (readPresetXml (linked)->getStringAttribute ("syncedFrom"), "SIMPLE_L1");
}

TEST (PresetPanelSave, CancellingTheOverwriteQuestionChangesNeitherColumn)
{
    SaveFixture f;
    const auto mainFile = writePreset (userLimiterFolder ("SIMPLE_L1").getChildFile ("Warm.xml"),
                                       { { "name", "Warm" }, { "preset_uuid", uuidA }, { "version", "3" } });
    const auto otherFile = writePreset (userLimiterFolder ("SIMPLE_L2").getChildFile ("Warm.xml"),
                                        { { "name", "Warm" }, { "preset_uuid", uuidB }, { "version", "5" } });
    // Whole texts are kept, so even a raised version number or a new UUID would show as a change.
    const auto mainBefore = mainFile.loadFileAsString(), otherBefore = otherFile.loadFileAsString();

    f.saveGroup ("Warm", "SIMPLE_L1");
    ASSERT_NE (f.panel->confirmDialog, nullptr);
    EXPECT_EQ (f.panel->confirmDialog->getMessage(), "A preset named 'Warm' already exists. Overwrite it?");
    // Checked while the question is still open: the linked column must wait for the answer too,
    // not just the main one.
    EXPECT_EQ (otherFile.loadFileAsString(), otherBefore);

    f.answer (false);
    EXPECT_EQ (f.panel->confirmDialog, nullptr);
    EXPECT_EQ (mainFile.loadFileAsString(), mainBefore);
    EXPECT_EQ (otherFile.loadFileAsString(), otherBefore);
    // The text checks would miss a second file written beside the old one, so the counts are
    // checked as well.
    EXPECT_EQ (findPresetFilesIn (userLimiterFolder ("SIMPLE_L1")).size(), 1);
    EXPECT_EQ (findPresetFilesIn (userLimiterFolder ("SIMPLE_L2")).size(), 1);
}

TEST (PresetPanelSave, OverwritingKeepsTheUuidRaisesTheVersionAndMovesToTheCanonicalName)
{
    SaveFixture f;
    // The file name differs from the name attribute on purpose. The overwrite question can then
    // come up only if presets are matched by the name stored inside the file.
    const auto oldFile = writePreset (userLimiterFolder ("SIMPLE_L1").getChildFile ("old name.xml"),
                                      { { "name", "Warm" }, { "preset_uuid", uuidA }, { "version", "3" } });
    f.saveGroup ("Warm", "SIMPLE_L1");
    f.answer (true);

    // The old file must go once the new one is written, or the folder would hold two presets with
    // one UUID.
    EXPECT_FALSE (oldFile.exists());
    // The canonical name is made from the preset name and the UUID, so it can be predicted here
    // only because the overwrite keeps uuidA.
    const auto canonical = userLimiterFolder ("SIMPLE_L1").getChildFile (makePresetFileName ("Warm", uuidA));
    ASSERT_TRUE (canonical.existsAsFile());
    const auto xml = readPresetXml (canonical);
    EXPECT_EQ (xml->getStringAttribute ("preset_uuid"), uuidA);
    // The planted file had version 3, and an overwrite adds one.
    EXPECT_EQ (xml->getIntAttribute ("version"), 4);
    // The other column held no "Warm" before, so this copy is new, made after the yes.
    EXPECT_TRUE (findPresetFileByName (userLimiterFolder ("SIMPLE_L2"), "Warm").existsAsFile());
    EXPECT_EQ (f.noticeTitle(), "Preset Saved");
}

TEST (PresetPanelSave, AFailedWriteWritesNoLinkedCopy)
{
    SaveFixture f;
    // A file where the column's folder belongs: the folder cannot be made, whoever runs the test.
    userLimiterFolder ("SIMPLE_L1").getParentDirectory().createDirectory();
    // The fixture has deleted this path, so a plain file can take it; the parent was made first
    // because the write needs it.
    userLimiterFolder ("SIMPLE_L1").replaceWithText ("not a folder");
    f.saveGroup ("Warm", "SIMPLE_L1");
    EXPECT_EQ (f.noticeMessage(), "Could not create preset directory for: SIMPLE_L1");
    // A copy without its source would name a SIMPLE_L1 preset that does not exist, so the link
    // step must depend on the first write succeeding.
    EXPECT_FALSE (findPresetFileByName (userLimiterFolder ("SIMPLE_L2"), "Warm").exists());
    // Removes the plain file so that the path is free to be a folder again.
    userLimiterFolder ("SIMPLE_L1").deleteFile();
}

// The browser lists colour presets, but a colour theme holds no parameters to save: the notice names the group.
TEST (PresetPanelSave, AColourSaveNamesTheGroupWithoutParametersAndWritesNothing)
{
    // Both spellings must reach the same group, and the notice gives it in capitals either way.
    for (const auto* code : { "COLOR", "color" })
    {
        SaveFixture f;
        f.save ("Dusk", code);
        EXPECT_EQ (f.noticeTitle(), "Save Error") << code;
        EXPECT_EQ (f.noticeMessage(), "No parameters found for group: COLOR") << code;
        EXPECT_TRUE (findPresetFilesIn (getColorUserPresetDirectory()).isEmpty()) << code;
    }
}

TEST (PresetPanelSave, TwoFailuresInARowLeaveOnlyTheSecondNotice)
{
    SaveFixture f;
    f.save ("a/b", "SIMPLE");
    f.save ("Theme", "COLOR");
    // One child means that the first notice was taken off the layer, not merely covered by the
    // second.
    ASSERT_EQ (f.panel->getDialogLayer().getNumChildComponents(), 1);
    // The visible child must also be the dialog the panel holds, or pressing its OK would act on a
    // notice nobody sees.
    EXPECT_EQ (f.panel->getDialogLayer().getChildComponent (0), f.panel->noticeDialog.get());
    EXPECT_EQ (f.noticeMessage(), "No parameters found for group: COLOR");

    f.panel->noticeDialog->getOkButton().triggerClick();
    testsupport::pumpMessages (10);
    EXPECT_EQ (f.panel->noticeDialog, nullptr);
}

TEST (PresetPanelSave, TheSaveButtonOpensTheDialogAndItsSaveRunsTheFlow)
{
    SaveFixture f;
    f.panel->getSaveButton().triggerClick();
    // The dialog is shown by a posted message, so saveDialog is set only after this pump.
    testsupport::pumpMessages (10);
    ASSERT_NE (f.panel->saveDialog, nullptr);
    auto& dialog = *f.panel->saveDialog;
    EXPECT_EQ (dialog.getTitle(), "Save Preset");
    EXPECT_EQ (dialog.getNameEditor().getText(), "My Preset");
    EXPECT_EQ (dialog.getParentComponent(), &f.panel->getDialogLayer());

    // The false sends no text change message, so the save has to read the name from the editor
    // when it is pressed.
    dialog.getNameEditor().setText ("Night", false);
    // The synchronous notification has the box's change handlers run before Save is pressed. The
    // file check below shows that this item saves into the split layout folder.
    dialog.getTypeBox().setSelectedId (152, juce::sendNotificationSync);
    dialog.getSaveButton().triggerClick();
    testsupport::pumpMessages (10);
    // The dialog is gone after the pump, so the reference taken above must not be used from here
    // on.
    EXPECT_EQ (f.panel->saveDialog, nullptr);
    EXPECT_TRUE (findPresetFileByName (getGraphsUserPresetDirectory ("SPLIT"), "Night").existsAsFile());
    EXPECT_EQ (f.noticeTitle(), "Preset Saved");
}

TEST (PresetPanelSave, APanelClosedBeforeTheShowMessageShowsNoDialog)
{
    SaveFixture f;
    f.panel->showSavePresetDialog();
    // The show message is already posted but has not run. When it does, it must find the panel
    // closed and create nothing.
    f.panel->closePanel();
    testsupport::pumpMessages (10);
    EXPECT_EQ (f.panel->saveDialog, nullptr);
    EXPECT_EQ (f.panel->getDialogLayer().getNumChildComponents(), 0);
}

TEST (PresetPanelSave, ACrossfeedSaveWithoutTheCrossfeedTreeCreatesNoFolder)
{
    SaveFixture f;
    // The folder has to be absent at the start, or its existence at the end would say nothing
    // about the save.
    getCrossfeedUserPresetDirectory().deleteRecursively();
    f.panel->crossfeedParameters = nullptr;
    f.save ("Wide", "CROSSFEED");
    EXPECT_EQ (f.noticeMessage(), "Crossfeed preset system is unavailable");
    // The refusal must come before the folder is made, so a failed save leaves no empty directory
    // behind.
    EXPECT_FALSE (getCrossfeedUserPresetDirectory().exists());
}

TEST (PresetPanelSave, ACrossfeedSaveWritesTheCrossfeedTreeIntoTheCrossfeedUserFolder)
{
    SaveFixture f;
    f.save ("Wide", "CROSSFEED");
    const auto file = findPresetFileByName (getCrossfeedUserPresetDirectory(), "Wide");
    ASSERT_TRUE (file.existsAsFile()) << f.noticeMessage();
    const auto xml = readPresetXml (file);
    EXPECT_EQ (xml->getStringAttribute ("category"), "CROSSFEED");
    // Crossfeed values are looked up as attributes of the root element itself.
    EXPECT_TRUE (xml->hasAttribute ("cf_cutoff"));
}

// Return in the save dialog's name is a press of its Save button: the same checks, notices and files.
TEST (PresetPanelSave, ReturnInTheNameSavesAsTheSaveButtonDoes)
{
    struct Case
    {
        const char* name;
        const char* typed;
        const char* outcome; // files written | notice title | notice's first line | whether the dialog stays
    };
    // An empty or blank name keeps the dialog open without a notice, so the user can go on typing.
    // A forbidden character closes it and raises the error instead.
    const Case cases[] = {
        { "a valid name", "Night Drive", "1 | Preset Saved | Preset 'Night Drive' saved successfully | gone" },
        { "an empty name", "", "0 | <none> | <none> | stays" },
        { "a blank name", "   ", "0 | <none> | <none> | stays" },
        { "a name with a forbidden character", "Night/Drive",
          "0 | Save Error | Preset name contains invalid characters | gone" },
    };
    // Each name runs through the button and through Return against one expected outcome, so the
    // two ways cannot drift apart.
    for (const auto& c : cases)
        for (const bool byReturn : { false, true })
        {
            SCOPED_TRACE (juce::String (c.name) + (byReturn ? ", Return" : ", SAVE"));
            SaveFixture f;
            // The outcome begins with a file count, so the folder must start without presets.
            getCrossfeedUserPresetDirectory().deleteRecursively();
            f.panel->getSaveButton().triggerClick();
            testsupport::pumpMessages (10);
            ASSERT_NE (f.panel->saveDialog, nullptr);
            auto& dialog = *f.panel->saveDialog;
            // The count looks in the crossfeed folder, so the test stops here if the dialog's
            // preselected type ever changes.
            ASSERT_EQ (dialog.getTypeBox().getText(), "CROSSFEED");
            ASSERT_TRUE (dialog.getSaveButton().isEnabled());
            dialog.getNameEditor().setText (c.typed, false);

            // Calling keyPressed directly needs no keyboard focus, and true means that the editor
            // consumed the key.
            if (byReturn)
                EXPECT_TRUE (dialog.getNameEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
            else
                dialog.getSaveButton().triggerClick();
            testsupport::pumpMessages (10);

            // A dialog that is still held but no longer on the layer counts as gone, since the
            // user cannot see it.
            const auto stays = f.panel->saveDialog != nullptr &&
                               f.panel->saveDialog->getParentComponent() == &f.panel->getDialogLayer();
            // Joined into one string, so a failure shows the whole outcome at once. Notices are
            // cut at the first line break, because a successful save may add a line such as a
            // parameter count.
            const auto outcome = juce::String (findPresetFilesIn (getCrossfeedUserPresetDirectory()).size()) + " | " +
                                 f.noticeTitle() + " | " +
                                 f.noticeMessage().upToFirstOccurrenceOf ("\n", false, false) + " | " +
                                 (stays ? "stays" : "gone");
            EXPECT_EQ (outcome, juce::String (c.outcome));
        }
}

TEST (PresetPanelSave, ReturnDoesNothingWhileSaveIsDisabled)
{
    SaveFixture f;
    getCrossfeedUserPresetDirectory().deleteRecursively();
    f.panel->showSavePresetDialog();
    testsupport::pumpMessages (10);
    ASSERT_NE (f.panel->saveDialog, nullptr);
    auto& dialog = *f.panel->saveDialog;
    // Disabled by hand, because the dialog opens with a type already chosen and its button
    // enabled.
    dialog.getSaveButton().setEnabled (false); // as before a type is chosen
    dialog.getNameEditor().setText ("Night Drive", false);
    dialog.getNameEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    testsupport::pumpMessages (10);
    // The dialog must stay as well as write nothing: Return may not close it while Save is
    // unavailable.
    EXPECT_EQ (dialog.getParentComponent(), &f.panel->getDialogLayer());
    EXPECT_TRUE (findPresetFilesIn (getCrossfeedUserPresetDirectory()).isEmpty());
}

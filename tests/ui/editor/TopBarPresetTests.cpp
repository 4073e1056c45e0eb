/*
 * Drives a top bar built on a real processor and checks that its pill keeps agreeing with two
 * sources: the properties of the parameter state tree, such as selectedPresetCategory and
 * currentPresetName, and the preset files on disk. A typical test writes a property or a file,
 * calls the bar or presses a switch, then reads the pill, the state or the processor straight
 * back, without running the message loop in between. The stepping tests swap the bar's
 * presetReader for a recorder, while the browser filter tests load files for real inside a whole
 * editor. The tooltip and arrow tests put the bar in a desktop window, where it must have had a
 * language change and a paint before its tooltips and control positions can be used.
 */
#include "TopBarTestSupport.h"
#include "presets/ui/PresetPanel.h"
#include "ui/DesktopTestSupport.h"
#include "ui/SlideTestSupport.h"
#include "ui/TooltipTestSupport.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/TargetRegistry.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemeTestSupport.h"
#include "ui/panels/LibraryPanel.h"
#include "ui/widgets/ButtonTestSupport.h"
#include "ui/widgets/EventDrivenTooltip.h"
#include "ui/widgets/PeerInput.h"

#include <functional>

// The top bar's preset display, category menu, preset stepping and product-state row, and in the main editor the
// arrows following the preset browser's ALL / FACTORY / USER choice. Then the pill's tooltips as the pointer
// reaches its controls, and the previous and next arrows, which step through crossfeed presets only: unavailable,
// dimmed and saying so while a graphs category is selected.

using topbartest::TopBarFixture;

namespace
{
// Holds copies of the item's fields, because the menu passed to entriesOf is a temporary that is
// gone by the time the test compares them.
struct MenuEntry
{
    bool header;
    int id;
    juce::String text;
    bool ticked;
};

std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    // The iterator starts before the first item, so next() has to run before getItem() is valid.
    // Left at its default it does not descend into submenus.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        entries.push_back ({ item.isSectionHeader, item.itemID, item.text, item.isTicked });
    }
    return entries;
}

/** Stands in for the preset reader: records each file asked for, answers from a list of failing names and,
    on success, writes the current-preset properties as the real reader does. */
struct RecordingReader
{
    // The hook captures this, so the recorder has to stay where it was built and be alive for each
    // step the test makes. Tests declare it after the fixture, whose bar it writes to.
    explicit RecordingReader (TopBarFixture& fixture) : f (fixture)
    {
        f.bar->presetReader = [this] (const juce::File& file, const juce::String& code)
        {
            // Recorded before the failing check, so a file that is refused still shows up in
            // asked. That is how the tests see the order in which files were tried.
            asked.add (file.getFileNameWithoutExtension());
            codes.add (code);
            // Matches the file name without its extension, case included. Returning here leaves
            // all three current-preset properties as they were, so the preset loaded before
            // remains the current one.
            if (failing.contains (file.getFileNameWithoutExtension()))
                return false;
            // The next step starts from what is written here, which lets several stepPreset calls
            // in a row walk through the list. An id suffix in the file name would be kept in this
            // name, so the stepping tests use plain names.
            f.state().setProperty ("currentPresetName", file.getFileNameWithoutExtension(), nullptr);
            f.state().setProperty ("currentPresetCategory", code, nullptr);
            f.state().setProperty ("currentPresetFilePath", file.getFullPathName(), nullptr);
            return true;
        };
    }

    TopBarFixture& f;
    // A call adds one entry to asked and one to codes. Some tests clear asked alone, so the two
    // match by index only up to the first clear.
    juce::StringArray asked, codes, failing;
};

// Marks a file as current without loading it. The category property is left alone, and no entry
// appears in a recorder's asked list.
void makeCurrent (TopBarFixture& f, const juce::File& file, const juce::String& name)
{
    f.state().setProperty ("currentPresetFilePath", file.getFullPathName(), nullptr);
    f.state().setProperty ("currentPresetName", name, nullptr);
}
} // namespace

//==============================================================================
TEST (TopBarCategoryMenu, TwoHeadersThreeItemsAndTheChoiceIsWrittenAndTicked)
{
    TopBarFixture f;
    auto& bar = *f.bar;
    juce::StringArray codes;
    auto entries = entriesOf (bar.buildCategoryMenu (codes));
    // Must stop the test on a mismatch: the loop below indexes expected by the size of entries,
    // and a sixth entry would read past the table.
    ASSERT_EQ (entries.size(), 5u);
    // The graphs names go through fromUTF8 because they contain a middle dot, which the plain
    // const char* constructor of juce::String does not accept.
    const MenuEntry expected[] = {
        { true, 0, "-- CROSSFEED --", false },
        { false, 1, "Crossfeed Preset", true },
        { true, 0, "-- GRAPHS --", false },
        { false, 2, juce::String::fromUTF8 ("Graphs · Full Panel"), false },
        { false, 3, juce::String::fromUTF8 ("Graphs · Split Panel"), false },
    };
    for (size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ (entries[i].header, expected[i].header) << i;
        EXPECT_EQ (entries[i].text, expected[i].text) << i;
        // A header cannot be chosen, so its id and tick carry no meaning and are not compared.
        if (! expected[i].header)
        {
            EXPECT_EQ (entries[i].id, expected[i].id) << i;
            EXPECT_EQ (entries[i].ticked, expected[i].ticked) << i;
        }
    }
    // The codes line up with the item ids, offset by one: id 1 is codes[0] and id 3 is codes[2],
    // which is why the result 3 below selects GRAPHS_SPLIT.
    EXPECT_EQ (codes, juce::StringArray ({ "CROSSFEED", "GRAPHS_FULL", "GRAPHS_SPLIT" }));

    bar.handleCategoryMenuResult (3, codes);
    EXPECT_EQ (f.state().getProperty ("selectedPresetCategory").toString(), "GRAPHS_SPLIT");
    EXPECT_EQ (bar.getSelectedCategoryCode(), "GRAPHS_SPLIT");
    EXPECT_EQ (bar.getPresetButton().getButtonText(), juce::String::fromUTF8 ("Graphs · Split Panel:"));
    // Built again because a menu is a snapshot. Index 1 is the crossfeed item and index 4 the
    // split panel item, the headers being at 0 and 2.
    entries = entriesOf (bar.buildCategoryMenu (codes));
    EXPECT_FALSE (entries[1].ticked);
    EXPECT_TRUE (entries[4].ticked) << "ticked the next time";

    // A category the bar does not list, set elsewhere, leaves the selection alone.
    f.state().setProperty ("selectedPresetCategory", "FULL_STATE", nullptr);
    // The property and the bar's own selection now differ: the property keeps FULL_STATE while the
    // bar stays on the last category it knows.
    EXPECT_EQ (bar.getSelectedCategoryCode(), "GRAPHS_SPLIT");

    // Dismissed: nothing written.
    bar.handleCategoryMenuResult (0, codes);
    // A menu result of 0 means that nothing was picked. Had it been taken for a choice, one of the
    // three listed codes would have replaced FULL_STATE here.
    EXPECT_EQ (f.state().getProperty ("selectedPresetCategory").toString(), "FULL_STATE");
    EXPECT_FALSE (bar.isCategoryPopupShown());
}

TEST (TopBarCategoryMenu, TheInitialSelectionFollowsTheCurrentPresetCategory)
{
    // Pairs the stored category with the selection it leads to. A category that is not in the
    // bar's list and an empty one both fall back to CROSSFEED.
    const std::pair<const char*, const char*> cases[] = { { "GRAPHS_FULL", "GRAPHS_FULL" },
                                                          { "GRAPHS_SPLIT", "GRAPHS_SPLIT" },
                                                          { "FULL_STATE", "CROSSFEED" },
                                                          { "", "CROSSFEED" } };
    for (const auto& [category, expected] : cases)
    {
        // A new fixture for each case, so that a selection made in one cannot carry over into the
        // next.
        TopBarFixture f;
        f.state().setProperty ("currentPresetCategory", category, nullptr);
        // The fixture's bar was built before the property was set, so the list is rebuilt by hand
        // to make the initial choice again.
        f.bar->rebuildCategoryList();
        EXPECT_EQ (f.bar->getSelectedCategoryCode(), expected) << category;
    }
}

//==============================================================================
TEST (TopBarPresetDisplay, LabelColonAndTheCurrentNameOnlyWhenTheCategoryHasFiles)
{
    TopBarFixture f;
    auto& bar = *f.bar;
    auto& pill = bar.getPresetButton();
    // The name is set while the folder is still empty, which separates the two conditions: a
    // current name alone is not enough to be displayed.
    f.state().setProperty ("currentPresetCategory", "CROSSFEED", nullptr);
    f.state().setProperty ("currentPresetName", "Night Mix", nullptr);
    EXPECT_EQ (pill.getButtonText(), "Crossfeed Preset:") << "no crossfeed file at all";

    f.addPreset ("Night Mix [id=4f2c].xml", false);
    // A new file on disk changes no property, so nothing tells the bar about it and the display
    // has to be refreshed by a call.
    bar.updatePresetDisplay();
    EXPECT_EQ (pill.getButtonText(), "Crossfeed Preset: Night Mix");

    f.state().setProperty ("selectedPresetCategory", "GRAPHS_FULL", nullptr);
    // currentPresetName still holds "Night Mix" at this point. The name goes because the newly
    // selected category has no files.
    EXPECT_EQ (pill.getButtonText(), juce::String::fromUTF8 ("Graphs · Full Panel:"));
}

TEST (TopBarPresetDisplay, TheChangedMarkFollowsCurrentPresetDirty)
{
    TopBarFixture f;
    auto& pill = f.bar->getPresetButton();
    ASSERT_FALSE (pill.presetDirty);

    f.state().setProperty ("currentPresetDirty", true, nullptr);
    EXPECT_TRUE (pill.presetDirty);
    auto image = widgettest::paintOver (pill);
    // Kept as a copy, so that the same spot can be sampled again after the mark has gone and its
    // own bounds have become empty.
    const auto dot = pill.getDirtyMarkBounds();
    ASSERT_FALSE (dot.isEmpty());
    EXPECT_EQ (dot.getWidth(), 6.0f);
    EXPECT_NEAR (dot.getCentreY(), 15.0f, 0.01f);
    // Right after the caption, inside the pill.
    EXPECT_GE (dot.getX(), (float) pill.getCaptionArea().getX() +
                               (float) juce::jmin (pill.getCaptionWidth(), pill.getCaptionArea().getWidth()));
    EXPECT_TRUE (
        widgettest::pixelNear (image, (int) dot.getCentreX(), (int) dot.getCentreY(), ThemeColours::accentPrimary, 6));

    f.state().setProperty ("currentPresetDirty", false, nullptr);
    EXPECT_FALSE (pill.presetDirty);
    image = widgettest::paintOver (pill);
    EXPECT_TRUE (pill.getDirtyMarkBounds().isEmpty());
    // The tolerance is 40 here against 6 above. A small one makes the positive check strict, and a
    // large one does the same for this negative check: not even a colour close to the accent may
    // remain at the spot.
    EXPECT_FALSE (
        widgettest::pixelNear (image, (int) dot.getCentreX(), (int) dot.getCentreY(), ThemeColours::accentPrimary, 40));
}

TEST (TopBarPresetFiles, NamesComeFromTheFileNameWithoutTheIdSuffix)
{
    TopBarFixture f;
    // Covers the edges of the suffix rule. An id is cut only at the very end of the name, so "Odd
    // [id=1] tail" keeps its brackets, and only the last extension goes, so "Two.Dots.xml" becomes
    // "Two.Dots".
    const std::pair<const char*, const char*> cases[] = {
        { "Night Mix [id=4f2c].xml", "Night Mix" },
        { "Plain.xml", "Plain" },
        { "Two.Dots.xml", "Two.Dots" },
        { "Odd [id=1] tail.xml", "Odd [id=1] tail" },
    };
    for (const auto& [file, name] : cases)
        f.addPreset (file, false);
    // A file in the same folder with another extension, which must not turn up among the four
    // names expected below.
    f.addPreset ("notes.txt", false);

    const auto entries = f.bar->scanPresetFilesForCategory ("CROSSFEED");
    juce::StringArray names;
    for (const auto& entry : entries)
    {
        names.add (entry.name);
        // The second argument of addPreset was false for all of them, which puts them in the user
        // folder.
        EXPECT_FALSE (entry.isFactory);
    }
    // Name order, not the order of adding: "Odd [id=1] tail" was written last and is listed
    // second.
    EXPECT_EQ (names, juce::StringArray ({ "Night Mix", "Odd [id=1] tail", "Plain", "Two.Dots" }));
}

TEST (TopBarPresetFiles, GraphCategoriesListTheirOwnFolders)
{
    TopBarFixture f;
    // The third argument picks the graphs folder and leaving it out means crossfeed. One file per
    // category, so a scan that reached into a neighbouring folder would return more than one
    // entry.
    f.addPreset ("Wide.xml", true, "FULL");
    f.addPreset ("Mine.xml", false, "SPLIT");
    f.addPreset ("Crossfed.xml", false);
    // An assertion rather than an expectation, since the following lines index element 0, which an
    // empty result does not have.
    ASSERT_EQ (f.bar->scanPresetFilesForCategory ("GRAPHS_FULL").size(), 1u);
    EXPECT_EQ (f.bar->scanPresetFilesForCategory ("GRAPHS_FULL")[0].name, "Wide");
    EXPECT_TRUE (f.bar->scanPresetFilesForCategory ("GRAPHS_FULL")[0].isFactory);
    ASSERT_EQ (f.bar->scanPresetFilesForCategory ("GRAPHS_SPLIT").size(), 1u);
    EXPECT_EQ (f.bar->scanPresetFilesForCategory ("GRAPHS_SPLIT")[0].name, "Mine");
    EXPECT_TRUE (getCrossfeedPresetRoot().getChildFile ("FACTORY/CROSSFEED").isDirectory()) << "made when missing";
}

//==============================================================================
TEST (TopBarPresetStepping, UserAndFactoryFilesInOneCaseInsensitiveOrderWrapping)
{
    // The lower-case b is deliberate. By character code it would come after C, since 'b' is 98 and
    // 'C' is 67, so the order A, b, C shows that case is ignored. The three files also mix the
    // user and factory folders.
    TopBarFixture f;
    RecordingReader reader (f);
    const auto a = f.addPreset ("A.xml", false);
    f.addPreset ("b.xml", true);
    const auto c = f.addPreset ("C.xml", true);

    makeCurrent (f, a, "A");
    // From A at index 0 the steps go to 1, to 2, and then past the end back to 0. They build on
    // one another because the recorder makes each loaded file the current one.
    f.bar->stepPreset (1);
    f.bar->stepPreset (1);
    f.bar->stepPreset (1); // wraps to the first
    EXPECT_EQ (reader.asked, juce::StringArray ({ "b", "C", "A" }));
    EXPECT_EQ (reader.codes, juce::StringArray ({ "CROSSFEED", "CROSSFEED", "CROSSFEED" }));
    EXPECT_EQ (f.bar->getPresetButton().getButtonText(), "Crossfeed Preset: A");

    reader.asked.clear();
    // Index 0 minus one wraps to index 2, which is C.
    f.bar->stepPreset (-1); // from the first back to the last
    EXPECT_EQ (reader.asked, juce::StringArray ({ "C" }));

    // The preset browser's factory filter: only b and C are visited.
    reader.asked.clear();
    // The hook answers 0 for all presets, 1 for factory and 2 for user. It is asked when stepping,
    // so replacing it takes effect on the next step without a rebuild.
    f.bar->presetSourceFilter = [] { return 1; };
    // In the filtered list b, C the current file is last, so the first step wraps to b and the
    // second returns to C.
    makeCurrent (f, c, "C");
    f.bar->stepPreset (1);
    f.bar->stepPreset (1);
    EXPECT_EQ (reader.asked, juce::StringArray ({ "b", "C" }));
    // And the user filter: only A, which is then reloaded.
    reader.asked.clear();
    f.bar->presetSourceFilter = [] { return 2; };
    // C is current but not in the user list, so this press starts without a match and takes the
    // single file A. On the second press A is both current and alone, and is loaded again.
    f.bar->stepPreset (1);
    f.bar->stepPreset (1);
    EXPECT_EQ (reader.asked, juce::StringArray ({ "A", "A" }));
}

TEST (TopBarPresetStepping, TheCurrentFileIsSkippedUnlessItIsTheOnlyOne)
{
    TopBarFixture f;
    RecordingReader reader (f);
    const auto only = f.addPreset ("Only.xml", false);
    // With one file in the list, index 0 plus one and index 0 minus one both wrap to 0. Skipping
    // the current file there would leave the arrows without effect.
    makeCurrent (f, only, "Only");
    f.bar->stepPreset (1);
    f.bar->stepPreset (-1);
    EXPECT_EQ (reader.asked, juce::StringArray ({ "Only", "Only" }));
}

TEST (TopBarPresetStepping, AnUnknownCurrentPresetStepsToIndexOneOrTheLast)
{
    // Each direction gets its own fixture, because a successful step makes the loaded file current
    // and the second direction would no longer start from an unknown preset.
    for (const int delta : { 1, -1 })
    {
        TopBarFixture f;
        RecordingReader reader (f);
        f.addPreset ("A.xml", false);
        f.addPreset ("b.xml", true);
        f.addPreset ("C.xml", true);
        // No file has this name and no path is set, so the bar finds no match. It then steps as if
        // from index 0: forward gives 1, which is b, and backward wraps to 2, which is C.
        f.state().setProperty ("currentPresetName", "Elsewhere", nullptr);
        f.bar->stepPreset (delta);
        EXPECT_EQ (reader.asked, juce::StringArray ({ delta > 0 ? "b" : "C" })) << delta;
    }
}

TEST (TopBarPresetStepping, TheCurrentNameFindsTheEntryWhenThePathIsUnknown)
{
    TopBarFixture f;
    RecordingReader reader (f);
    f.addPreset ("A.xml", false);
    f.addPreset ("b.xml", true);
    f.addPreset ("C.xml", true);
    // Only the name is set. C is found at index 2 and the step wraps to A; without the match by
    // name the step would have gone to b, as for an unknown preset.
    f.state().setProperty ("currentPresetName", "C", nullptr);
    f.bar->stepPreset (1);
    EXPECT_EQ (reader.asked, juce::StringArray ({ "A" }));
}

TEST (TopBarPresetStepping, GraphCategoriesLoadNothingAndAFailingFileIsPassedOver)
{
    {
        TopBarFixture f;
        RecordingReader reader (f);
        // The folder is given two files, so the empty asked list below comes from the category and
        // not from a lack of presets.
        f.addPreset ("Wide.xml", true, "FULL");
        f.addPreset ("Tall.xml", false, "FULL");
        f.state().setProperty ("selectedPresetCategory", "GRAPHS_FULL", nullptr);
        f.bar->stepPreset (1);
        f.bar->stepPreset (-1);
        EXPECT_TRUE (reader.asked.isEmpty());
    }
    {
        TopBarFixture f;
        RecordingReader reader (f);
        const auto a = f.addPreset ("A.xml", false);
        f.addPreset ("b.xml", true);
        f.addPreset ("C.xml", true);
        reader.failing.add ("b");
        makeCurrent (f, a, "A");
        // One press tries files until one loads: b is refused and the same press goes on to C,
        // which becomes current.
        f.bar->stepPreset (1);
        EXPECT_EQ (reader.asked, juce::StringArray ({ "b", "C" }));
        EXPECT_EQ (f.state().getProperty ("currentPresetName").toString(), "C");

        // Every other file failing: nothing changes.
        reader.asked.clear();
        // Assigning replaces the earlier list. From C the step tries A and then b and stops after
        // one round; C itself is current and is not tried, so its properties stay as they were.
        reader.failing = { "A", "b" };
        f.bar->stepPreset (1);
        EXPECT_EQ (reader.asked, juce::StringArray ({ "A", "b" }));
        EXPECT_EQ (f.state().getProperty ("currentPresetName").toString(), "C");
    }
    {
        TopBarFixture f;
        RecordingReader reader (f);
        f.bar->stepPreset (1); // no files at all
        EXPECT_TRUE (reader.asked.isEmpty());
    }
}

TEST (TopBarPresetStepping, TheSwitchesStepAndPopBack)
{
    TopBarFixture f;
    RecordingReader reader (f);
    const auto a = f.addPreset ("A.xml", false);
    f.addPreset ("b.xml", true);
    makeCurrent (f, a, "A");
    auto& pill = f.bar->getPresetButton();
    // The second switch is next and the first is previous. They are toggles used as push buttons:
    // setting one runs the step, after which it has to read false again, ready for the next press.
    pill.setSecondSwitchState (true, true);
    EXPECT_EQ (reader.asked, juce::StringArray ({ "b" }));
    EXPECT_FALSE (pill.getSecondSwitchState());
    pill.setFirstSwitchState (true, true);
    EXPECT_EQ (reader.asked, juce::StringArray ({ "b", "A" }));
    EXPECT_FALSE (pill.getFirstSwitchState());
}

TEST (TopBarPresetStepping, TheDefaultReaderLoadsACrossfeedPresetFile)
{
    // No recorder is installed here, so the step goes through the reader the bar sets up for
    // itself and really changes parameters.
    TopBarFixture f;
    // The reader needs the crossfeed parameters to exist, so their absence ends the test here
    // instead of failing later at a null parameter.
    ASSERT_NE (f.processor->getCrossfeedParameterTree(), nullptr);
    auto* parameter = f.processor->getCrossfeedParameters().getParameter ("cf_enabled");
    ASSERT_NE (parameter, nullptr);

    // A crossfeed preset as the preset library writes it: the parameters as attributes.
    const auto file = f.addPreset ("Wide [id=0f8e3c2a].xml", false);
    // Replaces the contents that addPreset gave the file. The raw string spares escaping the
    // quotes around the attributes.
    file.replaceWithText (R"(<PARAMETERS name="Wide" cf_enabled="0" cf_cutoff="1200" cf_wetdry="35"/>)");
    // Nothing is current and there is one file, so the step lands on it whatever the starting
    // index.
    f.bar->stepPreset (1);
    EXPECT_EQ (f.state().getProperty ("currentPresetName").toString(), "Wide");
    EXPECT_EQ (f.state().getProperty ("currentPresetCategory").toString(), "CROSSFEED");
    EXPECT_EQ (f.state().getProperty ("currentPresetFilePath").toString(), file.getFullPathName());
    // getValue() is normalised to the range 0 to 1, so it is converted back to the parameter's own
    // units, in which the file states its values.
    EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getValue()), 0.0f);
    EXPECT_EQ (f.bar->getPresetButton().getButtonText(), "Crossfeed Preset: Wide");
}

//==============================================================================
TEST (TopBarProductState, AnEmptySlotCapturesAndBecomesActive)
{
    TopBarFixture f;
    auto& processor = *f.processor;
    // A fresh processor fills slot A with its initial state; empty it first.
    processor.getProductState().setCompareSlot (0, {});
    // The value -1 means that no slot is active. Slots count from 0, so A is 0 and D is 3.
    processor.getProductState().setActiveCompareSlot (-1);
    // The two calls above changed the product state directly, so the bar is brought up to date by
    // hand before the pill is read.
    f.bar->syncProductStateButtons();
    ASSERT_FALSE (f.bar->getPresetButton().isSlotFilled (0));
    f.bar->handleProductStateAction (HorizontalButtonWDualToggle::slotA);
    // Asserted first because the checks below read the slot's label, which has a meaning only once
    // the press has filled the slot.
    ASSERT_TRUE (processor.getProductState().getCompareSlot (0).isValid());
    EXPECT_EQ (processor.getProductState().getCompareSlot (0).label, "Top bar slot");
    EXPECT_EQ (processor.getProductState().getActiveCompareSlot(), 0);
    EXPECT_EQ (f.bar->getPresetButton().activeSlot, 0);
    EXPECT_TRUE (f.bar->getPresetButton().isSlotFilled (0));
    EXPECT_FALSE (f.bar->getPresetButton().isSlotFilled (1));
}

TEST (TopBarProductState, AFilledSlotIsAppliedAndBecomesActive)
{
    TopBarFixture f;
    auto& processor = *f.processor;
    // This parameter is the marker that tells the two states apart: 1 goes into the slot, and the
    // live value is then set to 0. Reading 1 after the press shows that the slot was applied and
    // not captured over.
    editortest::setParameter (processor, "nav7_button", 1.0f);
    processor.getProductState().setCompareSlot (1, processor.captureProductStateSnapshot ("B"));
    // A copy taken before the press, for the later check that applying a slot does not write back
    // into it.
    const auto stored = processor.getProductState().getCompareSlot (1).mainState;
    editortest::setParameter (processor, "nav7_button", 0.0f);

    f.bar->handleProductStateAction (HorizontalButtonWDualToggle::slotB);
    EXPECT_EQ (editortest::parameterValue (processor, "nav7_button"), 1.0f) << "B's state applied";
    EXPECT_EQ (processor.getProductState().getActiveCompareSlot(), 1);
    EXPECT_EQ (processor.getProductState().getCompareSlot (1).mainState, stored) << "the slot itself is unchanged";
    EXPECT_EQ (f.bar->getPresetButton().activeSlot, 1);
}

TEST (TopBarProductState, CopyThenASlotPastesAppliesAndDisarms)
{
    TopBarFixture f;
    auto& processor = *f.processor;
    auto& bar = *f.bar;
    // The copy is taken while the marker parameter is 1. It is set to 0 before the slot is
    // pressed, so the pasted state and the live state can be told apart.
    editortest::setParameter (processor, "nav7_button", 1.0f);
    bar.handleProductStateAction (HorizontalButtonWDualToggle::copy);
    EXPECT_TRUE (bar.isCopyArmed());
    EXPECT_TRUE (bar.getPresetButton().copyActive);
    EXPECT_EQ (processor.getProductState().getCopyBuffer().label, "Top bar copy");
    // The fixture's clipboard counts the writes and keeps the last text, so one press of copy must
    // produce exactly one write.
    EXPECT_EQ (f.clipboard->copies, 1);
    EXPECT_TRUE (f.clipboard->last.contains ("NEVOProductStateClipboard"));

    editortest::setParameter (processor, "nav7_button", 0.0f);
    // Slot C is empty, and without an armed copy this press would capture the live state with its
    // 0. The armed copy takes precedence: the buffer goes into the slot, is applied and the arming
    // ends.
    bar.handleProductStateAction (HorizontalButtonWDualToggle::slotC);
    EXPECT_EQ (processor.getProductState().getCompareSlot (2).mainState,
               processor.getProductState().getCopyBuffer().mainState)
        << "C holds the copy";
    EXPECT_EQ (editortest::parameterValue (processor, "nav7_button"), 1.0f) << "and it was applied";
    EXPECT_EQ (processor.getProductState().getActiveCompareSlot(), 2);
    EXPECT_FALSE (bar.isCopyArmed());
    EXPECT_FALSE (bar.getPresetButton().copyActive);
    EXPECT_EQ (bar.getPresetButton().activeSlot, 2);
}

TEST (TopBarProductState, CopyTwiceOnlyDisarms)
{
    TopBarFixture f;
    auto& bar = *f.bar;
    bar.handleProductStateAction (HorizontalButtonWDualToggle::copy);
    const auto captured = f.processor->getProductState().getCopyBuffer().mainState;
    // The second press acts as a cancel. It disarms without capturing, so the buffer and the
    // clipboard keep what the first press put there.
    bar.handleProductStateAction (HorizontalButtonWDualToggle::copy);
    EXPECT_FALSE (bar.isCopyArmed());
    EXPECT_EQ (f.processor->getProductState().getCopyBuffer().mainState, captured) << "one capture";
    EXPECT_EQ (f.clipboard->copies, 1) << "one clipboard write";
}

TEST (TopBarProductState, UndoKeepsTheCopyArmed)
{
    TopBarFixture f;
    auto& processor = *f.processor;
    auto& bar = *f.bar;
    bar.handleProductStateAction (HorizontalButtonWDualToggle::copy);
    // Undo and redo belong to the same row and the same handler as the slots, but do not use up
    // the armed copy. Only the slot press further down ends it.
    bar.handleProductStateAction (HorizontalButtonWDualToggle::undo);
    bar.handleProductStateAction (HorizontalButtonWDualToggle::redo);
    EXPECT_TRUE (bar.isCopyArmed());
    bar.handleProductStateAction (HorizontalButtonWDualToggle::slotD);
    EXPECT_EQ (processor.getProductState().getCompareSlot (3).mainState,
               processor.getProductState().getCopyBuffer().mainState)
        << "the next slot press still pastes";
    EXPECT_FALSE (bar.isCopyArmed());
}

TEST (TopBarProductState, ASecondBarShowsSlotsButNotTheOtherBarsArmedCopy)
{
    TopBarFixture f;
    auto& bar = *f.bar;
    bar.handleProductStateAction (HorizontalButtonWDualToggle::slotA);
    bar.handleProductStateAction (HorizontalButtonWDualToggle::slotB);
    bar.handleProductStateAction (HorizontalButtonWDualToggle::copy);

    // Built after the presses on the same processor. Which slots are filled and active is read
    // from the processor's product state, whereas the armed copy belongs to the bar that was
    // pressed and so does not show here.
    TopBarPanel second (f.processor->getMainParameters(), *f.processor);
    auto& pill = second.getPresetButton();
    EXPECT_TRUE (pill.isSlotFilled (0));
    EXPECT_TRUE (pill.isSlotFilled (1));
    EXPECT_FALSE (pill.isSlotFilled (2));
    EXPECT_EQ (pill.activeSlot, 1);
    EXPECT_FALSE (pill.copyActive);
    EXPECT_FALSE (second.isCopyArmed());

    // The processor's notifications reach both bars.
    bar.handleProductStateAction (HorizontalButtonWDualToggle::slotC);
    // Nothing is called on the second bar. The press on the first one changes the processor, whose
    // notification has already reached this pill when the call returns.
    EXPECT_EQ (pill.activeSlot, 2);
    EXPECT_TRUE (pill.isSlotFilled (2));
}

TEST (TopBarProductState, ThePillsActionsReachTheBar)
{
    TopBarFixture f;
    auto& pill = f.bar->getPresetButton();
    // Calling an empty std::function throws, so a hook that was not set has to end the test here.
    ASSERT_TRUE ((bool) pill.onProductStateAction);
    pill.onProductStateAction (HorizontalButtonWDualToggle::slotA);
    EXPECT_EQ (f.processor->getProductState().getActiveCompareSlot(), 0);
}

TEST (TopBarProductState, AClickOnThePillBodyGoesToTheOwner)
{
    TopBarFixture f;
    int clicks = 0;
    f.bar->onPresetButtonClicked = [&] { ++clicks; };
    // triggerClick posts the click instead of running it, so the message loop has to turn before
    // the callback is reached. The wait ends at the first click or after a second.
    f.bar->getPresetButton().triggerClick();
    testsupport::pumpUntil ([&] { return clicks > 0; }, 1000);
    EXPECT_EQ (clicks, 1);
    EXPECT_FALSE (f.bar->getPresetButton().getToggleState()) << "clicking does not toggle the pill";
}

TEST (TopBarProductState, TourTargetsReadTheRowAndTheHistory)
{
    TopBarFixture f (true);
    TargetRegistry registry;
    f.bar->registerDemoTargets (registry);
    // Reads a target's value by its id. A missing target, or one without a getter, gives "(none)",
    // which keeps it distinct from the void value that the last check of the test looks for.
    const auto value = [&] (const char* id)
    {
        const auto* target = registry.findTarget (id);
        return target != nullptr && target->getValue ? target->getValue() : juce::var ("(none)");
    };

    EXPECT_NE (registry.findTarget ("panel.topBar"), nullptr);
    EXPECT_NE (registry.findTarget ("button.topBar.bypass"), nullptr);
    EXPECT_EQ (value ("button.topBar.productStateCopy").toString(), "idle");
    f.bar->handleProductStateAction (HorizontalButtonWDualToggle::copy);
    EXPECT_EQ (value ("button.topBar.productStateCopy").toString(), "armed");

    // A fresh history holds one entry: nothing to undo or redo.
    EXPECT_EQ (value ("button.topBar.productStateUndo").toString(), "unavailable");
    EXPECT_EQ (value ("button.topBar.productStateRedo").toString(), "unavailable");

    // The copy is still armed, so this press pastes into B and makes it active. D has not been
    // touched and reads as empty.
    f.bar->handleProductStateAction (HorizontalButtonWDualToggle::slotB);
    EXPECT_EQ (value ("button.topBar.productStateSlotB").toString(), "active");
    EXPECT_EQ (value ("button.topBar.productStateSlotD").toString(), "empty");

    int opened = 0;
    f.bar->onOpenAudioSettings = [&] { ++opened; };
    const auto* settings = registry.findTarget ("button.topBar.audioSettings");
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ ((double) settings->getValue(), 0.0);
    // Setting the target's value works like pressing the button: it calls the owner's hook once,
    // and the target reads 1 afterwards.
    settings->setValue (1.0);
    EXPECT_EQ (opened, 1);
    EXPECT_EQ ((double) settings->getValue(), 1.0);

    // The registry outlives the bar, so its getters have to notice that the bar is gone. The
    // target stays registered, which is why the answer is void and not "(none)".
    f.bar.reset();
    EXPECT_TRUE (value ("button.topBar.productStateCopy").isVoid()) << "an empty value once the bar is gone";
}

//==============================================================================
namespace topbarbrowserfiltertest
{
using Editor = NEVOLimiterAudioProcessorEditorV2;

/** A crossfeed preset: its name, folder and the low-pass frequency it sets. */
struct Preset
{
    const char* name;
    bool factory;
    // Different for each preset, so the parameter value read after a step identifies the file that
    // was really loaded, independently of the name property.
    float cutoff;
};

// Factory and user names alternate in the name order, so neither filter leaves a run of the full order.
const Preset presetLibrary[] = {
    { "Alpha", true, 1100.0f },
    { "Bravo", false, 1500.0f },
    { "Charlie", true, 1300.0f },
    { "Delta", false, 1700.0f },
};

/** The main editor in a parent, on a fresh data folder holding the given crossfeed presets. */
struct EditorFixture
{
    // The members are initialised before this body runs, so the temporary home is already in force
    // when the preset folder is looked up. The files are written before the editor is made, so it
    // finds them from the start.
    explicit EditorFixture (std::initializer_list<Preset> presets)
    {
        // The tests compare the pill's caption with English text, and the language is held by a
        // singleton that an earlier test may have changed.
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        int n = 0;
        for (const auto& preset : presets)
        {
            juce::XmlElement root ("PARAMETERS");
            root.setAttribute ("name", preset.name);
            root.setAttribute ("category", "CROSSFEED");
            // The added digit completes the last group of the id: the first preset ends in
            // 708677289501 and the second in 708677289502. That gives distinct, well-formed ids
            // for up to nine presets.
            root.setAttribute ("preset_uuid", juce::String::formatted ("0f8fad5b-d9cb-469f-a165-70867728950%d", ++n));
            root.setAttribute ("cf_cutoff", preset.cutoff);
            const auto folder =
                getCrossfeedPresetRoot().getChildFile (preset.factory ? "FACTORY/CROSSFEED" : "USER/CROSSFEED");
            // The home is new, so the folder may not exist yet. The call also creates missing
            // parents and does no harm when the folder is already there.
            folder.createDirectory();
            root.writeTo (folder.getChildFile (juce::String (preset.name) + ".xml"));
        }

        processor = editortest::makeProcessorWith();
        editor = std::make_unique<Editor> (*processor, processor->getMainParameters());
        // The slide runs on the fixture's clock, so openBrowser can move it to its end without
        // waiting in real time.
        editor->setSlideClock (clock.clock());
        parent.setSize (editor->getWidth(), editor->getHeight());
        parent.addAndMakeVisible (*editor);
    }

    ~EditorFixture()
    {
        // The editor refers to the processor and has to go first. The messages both leave behind
        // are delivered next, while the home folder still exists, and the folder is deleted last.
        editor.reset();
        processor.reset();
        testsupport::pumpMessages (5);
        // The overload that takes an error code does not throw for a file system error, which
        // matters in a destructor. A folder that could not be deleted does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all (home, ignored);
    }

    // Dereferences without a check. A test that depends on the top bar can assert the pointer
    // first, as the first test below does.
    TopBarPanel& bar() const { return *editor->getTopBar(); }
    PresetPanel& browser() const { return *dynamic_cast<PresetPanel*> (editor->getLibraryPresetsPage()); }

    /** Opens the library drawer on the presets page and lets its slide and list refresh run. */
    void openBrowser()
    {
        editor->openLibraryPresetsPage();
        auto* library = editor->getLibraryPanel();
        // The animation gets two frames, the first at the time the drawer was opened and the
        // second 300 ms later, instead of a wait in real time.
        clock.advance (0);
        library->advanceAnimation();
        clock.advance (300);
        library->advanceAnimation();
        // The browser reads its folders on a worker; its list arrives as a posted swap.
        EXPECT_TRUE (testsupport::pumpUntil ([this] { return browser().getListReloadCount() > 0; }));
        testsupport::deliverPostedCalls();
    }

    void click (HorizontalButton& pill)
    {
        // The click is posted, so the posted calls are delivered here and its effects can be read
        // as soon as this returns.
        pill.triggerClick();
        testsupport::deliverPostedCalls();
    }

    /** Presses the top bar's next arrow. */
    void next() { bar().getPresetButton().setSecondSwitchState (true, true); }

    juce::String currentName() const
    {
        return processor->getMainParameters().state.getProperty ("currentPresetName").toString();
    }

    float cutoff() const
    {
        auto* parameter = processor->getCrossfeedParameters().getParameter ("cf_cutoff");
        // Converted from the normalised value to the unit used in the preset table, so the two can
        // be compared directly.
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    /** The names the browser lists, sorted. */
    juce::StringArray browserNames() const
    {
        juce::StringArray names;
        // Rows of other kinds are in the same list and are passed over; the preset's name is read
        // from rows of kind 2.
        for (const auto& row : browser().presetRows)
            if (row.kind == 2)
                names.add (row.preset.name);
        // Sorted without regard to case, so the comparison is about which presets are listed and
        // not about the order in which the browser shows them.
        names.sort (true);
        return names;
    }

    /** Presses next that many times; the name loaded after each press. Checks each load's parameter value. */
    juce::StringArray stepNext (int presses)
    {
        juce::StringArray loaded;
        for (int i = 0; i < presses; ++i)
        {
            // The load happens within the call, so the name and the parameter can be read straight
            // after it. If a press loads nothing, the name that was current before is added again.
            next();
            loaded.add (currentName());
            for (const auto& preset : presetLibrary)
            {
                if (currentName() == preset.name)
                {
                    EXPECT_FLOAT_EQ (cutoff(), preset.cutoff) << preset.name;
                }
            }
        }
        return loaded;
    }

    ScopedInterfaceFonts fonts;
    // The order of these members matters: homeScope is initialised from home, so home has to stay
    // above it.
    std::filesystem::path home = topbartest::TopBarFixture::makeTemporaryFolder();
    testsupport::ScopedHome homeScope { home.string() };
    slidetest::ManualClock clock;
    juce::Component parent;
    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
    std::unique_ptr<Editor> editor;
};

TEST (TopBarBrowserFilter, TheArrowsStepOnlyThroughWhatTheBrowsersChoiceShows)
{
    EditorFixture f { presetLibrary[0], presetLibrary[1], presetLibrary[2], presetLibrary[3] };
    ASSERT_NE (f.editor->getTopBar(), nullptr);
    ASSERT_NE (f.processor->getCrossfeedParameterTree(), nullptr);
    ASSERT_TRUE ((bool) f.bar().presetSourceFilter);
    f.openBrowser();
    ASSERT_TRUE (f.browser().isOpen);

    // With no current preset the first press lands on the second entry of the filtered order.
    const struct
    {
        // A pointer to the accessor of the browser's pill, so that the loop can press a different
        // pill in each case.
        HorizontalButton& (PresetPanel::*pill)();
        int filter;
        // shown is the content of the browser's list in name order, and stepped is the name
        // expected after each press of next. The length of stepped also sets the number of
        // presses.
        juce::StringArray shown, stepped;
    } cases[] = {
        { &PresetPanel::getUserButton, 2, { "Bravo", "Delta" }, { "Delta", "Bravo", "Delta", "Bravo" } },
        { &PresetPanel::getFactoryButton, 1, { "Alpha", "Charlie" }, { "Charlie", "Alpha", "Charlie", "Alpha" } },
        { &PresetPanel::getAllButton, 0, { "Alpha", "Bravo", "Charlie", "Delta" }, { "Bravo", "Charlie", "Delta" } },
    };
    // The cases share one fixture and depend on their order. User steps through Bravo and Delta
    // and ends on Bravo, which the factory list lacks, so that case starts at its second entry,
    // Charlie. It ends on Alpha, from where the full list goes on to Bravo.
    for (const auto& c : cases)
    {
        f.click ((f.browser().*c.pill)());
        // Checked before stepping, since a click that did not reach the pill would leave the old
        // filter and make the results below misleading.
        ASSERT_EQ (f.browser().getSourceFilter(), c.filter);
        EXPECT_EQ (f.bar().presetSourceFilter(), c.filter);
        EXPECT_EQ (f.browserNames(), c.shown) << c.filter;
        EXPECT_EQ (f.stepNext (c.stepped.size()), c.stepped) << c.filter;
        EXPECT_EQ (f.bar().getPresetButton().getButtonText(), "Crossfeed Preset: " + c.stepped[c.stepped.size() - 1]);
    }
}

TEST (TopBarBrowserFilter, WithTheBrowserNeverOpenedEveryPresetIsStepped)
{
    EditorFixture f { presetLibrary[0], presetLibrary[1], presetLibrary[2], presetLibrary[3] };
    // The browser page exists although it was not opened, so its filter can be asked and gives 0,
    // for all presets.
    EXPECT_FALSE (f.browser().isOpen);
    ASSERT_TRUE ((bool) f.bar().presetSourceFilter);
    EXPECT_EQ (f.bar().presetSourceFilter(), 0);
    // Nothing is current at first, so stepping starts at the second entry, Bravo. After Delta it
    // wraps to Alpha, and the fifth press reaches Bravo again.
    EXPECT_EQ (f.stepNext (5), juce::StringArray ({ "Bravo", "Charlie", "Delta", "Alpha", "Bravo" }));

    // The hook outlives the editor: without a browser it answers "all".
    const auto hook = f.bar().presetSourceFilter;
    f.browser().setSourceFilter (2);
    // The copied hook sees a choice made after the copy was taken, so it asks the browser at each
    // call and does not hold a fixed value.
    EXPECT_EQ (hook(), 2);
    f.editor.reset();
    EXPECT_EQ (hook(), 0);
}

TEST (TopBarBrowserFilter, AChoiceWithoutFilesStepsNothingAndTheDisplayFollowsTheChoice)
{
    // Both presets are factory ones, so the user filter leaves an empty list while the current
    // preset still has its file.
    EditorFixture f { presetLibrary[0], presetLibrary[2] };
    auto& pill = f.bar().getPresetButton();
    EXPECT_EQ (f.stepNext (1), juce::StringArray ({ "Charlie" }));
    // Kept for the check after the presses below. Name, path and parameter value together show
    // that nothing was loaded.
    const auto path = f.processor->getMainParameters().state.getProperty ("currentPresetFilePath").toString();
    EXPECT_EQ (pill.getButtonText(), "Crossfeed Preset: Charlie");

    // No user file: the display drops the name at once and the arrows load nothing.
    f.browser().setSourceFilter (2);
    // The display follows the filter as well as the category: with no file left to list, the
    // caption ends at the colon, although the current preset has not changed.
    EXPECT_EQ (pill.getButtonText(), "Crossfeed Preset:");
    f.next();
    pill.setFirstSwitchState (true, true);
    EXPECT_EQ (f.currentName(), "Charlie");
    EXPECT_EQ (f.processor->getMainParameters().state.getProperty ("currentPresetFilePath").toString(), path);
    EXPECT_FLOAT_EQ (f.cutoff(), 1300.0f);

    // Back to everything through the browser's pill: the name is shown again.
    f.openBrowser();
    f.click (f.browser().getAllButton());
    EXPECT_EQ (pill.getButtonText(), "Crossfeed Preset: Charlie");
    // Charlie is the second of two entries, so the step wraps to Alpha. The current position was
    // not lost while the filter hid it.
    EXPECT_EQ (f.stepNext (1), juce::StringArray ({ "Alpha" }));
}
} // namespace topbarbrowserfiltertest

//==============================================================================
namespace topbartooltips
{
using Pill = HorizontalButtonWDualToggle;

const juce::Colour darkBackdrop (0xff0c0213);

// These are the English texts in full. A change to their wording in the English language data has
// to be repeated here.
const juce::String previousText = "Load the previous preset in the selected category.";
const juce::String nextText = "Load the next preset in the selected category.";
const juce::String previousUnavailableText =
    "Steps to the previous crossfeed preset. Available while the category is Crossfeed Preset.";
const juce::String nextUnavailableText =
    "Steps to the next crossfeed preset. Available while the category is Crossfeed Preset.";
const juce::String bodyText = "Open the preset manager to load, save, and organize presets.";

/** A plug-in form top bar (1400 by 40) at the top of a window of its own at (100, 100), with a tooltip watching
    the window, its tooltips set by a language change and its pill laid out by a paint. */
struct BarInAWindow
{
    BarInAWindow()
    {
        // The bar takes the top 40 of the 200 pixels. The free area below it gives the pointer
        // somewhere to rest that has no tooltip but is still in the same window.
        host.setBounds (100, 100, 1400, 200);
        host.addAndMakeVisible (*f.bar);
        // At the window's origin on purpose: inWindow adds the pill's position within the bar and
        // nothing else, so the bar's coordinates have to equal the window's.
        f.bar->setBounds (0, 0, 1400, 40);
        // Creates the native window and with it the peer through which pointerAt sends its events.
        host.addToDesktop (0);
        host.setVisible (true);
        // The arrows' tooltips stay empty until the first language change, so it comes before
        // anything reads them. The paint that follows settles where the controls lie.
        f.bar->localeChanged();
        layOutPill();
        tooltip->startWatching (&host);
    }

    ~BarInAWindow()
    {
        // Watching ends while the window still exists, and the tooltip goes before the window it
        // was watching.
        tooltip->stopWatching (&host);
        tooltip.reset();
        host.removeFromDesktop();
        // The fixture owns the bar and the window merely shows it, so the bar is taken out here
        // and deleted later with the fixture.
        host.removeChildComponent (f.bar.get());
    }

    Pill& pill() { return f.bar->getPresetButton(); }
    void layOutPill() { widgettest::paintButtonOver (pill(), false, false); }
    /** A point of the pill in the window's coordinates. */
    juce::Point<float> inWindow (juce::Point<float> onPill) { return onPill + pill().getPosition().toFloat(); }

    /** What the window system hands the window's peer for a pointer of that kind at a point, no button down. */
    void pointerAt (juce::MouseInputSource::InputSourceType type, juce::Point<float> position)
    {
        auto* peer = host.getPeer();
        // Leaves this helper alone: the failure is recorded, but the calling test carries on.
        ASSERT_NE (peer, nullptr);
        peer->handleMouseEvent (type, position, {}, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    }

    TopBarFixture f;
    juce::Component host;
    std::unique_ptr<EventDrivenTooltip> tooltip = makeEventDrivenTooltip();
};

/** One control of the pill: where it lies and the tooltip it has. */
struct Control
{
    juce::String name;
    // Functions rather than stored values, so that position and text are read from the pill when
    // used, after its layout and language are settled.
    std::function<juce::Rectangle<float> (Pill&)> bounds;
    std::function<juce::String (Pill&)> tooltip;
};

std::vector<Control> pillControls()
{
    std::vector<Control> controls {
        { "category switch", [] (Pill& p) { return p.getChevronBounds(); }, [] (Pill& p) { return p.chevronTooltip; } },
        { "previous", [] (Pill& p) { return p.getFirstSwitchBounds(); },
          [] (Pill& p) { return p.firstSwitchTooltip; } },
        { "next", [] (Pill& p) { return p.getSecondSwitchBounds(); }, [] (Pill& p) { return p.secondSwitchTooltip; } },
    };
    // Listed in the order of the pill's action numbers. The loop below indexes this array up to
    // numActions, so a new action needs a name here too.
    const char* actionNames[] { "slot A", "slot B", "slot C", "slot D", "copy", "undo", "redo" };
    for (int i = 0; i < Pill::numActions; ++i)
        controls.push_back ({ actionNames[i], [i] (Pill& p) { return p.getActionBounds (i); },
                              [i] (Pill& p) { return p.getActionTooltip (i); } });
    // The caption area belongs to the pill itself and not to one of its controls, so the pill's
    // general tooltip is expected there.
    controls.push_back (
        { "body", [] (Pill& p) { return p.getCaptionArea().toFloat(); }, [] (Pill&) { return bodyText; } });
    return controls;
}

/** The largest distance of a channel from the colour at the middle of the area's top row (the face above the
    icon). */
int inkIn (const juce::Image& image, juce::Rectangle<int> area)
{
    // The reference colour is taken from the image itself, so the measure works in both themes. It
    // relies on the icon staying clear of the middle of the top row.
    const auto face = image.getPixelAt (area.getCentreX(), area.getY());
    int ink = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            // Takes the largest difference of the three channels. A face of (40, 40, 50) and a
            // pixel of (100, 60, 55) differ by 60, 20 and 5, which counts as 60.
            ink = juce::jmax (ink, std::abs (c.getRed() - face.getRed()), std::abs (c.getGreen() - face.getGreen()),
                              std::abs (c.getBlue() - face.getBlue()));
        }
    return ink;
}
} // namespace topbartooltips

//==============================================================================
// However the pointer reaches a control of the pill, without moving on it, the tooltip waiting is that control's,
// not the pill's own: an enter alone (the pill's handler, then the watched tree's listener, as the framework
// calls them), a jump of the mouse and a pen's first contact, which the framework sends as an enter with a move
// at the same point.
TEST (TopBarTooltip, APointerArrivingOnAControlWithoutMovingGetsThatControlsTooltip)
{
    using namespace topbartooltips;
    // Events go through a native window, so without a display the test is reported as skipped and
    // not as failed.
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs a display";

    BarInAWindow w;
    auto& pill = w.pill();
    auto& listener = w.tooltip->getMouseListener();
    const juce::Point<float> outside (5.0f, 150.0f); // the window below the bar: no tooltip

    using Source = juce::MouseInputSource::InputSourceType;
    // One way of reaching a control and the matching way of leaving it. Both take a point on the
    // pill; those that go through the window convert it themselves.
    struct Arrival
    {
        const char* name;
        std::function<void (juce::Point<float> onPill)> arrive, leave;
    };
    const Arrival arrivals[] {
        { "an enter alone",
          [&] (juce::Point<float> at)
          {
              const auto event = widgettest::mouseAt (pill, at.x, at.y);
              // The pill has to go first: its handler puts the tooltip of the control at this
              // point in place, and the listener then reads it.
              pill.mouseEnter (event);
              listener.mouseEnter (event);
          },
          [&] (juce::Point<float> at)
          {
              const auto event = widgettest::mouseAt (pill, at.x, at.y);
              pill.mouseExit (event);
              listener.mouseExit (event);
          } },
        { "a jump of the mouse", [&] (juce::Point<float> at) { w.pointerAt (Source::mouse, w.inWindow (at)); },
          [&] (juce::Point<float>) { w.pointerAt (Source::mouse, outside); } },
        { "a pen", [&] (juce::Point<float> at) { w.pointerAt (Source::pen, w.inWindow (at)); },
          [&] (juce::Point<float>) { w.pointerAt (Source::pen, outside); } },
    };
    // The framework makes the pen's input source at its first event, which it drops.
    w.pointerAt (Source::pen, outside);

    // Each control is left before the next is reached, so each arrival is a fresh enter and not a
    // move within the pill.
    for (const auto& arrival : arrivals)
    {
        for (const auto& control : pillControls())
        {
            SCOPED_TRACE ((juce::String (arrival.name) + ", " + control.name).toStdString());
            const auto expected = control.tooltip (pill);
            // Guards the comparisons below, which an empty expected text could satisfy although no
            // tooltip was set.
            ASSERT_TRUE (expected.isNotEmpty());
            // If a control had the same text as the body, showing the pill's own tooltip by
            // mistake would go unnoticed.
            if (control.name != "body")
                EXPECT_NE (expected, bodyText);

            const auto at = control.bounds (pill).getCentre();
            arrival.arrive (at);
            EXPECT_TRUE (w.tooltip->isWaiting());
            EXPECT_EQ (w.tooltip->getTarget(), &pill);
            EXPECT_EQ (w.tooltip->getPendingText(), expected);

            // The tooltip appears when its delay runs out. Calling the timer directly replaces the
            // wait.
            w.tooltip->timerCallback();
            EXPECT_TRUE (w.tooltip->isTooltipShown());
            EXPECT_EQ (w.tooltip->getShownText(), expected);

            arrival.leave (at);
            EXPECT_FALSE (w.tooltip->isTooltipShown());
        }
    }
}

//==============================================================================
// The arrows step only with the crossfeed category: with a graphs category selected they are unavailable (a press
// loads nothing and does not reach the pill, which would open the preset browser) and their tooltips say they
// step through crossfeed presets; back on the crossfeed category they step and say so again.
TEST (TopBarStepArrows, UnavailableWhileAGraphsCategoryIsSelectedAndStepAgainWithCrossfeed)
{
    using namespace topbartooltips;
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs a display";

    BarInAWindow w;
    auto& bar = *w.f.bar;
    auto& pill = w.pill();
    w.f.addPreset ("A.xml", false);
    w.f.addPreset ("B.xml", true);
    w.f.addPreset ("Wide.xml", true, "FULL");
    w.f.addPreset ("Tall.xml", false, "SPLIT");
    juce::StringArray loaded;
    // Reports success without writing the current-preset properties, so no preset becomes current
    // and each press starts from the same state. One press on an available arrow therefore asks
    // for exactly one file.
    bar.presetReader = [&] (const juce::File& file, const juce::String&)
    {
        loaded.add (file.getFileNameWithoutExtension());
        return true;
    };
    int bodyClicks = 0;
    bar.onPresetButtonClicked = [&] { ++bodyClicks; };

    struct Case
    {
        const char* category;
        bool steps;
    };
    // Crossfeed comes first and again last, which shows that the arrows recover after the graphs
    // categories.
    const Case cases[] {
        { "CROSSFEED", true }, { "GRAPHS_FULL", false }, { "GRAPHS_SPLIT", false }, { "CROSSFEED", true }
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.category);
        w.f.state().setProperty ("selectedPresetCategory", c.category, nullptr);
        ASSERT_EQ (bar.getSelectedCategoryCode(), c.category);
        // The caption has changed with the category, so the pill is painted again before the
        // bounds of its arrows are used for the pointer.
        w.layOutPill();

        EXPECT_EQ (bar.canStepPresets(), c.steps);
        EXPECT_EQ (pill.isFirstSwitchEnabled(), c.steps);
        EXPECT_EQ (pill.isSecondSwitchEnabled(), c.steps);
        EXPECT_EQ (pill.firstSwitchTooltip, c.steps ? previousText : previousUnavailableText);
        EXPECT_EQ (pill.secondSwitchTooltip, c.steps ? nextText : nextUnavailableText);

        // Resting on each arrow shows its text; a press on it steps, or does nothing at all.
        for (const auto& [bounds, expected] : { std::pair { pill.getFirstSwitchBounds(), pill.firstSwitchTooltip },
                                                std::pair { pill.getSecondSwitchBounds(), pill.secondSwitchTooltip } })
        {
            // The pointer first goes below the bar, so that the second arrow is also reached from
            // outside and not by a move from the first one.
            w.pointerAt (juce::MouseInputSource::InputSourceType::mouse, { 5.0f, 150.0f });
            w.pointerAt (juce::MouseInputSource::InputSourceType::mouse, w.inWindow (bounds.getCentre()));
            EXPECT_EQ (w.tooltip->getPendingText(), expected);

            loaded.clear();
            peerinput::click (w.host, w.inWindow (bounds.getCentre()));
            // With a graphs category the press must load nothing, although the crossfeed files and
            // the graphs files both exist.
            EXPECT_EQ (loaded.size(), c.steps ? 1 : 0) << loaded.joinIntoString (", ");
            EXPECT_FALSE (pill.getFirstSwitchState());
            EXPECT_FALSE (pill.getSecondSwitchState());
        }
        // Counts presses that slipped through an arrow to the pill's body. It stays at 0 over all
        // the cases, for the available arrows too.
        EXPECT_EQ (bodyClicks, 0);
        EXPECT_FALSE (bar.isCategoryPopupShown());
    }

    // The pill's body still opens the browser under a graphs category.
    w.f.state().setProperty ("selectedPresetCategory", "GRAPHS_FULL", nullptr);
    peerinput::click (w.host, w.inWindow (pill.getCaptionArea().getCentre().toFloat()));
    EXPECT_EQ (bodyClicks, 1);
}

// Built with a graphs category already chosen, the bar starts with the arrows unavailable, and has no tooltips
// until its first language change.
TEST (TopBarStepArrows, AGraphsCategoryAtConstructionAndTheFirstLanguageChange)
{
    using namespace topbartooltips;
    TopBarFixture f;
    // The fixture's bar was made before the category could be set, so it is replaced by one whose
    // constructor already finds the property in place.
    f.bar.reset();
    f.state().setProperty ("currentPresetCategory", "GRAPHS_SPLIT", nullptr);
    f.bar = std::make_unique<TopBarPanel> (f.processor->getMainParameters(), *f.processor);
    auto& pill = f.bar->getPresetButton();
    EXPECT_EQ (f.bar->getSelectedCategoryCode(), "GRAPHS_SPLIT");
    EXPECT_FALSE (pill.isFirstSwitchEnabled());
    EXPECT_FALSE (pill.isSecondSwitchEnabled());
    // The switches are already unavailable here while their tooltips are empty: the constructor
    // sets the one, and localeChanged() has to fill in the other.
    EXPECT_TRUE (pill.firstSwitchTooltip.isEmpty());
    EXPECT_TRUE (pill.secondSwitchTooltip.isEmpty());

    f.bar->localeChanged();
    EXPECT_EQ (pill.firstSwitchTooltip, previousUnavailableText);
    EXPECT_EQ (pill.secondSwitchTooltip, nextUnavailableText);
}

// In each language the unavailable arrows' tooltips are that language's own, differ from the available ones and
// are drawn whole in the tooltip window.
TEST (TopBarStepArrows, TheUnavailableTooltipsReadInEveryLanguage)
{
    using namespace topbartooltips;
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "the tooltip is a window of its own";

    TopBarFixture f;
    auto& bar = *f.bar;
    auto& pill = bar.getPresetButton();
    f.state().setProperty ("selectedPresetCategory", "GRAPHS_FULL", nullptr);
    auto tooltip = makeEventDrivenTooltip();
    // The position in this list is also the number behind the current_language parameter, so the
    // order must not change.
    const juce::StringArray codes { "en", "ru", "jp", "pt", "de", "es", "fr" };
    // Collects the texts of all languages tried so far. A language that fell back to another one's
    // text would be found here as a duplicate, as would a previous and next arrow with the same
    // text.
    juce::StringArray seen;
    for (int index = 0; index < codes.size(); ++index)
    {
        SCOPED_TRACE (codes[index].toStdString());
        // The parameter is normalised, so seven languages lie at steps of a sixth: "jp" at index 2
        // becomes 2/6, about 0.33.
        editortest::setParameter (*f.processor, "current_language", (float) index / 6.0f);
        ASSERT_TRUE (LocaleManager::getInstance().loadEmbeddedLanguage (codes[index]));
        // Comes after the language has been loaded, because this call makes the bar read its texts
        // again.
        bar.localeChanged();
        ASSERT_FALSE (pill.isFirstSwitchEnabled());

        for (const auto& text : { pill.firstSwitchTooltip, pill.secondSwitchTooltip })
        {
            EXPECT_TRUE (text.isNotEmpty());
            EXPECT_FALSE (seen.contains (text)) << text;
            seen.add (text);
            tooltip->showTooltip (text, &pill);
            EXPECT_TRUE (tooltiptest::showsWhole (*tooltip));
        }
        // Non-breaking spaces are turned into ordinary ones first, so a text that uses one inside
        // the category name still matches.
        EXPECT_TRUE (pill.firstSwitchTooltip.replaceCharacter (0x00a0, ' ').contains ("Crossfeed Preset"))
            << "the category as the menu names it";

        f.state().setProperty ("selectedPresetCategory", "CROSSFEED", nullptr);
        // The last two entries are this language's previous and next texts, in that order. After
        // "ru", the second language, they are at 2 and 3 of four.
        EXPECT_NE (pill.firstSwitchTooltip, seen[seen.size() - 2]);
        EXPECT_NE (pill.secondSwitchTooltip, seen[seen.size() - 1]);
        // Back to a graphs category, since the next round asserts right after its language change
        // that the arrows are unavailable.
        f.state().setProperty ("selectedPresetCategory", "GRAPHS_FULL", nullptr);
    }
    tooltip->hideTooltip();
    // The language is held by a singleton, so without this, later tests would run with French
    // texts.
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
}

// Unavailable arrows are drawn at about a third of their ink on the pill's face, in both themes, and show no hover;
// the available ones light up under the pointer.
TEST (TopBarStepArrows, UnavailableArrowsAreDrawnDimmedWithoutHover)
{
    using namespace topbartooltips;
    // The theme is shared by the whole process, so it has to be put back however the test ends.
    themetest::DefaultThemeAfterTest restoreTheme;
    for (const auto light : { false, true })
    {
        SCOPED_TRACE (light ? "light" : "dark");
        themetest::setDarkOrLightTheme (light);
        TopBarFixture f;
        auto& pill = f.bar->getPresetButton();
        // Hover takes two things: the mouse event tells the pill which of its controls is under
        // the pointer, and the flag paints the button as hovered. Leaving clears the control
        // before the image without hover.
        const auto paint = [&] (bool hoverOnPrevious)
        {
            if (hoverOnPrevious)
                pill.mouseMove (widgettest::mouseAt (pill, pill.getFirstSwitchBounds().getCentreX(),
                                                     pill.getFirstSwitchBounds().getCentreY()));
            else
                pill.mouseExit (widgettest::mouseAt (pill, -10.0f, -10.0f));
            return widgettest::paintButtonOver (pill, hoverOnPrevious, false, darkBackdrop);
        };

        paint (false); // places the controls
        // The switches' boxes inside the pill's outline: 16 by 24 each, their icons drawn 4 pixels up and down.
        const auto previous = pill.getFirstSwitchBounds().toNearestInt().reduced (1, 3);
        // Takes 1 pixel off each side and 3 off the top and bottom, so the outline does not count
        // as ink. Measured once and then used for all four images.
        const auto next = pill.getSecondSwitchBounds().toNearestInt().reduced (1, 3);

        f.state().setProperty ("selectedPresetCategory", "CROSSFEED", nullptr);
        const auto available = paint (false);
        const auto availableHover = paint (true);
        f.state().setProperty ("selectedPresetCategory", "GRAPHS_FULL", nullptr);
        const auto unavailable = paint (false);
        const auto unavailableHover = paint (true);

        for (const auto& area : { previous, next })
        {
            const auto full = inkIn (available, area), dimmed = inkIn (unavailable, area);
            // Makes sure the arrow is clearly visible to begin with; percentages of a very small
            // value would say little.
            EXPECT_GT (full, 60);
            // For a full ink of 150 the limits are 67 and 22, so a third of it, 50, falls well
            // between them. Integer division rounds the limits down.
            EXPECT_LT (dimmed, full * 45 / 100) << full << " " << dimmed;
            EXPECT_GT (dimmed, full * 15 / 100) << full << " " << dimmed;
        }
        // The previous arrow alone is compared, since that is the one the hover was placed on.
        EXPECT_FALSE (
            widgettest::sameImage (available.getClippedImage (previous), availableHover.getClippedImage (previous)))
            << "an available arrow lights up under the pointer";
        EXPECT_TRUE (widgettest::sameImage (unavailable.getClippedImage (previous),
                                            unavailableHover.getClippedImage (previous)));
        // The category switch and the action row are drawn as before (the caption names the category).
        const auto actions = pill.getActionBounds (Pill::slotA).getUnion (pill.getActionBounds (Pill::redo));
        // Shows that the dimming stays within the arrows. The union of the first and the last
        // action's bounds covers the row between them.
        for (const auto& area : { pill.getChevronBounds().toNearestInt(), actions.toNearestInt() })
            EXPECT_TRUE (widgettest::sameImage (available.getClippedImage (area), unavailable.getClippedImage (area)));
    }
}

//==============================================================================
// Pictures of the pill with the arrows unavailable and the previous arrow's tooltip below it, as the screen shows
// them, in English and Japanese, dark and light: build/screenshots/editor/top-bar-arrows-unavailable-*.png, and
// one with the arrows available for comparison.
TEST (TopBarStepArrows, PicturesOfTheUnavailableArrowsAndTheirTooltip)
{
    using namespace topbartooltips;
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "the tooltip is a window of its own";

    themetest::DefaultThemeAfterTest restoreTheme;
    struct Case
    {
        const char* code;
        // The language's place in the list of seven, from which the parameter value is made by
        // dividing by 6.
        int index;
        bool light;
        const char* category;
        const char* name;
    };
    const Case cases[] {
        { "en", 0, false, "GRAPHS_FULL", "top-bar-arrows-unavailable-en-dark" },
        { "en", 0, true, "GRAPHS_FULL", "top-bar-arrows-unavailable-en-light" },
        { "jp", 2, false, "GRAPHS_SPLIT", "top-bar-arrows-unavailable-jp-dark" },
        { "jp", 2, true, "GRAPHS_SPLIT", "top-bar-arrows-unavailable-jp-light" },
        { "en", 0, false, "CROSSFEED", "top-bar-arrows-available-en-dark" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Set before the bar is built, so that the bar starts out with this theme's colours.
        themetest::setDarkOrLightTheme (c.light);
        BarInAWindow w;
        editortest::setParameter (*w.f.processor, "current_language", (float) c.index / 6.0f);
        ASSERT_TRUE (LocaleManager::getInstance().loadEmbeddedLanguage (c.code));
        w.f.bar->localeChanged();
        w.f.state().setProperty ("selectedPresetCategory", c.category, nullptr);
        // Comes after the language and the category, both of which change the caption, so the
        // arrow's position is read from the final layout.
        w.layOutPill();

        auto& pill = w.pill();
        const auto arrow = pill.getFirstSwitchBounds().getCentre();
        w.pointerAt (juce::MouseInputSource::InputSourceType::mouse, w.inWindow (arrow));
        ASSERT_TRUE (w.tooltip->isWaiting());
        // Shows the tooltip at once instead of waiting for its delay.
        w.tooltip->timerCallback();
        ASSERT_TRUE (w.tooltip->isTooltipShown());
        EXPECT_TRUE (tooltiptest::showsWhole (*w.tooltip));

        // The bar from the pill's left to the bypass button, and the tooltip where the screen has it.
        const auto backdrop = c.light ? ThemeColours::windowBackground : darkBackdrop;
        const auto barImage = widgettest::paintOver (*w.f.bar, backdrop);
        // Starts 20 pixels to the left of the pill and spans the bar's full height of 40.
        const auto crop = pill.getBounds()
                              .withX (pill.getX() - 20)
                              .withWidth (TopBarPanel::presetWidth + 75)
                              .withY (0)
                              .withHeight (40);
        // Takes the tooltip from screen to picture coordinates: subtracting the window's position
        // gives window coordinates, and subtracting the crop's corner gives the place in the
        // picture. With the window at (100, 100) and the crop at (400, 0), a tooltip at (540, 150)
        // lands at (40, 50).
        const auto tip = w.tooltip->getScreenBounds() - w.host.getScreenPosition() - crop.getPosition();
        // The picture grows to hold the tooltip and a margin of 10: one ending at 90 makes it 100
        // high instead of 40.
        const auto height = juce::jmax (crop.getHeight(), tip.getBottom() + 10);
        const auto width = juce::jmax (crop.getWidth(), tip.getRight() + 10);
        auto picture = widgettest::backdropImage (width, height, backdrop);
        {
            // In a scope of its own, so that drawing into the picture is finished before it is
            // enlarged and saved.
            juce::Graphics g (picture);
            g.drawImageAt (barImage.getClippedImage (crop), 0, 0);
            // The tooltip paints itself from its own corner, so the origin is moved to its place.
            // The bar has to be drawn before this, as the move affects what follows.
            g.setOrigin (tip.getPosition());
            w.tooltip->paintEntireComponent (g, false);
        }
        editortest::savePng (widgettest::enlarged (picture, 2), c.name);
    }
    // The last two-language round leaves the shared language setting to chance, so English is
    // loaded explicitly for the tests that follow.
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
}

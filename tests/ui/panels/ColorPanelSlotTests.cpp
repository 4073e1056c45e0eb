/*
 * Exercises the four user colour slots of ColorPanel against the theme file on disk. A typical
 * test writes or omits the file, opens a panel through ColourFixture, passes a menu result to
 * applyUserSlotMenuResult and reads the JSON back. The file and the ThemeManager's seeds are
 * shared by the whole process, so each test creates the fixture first to reset them. Delayed saves
 * are triggered by calling timerCallback directly instead of waiting.
 */
#include "ColorPanelTestSupport.h"
#include "ui/DesktopTestSupport.h"
#include "ui/foundation/ThemeColours.h"

using namespace colourtest;

namespace
{
// Separators appear as "---", so one array comparison covers the items, their order and their
// grouping. Along the way it also checks that the real items are enabled and none is ticked.
juce::StringArray itemTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    // The iterator starts before the first item, so next has to succeed before getItem may be
    // called.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        texts.add (item.isSeparator ? juce::String ("---") : item.text);
        EXPECT_TRUE (item.isSeparator || item.isEnabled);
        EXPECT_FALSE (item.isTicked);
    }
    return texts;
}

// Call this before opening a panel that should see the text, since a panel already open does not
// follow the file by itself. The folder is created first because it may not exist yet.
void writeThemeFile (const juce::String& text)
{
    themeFile().getParentDirectory().createDirectory();
    themeFile().replaceWithText (text);
}

// The numbers have to match the item IDs of the slot menu. Zero is what a juce::PopupMenu reports
// when it closes without a choice.
enum MenuResult
{
    dismissed = 0,
    load = 1,
    store = 2,
    clear = 3
};
} // namespace

TEST (ColorPanelSlots, ASaveKeepsOtherKeysAndWritesVersionCurrentAndFourSlotsWithCrLf)
{
    ColourFixture f;
    writeThemeFile ("{\"foo\":1}");
    auto& panel = f.open();
    panel.saveUserSlots();

    const auto text = themeFile().loadFileAsString();
    const auto root = readThemeFile();
    EXPECT_EQ ((int) root["foo"], 1);
    EXPECT_EQ ((int) root["version"], 2);
    EXPECT_EQ (root["current"]["backgroundBase"].toString(), "#0A0A0A");
    ASSERT_NE (root["userSlots"].getArray(), nullptr);
    EXPECT_EQ (root["userSlots"].size(), 4);
    // A JSON null parses to a void value, so this means the slot is present and empty.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (slotEntry (root, i).isVoid()) << i;

    // Looks at the raw text, because parsing the JSON would hide the line endings. The test on i
    // keeps the look back inside the string.
    for (int i = 0; i < text.length(); ++i)
        if (text[i] == '\n')
            ASSERT_TRUE (i > 0 && text[i - 1] == '\r') << "every line ends CR LF";
}

TEST (ColorPanelSlots, TwoEntriesFillTwoSlotsAndNonObjectsLeaveSlotsEmpty)
{
    ColourFixture f;
    writeThemeFile (R"({"userSlots":[{"backgroundBase":"#112233"},{"panelTint":"#445566"},5,"text","x","y"]})");
    auto& panel = f.open();
    EXPECT_TRUE (panel.getUserSlot (0).occupied);
    // The file holds six digits without alpha, and the loaded colour is opaque: "#112233" becomes
    // 0xff112233.
    EXPECT_EQ (panel.getUserSlot (0).seeds.backgroundBase.getARGB(), 0xff112233u);
    EXPECT_EQ (panel.getUserSlot (0).seeds.panelTint, ThemeSeeds().panelTint) << "missing keys take the defaults";
    EXPECT_TRUE (panel.getUserSlot (1).occupied);
    EXPECT_FALSE (panel.getUserSlot (2).occupied);
    EXPECT_FALSE (panel.getUserSlot (3).occupied);
    // The star marks an occupied slot, and the label counts from one while the index counts from
    // zero.
    EXPECT_EQ (panel.getUserSlotButton (0).getButtonText(), "U1*");
    EXPECT_EQ (panel.getUserSlotButton (2).getButtonText(), "U3");

    panel.saveUserSlots();
    const auto root = readThemeFile();
    EXPECT_EQ (root["userSlots"].size(), 4) << "extra entries dropped";
    EXPECT_EQ (slotEntry (root, 0)["backgroundBase"].toString(), "#112233");
    EXPECT_TRUE (slotEntry (root, 2).isVoid()) << "a number becomes null";
    EXPECT_TRUE (slotEntry (root, 3).isVoid()) << "a text becomes null";

    // An array shorter than four is accepted too, and a null in it leaves its slot empty.
    writeThemeFile ("{\"userSlots\":[{\"backgroundBase\":\"#112233\"}, null]}");
    auto& second = f.open();
    EXPECT_TRUE (second.getUserSlot (0).occupied);
    EXPECT_FALSE (second.getUserSlot (1).occupied);
}

TEST (ColorPanelSlots, APanelBuiltEarlierKeepsSlotsAnotherPanelStored)
{
    ColourFixture f;
    auto& a = f.open();
    auto& b = f.open();

    // B stores U1; A, built before, then edits a colour and saves.
    Theme::ThemeManager::getInstance().setSeeds (seedsWithBackground (0xff010203));
    // Lets posted messages arrive before B stores the seeds as its slot.
    testsupport::pumpMessages (20);
    b.applyUserSlotMenuResult (0, store);
    ASSERT_EQ (slotEntry (readThemeFile(), 0)["backgroundBase"].toString(), "#010203");
    // A still holds what it read when it was built. The save that follows must not write this
    // stale empty slot over B's colour.
    EXPECT_FALSE (a.getUserSlot (0).occupied);

    a.getColourRow (1).setColour (juce::Colour (0xff335577), true);
    // Runs the delayed save now. It must merge: the slots come from the file, the current colours
    // from A.
    a.timerCallback();
    auto root = readThemeFile();
    EXPECT_EQ (slotEntry (root, 0)["backgroundBase"].toString(), "#010203") << "U1 survives A's save";
    EXPECT_EQ (root["current"]["panelTint"].toString(), "#335577");
    EXPECT_TRUE (a.getUserSlot (0).occupied) << "A took the file's slots";
    EXPECT_EQ (a.getUserSlotButton (0).getButtonText(), "U1*");
    EXPECT_TRUE (a.buildUserSlotMenu (0).containsAnyActiveItems());
    EXPECT_TRUE (itemTexts (a.buildUserSlotMenu (0)).contains ("Load User 1"));

    // B stores U2, A clears U2 afterwards: only U2 changes, U1 stays.
    b.applyUserSlotMenuResult (1, store);
    // A has not seen B's U2 yet, and clearing it must still empty the slot in the file.
    a.applyUserSlotMenuResult (1, clear);
    root = readThemeFile();
    EXPECT_EQ (slotEntry (root, 0)["backgroundBase"].toString(), "#010203");
    EXPECT_TRUE (slotEntry (root, 1).isVoid());

    // A slot B stores after A last read appears in A's menu once it opens (it re-reads the file).
    b.applyUserSlotMenuResult (2, store);
    EXPECT_FALSE (a.getUserSlot (2).occupied);
    // Only this part needs a display to open a real menu. Without one, the checks above still
    // count.
    if (uitest::prepareDesktopForWindows())
    {
        a.handleUserSlotClicked (2);
        // Checked without pumping messages, so the file has to be read again before the click
        // handler returns.
        EXPECT_TRUE (a.getUserSlot (2).occupied);
        EXPECT_EQ (a.getUserSlotButton (2).getButtonText(), "U3*");
        juce::PopupMenu::dismissAllActiveMenus();
        // Lets the dismissed menu finish while the panel still exists.
        testsupport::pumpMessages (30);
    }
}

TEST (ColorPanelSlots, AnUnparsableFileIsKeptAsBadAtTheNextSave)
{
    ColourFixture f;
    writeThemeFile ("{ not json");
    auto& panel = f.open();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE (panel.getUserSlot (i).occupied);
    // Opening a panel only reads. The unreadable file is moved aside by the first save, so merely
    // looking at the panel changes nothing on disk.
    EXPECT_FALSE (themeFile().getSiblingFile ("color_theme.json.bad").exists());

    panel.saveUserSlots();
    const auto bad = themeFile().getSiblingFile ("color_theme.json.bad");
    ASSERT_TRUE (bad.existsAsFile());
    EXPECT_EQ (bad.loadFileAsString(), "{ not json");
    EXPECT_EQ ((int) readThemeFile()["version"], 2);
}

// Slot index 2 is shown as User 3. An empty slot offers saving only, so there is nothing to load
// or clear by mistake.
TEST (ColorPanelSlots, TheMenuOffersLoadOverwriteAndClearOnlyForOccupiedSlots)
{
    ColourFixture f;
    auto& panel = f.open();
    EXPECT_EQ (itemTexts (panel.buildUserSlotMenu (2)), juce::StringArray ("Save current to User 3"));

    panel.applyUserSlotMenuResult (2, store);
    EXPECT_EQ (itemTexts (panel.buildUserSlotMenu (2)),
               juce::StringArray ("Load User 3", "Save current to User 3 (overwrite)", "---", "Clear User 3"));
}

TEST (ColorPanelSlots, StoringClearingLoadingAndDismissing)
{
    ColourFixture f;
    auto& panel = f.open();

    // Store: "U3*" and written at once.
    Theme::ThemeManager::getInstance().setSeeds (seedsWithBackground (0xff0c0d0e));
    testsupport::pumpMessages (20);
    panel.applyUserSlotMenuResult (2, store);
    EXPECT_EQ (panel.getUserSlotButton (2).getButtonText(), "U3*");
    EXPECT_EQ (slotEntry (readThemeFile(), 2)["backgroundBase"].toString(), "#0C0D0E");
    // No timer may be left running, because storing a slot writes directly and does not use the
    // delayed save.
    EXPECT_FALSE (panel.isTimerRunning());

    // Load after another edit: one undo step, written 400 ms later, not at once.
    panel.getPresetCircle (2).onClick();
    // Writes the preset edit out now, so that the text kept in "before" can only differ later if
    // loading the slot writes.
    panel.timerCallback();
    const auto before = themeFile().loadFileAsString();
    const auto depth = panel.getUndoDepth();
    panel.applyUserSlotMenuResult (2, load);
    EXPECT_EQ (panel.getUndoDepth(), depth + 1);
    EXPECT_EQ (panel.getEditedSeeds().backgroundBase.getARGB(), 0xff0c0d0eu);
    EXPECT_EQ (panel.getColourRow (0).getHexEntry().getText(), "#0C0D0E");
    EXPECT_EQ (themeFile().loadFileAsString(), before);
    EXPECT_TRUE (panel.isTimerRunning());
    panel.timerCallback();
    EXPECT_EQ (readThemeFile()["current"]["backgroundBase"].toString(), "#0C0D0E");

    // Dismissed: nothing changes, nothing is written.
    const auto written = themeFile().loadFileAsString();
    // Writing the same text again would not show in a text comparison. With the file dated back to
    // 2020, any write would move its year forward.
    themeFile().setLastModificationTime (juce::Time (2020, 0, 1, 0, 0));
    panel.applyUserSlotMenuResult (2, dismissed);
    EXPECT_EQ (themeFile().getLastModificationTime().getYear(), 2020);
    EXPECT_EQ (themeFile().loadFileAsString(), written);

    // Clear: "U3" again and null in the file.
    panel.applyUserSlotMenuResult (2, clear);
    EXPECT_EQ (panel.getUserSlotButton (2).getButtonText(), "U3");
    EXPECT_TRUE (slotEntry (readThemeFile(), 2).isVoid());
    const auto depthAfterClear = panel.getUndoDepth();
    // The undo depth reveals whether the load did anything: an empty slot must not add a step.
    panel.applyUserSlotMenuResult (2, load);
    EXPECT_EQ (panel.getUndoDepth(), depthAfterClear) << "loading a cleared slot does nothing";
}

TEST (ColorPanelSlots, TheRealMenuOpensUnderTheButtonAndDismissingWritesNothing)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs an X display";

    ColourFixture f;
    auto& panel = f.open();
    // Declared after the fixture, so it is destroyed first and takes the panel off the desktop
    // before the fixture deletes it.
    ScopedWindow window (panel);

    panel.handleUserSlotClicked (0);
    // The menu may open only after some messages have run, so this waits up to two seconds for it
    // to become modal.
    ASSERT_TRUE (testsupport::pumpUntil (
        [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }, 2000));
    juce::PopupMenu::dismissAllActiveMenus();
    testsupport::pumpMessages (50);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    // The fixture deleted the file, so its absence shows that neither opening nor dismissing the
    // menu wrote one.
    EXPECT_FALSE (themeFile().exists());
    EXPECT_EQ (panel.getUserSlotButton (0).getButtonText(), "U1");
}

TEST (ColorPanelSlots, TheMenuLookDrawsPlatesAndTheAccentHighlight)
{
    ColourFixture f;
    ColorPanel::UserSlotMenuLookAndFeel look;
    juce::Image image (juce::Image::ARGB, 200, 60, true);
    {
        juce::Graphics g (image);
        look.drawPopupMenuBackground (g, 200, 60);
        // The flags after the area are separator, active and highlighted, so this item is drawn
        // highlighted and the next one is not.
        look.drawPopupMenuItem (g, { 0, 4, 200, 24 }, false, true, true, false, false, "Load User 1", {}, nullptr,
                                nullptr);
        look.drawPopupMenuItem (g, { 0, 30, 200, 24 }, false, true, false, false, false, "Clear User 1", {}, nullptr,
                                nullptr);
    }
    // Each sample lies at half the height of its item, 4 + 12 = 16 and 30 + 12 = 42, and near the
    // right edge, away from the short text.
    const auto lit = image.getPixelAt (190, 16);
    EXPECT_EQ (lit.getRed(), ThemeColours::accentPrimary.getRed());
    EXPECT_EQ (lit.getBlue(), ThemeColours::accentPrimary.getBlue());
    EXPECT_NE (image.getPixelAt (190, 42).getARGB(), lit.getARGB());
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 14.0f);
}

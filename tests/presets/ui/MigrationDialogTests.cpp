/*
 * Drives the migration dialog through button clicks and compares its texts, pixel positions and
 * outcomes. A test registers definitions in the fixture's registry and opens the dialog on it;
 * open() refreshes the status first, so definitions have to be registered before that. Clicks and
 * the close callback arrive as posted messages, so the message loop is pumped before a result is
 * checked. A run goes from a card's button into the definition's run function and comes back as a
 * completed line or as a status text on the card.
 */
#include "TestPaths.h"
#include "../MigrationTestSupport.h"
#include "TestSupport.h"
#include "presets/ui/MigrationDialog.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeColours.h"

#include <gtest/gtest.h>

using namespace migrationtest;

namespace
{
// Language and theme belong to the whole process, so each fixture sets them again along with the
// stored migration state. The dialog works on the registry held here, so it has to be destroyed
// first; declaring it after the fixture sees to that.
struct DialogFixture
{
    DialogFixture()
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
        resetState();
    }

    std::unique_ptr<MigrationDialog> open()
    {
        registry.refreshStatus();
        return std::make_unique<MigrationDialog> (registry, std::string(), std::string());
    }

    // Declared first, so it is in place before the registry and before the constructor body runs,
    // and is released last.
    ScopedInterfaceFonts fonts;
    Migration::Registry registry;
};

// The id becomes the key of the entry's row and the value reported in Selection::ids. An empty
// group stays without a label; "a" becomes "Group a".
Migration::Item entry (const std::string& id, const std::string& group, const std::string& label)
{
    Migration::Item item;
    item.id = id;
    item.label = label;
    item.groupKey = group;
    item.groupLabel = group.empty() ? std::string() : "Group " + group;
    return item;
}

/** An entry that cannot be picked here, with its reason. */
Migration::Item lockedEntry (const std::string& id, const std::string& group, const std::string& label)
{
    auto item = entry (id, group, label);
    item.selectable = false;
    item.lockedReasonKey = "migration_needs_desktop";
    return item;
}

/** A manual definition listing the entries, with a title and the "{count}" description. */
Migration::Definition listingDefinition (const std::string& id, const char* titleKey, int pending,
                                         std::function<std::vector<Migration::Item>()> items)
{
    // Registered with the same second argument of 2 throughout, so it gets a card; pending
    // supplies the {count} shown in the description.
    auto d = definition (id, 2, pending);
    d.titleKey = titleKey;
    d.descriptionKey = "migration_settings_description";
    d.listItems = std::move (items);
    return d;
}

/** Three selectable entries in group "a" and a locked one. */
Migration::Definition listedDefinition (std::vector<std::string>* ranWith = nullptr)
{
    // The pending count of 3 matches the selectable entries and leaves the locked one out.
    auto d = listingDefinition ("listed", "migration_settings_button", 3,
                                []
                                {
                                    return std::vector<Migration::Item> { entry ("one", "a", "One"),
                                                                          entry ("two", "a", "Two"),
                                                                          entry ("three", "a", "Three"),
                                                                          lockedEntry ("locked", "a", "Locked entry") };
                                });
    // Copies the ids that the dialog passes on, so a test can see which rows were really run. The
    // pointer is kept by the definition and has to stay valid as long as a run can start.
    d.runSelected = [ranWith] (Migration::Progress&, const Migration::Selection& selection)
    {
        if (ranWith != nullptr)
            *ranWith = selection.ids;
        return Migration::Result {};
    };
    return d;
}

// A header row carries its group's key and an entry row its id, so the header flag is needed to
// tell them apart. A missing row throws, which ends the test as a failure. The reference is valid
// only until the card's rows are rebuilt.
MigrationDialog::Row& row (MigrationDialog::Card& card, const std::string& key, bool header = false)
{
    for (auto& r : card.rows)
        if (r->key == key && r->isGroupHeader == header)
            return *r;
    throw std::runtime_error ("no row " + key);
}

void saveMigrationPng (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (testpaths::screenshotDir).getChildFile ("migration");
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    // A FileOutputStream opened on an existing file appends to it, so an old picture has to go
    // first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace

TEST (MigrationDialog, AnEmptyRegistryShowsTheEmptyText)
{
    DialogFixture f;
    auto dialog = f.open();
    // The height is 58 above the content, 20 for the empty text and 52 for the button strip: 130.
    // The tests below add up their heights from the same parts.
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (0, 0, 520, 130));
    EXPECT_EQ (dialog->getNumCards(), 0u);
    EXPECT_TRUE (dialog->getEmptyLabel().isVisible());
    EXPECT_EQ (dialog->getEmptyLabel().getText(), tr ("migration_dialog_none"));
    EXPECT_EQ (dialog->getEmptyLabel().getText(), "Nothing to migrate.");
    EXPECT_FALSE (dialog->getLogButton().isEnabled());
    EXPECT_EQ (dialog->getLogButton().getButtonText(), tr ("migration_dialog_show_log"));
    EXPECT_TRUE (dialog->getCloseButton().isVisible());
    EXPECT_EQ (dialog->getCloseButton().getButtonText(), tr ("migration_dialog_close"));
    // Laid out from the right edge: 520 - 20 margin - 110 width gives 390. The log button ends 10
    // pixels before that, at 380.
    EXPECT_EQ (dialog->getCloseButton().getBounds(), juce::Rectangle<int> (390, 78, 110, 32));
    EXPECT_EQ (dialog->getLogButton().getBounds(), juce::Rectangle<int> (250, 78, 130, 32));
    EXPECT_EQ (dialog->getEmptyLabel().getBounds(), juce::Rectangle<int> (20, 58, 480, 20));
}

TEST (MigrationDialog, CreateFitsAndCentresTheDialogInItsParent)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> expected;
    };
    // The dialog keeps 16 pixels free on each side and is otherwise centred. In 800 x 600 it fits:
    // (800 - 520) / 2 = 140 and (600 - 130) / 2 = 235. A parent 400 wide cuts it to 400 - 32 =
    // 368, and one 100 high cuts it to 68.
    const Case cases[] = {
        { 800, 600, { 140, 235, 520, 130 } },
        { 400, 300, { 16, 85, 368, 130 } },
        { 400, 100, { 16, 16, 368, 68 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        DialogFixture f;
        juce::Component parent;
        parent.setSize (c.width, c.height);
        auto dialog = MigrationDialog::create (parent, f.registry, {}, {});
        EXPECT_EQ (dialog->getParentComponent(), &parent);
        EXPECT_TRUE (dialog->isVisible());
        EXPECT_EQ (dialog->getBounds(), c.expected);

        bool closed = false;
        dialog->onClose = [&] { closed = true; };
        // close() takes the dialog out of its parent at once, but onClose comes later through the
        // message loop, so the owner is not called back from inside the dialog's own call.
        dialog->close();
        EXPECT_EQ (dialog->getParentComponent(), nullptr);
        EXPECT_FALSE (closed) << "posted";
        testsupport::pumpMessages (20);
        EXPECT_TRUE (closed);
    }
}

TEST (MigrationDialog, AManualDefinitionWithoutAListGetsASmallCard)
{
    // Without a list the card has no rows and its button carries no count: plain "Migrate", 110
    // wide, where a listed card has "Migrate 3" at 190.
    DialogFixture f;
    auto d = definition ("manual", 7, 3);
    d.titleKey = "migration_settings_button";
    d.descriptionKey = "migration_settings_description";
    f.registry.registerDefinition (d);
    f.registry.registerDefinition (definition ("silent", 0, 4)); // never shown

    auto dialog = f.open();
    // 58 + 20 description + 74 card controls + 52 = 204.
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (0, 0, 520, 204));
    ASSERT_EQ (dialog->getNumCards(), 1u);
    auto& card = dialog->getCard (0);
    EXPECT_EQ (card.titleLabel.getText(), tr ("migration_settings_button"));
    EXPECT_EQ (card.descriptionLabel.getText(), "3 migration(s) waiting to be applied.");
    EXPECT_EQ (card.descriptionHeight, 20);
    EXPECT_EQ (card.migrateButton.getButtonText(), "Migrate");
    EXPECT_EQ (card.migrateButton.getWidth(), 110);
    EXPECT_EQ (card.migrateButton.getBounds().getRight(), 500);
    EXPECT_TRUE (card.migrateButton.isVisible());
    EXPECT_FALSE (card.keepCopiesButton.isVisible());
    EXPECT_FALSE (card.preconditionButton.isVisible());
    EXPECT_FALSE (card.rowsViewport.isVisible());
    EXPECT_EQ (card.statusLabel.getText(), tr ("migration_ready"));
    EXPECT_FALSE (dialog->getEmptyLabel().isShowing());
}

// Follows the selection from the toggles to the run: the header mirrors its entries, the button
// counts the checked ones, and only their ids reach runSelected.
TEST (MigrationDialog, UncheckingAnEntryTurnsItsGroupOffAndCountsTheRest)
{
    DialogFixture f;
    std::vector<std::string> ranWith;
    f.registry.registerDefinition (listedDefinition (&ranWith));
    auto dialog = f.open();
    juce::Component parent;
    parent.setSize (900, 900);
    // The parent does not own the dialog, which still belongs to the unique_ptr; it is taken out
    // again at the end of the test.
    parent.addAndMakeVisible (*dialog);

    ASSERT_EQ (dialog->getNumCards(), 1u);
    auto& card = dialog->getCard (0);
    auto& header = row (card, "a", true);
    EXPECT_EQ (header.toggle.getButtonText(), "Group a");
    EXPECT_EQ (header.toggle.getTooltip(), tr ("migration_items_select_all"));
    EXPECT_TRUE (header.toggle.getToggleState());
    EXPECT_EQ (card.migrateButton.getButtonText(), "Migrate 3") << "the locked entry is never counted";
    EXPECT_EQ (card.migrateButton.getWidth(), 190);
    // 24 header + 3 x 24 entries + 38 locked entry with its reason = 134; 58 + 20 + 134 + 6 + 74 + 52.
    EXPECT_EQ (card.rowsHeight, 134);
    EXPECT_EQ (dialog->getHeight(), 344);

    auto& locked = row (card, "locked");
    EXPECT_FALSE (locked.toggle.isEnabled());
    EXPECT_FALSE (locked.toggle.getToggleState());
    EXPECT_EQ (locked.subtitleLabel.getText(), tr ("migration_needs_desktop"));
    EXPECT_EQ (locked.subtitleLabel.findColour (juce::Label::textColourId), dialog->getWarningColour());
    EXPECT_NE (dialog->getWarningColour(), dialog->getSecondaryTextColour());
    // The row starts below the header and three entries, at 24 + 72 = 96. Its reason sits 24
    // further down and is 14 high, which makes the row 38.
    EXPECT_EQ (locked.subtitleLabel.getBounds(), juce::Rectangle<int> (36, 24 + 3 * 24 + 24, 480 - 36, 14));

    // triggerClick() only posts the click, so nothing has changed until the messages are pumped.
    row (card, "two").toggle.triggerClick();
    testsupport::pumpMessages (10);
    // The header is on only while every selectable entry of its group is on; the locked entry,
    // always off, does not count against it.
    EXPECT_FALSE (header.toggle.getToggleState());
    EXPECT_EQ (card.migrateButton.getButtonText(), "Migrate 2");

    row (card, "two").toggle.triggerClick();
    testsupport::pumpMessages (10);
    EXPECT_TRUE (header.toggle.getToggleState());
    EXPECT_EQ (card.migrateButton.getButtonText(), "Migrate 3");

    // The header switches its whole group (never the locked entry); the choices survive a rebuild.
    header.toggle.triggerClick();
    testsupport::pumpMessages (10);
    EXPECT_FALSE (row (card, "one").toggle.getToggleState());
    EXPECT_EQ (card.migrateButton.getButtonText(), "Migrate 0");
    EXPECT_FALSE (card.migrateButton.isEnabled());
    // After the header has cleared the group, this leaves "three" as the only choice, a selection
    // that differs from the default and so shows whether the rebuild keeps it.
    row (card, "three").toggle.triggerClick();
    testsupport::pumpMessages (10);
    // Makes the dialog rebuild its cards without any change in the definitions.
    f.registry.notifyListeners();
    testsupport::pumpMessages (10);
    // Fetched again, because the rebuild may have replaced the card and rows that the earlier
    // references point to.
    auto& rebuilt = dialog->getCard (0);
    EXPECT_FALSE (row (rebuilt, "one").toggle.getToggleState());
    EXPECT_TRUE (row (rebuilt, "three").toggle.getToggleState());
    EXPECT_EQ (rebuilt.migrateButton.getButtonText(), "Migrate 1");

    rebuilt.migrateButton.triggerClick();
    testsupport::pumpMessages (30);
    // The ids match the checked rows exactly: neither the cleared entries nor the locked one are
    // passed on.
    EXPECT_EQ (ranWith, std::vector<std::string> { "three" });
    parent.removeChildComponent (dialog.get());
}

TEST (MigrationDialog, ACompletedRunIsListedWithItsLog)
{
    DialogFixture f;
    f.registry.setStore (std::make_shared<Migration::FileStore> ("Test Product"));
    // Shared, because the definition and its functions are copied into the registry; each copy has
    // to see the same flag.
    auto done = std::make_shared<bool> (false);
    auto d = definition ("logged", 2, 1);
    // Replaces the count given above. Once the run has set the flag this returns 0, and that makes
    // the card go away.
    d.pendingCount = [done] { return *done ? 0 : 2; };
    d.run = [done] (Migration::Progress&)
    {
        *done = true;
        // Two migrated and one skipped are the numbers expected in the completed line further
        // down.
        auto r = result (2, { "first message", "second message" });
        r.skipped = 1;
        return r;
    };
    f.registry.registerDefinition (d);
    auto dialog = f.open();
    ASSERT_EQ (dialog->getNumCards(), 1u);

    dialog->getCard (0).migrateButton.triggerClick();
    testsupport::pumpMessages (10);
    // Waits for the card to disappear rather than for a fixed time, since the run and the refresh
    // after it take several messages.
    testsupport::pumpUntil ([&] { return dialog->getNumCards() == 0; });

    ASSERT_EQ (dialog->getCompletedLines().size(), 1u);
    EXPECT_EQ (dialog->getCompletedLines()[0]->getText(),
               juce::String (juce::CharPointer_UTF8 ("logged \xe2\x80\x94 2 migrated, 1 skipped, 0 failed")));
    EXPECT_EQ (dialog->getCompletedLabel().getText(), tr ("migration_dialog_completed"));
    EXPECT_TRUE (dialog->getLogButton().isEnabled());
    // The log text uses CR LF line ends. The editor may hold them differently, so its text is
    // brought to LF before it is compared.
    EXPECT_EQ (dialog->getLogText(), "first message\r\nsecond message\r\n");
    EXPECT_EQ (dialog->getLogEditor().getText().replace ("\r\n", "\n"), "first message\nsecond message\n");
    EXPECT_FALSE (dialog->getLogEditor().isVisible());

    // 58 + 20 empty + 20 heading + 20 line + 8 + 52.
    const auto height = dialog->getHeight();
    EXPECT_EQ (height, 178);
    dialog->getLogButton().triggerClick();
    testsupport::pumpMessages (10);
    // The open log adds 150: an editor 140 high and a gap of 10. It starts at 58 + 20 + 20 + 20 +
    // 8 = 126 and ends at 266, and the button strip begins at 328 - 52 = 276.
    EXPECT_EQ (dialog->getHeight(), height + 150);
    EXPECT_TRUE (dialog->getLogEditor().isVisible());
    EXPECT_EQ (dialog->getLogButton().getButtonText(), tr ("migration_dialog_hide_log"));
    EXPECT_EQ (dialog->getLogEditor().getBounds(), juce::Rectangle<int> (20, 126, 480, 140))
        << "the rest above the buttons";
    dialog->getLogButton().triggerClick();
    testsupport::pumpMessages (10);
    EXPECT_EQ (dialog->getHeight(), height);
    EXPECT_FALSE (dialog->getLogEditor().isVisible());
}

// A run that cannot get the shared lock must not use the card up: it stays, shows why, and can be
// tried again.
TEST (MigrationDialog, ARefusedRunReturnsTheCardToReadyWithTheRefusal)
{
    DialogFixture f;
    f.registry.setStore (std::make_shared<Migration::FileStore> ("Test Product"));
    // Stands for another running instance that holds the lock, and has to exist before the button
    // is clicked.
    writeForeignLock (juce::RelativeTime::minutes (1));
    auto d = definition ("locked-run", 2, 1);
    // Makes this definition take the shared lock for its run; the refusal below comes from that
    // lock.
    d.lockMode = 1;
    f.registry.registerDefinition (d);
    auto dialog = f.open();

    dialog->getCard (0).migrateButton.triggerClick();
    testsupport::pumpMessages (30);

    ASSERT_EQ (dialog->getNumCards(), 1u);
    auto& card = dialog->getCard (0);
    EXPECT_EQ (card.statusLabel.getText(), "locked-run: shared migration lock held by another instance; try again");
    EXPECT_TRUE (card.migrateButton.isEnabled());
    EXPECT_TRUE (card.migrateButton.isVisible());
    EXPECT_TRUE (dialog->getCompletedLines().empty());

    // Once the other instance has gone the run goes through and the message goes with the card.
    stateFolder().getChildFile ("migrations.lock").deleteFile();
    // The same card is clicked again without reopening the dialog, which shows that the refusal
    // left it usable.
    card.migrateButton.triggerClick();
    testsupport::pumpMessages (40);
    EXPECT_EQ (dialog->getCompletedLines().size(), 1u);
}

// While a precondition is unmet, the button with its action takes the place of the migrate button,
// so the run cannot be started from the card.
TEST (MigrationDialog, ABlockedCardShowsItsPreconditionAndItsAction)
{
    DialogFixture f;
    int actions = 0;
    auto d = definition ("blocked", 2, 1);
    Migration::Precondition signIn;
    // Never met, so the card stays blocked even after the action has run.
    signIn.isMet = [] { return false; };
    signIn.messageKey = "migration_needs_sign_in";
    signIn.actionKey = "migration_action_sign_in";
    signIn.action = [&] { ++actions; };
    d.preconditions.push_back (signIn);
    f.registry.registerDefinition (d);
    auto dialog = f.open();

    auto& card = dialog->getCard (0);
    EXPECT_EQ (card.statusLabel.getText(), tr ("migration_needs_sign_in"));
    EXPECT_EQ (card.statusLabel.findColour (juce::Label::textColourId), dialog->getWarningColour());
    EXPECT_TRUE (card.hintLabel.isVisible());
    EXPECT_EQ (card.hintLabel.getText(), tr ("migration_needs_sign_in_hint"));
    EXPECT_FALSE (card.migrateButton.isVisible());
    EXPECT_TRUE (card.preconditionButton.isVisible());
    EXPECT_EQ (card.preconditionButton.getButtonText(), tr ("migration_action_sign_in"));
    EXPECT_EQ (card.preconditionButton.getWidth(), 110);
    // 224, which is 20 more than the 204 of a plain card; the hint line takes that space.
    EXPECT_EQ (dialog->getHeight(), 58 + 20 + 20 + 74 + 52);

    card.preconditionButton.triggerClick();
    testsupport::pumpMessages (20);
    EXPECT_EQ (actions, 1);
}

// Writes a picture of the empty and of the filled dialog for each theme, and checks sizes,
// positions and a few pixels on the way.
TEST (MigrationDialog, ScreenshotsInDarkAndLightThemes)
{
    const std::pair<const char*, juce::Colour> themes[] = { { "dark", ThemeSeeds().backgroundBase },
                                                            { "light", juce::Colour (0xfff3f4f6) } };
    for (const auto& [name, background] : themes)
    {
        DialogFixture f;
        ThemeSeeds seeds;
        seeds.backgroundBase = background;
        // Set after the fixture, whose constructor has just put the default colours back.
        Theme::ThemeManager::getInstance().setSeeds (seeds);

        auto empty = f.open();
        saveMigrationPng (empty->createComponentSnapshot (empty->getLocalBounds()), juce::String ("empty-") + name);

        auto d = listingDefinition (
            "fixture", "migration_soft_column_title", 5,
            []
            {
                auto copyable = entry ("warm", "a", "Warm Room");
                copyable.hasCopyOption = true;
                copyable.subtitleKey = "migration_items_keep_copy";
                auto unchecked = entry ("late", "", "Late Night");
                // Can be picked but starts unchecked. With the locked entry left out too, three of
                // the five entries are counted on the buttons: warm, near and podcast.
                unchecked.selectedByDefault = false;
                return std::vector<Migration::Item> { copyable, entry ("near", "a", "Near Field"),
                                                      lockedEntry ("locked", "a", "Studio (cloud)"),
                                                      entry ("podcast", "", "Podcast Voice"), unchecked };
            });
        f.registry.registerDefinition (d);
        auto dialog = f.open();
        ASSERT_EQ (dialog->getNumCards(), 1u);
        EXPECT_TRUE (dialog->getCard (0).keepCopiesButton.isVisible());
        EXPECT_EQ (dialog->getCard (0).migrateButton.getButtonText(), "Refresh 3, no copies");
        EXPECT_EQ (dialog->getCard (0).keepCopiesButton.getButtonText(), "Refresh 3, keep copies");
        // 58 + 20 description + (24 + 38 + 24 + 38 + 24 + 24 + 24 = 196) + 6 + 106 + 52: both button rows fit.
        EXPECT_EQ (dialog->getHeight(), 438);
        // Both buttons are 190 wide and end at the right margin: 310 + 190 = 500, and 110 + 190 =
        // 300 leaves a gap of 10 between them.
        EXPECT_EQ (dialog->getCard (0).keepCopiesButton.getBounds(), juce::Rectangle<int> (310, 338, 190, 32));
        EXPECT_EQ (dialog->getCard (0).migrateButton.getBounds(), juce::Rectangle<int> (110, 338, 190, 32));
        // 8 below the buttons, 338 + 32 + 8 = 378; the close button follows at 438 - 52 = 386.
        EXPECT_EQ (dialog->getCard (0).separatorY, 378);
        EXPECT_EQ (dialog->getCloseButton().getY(), 386);
        const auto image = dialog->createComponentSnapshot (dialog->getLocalBounds());
        saveMigrationPng (image, juce::String ("fixture-") + name);

        // Probes: the surface inside, the frame on the edge.
        const auto surface = image.getPixelAt (10, image.getHeight() - 12);
        const auto light = juce::String (name) == "light";
        EXPECT_EQ (surface.getPerceivedBrightness() > 0.5f, light);
        EXPECT_GT (image.getPixelAt (image.getWidth() / 2, 1).getAlpha(), 0);
    }
    // The theme outlives this test, so the light colours are taken back for tests that do not use
    // this fixture.
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
}

/*
 * Opens the preset dialogs on an overlay layer held in memory, drives them through their buttons
 * or handlers and checks the texts, layouts and callbacks that follow. Clicks and callbacks travel
 * as posted messages, so the tests pump the message loop between an action and its check. The save
 * dialog tests share a fixture that records what its callbacks receive, while the card tests call
 * the show functions themselves and own the dialog returned. The loaded language belongs to a
 * process-wide manager, so a test that switches it loads English again before it ends.
 */
#include "PresetPanelTestSupport.h"
#include "presets/ui/PresetDialogs.h"
#include "ui/DesktopTestSupport.h"

using namespace presetuitest;

namespace
{
/** An overlay layer in a parent, English texts and the interface face. */
struct OverlayFixture
{
    explicit OverlayFixture (int w = 800, int h = 600)
    {
        // Several checks compare literal English texts such as "DELETE", so English is loaded
        // before any dialog is built.
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        parent.setSize (w, h);
        parent.addAndMakeVisible (layer);
        layer.setBounds (0, 0, w, h);
    }

    // Runs after a derived fixture's members are gone but before the layer, parent and fonts are,
    // so messages still queued by a closed dialog are handled while the overlay exists.
    ~OverlayFixture() { testsupport::pumpMessages (5); }

    // Declared first and so destroyed last: the components below never outlive the fonts they may
    // draw with.
    ScopedInterfaceFonts fonts;
    juce::Component parent;
    DialogOverlayLayer layer;
};

struct SaveResult
{
    // Counts calls instead of setting a flag, so a save delivered twice fails a check for one.
    int calls = 0;
    juce::String name, code, description;
    bool useColumn1 = true;
};

// Owns the save dialog and records each callback. Its members are destroyed before the base's, so
// the dialog is gone before the layer it may still sit on.
struct SaveDialogFixture : OverlayFixture
{
    // Opens the dialog with the type code, name and description given. The callbacks capture this
    // fixture, so it must stay in place while a message can still arrive.
    void open (const juce::String& code, const juce::String& name = "My Preset", const juce::String& description = {})
    {
        dialog = showCustomPresetSaveDialog (
            layer, "Save Preset", name, code, description,
            [this] (const juce::String& n, const juce::String& c, const juce::String& d, bool column1)
            {
                ++result.calls;
                result.name = n;
                result.code = c;
                result.description = d;
                result.useColumn1 = column1;
                // Reads the parent while the callback runs, which shows whether the dialog had
                // already left the overlay by then. The null check covers a callback that comes
                // before the returned pointer is stored.
                parentWhenCalled = dialog != nullptr ? dialog->getParentComponent() : nullptr;
            },
            [this] { ++cancels; });
        testsupport::pumpMessages (10);
    }

    std::unique_ptr<CustomPresetSaveDialog> dialog;
    SaveResult result;
    int cancels = 0;
    // A marker that is compared but never dereferenced. It differs from null, so a null found
    // after a save proves that the callback ran and saw a dialog without a parent.
    juce::Component* parentWhenCalled = reinterpret_cast<juce::Component*> (1);
};
} // namespace

// The three section headers count as items because they carry ids of their own. Crossfeed comes
// first although its ids, 160 and 161, are the highest; the limiter has 1 and 2, the graphs 150 to
// 152.
TEST (PresetSaveDialog, TheTypeListOffersWhatTheBrowserListsCrossfeedFirst)
{
    SaveDialogFixture f;
    f.open ({});
    auto& box = f.dialog->getTypeBox();
    juce::StringArray texts;
    for (int i = 0; i < box.getNumItems(); ++i)
        texts.add (box.getItemText (i));
    EXPECT_EQ (texts, juce::StringArray ({ "--- CROSSFEED ---", "CROSSFEED", "--- LIMITER ---", "LIMITER FULL STATE",
                                           "--- GRAPHS ---", "GRAPHS FULL PANEL", "GRAPHS SPLIT PANEL" }));
}

TEST (PresetSaveDialog, TheTypeListKeepsTheTypesNamesInEveryLanguageAndASavePassesTheItemsCode)
{
    SaveDialogFixture f;
    f.open ("GRAPHS_SPLIT");
    auto& box = f.dialog->getTypeBox();
    const juce::StringArray texts { "--- CROSSFEED ---", "CROSSFEED",         "--- LIMITER ---",   "LIMITER FULL STATE",
                                    "--- GRAPHS ---",    "GRAPHS FULL PANEL", "GRAPHS SPLIT PANEL" };
    for (const auto* language : { "ru", "jp", "pt", "de", "es", "fr", "en" })
    {
        // The dialog stays open through all seven languages, so its texts have to be replaced in
        // place and the selection has to survive each change.
        LocaleManager::getInstance().loadEmbeddedLanguage (language);
        testsupport::pumpMessages (10);
        // The dialog follows the language; its type names stay.
        EXPECT_EQ (f.dialog->getSaveButton().getButtonText(),
                   LocaleManager::getInstance().translate ("presetdialog_save_button"))
            << language;
        // The check above would also hold if every language returned the English word. This one
        // requires a real translation.
        if (juce::String (language) != "en")
            EXPECT_NE (f.dialog->getSaveButton().getButtonText(), "SAVE") << language;
        juce::StringArray shown;
        for (int i = 0; i < box.getNumItems(); ++i)
            shown.add (box.getItemText (i));
        EXPECT_EQ (shown, texts) << language;
        EXPECT_EQ (box.getText(), "GRAPHS SPLIT PANEL") << language;
    }

    // Saves under a language other than English, to show that the code passed on does not depend
    // on the one loaded.
    LocaleManager::getInstance().loadEmbeddedLanguage ("de");
    testsupport::pumpMessages (10);
    f.dialog->getSaveButton().triggerClick();
    testsupport::pumpMessages (10);
    // English returns before the ASSERT, which leaves the test at once when it fails and would
    // skip any restoring placed after it.
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    testsupport::pumpMessages (10);
    ASSERT_EQ (f.result.calls, 1);
    EXPECT_EQ (f.result.code, "GRAPHS_SPLIT");
}

// The plain path of a save: the code picks the item, the item enables Save, and the click is
// posted, so the callback needs a pump. The recorded parent changes from its marker to null
// because the dialog leaves the overlay before the callback runs.
TEST (PresetSaveDialog, ACrossfeedCodeSelectsCrossfeedAndSavesIt)
{
    SaveDialogFixture f;
    f.open ("CROSSFEED");
    auto& d = *f.dialog;
    EXPECT_EQ (d.getTypeBox().getText(), "CROSSFEED");
    EXPECT_FALSE (d.getSourceToggle().isVisible());
    testsupport::pumpMessages (10);
    EXPECT_TRUE (d.getSaveButton().isEnabled());

    d.getSaveButton().triggerClick();
    testsupport::pumpMessages (10);
    EXPECT_EQ (f.result.calls, 1);
    EXPECT_EQ (f.result.code, "CROSSFEED");
    EXPECT_EQ (f.parentWhenCalled, nullptr);
}

// Id 152 is the second graphs item, so the code has to pick its own item and not simply the first
// of the section, 151.
TEST (PresetSaveDialog, AGraphsCodeSelectsItsItemAndHidesTheSourceColumn)
{
    SaveDialogFixture f;
    f.open ("GRAPHS_SPLIT");
    EXPECT_EQ (f.dialog->getTypeBox().getSelectedId(), 152);
    EXPECT_FALSE (f.dialog->getSourceToggle().isVisible());
    f.dialog->onSave();
    testsupport::pumpMessages (10);
    EXPECT_EQ (f.result.code, "GRAPHS_SPLIT");
}

TEST (PresetSaveDialog, CodesWithoutAnItemSelectNothingAndKeepSaveDisabled)
{
    // Limiter groups are not offered: their presets would land where the browser never looks.
    for (const auto* code : { "", "SOFT_LEGACY", "EQ_FULL", "SIMPLE_L2", "GLOBAL_COLUMN", "COLOR" })
    {
        // A new fixture for each code, so no selection or recorded call carries over from the one
        // before.
        SaveDialogFixture f;
        f.open (code);
        EXPECT_EQ (f.dialog->getTypeBox().getText(), "") << code;
        EXPECT_FALSE (f.dialog->getSaveButton().isEnabled()) << code;
        EXPECT_FALSE (f.dialog->getSourceToggle().isVisible()) << code;
        // Calling the handler directly goes past the disabled button, so the handler itself has to
        // refuse a save without a type and leave the dialog on the layer.
        f.dialog->onSave();
        testsupport::pumpMessages (5);
        EXPECT_EQ (f.result.calls, 0) << code;
        EXPECT_EQ (f.dialog->getParentComponent(), &f.layer) << code;
    }
}

// Headers can be chosen like other items, and the box answers by selecting the next id: 150 gives
// 151, 1 gives 2 and 160 gives 161. The synchronous notification makes the move visible before any
// pump, while Save still waits for the item's own change.
TEST (PresetSaveDialog, ChoosingAHeaderMovesToTheFirstItemOfItsSectionLater)
{
    SaveDialogFixture f;
    f.open ({});
    auto& box = f.dialog->getTypeBox();
    // The header moves the selection at once; the item's own change arrives as a later message.
    box.setSelectedId (150, juce::sendNotificationSync);
    EXPECT_EQ (box.getSelectedId(), 151);
    EXPECT_FALSE (f.dialog->getSaveButton().isEnabled());
    testsupport::pumpMessages (10);
    EXPECT_TRUE (f.dialog->getSaveButton().isEnabled());

    box.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (box.getSelectedId(), 2);
    testsupport::pumpMessages (10);
    EXPECT_EQ (box.getText(), "LIMITER FULL STATE");
    EXPECT_TRUE (f.dialog->getSaveButton().isEnabled());

    box.setSelectedId (160, juce::sendNotificationSync);
    EXPECT_EQ (box.getSelectedId(), 161);
    testsupport::pumpMessages (10);
    EXPECT_EQ (box.getText(), "CROSSFEED");
}

// Listed display names become fixed codes and any other text is returned unchanged. The lookup is
// case-sensitive: "GLOBAL" gives "GLOBAL_COLUMN", but "global" stays "global".
TEST (PresetSaveDialog, DisplayNamesMapToTypeCodes)
{
    const std::pair<const char*, const char*> cases[] = {
        { "HARD_SAFETY", "SAFETY_COLUMN" },
        { "NEVO_PASS1", "NEVO_PASS1" },
        { "GRAPHS FULL PANEL", "GRAPHS_FULL" },
        { "LIMITER FULL STATE", "FULL_STATE" },
        { "DRIVE X THRESHOLD", "DRIVE_REDUCTION" },
        { "GLOBAL", "GLOBAL_COLUMN" },
        { "ADAPTIVE INPUT", "ADAPT_IN" },
        { "global", "global" },
        { "ANYTHING", "ANYTHING" },
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ (CustomPresetSaveDialog::typeCodeForDisplayName (text), code) << text;

    // The same mapping seen through the dialog: item 2 shows "LIMITER FULL STATE" and saves as
    // "FULL_STATE". The change is sent synchronously, so no pump is needed before onSave().
    SaveDialogFixture f;
    f.open ({});
    f.dialog->getTypeBox().setSelectedId (2, juce::sendNotificationSync);
    f.dialog->onSave();
    testsupport::pumpMessages (10);
    EXPECT_EQ (f.result.code, "FULL_STATE");
}

TEST (PresetSaveDialog, ABlankNameKeepsTheDialogWithFocusInTheName)
{
    // Keyboard focus exists only in a real window, so the test is skipped where none can be
    // opened.
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs an X display";
    SaveDialogFixture f;
    f.parent.addToDesktop (0);
    f.parent.setVisible (true);
    f.open ("SIMPLE", "   ");
    f.dialog->getDescriptionEditor().grabKeyboardFocus();
    // Focus must start outside the name field, or finding it there later would prove nothing.
    ASSERT_FALSE (f.dialog->getNameEditor().hasKeyboardFocus (false));
    f.dialog->onSave();
    // The focus moves once the window system has the window active, which a loaded machine takes a while for.
    const auto focused = testsupport::pumpUntil ([&] { return f.dialog->getNameEditor().hasKeyboardFocus (false); });
    // Checked after the pumping above, so a callback posted by mistake would have had time to
    // arrive.
    EXPECT_EQ (f.result.calls, 0);
    EXPECT_EQ (f.dialog->getParentComponent(), &f.layer);
    EXPECT_TRUE (focused);
    f.parent.removeFromDesktop();
}

// The name loses its outer spaces, "  Warm  " becoming "Warm", while the description keeps both
// its leading spaces and its trailing one.
TEST (PresetSaveDialog, TheNameIsTrimmedAndTheDescriptionIsNot)
{
    SaveDialogFixture f;
    f.open ("CROSSFEED", "  Warm  ", "  soft start ");
    f.dialog->getSaveButton().triggerClick();
    testsupport::pumpMessages (10);
    ASSERT_EQ (f.result.calls, 1);
    EXPECT_EQ (f.result.name, "Warm");
    EXPECT_EQ (f.result.description, "  soft start ");
    // The recorder starts with true as well; the ASSERT on the call count shows that the value
    // came from the callback.
    EXPECT_TRUE (f.result.useColumn1);
}

TEST (PresetSaveDialog, AfterCancelASecondClickCallsNothing)
{
    SaveDialogFixture f;
    f.open ("CROSSFEED");
    f.dialog->getCancelButton().triggerClick();
    testsupport::pumpMessages (10);
    EXPECT_EQ (f.cancels, 1);
    EXPECT_EQ (f.dialog->getParentComponent(), nullptr);
    // Both callbacks are emptied after the first answer, not only the one that ran, which lets go
    // of everything they captured.
    EXPECT_FALSE ((bool) f.dialog->saveCallback);
    EXPECT_FALSE ((bool) f.dialog->cancelCallback);

    // The dialog object still exists without a parent, so its handlers can be called again and
    // must find nothing left to do.
    f.dialog->onCancel();
    f.dialog->onSave();
    testsupport::pumpMessages (10);
    EXPECT_EQ (f.cancels, 1);
    EXPECT_EQ (f.result.calls, 0);
}

TEST (PresetSaveDialog, TheToggleTextFollowsItsState)
{
    SaveDialogFixture f;
    f.open ("CROSSFEED");
    auto& toggle = f.dialog->getSourceToggle();
    EXPECT_TRUE (toggle.getToggleState());
    // triggerClick() only posts the click, and it works although the toggle is hidden for this
    // type. The pump has to come before the text is read.
    toggle.triggerClick();
    testsupport::pumpMessages (5);
    EXPECT_EQ (toggle.getButtonText(), LocaleManager::getInstance().translate ("presetdialog_limiter2"));
    toggle.triggerClick();
    testsupport::pumpMessages (5);
    EXPECT_EQ (toggle.getButtonText(), LocaleManager::getInstance().translate ("presetdialog_limiter1"));
}

TEST (PresetSaveDialog, LayoutAndLanguageChange)
{
    SaveDialogFixture f;
    f.open ("CROSSFEED");
    auto& d = *f.dialog;
    // The 500 x 400 card is centred in the 800 x 600 overlay: (800 - 500) / 2 = 150 and (600 -
    // 400) / 2 = 100.
    EXPECT_EQ (d.getBounds(), juce::Rectangle<int> (150, 100, 500, 400));
    // Child bounds are relative to the card. Fields keep 20 px at each side, 500 - 40 = 460, and
    // the rows start 70 px apart at 95, 165 and 235. The buttons end 20 px above the bottom, 340 +
    // 40 = 380, with 10 px between them.
    EXPECT_EQ (d.getNameEditor().getBounds(), juce::Rectangle<int> (20, 95, 460, 30));
    EXPECT_EQ (d.getTypeBox().getBounds(), juce::Rectangle<int> (20, 165, 460, 30));
    EXPECT_FALSE (d.getSourceToggle().isVisible());
    EXPECT_EQ (d.getDescriptionEditor().getBounds(), juce::Rectangle<int> (20, 235, 460, 60));
    EXPECT_EQ (d.getCancelButton().getBounds(), juce::Rectangle<int> (400, 340, 80, 40));
    EXPECT_EQ (d.getSaveButton().getBounds(), juce::Rectangle<int> (310, 340, 80, 40));

    // A graphs type hides the source column too, so the description must not move down to make
    // room for it.
    d.getTypeBox().setSelectedId (151, juce::sendNotificationSync);
    EXPECT_FALSE (d.getSourceToggle().isVisible());
    EXPECT_EQ (d.getDescriptionEditor().getBounds(), juce::Rectangle<int> (20, 235, 460, 60));

    LocaleManager::getInstance().loadEmbeddedLanguage ("de");
    testsupport::pumpMessages (10);
    EXPECT_EQ (d.getTitle(), LocaleManager::getInstance().translate ("presetdialog_save_title"));
    EXPECT_EQ (d.getSourceLabel().getText(), LocaleManager::getInstance().translate ("presetdialog_column_label"));
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    testsupport::pumpMessages (10);
}

//==============================================================================
TEST (PresetDialogCards, ASmallOverlayShrinksTheResaveCard)
{
    OverlayFixture f (400, 200);
    auto dialog = showCustomPresetResaveDialog (f.layer, "Resave?", {}, {});
    // The card keeps 16 px free on every side of the overlay: 400 - 32 = 368 and 200 - 32 = 168.
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (16, 16, 368, 168));
}

TEST (PresetDialogCards, ANarrowConfirmCardIsCompact)
{
    OverlayFixture f;
    auto dialog = showCustomConfirmDialog (f.layer, "Title", "Message", {}, "Reset", "Cancel");
    // At 360 px the margin is 12 and the gap between the buttons 10, so each button is (360 - 24 -
    // 10) / 2 = 163 wide and Confirm starts at 12 + 163 + 10 = 185.
    dialog->setSize (360, 250);
    const auto layout = dialog->getTextLayout();
    EXPECT_EQ (layout.titleHeight, 18.0f);
    EXPECT_EQ (layout.messageHeight, 13.0f);
    EXPECT_EQ (layout.titleArea.getX(), 12);
    EXPECT_EQ (dialog->getCancelButton().getBounds(), juce::Rectangle<int> (12, 190, 163, 40));
    EXPECT_EQ (dialog->getConfirmButton().getBounds(), juce::Rectangle<int> (185, 190, 163, 40));

    // At 450 px the roomier layout returns with a margin of 32 and a gap of 20: (450 - 64 - 20) /
    // 2 = 183. Resizing the same dialog shows that the layout is worked out again for each size.
    dialog->setSize (450, 250);
    EXPECT_EQ (dialog->getTextLayout().titleHeight, 24.0f);
    EXPECT_EQ (dialog->getCancelButton().getBounds(), juce::Rectangle<int> (32, 190, 183, 40));
}

// A message counts as a list when a line starts with a bullet or a dash. Bullets in the middle of
// a line, as in the last case, leave it centred.
TEST (PresetDialogCards, AListMessageIsLeftAligned)
{
    OverlayFixture f;
    const std::pair<juce::String, juce::Justification> cases[] = {
        { juce::String::fromUTF8 ("Changes:\n\xe2\x80\xa2 one\n\xe2\x80\xa2 two"), juce::Justification::topLeft },
        { "Changes:\n- one", juce::Justification::topLeft },
        { juce::String::fromUTF8 ("Changes: \xe2\x80\xa2 one \xe2\x80\xa2 two"), juce::Justification::centredTop },
    };
    for (const auto& [message, justification] : cases)
    {
        auto dialog = showCustomConfirmDialog (f.layer, "Title", message, {}, "OK", "Cancel");
        EXPECT_EQ (dialog->getTextLayout().justification.getFlags(), justification.getFlags()) << message;
    }
}

TEST (PresetDialogCards, TheDeleteMessageInsertsTheNameAsItIs)
{
    OverlayFixture f;
    auto night = showCustomPresetDeleteDialog (f.layer, "Night", {}, {});
    EXPECT_FALSE (night->getMessageText().contains ("{0}"));
    EXPECT_TRUE (night->getMessageText().contains ("\"Night\""));

    // A name that contains the placeholder itself must not be expanded again. Equal first and last
    // positions mean that "{0}" occurs once, inside the name.
    auto odd = showCustomPresetDeleteDialog (f.layer, "A{0}B", {}, {});
    EXPECT_TRUE (odd->getMessageText().contains ("\"A{0}B\""));
    EXPECT_EQ (odd->getMessageText().indexOf ("{0}"), odd->getMessageText().lastIndexOf ("{0}"));
}

TEST (PresetDialogCards, EachButtonPostsOneCallbackAfterLeavingTheOverlay)
{
    OverlayFixture f;
    int confirms = 0, cancels = 0;
    juce::Component* parentAtCall = &f.layer;
    std::unique_ptr<CustomPresetResaveDialog> dialog;
    // The variable is declared before this assignment because the confirm callback refers to it.
    dialog = showCustomPresetResaveDialog (
        f.layer, "Resave?",
        [&]
        {
            ++confirms;
            parentAtCall = dialog->getParentComponent();
        },
        [&] { ++cancels; });
    // The dialog leaves the overlay during the call, but the callback is only posted: the count is
    // still 0 here and becomes 1 after the pump.
    dialog->onCancel();
    EXPECT_EQ (dialog->getParentComponent(), nullptr);
    EXPECT_EQ (cancels, 0);
    testsupport::pumpMessages (10);
    EXPECT_EQ (cancels, 1);
    dialog->onConfirm();
    testsupport::pumpMessages (10);
    EXPECT_EQ (confirms, 0);

    bool answer = false;
    int answers = 0;
    auto confirm = showCustomConfirmDialog (
        f.layer, "T", "M", [&] (bool yes) { answer = yes, ++answers; }, "Yes", "No");
    // Both clicks are queued before either is handled. The first one answers true and the second
    // must find the dialog already answered.
    confirm->getConfirmButton().triggerClick();
    confirm->getCancelButton().triggerClick();
    testsupport::pumpMessages (10);
    EXPECT_EQ (answers, 1);
    EXPECT_TRUE (answer);

    int oks = 0;
    auto notice = showCustomNoticeDialog (f.layer, "T", "M", [&] { ++oks; });
    // The button is centred in a card 450 px wide: (450 - 120) / 2 = 165.
    EXPECT_EQ (notice->getOkButton().getBounds(), juce::Rectangle<int> (165, 170, 120, 40));
    notice->getOkButton().triggerClick();
    notice->getOkButton().triggerClick();
    testsupport::pumpMessages (10);
    EXPECT_EQ (oks, 1);
    // The three dialog objects are still owned here, so an empty layer shows that each one removed
    // itself when it was answered.
    EXPECT_EQ (f.layer.getNumChildComponents(), 0);
}

TEST (PresetDialogCards, ALanguageChangeRenamesTheDeleteButtons)
{
    OverlayFixture f;
    auto dialog = showCustomPresetDeleteDialog (f.layer, "Night", {}, {});
    LocaleManager::getInstance().loadEmbeddedLanguage ("fr");
    testsupport::pumpMessages (10);
    EXPECT_EQ (dialog->getDeleteButton().getButtonText(),
               LocaleManager::getInstance().translate ("presetdialog_delete_button"));
    EXPECT_EQ (dialog->getTitleText(), LocaleManager::getInstance().translate ("presetdialog_delete_title"));
    // Going back to English also gives a literal to compare with, which does not depend on the
    // translation lookup used above.
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    testsupport::pumpMessages (10);
    EXPECT_EQ (dialog->getDeleteButton().getButtonText(), "DELETE");
}

#include "OnlineUiTestSupport.h"

#include "services/WorkerThreadOwner.h"
#include "ui/widgets/DialogPillLookAndFeel.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemeTestSupport.h"
#include "ui/widgets/ButtonTestSupport.h"

#include "IsolatedHome.h"
#include "LocalHttpServer.h"
#include "RecordingLauncher.h"

#include <optional>

// The update dialog: placement in the editor, folding, buttons, the download and its ending.

using namespace onlineuitest;

namespace
{
/** A dialog shown in the editor stand-in as the version manager shows it. */
struct DialogFixture : EditorStandIn
{
    // The base has already loaded English and sized the editor by the time the dialog is
    // constructed.
    explicit DialogFixture (const VersionCheckService::VersionInfo& info, bool expand = false)
        : dialog (std::make_unique<UpdateDialog> (info, expand))
    {
        editor.addAndMakeVisible (*dialog);
        // After adding, since the placement is worked out from the parent's size.
        dialog->updateBounds();
    }

    // Destroyed before the base's components, so the dialog leaves an editor that is still alive.
    std::unique_ptr<UpdateDialog> dialog;
};

// Returns the download button first and the dismiss button second. A button the dialog did not
// create is null and is skipped, so the size of the result tells how many are shown.
std::vector<juce::Rectangle<int>> visibleButtonBounds (UpdateDialog& dialog)
{
    std::vector<juce::Rectangle<int>> bounds;
    // The casts give both pointers one type, which the braced list needs.
    for (auto* button : { (juce::Button*) dialog.getDownloadButton(), (juce::Button*) dialog.getDismissButton() })
        if (button != nullptr && button->isVisible())
            bounds.push_back (button->getBounds());
    return bounds;
}
} // namespace

TEST (UpdateDialog, SitsAtTheLowerLeftFoldedOrOpen)
{
    DialogFixture folded (release(), false);
    // The bottom edge stays 40 above the editor's: 780 - 40 - 220 = 520.
    EXPECT_EQ (folded.dialog->getBounds(), juce::Rectangle<int> (24, 520, 450, 220));
    EXPECT_FALSE (folded.dialog->areNotesExpanded());
    EXPECT_FALSE (folded.dialog->getNotesViewport()->isVisible());
    EXPECT_EQ (folded.dialog->getNotesToggle()->text, "What's new");

    DialogFixture open (release(), true);
    // The same bottom edge with the open height: 780 - 40 - 480 = 260. Unfolding therefore grows
    // the dialog upwards.
    EXPECT_EQ (open.dialog->getBounds(), juce::Rectangle<int> (24, 260, 450, 480));
    EXPECT_TRUE (open.dialog->getNotesViewport()->isVisible());
    EXPECT_EQ (open.dialog->getNotesToggle()->text, "Hide what's new");
    EXPECT_EQ (open.dialog->getTitleLabel().getText(), "Update Available");
    EXPECT_EQ (open.dialog->getVersionLabel().getText(), "Version 0.9.18 (2026-12-01)");

    // Folding moves it down again; unfolding up.
    open.dialog->getNotesToggle()->onClick();
    EXPECT_EQ (open.dialog->getBounds(), juce::Rectangle<int> (24, 520, 450, 220));
    EXPECT_FALSE (open.dialog->getNotesViewport()->isVisible());
    // Unfolding later must give the same bounds as constructing the dialog open.
    folded.dialog->setNotesExpanded (true);
    EXPECT_EQ (folded.dialog->getBounds(), juce::Rectangle<int> (24, 260, 450, 480));
    // 480 - 92 = 388 is the top of the progress bar in the open dialog.
    EXPECT_TRUE (folded.dialog->getNotesViewport()->getBounds().getBottom() <= 480 - 92)
        << "the notes end above the progress row";
    // The notes label fills the viewport's width less its scroll bar and holds all lines.
    auto* notes = folded.dialog->getNotesLabel();
    EXPECT_EQ (notes->getWidth(), folded.dialog->getNotesViewport()->getWidth() - 8);
    // A label shorter than the measured text would cut off the last lines, and scrolling could not
    // reach them.
    EXPECT_GE (notes->getHeight(), folded.dialog->measureNotesHeight (notes->getWidth()));
}

TEST (UpdateDialog, WithoutNotesThereIsNothingToUnfold)
{
    // Asks for an open dialog although the record has no notes; the missing notes win and the
    // folded height stays.
    DialogFixture f (release (false), true);
    EXPECT_EQ (f.dialog->getNotesToggle(), nullptr);
    EXPECT_EQ (f.dialog->getNotesViewport(), nullptr);
    EXPECT_FALSE (f.dialog->areNotesExpanded());
    EXPECT_EQ (f.dialog->getHeight(), 220);
    f.dialog->setNotesExpanded (true);
    EXPECT_EQ (f.dialog->getHeight(), 220);
    // With no notes label to measure, the height is 0 for a valid width too.
    EXPECT_EQ (f.dialog->measureNotesHeight (300), 0);
}

TEST (UpdateDialog, ButtonsFollowTheAddressAndTheForcedFlag)
{
    // One row per combination of forced flag and address, with the buttons that must exist.
    struct Case
    {
        const char* name;
        bool forced;
        juce::String address;
        bool download, dismiss;
    };
    // The forced flag takes the dismiss button away only while there is an address to download
    // from. Without one, dismissing is the only button left, so it stays even when forced.
    const Case cases[] {
        { "offered", false, "https://downloads.orvalent.example/setup.run", true, true },
        { "forced", true, "https://downloads.orvalent.example/setup.run", true, false },
        { "no address", false, {}, false, true },
        { "forced without address", true, {}, false, true },
    };

    for (const auto& c : cases)
    {
        DialogFixture f (release (true, c.forced, c.address));
        auto& dialog = *f.dialog;
        EXPECT_EQ (dialog.getDownloadButton() != nullptr, c.download) << c.name;
        EXPECT_EQ (dialog.getDismissButton() != nullptr, c.dismiss) << c.name;

        const auto buttons = visibleButtonBounds (dialog);
        if (c.download && c.dismiss)
        {
            // Two halves of the row between 32-pixel sides, 15 apart.
            ASSERT_EQ (buttons.size(), 2u);
            // 450 - 2 * 32 = 386, less the gap of 15 leaves 371, and half of that rounds down to
            // 185. The second button starts at 32 + 185 + 15 = 232.
            EXPECT_EQ (buttons[0], juce::Rectangle<int> (32, 160, 185, 40)) << c.name;
            EXPECT_EQ (buttons[1], juce::Rectangle<int> (232, 160, 185, 40)) << c.name;
        }
        else
        {
            // One button, 220 wide, centred.
            ASSERT_EQ (buttons.size(), 1u) << c.name;
            // (450 - 220) / 2 = 115.
            EXPECT_EQ (buttons[0], juce::Rectangle<int> (115, 160, 220, 40)) << c.name;
        }
    }
}

TEST (UpdateDialog, ANarrowDialogIsCompact)
{
    // Built by hand and not with DialogFixture, because the editor must be narrowed before the
    // dialog is first placed.
    EditorStandIn host;
    host.editor.setSize (400, 780); // 400 - 48 = 352 wide
    UpdateDialog dialog (release(), true);
    host.editor.addAndMakeVisible (dialog);
    dialog.updateBounds();
    ASSERT_EQ (dialog.getWidth(), 352);
    EXPECT_TRUE (dialog.isCompact());
    EXPECT_FLOAT_EQ (dialog.getTitleLabel().getFont().getHeight(), 18.0f);
    // Compact sides are 16: 352 - 2 * 16 = 320.
    EXPECT_EQ (dialog.getTitleLabel().getBounds(), juce::Rectangle<int> (16, 16, 320, 34));
    EXPECT_EQ (dialog.getVersionLabel().getBounds(), juce::Rectangle<int> (16, 58, 320, 24));
    // The compact button row has sides of 12 and a gap of 10: (352 - 24 - 10) / 2 = 159, and the
    // second button starts at 12 + 159 + 10 = 181.
    EXPECT_EQ (dialog.getDownloadButton()->getBounds(), juce::Rectangle<int> (12, 420, 159, 40));
    EXPECT_EQ (dialog.getDismissButton()->getBounds(), juce::Rectangle<int> (181, 420, 159, 40));

    DialogFixture wide (release(), true);
    EXPECT_FALSE (wide.dialog->isCompact());
    EXPECT_FLOAT_EQ (wide.dialog->getTitleLabel().getFont().getHeight(), 24.0f);
    // The wide layout has sides of 30: 450 - 2 * 30 = 390.
    EXPECT_EQ (wide.dialog->getTitleLabel().getBounds(), juce::Rectangle<int> (30, 20, 390, 40));
}

TEST (UpdateDialog, AnAnchorAreaPlacesItInside)
{
    DialogFixture f (release(), false);
    f.dialog->placementMode = 1;
    f.dialog->anchorArea = { 100, 50, 600, 300 };
    f.dialog->updateBounds();
    // Centred across the area and 12 below its top: 100 + (600 - 520) / 2 = 140 and 50 + 12 = 62.
    EXPECT_EQ (f.dialog->getBounds(), juce::Rectangle<int> (140, 62, 520, 220));

    // The provider goes before anchorArea, which is still set here. Its empty answer falls back to
    // the parent and not to that older area.
    f.dialog->anchorAreaProvider = [] { return juce::Rectangle<int>(); }; // empty: the parent below 24
    f.dialog->updateBounds();
    // (960 - 520) / 2 = 220 and 24 + 12 = 36. The width is 520 again although the area is wider.
    EXPECT_EQ (f.dialog->getBounds(), juce::Rectangle<int> (220, 36, 520, 220));
}

TEST (UpdateDialog, TheToggleDrawsItsChevronByState)
{
    UpdateDialog::AccordionToggle toggle;
    toggle.setSize (300, 30);
    toggle.text = "What's new";
    int clicks = 0;
    toggle.onClick = [&] { ++clicks; };

    // Paints the toggle in the given state on a transparent image and returns the lit rows, top to
    // bottom, of one pixel column. It leaves the toggle in that state.
    const auto chevronRows = [&] (bool expanded)
    {
        toggle.expanded = expanded;
        juce::Image image (juce::Image::ARGB, 300, 30, true);
        juce::Graphics g (image);
        toggle.paint (g);
        // The lit rows in the chevron's column at its tip (x = w - 14).
        std::vector<int> rows;
        // The threshold drops faint edge pixels. If the hairline in row 0 passed it in this
        // column, both lists would start at 0 and the comparison below would fail.
        for (int y = 0; y < 30; ++y)
            if (image.getPixelAt (286, y).getAlpha() > 40)
                rows.push_back (y);
        return rows;
    };
    const auto down = chevronRows (false), up = chevronRows (true);
    ASSERT_FALSE (down.empty());
    ASSERT_FALSE (up.empty());
    // Rows count downwards, so a larger first row means that the tip sits lower.
    EXPECT_GT (down.front(), up.front()) << "folded: the tip points down";

    juce::Image image (juce::Image::ARGB, 300, 30, true);
    {
        juce::Graphics g (image);
        toggle.paint (g);
    }
    EXPECT_GT (image.getPixelAt (150, 0).getAlpha(), 0) << "the hairline on top";
    // The line does not reach the left edge at full width: it shows at x = 150 but not at x = 2.
    EXPECT_EQ (image.getPixelAt (2, 0).getAlpha(), 0);

    // The press alone triggers the click; no release is sent.
    toggle.mouseDown (widgettest::mouseAt (toggle, 100.0f, 15.0f, true));
    EXPECT_EQ (clicks, 1);
}

TEST (UpdateDialog, TheGlassTintAndTheButtonTextsFollowTheTheme)
{
    // Declared first so that it is destroyed last, after the dialog is gone.
    themetest::DefaultThemeAfterTest restoreTheme;
    themetest::setDarkOrLightTheme (false);
    DialogFixture f (release());
    // Reads ThemeColours when called, so the same checks serve both themes as long as the switch
    // comes first.
    const auto expectTheme = [&] (bool light)
    {
        // Only the base colour changes with the theme. The alpha of 0xb8 is 184 of 255, about 72
        // %, in both.
        EXPECT_EQ (f.dialog->getCard().getTintColour(),
                   (light ? juce::Colours::white : juce::Colours::black).withAlpha ((juce::uint8) 0xb8));
        const auto text = getContrastingTextColour (ThemeColours::buttonSurface, 1.0f);
        EXPECT_EQ (f.dialog->getDownloadButton()->findColour (juce::TextButton::textColourOffId), text);
        EXPECT_EQ (f.dialog->getDismissButton()->findColour (juce::TextButton::textColourOnId), text);
        EXPECT_EQ (f.dialog->getTitleLabel().findColour (juce::Label::textColourId), ThemeColours::textPrimary);
    };
    expectTheme (false);

    // A theme change reaches the open dialog.
    themetest::setDarkOrLightTheme (true);
    // The dialog is not rebuilt, so the new colours can only come from its own reaction to the
    // change.
    testsupport::pumpMessages (30);
    expectTheme (true);
}

TEST (UpdateDialog, DismissLeavesTheParentAndPostsTheCallback)
{
    DialogFixture f (release());
    int dismissed = 0;
    f.dialog->onDismiss = [&] { ++dismissed; };
    // The click is posted, so neither the removal nor the callback has happened when this returns.
    f.dialog->getDismissButton()->triggerClick();
    testsupport::pumpUntil ([&] { return dismissed > 0; }, 1000);
    EXPECT_EQ (dismissed, 1);
    // Dismissing only detaches the dialog; the fixture still owns it, which is why it can be read
    // here.
    EXPECT_EQ (f.dialog->getParentComponent(), nullptr);
    EXPECT_FALSE (f.dialog->onDismiss) << "moved out";

    // An empty callback does nothing.
    DialogFixture empty (release());
    empty.dialog->dismiss();
    EXPECT_EQ (empty.dialog->getParentComponent(), nullptr);
}

TEST (UpdateDialog, WithoutAnAddressTheDownloadNeverStarts)
{
    DialogFixture f (release (true, true, {}));
    // Called directly, since without an address there is no download button to press.
    f.dialog->startDownload();
    EXPECT_FALSE (f.dialog->isDownloading());
    EXPECT_FALSE (f.dialog->getProgressBar().isVisible());
}

TEST (UpdateDialog, ALanguageChangeRetitlesOnlyWhileShown)
{
    DialogFixture f (release(), true);
    LocaleManager::getInstance().loadEmbeddedLanguage ("de");
    testsupport::pumpMessages (30);
    EXPECT_EQ (f.dialog->getTitleLabel().getText(), "Update verfügbar");
    EXPECT_EQ (f.dialog->getDismissButton()->getButtonText(), "Später");
    EXPECT_EQ (f.dialog->getNotesToggle()->text, "Neuerungen ausblenden");

    // Detached but still owned by the fixture, so the last check can read its title.
    f.editor.removeChildComponent (f.dialog.get());
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    testsupport::pumpMessages (30);
    EXPECT_EQ (f.dialog->getTitleLabel().getText(), "Update verfügbar") << "detached: unchanged";
}

//==============================================================================
namespace
{
/** A home with an empty Downloads folder and a trusted https server. */
class DialogDownloadFixture : public ::testing::Test
{
protected:
    // The folder must exist before HOME is pointed at it, hence the work in the body and not in
    // the initialisers.
    DialogDownloadFixture()
    {
        homeFolder.getFile().createDirectory();
        home.emplace (homeFolder.getFile().getFullPathName().toStdString());
    }
    ~DialogDownloadFixture() override
    {
        // A running download still writes into the home and reads from the server. Members are
        // destroyed only after this body, so waiting here keeps both alive until the worker is
        // done.
        testsupport::pumpUntil ([] { return WorkerThreadOwner::getDownloadOwner().getNumRunning() == 0; }, 10000);
        // Ends the redirection before the folder it points at is deleted.
        home.reset();
        homeFolder.getFile().deleteRecursively();
    }

    juce::TemporaryFile homeFolder;
    // Optional, so that it can start after the folder is created and end before the folder is
    // deleted.
    std::optional<testsupport::ScopedHome> home;
    testsupport::TrustedTlsServer trusted;
    // Refers into the member above, which must therefore be declared first.
    testsupport::LocalHttpServer& server { trusted.server() };
    testsupport::RecordingLauncher launcher;
};
} // namespace

TEST_F (DialogDownloadFixture, ADownloadShowsProgressThenCompletesAndCloses)
{
    testsupport::ScriptedAnswer answer;
    answer.body = std::string (200000, 'x');
    answer.delayMs = 300; // long enough to see the downloading state
    server.setAnswer ("/files/setup.run", answer);

    DialogFixture f (release (true, false, server.url ("/files/setup.run")), true);
    auto& dialog = *f.dialog;
    int finished = 0;
    dialog.onDownloadFinished = [&] { ++finished; };

    // The click is posted, so the downloading state begins only once messages are pumped.
    dialog.getDownloadButton()->triggerClick();
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return dialog.isDownloading(); }, 1000));
    EXPECT_TRUE (dialog.getProgressBar().isVisible());
    // The bar keeps the sides of 30 and starts 92 above the bottom: 480 - 92 = 388.
    EXPECT_EQ (dialog.getProgressBar().getBounds(), juce::Rectangle<int> (30, 388, 390, 12));
    EXPECT_TRUE (dialog.getStatusLabel().isVisible());
    EXPECT_EQ (dialog.getStatusLabel().getText(), "Downloading...");
    EXPECT_FALSE (dialog.getDownloadButton()->isEnabled());
    EXPECT_FALSE (dialog.getDismissButton()->isEnabled());
    // With the toggle hidden, the user cannot fold the dialog and move the rows during a download.
    EXPECT_FALSE (dialog.getNotesToggle()->isVisible());

    // The status shows the percentage while the length is known, none while it is not.
    dialog.setProgress (0.4);
    // The label is refreshed from the stored progress by the timer callback, so setProgress()
    // alone would not change the text.
    dialog.timerCallback();
    EXPECT_EQ (dialog.getStatusLabel().getText(), "Downloading... 40%");
    // A negative progress stands for an unknown length.
    dialog.setProgress (-1.0);
    dialog.timerCallback();
    EXPECT_EQ (dialog.getStatusLabel().getText(), "Downloading...");

    ASSERT_TRUE (testsupport::pumpUntil ([&] { return dialog.isFinished(); }, 10000));
    EXPECT_FALSE (dialog.isDownloading());
    EXPECT_DOUBLE_EQ (dialog.getProgress(), 1.0);
    EXPECT_EQ (dialog.getStatusLabel().getText(), "Download complete");
    EXPECT_EQ (dialog.getDownloadButton()->getButtonText(), "Download complete");
    EXPECT_FALSE (dialog.getDismissButton()->isEnabled()) << "the buttons stay disabled";
    const auto file = homeFolder.getFile().getChildFile ("Downloads").getChildFile ("setup.run");
    // The size equals the scripted body, so the whole answer was written.
    EXPECT_EQ (file.getSize(), 200000);
    ASSERT_EQ (launcher.started.size(), 1);
    EXPECT_EQ (launcher.started[0][0], "gdbus") << "revealed, never run";

    // 1.5 s later the card leaves and the owner's callback follows.
    EXPECT_EQ (finished, 0);
    // Once the download is finished, the same callback that refreshed the percentage closes the
    // dialog. Calling it directly spares the test the wait.
    dialog.timerCallback();
    EXPECT_EQ (dialog.getParentComponent(), nullptr);
    // The owner's callback is posted and arrives after the dialog has left its parent.
    testsupport::pumpUntil ([&] { return finished > 0; }, 1000);
    EXPECT_EQ (finished, 1);
}

TEST_F (DialogDownloadFixture, AFailedDownloadSaysSoAndOpensTheAddress)
{
    testsupport::ScriptedAnswer answer;
    // The server does answer, but with an error status, which must count as a failure and not as a
    // file.
    answer.status = 500;
    answer.reason = "Error";
    server.setAnswer ("/files/setup.run", answer);

    const auto url = server.url ("/files/setup.run");
    DialogFixture f (release (true, true, url));
    f.dialog->startDownload();
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return f.dialog->isFinished(); }, 10000));
    EXPECT_EQ (f.dialog->getStatusLabel().getText(), "Download failed");
    EXPECT_EQ (f.dialog->getDownloadButton()->getButtonText(), "Download failed");
    ASSERT_EQ (launcher.started.size(), 1);
    // The fallback hands the browser the same address the download used, as a single argument.
    EXPECT_EQ (launcher.started[0], juce::StringArray (juce::String ("xdg-open"), url));
}

TEST_F (DialogDownloadFixture, WithoutAHomeTheStartFailsAsADownload)
{
    server.setAnswer ("/files/setup.run", {});
    // Overrides the fixture's home until the test ends; it is undone before the fixture's
    // destructor runs.
    const testsupport::ScopedHome noHome (std::nullopt);
    DialogFixture f (release (true, true, server.url ("/files/setup.run")));
    f.dialog->startDownload();
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return f.dialog->isFinished(); }, 5000))
        << "a download that cannot start does not stay downloading";
    EXPECT_EQ (f.dialog->getStatusLabel().getText(), "Download failed");
    // No request arrived, so the failure came before the network was used.
    EXPECT_EQ (server.requestCount(), 0u);
}

TEST_F (DialogDownloadFixture, AClosedDialogHearsNothingMore)
{
    testsupport::ScriptedAnswer answer;
    answer.body = "bytes";
    answer.delayMs = 300;
    server.setAnswer ("/files/setup.run", answer);

    {
        // The inner scope deletes the dialog well within the answer's delay of 300 ms.
        DialogFixture f (release (true, false, server.url ("/files/setup.run")));
        f.dialog->startDownload();
    } // the dialog is deleted while its download runs

    // Shows that the download really reached the server; otherwise the silence checked below would
    // prove nothing.
    ASSERT_TRUE (server.waitForRequests (1));
    ASSERT_TRUE (
        testsupport::pumpUntil ([] { return WorkerThreadOwner::getDownloadOwner().getNumRunning() == 0; }, 10000));
    // Gives a late result that was posted for the deleted dialog the chance to run before the
    // checks.
    testsupport::pumpMessages (50);
    EXPECT_TRUE (launcher.started.isEmpty()) << "no browser, no file manager";
    EXPECT_TRUE (homeFolder.getFile().getChildFile ("Downloads").getChildFile ("setup.run").existsAsFile())
        << "the file is written to its end";
}

#include "OnlineUiTestSupport.h"

#include "ui/widgets/DialogPillLookAndFeel.h"
#include "services/WorkerThreadOwner.h"
#include "services/ui/FreeAccountPanelComponent.h"
#include "services/ui/VersionManager.h"
#include "ui/editor/EditorTestSupport.h"
#include "ui/editor/RightSlidePanelHost.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemeTestSupport.h"

#include "LocalHttpServer.h"
#include "ScreenshotSupport.h"

// Pictures of the update dialog, the up-to-date box and the account drawer over the real editor, in the
// dark and a light theme.

using namespace onlineuitest;

namespace
{
/** The main editor inside a parent, as a host shows it. */
struct EditorScene
{
    EditorScene()
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        processor = editortest::makeProcessorWith();
        editor = std::make_unique<NEVOLimiterAudioProcessorEditorV2> (*processor, processor->getMainParameters());
        editor->setSize (960, 780);
        parent.setSize (960, 780);
        parent.addAndMakeVisible (*editor);
        testsupport::pumpMessages (30);
        manager().targetComponent = editor.get();
    }

    ~EditorScene()
    {
        editor.reset();
        processor.reset();
    }

    VersionManager& manager() { return *editor->getVersionManager(); }

    juce::Image render()
    {
        testsupport::pumpMessages (40); // the dialog's backdrop capture is a posted message
        return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    }

    ScopedInterfaceFonts fonts;
    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
    juce::Component parent;
    std::unique_ptr<NEVOLimiterAudioProcessorEditorV2> editor;
};

void save (const juce::Image& image, const juce::String& name, bool light)
{
    testsupport::saveScreenshot (image, "online", name + (light ? "-light" : "-dark"));
}

/** The card's middle is the tinted glass: dark on a dark theme, light on a light one. */
void expectGlassFollowsTheTheme (const juce::Image& image, juce::Rectangle<int> card, bool light)
{
    const auto glass = image.getPixelAt (card.getX() + 12, card.getCentreY());
    if (light)
        EXPECT_GT (glass.getBrightness(), 0.6f) << themetest::hex (glass);
    else
        EXPECT_LT (glass.getBrightness(), 0.35f) << themetest::hex (glass);
}
} // namespace

TEST (OnlineScreenshots, UpdateDialogInEveryStateAndTheme)
{
    themetest::DefaultThemeAfterTest restoreTheme;
    testsupport::TrustedTlsServer trusted;
    testsupport::ScriptedAnswer slow;
    slow.body = "installer";
    slow.delayMs = 20000; // ends when the server stops
    trusted.server().setAnswer ("/files/setup.run", slow);

    for (const auto light : { false, true })
    {
        themetest::setDarkOrLightTheme (light);
        EditorScene scene;
        auto& manager = scene.manager();

        manager.showUpdateDialog (release(), false);
        ASSERT_NE (manager.currentDialog, nullptr);
        auto image = scene.render();
        save (image, "update-folded", light);
        EXPECT_EQ (manager.currentDialog->getBounds(), juce::Rectangle<int> (24, 520, 450, 220));
        expectGlassFollowsTheTheme (image, manager.currentDialog->getBounds(), light);

        manager.showUpdateDialog (release(), true);
        image = scene.render();
        save (image, "update-unfolded", light);
        expectGlassFollowsTheTheme (image, manager.currentDialog->getBounds(), light);
        // The pill's body in the middle of the download button.
        const auto pill =
            manager.currentDialog->getDownloadButton()->getBoundsInParent() + manager.currentDialog->getPosition();
        EXPECT_EQ (image.getPixelAt (pill.getX() + 12, pill.getCentreY()).withAlpha ((juce::uint8) 255),
                   ThemeColours::buttonSurface.withAlpha ((juce::uint8) 255));

        manager.showUpdateDialog (release (true, false, trusted.server().url ("/files/setup.run")), false);
        auto* dialog = manager.currentDialog.get();
        dialog->startDownload();
        dialog->setProgress (0.4);
        dialog->timerCallback();
        ASSERT_EQ (dialog->getStatusLabel().getText(), "Downloading... 40%");
        image = scene.render();
        save (image, "update-downloading", light);
        // The bar is filled to 40 % with the accent: left of the mark accent, right of it the track.
        const auto bar = dialog->getProgressBar().getBoundsInParent() + dialog->getPosition();
        const auto filled = image.getPixelAt (bar.getX() + bar.getWidth() / 5, bar.getCentreY());
        const auto empty = image.getPixelAt (bar.getX() + bar.getWidth() * 4 / 5, bar.getCentreY());
        EXPECT_NE (filled, empty);
        manager.currentDialog.reset(); // its download hears nothing more

        manager.showUpdateDialog (release (true, true), false);
        save (scene.render(), "update-forced", light);
        manager.showUpdateDialog (release (true, true, {}), false);
        save (scene.render(), "update-no-address", light);
        manager.currentDialog.reset();

        manager.showNoUpdateDialog();
        auto* box = findChild<NoUpdateDialog> (*scene.editor);
        ASSERT_NE (box, nullptr);
        image = scene.render();
        save (image, "up-to-date", light);
        EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (290, 290, 380, 200));
        box->dismiss();
    }
}

TEST (OnlineScreenshots, AccountDrawerInBothThemes)
{
    themetest::DefaultThemeAfterTest restoreTheme;
    for (const auto light : { false, true })
    {
        themetest::setDarkOrLightTheme (light);
        EditorScene scene;
        scene.editor->showAccountPanelPopup();
        auto* host = scene.editor->getAccountHost();
        ASSERT_NE (host, nullptr);
        host->jumpToProgress (1.0f);
        const auto image = scene.render();
        save (image, "account-drawer", light);

        // The panel alone at its own size, with its own background.
        FreeAccountPanelComponent panel (nullptr, false);
        juce::Image alone (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
        {
            juce::Graphics g (alone);
            g.fillAll (ThemeColours::backgroundDeep);
            panel.paintEntireComponent (g, false);
        }
        save (alone, "account-panel", light);
        // The title's text is drawn in the theme's primary text colour somewhere in its row.
        bool titleInk = false;
        for (int x = 14; x < 120 && ! titleInk; ++x)
            for (int y = 18; y < 38 && ! titleInk; ++y)
                titleInk = alone.getPixelAt (x, y).withAlpha ((juce::uint8) 255) == ThemeColours::textPrimary;
        EXPECT_TRUE (titleInk);
    }
}

TEST (OnlineScreenshots, ACheckForUpdatesThatCannotReachTheServer)
{
    themetest::DefaultThemeAfterTest restoreTheme;
    for (const auto light : { false, true })
    {
        themetest::setDarkOrLightTheme (light);
        const ScopedFailingService unreachable ({ "nothing listens", nullptr, {} });
        EditorScene scene;
        scene.editor->showAccountPanelPopup();
        ASSERT_NE (scene.editor->getAccountHost(), nullptr);
        scene.editor->getAccountHost()->jumpToProgress (1.0f);

        // The button of the account drawer, as the user presses it.
        scene.editor->getAccountPanel()->getCheckForUpdatesButton().triggerClick();
        ASSERT_TRUE (testsupport::pumpUntil (
            [&] { return findChild<UpdateCheckFailedDialog> (*scene.editor) != nullptr; }, 10000));
        auto* box = findChild<UpdateCheckFailedDialog> (*scene.editor);
        const auto image = scene.render();
        testsupport::saveScreenshot (image, "finish",
                                     juce::String ("update-check-failed-") + (light ? "light" : "dark"));

        // In front of the drawer: the title's ink in the theme's primary text colour across the box's title row.
        const auto bounds = box->getBounds();
        EXPECT_EQ (bounds, juce::Rectangle<int> (290, 290, 380, 200));
        const auto title = box->getTitleLabel().getBounds() + bounds.getPosition();
        int left = 0, right = 0;
        for (int x = title.getX(); x < title.getRight(); ++x)
            for (int y = title.getY(); y < title.getBottom(); ++y)
                if (image.getPixelAt (x, y).withAlpha ((juce::uint8) 255) == ThemeColours::textPrimary)
                    ++(x < title.getCentreX() ? left : right);
        EXPECT_GT (left, 20);
        EXPECT_GT (right, 20);
    }
}

#include "EditorTestSupport.h"
#include "ReferencePicture.h"
#include "ScreenshotSupport.h"
#include "SpawnedProcess.h"
#include "platform/OutputVolume.h"
#include "presets/ui/MigrationDialog.h"
#include "presets/ui/PresetDialogs.h"
#include "presets/ui/PresetPanel.h"
#include "StandInStandaloneWindow.h"
#include "ui/DesktopTestSupport.h"
#include "ui/editor/BottomBarPanel.h"
#include "ui/editor/RightSlidePanelHost.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/panels/LibraryPanel.h"
#include "ui/widgets/EventDrivenTooltip.h"

// Each drawer and dialog of a standalone-form editor in a real window: what the X server shows once it has opened,
// and once it has closed, against the same editor painted whole.

namespace onscreen
{
using Editor = NEVOLimiterAudioProcessorEditorV2;

/** What the screen shows over an area of it, windows in front included (ImageMagick's import reads the root
    window's pixels with XGetImage); a null image when that fails. */
juce::Image grabScreen (juce::Rectangle<int> area)
{
    const auto file = juce::File::createTempFile (".png");
    const auto geometry = juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()) + "+" +
                          juce::String (area.getX()) + "+" + juce::String (area.getY());
    juce::ChildProcess import;
    if (! import.start (juce::StringArray { "import", "-silent", "-window", "root", "-crop", geometry,
                                            "png:" + file.getFullPathName() }) ||
        ! import.waitForProcessToFinish (20000) || import.getExitCode() != 0)
        return {};
    auto image = juce::ImageFileFormat::loadFrom (file);
    file.deleteFile();
    return image;
}

/** The image over opaque black, as ARGB: the window's pixels carry no alpha. */
juce::Image flattened (const juce::Image& image)
{
    juce::Image result (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
    juce::Graphics g (result);
    g.fillAll (juce::Colours::black);
    g.drawImageAt (image, 0, 0);
    return result;
}

/** What the screen shows over the window once it stops changing: grabs until two in a row agree, for at most
    limitMs. */
juce::Image settledWindow (juce::Component& window, int limitMs = 10000)
{
    juce::Image last;
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
    for (;;)
    {
        testsupport::pumpMessages (50);
        auto grabbed = grabScreen (window.getScreenBounds());
        if (! grabbed.isValid())
            return {};
        grabbed = flattened (grabbed);
        if (last.isValid() && testsupport::compareImages (grabbed, last, { 0, 0.0, 0 }).isEmpty())
            return grabbed;
        if (juce::Time::getMillisecondCounter() > end)
            return grabbed;
        last = grabbed;
    }
}

/** Moves the X server's pointer to a point of the screen and clicks there, as a user's hand does (xdotool). */
bool clickOnScreen (juce::Point<int> position)
{
    juce::ChildProcess xdotool;
    return xdotool.start (juce::StringArray { "xdotool", "mousemove", "--sync", juce::String (position.x),
                                              juce::String (position.y), "click", "1" }) &&
           xdotool.waitForProcessToFinish (20000) && xdotool.getExitCode() == 0;
}

struct DrawerCase
{
    const char* name;
    std::function<void (Editor&)> open, close;
    std::function<bool (Editor&)> opened, closed;
    /** Once open: stops what blinks on its own (a caret), which the screen and a paint would catch apart. */
    std::function<void (Editor&)> steady = [] (Editor&) {};
};

bool hostAt (RightSlidePanelHost* host, float progress)
{
    return host != nullptr && ! host->isAnimating() && host->getProgress() == progress &&
           host->isVisible() == (progress > 0.0f);
}

bool libraryAt (LibraryPanel* library, float progress)
{
    return library != nullptr && ! library->isAnimating() && library->getProgress() == progress &&
           library->isVisible() == (progress > 0.0f);
}

DrawerCase rightDrawer (const char* name, void (Editor::*open)(), void (Editor::*close)(),
                        RightSlidePanelHost* (Editor::*host)() const noexcept)
{
    return { name, [open] (Editor& e) { (e.*open)(); }, [close] (Editor& e) { (e.*close)(); },
             [host] (Editor& e) { return hostAt ((e.*host)(), 1.0f); },
             [host] (Editor& e) { return hostAt ((e.*host)(), 0.0f); } };
}

PresetPanel* presetPage (Editor& editor) { return dynamic_cast<PresetPanel*> (editor.getLibraryPresetsPage()); }

/** The library's preset page's save dialog, when its dialog layer holds one. */
CustomPresetSaveDialog* saveDialog (Editor& editor)
{
    auto* page = presetPage (editor);
    auto& layer = page->getDialogLayer();
    for (auto* child : layer.getChildren())
        if (auto* dialog = dynamic_cast<CustomPresetSaveDialog*> (child); dialog != nullptr && dialog->isVisible())
            return dialog;
    return nullptr;
}

juce::Point<int> presetPillOnScreen (Editor& editor)
{
    return editor.getTopBar()->getPresetButton().getScreenBounds().getCentre();
}
} // namespace onscreen

TEST (DrawerOnScreen, EachDrawerShowsOnScreenWhatItPaintsWholeOnceOpenAndOnceClosed)
{
    using namespace onscreen;
    for (const auto* tool : { "/usr/bin/import", "/usr/bin/xdotool", "/usr/bin/xvfb-run" })
        if (! juce::File (tool).existsAsFile())
            GTEST_SKIP() << "needs " << tool << ": ImageMagick's import reads the screen, xdotool moves and clicks the "
                         << "pointer, xvfb-run gives the check an X server of its own";

    if (! uitest::onScreenOfItsOwn ("ORVALENT_DRAWER_OWN_SCREEN", "DrawerOnScreen.*"))
        return;
    ASSERT_TRUE (uitest::prepareDesktopForWindows());

    ScopedInterfaceFonts fonts;
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    StandInStandaloneWindow standalone;
    platform::FakeOutputVolumeSystem volumes; // never the machine's own mixer
    volumes.addEndpoint ("System Default", 0.4f, false, true);
    platform::ScopedOutputVolumeSystem volumeScope (volumes);
    auto processor = editortest::makeProcessorWith();
    auto editor = std::make_unique<Editor> (*processor, processor->getMainParameters());
    ASSERT_EQ (editor->getBounds().getWidth(), 960);
    ASSERT_EQ (editor->getBounds().getHeight(), 780);

    // The editor fills its window, as in the standalone program; away from where other programs' windows start,
    // and in front of them.
    juce::Component window;
    window.setOpaque (true);
    window.setSize (editor->getWidth(), editor->getHeight());
    window.addAndMakeVisible (*editor);
    window.setTopLeftPosition (300, 220);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    window.toFront (false);
    ASSERT_NE (window.getPeer(), nullptr);
    ASSERT_TRUE (settledWindow (window).isValid()) << "the screen's pixels could not be read";

    const DrawerCase cases[] = {
        { "library",
          // As a user opens it: a click on the top bar's preset pill.
          [] (Editor& e) { EXPECT_TRUE (clickOnScreen (presetPillOnScreen (e))); },
          [] (Editor& e) { e.getLibraryPanel()->getCloseButton().triggerClick(); },
          [] (Editor& e) { return libraryAt (e.getLibraryPanel(), 1.0f); },
          [] (Editor& e) { return libraryAt (e.getLibraryPanel(), 0.0f); } },
        rightDrawer ("settings", &Editor::openSettingsGeneralDrawer, &Editor::hideSettingsGeneralDrawer,
                     &Editor::getSettingsGeneralHost),
        rightDrawer ("audio-settings", &Editor::openAudioSettingsDrawer, &Editor::hideAudioSettingsDrawer,
                     &Editor::getAudioSettingsHost),
        rightDrawer ("colours", &Editor::showColorPanelPopup, &Editor::hideColorPanelPopup, &Editor::getColourHost),
        rightDrawer ("account", &Editor::showAccountPanelPopup, &Editor::hideAccountPanelPopup,
                     &Editor::getAccountHost),
        rightDrawer ("optimisation-data", &Editor::openOptimizationDataDrawer, &Editor::hideOptimizationDataDrawer,
                     &Editor::getOptimizationDataHost),
        { "migration-dialog", [] (Editor& e) { e.getBottomBar()->showMigrationDialog(); },
          [] (Editor& e) { e.getBottomBar()->getMigrationDialog()->close(); },
          [] (Editor& e)
          {
              auto* dialog = e.getBottomBar()->getMigrationDialog();
              return dialog != nullptr && dialog->isShowing();
          },
          [] (Editor& e) { return e.getBottomBar()->getMigrationDialog() == nullptr; } },
        // The library's save dialog, over the open library (which stays open after the dialog).
        { "save-preset-dialog",
          [] (Editor& e)
          {
              e.openLibraryPresetsPage();
              if (testsupport::pumpUntil ([&] { return libraryAt (e.getLibraryPanel(), 1.0f); }, 10000))
                  presetPage (e)->getSaveButton().triggerClick();
          },
          [] (Editor& e) { saveDialog (e)->onCancel(); },
          [] (Editor& e) { return saveDialog (e) != nullptr && saveDialog (e)->isShowing(); },
          [] (Editor& e) { return libraryAt (e.getLibraryPanel(), 1.0f) && saveDialog (e) == nullptr; },
          [] (Editor& e)
          {
              saveDialog (e)->getNameEditor().setCaretVisible (false);
              saveDialog (e)->getDescriptionEditor().setCaretVisible (false);
          } },
    };

    for (const auto& c : cases)
    {
        for (const auto opening : { true, false })
        {
            const auto state = juce::String (c.name) + (opening ? "-open" : "-closed");
            SCOPED_TRACE (state);
            (opening ? c.open : c.close) (*editor);
            ASSERT_TRUE (testsupport::pumpUntil ([&] { return (opening ? c.opened : c.closed) (*editor); }, 10000))
                << "it finished opening or closing";
            if (opening)
                c.steady (*editor);
            // Done opening is done resting too: a tooltip due to show has shown.
            ASSERT_TRUE (testsupport::pumpUntil ([&] { return ! editor->getTooltip()->isWaiting(); }, 10000));

            // A drawer with live figures (the optimisation data) may change between the grab and the whole
            // paint: a picture that agrees once is enough, while a region left unpainted differs every time.
            juce::Image screen, whole;
            juce::String difference;
            for (int attempt = 0; attempt < 3; ++attempt)
            {
                screen = settledWindow (window);
                ASSERT_TRUE (screen.isValid());
                whole = flattened (window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f));
                difference = testsupport::compareImages (screen, whole);
                if (difference.isEmpty())
                    break;
            }
            testsupport::saveScreenshot (screen, "drawers", state + "-screen");
            testsupport::saveScreenshot (whole, "drawers", state + "-whole");
            EXPECT_EQ (difference, juce::String()) << "the screen shows what the window paints whole";
        }
    }

    editor->getLibraryPanel()->hideDrawer();
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return libraryAt (editor->getLibraryPanel(), 0.0f); }, 10000));
    window.removeFromDesktop();
    window.removeChildComponent (editor.get());
    editor.reset();
    testsupport::pumpMessages (30);
}

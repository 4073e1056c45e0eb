/*
 * Runs one editor session per language, brings up four views in turn and keeps each both as a
 * picture file and in memory. takePictures returns the images with two captions read from the live
 * panels, and the test checks that every view is there at 960 by 780 and that the captions differ
 * from the English ones. The pixels are not compared, so drawing mistakes show only to someone who
 * looks at the files.
 */
#include "LanguageWalk.h"

#include "ScreenshotSupport.h"
#include "TestSupport.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "presets/PresetFolders.h"
#include "presets/ui/PresetPanel.h"
#include "ui/editor/NEVOLimiterAudioProcessorEditorV2.h"
#include "ui/graphs/GraphKind.h"
#include "ui/graphs/GraphPanel.h"
#include "ui/panels/SettingsGeneralPanel.h"

#include <gtest/gtest.h>

// Pictures of the crossfeed page, the graphs page, the general settings drawer and the preset browser in
// English, Russian, Japanese and German, as build/screenshots/languages/<view>-<code>.png.

namespace languagepictures
{
// images is keyed by view name. A view that could not be opened leaves no entry or an empty
// caption, which the test then reports.
struct Pictures
{
    juce::String code;
    std::map<juce::String, juce::Image> images;
    juce::String settingsTitle, browserHeading;
};

/** The graph tiles of the panel, in their order. */
std::vector<GraphKind> tilesOf (const GraphPanel& panel)
{
    std::vector<GraphKind> kinds;
    for (int i = 0; i < panel.getNumTiles(); ++i)
        kinds.push_back (panel.getTile (i)->getKind());
    return kinds;
}

// tilesOf returns a copy of the kinds, so removing tiles does not disturb the loop. The new ones
// are added in the order given.
void showTiles (GraphPanel& panel, const std::vector<GraphKind>& kinds)
{
    for (auto kind : tilesOf (panel))
        panel.removeGraph (kind);
    for (auto kind : kinds)
        panel.addGraph (kind);
}

Pictures takePictures (int languageIndex)
{
    Pictures pictures;
    pictures.code = languagewalk::languageCodes()[languageIndex];
    languagewalk::EditorSession::writePresetLibrary();
    languagewalk::EditorSession session (languageIndex);
    auto& editor = session.editor();
    // Settles the session before the snapshot and names the file by view and language, such as
    // "crossfeed-ru".
    auto keep = [&] (const juce::String& view)
    {
        session.settle (60);
        auto image = session.snapshot();
        testsupport::saveScreenshot (image, "languages", view + "-" + pictures.code);
        pictures.images[view] = image;
    };

    editor.setCrossfeedPanelVisible (true);
    keep ("crossfeed");

    editor.setCrossfeedPanelVisible (false);
    editor.setGraphPanelVisible (true);
    session.settle();
    if (auto* panel = dynamic_cast<GraphPanel*> (editor.getPrimaryMainComponent()))
    {
        // The tiles found here are put back after the picture, so the fixed set of four lasts only
        // for the snapshot.
        const auto before = tilesOf (*panel);
        showTiles (*panel,
                   { GraphKind::spectrogram, GraphKind::waveform, GraphKind::vectorscope, GraphKind::spectrum });
        keep ("graphs");
        showTiles (*panel, before);
    }
    editor.setGraphPanelVisible (false);
    editor.setCrossfeedPanelVisible (true);

    editor.openSettingsGeneralDrawer();
    session.finishSlides();
    keep ("general-settings");
    if (auto* settings = editor.getSettingsGeneralPanel())
        pictures.settingsTitle = settings->getTitleLabel().getText();
    session.closeOverlays();

    if (auto* browser = session.openPresetBrowser())
    {
        keep ("preset-browser");
        // Read before closeOverlays, while the browser is still open.
        pictures.browserHeading = browser->getHeadingLabel().getText();
    }
    session.closeOverlays();
    return pictures;
}
} // namespace languagepictures

TEST (LanguagePictures, TheCrossfeedAndGraphsPagesTheSettingsDrawerAndTheBrowserInFourLanguages)
{
    using namespace languagepictures;
    std::vector<Pictures> all;
    // "en" has to come first, since all.front() is the reference below.
    for (const auto* code : { "en", "ru", "jp", "de" })
        all.push_back (takePictures (languagewalk::languageCodes().indexOf (code)));
    // Each session ended with its takePictures call, so none is open now. This stands ahead of the
    // assertions because a failed ASSERT leaves the test at once and would skip it.
    getSharedPresetDirectory().deleteRecursively();

    const auto& english = all.front();
    for (const auto& pictures : all)
    {
        for (const auto* view : { "crossfeed", "graphs", "general-settings", "preset-browser" })
        {
            const auto found = pictures.images.find (view);
            ASSERT_NE (found, pictures.images.end()) << pictures.code << " " << view;
            EXPECT_EQ (found->second.getBounds(), juce::Rectangle<int> (0, 0, 960, 780))
                << pictures.code << " " << view;
        }
        EXPECT_TRUE (pictures.settingsTitle.isNotEmpty()) << pictures.code;
        EXPECT_TRUE (pictures.browserHeading.isNotEmpty()) << pictures.code;
        // Compares addresses to skip the English entry, whose captions would equal themselves.
        if (&pictures == &english)
            continue;
        // The drawer and the browser follow the language.
        EXPECT_NE (pictures.settingsTitle, english.settingsTitle) << pictures.code;
        EXPECT_NE (pictures.browserHeading, english.browserHeading) << pictures.code;
    }
}

#include "PresetPanelTestSupport.h"
#include "ScreenshotSupport.h"
#include "presets/ui/PresetDialogs.h"
#include "ui/DesktopTestSupport.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemeTestSupport.h"

// Pictures of the preset dialogs on the preset browser's overlay, in the dark and a light theme.

using namespace presetuitest;

namespace
{
void saveDialogPng (const juce::Image& image, const juce::String& name)
{
    testsupport::saveScreenshot (image, "preset-dialogs", name);
}

/** The browser with a small library, open, on a filled backdrop. */
struct RenderFixture : PanelFixture
{
    RenderFixture()
    {
        writePreset (crossfeedFolder (true).getChildFile ("Room.xml"),
                     { { "name", "Natural Room" }, { "category", "CROSSFEED" }, { "preset_uuid", uuidB } });
        writePreset (crossfeedFolder (false).getChildFile ("Wide.xml"),
                     { { "name", "Late Night" }, { "category", "CROSSFEED" }, { "preset_uuid", uuidA } });
        open();
    }

    juce::Image render()
    {
        testsupport::pumpMessages (10);
        juce::Image image (juce::Image::ARGB, parent.getWidth(), parent.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (ThemeColours::backgroundDeep);
        parent.paintEntireComponent (g, false);
        return image;
    }
};

const char* themeName (bool light) { return light ? "light" : "dark"; }
} // namespace

TEST (PresetDialogRender, EveryDialogInBothThemes)
{
    themetest::DefaultThemeAfterTest restoreTheme;
    for (const auto light : { false, true })
    {
        themetest::setDarkOrLightTheme (light);
        RenderFixture f;
        auto& layer = f.panel->getDialogLayer();
        const juce::String theme (themeName (light));

        auto save =
            showCustomPresetSaveDialog (layer, "Save Preset", "Late Night", "SIMPLE_L2", "Warm and wide", {}, {});
        const auto saveImage = f.render();
        saveDialogPng (saveImage, "save-" + theme);
        // The card's window fill in the middle of the name field's row gap, and a contrasting title.
        const auto card = save->getBounds();
        EXPECT_EQ (saveImage.getPixelAt (card.getX() + 10, card.getBottom() - 10).withAlpha ((juce::uint8) 255),
                   ThemeColours::windowBackground.withAlpha ((juce::uint8) 255));
        save.reset();

        auto resave = showCustomPresetResaveDialog (
            layer, "Resave [CROSSFEED] + [Late Night]?\nThis will overwrite the existing file.", {}, {});
        saveDialogPng (f.render(), "resave-" + theme);
        resave.reset();

        auto remove = showCustomPresetDeleteDialog (layer, "Late Night", {}, {});
        saveDialogPng (f.render(), "delete-" + theme);
        remove.reset();

        auto notice = showCustomNoticeDialog (layer, "Preset Saved",
                                              "Preset 'Late Night' saved successfully\n(3 parameters)", {});
        saveDialogPng (f.render(), "notice-" + theme);
        notice.reset();

        for (const auto width : { 450, 360 })
        {
            auto confirm = showCustomConfirmDialog (
                layer, LocaleManager::getInstance().translate ("presetpanel_factory_reset_title"),
                LocaleManager::getInstance().translate ("presetpanel_factory_reset_message"), {}, "Reset", "Cancel");
            confirm->setSize (width, 250);
            layer.centreChild (*confirm);
            const auto image = f.render();
            saveDialogPng (image, "confirm-" + juce::String (width) + "-" + theme);
            // Outside the rounded card the overlay shows through.
            const auto b = confirm->getBounds();
            EXPECT_NE (image.getPixelAt (b.getX(), b.getY()), ThemeColours::windowBackground);
        }
        f.panel->confirmDialog.reset();
    }
}

TEST (PresetDialogRender, TheSaveDialogWithItsTypeListOpen)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs an X display";
    themetest::DefaultThemeAfterTest restoreTheme;
    for (const auto light : { false, true })
    {
        themetest::setDarkOrLightTheme (light);
        RenderFixture f;
        f.parent.addToDesktop (0);
        f.parent.setVisible (true);
        auto save = showCustomPresetSaveDialog (f.panel->getDialogLayer(), "Save Preset", "Late Night", "GRAPHS_FULL",
                                                {}, {}, {});
        testsupport::pumpMessages (10);
        save->getTypeBox().showPopup();
        EXPECT_TRUE (testsupport::pumpUntil ([&] { return save->getTypeBox().isPopupActive(); }));
        testsupport::pumpMessages (50);
        saveDialogPng (f.render(), "save-type-list-" + juce::String (themeName (light)));
        save->getTypeBox().hidePopup();
        juce::PopupMenu::dismissAllActiveMenus();
        testsupport::pumpMessages (10);
        save.reset();
        f.parent.removeFromDesktop();
    }
}

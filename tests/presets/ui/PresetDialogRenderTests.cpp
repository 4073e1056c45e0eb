/*
 * Renders the preset dialogs in the dark and the light theme, saves the pictures and checks chosen
 * pixels in them. One group shows each dialog on the browser's overlay; another paints a dialog
 * alone over a colour of its own to find pixels left untouched. The theme is process-wide state,
 * so it is set before the fixture, dialog or look that uses it is built, and a guard at the top of
 * each test puts the default back.
 */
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
    // The two presets go to different crossfeed folders with different ids, and they are written
    // before open() so that the browser can find them as it opens.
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
        // Handles pending messages first, so the picture shows the state after posted changes and
        // not one halfway through.
        testsupport::pumpMessages (10);
        juce::Image image (juce::Image::ARGB, parent.getWidth(), parent.getHeight(), true);
        juce::Graphics g (image);
        // The base is filled because the image starts transparent, and the pixel checks need a
        // defined colour behind whatever the overlay lets through.
        g.fillAll (ThemeColours::backgroundDeep);
        parent.paintEntireComponent (g, false);
        return image;
    }
};

const char* themeName (bool light) { return light ? "light" : "dark"; }
} // namespace

TEST (PresetDialogRender, EveryDialogInBothThemes)
{
    // Restores the default theme when the test leaves its scope, including when a failed ASSERT
    // ends it early.
    themetest::DefaultThemeAfterTest restoreTheme;
    for (const auto light : { false, true })
    {
        // Set before the fixture is built, so the browser and its dialogs are created under the
        // theme they are drawn in.
        themetest::setDarkOrLightTheme (light);
        RenderFixture f;
        auto& layer = f.panel->getDialogLayer();
        const juce::String theme (themeName (light));

        // The code "SIMPLE_L2" has no item in the type list, so this picture shows the dialog with
        // nothing selected and Save disabled.
        auto save =
            showCustomPresetSaveDialog (layer, "Save Preset", "Late Night", "SIMPLE_L2", "Warm and wide", {}, {});
        const auto saveImage = f.render();
        saveDialogPng (saveImage, "save-" + theme);
        // The card's window fill in the middle of the name field's row gap, and a contrasting title.
        const auto card = save->getBounds();
        // Samples 10 px in from the card's left and bottom edges, clear of the fields and the
        // rounded corner. The bounds are relative to the layer, so using them on the picture
        // relies on the layer starting at the parent's top left. Forcing both alphas to 255
        // compares the colour channels alone.
        EXPECT_EQ (saveImage.getPixelAt (card.getX() + 10, card.getBottom() - 10).withAlpha ((juce::uint8) 255),
                   ThemeColours::windowBackground.withAlpha ((juce::uint8) 255));
        // Each dialog is destroyed before the next one is shown, so a picture never holds two
        // cards.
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

        // The two widths give the two layouts of the confirm card: 450 the roomy one and 360 the
        // compact one.
        for (const auto width : { 450, 360 })
        {
            auto confirm = showCustomConfirmDialog (
                layer, LocaleManager::getInstance().translate ("presetpanel_factory_reset_title"),
                LocaleManager::getInstance().translate ("presetpanel_factory_reset_message"), {}, "Reset", "Cancel");
            confirm->setSize (width, 250);
            // setSize() keeps the top left corner where it was, so the card has to be centred
            // again after the change.
            layer.centreChild (*confirm);
            const auto image = f.render();
            saveDialogPng (image, "confirm-" + juce::String (width) + "-" + theme);
            // Outside the rounded card the overlay shows through.
            const auto b = confirm->getBounds();
            // The first pixel of the card's bounds lies outside its rounded corner. A card filled
            // as a plain rectangle would show the window colour here.
            EXPECT_NE (image.getPixelAt (b.getX(), b.getY()), ThemeColours::windowBackground);
        }
        f.panel->confirmDialog.reset();
    }
}

TEST (PresetDialogRender, TheSaveDialogWithItsTypeListOpen)
{
    // The parent is put on the desktop as a real window for the popup, so the test is skipped
    // where there is no display.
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
        // The list opens through messages, at a moment that is not fixed, so the test waits for
        // the state and not for a set time.
        EXPECT_TRUE (testsupport::pumpUntil ([&] { return save->getTypeBox().isPopupActive(); }));
        // An active list may not have finished its layout yet; the longer pump lets it settle
        // before the picture is taken.
        testsupport::pumpMessages (50);
        const auto image = f.render();
        saveDialogPng (image, "save-type-list-" + juce::String (themeName (light)));
        testsupport::saveScreenshot (image, "finish", "preset-save-type-list-" + juce::String (themeName (light)));
        // The list is closed and its last messages are handled while the dialog that owns the box
        // still exists. Only then are the dialog and the window taken down.
        save->getTypeBox().hidePopup();
        juce::PopupMenu::dismissAllActiveMenus();
        testsupport::pumpMessages (10);
        save.reset();
        f.parent.removeFromDesktop();
    }
}

//==============================================================================
namespace presetdialogframe
{
/** A colour no dialog paints: where it shows, the dialog left the pixel alone. */
const juce::Colour backdrop { 0xff2a8040 };

/** The largest difference of the red, green and blue channels. */
int channelDistance (juce::Colour a, juce::Colour b)
{
    // Alpha is left out, so both colours should come from opaque surfaces. Channel differences of
    // 2, 5 and 0 give 5.
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()));
}

// One dialog to draw. The name becomes part of the picture's file name and of the failure trace,
// so it has to be unique. The function returns the base type, which lets one loop handle every
// kind of dialog, and the caller owns the result.
struct DialogCase
{
    const char* name;
    std::function<std::unique_ptr<juce::Component> (DialogOverlayLayer&)> show;
};

// The list is built on the first call and kept, so the reference stays valid for callers. A new
// kind of dialog needs only an entry here to be drawn and checked in both themes.
const std::vector<DialogCase>& dialogCases()
{
    static const std::vector<DialogCase> cases {
        { "save",
          [] (DialogOverlayLayer& layer) {
              return showCustomPresetSaveDialog (layer, "Save Preset", "Late Night", "GRAPHS_FULL", "Warm and wide", {},
                                                 {});
          } },
        { "resave",
          [] (DialogOverlayLayer& layer)
          {
              return showCustomPresetResaveDialog (
                  layer, "Resave [CROSSFEED] + [Late Night]?\nThis will overwrite the existing file.", {}, {});
          } },
        { "delete",
          [] (DialogOverlayLayer& layer) { return showCustomPresetDeleteDialog (layer, "Late Night", {}, {}); } },
        { "notice", [] (DialogOverlayLayer& layer)
          { return showCustomNoticeDialog (layer, "Preset Saved", "Preset 'Late Night' saved successfully", {}); } },
        { "confirm",
          [] (DialogOverlayLayer& layer) {
              return showCustomConfirmDialog (layer, "Restore Factory Defaults", "Reset everything?", {}, "Reset",
                                              "Cancel");
          } },
        { "confirm-compact",
          [] (DialogOverlayLayer& layer)
          {
              auto dialog = showCustomConfirmDialog (layer, "Restore Factory Defaults", "Reset everything?", {},
                                                     "Reset", "Cancel");
              // Shrunk after it is shown, because the show function takes no size; 360 px is
              // narrow enough for the compact layout.
              dialog->setSize (360, 250);
              layer.centreChild (*dialog);
              return dialog;
          } },
    };
    return cases;
}

/** The dialog with its children over the backdrop, at its own size. */
juce::Image paintAlone (juce::Component& dialog)
{
    // The image has the dialog's own size and the dialog is painted from its own origin, so image
    // and dialog coordinates are the same and the corner checks need no offset.
    juce::Image image (juce::Image::ARGB, dialog.getWidth(), dialog.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (backdrop);
    dialog.paintEntireComponent (g, false);
    return image;
}
} // namespace presetdialogframe

// Every dialog is drawn twice: on the overlay for the saved picture, and alone over the backdrop
// for the checks. The four outermost pixels must still have the exact backdrop colour, while
// pixels near the edges must differ from it clearly.
TEST (PresetDialogRender, NothingIsPaintedOutsideTheRoundedFrame)
{
    themetest::DefaultThemeAfterTest restoreTheme;
    for (const auto light : { false, true })
    {
        themetest::setDarkOrLightTheme (light);
        RenderFixture f;
        const juce::String theme (themeName (light));
        for (const auto& dialogCase : presetdialogframe::dialogCases())
        {
            SCOPED_TRACE (juce::String (dialogCase.name) + " " + theme);
            auto dialog = dialogCase.show (f.panel->getDialogLayer());
            testsupport::saveScreenshot (f.render(), "finish",
                                         "preset-" + juce::String (dialogCase.name) + "-" + theme);

            // An opaque component promises to fill its whole area, and JUCE may then skip painting
            // what lies behind it. The corners left open here would break that promise.
            EXPECT_FALSE (dialog->isOpaque());
            const auto image = presetdialogframe::paintAlone (*dialog);
            // The last pixel is at w - 1 and h - 1; sampling at w or h would fall outside the
            // image.
            const auto w = image.getWidth(), h = image.getHeight();
            for (const auto& corner : { juce::Point<int> (0, 0), juce::Point<int> (w - 1, 0),
                                        juce::Point<int> (0, h - 1), juce::Point<int> (w - 1, h - 1) })
                EXPECT_EQ (themetest::hex (image.getPixelAt (corner.x, corner.y)),
                           themetest::hex (presetdialogframe::backdrop))
                    << corner.toString();
            // The frame itself is drawn along the edges.
            EXPECT_GT (presetdialogframe::channelDistance (image.getPixelAt (1, h / 2), presetdialogframe::backdrop),
                       40);
            // Sampled one pixel in at the middle of the edge, far from the rounded corners. The
            // distance of 40 rules out a frame that barely tints the backdrop.
            EXPECT_GT (presetdialogframe::channelDistance (image.getPixelAt (w / 2, 1), presetdialogframe::backdrop),
                       40);
            dialog.reset();
        }
    }
}

// The glow has to be visible in the upper part of the card, be gone before the lower frame, and
// show no hard edge on the way. The smaller size follows from the overlay's 16 px margins: 500 -
// 32 = 468 and 300 - 32 = 268.
TEST (PresetDialogRender, TheSaveDialogsGlowFadesOutInsideTheCard)
{
    themetest::DefaultThemeAfterTest restoreTheme;
    ScopedInterfaceFonts fonts;
    // The full card, and the card squeezed into a 500 x 300 overlay.
    const juce::Point<int> sizes[] = { { 500, 400 }, { 468, 268 } };
    for (const auto light : { false, true })
    {
        themetest::setDarkOrLightTheme (light);
        for (const auto size : sizes)
        {
            SCOPED_TRACE (juce::String (themeName (light)) + " " + size.toString());
            // Built without a layer, so no overlay takes part and the test alone decides the size.
            CustomPresetSaveDialog dialog ("Save Preset");
            dialog.setSize (size.x, size.y);
            juce::Image image (juce::Image::ARGB, size.x, size.y, true);
            {
                juce::Graphics g (image);
                g.fillAll (presetdialogframe::backdrop);
                // Calls paint() and not paintEntireComponent(), which leaves out the child fields.
                // They would cover the glow in the sampled columns.
                dialog.paint (g);
            }

            const auto w = size.x, h = size.y;
            const auto fill = ThemeColours::windowBackground;
            // The sample row lies at 30 percent of the height: 0.3 x 400 = 120 for the full card,
            // and 80.4, cut to 80, for the small one.
            EXPECT_GE (presetdialogframe::channelDistance (image.getPixelAt (w / 2, (int) (0.3f * (float) h)), fill), 8)
                << "a glow";
            EXPECT_LE (presetdialogframe::channelDistance (image.getPixelAt (w / 2, h - 8), fill), 1)
                << "faded out above the frame";

            // Below the title, down to the frame: every row differs only slightly from the one above.
            for (const auto x : { w / 2, w / 3, w / 8 })
            {
                // Keeps the largest step and its row, so a failure names the place of the edge in
                // one message instead of one for each row.
                auto worst = 0, worstY = 0;
                // Starts at 56 to stay clear of the title and stops before h - 8 to stay clear of
                // the frame. Each row is compared with the one above, so a slow fade passes at any
                // total depth while a sudden edge fails.
                for (int y = 56; y < h - 8; ++y)
                {
                    const auto step =
                        presetdialogframe::channelDistance (image.getPixelAt (x, y), image.getPixelAt (x, y - 1));
                    if (step > worst)
                        std::tie (worst, worstY) = std::tie (step, y);
                }
                EXPECT_LE (worst, 2) << "x " << x << ", y " << worstY;
            }
        }
    }
}

TEST (PresetDialogRender, TypeListRulesStandOutFromThePopupInBothThemes)
{
    themetest::DefaultThemeAfterTest restoreTheme;
    ScopedInterfaceFonts fonts;

    // One line to look for. The row is given in image coordinates: the header's is 10 + 26 - 2 =
    // 34, and the separator's is 50 + 13 / 2 - 1 = 55, with the half rounded down.
    struct Rule
    {
        const char* name;
        bool separator;
        juce::String text;
        juce::Rectangle<int> area;
        int ruleY;
    };
    // A header's rule runs 2 px above its bottom; a separator's through its middle.
    const Rule rules[] = { { "header", false, "--- GRAPHS ---", { 5, 10, 210, 26 }, 34 },
                           { "separator", true, {}, { 5, 50, 210, 13 }, 55 } };

    for (const auto light : { false, true })
    {
        themetest::setDarkOrLightTheme (light);
        PresetTypeDropdownLookAndFeel look;
        juce::Image image (juce::Image::ARGB, 220, 80, true);
        {
            juce::Graphics g (image);
            // An opaque base turns translucent rules into the colours that are seen, which the
            // channel comparison needs. White at alpha 0x33, one fifth, over a channel value of 20
            // gives about 20 + 235 / 5 = 67, a distance of 47.
            g.fillAll (ThemeColours::windowBackground);
            look.drawPopupMenuBackground (g, 220, 80);
            for (const auto& rule : rules)
                look.drawPopupMenuItem (g, rule.area, rule.separator, true, false, false, false, rule.text, {}, nullptr,
                                        nullptr);
        }
        for (const auto& rule : rules)
        {
            SCOPED_TRACE (juce::String (rule.name) + " " + themeName (light));
            const auto line = image.getPixelAt (150, rule.ruleY);
            // Three pixels below the rule is plain popup background: y = 37 is already past the
            // header's area, which ends at 35, and y = 58 is still inside the separator's but off
            // its line.
            const auto beside = image.getPixelAt (150, rule.ruleY + 3);
            EXPECT_GE (presetdialogframe::channelDistance (line, beside), 30)
                << themetest::hex (line) << " on " << themetest::hex (beside);
        }
    }

    // The loop ends in the light theme, so the dark one is set again before its exact rule colour
    // is checked.
    themetest::setDarkOrLightTheme (false);
    EXPECT_EQ (themetest::hex (PresetTypeDropdownLookAndFeel::getRuleColour()), themetest::hex (0x33ffffffu))
        << "the dark theme keeps its faint white rules";
}

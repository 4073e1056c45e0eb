/*
 * Puts a real editor on a fixture that writes its own preset library, opens the preset browser and
 * saves pictures of it, with checks on bounds, texts, pixel colours and text contrast. The fixture
 * owns the processor, the editor and a hand-moved clock. A test opens the browser first, then
 * changes theme or language, runs the message loop and takes its snapshot. Theme and loaded
 * language are shared by the whole process, so they have to be put back after each test. The
 * filter menu is not opened as a window: its items are laid out and drawn into an image here.
 */
#include "EditorTestSupport.h"
#include "ScreenshotSupport.h"
#include "TextContrastSupport.h"
#include "presets/PresetFolders.h"
#include "presets/ui/FilterMenuLookAndFeel.h"
#include "presets/ui/PresetPanel.h"
#include "presets/ui/PresetSettingsComponent.h"
#include "ui/DesktopTestSupport.h"
#include "ui/SlideTestSupport.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemePersistence.h"
#include "ui/foundation/ThemeTestSupport.h"
#include "ui/panels/LibraryPanel.h"

// Pictures of the preset browser: the library drawer open on the preset page over the editor, in the
// dark and a light theme, in English and Japanese, with the settings card, and the filter menu.

namespace
{
void savePresetPng (const juce::Image& image, const juce::String& name)
{
    testsupport::saveScreenshot (image, "presets", name);
}

// Deletes whatever the shared preset directory held, then writes four factory and two user presets
// as XML files. It has to run before the browser reads its folders, and it keeps presets saved by
// one test from turning up in the next.
void writeLibrary()
{
    getSharedPresetDirectory().deleteRecursively();
    const auto factory = getCrossfeedPresetRoot().getChildFile ("FACTORY/CROSSFEED");
    const auto user = getCrossfeedPresetRoot().getChildFile ("USER/CROSSFEED");
    factory.createDirectory();
    user.createDirectory();
    const std::pair<const char*, bool> presets[] = { { "Natural Room", true },  { "Speaker Triangle", true },
                                                     { "Late Night", true },    { "Studio Near-Field", true },
                                                     { "My Jazz Club", false }, { "Podcast Voice", false } };
    int n = 0;
    for (const auto& [name, isFactory] : presets)
    {
        juce::XmlElement root ("PRESET");
        root.setAttribute ("name", name);
        root.setAttribute ("category", "CROSSFEED");
        // The counter is raised before use, so the ids end in 1 to 6. The template leaves room for
        // one digit: a tenth preset would make the last group 13 characters long instead of 12.
        root.setAttribute ("preset_uuid", juce::String::formatted ("0f8fad5b-d9cb-469f-a165-70867728950%d", ++n));
        root.setAttribute ("client_updated_at", "1710417600000");
        root.writeTo ((isFactory ? factory : user).getChildFile (juce::String (name) + ".xml"));
    }
}

// Holds everything a browser picture needs. The constructor builds the editor with the drawer
// still closed, so a test can change the theme or the window before it calls openBrowser().
struct BrowserFixture
{
    BrowserFixture()
    {
        // Language and library are ready before the editor is built, so its first texts are
        // English and its first folder read finds the six presets.
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        writeLibrary();
        processor = editortest::makeProcessorWith();
        editor = std::make_unique<NEVOLimiterAudioProcessorEditorV2> (*processor, processor->getMainParameters());
        // From here on the drawer's slide runs on the manual clock and does not depend on how fast
        // the machine is.
        editor->setSlideClock (clock.clock());
        parent.setSize (960, 780);
        parent.addAndMakeVisible (*editor);
        editor->setBounds (parent.getLocalBounds());
    }

    // Order matters: the language index is written through the processor's parameters, so this
    // happens while the processor is alive, and the editor goes before the processor it refers to.
    // Because this is a destructor, it also cleans up when a failed ASSERT leaves the test early.
    ~BrowserFixture()
    {
        Theme::ThemeManager::getInstance().applySeedsLive ({}, ThemeSeeds());
        setCurrentLanguageIndex (processor->getMainParameters(), 0);
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        editor.reset();
        processor.reset();
        // Messages still queued run now, while the clock and the parent exist, and not in the
        // middle of the next test.
        testsupport::pumpMessages (10);
    }

    // Opens the drawer and returns once the slide has been stepped and the preset list has
    // arrived. The pictures and row lookups in the tests rely on both.
    void openBrowser()
    {
        editor->openLibraryPresetsPage();
        auto* library = editor->getLibraryPanel();
        // The clock stands still unless it is moved, so the slide gets two explicit steps: one
        // with no time passed and one 300 ms later.
        clock.advance (0);
        library->advanceAnimation();
        clock.advance (300);
        library->advanceAnimation();
        // The browser reads its folders on a worker; its list arrives as a posted swap.
        EXPECT_TRUE (testsupport::pumpUntil ([this] { return panel().getListReloadCount() > 0; }));
        testsupport::pumpMessages (30);
    }

    // The result of the cast is used unchecked, so call this only while the library's page is a
    // PresetPanel.
    PresetPanel& panel() const { return *dynamic_cast<PresetPanel*> (editor->getLibraryPresetsPage()); }

    // Taken of the parent at scale 1, so a pixel in the picture has the same coordinates as in the
    // parent. The tests rely on this when they sample pixels or cut out an area found with
    // getLocalArea().
    juce::Image snapshot() { return parent.createComponentSnapshot (parent.getLocalBounds(), true, 1.0f); }

    // Members are destroyed in reverse order, so the fonts, the clock and the parent outlive the
    // editor that uses them. Keep the editor last.
    ScopedInterfaceFonts fonts;
    slidetest::ManualClock clock;
    juce::Component parent;
    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
    std::unique_ptr<NEVOLimiterAudioProcessorEditorV2> editor;
};
} // namespace

// Changes one thing at a time: dark English, dark Japanese, light Japanese, light English. The
// last picture thus differs from the first in theme alone and can be compared with it.
TEST (PresetBrowserScreenshots, TheOpenDrawerInBothThemesAndTwoLanguages)
{
    BrowserFixture f;
    f.openBrowser();
    auto* library = f.editor->getLibraryPanel();
    // The drawer leaves the top 40 px of the 780 px editor free, hence 740. The panel starts 44 px
    // down inside the drawer, hence 740 - 44 = 696.
    ASSERT_EQ (library->getBounds(), juce::Rectangle<int> (0, 40, 960, 740));
    auto& panel = f.panel();
    ASSERT_TRUE (panel.isOpen);
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 44, 960, 696));
    ASSERT_GE (panel.presetRows.size(), 5u);

    auto dark = f.snapshot();
    savePresetPng (dark, "browser-dark-en");
    // The heading's text is drawn where the heading lies, in the panel's coordinates shifted by the drawer.
    EXPECT_TRUE (library->getGlass().hasBackdrop());

    // Two steps belong together here: the index is stored in the parameters and the texts are
    // loaded by code. The tests pair 0 with "en", 2 with "jp" and 4 with "de".
    setCurrentLanguageIndex (f.processor->getMainParameters(), 2);
    LocaleManager::getInstance().loadEmbeddedLanguage ("jp");
    testsupport::pumpMessages (30);
    EXPECT_EQ (panel.getHeadingLabel().getText(), juce::String (juce::CharPointer_UTF8 ("プリセット")));
    savePresetPng (f.snapshot(), "browser-dark-jp");

    // Only the background base departs from the default seeds.
    ThemeSeeds light;
    light.backgroundBase = juce::Colour (0xfff3f4f6);
    Theme::ThemeManager::getInstance().applySeedsLive (f.processor->getMainParameters().state, light, f.editor.get());
    testsupport::pumpMessages (30);
    savePresetPng (f.snapshot(), "browser-light-jp");

    setCurrentLanguageIndex (f.processor->getMainParameters(), 0);
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    testsupport::pumpMessages (30);
    const auto lightEnglish = f.snapshot();
    savePresetPng (lightEnglish, "browser-light-en");
    // Both pictures are in English, so a different pixel at this spot comes from the theme and not
    // from other text.
    EXPECT_NE (lightEnglish.getPixelAt (480, 400).getARGB(), dark.getPixelAt (480, 400).getARGB());
}

TEST (PresetBrowserScreenshots, TheSettingsCardOverTheBrowser)
{
    BrowserFixture f;
    f.openBrowser();
    auto& panel = f.panel();
    // triggerClick() only posts the click, so the card does not exist until the message loop has
    // run.
    panel.getSettingsButton().triggerClick();
    testsupport::pumpMessages (20);
    auto* card = panel.getSettingsCard();
    ASSERT_NE (card, nullptr);
    EXPECT_TRUE (card->getGlass().hasBackdrop());
    savePresetPng (f.snapshot(), "browser-settings-card");

    // The card's description in German and Japanese.
    for (const auto& [index, code] : { std::pair { 4, "de" }, std::pair { 2, "jp" } })
    {
        setCurrentLanguageIndex (f.processor->getMainParameters(), index);
        LocaleManager::getInstance().loadEmbeddedLanguage (code);
        testsupport::pumpMessages (30);
        // Asked for again after each language change, so the test does not depend on the same card
        // object surviving it.
        card = panel.getSettingsCard();
        ASSERT_NE (card, nullptr);
        // The label may break its text into lines, so line breaks and spaces are dropped on its
        // side and spaces on the other. "a b" shown as "a", line break, "b" becomes "ab" on both
        // sides, while a cut-off word would still differ.
        EXPECT_EQ (card->getDescriptionLabel().getText().removeCharacters (" \n"),
                   card->getDescriptionText().removeCharacters (" "));
        savePresetPng (f.snapshot(), juce::String ("browser-settings-card-") + code);
    }
}

namespace filtermenupicturetest
{
/** A menu item where the menu's window puts it. */
struct PlacedItem
{
    juce::PopupMenu::Item item;
    // Filled in two passes: y and height while measuring, the width once the widest item is known.
    juce::Rectangle<int> bounds;
};

// The bounds of the items are in pixels of the image, so a test can find an item by id and sample
// the image where it was drawn.
struct MenuPicture
{
    juce::Image image;
    std::vector<PlacedItem> items;

    // Returns the first item with this id, or null if there is none; separators are passed over
    // whatever their id. The pointer leads into the items vector and is valid only as long as this
    // picture is.
    const PlacedItem* find (int itemId) const
    {
        for (const auto& placed : items)
            if (! placed.item.isSeparator && placed.item.itemID == itemId)
                return &placed;
        return nullptr;
    }
};

/** Paints the menu's own items as its window does on a screen tall enough for one column: each item at the
    look-and-feel's ideal size (a section header half as high again and a quarter wider), the column as wide as the
    widest inside the menu's border, the background and every item drawn by the look-and-feel's calls. */
MenuPicture paintMenu (const juce::PopupMenu& menu, juce::LookAndFeel& lookAndFeel, int highlightedId)
{
    const juce::PopupMenu::Options options;
    const auto standardHeight = options.getStandardItemHeight();
    const auto border = lookAndFeel.getPopupMenuBorderSizeWithOptions (options);
    MenuPicture picture;
    // The first item starts below the top border, and the column is never narrower than one
    // standard item height. An empty menu would come out 2 * border high.
    auto width = standardHeight, y = border;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        int w = 80, h = 16;
        // A header is measured without a standard height (-1) and then enlarged in whole numbers:
        // 100 x 25 becomes 125 x 37, since 25 / 2 is 12.
        if (item.isSectionHeader)
        {
            lookAndFeel.getIdealPopupMenuItemSizeWithOptions (item.text, false, -1, w, h, options);
            h += h / 2;
            w += w / 4;
        }
        else
        {
            // The shortcut text counts towards the width, with three spaces to part it from the
            // item's own text.
            const auto measured =
                item.shortcutKeyDescription.isNotEmpty() ? item.text + "   " + item.shortcutKeyDescription : item.text;
            lookAndFeel.getIdealPopupMenuItemSizeWithOptions (measured, item.isSeparator, standardHeight, w, h,
                                                              options);
        }
        // Keeps every item between 1 and 600 px high, so a look-and-feel that answers 0 still gets
        // a row.
        h = juce::jlimit (1, 600, h);
        // The item is copied, so the picture stays usable after the menu passed in is gone. The
        // width of 0 is a placeholder until the loop below.
        picture.items.push_back ({ item, { 0, y, 0, h } });
        width = std::max (width, w);
        y += h;
    }
    // The width needs both borders. y already began at the top border, so the height needs only
    // the bottom one.
    width += 2 * border;
    const auto height = y + border;

    picture.image = juce::Image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (picture.image);
    lookAndFeel.drawPopupMenuBackgroundWithOptions (g, width, height, options);
    for (auto& placed : picture.items)
    {
        placed.bounds.setWidth (width);
        // Undoes the clip and the origin after each item; without it they would add up from row to
        // row. The clip has to be set before the origin moves, because the bounds are in menu
        // coordinates: an item at y 30 would otherwise be clipped at 60.
        const juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (placed.bounds);
        g.setOrigin (placed.bounds.getPosition());
        const auto& item = placed.item;
        // Headers are drawn inside the left and right border, items across the full width. A
        // disabled item is never drawn highlighted, even if its id matches.
        if (item.isSectionHeader)
            lookAndFeel.drawPopupMenuSectionHeaderWithOptions (g, placed.bounds.withZeroOrigin().reduced (border, 0),
                                                               item.text, options);
        else
            lookAndFeel.drawPopupMenuItemWithOptions (g, placed.bounds.withZeroOrigin(),
                                                      item.isEnabled && item.itemID == highlightedId, item, options);
    }
    return picture;
}
} // namespace filtermenupicturetest

TEST (PresetBrowserScreenshots, TheFilterMenuWithATickedHighlightedItem)
{
    // The popup the filter button opens, from the menu the panel builds, with both graph types ticked and the full
    // panel's item under the pointer.
    BrowserFixture f;
    f.openBrowser();
    auto& panel = f.panel();
    const auto codes = PresetPanel::categoryFilterCodes();
    // Item ids are the index in the code list plus one. indexOf() gives -1 for an unknown code,
    // which becomes 0 and is caught by the checks below.
    const auto graphsFull = codes.indexOf ("GRAPHS_FULL") + 1, graphsSplit = codes.indexOf ("GRAPHS_SPLIT") + 1;
    ASSERT_GT (graphsFull, 0);
    ASSERT_GT (graphsSplit, 0);
    // Clearing comes first, so no category chosen earlier stays in the selection. The comparison
    // below expects exactly these two, in this order.
    for (const auto id : { 10001, graphsFull, graphsSplit }) // Clear All, then the two ticked
        panel.applyCategoryFilterResult (id, codes);
    testsupport::pumpMessages (10);
    ASSERT_EQ (panel.selectedCategories, juce::StringArray ({ "GRAPHS_FULL", "GRAPHS_SPLIT" }));

    for (const auto* language : { "en", "de" })
    {
        // Wrapped in a juce::String so that == compares the characters and not two pointers.
        setCurrentLanguageIndex (f.processor->getMainParameters(), juce::String (language) == "de" ? 4 : 0);
        LocaleManager::getInstance().loadEmbeddedLanguage (language);
        testsupport::pumpMessages (10);
        // Built again for each language, after the texts were loaded, so the items carry the
        // current language.
        const auto picture = filtermenupicturetest::paintMenu (panel.buildCategoryFilterMenu (codes),
                                                               FilterMenuLookAndFeel::getShared(), graphsFull);
        savePresetPng (picture.image, juce::String ("filter-menu-") + language);

        // The highlighted item carries the accent plate; a plain item the item plate over the menu's background.
        const auto* highlighted = picture.find (graphsFull);
        const auto* plain = picture.find (10000);
        ASSERT_NE (highlighted, nullptr) << language;
        ASSERT_NE (plain, nullptr) << language;
        EXPECT_TRUE (highlighted->item.isTicked) << language;
        // Reads 12 px in from the right edge, halfway down the item. In a menu 200 px wide that is
        // x = 188.
        const auto plateAt = [&] (const filtermenupicturetest::PlacedItem& placed)
        { return picture.image.getPixelAt (placed.bounds.getRight() - 12, placed.bounds.getCentreY()); };
        // Each channel may be off by 2 to allow for rounding in blending: 120 against 122 passes,
        // 120 against 123 fails. Alpha counts too, because the image starts out transparent.
        const auto near = [] (juce::Colour a, juce::Colour b)
        {
            return std::abs (a.getAlpha() - b.getAlpha()) <= 2 && std::abs (a.getRed() - b.getRed()) <= 2 &&
                   std::abs (a.getGreen() - b.getGreen()) <= 2 && std::abs (a.getBlue() - b.getBlue()) <= 2;
        };
        EXPECT_TRUE (near (plateAt (*highlighted), ThemeColours::accentPrimary))
            << language << " " << plateAt (*highlighted).toDisplayString (true);
        // The item's plate is drawn on top of the menu's background, so the expected colour is the
        // blend of the two and not the plate's own value.
        const auto itemOverMenu = ThemeColours::presetMenuBackground.overlaidWith (ThemeColours::presetMenuItem);
        EXPECT_TRUE (near (plateAt (*plain), itemOverMenu))
            << language << " " << plateAt (*plain).toDisplayString (true) << " " << itemOverMenu.toDisplayString (true);
    }
    setCurrentLanguageIndex (f.processor->getMainParameters(), 0);
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
}

namespace presetbrowserpicturetest
{
/** Saves one preset of every type the save dialog offers through the browser, dismissing each notice. */
void saveOneOfEachType (PresetPanel& panel)
{
    const std::pair<const char*, const char*> saves[] = { { "Evening Walk", "CROSSFEED" },
                                                          { "Whole Session", "FULL_STATE" },
                                                          { "Four Meters", "GRAPHS_FULL" },
                                                          { "Side Scope", "GRAPHS_SPLIT" } };
    for (const auto& [name, type] : saves)
    {
        panel.performSavePreset (name, type, {}, true);
        testsupport::pumpMessages (10);
        // A failing ASSERT returns from this helper only, which is why the helper has to return
        // void.
        ASSERT_NE (panel.noticeDialog, nullptr) << type;
        // The title alone tells a successful save from another notice. The message is printed on
        // failure to show what the panel reported.
        EXPECT_EQ (panel.noticeDialog->getTitleText(),
                   LocaleManager::getInstance().translate ("presetpanel_saved_title"))
            << type << ": " << panel.noticeDialog->getMessageText();
        // Without this the next round could find the old notice and pass without a new one having
        // been shown.
        panel.noticeDialog.reset();
    }
}

// Only rows of kind 2 are presets; the list also holds rows of other kinds, which are left out.
juce::StringArray presetNames (const PresetPanel& panel)
{
    juce::StringArray names;
    for (const auto& row : panel.presetRows)
        if (row.kind == 2)
            names.add (row.preset.name);
    return names;
}
} // namespace presetbrowserpicturetest

TEST (PresetBrowserScreenshots, TheBrowserAfterSavingOnePresetOfEachType)
{
    // Declared before the fixture, so it is destroyed after it and restores the theme when the
    // editor is gone.
    themetest::DefaultThemeAfterTest restoreTheme;
    BrowserFixture f;
    f.openBrowser();
    auto& panel = f.panel();
    presetbrowserpicturetest::saveOneOfEachType (panel);

    // Where each saved preset should turn up: the group to select, the category row to click in
    // it, and the preset's name. FULL_STATE is found under LIMITER, and GRAPHS holds two types.
    const struct
    {
        const char* group;
        const char* type;
        const char* saved;
    } pages[] = { { "CROSSFEED", "CROSSFEED", "Evening Walk" },
                  { "LIMITER", "FULL_STATE", "Whole Session" },
                  { "GRAPHS", "GRAPHS_FULL", "Four Meters" },
                  { "GRAPHS", "GRAPHS_SPLIT", "Side Scope" } };
    for (const auto light : { false, true })
    {
        themetest::setDarkOrLightTheme (light);
        for (const auto* language : { "en", "de" })
        {
            setCurrentLanguageIndex (f.processor->getMainParameters(), juce::String (language) == "de" ? 4 : 0);
            LocaleManager::getInstance().loadEmbeddedLanguage (language);
            for (const auto& page : pages)
            {
                // Read before the selection, so the wait below ends only on a reload that came
                // after it. GRAPHS is selected twice in a row, and the second time has to reload
                // as well.
                const auto reloads = panel.getListReloadCount();
                panel.selectCategory (page.group);
                ASSERT_TRUE (testsupport::pumpUntil ([&] { return panel.getListReloadCount() > reloads; }));
                // Rows are matched by the type code in German too, so these titles are not
                // translated. The size is read on each pass, as a click may change the rows.
                for (int i = 0; i < (int) panel.categoryRows.size(); ++i)
                    if (panel.categoryRows[(size_t) i].title == page.type)
                        panel.handleRowClicked (i, panel.categoryRows);
                testsupport::pumpMessages (20);
                EXPECT_TRUE (presetbrowserpicturetest::presetNames (panel).contains (page.saved)) << page.type;
                // Sixteen pictures in all, with names such as "saved-full_state-dark-de".
                savePresetPng (f.snapshot(), juce::String ("saved-") + juce::String (page.type).toLowerCase() + "-" +
                                                 (light ? "light" : "dark") + "-" + language);
            }
        }
    }
    setCurrentLanguageIndex (f.processor->getMainParameters(), 0);
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
}

TEST (PresetBrowserScreenshots, TheSaveDialogFromTheCrossfeedPageWithItsTypeListOpen)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs an X display";
    themetest::DefaultThemeAfterTest restoreTheme;
    // Each theme gets a new fixture, built after the theme is set, so the editor starts in it.
    for (const auto light : { false, true })
    {
        themetest::setDarkOrLightTheme (light);
        BrowserFixture f;
        // The parent has to be a real, visible window before it can take the keyboard focus.
        f.parent.addToDesktop (0);
        f.parent.setVisible (true);
        EXPECT_TRUE (uitest::takeKeyboardFocus (f.parent)) << "the type list would close at once";
        f.openBrowser();
        auto& panel = f.panel();
        panel.getSaveButton().triggerClick();
        // The click is posted, so the dialog appears only while messages are run.
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return panel.saveDialog != nullptr; }));
        auto& box = panel.saveDialog->getTypeBox();
        testsupport::pumpMessages (10);
        EXPECT_EQ (box.getText(), "CROSSFEED") << "a save from the crossfeed page starts as a crossfeed preset";
        box.showPopup();
        EXPECT_TRUE (testsupport::pumpUntil ([&] { return box.isPopupActive(); }));
        testsupport::pumpMessages (50);
        savePresetPng (f.snapshot(), juce::String ("save-type-list-") + (light ? "light" : "dark"));
        // The list is closed and its messages are run while the box still exists. Only then is the
        // dialog that owns the box destroyed, and the window is taken down last.
        box.hidePopup();
        juce::PopupMenu::dismissAllActiveMenus();
        testsupport::pumpMessages (10);
        panel.saveDialog.reset();
        f.parent.removeFromDesktop();
    }
}

// The heading of the action row lies over the drawer's glass, which holds the dark picture under the bottom bar
// in a light theme too: it reads there in the dark theme and the light ones, set before the editor is built or
// chosen while the browser is open, in English and German.
TEST (PresetBrowserScreenshots, TheFooterHeadingReadsOverTheDrawerInEveryTheme)
{
    themetest::DefaultThemeAfterTest restoreTheme;
    // The built-in themes are indexed from 0 but named from 1, so "theme-8" is index 7.
    const std::pair<const char*, ThemeSeeds> themes[] = { { "dark", ThemeSeeds() },
                                                          { "theme-8", Theme::getBuiltInThemeSeeds (7) },
                                                          { "theme-10", Theme::getBuiltInThemeSeeds (9) } };
    for (const auto& [name, seeds] : themes)
    {
        for (const auto live : { false, true })
        {
            const auto label = juce::String (name) + (live ? ", chosen live" : ", set before");
            // The live case starts from the default seeds, so the change of theme really happens
            // with the browser open.
            Theme::ThemeManager::getInstance().setSeeds (live ? ThemeSeeds() : seeds);
            BrowserFixture f;
            f.openBrowser();
            if (live)
            {
                Theme::ThemeManager::getInstance().applySeedsLive (f.processor->getMainParameters().state, seeds,
                                                                   f.editor.get());
                testsupport::pumpMessages (30);
            }
            auto& heading = f.panel().getHeadingLabel();
            for (const auto& [index, code] : { std::pair { 0, "en" }, std::pair { 4, "de" } })
            {
                setCurrentLanguageIndex (f.processor->getMainParameters(), index);
                LocaleManager::getInstance().loadEmbeddedLanguage (code);
                testsupport::pumpMessages (30);
                // The label's area in the parent's coordinates, which are also those of the
                // snapshot.
                const auto area = f.parent.getLocalArea (&heading, heading.getLocalBounds());
                EXPECT_GE (textcontrast::contrastOf (f.parent, { &heading }, area), textcontrast::readable)
                    << label << ", " << code;
                // The file names do not say how the theme was chosen, so the live round would
                // overwrite the pictures of the other one. It only checks the contrast.
                if (live)
                    continue;
                const auto picture = f.snapshot();
                const auto footer = juce::String ("footer-") + name + "-" + code;
                savePresetPng (picture, "browser-" + footer);
                // A close-up with 300 px more on each side and 8 px more above and below, cut off
                // where the picture ends.
                savePresetPng (widgettest::enlarged (picture.getClippedImage (area.expanded (300, 8)), 2), footer);
            }
        }
    }
}

// The selected rows of the browser read in every theme: a preset's name on the selection bar, and the chosen group
// and category over their highlight.
TEST (PresetBrowserScreenshots, TheSelectedRowsReadInEveryTheme)
{
    themetest::DefaultThemeAfterTest restoreTheme;
    std::vector<std::pair<juce::String, ThemeSeeds>> themes { { "dark", ThemeSeeds() } };
    for (int i = 0; i < Theme::numBuiltInThemes; ++i)
        themes.emplace_back ("theme-" + juce::String (i + 1), Theme::getBuiltInThemeSeeds (i));

    for (const auto& [name, seeds] : themes)
    {
        Theme::ThemeManager::getInstance().setSeeds (seeds);
        BrowserFixture f;
        f.openBrowser();
        auto& panel = f.panel();
        auto* table = panel.getPresetTable().getTableComponent();
        ASSERT_NE (table, nullptr);
        // The index of the first preset row. If there is none, the distance equals the number of
        // rows and the check below stops the test.
        const auto row = (int) std::distance (panel.presetRows.begin(),
                                              std::find_if (panel.presetRows.begin(), panel.presetRows.end(),
                                                            [] (const auto& entry) { return entry.kind == 2; }));
        ASSERT_LT (row, (int) panel.presetRows.size()) << name;
        // There is no real mouse click here, so the table's selection and the panel's reaction to
        // it are set off one by one.
        table->selectRow (row);
        panel.handleRowClicked (row, panel.presetRows);
        testsupport::pumpMessages (10);

        // Null if the table has no component for this cell, for example when the row is scrolled
        // out of view.
        auto* cell = table->getCellComponent (1, row);
        ASSERT_NE (cell, nullptr) << name;
        const auto area = f.parent.getLocalArea (cell, cell->getLocalBounds());
        EXPECT_GE (textcontrast::contrastOf (f.parent, { cell }, area), textcontrast::readable) << name << ": preset";
        // The group's and the category's titles are painted by the tables themselves, in these colours.
        EXPECT_GE (widgettest::contrastRatio (ThemeColours::textOnTheme, ThemeColours::presetRowSelected),
                   textcontrast::readable)
            << name << ": chosen group and category";
        savePresetPng (widgettest::enlarged (f.snapshot().getClippedImage (area.expanded (200, 40)), 2),
                       "selected-row-" + name);
    }
}

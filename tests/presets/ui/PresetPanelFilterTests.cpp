/*
 * Drives an opened preset panel through its filters and checks what it then lists: the search box,
 * the source pills, the ticked category set and the group and subcategory tables. The tests write
 * small XML presets into the library folders before f.open(), because opening is what scans them.
 * Clicks and edits take effect through posted messages, so a test pumps the message loop before it
 * reads their result. Where a table of cases runs on one panel, state carries over from row to
 * row, so the order of the rows matters.
 */
#include "PresetPanelTestSupport.h"
#include "presets/PresetGroupTable.h"

#include <map>

using namespace presetuitest;

namespace
{
struct MenuItem
{
    int id;
    juce::String text;
    bool enabled, ticked, separator;
};

// Reads only the top level, since JUCE's iterator does not enter submenus unless asked. Separators
// stay in the result, so a test can check where the rules between sections stand.
std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        items.push_back ({ item.itemID, item.text, item.isEnabled, item.isTicked, item.isSeparator });
    }
    return items;
}

// Only the user file carries a uuid, because a user file without a valid one is not listed. The
// file names share nothing with the search word, so "warm" can match only through the name
// attribute, once in capitals and once inside a longer word.
void writeSearchLibrary()
{
    writePreset (crossfeedFolder (true).getChildFile ("a.xml"), { { "name", "WARM pad" } });
    writePreset (crossfeedFolder (true).getChildFile ("b.xml"), { { "name", "Cold" } });
    writePreset (crossfeedFolder (false).getChildFile ("c.xml"), { { "name", "warmth" }, { "preset_uuid", uuidA } });
}
} // namespace

TEST (PresetPanelFilters, SearchIgnoresCaseAndBlanksAndNeverListsPlaceholders)
{
    PanelFixture f;
    writeSearchLibrary();
    f.open();
    EXPECT_EQ (f.presetNames(), (std::vector<juce::String> { "Cold", "WARM pad", "warmth" }));

    f.panel->getSearchEditor().setText ("  warm ", juce::sendNotification);
    testsupport::pumpMessages (10);
    // The stored text keeps its blanks; they are ignored only in the comparison, which is why "
    // warm " still finds two names.
    EXPECT_EQ (f.panel->searchText, "  warm ");
    EXPECT_EQ (f.presetNames(), (std::vector<juce::String> { "WARM pad", "warmth" }));
    EXPECT_TRUE (f.panel->getClearSearchButton().isVisible());

    f.panel->getClearSearchButton().triggerClick();
    // triggerClick() posts the click instead of running it, so its effect is there only after this
    // pump.
    testsupport::pumpMessages (10);
    EXPECT_TRUE (f.panel->getSearchEditor().isEmpty());
    EXPECT_FALSE (f.panel->getClearSearchButton().isVisible());
    EXPECT_EQ (f.presetNames().size(), 3u);

    // A bracket matches only the placeholders, which are never listed.
    f.panel->selectCategory ("LIMITER");
    testsupport::pumpMessages (10);
    // The limiter folders hold no preset here, so the full list has a placeholder named
    // "[FULL_STATE - ...]" that this text matches. The one row expected below is the factory-reset
    // row of kind 3, which is not a preset.
    f.panel->filterPresets ("[");
    testsupport::pumpMessages (10);
    ASSERT_EQ (f.panel->presetRows.size(), 1u);
    EXPECT_EQ (f.panel->presetRows[0].kind, 3);
}

TEST (PresetPanelFilters, AllFactoryAndUserAreRadioPillsThatFilterTheSource)
{
    PanelFixture f;
    writeSearchLibrary();
    f.open();
    // The rows run in order on one panel. The third clicks Factory while it is already on: a plain
    // toggle would go off, but a radio pill must stay on, with filter 1 and the same two names.
    const struct
    {
        HorizontalButton& (PresetPanel::*pill)();
        int filter;
        std::vector<juce::String> names;
    } cases[] = {
        { &PresetPanel::getUserButton, 2, { "warmth" } },
        { &PresetPanel::getFactoryButton, 1, { "Cold", "WARM pad" } },
        { &PresetPanel::getFactoryButton, 1, { "Cold", "WARM pad" } }, // a second click keeps it selected
        { &PresetPanel::getAllButton, 0, { "Cold", "WARM pad", "warmth" } },
    };
    for (const auto& c : cases)
    {
        ((*f.panel).*c.pill)().triggerClick();
        testsupport::pumpMessages (10);
        EXPECT_EQ (f.panel->sourceFilter, c.filter);
        EXPECT_EQ (f.panel->getAllButton().getToggleState(), c.filter == 0);
        EXPECT_EQ (f.panel->getFactoryButton().getToggleState(), c.filter == 1);
        EXPECT_EQ (f.panel->getUserButton().getToggleState(), c.filter == 2);
        EXPECT_EQ (f.presetNames(), c.names) << c.filter;
    }
}

// The popup: Select All and Clear All, the limiter section with every group id, then GRAPHS, then COLOR (no rule
// between the two last); item id = position in the code list + 1; the headers are disabled.
TEST (PresetPanelFilters, TheCategoryPopupHasTheLimiterGraphsAndColourSectionsWithTheirIdsAndNames)
{
    PanelFixture f;
    f.open();
    const auto codes = PresetPanel::categoryFilterCodes();
    juce::StringArray expectedCodes;
    for (const auto& id : getPresetGroupIds())
        expectedCodes.add (id);
    // Pins the number of limiter types, because the ids below are written out: 17 types take ids 1
    // to 17, so the three codes added next get 18, 19 and 20.
    ASSERT_EQ (expectedCodes.size(), 17);
    expectedCodes.addArray ({ "GRAPHS_FULL", "GRAPHS_SPLIT", "COLOR" });
    ASSERT_EQ (codes, expectedCodes);

    // Select All, Clear All, a rule and the limiter heading. -1 stands for a separator, as in the
    // loop further down.
    std::vector<int> expectedIds { 10000, 10001, -1, 99999 };
    for (int id = 1; id <= 17; ++id)
        expectedIds.push_back (id);
    for (int id : { -1, 99995, 18, 19, 99994, 20 })
        expectedIds.push_back (id);

    // The texts by item id; the limiter items not named here read their type's display name.
    const struct
    {
        const char* language;
        int index;
        std::vector<std::pair<int, const char*>> texts;
    } cases[] = {
        { "en",
          0,
          { { 10000, "Select All" },
            { 10001, "Clear All" },
            { 99999, "-- LIMITER --" },
            { 1, "Full State" },
            { 16, "Threshold x Drive Curve" },
            { 17, "Adaptive Input" },
            { 99995, "-- GRAPHS --" },
            { 18, "Graphs · Full Panel" },
            { 19, "Graphs · Split Panel" },
            { 99994, "-- COLOR --" },
            { 20, "Colour Theme" } } },
        { "de",
          4,
          { { 10000, "Alle auswählen" },
            { 10001, "Alle abwählen" },
            { 99999, "-- BEGRENZER --" },
            { 1, "Vollständiger Zustand" },
            { 16, "Schwellenwert x Drive Kurve" },
            { 17, "Adaptive Eingabe" },
            { 99995, "-- GRAPHEN --" },
            { 18, "Graphen · Ganzes Panel" },
            { 19, "Graphen · Geteiltes Panel" },
            { 99994, "-- FARBE --" },
            { 20, "Farbdesign" } } },
        { "ru",
          1,
          { { 10000, "Выбрать все" },
            { 10001, "Снять все" },
            { 99999, "-- ЛИМИТЕР --" },
            { 1, "Полное состояние" },
            { 16, "Кривая Порог x Драйв" },
            { 17, "Адаптивный вход" },
            { 99995, "-- ГРАФИКИ --" },
            { 18, "Графики · Вся панель" },
            { 19, "Графики · Разделённая панель" },
            { 99994, "-- ЦВЕТ --" },
            { 20, "Цветовая тема" } } },
    };
    for (const auto& c : cases)
    {
        // Sets the locale manager's table and the language parameter together. The built-in type
        // names follow the parameter, so loading the table alone would leave them in the previous
        // language.
        LocaleManager::getInstance().loadEmbeddedLanguage (c.language);
        setCurrentLanguageIndex (f.processor->getMainParameters(), c.index);
        testsupport::pumpMessages (10);

        const auto items = itemsOf (f.panel->buildCategoryFilterMenu (codes));
        std::vector<int> ids;
        std::map<int, juce::String> textOf;
        for (const auto& item : items)
        {
            ids.push_back (item.separator ? -1 : item.id);
            if (item.separator)
                continue;
            textOf[item.id] = item.text;
            // The headings 99994, 99995 and 99999 must be disabled; the type ids 1 to 20 and the
            // commands 10000 and 10001 lie below the limit and must be enabled.
            EXPECT_EQ (item.enabled, item.id < 99990) << c.language << " " << item.id;
            EXPECT_FALSE (item.ticked) << c.language << " " << item.id;
        }
        EXPECT_EQ (ids, expectedIds) << c.language;
        for (const auto& [id, text] : c.texts)
            EXPECT_EQ (textOf[id], juce::String::fromUTF8 (text)) << c.language << " " << id;
        for (int id = 2; id <= 15; ++id)
        {
            const auto code = codes[id - 1];
            EXPECT_EQ (textOf[id], f.panel->presetTypeDisplayName (code)) << c.language << " " << code;
            // The check above would also pass if the display name merely fell back to the code, as
            // FULL_STATE would read "FULL STATE", so that form is ruled out here.
            EXPECT_NE (textOf[id], code.replaceCharacter ('_', ' ')) << c.language << " " << code;
        }
    }
    // The locale manager is one shared instance that outlives this fixture; without the reset a
    // later test could start in Russian.
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    setCurrentLanguageIndex (f.processor->getMainParameters(), 0);
}

// The ticked set narrows the types the popup offers; CROSSFEED has no item there and always shows.
TEST (PresetPanelFilters, TheTickedSetNarrowsTheOfferedTypesAndNeverHidesCrossfeed)
{
    PanelFixture f;
    writePreset (crossfeedFolder (false).getChildFile ("Warm.xml"), { { "name", "Warm" }, { "preset_uuid", uuidA } });
    writePreset (getGraphsFactoryPresetDirectory ("FULL").getChildFile ("Wide.xml"), { { "name", "Wide" } });
    writePreset (PresetGroupDirectories::getInstance().factoryGroupDirectories[0].getChildFile ("Whole.xml"),
                 { { "name", "Whole" } });
    f.open();
    const auto codes = PresetPanel::categoryFilterCodes();
    // Selects the groups in turn and joins what they list into one string. A group whose type is
    // filtered out keeps its label with nothing after the colon, as in "GRAPHS:". The ticked set
    // is not touched.
    const auto shownPerGroup = [&f]
    {
        juce::StringArray shown;
        for (const auto* group : { "CROSSFEED", "GRAPHS", "LIMITER" })
        {
            f.panel->selectCategory (group);
            testsupport::pumpMessages (10);
            juce::StringArray names;
            for (const auto& name : f.presetNames())
                names.add (name);
            shown.add (juce::String (group) + ":" + names.joinIntoString (","));
        }
        return shown.joinIntoString (" ");
    };
    const juce::String everything ("CROSSFEED:Warm GRAPHS:Wide LIMITER:Whole");
    ASSERT_EQ (shownPerGroup(), everything);

    const struct
    {
        int result;
        // The expected set after the step, compared in order. The two steps with id 18 leave it
        // empty and are checked by whether GRAPHS_FULL is in the set.
        juce::StringArray ticked;
        const char* shown;
    } steps[] = {
        { 10000, codes, "CROSSFEED:Warm GRAPHS:Wide LIMITER:Whole" }, // everything ticked hides nothing
        { 18, {}, "CROSSFEED:Warm GRAPHS: LIMITER:Whole" },           // unticks GRAPHS_FULL
        { 18, {}, "CROSSFEED:Warm GRAPHS:Wide LIMITER:Whole" },       // ticks it again
        { 10001, {}, "CROSSFEED:Warm GRAPHS:Wide LIMITER:Whole" },    // nothing ticked filters nothing
        { 1, { "FULL_STATE" }, "CROSSFEED:Warm GRAPHS: LIMITER:Whole" },
        { 20, { "FULL_STATE", "COLOR" }, "CROSSFEED:Warm GRAPHS: LIMITER:Whole" },
        { 1, { "COLOR" }, "CROSSFEED:Warm GRAPHS: LIMITER:" },
    };
    // Each step toggles or replaces the set left by the one before: 20 codes, 19 without
    // GRAPHS_FULL, 20 again, none, FULL_STATE, FULL_STATE and COLOR, then COLOR alone. An empty
    // set means no filter, whereas COLOR alone hides the limiter and graphs presets.
    for (const auto& step : steps)
    {
        f.panel->applyCategoryFilterResult (step.result, codes);
        testsupport::pumpMessages (10);
        if (step.result == 18)
            EXPECT_EQ (f.panel->selectedCategories.contains ("GRAPHS_FULL"), step.shown == everything) << step.result;
        else
            EXPECT_EQ (f.panel->selectedCategories, step.ticked) << step.result;
        EXPECT_EQ (shownPerGroup(), step.shown) << step.result;
    }

    int ticked = 0;
    for (const auto& item : itemsOf (f.panel->buildCategoryFilterMenu (codes)))
        ticked += item.ticked ? 1 : 0;
    EXPECT_EQ (ticked, 1);

    // Headers, a dismissed popup and ids beyond the list change nothing.
    const auto before = f.panel->selectedCategories;
    // JUCE returns 0 for a dismissed popup, and 21 is the first id past the 20 codes. The set
    // still holds COLOR here, so a wrong addition and a wrong clearing would both be noticed.
    for (int id : { 0, 99994, 99995, 99996, 99997, 99998, 99999, 21, 55 })
    {
        f.panel->applyCategoryFilterResult (id, codes);
        EXPECT_EQ (f.panel->selectedCategories, before) << id;
    }
}

TEST (PresetPanelFilters, AGroupClickSelectsItsDefaultCategoryAndShowsTheSubcategories)
{
    PanelFixture f;
    writePreset (getGraphsFactoryPresetDirectory ("FULL").getChildFile ("Wide.xml"), { { "name", "Wide" } });
    f.open();
    EXPECT_EQ (f.panel->getPresetTable().getX(), f.panel->getGroupTable().getRight() + 5);
    EXPECT_TRUE (f.panel->getCategoryTable().getBounds().isEmpty());

    f.panel->handleRowClicked (1, f.panel->groupRows); // GRAPHS
    EXPECT_EQ (f.panel->selectedGroup, "GRAPHS");
    EXPECT_EQ (f.panel->selectedCategory, "GRAPHS_FULL");
    ASSERT_EQ (f.panel->categoryRows.size(), 2u);
    EXPECT_EQ (f.panel->categoryRows[1].title, "GRAPHS_SPLIT");
    EXPECT_EQ (f.presetNames(), (std::vector<juce::String> { "Wide" }));
    // 12 px of margin, the 114 px group table and a 5 px gap put this table at 131; its own 150 px
    // and another gap put the preset table at 286.
    EXPECT_EQ (f.panel->getCategoryTable().getBounds(), juce::Rectangle<int> (131, 78, 150, 474));
    EXPECT_EQ (f.panel->getPresetTable().getX(), 286);
    EXPECT_EQ (f.panel->getCategoryTable().getTableComponent()->getSelectedRow(), 0);

    f.panel->handleRowClicked (1, f.panel->categoryRows); // GRAPHS_SPLIT
    EXPECT_EQ (f.panel->selectedCategory, "GRAPHS_SPLIT");
    EXPECT_TRUE (f.presetNames().empty());

    f.panel->handleRowDoubleClicked (0, f.panel->groupRows); // a double click acts as a click
    EXPECT_EQ (f.panel->categoryRows.size(), 1u);
    EXPECT_TRUE (f.panel->getCategoryTable().getBounds().isEmpty());
    f.panel->handleRowClicked (7, f.panel->groupRows); // outside: nothing
    EXPECT_EQ (f.panel->selectedGroup, "CROSSFEED");
}

// A panel not opened yet holds no text editor (each keeps the framework polling the pointer): opening it makes the
// search box, in its place and under the clear button and the dialogs.
TEST (PresetPanelFilters, TheSearchBoxIsMadeWhenThePanelFirstOpens)
{
    PanelFixture f;
    const auto editors = [&f]
    {
        int n = 0;
        for (auto* child : f.panel->getChildren())
            n += dynamic_cast<juce::TextEditor*> (child) != nullptr ? 1 : 0;
        return n;
    };
    EXPECT_FALSE (f.panel->hasSearchEditor());
    EXPECT_EQ (editors(), 0);
    f.open();
    ASSERT_TRUE (f.panel->hasSearchEditor());
    EXPECT_EQ (editors(), 1);
    auto& box = f.panel->getSearchEditor();
    EXPECT_TRUE (box.isVisible());
    EXPECT_EQ (box.getBounds(), juce::Rectangle<int> (82, 8, 220, 30));
    // JUCE draws later children on top and by default adds a new child last. A box made this late
    // would then cover the clear button and the dialogs, so it has to be inserted right after its
    // label.
    EXPECT_EQ (f.panel->getIndexOfChildComponent (&box),
               f.panel->getIndexOfChildComponent (&f.panel->getSearchLabel()) + 1);
    EXPECT_LT (f.panel->getIndexOfChildComponent (&box),
               f.panel->getIndexOfChildComponent (&f.panel->getClearSearchButton()));
    EXPECT_LT (f.panel->getIndexOfChildComponent (&box),
               f.panel->getIndexOfChildComponent (&f.panel->getDialogLayer()));
    EXPECT_EQ (box.getTextToShowWhenEmpty(), "Filter presets...");
}

TEST (PresetPanelFilters, TheLayoutAtTheDefaultSizeAndTheSearchFieldWidth)
{
    PanelFixture f;
    f.open();
    // The tables fill the 942 px width less 12 at each side: 12 + 114 + 5 + 799 = 930. The 799
    // includes the 150 and the gap that the hidden subcategory table gives up.
    EXPECT_EQ (f.panel->getGroupTable().getWidth(), 114);
    EXPECT_EQ (f.panel->getPresetTable().getWidth(), 644 + 150 + 5) << "one subcategory row: its table is hidden";
    EXPECT_EQ (f.panel->getSearchEditor().getBounds(), juce::Rectangle<int> (82, 8, 220, 30));
    EXPECT_EQ (f.panel->getSettingsButton().getBounds(), juce::Rectangle<int> (892, 8, 30, 30));
    EXPECT_EQ (f.panel->getLoadButton().getBounds(), juce::Rectangle<int> (12, 562, 80, 30));
    EXPECT_EQ (f.panel->getCloseButton().getBounds(), juce::Rectangle<int> (850, 562, 80, 30));
    EXPECT_EQ (f.panel->getOpenButton().getBounds(), juce::Rectangle<int> (760, 562, 80, 30));
    EXPECT_EQ (f.panel->getHeadingLabel().getBounds(), juce::Rectangle<int> (371, 562, 200, 30));
    EXPECT_EQ (f.panel->getDialogLayer().getBounds(), f.panel->getLocalBounds());

    f.panel->selectCategory ("GRAPHS");
    testsupport::pumpMessages (10);
    EXPECT_EQ (f.panel->getGroupTable().getWidth(), 114);
    EXPECT_EQ (f.panel->getCategoryTable().getWidth(), 150);
    EXPECT_EQ (f.panel->getPresetTable().getWidth(), 644);

    // Less than 456 px for the field and the pills after it: 90 wide, the pills shrink.
    f.panel->setSize (560, 600); // 560 - 24 - 38 - 70 = 428 left
    EXPECT_EQ (f.panel->getSearchEditor().getWidth(), 90);
    EXPECT_EQ (f.panel->getUserButton().getWidth(), 428 - 90 - 286);
    f.panel->setSize (500, 600); // 368 left
    EXPECT_EQ (f.panel->getSearchEditor().getWidth(), 90);
    // 368 - 90 - 286 is -8, which has to end as a width of 0.
    EXPECT_EQ (f.panel->getUserButton().getWidth(), 0);
    // The pills at full width take 366, so 586 is the least that leaves the field its full 220.
    // One pixel less comes off the field, which shrinks down to 90 before the pills give way.
    f.panel->setSize (718, 600); // 586 left
    EXPECT_EQ (f.panel->getSearchEditor().getWidth(), 220);
    f.panel->setSize (717, 600);
    EXPECT_EQ (f.panel->getSearchEditor().getWidth(), 219);
}

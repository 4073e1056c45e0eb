#include "PresetPanelTestSupport.h"

using namespace presetuitest;

namespace
{
struct MenuItem
{
    int id;
    juce::String text;
    bool enabled, ticked, separator;
};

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
    EXPECT_EQ (f.panel->searchText, "  warm ");
    EXPECT_EQ (f.presetNames(), (std::vector<juce::String> { "WARM pad", "warmth" }));
    EXPECT_TRUE (f.panel->getClearSearchButton().isVisible());

    f.panel->getClearSearchButton().triggerClick();
    testsupport::pumpMessages (10);
    EXPECT_TRUE (f.panel->getSearchEditor().isEmpty());
    EXPECT_FALSE (f.panel->getClearSearchButton().isVisible());
    EXPECT_EQ (f.presetNames().size(), 3u);

    // A bracket matches only the placeholders, which are never listed.
    f.panel->selectCategory ("LIMITER");
    testsupport::pumpMessages (10);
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

TEST (PresetPanelFilters, TheCategoryPopupListsTheListedTypesAndTheTickedSetFilters)
{
    PanelFixture f;
    writePreset (crossfeedFolder (false).getChildFile ("Warm.xml"), { { "name", "Warm" }, { "preset_uuid", uuidA } });
    f.open();
    const auto codes = PresetPanel::categoryFilterCodes();
    ASSERT_EQ (codes, juce::StringArray ({ "CROSSFEED", "GRAPHS_FULL", "GRAPHS_SPLIT", "COLOR", "FULL_STATE" }));

    auto items = itemsOf (f.panel->buildCategoryFilterMenu (codes));
    std::vector<int> ids;
    for (const auto& item : items)
        ids.push_back (item.separator ? -1 : item.id);
    EXPECT_EQ (ids, (std::vector<int> { 10000, 10001, -1, 99998, 1, -1, 99995, 2, 3, -1, 99994, 4, -1, 99999, 5 }));
    for (const auto& item : items)
        if (! item.separator)
        {
            EXPECT_EQ (item.enabled, item.id < 99990) << item.id;
            EXPECT_FALSE (item.ticked) << item.id;
        }
    EXPECT_EQ (items[0].text, "Select All");
    EXPECT_EQ (items[3].text, "-- CROSSFEED --");
    EXPECT_EQ (items[4].text, "Crossfeed Preset");
    EXPECT_EQ (items.back().text, "Full State");

    const auto shown = f.presetNames();
    ASSERT_EQ (shown, std::vector<juce::String> { "Warm" });
    f.panel->applyCategoryFilterResult (10000, codes);
    testsupport::pumpMessages (10);
    EXPECT_EQ (f.panel->selectedCategories, codes);
    int ticked = 0;
    for (const auto& item : itemsOf (f.panel->buildCategoryFilterMenu (codes)))
        ticked += item.ticked ? 1 : 0;
    EXPECT_EQ (ticked, 5);
    EXPECT_EQ (f.presetNames(), shown) << "everything ticked hides nothing";

    // Unticking crossfeed hides the crossfeed presets; ticking it again brings them back.
    f.panel->applyCategoryFilterResult (1, codes);
    testsupport::pumpMessages (10);
    EXPECT_FALSE (f.panel->selectedCategories.contains ("CROSSFEED"));
    EXPECT_TRUE (f.presetNames().empty());
    f.panel->applyCategoryFilterResult (1, codes);
    testsupport::pumpMessages (10);
    EXPECT_EQ (f.presetNames(), shown);

    const auto before = f.panel->selectedCategories;
    for (int id : { 0, 99994, 99995, 99996, 99997, 99998, 99999, 6, 55 })
    {
        f.panel->applyCategoryFilterResult (id, codes);
        EXPECT_EQ (f.panel->selectedCategories, before) << id;
    }
    f.panel->applyCategoryFilterResult (10001, codes);
    testsupport::pumpMessages (10);
    EXPECT_TRUE (f.panel->selectedCategories.isEmpty());
    EXPECT_EQ (f.presetNames(), shown) << "nothing ticked filters nothing";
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
    EXPECT_EQ (f.panel->getUserButton().getWidth(), 0);
    f.panel->setSize (718, 600); // 586 left
    EXPECT_EQ (f.panel->getSearchEditor().getWidth(), 220);
    f.panel->setSize (717, 600);
    EXPECT_EQ (f.panel->getSearchEditor().getWidth(), 219);
}

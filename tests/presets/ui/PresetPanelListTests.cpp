/*
 * Checks how the preset panel builds and shows its lists: the type derived from a path, the folder
 * scan, the entries it yields and the rows made from them. Files are written first, then opening
 * the panel scans them on a worker, and the finished list reaches the message thread as a posted
 * swap. The allPresets list holds placeholders too, while presetRows is what the selected category
 * shows, including the factory-reset row. Language is shared state, so the tests that change it
 * set it back to English at their end.
 */
#include "PresetPanelTestSupport.h"
#include "ReferencePicture.h"
#include "RepaintedAreas.h"

#include <thread>

using namespace presetuitest;

TEST (PresetPanelList, TypeOfAPathFollowsTheFolderRulesInOrder)
{
    // Some rows pin the order of the rules: META/FULL counts as META although FULL alone has a
    // type of its own. Under a folder without a rule the file name decides, as for "my
    // crossfeed.xml", and a path that matches nothing becomes FULL_STATE.
    const struct
    {
        const char* path;
        const char* type;
    } cases[] = {
        { "/d/shared/preset/Crossfeed/USER/CROSSFEED/a.xml", "CROSSFEED" },
        { "C:\\d\\shared\\preset\\Crossfeed\\FACTORY\\CROSSFEED\\a.xml", "CROSSFEED" },
        { "/d/preset/Graphs/USER/SPLIT/a.xml", "GRAPHS_SPLIT" },
        { "/d/preset/Graphs/FACTORY/FULL/a.xml", "GRAPHS_FULL" },
        { "/d/preset/Color/USER/COLOR/a.xml", "COLOR" },
        { "/d/NevoOne/x/MOBILE/a.xml", "MOOD_PRESET" },
        { "/d/NevoOne/META/FULL/a.xml", "META_PRESET" },
        { "/d/NevoOne/FULL/a.xml", "LABS_FULL_PRESET" },
        { "/d/NevoOne/MACRO/a.xml", "MACRO_PRESET" },
        { "/d/CorrectiveEq/POSTDSPEQ/a.xml", "POSTDSPEQ" },
        { "/d/Limiter/USER/SIMPLE_L2/a.xml", "SIMPLE_L2" },
        { "/d/EQ/MBE_MSM/a.xml", "MBE_MSM" },
        { "/d/EQ/x/MBE_MSM/MBE_MS/a.xml", "MBE_MSM" }, // the longer name is tried first
        { "/d/EQ/MBE_MS/a.xml", "MBE_MS" },
        { "/d/Eq/BASE/a.xml", "HC_BASE" },
        { "/d/other/nevo l2 tune.xml", "NEVO_PASS1_L2" },
        { "/d/other/Output Stage.xml", "SOFT_COLUMN" },
        { "/d/other/my crossfeed.xml", "CROSSFEED" },
        { "/d/other/unknown.xml", "FULL_STATE" },
        { "/d/Crossfeed/a.xml", "FULL_STATE" }, // needs both crossfeed folders
    };
    // The table mixes Windows and POSIX paths, which cannot all be absolute on one platform, so
    // the File is built without JUCE's path check.
    for (const auto& c : cases)
        EXPECT_EQ (PresetPanel::presetTypeForPath (juce::File::createFileWithoutCheckingPath (c.path)),
                   juce::String (c.type))
            << c.path;
}

TEST (PresetPanelList, AnEmptyLibraryGetsItsFoldersAndAPlaceholderPerListedType)
{
    PanelFixture f;
    f.open();
    for (const auto* folder : { "FACTORY/CROSSFEED", "USER/CROSSFEED" })
        EXPECT_TRUE (getCrossfeedPresetRoot().getChildFile (folder).isDirectory()) << folder;
    EXPECT_TRUE (getGraphsUserPresetDirectory ("SPLIT").isDirectory());
    EXPECT_TRUE (getSharedLimiterPresetFolder().getChildFile ("USER/FULL_STATE").isDirectory());
    EXPECT_TRUE (getColorUserPresetDirectory().isDirectory());
    EXPECT_TRUE (getColorFactoryPresetDirectory().isDirectory());

    // One placeholder for each type listed below; the limiter group adds only FULL_STATE, not one
    // for each of its types. The empty File marks an entry with nothing to load.
    ASSERT_EQ (f.panel->allPresets.size(), 5u);
    juce::StringArray categories;
    for (const auto& entry : f.panel->allPresets)
    {
        EXPECT_EQ (entry.name, "[" + entry.category + " - " +
                                   LocaleManager::getInstance().translate ("presetpanel_no_presets_available") + "]");
        EXPECT_EQ (entry.file, juce::File());
        EXPECT_FALSE (entry.isFactory);
        categories.add (entry.category);
    }
    EXPECT_EQ (categories, juce::StringArray ({ "COLOR", "CROSSFEED", "FULL_STATE", "GRAPHS_FULL", "GRAPHS_SPLIT" }))
        << "sorted by category";

    for (const auto* group : { "CROSSFEED", "GRAPHS", "COLOR", "LIMITER" })
    {
        f.panel->selectCategory (group);
        testsupport::pumpMessages (10);
        ASSERT_EQ (f.panel->presetRows.size(), 1u) << group;
        EXPECT_EQ (f.panel->presetRows[0].kind, 3);
        EXPECT_EQ (f.panel->presetRows[0].title, "Restore Factory Defaults");
    }
}

TEST (PresetPanelList, UserFilesNeedAValidUuidAndNamesComeFromTheFileOrItsName)
{
    PanelFixture f;
    // One character short, one too long, one with a letter that is not a hex digit, and none at
    // all. Each goes into both folders: the factory copies being listed shows that the files can
    // be read, so only the uuid rule keeps the user copies out.
    const juce::String badUuids[] = { juce::String (uuidA).dropLastCharacters (1), juce::String (uuidA) + "0",
                                      juce::String (uuidA).replaceSection (3, 1, "g"), "" };
    int n = 0;
    for (const auto& uuid : badUuids)
    {
        const auto name = "Bad" + juce::String (++n);
        writePreset (crossfeedFolder (false).getChildFile (name + ".xml"),
                     { { "name", name }, { "preset_uuid", uuid } });
        writePreset (crossfeedFolder (true).getChildFile (name + ".xml"),
                     { { "name", name }, { "preset_uuid", uuid } });
    }
    // This file has no name attribute and the next has an empty one. Both fall back to the file
    // name without its extension and its "[id=...]" part, which gives Warm and Cool.
    writePreset (crossfeedFolder (false).getChildFile ("Warm [id=" + juce::String (uuidA) + "].xml"),
                 { { "preset_uuid", uuidA } });
    writePreset (crossfeedFolder (false).getChildFile ("Cool [id=" + juce::String (uuidB) + "].xml"),
                 { { "name", "" }, { "preset_uuid", uuidB }, { "client_updated_at", "  " } });
    crossfeedFolder (false).getChildFile ("broken.xml").replaceWithText ("<PRESET name=");
    // The content is complete and valid; the leading dot is what keeps this file off the list.
    writePreset (crossfeedFolder (false).getChildFile (".hidden.xml"),
                 { { "name", "Hidden" }, { "preset_uuid", uuidA } });

    f.open();
    std::vector<juce::String> factory, user;
    for (const auto& entry : f.panel->allPresets)
        if (entry.category == "CROSSFEED")
            (entry.isFactory ? factory : user).push_back (entry.name);
    EXPECT_EQ (factory, (std::vector<juce::String> { "Bad1", "Bad2", "Bad3", "Bad4" }));
    EXPECT_EQ (user, (std::vector<juce::String> { "Cool", "Warm" }));

    for (const auto& entry : f.panel->allPresets)
    {
        if (entry.name == "Warm")
        {
            EXPECT_EQ (entry.description, "User CROSSFEED preset");
        }
        if (entry.name == "Bad1")
        {
            EXPECT_EQ (entry.description, "Factory CROSSFEED preset");
        }
        if (entry.name == "Cool")
        {
            const auto modified = crossfeedFolder (false)
                                      .getChildFile ("Cool [id=" + juce::String (uuidB) + "].xml")
                                      .getLastModificationTime();
            EXPECT_EQ (entry.dateText, modified.formatted ("%d %b")) << "a blank stamp falls back to the file date";
        }
    }
}

TEST (PresetPanelList, SortingIsByCodePointAndTwinNamesShowTheProfile)
{
    PanelFixture f;
    writePreset (crossfeedFolder (true).getChildFile ("abc.xml"), { { "name", "abc" } });
    writePreset (crossfeedFolder (true).getChildFile ("Zed.xml"), { { "name", "Zed" } });
    // 14 March 2024, 12:00 UTC.
    writePreset (crossfeedFolder (false).getChildFile ("b1.xml"),
                 { { "name", "Bass" }, { "preset_uuid", uuidA }, { "client_updated_at", "1710417600000" } },
                 "<EQ_PARAMS htProfile0Name=\" Ann \"/>");
    writePreset (crossfeedFolder (false).getChildFile ("b2.xml"), { { "name", "Bass" }, { "preset_uuid", uuidB } });

    f.open();
    // By code point B is 66, Z is 90 and a is 97, so Zed comes before abc, unlike in a dictionary.
    EXPECT_EQ (f.presetNames(), (std::vector<juce::String> { "Bass", "Bass", "Zed", "abc" }));

    // formatted() works in the local time zone, so the expected day is computed the same way
    // instead of being written out.
    const auto date = juce::Time ((juce::int64) 1710417600000).formatted ("%d %b");
    std::vector<juce::String> labels;
    for (int row = 0; row < (int) f.panel->presetRows.size(); ++row)
    {
        // The caller owns the returned cell, so it is freed on each pass. The nullptr argument
        // says that there is no earlier cell to reuse.
        std::unique_ptr<ScrollingNameLabel> cell (
            f.panel->refreshNameCellForTable (row, 1, false, nullptr, f.panel->presetRows));
        if (f.panel->presetRows[(size_t) row].kind == 2)
        {
            ASSERT_NE (cell, nullptr);
            labels.push_back (cell->getText());
        }
        else
        {
            EXPECT_EQ (cell, nullptr) << "the factory-reset row has no name cell";
        }
    }
    // The twins have equal names, so the test does not rely on which comes first and sorts the
    // labels. Only the entry whose file names a profile gets the longer label, with the blanks
    // around Ann trimmed; the other stays plain "Bass".
    std::sort (labels.begin(), labels.end());
    const auto twin = "Bass" + juce::String (juce::CharPointer_UTF8 ("  \xc2\xb7  Ann \xc2\xb7 ")) + date;
    EXPECT_EQ (labels, (std::vector<juce::String> { "Bass", twin, "Zed", "abc" }));
    EXPECT_EQ (f.panel->refreshNameCellForTable (1, 2, false, nullptr, f.panel->presetRows), nullptr);
    EXPECT_EQ (f.panel->refreshNameCellForTable (99, 1, false, nullptr, f.panel->presetRows), nullptr);
}

TEST (PresetPanelList, ALinkLoopEndsTheScan)
{
    PanelFixture f;
    const auto folder = crossfeedFolder (true);
    writePreset (folder.getChildFile ("inner/Deep.xml"), { { "name", "Deep" } });
    // The link inside "inner" points back to the folder that holds "inner", so a scan that kept
    // following it would never end or would list Deep again on each round. Without the link the
    // test would prove nothing, hence the assertion.
    ASSERT_TRUE (folder.createSymbolicLink (folder.getChildFile ("inner/loop"), true));

    f.open();
    EXPECT_EQ (f.presetNames(), (std::vector<juce::String> { "Deep" }));
}

TEST (PresetPanelList, ConstructionFillsOnlyTheCategoriesAndTheFirstShowSelectsCrossfeed)
{
    PanelFixture f;
    auto panel = std::make_unique<PresetPanel> (f.processor->getMainParameters(), *f.processor);
    testsupport::pumpMessages (10); // the language message of the fixture reaches a panel without a parent
    EXPECT_EQ (panel->groupRows.size(), 4u);
    EXPECT_TRUE (panel->categoryRows.empty());
    EXPECT_TRUE (panel->presetRows.empty());
    EXPECT_TRUE (panel->selectedGroup.isEmpty());
    EXPECT_EQ (panel->getWidth(), 942);
    EXPECT_EQ (panel->getHeight(), 600);

    panel->setEmbeddedMode();
    juce::Component parent;
    parent.addChildComponent (*panel);
    // addChildComponent() left the panel hidden, so this is its first show. It selects the group
    // but does not start a scan.
    panel->setVisible (true);
    EXPECT_EQ (panel->selectedGroup, "CROSSFEED");
    EXPECT_EQ (panel->selectedCategory, "CROSSFEED");
    EXPECT_EQ (panel->getRefreshPostCount(), 0) << "an embedded panel refreshes only when opened";

    // Opening does not wait for the folders: the worker's list arrives later as a posted swap.
    const auto reloads = panel->getListReloadCount();
    panel->openPanel();
    // One refresh has been asked for, but the reload count is unchanged: openPanel() returns
    // before the new list is in place.
    EXPECT_EQ (panel->getRefreshPostCount(), 1);
    EXPECT_EQ (panel->getListReloadCount(), reloads);
    panel->openPanel(); // already open
    EXPECT_EQ (panel->getRefreshPostCount(), 1);
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return panel->getListReloadCount() == reloads + 1; }));
    EXPECT_EQ (panel->categoryRows.size(), 1u);

    // Posted to a panel without a parent: nothing happens.
    panel->runListScan = [] (std::function<void()> scan) { scan(); };
    // The hook set above runs the scan inside the call, so no worker can still be busy when the
    // count is read. An unchanged count then means that the result was dropped, not that it was
    // late.
    parent.removeChildComponent (panel.get());
    panel->refreshPresetList();
    testsupport::pumpMessages (10);
    EXPECT_EQ (panel->getListReloadCount(), reloads + 1);

    // Posted, then the panel is gone: nothing happens either.
    parent.addChildComponent (*panel);
    panel->refreshPresetList();
    // Destroyed with the refresh still pending, so a callback that kept a bare pointer to the
    // panel would use freed memory during the pump below.
    panel.reset();
    testsupport::pumpMessages (10);
}

TEST (PresetPanelThreads, ALanguageChangeFromAWorkerThreadIsPostedToTheMessageThread)
{
    PanelFixture f;
    setCurrentLanguageIndex (f.processor->getMainParameters(), 2);
    std::thread worker ([&f] { f.panel->localeChanged(); });
    // The join makes sure localeChanged() has returned before the heading is read. Messages have
    // not been pumped since, so the old text must still stand; the pump below then brings the
    // Japanese texts of index 2.
    worker.join();
    EXPECT_EQ (f.panel->getHeadingLabel().getText(), "PRESETS") << "nothing changes on the worker";
    testsupport::pumpMessages (20);
    EXPECT_EQ (f.panel->getHeadingLabel().getText(), juce::String (juce::CharPointer_UTF8 ("プリセット")));
    EXPECT_EQ (f.panel->getLoadButton().getButtonText(), juce::String (juce::CharPointer_UTF8 ("ロード")));
    setCurrentLanguageIndex (f.processor->getMainParameters(), 0);
}

TEST (PresetPanelList, ANonEmbeddedPanelSlidesDownOnTheMonotonicClock)
{
    PanelFixture f;
    juce::int64 now = 5000;
    auto panel = std::make_unique<PresetPanel> (f.processor->getMainParameters(), *f.processor);
    // The clock reads the test's own variable, so time moves only when the test moves it and the
    // positions do not depend on how fast the machine is.
    panel->slideClock = [&now] { return now; };
    juce::Component parent;
    parent.setSize (942, 700);
    parent.addChildComponent (*panel);

    panel->openPanel();
    panel->timerCallback(); // takes the start time
    now += 150;
    panel->timerCallback();
    // Halfway through the 300 ticks the eased progress is 0.7755, not 0.5. 660 * 0.7755 is cut to
    // 511, so y is 40 + 511 - 660 = -109, with the panel still partly above its parent. It ends at
    // y 40 with a height of 700 - 40 = 660.
    EXPECT_EQ (panel->getY(), 40 + (int) (660.0f * 0.7755f) - 660);
    now += 150;
    panel->timerCallback();
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 40, 942, 660));
    EXPECT_FALSE (panel->isTimerRunning());

    panel->closePanel();
    now += 300;
    // Opening needed a first callback to take the start time; after closePanel() a single one 300
    // ticks later must find the panel hidden.
    panel->timerCallback();
    EXPECT_FALSE (panel->isVisible());
}

// The first table: the library's groups in their order, then the full-state presets; each row shows the group's key
// itself, the same in every language, and COLOR lists the colour preset folders.
TEST (PresetPanelList, TheGroupsComeInOrderWithTheirKeysInEveryLanguageAndColourListsItsFolders)
{
    PanelFixture f;
    writePreset (getColorUserPresetDirectory().getChildFile ("Dusk.xml"),
                 { { "name", "Dusk" }, { "preset_uuid", uuidA } });
    writePreset (getColorFactoryPresetDirectory().getChildFile ("Dawn.xml"), { { "name", "Dawn" } });
    f.open();

    juce::StringArray titles;
    for (const auto& row : f.panel->groupRows)
        titles.add (row.title);
    EXPECT_EQ (titles, juce::StringArray ({ "CROSSFEED", "GRAPHS", "COLOR", "LIMITER" }));

    const auto paintRows = [&f]
    {
        juce::Image image (juce::Image::ARGB, 160, 38 * (int) f.panel->groupRows.size(), true);
        juce::Graphics g (image);
        for (int row = 0; row < (int) f.panel->groupRows.size(); ++row)
        {
            // setOrigin() is relative to the current origin, so the state is restored after each
            // row. Otherwise the offsets would add up and row 2 would be drawn at 38 + 76 = 114
            // instead of 76.
            juce::Graphics::ScopedSaveState saved (g);
            g.setOrigin (0, 38 * row);
            f.panel->paintTableCell (g, row, 1, 160, 38, false, f.panel->groupRows);
        }
        return image;
    };
    const auto english = paintRows();
    for (const auto* language : { "ru", "jp", "pt", "de", "es", "fr" })
    {
        LocaleManager::getInstance().loadEmbeddedLanguage (language);
        testsupport::pumpMessages (10);
        EXPECT_EQ (testsupport::compareImages (paintRows(), english, { 0, 0.0, 0 }), juce::String()) << language;
    }
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    testsupport::pumpMessages (10);

    // Row 2 is COLOR. Its row shows the bare key, while the type's display name checked below is a
    // translated text.
    f.panel->handleRowClicked (2, f.panel->groupRows);
    testsupport::pumpMessages (10);
    EXPECT_EQ (f.panel->selectedGroup, "COLOR");
    EXPECT_EQ (f.panel->selectedCategory, "COLOR");
    ASSERT_EQ (f.panel->categoryRows.size(), 1u);
    EXPECT_EQ (f.panel->presetTypeDisplayName ("COLOR"), "Colour Theme");
    EXPECT_EQ (f.presetNames(), (std::vector<juce::String> { "Dawn", "Dusk" }));
}

// The browser's names of the crossfeed type, as they stand in each language.
TEST (PresetPanelList, TheCrossfeedTypeKeepsItsGivenNameInEachLanguage)
{
    PanelFixture f;
    const std::pair<const char*, const char*> names[] = {
        { "en", "Crossfeed Preset" },    { "ru", "Пресет Crossfeed" }, { "jp", "Crossfeedプリセット" },
        { "pt", "Preset de Crossfeed" }, { "de", "Crossfeed-Preset" }, { "es", "Preset de Crossfeed" },
        { "fr", "Preset Crossfeed" },
    };
    // Counts along with the table, so the table must keep the order of the language parameter: en
    // is 0, ru 1, jp 2, up to fr at 6. The language code itself serves only the failure message.
    int index = 0;
    for (const auto& [language, name] : names)
    {
        // The built-in tables follow the language parameter.
        setCurrentLanguageIndex (f.processor->getMainParameters(), index++);
        EXPECT_EQ (f.panel->presetTypeDisplayName ("CROSSFEED"), juce::String::fromUTF8 (name)) << language;
    }
    setCurrentLanguageIndex (f.processor->getMainParameters(), 0);
}

// Choosing a group redraws the group table, so that only the chosen group stands highlighted on screen.
TEST (PresetPanelList, ChoosingAGroupRedrawsTheGroupTable)
{
    presetuitest::PanelFixture f;
    f.open();
    ASSERT_EQ (f.panel->selectedGroup, "CROSSFEED");
    auto* table = f.panel->getGroupTable().getTableComponent();
    ASSERT_NE (table, nullptr);
    // A raw pointer because the table takes ownership when it is set as its cached image. Setting
    // nullptr at the end deletes it, so the recorder must not be used after that.
    auto* recorder = new testsupport::RepaintRecorder (*table);
    table->setCachedComponentImage (recorder);

    // CROSSFEED, row 0, is selected at the start, so this order makes each click a real change of
    // group; starting with 0 would choose the group already chosen.
    for (const auto row : { 1, 2, 0 })
    {
        recorder->asked.clear();
        f.panel->handleRowClicked (row, f.panel->groupRows);
        EXPECT_EQ (f.panel->selectedGroup, f.panel->groupRows[(size_t) row].title);
        // Every group's row: the one left and the one chosen.
        EXPECT_TRUE (testsupport::repaintedAreas (recorder->asked).containsRectangle (table->getLocalBounds()))
            << "group row " << row << ": the group table was not redrawn";
    }
    table->setCachedComponentImage (nullptr);
}

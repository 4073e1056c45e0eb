/*
 * Tests loading a graph layout preset file into the processor's state, and how an open graph panel
 * reacts to that. A load writes one of two state properties, one per panel mode; the panel of that
 * mode rebuilds its tiles later, from a call posted to the message loop. The tests therefore check
 * the state right after a load, but the panel only after deliverPostedCalls(). The first test runs
 * the reader alone over a table of files; the fixture tests put a real panel on the processor.
 */
#include "presets/PresetFileFormat.h"
#include "presets/ui/GraphLayoutPreset.h"
#include "ui/graphs/GraphPanelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

namespace graphlayoutpresettest
{
using Mode = GraphLayout::PanelMode;

// The state property names under which the layout text of each mode is kept. They are spelled out
// here, so a renamed property fails the tests.
const char* const fullKey = "graph_layout_full";
const char* const splitKey = "graph_layout_split";

/** A folder of its own below the test program's HOME, emptied first. */
juce::File freshFolder()
{
    const auto folder =
        juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("graph-layout-presets");
    // Files left by an earlier run must not be there to be read in place of the ones a test
    // writes.
    folder.deleteRecursively();
    folder.createDirectory();
    return folder;
}

/** Records every property change of a tree. */
struct ChangeRecorder : juce::ValueTree::Listener
{
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
    {
        // A ValueTree reports a property only when its value really changes, so writing back an
        // equal text would leave no entry here.
        changes.add (property.toString());
    }
    juce::StringArray changes;
};

/** The root the preset browser writes for a graphs save, with the state's layout of the mode. */
std::unique_ptr<juce::XmlElement> makeBrowserPreset (juce::AudioProcessorValueTreeState& state, Mode mode)
{
    // The same name goes into category and parameterGroupId and has to agree with panel below,
    // because the reader refuses a preset whose attributes name different panels.
    const juce::String category (mode == Mode::split ? "GRAPHS_SPLIT" : "GRAPHS_FULL");
    auto root = std::make_unique<juce::XmlElement> ("GRAPHS_PRESET");
    root->setAttribute ("name", "Layout");
    root->setAttribute ("description", "User graph layout preset");
    root->setAttribute ("category", category);
    root->setAttribute ("parameterGroupId", category);
    root->setAttribute ("panel", mode == Mode::split ? "split" : "full");
    root->setAttribute ("isFactory", "0");
    root->setAttribute ("version", 1);
    root->setAttribute ("client_updated_at", currentTimeMillisText());
    root->setAttribute ("preset_uuid", generatePresetUuid());
    // The layout is taken from the state at this moment, so later edits of the panel do not reach
    // the preset. release() hands the child to the root, which deletes it.
    root->addChildElement (createGraphLayoutPresetXml (state, mode).release());
    return root;
}

/** Kind and rectangle of every solved tile, in the solver's order. */
std::vector<std::pair<GraphKind, juce::Rectangle<int>>> solvedTiles (const GraphPanel& panel)
{
    // Plain values rather than tile objects, so a list taken before a reload can be compared with
    // one taken after it.
    std::vector<std::pair<GraphKind, juce::Rectangle<int>>> tiles;
    for (const auto& tile : panel.getSolution().tiles)
        tiles.emplace_back (tile.kind, tile.bounds);
    return tiles;
}

/** The panel's tile objects: a pointer turns null when its tile is deleted. */
std::vector<juce::Component::SafePointer<GraphPanel::GraphTile>> safeTiles (const GraphPanel& panel)
{
    std::vector<juce::Component::SafePointer<GraphPanel::GraphTile>> tiles;
    for (int i = 0; i < panel.getNumTiles(); ++i)
        tiles.emplace_back (panel.getTile (i));
    return tiles;
}

bool allAlive (const std::vector<juce::Component::SafePointer<GraphPanel::GraphTile>>& tiles)
{
    // True for an empty list as well, so a caller has to check the number of tiles first.
    return std::all_of (tiles.begin(), tiles.end(), [] (const auto& tile) { return tile != nullptr; });
}

class GraphLayoutPresetPanelTest : public graphpaneltest::GraphPanelTest
{
protected:
    void TearDown() override
    {
        // The base teardown comes first; calls still queued after it are run here, so that they do
        // not carry over into the next test.
        graphpaneltest::GraphPanelTest::TearDown();
        testsupport::deliverPostedCalls();
    }
};
} // namespace graphlayoutpresettest

using namespace graphlayoutpresettest;

TEST (GraphLayoutPreset, ReadsTheLayoutOfItsPanelIntoTheStateAndRefusesAnythingElseUntouched)
{
    // Ends with the root still open. Each use has to add the closing tag, except the "cut short"
    // case, which leaves it out to get broken XML.
    const juce::String fullHeader = R"(<GRAPHS_PRESET name="A" category="GRAPHS_FULL" parameterGroupId="GRAPHS_FULL" )"
                                    R"(panel="full" isFactory="0" version="3">)";
    // Untidy on purpose: mixed quotes, an extra attribute holding a bare ">", a graph kind
    // "mobile" that is not kept, a second spectrum and attributes in another order. Of its four
    // graphs only the first spectrum and the waveform come through, hence the count of 2 below.
    const juce::String goodChild = R"(<GraphLayout mode='full' macro="hero-over-bands-full-column" pinned="1" x="y">)"
                                   R"(<Graph kind="spectrum" weight="2"/><Graph kind="mobile"/>)"
                                   R"(<Graph kind="spectrum"/><Graph kind="waveform" region="column" locked="1" )"
                                   R"(lockedPx="240"/><Divider macro="hero-over-bands-full-column" id="columnWidth" )"
                                   R"(px="420"/></GraphLayout>)";
    // What the state must hold after goodChild is read, compared as text down to attribute order
    // and line breaks. Regions, the waveform's weight of 1 and the version are filled in, and the
    // extra attribute is gone. MODE is replaced below for each panel.
    const juce::String goodText =
        "<GraphLayout version=\"1\" mode=\"MODE\" pinned=\"1\" "
        "macro=\"hero-over-bands-full-column\">\n"
        "  <Graph kind=\"spectrum\" region=\"hero\" userPlaced=\"0\" locked=\"0\" weight=\"2\"/>\n"
        "  <Graph kind=\"waveform\" region=\"column\" userPlaced=\"0\" locked=\"1\" "
        "lockedPx=\"240\" weight=\"1\"/>\n"
        "  <Divider macro=\"hero-over-bands-full-column\" id=\"columnWidth\" px=\"420\"/>\n"
        "</GraphLayout>\n";
    const auto fullText = goodText.replace ("MODE", "full");
    const auto splitText = goodText.replace ("MODE", "split");
    // A layout without graphs is a valid preset: the load succeeds with a count of 0 and writes
    // this text, with a macro and a pinned value that the file did not give.
    const juce::String emptyFullText = "<GraphLayout version=\"1\" mode=\"full\" pinned=\"0\" "
                                       "macro=\"hero-column-bands\">\n</GraphLayout>\n";

    // A case with a key expects success and uses stored and count; one without a key expects
    // failure and must set error, which is searched for in the message.
    struct Case
    {
        const char* label;
        juce::String text;
        /** No file at all. */
        bool missing = false;
        /** Success: the key written, its text and the graph count. Failure: a part of the message. */
        const char* key = nullptr;
        juce::String stored;
        int count = 0;
        const char* error = nullptr;
    };

    // Builds a file with the right root element, so that such a case varies only the attributes or
    // the content.
    const auto preset = [] (const juce::String& attributes, const juce::String& inner)
    { return "<?xml version=\"1.0\"?>\n<GRAPHS_PRESET " + attributes + ">" + inner + "</GRAPHS_PRESET>\n"; };

    // The mode comes from panel, or from category when panel is absent, and every one of panel,
    // category and parameterGroupId that is given has to name the same mode. goodChild says
    // mode='full', yet in a split preset it is stored as split. Root names are matched exactly, so
    // PARAMETERS and Parameters are both refused, and GraphLayout has to be a direct child of the
    // root.
    const Case cases[] = {
        { "full, as the browser writes it: normalised", fullHeader + goodChild + "</GRAPHS_PRESET>", false, fullKey,
          fullText, 2 },
        { "split: the preset's mode wins over the layout's own",
          preset (R"(category="GRAPHS_SPLIT" parameterGroupId="GRAPHS_SPLIT" panel="split")", goodChild), false,
          splitKey, splitText, 2 },
        { "no panel: the category decides", preset (R"(category="GRAPHS_SPLIT")", goodChild), false, splitKey,
          splitText, 2 },
        { "empty layout", preset (R"(panel="full")", R"(<GraphLayout mode="full"/>)"), false, fullKey, emptyFullText,
          0 },
        { "group root",
          R"(<PARAMETERS panel="full" category="GRAPHS_FULL">)" + goodChild + "</PARAMETERS>",
          false,
          nullptr,
          {},
          0,
          "root PARAMETERS" },
        { "full-state root",
          R"(<Parameters panel="full">)" + goodChild + "</Parameters>",
          false,
          nullptr,
          {},
          0,
          "root Parameters" },
        { "panel full, category split",
          preset (R"(category="GRAPHS_SPLIT" panel="full")", goodChild),
          false,
          nullptr,
          {},
          0,
          "names another graph panel" },
        { "panel split, group full",
          preset (R"(parameterGroupId="GRAPHS_FULL" panel="split")", goodChild),
          false,
          nullptr,
          {},
          0,
          "names another graph panel" },
        { "no panel, category and group disagree",
          preset (R"(category="GRAPHS_FULL" parameterGroupId="GRAPHS_SPLIT")", goodChild),
          false,
          nullptr,
          {},
          0,
          "names another graph panel" },
        { "unknown panel",
          preset (R"(panel="both" category="GRAPHS_FULL")", goodChild),
          false,
          nullptr,
          {},
          0,
          "Unknown graph panel \"both\"" },
        { "category of another kind",
          preset (R"(panel="full" category="METER_CONTAINER")", goodChild),
          false,
          nullptr,
          {},
          0,
          "Unknown graph layout category" },
        { "no mode named at all", preset ("name=\"A\"", goodChild), false, nullptr, {}, 0, "No graph panel" },
        { "no layout child",
          R"(<GRAPHS_PRESET panel="full" category="GRAPHS_FULL"/>)",
          false,
          nullptr,
          {},
          0,
          "No GraphLayout element" },
        { "layout nested in another element",
          preset (R"(panel="full")", "<Layout>" + goodChild + "</Layout>"),
          false,
          nullptr,
          {},
          0,
          "No GraphLayout element" },
        { "a child the layout reader refuses as its root",
          preset (R"(panel="full")", R"(<GraphLayouts mode="full"><Graph kind="spectrum"/></GraphLayouts>)"),
          false,
          nullptr,
          {},
          0,
          "No GraphLayout element" },
        { "not XML", "GRAPHS_PRESET panel=full", false, nullptr, {}, 0, "Failed to parse XML" },
        { "cut short", fullHeader + "<GraphLayout mode=\"full\">", false, nullptr, {}, 0, "Failed to parse XML" },
        { "document type",
          "<!DOCTYPE x>" + fullHeader + goodChild + "</GRAPHS_PRESET>",
          false,
          nullptr,
          {},
          0,
          "Failed to parse XML" },
        { "empty file", "", false, nullptr, {}, 0, "Failed to parse XML" },
        { "missing file", {}, true, nullptr, {}, 0, "not found" },
    };

    const auto folder = freshFolder();
    // One processor serves all the cases, which is why each pass has to set both properties again.
    auto processor = testsupport::makeProcessor();
    auto& state = processor->getMainParameters();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Marker texts that no load can produce. They show that a refused file leaves both
        // properties alone and that a good one leaves the other mode alone.
        state.state.setProperty (fullKey, "before full", nullptr);
        state.state.setProperty (splitKey, "before split", nullptr);
        const auto file = folder.getChildFile ("Preset.xml");
        // The previous case used the same name; without this the "missing file" case would read
        // that file.
        file.deleteFile();
        if (! c.missing)
        {
            ASSERT_TRUE (file.replaceWithText (c.text));
        }

        // Attached after the markers are set, so only writes made by the load are recorded.
        ChangeRecorder recorder;
        state.state.addListener (&recorder);
        const auto result = readGraphLayoutPreset (file, state);
        // The tree keeps a bare pointer to the recorder, which goes out of scope at the end of
        // this pass.
        state.state.removeListener (&recorder);

        if (c.key != nullptr)
        {
            EXPECT_TRUE (result.success) << result.errorMessage;
            EXPECT_TRUE (result.errorMessage.isEmpty());
            EXPECT_EQ (result.parameterCount, c.count);
            EXPECT_EQ (state.state.getProperty (c.key).toString(), c.stored);
            // Wrapped in a juce::String so that the texts are compared and not the two pointers.
            const auto* other = juce::String (c.key) == fullKey ? splitKey : fullKey;
            EXPECT_EQ (state.state.getProperty (other).toString(),
                       juce::String (other) == fullKey ? "before full" : "before split");
            // Exactly one entry: the layout is written in one step, with no interim value that a
            // listening panel could pick up.
            EXPECT_EQ (recorder.changes, juce::StringArray { juce::String (c.key) });
        }
        else
        {
            EXPECT_FALSE (result.success);
            EXPECT_EQ (result.parameterCount, 0);
            // The message has to give both the reason and the full path of the file.
            EXPECT_TRUE (result.errorMessage.contains (c.error)) << result.errorMessage;
            EXPECT_TRUE (result.errorMessage.contains (file.getFullPathName())) << result.errorMessage;
            EXPECT_TRUE (recorder.changes.isEmpty()) << recorder.changes.joinIntoString (", ");
            EXPECT_EQ (state.state.getProperty (fullKey).toString(), "before full");
            EXPECT_EQ (state.state.getProperty (splitKey).toString(), "before split");
        }
    }
}

// Saves a panel's layout as a preset, strips the panel down to one graph, loads the preset and
// expects the same layout, tile positions and lock as before.
TEST_F (GraphLayoutPresetPanelTest, AnOpenPanelTakesTheLoadedLayoutOverWithTheSameTiles)
{
    struct Case
    {
        Mode mode;
        int width, height;
        std::vector<GraphKind> kinds;
        GraphKind locked;
    };
    // The sizes are large enough for every listed graph to get a tile. In the full case the locked
    // waveform is removed before the load, so its lock has to come back from the file; in the
    // split case the locked spectrum is the graph that stays.
    const Case cases[] = {
        { Mode::full,
          1200,
          820,
          { GraphKind::spectrum, GraphKind::spectrogram, GraphKind::waveform, GraphKind::vectorscope },
          GraphKind::waveform },
        { Mode::split,
          400,
          900,
          { GraphKind::spectrum, GraphKind::waveform, GraphKind::spectrogram },
          GraphKind::spectrum },
    };

    const auto folder = freshFolder();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (getPanelModeName (c.mode));
        auto& p = makePanel (c.mode, c.width, c.height);
        for (auto kind : c.kinds)
            p.addGraph (kind);
        p.setTileLocked (c.locked, true);
        ASSERT_EQ (p.getNumTiles(), (int) c.kinds.size()) << "every graph fits the panel";
        // Taken before the graphs are removed, as the reference for the panel after the load.
        const auto layoutBefore = p.getLayout();
        const auto tilesBefore = solvedTiles (p);
        ASSERT_EQ (tilesBefore.size(), c.kinds.size());

        const auto file = folder.getChildFile (juce::String (getPanelModeName (c.mode)) + ".xml");
        // Has to be written now, while the state still holds all the graphs; the removals below
        // save a smaller layout into the same state.
        ASSERT_TRUE (writePresetXmlFile (*makeBrowserPreset (processor->getMainParameters(), c.mode), file));

        // Starts at 1 and so keeps the first graph, which leaves one tile that the reload must fit
        // back among the others.
        for (size_t i = 1; i < c.kinds.size(); ++i)
            p.removeGraph (c.kinds[i]);
        ASSERT_EQ (p.getNumTiles(), 1);
        // Clears the calls posted by the edits above, so that none of them can be taken for the
        // reload checked below.
        ASSERT_TRUE (testsupport::deliverPostedCalls());

        const auto result = readGraphLayoutPreset (file, processor->getMainParameters());
        ASSERT_TRUE (result.success) << result.errorMessage;
        EXPECT_EQ (result.parameterCount, (int) c.kinds.size());
        EXPECT_EQ (p.getNumTiles(), 1) << "the panel reloads on the message loop, not inside the load";
        ASSERT_TRUE (testsupport::deliverPostedCalls());

        // Three levels are compared: the layout data, the solver's rectangles, and the bounds and
        // visibility of the actual tile components.
        EXPECT_EQ (p.getLayout(), layoutBefore);
        EXPECT_EQ (solvedTiles (p), tilesBefore);
        ASSERT_EQ (p.getNumTiles(), (int) c.kinds.size());
        for (const auto& [kind, bounds] : tilesBefore)
        {
            ASSERT_NE (p.findTile (kind), nullptr) << getGraphKindName (kind);
            EXPECT_EQ (p.findTile (kind)->getBounds(), bounds) << getGraphKindName (kind);
            EXPECT_TRUE (p.findTile (kind)->isVisible()) << getGraphKindName (kind);
        }
        EXPECT_TRUE (p.findTile (c.locked)->isLocked());
    }
}

// A panel hears of every change to its layout property, including the ones it makes itself. This
// test checks that it reloads only for a change made by someone else.
TEST_F (GraphLayoutPresetPanelTest, OwnSavesKeepTheTilesWhileOtherWritersLayoutsAreTakenOver)
{
    auto& p = makePanel (Mode::full);
    p.addGraph (GraphKind::spectrum);
    p.addGraph (GraphKind::waveform);
    ASSERT_TRUE (testsupport::deliverPostedCalls());
    // Held as safe pointers because a reload deletes the old tiles: if both are still alive, no
    // reload took place.
    const auto tiles = safeTiles (p);
    ASSERT_EQ (tiles.size(), 2u);
    const auto saves = p.getSaveCount();

    // Its own saves: a lock, a third graph and its removal.
    p.setTileLocked (GraphKind::waveform, true);
    p.addGraph (GraphKind::vectorscope);
    p.removeGraph (GraphKind::vectorscope);
    // At least one save for each of the three edits; without them the check below would prove
    // nothing.
    ASSERT_GE (p.getSaveCount(), saves + 3);
    ASSERT_TRUE (testsupport::deliverPostedCalls());
    EXPECT_TRUE (allAlive (tiles)) << "a reload makes new tiles";
    EXPECT_TRUE (p.findTile (GraphKind::waveform)->isLocked());

    // The other mode's layout is not this panel's.
    graphpaneltest::seedLayout (*processor, Mode::split, { GraphKind::loudness });
    // The write went to the split property, so the full panel has to keep its tiles.
    ASSERT_TRUE (testsupport::deliverPostedCalls());
    EXPECT_TRUE (allAlive (tiles));

    // Another writer of this mode's layout, here on another thread.
    const auto savesBeforeTakeOver = p.getSaveCount();
    std::thread writer ([this] { graphpaneltest::seedLayout (*processor, Mode::full, { GraphKind::loudness }); });
    // Joined before delivery, so the write is complete and its reload is already queued when the
    // calls are run.
    writer.join();
    ASSERT_TRUE (testsupport::deliverPostedCalls());
    EXPECT_FALSE (tiles[0] != nullptr || tiles[1] != nullptr);
    ASSERT_EQ (p.getNumTiles(), 1);
    EXPECT_EQ (p.getTile (0)->getKind(), GraphKind::loudness);
    // A save here would write the layout back into the state that it has just been read from.
    EXPECT_EQ (p.getSaveCount(), savesBeforeTakeOver) << "taking a layout over saves nothing";
}

TEST_F (GraphLayoutPresetPanelTest, WritesAfterThePanelIsGoneReachNoPanel)
{
    // Covers both ways in which a closed panel could still be reached: a reload posted before it
    // was deleted, and a write made afterwards.
    makePanel (Mode::full);
    graphpaneltest::seedLayout (*processor, Mode::full, { GraphKind::spectrum });
    // Deleted before the posted calls are delivered. With the order swapped, the reload would run
    // on a live panel and the case would not be tested.
    panel.reset();
    EXPECT_TRUE (testsupport::deliverPostedCalls()) << "the posted reload finds the panel gone";

    // A listener left behind would be called here on a deleted panel.
    graphpaneltest::seedLayout (*processor, Mode::full, { GraphKind::waveform });
    EXPECT_TRUE (testsupport::deliverPostedCalls());
}

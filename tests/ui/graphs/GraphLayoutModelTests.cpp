/*
 * Pins down how a GraphLayout stores and edits its graphs and divider positions, with no component
 * or window involved. Edit tests start from a small layout, often the four-graph one, apply a
 * change, and compare the resulting order or the whole value. Order carries meaning in both lists,
 * so sequences are compared rather than sets. Names and keys are checked literally, including for
 * values outside the enumerations. The last test feeds dividers from a solved layout back into the
 * stored positions.
 */
#include "ui/graphs/GraphLayout.h"
#include "ui/graphs/GraphLayoutSolver.h"

#include <gtest/gtest.h>

namespace
{
using Kind = GraphKind;

// Builds an entry with the given kind and region and leaves the rest at its defaults: weight 1,
// not locked, not placed by the user.
GraphLayout::GraphEntry entry (Kind kind, GraphRegion region = GraphRegion::hero)
{
    GraphLayout::GraphEntry e;
    e.kind = kind;
    e.region = region;
    return e;
}

// Keeps list order and duplicates, so a comparison catches a wrong position as well as a missing
// or doubled kind.
std::vector<Kind> kindsOf (const GraphLayout& layout)
{
    std::vector<Kind> kinds;
    for (const auto& g : layout.graphs)
        kinds.push_back (g.kind);
    return kinds;
}

// The starting order that the expected lists below are built on; the waveform sits at index 2.
GraphLayout fourGraphs()
{
    GraphLayout layout;
    for (auto kind : { Kind::spectrum, Kind::spectrogram, Kind::waveform, Kind::vectorscope })
        layout.graphs.push_back (entry (kind));
    return layout;
}
} // namespace

TEST (GraphLayoutModel, TextNamesOfTheEnumerations)
{
    // Listed in enumerator order, because the index is cast to the kind. Each name must also lead
    // back to the same kind.
    const char* kinds[] = { "vectorscope", "polar_sample", "polar_level", "spectrum", "spectrogram",
                            "waveform",    "metering",     "loudness",    "mobile" };
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_STREQ (getGraphKindName ((Kind) i), kinds[i]);
        EXPECT_EQ (findGraphKindByName (kinds[i]), (Kind) i);
    }
    // Lookup is exact: other case, a trailing space, or a space in place of the underscore finds
    // nothing.
    for (const char* notAName : { "", "Spectrum", "spectrum ", "polar sample" })
        EXPECT_FALSE (findGraphKindByName (notAName).has_value()) << notAName;
    // One past the last kind and one below the first give an empty string, not a null pointer,
    // which EXPECT_STREQ would tell apart.
    EXPECT_STREQ (getGraphKindName ((Kind) 9), "");
    EXPECT_STREQ (getGraphKindName ((Kind) -1), "");

    EXPECT_STREQ (getGraphArrangementName (0), "hero-column-bands");
    EXPECT_STREQ (getGraphArrangementName (1), "hero-over-bands-full-column");
    EXPECT_STREQ (getGraphArrangementName (2), "stack");
    EXPECT_STREQ (getGraphArrangementName (3), "");

    EXPECT_STREQ (getGraphRegionName (GraphRegion::hero), "hero");
    EXPECT_STREQ (getGraphRegionName (GraphRegion::column), "column");
    EXPECT_STREQ (getGraphRegionName (GraphRegion::bands), "bands");
    EXPECT_STREQ (getGraphRegionName (GraphRegion::stack), "stack");
    EXPECT_STREQ (getGraphRegionName ((GraphRegion) 4), "");

    EXPECT_STREQ (getGraphDividerIdName (0), "columnWidth");
    EXPECT_STREQ (getGraphDividerIdName (1), "bandHeight");
    EXPECT_STREQ (getGraphDividerIdName (2), "");

    EXPECT_STREQ (getPanelModeName (GraphLayout::PanelMode::full), "full");
    EXPECT_STREQ (getPanelModeName (GraphLayout::PanelMode::split), "split");
    EXPECT_STREQ (getGraphLayoutKey (GraphLayout::PanelMode::full), "graph_layout_full");
    EXPECT_STREQ (getGraphLayoutKey (GraphLayout::PanelMode::split), "graph_layout_split");
    // Unlike the names, the key has a fallback: an unknown mode uses the key of the full mode, so
    // there is still a usable key.
    EXPECT_STREQ (getGraphLayoutKey ((GraphLayout::PanelMode) 7), "graph_layout_full");
}

TEST (GraphLayoutModel, EmptyLayoutAndNewEntryDefaults)
{
    const GraphLayout layout;
    EXPECT_EQ (layout.mode, GraphLayout::PanelMode::full);
    EXPECT_FALSE (layout.pinned);
    EXPECT_EQ (layout.arrangement, GraphArrangement::heroColumnBands);
    EXPECT_TRUE (layout.graphs.empty());
    EXPECT_TRUE (layout.dividers.empty());

    // A new entry counts as placed automatically and free to resize; lockedPx is 0 while locked is
    // false.
    const GraphLayout::GraphEntry e;
    EXPECT_EQ (e.region, GraphRegion::hero);
    EXPECT_FALSE (e.userPlaced);
    EXPECT_FALSE (e.locked);
    EXPECT_EQ (e.weight, 1.0f);
    EXPECT_EQ (e.lockedPx, 0);
}

TEST (GraphLayoutModel, CandidateArrangementsPerMode)
{
    GraphLayout layout;
    const std::vector<GraphArrangement> twoHeroes { GraphArrangement::heroColumnBands,
                                                    GraphArrangement::heroOverBandsFullColumn };

    layout.mode = GraphLayout::PanelMode::full;
    // The address is kept, not a copy, so the check below can tell that an unknown mode returns
    // the very same list and not just an equal one.
    const auto* full = &layout.getCandidateArrangements();
    EXPECT_EQ (*full, twoHeroes);

    layout.mode = (GraphLayout::PanelMode) 5;
    EXPECT_EQ (&layout.getCandidateArrangements(), full) << "one shared list for every mode but split";

    layout.mode = GraphLayout::PanelMode::split;
    EXPECT_EQ (layout.getCandidateArrangements(), std::vector<GraphArrangement> { GraphArrangement::stack });
}

TEST (GraphLayoutModel, RemoveGraph)
{
    auto layout = fourGraphs();
    const auto before = layout;

    layout.removeGraph (Kind::loudness);
    EXPECT_EQ (layout, before) << "an absent kind changes nothing";

    layout.removeGraph (Kind::spectrogram);
    EXPECT_EQ (kindsOf (layout), (std::vector<Kind> { Kind::spectrum, Kind::waveform, Kind::vectorscope }));

    // Adds a second spectrum at the end, giving spectrum, waveform, vectorscope, spectrum. Removal
    // has to take out both and keep the order of the rest.
    layout.graphs.push_back (entry (Kind::spectrum));
    layout.removeGraph (Kind::spectrum);
    EXPECT_EQ (kindsOf (layout), (std::vector<Kind> { Kind::waveform, Kind::vectorscope }))
        << "every entry of the kind";
}

TEST (GraphLayoutModel, SetDividerPxAppendsNewPairsAndReplacesInPlace)
{
    GraphLayout layout;
    layout.setDividerPx (0, 0, 300);
    layout.setDividerPx (1, 0, 200);
    layout.setDividerPx (0, 1, 100);
    // Arrangement and divider id together form the key. The pair (1, 0) exists already, so 200
    // becomes 250 in its second place; (0, 1) differs from both earlier pairs and was appended.
    layout.setDividerPx (1, 0, 250);

    const std::vector<GraphLayout::DividerEntry> expected {
        { 0, GraphDividerId::columnWidth, 300 },
        { 1, GraphDividerId::columnWidth, 250 },
        { 0, GraphDividerId::bandHeight, 100 },
    };
    EXPECT_EQ (layout.dividers, expected);
}

TEST (GraphLayoutModel, MoveGraphInsertionPoints)
{
    struct Case
    {
        const char* what;
        // The order as displayed, which may leave out graphs of the layout, list them differently,
        // or name a kind the layout lacks.
        std::vector<Kind> displayOrder;
        // Position in displayOrder once the moved kind is taken out. Below 0 acts as 0, and the
        // size or more means after the last. For [waveform, spectrum] and 1, the reduced order is
        // [spectrum], so the waveform goes right after the spectrum.
        int index;
        // The neighbour found in displayOrder is looked up in the layout, and the waveform is put
        // next to it there. Index 1 of [spectrum, vectorscope] means before the vectorscope, so
        // the spectrogram, absent from the display, keeps its place ahead. Without a neighbour in
        // the layout the waveform goes to the end.
        std::vector<Kind> expected;
    };
    // Layout order: spectrum, spectrogram, waveform, vectorscope; the waveform moves.
    const Case cases[] = {
        { "index -3: before the first of the reduced order",
          { Kind::vectorscope, Kind::waveform, Kind::spectrogram },
          -3,
          { Kind::spectrum, Kind::spectrogram, Kind::waveform, Kind::vectorscope } },
        { "index 0",
          { Kind::vectorscope, Kind::spectrogram },
          0,
          { Kind::spectrum, Kind::spectrogram, Kind::waveform, Kind::vectorscope } },
        { "index 1 of [spectrum, vectorscope]",
          { Kind::spectrum, Kind::vectorscope },
          1,
          { Kind::spectrum, Kind::spectrogram, Kind::waveform, Kind::vectorscope } },
        { "index 0 of [vectorscope]",
          { Kind::vectorscope },
          0,
          { Kind::spectrum, Kind::spectrogram, Kind::waveform, Kind::vectorscope } },
        { "index equal to the size: after the last",
          { Kind::vectorscope, Kind::spectrum },
          2,
          { Kind::spectrum, Kind::waveform, Kind::spectrogram, Kind::vectorscope } },
        { "index beyond the size: after the last",
          { Kind::spectrum, Kind::waveform, Kind::spectrogram },
          17,
          { Kind::spectrum, Kind::spectrogram, Kind::waveform, Kind::vectorscope } },
        { "moved kind in the order does not count",
          { Kind::waveform, Kind::spectrum },
          1,
          { Kind::spectrum, Kind::waveform, Kind::spectrogram, Kind::vectorscope } },
        { "empty order: the end", {}, 0, { Kind::spectrum, Kind::spectrogram, Kind::vectorscope, Kind::waveform } },
        { "order holding only the moved kind: the end",
          { Kind::waveform },
          0,
          { Kind::spectrum, Kind::spectrogram, Kind::vectorscope, Kind::waveform } },
        { "kind of the order not in the layout: the end",
          { Kind::loudness },
          0,
          { Kind::spectrum, Kind::spectrogram, Kind::vectorscope, Kind::waveform } },
        { "last kind of the order not in the layout: the end",
          { Kind::spectrum, Kind::loudness },
          5,
          { Kind::spectrum, Kind::spectrogram, Kind::vectorscope, Kind::waveform } },
    };

    for (const auto& c : cases)
    {
        // A fresh layout for each case, so one move does not shift the starting order of the next.
        auto layout = fourGraphs();
        layout.moveGraph (Kind::waveform, GraphRegion::column, c.displayOrder, c.index);
        EXPECT_EQ (kindsOf (layout), c.expected) << c.what;

        const auto& moved = *std::find_if (layout.graphs.begin(), layout.graphs.end(),
                                           [] (const auto& g) { return g.kind == Kind::waveform; });
        // The flag and the region are set in each case, even where the order comes out unchanged
        // or the waveform lands at the end.
        EXPECT_TRUE (moved.userPlaced) << c.what;
        EXPECT_EQ (moved.region, GraphRegion::column) << c.what;
    }
}

TEST (GraphLayoutModel, MoveGraphOfALockedGraphKeepsItsLockAndMarksItUserPlaced)
{
    auto layout = fourGraphs();
    auto& waveform = layout.graphs[2];
    waveform.locked = true;
    waveform.lockedPx = 240;
    waveform.weight = 0.75f;
    waveform.region = GraphRegion::bands;

    // Index 0 of [spectrogram] means directly before it, which takes the waveform from index 2 to
    // index 1.
    layout.moveGraph (Kind::waveform, GraphRegion::hero, { Kind::spectrogram }, 0);

    EXPECT_EQ (kindsOf (layout),
               (std::vector<Kind> { Kind::spectrum, Kind::waveform, Kind::spectrogram, Kind::vectorscope }));
    // Fetched again by its new index, because the move rearranges the vector and the reference
    // taken above need not denote the waveform any more.
    const auto& moved = layout.graphs[1];
    EXPECT_TRUE (moved.locked);
    EXPECT_EQ (moved.lockedPx, 240);
    EXPECT_EQ (moved.weight, 0.75f);
    EXPECT_TRUE (moved.userPlaced);
    EXPECT_EQ (moved.region, GraphRegion::hero);
}

TEST (GraphLayoutModel, MoveGraphOfAnAbsentKindChangesNothing)
{
    auto layout = fourGraphs();
    const auto before = layout;
    // The order and index are valid on their own, so the missing loudness entry alone is what
    // makes the call do nothing; no entry is created for it.
    layout.moveGraph (Kind::loudness, GraphRegion::bands, { Kind::spectrum }, 0);
    EXPECT_EQ (layout, before);
}

TEST (GraphLayoutModel, StoreDividerPositionsKeepsMovableSplitDividersOnly)
{
    SolvedGraphLayout solved;
    SolvedGraphDivider movable;
    // Type 0 with a range of 48 to 700: a divider that can be dragged and whose position is worth
    // storing.
    movable.type = 0;
    movable.arrangement = 1;
    movable.dividerId = 1;
    movable.currentPx = 300;
    movable.minPx = 48;
    movable.maxPx = 700;

    auto immovable = movable;
    immovable.dividerId = 0;
    // With minimum and maximum equal the divider cannot move, so its 120 must not be stored as if
    // it had been chosen. Otherwise an entry for (1, 0) would appear.
    immovable.minPx = immovable.maxPx = immovable.currentPx = 120;

    auto tileDivider = movable;
    // Movable as well, but of type 1, which has to be passed over; storing it would add an entry
    // for arrangement 2.
    tileDivider.type = 1;
    tileDivider.arrangement = 2;

    solved.dividers = { movable, immovable, tileDivider };

    GraphLayout layout;
    // One stored entry matches the movable divider and one has no counterpart in the solved
    // layout. The first goes from 10 to 300 in place, while the second keeps its 20, so storing
    // updates the list without clearing it.
    layout.setDividerPx (1, 1, 10);
    layout.setDividerPx (0, 0, 20);
    layout.storeDividerPositions (solved);

    const std::vector<GraphLayout::DividerEntry> expected { { 1, GraphDividerId::bandHeight, 300 },
                                                            { 0, GraphDividerId::columnWidth, 20 } };
    EXPECT_EQ (layout.dividers, expected);
}

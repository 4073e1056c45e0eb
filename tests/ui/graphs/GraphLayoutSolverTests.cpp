/*
 * Checks the graph layout solver and the tables it rests on: minimum tile sizes, size classes,
 * arrangement templates, candidate regions and the sharing of a height. Short rows are turned into
 * layouts and paired with the tiles, dividers and overflow they should give, and one helper
 * compares a solution with its row. The same rows are drawn as PNG files and read back to probe
 * the tile outlines. Other tests cover pinning, user placement, the fallback pass and stored
 * divider sizes, and seeded random layouts check rules of geometry where no exact numbers are
 * known.
 */
#include "TestPaths.h"
#include "ui/graphs/GraphLayoutTestSupport.h"

#include "ui/graphs/GraphLayoutSolver.h"
#include "ui/graphs/GraphLayoutText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <ostream>
#include <set>

using namespace graphlayouttest;

namespace
{
using Kind = GraphKind;
using Region = GraphRegion;
using Rect = juce::Rectangle<int>;

// Stands for "no graph" beside a divider. It can share a value with Kind::mobile because no
// expected tile holds a mobile graph.
constexpr auto none = Kind::mobile;
// Spans x 8 to 1192 and y 8 to 772. The expected sizes add up to 1184 x 764 with 8 px for each
// divider, for example 916 + 8 + 260 = 1184.
const Rect panel (8, 8, 1184, 764);

// The brace lists below rely on the order of these fields: { Kind::waveform, true, 200 } is a
// graph locked at 200 px, and { Kind::spectrum } alone is unlocked with weight 1. A field inserted
// in the middle would change the meaning of those rows.
struct GraphSpec
{
    Kind kind;
    bool locked = false;
    int lockedPx = 0;
    float weight = 1.0f;
    bool userPlaced = false;
    // Has no pull on the result while userPlaced is false: in "four-graphs" the waveform keeps
    // this default and is still expected in the bands.
    Region region = Region::hero;
};

GraphLayout layoutOf (GraphLayout::PanelMode mode, std::initializer_list<GraphSpec> graphs)
{
    GraphLayout layout;
    layout.mode = mode;
    // Entries are appended as given, in order and with no check or limit, so a test can hand the
    // solver NaN, infinity or an enormous locked size.
    for (const auto& g : graphs)
    {
        GraphLayout::GraphEntry e;
        e.kind = g.kind;
        e.locked = g.locked;
        e.lockedPx = g.lockedPx;
        e.weight = g.weight;
        e.userPlaced = g.userPlaced;
        e.region = g.region;
        layout.graphs.push_back (e);
    }
    return layout;
}

// Tiles are compared by index, so the rows must follow the solver's order: region by region, with
// the column before the bands in arrangement 0 but after them in arrangement 1.
struct ExpectedTile
{
    Kind kind;
    Region region;
    Rect bounds;
    // Expected where the tile is below its kind's minimum in width or height. A spectrum needs 340
    // x 190, so 400 x 123 is too small.
    bool tooSmall;
};

// Type 0 separates two regions and leaves before and after at none. Type 1 separates two
// neighbouring graphs of one region and names both.
struct ExpectedDivider
{
    int type;
    Rect bounds;
    int dividerId;
    // For type 0 this is the size of the region below or to the right of the divider, for type 1
    // the height of the graph above it. min and max limit that same side.
    int current, min, max;
    Kind before = none, after = none;
};

struct WorkedExample
{
    const char* name;
    GraphLayout layout;
    Rect bounds;
    int arrangement;
    std::vector<ExpectedTile> tiles;
    std::vector<ExpectedDivider> dividers;
    std::vector<Kind> overflow;
};

std::string describe (Rect r) { return r.toString().toStdString(); }

/** The worked examples, with every number worked out by hand from the size policies and templates. */
std::vector<WorkedExample> workedExamples()
{
    using M = GraphLayout::PanelMode;
    std::vector<WorkedExample> examples;

    // The height splits as 300 + 8 + 456, and the bands share 456 - 8 = 448 as 224 each. The band
    // divider ranges from 48 + 8 + 48 = 104, which keeps both bands at 48, to 764 - 8 - 48 = 708.
    // The column divider leaves 100 px on either side, so its maximum is 1184 - 8 - 100 = 1076.
    // The divider between the bands stops at 448 - 48 = 400.
    examples.push_back (
        { "four-graphs",
          layoutOf (M::full, { { Kind::spectrum }, { Kind::spectrogram }, { Kind::waveform }, { Kind::vectorscope } }),
          panel,
          0,
          { { Kind::spectrogram, Region::hero, { 8, 8, 916, 300 }, false },
            { Kind::vectorscope, Region::column, { 932, 8, 260, 300 }, false },
            { Kind::spectrum, Region::bands, { 8, 316, 1184, 224 }, false },
            { Kind::waveform, Region::bands, { 8, 548, 1184, 224 }, false } },
          { { 0, { 8, 308, 1184, 8 }, 1, 456, 104, 708 },
            { 0, { 924, 8, 8, 300 }, 0, 260, 100, 1076 },
            { 1, { 8, 540, 1184, 8 }, 0, 224, 48, 400, Kind::spectrum, Kind::waveform } },
          {} });

    // Nothing here belongs in the hero by class, so the spectrum moves up into it. One band
    // remains, which lowers the minimum of the band divider from 104 to 48.
    examples.push_back ({ "spectrum-promoted",
                          layoutOf (M::full, { { Kind::spectrum }, { Kind::waveform } }),
                          panel,
                          0,
                          { { Kind::spectrum, Region::hero, { 8, 8, 1184, 400 }, false },
                            { Kind::waveform, Region::bands, { 8, 416, 1184, 356 }, false } },
                          { { 0, { 8, 408, 1184, 8 }, 1, 356, 48, 708 } },
                          {} });

    auto storedColumn = layoutOf (M::full, { { Kind::spectrogram }, { Kind::vectorscope } });
    // Arrangement 0, divider 0 is the column width. The stored 300 is used as it is, and the hero
    // gets 1184 - 8 - 300 = 876. Without bands both tiles take the full height and there is no
    // band divider.
    storedColumn.setDividerPx (0, 0, 300);
    examples.push_back ({ "stored-column-width",
                          storedColumn,
                          panel,
                          0,
                          { { Kind::spectrogram, Region::hero, { 8, 8, 876, 764 }, false },
                            { Kind::vectorscope, Region::column, { 892, 8, 300, 764 }, false } },
                          { { 0, { 884, 8, 8, 764 }, 0, 300, 100, 1076 } },
                          {} });

    // Split mode leads to arrangement 2, a single stack. 700 - 8 = 692 is halved to 346, and the
    // divider may move until either tile is down to 48: 692 - 48 = 644.
    examples.push_back ({ "split-stack",
                          layoutOf (M::split, { { Kind::spectrum }, { Kind::waveform } }),
                          { 8, 8, 400, 700 },
                          2,
                          { { Kind::spectrum, Region::stack, { 8, 8, 400, 346 }, false },
                            { Kind::waveform, Region::stack, { 8, 362, 400, 346 }, false } },
                          { { 1, { 8, 354, 400, 8 }, 0, 346, 48, 644, Kind::spectrum, Kind::waveform } },
                          {} });

    // The locked waveform keeps its 200 px and the spectrum takes the other 492. min, current and
    // max are all 492, because a divider next to a locked graph has no room to move.
    examples.push_back ({ "split-stack-locked",
                          layoutOf (M::split, { { Kind::spectrum }, { Kind::waveform, true, 200 } }),
                          { 8, 8, 400, 700 },
                          2,
                          { { Kind::spectrum, Region::stack, { 8, 8, 400, 492 }, false },
                            { Kind::waveform, Region::stack, { 8, 508, 400, 200 }, false } },
                          { { 1, { 8, 500, 400, 8 }, 0, 492, 492, 492, Kind::spectrum, Kind::waveform } },
                          {} });

    // 500 - 8 = 492 is shared 1 : 3 as 123 and 369. The weights win over the spectrum's minimum
    // height of 190: its tile is marked too small, but nothing counts as overflow.
    examples.push_back (
        { "stack-weights-1-3",
          layoutOf (M::split, { { Kind::spectrum, false, 0, 1.0f }, { Kind::waveform, false, 0, 3.0f } }),
          { 8, 8, 400, 500 },
          2,
          { { Kind::spectrum, Region::stack, { 8, 8, 400, 123 }, true },
            { Kind::waveform, Region::stack, { 8, 139, 400, 369 }, false } },
          { { 1, { 8, 131, 400, 8 }, 0, 123, 48, 444, Kind::spectrum, Kind::waveform } },
          {} });

    auto pinned = layoutOf (M::full, { { Kind::spectrogram }, { Kind::metering }, { Kind::loudness } });
    // In arrangement 1 the column runs the full height beside hero and bands. It is 347 wide, the
    // minimum of the metering view, which leaves 1184 - 8 - 347 = 829 for the rest, and the height
    // there splits as 396 + 8 + 360. The column divider is listed first here, whereas arrangement
    // 0 starts with the band divider.
    pinned.pinned = true;
    pinned.arrangement = GraphArrangement::heroOverBandsFullColumn;
    examples.push_back ({ "pinned-hero-over-bands",
                          pinned,
                          panel,
                          1,
                          { { Kind::spectrogram, Region::hero, { 8, 8, 829, 396 }, false },
                            { Kind::loudness, Region::bands, { 8, 412, 829, 360 }, false },
                            { Kind::metering, Region::column, { 845, 8, 347, 764 }, false } },
                          { { 0, { 837, 8, 8, 764 }, 0, 347, 100, 1076 }, { 0, { 8, 404, 829, 8 }, 1, 360, 48, 708 } },
                          {} });

    // The column holds three tiles and two gaps, so 484 px are shared as 161, 161 and 162, the
    // last tile taking the odd pixel. The polar views need 172 and are too small, while the
    // waveform needs just 140. The metering view needs a width of 347, more than the column's 320,
    // and sits in the bands. A divider between two graphs is limited by those two alone: 161 + 162
    // - 48 = 275.
    examples.push_back ({ "five-small-graphs",
                          layoutOf (M::full, { { Kind::vectorscope },
                                               { Kind::polarSample },
                                               { Kind::polarLevel },
                                               { Kind::metering },
                                               { Kind::waveform } }),
                          { 8, 8, 900, 500 },
                          1,
                          { { Kind::vectorscope, Region::hero, { 8, 8, 572, 212 }, false },
                            { Kind::metering, Region::bands, { 8, 228, 572, 280 }, false },
                            { Kind::polarSample, Region::column, { 588, 8, 320, 161 }, true },
                            { Kind::polarLevel, Region::column, { 588, 177, 320, 161 }, true },
                            { Kind::waveform, Region::column, { 588, 346, 320, 162 }, false } },
                          { { 0, { 580, 8, 8, 500 }, 0, 320, 100, 792 },
                            { 0, { 8, 220, 572, 8 }, 1, 280, 48, 444 },
                            { 1, { 588, 169, 320, 8 }, 0, 161, 48, 274, Kind::polarSample, Kind::polarLevel },
                            { 1, { 588, 338, 320, 8 }, 0, 161, 48, 275, Kind::polarLevel, Kind::waveform } },
                          {} });

    // Unlike the spectrum above, the loudness view is not moved up to the hero. Empty regions take
    // no room and leave no divider, so the one band fills the panel.
    examples.push_back ({ "loudness-alone",
                          layoutOf (M::full, { { Kind::loudness } }),
                          panel,
                          0,
                          { { Kind::loudness, Region::bands, panel, false } },
                          {},
                          {} });

    // Without width there are no tiles at all. Both other graphs are reported as overflow in
    // layout order, while the mobile entry appears nowhere.
    examples.push_back ({ "zero-width",
                          layoutOf (M::full, { { Kind::waveform }, { Kind::mobile }, { Kind::spectrogram } }),
                          { 8, 8, 0, 764 },
                          0,
                          {},
                          {},
                          { Kind::waveform, Kind::spectrogram } });

    return examples;
}

// The two size checks are ASSERTs because the loops index both lists with the same i, and a
// difference in length has to end the function before an index runs past the end. The field checks
// are EXPECTs, so one run can report several wrong numbers.
void expectSolved (const SolvedGraphLayout& solved, const WorkedExample& example)
{
    // Adds the example's name to the failures below, since all examples pass through the same
    // lines.
    SCOPED_TRACE (example.name);
    EXPECT_EQ (solved.arrangement, example.arrangement);
    EXPECT_EQ (solved.overflow, example.overflow);
    // Moving a graph up to an empty hero is not counted as a fallback, so "spectrum-promoted"
    // expects 0 as well.
    EXPECT_EQ (solved.fallbackCount, 0);

    ASSERT_EQ (solved.tiles.size(), example.tiles.size());
    for (size_t i = 0; i < solved.tiles.size(); ++i)
    {
        const auto& t = solved.tiles[i];
        const auto& e = example.tiles[i];
        EXPECT_EQ (t.kind, e.kind) << "tile " << i;
        EXPECT_EQ (t.region, e.region) << "tile " << i;
        EXPECT_EQ (t.bounds, e.bounds) << "tile " << i << ": " << describe (t.bounds);
        EXPECT_EQ (t.tooSmall, e.tooSmall) << "tile " << i;
    }

    ASSERT_EQ (solved.dividers.size(), example.dividers.size());
    for (size_t i = 0; i < solved.dividers.size(); ++i)
    {
        const auto& d = solved.dividers[i];
        const auto& e = example.dividers[i];
        EXPECT_EQ (d.type, e.type) << "divider " << i;
        EXPECT_EQ (d.bounds, e.bounds) << "divider " << i << ": " << describe (d.bounds);
        EXPECT_EQ (d.dividerId, e.dividerId) << "divider " << i;
        EXPECT_EQ (d.currentPx, e.current) << "divider " << i;
        EXPECT_EQ (d.minPx, e.min) << "divider " << i;
        EXPECT_EQ (d.maxPx, e.max) << "divider " << i;
        EXPECT_EQ (d.kindBefore, e.before) << "divider " << i;
        EXPECT_EQ (d.kindAfter, e.after) << "divider " << i;
        EXPECT_EQ (d.arrangement, example.arrangement) << "divider " << i;
        // Worked out from the expected rectangle: a type 0 divider 8 px wide and taller than 8,
        // such as { 924, 8, 8, 300 }, is an upright bar and moves sideways. Dividers between
        // graphs of one region move up and down.
        EXPECT_EQ (d.dragsHorizontally, e.type == 0 && e.bounds.getWidth() == 8 && e.bounds.getHeight() > 8)
            << "divider " << i;
        // Tells which side currentPx measures: the second one for a divider between regions, the
        // first one between graphs.
        EXPECT_EQ (d.secondSized, e.type == 0) << "divider " << i;
        // A type 1 divider carries the region of the graph above it. Looking that graph up by kind
        // works because no example has a kind twice. For type 0 the expected region is 0.
        const auto above = std::find_if (example.tiles.begin(), example.tiles.end(),
                                         [&] (const ExpectedTile& t) { return t.kind == e.before; });
        EXPECT_EQ (d.region, e.type == 1 && above != example.tiles.end() ? (int) above->region : 0) << "divider " << i;
    }
}

// Paints the dividers first and the tiles over them, then writes a PNG. A failed ASSERT in here
// leaves only this helper, and the calling test goes on.
void drawSolved (const SolvedGraphLayout& solved, Rect bounds, const juce::File& file)
{
    // The 8 px beyond the right and bottom edges match the offset of 8 at which the examples
    // start, so the margin is even. Bounds of 400 x 700 at (8, 8) make an image of 416 x 716.
    juce::Image image (juce::Image::RGB, bounds.getRight() + 8, bounds.getBottom() + 8, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xff1c1f24));
    g.setColour (juce::Colour (0xff3a3f47));
    g.drawRect (bounds, 1);

    for (const auto& d : solved.dividers)
    {
        g.setColour (d.type == 0 ? juce::Colour (0xff5a6270) : juce::Colour (0xff404650));
        g.fillRect (d.bounds);
    }

    g.setFont (juce::Font (15.0f));
    for (const auto& t : solved.tiles)
    {
        g.setColour (t.tooSmall ? juce::Colour (0xffe0604a) : juce::Colour (0xff7fc8e8));
        // The line is drawn inwards from the edge, so the column of pixels at the tile's own x
        // belongs to the outline. The picture test reads its pixel there.
        g.drawRect (t.bounds, 2);
        const auto label = juce::String (getGraphKindName (t.kind)) + " (" + getGraphRegionName (t.region) + ") " +
                           juce::String (t.bounds.getWidth()) + " x " + juce::String (t.bounds.getHeight()) +
                           (t.tooSmall ? " too small" : "");
        g.drawFittedText (label, t.bounds.reduced (6), juce::Justification::centred, 2);
    }

    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to a file that exists, so the picture of an earlier run has to go
    // first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}
} // namespace

// --- Tables ---------------------------------------------------------------------------------------

TEST (GraphLayoutSolver, SizePolicies)
{
    // These whole-tile minimums are the limits behind tooSmall in the worked examples. A value
    // outside the enum, here 42, gets the same 12 x 40 as mobile.
    const std::map<Kind, std::pair<int, int>> minimumTiles {
        { Kind::vectorscope, { 160, 212 } }, { Kind::polarSample, { 180, 172 } }, { Kind::polarLevel, { 180, 172 } },
        { Kind::spectrum, { 340, 190 } },    { Kind::spectrogram, { 372, 300 } }, { Kind::waveform, { 320, 140 } },
        { Kind::metering, { 347, 160 } },    { Kind::loudness, { 592, 220 } },    { Kind::mobile, { 12, 40 } },
        { (Kind) 42, { 12, 40 } },
    };
    for (const auto& [kind, size] : minimumTiles)
        EXPECT_EQ (getGraphMinimumTileSize (kind), size) << getGraphKindName (kind);

    // The class decides which regions a graph may go to, so a change here also moves tiles in the
    // worked examples.
    const std::map<Kind, GraphSizeClass> classes {
        { Kind::vectorscope, GraphSizeClass::fixedAspect },  { Kind::polarSample, GraphSizeClass::fixedAspect },
        { Kind::polarLevel, GraphSizeClass::fixedAspect },   { Kind::spectrum, GraphSizeClass::flexible },
        { Kind::spectrogram, GraphSizeClass::proportional }, { Kind::waveform, GraphSizeClass::flexible },
        { Kind::metering, GraphSizeClass::fixedWidth },      { Kind::loudness, GraphSizeClass::fixedWidthWide },
        { Kind::mobile, GraphSizeClass::flexible },
    };
    for (const auto& [kind, sizeClass] : classes)
        EXPECT_EQ (getGraphSizePolicy (kind).sizeClass, sizeClass) << getGraphKindName (kind);

    const auto& spectrogram = getGraphSizePolicy (Kind::spectrogram);
    EXPECT_EQ (spectrogram.preferredPlotWidth, 688);
    EXPECT_EQ (spectrogram.preferredPlotHeight, 380);
    EXPECT_FLOAT_EQ (spectrogram.heightPerWidth, 0.6f);
    EXPECT_FLOAT_EQ (getGraphSizePolicy (Kind::polarLevel).aspectRatio, 2.0f);
    EXPECT_EQ (getGraphSizePolicy (Kind::loudness).naturalPlotHeight, 320);
}

TEST (GraphLayoutSolver, Templates)
{
    // Compares addresses and not contents: an index without a template has to return the very
    // object of index 0. A layout with an unknown arrangement can therefore still be solved.
    for (int arrangement : { -1, 0, 3, 99 })
        EXPECT_EQ (&getArrangementTemplate (arrangement), &getArrangementTemplate (0)) << arrangement;

    const auto& heroColumnBands = getArrangementTemplate (0);
    EXPECT_STREQ (heroColumnBands.name, "hero-column-bands");
    EXPECT_EQ (heroColumnBands.root, 4);
    EXPECT_EQ (heroColumnBands.heroPromotionThreshold, 0);
    EXPECT_EQ (heroColumnBands.nodes[3].type, 1);
    EXPECT_EQ (heroColumnBands.nodes[4].type, 2);

    const auto& heroOverBands = getArrangementTemplate (1);
    EXPECT_EQ (heroOverBands.arrangement, GraphArrangement::heroOverBandsFullColumn);
    EXPECT_EQ (heroOverBands.nodes[3].dividerId, GraphDividerId::bandHeight);
    EXPECT_EQ (heroOverBands.nodes[4].dividerId, GraphDividerId::columnWidth);

    const auto& stack = getArrangementTemplate (2);
    EXPECT_EQ (stack.regions.size(), 1u);
    EXPECT_EQ (stack.nodes.size(), 1u);
    EXPECT_EQ (stack.heroPromotionThreshold, -1);
}

TEST (GraphLayoutSolver, CandidateRegionsPerClass)
{
    using C = GraphSizeClass;
    using R = Region;
    // strict holds the regions without fallbacks, withFallback those with them. The order is part
    // of the check: the flexible class gets the hero between bands and column, while the other
    // classes that gain it get it last.
    struct Case
    {
        C sizeClass;
        std::vector<R> strict, withFallback;
    };
    const Case cases[] = {
        { C::proportional, { R::hero }, { R::hero } },
        { C::fixedAspect, { R::column }, { R::column, R::hero } },
        { C::flexible, { R::bands, R::column }, { R::bands, R::hero, R::column } },
        { C::fixedWidth, { R::column, R::bands }, { R::column, R::bands, R::hero } },
        { C::fixedWidthWide, { R::bands, R::column }, { R::bands, R::column, R::hero } },
    };
    for (const auto& c : cases)
    {
        for (int arrangement : { 0, 1 })
        {
            const auto& tmpl = getArrangementTemplate (arrangement);
            EXPECT_EQ (getCandidateRegions (tmpl, c.sizeClass, false), c.strict) << (int) c.sizeClass;
            EXPECT_EQ (getCandidateRegions (tmpl, c.sizeClass, true), c.withFallback) << (int) c.sizeClass;
        }
        // The stack template has a single region, so each class ends up there and fallbacks add
        // nothing.
        EXPECT_EQ (getCandidateRegions (getArrangementTemplate (2), c.sizeClass, false), std::vector<R> { R::stack });
        EXPECT_EQ (getCandidateRegions (getArrangementTemplate (2), c.sizeClass, true), std::vector<R> { R::stack });
    }
}

// --- Sharing a height -----------------------------------------------------------------------------

TEST (GraphLayoutSolver, DistributeExtent)
{
    // One call with a minimum of 48 px per tile. A fixed size of 0 marks a tile that shares by
    // weight.
    struct Case
    {
        int extent;
        std::vector<float> weights;
        std::vector<int> fixed;
        std::vector<int> expected;
    };
    // With enough room, free tiles share by weight but keep at least 48: 200 at 1 : 5 would give
    // the first 33, so the result is 48 and 152. When the needs exceed the extent, all tiles
    // shrink in proportion to need: 250 + 48 + 48 = 346 in 300 gives 216 and 41, rounded down, and
    // the last tile takes the remaining 43. An extent of zero or less gives zeros.
    const Case cases[] = {
        { 100, { 1, 1, 1 }, { 0, 0, 0 }, { 33, 33, 34 } },
        { 200, { 1, 5 }, { 0, 0 }, { 48, 152 } },
        { 90, { 1, 1 }, { 0, 0 }, { 45, 45 } },
        { 300, { 1, 1, 1 }, { 250, 0, 0 }, { 216, 41, 43 } },
        { 692, { 1, 1 }, { 0, 200 }, { 492, 200 } },
        { 492, { 1, 3 }, { 0, 0 }, { 123, 369 } },
        { 500, { 1, 1 }, { 100, 20 }, { 100, 400 } }, // every tile fixed: the last takes the rest
        { 0, { 1, 1 }, { 0, 0 }, { 0, 0 } },
        { -50, { 1, 1 }, { 0, 0 }, { 0, 0 } },
        { 100, {}, {}, {} },
        { 1000, { INFINITY, INFINITY }, { 0, 0 }, { 500, 500 } }, // unusable weights count as 1
        { 1000, { NAN, 3 }, { 0, 0 }, { 250, 750 } },
        { 1000, { -1, 0 }, { 0, 0 }, { 500, 500 } },
        { 1000, { 1, 1 }, { 2147483647, 2147483647 }, { 500, 500 } }, // no overflow of the sums
        { 2147483647, { 1, 1 }, { 2147483647, 0 }, { 2147483599, 48 } },
    };
    // In the largest case the needs add up to 2147483647 + 48, beyond a 32-bit int, and the first
    // tile still has to come out at exactly 48 less than the extent.
    for (const auto& c : cases)
        EXPECT_EQ (distributeExtent (c.extent, 48, c.weights, c.fixed), c.expected) << c.extent;
}

TEST (GraphLayoutSolver, DistributeExtentAlwaysSumsToTheExtent)
{
    // The fixed seed repeats the same draws on each run, so a failure can be reproduced.
    std::mt19937 random (4812);
    for (int i = 0; i < 20000; ++i)
    {
        const auto n = 1 + random() % 8;
        std::vector<float> weights;
        std::vector<int> fixed;
        for (unsigned k = 0; k < n; ++k)
        {
            // Exponents from -2 to 6 give weights from 0.01 to 1000000. Such uneven neighbours
            // bring out rounding errors that would spoil the sum.
            weights.push_back (std::pow (10.0f, std::uniform_real_distribution<float> (-2.0f, 6.0f) (random)));
            // About one tile in three is fixed, at up to 599 px. Several of them can exceed the
            // extent, so shrinking by need is covered too.
            fixed.push_back (random() % 3 == 0 ? (int) (random() % 600) : 0);
        }
        const auto extent = (int) (random() % 3000);
        const auto heights = distributeExtent (extent, 48, weights, fixed);

        ASSERT_EQ (heights.size(), n);
        // The type of the start value makes accumulate add in 64 bits, so a sum of wrong heights
        // cannot wrap round.
        EXPECT_EQ (std::accumulate (heights.begin(), heights.end(), int64_t { 0 }), extent);
        // The sum alone would not notice a negative height that a larger neighbour makes up for.
        for (auto h : heights)
            ASSERT_GE (h, 0) << extent;
    }
}

// --- Solving ----------------------------------------------------------------------------------------

TEST (GraphLayoutSolver, WorkedExamples)
{
    for (const auto& example : workedExamples())
        expectSolved (solveGraphLayout (example.layout, example.bounds, {}), example);
}

TEST (GraphLayoutSolver, WorkedExamplesAsPictures)
{
    const auto folder = juce::File (testpaths::screenshotDir).getChildFile ("graph-layout");
    for (const auto& example : workedExamples())
    {
        // The zero-width example has no tiles and so nothing to draw or probe.
        if (example.tiles.empty())
            continue;

        const auto solved = solveGraphLayout (example.layout, example.bounds, {});
        const auto file = folder.getChildFile (juce::String (example.name) + ".png");
        drawSolved (solved, example.bounds, file);

        // Loads the file from disk, so a failed write is noticed here although the ASSERTs in
        // drawSolved do not stop this test.
        const auto image = juce::ImageFileFormat::loadFrom (file);
        ASSERT_TRUE (image.isValid()) << example.name;
        EXPECT_EQ (image.getWidth(), example.bounds.getRight() + 8);
        for (const auto& tile : example.tiles)
        {
            // The left edge at half height lies on the outline and clear of the label, which is
            // kept 6 px inside. PNG is lossless, so the colour has to match exactly.
            const auto outline = image.getPixelAt (tile.bounds.getX(), tile.bounds.getCentreY());
            EXPECT_EQ (outline, tile.tooSmall ? juce::Colour (0xffe0604a) : juce::Colour (0xff7fc8e8)) << example.name;
        }
    }

    // This picture is only for looking at: no pixel of it is checked.
    const auto allEight = solveGraphLayout (layoutOf (GraphLayout::PanelMode::full, { { Kind::vectorscope },
                                                                                      { Kind::polarSample },
                                                                                      { Kind::polarLevel },
                                                                                      { Kind::spectrum },
                                                                                      { Kind::spectrogram },
                                                                                      { Kind::waveform },
                                                                                      { Kind::metering },
                                                                                      { Kind::loudness } }),
                                            panel, {});
    drawSolved (allEight, panel, folder.getChildFile ("all-eight.png"));
}

TEST (GraphLayoutSolver, AllEightGraphsOverflowEveryAttempt)
{
    const auto layout = layoutOf (GraphLayout::PanelMode::full, { { Kind::vectorscope },
                                                                  { Kind::polarSample },
                                                                  { Kind::polarLevel },
                                                                  { Kind::spectrum },
                                                                  { Kind::spectrogram },
                                                                  { Kind::waveform },
                                                                  { Kind::metering },
                                                                  { Kind::loudness } });

    // A graph can be in the overflow and in the tiles at once. With placeOverflowing the loudness
    // view is reported and still gets a tile in the bands, which makes 8; without it the tile is
    // left out and 7 remain.
    for (const bool placeOverflowing : { true, false })
    {
        const auto solved = solveGraphLayout (layout, panel, { placeOverflowing, true });
        EXPECT_EQ (solved.arrangement, 1);
        EXPECT_EQ (solved.overflow, std::vector<Kind> { Kind::loudness });

        const auto loudness = std::find_if (solved.tiles.begin(), solved.tiles.end(),
                                            [] (const auto& t) { return t.kind == Kind::loudness; });
        EXPECT_EQ (loudness != solved.tiles.end(), placeOverflowing);
        if (loudness != solved.tiles.end())
        {
            EXPECT_EQ (loudness->region, Region::bands);
        }
        EXPECT_EQ (solved.tiles.size(), placeOverflowing ? 8u : 7u);
    }

    // Solves both full-mode arrangements one at a time, with and without fallback regions. Each of
    // them overflows, so the result above is a choice among overflowing attempts and not a missed
    // fit.
    for (int arrangement : { 0, 1 })
        for (const bool fallback : { false, true })
            EXPECT_FALSE (
                solveGraphLayoutForArrangement (layout, arrangement, panel, { true, fallback }).overflow.empty())
                << arrangement << fallback;
}

TEST (GraphLayoutSolver, UserPlacementOutsideTheTemplateGoesByClass)
{
    // The stack template has no column, so the user's choice cannot be met and the graph goes
    // where its class allows. That does not count as a fallback.
    auto layout =
        layoutOf (GraphLayout::PanelMode::split, { { Kind::spectrum, false, 0, 1.0f, true, Region::column } });
    const auto solved = solveGraphLayout (layout, { 0, 0, 400, 600 }, {});
    ASSERT_EQ (solved.tiles.size(), 1u);
    EXPECT_EQ (solved.tiles[0].region, Region::stack);
    EXPECT_EQ (solved.fallbackCount, 0);

    // The graph is still marked as user placed, now with a region that the full-mode template has.
    // It stays there even though the hero is empty.
    layout.mode = GraphLayout::PanelMode::full;
    layout.graphs[0].region = Region::bands;
    const auto placed = solveGraphLayout (layout, panel, {});
    ASSERT_EQ (placed.tiles.size(), 1u);
    EXPECT_EQ (placed.tiles[0].region, Region::bands) << "a user-placed graph is not promoted to the hero";
}

TEST (GraphLayoutSolver, PinnedArrangementIsSolvedAloneInAnyMode)
{
    auto layout = layoutOf (GraphLayout::PanelMode::split, { { Kind::spectrum }, { Kind::vectorscope } });
    // Without the pin, split mode would lead to the single stack of arrangement 2. The pin
    // overrides the mode.
    layout.pinned = true;
    layout.arrangement = GraphArrangement::heroColumnBands;

    const auto solved = solveGraphLayout (layout, panel, {});
    EXPECT_EQ (solved.arrangement, 0);
    ASSERT_EQ (solved.tiles.size(), 2u);
    EXPECT_EQ (solved.tiles[0].region, Region::hero);
    EXPECT_EQ (solved.tiles[1].region, Region::column);

    // An unknown arrangement is solved with template 0. The solution keeps the layout's number,
    // while its dividers carry the template's, so the two can differ.
    layout.arrangement = (GraphArrangement) 7;
    EXPECT_EQ (solveGraphLayout (layout, panel, {}).arrangement, 7) << "solved with the hero-column-bands template";
    EXPECT_EQ (solveGraphLayout (layout, panel, {}).dividers.front().arrangement, 0);
}

TEST (GraphLayoutSolver, FallbackRegionsOnlyInTheSecondPass)
{
    // 560 x 500: beside the spectrogram's hero the column holds the vectorscope and a polar view
    // (180 x 392). The metering view is too wide for the column, too high for the bands below both,
    // and fits only under the spectrogram in the hero, where its class is a fallback.
    auto layout =
        layoutOf (GraphLayout::PanelMode::full,
                  { { Kind::spectrogram }, { Kind::vectorscope }, { Kind::polarSample }, { Kind::metering } });
    // The spectrogram needs 372 x 300, so 372 + 8 + 180 = 560 fits the width exactly. The column
    // needs 212 + 8 + 172 = 392 px of height, and a band of 160 below it would bring that to 560
    // of 500. Under the spectrogram alone 300 + 8 + 160 = 468 is enough.
    const Rect bounds (0, 0, 560, 500);

    const auto strict = solveGraphLayoutForArrangement (layout, 0, bounds, { false, false });
    EXPECT_EQ (strict.overflow, std::vector<Kind> { Kind::metering });
    EXPECT_EQ (strict.tiles.size(), 3u);

    const auto withFallback = solveGraphLayoutForArrangement (layout, 0, bounds, { false, true });
    EXPECT_TRUE (withFallback.overflow.empty());
    EXPECT_EQ (withFallback.fallbackCount, 1);
    ASSERT_EQ (withFallback.tiles.size(), 4u);
    // Tiles are grouped by region, so the metering view follows the spectrogram directly and comes
    // before the two tiles of the column.
    EXPECT_EQ (withFallback.tiles[1].kind, Kind::metering);
    EXPECT_EQ (withFallback.tiles[1].region, Region::hero);

    // Unpinned, the strict pass of the second arrangement wins over the fallback of the first.
    const auto chosen = solveGraphLayout (layout, bounds, { false, true });
    // In arrangement 1 the bands lie under the hero only, beside the column, so the 468 px fit
    // without a fallback. This relies on trying both arrangements strictly before fallback regions
    // are allowed.
    EXPECT_EQ (chosen.arrangement, 1);
    EXPECT_EQ (chosen.fallbackCount, 0);

    // The pin rules out arrangement 1, so the metering view can be placed only by the second pass
    // on arrangement 0.
    layout.pinned = true;
    const auto pinned = solveGraphLayout (layout, bounds, { false, true });
    EXPECT_EQ (pinned.arrangement, 0);
    EXPECT_EQ (pinned.fallbackCount, 1);
    EXPECT_TRUE (pinned.overflow.empty());
    EXPECT_EQ (solveGraphLayout (layout, bounds, { false, false }).overflow, std::vector<Kind> { Kind::metering })
        << "no second pass without fallback regions";
}

TEST (GraphLayoutSolver, StoredDividerPositionsSurviveASolve)
{
    auto layout = layoutOf (GraphLayout::PanelMode::full,
                            { { Kind::spectrum }, { Kind::spectrogram }, { Kind::waveform }, { Kind::vectorscope } });
    // Divider 1 is the band height. The value is far beyond its maximum of 764 - 8 - 48 = 708.
    layout.setDividerPx (0, 1, 99999);
    const auto solved = solveGraphLayout (layout, panel, {});
    EXPECT_EQ (solved.dividers[0].currentPx, 708) << "a stored size is limited to the divider's range";

    GraphLayout stored;
    // Starts empty, so the entries found come from the solution alone. They hold the limited 708
    // and not the 99999 of the input, and there is no entry for a divider between two graphs of
    // one region.
    stored.storeDividerPositions (solved);
    const std::vector<GraphLayout::DividerEntry> expected { { 0, GraphDividerId::bandHeight, 708 },
                                                            { 0, GraphDividerId::columnWidth, 260 } };
    EXPECT_EQ (stored.dividers, expected);
}

TEST (GraphLayoutSolver, RandomLayoutsKeepTheGeometryRules)
{
    std::mt19937 random (1184764);
    for (int i = 0; i < 3000; ++i)
    {
        const auto layout = makeRandomLayout (random);
        // Sizes run from 0 to 1699 x 1199, so bounds that are empty or too small for the graphs
        // are part of the test.
        const Rect bounds ((int) (random() % 40), (int) (random() % 40), (int) (random() % 1700),
                           (int) (random() % 1200));
        const GraphSolveOptions options { random() % 2 == 0, random() % 2 == 0 };
        const auto solved = solveGraphLayout (layout, bounds, options);
        // Printed with a failure, so the layout and bounds that caused it can be read from the
        // log.
        const auto text = graphLayoutToXml (layout).toStdString() + describe (bounds);

        for (const auto& tile : solved.tiles)
        {
            ASSERT_GE (tile.bounds.getWidth(), 0) << text;
            ASSERT_GE (tile.bounds.getHeight(), 0) << text;
            // A tile placed in spite of an overflow may reach past the bounds, so containment is
            // required only when nothing overflowed.
            if (solved.overflow.empty())
            {
                ASSERT_TRUE (bounds.contains (tile.bounds)) << text;
            }
        }

        // The tiles of one region follow each other from top to bottom, so comparing each with the
        // one before covers all neighbours.
        for (size_t k = 1; k < solved.tiles.size(); ++k)
        {
            const auto& above = solved.tiles[k - 1];
            const auto& below = solved.tiles[k];
            if (above.region != below.region)
                continue;
            ASSERT_EQ (below.bounds.getY(), above.bounds.getBottom() + 8) << text;
            ASSERT_EQ (below.bounds.getX(), above.bounds.getX()) << text;
            ASSERT_EQ (below.bounds.getWidth(), above.bounds.getWidth()) << text;
        }

        for (const auto& divider : solved.dividers)
        {
            ASSERT_GE (divider.bounds.getWidth(), 0) << text;
            ASSERT_GE (divider.bounds.getHeight(), 0) << text;
            ASSERT_LE (divider.minPx, divider.currentPx) << text;
            ASSERT_LE (divider.currentPx, divider.maxPx) << text;
        }

        // Each graph except mobile has to turn up exactly once. A kind found both in a tile and in
        // the overflow is counted by its tile alone. A multiset keeps duplicates, so a graph
        // placed twice is noticed.
        std::multiset<int> covered;
        for (const auto& tile : solved.tiles)
            covered.insert ((int) tile.kind);
        for (auto kind : solved.overflow)
            if (std::none_of (solved.tiles.begin(), solved.tiles.end(),
                              [kind] (const auto& t) { return t.kind == kind; }))
                covered.insert ((int) kind);

        std::multiset<int> expected;
        for (const auto& graph : layout.graphs)
            if (graph.kind != Kind::mobile)
                expected.insert ((int) graph.kind);
        ASSERT_EQ (covered, expected) << text;
    }
}

TEST (GraphLayoutSolver, UnusableNumbersInALayoutAreHarmless)
{
    // layoutOf passes these values on unchanged. The needs add up to 2147483647 + 48 + 48, which a
    // 32-bit int cannot hold.
    auto layout = layoutOf (GraphLayout::PanelMode::split, { { Kind::spectrum, false, 0, INFINITY },
                                                             { Kind::waveform, false, 0, NAN },
                                                             { Kind::metering, true, 2147483647, 1.0e30f } });
    const auto solved = solveGraphLayout (layout, { 0, 0, 400, 700 }, {});
    ASSERT_EQ (solved.tiles.size(), 3u);
    int total = 0;
    for (const auto& tile : solved.tiles)
    {
        EXPECT_GE (tile.bounds.getHeight(), 0);
        total += tile.bounds.getHeight();
    }
    EXPECT_EQ (total, 700 - 2 * 8);
    // Shared by need: 48 : 48 : 2147483647 of 684.
    EXPECT_EQ (solved.tiles[0].bounds.getHeight(), 0);
    EXPECT_EQ (solved.tiles[2].bounds.getHeight(), 684);

    // With the lock gone the weights decide. 1.0e30 is finite but treated like infinity and NaN,
    // so each tile gets 684 / 3 = 228.
    layout.graphs[2].lockedPx = 0;
    layout.graphs[2].locked = false;
    const auto shared = solveGraphLayout (layout, { 0, 0, 400, 700 }, {});
    for (const auto& tile : shared.tiles)
        EXPECT_EQ (tile.bounds.getHeight(), 228) << "every unusable weight counts as 1";

    auto wide = layoutOf (GraphLayout::PanelMode::full, { { Kind::spectrogram }, { Kind::vectorscope } });
    // The stored width is cut back until the hero keeps 100 px: 1184 - 8 - 100 = 1076.
    wide.setDividerPx (0, 0, 2147483647);
    const auto clamped = solveGraphLayout (wide, panel, {});
    EXPECT_EQ (clamped.dividers.front().currentPx, 1076);
}

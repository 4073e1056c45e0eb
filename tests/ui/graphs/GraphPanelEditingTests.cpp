/*
 * Drives a GraphPanel through tile drags, lock clicks and divider drags, and checks the layout,
 * the solved bounds and the number of saves. Tests that need known graphs store a layout in the
 * processor's state first and build the panel afterwards, or add graphs to a new panel. The same
 * graphs are then seen from two sides: the layout holds weights and locks, the solution holds
 * pixel bounds. Expected values are taken before a gesture, because the gesture can solve the
 * layout again. Saves are compared as a difference from the count before the gesture.
 */
#include "GraphPanelTestSupport.h"
#include "ui/widgets/ColumnResizeDividerComponent.h"

#include <algorithm>

namespace
{
using graphpaneltest::dragTile;
using graphpaneltest::GraphPanelTest;
using graphpaneltest::mouseEvent;
using Mode = GraphLayout::PanelMode;
using Target = GraphPanel::DropTarget;

// Looks among the placed tiles. The kind must have a tile, because the search result is
// dereferenced directly.
const SolvedGraphTile& solvedTileOf (const GraphPanel& panel, GraphKind kind)
{
    const auto& tiles = panel.getSolution().tiles;
    return *std::find_if (tiles.begin(), tiles.end(), [kind] (const SolvedGraphTile& t) { return t.kind == kind; });
}

// Reads the layout instead of the solution, so it also finds a graph that got no place on the
// panel, as when the panel is too low. The graph must have been added or seeded.
const GraphLayout::GraphEntry& entryOf (const GraphPanel& panel, GraphKind kind)
{
    const auto& graphs = panel.getLayout().graphs;
    return *std::find_if (graphs.begin(), graphs.end(),
                          [kind] (const GraphLayout::GraphEntry& e) { return e.kind == kind; });
}

/** Seeds three stacked graphs with weights 2 : 3 : 2 into the split layout. */
void seedStack (NEVOLimiterAudioProcessor& processor)
{
    GraphLayout layout;
    layout.mode = Mode::split;
    layout.arrangement = GraphArrangement::stack;
    for (auto [kind, weight] : { std::pair { GraphKind::spectrum, 200.0f }, std::pair { GraphKind::waveform, 300.0f },
                                 std::pair { GraphKind::spectrogram, 200.0f } })
        layout.graphs.push_back ({ kind, GraphRegion::stack, false, false, weight, 0 });
    // The panel picks up its layout from this state, so seeding has to come before makePanel.
    saveGraphLayoutToState (processor.getMainParameters(), Mode::split, graphLayoutToXml (layout));
}

// Finds the divider between the given tile and the next one. Type 1 dividers name their two tiles
// in kindBefore and kindAfter, while type 0 ones are told apart by dividerId. The result is the
// index getOrCreateDivider takes, or -1 if there is no such divider.
int tileDividerIndex (const GraphPanel& panel, GraphKind before)
{
    const auto& dividers = panel.getSolution().dividers;
    for (size_t i = 0; i < dividers.size(); ++i)
        if (dividers[i].type == 1 && dividers[i].kindBefore == before)
            return (int) i;
    return -1;
}
} // namespace

// With no graphs added, the full mode offers strips along the left, right and bottom of the tile
// area. They take an eighth of it, rounded down: 1184 / 8 = 148 wide and 750 / 8 = 93 high. So the
// column starts at x = 1192 - 148 = 1044 and the bands at y = 812 - 93 = 719.
TEST_F (GraphPanelTest, EmptySpaceStripsTargetRegions)
{
    auto& p = makePanel();
    ASSERT_EQ (p.getTileArea(), juce::Rectangle<int> (8, 62, 1184, 750));
    struct Case
    {
        juce::Point<int> at;
        GraphRegion region;
        juce::Rectangle<int> bounds;
    };
    // Several points lie where strips overlap. (1191, 811) is in column and bands, and the column
    // wins; (100, 800) is in hero and bands, and the bands win. (1043, 719) and (155, 718) lie one
    // pixel outside the stronger strip, so the weaker one gets them.
    const Case cases[] = {
        { { 1044, 100 }, GraphRegion::column, { 1044, 62, 148, 750 } },
        { { 1191, 811 }, GraphRegion::column, { 1044, 62, 148, 750 } },
        { { 1043, 719 }, GraphRegion::bands, { 8, 719, 1184, 93 } },
        { { 100, 800 }, GraphRegion::bands, { 8, 719, 1184, 93 } },
        { { 155, 718 }, GraphRegion::hero, { 8, 62, 148, 750 } },
        { { 8, 62 }, GraphRegion::hero, { 8, 62, 148, 750 } },
    };
    for (const auto& c : cases)
    {
        const auto target = p.findDropTarget (GraphKind::spectrum, c.at);
        EXPECT_EQ (target.region, c.region) << c.at.toString();
        EXPECT_EQ (target.bounds, c.bounds) << c.at.toString();
        EXPECT_EQ (target.insertIndex, 0);
    }
    // The first two points are just inside the free middle: x = 156 is one past the hero strip,
    // and (1043, 718) misses both column and bands by one pixel. The other four lie one pixel
    // outside the tile area, one per side.
    for (auto none : { juce::Point<int> (156, 400), juce::Point<int> (1043, 718), juce::Point<int> (7, 400),
                       juce::Point<int> (600, 61), juce::Point<int> (1192, 400), juce::Point<int> (600, 812) })
    {
        const auto target = p.findDropTarget (GraphKind::spectrum, none);
        EXPECT_TRUE (target.bounds.isEmpty()) << none.toString();
        EXPECT_FALSE (target.valid) << none.toString();
    }
}

TEST_F (GraphPanelTest, SplitModeHasNoStripTargets)
{
    seedStack (*processor);
    auto& p = makePanel (Mode::split, 400, 900);
    ASSERT_EQ (p.getSolution().arrangement, (int) GraphArrangement::stack);
    // Over the dragged tile itself, at the edges where the full mode has its strips.
    const auto own = solvedTileOf (p, GraphKind::spectrum).bounds;
    // The bottom right corner is exclusive, so subtracting (1, 1) gives the last pixel that still
    // belongs to the tile.
    for (auto at : { own.getTopLeft(), own.getBottomRight() - juce::Point<int> (1, 1),
                     juce::Point<int> (own.getRight() - 1, own.getCentreY()), own.getCentre() })
        EXPECT_TRUE (p.findDropTarget (GraphKind::spectrum, at).bounds.isEmpty()) << at.toString();
}

// The insert index counts gaps in an order that still contains the dragged tile. With [a, b, c]
// and a dragged, the lower half of b gives 2, the gap between b and c, and the upper half gives 1,
// the gap between a and b.
TEST_F (GraphPanelTest, LowerAndUpperHalvesOfATile)
{
    seedStack (*processor);
    auto& p = makePanel (Mode::split, 400, 900);
    ASSERT_EQ (p.getSolution().tiles.size(), 3u);
    const auto order = p.getSolvedKindsInRegion (GraphRegion::stack);
    ASSERT_EQ (order.size(), 3u);
    // The middle tile, dragged over by the first one.
    const auto dragged = order[0];
    const auto& middle = solvedTileOf (p, order[1]).bounds;

    const auto lower = p.findDropTarget (dragged, { middle.getCentreX(), middle.getBottom() - 5 });
    EXPECT_EQ (lower.region, GraphRegion::stack);
    EXPECT_EQ (lower.displayOrder, order);
    EXPECT_EQ (lower.insertIndex, 2);
    // The indicator is a 6 px bar centred on the tile's edge, hence the start 3 px above it.
    EXPECT_EQ (lower.bounds, juce::Rectangle<int> (middle.getX(), middle.getBottom() - 3, middle.getWidth(), 6));
    EXPECT_TRUE (lower.valid);

    const auto upper = p.findDropTarget (dragged, { middle.getCentreX(), middle.getY() + 5 });
    EXPECT_EQ (upper.insertIndex, 1);
    EXPECT_EQ (upper.bounds, juce::Rectangle<int> (middle.getX(), middle.getY() - 3, middle.getWidth(), 6));
    EXPECT_TRUE (upper.valid);

    // Over its own tile a graph finds no tile target.
    EXPECT_TRUE (p.findDropTarget (dragged, solvedTileOf (p, dragged).bounds.getCentre()).bounds.isEmpty());
}

TEST_F (GraphPanelTest, DraggingATileByItsTitleMovesItOnDrop)
{
    seedStack (*processor);
    auto& p = makePanel (Mode::split, 400, 900);
    const auto order = p.getSolvedKindsInRegion (GraphRegion::stack);
    ASSERT_EQ (order.size(), 3u);
    // The solver keeps proportional views (the spectrogram) first: move the last tile above the middle one.
    auto& tile = *p.findTile (order[2]);
    // A copy, because the drop moves this tile and the indicator is checked against its old place.
    const auto middle = solvedTileOf (p, order[1]).bounds;
    const auto saves = p.getSaveCount();

    // From the last tile's title to the upper half of the middle one, in the dragged tile's coordinates.
    const auto target = (middle.getPosition() + juce::Point<int> (40, 10) - tile.getPosition()).toFloat();
    // The first step goes 8 px up from the press, the second jumps to the target. Passing false
    // leaves the button down, so the states that exist during a drag can be checked before the
    // mouseUp below.
    dragTile (tile, { 20.0f, 12.0f }, { { 20.0f, 4.0f }, target }, false);
    EXPECT_TRUE (p.isTileDragging());
    EXPECT_FLOAT_EQ (tile.getAlpha(), 0.6f);
    EXPECT_TRUE (p.getDropIndicator().isVisible());
    EXPECT_EQ (p.getDropIndicator().getBounds(),
               juce::Rectangle<int> (middle.getX(), middle.getY() - 3, middle.getWidth(), 6));
    EXPECT_TRUE (p.getDropIndicator().valid);
    EXPECT_EQ (p.getSaveCount(), saves) << "nothing is saved during a drag";

    tile.mouseUp (mouseEvent (tile, { 20.0f, 12.0f }, target, false));
    EXPECT_FALSE (p.isTileDragging());
    EXPECT_FALSE (p.getDropIndicator().isVisible());
    EXPECT_FLOAT_EQ (tile.getAlpha(), 1.0f);
    EXPECT_EQ (p.getSolvedKindsInRegion (GraphRegion::stack),
               (std::vector<GraphKind> { order[0], order[2], order[1] }));
    EXPECT_TRUE (entryOf (p, order[2]).userPlaced);
    EXPECT_EQ (p.getSaveCount(), saves + 1);
}

TEST_F (GraphPanelTest, DropInTheMiddleOfNothingChangesNothing)
{
    auto& p = makePanel();
    p.addGraph (GraphKind::spectrum);
    const auto layout = p.getLayout();
    const auto saves = p.getSaveCount();
    // The panel remembers the dragged kind, so the update for the waveform does not match and
    // leaves the indicator hidden.
    p.beginTileDrag (GraphKind::spectrum);
    p.updateDropIndicator (GraphKind::waveform, { 20, 100 }); // another kind: ignored
    EXPECT_FALSE (p.getDropIndicator().isVisible());
    // (5, 5) is above and left of the tile area, which starts at (8, 62), so the drop finds no
    // target.
    p.finishTileDrag (GraphKind::spectrum, { 5, 5 });
    EXPECT_EQ (p.getLayout(), layout);
    EXPECT_EQ (p.getSaveCount(), saves);
}

// Locking writes the current pixel heights into the layout: the neighbours' weights become their
// heights, and the locked tile keeps its own in lockedPx. Solving again then gives the same
// heights, so nothing jumps on the click.
TEST_F (GraphPanelTest, LockingKeepsEveryHeight)
{
    seedStack (*processor);
    auto& p = makePanel (Mode::split, 400, 900);
    const auto heights = [&p]
    {
        std::vector<int> h;
        for (auto kind : { GraphKind::spectrum, GraphKind::waveform, GraphKind::spectrogram })
            h.push_back (p.findTile (kind)->getHeight());
        return h;
    };
    const auto before = heights();
    const auto saves = p.getSaveCount();

    // triggerClick posts the click as a message, so the loop has to run before the lock takes
    // effect.
    p.findTile (GraphKind::waveform)->getLockButton().triggerClick();
    testsupport::pumpMessages (5);

    EXPECT_EQ (entryOf (p, GraphKind::spectrum).weight, (float) before[0]);
    EXPECT_EQ (entryOf (p, GraphKind::spectrogram).weight, (float) before[2]);
    EXPECT_TRUE (entryOf (p, GraphKind::waveform).locked);
    EXPECT_TRUE (entryOf (p, GraphKind::waveform).userPlaced);
    EXPECT_EQ (entryOf (p, GraphKind::waveform).lockedPx, before[1]);
    EXPECT_TRUE (p.findTile (GraphKind::waveform)->isLocked());
    EXPECT_EQ (heights(), before);
    EXPECT_EQ (p.getSaveCount(), saves + 1);
    EXPECT_TRUE (savedText (Mode::split).contains ("locked=\"1\""));

    p.setTileLocked (GraphKind::waveform, false);
    EXPECT_FALSE (entryOf (p, GraphKind::waveform).locked);
    EXPECT_EQ (entryOf (p, GraphKind::waveform).lockedPx, 0);
    EXPECT_FALSE (p.findTile (GraphKind::waveform)->isLocked());
}

TEST_F (GraphPanelTest, ATileDividerStopsAtItsLimitAndSavesOnRelease)
{
    seedStack (*processor);
    auto& p = makePanel (Mode::split, 400, 900);
    const auto index = tileDividerIndex (p, GraphKind::spectrum);
    ASSERT_GE (index, 0);
    // A copy, because dragging solves the layout again and maxPx is still needed afterwards as the
    // expected limit.
    const auto divider = p.getSolution().dividers[(size_t) index];
    ASSERT_EQ (divider.kindAfter, GraphKind::waveform);
    const auto lastHeight = p.findTile (GraphKind::spectrogram)->getHeight();
    const auto saves = p.getSaveCount();

    auto& component = p.getOrCreateDivider (index);
    EXPECT_TRUE (component.horizontal) << "stacked tiles: dragged up and down";
    const juce::Point<float> press (10.0f, 2.0f);
    component.mouseDown (mouseEvent (component, press, press, true));
    component.mouseDrag (mouseEvent (component, press, press + juce::Point<float> (0.0f, 250.0f), true));
    // Both steps are measured from the same press point, so this one asks for 500 px in total, not
    // 750. The spectrum stops at maxPx, and the spectrogram, which does not touch this divider,
    // keeps its height.
    component.mouseDrag (mouseEvent (component, press, press + juce::Point<float> (0.0f, 500.0f), true));
    EXPECT_EQ (p.getSaveCount(), saves) << "drag steps save nothing";
    EXPECT_EQ (solvedTileOf (p, GraphKind::spectrum).bounds.getHeight(), divider.maxPx);
    EXPECT_EQ (p.findTile (GraphKind::spectrogram)->getHeight(), lastHeight);

    component.mouseUp (mouseEvent (component, press, press + juce::Point<float> (0.0f, 500.0f), false));
    EXPECT_EQ (p.getSaveCount(), saves + 1);
}

TEST_F (GraphPanelTest, ColumnWidthDividerIsStoredForItsArrangementOnly)
{
    GraphLayout layout;
    layout.pinned = true;
    layout.arrangement = GraphArrangement::heroColumnBands;
    layout.graphs = { { GraphKind::spectrogram, GraphRegion::hero, true, false, 1.0f, 0 },
                      { GraphKind::vectorscope, GraphRegion::column, true, false, 1.0f, 0 },
                      { GraphKind::spectrum, GraphRegion::bands, true, false, 1.0f, 0 } };
    saveGraphLayoutToState (processor->getMainParameters(), Mode::full, graphLayoutToXml (layout));
    auto& p = makePanel();
    ASSERT_EQ (p.getSolution().arrangement, 0);

    const auto& dividers = p.getSolution().dividers;
    const auto found = std::find_if (dividers.begin(), dividers.end(),
                                     [] (const SolvedGraphDivider& d)
                                     { return d.type == 0 && d.dividerId == (int) GraphDividerId::columnWidth; });
    ASSERT_NE (found, dividers.end());
    const auto index = (int) std::distance (dividers.begin(), found);
    const auto before = found->currentPx;
    // secondSized means the stored size belongs to the part after the divider, so moving the
    // divider 40 px to the right makes the column 40 px narrower. The next check ensures that the
    // minimum width does not cut this short.
    ASSERT_TRUE (found->secondSized);
    ASSERT_LE (found->minPx, before - 40);
    const auto columnWidth = p.findTile (GraphKind::vectorscope)->getWidth();
    const auto saves = p.getSaveCount();

    p.beginDividerDrag (index);
    // The argument is the distance from the start of the drag, not a further step: 20 and then 40
    // end at 40, not at 60.
    p.dragDivider (20);
    p.dragDivider (40);
    EXPECT_EQ (p.getSaveCount(), saves);
    p.endDividerDrag();
    EXPECT_EQ (p.getSaveCount(), saves + 1);

    ASSERT_EQ (p.getLayout().dividers.size(), 1u);
    EXPECT_EQ (p.getLayout().dividers[0].arrangement, 0);
    EXPECT_EQ (p.getLayout().dividers[0].dividerId, GraphDividerId::columnWidth);
    EXPECT_EQ (p.getLayout().dividers[0].px, before - 40);
    EXPECT_EQ (p.findTile (GraphKind::vectorscope)->getWidth(), columnWidth - 40);
}

// An index outside the divider list, below or above, starts no drag, so the dragDivider calls have
// nothing to move and the final endDividerDrag has nothing to store.
TEST_F (GraphPanelTest, DividerCallsOutOfRangeDoNothing)
{
    auto& p = makePanel();
    p.addGraph (GraphKind::spectrum);
    const auto layout = p.getLayout();
    p.beginDividerDrag (-1);
    p.dragDivider (30);
    p.beginDividerDrag (99);
    p.dragDivider (30);
    p.endDividerDrag();
    EXPECT_EQ (p.getLayout(), layout);
}

// A lock keeps the tile's solved height. A panel 16 px high ends above the point where the tile
// area starts, so the tile has no height to keep, and the lock must end up off in the layout and
// on the tile.
TEST_F (GraphPanelTest, LockingAnUnplacedTileClearsItsLock)
{
    auto& p = makePanel();
    p.addGraph (GraphKind::spectrum);
    p.setSize (1200, 16); // nothing solved
    p.setTileLocked (GraphKind::spectrum, true);
    EXPECT_FALSE (entryOf (p, GraphKind::spectrum).locked);
    EXPECT_FALSE (p.findTile (GraphKind::spectrum)->isLocked());
}

/*
 * Turns a stored graph layout and a pixel rectangle into rectangles for tiles and dividers.
 * solveGraphLayout() tries one or more arrangements and returns the first that places every graph,
 * or else the best attempt. An attempt gives the graphs regions one by one, keeping a placement
 * while the minimum sizes of the whole tree fit. It then walks the template's tree from the root,
 * splitting the rectangle at each node and sharing a region's height among its tiles by weight.
 * Sizes come from a policy table by kind, and trees from templates built once.
 */
#include "ui/graphs/GraphLayoutSolver.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int gap = 8;
constexpr int tileFrameWidth = 12;
constexpr int tileFrameHeight = 40;
// The lowest height a tile is squeezed to while there is room for it. The 56 in measureRegion() is
// this plus gap, so change them together.
constexpr int smallestTileShare = 48;

using SC = GraphSizeClass;

struct Size
{
    int width = 0, height = 0;
};

// The sizes a subtree can be asked for. Minimum decides whether a graph fits, preferred and
// natural steer the first position of a divider, and collapsed bounds how far it can be dragged.
enum class Measure
{
    minimum,
    preferred,
    natural,
    collapsed
};

// A graph with the region this solve gave it, which can differ from the region stored in the
// layout. lockedPx counts only when locked is set.
struct Placement
{
    GraphKind kind;
    GraphRegion region;
    float weight;
    bool locked;
    int lockedPx;
};

bool isFixedWidthClass (SC sizeClass) { return sizeClass == SC::fixedWidth || sizeClass == SC::fixedWidthWide; }

// Falls back to the minimum tile size in a direction where the policy has no preferred plot size.
// Kinds of fixed width have no plot width to add, so chrome and frame make up their whole width.
Size preferredTileSize (GraphKind kind)
{
    const auto& p = getGraphSizePolicy (kind);
    const auto [minWidth, minHeight] = getGraphMinimumTileSize (kind);
    Size size;
    if (isFixedWidthClass (p.sizeClass))
        size.width = p.chromeWidth + tileFrameWidth;
    else
        size.width = p.preferredPlotWidth >= 1 ? p.chromeWidth + p.preferredPlotWidth + tileFrameWidth : minWidth;
    size.height = p.preferredPlotHeight >= 1 ? p.chromeHeight + p.preferredPlotHeight + tileFrameHeight : minHeight;
    return size;
}

/** 0 in either direction means that the kind has no natural size there. */
Size naturalTileSize (GraphKind kind, int tileWidth)
{
    const auto& p = getGraphSizePolicy (kind);
    const auto [minWidth, minHeight] = getGraphMinimumTileSize (kind);

    // What the tile leaves for the plot; 0 when chrome and frame already fill it.
    const auto plotWidth = std::max (0, tileWidth - p.chromeWidth - tileFrameWidth);
    int plotHeight = 0;
    // The aspect ratio is width over height and goes before heightPerWidth. Adding 0.5 rounds to
    // the nearest pixel: a plot 220 wide at ratio 2 is 110 high.
    if (p.aspectRatio > 0.0f)
        plotHeight = (int) ((float) plotWidth / p.aspectRatio + 0.5f);
    else if (p.heightPerWidth > 0.0f)
        plotHeight = (int) ((float) plotWidth * p.heightPerWidth + 0.5f);

    // The natural height caps a height derived from the width and stands in when there is none.
    // With a natural height of 320, a derived 400 becomes 320, and so does a derived 0.
    if (p.naturalPlotHeight > 0)
        plotHeight = plotHeight > 0 ? std::min (plotHeight, p.naturalPlotHeight) : p.naturalPlotHeight;

    Size size;
    // Never below the minimum tile, but 0 is kept as the sign for no natural height.
    size.height = plotHeight > 0 ? std::max (minHeight, plotHeight + p.chromeHeight + tileFrameHeight) : 0;
    size.width = isFixedWidthClass (p.sizeClass) ? minWidth : 0;
    return size;
}

/** The placements of one solve over one template. */
class Solver
{
public:
    Solver (const GraphLayout& layoutToSolve, const GraphArrangementTemplate& arrangementTemplate)
        : layout (layoutToSolve), tmpl (arrangementTemplate)
    {
    }

    // Grows by one trial at a time while graphs are being placed. Its order is also the order of
    // the tiles from top to bottom within a region.
    std::vector<Placement> placements;

    bool holdsPlacement (int nodeIndex) const
    {
        // Type 0 is a leaf that stands for one region. It must be tested before going down,
        // because a leaf's children are -1.
        const auto& node = tmpl.nodes[(size_t) nodeIndex];
        if (node.type == 0)
            return std::any_of (placements.begin(), placements.end(),
                                [&] (const Placement& p) { return p.region == node.region; });
        return holdsPlacement (node.first) || holdsPlacement (node.second);
    }

    bool holdsLockedPlacement (int nodeIndex) const
    {
        const auto& node = tmpl.nodes[(size_t) nodeIndex];
        if (node.type == 0)
            return std::any_of (placements.begin(), placements.end(),
                                [&] (const Placement& p) { return p.region == node.region && p.locked; });
        return holdsLockedPlacement (node.first) || holdsLockedPlacement (node.second);
    }

    // Tiles in a region lie one above the other, so the width is the largest and the height is the
    // sum with gaps: tiles of 160 and 200 need 368. crossWidth matters only for the natural
    // measure, which derives heights from it.
    Size measureRegion (GraphRegion region, Measure measure, int crossWidth) const
    {
        Size size;
        int count = 0;
        bool allNaturalWidths = true, allNaturalHeights = true;

        for (const auto& p : placements)
        {
            if (p.region != region)
                continue;

            // Stays 0 by 0 for the collapsed measure, which needs only the count.
            Size tile;
            if (measure == Measure::minimum)
            {
                const auto [w, h] = getGraphMinimumTileSize (p.kind);
                tile = { w, h };
            }
            else if (measure == Measure::preferred)
            {
                tile = preferredTileSize (p.kind);
            }
            else if (measure == Measure::natural)
            {
                tile = naturalTileSize (p.kind, crossWidth);
                allNaturalWidths = allNaturalWidths && tile.width > 0;
                allNaturalHeights = allNaturalHeights && tile.height > 0;
            }

            size.width = std::max (size.width, tile.width);
            size.height += tile.height + (count > 0 ? gap : 0);
            ++count;
        }

        if (count == 0)
            return {};

        // Two tiles give 104, which is two shares of 48 and the gap between them.
        if (measure == Measure::collapsed)
            return { 100, 56 * count - gap };

        if (measure == Measure::natural)
        {
            // One tile without a natural size makes the region's size unknown in that direction,
            // since it can take any amount of space.
            if (! allNaturalWidths)
                size.width = 0;
            if (! allNaturalHeights)
                size.height = 0;
        }
        return size;
    }

    Size measureNode (int nodeIndex, Measure measure, int crossWidth) const
    {
        const auto& node = tmpl.nodes[(size_t) nodeIndex];
        if (node.type == 0)
            return measureRegion (node.region, measure, crossWidth);

        // An empty side takes no room and no gap, so the node is as large as its other side. With
        // both sides empty the result is 0 by 0.
        if (! holdsPlacement (node.first))
            return measureNode (node.second, measure, crossWidth);
        if (! holdsPlacement (node.second))
            return measureNode (node.first, measure, crossWidth);

        const auto a = measureNode (node.first, measure, crossWidth);
        const auto b = measureNode (node.second, measure, crossWidth);
        const bool sideBySide = node.type == 1;

        if (measure == Measure::natural)
        {
            // Here 0 means unknown and not empty, so one unknown side makes the sum unknown. The
            // same holds for the larger of two.
            const auto sum = [] (int x, int y) { return x == 0 || y == 0 ? 0 : x + y + gap; };
            const auto larger = [] (int x, int y) { return x > 0 && y > 0 ? std::max (x, y) : 0; };
            return sideBySide ? Size { sum (a.width, b.width), larger (a.height, b.height) }
                              : Size { larger (a.width, b.width), sum (a.height, b.height) };
        }

        return sideBySide ? Size { a.width + b.width + gap, std::max (a.height, b.height) }
                          : Size { std::max (a.width, b.width), a.height + b.height + gap };
    }

    bool fits (juce::Rectangle<int> bounds) const
    {
        // Only minimum sizes count here, not stored divider positions or locked heights. Those can
        // still push a tile below its minimum, which layOutRegion() then marks on the tile.
        const auto minimum = measureNode (tmpl.root, Measure::minimum, 0);
        return minimum.width <= bounds.getWidth() && minimum.height <= bounds.getHeight();
    }

    // Splits the rectangle between the two sides of a node and goes on into each. The divider is
    // added before the children are laid out, so an outer divider comes before the inner ones in
    // the result.
    void layOutNode (int nodeIndex, juce::Rectangle<int> b, SolvedGraphLayout& result) const
    {
        const auto& node = tmpl.nodes[(size_t) nodeIndex];
        if (node.type == 0)
        {
            layOutRegion (node.region, b, result);
            return;
        }

        const bool firstHolds = holdsPlacement (node.first);
        const bool secondHolds = holdsPlacement (node.second);
        if (! firstHolds && ! secondHolds)
            return;
        // A side that is alone gets the whole rectangle, and no divider is made.
        if (! firstHolds || ! secondHolds)
        {
            layOutNode (firstHolds ? node.first : node.second, b, result);
            return;
        }

        const bool sideBySide = node.type == 1;
        const auto along = [sideBySide] (Size s) { return sideBySide ? s.width : s.height; };
        const auto extent = sideBySide ? b.getWidth() : b.getHeight();
        // The length both sides share once the gap is taken out. All sizes below are measured
        // against it.
        const auto t = std::max (0, extent - gap);
        // The sized side is the one whose length the divider stores; the other side gets the rest.
        const auto sized = node.secondSized ? node.second : node.first;
        const auto other = node.secondSized ? node.first : node.second;

        const auto cZ = along (measureNode (sized, Measure::collapsed, 0));
        const auto cO = along (measureNode (other, Measure::collapsed, 0));
        auto minPx = cZ;
        // Leaves the other side its collapsed size. In a width of 600, t is 592, and with 100 for
        // each side the divider moves between 100 and 492.
        auto maxPx = std::max (cZ, t - cO);

        const auto clamp = [] (int64_t v, int64_t lo, int64_t hi) { return (int) (v > hi ? hi : std::max (lo, v)); };

        int size = 0;
        // Matched by arrangement as well as by divider, so each arrangement keeps its own
        // positions.
        const auto stored =
            std::find_if (layout.dividers.begin(), layout.dividers.end(),
                          [&] (const GraphLayout::DividerEntry& d)
                          { return d.arrangement == (int) tmpl.arrangement && d.dividerId == node.dividerId; });

        // Not even the collapsed sizes fit, so both sides shrink in proportion to them: with 100
        // each and 150 to share, the sized side gets 75. The limits meet, which keeps
        // storeDividerPositions() from saving this squeezed size.
        if (t < cZ + cO)
        {
            size = (int) ((int64_t) cZ * t / (cZ + cO));
            minPx = maxPx = size;
        }
        else if (stored != layout.dividers.end() && stored->px >= 0)
        {
            // The stored size is clamped for this solve only, and the layout keeps its own value.
            // A stored 700 with a limit of 492 is drawn at 492 and returns when there is room.
            size = clamp (stored->px, minPx, maxPx);
        }
        else
        {
            // Without a stored position, start from the preferred size and correct it by the
            // minimum and natural sizes of both sides.
            const auto mZ = along (measureNode (sized, Measure::minimum, 0));
            const auto mO = along (measureNode (other, Measure::minimum, 0));
            auto pZ = along (measureNode (sized, Measure::preferred, 0));
            if (pZ < 1)
                pZ = mZ;

            const auto lo = std::max (cZ, mZ);
            const auto hi = std::min (maxPx, t - mO);
            int64_t m = 0;
            // Both minimums do not fit together, so the length is shared in their ratio. Minimums
            // of 300 and 500 in 600 give the sized side 225. With no minimums at all it is cut in
            // half.
            if (hi < lo)
                m = mZ + mO < 1 ? t / 2 : (int64_t) mZ * t / (mZ + mO);
            else
                m = clamp (pZ, lo, hi);

            // Natural heights depend on the width, so both sides are measured at the width of this
            // node.
            const auto nZ = along (measureNode (sized, Measure::natural, b.getWidth()));
            const auto nO = along (measureNode (other, Measure::natural, b.getWidth()));
            // The sized side does not grow past its natural size, nor is it cut below its lower
            // limit here.
            if (nZ > 0)
                m = std::min<int64_t> (m, std::max (lo, nZ));
            // Length the other side has no natural use for goes to the sized side. This runs last
            // and so wins over the cap above: with 1000 to share and a natural 400 for the other
            // side, a size of 300 becomes 600.
            if (nO > 0)
                m = std::max<int64_t> (m, (int64_t) t - nO);

            size = clamp (m, minPx, maxPx);
        }

        // A locked graph on either side freezes the divider where it now stands, as moving it
        // would resize the locked tile.
        if (holdsLockedPlacement (node.first) || holdsLockedPlacement (node.second))
            minPx = maxPx = size;

        // The length of the first side, whichever side is the sized one.
        const auto d = node.secondSized ? t - size : size;

        SolvedGraphDivider divider;
        divider.type = 0;
        divider.dragsHorizontally = sideBySide;
        divider.arrangement = (int) tmpl.arrangement;
        divider.dividerId = (int) node.dividerId;
        divider.secondSized = node.secondSized;
        divider.currentPx = size;
        divider.minPx = minPx;
        divider.maxPx = maxPx;

        juce::Rectangle<int> firstBounds, secondBounds;
        if (sideBySide)
        {
            firstBounds = { b.getX(), b.getY(), d, b.getHeight() };
            // The divider is thinner than gap when the rectangle is: 5 pixels of width leave a
            // divider of 5.
            divider.bounds = { b.getX() + d, b.getY(), std::min (gap, std::max (0, b.getWidth() - d)), b.getHeight() };
            secondBounds = { b.getX() + d + gap, b.getY(), t - d, b.getHeight() };
        }
        else
        {
            firstBounds = { b.getX(), b.getY(), b.getWidth(), d };
            divider.bounds = { b.getX(), b.getY() + d, b.getWidth(), std::min (gap, std::max (0, b.getHeight() - d)) };
            secondBounds = { b.getX(), b.getY() + d + gap, b.getWidth(), t - d };
        }

        result.dividers.push_back (divider);
        layOutNode (node.first, firstBounds, result);
        layOutNode (node.second, secondBounds, result);
    }

    // Stacks the region's tiles over its full width, in the order they were placed, with a divider
    // between neighbours.
    void layOutRegion (GraphRegion region, juce::Rectangle<int> b, SolvedGraphLayout& result) const
    {
        std::vector<const Placement*> tiles;
        for (const auto& p : placements)
            if (p.region == region)
                tiles.push_back (&p);

        const auto n = (int) tiles.size();
        if (n == 0)
            return;

        std::vector<float> weights;
        std::vector<int> fixedHeights;
        for (const auto* p : tiles)
        {
            weights.push_back (getUsableGraphWeight (p->weight));
            // A lock without a positive pixel size does not fix the height, so such a tile shares
            // by weight.
            fixedHeights.push_back (p->locked && p->lockedPx > 0 ? p->lockedPx : 0);
        }

        // There is one gap fewer than there are tiles: three tiles in 616 pixels share 600.
        const auto freeHeight = std::max (0, b.getHeight() - gap * (n - 1));
        const auto heights = distributeExtent (freeHeight, smallestTileShare, weights, fixedHeights);

        auto y = b.getY();
        for (int i = 0; i < n; ++i)
        {
            const auto [minWidth, minHeight] = getGraphMinimumTileSize (tiles[(size_t) i]->kind);
            const auto h = heights[(size_t) i];
            // The last value tells that the tile came out narrower or lower than its kind's
            // minimum.
            result.tiles.push_back ({ tiles[(size_t) i]->kind,
                                      region,
                                      { b.getX(), y, b.getWidth(), h },
                                      b.getWidth() < minWidth || h < minHeight });

            if (i + 1 < n)
            {
                SolvedGraphDivider divider;
                // Type 1 marks a divider between two tiles of a region, as opposed to type 0
                // between two sides of a node. Its size is the height of the tile above it.
                divider.type = 1;
                divider.bounds = { b.getX(), y + h, b.getWidth(), gap };
                divider.arrangement = (int) tmpl.arrangement;
                divider.region = (int) region;
                divider.kindBefore = tiles[(size_t) i]->kind;
                divider.kindAfter = tiles[(size_t) i + 1]->kind;
                divider.currentPx = h;
                if (tiles[(size_t) i]->locked || tiles[(size_t) i + 1]->locked)
                {
                    divider.minPx = divider.maxPx = h;
                }
                else
                {
                    // Dragging trades height between the two neighbours only and leaves the lower
                    // one its smallest share: heights of 200 and 150 allow 48 to 302. A tile
                    // already below 48 has its present height as the lower limit.
                    divider.minPx = std::min (h, smallestTileShare);
                    divider.maxPx = std::max (divider.minPx, h + heights[(size_t) i + 1] - smallestTileShare);
                }
                result.dividers.push_back (divider);
            }

            y += h + gap;
        }
    }

private:
    // Held by reference, so the layout and the template must outlive the solver.
    const GraphLayout& layout;
    const GraphArrangementTemplate& tmpl;
};

const GraphRegionSpec* findRegionSpec (const GraphArrangementTemplate& tmpl, GraphRegion region)
{
    for (const auto& regionSpec : tmpl.regions)
        if (regionSpec.region == region)
            return &regionSpec;
    return nullptr;
}

// The position serves as a rank, where lower is better. A position at or beyond preferredCount
// makes the region a fallback for that class; -1 means that the region does not accept it.
int classPosition (const GraphRegionSpec& regionSpec, SC sizeClass)
{
    const auto found = std::find (regionSpec.acceptedClasses.begin(), regionSpec.acceptedClasses.end(), sizeClass);
    return found == regionSpec.acceptedClasses.end() ? -1 : (int) (found - regionSpec.acceptedClasses.begin());
}

std::vector<GraphArrangementTemplate> buildTemplates()
{
    // The number after the classes tells how many of them, from the front, are preferred. The hero
    // region accepts five classes but prefers only the first, so the others count as fallbacks
    // there.
    const GraphRegionSpec hero {
        GraphRegion::hero, { SC::proportional, SC::fixedAspect, SC::flexible, SC::fixedWidth, SC::fixedWidthWide }, 1
    };
    const GraphRegionSpec column { GraphRegion::column,
                                   { SC::fixedAspect, SC::fixedWidth, SC::flexible, SC::fixedWidthWide },
                                   4 };
    const GraphRegionSpec bands { GraphRegion::bands, { SC::flexible, SC::fixedWidthWide, SC::fixedWidth }, 3 };
    const GraphRegionSpec stack {
        GraphRegion::stack, { SC::proportional, SC::flexible, SC::fixedAspect, SC::fixedWidth, SC::fixedWidthWide }, 5
    };

    // A leaf uses only its type and region; the other values are fillers.
    const auto leaf = [] (GraphRegion region)
    { return GraphLayoutNode { 0, region, GraphDividerId::columnWidth, false, -1, -1 }; };
    // Type 1 puts the sides next to each other and type 2 puts one above the other. The second
    // side is the sized one in each split, so a stored size is the width of the column or the
    // height of the bands.
    const auto split = [] (int type, GraphDividerId id, int first, int second)
    { return GraphLayoutNode { type, GraphRegion::hero, id, true, first, second }; };

    // The position must equal the GraphArrangement value, because getArrangementTemplate() uses it
    // as an index. The vector is sized at once, so the references taken below stay valid.
    std::vector<GraphArrangementTemplate> templates (3);

    auto& heroColumnBands = templates[0];
    heroColumnBands.arrangement = GraphArrangement::heroColumnBands;
    heroColumnBands.name = getGraphArrangementName (0);
    heroColumnBands.regions = { hero, column, bands };
    // Node 3 sets hero and column side by side, and the root, node 4, puts that pair over the
    // bands, which so run the full width.
    heroColumnBands.nodes = { leaf (GraphRegion::hero), leaf (GraphRegion::column), leaf (GraphRegion::bands),
                              split (1, GraphDividerId::columnWidth, 0, 1),
                              split (2, GraphDividerId::bandHeight, 3, 2) };
    heroColumnBands.root = 4;
    heroColumnBands.heroPromotionThreshold = 0;

    auto& heroOverBands = templates[1];
    heroOverBands.arrangement = GraphArrangement::heroOverBandsFullColumn;
    heroOverBands.name = getGraphArrangementName (1);
    heroOverBands.regions = { hero, column, bands };
    // Here node 3 puts the hero over the bands, and the root sets the column beside both, at full
    // height.
    heroOverBands.nodes = { leaf (GraphRegion::hero), leaf (GraphRegion::column), leaf (GraphRegion::bands),
                            split (2, GraphDividerId::bandHeight, 0, 2), split (1, GraphDividerId::columnWidth, 3, 1) };
    heroOverBands.root = 4;
    heroOverBands.heroPromotionThreshold = 0;

    auto& stackOnly = templates[2];
    stackOnly.arrangement = GraphArrangement::stack;
    stackOnly.name = getGraphArrangementName (2);
    stackOnly.regions = { stack };
    stackOnly.nodes = { leaf (GraphRegion::stack) };
    stackOnly.root = 0;
    // A negative threshold switches off the promotion to the hero region, which this template
    // lacks.
    stackOnly.heroPromotionThreshold = -1;

    return templates;
}
} // namespace

const GraphSizePolicy& getGraphSizePolicy (GraphKind kind)
{
    // The rows follow the order of GraphKind. A 0 for a preferred or natural size means that there
    // is none.
    static const GraphSizePolicy policies[] = {
        { SC::fixedAspect, 48, 72, 100, 100, 200, 200, 1.0f, 0, 0.0f },  // vectorscope
        { SC::fixedAspect, 48, 72, 120, 60, 220, 110, 2.0f, 0, 0.0f },   // polar sample
        { SC::fixedAspect, 48, 72, 120, 60, 220, 110, 2.0f, 0, 0.0f },   // polar level
        { SC::flexible, 0, 0, 328, 150, 0, 270, 0.0f, 360, 0.0f },       // spectrum
        { SC::proportional, 0, 0, 360, 260, 688, 380, 0.0f, 0, 0.6f },   // spectrogram
        { SC::flexible, 0, 0, 308, 100, 0, 210, 0.0f, 280, 0.0f },       // waveform
        { SC::fixedWidth, 335, 0, 0, 120, 0, 295, 0.0f, 350, 0.0f },     // metering
        { SC::fixedWidthWide, 580, 0, 0, 180, 0, 330, 0.0f, 320, 0.0f }, // loudness
    };
    // Given for kinds without a row, such as mobile, so that callers always get a policy.
    static const GraphSizePolicy none {};

    const auto index = (int) kind;
    return index >= 0 && index < (int) std::size (policies) ? policies[index] : none;
}

std::pair<int, int> getGraphMinimumTileSize (GraphKind kind)
{
    const auto& p = getGraphSizePolicy (kind);
    // Minimum plot, chrome and frame together: a chrome width of 48 and a plot width of 100 make a
    // tile of 160.
    return { p.chromeWidth + p.minPlotWidth + tileFrameWidth, p.chromeHeight + p.minPlotHeight + tileFrameHeight };
}

const GraphArrangementTemplate& getArrangementTemplate (int arrangement)
{
    // Built on the first call and kept, so the returned references stay valid. Any value other
    // than 1 or 2 gives the first template.
    static const auto templates = buildTemplates();
    return templates[arrangement == 1 || arrangement == 2 ? (size_t) arrangement : 0];
}

// Ranks the regions that accept the class by its position in each region's list. Without
// fallbacks, only regions that prefer the class are returned.
std::vector<GraphRegion> getCandidateRegions (const GraphArrangementTemplate& tmpl, GraphSizeClass sizeClass,
                                              bool allowFallbackRegions)
{
    struct Candidate
    {
        int position, templateIndex;
        GraphRegion region;
    };
    std::vector<Candidate> taken;

    for (size_t i = 0; i < tmpl.regions.size(); ++i)
    {
        const auto& regionSpec = tmpl.regions[i];
        const auto j = classPosition (regionSpec, sizeClass);
        if (j >= 0 && (allowFallbackRegions || j < regionSpec.preferredCount))
            taken.push_back ({ j, (int) i, regionSpec.region });
    }

    // Equal positions keep the template's order. In the first template a flexible graph ranks
    // first in bands and third in both hero and column, so with fallbacks the order is bands,
    // hero, column.
    std::sort (taken.begin(), taken.end(),
               [] (const Candidate& a, const Candidate& b)
               { return a.position != b.position ? a.position < b.position : a.templateIndex < b.templateIndex; });

    std::vector<GraphRegion> regions;
    for (const auto& candidate : taken)
        regions.push_back (candidate.region);
    return regions;
}

// Shares a length among tiles by weight, with fixed heights taken out first and no tile below the
// smallest share while the needs fit. For a length of 0 or more, the heights add up to it exactly,
// so the tiles fill their region.
std::vector<int> distributeExtent (int extent, int smallestShare, const std::vector<float>& weightsIn,
                                   const std::vector<int>& fixedHeights)
{
    const auto n = weightsIn.size();
    std::vector<int> heights (n, 0);
    if (n == 0)
        return heights;

    // The list of fixed heights may be shorter than the weights; a missing one counts as not
    // fixed.
    const auto fixedOf = [&] (size_t i) { return i < fixedHeights.size() ? fixedHeights[i] : 0; };
    std::vector<float> weights (n);
    for (size_t i = 0; i < n; ++i)
        weights[i] = getUsableGraphWeight (weightsIn[i]);

    // 64-bit, because the products and sums of large locked heights could overflow an int.
    const int64_t a = extent;
    int64_t sumOfNeeds = 0;
    for (size_t i = 0; i < n; ++i)
        sumOfNeeds += std::max (fixedOf (i), smallestShare);

    const auto sumOfHeights = [&]
    {
        int64_t sum = 0;
        for (auto h : heights)
            sum += h;
        return sum;
    };

    // The needs exceed the length, so all tiles shrink in proportion and the last takes the pixels
    // lost in rounding. Three needs of 48 in 100 give 33, 33 and 34. A negative length gives
    // zeros.
    if (a < sumOfNeeds)
    {
        for (size_t i = 0; i < n; ++i)
            heights[i] = sumOfNeeds < 1
                             ? 0
                             : (int) (std::max<int64_t> (a, 0) * std::max (fixedOf (i), smallestShare) / sumOfNeeds);
        heights[n - 1] += (int) std::max<int64_t> (0, a - sumOfHeights());
        return heights;
    }

    std::vector<bool> settled (n, false);
    int64_t remaining = a;
    for (size_t i = 0; i < n; ++i)
    {
        if (fixedOf (i) >= 1)
        {
            // A fixed height below the smallest share is raised to it, matching the sum of needs
            // above.
            heights[i] = std::max (smallestShare, fixedOf (i));
            settled[i] = true;
            remaining -= heights[i];
        }
    }

    // The weight sum of the tiles still sharing, summed afresh so that the shares never exceed the rest.
    const auto sharedWeight = [&]
    {
        double sum = 0.0;
        for (size_t i = 0; i < n; ++i)
            if (! settled[i])
                sum += weights[i];
        return sum;
    };

    // A tile whose share is too small is set to the smallest share, and the shares are worked out
    // again, since less is left for the others. Weights 1, 1 and 8 in 300 with a smallest share of
    // 48: the first would get 30, then the second 28 of the remaining 252, and the last keeps 204.
    // Each pass settles one tile or ends the loop.
    for (bool settledOne = true; settledOne;)
    {
        settledOne = false;
        const auto w = (float) sharedWeight();
        for (size_t i = 0; i < n; ++i)
        {
            if (settled[i])
                continue;
            const auto share = w <= 0.0f ? 0.0f : (float) remaining * weights[i] / w;
            if (share < (float) smallestShare)
            {
                heights[i] = smallestShare;
                settled[i] = true;
                remaining -= smallestShare;
                settledOne = true;
                break;
            }
        }
    }

    const auto w = sharedWeight();
    int lastSharing = -1;
    for (size_t i = 0; i < n; ++i)
    {
        if (settled[i])
            continue;
        // Rounded down, so the sum cannot pass the length; the remainder is handed out below.
        heights[i] = w <= 0.0 ? 0 : (int) std::floor ((double) remaining * weights[i] / w);
        lastSharing = (int) i;
    }

    // The last sharing tile takes the rounding rest: 500 among three equal weights gives 166, 166
    // and 168. When every tile is settled, the last one grows instead, even if its height was
    // fixed: two fixed at 100 in 300 become 100 and 200.
    if (lastSharing >= 0)
        heights[(size_t) lastSharing] += (int) (a - sumOfHeights());
    else
        heights[n - 1] += (int) std::max<int64_t> (0, a - sumOfHeights());

    return heights;
}

// Solves one arrangement greedily: a graph once placed is not moved again to make room for a later
// one, so the order of placing matters.
SolvedGraphLayout solveGraphLayoutForArrangement (const GraphLayout& layout, int arrangement,
                                                  juce::Rectangle<int> bounds, GraphSolveOptions options)
{
    const auto& tmpl = getArrangementTemplate (arrangement);
    SolvedGraphLayout result;
    result.arrangement = arrangement;

    // There is no area to lay out, so every graph but mobile is reported as overflow and no tile
    // is made.
    if (bounds.getWidth() < 1 || bounds.getHeight() < 1)
    {
        for (const auto& graph : layout.graphs)
            if (graph.kind != GraphKind::mobile)
                result.overflow.push_back (graph.kind);
        return result;
    }

    std::vector<const GraphLayout::GraphEntry*> order;
    // Proportional graphs go first and get the first pick of the regions; within each group the
    // stored order holds.
    for (const bool proportional : { true, false })
        for (const auto& graph : layout.graphs)
            if (graph.kind != GraphKind::mobile &&
                (getGraphSizePolicy (graph.kind).sizeClass == SC::proportional) == proportional)
                order.push_back (&graph);

    const auto* heroSpec = findRegionSpec (tmpl, GraphRegion::hero);
    Solver solver (layout, tmpl);

    for (const auto* graph : order)
    {
        const auto sizeClass = getGraphSizePolicy (graph->kind).sizeClass;
        const bool placedByUser = graph->userPlaced || graph->locked;

        std::vector<GraphRegion> candidates;
        // A region chosen by the user is the only candidate, so the graph overflows if it does not
        // fit there. When this template lacks the region, as the stack template lacks hero, the
        // graph is placed like any other.
        if (placedByUser && findRegionSpec (tmpl, graph->region) != nullptr)
        {
            candidates = { graph->region };
        }
        else
        {
            candidates = getCandidateRegions (tmpl, sizeClass, options.allowFallbackRegions);

            const auto countIn = [&] (GraphRegion region)
            {
                return std::count_if (solver.placements.begin(), solver.placements.end(),
                                      [region] (const Placement& p) { return p.region == region; });
            };

            // While the hero region is empty, a graph that it accepts tries it first, even if its
            // class is only a fallback there. With a threshold of 0 the column count never holds
            // this back.
            if (tmpl.heroPromotionThreshold >= 0 && sizeClass != SC::fixedWidthWide &&
                countIn (GraphRegion::hero) == 0 && countIn (GraphRegion::column) >= tmpl.heroPromotionThreshold &&
                heroSpec != nullptr && classPosition (*heroSpec, sizeClass) >= 0)
            {
                // Removed before it is put in front, so that it is not tried twice.
                candidates.erase (std::remove (candidates.begin(), candidates.end(), GraphRegion::hero),
                                  candidates.end());
                candidates.insert (candidates.begin(), GraphRegion::hero);
            }
        }

        const Placement placement { graph->kind, GraphRegion::hero, graph->weight, graph->locked, graph->lockedPx };
        bool accepted = false;

        for (size_t i = 0; i < candidates.size() && ! accepted; ++i)
        {
            auto candidate = placement;
            candidate.region = candidates[i];
            // Added on trial, because fits() measures the whole tree with this graph in it. It
            // must be taken out again on failure, or later graphs would be measured against it.
            solver.placements.push_back (candidate);

            if (solver.fits (bounds))
            {
                accepted = true;
                const auto* regionSpec = findRegionSpec (tmpl, candidates[i]);
                // Counts only graphs that missed their first choice and landed in a region that
                // does not prefer their class. A promotion to hero comes first in the list and so
                // is not counted.
                if (! placedByUser && i > 0 && regionSpec != nullptr &&
                    classPosition (*regionSpec, sizeClass) >= regionSpec->preferredCount)
                    ++result.fallbackCount;
            }
            else
            {
                solver.placements.pop_back();
            }
        }

        if (! accepted)
        {
            result.overflow.push_back (graph->kind);
            // The graph stays listed as overflow but still gets a tile in its best region without
            // a fit test. The layout then squeezes the tiles into the bounds.
            if (options.placeOverflowing && ! candidates.empty())
            {
                auto anyway = placement;
                anyway.region = candidates.front();
                solver.placements.push_back (anyway);
            }
        }
    }

    solver.layOutNode (tmpl.root, bounds, result);
    return result;
}

SolvedGraphLayout solveGraphLayout (const GraphLayout& layout, juce::Rectangle<int> bounds, GraphSolveOptions options)
{
    std::vector<int> arrangements;
    // A pinned layout is solved in its own arrangement only, even if another would place more
    // graphs.
    if (layout.pinned)
        arrangements.push_back ((int) layout.arrangement);
    else
        for (auto arrangement : layout.getCandidateArrangements())
            arrangements.push_back ((int) arrangement);
    if (arrangements.empty())
        arrangements.push_back ((int) GraphArrangement::heroColumnBands);

    // The first pass goes through the arrangements without fallback regions, so a fallback is used
    // only after all of them have failed to place every graph.
    std::vector<GraphSolveOptions> passes { { options.placeOverflowing, false } };
    if (options.allowFallbackRegions)
        passes.push_back (options);

    SolvedGraphLayout best;
    bool haveBest = false;
    for (const auto& pass : passes)
    {
        for (auto arrangement : arrangements)
        {
            auto attempt = solveGraphLayoutForArrangement (layout, arrangement, bounds, pass);
            // The first complete attempt ends the search, so the order of the arrangements is
            // their priority.
            if (attempt.overflow.empty())
                return attempt;

            // Fewer graphs left over wins, then fewer fallbacks. On a full tie the earlier attempt
            // stays.
            if (! haveBest || attempt.overflow.size() < best.overflow.size() ||
                (attempt.overflow.size() == best.overflow.size() && attempt.fallbackCount < best.fallbackCount))
            {
                best = std::move (attempt);
                haveBest = true;
            }
        }
    }
    return best;
}

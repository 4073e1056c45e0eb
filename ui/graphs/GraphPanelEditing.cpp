/*
 * Turns the user's work on tiles and dividers (locks, title drags, divider drags) into edits of
 * the panel's layout. Each edit takes its measures from the last solution, which is what the user
 * sees, writes weights, regions or divider positions into the layout and then calls resized(). A
 * drag runs through begin, move and end; the begin call sets the state that the later ones check,
 * so a move or end without it is ignored. Locks and accepted drops are saved at once, a divider
 * drag only at its end.
 */
#include "ui/widgets/ColumnResizeDividerComponent.h"
#include "ui/graphs/GraphPanel.h"

#include <algorithm>

namespace
{
constexpr float draggedTileAlpha = 0.6f;
// The bar is centred on the tile's edge: for an edge at y 100 it covers 97 to 103.
constexpr int edgeBarHeight = 6;
// Lower limit of the drop strips along the area's edges: a width of 160 would give 20 by the
// eighth, so 24 is used.
constexpr int smallestStrip = 24;
} // namespace

// Keeps the order of the solution's tiles; findDropTarget counts its insert index in this order.
std::vector<GraphKind> GraphPanel::getSolvedKindsInRegion (GraphRegion region) const
{
    std::vector<GraphKind> kinds;
    for (auto& tile : solution.tiles)
        if (tile.region == region)
            kinds.push_back (tile.kind);
    return kinds;
}

// Locks a tile at its height on screen or releases it. A kind without a solved tile cannot be
// locked: the request then takes the second branch and clears the lock.
void GraphPanel::setTileLocked (GraphKind kind, bool shouldBeLocked)
{
    auto* tile = findTile (kind);
    const auto* solved = findSolvedTile (kind);
    auto* entry = findEntry (kind);

    if (shouldBeLocked && solved != nullptr && entry != nullptr)
    {
        // The neighbours keep their heights on screen: their weights become those heights.
        for (auto& other : solution.tiles)
            if (other.region == solved->region && other.kind != kind)
                if (auto* otherEntry = findEntry (other.kind))
                    otherEntry->weight = (float) std::max (1, other.bounds.getHeight());

        // Comes before resized(), while the solution still describes the places on screen.
        layout.storeDividerPositions (solution);
        entry->userPlaced = true;
        entry->locked = true;
        entry->region = solved->region;
        // At least 1, because 0 is the value of an unlocked entry.
        entry->lockedPx = std::max (1, solved->bounds.getHeight());
        entry->weight = (float) entry->lockedPx;
    }
    else if (entry != nullptr)
    {
        // The weight stays at the height stored by the lock, so it keeps the same pixel scale as
        // the neighbours' weights.
        entry->locked = false;
        entry->lockedPx = 0;
    }

    // The tile shows what the entry holds, not what was asked for, so a refused lock appears as
    // unlocked.
    if (tile != nullptr)
        tile->setLockedState (entry != nullptr && entry->locked);

    resized();
    repaint();
    saveLayout();
}

void GraphPanel::beginTileDrag (GraphKind kind)
{
    tileDragging = true;
    draggedKind = kind;
    currentDropTarget = {};
    if (auto* tile = findTile (kind))
        tile->setAlpha (draggedTileAlpha);
    updateBackdrops();
}

void GraphPanel::updateDropIndicator (GraphKind kind, juce::Point<int> position)
{
    if (! tileDragging || kind != draggedKind)
        return;

    currentDropTarget = findDropTarget (kind, position);
    // Empty bounds mean there is nowhere to point at; bounds with an invalid target still show the
    // indicator, as a refusal.
    if (currentDropTarget.bounds.isEmpty())
    {
        dropIndicator.setVisible (false);
        return;
    }

    dropIndicator.setBounds (currentDropTarget.bounds);
    dropIndicator.valid = currentDropTarget.valid;
    dropIndicator.setVisible (true);
    dropIndicator.repaint();
    dropIndicator.toFront (false);
}

void GraphPanel::finishTileDrag (GraphKind kind, juce::Point<int> position)
{
    if (! tileDragging || kind != draggedKind)
        return;

    // The drag state ends before the target is judged, so a refused drop also restores the tile
    // and hides the indicator.
    tileDragging = false;
    dropIndicator.setVisible (false);
    if (auto* tile = findTile (kind))
        tile->setAlpha (1.0f);
    updateBackdrops();

    // Worked out anew from the release position, which may differ from that of the last move.
    const auto target = findDropTarget (kind, position);
    if (! target.valid)
        return;

    layout.storeDividerPositions (solution);
    layout.moveGraph (kind, target.region, target.displayOrder, target.insertIndex);
    resized();
    repaint();
    saveLayout();
}

// Looks first for another tile under the pointer, then for a strip along the area's edges. The
// strips therefore count only where no other tile lies, for example over the dragged tile itself.
GraphPanel::DropTarget GraphPanel::findDropTarget (GraphKind kind, juce::Point<int> p) const
{
    DropTarget target;
    const auto area = getTileArea();
    const auto x0 = area.getX(), top = area.getY(), w = area.getWidth(), h = area.getHeight();
    if (w <= 0 || h <= 0 || ! area.contains (p))
        return target;

    for (auto& tile : solution.tiles)
    {
        if (tile.kind == kind || ! tile.bounds.contains (p))
            continue;

        target.region = tile.region;
        target.displayOrder = getSolvedKindsInRegion (tile.region);
        // The base of a reverse iterator lies one past the element found, hence the minus 1: for
        // the middle one of three kinds the distance is 2 and the index 1.
        const auto found = std::find (target.displayOrder.rbegin(), target.displayOrder.rend(), tile.kind);
        const auto a = found == target.displayOrder.rend()
                           ? 0
                           : (int) std::distance (target.displayOrder.begin(), found.base()) - 1;
        // A tile at y 100 with height 80 splits at 140: lower points insert after it, others
        // before. The index also counts the dragged kind if it is already in this region.
        const auto below = p.y > tile.bounds.getY() + tile.bounds.getHeight() / 2;
        target.insertIndex = below ? a + 1 : a;
        const auto edge = below ? tile.bounds.getBottom() : tile.bounds.getY();
        target.bounds = { tile.bounds.getX(), edge - edgeBarHeight / 2, tile.bounds.getWidth(), edgeBarHeight };
        target.valid = canDropAt (kind, target);
        return target;
    }

    const auto& arrangement = getArrangementTemplate (solution.arrangement);
    if (arrangement.regions.size() < 2)
        return target;

    const auto s = std::max (smallestStrip, w / 8);
    const auto t = std::max (smallestStrip, h / 8);
    GraphRegion region;
    juce::Rectangle<int> bounds;
    // The order of the tests settles the corners: right wins over bottom, and bottom over left.
    if (p.x >= x0 + w - s)
    {
        region = GraphRegion::column;
        bounds = { x0 + w - std::min (s, w), top, std::min (s, w), h };
    }
    else if (p.y >= top + h - t)
    {
        region = GraphRegion::bands;
        bounds = { x0, top + h - std::min (t, h), w, std::min (t, h) };
    }
    else if (p.x < x0 + s)
    {
        region = GraphRegion::hero;
        bounds = { x0, top, std::min (s, w), h };
    }
    else
    {
        return target;
    }

    // Set before the region check, so a strip whose region the arrangement lacks is shown as a
    // refused drop.
    target.bounds = bounds;
    const auto arrangementHasRegion =
        std::any_of (arrangement.regions.begin(), arrangement.regions.end(),
                     [region] (const GraphRegionSpec& candidate) { return candidate.region == region; });
    if (! arrangementHasRegion)
        return target;

    target.region = region;
    target.displayOrder = getSolvedKindsInRegion (region);
    target.insertIndex = (int) target.displayOrder.size();
    target.valid = canDropAt (kind, target);
    return target;
}

// Tests a drop by making the move on a copy of the layout and solving that for the present
// arrangement; the drop is refused if the dragged kind ends up in the overflow.
bool GraphPanel::canDropAt (GraphKind kind, const DropTarget& target) const
{
    const auto& arrangement = getArrangementTemplate (solution.arrangement);
    const auto regionRule = std::find_if (arrangement.regions.begin(), arrangement.regions.end(),
                                          [&target] (const GraphRegionSpec& s) { return s.region == target.region; });
    if (regionRule == arrangement.regions.end())
        return false;

    const auto sizeClass = getGraphSizePolicy (kind).sizeClass;
    if (std::find (regionRule->acceptedClasses.begin(), regionRule->acceptedClasses.end(), sizeClass) ==
        regionRule->acceptedClasses.end())
        return false;

    auto trial = layout;
    trial.moveGraph (kind, target.region, target.displayOrder, target.insertIndex);
    const auto result = solveGraphLayoutForArrangement (trial, solution.arrangement, getTileArea(), { false, true });
    return std::find (result.overflow.begin(), result.overflow.end(), kind) == result.overflow.end();
}

ColumnResizeDividerComponent& GraphPanel::getOrCreateDivider (int index)
{
    while ((int) dividers.size() <= index)
    {
        // Dividers are only ever appended here, so this index stays the component's place and
        // matches the solution's divider of the same index.
        const auto own = (int) dividers.size();
        auto divider = std::make_unique<ColumnResizeDividerComponent>();
        divider->horizontal = false;
        divider->updateMouseCursor();
        const juce::Component::SafePointer<GraphPanel> safe (this);
        const auto live = [safe] { return safe != nullptr && safe->getParentComponent() != nullptr; };
        divider->onDragStart = [safe, live, own]
        {
            if (live())
                safe->beginDividerDrag (own);
        };
        divider->onDrag = [safe, live] (int offset)
        {
            if (live())
                safe->dragDivider (offset);
        };
        divider->onDragEnd = [safe, live]
        {
            if (live())
                safe->endDividerDrag();
        };
        addAndMakeVisible (*divider);
        dividers.push_back (std::move (divider));
    }
    return *dividers[(size_t) index];
}

void GraphPanel::layoutDividers()
{
    const auto count = (int) solution.dividers.size();
    for (int i = 0; i < count; ++i)
    {
        const auto& solved = solution.dividers[(size_t) i];
        auto& divider = getOrCreateDivider (i);
        divider.horizontal = ! solved.dragsHorizontally;
        divider.updateMouseCursor();
        divider.repaint();
        divider.setBounds (solved.bounds);
        // A divider with no room between its limits lets clicks through and cannot be dragged.
        divider.setInterceptsMouseClicks (solved.minPx < solved.maxPx, false);
        divider.setVisible (true);
        divider.toFront (false);
    }

    // Surplus components are hidden and kept for a later solution with more dividers.
    for (auto i = (size_t) count; i < dividers.size(); ++i)
    {
        dividers[i]->setVisible (false);
        dividers[i]->setBounds ({});
    }
}

void GraphPanel::beginDividerDrag (int index)
{
    dividerDrag = {};
    if (index < 0 || index >= (int) solution.dividers.size())
        return;

    // A copy, so the limits and start position stay fixed while the drag changes the solution.
    dividerDrag.divider = solution.dividers[(size_t) index];
    dividerDrag.active = true;
    if (dividerDrag.divider.type != 1)
        return;

    // All weights of the region become heights first; changing just two of them on another scale
    // would shift the other tiles too.
    for (auto& tile : solution.tiles)
    {
        if ((int) tile.region != dividerDrag.divider.region)
            continue;
        if (auto* entry = findEntry (tile.kind))
            entry->weight = (float) std::max (1, tile.bounds.getHeight());
        if (tile.kind == dividerDrag.divider.kindBefore)
            dividerDrag.sizeBefore = tile.bounds.getHeight();
        if (tile.kind == dividerDrag.divider.kindAfter)
            dividerDrag.sizeAfter = tile.bounds.getHeight();
    }
}

void GraphPanel::dragDivider (int offset)
{
    if (! dividerDrag.active)
        return;

    const auto& d = dividerDrag.divider;
    const auto clamp = [&d] (int n) { return n < d.minPx ? d.minPx : std::min (d.maxPx, n); };

    if (d.type == 1)
    {
        // The offset counts from the start of the drag. With heights 200 and 100, an offset of 30
        // gives 230 and 70 if the limits allow it; the sum stays 300.
        const auto n = clamp (dividerDrag.sizeBefore + offset);
        if (auto* before = findEntry (d.kindBefore))
            before->weight = (float) std::max (1, n);
        if (auto* after = findEntry (d.kindAfter))
            after->weight = (float) std::max (1, dividerDrag.sizeBefore + dividerDrag.sizeAfter - n);
    }
    else
    {
        // When the part after the divider holds the size, moving forward shrinks it: 300 with an
        // offset of 40 becomes 260.
        const auto n = d.secondSized ? clamp (d.currentPx - offset) : clamp (d.currentPx + offset);
        layout.setDividerPx (d.arrangement, d.dividerId, n);
    }

    resized();
    repaint();
}

void GraphPanel::endDividerDrag()
{
    if (! dividerDrag.active)
        return;
    dividerDrag = {};
    saveLayout();
}

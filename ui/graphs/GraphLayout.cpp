/*
 * Holds the editing operations of a stored graph layout and the tables that name its enum values.
 * A region's order has no field of its own: it follows from the order of the graphs vector, which
 * is why moving a graph erases its entry and inserts it again elsewhere. Divider sizes are kept
 * per arrangement and divider, and are written back from a solved layout by
 * storeDividerPositions().
 */
#include "ui/graphs/GraphLayout.h"

#include "core/GraphLayoutSettings.h"
#include "ui/graphs/GraphLayoutSolver.h"

#include <algorithm>
#include <cmath>

namespace
{
// The size is deduced from the array, so the range check follows a table when names are added.
template <size_t size>
const char* nameAt (const char* const (&names)[size], int value)
{
    return value >= 0 && value < (int) size ? names[value] : "";
}

const char* const arrangementNames[] = { "hero-column-bands", "hero-over-bands-full-column", "stack" };
const char* const regionNames[] = { "hero", "column", "bands", "stack" };
const char* const dividerIdNames[] = { "columnWidth", "bandHeight" };
const char* const modeNames[] = { "full", "split" };
} // namespace

const char* getGraphArrangementName (int arrangement) { return nameAt (arrangementNames, arrangement); }
const char* getGraphRegionName (GraphRegion region) { return nameAt (regionNames, (int) region); }
const char* getGraphDividerIdName (int dividerId) { return nameAt (dividerIdNames, dividerId); }
const char* getPanelModeName (GraphLayout::PanelMode mode) { return nameAt (modeNames, (int) mode); }

float getUsableGraphWeight (float weight)
{
    // NaN, infinity, 0, negative numbers and anything above the limit all count as 1, so the
    // sharing arithmetic never divides by or sums such a value.
    return std::isfinite (weight) && weight > 0.0f && weight <= maxGraphLayoutWeight ? weight : 1.0f;
}

const char* getGraphLayoutKey (GraphLayout::PanelMode mode)
{
    return mode == GraphLayout::PanelMode::split ? GraphLayoutSettings::splitLayoutKey
                                                 : GraphLayoutSettings::fullLayoutKey;
}

const std::vector<GraphArrangement>& GraphLayout::getCandidateArrangements() const
{
    // Static, because the caller gets a reference.
    static const std::vector<GraphArrangement> splitArrangements { GraphArrangement::stack };
    static const std::vector<GraphArrangement> fullArrangements { GraphArrangement::heroColumnBands,
                                                                  GraphArrangement::heroOverBandsFullColumn };
    return mode == PanelMode::split ? splitArrangements : fullArrangements;
}

void GraphLayout::removeGraph (GraphKind kind)
{
    graphs.erase (
        std::remove_if (graphs.begin(), graphs.end(), [kind] (const GraphEntry& g) { return g.kind == kind; }),
        graphs.end());
}

void GraphLayout::setDividerPx (int arrangementValue, int dividerId, int px)
{
    for (auto& divider : dividers)
    {
        if (divider.arrangement == arrangementValue && (int) divider.dividerId == dividerId)
        {
            divider.px = px;
            return;
        }
    }
    dividers.push_back ({ arrangementValue, (GraphDividerId) dividerId, px });
}

void GraphLayout::moveGraph (GraphKind kind, GraphRegion region, const std::vector<GraphKind>& displayOrder, int index)
{
    const auto found =
        std::find_if (graphs.begin(), graphs.end(), [kind] (const GraphEntry& g) { return g.kind == kind; });
    if (found == graphs.end())
        return;

    // Copied before the erase, which invalidates found.
    auto moved = *found;
    graphs.erase (found);
    moved.userPlaced = true;
    moved.region = region;

    // The index counts positions among the other graphs. With A, B, C on screen, moving A to index
    // 1 leaves B, C and puts A before C.
    std::vector<GraphKind> reduced;
    for (auto k : displayOrder)
        if (k != kind)
            reduced.push_back (k);

    const auto entryOf = [this] (GraphKind k)
    { return std::find_if (graphs.begin(), graphs.end(), [k] (const GraphEntry& g) { return g.kind == k; }); };

    // Stays at the end when the region shows no other graph, or when the neighbour has no entry.
    auto insertAt = graphs.end();
    if (! reduced.empty())
    {
        if (index < (int) reduced.size())
        {
            insertAt = entryOf (reduced[(size_t) std::max (index, 0)]);
        }
        else
        {
            insertAt = entryOf (reduced.back());
            if (insertAt != graphs.end())
                ++insertAt;
        }
    }

    graphs.insert (insertAt, moved);
}

void GraphLayout::storeDividerPositions (const SolvedGraphLayout& solved)
{
    // A divider whose limits meet was forced there by a lock or by lack of room. Storing its size
    // would overwrite the one the user chose.
    for (const auto& divider : solved.dividers)
        if (divider.type == 0 && divider.minPx < divider.maxPx)
            setDividerPx (divider.arrangement, divider.dividerId, divider.currentPx);
}

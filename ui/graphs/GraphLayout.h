#pragma once

#include "ui/graphs/GraphKind.h"

#include <cstdint>
#include <vector>

enum class GraphArrangement : int32_t
{
    heroColumnBands = 0,
    heroOverBandsFullColumn = 1,
    stack = 2
};

enum class GraphRegion : int32_t
{
    hero = 0,
    column = 1,
    bands = 2,
    stack = 3
};

enum class GraphDividerId : int32_t
{
    columnWidth = 0,
    bandHeight = 1
};

inline constexpr int numGraphArrangements = 3;
inline constexpr int numGraphRegions = 4;
inline constexpr int numGraphDividerIds = 2;

/** Limits of the numbers a stored layout may bring: pixel sizes are read as 0...maxGraphLayoutPx. */
inline constexpr int maxGraphLayoutPx = 100000;
inline constexpr float maxGraphLayoutWeight = 1.0e6f;

/** The weight the layout arithmetic uses: the given one when finite and in (0, 1e6], else 1. */
float getUsableGraphWeight (float weight);

/** The words of the text form; an empty text for a value outside the table. */
const char* getGraphArrangementName (int arrangement);
const char* getGraphRegionName (GraphRegion);
const char* getGraphDividerIdName (int dividerId);

struct SolvedGraphLayout;

/**
    What one graph panel shows: which graphs, in which order and region, which are locked at a
    pixel size, how the free height is shared, which arrangement was chosen and where the user
    dragged the dividers. A plain value; the graph panel edits it and the solver reads it.
*/
struct GraphLayout
{
    enum class PanelMode : int32_t
    {
        full = 0,
        split = 1
    };

    struct GraphEntry
    {
        GraphKind kind = GraphKind::vectorscope;
        GraphRegion region = GraphRegion::hero;
        bool userPlaced = false;
        bool locked = false;
        float weight = 1.0f;
        int32_t lockedPx = 0;

        bool operator== (const GraphEntry&) const = default;
    };

    struct DividerEntry
    {
        int32_t arrangement = 0;
        GraphDividerId dividerId = GraphDividerId::columnWidth;
        int32_t px = 0;

        bool operator== (const DividerEntry&) const = default;
    };

    PanelMode mode = PanelMode::full;
    bool pinned = false;
    GraphArrangement arrangement = GraphArrangement::heroColumnBands;
    std::vector<GraphEntry> graphs;
    std::vector<DividerEntry> dividers;

    bool operator== (const GraphLayout&) const = default;

    /** The arrangements the solver tries when the layout is not pinned: [stack] for the split
        mode, [hero-column-bands, hero-over-bands-full-column] for any other mode value. */
    const std::vector<GraphArrangement>& getCandidateArrangements() const;

    /** Erases every entry of the kind, keeping the order of the others. */
    void removeGraph (GraphKind);

    /** Sets the size of the first divider entry of the pair, or appends one. */
    void setDividerPx (int arrangement, int dividerId, int px);

    /** Moves the graph to the region, before the graph at the index of the region's order on
        screen (after its last graph for an index at or beyond its size); marks it user-placed. */
    void moveGraph (GraphKind, GraphRegion, const std::vector<GraphKind>& displayOrder, int index);

    /** Keeps the sizes of the solved split dividers that can move. */
    void storeDividerPositions (const SolvedGraphLayout&);
};

/** The state and settings key of a mode: "graph_layout_split" for split, else "graph_layout_full". */
const char* getGraphLayoutKey (GraphLayout::PanelMode);
const char* getPanelModeName (GraphLayout::PanelMode);

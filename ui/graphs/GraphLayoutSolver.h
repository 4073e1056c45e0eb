#pragma once

#include "ui/graphs/GraphLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

enum class GraphSizeClass : int32_t
{
    flexible = 0,
    fixedAspect = 1,
    proportional = 2,
    fixedWidth = 3,
    fixedWidthWide = 4
};

/** How a graph's view wants to be sized; a tile adds 12 px in width and 40 px in height. */
struct GraphSizePolicy
{
    GraphSizeClass sizeClass = GraphSizeClass::flexible;
    int chromeWidth = 0, chromeHeight = 0;
    int minPlotWidth = 0, minPlotHeight = 0;
    int preferredPlotWidth = 0, preferredPlotHeight = 0;
    float aspectRatio = 0.0f;
    int naturalPlotHeight = 0;
    float heightPerWidth = 0.0f;
};

struct GraphRegionSpec
{
    GraphRegion region = GraphRegion::hero;
    std::vector<GraphSizeClass> acceptedClasses; // in order of preference
    int preferredCount = 0;                      // the later classes are fallbacks
};

struct GraphLayoutNode
{
    int type = 0; // 0 leaf, 1 side by side, 2 stacked
    GraphRegion region = GraphRegion::hero;
    GraphDividerId dividerId = GraphDividerId::columnWidth;
    bool secondSized = false;
    int first = -1, second = -1;
};

struct GraphArrangementTemplate
{
    GraphArrangement arrangement = GraphArrangement::heroColumnBands;
    const char* name = "";
    std::vector<GraphRegionSpec> regions;
    std::vector<GraphLayoutNode> nodes;
    int root = 0;
    int heroPromotionThreshold = -1;
};

struct GraphSolveOptions
{
    bool placeOverflowing = true;
    bool allowFallbackRegions = true;
};

struct SolvedGraphTile
{
    GraphKind kind = GraphKind::mobile;
    GraphRegion region = GraphRegion::hero;
    juce::Rectangle<int> bounds;
    bool tooSmall = false;
};

struct SolvedGraphDivider
{
    int type = 0; // 0 split divider, 1 tile divider
    bool dragsHorizontally = false;
    juce::Rectangle<int> bounds;
    int arrangement = 0;
    int dividerId = 0;
    bool secondSized = false;
    int region = 0;
    GraphKind kindBefore = GraphKind::mobile, kindAfter = GraphKind::mobile;
    int currentPx = 0, minPx = 0, maxPx = 0;
};

struct SolvedGraphLayout
{
    int arrangement = 0;
    std::vector<SolvedGraphTile> tiles;
    std::vector<SolvedGraphDivider> dividers;
    std::vector<GraphKind> overflow;
    int fallbackCount = 0;
};

const GraphSizePolicy& getGraphSizePolicy (GraphKind);

/** Width and height of the smallest tile of the kind. */
std::pair<int, int> getGraphMinimumTileSize (GraphKind);

/** 1 and 2 give their templates, every other value "hero-column-bands". */
const GraphArrangementTemplate& getArrangementTemplate (int arrangement);

std::vector<GraphRegion> getCandidateRegions (const GraphArrangementTemplate&, GraphSizeClass,
                                              bool allowFallbackRegions);

/** Shares the extent among tiles by weight, each at least the smallest share, locked tiles at
    their fixed size when it fits; the shares add up to the extent for any extent >= 0. Weights
    count as getUsableGraphWeight gives them; sums are 64-bit. */
std::vector<int> distributeExtent (int extent, int smallestShare, const std::vector<float>& weights,
                                   const std::vector<int>& fixedHeights);

SolvedGraphLayout solveGraphLayoutForArrangement (const GraphLayout&, int arrangement, juce::Rectangle<int> bounds,
                                                  GraphSolveOptions);

/** Tries the pinned arrangement or the mode's candidates, strict regions first; the first
    result without overflow, else the attempt with the fewest overflowing graphs. */
SolvedGraphLayout solveGraphLayout (const GraphLayout&, juce::Rectangle<int> bounds, GraphSolveOptions);

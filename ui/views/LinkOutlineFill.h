#pragma once

#include "ui/views/TraceEdgeTable.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

/**
    Fills a path made of closed four-point outlines (non-zero winding) inside a clip table, handing a filler the
    same calls as juce::EdgeTable (clip bounds, path, transform) cut by the clip would: the framework's points per
    row, levels and clipping. The rows are made one at a time from the edges that cross them, so the points need
    no sort over the whole path. Message thread only.
*/
class LinkOutlineFill
{
public:
    /** The four corners of an outline as the path holds them, before the transform. */
    struct Outline
    {
        float x[4], y[4];
    };

    /** Takes the outlines (in the order the path holds them) and the clip; false when nothing is filled, as when
        the path's transformed bounds miss the clip's. The clip must outlive the iteration. */
    bool setOutlines (const Outline* outlines, size_t count, const juce::AffineTransform& transform,
                      const TraceEdgeTable& clip);

    /** As iterating the clipped table of the outlines. */
    template <class Callback>
    void iterate (Callback& callback)
    {
        for (int row = firstRow; row < endRow; ++row)
        {
            const auto count = buildRow (row);
            if (count > 1)
                TraceEdgeTable::iterateRow (bounds.getY() + row, clipped.data(), count, callback);
        }
    }

    /** As iterating into the framework's solid colour filler of a colour that is not opaque: each row's pixels
        and lines blended four at a time. */
    void blend (const juce::Image::BitmapData& pixels, juce::PixelARGB colour);

private:
    using Item = TraceEdgeTable::Item;
    struct RowScales;

    /** An edge as the framework's walk steps along it: rows of sub-rows ys to ye (from the table's top). */
    struct Edge
    {
        double startX, multiplier;
        int ys, ye, startY, stepSize, direction;
        int room; // most points in a row
    };

    /** Row's points merged, levelled and clipped into `clipped`; their count. */
    int buildRow (int row);
    void addEdge (float x1, float y1, float x2, float y2);
    /** Edge's points in the row (sub-rows y0 to end) at dest; their count. */
    int edgeRun (const Edge& e, int y0, int end, Item* dest) const noexcept;

    const TraceEdgeTable* clip = nullptr;
    juce::Rectangle<int> bounds;
    int firstRow = 0, endRow = 0;
    std::vector<Edge> edges;
    std::vector<int> order;  // edges by first row
    std::vector<int> active; // edges crossing the current row
    size_t nextEdge = 0, activeRoom = 0;
    std::vector<Item> points, spare, sorted, clipped;
    std::vector<int> columnHeads; // each pixel column's count of points, then where they go
    std::vector<juce::uint64> columnMask;
    std::vector<int> rowCounts;
    std::vector<juce::uint16> scales; // a row's blend scales by column, 0 where none
};

#if defined(__SSE2__) || defined(_M_X64)
/** PixelARGB::blend (colour, scale) on four pixels at once, for a colour that is not opaque; a scale of 0 leaves a
    pixel as it is. */
struct FourPixelScaledBlend
{
    explicit FourPixelScaledBlend (juce::PixelARGB colour)
        : even (_mm_set1_epi32 ((int) colour.getEvenBytes())), odd (_mm_set1_epi32 ((int) colour.getOddBytes()))
    {
    }

    void blend (juce::PixelARGB* dest, const juce::uint16* fourScales) const noexcept
    {
        const auto packed = _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (fourScales));
        const auto e = _mm_unpacklo_epi16 (packed, packed);
        const auto srcEven = _mm_srli_epi16 (_mm_mullo_epi16 (even, e), 8);
        const auto srcOdd = _mm_srli_epi16 (_mm_mullo_epi16 (odd, e), 8);
        const auto alpha = _mm_srli_epi32 (srcOdd, 16);
        const auto inverse = _mm_sub_epi16 (full, _mm_or_si128 (alpha, _mm_slli_epi32 (alpha, 16)));
        const auto d = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (dest));
        auto rb = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_and_si128 (d, low), inverse), 8);
        auto ag = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_srli_epi16 (d, 8), inverse), 8);
        rb = _mm_min_epi16 (_mm_add_epi16 (rb, srcEven), top);
        ag = _mm_min_epi16 (_mm_add_epi16 (ag, srcOdd), top);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest), _mm_or_si128 (rb, _mm_slli_epi16 (ag, 8)));
    }

    const __m128i even, odd;
    const __m128i low = _mm_set1_epi32 (0x00ff00ff), full = _mm_set1_epi16 (0x100), top = _mm_set1_epi16 (0xff);
};
#endif

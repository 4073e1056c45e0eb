/*
 * Turns closed four-corner outlines into rows of x and level items cut by a clip table, and blends
 * them into an image or hands them to a filler. setOutlines comes first: it transforms the
 * corners, keeps the edges that cover some height inside the clip's bounds and orders them by
 * first row. iterate or blend then asks buildRow for each row from the top down. buildRow moves
 * through that order and the list of active edges without going back, so one setOutlines call
 * serves one pass. The work vectors keep their storage between fills, and the column counts, mask
 * and scales must be zero again after each row.
 */
#include "ui/views/LinkOutlineFill.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

bool LinkOutlineFill::setOutlines (const Outline* outlines, size_t count, const juce::AffineTransform& transform,
                                   const TraceEdgeTable& clipTable)
{
    clip = &clipTable;
    bounds = clipTable.getMaximumBounds();
    // An empty row range, so that after a return of false iterate and blend do nothing; it is
    // filled in only once there are edges.
    firstRow = endRow = 0;
    edges.clear();
    if (count == 0 || clipTable.isEmpty())
        return false;

    // As the renderer: nothing when the path's bounds, transformed, miss the clip's.
    auto xMin = outlines[0].x[0], xMax = xMin, yMin = outlines[0].y[0], yMax = yMin;
    for (size_t i = 0; i < count; ++i)
        for (int k = 0; k < 4; ++k)
        {
            xMin = juce::jmin (xMin, outlines[i].x[k]);
            xMax = juce::jmax (xMax, outlines[i].x[k]);
            yMin = juce::jmin (yMin, outlines[i].y[k]);
            yMax = juce::jmax (yMax, outlines[i].y[k]);
        }
    const juce::Rectangle<float> pathBounds (xMin, yMin, xMax - xMin, yMax - yMin);
    if (! pathBounds.transformedBy (transform).getSmallestIntegerContainer().intersects (bounds))
        return false;

    // The flattened path's lines: each outline's three sides and the one closing it, corners transformed.
    const auto identity = transform.isIdentity();
    for (size_t i = 0; i < count; ++i)
    {
        float x[4], y[4];
        for (int k = 0; k < 4; ++k)
        {
            x[k] = outlines[i].x[k];
            y[k] = outlines[i].y[k];
            if (! identity)
                transform.transformPoint (x[k], y[k]);
        }
        for (int k = 0; k < 3; ++k)
            addEdge (x[k], y[k], x[k + 1], y[k + 1]);
        // The closing side is skipped when the last corner already lies on the first.
        if (x[3] != x[0] || y[3] != y[0])
            addEdge (x[3], y[3], x[0], y[0]);
    }
    if (edges.empty())
        return false;

    // Edges by their first row, counted into place.
    const auto rows = bounds.getHeight();
    // Each count goes one slot after its row, so that after the running sum slot r holds the first
    // place of row r in the order. With two edges starting in row 0 and one in row 2, the slots 0,
    // 2, 0, 1 become 0, 2, 2, 3.
    rowCounts.assign ((size_t) rows + 1, 0);
    firstRow = rows;
    for (const auto& e : edges)
    {
        ++rowCounts[(size_t) (e.ys >> 8) + 1];
        firstRow = juce::jmin (firstRow, e.ys >> 8);
        // ye is exclusive: an edge ending at sub-row 512 has its last sub-row in row 1, so endRow
        // becomes 2.
        endRow = juce::jmax (endRow, ((e.ye - 1) >> 8) + 1);
    }
    for (size_t r = 1; r < rowCounts.size(); ++r)
        rowCounts[r] += rowCounts[r - 1];
    order.resize (edges.size());
    // Placing moves the row's slot on by one each time, so edges that start in the same row keep
    // the order in which they were added.
    for (size_t i = 0; i < edges.size(); ++i)
        order[(size_t) rowCounts[(size_t) (edges[i].ys >> 8)]++] = (int) i;
    active.clear();
    nextEdge = 0;
    activeRoom = 0;
    const auto columns = (size_t) bounds.getWidth();
    // Grown but never shrunk. Zeroes are written only here, since buildRow clears each column and
    // mask word it has used.
    if (columnHeads.size() < columns)
    {
        columnHeads.assign (columns, 0);
        columnMask.assign (columns / 64 + 1, 0);
    }
    return true;
}

// Adds one line as an edge in sub-rows, 256 to a pixel row, counted from the top of the clip's
// bounds. Lines whose ends round to the same sub-row, or that lie wholly above or below the
// bounds, add nothing.
void LinkOutlineFill::addEdge (float x1, float y1, float x2, float y2)
{
    // As the framework's edge table walks a line of the flattened path.
    const auto topLimit = 256 * bounds.getY();
    const auto heightLimit = 256 * bounds.getHeight();
    auto iy1 = juce::roundToInt (y1 * 256.0f);
    auto iy2 = juce::roundToInt (y2 * 256.0f);
    if (iy1 == iy2)
        return;
    iy1 -= topLimit;
    iy2 -= topLimit;
    // Taken before the swap and the cut to the bounds, because it belongs to startX: edgeRun
    // measures x from the first corner as given, even when the visible part starts further down.
    const auto startY = iy1;
    int direction = -1;
    if (iy1 > iy2)
    {
        std::swap (iy1, iy2);
        direction = 1;
    }
    if (iy1 < 0)
        iy1 = 0;
    if (iy2 > heightLimit)
        iy2 = heightLimit;
    if (iy1 >= iy2)
        return;
    const double startX = 256.0f * x1;
    const double multiplier = (x2 - x1) / (y2 - y1);
    // Flat lines take more points per row. With x moving 3 pixels per row the step is 256 / 4 = 64
    // sub-rows and the room is 4 points; below 1 pixel per row it is one step of 256 and one
    // point.
    const auto stepSize = juce::jlimit (1, 256, 256 / (1 + (int) std::abs (multiplier)));
    edges.push_back ({ startX, multiplier, iy1, iy2, startY, stepSize, direction, (256 + stepSize - 1) / stepSize });
}

// Each step gives one point, with x taken at the middle of the step and the signed number of
// sub-rows it covers as its level. An edge that crosses the whole row therefore adds up to 256 or
// -256, whatever its step.
int LinkOutlineFill::edgeRun (const Edge& e, int y0, int end, Item* dest) const noexcept
{
    const auto leftLimit = 256 * bounds.getX();
    const auto rightLimit = 256 * bounds.getRight();
    auto* out = dest;
    for (auto y = y0; y < end; y += e.stepSize)
    {
        const auto step = juce::jmin (e.stepSize, end - y);
        auto x = juce::roundToInt (e.startX + e.multiplier * ((y + (step >> 1)) - e.startY));
        // Points outside the bounds are moved to the border rather than dropped, so that their
        // winding still counts for the pixels to their right. The right limit is one less, which
        // keeps the column index in buildRow below the width.
        if (x < leftLimit)
            x = leftLimit;
        else if (x >= rightLimit)
            x = rightLimit - 1;
        *out++ = { x, e.direction * step };
    }
    return (int) (out - dest);
}

// Must be called for rising rows, since edges are taken up once and dropped once they end. Returns
// 0 when the clip or the outlines leave the row empty.
int LinkOutlineFill::buildRow (int row)
{
    const auto rowTop = row * 256, rowEnd = rowTop + 256;
    while (nextEdge < order.size() && (edges[(size_t) order[nextEdge]].ys >> 8) <= row)
    {
        const auto index = order[nextEdge++];
        active.push_back (index);
        activeRoom += (size_t) edges[(size_t) index].room;
    }
    active.erase (std::remove_if (active.begin(), active.end(),
                                  [&] (int e)
                                  {
                                      const auto ended = edges[(size_t) e].ye <= rowTop;
                                      if (ended)
                                          activeRoom -= (size_t) edges[(size_t) e].room;
                                      return ended;
                                  }),
                  active.end());

    // Tested only after the active list is brought up to date, so that a row the clip leaves empty
    // does not lose edges for the rows below.
    const auto otherCount = clip->counts[(size_t) row];
    if (otherCount == 0 || active.empty())
        return 0;

    // The points of every edge crossing this row.
    if (points.size() < activeRoom)
    {
        points.resize (activeRoom);
        sorted.resize (activeRoom);
        spare.resize (activeRoom);
    }
    int count = 0;
    for (const auto index : active)
    {
        const auto& e = edges[(size_t) index];
        count += edgeRun (e, juce::jmax (e.ys, rowTop), juce::jmin (e.ye, rowEnd), points.data() + count);
    }
    if (count == 0)
        return 0;

    // In order of x: the points counted into their pixel columns, the columns with points taken in order from a
    // mask and the points placed column by column; many points are first placed in order of their place within
    // the pixel (so that each column comes out in order), few are sorted within their columns afterwards.
    const auto leftLimit = 256 * bounds.getX();
    auto* const columnStarts = columnHeads.data();
    auto* const mask = columnMask.data();
    const Item* pts = points.data();
    size_t firstWord = columnMask.size(), lastWord = 0;
    for (int i = 0; i < count; ++i)
    {
        const auto c = (size_t) ((pts[i].x - leftLimit) >> 8);
        ++columnStarts[c];
        const auto word = c >> 6;
        mask[word] |= juce::uint64 (1) << (c & 63);
        firstWord = juce::jmin (firstWord, word);
        lastWord = juce::jmax (lastWord, word);
    }
    // Both passes keep the order of equal keys: going first by the low 8 bits of x and then by
    // column leaves the points fully sorted.
    const auto byPlace = count >= 160;
    if (byPlace)
    {
        std::array<int, 256> places {};
        for (int i = 0; i < count; ++i)
            ++places[(size_t) (pts[i].x & 255)];
        int sum = 0;
        for (auto& p : places)
        {
            const auto num = p;
            p = sum;
            sum += num;
        }
        auto* const placed = spare.data();
        for (int i = 0; i < count; ++i)
            placed[places[(size_t) (pts[i].x & 255)]++] = pts[i];
        pts = placed;
    }
    int total = 0;
    for (auto word = firstWord; word <= lastWord; ++word)
        for (auto bits = mask[word]; bits != 0; bits &= bits - 1)
        {
            // The lowest set bit is the next column with points. Its count becomes its first place
            // in the output: columns with 3 and 1 points start at 0 and 3, and once the points are
            // placed the same slots hold 3 and 4, the columns' ends.
            auto& start = columnStarts[word * 64 + (size_t) __builtin_ctzll (bits)];
            const auto num = start;
            start = total;
            total += num;
        }
    auto* const out = sorted.data();
    for (int i = 0; i < count; ++i)
        out[columnStarts[(pts[i].x - leftLimit) >> 8]++] = pts[i];
    // Each column's points, now from the end of the one before to its own end.
    int columnStart = 0;
    for (auto word = firstWord; word <= lastWord; ++word)
    {
        for (auto bits = mask[word]; bits != 0; bits &= bits - 1)
        {
            auto& columnEnd = columnStarts[word * 64 + (size_t) __builtin_ctzll (bits)];
            if (! byPlace)
            {
                auto* const begin = out + columnStart;
                auto* const end = out + columnEnd;
                // Insertion sort, which moves only larger x values, so points at the same x stay
                // in their order.
                for (auto* i = begin + 1; i < end; ++i)
                {
                    const auto item = *i;
                    auto* j = i;
                    for (; j > begin && (j - 1)->x > item.x; --j)
                        *j = *(j - 1);
                    *j = item;
                }
            }
            columnStart = columnEnd;
            // Back to zero for the next row, which counts on clean columns and mask words.
            columnEnd = 0;
        }
        mask[word] = 0;
    }
    auto n = count;
    n = TraceEdgeTable::mergeSortedRow<true> (out, n);

    // Cut by the clip's row, as TraceEdgeTable::clipTo.
    const auto* otherItems = clip->items.data() + clip->starts[(size_t) row];
    if (clipped.size() < (size_t) (n + otherCount + 1))
        clipped.resize ((size_t) (n + otherCount + 1));
    // A clip row of one full-level span changes no levels, so cutting the row to the span's ends
    // is enough. The row is copied first because the callers read it from clipped.
    if (otherCount == 2 && otherItems[0].level >= 255)
    {
        std::memcpy (clipped.data(), out, sizeof (Item) * (size_t) n);
        TraceEdgeTable::clipRowToRange (clipped.data(), n, otherItems[0].x,
                                        juce::jmin (bounds.getRight() * 256, otherItems[1].x));
        return n;
    }
    return TraceEdgeTable::intersectRows (out, n, otherItems, otherCount, bounds.getRight() * 256, clipped.data());
}

/** The filler calls of a row as scales by column, as the solid colour filler scales the colour: a pixel at level a
    by a, a full one by 256, a line at level l by l + 1. */
struct LinkOutlineFill::RowScales
{
    juce::uint16* scales;
    // first starts above last, by which blend knows a row that got no calls.
    int left, first = std::numeric_limits<int>::max(), last = -1;

    void setEdgeTableYPos (int) noexcept {}
    void handleEdgeTablePixel (int x, int level) noexcept { put (x, 1, level); }
    void handleEdgeTablePixelFull (int x) noexcept { put (x, 1, 256); }
    void handleEdgeTableLine (int x, int width, int level) noexcept { put (x, width, level + 1); }
    void put (int x, int width, int scale) noexcept
    {
        first = juce::jmin (first, x);
        last = juce::jmax (last, x + width - 1);
        std::fill_n (scales + (x - left), width, (juce::uint16) scale);
    }
};

// Collects each row's scales by column first and then blends them in groups of four, clearing each
// group as it goes.
void LinkOutlineFill::blend (const juce::Image::BitmapData& pixels, juce::PixelARGB colour)
{
    jassert (colour.getAlpha() < 255 && pixels.pixelStride == 4);
    const auto left = bounds.getX();
    // Four entries more than the width, so that a group starting at the last column can still be
    // read whole; the extra ones stay 0.
    if (scales.size() < (size_t) bounds.getWidth() + 4)
        scales.assign ((size_t) bounds.getWidth() + 4, 0);
#if defined(__SSE2__) || defined(_M_X64)
    const FourPixelScaledBlend fourWide { colour };
#endif
    for (int row = firstRow; row < endRow; ++row)
    {
        const auto count = buildRow (row);
        if (count <= 1)
            continue;
        RowScales rowScales { scales.data(), left };
        TraceEdgeTable::iterateRow (bounds.getY() + row, clipped.data(), count, rowScales);
        if (rowScales.last < rowScales.first)
            continue;
        auto* const line = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (bounds.getY() + row));
        for (auto x = rowScales.first; x <= rowScales.last; x += 4)
        {
            auto* const s = scales.data() + (x - left);
            juce::uint64 four;
            // Four 16-bit scales read as one number, to pass over groups with nothing to blend.
            std::memcpy (&four, s, sizeof (four));
            if (four == 0)
                continue;
            auto* const dest = line + x;
#if defined(__SSE2__) || defined(_M_X64)
            // Four pixels are loaded and stored together, so this is taken only when they all lie
            // inside the image's width; the loop below does the rest one by one.
            if (x + 4 <= pixels.width)
            {
                fourWide.blend (dest, s);
                std::fill_n (s, 4, (juce::uint16) 0);
                continue;
            }
#endif
            for (int k = 0; k < 4; ++k)
            {
                if (s[k] != 0)
                    dest[k].blend (colour, (juce::uint32) s[k]);
                s[k] = 0;
            }
        }
    }
}

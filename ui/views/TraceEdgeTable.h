#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <limits>

#include <climits>
#include <vector>

/**
    An edge table built as juce::EdgeTable builds one (the same points per row, the same levels after sorting and
    the same clipping), so that iterating it calls a filler for the same pixels with the same levels. Its rows live
    in buffers kept between builds, and rows are sorted with a pass that is cheap on the nearly ordered points of a
    trace. Message thread only.
*/
class TraceEdgeTable
{
public:
    /** As juce::EdgeTable (juce::RectangleList<int> (area)). */
    void setRectangle (juce::Rectangle<int> area);
    /** How the points of a path come within its rows: nearly in order (a trace), or scattered (many crossing
        shapes), whose rows are sorted all at once with a radix sort. */
    enum class RowOrder
    {
        nearlyOrdered,
        scattered
    };

    /** As juce::EdgeTable (area, path, transform). */
    void setPath (juce::Rectangle<int> area, const juce::Path& path, const juce::AffineTransform& transform,
                  RowOrder order = RowOrder::nearlyOrdered);
    /** As juce::EdgeTable::clipToEdgeTable. */
    void clipTo (const TraceEdgeTable& other);

    juce::Rectangle<int> getMaximumBounds() const noexcept { return bounds; }
    bool isEmpty() const noexcept;
    /** The pixel columns that iterating row y may hand to a filler (empty when none). */
    juce::Range<int> getRowColumns (int y) const noexcept
    {
        if (y < bounds.getY() || y >= bounds.getBottom())
            return {};
        const auto row = (size_t) (y - bounds.getY());
        const int count = counts[row];
        if (count <= 1)
            return {};
        const Item* item = items.data() + starts[row];
        return { item->x / 256, item[count - 1].x / 256 + 1 };
    }

    /** As juce::EdgeTable::iterate. */
    template <class Callback>
    void iterate (Callback& callback) const noexcept
    {
        iterateRows (bounds.getY(), bounds.getBottom(), callback);
    }

    /** As iterate, limited to the rows from top to bottom (exclusive). */
    template <class Callback>
    void iterateRows (int top, int bottom, Callback& callback) const noexcept
    {
        top = juce::jmax (top, bounds.getY());
        bottom = juce::jmin (bottom, bounds.getBottom());
        for (int y = top; y < bottom; ++y)
        {
            const auto row = (size_t) (y - bounds.getY());
            iterateRow (y, items.data() + starts[row], counts[row], callback);
        }
    }

private:
    friend struct StrokeEdgeTable; // builds and fills the rows of a path of many small closed outlines
    friend class LinkOutlineFill;  // makes the rows of a path of many four-point outlines one at a time

    struct Item
    {
        int x, level;
    };

    /** One row of iterate: its points (x, level) handed to the callback as pixels and lines. */
    template <class Callback>
    static void iterateRow (int y, const Item* item, int numPoints, Callback& callback) noexcept
    {
        if (--numPoints <= 0)
            return;
        int x = item->x;
        int levelAccumulator = 0;
        callback.setEdgeTableYPos (y);
        while (--numPoints >= 0)
        {
            const int level = item->level;
            ++item;
            const int endX = item->x;
            const int endOfRun = endX / 256;
            if (endOfRun == x / 256)
            {
                levelAccumulator += (endX - x) * level;
            }
            else
            {
                levelAccumulator += (0x100 - (x & 0xff)) * level;
                levelAccumulator /= 256;
                x /= 256;
                if (levelAccumulator > 0)
                {
                    if (levelAccumulator >= 255)
                        callback.handleEdgeTablePixelFull (x);
                    else
                        callback.handleEdgeTablePixel (x, levelAccumulator);
                }
                if (level > 0)
                {
                    const int numPix = endOfRun - ++x;
                    if (numPix > 0)
                        callback.handleEdgeTableLine (x, numPix, level);
                }
                levelAccumulator = (endX & 0xff) * level;
            }
            x = endX;
        }
        levelAccumulator /= 256;
        if (levelAccumulator > 0)
        {
            x /= 256;
            if (levelAccumulator >= 255)
                callback.handleEdgeTablePixelFull (x);
            else
                callback.handleEdgeTablePixel (x, levelAccumulator);
        }
    }

    /** A point as it is made: x, and its row, whether it goes to the row's end and its level + 256 packed. */
    struct Point
    {
        int x;
        juce::uint32 packed;
    };

    /** A point keyed by its row and its x from the table's left, for the radix sort. */
    struct Keyed
    {
        juce::uint32 key;
        int level;
    };

    void resizeRows (int rows);
    /** The walk along the path into rows ordered by counting passes over all its points. */
    void placeSorted (const juce::Path& path, const juce::AffineTransform& transform);
    /** The walk along the path into rows of the room the last build's points suggest; false (the table unusable)
        when a row has no room left. */
    bool walkIntoRooms (const juce::Path& path, const juce::AffineTransform& transform);
    void sanitiseLevels (bool useNonZeroWinding) noexcept;
    /** Sorts a row by x: by insertion while the points moved stay within movesPerPoint each, else outright. */
    static void sortRowByX (Item* begin, Item* end, int movesPerPoint) noexcept;
    /** A summed level as the framework keeps it: 255 at most under non-zero winding, folded under even-odd. */
    template <bool nonZero>
    static int windingLevel (int level) noexcept
    {
        auto corrected = std::abs (level);
        if (corrected / 256)
        {
            if constexpr (nonZero)
                return 255;
            corrected &= 511;
            if (corrected / 256)
                corrected = 511 - corrected;
        }
        return corrected;
    }
    static int windingLevel (int level, bool useNonZeroWinding) noexcept
    {
        return useNonZeroWinding ? windingLevel<true> (level) : windingLevel<false> (level);
    }

    /** A row in order of x with equal xs summed and their levels as `windingLevel` keeps them; its new count. */
    template <bool nonZero>
    static int mergeSortedRow (Item* row, int num) noexcept
    {
        auto* src = row;
        auto* dest = row;
        auto* const rowEnd = row + num;
        int level = 0;
        while (src < rowEnd)
        {
            level += src->level;
            const auto x = src->x;
            ++src;
            while (src < rowEnd && src->x == x)
            {
                level += src->level;
                ++src;
            }
            *dest++ = { x, windingLevel<nonZero> (level) };
        }
        (dest - 1)->level = 0;
        return (int) (dest - row);
    }
    static int mergeSortedRow (Item* row, int num, bool useNonZeroWinding) noexcept
    {
        return useNonZeroWinding ? mergeSortedRow<true> (row, num) : mergeSortedRow<false> (row, num);
    }

    /** As the framework's intersection of one table's row with another's, up to right, written to out; its count. */
    static int intersectRows (const Item* src1, int srcNum1, const Item* src2, int srcNum2, int right,
                              Item* out) noexcept
    {
        const Item* end1 = src1 + srcNum1;
        const Item* end2 = src2 + srcNum2;
        auto x1 = src1->x, x2 = src2->x;
        int destTotal = 0, level1 = 0, level2 = 0;
        int lastX = std::numeric_limits<int>::min(), lastLevel = 0;
        while (srcNum1 > 0 && srcNum2 > 0)
        {
            int nextX;
            if (x1 <= x2)
            {
                if (x1 == x2)
                {
                    level2 = src2->level;
                    ++src2;
                    x2 = src2 < end2 ? src2->x : std::numeric_limits<int>::max();
                    --srcNum2;
                }
                nextX = x1;
                level1 = src1->level;
                ++src1;
                x1 = src1 < end1 ? src1->x : std::numeric_limits<int>::max();
                --srcNum1;
            }
            else
            {
                nextX = x2;
                level2 = src2->level;
                ++src2;
                x2 = src2 < end2 ? src2->x : std::numeric_limits<int>::max();
                --srcNum2;
            }
            if (nextX > lastX)
            {
                if (nextX >= right)
                    break;
                lastX = nextX;
                const auto nextLevel = (level1 * (level2 + 1)) / 256;
                if (nextLevel != lastLevel)
                {
                    lastLevel = nextLevel;
                    out[destTotal++] = { nextX, nextLevel };
                }
            }
        }
        if (lastLevel > 0)
            out[destTotal++] = { right, 0 };
        return destTotal;
    }
    int intersectRow (size_t row, const Item* other, int otherCount, Item* out) const noexcept
    {
        return intersectRows (items.data() + starts[row], counts[row], other, otherCount, bounds.getRight() * 256, out);
    }
    static void clipRowToRange (Item* row, int& count, int x1, int x2) noexcept;

    juce::Rectangle<int> bounds;
    std::vector<int> starts, counts;
    std::vector<int> forwardCounts, spareStarts, backStarts; // while building: each row's points of each kind
    std::vector<int> lastPoints;                             // each row's points at the last build, before sorting
    std::vector<Item> items, spare, merged;
    std::vector<Point> points;
    std::vector<Keyed> keyed, keyedSpare;
    std::vector<juce::uint32> digitCounts;
};

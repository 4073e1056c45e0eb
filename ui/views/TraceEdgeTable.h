#pragma once

#include <juce_graphics/juce_graphics.h>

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
            int numPoints = counts[row];
            if (--numPoints <= 0)
                continue;
            const Item* item = items.data() + starts[row];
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
    }

private:
    friend struct StrokeEdgeTable; // builds and fills the rows of a path of many small closed outlines

    struct Item
    {
        int x, level;
    };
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
    static int windingLevel (int level, bool useNonZeroWinding) noexcept;
    /** A row in order of x with equal xs summed and their levels as `windingLevel` keeps them; its new count. */
    static int mergeSortedRow (Item* row, int num, bool useNonZeroWinding) noexcept;
    int intersectRow (size_t row, const Item* other, int otherCount, Item* out) const noexcept;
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

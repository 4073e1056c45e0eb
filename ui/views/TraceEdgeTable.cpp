/*
 * Turns a filled path or a rectangle into rows of coverage, and cuts one such table by another.
 * The rows lie in one buffer, found through starts and counts; an item has an x in 256ths of a
 * pixel and the level that holds from there to the next item. setPath first collects level changes
 * in one of three ways, then orders and sums them, and only then do the rows have that meaning,
 * which clipTo relies on. The work buffers are members kept between calls, so a table can't be
 * built by two threads at once.
 */
#include "ui/views/TraceEdgeTable.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
/** Sorts nearly ordered points by x by insertion, or gives up (false, the order changed but not sorted) once the
    points have moved too far. Points with the same x are summed afterwards, so their order does not matter. */
template <typename ItemType>
bool traceInsertionSortByX (ItemType* begin, ItemType* end, int movesPerPoint = 8) noexcept
{
    // Allows a fixed number of moves per point, which keeps the cost in proportion to the row's
    // length: 100 points may move 8 * 100 + 16 = 816 places in all.
    auto budget = movesPerPoint * (end - begin) + 16;
    for (auto* i = begin + 1; i < end; ++i)
    {
        if (! (i->x < (i - 1)->x))
            continue;
        const auto item = *i;
        auto* j = i;
        for (; j > begin && item.x < (j - 1)->x; --j)
            *j = *(j - 1);
        *j = item;
        // The item is back in place before the budget is checked, so giving up leaves every point
        // in the row for std::sort to order.
        budget -= i - j;
        if (budget < 0)
            return false;
    }
    return true;
}

template <typename ItemType>
void traceSortByX (ItemType* begin, ItemType* end, int movesPerPoint = 8) noexcept
{
    if (! traceInsertionSortByX (begin, end, movesPerPoint))
        std::sort (begin, end, [] (const ItemType& a, const ItemType& b) { return a.x < b.x; });
}
} // namespace

void TraceEdgeTable::sortRowByX (Item* begin, Item* end, int movesPerPoint) noexcept
{
    traceSortByX (begin, end, movesPerPoint);
}

void TraceEdgeTable::resizeRows (int rows)
{
    const auto n = (size_t) std::max (rows, 0);
    starts.assign (n, 0);
    counts.assign (n, 0);
}

bool TraceEdgeTable::isEmpty() const noexcept
{
    // Goes by the height of the bounds, since clipTo lowers that without shortening counts. A
    // single item covers nothing, because a span needs a second one to end it.
    for (int i = 0; i < bounds.getHeight(); ++i)
        if (counts[(size_t) i] > 1)
            return false;
    return true;
}

void TraceEdgeTable::setRectangle (juce::Rectangle<int> area)
{
    bounds = area;
    resizeRows (area.getHeight());
    items.resize ((size_t) (2 * std::max (area.getHeight(), 0)));
    for (int y = 0; y < area.getHeight(); ++y)
    {
        starts[(size_t) y] = 2 * y;
        counts[(size_t) y] = 2;
        // The pair opens full coverage at the left edge and closes it at the right one: x 3 to 10
        // gives { 768, 255 } and { 2560, 0 }.
        items[(size_t) (2 * y)] = { 256 * area.getX(), 255 };
        items[(size_t) (2 * y + 1)] = { 256 * area.getRight(), 0 };
    }
}

namespace
{
/** The framework's edge table's walk along the flattened path, point for point: add (x, row, backwards, level + 256)
    for each, false from add ending the walk. */
template <typename Add>
bool traceWalkPath (const juce::Path& path, const juce::AffineTransform& transform, juce::Rectangle<int> bounds,
                    Add&& add)
{
    const auto leftLimit = 256 * bounds.getX();
    const auto topLimit = 256 * bounds.getY();
    const auto rightLimit = 256 * bounds.getRight();
    const auto heightLimit = 256 * bounds.getHeight();

    juce::PathFlatteningIterator iter (path, transform);
    while (iter.next())
    {
        auto y1 = juce::roundToInt (iter.y1 * 256.0f);
        auto y2 = juce::roundToInt (iter.y2 * 256.0f);
        // A segment that stays on one 256th of a row crosses no height and changes no level.
        if (y1 == y2)
            continue;
        y1 -= topLimit;
        y2 -= topLimit;
        // Kept from before the swap and the limits below, because startX belongs to the segment's
        // first point: x is measured from there even where the walk starts at the other end or
        // further down.
        const auto startY = y1;
        int direction = -1;
        if (y1 > y2)
        {
            std::swap (y1, y2);
            direction = 1;
        }
        if (y1 < 0)
            y1 = 0;
        if (y2 > heightLimit)
            y2 = heightLimit;
        if (y1 >= y2)
            continue;

        // Points of a segment that runs to the left go to the row's end backwards, so that both halves of a row
        // come nearly in order.
        const bool backwards = iter.x2 < iter.x1;
        const double startX = 256.0f * iter.x1;
        const double multiplier = (iter.x2 - iter.x1) / (iter.y2 - iter.y1);
        // Flat segments take smaller steps, so that x moves by less than a pixel per step as long
        // as the step is above its minimum of 1. A slope of 3 gives 256 / 4 = 64, four points per
        // row, each 192 further in x.
        const auto stepSize = juce::jlimit (1, 256, 256 / (1 + (int) std::abs (multiplier)));
        do
        {
            // A step also ends at the row's end, so a point belongs to one row: at y1 = 300, which
            // is 44 into row 1, it is at most 212. The x is taken at the middle of the step.
            const auto step = juce::jmin (stepSize, y2 - y1, 256 - (y1 & 255));
            auto x = juce::roundToInt (startX + multiplier * ((y1 + (step >> 1)) - startY));
            // Points beyond the sides are moved to the edge and not dropped, as their level
            // changes still count for the rest of the row. The right limit less 1 keeps them in
            // the last column.
            if (x < leftLimit)
                x = leftLimit;
            else if (x >= rightLimit)
                x = rightLimit - 1;
            if (! add (x, y1 >> 8, backwards, direction * step + 256)) // y1 >= 0
                return false;
            y1 += step;
        } while (y1 < y2);
    }
    return true;
}
} // namespace

bool TraceEdgeTable::walkIntoRooms (const juce::Path& path, const juce::AffineTransform& transform)
{
    // Each row's room: its points last time and some to spare. Points running right fill it from the start, the
    // others from its end back; the two halves are joined afterwards.
    const auto rows = counts.size();
    // Without a point count for each of these rows there is nothing to size the rooms by.
    if (lastPoints.size() != rows)
        return false;
    int total = 0;
    for (size_t r = 0; r < rows; ++r)
    {
        starts[r] = total;
        // A row that had 40 points gets 40 + 20 + 8 = 68 places; the 8 gives a row that was empty
        // some room too.
        total += lastPoints[r] + lastPoints[r] / 2 + 8;
    }
    items.resize ((size_t) total);
    auto& ends = backStarts;
    ends.resize (rows);
    for (size_t r = 0; r + 1 < rows; ++r)
        ends[r] = starts[r + 1];
    if (rows > 0)
        ends[rows - 1] = total;
    auto& front = spareStarts;
    front.assign (starts.begin(), starts.end());
    auto& back = backStarts;
    auto* const out = items.data();
    const bool fitted = traceWalkPath (path, transform, bounds,
                                       [&] (int x, int row, bool backwards, int level)
                                       {
                                           const auto r = (size_t) row;
                                           // The two halves have met and the room is full. Ending
                                           // the walk here keeps a point from overwriting another,
                                           // and setPath then collects the points anew.
                                           if (front[r] == back[r])
                                               return false;
                                           out[backwards ? --back[r] : front[r]++] = { x, level - 256 };
                                           return true;
                                       });
    if (! fitted)
        return false;
    for (size_t r = 0; r < rows; ++r)
    {
        const auto forward = front[r] - starts[r];
        // Worked out again from starts, because back is the same vector as ends and has moved down
        // with each point.
        const auto end = r + 1 < rows ? starts[r + 1] : total;
        const auto backward = end - back[r];
        // Closes the gap between the halves; the ranges can overlap, hence memmove. In a room of
        // 68 at 0 with 10 points in front and 5 at the back, places 63 to 67 move to 10 to 14 and
        // the count is 15.
        if (backward > 0 && back[r] != front[r])
            std::memmove (out + front[r], out + back[r], sizeof (Item) * (size_t) backward);
        forwardCounts[r] = forward;
        counts[r] = forward + backward;
    }
    return true;
}

void TraceEdgeTable::setPath (juce::Rectangle<int> area, const juce::Path& path, const juce::AffineTransform& transform,
                              RowOrder order)
{
    bounds = area;
    points.clear();
    jassert (bounds.getHeight() < (1 << 21)); // rows are packed in 21 bits
    resizeRows (bounds.getHeight());
    forwardCounts.assign (counts.size(), 0);

    // Scattered rows are ordered by a radix sort of all the points, keyed by row and x in 32 bits.
    const bool scattered = order == RowOrder::scattered && bounds.getWidth() <= 2048 && bounds.getHeight() <= 8192;
    if (scattered)
    {
        placeSorted (path, transform);
        return;
    }
    // The rooms need one walk but rest on a guess. If it fails, the points are walked into a list
    // and counted first, so that each row then gets exactly the places it needs.
    if (! walkIntoRooms (path, transform))
    {
        std::fill (counts.begin(), counts.end(), 0);
        std::fill (forwardCounts.begin(), forwardCounts.end(), 0);
        traceWalkPath (
            path, transform, bounds,
            [this] (int x, int row, bool backwards, int level)
            {
                // The level plus 256 lies in 0 to 512 and takes the low ten bits, the direction is
                // bit 10 and the row starts at bit 11. Row 3, running left, level 128 packs to
                // 6144 + 1024 + 384 = 7552.
                points.push_back ({ x, ((juce::uint32) row << 11) | (backwards ? 1024u : 0u) | (juce::uint32) level });
                ++counts[(size_t) row];
                forwardCounts[(size_t) row] += backwards ? 0 : 1;
                return true;
            });

        // Points into rows: those of segments running right from the row's start, the others from its end back.
        int total = 0;
        for (size_t r = 0; r < counts.size(); ++r)
        {
            starts[r] = total;
            total += counts[r];
        }
        items.resize ((size_t) total);
        auto& front = spareStarts;
        front.assign (starts.begin(), starts.end());
        auto& back = backStarts;
        back.resize (starts.size());
        for (size_t r = 0; r < counts.size(); ++r)
            back[r] = starts[r] + counts[r];
        for (const auto& p : points)
        {
            const auto r = (size_t) (p.packed >> 11);
            items[(size_t) ((p.packed & 1024u) != 0 ? --back[r] : front[r]++)] = { p.x,
                                                                                   (int) (p.packed & 1023u) - 256 };
        }
    }
    // Has to come before sanitiseLevels, which lowers the counts by merging points, while the
    // rooms of the next path must hold them unmerged.
    lastPoints.assign (counts.begin(), counts.end());
    sanitiseLevels (path.isUsingNonZeroWinding());
}

void TraceEdgeTable::placeSorted (const juce::Path& path, const juce::AffineTransform& transform)
{
    // The walk's points keyed by row and x, then three stable counting passes, by the point's place within its
    // pixel, by pixel column and then by row, leave each row in order of x. Points along a segment fall in nearby
    // columns, so the passes write to few places at a time.
    const auto leftLimit = 256 * bounds.getX();
    const auto columns = (size_t) bounds.getWidth() + 1;
    const bool useNonZeroWinding = path.isUsingNonZeroWinding();
    std::fill (counts.begin(), counts.end(), 0);
    digitCounts.assign (columns + 256, 0);
    auto* const within = digitCounts.data();
    auto* const offsets = within + 256;
    keyedSpare.clear();
    traceWalkPath (path, transform, bounds,
                   [&] (int x, int row, bool, int level)
                   {
                       // Counted from the left edge, so it is never negative and fits 19 bits. A
                       // point 5.5 pixels in on row 2 has xr = 1408, column 5 and place 128 within
                       // it.
                       const auto xr = (juce::uint32) (x - leftLimit);
                       keyedSpare.push_back ({ ((juce::uint32) row << 19) | xr, level - 256 });
                       ++counts[(size_t) row];
                       ++within[xr & 255u];
                       ++offsets[xr / 256];
                       return true;
                   });
    const auto count = keyedSpare.size();
    keyed.resize (count);
    // Turns the counts into the first position of each digit: 3, 0, 2 become 0, 3, 3. The passes
    // then move each position on as they place a point.
    juce::uint32 sum = 0;
    for (size_t c = 0; c < 256; ++c)
    {
        const auto n = within[c];
        within[c] = sum;
        sum += n;
    }
    sum = 0;
    for (size_t c = 0; c < columns; ++c)
    {
        const auto n = offsets[c];
        offsets[c] = sum;
        sum += n;
    }
    // Each pass keeps the order of the one before among equal digits, so the least significant
    // digit has to go first. The points change buffers three times and end up in keyed.
    for (const auto& k : keyedSpare)
        keyed[within[k.key & 255u]++] = k;
    for (const auto& k : keyed)
        keyedSpare[offsets[(k.key & ((1u << 19) - 1u)) / 256]++] = k;
    int total = 0;
    for (size_t r = 0; r < counts.size(); ++r)
    {
        starts[r] = total;
        total += counts[r];
    }
    spareStarts.assign (starts.begin(), starts.end());
    for (const auto& k : keyedSpare)
        keyed[(size_t) spareStarts[k.key >> 19]++] = k;
    constexpr juce::uint32 xMask = (1u << 19) - 1u;

    // Each row's levels as sanitiseLevels makes them, the points being in order.
    items.resize (count);
    size_t next = 0;
    for (size_t r = 0; r < counts.size(); ++r)
    {
        const auto num = counts[r];
        // A row starts where its unmerged points start, so merging leaves unused places behind a
        // row but moves no other row.
        starts[r] = (int) next;
        if (num <= 0)
            continue;
        const auto* src = keyed.data() + next;
        const auto* srcEnd = src + num;
        auto* dest = items.data() + next;
        auto* const rowStart = dest;
        next += (size_t) num;
        int level = 0;
        while (src < srcEnd)
        {
            const auto key = src->key;
            level += src->level;
            ++src;
            // Equal keys mean the same row and x. They become one item with their summed change,
            // so x strictly rises along the row.
            while (src < srcEnd && src->key == key)
            {
                level += src->level;
                ++src;
            }
            *dest++ = { (int) (key & xMask) + leftLimit, windingLevel (level, useNonZeroWinding) };
        }
        // The last item is then set to level 0, so that nothing is covered to its right. The row
        // had points, so there is a last item.
        counts[r] = (int) (dest - rowStart);
        (dest - 1)->level = 0;
    }
}

void TraceEdgeTable::sanitiseLevels (bool useNonZeroWinding) noexcept
{
    for (size_t r = 0; r < counts.size(); ++r)
    {
        const auto num = counts[r];
        if (num <= 0)
            continue;
        auto* row = items.data() + starts[r];
        auto* rowEnd = row + num;
        auto* middle = row + forwardCounts[r];
        traceSortByX (row, middle);
        traceSortByX (middle, rowEnd);
        // Only where the halves overlap in x do they need merging; otherwise the row is already in
        // order.
        if (row < middle && middle < rowEnd && middle->x < (middle - 1)->x)
        {
            // Copying the first half is enough: the output can't pass b, since it is behind it by
            // the number of points still left in a. Once a is used up, the rest of b is already in
            // its place.
            merged.assign (row, middle);
            auto* a = merged.data();
            auto* aEnd = a + merged.size();
            auto* b = middle;
            auto* out = row;
            while (a < aEnd && b < rowEnd)
                *out++ = b->x < a->x ? *b++ : *a++;
            while (a < aEnd)
                *out++ = *a++;
        }

        counts[r] = mergeSortedRow (row, num, useNonZeroWinding);
    }
}

void TraceEdgeTable::clipRowToRange (Item* row, int& count, int x1, int x2) noexcept
{
    // Needs at least one item in the row, and the items in order of x.
    int last = count - 1;
    if (x2 < row[last].x)
    {
        if (x2 <= row[0].x)
        {
            count = 0;
            return;
        }
        // Drops items until the last one is the only one past x2, then makes it the end. With x at
        // 100, 300 and 500 and x2 = 250, the items 100 and 250 remain.
        while (x2 < row[last - 1].x)
        {
            --count;
            --last;
        }
        row[last] = { x2, 0 };
    }
    if (x1 > row[0].x)
    {
        // Finds the last item at or before x1, whose level holds there; it becomes the first and
        // moves to x1. The loop stops at item 0 at the latest, which lies before x1. If x1 is at
        // or past the row's end, one item remains, which covers nothing.
        while (row[last].x > x1)
            --last;
        if (last > 0)
        {
            count -= last;
            std::memmove (row, row + last, sizeof (Item) * (size_t) count);
        }
        row[0].x = x1;
    }
}

void TraceEdgeTable::clipTo (const TraceEdgeTable& other)
{
    const auto clipped = other.bounds.getIntersection (bounds);
    if (clipped.isEmpty())
    {
        // A height of 0 is enough to make the table empty, as its rows are read by the bounds.
        bounds.setHeight (0);
        return;
    }
    const auto top = clipped.getY() - bounds.getY();
    const auto bottom = clipped.getBottom() - bounds.getY();
    if (bottom < bounds.getHeight())
        bounds.setHeight (bottom);
    if (clipped.getRight() < bounds.getRight())
        bounds.setRight (clipped.getRight());
    // The top of the bounds stays, because row indices count from it; the rows above the other
    // table are emptied instead.
    for (int i = 0; i < top; ++i)
        counts[(size_t) i] = 0;

    // The intersected rows go to the spare buffer, each with room for what the intersection can give.
    const auto otherRow = [&] (int i) { return (size_t) (i - top + clipped.getY() - other.bounds.getY()); };
    size_t room = 0;
    for (int i = top; i < bottom; ++i)
        room += (size_t) (counts[(size_t) i] + other.counts[otherRow (i)] + 1);
    spare.resize (room);
    size_t next = 0;
    for (int i = top; i < bottom; ++i)
    {
        const auto r = (size_t) i, o = otherRow (i);
        const auto otherCount = other.counts[o];
        const auto* otherItems = other.items.data() + other.starts[o];
        auto& count = counts[r];
        auto* out = spare.data() + next;
        next += (size_t) (count + otherCount + 1);
        // An empty row on either side leaves nothing, and the calls below need items to work on.
        if (count == 0 || otherCount == 0)
        {
            count = 0;
            starts[r] = 0;
            continue;
        }
        // Two items with a full first level are one solid span, as setRectangle makes them. Such a
        // row only needs its ends cut, which leaves the levels between them as they are.
        if (otherCount == 2 && otherItems[0].level >= 255)
        {
            std::memcpy (out, items.data() + starts[r], sizeof (Item) * (size_t) count);
            clipRowToRange (out, count, otherItems[0].x, juce::jmin (bounds.getRight() * 256, otherItems[1].x));
        }
        else
        {
            count = intersectRow (r, otherItems, otherCount, out);
        }
        starts[r] = (int) (out - spare.data());
    }
    // The cut rows become the table's, and the old buffer stays as room for the next cut. Emptied
    // rows above still have old starts, which do no harm with a count of 0.
    std::swap (items, spare);
}

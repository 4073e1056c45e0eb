/*
 * Blends per-row colours over a source image run by run instead of pixel by pixel. For each row it
 * gathers the tables' colours, finds where the source colour may change, blends that colour once
 * and fills the run with the result.
 */
#include "ui/pixels/RowStack.h"

#include "ui/pixels/LayOver.h"

#include <algorithm>
#include <utility>

namespace pixels
{
void blendRowStack (juce::Image& target, const juce::Image& source, juce::Rectangle<int> area,
                    const std::vector<juce::PixelARGB>* const* tables, int numTables, const std::vector<int>* breaks)
{
    area = area.getIntersection (target.getBounds()).getIntersection (source.getBounds());
    if (area.isEmpty())
        return;
    jassert (target.getFormat() == juce::Image::ARGB && source.getFormat() == juce::Image::ARGB);
    const juce::Image::BitmapData pixels (target, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                          juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData from (source, area.getX(), area.getY(), area.getWidth(), area.getHeight());
    const int width = area.getWidth();
    std::vector<juce::uint32> colours ((size_t) numTables);
    for (int y = 0; y < area.getHeight(); ++y)
    {
        // Empty tables are dropped here, so only the first used entries of colours belong to this
        // row. Tables are indexed by image row, hence the area's top added to y.
        int used = 0;
        for (int k = 0; k < numTables; ++k)
            if (const auto& rows = *tables[k]; ! rows.empty())
                colours[(size_t) used++] =
                    rows[(size_t) std::min (area.getY() + y, (int) rows.size() - 1)].getNativeARGB();
        // Table after table.
        const auto blended = [&] (juce::uint32 d)
        {
            for (int k = 0; k < used; ++k)
                d = blendOver (colours[(size_t) k], d);
            return d;
        };
        // Long runs of one colour (the backdrop between grid lines), each blended once: up to the next break when
        // told them, else to the next pixel of another colour; the last two runs' colours kept (lines and gaps).
        auto* line = reinterpret_cast<juce::uint32*> (pixels.getLinePointer (y));
        const auto* in = reinterpret_cast<const juce::uint32*> (from.getLinePointer (y));
        // Two source colours with their results: in a row A B A B, B is blended once, then each
        // change only swaps the pairs.
        juce::uint32 before = in[0], after = blended (before), other = before, otherAfter = after;
        for (int x = 0, b = 0; x < width;)
        {
            // Breaks are image columns, x counts from the area's left. With the area at 10, 20
            // wide, and breaks 5, 10, 18, 40, the first two are passed at x = 0 and the runs are 0
            // to 8 and 8 to 20.
            while (breaks != nullptr && b < (int) breaks->size() && (*breaks)[(size_t) b] - area.getX() <= x)
                ++b;
            const int end =
                breaks == nullptr
                    ? (int) (std::find_if (in + x, in + width, [c = in[x]] (auto v) { return v != c; }) - in)
                : b < (int) breaks->size() ? std::min (width, (*breaks)[(size_t) b] - area.getX())
                                           : width;
            if (in[x] != before && in[x] == other)
                std::swap (before, other), std::swap (after, otherAfter);
            else if (in[x] != before)
                other = std::exchange (before, in[x]), otherAfter = std::exchange (after, blended (in[x]));
            // Writes only pixels before end, so when source and target are one image the next
            // run's colour is still unblended when read.
            std::fill (line + x, line + end, after);
            x = end;
        }
    }
}
} // namespace pixels

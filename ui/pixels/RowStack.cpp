#include "ui/pixels/RowStack.h"

#include <algorithm>
#include <cstring>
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
    std::vector<juce::uint32> evens ((size_t) numTables), odds ((size_t) numTables), keeps ((size_t) numTables);
    for (int y = 0; y < area.getHeight(); ++y)
    {
        int used = 0;
        for (int k = 0; k < numTables; ++k)
        {
            const auto& rows = *tables[k];
            if (rows.empty())
                continue;
            const auto colour = rows[(size_t) std::min (area.getY() + y, (int) rows.size() - 1)].getNativeARGB();
            evens[(size_t) used] = colour & 0x00ff00ffu;
            odds[(size_t) used] = (colour >> 8) & 0x00ff00ffu;
            keeps[(size_t) used++] = 256u - (colour >> 24);
        }
        // The framework's "over" on the packed pixel, table after table.
        const auto blended = [&] (juce::uint32 d)
        {
            for (int k = 0; k < used; ++k)
            {
                auto rb = evens[(size_t) k] + (((d & 0x00ff00ffu) * keeps[(size_t) k] >> 8) & 0x00ff00ffu);
                auto ag = odds[(size_t) k] + ((((d >> 8) & 0x00ff00ffu) * keeps[(size_t) k] >> 8) & 0x00ff00ffu);
                rb = (rb | (0x01000100u - ((rb >> 8) & 0x00ff00ffu))) & 0x00ff00ffu;
                ag = (ag | (0x01000100u - ((ag >> 8) & 0x00ff00ffu))) & 0x00ff00ffu;
                d = rb | (ag << 8);
            }
            return d;
        };
        // A row holds long runs of one colour (the backdrop between grid lines): each run is blended once, and
        // stretches of 16 pixels within one are checked and written at once (so that they vectorise).
        auto* line = reinterpret_cast<juce::uint32*> (pixels.getLinePointer (y));
        const auto* in = reinterpret_cast<const juce::uint32*> (from.getLinePointer (y));
        juce::uint32 before = in[0], after = blended (before), run[16], other = before, otherAfter = after;
        for (auto next = breaks != nullptr ? std::upper_bound (breaks->begin(), breaks->end(), area.getX())
                                           : std::vector<int>::const_iterator {};
             breaks != nullptr;)
        {
            // From break to break, the colours of the last two runs kept (the grid's lines and the gaps between).
            const int x = next == breaks->begin() ? 0 : std::max (0, next[-1] - area.getX());
            if (in[x] != before && in[x] == other)
                std::swap (before, other), std::swap (after, otherAfter);
            else if (in[x] != before)
                other = std::exchange (before, in[x]), otherAfter = std::exchange (after, blended (in[x]));
            const int end = next == breaks->end() ? width : std::min (width, *next++ - area.getX());
            std::fill (line + x, line + end, after);
            if (end == width)
                break;
        }
        std::fill_n (run, 16, before);
        for (int i = 0; breaks == nullptr && i < width; i += 16)
        {
            const bool alike = i + 16 <= width && std::memcmp (in + i, run, sizeof (run)) == 0;
            if (alike)
                std::fill_n (line + i, 16, after);
            for (int k = i; ! alike && k < std::min (width, i + 16); ++k)
            {
                if (in[k] != before)
                    std::fill_n (run, 16, before = in[k]), after = blended (before);
                line[k] = after;
            }
        }
    }
}
} // namespace pixels

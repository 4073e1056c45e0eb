#include "ui/pixels/RowStack.h"

#include <algorithm>

namespace pixels
{
void blendRowStack (juce::Image& target, juce::Rectangle<int> area, const std::vector<juce::PixelARGB>* const* tables,
                    int numTables)
{
    area = area.getIntersection (target.getBounds());
    if (area.isEmpty() || numTables <= 0)
        return;
    jassert (target.getFormat() == juce::Image::ARGB);
    const juce::Image::BitmapData pixels (target, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                          juce::Image::BitmapData::readWrite);
    const int width = area.getWidth();
    for (int y = 0; y < area.getHeight(); ++y)
    {
        auto* __restrict line = reinterpret_cast<juce::uint32*> (pixels.getLinePointer (y));
        // One table at a time over the row, which stays in the cache between them.
        for (int k = 0; k < numTables; ++k)
        {
            const auto& rows = *tables[k];
            if (rows.empty())
                continue;
            // The framework's "over" on the packed pixel, branch-free so that the row vectorises.
            const auto colour = rows[(size_t) std::min (area.getY() + y, (int) rows.size() - 1)].getNativeARGB();
            const juce::uint32 evens = colour & 0x00ff00ffu, odds = (colour >> 8) & 0x00ff00ffu;
            const juce::uint32 keep = 256u - (colour >> 24);
            for (int i = 0; i < width; ++i)
            {
                const auto d = line[i];
                auto rb = evens + (((d & 0x00ff00ffu) * keep >> 8) & 0x00ff00ffu);
                auto ag = odds + ((((d >> 8) & 0x00ff00ffu) * keep >> 8) & 0x00ff00ffu);
                rb = (rb | (0x01000100u - ((rb >> 8) & 0x00ff00ffu))) & 0x00ff00ffu;
                ag = (ag | (0x01000100u - ((ag >> 8) & 0x00ff00ffu))) & 0x00ff00ffu;
                line[i] = rb | (ag << 8);
            }
        }
    }
}
} // namespace pixels

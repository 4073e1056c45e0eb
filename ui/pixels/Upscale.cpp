#include "Upscale.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace pixels
{
namespace
{
/** A source row widened to twice its width, 3:1 of each pixel's column and its neighbour column, as 16-bit sums
    per byte (the edge pixels repeated). */
template <int Stride>
void widenRow (const juce::uint8* s, std::uint16_t* w, int sourceWidth, int width)
{
    const auto at = [s, last = sourceWidth - 1] (int i, int c)
    { return (int) s[std::clamp (i, 0, last) * Stride + c]; };
    const int pairs = width / 2;
    for (int i = 0; i < pairs; ++i)
        for (int c = 0; c < Stride; ++c)
        {
            const int centre = 3 * s[i * Stride + c];
            w[2 * i * Stride + c] = (std::uint16_t) (centre + (i > 0 ? s[(i - 1) * Stride + c] : s[c]));
            w[(2 * i + 1) * Stride + c] = (std::uint16_t) (centre + at (i + 1, c));
        }
    if ((width & 1) != 0)
        for (int c = 0; c < Stride; ++c)
            w[2 * pairs * Stride + c] = (std::uint16_t) (3 * at (pairs, c) + at (pairs - 1, c));
}
} // namespace

void upscaleTwice (const juce::Image& source, juce::Image& destination)
{
    const auto format = source.getFormat();
    if (! source.isValid() || ! destination.isValid() || destination.getFormat() != format ||
        (format != juce::Image::RGB && format != juce::Image::ARGB) || destination.getWidth() > 2 * source.getWidth() ||
        destination.getHeight() > 2 * source.getHeight())
        return;

    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (destination, juce::Image::BitmapData::writeOnly);
    const int stride = in.pixelStride, sourceWidth = source.getWidth(), sourceHeight = source.getHeight();
    const int width = destination.getWidth(), height = destination.getHeight();
    const int rowLength = width * stride;

    // Each source row is widened once, into one of three slots (the rows above, at and below a destination row
    // pair); a destination row is then 3:1 of its near and far widened rows, /16 rounded.
    std::vector<std::uint16_t> widened ((size_t) (3 * rowLength));
    std::array<int, 3> slotRow { -1, -1, -1 };
    const auto widenedRow = [&] (int row) -> const std::uint16_t*
    {
        auto* w = widened.data() + (row % 3) * rowLength;
        if (slotRow[(size_t) (row % 3)] != row)
        {
            slotRow[(size_t) (row % 3)] = row;
            if (stride == 3)
                widenRow<3> (in.getLinePointer (row), w, sourceWidth, width);
            else
                widenRow<4> (in.getLinePointer (row), w, sourceWidth, width);
        }
        return w;
    };

    for (int y = 0; y < height; ++y)
    {
        const int near = y / 2, far = std::clamp (near + ((y & 1) != 0 ? 1 : -1), 0, sourceHeight - 1);
        const auto* a = widenedRow (near);
        const auto* b = widenedRow (far);
        auto* d = out.getLinePointer (y);
        for (int n = 0; n < rowLength; ++n)
            d[n] = (juce::uint8) ((3 * a[n] + b[n] + 8) >> 4);
    }
}
} // namespace pixels

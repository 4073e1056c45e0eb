#include "Upscale.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace pixels
{
namespace
{
/** Each destination pixel of a row: 3:1 of its column of v (with v[-1] and v[width / 2] the edges repeated)
    and the neighbour column, /16 rounded. */
template <int Stride>
void widenRow (const std::uint16_t* v, juce::uint8* d, int width)
{
    const int pairs = width / 2;
    for (int i = 0; i < pairs; ++i)
        for (int c = 0; c < Stride; ++c)
        {
            const int centre = 3 * v[i * Stride + c] + 8;
            d[2 * i * Stride + c] = (juce::uint8) ((centre + v[(i - 1) * Stride + c]) >> 4);
            d[(2 * i + 1) * Stride + c] = (juce::uint8) ((centre + v[(i + 1) * Stride + c]) >> 4);
        }
    if ((width & 1) != 0)
        for (int c = 0; c < Stride; ++c)
            d[2 * pairs * Stride + c] =
                (juce::uint8) ((3 * v[pairs * Stride + c] + v[(pairs - 1) * Stride + c] + 8) >> 4);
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

    // One source row blended with its neighbour row, 3:1, as 16-bit sums per byte; a pixel of margin each side
    // repeats the edge.
    std::vector<std::uint16_t> blended ((size_t) ((sourceWidth + 2) * stride));
    for (int y = 0; y < height; ++y)
    {
        const int near = y / 2, far = std::clamp (near + ((y & 1) != 0 ? 1 : -1), 0, sourceHeight - 1);
        const auto* a = in.getLinePointer (near);
        const auto* b = in.getLinePointer (far);
        auto* v = blended.data() + stride;
        for (int n = 0; n < sourceWidth * stride; ++n)
            v[n] = (std::uint16_t) (3 * a[n] + b[n]);
        for (int c = 0; c < stride; ++c)
        {
            v[c - stride] = v[c];
            v[sourceWidth * stride + c] = v[(sourceWidth - 1) * stride + c];
        }

        auto* d = out.getLinePointer (y);
        if (stride == 3)
            widenRow<3> (v, d, width);
        else
            widenRow<4> (v, d, width);
    }
}
} // namespace pixels

#include "Upscale.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace pixels
{
namespace
{
/** The weight (of 2 Factor) of the neighbour that destination pixel k of a source pixel blends with: its centre
    lies (2 k + 1 - Factor) / (2 Factor) of a pixel from the source pixel's, towards that neighbour. */
template <int Factor>
constexpr int offsetOf (int k) noexcept
{
    return 2 * k + 1 - Factor;
}

/** A source row widened to Factor times its width, each pixel 2 Factor - w of its column and w of the neighbour
    column it leans to, as 16-bit sums per byte (the edge pixels repeated). */
template <int Stride, int Factor>
void widenRow (const juce::uint8* s, std::uint16_t* w, int sourceWidth, int width)
{
    const int last = sourceWidth - 1;
    for (int x0 = 0, i = 0; x0 < width; x0 += Factor, ++i)
    {
        const auto* centre = s + i * Stride;
        const auto* left = s + std::max (i - 1, 0) * Stride;
        const auto* right = s + std::min (i + 1, last) * Stride;
        const int count = std::min (Factor, width - x0);
        for (int k = 0; k < count; ++k)
        {
            const int o = offsetOf<Factor> (k);
            const int far = std::abs (o), near = 2 * Factor - far;
            const auto* other = o < 0 ? left : right;
            auto* d = w + (x0 + k) * Stride;
            for (int c = 0; c < Stride; ++c)
                d[c] = (std::uint16_t) (near * centre[c] + far * other[c]);
        }
    }
}

template <int Factor>
void upscaleBy (const juce::Image::BitmapData& in, const juce::Image::BitmapData& out, int sourceHeight)
{
    const int stride = in.pixelStride, sourceWidth = in.width, width = out.width, height = out.height;
    const int rowLength = width * stride;
    constexpr int shift = Factor == 2 ? 4 : 6, rounding = 1 << (shift - 1);

    // Each source row is widened once, into one of three slots (the rows above, at and below a destination row's
    // source row); a destination row is then near:far of its near and far widened rows, rounded.
    std::vector<std::uint16_t> widened ((size_t) (3 * rowLength));
    std::array<int, 3> slotRow { -1, -1, -1 };
    const auto widenedRow = [&] (int row) -> const std::uint16_t*
    {
        auto* w = widened.data() + (row % 3) * rowLength;
        if (slotRow[(size_t) (row % 3)] != row)
        {
            slotRow[(size_t) (row % 3)] = row;
            if (stride == 3)
                widenRow<3, Factor> (in.getLinePointer (row), w, sourceWidth, width);
            else
                widenRow<4, Factor> (in.getLinePointer (row), w, sourceWidth, width);
        }
        return w;
    };

    for (int y = 0; y < height; ++y)
    {
        const int o = offsetOf<Factor> (y % Factor), farWeight = std::abs (o), nearWeight = 2 * Factor - farWeight;
        const int near = y / Factor, far = std::clamp (near + (o < 0 ? -1 : 1), 0, sourceHeight - 1);
        const auto* a = widenedRow (near);
        const auto* b = widenedRow (far);
        auto* d = out.getLinePointer (y);
        for (int n = 0; n < rowLength; ++n)
            d[n] = (juce::uint8) ((nearWeight * a[n] + farWeight * b[n] + rounding) >> shift);
    }
}
} // namespace

void upscale (const juce::Image& source, juce::Image& destination, int factor)
{
    const auto format = source.getFormat();
    if (! source.isValid() || ! destination.isValid() || destination.getFormat() != format ||
        (format != juce::Image::RGB && format != juce::Image::ARGB) || (factor != 2 && factor != 4) ||
        destination.getWidth() > factor * source.getWidth() || destination.getHeight() > factor * source.getHeight())
        return;

    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (destination, juce::Image::BitmapData::writeOnly);
    if (factor == 2)
        upscaleBy<2> (in, out, source.getHeight());
    else
        upscaleBy<4> (in, out, source.getHeight());
}
} // namespace pixels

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
// Destination pixel k of a source pixel has its centre (2 k + 1 - Factor) / (2 Factor) of a pixel from the source
// pixel's: the weight (of 2 Factor) of the neighbour it blends with, negative towards the one before.
template <int Factor>
constexpr int offsetOf (int k) noexcept
{
    return 2 * k + 1 - Factor;
}

/** Destination pixels k of a source pixel (Factor of them from d): 2 Factor - w of the pixel and w of the neighbour
    it leans to, as 16-bit sums per byte. */
template <int Stride, int Factor>
inline void widenPixel (const juce::uint8* left, const juce::uint8* centre, const juce::uint8* right, std::uint16_t* d,
                        int count)
{
    for (int k = 0; k < count; ++k)
    {
        const int o = offsetOf<Factor> (k), far = o < 0 ? -o : o, near = 2 * Factor - far;
        const auto* other = o < 0 ? left : right;
        for (int c = 0; c < Stride; ++c)
            d[k * Stride + c] = (std::uint16_t) (near * centre[c] + far * other[c]);
    }
}

/** A source row widened to Factor times its width (the edge pixels repeated). */
template <int Stride, int Factor>
void widenRow (const juce::uint8* s, std::uint16_t* w, int sourceWidth, int width)
{
    const int last = sourceWidth - 1;
    const auto edge = [&] (int i)
    {
        widenPixel<Stride, Factor> (s + std::max (i - 1, 0) * Stride, s + i * Stride,
                                    s + std::min (i + 1, last) * Stride, w + i * Factor * Stride,
                                    std::min (Factor, width - i * Factor));
    };

    // Pixels 1 .. inner - 1 have both neighbours and a whole block: the loop the compiler unrolls.
    const int inner = std::min ({ width / Factor, sourceWidth, last });
    edge (0);
    for (int i = 1; i < inner; ++i)
        widenPixel<Stride, Factor> (s + (i - 1) * Stride, s + i * Stride, s + (i + 1) * Stride, w + i * Factor * Stride,
                                    Factor);
    for (int i = std::max (1, inner); i <= last && i * Factor < width; ++i)
        edge (i);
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

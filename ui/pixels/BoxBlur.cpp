#include "ui/pixels/BoxBlur.h"

#include <cmath>
#include <vector>

namespace pixels
{
namespace
{
/** One box pass over n values `step` bytes apart: each becomes the mean of its 2r + 1 neighbours, edges repeated. */
void boxLine (juce::uint8* data, int n, size_t step, int radius, std::vector<juce::uint8>& line)
{
    for (int i = 0; i < n; ++i)
        line[(size_t) i] = data[(size_t) i * step];

    const auto last = n - 1;
    const auto at = [&] (int i) { return (int) line[(size_t) juce::jlimit (0, last, i)]; };
    const int width = 2 * radius + 1;
    int sum = 0;
    for (int k = -radius; k <= radius; ++k)
        sum += at (k);
    for (int x = 0; x < n; ++x)
    {
        data[(size_t) x * step] = (juce::uint8) ((sum + width / 2) / width);
        sum += at (x + radius + 1) - at (x - radius);
    }
}
} // namespace

int boxRadiusForSigma (float sigma) noexcept
{
    // A box of radius b has variance b (b + 1) / 3, so three passes have b (b + 1): solve b (b + 1) = sigma^2.
    const auto b = (std::sqrt (1.0f + 4.0f * sigma * sigma) - 1.0f) / 2.0f;
    return juce::jmax (1, juce::roundToInt (b));
}

void boxBlur (juce::Image& image, float sigma)
{
    if (! (sigma > 0.0f) || ! image.isValid())
        return;

    const auto radius = boxRadiusForSigma (sigma);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const auto channels = data.pixelStride;
    std::vector<juce::uint8> line ((size_t) juce::jmax (data.width, data.height));
    for (int pass = 0; pass < 3; ++pass)
    {
        for (int y = 0; y < data.height; ++y)
            for (int c = 0; c < channels; ++c)
                boxLine (data.getLinePointer (y) + c, data.width, (size_t) channels, radius, line);
        for (int x = 0; x < data.width; ++x)
            for (int c = 0; c < channels; ++c)
                boxLine (data.getPixelPointer (x, 0) + c, data.height, (size_t) data.lineStride, radius, line);
    }
}

} // namespace pixels

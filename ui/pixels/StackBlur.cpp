#include "ui/pixels/StackBlur.h"

#include <vector>

namespace pixels
{
namespace
{
/** One pass over n values `step` bytes apart. The stack holds the 2r + 1 values under the window; the sum
    weights them as a triangle, the outgoing half (left of and at the centre) and the incoming half (right of
    it) kept apart so that one step moves the triangle by one value. */
void blurLine (juce::uint8* data, int n, size_t step, int radius, StackBlurDivisor divisor,
               std::vector<juce::uint32>& stack)
{
    const auto last = n - 1;
    const auto at = [&] (int i) { return (juce::uint32) data[(size_t) juce::jlimit (0, last, i) * step]; };
    const auto size = 2 * radius + 1;

    juce::uint32 sum = 0, sumIn = 0, sumOut = 0;
    for (int i = 0; i <= radius; ++i)
    {
        const auto value = at (i - radius);
        stack[(size_t) i] = value;
        sum += value * (juce::uint32) (i + 1);
        sumOut += value;
    }
    for (int i = 1; i <= radius; ++i)
    {
        const auto value = at (i);
        stack[(size_t) (i + radius)] = value;
        sum += value * (juce::uint32) (radius + 1 - i);
        sumIn += value;
    }

    auto centre = radius;
    for (int x = 0; x < n; ++x)
    {
        data[(size_t) x * step] = (juce::uint8) (((juce::uint64) sum * divisor.multiplier) >> divisor.shift);
        sum -= sumOut;

        // The oldest value leaves the window; the next one from the right takes its place in the stack.
        auto oldest = centre + radius + 1;
        if (oldest >= size)
            oldest -= size;
        sumOut -= stack[(size_t) oldest];
        const auto incoming = at (x + radius + 1);
        stack[(size_t) oldest] = incoming;
        sumIn += incoming;
        sum += sumIn;

        // The value right of the centre crosses to the outgoing half.
        if (++centre >= size)
            centre = 0;
        sumOut += stack[(size_t) centre];
        sumIn -= stack[(size_t) centre];
    }
}
} // namespace

// As StackBlur's published tables: the largest shift whose multiplier, 2^shift / (radius + 1)^2 rounded up, is at
// most 512.
StackBlurDivisor stackBlurDivisor (int radius) noexcept
{
    const auto r = (std::uint32_t) juce::jlimit (0, stackBlurMaxRadius, radius);
    const auto weights = (r + 1) * (r + 1);
    int shift = 9;
    while ((1u << (shift + 1)) <= 512u * weights)
        ++shift;
    return { ((1u << shift) + weights - 1) / weights, shift };
}

void stackBlur (juce::Image& image, int radius)
{
    if (radius <= 0 || ! image.isValid())
        return;

    radius = juce::jmin (radius, stackBlurMaxRadius);
    const auto divisor = stackBlurDivisor (radius);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const auto channels = data.pixelStride;
    std::vector<juce::uint32> stack ((size_t) (2 * radius + 1));
    for (int y = 0; y < data.height; ++y)
        for (int c = 0; c < channels; ++c)
            blurLine (data.getLinePointer (y) + c, data.width, (size_t) channels, radius, divisor, stack);
    for (int x = 0; x < data.width; ++x)
        for (int c = 0; c < channels; ++c)
            blurLine (data.getPixelPointer (x, 0) + c, data.height, (size_t) data.lineStride, radius, divisor, stack);
}

} // namespace pixels

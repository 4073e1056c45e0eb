/*
 * Blurs an image by running a sliding window along each row and then along each column, one byte
 * channel at a time. stackBlur looks up the multiplier and shift for the radius and hands them to
 * blurLine, with a scratch stack that the calls share. blurLine overwrites its line as it goes, so
 * the stack is what keeps the unblurred values behind the current one. Running sums stand in for
 * adding up the window, so the work per value doesn't grow with the radius.
 */
#include "ui/pixels/StackBlur.h"

#include <vector>

namespace pixels
{
namespace
{
// The published tables, one entry per radius 0 to 254: multiplier / 2^shift is 1 / (radius + 1)^2, rounded up.
constexpr std::array<std::uint16_t, stackBlurMaxRadius + 1> multipliers {
    512, 512, 456, 512, 328, 456, 335, 512, 405, 328, 271, 456, 388, 335, 292, 512, 454, 405, 364, 328, 298, 271,
    496, 456, 420, 388, 360, 335, 312, 292, 273, 512, 482, 454, 428, 405, 383, 364, 345, 328, 312, 298, 284, 271,
    259, 496, 475, 456, 437, 420, 404, 388, 374, 360, 347, 335, 323, 312, 302, 292, 282, 273, 265, 512, 497, 482,
    468, 454, 441, 428, 417, 405, 394, 383, 373, 364, 354, 345, 337, 328, 320, 312, 305, 298, 291, 284, 278, 271,
    265, 259, 507, 496, 485, 475, 465, 456, 446, 437, 428, 420, 412, 404, 396, 388, 381, 374, 367, 360, 354, 347,
    341, 335, 329, 323, 318, 312, 307, 302, 297, 292, 287, 282, 278, 273, 269, 265, 261, 512, 505, 497, 489, 482,
    475, 468, 461, 454, 447, 441, 435, 428, 422, 417, 411, 405, 399, 394, 389, 383, 378, 373, 368, 364, 359, 354,
    350, 345, 341, 337, 332, 328, 324, 320, 316, 312, 309, 305, 301, 298, 294, 291, 287, 284, 281, 278, 274, 271,
    268, 265, 262, 259, 257, 507, 501, 496, 491, 485, 480, 475, 470, 465, 460, 456, 451, 446, 442, 437, 433, 428,
    424, 420, 416, 412, 408, 404, 400, 396, 392, 388, 385, 381, 377, 374, 370, 367, 363, 360, 357, 354, 350, 347,
    344, 341, 338, 335, 332, 329, 326, 323, 320, 318, 315, 312, 310, 307, 304, 302, 299, 297, 294, 292, 289, 287,
    285, 282, 280, 278, 275, 273, 271, 269, 267, 265, 263, 261, 259
};

// Paired by index with the multipliers; a shift that grows with the radius keeps the multiplier
// between 257 and 512. The rounding up matters: at radius 2 a flat 255 sums to 2295, and 2295 *
// 456 >> 12 is 255, where 455 would give 254.
constexpr std::array<std::uint8_t, stackBlurMaxRadius + 1> shifts {
    9,  11, 12, 13, 13, 14, 14, 15, 15, 15, 15, 16, 16, 16, 16, 17, 17, 17, 17, 17, 17, 17, 18, 18, 18, 18, 18, 18, 18,
    18, 18, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20,
    20, 20, 20, 20, 20, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21, 21,
    21, 21, 21, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22,
    22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 22, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
    23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23, 23,
    23, 23, 23, 23, 23, 23, 23, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
    24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24
};

/** One pass over n values `step` bytes apart. The stack holds the 2r + 1 values under the window; the sum
    weights them as a triangle, the outgoing half (left of and at the centre) and the incoming half (right of
    it) kept apart so that one step moves the triangle by one value. */
void blurLine (juce::uint8* data, int n, size_t step, int radius, StackBlurDivisor divisor,
               std::vector<juce::uint32>& stack)
{
    const auto last = n - 1;
    // Indices beyond either end read the edge value, so n must be at least 1.
    const auto at = [&] (int i) { return (juce::uint32) data[(size_t) juce::jlimit (0, last, i) * step]; };
    const auto size = 2 * radius + 1;

    juce::uint32 sum = 0, sumIn = 0, sumOut = 0;
    // The index is never above 0 here, so each of these is the line's first value, at weights 1 to
    // radius + 1.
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
        // Each value of the outgoing half loses one weight, the oldest going from 1 to 0, so this
        // has to come before the oldest leaves sumOut.
        sum -= sumOut;

        // The oldest value leaves the window; the next one from the right takes its place in the stack.
        auto oldest = centre + radius + 1;
        if (oldest >= size)
            oldest -= size;
        sumOut -= stack[(size_t) oldest];
        // Lies ahead of the last write and is still unblurred, except after the line's final
        // write, when no output uses it any more.
        const auto incoming = at (x + radius + 1);
        stack[(size_t) oldest] = incoming;
        sumIn += incoming;
        // sumIn already has the new value, which so enters at weight 1 while the others right of
        // the centre gain one.
        sum += sumIn;

        // The value right of the centre crosses to the outgoing half.
        if (++centre >= size)
            centre = 0;
        sumOut += stack[(size_t) centre];
        sumIn -= stack[(size_t) centre];
    }
}
} // namespace

StackBlurDivisor stackBlurDivisor (int radius) noexcept
{
    // A negative radius takes entry 0, where 512 >> 9 leaves a value as it is.
    const auto r = (size_t) juce::jlimit (0, stackBlurMaxRadius, radius);
    return { multipliers[r], shifts[r] };
}

void stackBlur (juce::Image& image, int radius)
{
    if (radius <= 0 || ! image.isValid())
        return;

    // The divisor clamps by itself, but the window must shrink with it: a larger radius' weights
    // would add up to more than it divides by.
    radius = juce::jmin (radius, stackBlurMaxRadius);
    const auto divisor = stackBlurDivisor (radius);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const auto channels = data.pixelStride;
    // blurLine refills all the entries before it reads them, so nothing carries over from one line
    // to the next.
    std::vector<juce::uint32> stack ((size_t) (2 * radius + 1));
    for (int y = 0; y < data.height; ++y)
        for (int c = 0; c < channels; ++c)
            blurLine (data.getLinePointer (y) + c, data.width, (size_t) channels, radius, divisor, stack);
    // Runs on the rows' results, with neighbours in a column one line stride apart.
    for (int x = 0; x < data.width; ++x)
        for (int c = 0; c < channels; ++c)
            blurLine (data.getPixelPointer (x, 0) + c, data.height, (size_t) data.lineStride, radius, divisor, stack);
}
} // namespace pixels

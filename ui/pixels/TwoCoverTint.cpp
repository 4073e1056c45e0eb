/*
 * Lays two flat colours over a background, each at the strength its own cover gives per pixel, and
 * writes the result to the target. The area is first cut to what the four images share. Each row
 * then goes through overFour in blocks of four pixels where SSE2 is built in and active, and what
 * remains goes through over, one pixel at a time. Both truncate the same integer products, so the
 * change from one to the other within a row doesn't show. The second colour is laid on the first
 * one's result, so their order matters.
 */
#include "ui/pixels/TwoCoverTint.h"
#include "ui/pixels/InstructionSet.h"

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pixels
{
namespace
{
// An opaque colour over a premultiplied pixel at a cover's level, as PixelARGB::blend lays it (the level of 255 as
// the colour itself): per channel (c * l) >> 8 plus (p * (256 - (255 * l >> 8))) >> 8, at most 255, with l the
// level but 256 for 255; a level of 0 keeps the pixel.
inline std::uint32_t over (std::uint32_t pixel, std::uint32_t colour, std::uint32_t level) noexcept
{
    // At 256 the colour's part is the colour exactly and keep falls to 1, which truncates the
    // pixel's part to 0. At 128 keep is 129, so 200 over 100 gives 100 + 50 = 150.
    level += level == 255 ? 1u : 0u;
    const auto keep = 0x100 - (255 * level >> 8);
    const auto part = [level, keep] (std::uint32_t c, std::uint32_t p)
    {
        // Two channels share the word, 16 bits apart; a product is at most 255 * 256, so it can't
        // spill into its neighbour.
        const auto x = ((c * level >> 8) & 0x00ff00ff) + ((p * keep >> 8) & 0x00ff00ff);
        // A lane with bit 8 set gets 0x100 - 1 = 0xff or-ed in and reads 255; one without it gets
        // 0x100, which the mask drops.
        return (x | (0x01000100 - ((x >> 8) & 0x00ff00ff))) & 0x00ff00ff;
    };
    // Bytes 0 and 2 first, then 1 and 3. Alpha is treated like the colours, so the channel order
    // makes no difference.
    const auto even = part (colour & 0x00ff00ff, pixel & 0x00ff00ff);
    return even | part ((colour >> 8) & 0x00ff00ff, (pixel >> 8) & 0x00ff00ff) << 8;
}

#if defined(__SSE2__)
// Four pixels as over lays them.
inline __m128i overFour (__m128i pixels, __m128i colour, std::uint32_t levels) noexcept
{
    const auto zero = _mm_setzero_si128();
    auto l = _mm_cvtsi32_si128 ((int) levels);
    l = _mm_unpacklo_epi8 (l, l);
    l = _mm_unpacklo_epi16 (l, l); // each level in its pixel's four bytes
    const auto half = [&] (__m128i p, __m128i level)
    {
        // The compare gives -1 where the level is 255, so subtracting it makes 256, as in over.
        // Products then reach 65280 at most, which fits 16 unsigned bits and needs the logical
        // shifts.
        level = _mm_sub_epi16 (level, _mm_cmpeq_epi16 (level, _mm_set1_epi16 (255)));
        const auto alpha = _mm_srli_epi16 (_mm_mullo_epi16 (level, _mm_set1_epi16 (255)), 8);
        // A level of 0 keeps the full 256 of the pixel, so uncovered pixels in a mixed block come
        // out unchanged.
        const auto kept = _mm_srli_epi16 (_mm_mullo_epi16 (p, _mm_sub_epi16 (_mm_set1_epi16 (256), alpha)), 8);
        return _mm_add_epi16 (_mm_srli_epi16 (_mm_mullo_epi16 (level, colour), 8), kept);
    };
    return _mm_packus_epi16 (half (_mm_unpacklo_epi8 (pixels, zero), _mm_unpacklo_epi8 (l, zero)),
                             half (_mm_unpackhi_epi8 (pixels, zero), _mm_unpackhi_epi8 (l, zero)));
}
#endif
} // namespace

// Four pixels at a time (SSE2) or one: the pixels neither cover reaches are copied.
#if defined(__GNUC__) && ! defined(__clang__)
__attribute__ ((optimize ("no-tree-vectorize")))
#endif
void tintThroughTwoCovers (const juce::Image& background, const juce::Image& firstCover, juce::PixelARGB firstColour,
                           const juce::Image& secondCover, juce::PixelARGB secondColour, juce::Image& target,
                           juce::Rectangle<int> area)
{
    // The rows are indexed without bounds checks below, so the area must lie inside all four
    // images.
    area = area.getIntersection (target.getBounds())
               .getIntersection (background.getBounds())
               .getIntersection (firstCover.getBounds())
               .getIntersection (secondCover.getBounds());
    if (area.isEmpty())
        return;
    jassert (background.getFormat() == juce::Image::ARGB && target.getFormat() == juce::Image::ARGB &&
             firstCover.getFormat() == juce::Image::SingleChannel &&
             secondCover.getFormat() == juce::Image::SingleChannel);

    // Copies of a juce::Image share its pixels, so no pixel data is copied here.
    auto backgroundImage = background, firstImage = firstCover, secondImage = secondCover; // BitmapData: non-const
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const juce::Image::BitmapData from (backgroundImage, x, y, w, h, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData first (firstImage, x, y, w, h, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (secondImage, x, y, w, h, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (target, x, y, w, h, juce::Image::BitmapData::writeOnly);
    jassert (first.pixelStride == 1 && second.pixelStride == 1 && from.pixelStride == 4 && to.pixelStride == 4);
    const std::uint32_t tints[] = { firstColour.getNativeARGB(), secondColour.getNativeARGB() };
#if defined(__SSE2__)
    const auto simd = activeInstructionSet() != InstructionSet::scalar;
    // Two pixels' worth of 16-bit channels, which serves both halves of a block since its pixels
    // take the same colour.
    const auto colours = [] (juce::PixelARGB c)
    { return _mm_unpacklo_epi8 (_mm_set1_epi32 ((int) c.getNativeARGB()), _mm_setzero_si128()); };
    const __m128i firstWide = colours (firstColour), secondWide = colours (secondColour);
#endif
    for (int row = 0; row < h; ++row)
    {
        const auto* source = reinterpret_cast<const std::uint32_t*> (from.getLinePointer (row));
        const auto* a = first.getLinePointer (row);
        const auto* b = second.getLinePointer (row);
        auto* out = reinterpret_cast<std::uint32_t*> (to.getLinePointer (row));
        int i = 0;
#if defined(__SSE2__)
        // With w = 10 this takes pixels 0 to 7 and leaves i at 8 for the loop below; without simd,
        // i stays at 0.
        for (; simd && i + 4 <= w; i += 4)
        {
            std::uint32_t levels[2];
            std::memcpy (levels, a + i, 4);
            std::memcpy (levels + 1, b + i, 4);
            auto four = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (source + i));
            // One comparison tests four levels at once, so the blend is skipped only if all of
            // them are 0.
            if (levels[0] != 0)
                four = overFour (four, firstWide, levels[0]);
            if (levels[1] != 0)
                four = overFour (four, secondWide, levels[1]);
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + i), four);
        }
#endif
        for (; i < w; ++i)
        {
            auto pixel = source[i];
            if (a[i] != 0)
                pixel = over (pixel, tints[0], a[i]);
            // Continues from the first blend: a channel at 150 with 0 laid over it at level 128
            // becomes 150 * 129 >> 8 = 75.
            if (b[i] != 0)
                pixel = over (pixel, tints[1], b[i]);
            out[i] = pixel;
        }
    }
}

} // namespace pixels

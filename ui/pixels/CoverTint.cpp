#include "ui/pixels/CoverTint.h"
#include "ui/pixels/InstructionSet.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pixels
{
GradientTable::GradientTable (const juce::ColourGradient& gradient)
{
    const auto along = gradient.point2 - gradient.point1;
    const float length = along.getDistanceFromOrigin();
    colours.resize ((size_t) juce::jlimit (2, 4096, juce::roundToInt (length) + 1));
    gradient.createLookupTable (colours.data(), (int) colours.size());
    const float squared = along.getDotProduct (along);
    if (squared > 0.0f)
    {
        stepX = along.x / squared;
        stepY = along.y / squared;
        startX = -(gradient.point1.x * stepX + gradient.point1.y * stepY);
    }
}

#if defined(__SSE2__)
namespace
{
// Four table colours over four pixels at their cover levels as PixelARGB::blend lays them: per channel the colour
// scaled by the level (256 for 255, the blend without extra alpha) plus the pixel scaled by 256 less the scaled
// colour's alpha, at most 255; a level of 0 keeps the pixel.
inline __m128i tintFourThroughCover (__m128i pixels, __m128i colours, std::uint32_t levels) noexcept
{
    const auto zero = _mm_setzero_si128();
    auto l = _mm_cvtsi32_si128 ((int) levels);
    l = _mm_unpacklo_epi8 (l, l);
    l = _mm_unpacklo_epi16 (l, l); // each level in its pixel's four bytes
    const auto half = [zero] (__m128i p, __m128i c, __m128i level)
    {
        level = _mm_unpacklo_epi8 (level, zero);
        level = _mm_sub_epi16 (level, _mm_cmpeq_epi16 (level, _mm_set1_epi16 (255)));
        c = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (c, zero), level), 8);
        const auto alpha = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (c, 0xff), 0xff);
        const auto keep = _mm_sub_epi16 (_mm_set1_epi16 (256), alpha);
        return _mm_add_epi16 (c, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (p, zero), keep), 8));
    };
    return _mm_packus_epi16 (half (pixels, colours, l),
                             half (_mm_srli_si128 (pixels, 8), _mm_srli_si128 (colours, 8), _mm_srli_si128 (l, 8)));
}
} // namespace
#endif

// Four pixels at a time (SSE2) or one: the pixels the cover does not reach are copied.
void tintThroughCover (const juce::Image& background, const juce::Image& cover, const GradientTable& gradient,
                       juce::Image& target, juce::Rectangle<int> area)
{
    area = area.getIntersection (target.getBounds())
               .getIntersection (background.getBounds())
               .getIntersection (cover.getBounds());
    if (area.isEmpty() || gradient.colours.empty())
        return;
    jassert (background.getFormat() == juce::Image::ARGB && target.getFormat() == juce::Image::ARGB &&
             cover.getFormat() == juce::Image::SingleChannel);

    auto backgroundImage = background, coverImage = cover; // shared pixels: BitmapData takes a non-const image
    const juce::Image::BitmapData from (backgroundImage, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                        juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData alphas (coverImage, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                          juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (target, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                juce::Image::BitmapData::writeOnly);
    const auto* const table = gradient.colours.data();
    const auto entries = (int) gradient.colours.size();
    const float scaledX = gradient.stepX * (float) entries, lastEntry = (float) (entries - 1);
#if defined(__SSE2__)
    const auto simd = activeInstructionSet() != InstructionSet::scalar && alphas.pixelStride == 1;
    const auto lanes = _mm_setr_epi32 (area.getX(), area.getX() + 1, area.getX() + 2, area.getX() + 3);
#endif
    for (int y = 0; y < area.getHeight(); ++y)
    {
        const auto* source = reinterpret_cast<const juce::PixelARGB*> (from.getLinePointer (y));
        const auto* alpha = alphas.getLinePointer (y);
        auto* out = reinterpret_cast<juce::PixelARGB*> (to.getLinePointer (y));
        // From whole image coordinates, so that a pixel takes the same entry whatever the area.
        const float rowStart = (gradient.startX + (float) (area.getY() + y) * gradient.stepY) * (float) entries;
        // Clamped first, the whole part is the floor.
        const auto colourAt = [&] (int x) -> const juce::PixelARGB&
        { return table[(int) std::min (lastEntry, std::max (0.0f, rowStart + (float) (area.getX() + x) * scaledX))]; };
        int x = 0;
#if defined(__SSE2__)
        for (; simd && x + 4 <= area.getWidth(); x += 4)
        {
            std::uint32_t levels;
            std::memcpy (&levels, alpha + x, 4);
            auto four = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (source + x));
            if (levels != 0)
            {
                // The four entries as colourAt finds them, side by side.
                const auto at = _mm_add_ps (
                    _mm_set1_ps (rowStart),
                    _mm_mul_ps (_mm_cvtepi32_ps (_mm_add_epi32 (lanes, _mm_set1_epi32 (x))), _mm_set1_ps (scaledX)));
                alignas (16) int entry[4];
                _mm_store_si128 (
                    reinterpret_cast<__m128i*> (entry),
                    _mm_cvttps_epi32 (_mm_min_ps (_mm_max_ps (at, _mm_setzero_ps()), _mm_set1_ps (lastEntry))));
                const auto c = [&] (int i) { return (int) table[entry[i]].getNativeARGB(); };
                four = tintFourThroughCover (four, _mm_setr_epi32 (c (0), c (1), c (2), c (3)), levels);
            }
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + x), four);
        }
#endif
        for (; x < area.getWidth(); ++x)
        {
            auto pixel = source[x];
            if (const auto a = alpha[x * alphas.pixelStride]; a != 0)
            {
                if (a == 255)
                    pixel.blend (colourAt (x));
                else
                    pixel.blend (colourAt (x), (juce::uint32) a);
            }
            out[x] = pixel;
        }
    }
}
} // namespace pixels

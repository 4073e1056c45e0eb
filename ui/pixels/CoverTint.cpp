#include "ui/pixels/CoverTint.h"

#include "ui/pixels/LayOver.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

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

namespace
{
#if defined(__SSE2__)
// Four colours at their levels (as atLevel) blended onto four pixels side by side.
inline __m128i blendAtLevels (__m128i colours, std::uint32_t levels, __m128i pixels) noexcept
{
    const auto zero = _mm_setzero_si128();
    auto l = _mm_cvtsi32_si128 ((int) levels);
    l = _mm_unpacklo_epi8 (l, l);
    l = _mm_unpacklo_epi16 (l, l); // each level in its pixel's four bytes
    const auto half = [] (__m128i c, __m128i level)
    {
        level = _mm_sub_epi16 (level, _mm_cmpeq_epi16 (level, _mm_set1_epi16 (255)));
        return _mm_srli_epi16 (_mm_mullo_epi16 (c, level), 8);
    };
    return blendOver (half (_mm_unpacklo_epi8 (colours, zero), _mm_unpacklo_epi8 (l, zero)),
                      half (_mm_unpackhi_epi8 (colours, zero), _mm_unpackhi_epi8 (l, zero)), pixels);
}
#endif

// The colours of a row of a gradient table from its pixel `left` on, one per pixel.
struct GradientRow
{
    const juce::PixelARGB* table;
    float start, step, lastEntry; // the row's table position at x = 0 and its step per pixel
    int left;

    // Clamped first, the whole part is the floor.
    const juce::PixelARGB& one (size_t, int i) const noexcept
    {
        return table[(int) std::min (lastEntry, std::max (0.0f, start + (float) (left + i) * step))];
    }
#if defined(__SSE2__)
    __m128i four (size_t, int i) const noexcept
    {
        // The pixels' x as floats (exact below 2^24) from a scalar one, so the index stays in its register.
        const auto x = _mm_add_ps (_mm_set1_ps ((float) (left + i)), _mm_setr_ps (0.0f, 1.0f, 2.0f, 3.0f));
        const auto at = _mm_add_ps (_mm_set1_ps (start), _mm_mul_ps (x, _mm_set1_ps (step)));
        alignas (16) int entry[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (entry),
                         _mm_cvttps_epi32 (_mm_min_ps (_mm_max_ps (at, _mm_setzero_ps()), _mm_set1_ps (lastEntry))));
        const auto c = [this, &entry] (int e) { return (int) table[entry[e]].getNativeARGB(); };
        return _mm_setr_epi32 (c (0), c (1), c (2), c (3));
    }
#endif
};

// One colour per cover, the same on every pixel.
struct FlatColours
{
    std::array<juce::PixelARGB, 2> colours;

    const juce::PixelARGB& one (size_t cover, int) const noexcept { return colours[cover]; }
#if defined(__SSE2__)
    __m128i four (size_t cover, int) const noexcept { return _mm_set1_epi32 ((int) colours[cover].getNativeARGB()); }
#endif
};

// Writes the area of the target (within every image): the background's pixels with each cover's colours over them in
// turn, four pixels at a time (SSE2) or one; the pixels no cover reaches are copied. rowColours (left, y) gives the
// colours of row y from pixel left on: one (cover, i) pixel left + i's, four (cover, i) those from it side by side.
template <size_t numCovers, typename RowColours>
#if defined(__GNUC__) && ! defined(__clang__)
__attribute__ ((optimize ("no-tree-loop-vectorize"))) // GCC's vectorised pixel loop runs slower
#endif
void tintThrough (const juce::Image& background, const std::array<const juce::Image*, numCovers>& covers,
                  juce::Image& target, juce::Rectangle<int> area, RowColours rowColours)
{
    area = area.getIntersection (target.getBounds()).getIntersection (background.getBounds());
    for (const auto* cover : covers)
        area = area.getIntersection (cover->getBounds());
    if (area.isEmpty())
        return;
    jassert (background.getFormat() == juce::Image::ARGB && target.getFormat() == juce::Image::ARGB);
    const auto left = area.getX(), top = area.getY(), w = area.getWidth(), h = area.getHeight();
    const juce::Image::BitmapData from (background, left, top, w, h);
    juce::Image::BitmapData to (target, left, top, w, h, juce::Image::BitmapData::writeOnly);
    std::array<std::optional<juce::Image::BitmapData>, numCovers> levels;
    for (size_t k = 0; k < numCovers; ++k)
    {
        jassert (covers[k]->getFormat() == juce::Image::SingleChannel);
        levels[k].emplace (*covers[k], left, top, w, h);
        jassert (levels[k]->pixelStride == 1);
    }
    [[maybe_unused]] const auto simd = tintsTakeSse2();
    for (int row = 0; row < h; ++row)
    {
        const auto* source = reinterpret_cast<const juce::uint32*> (from.getLinePointer (row));
        auto* out = reinterpret_cast<juce::uint32*> (to.getLinePointer (row));
        std::array<const juce::uint8*, numCovers> level;
        for (size_t k = 0; k < numCovers; ++k)
            level[k] = levels[k]->getLinePointer (row);
        const auto colours = rowColours (left, top + row);
        int i = 0;
#if defined(__SSE2__)
        for (; simd && i + 4 <= w; i += 4)
        {
            auto four = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (source + i));
            for (size_t k = 0; k < numCovers; ++k)
            {
                std::uint32_t fourLevels;
                std::memcpy (&fourLevels, level[k] + i, 4);
                if (fourLevels != 0)
                    four = blendAtLevels (colours.four (k, i), fourLevels, four);
            }
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + i), four);
        }
#endif
        for (; i < w; ++i)
        {
            auto pixel = source[i];
            for (size_t k = 0; k < numCovers; ++k)
                if (const auto l = level[k][i]; l != 0)
                    pixel = blendOver (atLevel (colours.one (k, i).getNativeARGB(), l), pixel);
            out[i] = pixel;
        }
    }
}
} // namespace

void tintThroughCover (const juce::Image& background, const juce::Image& cover, const GradientTable& gradient,
                       juce::Image& target, juce::Rectangle<int> area)
{
    if (gradient.colours.empty())
        return;
    const auto entries = (float) gradient.colours.size();
    // From whole image coordinates, so that a pixel takes the same entry whatever the area.
    tintThrough<1> (background, { &cover }, target, area,
                    [&gradient, entries] (int left, int y)
                    {
                        return GradientRow { gradient.colours.data(),
                                             (gradient.startX + (float) y * gradient.stepY) * entries,
                                             gradient.stepX * entries, entries - 1.0f, left };
                    });
}

void tintThroughTwoCovers (const juce::Image& background, const juce::Image& firstCover, juce::PixelARGB firstColour,
                           const juce::Image& secondCover, juce::PixelARGB secondColour, juce::Image& target,
                           juce::Rectangle<int> area)
{
    const FlatColours colours { { firstColour, secondColour } };
    tintThrough<2> (background, { &firstCover, &secondCover }, target, area, [colours] (int, int) { return colours; });
}
} // namespace pixels

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pixels
{
/** The framework's blend of a premultiplied ARGB pixel over another (as juce::PixelARGB::blend does), one channel:
    over's plus under's times keep / 256, held at 255, where keep is 256 minus over's alpha. The one "over" of the pixel
    kernels (a loop of it over a row's bytes vectorises); the forms below blend a pixel, four (SSE2) and a row. */
inline juce::uint8 blendOver (juce::uint8 over, juce::uint8 under, juce::uint16 keep) noexcept
{
    const auto sum = (juce::uint8) (over + (juce::uint8) ((juce::uint16) (under * keep) >> 8));
    return sum < over ? (juce::uint8) 0xff : sum; // a saturating add
}

/** One packed pixel of over blended onto one of under. */
inline juce::uint32 blendOver (juce::uint32 over, juce::uint32 under) noexcept
{
    const auto keep = (juce::uint16) (0x100u - (over >> 24));
    juce::uint32 blended = 0;
    for (int shift = 0; shift < 32; shift += 8)
        blended |= (juce::uint32) blendOver ((juce::uint8) (over >> shift), (juce::uint8) (under >> shift), keep)
                   << shift;
    return blended;
}

/** A packed colour at a level as PixelARGB::blend takes extra alpha: per channel times level (255 as 256) / 256. */
inline juce::uint32 atLevel (juce::uint32 colour, juce::uint8 level) noexcept
{
    const auto scale = (juce::uint32) level + (level == 255 ? 1u : 0u);
    juce::uint32 scaled = 0;
    for (int shift = 0; shift < 32; shift += 8)
        scaled |= (((colour >> shift & 0xffu) * scale) >> 8) << shift;
    return scaled;
}

#if defined(__SSE2__)
/** Four pixels of over, their channels widened to 16 bits (the first two in low, the last two in high), blended onto
    the four packed pixels of under side by side. */
inline __m128i blendOver (__m128i overLow, __m128i overHigh, __m128i under) noexcept
{
    const auto zero = _mm_setzero_si128();
    const auto half = [] (__m128i o, __m128i u)
    {
        const auto alpha = _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (o, 0xff), 0xff);
        const auto keep = _mm_sub_epi16 (_mm_set1_epi16 (256), alpha);
        return _mm_add_epi16 (o, _mm_srli_epi16 (_mm_mullo_epi16 (u, keep), 8));
    };
    return _mm_packus_epi16 (half (overLow, _mm_unpacklo_epi8 (under, zero)),
                             half (overHigh, _mm_unpackhi_epi8 (under, zero)));
}
#endif

/** Each of count packed pixels of over blended onto under's at the same index into dest (which may be under). */
void blendOver (juce::uint32* dest, const juce::uint32* under, const juce::uint32* over, int count) noexcept;
/** One packed pixel, over, blended onto each of count pixels of under into dest (which may be under). */
void blendOver (juce::uint32* dest, const juce::uint32* under, juce::uint32 over, int count) noexcept;

/** Writes to dest's area each pixel of `over` from overAt on laid over the pixel of `under` at the same place in
    the area, as the framework blends one premultiplied ARGB pixel over another. dest and under are ARGB images of
    one size, over an ARGB image holding the area's size from overAt; parts outside any of them are left out. */
void layOver (juce::Image& dest, const juce::Image& under, juce::Rectangle<int> area, const juce::Image& over,
              juce::Point<int> overAt);

/** Writes to dest's areas each pixel of `over` laid over the pixel of `under` at the same place, as the framework
    blends an ARGB image onto an opaque one, row by row across the areas (which may overlap). dest is RGB, under
    (opaque) and over ARGB, all three of one size. */
void layOverOpaque (juce::Image& dest, const juce::Image& under, const juce::Image& over,
                    std::vector<juce::Rectangle<int>> areas);

/** Writes to dest (RGB) each of the pixels given as index << 32 | ARGB, the index y * width + x, laid over the pixel
    of under (opaque ARGB) at its place, as the framework blends one ARGB pixel over another; both of one size. */
void layOverOpaque (juce::Image& dest, const juce::Image& under, const std::vector<std::uint64_t>& indexedPixels);

/** Copies the source's pixels within the area onto the same pixels of the target, replacing what the target held
    there: what a draw of the source over a cleared target gives, in one pass. Both images share a format. */
void copyPixels (juce::Image& target, const juce::Image& source, juce::Rectangle<int> area);

} // namespace pixels

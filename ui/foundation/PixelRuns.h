#pragma once

#include <juce_graphics/juce_graphics.h>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

/** dest[i] = source[i] with one colour blended over it as PixelARGB::blend does, four pixels at a time where it
    can. dest may be source. */
inline void blendColourOverRun (juce::PixelARGB* dest, const juce::PixelARGB* source, int width,
                                juce::PixelARGB colour) noexcept
{
    int i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    const auto inverse = _mm_set1_epi16 ((short) (0x100 - colour.getAlpha()));
    const auto even = _mm_set1_epi32 ((int) colour.getEvenBytes());
    const auto odd = _mm_set1_epi32 ((int) colour.getOddBytes());
    const auto low = _mm_set1_epi32 (0x00ff00ff), top = _mm_set1_epi16 (0xff);
    for (; i + 4 <= width; i += 4)
    {
        const auto d = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (source + i));
        auto rb = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_and_si128 (d, low), inverse), 8);
        auto ag = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_srli_epi16 (d, 8), inverse), 8);
        rb = _mm_min_epi16 (_mm_add_epi16 (rb, even), top);
        ag = _mm_min_epi16 (_mm_add_epi16 (ag, odd), top);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + i), _mm_or_si128 (rb, _mm_slli_epi16 (ag, 8)));
    }
#endif
    for (; i < width; ++i)
    {
        auto pixel = source[i];
        pixel.blend (colour);
        dest[i] = pixel;
    }
}

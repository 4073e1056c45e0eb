#include "ui/backgrounds/FramePixels.h"

#include "ui/backgrounds/BackgroundFrameCache.h"

#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ORVALENT_FRAME_PIXELS_SSE2 1
#endif

namespace FramePixels
{
void composeBytes (juce::uint8* out, const juce::uint8* source, const juce::uint8* alphas, size_t bytes) noexcept
{
    size_t i = 0;
#if ORVALENT_FRAME_PIXELS_SSE2
    const auto zero = _mm_setzero_si128();
    const auto full = _mm_set1_epi16 (256);
    for (; i + 16 <= bytes; i += 16)
    {
        const auto d = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (out + i));
        const auto a = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (alphas + i));
        const auto s = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (source + i));
        const auto low = _mm_srli_epi16 (
            _mm_mullo_epi16 (_mm_unpacklo_epi8 (d, zero), _mm_sub_epi16 (full, _mm_unpacklo_epi8 (a, zero))), 8);
        const auto high = _mm_srli_epi16 (
            _mm_mullo_epi16 (_mm_unpackhi_epi8 (d, zero), _mm_sub_epi16 (full, _mm_unpackhi_epi8 (a, zero))), 8);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + i), _mm_adds_epu8 (s, _mm_packus_epi16 (low, high)));
    }
#endif
    for (; i < bytes; ++i)
    {
        const auto v = (unsigned) source[i] + (((unsigned) out[i] * (256u - alphas[i])) >> 8);
        out[i] = (juce::uint8) (v > 255u ? 255u : v);
    }
}

void dimBytes (juce::uint8* out, size_t bytes, bool alphaEvery4th, int alphaIndex) noexcept
{
    size_t i = 0;
#if ORVALENT_FRAME_PIXELS_SSE2
    const auto zero = _mm_setzero_si128();
    const auto factor = _mm_set1_epi16 (192);
    alignas (16) juce::uint8 extra[16] = {};
    if (alphaEvery4th)
        for (int k = alphaIndex; k < 16; k += 4)
            extra[k] = 64;
    const auto add = _mm_load_si128 (reinterpret_cast<const __m128i*> (extra));
    for (; i + 16 <= bytes; i += 16)
    {
        const auto d = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (out + i));
        const auto low = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (d, zero), factor), 8);
        const auto high = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (d, zero), factor), 8);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + i), _mm_add_epi8 (_mm_packus_epi16 (low, high), add));
    }
#endif
    for (; i < bytes; ++i)
    {
        out[i] = (juce::uint8) ((out[i] * 192u) >> 8);
        if (alphaEvery4th && (int) (i % 4) == alphaIndex)
            out[i] = (juce::uint8) (out[i] + 64);
    }
}

bool fillOpaque (juce::Graphics& g, int width, int height, juce::Colour colour)
{
    if (! colour.isOpaque())
        return false;

    auto* frame = BackgroundFrameCache::getDirectFrame (g, width, height);
    if (frame == nullptr)
        return false;

    const juce::Image::BitmapData data (*frame, juce::Image::BitmapData::readWrite);
    if (data.width <= 0 || data.height <= 0)
        return true;

    const auto argb = colour.getPixelARGB();
    auto* first = data.getLinePointer (0);
    if (frame->getFormat() == juce::Image::RGB && data.pixelStride == 3)
    {
        for (int x = 0; x < data.width; ++x)
            reinterpret_cast<juce::PixelRGB*> (first + (size_t) x * 3)->set (argb);
    }
    else if (frame->getFormat() == juce::Image::ARGB && data.pixelStride == 4)
    {
        for (int x = 0; x < data.width; ++x)
            reinterpret_cast<juce::PixelARGB*> (first + (size_t) x * 4)->set (argb);
    }
    else
    {
        return false;
    }

    const auto bytes = (size_t) data.width * (size_t) data.pixelStride;
    for (int y = 1; y < data.height; ++y)
        std::memcpy (data.getLinePointer (y), first, bytes);
    return true;
}
} // namespace FramePixels

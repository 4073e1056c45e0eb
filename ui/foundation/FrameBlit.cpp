#include "ui/foundation/FrameBlit.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define FRAME_BLIT_SSE2 1
#else
#define FRAME_BLIT_SSE2 0
#endif

namespace FrameBlit
{
namespace
{
#if JUCE_MAJOR_VERSION == 7
// JUCE 7 keeps a software renderer's current state (target image, transform, clip, fill) in a protected
// member of its base. Naming that member through a derived type gives a pointer to it that can be applied
// to any software renderer; the type is never made.
using SoftwareState = juce::RenderingHelpers::SoftwareRendererSavedState;
using StackContext = juce::RenderingHelpers::StackBasedLowLevelGraphicsContext<SoftwareState>;
using RectangleListClip = SoftwareState::RectangleListRegionType;

struct StateAccess : StackContext
{
    static SoftwareState& get (StackContext& context) { return *(context.*(&StateAccess::stack)); }
};
#endif

#if FRAME_BLIT_SSE2
// Four premultiplied ARGB pixels s over d, per channel min (255, s + ((d * (256 - alpha)) >> 8)) as
// PixelARGB::blend and PixelRGB::blend compute it.
inline __m128i blendFour (__m128i d, __m128i s) noexcept
{
    const auto zero = _mm_setzero_si128();
    auto inverse = _mm_sub_epi32 (_mm_set1_epi32 (256), _mm_srli_epi32 (s, 24));
    inverse = _mm_or_si128 (inverse, _mm_slli_epi32 (inverse, 16));
    const auto inverseLow = _mm_unpacklo_epi32 (inverse, inverse);
    const auto inverseHigh = _mm_unpackhi_epi32 (inverse, inverse);
    const auto low = _mm_add_epi16 (_mm_unpacklo_epi8 (s, zero),
                                    _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (d, zero), inverseLow), 8));
    const auto high = _mm_add_epi16 (_mm_unpackhi_epi8 (s, zero),
                                     _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (d, zero), inverseHigh), 8));
    return _mm_packus_epi16 (low, high);
}

inline bool allZero (__m128i s) noexcept
{
    return _mm_movemask_epi8 (_mm_cmpeq_epi32 (s, _mm_setzero_si128())) == 0xffff;
}

inline bool allOpaque (__m128i s) noexcept
{
    const auto filled = _mm_or_si128 (s, _mm_set1_epi32 (0x00ffffff));
    return _mm_movemask_epi8 (_mm_cmpeq_epi32 (filled, _mm_set1_epi32 (-1))) == 0xffff;
}
#endif

void blendArgbOntoArgb (juce::uint8* dest, const juce::uint8* src, int count) noexcept
{
    int i = 0;
#if FRAME_BLIT_SSE2
    for (; i + 4 <= count; i += 4)
    {
        const auto s = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + 4 * i));
        if (allZero (s))
            continue;
        auto* d = reinterpret_cast<__m128i*> (dest + 4 * i);
        _mm_storeu_si128 (d, allOpaque (s) ? s : blendFour (_mm_loadu_si128 (d), s));
    }
#endif
    for (; i < count; ++i)
        reinterpret_cast<juce::PixelARGB*> (dest + 4 * i)
            ->blend (*reinterpret_cast<const juce::PixelARGB*> (src + 4 * i));
}

void blendArgbOntoRgb (juce::uint8* dest, int destStride, const juce::uint8* src, int count) noexcept
{
    int i = 0;
#if FRAME_BLIT_SSE2
    for (; i + 4 <= count; i += 4)
    {
        const auto s = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + 4 * i));
        if (allZero (s))
            continue;
        auto* d = dest + i * destStride;
        alignas (16) juce::uint32 pixels[4];
        if (allOpaque (s))
        {
            std::memcpy (pixels, src + 4 * i, sizeof (pixels));
        }
        else
        {
            for (int k = 0; k < 4; ++k)
            {
                const auto* p = d + k * destStride;
                pixels[k] = (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16);
            }
            _mm_store_si128 (reinterpret_cast<__m128i*> (pixels),
                             blendFour (_mm_load_si128 (reinterpret_cast<const __m128i*> (pixels)), s));
        }
        for (int k = 0; k < 4; ++k)
        {
            auto* p = d + k * destStride;
            p[0] = (juce::uint8) pixels[k];
            p[1] = (juce::uint8) (pixels[k] >> 8);
            p[2] = (juce::uint8) (pixels[k] >> 16);
        }
    }
#endif
    for (; i < count; ++i)
        reinterpret_cast<juce::PixelRGB*> (dest + i * destStride)
            ->blend (*reinterpret_cast<const juce::PixelARGB*> (src + 4 * i));
}

void copyRgb (juce::uint8* dest, int destStride, juce::Image::PixelFormat destFormat, const juce::uint8* src,
              int srcStride, int count) noexcept
{
    if (destFormat == juce::Image::RGB && destStride == srcStride)
    {
        std::memcpy (dest, src, (size_t) (count * srcStride));
        return;
    }
    int i = 0;
    if (destFormat == juce::Image::ARGB && srcStride == 3)
    {
        // Four bytes read per pixel, the last from the next pixel, while one follows in the row.
        for (; i + 1 < count; ++i)
        {
            juce::uint32 pixel;
            std::memcpy (&pixel, src + 3 * i, sizeof (pixel));
            pixel |= 0xff000000u;
            std::memcpy (dest + 4 * i, &pixel, sizeof (pixel));
        }
    }
    for (; i < count; ++i)
    {
        const auto& s = *reinterpret_cast<const juce::PixelRGB*> (src + i * srcStride);
        if (destFormat == juce::Image::ARGB)
            reinterpret_cast<juce::PixelARGB*> (dest + i * destStride)->set (s);
        else
            reinterpret_cast<juce::PixelRGB*> (dest + i * destStride)->set (s);
    }
}

bool supported (const juce::Image::BitmapData& data) noexcept
{
    return (data.pixelFormat == juce::Image::ARGB && data.pixelStride == 4) ||
           (data.pixelFormat == juce::Image::RGB && data.pixelStride >= 3);
}
} // namespace

bool blit (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> source,
           const juce::AffineTransform& transform)
{
#if JUCE_MAJOR_VERSION == 7
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (renderer == nullptr || ! image.isValid())
        return false;
    source = source.getIntersection (image.getBounds());
    if (source.isEmpty())
        return false;

    auto& state = StateAccess::get (*renderer);
    if (state.clip == nullptr || state.fillType.colour.getAlpha() == 0)
        return true;
    if (state.fillType.colour.getAlpha() != 255)
        return false;
    const auto* clip = dynamic_cast<const RectangleListClip*> (state.clip.get());
    if (clip == nullptr)
        return false;

    // The software renderer's own test for a whole-pixel blit, and its rounding of the offset.
    const auto t = state.transform.getTransformWith (transform);
    constexpr float tolerance = 0.002f;
    if (! (std::abs (t.mat01) < tolerance && std::abs (t.mat10) < tolerance && std::abs (t.mat00 - 1.0f) < tolerance &&
           std::abs (t.mat11 - 1.0f) < tolerance))
        return false;
    auto tx = (int) (t.getTranslationX() * 256.0f);
    auto ty = (int) (t.getTranslationY() * 256.0f);
    if (state.interpolationQuality != juce::Graphics::lowResamplingQuality && ((tx | ty) & 224) != 0)
        return false;
    tx = (tx + 128) >> 8;
    ty = (ty + 128) >> 8;

    const juce::Image::BitmapData srcData (image, source.getX(), source.getY(), source.getWidth(), source.getHeight());
    if (! supported (srcData))
        return false;

    const auto area =
        juce::Rectangle<int> (tx, ty, source.getWidth(), source.getHeight()).getIntersection (state.image.getBounds());
    if (area.isEmpty() || ! clip->clip.intersects (area))
        return true;

    juce::Image::BitmapData destData (state.image, juce::Image::BitmapData::readWrite);
    if (! supported (destData))
        return false;

    for (const auto& clipRect : clip->clip)
    {
        const auto r = clipRect.getIntersection (area);
        for (int y = r.getY(); y < r.getBottom(); ++y)
        {
            auto* dest = destData.getPixelPointer (r.getX(), y);
            const auto* src = srcData.getPixelPointer (r.getX() - tx, y - ty);
            if (srcData.pixelFormat == juce::Image::RGB)
                copyRgb (dest, destData.pixelStride, destData.pixelFormat, src, srcData.pixelStride, r.getWidth());
            else if (destData.pixelFormat == juce::Image::ARGB)
                blendArgbOntoArgb (dest, src, r.getWidth());
            else
                blendArgbOntoRgb (dest, destData.pixelStride, src, r.getWidth());
        }
    }
    return true;
#else
    juce::ignoreUnused (g, image, source, transform);
    return false;
#endif
}

void drawAt (juce::Graphics& g, const juce::Image& image, int x, int y)
{
    if (! blit (g, image, image.getBounds(), juce::AffineTransform::translation ((float) x, (float) y)))
        g.drawImageAt (image, x, y);
}

void drawTransformed (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform)
{
    if (! blit (g, image, image.getBounds(), transform))
        g.drawImageTransformed (image, transform);
}

void draw (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
{
    if (image.isValid() && blit (g, image, image.getBounds(),
                                 juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                     .getTransformToFit (image.getBounds().toFloat(), area)))
        return;
    g.drawImage (image, area);
}

void drawSection (juce::Graphics& g, const juce::Image& image, int dx, int dy, int dw, int dh, int sx, int sy, int sw,
                  int sh)
{
    if (image.isValid() && sw > 0 && sh > 0 && g.getInternalContext().clipRegionIntersects ({ dx, dy, dw, dh }) &&
        blit (g, image, { sx, sy, sw, sh },
              juce::AffineTransform::scale ((float) dw / (float) sw, (float) dh / (float) sh)
                  .translated ((float) dx, (float) dy)))
        return;
    g.drawImage (image, dx, dy, dw, dh, sx, sy, sw, sh);
}
} // namespace FrameBlit

#undef FRAME_BLIT_SSE2

/*
 * Draws a stretched picture by running its own filler over the software renderer's edge table.
 * draw checks that the context, formats and transform are ones it handles, clips the picture's
 * outline to get the table, and iterates it with a StretchFiller for the picture's pixel type. For
 * each span the filler maps both ends back into the picture, steps between them with two SpanSteps
 * and blends the interpolated samples into the target row. False means nothing was drawn and the
 * caller must draw the picture itself; true means the job is finished, even where nothing was
 * visible.
 */
#include "ui/backgrounds/StretchedImageFill.h"

#include "ui/foundation/SoftwareRendererState.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace StretchedImageFill
{
namespace
{
#if JUCE_MAJOR_VERSION == 7
/** The renderer's sample positions along a span: from n1 to n2 in whole steps, the remainder spread. */
struct SpanSteps
{
    // Splits n2 - n1 into whole steps and a remainder carried in modulo, so next needs only
    // additions. From 0 to 10 in 4 steps, step and remainder are 2, modulo starts at -2, and next
    // returns 0, 2, 5, 7. steps must not be zero, as it divides.
    void set (int n1, int n2, int steps, int offset) noexcept
    {
        numSteps = steps;
        step = (n2 - n1) / numSteps;
        remainder = modulo = (n2 - n1) % numSteps;
        n = n1 + offset;
        // Taking one from step brings the remainder into 1 to numSteps, so falling spans use the
        // same carry test. From 0 to -10 in 4 steps, step -2 with remainder -2 becomes -3 with 2,
        // giving 0, -3, -5, -8.
        if (modulo <= 0)
        {
            modulo += numSteps;
            remainder += numSteps;
            --step;
        }
        modulo -= numSteps;
    }

    int next() noexcept
    {
        const auto current = n;
        modulo += remainder;
        n += step;
        if (modulo > 0)
        {
            modulo -= numSteps;
            ++n;
        }
        return current;
    }

    int n = 0, numSteps = 1, step = 0, modulo = 0, remainder = 0;
};

/**
    An edge table filler that samples the picture as the renderer's transformed image fill does at medium and
    high quality (a weighted average of the four pixels around each sample point, two along an edge, the
    nearest outside) and blends each sample into the RGB target at once, without a span buffer between.
*/
template <class SrcPixel>
class StretchFiller
{
public:
    // transform maps picture to target and is inverted once here. Both BitmapData are kept by
    // reference, so they must outlive the filler.
    StretchFiller (const juce::Image::BitmapData& dest, const juce::Image::BitmapData& src,
                   const juce::AffineTransform& transform, int alpha) noexcept
        : inverse (transform.inverted()), destData (dest), srcData (src), extraAlpha (alpha + 1), maxX (src.width - 1),
          maxY (src.height - 1)
    {
    }

    // Has to come before the handlers of a row: they write through line and map currentY back into
    // the picture.
    void setEdgeTableYPos (int y) noexcept
    {
        currentY = y;
        line = destData.getLinePointer (y);
    }

    void handleEdgeTablePixel (int x, int alphaLevel) noexcept
    {
        startSpan (x, 1);
        pixelAt (x)->blend (sample(), (juce::uint32) (alphaLevel * extraAlpha) >> 8);
    }

    void handleEdgeTablePixelFull (int x) noexcept
    {
        startSpan (x, 1);
        pixelAt (x)->blend (sample(), (juce::uint32) extraAlpha);
    }

    void handleEdgeTableLine (int x, int width, int alphaLevel) noexcept
    {
        startSpan (x, width);
        auto* dest = reinterpret_cast<juce::uint8*> (pixelAt (x));
        const auto stride = destData.pixelStride;
        alphaLevel *= extraAlpha;
        alphaLevel >>= 8;
        // Levels from 0xfe up take the blend without an extra alpha. A full line under fill alpha
        // 254 gives 255 * 255 >> 8 = 254 and goes that way too.
        if (alphaLevel < 0xfe)
            for (int i = 0; i < width; ++i, dest += stride)
                reinterpret_cast<juce::PixelRGB*> (dest)->blend (sample(), (juce::uint32) alphaLevel);
        else
            for (int i = 0; i < width; ++i, dest += stride)
                reinterpret_cast<juce::PixelRGB*> (dest)->blend (sample());
    }

    void handleEdgeTableLineFull (int x, int width) noexcept { handleEdgeTableLine (x, width, 255); }

    void handleEdgeTableRectangle (int x, int y, int width, int height, int alphaLevel) noexcept
    {
        while (--height >= 0)
        {
            setEdgeTableYPos (y++);
            handleEdgeTableLine (x, width, alphaLevel);
        }
    }

    void handleEdgeTableRectangleFull (int x, int y, int width, int height) noexcept
    {
        while (--height >= 0)
        {
            setEdgeTableYPos (y++);
            handleEdgeTableLineFull (x, width);
        }
    }

private:
    static constexpr int bytes = (int) sizeof (SrcPixel);

    juce::PixelRGB* pixelAt (int x) const noexcept
    {
        return reinterpret_cast<juce::PixelRGB*> (line + x * destData.pixelStride);
    }

    // Maps the first pixel's centre, and the point numPixels further right, back into the picture
    // in 1/256 pixel units. The offset of -128 puts whole numbers on the centres of picture
    // pixels. At double width, target pixel 1 has its centre at 1.5, which maps to 0.75, or 192;
    // less 128 that is 64, a quarter of the way from picture pixel 0 to 1.
    void startSpan (int x, int numPixels) noexcept
    {
        auto sx = (float) x + 0.5f, sy = (float) currentY + 0.5f;
        auto x1 = sx, y1 = sy;
        sx += (float) numPixels;
        inverse.transformPoints (x1, y1, sx, sy);
        xSteps.set ((int) (x1 * 256.0f), (int) (sx * 256.0f), numPixels, -128);
        ySteps.set ((int) (y1 * 256.0f), (int) (sy * 256.0f), numPixels, -128);
    }

    /** The next sample of the span, with the renderer's arithmetic. */
    forcedinline SrcPixel sample() noexcept
    {
        // Both positions advance with each call, so a span needs exactly one call per target
        // pixel, from left to right.
        const auto hiResX = xSteps.next(), hiResY = ySteps.next();
        const auto loResX = hiResX >> 8, loResY = hiResY >> 8;
        SrcPixel p;
        auto* out = reinterpret_cast<juce::uint8*> (&p);

        // maxX is the last column, so below it a right neighbour exists. A picture one pixel wide
        // has maxX 0 and never averages across.
        if (juce::isPositiveAndBelow (loResX, maxX))
        {
            if (juce::isPositiveAndBelow (loResY, maxY))
            {
                average4 (out, srcData.getPixelPointer (loResX, loResY), (juce::uint32) (hiResX & 255),
                          (juce::uint32) (hiResY & 255));
                return p;
            }
            average2 (out, srcData.getPixelPointer (loResX, loResY < 0 ? 0 : maxY), srcData.pixelStride,
                      (juce::uint32) (hiResX & 255));
            return p;
        }
        if (juce::isPositiveAndBelow (loResY, maxY))
        {
            average2 (out, srcData.getPixelPointer (loResX < 0 ? 0 : maxX, loResY), srcData.lineStride,
                      (juce::uint32) (hiResY & 255));
            return p;
        }
        const auto* nearest = srcData.getPixelPointer (juce::jlimit (0, maxX, loResX), juce::jlimit (0, maxY, loResY));
        p = *reinterpret_cast<const SrcPixel*> (nearest);
        return p;
    }

    forcedinline void average4 (juce::uint8* out, const juce::uint8* src, juce::uint32 subX,
                                juce::uint32 subY) const noexcept
    {
#if defined(__SSE2__)
        // The four weights are (256 - x)(256 - y), x(256 - y), xy and (256 - x)y, so the sum is the columns'
        // vertical sums v (each at most 255 * 256) weighted across. Split into their high and low bytes, both
        // weighted sums fit sixteen bits, and (256 H + L + 32768) >> 16 is (H + (L >> 8) + 128) >> 8 exactly.
        const auto zero = _mm_setzero_si128();
        const auto pair = [&] (const juce::uint8* p)
        {
            if constexpr (bytes == 4)
                return _mm_unpacklo_epi8 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p)), zero);
            // Put together in registers: an eight-byte read of smaller stores would wait for them.
            juce::uint32 first = 0;
            juce::uint16 second = 0;
            std::memcpy (&first, p, 4);
            std::memcpy (&second, p + 4, 2);
            const auto six = (juce::uint64) first | ((juce::uint64) second << 32);
            const auto lanes = _mm_unpacklo_epi8 (_mm_cvtsi64_si128 ((long long) six), zero);
            // Shifting by three lanes brings the right pixel to the high half. The low half's
            // fourth lane still holds a byte of the right pixel, but the final copy takes only
            // three bytes.
            return _mm_unpacklo_epi64 (lanes, _mm_srli_si128 (lanes, 6));
        };
        const auto top = pair (src), below = pair (src + srcData.lineStride);
        const auto vertical = _mm_add_epi16 (_mm_mullo_epi16 (top, _mm_set1_epi16 ((short) (256 - subY))),
                                             _mm_mullo_epi16 (below, _mm_set1_epi16 ((short) subY)));
        const auto across = _mm_set_epi16 ((short) subX, (short) subX, (short) subX, (short) subX, (short) (256 - subX),
                                           (short) (256 - subX), (short) (256 - subX), (short) (256 - subX));
        const auto weigh = [&] (__m128i v)
        {
            const auto products = _mm_mullo_epi16 (v, across);
            return _mm_add_epi16 (products, _mm_srli_si128 (products, 8));
        };
        const auto high = weigh (_mm_srli_epi16 (vertical, 8));
        const auto low = weigh (_mm_and_si128 (vertical, _mm_set1_epi16 (0xff)));
        // The 128 rounds to nearest. For four white pixels vertical is 65280, high is 255 * 256 =
        // 65280 and low is 0, so the sum is 65408, still within sixteen bits, and gives 255.
        const auto sum = _mm_add_epi16 (_mm_add_epi16 (high, _mm_srli_epi16 (low, 8)), _mm_set1_epi16 (128));
        const auto packed = (juce::uint32) _mm_cvtsi128_si32 (_mm_packus_epi16 (_mm_srli_epi16 (sum, 8), zero));
        std::memcpy (out, &packed, (size_t) bytes);
#else
        const auto* below = src + srcData.lineStride;
        const auto* right = src + srcData.pixelStride;
        const auto* belowRight = below + srcData.pixelStride;
        const juce::uint32 w0 = (256 - subX) * (256 - subY), w1 = subX * (256 - subY), w2 = subX * subY,
                           w3 = (256 - subX) * subY;
        for (int k = 0; k < bytes; ++k)
            out[k] =
                (juce::uint8) ((256 * 128 + w0 * src[k] + w1 * right[k] + w2 * belowRight[k] + w3 * below[k]) >> 16);
#endif
    }

    // step is the byte distance to the second pixel: pixelStride for the one to the right,
    // lineStride for the one below.
    forcedinline static void average2 (juce::uint8* out, const juce::uint8* src, int step, juce::uint32 sub) noexcept
    {
        for (int k = 0; k < bytes; ++k)
            out[k] = (juce::uint8) ((128 + (256 - sub) * src[k] + sub * src[step + k]) >> 8);
    }

    const juce::AffineTransform inverse;
    const juce::Image::BitmapData& destData;
    const juce::Image::BitmapData& srcData;
    // extraAlpha is the fill alpha plus one, so an opaque fill multiplies by 256 and the shift by
    // 8 returns the level unchanged.
    const int extraAlpha, maxX, maxY;
    int currentY = 0;
    juce::uint8* line = nullptr;
    SpanSteps xSteps, ySteps;
};

static_assert (sizeof (juce::PixelRGB) == 3 && sizeof (juce::PixelARGB) == 4);
#endif
} // namespace

// All checks come before any pixel is touched, so a refusal leaves the target as it was.
bool draw (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
{
#if JUCE_MAJOR_VERSION == 7
    auto* rendererState = SoftwareRendererState::of (g);
    if (! enabled || rendererState == nullptr || ! image.isValid())
        return false;

    auto& state = *rendererState;
    const auto format = image.getFormat();
    if (state.image.getFormat() != juce::Image::RGB || (format != juce::Image::RGB && format != juce::Image::ARGB) ||
        state.interpolationQuality == juce::Graphics::lowResamplingQuality)
        return false;

    // As the renderer's drawImage: nothing within an empty clip or with a clear fill colour.
    if (state.clip == nullptr || state.fillType.colour.isTransparent())
        return true;

    const auto placed = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                            .getTransformToFit (image.getBounds().toFloat(), area);
    const auto t = state.transform.getTransformWith (placed);
    if (SoftwareRendererState::State::isOnlyTranslationAllowingError (t, 0.002f) || t.isSingularity() ||
        t.mat01 != 0.0f || t.mat10 != 0.0f)
        return false;

    juce::Path outline;
    outline.addRectangle (image.getBounds());
    // The clip is cloned so that cutting it down to the picture's outline leaves the context's own
    // clip alone. Null means that no part of the picture lies inside it.
    auto clipped = state.clip->clone()->clipToPath (outline, t);
    if (clipped == nullptr)
        return true;
    const auto* region = dynamic_cast<const SoftwareRendererState::EdgeTableRegion*> (clipped.get());
    if (region == nullptr)
        return false;

    const juce::Image::BitmapData destData (state.image, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData srcData (image, juce::Image::BitmapData::readOnly);
    // The filler casts bytes to packed pixel types, so bitmaps that keep their pixels further
    // apart are refused.
    if (destData.pixelStride != 3 || srcData.pixelStride != (format == juce::Image::RGB ? 3 : 4))
        return false;

    const auto alpha = state.fillType.colour.getAlpha();
    if (format == juce::Image::RGB)
    {
        StretchFiller<juce::PixelRGB> filler (destData, srcData, t, alpha);
        region->edgeTable.iterate (filler);
    }
    else
    {
        StretchFiller<juce::PixelARGB> filler (destData, srcData, t, alpha);
        region->edgeTable.iterate (filler);
    }
    return true;
#else
    juce::ignoreUnused (g, image, area);
    return false;
#endif
}
} // namespace StretchedImageFill

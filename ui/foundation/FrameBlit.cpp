/*
 * Draws images pixel for pixel onto the software renderer's target when the transform amounts to a
 * whole-pixel move. The draw functions reach blendInto through blit and fall back to
 * juce::Graphics, while blitTransformed passes it optional row spans and leaves the fallback to
 * its caller. blendInto reads the renderer's state, settles offset and target area, then hands a
 * Placement to blendRectangles at full opacity or to blendRuns below it. A true result means the
 * draw is dealt with, even if no pixel changed; false is returned before any pixel is written, so
 * a fallback starts from an untouched target.
 */
#include "ui/foundation/FrameBlit.h"

#include "ui/foundation/SoftwareRendererState.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if (defined(__SSE2__) || defined(_M_X64)) && ! JUCE_ANDROID
#include <emmintrin.h>
#define FRAME_BLIT_SSE2 1
#else
#define FRAME_BLIT_SSE2 0
#endif
#if FRAME_BLIT_SSE2 && defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
// The wider kernels are compiled through target attributes, without raising the instruction set of
// the whole file, and are chosen at run time by hasAvx2 and hasSsse3.
#define FRAME_BLIT_AVX2 1
#else
#define FRAME_BLIT_AVX2 0
#endif

namespace FrameBlit
{
namespace
{
#if FRAME_BLIT_SSE2
// blendFour takes alpha from the fourth word of an unpacked pixel and allOpaque from its top byte;
// another channel order would break both.
static_assert (juce::PixelARGB::indexA == 3, "alpha is the fourth byte of a pixel");

// Four premultiplied pixels s, their opacity scaled by extraAlpha / 256 when it is below 256, over d: per
// channel min (255, s + ((d * (256 - alpha)) >> 8)) as PixelARGB::blend and PixelRGB::blend compute it.
inline __m128i blendFour (__m128i d, __m128i s, juce::uint32 extraAlpha) noexcept
{
    const auto zero = _mm_setzero_si128();
    const auto whole = _mm_set1_epi16 (256);
    auto sLow = _mm_unpacklo_epi8 (s, zero), sHigh = _mm_unpackhi_epi8 (s, zero);
    if (extraAlpha < 256)
    {
        const auto extra = _mm_set1_epi16 ((short) extraAlpha);
        sLow = _mm_srli_epi16 (_mm_mullo_epi16 (sLow, extra), 8);
        sHigh = _mm_srli_epi16 (_mm_mullo_epi16 (sHigh, extra), 8);
    }
    // The shuffles copy a pixel's alpha over its four words. It is read after the extra alpha was
    // applied, so a faded pixel also lets more of the target through. A clear pixel keeps 256
    // parts, which returns d exactly: (d * 256) >> 8 = d.
    const auto keepLow = _mm_sub_epi16 (whole, _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (sLow, 0xff), 0xff));
    const auto keepHigh = _mm_sub_epi16 (whole, _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (sHigh, 0xff), 0xff));
    // With s = 100, alpha 128 and d = 200 a channel becomes 100 + ((200 * 128) >> 8) = 200. The
    // product peaks at 255 * 256 = 65280, which fits sixteen bits only as unsigned, hence the
    // logical shift.
    const auto low = _mm_add_epi16 (sLow, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (d, zero), keepLow), 8));
    const auto high =
        _mm_add_epi16 (sHigh, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (d, zero), keepHigh), 8));
    // Saturation caps sums above 255, which arise when a colour channel exceeds its pixel's alpha.
    return _mm_packus_epi16 (low, high);
}

// Groups of clear pixels change nothing; opaque ones at the full extra alpha replace what is under them.
inline bool allZero (__m128i s) noexcept
{
    // Compares all 32 bits, not just alpha: a pixel of alpha 0 with colour left in it would still
    // add that colour to the target.
    return _mm_movemask_epi8 (_mm_cmpeq_epi32 (s, _mm_setzero_si128())) == 0xffff;
}

inline bool allOpaque (__m128i s) noexcept
{
    // With the colour bits forced to one, a pixel equals -1 exactly when its alpha is 255.
    const auto filled = _mm_or_si128 (s, _mm_set1_epi32 (0x00ffffff));
    return _mm_movemask_epi8 (_mm_cmpeq_epi32 (filled, _mm_set1_epi32 (-1))) == 0xffff;
}
#endif

#if FRAME_BLIT_AVX2
// blendRow's steps of eight pixels; returns how many pixels it blended.
__attribute__ ((target ("avx2"))) int blendEights (juce::PixelARGB* dest, const juce::PixelARGB* source, int width,
                                                   juce::uint32 extraAlpha) noexcept
{
    const auto zero = _mm256_setzero_si256();
    const auto whole = _mm256_set1_epi16 (256);
    const auto extra = _mm256_set1_epi16 ((short) extraAlpha);
    const auto colours = _mm256_set1_epi32 (0x00ffffff), ones = _mm256_set1_epi32 (-1);
    int i = 0;
    for (; i + 8 <= width; i += 8)
    {
        const auto s = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (source + i));
        // Skipped pixels still count in the returned i, so blendRow does not visit them again.
        if (_mm256_testz_si256 (s, s))
            continue;
        auto* d8 = reinterpret_cast<__m256i*> (dest + i);
        if (extraAlpha >= 256 && _mm256_movemask_epi8 (_mm256_cmpeq_epi32 (_mm256_or_si256 (s, colours), ones)) == -1)
        {
            _mm256_storeu_si256 (d8, s);
            continue;
        }
        const auto d = _mm256_loadu_si256 (d8);
        // Unpacking and the later packing both work within 128-bit halves, so the pixels return to
        // their order without a permutation.
        auto sLow = _mm256_unpacklo_epi8 (s, zero), sHigh = _mm256_unpackhi_epi8 (s, zero);
        if (extraAlpha < 256)
        {
            sLow = _mm256_srli_epi16 (_mm256_mullo_epi16 (sLow, extra), 8);
            sHigh = _mm256_srli_epi16 (_mm256_mullo_epi16 (sHigh, extra), 8);
        }
        const auto keepLow =
            _mm256_sub_epi16 (whole, _mm256_shufflehi_epi16 (_mm256_shufflelo_epi16 (sLow, 0xff), 0xff));
        const auto keepHigh =
            _mm256_sub_epi16 (whole, _mm256_shufflehi_epi16 (_mm256_shufflelo_epi16 (sHigh, 0xff), 0xff));
        const auto low = _mm256_add_epi16 (
            sLow, _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpacklo_epi8 (d, zero), keepLow), 8));
        const auto high = _mm256_add_epi16 (
            sHigh, _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpackhi_epi8 (d, zero), keepHigh), 8));
        _mm256_storeu_si256 (d8, _mm256_packus_epi16 (low, high));
    }
    return i;
}

// Evaluated once during static initialisation. Until then it reads false, and blendRow takes its
// narrower steps with the same result.
const bool hasAvx2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}();
#endif

/** blendRow onto pixels of an RGB target, destStride bytes apart. */
void blendRowOntoRgb (juce::uint8* dest, int destStride, const juce::PixelARGB* source, int width,
                      juce::uint32 extraAlpha) noexcept
{
    int i = 0;
#if FRAME_BLIT_SSE2
    for (; i + 4 <= width; i += 4)
    {
        const auto s = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (source + i));
        if (allZero (s))
            continue;
        auto* d = dest + i * destStride;
        // The target's pixels may lie three or more bytes apart, so four of them are gathered
        // here, blended as one vector and scattered again.
        alignas (16) juce::uint32 pixels[4];
        if (extraAlpha >= 256 && allOpaque (s))
        {
            std::memcpy (pixels, source + i, sizeof (pixels));
        }
        else
        {
            for (int k = 0; k < 4; ++k)
            {
                const auto* p = d + k * destStride;
                // The top byte stays 0; whatever the blend makes of it is dropped when the colours
                // are written back.
                pixels[k] = (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16);
            }
            _mm_store_si128 (reinterpret_cast<__m128i*> (pixels),
                             blendFour (_mm_load_si128 (reinterpret_cast<const __m128i*> (pixels)), s, extraAlpha));
        }
        for (int k = 0; k < 4; ++k)
        {
            // Exactly three bytes are written per pixel: at a stride of 3 a fourth would overwrite
            // the start of the next one.
            auto* p = d + k * destStride;
            p[0] = (juce::uint8) pixels[k];
            p[1] = (juce::uint8) (pixels[k] >> 8);
            p[2] = (juce::uint8) (pixels[k] >> 16);
        }
    }
#endif
    // Continues at the i the vector loop reached, for at most three pixels, or for the whole row
    // when that loop is compiled out.
    if (extraAlpha >= 256)
        for (; i < width; ++i)
            reinterpret_cast<juce::PixelRGB*> (dest + i * destStride)->blend (source[i]);
    else
        for (; i < width; ++i)
            reinterpret_cast<juce::PixelRGB*> (dest + i * destStride)->blend (source[i], extraAlpha);
}

#if FRAME_BLIT_AVX2
// Packed RGB pixels to opaque ARGB ones, four a step, from the first pixel whose destination is 16-byte aligned
// to the last whose sixteen source bytes lie in the row. Returns the pixels done, in [first, last) of the row; none
// when the destination is not aligned to whole pixels.
__attribute__ ((target ("ssse3"))) juce::Range<int> expandRgbQuads (juce::uint8* dest, const juce::uint8* src,
                                                                    int count) noexcept
{
    const auto misalign = (int) (reinterpret_cast<std::uintptr_t> (dest) & 15);
    // Steps of four bytes can never reach a 16-byte boundary from such an address, and the aligned
    // store below needs one.
    if ((misalign & 3) != 0)
        return {};
    // Pixels to skip up to the boundary: a misalignment of 4 gives 12 / 4 = 3, and 0 gives 0.
    const auto first = ((16 - misalign) & 15) / 4;
    // Moves each three-byte group into a four-byte slot; -1 puts a zero in the fourth byte, which
    // the OR then turns into alpha 255.
    const auto spread = _mm_setr_epi8 (0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const auto opaque = _mm_set1_epi32 ((int) 0xff000000u);
    auto i = first;
    // Sixteen bytes read for the four pixels' twelve.
    for (; 3 * i + 16 <= 3 * count; i += 4)
    {
        const auto s = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + 3 * i));
        const auto p = _mm_or_si128 (_mm_shuffle_epi8 (s, spread), opaque);
        _mm_store_si128 (reinterpret_cast<__m128i*> (dest + 4 * i), p);
    }
    // Empty when no group fitted: with 8 pixels and first = 3, 9 + 16 is above 24, so the caller
    // converts the whole row another way.
    return { first, juce::jmax (first, i) };
}

// A separate test from hasAvx2, since expandRgbQuads needs nothing beyond SSSE3 and can run where
// AVX2 is absent.
const bool hasSsse3 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("ssse3") != 0;
}();
#endif

void copyRgbToArgb (juce::uint8* dest, const juce::uint8* src, int from, int to) noexcept
{
    // Four bytes read per pixel, the last from the next pixel, while one follows in the row.
    for (int i = from; i < to; ++i)
    {
        juce::uint32 pixel;
        std::memcpy (&pixel, src + 3 * i, sizeof (pixel));
        // Replaces the byte borrowed from the next pixel, whatever its value, by full alpha.
        pixel |= 0xff000000u;
        std::memcpy (dest + 4 * i, &pixel, sizeof (pixel));
    }
}

void copyRgb (juce::uint8* dest, int destStride, juce::Image::PixelFormat destFormat, const juce::uint8* src,
              int srcStride, int count) noexcept
{
    // With equal strides the row is copied whole, including any padding byte between pixels.
    if (destFormat == juce::Image::RGB && destStride == srcStride)
    {
        std::memcpy (dest, src, (size_t) (count * srcStride));
        return;
    }
    int i = 0;
    if (destFormat == juce::Image::ARGB && srcStride == 3)
    {
#if FRAME_BLIT_AVX2
        if (hasSsse3 && count >= 8)
        {
            const auto quads = expandRgbQuads (dest, src, count);
            if (! quads.isEmpty())
            {
                // Converts the pixels ahead of the aligned groups; the call after this block takes
                // those behind them.
                copyRgbToArgb (dest, src, 0, quads.getStart());
                i = quads.getEnd();
            }
        }
#endif
        // Stops one short, because the last pixel has no successor to lend its fourth byte. For 8
        // pixels on an aligned target the groups do 0 to 3, this call 4 to 6 and the loop below
        // pixel 7.
        copyRgbToArgb (dest, src, i, count - 1);
        i = juce::jmax (i, count - 1);
    }
    // Takes that last pixel, or the whole row for layouts without a fast path, such as RGB pixels
    // four bytes apart going to ARGB.
    for (; i < count; ++i)
    {
        const auto& s = *reinterpret_cast<const juce::PixelRGB*> (src + i * srcStride);
        if (destFormat == juce::Image::ARGB)
            reinterpret_cast<juce::PixelARGB*> (dest + i * destStride)->set (s);
        else
            reinterpret_cast<juce::PixelRGB*> (dest + i * destStride)->set (s);
    }
}

/** Blends pixels of a run of a row at extraAlpha: the run's first pixel with the fill's extra alpha as ImageFill
    blends it, the others with the run's level of it, or plainly when that level is full. */
void blendRun (const juce::Image::BitmapData& dest, juce::uint8* d, const juce::PixelARGB* s, int width,
               bool firstOfRun, juce::uint32 extraAlpha) noexcept
{
    const auto ontoArgb = dest.pixelFormat == juce::Image::ARGB;
    if (firstOfRun && extraAlpha < 256)
    {
        if (ontoArgb)
            reinterpret_cast<juce::PixelARGB*> (d)->blend (*s, extraAlpha);
        else
            reinterpret_cast<juce::PixelRGB*> (d)->blend (*s, extraAlpha);
        d += dest.pixelStride;
        ++s;
        --width;
    }
    if (width <= 0)
        return;
    // The rest of the run has its own rounding: an extraAlpha of 129 gives (255 * 129) >> 8 = 128,
    // so the first pixel is scaled by 129 and the others by 128.
    const auto runAlpha = (255u * extraAlpha) >> 8;
    // From 254 up the level counts as full. An extraAlpha of 255 gives 254, so all but the first
    // pixel blend plainly; 254 gives 253 and still scales.
    const auto alpha = runAlpha >= 0xfe ? 256u : runAlpha;
    if (ontoArgb)
        blendRow (reinterpret_cast<juce::PixelARGB*> (d), s, width, alpha);
    else
        blendRowOntoRgb (d, dest.pixelStride, s, width, alpha);
}

/** The runs of a row: the rectangles crossing it, within [left, right), with touching ones joined. */
int rowRuns (const std::vector<juce::Rectangle<int>>& rectangles, int y, int left, int right,
             std::vector<juce::Range<int>>& runs)
{
    runs.clear();
    for (const auto& r : rectangles)
        if (y >= r.getY() && y < r.getBottom())
        {
            const auto start = juce::jmax (left, r.getX()), end = juce::jmin (right, r.getRight());
            if (start < end)
                runs.emplace_back (start, end);
        }
    // Joining looks only at the run before, so the runs have to be in order of their start.
    std::sort (runs.begin(), runs.end(), [] (auto a, auto b) { return a.getStart() < b.getStart(); });
    size_t joined = 0;
    for (size_t i = 0; i < runs.size(); ++i)
    {
        // Ranges that merely touch are joined too: [0, 10) and [10, 20) become [0, 20). Left
        // apart, pixel 10 would count as the first of a run and be blended at a different level.
        // Writing in place works because joined never passes i.
        if (joined > 0 && runs[joined - 1].getEnd() >= runs[i].getStart())
            runs[joined - 1] = runs[joined - 1].getUnionWith (runs[i]);
        else
            runs[joined++] = runs[i];
    }
    runs.resize (joined);
    return (int) joined;
}

/** Where the image's pixels land: the source's part of the image, its offset to the target, and the rows' spans. */
struct Placement
{
    // A reference, so the bitmap data must outlive the Placement; blendInto keeps both on its
    // stack.
    const juce::Image::BitmapData& source; // the pixels of `area`
    juce::Rectangle<int> area;
    juce::Point<int> offset;
    // One range per image row, in image columns, or null to blend the full width.
    const RowSpans* spans;

    /** Narrows [start, end) of target row y to its span; false when nothing is left. */
    bool narrow (int y, int& start, int& end) const noexcept
    {
        // The row index is not checked here: y must lie in the target area, and blendInto has
        // matched the number of spans to the image height.
        if (spans != nullptr)
        {
            // Pixels outside the span are 0: blending them changes nothing at any alpha.
            const auto span = (*spans)[(size_t) (y - offset.y)] + offset.x;
            start = juce::jmax (start, span.getStart());
            end = juce::jmin (end, span.getEnd());
        }
        return start < end;
    }

    const juce::uint8* pixelsAt (int x, int y) const noexcept
    {
        // Goes from target to image coordinates, then to the part that was opened. With offset 100
        // and an area starting at 20, target x 130 is image column 30 and column 10 of the data.
        return source.getPixelPointer (x - offset.x - area.getX(), y - offset.y - area.getY());
    }
};

/** At the full extra alpha every pixel of a run blends alike, so each of the clip's rectangles is blended alone. */
void blendRectangles (const juce::Image::BitmapData& dest, const Placement& p, const juce::RectangleList<int>& clip,
                      juce::Rectangle<int> target)
{
    for (const auto& clipRect : clip)
    {
        const auto r = clipRect.getIntersection (target);
        for (int y = r.getY(); y < r.getBottom(); ++y)
        {
            auto start = r.getX(), end = r.getRight();
            if (! p.narrow (y, start, end))
                continue;
            auto* d = dest.getPixelPointer (start, y);
            const auto* s = p.pixelsAt (start, y);
            // RGB pixels have no alpha to blend by, so they simply replace the target's.
            if (p.source.pixelFormat == juce::Image::RGB)
                copyRgb (d, dest.pixelStride, dest.pixelFormat, s, p.source.pixelStride, end - start);
            else if (dest.pixelFormat == juce::Image::ARGB)
                blendRow (reinterpret_cast<juce::PixelARGB*> (d), reinterpret_cast<const juce::PixelARGB*> (s),
                          end - start, 256);
            else
                blendRowOntoRgb (d, dest.pixelStride, reinterpret_cast<const juce::PixelARGB*> (s), end - start, 256);
        }
    }
}

/** Below the full extra alpha the first pixel of each run blends apart, so rows are blended run by run. */
void blendRuns (const juce::Image::BitmapData& dest, const Placement& p, const juce::RectangleList<int>& clip,
                juce::Rectangle<int> target, juce::uint32 extraAlpha)
{
    // Kept between draws, so that a draw allocates nothing once they have grown.
    thread_local std::vector<juce::Rectangle<int>> rectangles;
    // Sorted row numbers that cut the target into bands. For target rows 0 to 30 and one rectangle
    // over rows 10 to 20 they are 0, 10, 20 and 30, and the first and last band have no runs.
    thread_local std::vector<int> edges;
    thread_local std::vector<juce::Range<int>> runs;
    rectangles.clear();
    for (const auto& r : clip)
        if (r.intersects (target))
            rectangles.push_back (r.getIntersection (target));

    // Rows between the clip's edges share their runs.
    edges.clear();
    edges.push_back (target.getY());
    edges.push_back (target.getBottom());
    for (const auto& r : rectangles)
        for (const auto y : { r.getY(), r.getBottom() })
            if (y > target.getY() && y < target.getBottom())
                edges.push_back (y);
    std::sort (edges.begin(), edges.end());
    // Duplicates have to go, or they would form bands without rows whose runs are worked out for
    // nothing.
    edges.erase (std::unique (edges.begin(), edges.end()), edges.end());

    for (size_t band = 0; band + 1 < edges.size(); ++band)
    {
        // The band's first row stands for all of it, since no rectangle starts or ends inside a
        // band.
        if (rowRuns (rectangles, edges[band], target.getX(), target.getRight(), runs) == 0)
            continue;
        for (int y = edges[band]; y < edges[band + 1]; ++y)
            for (const auto run : runs)
            {
                // Each row narrows its own copy, as the runs serve the whole band. If a span cuts
                // off the run's start, the first pixel left is not the run's first and is blended
                // at the level of the others.
                auto start = run.getStart(), end = run.getEnd();
                if (p.narrow (y, start, end))
                    blendRun (dest, dest.getPixelPointer (start, y),
                              reinterpret_cast<const juce::PixelARGB*> (p.pixelsAt (start, y)), end - start,
                              start == run.getStart(), extraAlpha);
            }
    }
}

bool supported (const juce::Image::BitmapData& data) noexcept
{
    // ARGB rows are processed as plain arrays of PixelARGB, so their pixels must be exactly four
    // bytes apart. RGB pixels are stepped by their stride and may have padding.
    return (data.pixelFormat == juce::Image::ARGB && data.pixelStride == 4) ||
           (data.pixelFormat == juce::Image::RGB && data.pixelStride >= 3);
}

/** The direct path: the image's pixels within source, anchor (a pixel of the image) landing where transform takes
    user space's origin. */
bool blendInto (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> source, juce::Point<int> anchor,
                const juce::AffineTransform& transform, const RowSpans* spans)
{
#if JUCE_MAJOR_VERSION == 7
    // The renderer's state is read in builds against JUCE 7; with any other major version the
    // function declines and the caller has to draw.
    auto* rendererState = SoftwareRendererState::of (g);
    if (! enabled || rendererState == nullptr || source.isEmpty())
        return false;

    auto& state = *rendererState;
    if (state.clip == nullptr || state.fillType.colour.getAlpha() == 0)
        return true; // the framework draws nothing either
    // Lies between 2 and 256 here, as alpha 0 has returned already; 256 stands for full opacity
    // and selects the kernels that do no scaling.
    const auto extraAlpha = (juce::uint32) state.fillType.colour.getAlpha() + 1;
    // blendRuns reads its source as PixelARGB, so a faded image of another format is declined.
    if (extraAlpha < 256 && image.getFormat() != juce::Image::ARGB)
        return false;
    const auto* clip = dynamic_cast<const SoftwareRendererState::RectangleListRegion*> (state.clip.get());
    if (clip == nullptr)
        return false;

    // The software renderer's own test for a whole-pixel blit, and its rounding of the offset.
    const auto t = state.transform.getTransformWith (transform);
    if (! SoftwareRendererState::State::isOnlyTranslationAllowingError (t, 0.002f))
        return false;
    // Offsets in 1/256 pixel; the mask 224 rejects a fraction of 32/256 or more. 10.05 gives 2572
    // and passes, 10.25 gives 2624 and is declined unless the quality is low. A value just below a
    // whole pixel is declined as well: -0.05 gives -12, which has those bits set.
    auto tx = (int) (t.getTranslationX() * 256.0f), ty = (int) (t.getTranslationY() * 256.0f);
    if (state.interpolationQuality != juce::Graphics::lowResamplingQuality && ((tx | ty) & 224) != 0)
        return false;
    // Adding 128 rounds to the nearest pixel: 10.6 gives 2713 and then 11. Subtracting the anchor
    // makes offset the place of the image's pixel (0, 0), even when only a part is drawn.
    const juce::Point<int> offset (((tx + 128) >> 8) - anchor.x, ((ty + 128) >> 8) - anchor.y);

    const juce::Image::BitmapData srcData (image, source.getX(), source.getY(), source.getWidth(), source.getHeight());
    if (! supported (srcData))
        return false;

    // Limits the work to pixels that exist in both images; the kernels themselves do no bounds
    // checks.
    const auto target = source.translated (offset.x, offset.y).getIntersection (state.image.getBounds());
    if (target.isEmpty() || ! clip->clip.intersectsRectangle (target))
        return true;

    const juce::Image::BitmapData destData (state.image, juce::Image::BitmapData::readWrite);
    if (! supported (destData))
        return false;

    // Spans merely save work, so a set that does not fit the image is dropped and the rows are
    // blended in full. Only the count is compared: spans taken before the image's content changed
    // would go unnoticed and cut off new pixels.
    if (spans != nullptr && (spans->size() != (size_t) image.getHeight() || image.getFormat() != juce::Image::ARGB))
        spans = nullptr;
    const Placement placement { srcData, source, offset, spans };
    if (extraAlpha >= 256)
        blendRectangles (destData, placement, clip->clip, target);
    else
        blendRuns (destData, placement, clip->clip, target, extraAlpha);
    return true;
#else
    juce::ignoreUnused (g, image, source, anchor, transform, spans);
    return false;
#endif
}
} // namespace

// The result describes the pixels as they are now and has to be found again after the image is
// redrawn. Formats other than ARGB get full-width rows.
RowSpans findRowSpans (const juce::Image& image)
{
    RowSpans spans ((size_t) image.getHeight());
    if (image.getFormat() != juce::Image::ARGB)
    {
        std::fill (spans.begin(), spans.end(), juce::Range<int> (0, image.getWidth()));
        return spans;
    }
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < data.height; ++y)
    {
        const auto* row = reinterpret_cast<const juce::uint32*> (data.getLinePointer (y));
        // For a row of five pixels 0, 0, A, B, 0 this ends with { 2, 4 }. In a clear row first
        // runs up to the width, which gives an empty range that Placement::narrow turns into a
        // skipped row.
        int first = 0, last = data.width;
        while (first < last && row[first] == 0)
            ++first;
        while (last > first && row[last - 1] == 0)
            --last;
        spans[(size_t) y] = { first, last };
    }
    return spans;
}

void blendRow (juce::PixelARGB* dest, const juce::PixelARGB* source, int width, juce::uint32 extraAlpha) noexcept
{
    // One index runs through all the stages, so each starts where the one before stopped. With
    // AVX2 a row of 15 is done as 0 to 7, 8 to 11 and then 12 to 14 singly.
    int i = 0;
#if FRAME_BLIT_AVX2
    if (hasAvx2 && width >= 8)
        i = blendEights (dest, source, width, extraAlpha);
#endif
#if FRAME_BLIT_SSE2
    for (; i + 4 <= width; i += 4)
    {
        const auto s = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (source + i));
        if (allZero (s))
            continue;
        auto* d = reinterpret_cast<__m128i*> (dest + i);
        _mm_storeu_si128 (d, extraAlpha >= 256 && allOpaque (s) ? s : blendFour (_mm_loadu_si128 (d), s, extraAlpha));
    }
#endif
    if (extraAlpha >= 256)
        for (; i < width; ++i)
            dest[i].blend (source[i]);
    else
        for (; i < width; ++i)
            dest[i].blend (source[i], extraAlpha);
}

bool blit (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> source,
           const juce::AffineTransform& transform)
{
    if (! image.isValid())
        return false;
    source = source.getIntersection (image.getBounds());
    // The anchor is taken after clipping, so the corner of the part inside the image lands on the
    // transform's origin.
    return blendInto (g, image, source, source.getPosition(), transform, nullptr);
}

bool blitTransformed (juce::Graphics& g, const juce::Image& image, const juce::AffineTransform& transform,
                      std::optional<juce::Rectangle<int>> area, const RowSpans* spans)
{
    if (! image.isValid())
        return false;
    auto source = image.getBounds();
    if (area.has_value())
        source = source.getIntersection (*area);
    // There is nothing to draw, so the answer just tells whether this path serves the context;
    // blendInto would return false for an empty source.
    if (source.isEmpty())
        return enabled && dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext()) != nullptr;
    // The anchor (0, 0) keeps the whole image's placement: an area picks which pixels are drawn
    // without moving them.
    return blendInto (g, image, source, {}, transform, spans);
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
    // An area of the image's own size yields a pure move and can take the direct path; a 40 x 20
    // image in an 80 x 40 area is scaled by 2 and goes to drawImage.
    if (image.isValid() && blit (g, image, image.getBounds(),
                                 juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                                     .getTransformToFit (image.getBounds().toFloat(), area)))
        return;
    g.drawImage (image, area);
}

void drawSection (juce::Graphics& g, const juce::Image& image, int dx, int dy, int dw, int dh, int sx, int sy, int sw,
                  int sh)
{
    // The size tests come first because the scale divides by sw and sh. With dw = sw and dh = sh
    // the scale is 1 and the section can be copied directly.
    if (image.isValid() && sw > 0 && sh > 0 && g.getInternalContext().clipRegionIntersects ({ dx, dy, dw, dh }) &&
        blit (g, image, { sx, sy, sw, sh },
              juce::AffineTransform::scale ((float) dw / (float) sw, (float) dh / (float) sh)
                  .translated ((float) dx, (float) dy)))
        return;
    g.drawImage (image, dx, dy, dw, dh, sx, sy, sw, sh);
}
} // namespace FrameBlit

#undef FRAME_BLIT_SSE2
#undef FRAME_BLIT_AVX2

#include "ui/views/StereoFieldFrame.h"

#include "ui/foundation/FrameBlit.h"
#include "ui/foundation/PixelRuns.h"
#include "ui/foundation/SoftwareRendererState.h"
#include "ui/views/StereoFieldImages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

#if ((defined(__SSE2__) && defined(__x86_64__)) || defined(_M_X64)) && ! JUCE_ANDROID
#include <emmintrin.h>
#define STEREO_FRAME_SSE2 1
#else
#define STEREO_FRAME_SSE2 0
#endif
#if STEREO_FRAME_SSE2 && defined(__GNUC__)
#include <immintrin.h>
#define STEREO_FRAME_AVX2 1
#else
#define STEREO_FRAME_AVX2 0
#endif

namespace
{
/** Records an edge table's levels per pixel as an image fill would use them: 255 where it blends unscaled. */
struct LevelRecorder
{
    std::uint8_t* levels;
    int width;
    std::uint8_t* row = nullptr;

    void setEdgeTableYPos (int y) noexcept { row = levels + (size_t) y * (size_t) width; }
    void handleEdgeTablePixel (int x, int level) noexcept { row[x] = (std::uint8_t) level; }
    void handleEdgeTablePixelFull (int x) noexcept { row[x] = 255; }
    void handleEdgeTableLine (int x, int count, int level) noexcept
    {
        std::memset (row + x, level >= 0xfe ? 255 : level, (size_t) count);
    }
    void handleEdgeTableLineFull (int x, int count) noexcept { std::memset (row + x, 255, (size_t) count); }
};

bool sameTexel (juce::PixelARGB backA, juce::PixelARGB overA, int levelA, juce::PixelARGB backB, juce::PixelARGB overB,
                int levelB) noexcept
{
    return backA.getNativeARGB() == backB.getNativeARGB() && overA.getNativeARGB() == overB.getNativeARGB() &&
           levelA == levelB;
}

/** A pixel blended over opaque white. */
juce::PixelARGB overWhite (juce::PixelARGB p) noexcept
{
    juce::PixelARGB white (255, 255, 255, 255);
    white.blend (p);
    return white;
}

/** The overlay over what lies under it, to be blended over an opaque background afterwards. Over black that is
    what blending the layers in turn gives; over white, blending once lets more of the background through than
    blending in turn (each blend truncates), so the alpha grows by that excess, which scales with the background. */
inline juce::PixelARGB composed (juce::PixelARGB below, juce::PixelARGB belowOverWhite, juce::PixelARGB over) noexcept
{
    auto p = below;
    p.blend (over);
    auto inTurn = belowOverWhite;
    inTurn.blend (over);
    juce::PixelARGB once (255, 255, 255, 255);
    once.blend (p);
    const auto excess =
        (once.getRed() - inTurn.getRed()) + (once.getGreen() - inTurn.getGreen()) + (once.getBlue() - inTurn.getBlue());
    if (excess > 0)
        p.setAlpha ((juce::uint8) std::min (255, p.getAlpha() + (excess + 1) / 3));
    return p;
}
} // namespace

namespace stereoframe
{
#if STEREO_FRAME_SSE2
// Two pixels side by side, a 16-bit lane per channel: the lit pixel as composed so far, and the same over white.
inline __m128i widen (juce::uint32 a, juce::uint32 b) noexcept
{
    return _mm_unpacklo_epi8 (_mm_set_epi32 (0, 0, (int) b, (int) a), _mm_setzero_si128());
}

inline __m128i widenTwice (juce::uint32 a) noexcept { return widen (a, a); }

// (lane * factor) >> 8 per lane, as PixelARGB's blend scales by an extra alpha and multiplyAlpha by multiplier + 1.
inline __m128i scaled (__m128i lanes, int factor) noexcept
{
    return _mm_srli_epi16 (_mm_mullo_epi16 (lanes, _mm_set1_epi16 ((short) factor)), 8);
}

// PixelARGB::blend of each half of s over the same half of d: min (255, s + ((d * (256 - alpha of s)) >> 8)).
inline __m128i blended (__m128i d, __m128i s) noexcept
{
    const auto keep = _mm_sub_epi16 (_mm_set1_epi16 (256), _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (s, 0xff), 0xff));
    return _mm_min_epi16 (_mm_add_epi16 (s, _mm_srli_epi16 (_mm_mullo_epi16 (d, keep), 8)), _mm_set1_epi16 (255));
}
#endif

#if STEREO_FRAME_AVX2
const bool frameHasAvx2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}();
#endif

} // namespace stereoframe

juce::PixelARGB StereoFieldFrame::composeLitReference (juce::PixelARGB back, juce::PixelARGB over, int level,
                                                       const juce::PixelARGB* colours, const int* coverages,
                                                       int count) noexcept
{
    auto below = back;
    auto belowWhite = overWhite (below);
    for (int j = 0; j < count; ++j)
    {
        if (coverages[j] == 0)
            continue;
        auto p = colours[j];
        p.multiplyAlpha (coverages[j]);
        if (level == 255)
        {
            below.blend (p);
            belowWhite.blend (p);
        }
        else
        {
            below.blend (p, (juce::uint32) level);
            belowWhite.blend (p, (juce::uint32) level);
        }
    }
    return composed (below, belowWhite, over);
}

namespace stereoframe
{
/** StereoFieldFrame::composeLit, inlined into the frame's loop. */
#if defined(__GNUC__)
__attribute__ ((always_inline))
#endif
inline juce::PixelARGB
composeLitPixel (juce::PixelARGB back, juce::PixelARGB over, int level, const juce::PixelARGB* colours,
                 const int* coverages, int count) noexcept
{
#if STEREO_FRAME_SSE2
    // The same blends as composeLitReference, the pixel and its copy over white in one register.
    const auto backBits = back.getNativeARGB();
    const auto white = _mm_set1_epi16 (255);
    // Lanes 0-3 the backdrop, 4-7 the backdrop over white (the blend of clear over clear leaves 0-3 clear).
    auto pair = _mm_or_si128 (blended (widen (0, 0xffffffffu), widen (0, backBits)), widen (backBits, 0));
    for (int j = 0; j < count; ++j)
    {
        if (coverages[j] == 0)
            continue;
        auto p = scaled (widenTwice (colours[j].getNativeARGB()), coverages[j] + 1);
        if (level != 255)
            p = scaled (p, level);
        pair = blended (pair, p);
    }
    // composed: the pixel and its copy over white, each under the overlay; the pixel alone over white.
    const auto underOverlay = blended (pair, widenTwice (over.getNativeARGB()));
    const auto once = blended (white, _mm_unpacklo_epi64 (underOverlay, underOverlay));
    const auto difference = _mm_sub_epi16 (once, _mm_srli_si128 (underOverlay, 8));
    const auto d = (juce::uint64) _mm_cvtsi128_si64 (difference);
    const auto excess = (int) (std::int16_t) (d & 0xffff) + (int) (std::int16_t) ((d >> 16) & 0xffff) +
                        (int) (std::int16_t) ((d >> 32) & 0xffff);
    const auto packed = (juce::uint32) _mm_cvtsi128_si32 (_mm_packus_epi16 (underOverlay, underOverlay));
    juce::PixelARGB result;
    std::memcpy (static_cast<void*> (&result), &packed, 4);
    if (excess > 0)
        result.setAlpha ((juce::uint8) std::min (255, result.getAlpha() + (excess + 1) / 3));
    return result;
#else
    return StereoFieldFrame::composeLitReference (back, over, level, colours, coverages, count);
#endif
}
} // namespace stereoframe

juce::PixelARGB StereoFieldFrame::composeLit (juce::PixelARGB back, juce::PixelARGB over, int level,
                                              const juce::PixelARGB* colours, const int* coverages, int count) noexcept
{
    return stereoframe::composeLitPixel (back, over, level, colours, coverages, count);
}

void StereoFieldFrame::setLayers (const juce::Image& backdropIn, const juce::Image& overlayIn, const juce::Path& shape,
                                  const juce::AffineTransform& toPixels)
{
    const auto backdrop = backdropIn.convertedToFormat (juce::Image::ARGB);
    const auto overlay = overlayIn.convertedToFormat (juce::Image::ARGB);
    width = backdrop.getWidth();
    height = backdrop.getHeight();
    jassert (overlay.getBounds() == backdrop.getBounds());
    frame = juce::Image (juce::Image::ARGB, width, height, false);

    std::vector<std::uint8_t> shapeLevels ((size_t) (width * height), 0);
    const juce::EdgeTable table ({ 0, 0, width, height }, shape, toPixels);
    LevelRecorder recorder { shapeLevels.data(), width };
    table.iterate (recorder);

    texels.assign ((size_t) (width * height), {});
    marks.assign (((size_t) (width * height) + 63) / 64, 0);
    odd.assign (marks.size(), 0);
    rowTexels.assign ((size_t) height, {});
    rowRanges.assign ((size_t) height, {});
    rowExtents.assign ((size_t) height, {});
    rowsPerIndex = 1.0 / (double) std::max (1, width);
    // floor (n / width) = (n * m) >> (31 + l) for 0 <= n < 2^31, with l = ceil (log2 (width)) and
    // m = ceil (2^(31 + l) / width).
    int l = 0;
    while ((1ll << l) < (long long) width)
        ++l;
    rowShift = 31 + l;
    rowMultiplier = ((std::uint64_t { 1 } << rowShift) + (std::uint64_t) width - 1) / (std::uint64_t) width;
    litStarts.assign ((size_t) height + 1, 0);
    litPixels.clear();
    oddStarts.assign ((size_t) height + 1, 0);
    oddPixels.clear();
    shown.clear();
    fresh.clear();
    litFound.clear();
    imageCurrent = true;
    rowsDirect = width * height >= directFrom;
    ownUnder.assign (2 * (size_t) width, {});
    rowSpans.clear();
    numLayers = 0;
    const juce::Image::BitmapData b (backdrop, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData o (overlay, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData f (frame, juce::Image::BitmapData::writeOnly);
    jassert (f.lineStride == width * 4);
    for (int top = 0; top < height; top += StereoFieldImages::bandRows)
    {
        int left = width, right = 0;
        for (int y = top; y < std::min (height, top + StereoFieldImages::bandRows); ++y)
        {
            const auto* back = reinterpret_cast<const juce::PixelARGB*> (b.getLinePointer (y));
            const auto* over = reinterpret_cast<const juce::PixelARGB*> (o.getLinePointer (y));
            auto* out = reinterpret_cast<juce::PixelARGB*> (f.getLinePointer (y));
            for (int x = 0; x < width; ++x)
            {
                const auto index = (size_t) (y * width + x);
                auto& t = texels[index];
                t.back = back[x];
                t.over = over[x];
                t.clean = composed (back[x], overWhite (back[x]), over[x]);
                t.level = shapeLevels[index];
                out[x] = t.clean;
                if (t.clean.getAlpha() != 0 || t.level != 0)
                {
                    left = std::min (left, x);
                    right = std::max (right, x + 1);
                    auto& extent = rowExtents[(size_t) y];
                    extent = extent.isEmpty() ? juce::Range<int> (x, x + 1) : extent.getUnionWith (x + 1);
                }
            }
        }
        for (int y = top; y < std::min (height, top + StereoFieldImages::bandRows); ++y)
            findRowTexel (y);
        if (left < right)
            rowSpans.push_back ({ left, top, right - left, std::min (StereoFieldImages::bandRows, height - top) });
    }
}

void StereoFieldFrame::findRowTexel (int y)
{
    // The row's texel: that of its longest run of equal texels that are not clear; pixels unlike it between its first
    // and last, and unlike a clear one outside those, are odd.
    const auto* row = texels.data() + (size_t) y * (size_t) width;
    int best = 0, bestLength = 0;
    for (int x = 0; x < width;)
    {
        auto end = x + 1;
        while (end < width &&
               sameTexel (row[end].back, row[end].over, row[end].level, row[x].back, row[x].over, row[x].level))
            ++end;
        const auto isClear = row[x].back.getNativeARGB() == 0 && row[x].over.getNativeARGB() == 0 && row[x].level == 0;
        if (! isClear && end - x > bestLength)
        {
            best = x;
            bestLength = end - x;
        }
        x = end;
    }
    const auto& t = row[best];
    const auto isRows = [&] (const Texel& u) { return sameTexel (u.back, u.over, u.level, t.back, t.over, t.level); };
    int first = 0, last = width;
    while (first < last && ! isRows (row[first]))
        ++first;
    while (last > first && ! isRows (row[last - 1]))
        --last;
    rowTexels[(size_t) y] = t;
    rowRanges[(size_t) y] = { first, last };
    const juce::PixelARGB clear (0, 0, 0, 0);
    for (int x = 0; x < width; ++x)
    {
        const auto inRange = x >= first && x < last;
        const auto& u = row[x];
        if (inRange ? ! isRows (u) : ! sameTexel (u.back, u.over, u.level, clear, clear, 0))
        {
            const auto index = (size_t) y * (size_t) width + (size_t) x;
            odd[index >> 6] |= std::uint64_t { 1 } << (index & 63);
            oddPixels.push_back ({ x, u.clean });
        }
    }
    oddStarts[(size_t) y + 1] = (int) oddPixels.size();
}

const StereoFieldFrame::Texel& StereoFieldFrame::texelAt (int index) const noexcept
{
    static const Texel clear {};
    if (((odd[(size_t) index >> 6] >> (index & 63)) & 1) != 0)
        return texels[(size_t) index];
    auto y = (int) ((double) index * rowsPerIndex);
    if (y * width > index)
        --y;
    else if ((y + 1) * width <= index)
        ++y;
    return rowRanges[(size_t) y].contains (index - y * width) ? rowTexels[(size_t) y] : clear;
}

void StereoFieldFrame::begin() { numLayers = 0; }

void StereoFieldFrame::addDots (const DotLayer& dots, juce::Colour colour)
{
    if (! frame.isValid() || numLayers >= (int) layers.size())
        return;
    layers[(size_t) numLayers++] = { &dots, colour.getPixelARGB() }; // premultiplied
}

void StereoFieldFrame::finish()
{
    if (! frame.isValid())
        return;
    // A frame drawn through the framework takes its lit pixels here; one drawn straight takes them when it is read.
    const juce::Image::BitmapData f (frame, juce::Image::BitmapData::readWrite);
    auto* out = rowsDirect ? nullptr : reinterpret_cast<juce::PixelARGB*> (f.data);
    auto* texel = texels.data();
    auto* mark = marks.data();
    const auto* oddBits = odd.data();
    const auto isOdd = [oddBits] (int index) { return ((oddBits[index >> 6] >> (index & 63)) & 1) != 0; };
    const auto size = width * height;

    // Each lit pixel once: the backdrop, every layer's dots over it in turn, then the overlay. The pixels lie far
    // apart: their memory is asked for a few pixels ahead (more of it in a frame too large for the caches).
    constexpr size_t ahead = 48;
    if (out == nullptr && numLayers == 1 && finishOneLayerInRows())
    {
        numLayers = 0;
        imageCurrent = false;
        return;
    }
    litFound.clear();
    fresh.clear();
    juce::PixelARGB colours[std::tuple_size_v<decltype (layers)>];
    for (int k = 0; k < numLayers; ++k)
        colours[k] = layers[(size_t) k].colour;
    auto inRowOrder = true;
    int lastRow = 0;
    for (int k = 0; k < numLayers; ++k)
    {
        // Marks keep a pixel that more than one layer lit to the first, and the image's pixels lit this frame from
        // being shown without dots.
        const auto marking = k > 0 || k + 1 < numLayers || out != nullptr;
        const auto& lit = layers[(size_t) k].dots->getLit();
        const auto& own = layers[(size_t) k].dots->getLitCoverages();
        for (size_t n = 0; n < lit.size(); ++n)
        {
            if (out == nullptr && n + 2 * ahead < lit.size() && lit[n + 2 * ahead] < size)
                __builtin_prefetch (oddBits + (lit[n + 2 * ahead] >> 6));
            if (n + ahead < lit.size() && lit[n + ahead] < size)
            {
                if (isOdd (lit[n + ahead]))
                    __builtin_prefetch (texel + lit[n + ahead]);
                if (out != nullptr)
                    __builtin_prefetch (out + lit[n + ahead], 1);
                else
                    for (int j = k + 1; j < numLayers; ++j)
                        layers[(size_t) j].dots->prefetchCoverage (lit[n + ahead]);
            }
            const auto index = lit[n];
            if (index >= size)
                continue;
            const auto& t = texelAt (index);
            if (t.level == 0)
                continue;
            if (marking)
            {
                auto& word = mark[index >> 6];
                const auto bit = std::uint64_t { 1 } << (index & 63);
                if ((word & bit) != 0)
                    continue;
                word |= bit;
            }
            int coverages[std::tuple_size_v<decltype (layers)>];
            coverages[0] = own[n];
            for (int j = k + 1; j < numLayers; ++j)
                coverages[j - k] = layers[(size_t) j].dots->coverageAtIndex (index);
            const auto pixel =
                stereoframe::composeLitPixel (t.back, t.over, t.level, colours + k, coverages, numLayers - k);
            if (out != nullptr)
            {
                out[index] = pixel;
                fresh.push_back (index);
                continue;
            }
            const auto row = rowOf (index);
            inRowOrder = inRowOrder && row >= lastRow;
            lastRow = row;
            litFound.push_back ({ index, pixel });
        }
    }
    const auto layersMarked = numLayers > 1 || out != nullptr;
    numLayers = 0;

    if (out != nullptr)
    {
        // The last frame's dots that are gone.
        for (size_t n = 0; n < shown.size(); ++n)
        {
            if (n + ahead < shown.size())
                if (const auto later = shown[n + ahead]; ((mark[later >> 6] >> (later & 63)) & 1) == 0)
                {
                    if (isOdd (later))
                        __builtin_prefetch (texel + later);
                    __builtin_prefetch (out + later, 1);
                }
            if (const auto index = shown[n]; ((mark[index >> 6] >> (index & 63)) & 1) == 0)
                out[index] = texelAt (index).clean;
        }
        for (const auto index : fresh)
            mark[index >> 6] = 0;
        std::swap (shown, fresh);
        return;
    }
    if (layersMarked)
        for (const auto& found : litFound)
            mark[found.index >> 6] = 0;
    imageCurrent = false;

    // The lit pixels by rows, for draw; a large layer's are in order of their rows already.
    litStarts.assign ((size_t) height + 1, 0);
    litPixels.resize (litFound.size());
    if (inRowOrder)
    {
        for (size_t n = 0; n < litFound.size(); ++n)
        {
            const auto y = rowOf (litFound[n].index);
            litPixels[n] = { litFound[n].index - y * width, litFound[n].colour };
            ++litStarts[(size_t) y + 1];
        }
        for (size_t r = 1; r < litStarts.size(); ++r)
            litStarts[r] += litStarts[r - 1];
        return;
    }
    for (const auto& found : litFound)
        ++litStarts[(size_t) rowOf (found.index) + 1];
    for (size_t r = 1; r < litStarts.size(); ++r)
        litStarts[r] += litStarts[r - 1];
    for (const auto& found : litFound)
    {
        const auto y = rowOf (found.index);
        litPixels[(size_t) litStarts[(size_t) y]++] = { found.index - y * width, found.colour };
    }
    for (auto r = (size_t) height; r > 0; --r)
        litStarts[r] = litStarts[r - 1];
    litStarts[0] = 0;
}

bool StereoFieldFrame::finishOneLayerInRows()
{
    // The one layer's pixels go by rows (as a large layer lights them): each is composed straight into its row's
    // list, the row followed as it goes. A pixel of an earlier row leaves it to the general way.
    const auto& dots = *layers[0].dots;
    const auto colour = layers[0].colour;
    const auto& lit = dots.getLit();
    const auto& coverages = dots.getLitCoverages();
    const auto* oddBits = odd.data();
    const auto isOdd = [oddBits] (int index) { return ((oddBits[index >> 6] >> (index & 63)) & 1) != 0; };
    const auto size = width * height;
    constexpr size_t ahead = 48;
    std::array<juce::PixelARGB, 256> memo;
    std::array<std::uint64_t, 4> known {};
    Texel memoTexel; // of level 0, which no row composes
    int memoRow = -1;
    litPixels.resize (lit.size());
    auto* pixels = litPixels.data();
    int count = 0, y = 0, rowStart = 0;
    litStarts[0] = 0;
    for (size_t n = 0; n < lit.size(); ++n)
    {
        if (n + 2 * ahead < lit.size() && lit[n + 2 * ahead] < size)
            __builtin_prefetch (oddBits + (lit[n + 2 * ahead] >> 6));
        if (n + ahead < lit.size() && lit[n + ahead] < size && isOdd (lit[n + ahead]))
            __builtin_prefetch (texels.data() + lit[n + ahead]);
        const auto index = lit[n];
        if (index >= size)
            continue;
        if (index < rowStart)
            return false;
        while (index >= rowStart + width)
        {
            litStarts[(size_t) ++y] = count;
            rowStart += width;
        }
        const auto x = index - rowStart;
        const int coverage = coverages[n];
        if (isOdd (index))
        {
            if (const auto& t = texels[(size_t) index]; t.level != 0)
                pixels[count++] = { x, stereoframe::composeLitPixel (t.back, t.over, t.level, &colour, &coverage, 1) };
            continue;
        }
        const auto& t = rowTexels[(size_t) y];
        if (t.level == 0 || ! rowRanges[(size_t) y].contains (x))
            continue;
        // Rows of one texel follow each other (the layers' gradients change slowly): a pixel of a coverage
        // composed on such a row already is that one.
        if (y != memoRow)
        {
            memoRow = y;
            if (! sameTexel (t.back, t.over, t.level, memoTexel.back, memoTexel.over, memoTexel.level))
            {
                memoTexel = t;
                known.fill (0);
            }
        }
        auto& word = known[(size_t) coverage >> 6];
        const auto bit = std::uint64_t { 1 } << (coverage & 63);
        if ((word & bit) == 0)
        {
            memo[(size_t) coverage] = stereoframe::composeLitPixel (t.back, t.over, t.level, &colour, &coverage, 1);
            word |= bit;
        }
        pixels[count++] = { x, memo[(size_t) coverage] };
    }
    while (y < height)
        litStarts[(size_t) ++y] = count;
    litPixels.resize ((size_t) count);
    return true;
}

const juce::Image& StereoFieldFrame::getImage() const
{
    bringImageUpToDate();
    return frame;
}

void StereoFieldFrame::bringImageUpToDate() const
{
    if (imageCurrent || ! frame.isValid())
        return;
    const juce::Image::BitmapData f (frame, juce::Image::BitmapData::readWrite);
    auto* out = reinterpret_cast<juce::PixelARGB*> (f.data);
    auto* mark = marks.data();
    const auto forEachLit = [this] (auto&& visit)
    {
        for (int y = 0; y < height; ++y)
            for (auto n = litStarts[(size_t) y]; n < litStarts[(size_t) y + 1]; ++n)
                visit (y * width + litPixels[(size_t) n].x, litPixels[(size_t) n].colour);
    };
    forEachLit (
        [out, mark] (int index, juce::PixelARGB colour)
        {
            out[index] = colour;
            mark[index >> 6] |= std::uint64_t { 1 } << (index & 63);
        });
    for (const auto index : shown)
        if (((mark[index >> 6] >> (index & 63)) & 1) == 0)
            out[index] = texelAt (index).clean;
    shown.clear();
    forEachLit (
        [this, mark] (int index, juce::PixelARGB)
        {
            mark[index >> 6] = 0;
            shown.push_back (index);
        });
    imageCurrent = true;
}

void StereoFieldFrame::draw (juce::Graphics& g, juce::Rectangle<float> bounds) const
{
    if (! frame.isValid() || (rowsDirect && drawDirectly (g, bounds)))
        return;
    bringImageUpToDate();
    StereoFieldImages::drawInBands (g, frame, bounds, rowSpans);
}

bool StereoFieldFrame::drawDirectly (juce::Graphics& g, juce::Rectangle<float> bounds) const
{
#if JUCE_MAJOR_VERSION == 7
    using State = SoftwareRendererState::State;
    auto* state = SoftwareRendererState::of (g);
    if (! FrameBlit::enabled || state == nullptr || bounds.isEmpty())
        return false;
    if (state->clip == nullptr || state->fillType.colour.getAlpha() == 0)
        return true; // the framework draws nothing either
    const auto* clip = dynamic_cast<const State::RectangleListRegionType*> (state->clip.get());
    if (clip == nullptr || state->fillType.colour.getAlpha() != 255)
        return false;

    // As the software renderer lands an image on whole pixels: its test, and its rounding of the offset.
    const auto placement = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                               .getTransformToFit (frame.getBounds().toFloat(), bounds);
    const auto t = state->transform.getTransformWith (placement);
    if (! State::isOnlyTranslationAllowingError (t, 0.002f))
        return false;
    const auto tx = (int) (t.getTranslationX() * 256.0f), ty = (int) (t.getTranslationY() * 256.0f);
    if (state->interpolationQuality != juce::Graphics::lowResamplingQuality && ((tx | ty) & 224) != 0)
        return false;
    const juce::Point<int> offset ((tx + 128) >> 8, (ty + 128) >> 8);
    const auto target = frame.getBounds().translated (offset.x, offset.y).getIntersection (state->image.getBounds());
    if (target.isEmpty() || ! clip->clip.intersectsRectangle (target))
        return true;
    const juce::Image::BitmapData dest (state->image, juce::Image::BitmapData::readWrite);
    if (dest.pixelFormat != juce::Image::ARGB || dest.pixelStride != 4)
        return false;

    // The target's rows come from memory: each row asks for the one two below as it goes, and for its ends.
    constexpr int aheadRows = 2;
    for (const auto& clipRect : clip->clip)
    {
        const auto r = clipRect.getIntersection (target);
        const auto span = [&] (int y)
        {
            const auto extent = rowExtents[(size_t) (y - offset.y)];
            return juce::Range<int> (std::max (r.getX() - offset.x, extent.getStart()),
                                     std::min (r.getRight() - offset.x, extent.getEnd()));
        };
        for (int y = r.getY(); y < r.getBottom(); ++y)
        {
            const auto ahead = y + aheadRows < r.getBottom();
            if (const auto later = ahead ? span (y + aheadRows) : juce::Range<int>(); ! later.isEmpty())
            {
                __builtin_prefetch (dest.getPixelPointer (later.getStart() + offset.x, y + aheadRows));
                __builtin_prefetch (dest.getPixelPointer (later.getEnd() - 1 + offset.x, y + aheadRows));
            }
            if (const auto here = span (y); ! here.isEmpty())
                blendRow (reinterpret_cast<juce::PixelARGB*> (dest.getPixelPointer (here.getStart() + offset.x, y)),
                          y - offset.y, here.getStart(), here.getEnd(), ahead ? aheadRows * dest.lineStride : 0);
        }
    }
    return true;
#else
    juce::ignoreUnused (g, bounds);
    return false;
#endif
}

namespace stereoframe
{
/** Pixels [0, count) of dest: the colour blended over each, pixel by pixel. */
inline void blendRun (juce::PixelARGB* dest, int count, juce::PixelARGB colour) noexcept
{
    for (int i = 0; i < count; ++i)
        dest[i].blend (colour);
}

#if STEREO_FRAME_AVX2
/** Per channel min (255, colour + ((d * (256 - alpha)) >> 8)) (the colour's even and odd bytes given): the high
    halves of 16-bit products with the channel in the upper byte of its lane. */
__attribute__ ((target ("avx2"))) inline __m256i blendedColour (__m256i d, __m256i inverse, __m256i even,
                                                                __m256i odd) noexcept
{
    const auto top = _mm256_set1_epi16 (0xff);
    const auto rb =
        _mm256_min_epi16 (_mm256_add_epi16 (_mm256_mulhi_epu16 (_mm256_slli_epi16 (d, 8), inverse), even), top);
    const auto ag = _mm256_min_epi16 (
        _mm256_add_epi16 (_mm256_mulhi_epu16 (_mm256_and_si256 (d, _mm256_set1_epi32 ((int) 0xff00ff00u)), inverse),
                          odd),
        top);
    return _mm256_or_si256 (rb, _mm256_slli_epi16 (ag, 8));
}

/** blendRun eight pixels a step, the last few through a mask; asks for the memory ahead bytes on as it goes. */
__attribute__ ((target ("avx2"))) void blendRunInEights (void* dest, int count, juce::PixelARGB colour,
                                                         std::ptrdiff_t ahead) noexcept
{
    const auto inverse = _mm256_set1_epi16 ((short) (0x100 - colour.getAlpha()));
    const auto even = _mm256_set1_epi32 ((int) colour.getEvenBytes());
    const auto oddBytes = _mm256_set1_epi32 ((int) colour.getOddBytes());
    auto* p = static_cast<__m256i*> (dest);
    int i = 0;
    for (; i + 16 <= count; i += 16, p += 2)
    {
        _mm_prefetch (reinterpret_cast<const char*> (p) + ahead, _MM_HINT_T0);
        const auto d0 = _mm256_loadu_si256 (p), d1 = _mm256_loadu_si256 (p + 1);
        _mm256_storeu_si256 (p, blendedColour (d0, inverse, even, oddBytes));
        _mm256_storeu_si256 (p + 1, blendedColour (d1, inverse, even, oddBytes));
    }
    for (; i + 8 <= count; i += 8, ++p)
        _mm256_storeu_si256 (p, blendedColour (_mm256_loadu_si256 (p), inverse, even, oddBytes));
    if (i < count)
    {
        const auto lanes =
            _mm256_cmpgt_epi32 (_mm256_set1_epi32 (count - i), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7));
        auto* q = reinterpret_cast<int*> (p);
        _mm256_maskstore_epi32 (q, lanes, blendedColour (_mm256_maskload_epi32 (q, lanes), inverse, even, oddBytes));
    }
}
#endif
} // namespace stereoframe

void StereoFieldFrame::blendRow (juce::PixelARGB* dest, int y, int from, int to, std::ptrdiff_t ahead) const noexcept
{
    // The row's texel's clean colour over its range (what every pixel there is but the odd and lit ones; outside it
    // they are clear), then the odd and lit pixels' own colour (a lit one's after an odd one's) over what was under
    // them, read before anything was blended.
    const auto* oddBegin = oddPixels.data() + oddStarts[(size_t) y];
    const auto* oddEnd = oddPixels.data() + oddStarts[(size_t) y + 1];
    const auto* litBegin = litPixels.data() + litStarts[(size_t) y];
    const auto* litEnd = litPixels.data() + litStarts[(size_t) y + 1];
    auto* under = ownUnder.data();
    auto* next = under;
    for (const auto* p = oddBegin; p != oddEnd; ++p)
        if (p->x >= from && p->x < to)
            *next++ = dest[p->x - from];
    for (const auto* p = litBegin; p != litEnd; ++p)
        if (p->x >= from && p->x < to)
            *next++ = dest[p->x - from];

    const auto range = rowRanges[(size_t) y];
    const auto colour = rowTexels[(size_t) y].clean;
    const auto start = std::max (from, range.getStart()), end = std::min (to, range.getEnd());
    if (colour.getNativeARGB() != 0 && start < end)
    {
#if STEREO_FRAME_AVX2
        if (stereoframe::frameHasAvx2)
            stereoframe::blendRunInEights (dest + (start - from), end - start, colour, ahead);
        else
#endif
            stereoframe::blendRun (dest + (start - from), end - start, colour);
    }

    next = under;
    for (const auto* p = oddBegin; p != oddEnd; ++p)
        if (p->x >= from && p->x < to)
        {
            auto pixel = *next++;
            pixel.blend (p->colour);
            dest[p->x - from] = pixel;
        }
    for (const auto* p = litBegin; p != litEnd; ++p)
        if (p->x >= from && p->x < to)
        {
            auto pixel = *next++;
            pixel.blend (p->colour);
            dest[p->x - from] = pixel;
        }
}

#include "ui/views/StereoFieldFrame.h"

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
    rowsPerIndex = 1.0 / (double) std::max (1, width);
    changed.clear();
    fresh.clear();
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
        }
    }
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
    const juce::Image::BitmapData f (frame, juce::Image::BitmapData::readWrite);
    auto* out = reinterpret_cast<juce::PixelARGB*> (f.data);
    auto* texel = texels.data();
    auto* mark = marks.data();
    const auto* oddBits = odd.data();
    const auto isOdd = [oddBits] (int index) { return ((oddBits[index >> 6] >> (index & 63)) & 1) != 0; };
    const auto size = width * height;

    // Each lit pixel once: the backdrop, every layer's dots over it in turn, then the overlay. The pixels lie far
    // apart: their memory is asked for a few pixels ahead.
    constexpr size_t ahead = 48;
    fresh.clear();
    juce::PixelARGB colours[std::tuple_size_v<decltype (layers)>];
    for (int k = 0; k < numLayers; ++k)
        colours[k] = layers[(size_t) k].colour;
    for (int k = 0; k < numLayers; ++k)
    {
        const auto& lit = layers[(size_t) k].dots->getLit();
        for (size_t n = 0; n < lit.size(); ++n)
        {
            if (n + ahead < lit.size() && lit[n + ahead] < size)
            {
                if (isOdd (lit[n + ahead]))
                    __builtin_prefetch (texel + lit[n + ahead]);
                __builtin_prefetch (out + lit[n + ahead], 1);
            }
            const auto index = lit[n];
            if (index >= size)
                continue;
            auto& word = mark[index >> 6];
            const auto bit = std::uint64_t { 1 } << (index & 63);
            const auto& t = texelAt (index);
            if ((word & bit) != 0 || t.level == 0)
                continue;
            int coverages[std::tuple_size_v<decltype (layers)>];
            for (int j = k; j < numLayers; ++j)
                coverages[j - k] = layers[(size_t) j].dots->coverageAtIndex (index);
            out[index] = stereoframe::composeLitPixel (t.back, t.over, t.level, colours + k, coverages, numLayers - k);
            word |= bit;
            fresh.push_back (index);
        }
    }

    // The last frame's dots that are gone.
    for (size_t n = 0; n < changed.size(); ++n)
    {
        if (n + ahead < changed.size())
            if (const auto later = changed[n + ahead]; ((mark[later >> 6] >> (later & 63)) & 1) == 0)
            {
                if (isOdd (later))
                    __builtin_prefetch (texel + later);
                __builtin_prefetch (out + later, 1);
            }
        if (const auto index = changed[n]; ((mark[index >> 6] >> (index & 63)) & 1) == 0)
            out[index] = texelAt (index).clean;
    }
    for (const auto index : fresh)
        mark[index >> 6] = 0;
    std::swap (changed, fresh);
    numLayers = 0;
}

void StereoFieldFrame::draw (juce::Graphics& g, juce::Rectangle<float> bounds) const
{
    if (frame.isValid())
        StereoFieldImages::drawInBands (g, frame, bounds, rowSpans);
}

#include "LitPixels.h"

#include "ui/pixels/LayOver.h"

#include <algorithm>
#include <limits>

namespace pixels
{
void LayeredPixels::setLayers (const juce::Image& backdropIn, const juce::Image& overlayIn,
                               const juce::Image& shapeMask)
{
    const auto backdrop = backdropIn.convertedToFormat (juce::Image::ARGB);
    const auto overlay = overlayIn.convertedToFormat (juce::Image::ARGB);
    width = backdrop.getWidth();
    height = backdrop.getHeight();
    jassert (overlay.getBounds() == backdrop.getBounds() && shapeMask.getBounds() == backdrop.getBounds());
    frame = juce::Image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    shown.assign (1, endMark);

    const juce::Image::BitmapData b (backdrop, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData o (overlay, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData m (shapeMask, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData f (frame, juce::Image::BitmapData::writeOnly);
    jassert (shapeMask.getFormat() == juce::Image::SingleChannel);
    const auto levelAt = [&] (int x, int y) { return *m.getPixelPointer (x, y); };
    const auto pixelIn = [] (const juce::Image::BitmapData& data, int x, int y)
    { return *reinterpret_cast<const juce::uint32*> (data.getPixelPointer (x, y)); };

    // Each row keeps runs from its first to its last covered pixel, then one of no coverage to its end; the frame is
    // the backdrop with the overlay blended on it.
    rows.assign ((size_t) height, {});
    runs.clear();
    for (int y = 0; y < height; ++y)
    {
        int from = 0, to = width;
        while (from < to && levelAt (from, y) == 0)
            ++from;
        while (to > from && levelAt (to - 1, y) == 0)
            --to;
        auto& row = rows[(size_t) y];
        row.from = from;
        row.first = runs.size();
        for (int x = 0; x < width; ++x)
        {
            const auto back = pixelIn (b, x, y), over = pixelIn (o, x, y);
            const auto clean = blendOver (over, back);
            *reinterpret_cast<juce::uint32*> (f.getPixelPointer (x, y)) = clean;
            if (x < from || x >= to)
                continue;
            const auto level = levelAt (x, y);
            if (runs.size() > row.first && runs.back().level == level && runs.back().back == back &&
                runs.back().over == over)
                runs.back().end = x + 1;
            else
                runs.push_back ({ x + 1, back, over, clean, level });
        }
        runs.push_back ({ std::numeric_limits<int>::max(), {}, {}, {}, 0 });
    }
    runs.shrink_to_fit();
}

inline const LayeredPixels::Run* LayeredPixels::runAt (int index, Found& found) const noexcept
{
    if (found.run == nullptr || index >= found.rowStart + width)
    {
        const auto& row = rows[(size_t) (index / width)];
        found.rowStart = index / width * width;
        found.from = row.from;
        found.run = runs.data() + row.first;
    }
    const auto x = index - found.rowStart;
    while (x >= found.run->end)
        ++found.run;
    return x < found.from || found.run->level == 0 ? nullptr : found.run;
}

std::size_t LayeredPixels::getKeptBytes() const noexcept
{
    const auto framePixels = frame.isValid() ? (std::size_t) (width * height) : 0;
    return framePixels * sizeof (juce::PixelARGB) + rows.capacity() * sizeof (Row) + runs.capacity() * sizeof (Run) +
           (shown.capacity() + kept.capacity() + merged.capacity() + writes.capacity()) * sizeof (std::uint64_t);
}

void LayeredPixels::compose (const Dots* layers, int numLayers)
{
    if (! frame.isValid())
        return;
    jassert (numLayers <= maxLayers);
    numLayers = std::clamp (numLayers, 0, maxLayers);
    std::array<Dots, maxLayers> in {};
    std::array<juce::uint32, maxLayers> colours {}; // premultiplied
    for (int k = 0; k < numLayers; ++k)
    {
        // The layer's pixels outside the frame are left out.
        const auto& layer = layers[k];
        const auto* const first = std::lower_bound (layer.indices, layer.indices + layer.count, 0);
        const auto* const end = std::lower_bound (first, layer.indices + layer.count, width * height);
        in[(size_t) k] = { first, layer.coverages + (first - layer.indices), (std::size_t) (end - first), {} };
        colours[(size_t) k] = layer.colour.getPixelARGB().getNativeARGB();
    }
    const auto sameColours = numLayers == shownLayers && colours == shownColours;
    shownLayers = numLayers;
    shownColours = colours;

    // The layers merged by index into keys, then the end mark: without branches while both have pixels left (which
    // comes first is as good as random), each step taking one pixel of either or both.
    static_assert (maxLayers == 2);
    const auto [a, aCoverages, aCount, aColour] = in[0];
    const auto [b, bCoverages, bCount, bColour] = in[1];
    merged.resize (aCount + bCount + 1);
    auto* out = merged.data();
    std::size_t i = 0, j = 0;
    while (i < aCount && j < bCount)
        for (auto steps = std::min (aCount - i, bCount - j); steps > 0; --steps)
        {
            const auto x = a[i], y = b[j];
            const auto fromA = (unsigned) (x <= y), fromB = (unsigned) (y <= x);
            *out++ = (std::uint64_t) std::min (x, y) << 32 | (aCoverages[i] & (0u - fromA)) |
                     ((unsigned) bCoverages[j] << 8 & (0u - fromB));
            i += fromA;
            j += fromB;
        }
    for (; i < aCount; ++i)
        *out++ = (std::uint64_t) a[i] << 32 | aCoverages[i];
    for (; j < bCount; ++j)
        *out++ = (std::uint64_t) b[j] << 32 | (unsigned) bCoverages[j] << 8;
    *out++ = endMark;
    merged.resize ((std::size_t) (out - merged.data()));

    // Against the pixels shown (up to the end mark): one lit alike in the same colours is left; one no longer lit is
    // set back to the backdrop with the overlay on it; the others are composed.
    kept.resize (merged.size());
    writes.resize (merged.size() + shown.size());
    auto* keep = kept.data();
    auto* write = writes.data();
    const auto* old = shown.data();
    Found found;
    const auto setBackBelow = [&] (std::uint64_t end)
    {
        for (; *old < end; ++old)
            *write++ = (*old >> 32) << 32 | runAt ((int) (*old >> 32), found)->clean;
    };
    for (const auto* key = merged.data(); *key != endMark; ++key)
    {
        const auto index = (int) (*key >> 32);
        setBackBelow ((std::uint64_t) index << 32);
        if (*old == *key && sameColours)
        {
            *keep++ = *key;
            ++old;
            continue;
        }
        old += (*old >> 32) == (std::uint64_t) index ? 1 : 0;
        const auto* run = runAt (index, found);
        if (run == nullptr) // a pixel shown lies inside the shape
            continue;
        *keep++ = *key;
        // pixel = colour · coverage · level of each layer over the backdrop in turn, then the overlay over that
        auto pixel = run->back;
        for (int k = 0; k < maxLayers; ++k)
            if (const auto coverage = (int) (*key >> (8 * k)) & 0xff; coverage != 0)
            {
                auto lit = reinterpret_cast<const juce::PixelARGB&> (colours[(size_t) k]);
                lit.multiplyAlpha (coverage);
                pixel = blendOver (atLevel (lit.getNativeARGB(), run->level), pixel);
            }
        if (run->over != 0)
            pixel = blendOver (run->over, pixel);
        *write++ = (std::uint64_t) index << 32 | pixel;
    }
    setBackBelow (endMark);
    *keep++ = endMark;
    kept.resize ((std::size_t) (keep - kept.data()));
    shown.swap (kept);

    // The pixels lie far apart in a large frame: each is asked for a few writes ahead.
    const juce::Image::BitmapData f (frame, juce::Image::BitmapData::readWrite);
    jassert (f.lineStride == width * f.pixelStride);
    auto* const pixels = reinterpret_cast<juce::uint32*> (f.data);
    const auto* const first = writes.data();
    const auto numWrites = write - first;
    writes.resize ((std::size_t) numWrites);
    constexpr std::ptrdiff_t ahead = 16;
    for (std::ptrdiff_t n = 0; n < numWrites; ++n)
    {
        if (n + ahead < numWrites)
            __builtin_prefetch (pixels + (first[n + ahead] >> 32), 1);
        pixels[first[n] >> 32] = (juce::uint32) first[n];
    }
}
} // namespace pixels

#include "LitPixels.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace pixels
{
namespace
{
constexpr int keyShift = 32; // a key: index << keyShift | coverages

/** Sorts the keys by their index bits (below 2^indexBits), keeping the order of keys of one index: a radix sort
    of a few passes. */
void sortByIndex (std::vector<std::uint64_t>& keys, std::vector<std::uint64_t>& scratch, int indexBits)
{
    const auto byIndex = [] (std::uint64_t a, std::uint64_t b) { return (a >> keyShift) < (b >> keyShift); };
    if (std::is_sorted (keys.begin(), keys.end(), byIndex))
        return;
    const auto passes = std::max (1, (indexBits + 11) / 12);
    const auto digitBits = (indexBits + passes - 1) / passes;
    const auto digitMask = (std::uint64_t (1) << digitBits) - 1;
    std::vector<std::size_t> counts ((size_t) 1 << digitBits);
    scratch.resize (keys.size());
    for (int pass = 0; pass < passes; ++pass)
    {
        const auto shift = keyShift + pass * digitBits;
        std::fill (counts.begin(), counts.end(), 0);
        for (const auto key : keys)
            ++counts[(size_t) ((key >> shift) & digitMask)];
        std::size_t total = 0;
        for (auto& count : counts)
            total += std::exchange (count, total);
        for (const auto key : keys)
            scratch[counts[(size_t) ((key >> shift) & digitMask)]++] = key;
        keys.swap (scratch);
    }
}
} // namespace

void LayeredPixels::setLayers (const juce::Image& backdropIn, const juce::Image& overlayIn,
                               const juce::Image& shapeMask)
{
    const auto backdrop = backdropIn.convertedToFormat (juce::Image::ARGB);
    const auto overlay = overlayIn.convertedToFormat (juce::Image::ARGB);
    width = backdrop.getWidth();
    height = backdrop.getHeight();
    jassert (overlay.getBounds() == backdrop.getBounds() && shapeMask.getBounds() == backdrop.getBounds());
    frame = juce::Image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    shown.clear();

    const juce::Image::BitmapData b (backdrop, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData o (overlay, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData m (shapeMask, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData f (frame, juce::Image::BitmapData::writeOnly);
    const auto maskStep = m.pixelStride;
    const auto levelAt = [&] (int x, int y)
    {
        return maskStep == 1 ? *m.getPixelPointer (x, y)
                             : reinterpret_cast<const juce::PixelARGB*> (m.getPixelPointer (x, y))->getAlpha();
    };
    const auto pixelIn = [] (const juce::Image::BitmapData& data, int x, int y)
    { return *reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y)); };

    // Each row keeps runs from its first to its last covered pixel; the frame is the backdrop with the overlay
    // blended on it.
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
            auto clean = back;
            clean.blend (over);
            *reinterpret_cast<juce::PixelARGB*> (f.getPixelPointer (x, y)) = clean;
            if (x < from || x >= to)
                continue;
            const auto level = levelAt (x, y);
            if (runs.size() > row.first && runs.back().level == level &&
                runs.back().back.getNativeARGB() == back.getNativeARGB() &&
                runs.back().over.getNativeARGB() == over.getNativeARGB())
                runs.back().end = x + 1;
            else
                runs.push_back ({ x + 1, back, over, clean, level });
        }
        row.last = runs.size();
    }
    runs.shrink_to_fit();
}

inline const LayeredPixels::Run* LayeredPixels::runAt (int index, Found& found) const noexcept
{
    if (found.y < 0 || index < found.rowStart || index >= found.rowStart + width)
    {
        found.y = index / width;
        found.rowStart = found.y * width;
        found.run = nullptr;
    }
    const auto x = index - found.rowStart;
    found.x = x;
    if (found.run == nullptr || x < found.runFrom || x >= found.run->end)
    {
        const auto& row = rows[(size_t) found.y];
        const auto* first = runs.data() + row.first;
        const auto* end = runs.data() + row.last;
        // Pixels in order of their indices go along the row's runs.
        const auto* run = found.run;
        if (run != nullptr && x >= found.runFrom)
            while (run != end && x >= run->end)
                ++run;
        else
            run = std::upper_bound (first, end, x, [] (int at, const Run& r) { return at < r.end; });
        if (x < row.from || run == end)
        {
            found.run = nullptr;
            return nullptr;
        }
        found.run = run;
        found.runFrom = run == first ? row.from : run[-1].end;
    }
    return found.run->level == 0 ? nullptr : found.run;
}

std::size_t LayeredPixels::getKeptBytes() const noexcept
{
    const auto framePixels = frame.isValid() ? (std::size_t) (width * height) : 0;
    return framePixels * sizeof (juce::PixelARGB) + rows.capacity() * sizeof (Row) + runs.capacity() * sizeof (Run) +
           (shown.capacity() + keys.capacity() + scratch.capacity() + writes.capacity()) * sizeof (std::uint64_t);
}

// dest = the written pixel over under's (premultiplied "over"), its red, green and blue; asked for a few ahead.
void LayeredPixels::layWritesOver (juce::Image& dest, const juce::Image& under) const
{
    if (dest.getFormat() != juce::Image::RGB || under.getFormat() != juce::Image::ARGB ||
        dest.getBounds() != frame.getBounds() || under.getBounds() != frame.getBounds())
        return;
    const juce::Image::BitmapData out (dest, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData below (under, juce::Image::BitmapData::readOnly);
    for (std::size_t n = 0; n < writes.size(); ++n)
    {
        if (n + 16 < writes.size())
            __builtin_prefetch (pixelIn (below, writes[n + 16])), __builtin_prefetch (pixelIn (out, writes[n + 16]), 1);
        auto pixel = *reinterpret_cast<const juce::PixelARGB*> (pixelIn (below, writes[n]));
        const auto argb = (juce::uint32) writes[n];
        pixel.blend (*reinterpret_cast<const juce::PixelARGB*> (&argb));
        reinterpret_cast<juce::PixelRGB*> (pixelIn (out, writes[n]))->set (pixel);
    }
}

void LayeredPixels::compose (const Dots* layers, int numLayers)
{
    if (! frame.isValid())
        return;
    jassert (numLayers <= 4);
    numLayers = std::clamp (numLayers, 0, 4);

    // The pixels lit now, each once, by index: index << keyShift | the coverage of layer k in byte k.
    std::array<juce::PixelARGB, 4> colours {};
    std::array<juce::uint32, 4> look {};
    std::size_t count = 0;
    for (int k = 0; k < numLayers; ++k)
        count += layers[k].count;
    keys.resize (count);
    count = 0;
    const auto size = width * height;
    std::array<std::size_t, 5> layerStarts {};
    for (int k = 0; k < numLayers; ++k)
    {
        const auto& layer = layers[k];
        colours[(size_t) k] = layer.colour.getPixelARGB(); // premultiplied
        look[(size_t) k] = colours[(size_t) k].getNativeARGB();
        for (std::size_t n = 0; n < layer.count; ++n)
            if (const auto index = layer.indices[n]; index >= 0 && index < size)
                keys[count++] = (std::uint64_t) index << keyShift | (std::uint64_t) layer.coverages[n] << (8 * k);
        layerStarts[(size_t) k + 1] = count;
    }
    keys.resize (count);
    // Layers lit in order of their indices are merged; others sorted.
    const auto byIndex = [] (std::uint64_t a, std::uint64_t b) { return (a >> keyShift) < (b >> keyShift); };
    auto inOrder = true;
    for (int k = 0; k < numLayers && inOrder; ++k)
        inOrder = std::is_sorted (keys.begin() + (std::ptrdiff_t) layerStarts[(size_t) k],
                                  keys.begin() + (std::ptrdiff_t) layerStarts[(size_t) k + 1], byIndex);
    if (inOrder)
        for (int k = 1; k < numLayers; ++k)
            std::inplace_merge (keys.begin(), keys.begin() + (std::ptrdiff_t) layerStarts[(size_t) k],
                                keys.begin() + (std::ptrdiff_t) layerStarts[(size_t) k + 1], byIndex);
    else
    {
        int indexBits = 1;
        while (indexBits < 31 && (1 << indexBits) < size)
            ++indexBits;
        sortByIndex (keys, scratch, indexBits);
    }
    if (numLayers > 1)
    {
        count = 0;
        for (const auto key : keys)
            if (count > 0 && (keys[count - 1] >> keyShift) == (key >> keyShift))
                keys[count - 1] |= key;
            else
                keys[count++] = key;
        keys.resize (count);
    }

    // Against the pixels shown: one lit alike in the same colours is left; one no longer lit is set back to the
    // backdrop with the overlay on it; the others are composed.
    const auto sameColours = numLayers == shownLayers && look == shownColours;
    shownLayers = numLayers;
    shownColours = look;
    scratch.resize (keys.size());
    writes.resize (keys.size() + shown.size());
    auto* kept = scratch.data();
    auto* write = writes.data();
    const auto* old = shown.data();
    const auto* const oldEnd = old + shown.size();
    Found found;
    const auto setBackBelow = [&] (std::uint64_t end)
    {
        for (; old != oldEnd && *old < end; ++old)
            *write++ = (*old >> keyShift) << 32 | runAt ((int) (*old >> keyShift), found)->clean.getNativeARGB();
    };
    for (const auto key : keys)
    {
        const auto index = (int) (key >> keyShift);
        setBackBelow ((std::uint64_t) index << keyShift);
        const auto wasShown = old != oldEnd && (*old >> keyShift) == (std::uint64_t) index;
        const auto same = wasShown && *old == key && sameColours;
        old += wasShown ? 1 : 0;
        const auto* run = same ? nullptr : runAt (index, found); // a pixel shown lies inside the shape
        if (same || run != nullptr)
            *kept++ = key;
        if (run == nullptr)
            continue;
        // pixel = colour · coverage · level of each layer over the backdrop in turn, then the overlay over that
        auto pixel = run->back;
        for (int k = 0; k < numLayers; ++k)
            if (const auto coverage = (int) (key >> (8 * k)) & 0xff; coverage != 0)
            {
                auto dot = colours[(size_t) k];
                dot.multiplyAlpha (coverage);
                if (run->level == 255)
                    pixel.blend (dot);
                else
                    pixel.blend (dot, run->level);
            }
        pixel.blend (run->over);
        *write++ = (std::uint64_t) index << 32 | pixel.getNativeARGB();
    }
    setBackBelow (~std::uint64_t {});
    scratch.resize ((std::size_t) (kept - scratch.data()));
    shown.swap (scratch);

    // The pixels lie far apart in a large frame: each is asked for a few writes ahead.
    juce::Image::BitmapData f (frame, juce::Image::BitmapData::readWrite);
    const auto* const first = writes.data();
    const auto numWrites = write - first;
    writes.resize ((std::size_t) numWrites);
    constexpr std::ptrdiff_t ahead = 16;
    for (std::ptrdiff_t n = 0; n < numWrites; ++n)
    {
        if (n + ahead < numWrites)
            __builtin_prefetch (pixelIn (f, first[n + ahead]), 1);
        const auto argb = (juce::uint32) first[n];
        std::memcpy (pixelIn (f, first[n]), &argb, sizeof (argb));
    }
}
} // namespace pixels

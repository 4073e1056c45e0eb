#include "LitPixels.h"

#include <algorithm>
#include <array>
#include <utility>

namespace pixels
{
namespace
{
constexpr int keyShift = 10; // a key: index << keyShift | layer << 8 | coverage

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
        const auto* run = std::upper_bound (first, end, x, [] (int at, const Run& r) { return at < r.end; });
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
           shown.capacity() * sizeof (int) + (keys.capacity() + scratch.capacity()) * sizeof (std::uint64_t);
}

void LayeredPixels::compose (const Dots* layers, int numLayers)
{
    if (! frame.isValid())
        return;
    jassert (numLayers <= 4);
    numLayers = std::min (numLayers, 4);
    juce::Image::BitmapData f (frame, juce::Image::BitmapData::readWrite);
    const auto pixelAt = [&f] (int x, int y)
    { return reinterpret_cast<juce::PixelARGB*> (f.data + (std::ptrdiff_t) y * f.lineStride) + x; };

    // Back to the backdrop with the overlay on it.
    Found found;
    for (const auto index : shown)
    {
        *pixelAt (found.x, found.y) = runAt (index, found)->clean;
    }
    shown.clear();

    // pixel = colour · coverage · level of each layer over the backdrop in turn, then the overlay over that
    const auto composeAt = [&] (int index, auto&& blendLayers)
    {
        if (const auto* run = runAt (index, found))
        {
            auto pixel = run->back;
            blendLayers (pixel, run->level);
            pixel.blend (run->over);
            *pixelAt (found.x, found.y) = pixel;
            shown.push_back (index);
        }
    };
    const auto blendDot = [] (juce::PixelARGB& pixel, juce::PixelARGB dot, int coverage, std::uint8_t level)
    {
        dot.multiplyAlpha (coverage);
        if (level == 255)
            pixel.blend (dot);
        else
            pixel.blend (dot, level);
    };

    const auto size = width * height;
    if (numLayers == 1)
    {
        // A layer lights each pixel once.
        const auto& layer = layers[0];
        const auto colour = layer.colour.getPixelARGB(); // premultiplied
        for (std::size_t n = 0; n < layer.count; ++n)
            if (const auto index = layer.indices[n]; index >= 0 && index < size)
                composeAt (index, [&] (juce::PixelARGB& pixel, std::uint8_t level)
                           { blendDot (pixel, colour, (int) layer.coverages[n], level); });
        return;
    }

    // Of several layers, the keys of a pixel come together in the order of the layers.
    keys.clear();
    std::array<juce::PixelARGB, 4> colours;
    for (int k = 0; k < numLayers; ++k)
    {
        const auto& layer = layers[k];
        colours[(size_t) k] = layer.colour.getPixelARGB();
        for (std::size_t n = 0; n < layer.count; ++n)
        {
            const auto index = layer.indices[n];
            if (index >= 0 && index < size)
                keys.push_back ((std::uint64_t) index << keyShift | (std::uint64_t) k << 8 | layer.coverages[n]);
        }
    }
    int indexBits = 1;
    while (indexBits < 40 && (std::int64_t (1) << indexBits) < size)
        ++indexBits;
    sortByIndex (keys, scratch, indexBits);
    for (std::size_t n = 0; n < keys.size();)
    {
        const auto index = (int) (keys[n] >> keyShift);
        auto end = n + 1;
        while (end < keys.size() && (int) (keys[end] >> keyShift) == index)
            ++end;
        composeAt (index,
                   [&] (juce::PixelARGB& pixel, std::uint8_t level)
                   {
                       for (auto k = n; k < end; ++k)
                           blendDot (pixel, colours[(size_t) ((keys[k] >> 8) & 3)], (int) (keys[k] & 0xff), level);
                   });
        n = end;
    }
}
} // namespace pixels

#include "ui/backgrounds/BackgroundLayerCache.h"

#include "ui/backgrounds/BackgroundFrameCache.h"
#include "ui/backgrounds/BackgroundPainters.h"
#include "ui/backgrounds/FramePixels.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/foundation/FrameBlit.h"

#include <array>
#include <cmath>
#include <cstring>

namespace
{
/** Byte k of a frame pixel of this stride takes channel k (red, green, blue, alpha) of a source pixel. */
std::array<int, 4> layerChannelOrder (int stride)
{
    return { stride == 3 ? (int) juce::PixelRGB::indexR : (int) juce::PixelARGB::indexR,
             stride == 3 ? (int) juce::PixelRGB::indexG : (int) juce::PixelARGB::indexG,
             stride == 3 ? (int) juce::PixelRGB::indexB : (int) juce::PixelARGB::indexB,
             (int) juce::PixelARGB::indexA };
}
/** The byte of the renderer's image fill at this opacity: that byte plus one scales the source below 254, else
    nothing does. */
int fillAlphaByte (float opacity)
{
    return opacity <= 0.0f ? 0 : (opacity >= 1.0f ? 255 : juce::roundToInt (opacity * 255.0f));
}
} // namespace

bool BackgroundLayerCache::Slot::matches (int w, int h, float s, juce::Colour c, juce::Point<float> z) const
{
    return image.isValid() && w == width && h == height && s == scale && c == colour && z == size &&
           Theme::ThemeManager::getInstance().getSeeds() == seeds;
}

void BackgroundLayerCache::Slot::prepare (int w, int h, float s, juce::Colour c, juce::Point<float> z, int pixelWidth,
                                          int pixelHeight)
{
    if (image.isValid() && image.getWidth() == pixelWidth && image.getHeight() == pixelHeight)
        FramePixels::clear (image);
    else
        image = juce::Image (juce::Image::ARGB, pixelWidth, pixelHeight, true, juce::SoftwareImageType());

    spriteStride = 0;
    spansValid = false;
    overStride = 0;
    mirrorSum = 0;
    width = w;
    height = h;
    scale = s;
    colour = c;
    size = z;
    seeds = Theme::ThemeManager::getInstance().getSeeds();
}

bool BackgroundLayerCache::copyOntoFrame (juce::Graphics& g, const juce::Image& image, int width, int height,
                                          bool clearWhenNot)
{
    auto* frame = BackgroundFrameCache::getDirectFrame (g, width, height);
    if (frame == nullptr)
        return false;
    const auto refuse = [&]
    {
        if (clearWhenNot)
            FramePixels::clear (*frame);
        return false;
    };
    if (! copies (image, *frame))
        return refuse();

    const juce::Image::BitmapData target (*frame, juce::Image::BitmapData::writeOnly);
    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    const auto bytes = (size_t) target.width * (size_t) target.pixelStride;
    for (int row = 0; row < target.height; ++row)
        std::memcpy (target.getLinePointer (row), source.getLinePointer (row), bytes);
    return true;
}

juce::Image* BackgroundLayerCache::frameOf (juce::Graphics& g, int width, int height)
{
    return BackgroundFrameCache::getDirectFrame (g, width, height);
}

bool BackgroundLayerCache::copies (const juce::Image& image, const juce::Image& frame)
{
    if (! image.isValid() || image.getFormat() != frame.getFormat() || image.getBounds() != frame.getBounds())
        return false;
    const juce::Image::BitmapData target (frame, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    return target.pixelStride == source.pixelStride;
}

float BackgroundLayerCache::scaleOf (juce::Graphics& g)
{
    return juce::jlimit (0.25f, 8.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
}

bool BackgroundLayerCache::composeOntoFrame (juce::Graphics& g, Slot& slot, int x, int y, int width, int height,
                                             bool dim, bool later)
{
    auto* frame = BackgroundFrameCache::getDirectFrame (g, width, height);
    if (frame == nullptr || ! slot.image.isValid() || slot.image.getFormat() != juce::Image::ARGB)
        return false;

    {
        const juce::Image::BitmapData target (*frame, juce::Image::BitmapData::readOnly);
        if (target.pixelStride != 3 && target.pixelStride != 4)
            return false;
        if (dim &&
            (x != 0 || y != 0 || slot.image.getWidth() != target.width || slot.image.getHeight() != target.height))
            return false;
    }

    findSpans (slot);

    if (later && BackgroundFrameCache::finishLater (g, [&slot, x, y, dim] (juce::Image& image, int row0, int row1)
                                                    { composeRows (image, slot, x, y, dim, row0, row1); }))
        return true;
    composeRows (*frame, slot, x, y, dim, 0, frame->getHeight());
    return true;
}

void BackgroundLayerCache::findSpans (Slot& slot)
{
    if (slot.spansValid)
        return;
    // Clear pixels blend to nothing, so each row only needs its span from the first to the last coloured one.
    const auto sw = slot.image.getWidth(), sh = slot.image.getHeight();
    const juce::Image::BitmapData source (slot.image, juce::Image::BitmapData::readOnly);
    slot.spans.resize ((size_t) sh);
    for (int row = 0; row < sh; ++row)
    {
        const auto* pixels = reinterpret_cast<const juce::uint32*> (source.getLinePointer (row));
        auto first = (int) FramePixels::countClearPixels (pixels, (size_t) sw), end = sw;
        while (end > first && pixels[end - 1] == 0)
            --end;
        slot.spans[(size_t) row] = { first, end };
    }
    slot.spansValid = true;
}

void BackgroundLayerCache::composeRows (juce::Image& frame, const Slot& slot, int x, int y, bool dim, int row0,
                                        int row1)
{
    const juce::Image::BitmapData target (frame, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData source (slot.image, juce::Image::BitmapData::readOnly);
    const auto stride = target.pixelStride;

    // Per byte as PixelRGB / PixelARGB::blend: min (255, source + destination x (256 - alpha) / 256).
    const auto y0 = juce::jmax (row0, y), y1 = juce::jmin (row1, y + source.height);
    for (int row = y0; row < y1; ++row)
    {
        const auto span = slot.spans[(size_t) (row - y)];
        const auto x0 = juce::jmax (0, x + span.first), x1 = juce::jmin (target.width, x + span.second);
        if (x0 < x1)
        {
            const auto* pixels = reinterpret_cast<const juce::uint32*> (source.getLinePointer (row - y)) + (x0 - x);
            FramePixels::composeColours (target.getLinePointer (row) + (size_t) x0 * (size_t) stride, pixels,
                                         (size_t) (x1 - x0), stride);
        }
        // The dim of the row while it is at hand, as paintDim does over the whole frame.
        if (dim)
            FramePixels::dimBytes (target.getLinePointer (row), (size_t) target.width * (size_t) stride,
                                   frame.getFormat() == juce::Image::ARGB, (int) juce::PixelARGB::indexA);
    }
}

bool BackgroundLayerCache::blendOntoFrame (juce::Graphics& g, const juce::Image& image, int x, int y, int width,
                                           int height, float opacity)
{
    auto* frame =
        width < 0 ? BackgroundFrameCache::getDirectFrame (g) : BackgroundFrameCache::getDirectFrame (g, width, height);
    if (frame == nullptr || ! image.isValid() || image.getFormat() != juce::Image::ARGB)
        return false;
    {
        const juce::Image::BitmapData target (*frame, juce::Image::BitmapData::readOnly);
        if (target.pixelStride != 3 && target.pixelStride != 4)
            return false;
    }
    blendRows (*frame, image, x, y, opacity, 0, frame->getHeight());
    return true;
}

void BackgroundLayerCache::blendRows (juce::Image& frame, const juce::Image& image, int x, int y, float opacity,
                                      int row0, int row1)
{
    const juce::Image::BitmapData target (frame, juce::Image::BitmapData::readWrite);
    const auto stride = target.pixelStride;
    const auto alphaByte = fillAlphaByte (opacity);
    if (alphaByte == 0)
        return;
    // Each byte scaled by the opacity byte plus one below 254, then blended as a premultiplied pixel.
    const auto extra = (unsigned) alphaByte + 1u;
    const bool scaled = extra < 0xfeu;

    const juce::Image::BitmapData source (image, juce::Image::BitmapData::readOnly);
    const auto x0 = juce::jmax (0, x), x1 = juce::jmin (target.width, x + source.width);
    const auto y0 = juce::jmax (row0, y), y1 = juce::jmin (juce::jmin (row1, target.height), y + source.height);
    constexpr int block = 64;
    juce::uint32 colours[block];
    for (int row = y0; row < y1; ++row)
    {
        const auto* pixels = reinterpret_cast<const juce::uint32*> (source.getLinePointer (row - y)) - x;
        auto* out = target.getLinePointer (row);
        for (int column = x0; column < x1;)
        {
            column += (int) FramePixels::countClearPixels (pixels + column, (size_t) (x1 - column));
            if (column >= x1)
                break;
            const auto count = juce::jmin (block, x1 - column);
            const auto* run = pixels + column;
            if (scaled)
            {
                FramePixels::scaleColours (colours, run, (size_t) count, extra);
                run = colours;
            }
            FramePixels::composeColours (out + (size_t) column * (size_t) stride, run, (size_t) count, stride);
            column += count;
        }
    }
}

bool BackgroundLayerCache::blendSpriteOntoFrame (juce::Graphics& g, Slot& slot, int x, int y, float opacity)
{
    auto* frame = BackgroundFrameCache::getDirectFrame (g);
    if (frame == nullptr || ! slot.image.isValid() || slot.image.getFormat() != juce::Image::ARGB)
        return false;

    const juce::Image::BitmapData target (*frame, juce::Image::BitmapData::readWrite);
    const auto stride = target.pixelStride;
    if (stride != 3 && stride != 4)
        return false;

    const auto alphaByte = fillAlphaByte (opacity);
    if (alphaByte == 0)
        return true;

    const auto sw = slot.image.getWidth(), sh = slot.image.getHeight();
    if (slot.spriteStride != stride || slot.spriteOpacity != alphaByte)
    {
        const auto extra = (unsigned) alphaByte + 1u;
        const bool scaled = extra < 0xfeu;
        const auto order = layerChannelOrder (stride);
        const auto count = (size_t) sw * (size_t) sh * (size_t) stride;
        slot.spriteChannels.resize (count);
        slot.spriteAlphas.resize (count);
        const juce::Image::BitmapData source (slot.image, juce::Image::BitmapData::readOnly);
        slot.spriteRuns.clear();
        slot.spriteRowRuns.assign (1, 0);
        for (int row = 0; row < sh; ++row)
        {
            // Clear pixels blend to nothing: runs a few clear pixels apart are joined.
            const auto* native = reinterpret_cast<const juce::uint32*> (source.getLinePointer (row));
            for (int column = 0; column < sw;)
            {
                column += (int) FramePixels::countClearPixels (native + column, (size_t) (sw - column));
                if (column >= sw)
                    break;
                auto end = column + 1, lastColoured = column;
                while (end < sw && end - lastColoured <= 8)
                    if (native[end++] != 0)
                        lastColoured = end - 1;
                slot.spriteRuns.emplace_back (column, lastColoured + 1);
                column = lastColoured + 1;
            }
            slot.spriteRowRuns.push_back (slot.spriteRuns.size());
        }
        for (int row = 0; row < sh; ++row)
        {
            const auto* pixels = reinterpret_cast<const juce::PixelARGB*> (source.getLinePointer (row));
            for (int column = 0; column < sw; ++column)
            {
                const auto& p = pixels[column];
                unsigned values[4] = { p.getRed(), p.getGreen(), p.getBlue(), p.getAlpha() };
                if (scaled)
                    for (auto& v : values)
                        v = (v * extra) >> 8;
                const auto base = ((size_t) row * (size_t) sw + (size_t) column) * (size_t) stride;
                for (int k = 0; k < 4; ++k)
                    if (k < 3 || stride == 4)
                    {
                        slot.spriteChannels[base + (size_t) order[(size_t) k]] = (juce::uint8) values[(size_t) k];
                        slot.spriteAlphas[base + (size_t) order[(size_t) k]] = (juce::uint8) values[3];
                    }
            }
        }
        slot.spriteStride = stride;
        slot.spriteOpacity = alphaByte;
    }

    const auto x0 = juce::jmax (0, x), x1 = juce::jmin (target.width, x + sw);
    const auto y0 = juce::jmax (0, y), y1 = juce::jmin (target.height, y + sh);
    if (x0 >= x1)
        return true;
    for (int row = y0; row < y1; ++row)
    {
        auto* line = target.getLinePointer (row);
        const auto rowBase = (size_t) (row - y) * (size_t) sw;
        const auto first = slot.spriteRowRuns[(size_t) (row - y)], end = slot.spriteRowRuns[(size_t) (row - y) + 1];
        for (auto k = first; k < end; ++k)
        {
            const auto from = juce::jmax (x0, x + slot.spriteRuns[k].first),
                       to = juce::jmin (x1, x + slot.spriteRuns[k].second);
            if (from >= to)
                continue;
            // The clear pixels up to the next run blend to nothing, so a run may take some for whole vectors.
            const auto limit = k + 1 < end ? juce::jmin (x1, x + slot.spriteRuns[k + 1].first) : x1;
            const auto bytes = juce::jmin (((size_t) (to - from) * (size_t) stride + 15) & ~(size_t) 15,
                                           (size_t) (limit - from) * (size_t) stride);
            const auto offset = (rowBase + (size_t) (from - x)) * (size_t) stride;
            FramePixels::composeBytes (line + (size_t) from * (size_t) stride, slot.spriteChannels.data() + offset,
                                       slot.spriteAlphas.data() + offset, bytes);
        }
    }
    return true;
}

void BackgroundLayerCache::drawAtDevicePixel (juce::Graphics& g, const juce::Image& image, int x, int y, float scale)
{
    if (scale == 1.0f)
        FrameBlit::drawAt (g, image, x, y);
    else
        FrameBlit::drawTransformed (g, image,
                                    juce::AffineTransform::translation ((float) x, (float) y).scaled (1.0f / scale));
}

std::optional<juce::Point<int>> BackgroundLayerCache::prepareGlow (juce::Graphics& g, int slot, int width, int height,
                                                                   juce::Colour inner, float cx, float cy, float radius)
{
    if (width <= 0 || height <= 0 || g.getInternalContext().isVectorDevice() || ! std::isfinite (radius) ||
        ! std::isfinite (cx) || ! std::isfinite (cy) || std::abs (radius) > 4.0f * (float) (width + height))
        return std::nullopt;

    // The sprite's centre lies on a device pixel, so the glow moves by whole device pixels. It keeps the
    // colour with its alpha (the glows fade slowly: a new alpha byte comes every few ticks at most).
    const auto scale = scaleOf (g);
    const auto deviceRadius = radius * scale;
    const int centre = (int) std::ceil (std::abs (deviceRadius) + scale) + 1;
    auto& sprite = slots[(size_t) slot];
    if (! sprite.matches (0, 0, scale, inner, { deviceRadius, 0.0f }))
    {
        sprite.prepare (0, 0, scale, inner, { deviceRadius, 0.0f }, 2 * centre + 1, 2 * centre + 1);
        const juce::ColourGradient gradient (inner, (float) centre, (float) centre, inner.withAlpha ((juce::uint8) 0),
                                             (float) centre + deviceRadius, (float) centre, true);
        // Pixel centres lie half a pixel either side of the gradient's centre, so rows centre + k and
        // centre - 1 - k take the same distances: the rows below the centre are copies of those above.
        const auto side = 2 * centre + 1;
        if (FramePixels::fillGradient (sprite.image, {}, { 0, 0, side, centre + 1 }, gradient) &&
            FramePixels::fillGradient (sprite.image, {}, { 0, side - 1, side, 1 }, gradient))
        {
            const juce::Image::BitmapData pixels (sprite.image, juce::Image::BitmapData::readWrite);
            for (int row = centre + 1; row < side - 1; ++row)
                std::memcpy (pixels.getLinePointer (row), pixels.getLinePointer (2 * centre - 1 - row),
                             (size_t) side * (size_t) pixels.pixelStride);
            sprite.mirrorSum = 2 * centre - 1;
        }
        else
        {
            FramePixels::clear (sprite.image);
            juce::Graphics spriteGraphics (sprite.image);
            spriteGraphics.setGradientFill (gradient);
            spriteGraphics.fillAll();
        }
    }
    return juce::Point<int> (juce::roundToInt (cx * scale) - centre, juce::roundToInt (cy * scale) - centre);
}

void BackgroundLayerCache::drawGlow (juce::Graphics& g, int slot, int width, int height, juce::Colour inner, float cx,
                                     float cy, float radius)
{
    const auto position = prepareGlow (g, slot, width, height, inner, cx, cy, radius);
    if (! position)
    {
        BackgroundPainters::fillRadialFade (g, width, height, inner, inner.withAlpha ((juce::uint8) 0), cx, cy, radius);
        return;
    }

    auto& sprite = slots[(size_t) slot];
    const auto x = position->x, y = position->y;
    if (composeOntoFrame (g, sprite, x, y, width, height))
        return;

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (0, 0, width, height);
    g.setOpacity (1.0f);
    drawAtDevicePixel (g, sprite.image, x, y, scaleOf (g));
}

void BackgroundLayerCache::drawGlows (juce::Graphics& g, int width, int height, juce::Colour base, const Glow* glows,
                                      size_t count)
{
    if (auto rows = glowRows (g, width, height, base, glows, count))
    {
        rows (0, BackgroundFrameCache::getDirectFrame (g, width, height)->getHeight());
        return;
    }

    if (base.getAlpha() != 0 && ! FramePixels::fillOpaque (g, width, height, base))
    {
        g.setColour (base);
        g.fillRect (0, 0, width, height);
    }
    for (size_t n = 0; n < count; ++n)
        drawGlow (g, glows[n].slot, width, height, glows[n].inner, glows[n].cx, glows[n].cy, glows[n].radius);
}

std::function<void (int, int)> BackgroundLayerCache::glowRows (juce::Graphics& g, int width, int height,
                                                               juce::Colour base, const Glow* glows, size_t count)
{
    auto* frame = BackgroundFrameCache::getDirectFrame (g, width, height);
    const auto stride = frame == nullptr ? 0 : (frame->getFormat() == juce::Image::RGB ? 3 : 4);
    constexpr size_t most = numSlots;
    bool direct = frame != nullptr && count <= most && (base.getAlpha() == 0 || base.isOpaque()) &&
                  (frame->getFormat() == juce::Image::RGB || frame->getFormat() == juce::Image::ARGB);
    for (size_t n = 0; direct && n < count; ++n)
    {
        const auto& glow = glows[n];
        direct = width > 0 && height > 0 && std::isfinite (glow.radius) && std::isfinite (glow.cx) &&
                 std::isfinite (glow.cy) && std::abs (glow.radius) <= 4.0f * (float) (width + height);
    }
    if (direct)
    {
        const juce::Image::BitmapData target (*frame, juce::Image::BitmapData::readOnly);
        direct = target.pixelStride == stride;
    }
    if (! direct)
        return {};

    struct Pass
    {
        juce::Image* frame;
        int stride;
        size_t count;
        bool filled, overBase;
        std::array<juce::Point<int>, most> positions;
        std::array<int, most> slots;
        std::array<const juce::uint8*, most> sources;
        std::array<size_t, most> sourceStrides;
        std::array<int, most> sourceHeights;
    };
    Pass pass { frame, stride, count, base.getAlpha() != 0, false, {}, {}, {}, {}, {} };
    for (size_t n = 0; n < count; ++n)
    {
        const auto& glow = glows[n];
        pass.positions[n] = *prepareGlow (g, glow.slot, width, height, glow.inner, glow.cx, glow.cy, glow.radius);
        pass.slots[n] = glow.slot;
        findSpans (slots[(size_t) glow.slot]);
    }

    const auto rowBytes = (size_t) frame->getWidth() * (size_t) stride;
    if (pass.filled)
    {
        // The row fillOpaque sets.
        baseRow.resize (rowBytes);
        const auto argb = base.getPixelARGB();
        for (int x = 0; x < frame->getWidth(); ++x)
            if (stride == 3)
                reinterpret_cast<juce::PixelRGB*> (baseRow.data() + (size_t) x * 3)->set (argb);
            else
                reinterpret_cast<juce::PixelARGB*> (baseRow.data() + (size_t) x * 4)->set (argb);
    }

    for (size_t n = 0; n < count; ++n)
    {
        const juce::Image::BitmapData source (slots[(size_t) glows[n].slot].image, juce::Image::BitmapData::readOnly);
        pass.sources[n] = source.data;
        pass.sourceStrides[n] = (size_t) source.lineStride;
        pass.sourceHeights[n] = source.height;
    }

    // The first glow over the base depends on its own pixels only: its spans are kept blended onto the base.
    pass.overBase = pass.filled && count > 0;
    if (pass.overBase)
    {
        auto& first = slots[(size_t) glows[0].slot];
        if (first.overStride != stride || first.overColour != base)
        {
            const auto sw = first.image.getWidth(), sh = first.image.getHeight();
            first.over.resize ((size_t) sw * (size_t) sh * (size_t) stride);
            for (int row = 0; row < sh; ++row)
            {
                const auto span = first.spans[(size_t) row];
                if (span.first >= span.second || first.rowOf (row) != row)
                    continue;
                auto* out = first.over.data() + ((size_t) row * (size_t) sw + (size_t) span.first) * (size_t) stride;
                const auto bytes = (size_t) (span.second - span.first) * (size_t) stride;
                for (size_t k = 0; k < bytes; k += (size_t) stride)
                    std::memcpy (out + k, baseRow.data(), (size_t) stride);
                FramePixels::composeColours (
                    out,
                    reinterpret_cast<const juce::uint32*> (pass.sources[0] + (size_t) row * pass.sourceStrides[0]) +
                        span.first,
                    (size_t) (span.second - span.first), stride);
            }
            first.overStride = stride;
            first.overColour = base;
        }
    }

    // Each row as composeRows blends it, glow after glow.
    return [this, pass] (int row0, int row1)
    {
        const juce::Image::BitmapData target (*pass.frame, juce::Image::BitmapData::readWrite);
        const auto pixelBytes = (size_t) pass.stride;
        const auto spanOf = [&] (size_t n, int row) -> std::pair<int, int>
        {
            const auto& slot = slots[(size_t) pass.slots[n]];
            const auto x = pass.positions[n].x, y = pass.positions[n].y;
            if (row < y || row >= y + pass.sourceHeights[n])
                return {};
            const auto span = slot.spans[(size_t) (row - y)];
            return { juce::jmax (0, x + span.first), juce::jmin (target.width, x + span.second) };
        };
        for (int row = juce::jmax (0, row0); row < juce::jmin (target.height, row1); ++row)
        {
            auto* line = target.getLinePointer (row);
            size_t n = 0;
            if (pass.overBase)
            {
                // The first glow's copy, and the base either side of it.
                const auto& slot = slots[(size_t) pass.slots[0]];
                auto [x0, x1] = spanOf (0, row);
                if (x0 < x1)
                {
                    const auto x = pass.positions[0].x;
                    const auto sourceRow = (size_t) slot.rowOf (row - pass.positions[0].y);
                    std::memcpy (line + (size_t) x0 * pixelBytes,
                                 slot.over.data() +
                                     (sourceRow * (size_t) slot.image.getWidth() + (size_t) (x0 - x)) * pixelBytes,
                                 (size_t) (x1 - x0) * pixelBytes);
                }
                else
                    x0 = x1 = target.width;
                std::memcpy (line, baseRow.data(), (size_t) x0 * pixelBytes);
                std::memcpy (line + (size_t) x1 * pixelBytes, baseRow.data() + (size_t) x1 * pixelBytes,
                             (size_t) (target.width - x1) * pixelBytes);
                n = 1;
            }
            else if (pass.filled)
                std::memcpy (line, baseRow.data(), (size_t) target.width * pixelBytes);

            for (; n < pass.count; ++n)
            {
                const auto [x0, x1] = spanOf (n, row);
                if (x0 >= x1)
                    continue;
                const auto& slot = slots[(size_t) pass.slots[n]];
                const auto sourceRow = (size_t) slot.rowOf (row - pass.positions[n].y);
                FramePixels::composeColours (
                    line + (size_t) x0 * pixelBytes,
                    reinterpret_cast<const juce::uint32*> (pass.sources[n] + sourceRow * pass.sourceStrides[n]) +
                        (x0 - pass.positions[n].x),
                    (size_t) (x1 - x0), pass.stride);
            }
        }
    };
}

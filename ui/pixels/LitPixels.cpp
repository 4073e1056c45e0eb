#include "LitPixels.h"

#include <algorithm>

namespace pixels
{
void LayeredPixels::setLayers (const juce::Image& backdropIn, const juce::Image& overlayIn,
                               const juce::Image& shapeMask)
{
    const auto backdrop = backdropIn.convertedToFormat (juce::Image::ARGB);
    const auto overlay = overlayIn.convertedToFormat (juce::Image::ARGB);
    width = backdrop.getWidth();
    const auto height = backdrop.getHeight();
    jassert (overlay.getBounds() == backdrop.getBounds() && shapeMask.getBounds() == backdrop.getBounds());
    frame = juce::Image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    texels.assign ((size_t) (width * height), {});
    shown.clear();
    stamp = 0;

    const juce::Image::BitmapData b (backdrop, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData o (overlay, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData m (shapeMask, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData f (frame, juce::Image::BitmapData::writeOnly);
    const auto maskStep = m.pixelStride;
    // clean = back, over blended on it
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            auto& t = texels[(size_t) (y * width + x)];
            t.back = *reinterpret_cast<const juce::PixelARGB*> (b.getPixelPointer (x, y));
            t.over = *reinterpret_cast<const juce::PixelARGB*> (o.getPixelPointer (x, y));
            t.level = maskStep == 1 ? *m.getPixelPointer (x, y)
                                    : reinterpret_cast<const juce::PixelARGB*> (m.getPixelPointer (x, y))->getAlpha();
            t.clean = t.back;
            t.clean.blend (t.over);
            *reinterpret_cast<juce::PixelARGB*> (f.getPixelPointer (x, y)) = t.clean;
        }
}

juce::PixelARGB* LayeredPixels::pixelAt (juce::Image::BitmapData& data, int index) const noexcept
{
    if (data.lineStride == width * 4)
        return reinterpret_cast<juce::PixelARGB*> (data.data) + index;
    return reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (index % width, index / width));
}

void LayeredPixels::compose (const Dots* layers, int numLayers)
{
    if (! frame.isValid())
        return;
    juce::Image::BitmapData f (frame, juce::Image::BitmapData::readWrite);
    for (const auto index : shown)
        *pixelAt (f, index) = texels[(size_t) index].clean;
    shown.clear();

    if (++stamp == 0)
    {
        for (auto& t : texels)
            t.stamp = 0;
        stamp = 1;
    }
    const auto size = (int) texels.size();
    for (int k = 0; k < numLayers; ++k)
    {
        const auto& layer = layers[k];
        const auto colour = layer.colour.getPixelARGB(); // premultiplied
        // pixel = colour · coverage · level over the pixel, which starts as the backdrop
        for (std::size_t n = 0; n < layer.count; ++n)
        {
            const auto index = layer.indices[n];
            if (index < 0 || index >= size)
                continue;
            auto& t = texels[(size_t) index];
            if (t.level == 0)
                continue;
            auto* p = pixelAt (f, index);
            if (t.stamp != stamp)
            {
                t.stamp = stamp;
                *p = t.back;
                shown.push_back (index);
            }
            auto dot = colour;
            dot.multiplyAlpha ((int) layer.coverages[n]);
            if (t.level == 255)
                p->blend (dot);
            else
                p->blend (dot, t.level);
        }
    }
    for (const auto index : shown)
        pixelAt (f, index)->blend (texels[(size_t) index].over);
}
} // namespace pixels

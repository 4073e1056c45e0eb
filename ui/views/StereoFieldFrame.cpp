/*
 * Builds one flattened picture from a backdrop, coloured dots cut to a shape and an overlay, and
 * hands it on as a paint, as pixels laid over another image or as spans of changed pixels.
 * setLayers has to come first, as it gives the images and the shape's mask to pixels; show then
 * composes, and the other methods read the frame and the writes that pixels holds.
 */
#include "ui/views/StereoFieldFrame.h"

#include "ui/pixels/LayOver.h"
#include "ui/views/StereoFieldImages.h"

#include <array>

void StereoFieldFrame::setLayers (const juce::Image& backdrop, const juce::Image& overlay, const juce::Path& shape,
                                  const juce::AffineTransform& toPixels)
{
    jassert (overlay.getBounds() == backdrop.getBounds());
    juce::Image shapeMask (juce::Image::SingleChannel, backdrop.getWidth(), backdrop.getHeight(), true);
    {
        // The block ends the Graphics before the mask is handed on, so its drawing is complete by
        // then.
        juce::Graphics g (shapeMask);
        g.setColour (juce::Colours::white);
        g.fillPath (shape, toPixels);
    }
    pixels.setLayers (backdrop, overlay, shapeMask);
}

void StereoFieldFrame::show (std::initializer_list<Layer> layers)
{
    jassert (layers.size() <= (size_t) pixels::LayeredPixels::maxLayers);
    std::array<pixels::LayeredPixels::Dots, pixels::LayeredPixels::maxLayers> dots;
    int count = 0;
    for (const auto& layer : layers)
        if (count < (int) dots.size())
        {
            const auto& lit = layer.dots.getLit();
            dots[(size_t) count++] = { lit.data(), layer.dots.getLitCoverages().data(), lit.size(), layer.colour };
        }
    pixels.compose (dots.data(), count);
}

void StereoFieldFrame::draw (juce::Graphics& g, juce::Rectangle<int> bounds) const
{
    if (hasLayers())
        StereoFieldImages::drawUnderClip (g, pixels.getFrame(), bounds);
}

void StereoFieldFrame::layOver (juce::Image& dest, const juce::Image& under, bool whole) const
{
    if (! hasLayers() || dest.getBounds() != pixels.getFrame().getBounds())
        return;
    if (whole)
        pixels::layOverOpaque (dest, under, pixels.getFrame(), { pixels.getFrame().getBounds() });
    else
        pixels::layOverOpaque (dest, under, pixels.getWrites());
}

void StereoFieldFrame::addWrites (ChangedAreas& changes, float scale) const
{
    // The writes go by index, row after row.
    const auto& writes = pixels.getWrites();
    const auto width = pixels.getFrame().getWidth();
    for (size_t n = 0; n < writes.size();)
    {
        // The index of a write is its upper 32 bits, counted along the rows. At width 100, writes
        // 250, 260 and 305 give the span x 50, y 2, 11 wide, and then one pixel at x 5, y 3.
        const auto first = (int) (writes[n] >> 32), y = first / width, rowEnd = (y + 1) * width;
        auto last = first;
        for (; n < writes.size() && (int) (writes[n] >> 32) < rowEnd; ++n)
            last = (int) (writes[n] >> 32);
        changes.add ({ first - y * width, y, last - first + 1, 1 }, scale);
    }
}

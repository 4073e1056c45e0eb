#include "ui/views/StereoFieldFrame.h"

#include "ui/pixels/LayOver.h"
#include "ui/views/StereoFieldImages.h"

void StereoFieldFrame::setLayers (const juce::Image& backdrop, const juce::Image& overlay, const juce::Path& shape,
                                  const juce::AffineTransform& toPixels)
{
    jassert (overlay.getBounds() == backdrop.getBounds());
    juce::Image shapeMask (juce::Image::SingleChannel, backdrop.getWidth(), backdrop.getHeight(), true);
    {
        juce::Graphics g (shapeMask);
        g.setColour (juce::Colours::white);
        g.fillPath (shape, toPixels);
    }
    pixels.setLayers (backdrop, overlay, shapeMask);

    // Dots may light pixels inside the shape where the layers are clear.
    auto reach = pixels.getFrame().createCopy();
    {
        juce::Graphics g (reach);
        g.setColour (juce::Colours::black);
        g.drawImageAt (shapeMask, 0, 0, true);
    }
    bands = StereoFieldImages::findBands (reach);
    numLayers = 0;
}

void StereoFieldFrame::begin() { numLayers = 0; }

void StereoFieldFrame::addDots (const DotLayer& dots, juce::Colour colour)
{
    if (! hasLayers() || numLayers >= (int) layers.size())
        return;
    const auto& lit = dots.getLit();
    layers[(size_t) numLayers++] = { lit.data(), dots.getLitCoverages().data(), lit.size(), colour };
}

void StereoFieldFrame::finish()
{
    pixels.compose (layers.data(), numLayers);
    numLayers = 0;
}

void StereoFieldFrame::draw (juce::Graphics& g, juce::Rectangle<float> bounds) const
{
    if (hasLayers() && ! bounds.isEmpty())
        StereoFieldImages::drawInBands (g, pixels.getFrame(), bounds, bands);
}

void StereoFieldFrame::layOver (juce::Image& dest, const juce::Image& under, bool whole) const
{
    if (! hasLayers())
        return;
    if (whole)
        pixels::layOverOpaque (dest, under, pixels.getFrame(), { pixels.getFrame().getBounds() });
    else
        pixels::layOverOpaqueAt (dest, under, pixels.getWrites());
}

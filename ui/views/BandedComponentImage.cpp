/*
 * Keeps a component's rendering in an ARGB image at display pixels and draws it through the boxes
 * that hold something. The invalidate methods merely clear `valid`; the next paint renders the
 * component again, collects its bands and joins them, and later paints reuse both. A scale that
 * the bands do not fit falls back to one stretched draw of the whole image.
 */
#include "ui/views/BandedComponentImage.h"

#include "ui/pixels/ClearBounds.h"

#include <cmath>

void BandedComponentImage::install (juce::Component& component, bool buffered)
{
    if (! buffered)
        component.setCachedComponentImage (nullptr);
    else if (dynamic_cast<BandedComponentImage*> (component.getCachedComponentImage()) == nullptr)
        component.setCachedComponentImage (new BandedComponentImage (component));
}

void BandedComponentImage::paint (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto bounds = owner.getLocalBounds();
    const auto imageBounds = (bounds.toFloat() * scale).getSmallestIntegerContainer();
    if (bounds.isEmpty() || imageBounds.isEmpty())
        return;

    if (! image.isValid() || image.getBounds() != imageBounds.withZeroOrigin())
    {
        image = juce::Image (juce::Image::ARGB, imageBounds.getWidth(), imageBounds.getHeight(), true);
        valid = false;
    }
    if (! valid)
    {
        // The old picture is wiped first, since the component blends over what is there and may
        // now leave pixels clear.
        image.clear (image.getBounds());
        {
            juce::Graphics ig (image);
            ig.addTransform (juce::AffineTransform::scale (scale));
            // True leaves the component's own alpha out of the picture; it is applied once, when
            // the image is drawn.
            owner.paintEntireComponent (ig, true);
        }
        // Bands one under the other that one box holds with at most two columns more are drawn as one: each draw
        // has an overhead of its own.
        bands.clear();
        const auto area = [] (juce::Rectangle<int> r) { return r.getWidth() * r.getHeight(); };
        for (const auto& band : pixels::nonClearBands (image, bandRows))
        {
            if (! bands.empty() && bands.back().getBottom() == band.getY())
            {
                const auto joined = bands.back().getUnion (band);
                // Two bands of 10 by 8 pixels offset by 2 columns join: 12 * 16 = 192 against 80 +
                // 80 + 32 = 192. Offset by 3 they stay apart, 208 against 192.
                if (area (joined) <= area (bands.back()) + area (band) + 2 * joined.getHeight())
                {
                    bands.back() = joined;
                    continue;
                }
            }
            bands.push_back (band);
        }
        valid = true;
    }

    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    const auto perUnit = juce::roundToInt (scale);
    const auto whole = perUnit >= 1 && bandRows % perUnit == 0 && juce::approximatelyEqual (scale, (float) perUnit) &&
                       imageBounds.getWidth() == bounds.getWidth() * perUnit &&
                       imageBounds.getHeight() == bounds.getHeight() * perUnit;
    if (! whole)
    {
        g.drawImageTransformed (image,
                                juce::AffineTransform::scale ((float) bounds.getWidth() / (float) image.getWidth(),
                                                              (float) bounds.getHeight() / (float) image.getHeight()));
        return;
    }
    // Each box in whole units of the component: perUnit divides the band's rows, and columns are widened to it.
    for (const auto& band : bands)
    {
        // With perUnit 2, pixel columns 3 to 8 become units 1 to 4, read from pixels 2 to 8, so
        // source and target match pixel for pixel.
        const auto left = band.getX() / perUnit, right = (band.getRight() + perUnit - 1) / perUnit;
        const auto top = band.getY() / perUnit, bottom = (band.getBottom() + perUnit - 1) / perUnit;
        g.drawImage (image, left, top, right - left, bottom - top, left * perUnit, top * perUnit,
                     (right - left) * perUnit, (bottom - top) * perUnit);
    }
}

bool BandedComponentImage::invalidateAll()
{
    valid = false;
    // True lets JUCE pass the repaint on towards the screen; the picture itself waits for the next
    // paint.
    return true;
}

bool BandedComponentImage::invalidate (const juce::Rectangle<int>&)
{
    valid = false;
    return true;
}

void BandedComponentImage::releaseResources()
{
    image = {};
    bands.clear();
    valid = false;
}

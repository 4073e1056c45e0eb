#include "ui/views/ComponentPicture.h"

#include "ui/pixels/ClearBounds.h"

#include <cmath>

void ComponentPicture::install (juce::Component& component, bool kept)
{
    if (! kept)
        component.setCachedComponentImage (nullptr);
    else if (dynamic_cast<ComponentPicture*> (component.getCachedComponentImage()) == nullptr)
        component.setCachedComponentImage (new ComponentPicture (component));
}

void ComponentPicture::paint (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto bounds = owner.getLocalBounds();
    const auto imageBounds = (bounds.toFloat() * scale).getSmallestIntegerContainer().withZeroOrigin();
    if (bounds.isEmpty() || imageBounds.isEmpty())
        return;

    changes.setBounds (bounds);
    if (! image.isValid() || image.getBounds() != imageBounds)
    {
        image = juce::Image (juce::Image::ARGB, imageBounds.getWidth(), imageBounds.getHeight(), true);
        changes.addEverything();
    }
    const auto perUnit = juce::roundToInt (scale);
    const auto whole = perUnit >= 1 && bandRows % perUnit == 0 && juce::approximatelyEqual (scale, (float) perUnit) &&
                       imageBounds == (bounds.withZeroOrigin() * perUnit);
    if (! changes.isEmpty())
    {
        // At a scale that is not whole the edges of an area cut the picture's pixels: all of it is painted again.
        if (! whole)
            changes.addEverything();
        paintChanges (scale);
    }

    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    if (! whole)
    {
        g.drawImageTransformed (image,
                                juce::AffineTransform::scale ((float) bounds.getWidth() / (float) image.getWidth(),
                                                              (float) bounds.getHeight() / (float) image.getHeight()));
        return;
    }
    // Each box in whole units of the component (perUnit divides the band's rows, columns are widened to it), where
    // the paint draws.
    for (const auto& area : changes.toDraw (g))
        for (const auto& band : bands)
        {
            const auto box = juce::Rectangle<int>::leftTopRightBottom (band.getX() / perUnit, band.getY() / perUnit,
                                                                       (band.getRight() + perUnit - 1) / perUnit,
                                                                       (band.getBottom() + perUnit - 1) / perUnit)
                                 .getIntersection (area);
            if (! box.isEmpty())
                g.drawImage (image, box.getX(), box.getY(), box.getWidth(), box.getHeight(), box.getX() * perUnit,
                             box.getY() * perUnit, box.getWidth() * perUnit, box.getHeight() * perUnit);
        }
}

void ComponentPicture::paintChanges (float scale)
{
    {
        juce::RectangleList<int> changed;
        for (const auto& area : changes.getPending())
            changed.add (area);
        juce::Graphics ig (image);
        ig.addTransform (juce::AffineTransform::scale (scale));
        ig.reduceClipRegion (changed);
        ig.getInternalContext().setFill (juce::Colours::transparentBlack);
        ig.getInternalContext().fillRect (owner.getLocalBounds(), true);
        ig.setColour (juce::Colours::black);
        owner.paintEntireComponent (ig, true);
    }
    changes.markRepainted();

    // Bands one under the other that one box holds with at most two columns more are drawn as one: each draw has an
    // overhead of its own.
    bands.clear();
    const auto area = [] (juce::Rectangle<int> r) { return r.getWidth() * r.getHeight(); };
    for (const auto& band : pixels::nonClearBands (image, bandRows))
    {
        if (! bands.empty() && bands.back().getBottom() == band.getY())
        {
            const auto joined = bands.back().getUnion (band);
            if (area (joined) <= area (bands.back()) + area (band) + 2 * joined.getHeight())
            {
                bands.back() = joined;
                continue;
            }
        }
        bands.push_back (band);
    }
}

bool ComponentPicture::invalidateAll()
{
    changes.setBounds (owner.getLocalBounds());
    changes.addEverything();
    return true;
}

bool ComponentPicture::invalidate (const juce::Rectangle<int>& area)
{
    changes.setBounds (owner.getLocalBounds());
    changes.add (area);
    return true;
}

void ComponentPicture::releaseResources()
{
    image = {};
    bands.clear();
}

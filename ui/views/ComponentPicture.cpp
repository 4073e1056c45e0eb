#include "ui/views/ComponentPicture.h"

#include "ui/pixels/ClearBounds.h"
#include "ui/pixels/LayOver.h"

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
    paintScale = scale;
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
    const auto whole = perUnit >= 1 && juce::approximatelyEqual (scale, (float) perUnit);
    const auto painted = ! changes.isEmpty();
    if (painted)
    {
        // At a scale that is not whole the edges of an area cut the picture's pixels: all of it is painted again.
        if (! whole)
            changes.addEverything();
        paintChanges (scale, perUnit);
    }

    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    const auto drawAt = [&g, perUnit] (const juce::Image& picture, juce::Rectangle<int> box)
    {
        g.drawImage (picture, box.getX(), box.getY(), box.getWidth(), box.getHeight(), box.getX() * perUnit,
                     box.getY() * perUnit, box.getWidth() * perUnit, box.getHeight() * perUnit);
    };
    if (overBackdrop != nullptr && whole && layOverBackdrop (scale, perUnit, painted))
    {
        for (const auto& area : changes.toDraw (owner, g))
            drawAt (overBackdrop->laid, area);
        return;
    }
    if (overBackdrop != nullptr)
        overBackdrop->paintUnderIfOpaque (g, owner);
    if (! whole)
    {
        g.drawImageTransformed (image,
                                juce::AffineTransform::scale ((float) bounds.getWidth() / (float) image.getWidth(),
                                                              (float) bounds.getHeight() / (float) image.getHeight()));
        return;
    }
    for (const auto& area : changes.toDraw (owner, g))
        for (const auto& box : boxes)
            if (const auto part = box.getIntersection (area); ! part.isEmpty())
                drawAt (image, part);
}

void ComponentPicture::paintChanges (float scale, int perUnit)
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

    // The boxes in whole units of the component: per band, widened to whole units (perUnit divides the band's rows),
    // bands one under the other that one box holds with at most two columns more joined (each draw has an overhead
    // of its own). Where perUnit does not divide the rows, all of it.
    boxes.clear();
    if (perUnit < 1 || bandRows % perUnit != 0)
    {
        boxes.push_back (owner.getLocalBounds());
        return;
    }
    const auto area = [] (juce::Rectangle<int> r) { return r.getWidth() * r.getHeight(); };
    for (const auto& band : pixels::nonClearBands (image, bandRows))
    {
        const auto box = juce::Rectangle<int>::leftTopRightBottom (band.getX() / perUnit, band.getY() / perUnit,
                                                                   (band.getRight() + perUnit - 1) / perUnit,
                                                                   (band.getBottom() + perUnit - 1) / perUnit);
        if (! boxes.empty() && boxes.back().getBottom() == box.getY())
        {
            const auto joined = boxes.back().getUnion (box);
            if (area (joined) <= area (boxes.back()) + area (box) + 2 * joined.getHeight())
            {
                boxes.back() = joined;
                continue;
            }
        }
        boxes.push_back (box);
    }
}

bool ComponentPicture::layOverBackdrop (float scale, int perUnit, bool painted)
{
    bool other = false;
    if (overBackdrop->prepare (owner, scale, image.getBounds(), other) != perUnit)
    {
        layAll = layAll || painted;
        return false;
    }
    std::vector<juce::Rectangle<int>> areas;
    if (other || layAll)
        areas.push_back (image.getBounds());
    else if (painted)
        for (const auto& area : changes.getRepainted())
            areas.push_back ((area * perUnit).getIntersection (image.getBounds()));
    if (! areas.empty())
        pixels::layOverOpaque (overBackdrop->laid, overBackdrop->under, image, std::move (areas));
    layAll = false;
    return true;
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
    boxes.clear();
}

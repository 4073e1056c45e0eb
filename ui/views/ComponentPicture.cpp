/*
 * Keeps a component's rendering in an image and, at a whole scale, paints again just the areas
 * reported as changed. The invalidate methods add to `changes`; paint brings the image up to date
 * through paintChanges, which marks those areas as repainted, and then draws what the clip asks
 * for. Where a backdrop can be used, layOverBackdrop first combines it with the picture into
 * `laid`, which is drawn instead.
 */
#include "ui/views/ComponentPicture.h"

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

    // Bounds go first: a new size clears the waiting areas, which would undo the addEverything
    // below.
    changes.setBounds (bounds);
    if (! image.isValid() || image.getBounds() != imageBounds)
    {
        image = juce::Image (juce::Image::ARGB, imageBounds.getWidth(), imageBounds.getHeight(), true);
        changes.addEverything();
    }
    const auto perUnit = juce::roundToInt (scale);
    const auto whole = perUnit >= 1 && juce::approximatelyEqual (scale, (float) perUnit);
    // Over the host's image at this scale the picture is laid over it and drawn opaque, wherever the paint draws.
    bool other = false;
    const auto overHost =
        overBackdrop != nullptr && whole && overBackdrop->prepare (owner, scale, image.getBounds(), other) == perUnit;
    // Read now, because paintChanges empties the waiting areas.
    const auto painted = ! changes.isEmpty();
    if (painted)
    {
        // At a scale that is not whole the edges of an area cut the picture's pixels: all of it is painted again.
        if (! whole)
            changes.addEverything();
        paintChanges (scale);
    }
    // Drawn where its pixels are not clear, unless it is drawn opaque or all at once.
    if (overHost || ! whole)
        changes.setShape (juce::Path(), 0);
    else if (painted)
        changes.setShape (image, perUnit, std::max (1, bandRows / perUnit));

    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    const auto& drawn = overHost ? overBackdrop->laid : image;
    // layAll remembers that the picture changed while it was not being laid over the backdrop, so
    // the next laid paint does the whole image instead of the latest areas.
    if (overHost)
        layOverBackdrop (perUnit, other || layAll, painted);
    else
        layAll = layAll || (overBackdrop != nullptr && painted);
    if (overBackdrop != nullptr && ! overHost)
        overBackdrop->paintUnderIfOpaque (g, owner);
    if (! whole)
    {
        g.drawImageTransformed (image,
                                juce::AffineTransform::scale ((float) bounds.getWidth() / (float) image.getWidth(),
                                                              (float) bounds.getHeight() / (float) image.getHeight()));
        return;
    }
    for (const auto& area : changes.toDraw (owner, g))
        g.drawImage (drawn, area.getX(), area.getY(), area.getWidth(), area.getHeight(), area.getX() * perUnit,
                     area.getY() * perUnit, area.getWidth() * perUnit, area.getHeight() * perUnit);
}

void ComponentPicture::paintChanges (float scale)
{
    juce::RectangleList<int> changed;
    for (const auto& area : changes.getPending())
        changed.add (area);
    {
        juce::Graphics ig (image);
        ig.addTransform (juce::AffineTransform::scale (scale));
        ig.reduceClipRegion (changed);
        // The fill replaces pixels, as blending transparent black would leave the old ones in
        // place. The colour is set back to black afterwards for the component's own painting.
        ig.getInternalContext().setFill (juce::Colours::transparentBlack);
        ig.getInternalContext().fillRect (owner.getLocalBounds(), true);
        ig.setColour (juce::Colours::black);
        owner.paintEntireComponent (ig, true);
    }
    // Not repaint: these areas come from a repaint already, and asking again would invalidate them
    // and bring on paint after paint.
    changes.markRepainted();
}

void ComponentPicture::layOverBackdrop (int perUnit, bool all, bool painted)
{
    // At perUnit 2, an area at 10, 5 of 20 by 4 units is laid as pixels 20, 10 of 40 by 8. An
    // empty list leaves `laid` as it was.
    std::vector<juce::Rectangle<int>> areas;
    if (all)
        areas.push_back (image.getBounds());
    else if (painted)
        for (const auto& area : changes.getRepainted())
            areas.push_back ((area * perUnit).getIntersection (image.getBounds()));
    if (! areas.empty())
        pixels::layOverOpaque (overBackdrop->laid, overBackdrop->under, image, std::move (areas));
    layAll = false;
}

bool ComponentPicture::invalidateAll()
{
    changes.setBounds (owner.getLocalBounds());
    changes.addEverything();
    return true;
}

bool ComponentPicture::invalidate (const juce::Rectangle<int>& area)
{
    // An area added under the old size would be cut to it, then dropped when paint set the new
    // one.
    changes.setBounds (owner.getLocalBounds());
    changes.add (area);
    return true;
}

void ComponentPicture::releaseResources()
{
    image = {};
    // The boxes came from the image given up here; the next paint makes a new one and paints
    // everything.
    changes.setShape (juce::Path(), 0);
}

/*
 * Keeps a component's rendered picture between paints and renders again only what was invalidated.
 * The invalidate calls shrink validArea; the next paint fills in whatever it no longer covers,
 * marks everything valid and draws the image at the component's bounds. bufferToImage attaches or
 * detaches this cache.
 */
#include "ui/foundation/FrameBlitCache.h"

namespace FrameBlit
{
void CachedImage::paint (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto bounds = owner.getLocalBounds();
    const auto imageBounds = bounds * scale;

    if (image.isNull() || image.getBounds() != imageBounds)
    {
        // Cleared whatever the owner claims: a pixel its paint leaves out shows as clear, not as stale memory.
        image = juce::Image (owner.isOpaque() ? juce::Image::RGB : juce::Image::ARGB,
                             juce::jmax (1, imageBounds.getWidth()), juce::jmax (1, imageBounds.getHeight()), true);
        validArea.clear();
    }

    if (! validArea.containsRectangle (bounds))
    {
        juce::Graphics ig (image);
        auto& context = ig.getInternalContext();
        context.addTransform (juce::AffineTransform::scale (scale));
        for (auto& r : validArea)
            context.excludeClipRectangle (r);
        // The clip leaves only stale parts. They are erased first, or a translucent owner would
        // blend over its old pixels.
        if (! owner.isOpaque())
        {
            context.setFill (juce::Colours::transparentBlack);
            context.fillRect (bounds, true);
            context.setFill (juce::Colours::black);
        }
        // The owner's alpha is ignored here because the draw below applies it; otherwise it would
        // count twice.
        owner.paintEntireComponent (ig, true);
    }
    validArea = bounds;

    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    // Makes up for rounding: 101 units at scale 1.25 give 126 pixels, drawn at 101/126 to span 101
    // again.
    g.drawImageTransformed (image,
                            juce::AffineTransform::scale ((float) bounds.getWidth() / (float) imageBounds.getWidth(),
                                                          (float) bounds.getHeight() / (float) imageBounds.getHeight()),
                            false);
}

bool CachedImage::invalidateAll()
{
    validArea.clear();
    return true;
}

bool CachedImage::invalidate (const juce::Rectangle<int>& area)
{
    validArea.subtract (area);
    return true;
}

// validArea can stay: the null image makes the next paint allocate anew and clear it.
void CachedImage::releaseResources() { image = {}; }

void bufferToImage (juce::Component& component, bool buffered)
{
    if (! buffered)
        component.setCachedComponentImage (nullptr);
    else if (dynamic_cast<CachedImage*> (component.getCachedComponentImage()) == nullptr)
        component.setCachedComponentImage (new CachedImage (component));
}
} // namespace FrameBlit

#include "ui/foundation/FrameBlitCache.h"

namespace FrameBlit
{
void CachedImage::paint (juce::Graphics& g)
{
    // As the framework's buffered component draws itself, but straight into the pixels and the clear ones skipped.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto bounds = owner.getLocalBounds();
    const auto imageBounds = bounds * scale;

    if (image.isNull() || image.getBounds() != imageBounds)
    {
        image = juce::Image (owner.isOpaque() ? juce::Image::RGB : juce::Image::ARGB,
                             juce::jmax (1, imageBounds.getWidth()), juce::jmax (1, imageBounds.getHeight()),
                             ! owner.isOpaque());
        validArea.clear();
    }

    if (! validArea.containsRectangle (bounds))
    {
        {
            juce::Graphics ig (image);
            auto& context = ig.getInternalContext();
            context.addTransform (juce::AffineTransform::scale (scale));
            for (auto& r : validArea)
                context.excludeClipRectangle (r);
            if (! owner.isOpaque())
            {
                context.setFill (juce::Colours::transparentBlack);
                context.fillRect (bounds, true);
                context.setFill (juce::Colours::black);
            }
            owner.paintEntireComponent (ig, true);
        }
        spans = findRowSpans (image);
    }
    validArea = bounds;

    g.setColour (juce::Colours::black.withAlpha (owner.getAlpha()));
    const auto transform = juce::AffineTransform::scale ((float) bounds.getWidth() / (float) imageBounds.getWidth(),
                                                         (float) bounds.getHeight() / (float) imageBounds.getHeight());
    if (! blitTransformed (g, image, transform, std::nullopt, &spans))
        g.drawImageTransformed (image, transform, false);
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

void CachedImage::releaseResources() { image = {}; }

void bufferToImage (juce::Component& component, bool buffered)
{
    if (! buffered)
        component.setCachedComponentImage (nullptr);
    else if (dynamic_cast<CachedImage*> (component.getCachedComponentImage()) == nullptr)
        component.setCachedComponentImage (new CachedImage (component));
}
} // namespace FrameBlit

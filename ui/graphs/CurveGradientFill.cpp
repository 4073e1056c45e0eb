#include "ui/graphs/CurveGradientFill.h"

#include "ui/backgrounds/FramePixels.h"
#include "ui/foundation/SoftwareRendererState.h"

namespace CurveGradientFill
{
bool fill (juce::Graphics& g, const juce::Path& path, const juce::ColourGradient& gradient)
{
#if JUCE_MAJOR_VERSION == 7
    auto* rendererState = SoftwareRendererState::of (g);
    if (! enabled || rendererState == nullptr)
        return false;

    auto& state = *rendererState;
    if (state.clip == nullptr)
        return true;

    // As the renderer's fillPath and fillShape: the path's table within the clip's bounds, cut by the clip.
    const auto transform = state.transform.getTransform();
    const auto clipBounds = state.clip->getClipBounds();
    if (! path.getBoundsTransformed (transform).getSmallestIntegerContainer().intersects (clipBounds))
        return true;

    SoftwareRendererState::State::BaseRegionType::Ptr shape =
        *new SoftwareRendererState::EdgeTableRegion (clipBounds, path, transform);
    shape = state.clip->applyClipTo (shape);
    if (shape == nullptr)
        return true;
    const auto* region = dynamic_cast<const SoftwareRendererState::EdgeTableRegion*> (shape.get());
    return region != nullptr && FramePixels::fillGradient (state.image, transform, region->edgeTable, gradient);
#else
    juce::ignoreUnused (g, path, gradient);
    return false;
#endif
}
} // namespace CurveGradientFill

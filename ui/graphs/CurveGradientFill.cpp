#include "ui/graphs/CurveGradientFill.h"

#include "ui/backgrounds/FramePixels.h"

namespace CurveGradientFill
{
namespace
{
#if JUCE_MAJOR_VERSION == 7
// The renderer's current state is a protected member of its base; naming it through a derived type reaches it.
using CurveSoftwareState = juce::RenderingHelpers::SoftwareRendererSavedState;
using CurveStackContext = juce::RenderingHelpers::StackBasedLowLevelGraphicsContext<CurveSoftwareState>;
using CurveEdgeTableRegion = CurveSoftwareState::EdgeTableRegionType;

struct CurveStateAccess : CurveStackContext
{
    static CurveSoftwareState& get (CurveStackContext& context) { return *(context.*(&CurveStateAccess::stack)); }
};
#endif
} // namespace

bool fill (juce::Graphics& g, const juce::Path& path, const juce::ColourGradient& gradient)
{
#if JUCE_MAJOR_VERSION == 7
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    if (! enabled || renderer == nullptr)
        return false;

    auto& state = CurveStateAccess::get (*renderer);
    if (state.clip == nullptr)
        return true;

    // As the renderer's fillPath and fillShape: the path's table within the clip's bounds, cut by the clip.
    const auto transform = state.transform.getTransform();
    const auto clipBounds = state.clip->getClipBounds();
    if (! path.getBoundsTransformed (transform).getSmallestIntegerContainer().intersects (clipBounds))
        return true;

    CurveSoftwareState::BaseRegionType::Ptr shape = *new CurveEdgeTableRegion (clipBounds, path, transform);
    shape = state.clip->applyClipTo (shape);
    if (shape == nullptr)
        return true;
    const auto* region = dynamic_cast<const CurveEdgeTableRegion*> (shape.get());
    return region != nullptr && FramePixels::fillGradient (state.image, transform, region->edgeTable, gradient);
#else
    juce::ignoreUnused (g, path, gradient);
    return false;
#endif
}
} // namespace CurveGradientFill

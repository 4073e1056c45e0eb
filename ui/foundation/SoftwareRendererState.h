#pragma once

#include <juce_graphics/juce_graphics.h>

#if JUCE_MAJOR_VERSION == 7
namespace SoftwareRendererState
{
// JUCE 7 keeps a software renderer's current state (target image, transform, clip, fill) in a protected
// member of its base. Naming that member through a derived type gives a pointer to it that can be applied
// to any software renderer; the type is never made.
using State = juce::RenderingHelpers::SoftwareRendererSavedState;
using StackContext = juce::RenderingHelpers::StackBasedLowLevelGraphicsContext<State>;
using EdgeTableRegion = State::EdgeTableRegionType;
using RectangleListRegion = State::RectangleListRegionType;

struct Access : StackContext
{
    static State& get (StackContext& context) { return *(context.*(&Access::stack)); }
};

/** The current state of the context's software renderer, or null when it draws through another renderer. */
inline State* of (juce::Graphics& g)
{
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());
    return renderer != nullptr ? &Access::get (*renderer) : nullptr;
}
} // namespace SoftwareRendererState
#endif

#include "ui/views/StereoFieldImages.h"

#include "ui/foundation/ThemeColours.h"

namespace StereoFieldImages
{
float physicalScale (juce::Graphics& g)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    return scale > 0.0f ? scale : 1.0f;
}

juce::uint32 analysisColourKey()
{
    const auto grid = ThemeColours::analysisGrid.getARGB();
    const auto trace = ThemeColours::analysisTrace.getARGB();
    const auto shade = ThemeColours::analysisShade.getARGB();
    return (juce::uint32) (grid * 0x9E3779B1u) ^ (juce::uint32) (trace * 0x9E37u) ^ shade;
}
} // namespace StereoFieldImages

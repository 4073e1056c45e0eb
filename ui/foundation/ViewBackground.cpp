/*
 * Hands out view backgrounds through a replaceable maker, so this level needs no link to the code
 * that draws them. Until a maker is installed the result is a null pointer, which callers must
 * accept.
 */
#include "ui/foundation/ViewBackground.h"

#include "core/InstalledHook.h"

namespace
{
using ViewBackgroundHook = InstalledHook<std::unique_ptr<juce::Component> (juce::AudioProcessorValueTreeState&, bool)>;

ViewBackgroundHook& viewBackgroundMaker()
{
    static ViewBackgroundHook hook ([] (juce::AudioProcessorValueTreeState&, bool)
                                    { return std::unique_ptr<juce::Component>(); });
    return hook;
}
} // namespace

std::unique_ptr<juce::Component> makeViewBackground (juce::AudioProcessorValueTreeState& state, bool forWindow)
{
    return viewBackgroundMaker() (state, forWindow);
}

void installViewBackgroundMaker (ViewBackgroundMaker maker) { viewBackgroundMaker().install (std::move (maker)); }

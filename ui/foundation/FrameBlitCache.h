#pragma once

#include "ui/foundation/FrameBlit.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace FrameBlit
{
/** A component's picture kept at the display's pixel size as setBufferedToImage keeps it, and drawn unscaled. */
class CachedImage : public juce::CachedComponentImage
{
public:
    explicit CachedImage (juce::Component& component) noexcept : owner (component) {}

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

private:
    juce::Component& owner;
    juce::Image image;
    juce::RectangleList<int> validArea;

    JUCE_DECLARE_NON_COPYABLE (CachedImage)
};

/** Keeps the component's picture in a CachedImage (or stops keeping it), in place of setBufferedToImage. */
void bufferToImage (juce::Component& component, bool buffered = true);
} // namespace FrameBlit

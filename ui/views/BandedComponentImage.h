#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    A component's picture kept at the display's pixel size, as setBufferedToImage keeps it, drawn again at a whole
    pixel scale only through the boxes (per band of a few rows) of its pixels that are not clear: for mostly clear
    components (a title, a slider's track) under meters repainted every frame. A repaint of any part paints the
    whole picture again. Message thread only.
*/
class BandedComponentImage : public juce::CachedComponentImage
{
public:
    explicit BandedComponentImage (juce::Component& component) : owner (component) {}

    /** Installs one on the component (keeping one it has), or removes the one it has. */
    static void install (juce::Component& component, bool buffered = true);

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

    /** Rows per band of the boxes the picture is drawn through (bands one under the other may be joined). */
    static constexpr int bandRows = 8;

    /** The boxes of the kept picture's pixels that are not clear (tests). */
    const std::vector<juce::Rectangle<int>>& getBands() const noexcept { return bands; }

private:
    juce::Component& owner;
    juce::Image image;
    std::vector<juce::Rectangle<int>> bands;
    bool valid = false;
};

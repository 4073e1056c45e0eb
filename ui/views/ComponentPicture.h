#pragma once

#include "ui/views/ChangedAreas.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    A component's picture kept at the display's pixel size, as setBufferedToImage keeps it: painted again where the
    component asked to repaint (all of it at a pixel scale that is not whole), and drawn, at a whole pixel scale,
    only through the boxes (per band of a few rows) of its pixels that are not clear: for mostly clear components
    (a title, a slider's track) under meters repainted every frame. Message thread only.
*/
class ComponentPicture : public juce::CachedComponentImage
{
public:
    explicit ComponentPicture (juce::Component& component) : owner (component) {}

    /** Keeps the component's picture in one (keeping one it has), or stops keeping it. */
    static void install (juce::Component& component, bool kept = true);

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

    /** Rows per band of the boxes the picture is drawn through (bands one under the other may be joined). */
    static constexpr int bandRows = 8;

    /** The boxes of the kept picture's pixels that are not clear (tests). */
    const std::vector<juce::Rectangle<int>>& getBands() const noexcept { return bands; }

private:
    /** Paints the component again into the picture where it changed, and finds the boxes of what it holds. */
    void paintChanges (float scale);

    juce::Component& owner;
    juce::Image image;
    ChangedAreas changes;
    std::vector<juce::Rectangle<int>> bands;
};

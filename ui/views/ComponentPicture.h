#pragma once

#include "ui/views/ChangedAreas.h"
#include "ui/views/ViewBackdrop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    A component's picture kept at the display's pixel size, as setBufferedToImage keeps it: painted again where the
    component asked to repaint (all of it at a pixel scale that is not whole), and drawn where a paint draws. At a
    whole pixel scale it is drawn only through the boxes (per band of a few rows) of its pixels that are not clear,
    for mostly clear components (a title, a slider's track) under views repainted every frame; over a backdrop its
    host binds, it is laid over the host's image where it changed and drawn from that opaque image. Message thread
    only.
*/
class ComponentPicture : public juce::CachedComponentImage
{
public:
    /** With a backdrop, the component's side of a binding to its host's (none bound: the picture is drawn). */
    explicit ComponentPicture (juce::Component& component, OverBackdrop* backdrop = nullptr)
        : owner (component), overBackdrop (backdrop)
    {
    }

    /** Keeps the component's picture in one (keeping one it has), or stops keeping it. */
    static void install (juce::Component& component, bool kept = true);

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

    /** Pixel rows per band of the boxes the picture is drawn through (bands one under the other may be joined). */
    static constexpr int bandRows = 8;

    /** The boxes, in the component's units, the picture is drawn through: where its pixels are not clear. */
    const std::vector<juce::Rectangle<int>>& getBoxes() const noexcept { return changes.getShape(); }
    /** The display scale of the last paint. */
    float getPaintScale() const noexcept { return paintScale; }

private:
    /** Paints the component again into the picture where it changed. */
    void paintChanges (float scale);
    /** Lays what was painted again (all of the picture when asked) over the host's image under the component. */
    void layOverBackdrop (int perUnit, bool all, bool painted);

    juce::Component& owner;
    OverBackdrop* const overBackdrop;
    juce::Image image;
    ChangedAreas changes;
    float paintScale = 0.0f;
    bool layAll = true;
};

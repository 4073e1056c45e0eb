#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DynamicBackgroundContainer;

/**
    What lies under the editor's meters, standing just behind them: while the window's background shows its still
    snapshot, an opaque component that keeps that snapshot's part as an RGB image at the display's pixel size. The
    meters repaint on every frame; over it, such a repaint copies the part of that image inside its area instead
    of blending the whole background picture again, and the editor's fill under the background is skipped.
    Otherwise it is transparent and draws nothing. Message thread.
*/
class MeterBackdrop : public juce::Component
{
public:
    MeterBackdrop();

    /** Takes the bounds of the meters and sits just behind them, or hides when they are null or hidden; then
        updates. A sibling of the meters. */
    void follow (juce::Component* meters);
    /** Opaque exactly while the kept image can stand for what lies under it. Cheap enough for a tick. */
    void update();

    void paint (juce::Graphics& g) override;

    /** How many times the kept image was made anew (for tests). */
    int getImageRenderCount() const noexcept { return imageRenders; }

private:
    /** The still background under this when it is opaque here, else null. */
    DynamicBackgroundContainer* findOpaqueStillBackground();
    /** What the window paints under this: the ancestors' own paint, then the earlier siblings. */
    void paintUnder (juce::Graphics& g);

    /** The kept image for the background at this scale, made anew when the snapshot, the place or the scale
        changed; invalid when the scale is not a whole number. */
    const juce::Image& imageFor (DynamicBackgroundContainer& background, int scale);

    // Held, so that a later snapshot cannot come at its address and pass for it.
    juce::Image keptSnapshot;
    juce::Rectangle<int> checkedPlace;
    bool checkedOpaque = false;
    juce::Image image;
    const juce::ImagePixelData* imageSnapshot = nullptr;
    juce::Rectangle<int> imagePlace;
    int imageScale = 0;
    int imageRenders = 0;

    JUCE_DECLARE_NON_COPYABLE (MeterBackdrop)
};

#pragma once

#include "platform/MessageTimer.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A frosted-glass surface: a blurred, desaturated, grained and tinted picture of what lies behind a
    panel, clipped to a rounded rectangle, with an optional gradient border and a soft radial highlight.
    The owner decides when the backdrop is captured and from which component. The backdrop is taken at a
    quarter of its size and blurred there (pixels::stackBlur), the radius scaled to match. The rendered glass
    (backdrop, grain, tint, border, highlight) is cached between paints.
    Message thread only.
*/
class FrostedGlassCard : public juce::Component, public platform::MessageTimer
{
public:
    FrostedGlassCard();
    ~FrostedGlassCard() override;

    /** The drawer look: blur 24, corner 15, transparent tint, border 1.4 with the drawer gradient. Repaints. */
    void applyDrawerPreset();

    /** Saturation, grain and highlight happen only while on. Drops both images and repaints on a change. */
    void setEffectsEnabled (bool enabled);
    /** In component pixels. Drops both images. */
    void setBlurRadius (int radius);
    /** The fraction of its size at which the backdrop is captured. Drops both images. */
    void setSnapshotScale (float scale);
    /** Factor on each backdrop pixel's saturation (with effects on, and when not 1). Drops both images. */
    void setSaturation (float factor);

    // Each of these drops the cached rendering and repaints.
    void setTintColour (juce::Colour colour);
    void setNoiseOpacity (float opacity);
    void setCornerRadius (float radius);
    void setBorderEnabled (bool enabled);
    void setBorderThickness (float thickness);
    void setHighlightEnabled (bool enabled);
    void setFallbackFillEnabled (bool enabled);

    /** The component made transparent while a capture renders (owners pass themselves); null: the card. */
    void setAlphaTarget (juce::Component* target) noexcept { alphaTarget = target; }

    /**
        Renders area of source (in the source's coordinates; clipped to the source, the clipped area is
        written back) with the alpha target transparent meanwhile, blurs it and keeps it as the backdrop.
        Ignored without a source, for an empty area, and while another capture runs anywhere in the process.
    */
    void captureBackdrop (juce::Component* source, juce::Rectangle<int>& area);

    /** Drops the cached rendering; the next paint renders again. */
    void invalidateBlurCache() noexcept { cacheValid = false; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void moved() override;
    /** Captures again from the parent over the card's bounds there (no owner starts this timer). */
    void timerCallback() override;

    /** Drawn after the glass; nothing by default. */
    virtual void paintContent (juce::Graphics&) {}

    bool hasBackdrop() const noexcept { return backdropValid; }
    const juce::Image& getBackdrop() const noexcept { return backdrop; }
    int getBlurRadius() const noexcept { return blurRadius; }
    float getSnapshotScale() const noexcept { return snapshotScale; }
    float getSaturation() const noexcept { return saturation; }
    float getNoiseOpacity() const noexcept { return noiseOpacity; }
    juce::Colour getTintColour() const noexcept { return tintColour; }
    float getCornerRadius() const noexcept { return cornerRadius; }
    bool areEffectsEnabled() const noexcept { return effectsEnabled; }
    bool isHighlightEnabled() const noexcept { return highlightEnabled; }
    juce::Component* getAlphaTarget() const noexcept { return alphaTarget; }

    /** Whether a capture is running anywhere in the process. */
    static bool isCaptureRunning() noexcept;

    /** The shared 64 x 64 grain tile (grey values of juce::Random (42), alpha 40). */
    static const juce::Image& getNoiseTile();

private:
    void dropImages() noexcept;
    void renderGlass (juce::Graphics& g, float w, float h) const;
    void renderGlassFromBackdrop (float scale);
    void fillHighlight (juce::Graphics& g, float w, float h) const;
    void drawBorder (juce::Graphics& g, float w, float h) const;

    int blurRadius = 20;
    float snapshotScale = 0.25f;
    float saturation = 0.7f;
    float noiseOpacity = 0.03f;
    juce::Colour tintColour { 0x66000000 };
    float cornerRadius = 12.0f;
    bool borderEnabled = true;
    bool highlightEnabled = true;
    bool fallbackFillEnabled = true;
    float borderThickness = 2.0f;
    int drawerStyle = 0;
    bool drawerBorder = false;
    bool effectsEnabled = true;

    juce::Image backdrop;
    bool backdropValid = false;
    juce::Image cache;
    bool cacheValid = false;
    float cacheScale = 1.0f;
    juce::Rectangle<int> cacheBounds;
    juce::Component* alphaTarget = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrostedGlassCard)
};

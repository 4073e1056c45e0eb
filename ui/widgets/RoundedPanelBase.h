#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

/**
    The common card: a rounded surface with a gradient fill and a gradient outline, after which the
    subclass draws its content in paintContent. Colours are read from the theme at paint time.
    A subclass that overrides paint replaces the surface and calls the base paint only to keep it.
*/
class RoundedPanelBase : public juce::Component
{
public:
    explicit RoundedPanelBase (float cornerRadius);

    void paint (juce::Graphics& g) override;

    /** Drawn after the surface; empty here. */
    virtual void paintContent (juce::Graphics& g);

    /** 0 or less: no outline. Repaints. */
    void setOutlineThickness (float thickness);

    /** Draws the palette gradient with these alphas, each clamped to [0, 1]. Repaints. */
    void setGradientAlphas (float topAlpha, float bottomAlpha);

    /** Lets the panel draw the theme's backing under its surface. Repaints. */
    void setGlassEnabled (bool enabled);

    /** Leaves the surface gradient out. Repaints. */
    void setFillTransparent (bool transparent);

    /** Keeps the drawn surface and outline in an image, drawn again while the size, the scale, the flags and
        the theme colours they use stay the same: for panels repainted every frame. */
    void setSurfaceCached (bool cached);

    /** Appends what the drawn surface depends on at this scale (size, flags, theme colours) to the key. */
    void appendSurfaceKey (std::vector<juce::uint32>& key, float scale) const;

    /** Its own flags decide: a surface or an outline is drawn. */
    bool countsAsFilled() const noexcept { return ! fillTransparent || outlineThickness > 0.0f; }

protected:
    /** Draws the kept surface, an image at the context's pixel scale, over the bounds (through the clip of an
        outline alone when the panel has no fill). Panels that draw images another way override it. */
    virtual void drawSurfaceImage (juce::Graphics& g, const juce::Image& image, float scale);

    float cornerRadius;
    float outlineThickness = 1.0f;
    bool fillTransparent = false;
    bool glassEnabled = false;
    bool useCustomGradient = false;
    float gradientTopAlpha = 0.8f;
    float gradientBottomAlpha = 0.3f;

private:
    bool isBackingActive() const noexcept;
    bool hasFilledAncestor() const;
    void paintSurface (juce::Graphics& g, float w, float h, bool backing, bool stacked);

    using SurfaceKey = std::array<juce::uint32, 20>;
    SurfaceKey makeSurfaceKey (float scale, bool backing, bool stacked) const;

    bool surfaceCached = false;
    SurfaceKey surfaceKey {};
    juce::Image surfaceImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoundedPanelBase)
};

#pragma once

#include "platform/MessageTimer.h"

#include "dsp/AnalysisRings.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/pixels/DotSprites.h"
#include "ui/views/SharedMetering.h"
#include "ui/views/StereoFieldFrame.h"
#include "ui/views/StereoFieldImages.h"
#include "ui/views/StereoFieldHolder.h"
#include "ui/views/ViewBackdrop.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

class NEVOLimiterAudioProcessor;

/** The goniometer: the last 2048 stored pairs (every second pair offered) as dots inside a diamond. */
class VectorscopeComponent : public juce::Component, public platform::MessageTimer
{
public:
    static constexpr int capacity = 2048;

    struct Point
    {
        float x = 0.0f, y = 0.0f;
    };

    VectorscopeComponent();
    ~VectorscopeComponent() override;

    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }
    void pushSample (float left, float right) noexcept;
    /** As pushSample for each of count pairs in turn. */
    void pushSamples (const StereoSample* pairs, int count) noexcept;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    /** What lies under the view, as its host keeps it (none: unbound). While the backdrop has the image under the
        view at the last paint's scale the view is opaque and draws its frame laid over that image as an RGB image. */
    void setViewBackdrop (const ViewBackdrop* backdrop);
    /** Opaque while the backdrop has the image under the view at the last paint's scale; repaints on a change. */
    void updateOpaqueness();

    /** Renders the backdrop and rim images again when the size, pixel scale or colour key changed. */
    void renderBackdropImages (float scale);

    /** Screen position of a stored pair for the current size. */
    juce::Point<float> project (Point p) const noexcept;
    /** Dot diameter for the current size. */
    float dotDiameter() const noexcept;

    const std::array<Point, capacity>& getPoints() const noexcept { return points; }
    int getWriteIndex() const noexcept { return writeIndex; }
    int getImageRenderCount() const noexcept { return imageRenderCount; }
    /** How many paints laid the dots into the frame again (a paint with the pairs, size, scale and colours of the
        last one draws that frame as it is). */
    int getComposeCount() const noexcept { return composeCount; }
    const juce::Image& getBackdropImage() const noexcept { return backdropImage; }
    const juce::Image& getOverlayImage() const noexcept { return overlayImage; }
    /** The areas the last tick that found new pairs asked to repaint: those whose pixels changed, or the whole
        view when it could not compose the frame ahead of a paint. */
    const std::vector<juce::Rectangle<int>>& getRepaintAreas() const noexcept { return changes.getRepainted(); }

private:
    /** The plot's shape, grown by `grownBy` view units beyond its edges. */
    juce::Path diamond (float grownBy = 0.0f) const;
    /** Lays the dots into the frame again unless it shows the current pairs, images and colour. */
    void compose();
    /** Lays the frame over the backdrop's image at this display scale where it changed since (all of it when the
        image or the layers changed, setting laidWhole); the whole scale, or 0 when the backdrop has no image under
        the view at that scale. */
    int layOverBackdrop (float physical, bool& laidWhole);
    /** For new pairs between paints: composes the frame (and lays it over the backdrop) and repaints the areas
        whose pixels changed; repaints the whole view when the frame cannot be composed before the paint. */
    void repaintChanged();

    /** While opaque, what changed is repainted in boxes that keep to bands of rows; while translucent as the box
        around it all (StereoFieldImages::translucentChanges). */
    static constexpr ChangedAreas::Policy opaqueChanges { 8, 96, StereoFieldImages::shapeRows };
    /** The changes kept by the policy for the view's opaqueness, for its size; while translucent, the view draws
        nothing outside the diamond's reach. */
    void followSizeAndOpaqueness();

    std::array<Point, capacity> points {};
    int writeIndex = 0;
    int decimationCounter = 0;
    float rotationCos, rotationSin;
    bool active = false;
    juce::Image backdropImage, overlayImage;
    juce::uint32 backdropKey = 0;
    int imageRenderCount = 0;
    juce::uint32 pointsVersion = 0; // changes with every stored pair and reset
    struct ComposedFor
    {
        juce::uint32 pointsVersion = 0;
        int imageRenderCount = -1;
        juce::uint32 colour = 0;
        bool operator== (const ComposedFor& o) const noexcept
        {
            return pointsVersion == o.pointsVersion && imageRenderCount == o.imageRenderCount && colour == o.colour;
        }
    } composedFor;
    int composeCount = 0;
    pixels::DotSprites dots;
    std::vector<juce::Point<float>> dotCentres;
    StereoFieldFrame frame;
    float paintScale = 0.0f;
    ChangedAreas changes { StereoFieldImages::translucentChanges };
    bool changesWhileOpaque = false; // the policy changes follow

    // The frame laid over the backdrop's image, for the composed frame it shows (laid whole when the image's key,
    // the layers or more than the last composition changed since, else where the last composition wrote).
    OverBackdrop overBackdrop;
    int overBackdropCompose = -1, overBackdropRender = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VectorscopeComponent)
};

/** The vectorscope with its correlation and balance meters and the "Lissajous" title. */
class SharedVectorscopeContainer : public StereoFieldHolder, public ViewBackdrop::Target
{
public:
    explicit SharedVectorscopeContainer (NEVOLimiterAudioProcessor& processor);

    VectorscopeComponent& getScope() noexcept { return scope; }

    void timerCallback() override;
    void setViewBackdrop (const ViewBackdrop* backdrop) override { scope.setViewBackdrop (backdrop); }

private:
    VectorscopeComponent scope;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedVectorscopeContainer)
};

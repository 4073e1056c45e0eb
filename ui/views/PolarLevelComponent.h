#pragma once

#include "platform/MessageTimer.h"

#include "ui/foundation/ThemeManager.h"
#include "ui/pixels/CoverageLines.h"
#include "ui/views/SharedMetering.h"
#include "ui/views/StereoFieldHolder.h"
#include "ui/views/StereoFieldImages.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class NEVOLimiterAudioProcessor;

/** Where the stereo energy sits: per one-degree direction a fading outline of the loudest level, a fan of zoom
    spokes over the central ±45° and level rays, all derived at paint time from the last 512 stored pairs. */
class PolarLevelComponent : public juce::Component, public platform::MessageTimer
{
public:
    static constexpr int capacity = 512;
    static constexpr int bins = 180;

    struct Record
    {
        float left = 0.0f, right = 0.0f, magnitude = 0.0f, angle = 0.0f;
        int bin = 0;
        bool valid = false;
    };

    enum Group
    {
        centreGroup,
        leftGroup,
        rightGroup
    };

    PolarLevelComponent();
    ~PolarLevelComponent() override;

    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }
    void pushSample (float left, float right) noexcept;

    void paint (juce::Graphics& g) override;
    /** Repaints the plot while it is shown: its outlines move with every paint. It ticks while active from the first
        time it is shown or painted (nothing else repaints it), and rests once made inactive. */
    void timerCallback() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void renderBackdropImages (float scale);

    static Group groupOf (float angle) noexcept;
    /** Half-disc radius for the current size. */
    float radiusFor() const noexcept;
    static float zoomAlphaFraction (int bucket) noexcept { return ((float) bucket + 0.5f) * 0.125f * 0.085f + 0.035f; }
    static float rayAlphaFraction (int bucket) noexcept { return ((float) bucket + 0.5f) * 0.125f * 0.5f + 0.22f; }

    const std::array<Record, capacity>& getRecords() const noexcept { return records; }
    int getDecimationCounter() const noexcept { return decimationCounter; }
    const std::array<float, bins>& getEnvelope (Group g) const noexcept
    {
        return g == centreGroup ? centreEnvelope : (g == leftGroup ? leftEnvelope : rightEnvelope);
    }
    std::array<float, bins>& getEnvelopeForTest (Group g) noexcept
    {
        return g == centreGroup ? centreEnvelope : (g == leftGroup ? leftEnvelope : rightEnvelope);
    }
    /** The zoom spoke paths [group][bucket] of the last paint. */
    const std::array<std::array<juce::Path, 8>, 2>& getZoomPaths() const noexcept { return zoomPaths; }
    const std::array<std::array<juce::Path, 8>, 2>& getRayPaths() const noexcept { return rayPaths; }
    int getPaintedFrames() const noexcept { return paintedFrames; }
    /** The areas the last tick asked to repaint: the half disc and its rim. */
    const std::vector<juce::Rectangle<int>>& getRepaintAreas() const noexcept { return changes.getRepainted(); }
    /** Tests: how often the spokes' and rays' image was filled. */
    int getLinesFillCount() const noexcept { return linesFills; }
    /** The backdrop with the overlay's shade over it, as the spokes, rays and outlines lie on it. */
    const juce::Image& getUnderImage() const noexcept { return underImage; }
    /** The spokes and rays as they are drawn: per colour (centred, aside) and bucket, the segments cut at the half
        disc's arc, and each bucket's opacity; spokes are `spokeWidth` wide, rays `rayWidth`. */
    const std::array<std::array<juce::Path, 16>, 2>& getLines() const noexcept { return lines; }
    static juce::uint8 lineAlpha (int bucket) noexcept;
    static float lineWidth (int bucket) noexcept { return bucket < 8 ? spokeWidth : rayWidth; }
    static constexpr float spokeWidth = 2.4f, rayWidth = 1.0f;
    /** A colour (at an alpha) as it shows under the overlay's shade: the gradient down to the half disc's foot. */
    juce::ColourGradient shadedFill (juce::Colour colour, juce::uint8 alpha) const;

    /** The lines' image is made in two steps: each colour's lines laid into a cover (SingleChannel, the display's
        pixels at `scale`) within the clip, giving the area they touched; then the backdrop under the shade
        (getUnderImage) tinted through both covers (getLineCovers) into the target, over the half disc's box. */
    juce::Rectangle<int> layLines (juce::Image& cover, int colour, float scale, juce::Rectangle<int> clip);
    void tintLines (juce::Image& target) const;
    const std::array<juce::Image, 2>& getLineCovers() const noexcept { return lineCovers; }

private:
    /** Starts the tick when the view is active and shown and it is not running. */
    void wakeTick();
    void buildDirectionTables();
    juce::Path halfDisc() const;
    /** The envelopes, outlines, spokes and rays of this frame from the stored records (the envelopes decay). */
    void traceFrame (float scale);
    /** Lays the spokes and rays over the backdrop in their image when they differ from those it holds. */
    void refreshLines();

    struct Stroke
    {
        juce::Path outline;
        juce::ColourGradient fill; // its colour, under the overlay's shade
    };
    std::array<Record, capacity> records {};
    int writeIndex = 0;
    int decimationCounter = 0;
    juce::CriticalSection recordLock;
    std::array<float, bins> centreEnvelope {}, leftEnvelope {}, rightEnvelope {};
    float envelopeDecay = 0.99f;
    bool directionTablesBuilt = false;
    std::array<float, bins> binSin {}, binCos {}, zoomSin {}, zoomCos {};
    std::array<bool, bins> zoomCentre {};
    juce::Image backdropImage, underImage; // the backdrop alone and under the overlay's shade
    juce::uint32 backdropKey = 0;
    int backdropRenders = 0; // how often the backdrop was rendered
    bool active = true;
    std::array<juce::Path, 3> outlinePaths;
    std::array<std::array<juce::Path, 8>, 2> zoomPaths, rayPaths;
    int paintedFrames = 0;
    std::array<Stroke, 3> strokes; // this frame's stroked outlines
    int numStrokes = 0;
    // This frame's spokes (buckets 0 to 7) and rays (8 to 15) per colour; those the lines image was drawn from.
    std::array<std::array<juce::Path, 16>, 2> lines, keptLines;
    std::pair<juce::uint32, juce::uint32> keptColours;
    int keptBackdropRenders = -1;
    float keptScale = 0.0f;
    juce::Image linesImage;                // the backdrop with the spokes and rays over it, in the display's pixels
    std::array<juce::Image, 2> lineCovers; // the lines of each colour
    std::array<juce::Rectangle<int>, 2> coverAreas; // what each cover's lines touched
    pixels::CoverageLines coverage;
    std::vector<juce::PixelARGB> rowShades; // per row of the display's pixels, the overlay's shade over it
    std::vector<float> xs, ys;              // a bucket's segments, in the display's pixels
    int linesFills = 0;
    ChangedAreas changes { StereoFieldImages::translucentChanges };
    static constexpr int linesRows = 8; // the lines' image is drawn in the half disc's box in bands of these rows

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PolarLevelComponent)
};

/** The polar level view with its correlation and balance meters and the "Polar Level" title. */
class SharedPolarLevelContainer : public StereoFieldHolder
{
public:
    explicit SharedPolarLevelContainer (NEVOLimiterAudioProcessor& processor);

    PolarLevelComponent& getView() noexcept { return view; }

private:
    PolarLevelComponent view;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedPolarLevelContainer)
};

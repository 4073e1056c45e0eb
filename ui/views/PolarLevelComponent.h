#pragma once

#include "platform/MessageTimer.h"

#include "ui/foundation/ThemeManager.h"
#include "ui/pixels/SegmentCover.h"
#include "ui/views/SharedMetering.h"
#include "ui/views/StereoFieldHolder.h"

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
    void timerCallback() override { repaint(); }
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
    /** Tests: how often the spokes' and rays' image was filled. */
    int getLinesFillCount() const noexcept { return linesFills; }

private:
    void buildDirectionTables();
    /** Fills strokes from to to (exclusive) inside the clip shape, band by band of rows. */
    void fillInBands (juce::Graphics& g, const juce::Path& clipShape, float hubY, int from, int to);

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
    juce::Image backdropImage;
    juce::Image underImage, rimImage;       // the backdrop under the overlay's shade; the overlay's rim
    std::vector<juce::PixelARGB> rowShades; // per row of the display's pixels, the shade over it
    std::vector<juce::Rectangle<int>> backdropBands, rimBands; // where the images are not clear
    juce::uint32 backdropKey = 0;
    int backdropRenders = 0; // how often the backdrop was rendered
    bool active = true;
    std::array<juce::Path, 3> outlinePaths;
    std::array<std::array<juce::Path, 8>, 2> zoomPaths, rayPaths;
    int paintedFrames = 0;
    std::array<Stroke, 3> strokes; // this frame's stroked outlines
    int numStrokes = 0;
    struct LineBucket
    {
        std::vector<float> xs, ys;   // segment end pairs, in the display's pixels
        std::vector<int> directions; // spokes: the fan's direction and length (the display's pixels) of each
        std::vector<float> lengths;
        juce::uint8 alpha = 0;
    };
    // Spokes centred, spokes aside, rays centred, rays aside: eight levels of opacity each.
    std::array<LineBucket, 2 * 2 * 8> lineBuckets, keptBuckets; // this frame's; what linesImage was drawn from
    std::pair<juce::uint32, juce::uint32> keptColours;
    int keptBackdropRenders = -1;
    juce::Image linesImage; // the backdrop with the spokes and rays over it, in the display's pixels
    std::vector<juce::Rectangle<int>> linesBands; // where linesImage is not clear
    std::vector<juce::Rectangle<int>> bandLines;  // per band of rows, the box of the lines' pixels
    juce::Rectangle<int> linesArea;               // what its last fill wrote
    std::array<juce::Image, 2> lineCovers;        // the lines of each colour
    std::array<juce::Rectangle<int>, 2> coverAreas;
    pixels::SegmentCover lines;
    pixels::SpokeFan spokeFan;             // the zoom spokes' directions from the hub
    std::array<float, 7> fanLayout {};     // what it was built for: image size, hub, radius, scale
    std::array<int, bins> fanDirection {}; // per bin, its zoom direction in the fan (-1: none)
    int linesFills = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PolarLevelComponent)
};

/** The polar level view with its correlation and balance meters and the "Polar Level" title. */
class SharedPolarLevelContainer : public juce::Component, public platform::MessageTimer, public Theme::ThemeRefreshable
{
public:
    explicit SharedPolarLevelContainer (NEVOLimiterAudioProcessor& processor);
    ~SharedPolarLevelContainer() override;

    PolarLevelComponent& getView() noexcept { return view; }
    SharedMetering::PolarityLineDisplay& getPolarityDisplay() noexcept { return parts.polarityDisplay; }
    SharedMetering::StereoBalanceDisplay& getBalanceDisplay() noexcept { return parts.balanceDisplay; }
    juce::Label& getTitleLabel() noexcept { return parts.titleLabel; }

    void resized() override;
    void paint (juce::Graphics&) override {}
    void visibilityChanged() override;
    void timerCallback() override;
    void refreshTheme() override;

private:
    NEVOLimiterAudioProcessor& processor;
    PolarLevelComponent view;
    StereoFieldHolderParts parts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedPolarLevelContainer)
};

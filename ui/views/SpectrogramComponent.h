#pragma once

#include "platform/MessageTimer.h"

#include "dsp/AnalysisRings.h"
#include "dsp/MagnitudeFft.h"
#include "ui/foundation/ParameterBinding.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/pixels/CoverTint.h"
#include "ui/pixels/CoverageLines.h"
#include "ui/views/AxisLabels.h"
#include "ui/views/ChangedAreas.h"
#include "ui/foundation/FrameClock.h"
#include "ui/widgets/HorizontalButton.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/**
    The spectrogram view: five channel forms of the stereo input analysed by a short-time Fourier
    transform onto logarithmic rows, smoothed over time and kept in a ring of past spectra that is drawn
    as a waterfall of slices in a classic oblique or a rotated perspective projection.

    Samples arrive on the message thread through pushSample. Parameter changes may arrive on any
    thread: off the message thread they are stored in atomics and applied on the message thread.
*/
class SpectrogramComponent : public juce::Component,
                             public platform::MessageTimer,
                             public juce::Button::Listener,
                             public juce::AudioProcessorValueTreeState::Listener,
                             public Theme::ThemeRefreshable,
                             public LocaleListener,
                             private juce::AsyncUpdater
{
public:
    enum Channel
    {
        stereo = 0,
        left,
        right,
        mid,
        sides
    };

    enum Placement : juce::uint8
    {
        envelopeGrid = 0,
        envelopeFit,
        frontGrid,
        frontAnchor
    };

    static constexpr int numChannels = 5;
    /** The channel fed the mid signal as channel 0 is: its analysis is channel 0's. */
    static constexpr int sameAsMidChannel = 3;
    static constexpr int numParameters = 13;

    struct ViewGeometry
    {
        juce::Rectangle<float> plotArea, bounds;
        float offsetX = 0, offsetY = 0, scale = 1, floorLevel = -100, depthExtent = 1, cameraDistance = 1;
        int modelWidth = 1, modelHeight = 1, use3D = 1;
        float centreX = 0, centreY = 0, centreZ = 0;
        float cosYaw = 1, sinYaw = 0, cosPitch = 1, sinPitch = 0, cosRoll = 1, sinRoll = 0;
        float floorY = 0;
    };

    struct SliceInfo
    {
        int rowIndex = 0;
        float age = 0, depthCoordinate = 0, projectedDepth = 0, anchorX = 0, anchorY = 0;
    };

    /** The level-range drop-down's look: a transparent pill outline with a chevron. */
    class ArrowOnlyComboBoxLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                           int buttonW, int buttonH, juce::ComboBox&) override;
        void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
        void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                                const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                const juce::Colour* textColour) override;
        juce::Font getPopupMenuFont() override;
    };

    SpectrogramComponent();
    ~SpectrogramComponent() override;

    // Analysis
    void pushSample (float left, float right);
    /** As pushSample for each pair in turn, under one lock. */
    void pushSamples (const StereoSample* pairs, int count);
    void setActive (bool shouldBeActive);
    bool isActive() const noexcept { return active; }
    void setFftOrder (int order, int windowType);
    void setWindowType (int windowType);
    void setDbRange (float newFloorDb, float newCeilingDb);
    void setAveragingIndex (int index);
    void setReleaseIndex (int index);
    void setSliceCount (int count);
    void setFade (float newFade);
    void setIntensity (float newIntensity);
    void setViewAngles (float newYaw, float newPitch, float newRoll, float newDepth);
    void setPerspective (float newPerspective);
    void setGridWarp (float newWarp);
    void setHistoryRows (int rows);
    void setProjection3D (bool use3D);
    void setPlacement (int newPlacement);
    void setSelectedChannel (int channel);

    void attachParameters (juce::AudioProcessorValueTreeState& tree);
    void applySettingsFromParameters (juce::AudioProcessorValueTreeState& tree);
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    /** The parameter ids the view follows, in registration order. */
    static const std::array<const char*, numParameters>& getParameterIds();

    // Geometry
    static float frequencyToX (float hz, float gridWarp);
    float frequencyToX (float hz) const { return frequencyToX (hz, gridWarp); }
    float levelToY (float level, int height) const;
    juce::Point<float> projectPoint (float xFraction, float level, float depthCoordinate, int modelWidth,
                                     int modelHeight, float floorLevel, float depthExtent, float& projectedDepth) const;
    ViewGeometry computeViewGeometry (juce::Rectangle<float> plotArea, int modelWidth, int modelHeight,
                                      float depthUnits) const;
    juce::Point<float> toScreen (float xFraction, float level, float depthCoordinate, const ViewGeometry&) const;
    juce::Point<float> toScreenFast (float xFraction, float level, float depthCoordinate, const ViewGeometry&) const;
    float getLayoutScale() const;
    float getLabelFontHeight() const;
    int getModelWidth() const;
    int getModelHeight() const;
    float getDepthUnits() const;
    juce::Rectangle<float> getPlotArea() const;

    // Painting
    /** Draws the picture the next paint at the pixel scale shows and tells the changed areas where it changed: where
        the last slices and the new ones lie, or all of the view when its layer changed. */
    void updatePicture (float physicalScale);
    /** The picture brought up to date and repainted where it changed: the frame clock calls it at the window's
        blank, for the frames the timer asks for. */
    void drawFrame (float pixelScale);
    /** What changed, and which of it a paint is drawing. */
    const ChangedAreas& getChangedAreas() const noexcept { return changes; }
    void paint (juce::Graphics&) override;
    void drawGrid3D (juce::Graphics&, const ViewGeometry&);
    void drawBox (juce::Graphics&, const ViewGeometry&);
    void drawAxesAndLabels (juce::Graphics&, const ViewGeometry&);
    /** The scale's labels as they are drawn: levels, the two depth marks and frequencies, each row thinned
        when its labels crowd, none under the keep-out. */
    struct AxisLabelSet
    {
        std::vector<AxisLabels::Label> levels, depths, frequencies;
    };
    AxisLabelSet computeAxisLabels (const ViewGeometry&) const;
    /** The labels for the current size and angles. */
    AxisLabelSet getAxisLabels() const;
    /** An area of the view (a control its host lays over it) that no label is drawn under. */
    void setLabelKeepOut (juce::Rectangle<int> area);
    juce::ColourGradient makeSliceGradient (float peak, float age, const ViewGeometry&) const;
    /** The slice opacity makeSliceGradient uses, 0.1 to 0.96. */
    float getSliceAlpha (float peak, float age) const;

    // Controls
    void buttonClicked (juce::Button*) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void refreshTheme() override;
    void localeChanged() override;
    void timerCallback() override;

    static juce::Rectangle<int> getWarpHandleArea (int height) { return { 93, height - 25, 100, 20 }; }

    // Read-only state for hosts and tests
    double sampleRate = 44100.0;
    int getFftOrder() const noexcept { return fftOrder; }
    int getFftSize() const noexcept { return fftSize; }
    int getNumBins() const noexcept { return numBins; }
    int getHopSize() const noexcept { return hopSize; }
    int getWindowType() const noexcept { return windowType; }
    int getSelectedChannel() const noexcept { return selectedChannel; }
    float getAveragingCoeff() const noexcept { return averagingCoeff; }
    float getReleaseCoeff() const noexcept { return releaseCoeff; }
    float getAttackCoeff() const noexcept { return attackCoeff; }
    float getFloorDb() const noexcept { return floorDb; }
    float getCeilingDb() const noexcept { return ceilingDb; }
    int getHistoryRows() const noexcept { return historyRows; }
    int getHistoryCapacity() const noexcept { return historyCapacity; }
    int getHistoryFilled() const;
    int getSliceCount() const noexcept { return sliceCount; }
    float getFade() const noexcept { return fade; }
    float getIntensity() const noexcept { return intensity; }
    float getYaw() const noexcept { return yaw; }
    float getPitch() const noexcept { return pitch; }
    float getRoll() const noexcept { return roll; }
    float getDepth() const noexcept { return depth; }
    float getPerspective() const noexcept { return perspective; }
    bool isProjection3D() const noexcept { return projection3D != 0; }
    int getPlacement() const noexcept { return placement; }
    float getGridWarp() const noexcept { return gridWarp; }
    std::vector<float> getSpectrum (int channel) const;
    /** The newest rows, oldest first. */
    std::vector<std::vector<float>> copyHistory (int maxRows) const;
    int getLastPaintedSliceCount() const noexcept { return lastPaintedSlices; }
    /** A slice's line as the view strokes it into the slices' cover: its points in the frame's pixels, its width in
        pixels and its opacity. */
    using SliceLine = std::function<void (const float* xs, const float* ys, size_t count, float width, float opacity)>;
    /** The lines of the last frame's slices, farthest first (benchmarks draw them). */
    void forEachSliceLine (const SliceLine& line);
    /** What the last frame was drawn from, in its pixels: the static layer, the slices' cover, the slices' gradient
        and the plot the slices are drawn in. */
    struct FrameParts
    {
        juce::Image staticLayer, sliceCover;
        juce::ColourGradient sliceGradient;
        juce::Rectangle<int> sliceClip;
    };
    FrameParts getFrameParts() const;
    /** How often the floor, planes, box, axes and labels have been drawn into their cached image. */
    int getStaticLayerRenderCount() const noexcept { return staticLayerRenders; }
    /** How often the slices have been drawn (a paint with nothing new reuses the last picture). */
    int getSliceRenderCount() const noexcept { return sliceRenders; }

    HorizontalButton& getChannelButton (int index) { return *channelButtons[(size_t) index]; }
    juce::ComboBox& getRangeBox() noexcept { return rangeBox; }
    juce::Slider& getWarpSlider() noexcept { return warpSlider; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }

private:
    void analyseFrame();
    void resetFifo (int newFftSize);
    void pushHistoryRow (int channel);
    void clearHistory();
    void rebuildWindow();
    void applyParameter (int parameterIndex, float value);
    void handleAsyncUpdate() override;
    void applyThemeColours();
    void detachParameters();

    // Paint caches. The static layer holds what the slices are drawn over (floor, planes, box, warp-handle
    // highlight, axes and labels) and is drawn again only when one of its inputs changes; the frame is the
    // static layer with the slices stroked over it, redone when a row arrives or a slice setting changes. Both
    // have the display's pixels.
    struct LayerKey
    {
        int width = 0, height = 0, projection3D = 0, placement = 0, historyRows = 0;
        float pixelScale = 0, yaw = 0, pitch = 0, roll = 0, depth = 0, perspective = 0, floorDb = 0, ceilingDb = 0,
              gridWarp = 0, modelWidthFactor = 0, modelHeightFactor = 0;
        bool hover = false;
        juce::Rectangle<int> labelKeepOut;
        const void* typeface = nullptr;
        std::array<juce::uint32, 12> colours {};
        bool operator== (const LayerKey&) const;
    };
    struct FrameKey
    {
        juce::uint64 historyGeneration = 0;
        int sliceCount = 0;
        float fade = 0, intensity = 0;
        bool operator== (const FrameKey&) const;
    };
    LayerKey makeLayerKey (float pixelScale) const;
    std::array<juce::Colour, 8> getSliceGradientColours() const;
    juce::ColourGradient makeGradientWithAlpha (juce::uint8 alpha, const ViewGeometry&, float pixelScale) const;
    void renderStaticLayer (const ViewGeometry&, const LayerKey&);
    void drawStaticLayer (juce::Graphics&, const ViewGeometry&);
    void updateFrame (const ViewGeometry&, bool staticLayerChanged);
    void copyRowsForPaint();
    /** Passes each slice's line to line (SliceLine's arguments), farthest first. */
    template <typename Line>
    void traceSlices (const ViewGeometry&, Line&& line);
    /** Strokes the slices into their cover (the target draws in frame pixels) and sets slicesArea. */
    void drawSlices (juce::Image& cover, const ViewGeometry&);
    void repaintEverything();

    // Analysis
    int fftOrder = 10, fftSize = 1024, numBins = 512;
    std::unique_ptr<MagnitudeFft> fft;
    std::vector<float> window;
    int windowType = 2;
    std::array<std::vector<float>, numChannels> fifo, fftData, spectrum, smoothed;
    std::vector<int> bandBins; // per band: the bin it reads from, -1 for none
    std::vector<float> bandFractions;
    double bandBinsRate = 0.0;
    int bandBinsFftSize = 0;
    juce::CriticalSection historyLock;
    std::vector<std::vector<float>> history;
    juce::uint64 historyGeneration = 0; // counts every change of the ring, under historyLock
    int historyWriteIndex = 0, historyFilled = 0, historyCapacity = 1080, historyRows = 360;
    int fifoPosition = 0;
    // Each fifo holds fifoFrames frames' room; the current frame starts at fifoBase. Past the samples written
    // into the frame the fifo counts as zero once a hop has been taken since the last reset.
    static constexpr int fifoFrames = 4;
    int fifoBase = 0;
    bool fifoTailIsZero = false;
    int selectedChannel = 0;
    float averagingTime = 0.3f, attackTime = 0.01f, releaseTime = 0.05f;
    float averagingCoeff = 0, attackCoeff = 0, releaseCoeff = 0;
    bool active = true;
    float floorDb = -100.0f, ceilingDb = 0.0f;
    int hopSize = 768;
    juce::CriticalSection analysisLock;
    juce::AudioProcessorValueTreeState* parameterTree = nullptr;

    // View
    float yaw = -60.0f, pitch = 25.0f, roll = 0.0f, depth = 320.0f, perspective = 1.15f;
    int projection3D = 1;
    juce::uint8 placement = 0;
    float levelScale = 1.0f, strokeWidth = 0.45f;
    int sliceCount = 160;
    float fade = 1.0f, intensity = 1.0f, gridWarp = 0.0f;
    std::vector<int> columnStarts;
    std::vector<float> columnX;
    float depthPerAge = 1.0f, modelWidthFactor = 0.9f, modelHeightFactor = 0.9f;
    int lastPaintedSlices = 0;

    // Paint caches (message thread)
    juce::Image staticLayer, frame, sliceCover; // the slices' cover: one alpha channel
    LayerKey staticKey;
    FrameKey frameKey;
    bool staticValid = false, frameValid = false;
    int staticLayerRenders = 0, sliceRenders = 0;
    // Frame pixels: the plot, what the last slices covered and what the static layer holds.
    juce::Rectangle<int> sliceClip, slicesArea, staticArea;
    juce::Rectangle<int> pictureArea;   // the view's pixels where the frame can hold any
    juce::ColourGradient sliceGradient; // opaque, in frame pixels
    pixels::GradientTable sliceColours;
    std::vector<float> paintRows;
    int paintRowCount = 0, paintRowLength = 0;
    std::vector<SliceInfo> paintSlices;
    std::vector<float> columnModelX, columnAcrossCos, columnAcrossSin, columnLevels, columnScreenX, columnScreenY;
    pixels::CoverageLines sliceLines; // the slices into the cover

    // Parameter changes from other threads, applied on the message thread
    std::array<std::atomic<float>, numParameters> pendingValues {};
    std::atomic<juce::uint32> pendingMask { 0 };

    // Controls
    std::array<std::unique_ptr<HorizontalButton>, numChannels> channelButtons;
    juce::ComboBox rangeBox;
    std::unique_ptr<ArrowOnlyComboBoxLookAndFeel> rangeBoxLookAndFeel;
    juce::Slider warpSlider;
    bool warpHandleHover = false;
    juce::Rectangle<int> labelKeepOut;
    std::unique_ptr<SliderParameterBinding> warpAttachment;
    juce::Label titleLabel;

    ChangedAreas changes;
    FrameClock frames { *this, 2, [this] (float scale) { drawFrame (scale); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrogramComponent)
};

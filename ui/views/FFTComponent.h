#pragma once

#include "platform/MessageTimer.h"

#include "dsp/AnalysisRings.h"
#include "dsp/MagnitudeFft.h"
#include "ui/foundation/ParameterBinding.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/views/AxisLabels.h"
#include "ui/views/ChangedAreas.h"
#include "ui/views/CurveFrame.h"
#include "ui/foundation/FrameClock.h"
#include "ui/views/SpectrogramComponent.h"
#include "ui/widgets/HorizontalButton.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

/** Row, plot and font metrics of the spectrum view for one size (reference size 340 x 250). */
struct FftLayoutMetrics
{
    float scale = 1.0f, rowScale = 1.0f, buttonFontHeight = 11.0f, axisFontHeight = 9.5f;
    int topMargin = 6, rowHeight = 22, buttonGap = 6, edgeInset = 8, rowGap = 10;
    int plotLeft = 50, plotRight = 50, plotBottom = 30, plotTop = 38;
    int wideButtonWidth = 44, narrowButtonWidth = 22;
    float cornerRadius = 4.0f;
    /** The side of the settings button its holder puts in the row's top right corner. */
    int settingsSize = 28;
    /** Where a plot of the smallest height would leave less than ControlFit::plotGap under the channel row, the
        row is left out and the plot takes its place. */
    bool controlRowShown = true;
};

/**
    The spectrum view: five channel forms of the stereo input (stereo, left, right, mid, sides), each
    analysed in disjoint frames of H samples followed by a zero tail, mapped onto display points evenly
    spaced in log frequency from 20 Hz to 20 kHz and smoothed (averaging on amplitudes, attack and
    release on dB). Grid, labels and frame are cached in two images; the curves (a point per column of the
    plot) are drawn through paths when the levels change, into a third image that holds the whole picture.

    Samples and settings arrive on the message thread; parameterChanged may come from any thread and
    only writes the atomic smoothing values.
*/
class FFTComponent : public juce::Component,
                     public platform::MessageTimer,
                     public juce::Button::Listener,
                     public juce::AudioProcessorValueTreeState::Listener,
                     public LocaleListener
{
public:
    using ArrowOnlyComboBoxLookAndFeel = SpectrogramComponent::ArrowOnlyComboBoxLookAndFeel;

    static constexpr int numChannels = 5;
    /** The channel fed the mid signal as channel 0 is: its analysis is channel 0's. */
    static constexpr int sameAsMidChannel = 3;

    FFTComponent();
    ~FFTComponent() override;

    // Analysis
    void setActive (bool shouldBeActive);
    void pushSample (float left, float right);
    /** As pushSample for each pair in turn, under one lock. */
    void pushSamples (const StereoSample* pairs, int count);
    void setFftSettings (int order, int newWindowType);
    void setWindowType (int type);
    /** The rate that maps bins to frequencies; ignored unless above 0. */
    void setSampleRate (double newRate);
    void applyAveragingChoice (int index);
    void applyAttackChoice (int index);
    void applyReleaseChoice (int index);
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Controls and drawing
    void setupControls (juce::AudioProcessorValueTreeState& tree);
    FftLayoutMetrics computeLayoutMetrics() const;
    /** The scale labels as they are drawn: thinned when they crowd, none under the keep-out. */
    std::vector<AxisLabels::Label> frequencyLabels() const;
    std::vector<AxisLabels::Label> levelLabels() const;
    /** An area of the view (a control its host lays over it) that no label is drawn under. */
    void setLabelKeepOut (juce::Rectangle<int> area);
    void renderSpectrumImage (float pixelScale);
    /** Draws the picture the next paint at the pixel scale shows and repaints where it changed: the rows the curves
        were drawn again in, or all of the view when more than the curves changed. The window's refresh calls it
        just before it paints, for the frames the timer asks for. */
    void updateFrame (float pixelScale);
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    void buttonClicked (juce::Button*) override;
    void localeChanged() override;

    /** Hop size (filled part of a frame) and zero-tail fraction for a transform size. */
    static int hopSizeFor (int size);
    static float zeroTailFor (int size);
    /** Repaint timer period that a switch to this size sets. */
    static int timerPeriodFor (int size);

    // Read-only state for hosts and tests
    int getFftOrder() const noexcept { return fftOrder; }
    int getFftSize() const noexcept { return fftSize; }
    int getHalfSize() const noexcept { return halfSize; }
    int getHopSize() const noexcept { return hopSize; }
    int getWindowType() const noexcept { return windowType; }
    int getWriteIndex() const noexcept { return writeIndex; }
    double getSampleRate() const noexcept { return sampleRate; }
    bool isActive() const noexcept { return active; }
    const std::vector<float>& getWindowTable() const noexcept { return windowTable; }
    const std::vector<float>& getLevels (int channel) const { return levels[(size_t) channel]; }
    float getMinDb() const noexcept { return minDb; }
    float getAveragingTime() const noexcept { return averagingTime.load(); }
    float getAttackTime() const noexcept { return attackTime.load(); }
    float getReleaseTime() const noexcept { return releaseTime.load(); }
    float getAveragingCoef() const noexcept { return averagingCoef.load(); }
    float getAttackCoef() const noexcept { return attackCoef.load(); }
    float getReleaseCoef() const noexcept { return releaseCoef.load(); }
    /** Layers rendered since construction (a re-render, not a reuse, counts). */
    int getLayerRenderCount() const noexcept { return layerRenderCount; }
    const juce::Image& getBackgroundLayer() const noexcept { return backgroundLayer; }
    /** The overlay: the side shades and the frame, its pixels from getOverlayPosition() on in the background's. */
    const juce::Image& getOverlayLayer() const noexcept { return overlayLayer; }
    juce::Point<int> getOverlayPosition() const noexcept { return overlayPosition; }
    /** The picture the last paint drew (layers and curves), at the pixel scale of its context. */
    const juce::Image& getPicture() const noexcept { return picture.getImage(); }
    /** The curves the picture shows, in its pixels (a curve of no points for a channel not drawn). */
    const std::array<CurveFrame::Curve, numChannels>& getCurves() const noexcept { return curves; }
    /** What changed in the view and which areas its last repaint asked for. */
    const ChangedAreas& getChangedAreas() const noexcept { return changes; }
    /** A channel's curve colour in the current theme. */
    static juce::Colour curveColour (int channel);
    /** Display point j's frequency: 20 Hz times 1000^(j / halfSize). */
    float displayFrequency (int j) const;

    HorizontalButton& getChannelButton (int index) { return *channelButtons[(size_t) index]; }
    juce::ComboBox& getRangeBox() noexcept { return rangeBox; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }

private:
    /** Brings the picture up to date for the pixel scale (layers, area colours and curves) and tells the changed
        areas where it changed; false when the plot is too small to draw. */
    bool updatePicture (float scale);

    void processFftBlock();
    void rebuildWindowTable();
    void clearBuffers();
    juce::Rectangle<float> plotArea (const FftLayoutMetrics&) const;
    AxisLabels::Label makeLabel (const juce::Font&, const juce::String& text, juce::Rectangle<float> area,
                                 juce::Justification) const;

    // Analysis
    int fftOrder = 11;
    int fftSize = 2048;
    int halfSize = 1024;
    std::unique_ptr<MagnitudeFft> fft;
    std::vector<float> windowTable;
    int windowType = 2;
    float magnitudeScale = 0.0f; // 2 over the window's sum across the filled part
    std::array<std::vector<float>, numChannels> fifos, fftData, levels;
    std::array<bool, numChannels> updatedFlags { true, true, true, true, true };
    int writeIndex = 0;
    // After a block the written part of the hop is stale, not zeroed; after a size change the part past
    // the hop may hold samples until the next block.
    bool fifoHeadStale = false, fifoTailDirty = false;
    double sampleRate = 44100.0;
    std::vector<double> pointBins;
    double pointBinsRate = 0.0;
    std::atomic<float> averagingTime { 0.05f }, attackTime { 0.01f }, releaseTime { 0.2f };
    std::atomic<float> averagingCoef { 0.3f }, attackCoef { 0.0f }, releaseCoef { 0.0f };
    bool active = true;

    // Controls
    std::array<std::unique_ptr<HorizontalButton>, numChannels> channelButtons;
    std::array<std::unique_ptr<ButtonParameterBinding>, numChannels> buttonAttachments;
    std::unique_ptr<ComboBoxParameterBinding> rangeAttachment;
    juce::ComboBox rangeBox;
    float minDb = -100.0f;
    juce::Rectangle<int> labelKeepOut;
    mutable std::vector<std::pair<juce::String, float>> labelWidths; // in that font
    mutable float labelWidthsHeight = 0.0f;
    mutable const juce::Typeface* labelWidthsTypeface = nullptr;

    // Cached layers and their key
    juce::Image backgroundLayer, overlayLayer, backgroundStorage, overlayStorage;
    juce::Point<int> overlayPosition;
    int layerWidth = 0, layerHeight = 0;
    float layerScale = 0.0f, layerMinDb = 1.0f;
    juce::uint64 layerColourHash = 0;
    int layerRenderCount = 0;

    // The picture: layers and curves in one image, with the key of the curves' area fills
    CurveFrame picture;
    int pictureLayers = -1;
    std::array<juce::ColourGradient, numChannels> areaFills;
    std::array<juce::uint32, numChannels + 2> areaKey {};
    std::array<juce::uint32, 5> pictureKey {};
    juce::uint32 levelGeneration = 0;
    std::array<std::vector<juce::Point<float>>, numChannels> curvePoints;
    std::array<CurveFrame::Curve, numChannels> curves;
    // Each strip the picture draws again an area of its own, joined only where they overlap: at 2x the plot holds
    // twice the strips (35 at 1200 units wide).
    ChangedAreas changes { { 0, 64 } };

    int hopSize = 1536;
    juce::CriticalSection analysisLock;
    juce::AudioProcessorValueTreeState* parameters = nullptr;
    juce::Label titleLabel;
    std::unique_ptr<ArrowOnlyComboBoxLookAndFeel> rangeLookAndFeel;

    FrameClock frames { *this, 3, [this] (float scale) { updateFrame (scale); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FFTComponent)
};

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

struct VisualizationResults;
struct StereoSampleRing;

/**
    The component an owner places behind its content to show the chosen animated background. This is
    its outline: the settings owners write and the operations they call. It paints only a captured
    still image; the styles themselves come later. Message thread.
*/
class DynamicBackgroundContainer : public juce::Component
{
public:
    DynamicBackgroundContainer (juce::AudioProcessorValueTreeState& state, bool pausedByOwner);
    ~DynamicBackgroundContainer() override;

    /** Written by owners before applyRoundedClip. */
    bool roundedClip = false;
    float cornerRadius = 15.0f;

    /** Pushes roundedClip and cornerRadius to the current style and repaints. */
    void applyRoundedClip();

    /** While paused and at least 1 by 1 pixel: renders the style once into an image and shows that
        still image instead of the live style. Otherwise does nothing. */
    void captureSnapshot();

    /** Paused by the owner, or "bgAnimationPaused" missing or above 0.5. */
    bool isAnimationPaused() const;

    bool isShowingSnapshot() const noexcept { return snapshotMode; }
    const juce::Image& getSnapshot() const noexcept { return snapshot; }

    /** Hands the analysis feed to an audio-reactive style; no style exists yet, so nothing happens. */
    void attachAudioFeed();

    /** The analysis hub's results (not owned); kept for the styles. */
    void setAnalysisResults (const VisualizationResults* results) noexcept { analysisResults = results; }
    const VisualizationResults* getAnalysisResults() const noexcept { return analysisResults; }

    /** The processor's sample ring (not owned); kept for the styles. */
    void setSampleRing (StereoSampleRing* ring) noexcept { sampleRing = ring; }
    StereoSampleRing* getSampleRing() const noexcept { return sampleRing; }

    /** The current style; none exists yet. */
    juce::Component* getBackground() const noexcept { return nullptr; }

    void paint (juce::Graphics& g) override;

private:
    juce::AudioProcessorValueTreeState& valueTreeState;
    bool pausedByOwner;
    bool snapshotMode = false;
    juce::Image snapshot;
    const VisualizationResults* analysisResults = nullptr;
    StereoSampleRing* sampleRing = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicBackgroundContainer)
};

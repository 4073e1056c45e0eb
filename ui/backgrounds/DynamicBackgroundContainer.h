#pragma once

#include "ui/foundation/ThemeManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

struct VisualizationResults;
struct StereoSampleRing;

/**
    The component an owner places behind its content to show the background style chosen by the
    parameter ParamId::backgroundStyle. It builds the style, follows ParamId::bgAnimationPaused, and while paused
    (by the owner or the parameter) hides the live style and draws a still snapshot of it instead. It
    hands the analysis feed to the two audio-reactive styles.

    Message thread, except parameterChanged: that may come on any thread (automation included) and only
    stores the requested index and posts work, holding a weak reference. A style change that arrives
    while the container has no parent is built when it gains one.
*/
class DynamicBackgroundContainer : public juce::Component,
                                   public Theme::ThemeRefreshable,
                                   public juce::AudioProcessorValueTreeState::Listener
{
public:
    DynamicBackgroundContainer (juce::AudioProcessorValueTreeState& state, bool pausedByOwner);
    ~DynamicBackgroundContainer() override;

    /** Written by owners before applyRoundedClip. */
    bool roundedClip = false;
    float cornerRadius = 15.0f;

    /** Pushes roundedClip and cornerRadius to the current style and repaints it. */
    void applyRoundedClip();

    /** While paused and at least 1 by 1 pixel: renders the style once into an image and shows that
        still image instead of the live style. Otherwise does nothing. */
    void captureSnapshot();

    /** Paused by the owner, or "bgAnimationPaused" missing or above 0.5. */
    bool isAnimationPaused() const;

    /** In snapshot mode: the style is paused and hidden (an image is shown once one could be captured). */
    bool isInSnapshotMode() const noexcept { return snapshotMode; }
    /** In snapshot mode with a captured image to draw. */
    bool isShowingSnapshot() const noexcept { return snapshotMode && snapshot.isValid(); }
    const juce::Image& getSnapshot() const noexcept { return snapshot; }

    /** Enters or leaves snapshot mode as the pause condition says, and pauses or resumes the style. */
    void updateAnimationState();
    void pauseAnimation();
    void resumeAnimation();

    /** Hands the metering feed to a hexagon Labs style, or the reduced intensity to a grain Labs style. */
    void attachAudioFeed();

    /** The current style reads the analysis results: a hexagon Labs style that is not paused into a snapshot. */
    bool readsAnalysisResults() const noexcept;
    /** Called on the message thread whenever readsAnalysisResults changes, so that the owner registers with the
        hub only while the results are read. */
    std::function<void (bool reads)> onAnalysisReadingChanged;

    /** Called on the message thread when the picture shown may have changed for a reason the owner cannot see: a
        new snapshot, a new style, the live style shown in place of the still one. Not on every animation frame. */
    std::function<void()> onPictureChanged;

    /** The analysis hub's results (not owned); kept for every later style. */
    void setAnalysisResults (const VisualizationResults* results);
    /** The processor's sample ring (not owned); kept for every later style. */
    void setSampleRing (StereoSampleRing* ring);
    const VisualizationResults* getAnalysisResults() const noexcept { return analysisResults; }
    StereoSampleRing* getSampleRing() const noexcept { return sampleRing; }

    /** The current style (null only when none could be made). */
    juce::Component* getBackground() const noexcept { return background.get(); }
    /** The index the current style was built from, and the last one the parameter asked for. */
    int getCurrentStyleIndex() const noexcept { return currentStyleIndex; }
    int getRequestedStyleIndex() const noexcept { return requestedStyleIndex.load(); }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void refreshTheme() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void parentHierarchyChanged() override;

private:
    void createBackground (int index);
    void applyAnimationState();
    void reportAnalysisReading();
    void buildRequestedStyle();
    void reportPictureChanged();

    juce::AudioProcessorValueTreeState& valueTreeState;
    std::unique_ptr<juce::Component> background;
    const VisualizationResults* analysisResults = nullptr;
    StereoSampleRing* sampleRing = nullptr;
    std::atomic<int> requestedStyleIndex { 1 };
    int currentStyleIndex = 1;
    bool pausedByOwner;
    bool snapshotMode = false;
    bool reportedReading = false;
    juce::Image snapshot;
    bool listening = false;
    // Made on the message thread, copied by parameterChanged on any thread.
    const juce::WeakReference<juce::Component> weakSelf;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicBackgroundContainer)
};

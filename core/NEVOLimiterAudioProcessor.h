#pragma once

#include "core/AnalysisWindowFactory.h"
#include "core/ParameterUpdateManager.h"
#include "core/ProductState.h"
#include "dsp/CrossfeedParameterManager.h"
#include "dsp/CrossfeedProcessor.h"
#include "dsp/LoudnessAnalyzer.h"
#include "dsp/MomentaryLoudnessMeter.h"
#include "dsp/VisualizationEngine.h"
#include "platform/TextClipboard.h"
#include "presets/Migration.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

/** Load and health figures of the block processing. */
struct ProcessingHealthMonitor
{
    std::atomic<bool> overloaded { false };
    std::atomic<bool> silent { false };
    std::atomic<juce::int64> blocksProcessed { 0 };
    std::atomic<double> lastBlockTimeMs { 0.0 };
    double smoothingFactor = 0.1;
    double lastRms = 0.001;
};

/** Loudness figures for the views: input then output; -100 (range 0) when nothing is measured. */
struct LoudnessMeterReadings
{
    std::atomic<float> inputMomentary { -100.0f };
    std::atomic<float> inputShortTerm { -100.0f };
    std::atomic<float> inputIntegrated { -100.0f };
    std::atomic<float> inputRange { 0.0f };
    std::atomic<float> inputTruePeakLeft { -100.0f };
    std::atomic<float> inputTruePeakRight { -100.0f };
    std::atomic<float> outputMomentary { -100.0f };
    std::atomic<float> outputShortTerm { -100.0f };
    std::atomic<float> outputIntegrated { -100.0f };
    std::atomic<float> outputRange { 0.0f };
    std::atomic<float> outputTruePeakLeft { -100.0f };
    std::atomic<float> outputTruePeakRight { -100.0f };
};

/**
    The one audio processor of every deliverable. It owns both parameter trees, the crossfeed
    engine, the loudness meters, the analysis hub and everything else that runs per instance.

    Threads: construction, destruction, the editor factory and the state calls come from the host's
    (or holder's) thread; prepareToPlay and releaseResources from any thread while no block runs;
    processBlock from the audio thread only.
*/
class NEVOLimiterAudioProcessor : public juce::AudioProcessor,
                                  public juce::AudioProcessorValueTreeState::Listener,
                                  public juce::AudioProcessorParameter::Listener,
                                  public juce::ValueTree::Listener,
                                  public juce::AsyncUpdater
{
public:
    NEVOLimiterAudioProcessor();
    ~NEVOLimiterAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void handleAsyncUpdate() override;

    //==============================================================================
    /** Asks the registered meter views to clear their displays; callable from any thread. */
    void resetUIMeteringState();

    void copyParameterSnapshot (ParameterSnapshot& destination) const noexcept;
    void resetParameterToDefault (const juce::String& parameterId);
    static void appendUniqueParameterIds (juce::StringArray& ids, const std::vector<std::string>& list);

    void pushParameterToUpdateManager (const char* parameterId);
    void pushAllParametersToUpdateManager();

    /** Tells the host the pending latency; message thread only. */
    void updateHostLatency();

    //==============================================================================
    // Product state: history, compare slots, copy buffer, clipboard. Message thread, except
    // onStateRestored and setStatusMessage, which any thread may call.

    ProductState::Snapshot captureProductStateSnapshot (const juce::String& label);
    /** Makes a valid snapshot the current state, keeping the preserved properties; no notification. */
    void applyProductStateSnapshot (const ProductState::Snapshot& snapshot);
    void recordProductStateHistory (const juce::String& label);
    void ensureActiveSlotCaptured (const juce::String& label);
    bool undoProductState();
    bool redoProductState();

    bool storeCompareSlot (int index, const juce::String& label);
    bool recallCompareSlot (int index);
    bool pasteCopyBufferToSlot (int index);
    bool hasCompareSlot (int index) const;
    static bool isValidCompareSlot (int index) noexcept;
    void updateActiveCompareSlot (const ProductState::Snapshot& snapshot);
    bool copyStateToCopyBuffer (const juce::String& label);
    bool copyProductStateToClipboard (const juce::String& label);
    /** Replaces the clipboard the state is copied to (the system clipboard by default). */
    void setClipboard (std::shared_ptr<TextClipboard> newClipboard);

    void addActionStateListener (ProductState::ActionStateListener* listener);
    void removeActionStateListener (ProductState::ActionStateListener* listener);
    void notifyActionStateListeners();

    /** After a state replacement: on the message thread (at once there, posted from any other
        thread, dropped once the processor is gone) drops waiting history labels, rebinds the tree
        listeners, resets the history to the current state under the label, fills the active slot
        when it is empty and notifies the action-state listeners. */
    void onStateRestored (const juce::String& label);

    void setStatusMessage (const juce::String& text);
    juce::String getStatusMessage() const;

    //==============================================================================
    // Preset tracking: gesture ends and tracked tree properties become history entries, recorded
    // by the asynchronous update on the message thread.

    void queueHistoryLabel (const juce::String& label);
    juce::String describeStatePropertyChange (const juce::ValueTree& tree, const juce::Identifier& property) const;
    bool isTrackedStateProperty (const juce::ValueTree& tree, const juce::Identifier& property) const;
    /** Attaches the processor's listeners to the current state trees. Message thread. */
    void attachStateListeners();
    void detachStateListeners();
    void rebindStateListeners();
    void addParameterListeners();
    void removeParameterListeners();

    //==============================================================================
    // Analysis windows, each mirrored in its button parameter. Message thread.

    juce::Component* openVectorscopeWindow();
    juce::Component* openPolarSampleWindow();
    juce::Component* openPolarLevelWindow();
    juce::Component* openFFTWindow();
    juce::Component* openSpectrogramWindow();
    juce::Component* openWaveformWindow();
    juce::Component* openMeteringWindow();
    juce::Component* openLoudnessMeterWindow();
    void closeVectorscopeWindow();
    void closePolarSampleWindow();
    void closePolarLevelWindow();
    void closeFFTWindow();
    void closeSpectrogramWindow();
    void closeWaveformWindow();
    void closeMeteringWindow();
    void closeLoudnessMeterWindow();

    /** Shows the window of the kind (creating it first) and sets its button parameter to 1. */
    juce::Component* openAnalysisWindow (AnalysisWindowKind kind);
    /** Sets the button parameter to 0 and deletes the window; nothing when it is not open. */
    void closeAnalysisWindow (AnalysisWindowKind kind);
    /** Mirrors a window's visibility into the named button parameter. */
    void syncAnalysisWindowButton (const juce::String& buttonParameterId, bool visible);

    /** Builds the analysis windows; tests replace it. */
    AnalysisWindowFactory analysisWindowFactory = createAnalysisWindow;

    juce::AudioProcessorValueTreeState& getCrossfeedParameters() noexcept { return *crossfeedParameters; }

    /** Delay-line length per channel for the given configuration. */
    static int computeDryDelayLength (double sampleRate, int samplesPerBlock) noexcept;
    int getDryDelayLength() const noexcept { return dryDelayLine.getNumSamples(); }
    int getDryBufferLength() const noexcept { return dryCopyBuffer.getNumSamples(); }
    double getPreparedSampleRate() const noexcept { return preparedSampleRate; }
    double getMomentaryMeterSampleRate() const noexcept { return inputMomentaryMeter.getSampleRate(); }

    //==============================================================================
    enum AnalysisWindowIndex
    {
        vectorscopeWindow,
        polarSampleWindow,
        polarLevelWindow,
        fftWindow,
        spectrogramWindow,
        waveformWindow,
        meteringWindow,
        loudnessWindow,
        numAnalysisWindows
    };

    juce::ChangeBroadcaster statusBroadcaster;
    juce::ChangeBroadcaster resetBroadcaster;
    Migration::Registry migrationRegistry;
    std::shared_ptr<std::atomic<bool>> aliveFlag = std::make_shared<std::atomic<bool>> (true);
    const juce::int64 creationTimeMs = juce::Time::currentTimeMillis();
    ProcessingHealthMonitor processingHealth;

    juce::AudioProcessorValueTreeState parameters;
    std::unique_ptr<juce::AudioProcessorValueTreeState> crossfeedParameters;
    std::unique_ptr<CrossfeedParameterManager> crossfeedParameterManager;
    std::unique_ptr<CrossfeedProcessor> crossfeedProcessor;

    ParameterUpdateManager parameterUpdateManager;
    std::array<ParameterSnapshotQueue*, 3> snapshotQueues {};
    std::array<std::function<void (const juce::var&, const juce::var&)>, 7> observerHooks;
    bool hooksSuppressed = false;

    ProductState::History productStateHistory;
    juce::String statusMessage;
    std::array<ProductState::Snapshot, 4> compareSlots;
    ProductState::Snapshot copyBuffer;
    int activeCompareSlot = -1;

    bool parameterListenersAttached = false;
    bool stateListenersAttached = false;
    juce::ValueTree trackedMainState, trackedConvolutionState, trackedCrossfeedState, trackedPostDSPEQState;
    juce::String pendingHistoryLabel;
    juce::ListenerList<ProductState::ActionStateListener> actionStateListeners;
    juce::ValueTree defaultCrossfeedState;

    LoudnessMeterReadings loudnessReadings;

    /** Open analysis windows, owned here; deleting one closes it. */
    std::array<std::unique_ptr<juce::Component>, numAnalysisWindows> analysisWindows;

    std::unique_ptr<VisualizationEngine> visualizationEngine;

    juce::Component* registeredMeterContainer = nullptr;
    juce::Component* registeredMeterRow = nullptr;

    LoudnessAnalyzer inputLoudnessAnalyzer, outputLoudnessAnalyzer;
    MomentaryLoudnessMeter inputMomentaryMeter, outputMomentaryMeter;

private:
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void handleCrossfeedLatencyChange();
    void registerMigrations();
    void closeAnalysisWindows();
    void resetProcessingState (bool releaseMeters);

    // Product state and preset tracking
    void restoreHistoryAfterStateReplacement (const juce::String& label);
    bool stepProductStateHistory (int step);
    void recordPendingHistory();
    juce::StringArray pendingGestureLabels;
    std::shared_ptr<TextClipboard> clipboard = getSystemTextClipboard();
    mutable juce::SpinLock statusMessageLock;

    // Block pipeline state
    std::atomic<bool> preparing { false };
    std::atomic<bool> latencyUpdatePending { false };
    std::atomic<int> pendingLatencySamples { 0 };
    int reportedLatencySamples = 0;
    int computedLatencySamples = 0;
    int candidateLatencySamples = 0;
    double preparedSampleRate = 0.0;
    juce::AudioBuffer<float> dryCopyBuffer;
    juce::AudioBuffer<float> dryDelayLine;
    juce::AudioBuffer<float> delayedDryBuffer;
    int dryDelayWritePosition = 0;
    bool bypassState = false;
    int bypassRampPosition = 0;
    int bypassHoldSamples = 0;
    int bypassFadeSamples = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NEVOLimiterAudioProcessor)
};

/** Builds the crossfeed parameter tree ("CrossfeedVTS") on the processor; its 24 parameters follow the main ones. */
std::unique_ptr<juce::AudioProcessorValueTreeState> createCrossfeedParameterTree (juce::AudioProcessor& processor);

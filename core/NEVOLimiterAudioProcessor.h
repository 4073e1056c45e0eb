#pragma once

#include "core/BypassRamp.h"
#include "core/LoudnessMeterReadings.h"
#include "core/AnalysisWindowFactory.h"
#include "core/ParameterUpdateManager.h"
#include "core/ProcessorObservers.h"
#include "core/ProcessingHealthMonitor.h"
#include "core/ProductState.h"
#include "dsp/AnalysisRings.h"
#include "dsp/CrossfeedParameterManager.h"
#include "core/CrossfeedParameterListener.h"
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
#include <mutex>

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

    /** Writes the chunk "NEVOLimiterState": the main tree ("Parameters") and the crossfeed tree
        ("CrossfeedState"); the selected device stays out unless "persist_device_selection" is on. */
    void getStateInformation (juce::MemoryBlock& destData) override;
    /** Restores from the chunk or one of its older forms, upgrades it, re-arms the engine and resets
        the history to "Loaded state". Any thread: the data is read on the calling thread and applied
        on the message thread, which a caller on another thread waits for (bounded). Data that yields
        no usable tree replaces nothing. */
    void setStateInformation (const void* data, int sizeInBytes) override;
    /** True when every part the chunk holds is usable, so that restoring it loses nothing of it; false
        for data that would replace nothing or only part of what it holds. Any thread. */
    static bool isReadableStateChunk (const void* data, int sizeInBytes);

    /** Runs the one-shot upgrades whose revision markers differ from their targets. */
    void applyStateRevisionMigrations();
    void writeCrossfeedState (juce::XmlElement& root);
    void restoreCrossfeedStateFromXml (const juce::XmlElement& root);
    /** Every parameter of the reset list to its default, preset properties cleared, default crossfeed
        tree and graph layout, full reset of the audio state. Message thread. */
    void resetToFactoryDefaults();
    void reloadCrossfeedEngine();
    void syncMacroEnabledToEngine();
    /** FULL_STATE, then the adaptive-input group, then the fixed extras; each identifier once. */
    static juce::StringArray buildFactoryResetParameterIds();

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

    double getMomentaryMeterSampleRate() const noexcept { return inputMomentaryMeter.getSampleRate(); }

    //==============================================================================
    // Block pipeline (ProcessorPipeline.cpp). processBlock, processBlockBypassed and everything
    // they call run on the audio thread; the functions below say where they may be called. Input
    // samples that are not finite enter as silence, and a block that arrives while a prepare runs
    // comes out silent.

    /** Leaves a reset of level 0 (consume only) to 3 (also re-prepare) for the next block; any thread. */
    void requestReset (int level, bool flag) noexcept;

    /** Clears the bypass ramp, the load figures and the snapshot queues; releaseMeters also stops the
        loudness analyzers and meters. Audio thread, or any thread while no block runs. */
    void resetProcessingState (bool flag, bool releaseMeters);

    /** Empties every attached snapshot queue; while no producer or consumer runs. */
    void clearSnapshotQueues() noexcept;

    /** Tells the host the latency the engine needs now. Message thread only; elsewhere it does nothing. */
    void updateHostLatency();

    /** Shows the limiter settling status for 1.5 s of processed audio; any thread. */
    void requestLimiterSettling();
    juce::String getSettlingStatusText() const;
    static juce::String getSettlingReasonText (int reason);

    /** Replaces the status text and, when it changed, sends a change message; any thread. */
    void setStatusMessage (const juce::String& text);
    juce::String getStatusMessage() const;

    /** Zeroes the load figures and history (the optimisation panel's reset); not the audio thread. */
    void resetLoadStatistics();
    /** Clears the glitch record (dropoutLatched with its peaks and block) and the total silent block count; any
        thread. */
    void resetGlitchRecord() noexcept;

    /** Delay-line length per channel for the given configuration. */
    static int computeDryDelayLength (double sampleRate, int samplesPerBlock) noexcept;
    int getDryDelayLength() const noexcept { return dryDelayLength; }
    int getDryBufferLength() const noexcept { return preparedBlockSamples; }
    /** Frames the work buffers hold; a larger host block is processed in parts of at most this size. */
    int getWorkBlockCapacity() const noexcept { return workBlockCapacity; }
    double getPreparedSampleRate() const noexcept { return preparedSampleRate.load(); }
    int getReportedLatency() const noexcept { return reportedLatency.load(); }
    int getPendingLatency() const noexcept { return pendingLatency.load(); }
    int getTotalLatency() const noexcept { return totalLatency.load(); }
    /** The crossfeed engine's share of the latency, in samples. */
    int getCrossfeedLatencySamples() const noexcept { return crossfeedLatency.load(); }
    /** The blend back from bypass; read it between blocks. */
    const BypassRamp& getBypassRamp() const noexcept { return bypassRamp; }

    static constexpr int loadHistorySize = 100;
    static constexpr int settlingReasonLimiterTransition = 4;

    /** The last loadHistorySize load figures and the slot the next one goes to; any thread but the audio thread. */
    std::array<double, loadHistorySize> getLoadHistory() const;
    int getLoadHistoryIndex() const noexcept { return loadHistoryIndex.load(); }

    // Load statistics, written while load measurement (nav4_button) is on.
    std::atomic<double> lastLoadPercent { 0.0 }, peakLoadPercent { 0.0 }, averageLoadPercent { 0.0 };
    std::atomic<double> lastPipelineMs { 0.0 }, currentLoadPercent { 0.0 };
    std::atomic<bool> highLoad { false };

    // Diagnostics, written for every block; audioStalled belongs to the optimisation panel.
    std::atomic<juce::int64> blocksProcessed { 0 }, lastCallbackMs { 0 };
    std::atomic<float> lastOutputPeak { 0.0f }, lastInputPeak { 0.0f };
    std::atomic<juce::int64> consecutiveSilentBlocks { 0 }, totalSilentBlocks { 0 };
    std::atomic<bool> audioStalled { false }, dropoutLatched { false };
    std::atomic<float> dropoutInputPeak { 0.0f }, dropoutOutputPeak { 0.0f };
    std::atomic<juce::int64> dropoutBlockIndex { 0 };

    // Analysis rings: written for every frame by the pipeline while they are read (SequencedRing::readersWant),
    // read through their reader slots (who reads which slot: ui/graphs/GraphReaderSlots.h).
    StereoSampleRing vectorscopeRing { 3 }, spectrumRing { 7 }, polarSampleRing { 3 }, polarLevelRing { 3 };
    MeteringRing meteringRing;
    WaveformRing waveformRing;
    /** Frames written to the rings since construction; never reset. */
    std::atomic<juce::int64> sampleCounter { 0 };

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
    std::unique_ptr<CrossfeedParameterListener> crossfeedParameterListener;

    ParameterUpdateManager parameterUpdateManager;
    std::array<ParameterSnapshotQueue*, 3> snapshotQueues {};

    ProductState::History productStateHistory;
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

    /** The meter views that resetUIMeteringState clears: each registers itself on construction and passes
        nullptr on destruction. Message thread. */
    void setRegisteredMeterContainer (juce::Component* view);
    void setRegisteredMeterRow (juce::Component* view);

    LoudnessAnalyzer inputLoudnessAnalyzer, outputLoudnessAnalyzer;
    MomentaryLoudnessMeter inputMomentaryMeter, outputMomentaryMeter;

    /** The optional observers (ProcessorObservers): set them before the calls they watch. */
    ProcessorObservers& getObservers() noexcept { return observers; }

private:
    ProcessorObservers observers;

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void handleCrossfeedLatencyChange();
    void registerMigrations();
    void closeAnalysisWindows();

    // Block pipeline (ProcessorPipeline.cpp)
    void sizeProcessingBuffers (int samplesPerBlock);
    void processPart (juce::AudioBuffer<float>& buffer, int start, int numSamples, juce::MidiBuffer& midi,
                      const ParameterSnapshot& snapshot);
    void processPipeline (juce::AudioBuffer<float>& work, juce::MidiBuffer& midi, const ParameterSnapshot& snapshot);
    void pushFramesToRings (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output) noexcept;
    void updateLoudnessReadings (const juce::AudioBuffer<float>& output, bool loudnessOn, bool momentaryOn) noexcept;
    void recordLoad (juce::int64 startTicks, int numSamples) noexcept;
    void clearLoadFigures() noexcept;
    void checkLatency() noexcept;
    void writeDryDelay (const juce::AudioBuffer<float>& buffer) noexcept;
    void fillRampDry (const juce::AudioBuffer<float>& work) noexcept;
    void clearBypassRamp (bool bypass) noexcept;
    void applyPendingResetRequest();
    void clearDryDelay() noexcept;
    void completeFullReset();
    void advanceSettling (int numSamples) noexcept;
    void clearSettlingUnlessRunning() noexcept;
    void watchSilence (float inputPeak, float outputPeak) noexcept;

    // State chunk (ProcessorState.cpp)
    struct RestoredTrees
    {
        juce::ValueTree main, crossfeed; // invalid where the chunk holds no usable tree
    };
    static RestoredTrees readStateChunk (const void* data, int sizeInBytes);
    void applyRestoredState (const RestoredTrees& trees);

    // Product state and preset tracking
    void restoreHistoryAfterStateReplacement (const juce::String& label);
    bool stepProductStateHistory (int step);
    void recordPendingHistory();
    juce::StringArray pendingGestureLabels;
    std::shared_ptr<TextClipboard> clipboard = getSystemTextClipboard();

    // Block pipeline state
    std::atomic<bool> preparing { false };
    std::atomic<bool> prepared { false };
    std::atomic<int> crossfeedLatency { 0 }, totalLatency { 0 }, reportedLatency { 0 }, pendingLatency { 0 };
    std::atomic<double> preparedSampleRate { 0.0 };
    std::atomic<bool> latencyUpdatePending { false };

    // Sized by prepareToPlay; the audio thread never resizes them.
    int preparedBlockSamples = 0, workBlockCapacity = 0;
    juce::AudioBuffer<float> workBuffer, inputCopy, dryBuffer, dryDelayLine, delayedDry;
    int dryDelayLength = 0, dryDelayWritePos = 0;
    bool delayedDryValid = false;

    bool bypassState = false;
    BypassRamp bypassRamp;

    std::atomic<bool> resetPending { false };
    std::atomic<int> resetLevel { 3 };
    std::atomic<bool> resetFlag { true };
    std::atomic<bool> fullResetPending { false };
    std::atomic<bool> loadHistoryClearPending { false };

    std::atomic<bool> settleRequested { false };
    std::atomic<int> settleReason { 0 }, settlePhase { 0 };
    int settleCount = 0, settleLength = 0;

    mutable juce::SpinLock statusMessageLock;
    juce::String statusMessage;

    // loadHistory and loadHistoryIndex are guarded by loadHistoryLock; the audio thread only ever tries the lock.
    std::array<double, loadHistorySize> loadHistory {};
    std::atomic<int> loadHistoryIndex { 0 };
    mutable std::mutex loadHistoryLock;

    // Observer hooks are skipped while a restore or reset runs; read by the audio thread's reset path.
    std::atomic<bool> hooksSuppressed { false };

    void resetRegisteredMeterViews();
    std::atomic<bool> meterResetPending { false };
    mutable juce::SpinLock meterViewsLock;
    juce::Component::SafePointer<juce::Component> registeredMeterContainer, registeredMeterRow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NEVOLimiterAudioProcessor)
};

/** Builds the crossfeed parameter tree ("CrossfeedVTS") on the processor; its 24 parameters follow the main ones. */
std::unique_ptr<juce::AudioProcessorValueTreeState> createCrossfeedParameterTree (juce::AudioProcessor& processor);

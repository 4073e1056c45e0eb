#pragma once

#include "core/ParameterUpdateManager.h"
#include "core/ProductState.h"
#include "dsp/CrossfeedParameterManager.h"
#include "dsp/CrossfeedProcessor.h"
#include "dsp/LoudnessAnalyzer.h"
#include "dsp/MomentaryLoudnessMeter.h"
#include "dsp/VisualizationEngine.h"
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

    /** Attaches the processor's listeners to the current state trees. Message thread. */
    void attachStateListeners();
    void detachStateListeners();

    ProductState::Snapshot captureProductStateSnapshot (const juce::String& label) const;
    void ensureActiveSlotCaptured (const juce::String& label);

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
    juce::String copyBuffer;
    int activeCompareSlot = -1;

    bool parameterListenersAttached = false;
    bool stateListenersAttached = false;
    juce::ValueTree trackedMainState, trackedConvolutionState, trackedCrossfeedState, trackedPostDSPEQState;
    juce::String pendingHistoryLabel;
    juce::Array<ProductState::ActionStateListener*> actionStateListeners;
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

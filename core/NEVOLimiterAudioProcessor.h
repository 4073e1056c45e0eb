#pragma once

#include "core/AnalysisWindowSet.h"
#include "core/ProcessorObservers.h"
#include "core/ProductStateStore.h"
#include "core/StateChunkVerdict.h"
#include "presets/Migration.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

class AnalysisTaps;
class AudioFlowWatch;
class AudioPipeline;
struct ParameterSnapshot;
struct ProcessingFigures;

/**
    The one audio processor of every deliverable: the framework's face of an instance. It owns
    both parameter trees and the parts that do the work: the block pipeline (AudioPipeline: the
    crossfeed engine, the dry delay, the bypass ramp, the loudness meters, the latency), the
    analysis taps the views read (AnalysisTaps: rings, hub, loudness readings) and the processing
    figures (ProcessingFigures), and it keeps the product state, the preset tracking and the
    analysis windows. The interface includes this header only; a view that reads a ring or a
    figure includes that part's header too.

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
    /** Usable are the chunk "NEVOLimiterState" and the main tree's older forms ("Parameters" as XML or as
        a value-tree stream); the rest is damaged when its bytes still carry the mark of this program's
        state, otherwise of another kind. Any thread. */
    static StateChunkVerdict checkStateChunk (const void* data, int sizeInBytes);
    /** True when checkStateChunk finds the data usable. Any thread. */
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
    // Product state: the history, the compare slots, the copy buffer and the clipboard live in the
    // store (ProductStateStore). Message thread, except onStateRestored and setStatusMessage, which
    // any thread may call.

    ProductStateStore& getProductState() noexcept { return productState; }
    const ProductStateStore& getProductState() const noexcept { return productState; }

    /** A snapshot of the live trees under the label, stamped now; unfilled when the main tree is not valid. */
    ProductState::Snapshot captureProductStateSnapshot (const juce::String& label);
    /** Makes a valid snapshot the current state, keeping the preserved properties; no notification. */
    void applyProductStateSnapshot (const ProductState::Snapshot& snapshot);
    bool undoProductState();
    bool redoProductState();
    bool copyProductStateToClipboard (const juce::String& label);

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
    /** True while the processor listens to this tree as the main or the crossfeed state. */
    bool isTrackingState (const juce::ValueTree& tree) const;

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

    /** The windows themselves, their buttons and the builder. */
    AnalysisWindowSet& getAnalysisWindows() noexcept { return analysisWindows; }

    //==============================================================================
    // The parts. The pipeline's header is for core and tests; the interface reads the taps and the figures.

    AudioPipeline& getAudioPipeline() noexcept { return *pipeline; }
    AnalysisTaps& getAnalysisTaps() noexcept { return *taps; }
    ProcessingFigures& getProcessingFigures() noexcept;
    /** Whether audio reaches the processor, as the level meters show it. A stop asks the meter views to
        clear and the hub's meters to start afresh. */
    AudioFlowWatch& getAudioFlowWatch() noexcept;

    /** Shows the limiter settling status for 1.5 s of processed audio; any thread. */
    void requestLimiterSettling();
    juce::String getSettlingStatusText() const;

    /** The latency last reported to the host and the one the engine needs now, in samples. */
    int getReportedLatency() const noexcept;
    int getTotalLatency() const noexcept;
    /** The crossfeed engine's share of the latency, in samples. */
    int getCrossfeedLatencySamples() const noexcept;

    /** The loudness view's reset: the analyzers, the momentary meters and the readings start afresh. */
    void resetLoudnessMeasurement();

    /** Replaces the status text and, when it changed, sends a change message; any thread. */
    void setStatusMessage (const juce::String& text);
    juce::String getStatusMessage() const;
    /** Announces a new status text. */
    juce::ChangeBroadcaster& getStatusBroadcaster() noexcept { return statusBroadcaster; }
    /** Sent when the state was replaced as a whole (a restored state, the factory reset): whoever shows
        what the state holds reads it again. */
    juce::ChangeBroadcaster& getStateChangeBroadcaster() noexcept { return stateChangeBroadcaster; }
    Migration::Registry& getMigrationRegistry() noexcept { return migrationRegistry; }

    /** The main parameter tree ("Parameters"); its state holds the state properties. */
    juce::AudioProcessorValueTreeState& getMainParameters() noexcept { return parameters; }
    /** The crossfeed parameter tree ("CrossfeedVTS"). */
    juce::AudioProcessorValueTreeState& getCrossfeedParameters() noexcept { return *crossfeedParameters; }
    /** The crossfeed tree, or null where an instance has none. */
    juce::AudioProcessorValueTreeState* getCrossfeedParameterTree() noexcept { return crossfeedParameters.get(); }

    /** The meter views that resetUIMeteringState clears: each registers itself on construction and passes
        nullptr on destruction. Message thread. */
    void setRegisteredMeterContainer (juce::Component* view);
    void setRegisteredMeterRow (juce::Component* view);

    /** The optional observers (ProcessorObservers): set them before the calls they watch. */
    ProcessorObservers& getObservers() noexcept { return observers; }

private:
    juce::ChangeBroadcaster statusBroadcaster;
    juce::ChangeBroadcaster stateChangeBroadcaster;
    Migration::Registry migrationRegistry;
    std::shared_ptr<std::atomic<bool>> aliveFlag = std::make_shared<std::atomic<bool>> (true);
    const juce::int64 creationTimeMs = juce::Time::currentTimeMillis();
    ProcessorObservers observers;
    ProductStateStore productState { [this] (const juce::String& label) { return captureProductStateSnapshot (label); },
                                     [this] (const ProductState::Snapshot& snapshot)
                                     { applyProductStateSnapshot (snapshot); } };

    // Declared in this order so that they are destroyed the other way round: the pipeline (with the
    // crossfeed engine that listens to the crossfeed tree) before the trees, the main tree last.
    juce::AudioProcessorValueTreeState parameters;
    std::unique_ptr<juce::AudioProcessorValueTreeState> crossfeedParameters;
    std::unique_ptr<AnalysisTaps> taps;
    std::unique_ptr<AudioPipeline> pipeline;
    std::unique_ptr<AudioFlowWatch> flowWatch; // reads the pipeline's figures
    AnalysisWindowSet analysisWindows { *this, parameters };

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void registerMigrations();

    // State chunk (ProcessorState.cpp)
    struct RestoredTrees
    {
        juce::ValueTree main, crossfeed; // invalid where the chunk holds no usable tree
    };
    static RestoredTrees readStateChunk (const void* data, int sizeInBytes);
    void applyRestoredState (const RestoredTrees& trees);

    // Product state and preset tracking
    void restoreHistoryAfterStateReplacement (const juce::String& label);
    void recordPendingHistory();
    bool parameterListenersAttached = false;
    bool stateListenersAttached = false;
    juce::ValueTree trackedMainState, trackedConvolutionState, trackedCrossfeedState, trackedPostDSPEQState;
    juce::String pendingHistoryLabel;
    juce::StringArray pendingGestureLabels;
    juce::ValueTree defaultCrossfeedState;

    mutable juce::SpinLock statusMessageLock;
    juce::String statusMessage;

    void resetRegisteredMeterViews();
    std::atomic<bool> meterResetPending { false };
    mutable juce::SpinLock meterViewsLock;
    juce::Component::SafePointer<juce::Component> registeredMeterContainer, registeredMeterRow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NEVOLimiterAudioProcessor)
};

/** Builds the crossfeed parameter tree ("CrossfeedVTS") on the processor; its 24 parameters follow the main ones. */
std::unique_ptr<juce::AudioProcessorValueTreeState> createCrossfeedParameterTree (juce::AudioProcessor& processor);

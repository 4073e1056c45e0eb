#pragma once

#include "core/BypassRamp.h"
#include "core/CrossfeedParameterListener.h"
#include "core/GainRamp.h"
#include "core/ParameterUpdateManager.h"
#include "core/ProcessingFigures.h"
#include "core/ProcessorObservers.h"
#include "dsp/CrossfeedParameterManager.h"
#include "dsp/CrossfeedProcessor.h"
#include "dsp/LoudnessAnalyzer.h"
#include "dsp/MomentaryLoudnessMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

class AnalysisTaps;

/**
    The processor's block pipeline: the parameter snapshot, the input and output gains of the meter
    sliders, the crossfeed engine, the dry delay and the bypass ramp, the loudness meters, the latency
    the host is told, reset requests and the limiter settling phase. It writes the analysis taps and
    the processing figures. The input gain acts before the input taps and the engine, the output gain
    after the engine and before the output taps; the bypass passes the input without either.

    Threads: process and processBypassed run on the audio thread only, and everything they call
    allocates nothing and never waits; prepare and release on any thread while no block runs.
    Work the audio thread cannot do (telling the host a new latency, re-preparing after a full
    reset) is handed to the message thread through this object's own asynchronous update. Input
    samples that are not finite enter as silence, and a block that arrives while a prepare runs
    comes out silent.
*/
class AudioPipeline : private juce::AsyncUpdater
{
public:
    AudioPipeline (juce::AudioProcessor& owner, juce::AudioProcessorValueTreeState& crossfeedTree, AnalysisTaps& taps,
                   ProcessorObservers& observers);
    ~AudioPipeline() override;

    /** Called by the owner's prepareToPlay, releaseResources, processBlock and processBlockBypassed. */
    void prepare (double sampleRate, int samplesPerBlock);
    void release();
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    void processBypassed (juce::AudioBuffer<float>& buffer);

    /** Stops the managers' threads and the loudness meters (the first steps of the owner's destruction). */
    void stop();

    /** Asks the meter views to clear; set by the owner, called from any thread. */
    std::function<void()> onMeterViewsReset;

    //==============================================================================
    ParameterUpdateManager& getParameterUpdateManager() noexcept { return parameterUpdateManager; }
    void copyParameterSnapshot (ParameterSnapshot& destination) const noexcept;

    /** Attaches (or, with nullptr, detaches) a queue that receives each block's snapshot; while no block runs. */
    void setSnapshotQueue (size_t index, ParameterSnapshotQueue* queue) noexcept
    {
        jassert (index < snapshotQueues.size());
        snapshotQueues[index] = queue;
    }

    /** Empties every attached snapshot queue; while no producer or consumer runs. */
    void clearSnapshotQueues() noexcept;

    CrossfeedParameterManager& getCrossfeedParameterManager() noexcept { return *crossfeedParameterManager; }
    CrossfeedProcessor& getCrossfeedProcessor() noexcept { return *crossfeedProcessor; }
    /** Reads the crossfeed tree into the engine again (after its state was replaced). Message thread. */
    void reloadCrossfeedParameters();

    LoudnessAnalyzer& getInputLoudnessAnalyzer() noexcept { return inputLoudnessAnalyzer; }
    LoudnessAnalyzer& getOutputLoudnessAnalyzer() noexcept { return outputLoudnessAnalyzer; }
    MomentaryLoudnessMeter& getInputMomentaryMeter() noexcept { return inputMomentaryMeter; }
    MomentaryLoudnessMeter& getOutputMomentaryMeter() noexcept { return outputMomentaryMeter; }
    double getMomentaryMeterSampleRate() const noexcept { return inputMomentaryMeter.getSampleRate(); }
    /** The loudness view's reset: both analyzers, both momentary meters and the readings start afresh. */
    void resetLoudnessMeasurement();

    ProcessingFigures& getFigures() noexcept { return figures; }

    //==============================================================================
    /** Leaves a reset of level 0 (consume only) to 3 (also re-prepare) for the next block; any thread. */
    void requestReset (int level, bool flag) noexcept;

    /** Clears the bypass ramp, the load figures and the snapshot queues; releaseMeters also stops the
        loudness analyzers and meters. Audio thread, or any thread while no block runs. */
    void resetProcessingState (bool flag, bool releaseMeters);

    /** Tells the host the latency the engine needs now. Message thread only; elsewhere it does nothing. */
    void updateHostLatency();
    /** updateHostLatency at once on the message thread, posted there from any other thread. */
    void requestHostLatencyUpdate();

    /** Shows the limiter settling status for 1.5 s of processed audio; any thread. */
    void requestLimiterSettling();
    juce::String getSettlingStatusText() const;
    static juce::String getSettlingReasonText (int reason);
    static constexpr int settlingReasonLimiterTransition = 4;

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
    /** The gains of the INPUT and OUTPUT sliders; read them between blocks. */
    const GainRamp& getInputGain() const noexcept { return inputGain; }
    const GainRamp& getOutputGain() const noexcept { return outputGain; }

private:
    void handleAsyncUpdate() override;
    void sizeProcessingBuffers (int samplesPerBlock);
    void processPart (juce::AudioBuffer<float>& buffer, int start, int numSamples, juce::MidiBuffer& midi,
                      const ParameterSnapshot& snapshot);
    void processPipeline (juce::AudioBuffer<float>& work, juce::MidiBuffer& midi, const ParameterSnapshot& snapshot);
    void setGainTargets (const ParameterSnapshot& snapshot, bool bypass) noexcept;
    void updateLoudnessReadings (const juce::AudioBuffer<float>& output, bool loudnessOn, bool momentaryOn) noexcept;
    void recordLoad (juce::int64 startTicks, int numSamples) noexcept;
    void checkLatency() noexcept;
    /** Writes the block into the dry delay line and, with readOut, the block delayed by the latency into delayedDry. */
    void writeDryDelay (const juce::AudioBuffer<float>& buffer, bool readOut = true) noexcept;
    void fillRampDry (const juce::AudioBuffer<float>& work) noexcept;
    void clearBypassRamp (bool bypass) noexcept;
    void applyPendingResetRequest();
    void clearDryDelay() noexcept;
    void completeFullReset();
    void advanceSettling (int numSamples) noexcept;
    void clearSettlingUnlessRunning() noexcept;

    juce::AudioProcessor& owner;
    AnalysisTaps& taps;
    ProcessorObservers& observers;

    ParameterUpdateManager parameterUpdateManager;
    std::array<ParameterSnapshotQueue*, 3> snapshotQueues {};
    std::unique_ptr<CrossfeedParameterManager> crossfeedParameterManager;
    std::unique_ptr<CrossfeedProcessor> crossfeedProcessor;
    std::unique_ptr<CrossfeedParameterListener> crossfeedParameterListener;

    LoudnessAnalyzer inputLoudnessAnalyzer, outputLoudnessAnalyzer;
    MomentaryLoudnessMeter inputMomentaryMeter, outputMomentaryMeter;
    ProcessingFigures figures;

    std::atomic<bool> preparing { false };
    std::atomic<bool> prepared { false };
    std::atomic<int> crossfeedLatency { 0 }, totalLatency { 0 }, reportedLatency { 0 }, pendingLatency { 0 };
    std::atomic<double> preparedSampleRate { 0.0 };
    std::atomic<bool> latencyUpdatePending { false };

    // Sized by prepare; the audio thread never resizes them.
    int preparedBlockSamples = 0, workBlockCapacity = 0;
    juce::AudioBuffer<float> workBuffer, inputCopy, dryBuffer, dryDelayLine, delayedDry;
    int dryDelayLength = 0, dryDelayWritePos = 0;
    bool delayedDryValid = false;

    bool bypassState = false;
    BypassRamp bypassRamp;
    GainRamp inputGain, outputGain;

    std::atomic<bool> resetPending { false };
    std::atomic<int> resetLevel { 3 };
    std::atomic<bool> resetFlag { true };
    std::atomic<bool> fullResetPending { false };

    std::atomic<bool> settleRequested { false };
    std::atomic<int> settleReason { 0 }, settlePhase { 0 };
    int settleCount = 0, settleLength = 0;

    // Observers are skipped while a reset runs; read by the audio thread's reset path.
    std::atomic<bool> hooksSuppressed { false };

    JUCE_DECLARE_NON_COPYABLE (AudioPipeline)
};

#pragma once

#include "dsp/CrossfeedCore.h"
#include "dsp/CrossfeedModulation.h"
#include "dsp/CrossfeedParameterManager.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <functional>

/**
    The crossfeed engine as the processor sees it: takes every parameter change (the processor's
    parameter listener hands them over), passes it to the manager, and runs the processor's buffer
    through the double-precision core in chunks of at most 512 frames.

    Threads: process, and the trace reads right after it, run on the audio thread. prepare runs on
    the thread of the processor's prepare call, never together with process. parameterChanged runs
    on whichever thread changed a parameter; reloadFromManager on the thread of a restore or reset
    (normally the message thread). Values cross only through the manager's atomic block and the
    atomics below; a reset asked for from another thread is carried out by the next process call.

    A host block longer than the prepared size is still processed whole in 512-frame chunks and
    without allocating; its gain traces then cover the prepared length, and every later frame
    reads the newest limiter gain.
*/
class CrossfeedProcessor
{
public:
    static constexpr int chunkFrames = CrossfeedStageLimits::maxHostFrames;

    explicit CrossfeedProcessor (CrossfeedParameterManager& manager);
    ~CrossfeedProcessor();

    /** Takes a changed plain parameter value (Hz, dB, percent or a choice index). */
    void parameterChanged (const juce::String& parameterId, float newValue);

    /** Sizes the gain traces for blockSize frames and resets the core. */
    void prepare (double sampleRate, int blockSize);

    /** Re-initialises the core (all filter histories, the unit delay and the regulation) and the traces. */
    void reset();

    /** Processes channels 0 (left) and 1 (right) in place; anything else passes untouched. */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** Takes every value the manager holds (after a pull of the whole tree) and asks the next process
        call for a reset. */
    void reloadFromManager();

    /** Latency at the prepared rate with the live settings: 40 / 36 / 14 / 1 samples, 0 while off. */
    int getLatencySamples() const noexcept;

    /** The latency rule without the engine's on/off state. */
    static int latencySamplesFor (double sampleRate, int targetIndex, bool bypassed) noexcept;

    void fillGainTraces (float value) noexcept;

    /** Gain of the regulation's limiter at a frame of the last block; 1 when there are no traces. */
    float getGainTraceSample (int channel, int index) const noexcept
    {
        if (gainTraces.getNumChannels() == 0 || gainTraces.getNumSamples() == 0)
            return 1.0f;
        channel = juce::jlimit (0, gainTraces.getNumChannels() - 1, channel);
        index = juce::jlimit (0, gainTraces.getNumSamples() - 1, index);
        return gainTraces.getSample (channel, index);
    }

    static const juce::StringArray& getParameterIds() { return CrossfeedParameterManager::getParameterIds(); }

    /** The 22 core values of a parameter block, in the core's order. */
    static CrossfeedCoreParameters coreParametersFrom (const CrossfeedParameterBlock& block) noexcept;

    /** Attaches a macro modulation map (not owned; null detaches). It applies while macros are enabled. */
    void setModulationMap (const CrossfeedModulationMap* map) noexcept { modulationMap.store (map); }
    void setMacroEnabled (bool shouldBeEnabled) noexcept { macroEnabled.store (shouldBeEnabled); }

    bool isEnabled() const noexcept { return enabled.load(); }
    int getInsertionPoint() const noexcept { return insertionPoint.load(); }
    bool isResetPending() const noexcept { return pendingReset.load(); }
    double getSampleRate() const noexcept { return sampleRate.load(); }

    /** Fired when a change of enable, target rate or bypass may change the latency; any thread. */
    std::function<void()> onLatencyChange;

private:
    bool isRunnableRate() const noexcept;
    void writeGainTraces (int start, int count, float left, float right) noexcept;

    std::atomic<const CrossfeedModulationMap*> modulationMap { nullptr };
    std::atomic<bool> macroEnabled { false };
    CrossfeedParameterManager& manager;
    CrossfeedParameterBlock currentBlock;
    std::atomic<double> sampleRate { 44100.0 };
    int blockSize = 512;
    std::atomic<bool> enabled { true };
    std::atomic<int> insertionPoint { 0 };
    std::atomic<bool> pendingReset { false };
    std::atomic<bool> coreReady { false };
    CrossfeedCoreState coreState {};
    double coreInput[chunkFrames * 2] {};
    double coreOutput[chunkFrames * 2] {};
    juce::AudioBuffer<float> gainTraces;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrossfeedProcessor)
};

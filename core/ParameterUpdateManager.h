#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

/** A plain record of the parameter values the block pipeline reads, as per-field atomics. */
struct ParameterSnapshot
{
    std::atomic<int> bypass { 0 };

    /** Copies every field with one atomic exchange each. */
    void copyTo (ParameterSnapshot& destination) const noexcept
    {
        destination.bypass.exchange (bypass.load());
    }
};

/**
    Moves main-tree parameter values into the working snapshot that the next block copies.
    updateParameter runs on the thread that changed the parameter; the thread is never started.
*/
class ParameterUpdateManager : public juce::Thread
{
public:
    ParameterUpdateManager() : juce::Thread ("ParameterUpdateManager") {}
    ~ParameterUpdateManager() override { stop(); }

    void updateParameter (const juce::String& parameterId, float value) noexcept
    {
        if (parameterId == "bypass")
            workingSnapshot.bypass.exchange (value > 0.5f ? 1 : 0);
    }

    void setSampleRate (double rate) noexcept { sampleRate.store (rate); }
    double getSampleRate() const noexcept { return sampleRate.load(); }

    const ParameterSnapshot& getCurrentSnapshot() const noexcept { return workingSnapshot; }

    void stop()
    {
        stopRequested.store (true);
        notify();
        stopThread (5000);
    }

    void run() override
    {
        while (! threadShouldExit() && ! stopRequested.load())
            wait (1);
    }

private:
    ParameterSnapshot workingSnapshot;
    ParameterSnapshot publishedSnapshot;
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<bool> stopRequested { false };

    JUCE_DECLARE_NON_COPYABLE (ParameterUpdateManager)
};

/** A bounded queue of snapshots for optional observers; nothing attaches one yet. */
struct ParameterSnapshotQueue
{
    std::atomic<int> writeIndex { 0 };
    std::atomic<int> readIndex { 0 };

    void clear() noexcept
    {
        writeIndex.store (0);
        readIndex.store (0);
    }
};

#pragma once

#include "dsp/CrossfeedParameterBlock.h"

#include <juce_core/juce_core.h>

/**
    Turns crossfeed parameter values into the clamped, typed fields of the live block.

    setParameter runs on whichever thread changes a parameter (message thread for edits and
    restores, the host's thread for automation). The thread of this object only sleeps until stopped;
    it carries no parameter work.
*/
class CrossfeedParameterManager : public juce::Thread
{
public:
    CrossfeedParameterManager();
    ~CrossfeedParameterManager() override;

    /** Stores a plain parameter value (Hz, dB, percent or a choice index) for the given identifier. */
    void setParameter (const juce::String& parameterId, float value) noexcept;

    void setSampleRate (double rate) noexcept { sampleRate.store (rate); }
    double getSampleRate() const noexcept { return sampleRate.load(); }

    void start();
    void stop();

    CrossfeedParameterBlock& getLiveBlock() noexcept { return liveBlock; }
    const CrossfeedParameterBlock& getLiveBlock() const noexcept { return liveBlock; }

    /** The 24 crossfeed identifiers in parameter-layout order. */
    static const juce::StringArray& getParameterIds();

    void run() override;

private:
    CrossfeedParameterBlock liveBlock;
    std::atomic<bool> stopRequested { false };
    std::atomic<double> sampleRate { 44100.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrossfeedParameterManager)
};

#pragma once

#include "core/ParameterSnapshot.h"

#include <juce_events/juce_events.h>

#include <functional>

/**
    Moves main-tree parameter values into the working snapshot that the next block copies.

    updateParameter runs on whichever thread changed the parameter (the message thread for edits and
    bulk pushes, the host's thread for automation); the audio thread only reads the working snapshot
    through getCurrentSnapshot. The thread of this object is never started by the processor: its
    loop and spare snapshot are kept for owners that want a publishing thread.
*/
class ParameterUpdateManager : public juce::Thread
{
public:
    ParameterUpdateManager();
    ~ParameterUpdateManager() override;

    /** Stores the value in the field of the first group that knows the identifier; unknown ones change nothing. */
    void updateParameter (const juce::String& parameterId, float value);

    /** Each stores the value and returns true when the identifier is one of the group's own, else false. */
    bool updateMainParameters (const juce::String& parameterId, float value);
    bool updateLevelingParameters (const juce::String& parameterId, float value);
    bool updateLimiterParameters (const juce::String& parameterId, float value);
    bool updateParametersGroup3 (const juce::String& parameterId, float value);

    void setSampleRate (double rate) noexcept { sampleRate.store (rate); }
    double getSampleRate() const noexcept { return sampleRate.load(); }

    const ParameterSnapshot& getCurrentSnapshot() const noexcept { return workingSnapshot; }

    /** Asks the loop to end, wakes it and stops the thread (5 s time-out). */
    void stop();

    void run() override;

    /** Called on the message thread after a point of the matching drive-reduction curve changed. */
    std::function<void()> onNevoPass1CurveChanged, onSimpleCurveChanged, onStandardCurveChanged, onEnhancedCurveChanged;

private:
    bool updateGroup (ParameterGroup group, const juce::String& parameterId, float value) noexcept;
    void postCurveChange (const juce::String& parameterId) const;

    ParameterSnapshot workingSnapshot;
    ParameterSnapshot publishedSnapshot;
    std::atomic<bool> dirty { false };
    std::atomic<bool> stopRequested { false };
    std::atomic<double> sampleRate { 44100.0 };

    JUCE_DECLARE_NON_COPYABLE (ParameterUpdateManager)
};

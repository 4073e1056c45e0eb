#pragma once

#include "dsp/CrossfeedProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Reads every crossfeed parameter's current plain value from the tree into the manager. */
void pullCrossfeedParameters (CrossfeedParameterManager& manager, juce::AudioProcessorValueTreeState& tree);

/**
    Connects the crossfeed parameter tree to the engine: every change of a crossfeed parameter reaches the
    engine on the thread that made it (message thread for edits and restores, the host's thread for
    automation); reload pulls the whole tree on the thread of a restore or reset. Listens from construction
    to destruction; the tree, manager and engine outlive it.
*/
class CrossfeedParameterListener : private juce::AudioProcessorValueTreeState::Listener
{
public:
    CrossfeedParameterListener (juce::AudioProcessorValueTreeState& tree, CrossfeedParameterManager& manager,
                                CrossfeedProcessor& engine);
    ~CrossfeedParameterListener() override;

    /** Pulls every crossfeed value from the tree and asks the engine's next process call for a reset. */
    void reload();

private:
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    juce::AudioProcessorValueTreeState& tree;
    CrossfeedParameterManager& manager;
    CrossfeedProcessor& engine;

    JUCE_DECLARE_NON_COPYABLE (CrossfeedParameterListener)
};

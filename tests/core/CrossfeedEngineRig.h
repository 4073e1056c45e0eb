#pragma once

#include "ParameterHostProcessor.h"
#include "core/CrossfeedParameterListener.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "dsp/CrossfeedProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** The least an AudioProcessor must be to own the crossfeed parameter tree. */
class TreeOwnerStub : public testsupport::ParameterHostProcessor
{
public:
    TreeOwnerStub()
        : ParameterHostProcessor (BusesProperties()
                                      .withInput ("Input", juce::AudioChannelSet::stereo())
                                      .withOutput ("Output", juce::AudioChannelSet::stereo()))
    {
    }

    const juce::String getName() const override { return "tree owner"; }
};

/** The crossfeed tree, manager and engine wired as the processor wires them. */
struct EngineRig
{
    TreeOwnerStub owner;
    std::unique_ptr<juce::AudioProcessorValueTreeState> tree = createCrossfeedParameterTree (owner);
    CrossfeedParameterManager manager;
    std::unique_ptr<CrossfeedProcessor> engine;
    std::unique_ptr<CrossfeedParameterListener> listener;

    EngineRig()
    {
        pullCrossfeedParameters (manager, *tree);
        engine = std::make_unique<CrossfeedProcessor> (manager);
        listener = std::make_unique<CrossfeedParameterListener> (*tree, manager, *engine);
    }

    ~EngineRig()
    {
        listener.reset();
        engine.reset();
    }

    /** Sets a parameter by its plain value, as a control or the host would. */
    void set (const juce::String& id, float plainValue)
    {
        auto* parameter = tree->getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    /** Dry only, no regulation: the signal meets only the unit delay and the rate stages. */
    void makeTransparent()
    {
        set ("cf_wetdry", 0.0f);
        set ("cf_Regulate", 0.0f);
        set ("cf_input", 0.0f);
        set ("cf_output", 0.0f);
        set ("cf_OutTrim", 0.0f);
    }
};

#include "StateChunkFuzzTarget.h"

#include "IsolatedHome.h"
#include "TestSupport.h"
#include "PreparedProcessor.h"
#include "core/NEVOLimiterAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int pumpLimitMs = 20000; // a loaded machine can be slow; a real hang ends in the loop's own watch

[[noreturn]] void fail (const char* what, const juce::String& detail = {})
{
    std::fprintf (stderr, "state chunk invariant broken: %s %s\n", what, detail.toRawUTF8());
    std::fflush (stderr);
    std::abort();
}

struct Harness
{
    Harness()
        : home ("orvalent-fuzz-home"), // never the real home
          juceInitialiser (std::make_unique<juce::ScopedJuceInitialiser_GUI>()),
          processor (testsupport::makePreparedProcessor (sampleRate, blockSize)),
          block (processor->getTotalNumOutputChannels(), blockSize)
    {
    }

    ~Harness()
    {
        processor->releaseResources();
        processor.reset();
        juceInitialiser.reset();
    }

    /** Delivers every call posted so far, and what those calls post in turn. */
    void deliverPostedWork()
    {
        if (! testsupport::deliverPostedCalls (pumpLimitMs))
            fail ("posted work not delivered within", juce::String (pumpLimitMs) + " ms");
    }

    void processOneBlock()
    {
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (channel, i, 0.5f * (float) std::sin (0.05 * i + channel));

        juce::MidiBuffer midi;
        processor->processBlock (block, midi);
    }

    void checkInvariants() const
    {
        for (auto* parameter : processor->getParameters())
        {
            if (! std::isfinite (parameter->getValue()))
                fail ("parameter value not finite:", parameter->getName (64));

            // The values the audio thread reads, in whichever tree holds the parameter.
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                for (auto* tree : { &processor->getMainParameters(), processor->getCrossfeedParameterTree() })
                    if (tree != nullptr)
                        if (auto* raw = tree->getRawParameterValue (ranged->getParameterID()))
                            if (! std::isfinite (raw->load()))
                                fail ("raw parameter value not finite:", ranged->getParameterID());
        }

        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            for (int i = 0; i < blockSize; ++i)
                if (! std::isfinite (block.getSample (channel, i)))
                    fail ("output sample not finite at channel/index", juce::String (channel) + "/" + juce::String (i));

        const auto& history = processor->getProductState().getHistory().entries;
        if (history.size() != 1 || history.front().label != "Loaded state")
            fail ("history is not one \"Loaded state\" entry; entries:", juce::String ((int) history.size()));
    }

    testsupport::ScopedIsolatedHome home;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInitialiser;
    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
    juce::AudioBuffer<float> block;
};

std::unique_ptr<Harness>& harness()
{
    static std::unique_ptr<Harness> instance;
    return instance;
}
} // namespace

namespace StateChunkFuzz
{
void initialise()
{
    if (harness() != nullptr)
        return;

    harness() = std::make_unique<Harness>();

    // libFuzzer ends with exit(): the processor's threads must stop before the function-local statics
    // they read, which preparing the processor created after the harness pointer, are destroyed.
    std::atexit ([] { harness().reset(); });
}

void shutdown() { harness().reset(); }
} // namespace StateChunkFuzz

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    StateChunkFuzz::initialise();
    auto& h = *harness();

    // A host passes the size as an int; a larger chunk never reaches the processor.
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    h.processor->setStateInformation (data, (int) size);
    h.deliverPostedWork();
    h.processOneBlock();
    h.checkInvariants();
    return 0;
}

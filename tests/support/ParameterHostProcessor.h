/*
 * Gives each pure virtual of juce::AudioProcessor an empty body or a fixed answer, so the class
 * can be instantiated and no call depends on an earlier one.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace testsupport
{
/** A processor that only hosts parameter trees for tests: it processes nothing, keeps no state and has no editor. */
class ParameterHostProcessor : public juce::AudioProcessor
{
public:
    using juce::AudioProcessor::AudioProcessor;

    const juce::String getName() const override { return "test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    // Leaves the buffer as it came: input passes through, not silence. The using line above keeps
    // the double-precision overload visible, which this override would otherwise hide.
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    // Must agree with hasEditor(): null goes with false.
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    // One rather than zero, so the index 0 from getCurrentProgram() is in range.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
} // namespace testsupport

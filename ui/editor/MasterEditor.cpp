#include "ui/editor/MasterEditor.h"

#include "core/NEVOLimiterAudioProcessor.h"

MasterEditor::MasterEditor (NEVOLimiterAudioProcessor& p) : juce::AudioProcessorEditor (p), processorRef (p)
{
    setResizable (true, true);
    setResizeLimits (640, 480, 4096, 4096);
    setSize (960, 780);
}

MasterEditor::~MasterEditor() = default;

void MasterEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff15171c));
    g.setColour (juce::Colours::white.withAlpha (0.85f));
    g.setFont (22.0f);
    g.drawFittedText (processorRef.getName(), getLocalBounds(), juce::Justification::centred, 1);
}

void MasterEditor::resized() {}

/*
 * Builds the waveform view on the processor's ring and parameter tree and lets it fill the holder,
 * over an optional background component. The same flag decides in paint and setViewBackdrop
 * whether the holder or a shared backdrop lies under the view.
 */
#include "ui/views/SharedWaveformContainer.h"

#include "core/NEVOLimiterAudioProcessor.h"
#include "core/AnalysisTaps.h"
#include "ui/foundation/ViewBackground.h"

SharedWaveformContainer::SharedWaveformContainer (juce::AudioProcessorValueTreeState& tree,
                                                  NEVOLimiterAudioProcessor& processor, bool wantsBackground,
                                                  int readerMode)
    : parameters (tree), withBackground (wantsBackground)
{
    if (withBackground)
    {
        background = makeViewBackground (parameters, true);
        // The factory may give no component; resized checks for that again.
        if (background != nullptr)
        {
            addAndMakeVisible (*background);
            background->toBack();
        }
    }

    waveform = std::make_unique<WaveformComponent>();
    waveform->setReaderMode (readerMode);
    waveform->setRing (&processor.getAnalysisTaps().getWaveformRing());
    waveform->setupParameterControls (parameters);
    addAndMakeVisible (*waveform);
}

SharedWaveformContainer::~SharedWaveformContainer()
{
    // Both children go while the holder is still a whole component.
    waveform.reset();
    background.reset();
}

void SharedWaveformContainer::paint (juce::Graphics& g)
{
    if (withBackground)
        g.fillAll (juce::Colour (0x40000000));
}

void SharedWaveformContainer::resized()
{
    if (background != nullptr)
        background->setBounds (getLocalBounds());
    waveform->setBounds (getLocalBounds());
}

void SharedWaveformContainer::setLabelKeepOut (juce::Rectangle<int> area) { waveform->setLabelKeepOut (area); }

void SharedWaveformContainer::setViewBackdrop (const ViewBackdrop* backdrop)
{
    // With its own background the holder passes null, so the view never draws a backdrop over it.
    waveform->setViewBackdrop (withBackground ? nullptr : backdrop);
}

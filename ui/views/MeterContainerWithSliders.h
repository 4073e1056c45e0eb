#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

class NEVOLimiterAudioProcessor;

/** One meter section of the container. For now only what the editor calls. */
class MeterSectionWithSlider : public juce::Component
{
public:
    bool displayEnabled = false;

    void refreshDisplay() {}
    void setRowToggleCallback (std::function<void()>) {}
};

/** The input/output meter panel. For now only what the editor calls; not built yet. */
class MeterContainerWithSliders : public juce::Component
{
public:
    enum class Source
    {
        main = 0
    };

    MeterContainerWithSliders (const juce::String&, NEVOLimiterAudioProcessor&, juce::AudioProcessorValueTreeState&,
                               juce::LookAndFeel*, Source)
    {
    }

    bool displayEnabled = false;
    std::array<std::unique_ptr<MeterSectionWithSlider>, 3> sections;
    std::function<void()> onLayoutToggle;

    void updateMeterValues() {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterContainerWithSliders)
};

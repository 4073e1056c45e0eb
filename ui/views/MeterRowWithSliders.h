#pragma once

#include "ui/views/MeterContainerWithSliders.h"

/** One section of the horizontal meter row. For now only what the editor calls. */
class MeterRowSectionWithSlider : public juce::Component
{
public:
    bool displayEnabled = false;

    void setRowDismissCallback (std::function<void()>) {}
};

/** The horizontal meter row. For now only what the editor calls; not built yet. */
class MeterRowWithSliders : public juce::Component
{
public:
    MeterRowWithSliders (const juce::String&, NEVOLimiterAudioProcessor&, juce::AudioProcessorValueTreeState&,
                         juce::LookAndFeel*, MeterContainerWithSliders::Source)
    {
    }

    bool displayEnabled = false;
    std::array<std::unique_ptr<MeterRowSectionWithSlider>, 3> sections;
    std::function<void()> onLayoutToggle;

    void refreshIfEnabled() {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterRowWithSliders)
};

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class NEVOLimiterAudioProcessor;

/** The crossfeed panel. For now only what the editor calls; not built yet. */
class CrossfeedPanel : public juce::Component
{
public:
    CrossfeedPanel (juce::AudioProcessorValueTreeState&, NEVOLimiterAudioProcessor&, std::function<double()>) {}

    /** Shows the dashboard layout instead of the normal one. */
    bool dashboardModeEnabled = false;

    void setDashboardModeEnabled (bool) {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CrossfeedPanel)
};

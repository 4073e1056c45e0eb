#include "core/NEVOLimiterAudioProcessor.h"

namespace
{
/** A crossfeed choice that hosts treat as a meta parameter. */
struct CrossfeedMetaAudioParameterChoice : juce::AudioParameterChoice
{
    using juce::AudioParameterChoice::AudioParameterChoice;
    bool isMetaParameter() const override { return true; }
};

juce::ParameterID crossfeedId (const char* id) { return { id, 1 }; }

std::unique_ptr<juce::AudioParameterFloat> makeFloat (const char* id, const char* name, float start, float end,
                                                      float interval, float skew, float defaultValue)
{
    return std::make_unique<juce::AudioParameterFloat> (
        crossfeedId (id), name, juce::NormalisableRange<float> (start, end, interval, skew), defaultValue);
}

template <typename Choice = juce::AudioParameterChoice>
std::unique_ptr<juce::AudioParameterChoice> makeChoice (const char* id, const char* name, juce::StringArray choices,
                                                        int defaultIndex)
{
    return std::make_unique<Choice> (crossfeedId (id), name, choices, defaultIndex);
}

juce::AudioProcessorValueTreeState::ParameterLayout createCrossfeedLayout()
{
    const juce::StringArray offOn { "Off", "On" };
    using MetaChoice = CrossfeedMetaAudioParameterChoice;

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (makeChoice<MetaChoice> ("cf_enabled", "Crossfeed Enabled", offOn, 1),
                makeChoice<MetaChoice> ("cf_insertion_point", "Crossfeed Insertion Point",
                                        { "Post All DSP", "Pre Limiter" }, 0),
                makeFloat ("cf_cutoff", "Crossfeed Lowpass Fc", 20.0f, 8000.0f, 1.0f, 0.5f, 700.0f),
                makeFloat ("cf_highshelf", "Crossfeed High Fc", 20.0f, 8000.0f, 1.0f, 0.5f, 950.0f),
                makeFloat ("cf_feedback_param_db", "Crossfeed Feedback", 6.0f, 20.0f, 0.1f, 1.0f, 6.0f),
                makeFloat ("cf_boost_db", "Crossfeed High Boost", 1.0f, 10.0f, 0.1f, 1.0f, 2.0f),
                makeChoice ("cf_enable_fc", "Crossfeed High Fc Mode", { "Auto", "Manual" }, 1),
                makeChoice<MetaChoice> ("cf_approach", "Crossfeed Approach", { "Direct", "Assist" }, 1),
                makeFloat ("cf_focus", "Crossfeed Focus", 0.0f, 6.0f, 0.01f, 1.0f, 0.0f),
                makeFloat ("cf_width", "Crossfeed Width", 0.0f, 6.0f, 0.01f, 1.0f, 0.0f),
                makeFloat ("cf_input", "Crossfeed Input", -20.0f, 20.0f, 0.01f, 1.0f, -4.4703484e-7f),
                makeFloat ("cf_output", "Crossfeed Output", -20.0f, 20.0f, 0.01f, 1.0f, -4.4703484e-7f),
                makeFloat ("cf_wetdry", "Crossfeed Wet/Dry", 0.0f, 100.0f, 0.1f, 1.0f, 60.0f),
                makeChoice ("cf_bypass", "Crossfeed Bypass", offOn, 0),
                makeChoice ("cf_Regulate", "Crossfeed Regulate", offOn, 1),
                makeFloat ("cf_peak_smoother", "Crossfeed Peak Smoother", 0.001f, 1.0f, 0.001f, 1.0f, 0.86f),
                makeFloat ("cf_rms_smoother", "Crossfeed RMS Smoother", 0.001f, 1.0f, 0.001f, 1.0f, 0.90000004f),
                makeFloat ("cf_limiter_release", "Crossfeed Limiter Release", 0.0f, 1.0f, 0.001f, 1.0f, 0.15f),
                makeChoice<MetaChoice> ("cf_targetSampleRate", "Crossfeed Target Sample Rate", { "0", "1", "2" }, 1),
                makeChoice ("cf_legacyWarping", "Crossfeed Legacy Warping", offOn, 0),
                makeFloat ("cf_max_gain_db", "Crossfeed Max Gain dB", 0.0f, 24.0f, 0.1f, 1.0f, 12.0f),
                makeFloat ("cf_min_gain_db", "Crossfeed Min Gain dB", -24.0f, 0.0f, 0.1f, 1.0f, -12.0f),
                makeFloat ("cf_limiter_threshold", "Crossfeed Limiter Threshold", 0.1f, 1.0f, 0.01f, 1.0f, 1.0f),
                makeFloat ("cf_OutTrim", "Crossfeed Output Trim", 0.0f, 2.0f, 0.01f, 1.0f, 0.22f));
    return layout;
}
} // namespace

std::unique_ptr<juce::AudioProcessorValueTreeState> createCrossfeedParameterTree (juce::AudioProcessor& processor)
{
    return std::make_unique<juce::AudioProcessorValueTreeState> (processor, nullptr, juce::Identifier ("CrossfeedVTS"),
                                                                 createCrossfeedLayout());
}

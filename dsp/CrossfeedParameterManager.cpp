#include "dsp/CrossfeedParameterManager.h"

namespace
{
double clampTo (double x, double low, double high) noexcept { return x < low ? low : std::min (high, x); }

int32_t switchValue (double x) noexcept { return x > 0.5 ? 1 : 0; }
int32_t indexValue (double x) noexcept { return (int32_t) x; }

struct FieldRule
{
    const char* id;
    void (*store) (CrossfeedParameterBlock&, double);
};

#define ORVALENT_CLAMPED(field, low, high)                                                                             \
    [] (CrossfeedParameterBlock& b, double x) { b.field.exchange (clampTo (x, low, high)); }
#define ORVALENT_SWITCH(field) [] (CrossfeedParameterBlock& b, double x) { b.field.exchange (switchValue (x)); }
#define ORVALENT_INDEX(field)  [] (CrossfeedParameterBlock& b, double x) { b.field.exchange (indexValue (x)); }

// Tested in this order with exact, case-sensitive comparison; the first match stores.
const FieldRule fieldRules[] = {
    { "cf_enabled", ORVALENT_SWITCH (enabled) },
    { "cf_insertion_point", ORVALENT_INDEX (insertionPoint) },
    { "cf_cutoff", ORVALENT_CLAMPED (cutoffHz, 20.0, 8000.0) },
    { "cf_highshelf", ORVALENT_CLAMPED (highShelfHz, 20.0, 8000.0) },
    { "cf_feedback_param_db", ORVALENT_CLAMPED (feedbackDb, 6.0, 20.0) },
    { "cf_boost_db", ORVALENT_CLAMPED (boostDb, 1.0, 10.0) },
    { "cf_enable_fc", ORVALENT_SWITCH (enableFc) },
    { "cf_approach", ORVALENT_INDEX (approach) },
    { "cf_focus", ORVALENT_CLAMPED (focus, 0.0, 6.0) },
    { "cf_width", ORVALENT_CLAMPED (width, 0.0, 6.0) },
    { "cf_input", ORVALENT_CLAMPED (inputDb, -20.0, 20.0) },
    { "cf_output", ORVALENT_CLAMPED (outputDb, -20.0, 20.0) },
    { "cf_wetdry", ORVALENT_CLAMPED (wetDry, 0.0, 100.0) },
    { "cf_bypass", ORVALENT_SWITCH (bypass) },
    { "cf_Regulate", ORVALENT_SWITCH (regulate) },
    { "cf_peak_smoother", ORVALENT_CLAMPED (peakSmoother, 0.001, 1.0) },
    { "cf_rms_smoother", ORVALENT_CLAMPED (rmsSmoother, 0.001, 1.0) },
    { "cf_limiter_release", ORVALENT_CLAMPED (limiterRelease, 0.0, 1.0) },
    { "cf_targetSampleRate", ORVALENT_INDEX (targetSampleRate) },
    { "cf_legacyWarping", ORVALENT_SWITCH (legacyWarping) },
    { "cf_max_gain_db", ORVALENT_CLAMPED (maxGainDb, 0.0, 24.0) },
    { "cf_min_gain_db", ORVALENT_CLAMPED (minGainDb, -24.0, 0.0) },
    { "cf_limiter_threshold", ORVALENT_CLAMPED (limiterThreshold, 0.1, 1.0) },
    { "cf_OutTrim", ORVALENT_CLAMPED (outTrim, 0.0, 2.0) },
};

#undef ORVALENT_CLAMPED
#undef ORVALENT_SWITCH
#undef ORVALENT_INDEX
} // namespace

CrossfeedParameterManager::CrossfeedParameterManager() : juce::Thread ("CrossfeedParameterManager") {}

CrossfeedParameterManager::~CrossfeedParameterManager() { stop(); }

const juce::StringArray& CrossfeedParameterManager::getParameterIds()
{
    static const juce::StringArray ids = []
    {
        juce::StringArray result;
        for (const auto& rule : fieldRules)
            result.add (rule.id);
        return result;
    }();
    return ids;
}

void CrossfeedParameterManager::setParameter (const juce::String& parameterId, float value) noexcept
{
    for (const auto& rule : fieldRules)
    {
        if (parameterId == rule.id)
        {
            rule.store (liveBlock, (double) value);
            return;
        }
    }
}

void CrossfeedParameterManager::start()
{
    stopRequested.store (false);
    if (! isThreadRunning())
        startThread (juce::Thread::Priority::normal);
}

void CrossfeedParameterManager::stop()
{
    stopRequested.store (true);
    notify();
    stopThread (5000);
}

void CrossfeedParameterManager::run()
{
    while (! threadShouldExit())
    {
        if (stopRequested.load())
            return;
        wait (-1); // stop and stopThread notify
    }
}

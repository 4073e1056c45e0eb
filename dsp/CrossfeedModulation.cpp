#include "dsp/CrossfeedModulation.h"

#include <algorithm>

namespace
{
constexpr float neutralTolerance = 0.001f;

// Identifiers are built once here, so a lookup on the audio thread allocates nothing.
struct ModulatedRange
{
    juce::String id;
    std::atomic<double> CrossfeedParameterBlock::*field;
    double span;
    double lowest;
    double highest;
};

const ModulatedRange modulatedRanges[] = {
    { "cf_cutoff", &CrossfeedParameterBlock::cutoffHz, 7980.0, 20.0, 8000.0 },
    { "cf_highshelf", &CrossfeedParameterBlock::highShelfHz, 7980.0, 20.0, 8000.0 },
    { "cf_feedback_param_db", &CrossfeedParameterBlock::feedbackDb, 14.0, 6.0, 20.0 },
    { "cf_boost_db", &CrossfeedParameterBlock::boostDb, 9.0, 1.0, 10.0 },
    { "cf_focus", &CrossfeedParameterBlock::focus, 6.0, 0.0, 6.0 },
    { "cf_width", &CrossfeedParameterBlock::width, 6.0, 0.0, 6.0 },
    { "cf_input", &CrossfeedParameterBlock::inputDb, 40.0, -20.0, 20.0 },
    { "cf_output", &CrossfeedParameterBlock::outputDb, 40.0, -20.0, 20.0 },
    { "cf_wetdry", &CrossfeedParameterBlock::wetDry, 100.0, 0.0, 100.0 },
    { "cf_peak_smoother", &CrossfeedParameterBlock::peakSmoother, 0.999, 0.001, 1.0 },
    { "cf_rms_smoother", &CrossfeedParameterBlock::rmsSmoother, 0.999, 0.001, 1.0 },
    { "cf_limiter_release", &CrossfeedParameterBlock::limiterRelease, 1.0, 0.0, 1.0 },
    { "cf_max_gain_db", &CrossfeedParameterBlock::maxGainDb, 24.0, 0.0, 24.0 },
    { "cf_min_gain_db", &CrossfeedParameterBlock::minGainDb, 24.0, -24.0, 0.0 },
    { "cf_limiter_threshold", &CrossfeedParameterBlock::limiterThreshold, 0.9, 0.1, 1.0 },
    { "cf_OutTrim", &CrossfeedParameterBlock::outTrim, 2.0, 0.0, 2.0 },
};

struct ModulatedSwitch
{
    juce::String id;
    std::atomic<int32_t> CrossfeedParameterBlock::*field;
};

const ModulatedSwitch modulatedSwitches[] = {
    { "cf_enabled", &CrossfeedParameterBlock::enabled },
    { "cf_bypass", &CrossfeedParameterBlock::bypass },
    { "cf_Regulate", &CrossfeedParameterBlock::regulate },
    { "cf_enable_fc", &CrossfeedParameterBlock::enableFc },
};

bool isNeutral (float factor) noexcept
{
    return factor >= 1.0f - neutralTolerance && factor <= 1.0f + neutralTolerance;
}
} // namespace

float lookupModulationFactor (const CrossfeedModulationMap& map, const juce::String& parameterId)
{
    const auto found = map.find (parameterId);
    return found != map.end() ? found->second : 1.0f;
}

void applyModulation (CrossfeedParameterBlock& block, const CrossfeedModulationMap& map)
{
    if (std::all_of (map.begin(), map.end(), [] (const auto& entry) { return isNeutral (entry.second); }))
        return;

    const auto offsetFor = [&map] (const juce::String& id) { return lookupModulationFactor (map, id) - 1.0f; };
    const auto isMoved = [] (float offset) { return offset <= -neutralTolerance || offset >= neutralTolerance; };

    for (const auto& range : modulatedRanges)
    {
        const float offset = offsetFor (range.id);
        if (! isMoved (offset))
            continue;
        auto& field = block.*range.field;
        const double moved = field.load() + (double) offset * range.span * 0.5;
        field.exchange (moved < range.lowest ? range.lowest : std::min (range.highest, moved));
    }

    for (const auto& flag : modulatedSwitches)
    {
        const float offset = offsetFor (flag.id);
        if (! isMoved (offset))
            continue;
        auto& field = block.*flag.field;
        const float moved = std::clamp ((field.load() != 0 ? 1.0f : 0.0f) + offset, 0.0f, 1.0f);
        field.exchange (moved > 0.5f ? 1 : 0);
    }
}

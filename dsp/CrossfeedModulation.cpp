/*
 * Shifts the settings in a parameter block by macro factors looked up by identifier. Two tables,
 * filled from the parameter rows during static initialisation, pair each identifier with a pointer
 * to its block member, so one loop serves the numeric fields and another the switches. Results are
 * written back into the same block, so a second call on it adds the shift again.
 */
#include "dsp/CrossfeedModulation.h"

#include "dsp/CrossfeedParameterTable.h"

#include <algorithm>
#include <vector>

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

struct ModulatedSwitch
{
    juce::String id;
    std::atomic<int32_t> CrossfeedParameterBlock::*field;
};

const std::vector<ModulatedRange> modulatedRanges = []
{
    std::vector<ModulatedRange> ranges;
    for (const auto& row : crossfeedParameterRows)
        if (row.modulation == CrossfeedModulationKind::Range)
            ranges.push_back ({ row.id, row.realField, row.span(), row.start, row.end });
    return ranges;
}();

const std::vector<ModulatedSwitch> modulatedSwitches = []
{
    std::vector<ModulatedSwitch> switches;
    for (const auto& row : crossfeedParameterRows)
        if (row.modulation == CrossfeedModulationKind::Switch)
            switches.push_back ({ row.id, row.wholeField });
    return switches;
}();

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
    // An empty map also returns here.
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
        // Factor 1.5 on a span of 100 adds 0.5 * 100 * 0.5 = 25; factors 0 and 2 move by half the
        // span either way.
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
        // Exactly 0.5 counts as off: factor 0.5 turns a set switch off, while 1.5 leaves a cleared
        // one off and only a larger factor turns it on.
        field.exchange (moved > 0.5f ? 1 : 0);
    }
}

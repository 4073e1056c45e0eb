#pragma once

#include "dsp/CrossfeedResponse.h"
#include "ui/graphs/FilterGraphPanel.h"
#include "ui/graphs/PostDSPEQGraphHost.h"

#include <array>
#include <memory>

/**
    Stands where the crossfeed panel's graphs will go: the post-DSP graph host above three static filter
    graphs showing the combined, high-shelf and lowpass responses, left channel only. Message thread only.
*/
class CrossfeedGraphsDemo : public juce::Component
{
public:
    CrossfeedGraphsDemo (juce::AudioProcessorValueTreeState& parameters, NEVOLimiterAudioProcessor& processor);

    /** Draws the responses of these settings. */
    void setResponseSettings (const CrossfeedResponseSettings& settings);

    PostDSPEQGraphHost& getHost() noexcept { return host; }
    FilterGraphPanel& getGraph (int index) const { return *graphs[(size_t) index]; }
    static constexpr int numGraphs = 3;

    void resized() override;

private:
    PostDSPEQGraphHost host;
    std::array<std::unique_ptr<FilterGraphPanel>, numGraphs> graphs;
};

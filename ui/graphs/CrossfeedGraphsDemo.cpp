/*
 * Feeds three static filter graphs from one crossfeed computation and lays them out in a row below
 * the graph host. The constructor applies default settings, so the graphs hold curves before the
 * first call to setResponseSettings.
 */
#include "ui/graphs/CrossfeedGraphsDemo.h"

CrossfeedGraphsDemo::CrossfeedGraphsDemo (juce::AudioProcessorValueTreeState& parameters,
                                          NEVOLimiterAudioProcessor& processor)
    : host (parameters, processor, PostDSPEQGraphHost::ButtonLayout::innerColumn)
{
    addAndMakeVisible (host);
    for (auto& graph : graphs)
    {
        graph = std::make_unique<FilterGraphPanel> (parameters, nullptr, true, false);
        graph->setChannelsVisible (true, false);
        addAndMakeVisible (*graph);
    }
    host.toggleView (PostDSPEQGraphHost::vectorscope);
    setResponseSettings ({});
}

void CrossfeedGraphsDemo::setResponseSettings (const CrossfeedResponseSettings& settings)
{
    const auto response = computeCrossfeedResponse (settings);
    const std::vector<float>* curves[] = { &response.combined, &response.high, &response.low };
    // Left and right get the same curve, although only the left one is visible.
    for (int i = 0; i < numGraphs; ++i)
        graphs[(size_t) i]->setTargetCorrectionCurve (response.frequencies, *curves[i], *curves[i]);
}

void CrossfeedGraphsDemo::resized()
{
    auto area = getLocalBounds().reduced (8);
    host.setBounds (area.removeFromTop (area.getHeight() / 2));
    area.removeFromTop (8);
    // The two inner gaps take 16 pixels: 324 leaves (324 - 16) / 3 = 102 for each graph, with 2
    // pixels unused at the right.
    const auto width = (area.getWidth() - 16) / numGraphs;
    for (auto& graph : graphs)
    {
        graph->setBounds (area.removeFromLeft (width));
        area.removeFromLeft (8);
    }
}

// The editor's panels: one crossfeed refresh (three curves of 256 points and three graph paints at 760 x 560);
// the curves alone;
// one 30 Hz tick of the crossfeed panel under automation of all 21 listened ids at 48 kHz / 64 samples (the
// notifications of the 25 blocks since the last tick, then the tick's single refresh), whose share of a core
// is 30 ticks per second (goal 5 %: a budget of 1/600 s per tick); and one 100 ms tick of the optimisation
// read-out (budget 0.2 ms; two instances tick in the editor).
#include "BenchmarkReporting.h"
#include "IsolatedHome.h"
#include "PreparedProcessor.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/panels/CrossfeedPanel.h"
#include "ui/panels/OptimizationPanel.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
struct PanelSetup
{
    PanelSetup()
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        panel.setBounds (0, 0, 760, 560);
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    ScopedInterfaceFonts fonts;
    std::unique_ptr<NEVOLimiterAudioProcessor> processor = testsupport::makeProcessor();
    CrossfeedPanel panel { processor->getCrossfeedParameters(), *processor, [] { return 48000.0; } };
    juce::Image image { juce::Image::ARGB, 760, 560, true };

    void paintGraphs()
    {
        juce::Graphics g (image);
        for (int i = 0; i < CrossfeedPanel::numGraphs; ++i)
        {
            auto& graph = panel.getGraph (i);
            const juce::Graphics::ScopedSaveState save (g);
            g.setOrigin (graph.getPosition());
            graph.paintEntireComponent (g, true);
        }
    }
};

void crossfeedRefresh (benchmark::State& state)
{
    PanelSetup setup;
    for (auto _ : state)
    {
        setup.panel.updateResponseGraphs();
        setup.paintGraphs();
    }
}

void crossfeedCurvesOnly (benchmark::State& state)
{
    PanelSetup setup;
    for (auto _ : state)
        setup.panel.updateResponseGraphs();
}

void automationTick (benchmark::State& state)
{
    constexpr int blocksPerTick = 48000 / 64 / 30; // 25
    PanelSetup setup;
    const auto& ids = CrossfeedPanel::getListenedParameterIds();
    for (auto _ : state)
    {
        for (int block = 0; block < blocksPerTick; ++block)
            for (const auto& id : ids)
                setup.panel.parameterChanged (id, 0.5f);
        setup.panel.timerCallback();
        setup.paintGraphs();
    }
    testsupport::reportShareOfBudget (state, 0.05 / 30.0, "share_of_budget");
}

void optimisationTick (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    ScopedInterfaceFonts fonts;
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    auto processor = testsupport::makePreparedProcessor (48000.0, 64);
    OptimizationPanel panel (processor->getMainParameters(), *processor);
    panel.setBounds (0, 0, 760, 120);
    panel.getMetricsTimer().stopTimer(); // ticks only here
    for (auto _ : state)
        panel.updateStatusText();
    testsupport::reportShareOfBudget (state, 0.0002, "share_of_budget");
}
} // namespace

BENCHMARK (crossfeedRefresh)->Unit (benchmark::kMicrosecond);
BENCHMARK (crossfeedCurvesOnly)->Unit (benchmark::kMicrosecond);
BENCHMARK (automationTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (optimisationTick)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    const testsupport::ScopedIsolatedHome home ("orvalent-panels-bench");
    return testsupport::runBenchmarks (argc, argv);
}

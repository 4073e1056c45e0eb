// Paint of the navigation rail at 180 x 692 (one card selected, one hovered), of the bottom bar at 960 x 40 with
// the migration pill and the processing-status pill, and the rail's relayout after a hover growth. Budget 0.5 ms each.
#include "BenchmarkReporting.h"
#include "IsolatedHome.h"
#include "PreparedProcessor.h"
#include "ui/editor/BottomBarPanel.h"
#include "ui/editor/NavigationPanel.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// 0.0005 s is 0.5 ms, the figure that both counter labels spell out by hand, so the three change
// together.
constexpr double budgetSeconds = 0.0005;

// Member order matters: the JUCE session is built first and destroyed last, so the fonts, the
// processor and the language call all fall within it.
struct Fixture
{
    const juce::ScopedJuceInitialiser_GUI juce;
    ScopedInterfaceFonts fonts;
    std::unique_ptr<NEVOLimiterAudioProcessor> processor = testsupport::makePreparedProcessor();
    const bool english = LocaleManager::getInstance().setLanguage ("en");
};

/** Paints the component with its children into an image of its size, once per iteration. */
void paintRepeatedly (benchmark::State& state, juce::Component& component)
{
    // Allocated once outside the timed loop and sized from the component, which therefore needs
    // its bounds before the call. It is cleared only here, so later iterations paint over the
    // pixels of earlier ones.
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        component.paintEntireComponent (g, true);
    }
    testsupport::reportShareOfBudget (state, budgetSeconds, "share_of_0.5ms");
}

void paintRail (benchmark::State& state)
{
    Fixture f;
    NavigationPanel rail (f.processor->getMainParameters(), *f.processor, nullptr);
    rail.setBounds (0, 0, 180, 692);
    auto* crossfeed = rail.getCard (NavigationPanel::Card::crossfeed);
    // Gives the card's own centre as the pointer position, worked out anew on each call, so the
    // hover needs no real mouse.
    crossfeed->setPointerSource ([crossfeed] { return crossfeed->getScreenBounds().toFloat().getCentre(); });
    crossfeed->handlePointerEnter();
    rail.getCard (NavigationPanel::Card::graphs)->setToggleState (true, juce::dontSendNotification);

    paintRepeatedly (state, rail);
}

void paintBottomBar (benchmark::State& state)
{
    Fixture f;
    auto& registry = f.processor->getMigrationRegistry();
    Migration::Definition definition;
    definition.id = "bench-" + juce::Uuid().toString().toStdString();
    definition.kind = 2;
    definition.pendingCount = [] { return 5; };
    definition.run = [] (Migration::Progress&) { return Migration::Result {}; };
    registry.registerDefinition (definition);
    BottomBarPanel bar (f.processor->getMainParameters(), *f.processor);
    bar.setSize (960, 40);
    registry.refreshStatus();
    f.processor->requestLimiterSettling();
    // The tick is made by hand, since no message loop runs here, and comes after the status
    // refresh and the settling request.
    bar.timerCallback();
    // Skipping with an error ends the timed loop below before its first pass, so a bar without its
    // pills yields no figure.
    if (! bar.isMigrationPillVisible() || ! bar.isProcessingStatusShown())
        state.SkipWithError ("the two pills are not shown");

    paintRepeatedly (state, bar);
}

void relayoutAfterHoverGrowth (benchmark::State& state)
{
    Fixture f;
    NavigationPanel rail (f.processor->getMainParameters(), *f.processor, nullptr);
    rail.setBounds (0, 0, 180, 692);
    auto* crossfeed = rail.getCard (NavigationPanel::Card::crossfeed);
    bool expanded = false;
    for (auto _ : state)
    {
        // Starts by expanding and then alternates, so no pass asks for the state already set, and
        // the mean covers growing and shrinking alike.
        expanded = ! expanded;
        crossfeed->setExpanded (expanded); // the card's callback relays the rail out
    }
    testsupport::reportShareOfBudget (state, budgetSeconds, "share_of_0.5ms");
}
} // namespace

BENCHMARK (paintRail)->Unit (benchmark::kMicrosecond);
BENCHMARK (paintBottomBar)->Unit (benchmark::kMicrosecond);
BENCHMARK (relayoutAfterHoverGrowth)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    // Lives until runBenchmarks has returned, so it spans each processor the benchmarks create.
    const testsupport::ScopedIsolatedHome home ("orvalent-navigation-bars-bench");
    return testsupport::runBenchmarks (argc, argv);
}

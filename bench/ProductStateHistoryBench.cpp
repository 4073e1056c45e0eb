// Cost of recording one undo step of the whole product state, against the 16 ms of one display
// frame (the budget a user notices): History::push of full processor snapshots, and the whole
// gesture-end path (queue, then in the update: mark the preset changed, capture, push, refresh
// the active slot, notify).
#include "BenchmarkReporting.h"
#include "IsolatedHome.h"
#include "PreparedProcessor.h"
#include "core/NEVOLimiterAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
constexpr double displayFrameSeconds = 0.016;

using testsupport::makeProcessor;

void reportShareOfFrame (benchmark::State& state)
{
    // Seconds per call divided by one frame: 0.01 means a hundredth of a frame.
    testsupport::reportShareOfBudget (state, displayFrameSeconds, "share_of_16ms_frame");
}

/** Two full snapshots that differ in one parameter, so every push is a new step. */
std::array<ProductState::Snapshot, 2> twoDistinctSnapshots (NEVOLimiterAudioProcessor& processor)
{
    auto* input = processor.getMainParameters().getParameter ("input");
    input->setValueNotifyingHost (0.25f);
    auto first = processor.captureProductStateSnapshot ("first");
    input->setValueNotifyingHost (0.75f);
    auto second = processor.captureProductStateSnapshot ("second");
    return { first, second };
}
} // namespace

static void HistoryPushDistinctFullState (benchmark::State& state)
{
    auto processor = makeProcessor();
    const auto snapshots = twoDistinctSnapshots (*processor);
    ProductState::History history;

    size_t next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize (history.push (snapshots[next]));
        next ^= 1u;
    }

    reportShareOfFrame (state);
}
BENCHMARK (HistoryPushDistinctFullState)->Unit (benchmark::kMicrosecond);

static void HistoryPushEqualFullState (benchmark::State& state)
{
    auto processor = makeProcessor();
    const auto snapshots = twoDistinctSnapshots (*processor);
    ProductState::History history;
    history.reset (snapshots[0]);

    for (auto _ : state)
        benchmark::DoNotOptimize (history.push (snapshots[0])); // refused after the content comparison

    reportShareOfFrame (state);
}
BENCHMARK (HistoryPushEqualFullState)->Unit (benchmark::kMicrosecond);

static void GestureEndRecordsAHistoryStep (benchmark::State& state)
{
    auto processor = makeProcessor();
    auto* input = processor->getMainParameters().getParameter ("input");

    int step = 0;
    for (auto _ : state)
    {
        input->beginChangeGesture();
        input->setValueNotifyingHost ((step++ & 1) != 0 ? 0.25f : 0.75f);
        input->endChangeGesture();
        processor->handleUpdateNowIfNeeded(); // the update that records it
    }

    reportShareOfFrame (state);
}
BENCHMARK (GestureEndRecordsAHistoryStep)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    // The processor keeps small files under the user's data folder: keep them out of the real home.
    const testsupport::ScopedIsolatedHome home ("orvalent-bench-home");
    const juce::ScopedJuceInitialiser_GUI juce; // gesture ends are tracked on the message thread
    return testsupport::runBenchmarks (argc, argv);
}

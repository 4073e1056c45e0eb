// The editor shell: one top-level editor built and destroyed (with its main editor, layout and
// registrations), and one full repaint of the editor at its default 960 x 780 into a software image.
#include "BenchmarkReporting.h"
#include "platform/MessageLoop.h"
#include "IsolatedHome.h"
#include "PreparedProcessor.h"
#include "ui/editor/MasterEditor.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
void constructAndDestroy (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto processor = testsupport::makePreparedProcessor();
    for (auto _ : state)
    {
        auto editor = std::make_unique<MasterEditor> (*processor);
        benchmark::DoNotOptimize (editor.get());
        editor.reset();
    }
    // Posted calls of the destroyed editors (all no-ops now) are left to the loop.
    platform::runMessageLoopFor (50);
}

void fullRepaint (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto processor = testsupport::makePreparedProcessor();
    MasterEditor editor (*processor);
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
    state.SetLabel ((juce::String (editor.getWidth()) + " x " + juce::String (editor.getHeight())).toStdString());
    state.counters["pixels"] = (double) editor.getWidth() * editor.getHeight();
}
} // namespace

BENCHMARK (constructAndDestroy)->Unit (benchmark::kMicrosecond);
BENCHMARK (fullRepaint)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    const testsupport::ScopedIsolatedHome home ("orvalent-editor-bench");
    return testsupport::runBenchmarks (argc, argv);
}

// Cost of the graph layout engine on the message thread: a full solve of all eight graphs (both
// passes, both arrangements overflowing), one drop-target trial solve as a drag step makes it, and
// the lenient reader on megabytes of hostile text ("<" and quotes), which must stay linear.
#include "ui/graphs/GraphLayoutSolver.h"
#include "ui/graphs/GraphLayoutText.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
const juce::Rectangle<int> panel (8, 8, 1184, 764);

GraphLayout allEightGraphs()
{
    GraphLayout layout;
    for (int kind = 0; kind < 8; ++kind)
    {
        GraphLayout::GraphEntry entry;
        entry.kind = (GraphKind) kind;
        layout.graphs.push_back (entry);
    }
    return layout;
}

void solveAllEightGraphs (benchmark::State& state)
{
    const auto layout = allEightGraphs();
    for (auto _ : state)
    {
        auto solved = solveGraphLayout (layout, panel, { true, true });
        benchmark::DoNotOptimize (solved);
    }
}
BENCHMARK (solveAllEightGraphs)->Unit (benchmark::kMicrosecond);

void dropTargetTrialSolve (benchmark::State& state)
{
    auto layout = allEightGraphs();
    layout.removeGraph (GraphKind::loudness);
    const std::vector<GraphKind> columnOrder { GraphKind::vectorscope, GraphKind::polarSample, GraphKind::polarLevel };

    for (auto _ : state)
    {
        auto trial = layout;
        trial.moveGraph (GraphKind::waveform, GraphRegion::column, columnOrder, 1);
        auto solved = solveGraphLayoutForArrangement (trial, 1, panel, { false, true });
        benchmark::DoNotOptimize (solved);
    }
}
BENCHMARK (dropTargetTrialSolve)->Unit (benchmark::kMicrosecond);

/** Shape 0: "<" and quotes without any ">"; shape 1: a root, then endless tags whose quoted values
    hold "<" and quotes; shape 2: one root tag of quoted "<" and quotes that spans the whole text. */
std::string hostileText (size_t bytes, int shape)
{
    std::string text;
    text.reserve (bytes + 64);
    if (shape == 0)
    {
        while (text.size() < bytes)
            text += "<\"'<'\"";
    }
    else if (shape == 2)
    {
        text += "<GraphLayout";
        while (text.size() + 1 < bytes)
            text += " a=\"<'\" b='<\"'";
        text.resize (bytes - 1);
        text += ">";
    }
    else
    {
        text += "<GraphLayout mode=\"split\">";
        while (text.size() < bytes)
        {
            text += "<Graph kind=\"";
            for (int i = 0; i < 200; ++i)
                text += "<'\"";
            text += "\" weight='<\"' lockedPx=\"99999999999\">";
        }
    }
    text.resize (bytes);
    return text;
}

void parseHostileText (benchmark::State& state)
{
    const auto text = hostileText ((size_t) state.range (0) << 20, (int) state.range (1));
    for (auto _ : state)
    {
        GraphLayout layout;
        auto read = parseGraphLayoutXml (std::string_view (text), layout);
        benchmark::DoNotOptimize (read);
        benchmark::DoNotOptimize (layout);
    }
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) text.size());
}
BENCHMARK (parseHostileText)->ArgsProduct ({ { 1, 2 }, { 0, 1, 2 } })->Unit (benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();

// One meter frame each, against a budget of 0.5 ms: a paint of the meter row (766 x 80), of the column container
// (315 x 295) and of the loudness panel (564 x 300), each at 1x and 2x display scale, with values that move every
// frame, and a meter update that drains 3072 waiting ring entries (16 ms at 192 kHz). Heap allocations per paint or
// update are reported beside them.
#include "AllocationCounter.h"
#include "core/AnalysisTaps.h"
#include "BenchmarkReporting.h"
#include "PreparedProcessor.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/views/LoudnessMeterContainer.h"
#include "ui/views/MeterRowWithSliders.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace
{
template <typename Frame>
void timeFrames (benchmark::State& state, Frame&& frame)
{
    frame (0); // first frame: caches and fonts are built here
    long long allocations = 0;
    int n = 1;
    for (auto _ : state)
    {
        const testsupport::ScopedAllocationCounter counter;
        frame (n++);
        allocations += counter.getCount();
    }
    if (testsupport::ScopedAllocationCounter::isAvailable())
        state.counters["allocs_per_frame"] = (double) allocations / (double) state.iterations();
}

/** A level that sweeps between -40 and 0 dB. */
float moving (int frame, int offset) { return -20.0f + 20.0f * std::sin ((float) (frame + offset) * 0.1f); }

template <typename Container>
void paintContainer (benchmark::State& state, int width, int height)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const ScopedInterfaceFonts fonts;
    auto processor = testsupport::makeProcessor();
    juce::Component parent;
    Container container ({}, *processor, processor->getMainParameters(), nullptr, Container::Source::main);
    parent.setSize (width, height);
    parent.addAndMakeVisible (container);
    container.setSize (width, height);
    const auto scale = (int) state.range (0);
    juce::Image image (juce::Image::ARGB, width * scale, height * scale, true);

    timeFrames (state,
                [&] (int frame)
                {
                    for (size_t i = 0; i < 12; ++i)
                        container.meterValues[i] = moving (frame, (int) i);
                    for (size_t i = 12; i < 18; ++i)
                        container.meterValues[i] = 3.0f + 3.0f * std::sin ((float) frame * 0.05f);
                    juce::Graphics g (image);
                    g.addTransform (juce::AffineTransform::scale ((float) scale));
                    container.paintEntireComponent (g, true);
                });
    testsupport::reportShareOfBudget (state, 0.0005, "share_of_budget");
    parent.removeAllChildren();
}

void meterRow (benchmark::State& state) { paintContainer<MeterRowWithSliders> (state, 766, 80); }
void columnContainer (benchmark::State& state) { paintContainer<MeterContainerWithSliders> (state, 315, 295); }

void loudnessPanel (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const ScopedInterfaceFonts fonts;
    auto processor = testsupport::makeProcessor();
    processor->getMainParameters().getParameter ("loudnessMeterEnabled")->setValueNotifyingHost (1.0f);
    juce::Component parent;
    LoudnessMeterContainer panel ("Loudness", *processor, processor->getMainParameters(), nullptr,
                                  LoudnessMeterContainer::Source::auxiliary, false);
    parent.setSize (564, 300);
    parent.addAndMakeVisible (panel);
    panel.setSize (564, 300);
    const auto scale = (int) state.range (0);
    juce::Image image (juce::Image::ARGB, 564 * scale, 300 * scale, true);

    timeFrames (state,
                [&] (int frame)
                {
                    LoudnessMeterReadings::Values values {};
                    for (size_t i = 0; i < values.size(); ++i)
                        values[i] = moving (frame, (int) i);
                    processor->getAnalysisTaps().getLoudnessReadings().store (values);
                    panel.timerCallback();
                    juce::Graphics g (image);
                    g.addTransform (juce::AffineTransform::scale ((float) scale));
                    panel.paintEntireComponent (g, true);
                });
    testsupport::reportShareOfBudget (state, 0.0005, "share_of_budget");
    parent.removeAllChildren();
}

void ringUpdate (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto processor = testsupport::makeProcessor();
    MeterContainerWithSliders container ({}, *processor, processor->getMainParameters(), nullptr,
                                         MeterContainerWithSliders::Source::main);
    long long allocations = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < 3072; ++i)
        {
            MeteringFrame frame;
            frame.inputLeft = frame.inputRight = 0.25f * std::sin ((float) i * 0.01f);
            frame.outputLeft = frame.outputRight = 0.5f * frame.inputLeft;
            processor->getAnalysisTaps().getMeteringRing().push (frame);
        }
        state.ResumeTiming();
        const testsupport::ScopedAllocationCounter counter;
        container.updateMeterValues();
        container.updateMeterValues();
        container.updateMeterValues();
        allocations += counter.getCount();
    }
    if (testsupport::ScopedAllocationCounter::isAvailable())
        state.counters["allocs_per_frame"] = (double) allocations / (double) state.iterations();
}
} // namespace

BENCHMARK (meterRow)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (columnContainer)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (loudnessPanel)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (ringUpdate)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();

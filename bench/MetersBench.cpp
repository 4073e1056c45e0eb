// One meter frame each, against a budget of 0.5 ms: a paint of the meter row (766 x 80), of the column container
// (315 x 295) and of the loudness panel (564 x 300), each at 1x and 2x display scale, with values that move every
// frame, and a meter update that drains 3072 waiting ring entries (16 ms at 192 kHz). Heap allocations per paint or
// update are reported beside them. meterEnds: a column meter (101 x 270) painted, as on screen, only where its last
// step changed it, each frame a step of a tone's moving level. loudnessTick: the loudness panel on screen, a 16 ms
// tick each frame painted, as the window paints it, only through what that tick asked to repaint (its tiles'
// numbers change every 100 ms); it needs a display (run under xvfb-run). loudnessOverCard: the loudness panel in a
// graphs page card that keeps an opaque image under its views, the whole card painted each frame, with the panel
// bound to the card's image (bound:1, as the page binds it over a still background) or not (bound:0).
#include "../tests/ui/DesktopTestSupport.h"
#include "../tests/ui/views/ImageCard.h"
#include "AllocationCounter.h"
#include "core/AnalysisTaps.h"
#include "BenchmarkReporting.h"
#include "PreparedProcessor.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/views/LoudnessMeterContainer.h"
#include "ui/views/CompositeMeter.h"
#include "ui/views/MeterRowWithSliders.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace
{
/** One timed frame, kept out of line so that an instruction count can be limited to it
    (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*timedFrame*'). */
template <typename Frame>
[[gnu::noinline]] void timedFrame (Frame& frame, int n)
{
    frame (n);
}

template <typename Frame>
void timeFrames (benchmark::State& state, Frame&& frame)
{
    frame (0); // first frame: caches and fonts are built here
    long long allocations = 0;
    int n = 1;
    for (auto _ : state)
    {
        const testsupport::ScopedAllocationCounter counter;
        timedFrame (frame, n++);
        allocations += counter.getCount();
    }
    if (testsupport::ScopedAllocationCounter::isAvailable())
        state.counters["allocs_per_frame"] = (double) allocations / (double) state.iterations();
}

/** A level that sweeps between -40 and 0 dB. */
float moving (int frame, int offset) { return -20.0f + 20.0f * std::sin ((float) (frame + offset) * 0.1f); }

/** Loudness readings that move with the frame, as the processor's taps would store them. */
template <typename Processor>
void storeMovingReadings (Processor& processor, int frame)
{
    LoudnessMeterReadings::Values values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = moving (frame, (int) i);
    processor.getAnalysisTaps().getLoudnessReadings().store (values);
}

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

/** Each frame: readings that move, a tick of the panel, then `whole` (the panel or what holds it) painted whole at
    the scale, as its window paints it; against the meters' budget. The tiles' 100 ms throttle reads a clock that
    stays put, as frames a fraction of a millisecond apart find it (loudnessTick measures their numbers changing). */
template <typename Processor>
void timeLoudnessFrames (benchmark::State& state, Processor& processor, LoudnessMeterContainer& panel,
                         juce::Component& whole, int scale)
{
    for (auto* tiles : { panel.inputTiles.get(), panel.outputTiles.get(), panel.deltaTiles.get() })
        tiles->clock = [] { return (juce::uint32) 1000; };
    juce::Image image (juce::Image::ARGB, whole.getWidth() * scale, whole.getHeight() * scale, true);
    timeFrames (state,
                [&] (int frame)
                {
                    storeMovingReadings (processor, frame);
                    panel.timerCallback();
                    juce::Graphics g (image);
                    g.addTransform (juce::AffineTransform::scale ((float) scale));
                    whole.paintEntireComponent (g, true);
                });
    testsupport::reportShareOfBudget (state, 0.0005, "share_of_budget");
}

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
    timeLoudnessFrames (state, *processor, panel, panel, (int) state.range (0));
    parent.removeAllChildren();
}

void loudnessOverCard (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const ScopedInterfaceFonts fonts;
    auto processor = testsupport::makeProcessor();
    processor->getMainParameters().getParameter ("loudnessMeterEnabled")->setValueNotifyingHost (1.0f);
    const auto scale = (int) state.range (0);
    ImageCard card (576, 340, scale);
    LoudnessMeterContainer panel ("Loudness", *processor, processor->getMainParameters(), nullptr,
                                  LoudnessMeterContainer::Source::auxiliary, false);
    card.addAndMakeVisible (panel);
    panel.setBounds (6, 34, 564, 300);
    if (state.range (1) != 0)
        panel.setViewBackdrop (&card);
    timeLoudnessFrames (state, *processor, panel, card, scale);
    panel.setViewBackdrop (nullptr);
    card.removeAllChildren();
}

/** The areas a component's children ask to repaint, in its space, as its window would collect them. */
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        all = true;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area);
        return true;
    }
    void releaseResources() override {}

    juce::RectangleList<int> areas;
    bool all = false;
};

void loudnessTick (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const ScopedInterfaceFonts fonts;
    if (! uitest::prepareDesktopForWindows())
    {
        state.SkipWithError ("needs a display (xvfb-run)");
        return;
    }
    auto processor = testsupport::makeProcessor();
    processor->getMainParameters().getParameter ("loudnessMeterEnabled")->setValueNotifyingHost (1.0f);
    juce::Component window;
    auto* recorder = new RepaintRecorder();
    window.setCachedComponentImage (recorder);
    LoudnessMeterContainer panel ("Loudness", *processor, processor->getMainParameters(), nullptr,
                                  LoudnessMeterContainer::Source::auxiliary, false);
    window.setBounds (0, 0, 564, 300);
    window.addAndMakeVisible (panel);
    panel.setBounds (0, 0, 564, 300);
    window.addToDesktop (0);
    window.setVisible (true);
    panel.stopTimer(); // ticks only here
    juce::uint32 now = 1000;
    for (auto* tiles : { panel.inputTiles.get(), panel.outputTiles.get(), panel.deltaTiles.get() })
        tiles->clock = [&now] { return now; };
    const auto scale = (int) state.range (0);
    juce::Image image (juce::Image::ARGB, 564 * scale, 300 * scale, true);
    juce::RectangleList<int> clip (panel.getLocalBounds());
    long long pixels = 0;

    timeFrames (state,
                [&] (int frame)
                {
                    storeMovingReadings (*processor, frame);
                    now += 16;
                    recorder->areas.clear();
                    recorder->all = false;
                    panel.timerCallback();
                    if (frame > 0)
                        clip = recorder->all ? juce::RectangleList<int> (panel.getLocalBounds()) : recorder->areas;
                    clip.clipTo (panel.getLocalBounds());
                    for (const auto& r : clip)
                        pixels += (long long) r.getWidth() * r.getHeight();
                    juce::Graphics g (image);
                    g.addTransform (juce::AffineTransform::scale ((float) scale));
                    if (! g.reduceClipRegion (clip))
                        return;
                    panel.paintEntireComponent (g, true);
                });
    testsupport::reportShareOfBudget (state, 0.0005, "share_of_budget");
    state.counters["repainted_points_per_frame"] = (double) pixels / (double) (state.iterations() + 1);
    window.removeFromDesktop();
    window.removeAllChildren();
}

void meterEnds (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const ScopedInterfaceFonts fonts;
    float left = -20.0f, right = -23.0f;
    Gui::CompositeMeter meter ({ [&] { return left; }, [&] { return left; }, [&] { return left; } },
                               { [&] { return right; }, [&] { return right; }, [&] { return right; } }, true, false,
                               false, -100.0f, 6.0f, false);
    meter.setSize (101, 270);
    meter.barArea = { juce::Rectangle<int> (0, 0, 48, 240), juce::Rectangle<int> (53, 0, 48, 240) };
    meter.readoutArea = { juce::Rectangle<int> (0, 240, 48, 25), juce::Rectangle<int> (53, 240, 48, 25) };
    const auto scale = (int) state.range (0);
    juce::Image image (juce::Image::ARGB, 101 * scale, 270 * scale, true);
    juce::RectangleList<int> clip (meter.getLocalBounds());

    timeFrames (state,
                [&] (int frame)
                {
                    left = -12.0f + 0.8f * std::sin ((float) frame * 0.7f);
                    right = left - 3.0f;
                    juce::Graphics g (image);
                    g.addTransform (juce::AffineTransform::scale ((float) scale));
                    g.reduceClipRegion (clip);
                    g.fillAll (juce::Colour (0xff202428));
                    meter.paint (g);
                    clip.clear();
                    for (const auto& area : meter.getChangedAreas().getRepainted())
                        clip.add (area);
                    if (clip.isEmpty())
                        clip.add (meter.getLocalBounds());
                });
    testsupport::reportShareOfBudget (state, 0.0005, "share_of_budget");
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
BENCHMARK (loudnessTick)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (loudnessOverCard)
    ->ArgNames ({ "scale", "bound" })
    ->ArgsProduct ({ { 1, 2 }, { 0, 1 } })
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (meterEnds)->ArgName ("scale")->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (ringUpdate)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();

// Cost of the procedural background styles (indices 0-21) at 960x780 and 1920x1080: the full render at
// an animation tick (also at display scale 2, into an image twice the size through a 2x transform, where
// the budget of 10 ms per frame holds too), a repaint between ticks (the cached frame) onto a translucent (ARGB) and an
// opaque (RGB) window image, the soft layer brought to device pixels by the upscale kernel and by the framework's
// transform, and the Labs spectrum tick (ring drain and transform, with its allocations). Each run reports the median
// and the 99th percentile of one call in ms.
#include "AllocationCounter.h"
#include "BenchmarkReporting.h"

#include "dsp/AnalysisRings.h"
#include "ui/backgrounds/BackgroundClock.h"
#include "ui/backgrounds/BackgroundStyleBase.h"
#include "ui/backgrounds/LabsBackgrounds.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/pixels/Upscale.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{
std::atomic<juce::uint32> fakeNow { 0 };

const char* const styleNames[] = { "Orbs",       "Diamonds",    "Scanlines",   "Starburst", "Aurora",   "Matrix",
                                   "Rings",      "Hexagons",    "Stripes",     "Bokeh",     "Grain",    "Orbs B",
                                   "Diamonds B", "Scanlines B", "Starburst B", "Aurora B",  "Matrix B", "Rings B",
                                   "Hexagons B", "Stripes B",   "Bokeh B",     "Grain B" };

/** Times each call of body and reports median_ms and p99_ms. */
template <typename Body>
void runTimed (benchmark::State& state, Body&& body)
{
    std::vector<double> ms;
    ms.reserve (4096);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        body();
        ms.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }

    std::sort (ms.begin(), ms.end());
    if (! ms.empty())
    {
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p99_ms"] = ms[std::min (ms.size() - 1, (size_t) std::ceil ((double) ms.size() * 0.99) - 1)];
    }
}

/** Pushes 512 pairs of a 1 kHz tone plus a little noise into the ring. */
void feed (StereoSampleRing& ring, juce::Random& random, int& position)
{
    for (int n = 0; n < 512; ++n, ++position)
    {
        const float s = 0.5f * std::sin (0.142476f * (float) position) + 0.05f * (random.nextFloat() - 0.5f);
        ring.push ({ s, s });
    }
}

struct Fixture
{
    Fixture (int index, int width, int height, juce::Image::PixelFormat destination = juce::Image::ARGB,
             float scale = 1.0f)
        : image (destination, juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale), true,
                 juce::SoftwareImageType()),
          displayScale (scale)
    {
        Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
        BackgroundClock::setCounter ([] { return fakeNow.load(); });
        style = createBackgroundStyle (index, false);
        style->setSize (width, height);
        if (auto* labsGrain = dynamic_cast<NoiseGrainBackgroundLabs*> (style.get()))
            labsGrain->sampleRing = &ring;
        timer = dynamic_cast<platform::MessageTimer*> (style.get());
    }

    ~Fixture() { BackgroundClock::setCounter (nullptr); }

    void tick()
    {
        fakeNow = fakeNow.load() + 100;
        feed (ring, random, position);
        timer->timerCallback();
    }

    void paint()
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (displayScale));
        style->paint (g);
    }

    StereoSampleRing ring { 5 };
    juce::Random random { 3 };
    int position = 0;
    juce::Image image;
    float displayScale = 1.0f;
    std::unique_ptr<juce::Component> style;
    platform::MessageTimer* timer = nullptr;
};

constexpr double frameBudgetSeconds = 0.010;

void runFullRender (benchmark::State& state, float displayScale)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    Fixture fixture ((int) state.range (0), (int) state.range (1), (int) state.range (2), juce::Image::ARGB,
                     displayScale);
    for (int k = 0; k < 20; ++k) // warm up: spectrum present, caches sized
    {
        fixture.tick();
        fixture.paint();
    }

    runTimed (state,
              [&]
              {
                  fixture.tick();
                  fixture.paint();
              });
    testsupport::reportShareOfBudget (state, frameBudgetSeconds, "share_of_budget");
    state.SetLabel (styleNames[state.range (0)]);
}

void fullRenderAtTick (benchmark::State& state) { runFullRender (state, 1.0f); }

/** The same at display scale 2. */
void fullRenderAtTickScale2 (benchmark::State& state) { runFullRender (state, 2.0f); }

void repaintBetweenTicks (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    Fixture fixture ((int) state.range (0), (int) state.range (1), (int) state.range (2));
    fixture.tick();
    fixture.paint();

    runTimed (state, [&] { fixture.paint(); });
    state.SetLabel (styleNames[state.range (0)]);
}

/** The same onto an opaque window's RGB backing image, where an opaque cached frame is copied row by row. */
void repaintBetweenTicksOntoOpaqueWindow (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    Fixture fixture ((int) state.range (0), (int) state.range (1), (int) state.range (2), juce::Image::RGB);
    fixture.tick();
    fixture.paint();

    runTimed (state, [&] { fixture.paint(); });
    state.SetLabel (styleNames[state.range (0)]);
}

void labsSpectrumTick (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    StereoSampleRing ring { 5 };
    juce::Random random (5);
    int position = 0;
    NoiseGrainBackgroundLabs style (false);
    style.sampleRing = &ring;
    for (int k = 0; k < 4; ++k)
    {
        feed (ring, random, position);
        style.timerCallback();
    }

    long long allocations = 0;
    std::vector<double> ms;
    for (auto _ : state)
    {
        state.PauseTiming();
        feed (ring, random, position);
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        {
            const testsupport::ScopedAllocationCounter counter;
            style.analyseAudio(); // the tick's work: drain 512 pairs, a transform every second tick
            style.computeBandLevels (64);
            allocations += counter.getCount();
        }
        ms.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }

    std::sort (ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min (ms.size() - 1, (size_t) std::ceil ((double) ms.size() * 0.99) - 1)];
    state.counters["allocations"] = (double) allocations;
    state.counters["counting"] = testsupport::ScopedAllocationCounter::isAvailable() ? 1.0 : 0.0;
}

/** The background cache's soft layer brought to device pixels at 960 x 780, both ways in one run: way 0 the
    kernel (pixels::upscale), way 1 the framework's bilinear image transform into the same image. At a display scale
    of 1 the layer is drawn at half size and scaled by 2, at 2 at the same half size and scaled by 4; opaque layers
    are RGB, translucent ones ARGB. */
void softLayerUpscale (benchmark::State& state)
{
    const auto way = (int) state.range (0), displayScale = (int) state.range (1);
    const auto opaque = state.range (2) != 0;
    const auto factor = displayScale >= 2 ? 4 : 2;
    const auto format = opaque ? juce::Image::RGB : juce::Image::ARGB;
    juce::Image soft (format, 480, 390, true, juce::SoftwareImageType());
    {
        juce::Graphics g (soft);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff301050), 0.0f, 0.0f,
                                                 juce::Colour (opaque ? 0xff9040c0 : 0x609040c0), 480.0f, 390.0f,
                                                 true));
        g.fillAll();
    }
    juce::Image device (format, 480 * factor, 390 * factor, true, juce::SoftwareImageType());
    runTimed (state,
              [&]
              {
                  if (way == 0)
                      pixels::upscale (soft, device, factor);
                  else
                  {
                      juce::Graphics g (device);
                      g.drawImageTransformed (soft, juce::AffineTransform::scale ((float) factor));
                  }
                  benchmark::DoNotOptimize (device.getPixelAt (7, 7));
              });
    state.SetLabel ((juce::String (way == 0 ? "kernel" : "framework transform") + ", " + juce::String (displayScale) +
                     "x, " + (opaque ? "opaque" : "translucent"))
                        .toStdString());
}

void sizes (benchmark::internal::Benchmark* benchmark)
{
    for (const auto& [width, height] : { std::pair { 960, 780 }, std::pair { 1920, 1080 } })
        for (int index = 0; index <= 21; ++index)
            benchmark->Args ({ index, width, height });
}

void smallSize (benchmark::internal::Benchmark* benchmark)
{
    for (int index = 0; index <= 21; ++index)
        benchmark->Args ({ index, 960, 780 });
}
} // namespace

BENCHMARK (fullRenderAtTick)->Apply (sizes)->Unit (benchmark::kMillisecond)->Iterations (100);
BENCHMARK (fullRenderAtTickScale2)->Apply (smallSize)->Unit (benchmark::kMillisecond)->Iterations (100);
BENCHMARK (repaintBetweenTicks)->Apply (sizes)->Unit (benchmark::kMillisecond)->Iterations (200);
BENCHMARK (repaintBetweenTicksOntoOpaqueWindow)->Apply (sizes)->Unit (benchmark::kMillisecond)->Iterations (200);
BENCHMARK (softLayerUpscale)
    ->ArgsProduct ({ { 0, 1 }, { 1, 2 }, { 1, 0 } })
    ->Unit (benchmark::kMillisecond)
    ->Iterations (100);
BENCHMARK (labsSpectrumTick)->Unit (benchmark::kMicrosecond)->Iterations (2000);

BENCHMARK_MAIN();

// The analysis windows on a real desktop (needs an X display; under Xvfb here): one 33 ms tick of each
// window with a timer with 6336 pairs waiting (33 ms at 192 kHz), against its budget (2 ms for the stereo
// views, 4 ms for the spectrogram), and opening plus first paint of each window (budget 50 ms, 100 ms cold),
// beside the cost of the host's background snapshot that the hosted windows' opening includes. The picture
// background keeps its prepared pictures for the rest of the program, so only the cold runs pay for making
// them: there each opening follows the making of its processor at once, and the window's background decodes
// the pictures as it is made.
#include "../tests/ui/DesktopTestSupport.h"
#include "core/AnalysisTaps.h"
#include "BenchmarkReporting.h"
#include "IsolatedHome.h"
#include "PreparedProcessor.h"
#include "ui/backgrounds/BackgroundStyleBase.h"
#include "ui/backgrounds/CrossfeedImageBackground.h"
#include "ui/backgrounds/DynamicBackgroundContainer.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/graphs/AnalysisWindows.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace
{
constexpr double tickRate = 192000.0;
constexpr int pairsPerTick = 6336;

constexpr int defaultBackgroundStyle = 22; // the crossfeed picture

const char* const kindNames[] = { "vectorscope", "polar_sample", "polar_level", "spectrum",
                                  "spectrogram", "waveform",     "metering",    "loudness" };

/** The ring a window drains; null for the windows whose views read the processor themselves. */
StereoSampleRing* ringOf (NEVOLimiterAudioProcessor& processor, AnalysisWindowKind kind)
{
    switch (kind)
    {
        case AnalysisWindowKind::vectorscope: return &processor.getAnalysisTaps().getVectorscopeRing();
        case AnalysisWindowKind::polarSample: return &processor.getAnalysisTaps().getPolarSampleRing();
        case AnalysisWindowKind::polarLevel: return &processor.getAnalysisTaps().getPolarLevelRing();
        case AnalysisWindowKind::fft:
        case AnalysisWindowKind::spectrogram: return &processor.getAnalysisTaps().getSpectrumRing();
        case AnalysisWindowKind::waveform:
        case AnalysisWindowKind::metering:
        case AnalysisWindowKind::loudness: break;
    }
    return nullptr;
}

void pushTone (StereoSampleRing& ring, int count, int start)
{
    for (int i = 0; i < count; ++i)
    {
        const auto phase = juce::MathConstants<double>::twoPi * 1000.0 * (start + i) / tickRate;
        ring.push ({ 0.5f * (float) std::sin (phase), 0.4f * (float) std::cos (phase) });
    }
}

/** The run's window kind (first argument) as its label; false, with the run skipped, without a display. */
bool prepareRun (benchmark::State& state, AnalysisWindowKind& kind)
{
    kind = (AnalysisWindowKind) state.range (0);
    state.SetLabel (kindNames[(int) kind]);
    if (uitest::prepareDesktopForWindows())
        return true;
    state.SkipWithError ("needs an X display");
    return false;
}

void windowTick (benchmark::State& state)
{
    AnalysisWindowKind kind;
    if (! prepareRun (state, kind))
        return;
    const auto budgetMs = (double) state.range (1);

    const juce::ScopedJuceInitialiser_GUI juce;
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    auto processor = testsupport::makePreparedProcessor (tickRate, 512);
    auto* window = dynamic_cast<NEVOWindowing::NEVOMeterWindow*> (processor->getAnalysisWindows().open (kind));
    auto* ring = ringOf (*processor, kind);
    dynamic_cast<platform::MessageTimer*> (window)->stopTimer(); // ticks only here

    int start = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        if (ring != nullptr)
            pushTone (*ring, pairsPerTick, start);
        start += pairsPerTick;
        state.ResumeTiming();

        window->updateFromProcessor();
    }
    testsupport::reportShareOfBudget (state, budgetMs * 1.0e-3, "share_of_budget");
    processor.reset();
}

void openAndFirstPaint (benchmark::State& state)
{
    AnalysisWindowKind kind;
    if (! prepareRun (state, kind))
        return;

    const juce::ScopedJuceInitialiser_GUI juce;
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    auto processor = testsupport::makePreparedProcessor (48000.0, 512);

    // Second argument: 1 with the editor's background open beside the window, 0 without; 2 without, with
    // the kept pictures dropped and a new processor made before each opening (the first opening in a
    // process, right after its processor is made).
    std::unique_ptr<juce::Component> editorsBackground;
    if (state.range (1) == 1)
        editorsBackground = createBackgroundStyle (defaultBackgroundStyle, true);
    const bool cold = state.range (1) == 2;

    for (auto _ : state)
    {
        if (cold)
        {
            // A new processor right after the drop, and the window opens at once: the opening prepares the
            // pictures.
            state.PauseTiming();
            processor.reset();
            CrossfeedImageBackground::releaseKeptPictures();
            juce::ImageCache::releaseUnusedImages();
            processor = testsupport::makePreparedProcessor (48000.0, 512);
            state.ResumeTiming();
        }

        auto* window = processor->getAnalysisWindows().open (kind);
        auto image = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize (image);

        state.PauseTiming();
        processor->getAnalysisWindows().close (kind);
        state.ResumeTiming();
    }
    testsupport::reportShareOfBudget (state, cold ? 0.100 : 0.050, "share_of_budget");
    processor.reset();
}

/** What the hosted windows' opening spends most on: the host's background snapshot of its style at the
    window's size (taken on every resize while paused by its owner). */
void hostBackgroundSnapshot (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto processor = testsupport::makePreparedProcessor (48000.0, 512);
    for (auto _ : state)
    {
        DynamicBackgroundContainer background (processor->getMainParameters(), true);
        background.setSize (800, 600);
        benchmark::DoNotOptimize (background.getSnapshot());
    }
    testsupport::reportShareOfBudget (state, 0.050, "share_of_window_budget");
}

void timerWindows (benchmark::internal::Benchmark* b)
{
    b->Args ({ (int) AnalysisWindowKind::vectorscope, 2 });
    b->Args ({ (int) AnalysisWindowKind::polarSample, 2 });
    b->Args ({ (int) AnalysisWindowKind::polarLevel, 2 });
    b->Args ({ (int) AnalysisWindowKind::spectrogram, 4 });
    b->Args ({ (int) AnalysisWindowKind::fft, 4 });
    b->Args ({ (int) AnalysisWindowKind::waveform, 2 });
}

void allWindows (benchmark::internal::Benchmark* b)
{
    for (int withEditor = 0; withEditor < 3; ++withEditor)
        for (int kind = 0; kind < numAnalysisWindowKinds; ++kind)
            b->Args ({ kind, withEditor });
}
} // namespace

BENCHMARK (windowTick)->Apply (timerWindows)->Unit (benchmark::kMicrosecond);
BENCHMARK (hostBackgroundSnapshot)->Unit (benchmark::kMillisecond)->Iterations (10);
BENCHMARK (openAndFirstPaint)->Apply (allWindows)->Unit (benchmark::kMillisecond)->Iterations (10)->UseRealTime();

int main (int argc, char** argv)
{
    const testsupport::ScopedIsolatedHome home ("orvalent-windows-bench");
    return testsupport::runBenchmarks (argc, argv);
}

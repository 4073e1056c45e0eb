// Cost of one step of a colour-picker drag, which changes the seeds on every mouse move:
// ThemeManager::setSeeds (palette, the full theme-colour table with its light pass where it
// applies, and the change message) and buildPalette alone, in microseconds per call.
#include "ui/foundation/ThemeManager.h"
#include "ui/foundation/ThemePersistence.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
/** Two seed sets a drag step apart on the primary accent, so every call is a change. */
std::array<ThemeSeeds, 2> dragSteps (int builtInTheme)
{
    auto first = Theme::getBuiltInThemeSeeds (builtInTheme);
    auto second = first;
    second.accentPrimary = first.accentPrimary.withRotatedHue (0.01f);
    return { first, second };
}

void setSeedsWithTableRewrite (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto& manager = Theme::ThemeManager::getInstance();
    const auto steps = dragSteps ((int) state.range (0));
    size_t step = 0;

    for (auto _ : state)
    {
        manager.setSeeds (steps[step]);
        step ^= 1;
    }
    state.SetLabel (state.range (0) == 9 ? "light theme (dark and light passes)" : "dark theme");
}

void buildPaletteAlone (benchmark::State& state)
{
    const auto steps = dragSteps ((int) state.range (0));
    size_t step = 0;

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (Theme::buildPalette (steps[step]));
        step ^= 1;
    }
}
} // namespace

BENCHMARK (setSeedsWithTableRewrite)->Arg (1)->Arg (9)->Unit (benchmark::kMicrosecond);
BENCHMARK (buildPaletteAlone)->Arg (1)->Arg (6)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();

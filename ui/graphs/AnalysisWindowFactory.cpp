/*
 * Turns an analysis window kind into its concrete window class and returns it as a plain
 * component, so the caller needs to know only the kind. The hooks arrive by value and are moved
 * into the one window that gets built.
 */
#include "ui/graphs/AnalysisWindowFactory.h"

#include "core/NEVOLimiterAudioProcessor.h"
#include "ui/graphs/AnalysisWindows.h"

namespace
{
/** Builds the window with its own constructor arguments, installs the processor's callbacks and puts the
    finished window on the desktop. */
template <typename Window, typename... Args>
std::unique_ptr<juce::Component> makeWindow (AnalysisWindowHooks& hooks, Args&... args)
{
    auto window = std::make_unique<Window> (args...);
    // The callbacks are set only after construction, so hiding or showing during the constructor
    // reports nothing, and before the desktop step, so later changes do.
    window->onVisibilityChanged = std::move (hooks.onVisibilityChanged);
    window->onCloseRequested = std::move (hooks.onCloseRequested);
    window->addToDesktopWhenBuilt();
    return window;
}
} // namespace

std::unique_ptr<juce::Component> createGraphAnalysisWindow (AnalysisWindowKind kind,
                                                            NEVOLimiterAudioProcessor& processor,
                                                            juce::AudioProcessorValueTreeState& state,
                                                            AnalysisWindowHooks hooks)
{
    using namespace NEVOWindowing;

    switch (kind)
    {
        case AnalysisWindowKind::vectorscope: return makeWindow<VectorscopeWindow> (hooks, processor);
        case AnalysisWindowKind::polarSample: return makeWindow<PolarSampleWindow> (hooks, processor);
        case AnalysisWindowKind::polarLevel: return makeWindow<PolarLevelWindow> (hooks, processor);
        case AnalysisWindowKind::fft: return makeWindow<FFTWindow> (hooks, processor);
        case AnalysisWindowKind::spectrogram: return makeWindow<SpectrogramWindow> (hooks, processor);
        case AnalysisWindowKind::waveform: return makeWindow<WaveformWindow> (hooks, processor);
        // The argument order follows each constructor: state first here, processor first for the
        // loudness window.
        case AnalysisWindowKind::metering: return makeWindow<MeteringWindow> (hooks, state, processor);
        case AnalysisWindowKind::loudness: return makeWindow<LoudnessMeterWindow> (hooks, processor, state);
    }
    // Reached only by a value that matches none of the cases, such as a cast integer.
    return nullptr;
}

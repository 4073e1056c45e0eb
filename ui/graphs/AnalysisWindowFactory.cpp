#include "core/AnalysisWindowFactory.h"

#include "ui/graphs/AnalysisWindows.h"

namespace
{
std::unique_ptr<NEVOWindowing::AnalysisWindow>
makeWindow (AnalysisWindowKind kind, NEVOLimiterAudioProcessor& processor, juce::AudioProcessorValueTreeState& state)
{
    using namespace NEVOWindowing;

    switch (kind)
    {
        case AnalysisWindowKind::vectorscope: return std::make_unique<VectorscopeWindow> (processor, state);
        case AnalysisWindowKind::polarSample: return std::make_unique<PolarSampleWindow> (processor, state);
        case AnalysisWindowKind::polarLevel: return std::make_unique<PolarLevelWindow> (processor, state);
        case AnalysisWindowKind::fft: return std::make_unique<FFTWindow> (processor, state);
        case AnalysisWindowKind::spectrogram: return std::make_unique<SpectrogramWindow> (processor, state);
        case AnalysisWindowKind::waveform: return std::make_unique<WaveformWindow> (processor, state);
        case AnalysisWindowKind::metering: return std::make_unique<MeteringWindow> (state, processor);
        case AnalysisWindowKind::loudness: return std::make_unique<LoudnessMeterWindow> (processor, state);
    }
    return nullptr;
}
} // namespace

std::unique_ptr<juce::Component> createAnalysisWindow (AnalysisWindowKind kind, NEVOLimiterAudioProcessor& processor,
                                                       juce::AudioProcessorValueTreeState& state,
                                                       AnalysisWindowHooks hooks)
{
    auto window = makeWindow (kind, processor, state);
    if (window != nullptr)
    {
        window->onVisibilityChanged = std::move (hooks.onVisibilityChanged);
        window->onCloseRequested = std::move (hooks.onCloseRequested);
    }
    return window;
}

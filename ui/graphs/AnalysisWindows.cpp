#include "ui/graphs/AnalysisWindows.h"

namespace NEVOWindowing
{
namespace
{
const juce::Colour windowBackground (0xff060010);
}

AnalysisWindow::AnalysisWindow (const juce::String& title, AnalysisWindowKind windowKind, int width, int height)
    : juce::DocumentWindow (title, windowBackground, juce::DocumentWindow::allButtons), kind (windowKind)
{
    setResizable (true, false);
    centreWithSize (width, height);
}

void AnalysisWindow::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();

    // Last action: the callback may delete this window.
    if (! isVisible())
        if (auto callback = onVisibilityChanged)
            callback (getAnalysisWindowButtonParameterId (kind), false);
}

void AnalysisWindow::closeButtonPressed()
{
    juce::MessageManager::callAsync (
        [window = juce::Component::SafePointer<AnalysisWindow> (this)]
        {
            if (window == nullptr)
                return;

            // A copy, because the callback deletes the window that holds it.
            if (auto callback = window->onCloseRequested)
                callback();
        });
}

VectorscopeWindow::VectorscopeWindow (NEVOLimiterAudioProcessor&, juce::AudioProcessorValueTreeState&)
    : AnalysisWindow ("Vectorscope", AnalysisWindowKind::vectorscope, 800, 600)
{
}

PolarSampleWindow::PolarSampleWindow (NEVOLimiterAudioProcessor&, juce::AudioProcessorValueTreeState&)
    : AnalysisWindow ("Polar Sample", AnalysisWindowKind::polarSample, 532, 400)
{
}

PolarLevelWindow::PolarLevelWindow (NEVOLimiterAudioProcessor&, juce::AudioProcessorValueTreeState&)
    : AnalysisWindow ("Polar Level", AnalysisWindowKind::polarLevel, 532, 400)
{
}

FFTWindow::FFTWindow (NEVOLimiterAudioProcessor&, juce::AudioProcessorValueTreeState&)
    : AnalysisWindow ("FFTWindow", AnalysisWindowKind::fft, 390, 280)
{
}

SpectrogramWindow::SpectrogramWindow (NEVOLimiterAudioProcessor&, juce::AudioProcessorValueTreeState&)
    : AnalysisWindow ("Spectrogram", AnalysisWindowKind::spectrogram, 800, 500)
{
}

WaveformWindow::WaveformWindow (NEVOLimiterAudioProcessor&, juce::AudioProcessorValueTreeState&)
    : AnalysisWindow ("Waveform", AnalysisWindowKind::waveform, 600, 400)
{
}

MeteringWindow::MeteringWindow (juce::AudioProcessorValueTreeState&, NEVOLimiterAudioProcessor&)
    : AnalysisWindow ("Metering", AnalysisWindowKind::metering, 400, 350)
{
}

LoudnessMeterWindow::LoudnessMeterWindow (NEVOLimiterAudioProcessor&, juce::AudioProcessorValueTreeState&)
    : AnalysisWindow ("Loudness Meter", AnalysisWindowKind::loudness, 555, 300)
{
}
} // namespace NEVOWindowing

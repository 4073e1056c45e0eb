#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class NEVOLimiterAudioProcessor;

/** The separate analysis windows, in the order of the processor's window slots. */
enum class AnalysisWindowKind
{
    vectorscope,
    polarSample,
    polarLevel,
    fft,
    spectrogram,
    waveform,
    metering,
    loudness
};

constexpr int numAnalysisWindowKinds = 8;

/** The boolean parameter that mirrors whether the window of this kind is open. */
juce::String getAnalysisWindowButtonParameterId (AnalysisWindowKind kind);

/** What the processor hands a new window: the window calls onVisibilityChanged with its button
    parameter and false when it becomes hidden, and posts onCloseRequested when its close button
    is pressed. */
struct AnalysisWindowHooks
{
    std::function<void (const juce::String& buttonParameterId, bool visible)> onVisibilityChanged;
    std::function<void()> onCloseRequested;
};

using AnalysisWindowFactory = std::function<std::unique_ptr<juce::Component> (
    AnalysisWindowKind, NEVOLimiterAudioProcessor&, juce::AudioProcessorValueTreeState&, AnalysisWindowHooks)>;

/**
    Builds the desktop window of a kind with the hooks installed; deleting the component closes it. The
    graph windows (ui/graphs) install the builder at start-up (installInterfaceHooks), so the processor
    reaches them without depending on the interface layer; null while none is installed. Message thread.
*/
std::unique_ptr<juce::Component> createAnalysisWindow (AnalysisWindowKind kind, NEVOLimiterAudioProcessor& processor,
                                                       juce::AudioProcessorValueTreeState& state,
                                                       AnalysisWindowHooks hooks);

/** Installs the builder of the analysis windows: once, at start-up, before the first processor exists. */
void installAnalysisWindowFactory (AnalysisWindowFactory factory);

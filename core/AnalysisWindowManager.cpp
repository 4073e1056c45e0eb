/*
 * Opens and closes the processor's analysis windows and keeps a button parameter for each kind in
 * step with them. Opening fills an empty slot through the factory, shows the window and raises its
 * button; closing lowers the button first and then deletes the window. The hooks given to a new
 * window lead back here: a visibility report goes to the button, a close request to the closing
 * path. A parameter change can re-enter these methods, so value tests and a second slot read let
 * nested calls come to rest.
 */
#include "core/NEVOLimiterAudioProcessor.h"

// A kind is cast straight to a slot index, so a count that differs from the number of slots stops
// the build instead of reaching past the end.
static_assert (NEVOLimiterAudioProcessor::numAnalysisWindows == numAnalysisWindowKinds,
               "one window slot per analysis window kind");

namespace
{
// Opening writes 1 only when the button is below 0.99 and closing writes 0 only when it is above
// 0.01, so a button already in place sends the host no further change.
constexpr float buttonOnThreshold = 0.99f;
constexpr float buttonOffThreshold = 0.01f;
constexpr float buttonTolerance = 0.01f;
} // namespace

juce::String getAnalysisWindowButtonParameterId (AnalysisWindowKind kind)
{
    switch (kind)
    {
        case AnalysisWindowKind::vectorscope: return "lissajousButton";
        case AnalysisWindowKind::polarSample: return "polarSampleButton";
        case AnalysisWindowKind::polarLevel: return "polarLevelButton";
        case AnalysisWindowKind::fft: return "spectrumButton";
        case AnalysisWindowKind::spectrogram: return "spectrogramButton";
        case AnalysisWindowKind::waveform: return "waveformGraphButton";
        case AnalysisWindowKind::metering: return "meteringWindowButton";
        case AnalysisWindowKind::loudness: return "loudnessWindowButton";
    }
    return {};
}

juce::Component* NEVOLimiterAudioProcessor::openAnalysisWindow (AnalysisWindowKind kind)
{
    auto& slot = analysisWindows[(size_t) kind];

    // An occupied slot skips the factory, so a second open brings the same window forward. Without
    // a factory the slot stays empty and the caller gets null.
    if (slot == nullptr && analysisWindowFactory)
    {
        AnalysisWindowHooks hooks;
        hooks.onVisibilityChanged = [this] (const juce::String& buttonParameterId, bool visible)
        { syncAnalysisWindowButton (buttonParameterId, visible); };
        // The kind is captured by value because the hook runs after this method has returned.
        hooks.onCloseRequested = [this, kind] { closeAnalysisWindow (kind); };
        slot = analysisWindowFactory (kind, *this, parameters, std::move (hooks));
    }

    if (slot == nullptr)
        return nullptr;

    slot->setVisible (true);
    slot->toFront (true);

    // Raised once the window stands in its slot, so a listener that answers by opening the same
    // kind again finds it and builds no second one.
    if (auto* button = parameters.getParameter (getAnalysisWindowButtonParameterId (kind)))
        if (button->getValue() < buttonOnThreshold)
            button->setValueNotifyingHost (1.0f);

    return slot.get();
}

void NEVOLimiterAudioProcessor::closeAnalysisWindow (AnalysisWindowKind kind)
{
    if (analysisWindows[(size_t) kind] == nullptr)
        return;

    if (auto* button = parameters.getParameter (getAnalysisWindowButtonParameterId (kind)))
        if (button->getValue() > buttonOffThreshold)
            button->setValueNotifyingHost (0.0f);

    // Read the slot again: the parameter change may have closed the window through its button.
    auto window = std::move (analysisWindows[(size_t) kind]);
    // The slot is already empty here, so a nested close during the deletion returns early. If the
    // button change had closed the window, this pointer is null and nothing happens.
    window.reset();
}

void NEVOLimiterAudioProcessor::syncAnalysisWindowButton (const juce::String& buttonParameterId, bool visible)
{
    // Windows deleted by the destructor report their hiding after the processor stopped caring.
    if (! aliveFlag->load())
        return;

    auto* button = parameters.getParameter (buttonParameterId);
    if (button == nullptr)
        return;

    const auto target = visible ? 1.0f : 0.0f;
    // With visible true, a value of 0.995 is 0.005 away and is left alone, while 0 is 1 away and
    // is written.
    if (std::abs (button->getValue() - target) > buttonTolerance)
        button->setValueNotifyingHost (target);
}

juce::Component* NEVOLimiterAudioProcessor::openVectorscopeWindow()
{
    return openAnalysisWindow (AnalysisWindowKind::vectorscope);
}
juce::Component* NEVOLimiterAudioProcessor::openPolarSampleWindow()
{
    return openAnalysisWindow (AnalysisWindowKind::polarSample);
}
juce::Component* NEVOLimiterAudioProcessor::openPolarLevelWindow()
{
    return openAnalysisWindow (AnalysisWindowKind::polarLevel);
}
juce::Component* NEVOLimiterAudioProcessor::openFFTWindow() { return openAnalysisWindow (AnalysisWindowKind::fft); }
juce::Component* NEVOLimiterAudioProcessor::openSpectrogramWindow()
{
    return openAnalysisWindow (AnalysisWindowKind::spectrogram);
}
juce::Component* NEVOLimiterAudioProcessor::openWaveformWindow()
{
    return openAnalysisWindow (AnalysisWindowKind::waveform);
}
juce::Component* NEVOLimiterAudioProcessor::openMeteringWindow()
{
    return openAnalysisWindow (AnalysisWindowKind::metering);
}
juce::Component* NEVOLimiterAudioProcessor::openLoudnessMeterWindow()
{
    return openAnalysisWindow (AnalysisWindowKind::loudness);
}

void NEVOLimiterAudioProcessor::closeVectorscopeWindow() { closeAnalysisWindow (AnalysisWindowKind::vectorscope); }
void NEVOLimiterAudioProcessor::closePolarSampleWindow() { closeAnalysisWindow (AnalysisWindowKind::polarSample); }
void NEVOLimiterAudioProcessor::closePolarLevelWindow() { closeAnalysisWindow (AnalysisWindowKind::polarLevel); }
void NEVOLimiterAudioProcessor::closeFFTWindow() { closeAnalysisWindow (AnalysisWindowKind::fft); }
void NEVOLimiterAudioProcessor::closeSpectrogramWindow() { closeAnalysisWindow (AnalysisWindowKind::spectrogram); }
void NEVOLimiterAudioProcessor::closeWaveformWindow() { closeAnalysisWindow (AnalysisWindowKind::waveform); }
void NEVOLimiterAudioProcessor::closeMeteringWindow() { closeAnalysisWindow (AnalysisWindowKind::metering); }
void NEVOLimiterAudioProcessor::closeLoudnessMeterWindow() { closeAnalysisWindow (AnalysisWindowKind::loudness); }

/*
 * Owns the analysis windows, at most one of each kind, and mirrors their visibility in the button
 * parameters. Opening builds a missing window through the factory and raises its button; closing
 * lowers the button and then deletes the window, while syncButton carries the reports of the
 * window itself. closeAll sets a flag that silences those reports and then deletes what is left,
 * so teardown leaves the buttons as they stand.
 */
#include "core/AnalysisWindowSet.h"

#include "core/MainParameterTable.h"
namespace
{
constexpr float buttonOnThreshold = 0.99f;
constexpr float buttonOffThreshold = 0.01f;
constexpr float buttonTolerance = 0.01f;
} // namespace

juce::String getAnalysisWindowButtonParameterId (AnalysisWindowKind kind)
{
    switch (kind)
    {
        case AnalysisWindowKind::vectorscope: return ParamId::lissajousButton;
        case AnalysisWindowKind::polarSample: return ParamId::polarSampleButton;
        case AnalysisWindowKind::polarLevel: return ParamId::polarLevelButton;
        case AnalysisWindowKind::fft: return ParamId::spectrumButton;
        case AnalysisWindowKind::spectrogram: return ParamId::spectrogramButton;
        case AnalysisWindowKind::waveform: return ParamId::waveformGraphButton;
        case AnalysisWindowKind::metering: return ParamId::meteringWindowButton;
        case AnalysisWindowKind::loudness: return ParamId::loudnessWindowButton;
    }
    return {};
}

AnalysisWindowSet::AnalysisWindowSet (NEVOLimiterAudioProcessor& processorToUse,
                                      juce::AudioProcessorValueTreeState& mainParameters)
    : processor (processorToUse), parameters (mainParameters)
{
}

AnalysisWindowSet::~AnalysisWindowSet() { closeAll(); }

juce::Component* AnalysisWindowSet::open (AnalysisWindowKind kind)
{
    auto& slot = windows[(size_t) kind];

    if (slot == nullptr && factory)
    {
        AnalysisWindowHooks hooks;
        hooks.onVisibilityChanged = [this] (const juce::String& buttonParameterId, bool visible)
        { syncButton (buttonParameterId, visible); };
        hooks.onCloseRequested = [this, kind] { close (kind); };
        slot = factory (kind, processor, parameters, std::move (hooks));
    }

    // Null when no factory is set or the factory built nothing; the button then stays as it was.
    if (slot == nullptr)
        return nullptr;

    slot->setVisible (true);
    slot->toFront (true);

    if (auto* button = parameters.getParameter (getAnalysisWindowButtonParameterId (kind)))
        if (button->getValue() < buttonOnThreshold)
            button->setValueNotifyingHost (1.0f);

    return slot.get();
}

void AnalysisWindowSet::close (AnalysisWindowKind kind)
{
    if (windows[(size_t) kind] == nullptr)
        return;

    if (auto* button = parameters.getParameter (getAnalysisWindowButtonParameterId (kind)))
        if (button->getValue() > buttonOffThreshold)
            button->setValueNotifyingHost (0.0f);

    // Read the slot again: the parameter change may have closed the window through its button.
    auto window = std::move (windows[(size_t) kind]);
    // The slot was emptied by the move before the deletion starts, so a nested close of this kind
    // returns early.
    window.reset();
}

void AnalysisWindowSet::closeAll()
{
    // Set before the first deletion, because a window being deleted reports its hiding and would
    // otherwise turn its button off.
    closing.store (true);

    const auto anyOpen = std::any_of (windows.begin(), windows.end(), [] (const auto& w) { return w != nullptr; });
    // With nothing open the message manager's lock is not taken, so the destructor's call after an
    // earlier closeAll does not wait for it.
    if (! anyOpen)
        return;

    const juce::MessageManagerLock mml;
    // The test compares before it decrements: with 8 slots the body sees 7 down to 0, which an
    // unsigned index could not do with a test for >= 0.
    for (auto index = windows.size(); index-- > 0;)
        windows[index].reset();
}

void AnalysisWindowSet::syncButton (const juce::String& buttonParameterId, bool visible)
{
    // Windows deleted by the processor's destruction report their hiding after it stopped caring.
    if (closing.load())
        return;

    auto* button = parameters.getParameter (buttonParameterId);
    if (button == nullptr)
        return;

    const auto target = visible ? 1.0f : 0.0f;
    if (std::abs (button->getValue() - target) > buttonTolerance)
        button->setValueNotifyingHost (target);
}

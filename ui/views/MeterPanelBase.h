#pragma once

#include "core/MeterStateResettable.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/views/MeterSectionBase.h"
#include "ui/widgets/LockButtonComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

class NEVOLimiterAudioProcessor;

/**
    What the column and the row meter panels share: the 18 meter values and where they come from,
    the input, output and gain-reduction sections (made by the panel in its own form), the lock
    buttons, the display switch, the reset, and the titles and tooltips in the current language.
    Message thread only.
*/
class MeterPanelBase : public RoundedPanelBase,
                       public juce::Timer,
                       public Theme::ThemeRefreshable,
                       public juce::ChangeListener,
                       public LocaleListener,
                       public MeterStateResettable
{
public:
    enum class Source
    {
        main = 0,
        auxiliary = 1
    };

    ~MeterPanelBase() override;

    void updateMeterValues();
    void refreshIfEnabled();
    void timerCallback() override;
    void setDisplayEnabled (bool enabled);
    bool isDisplayEnabled() const noexcept { return displayEnabled; }
    void resetMeterState() override;
    void localeChanged() override;
    void refreshTheme() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The MeteringRing reader slot the fallback reads. */
    int getRingSlot() const noexcept { return ringSlot; }

    const Source source;
    bool displayEnabled = true;
    NEVOLimiterAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& apvts;
    std::unique_ptr<LockButtonComponent> inputLock, outputLock;
    std::function<void()> rowToggleCallback;
    std::array<float, 18> meterValues {};

protected:
    /** The processor call that registers a panel as the view resetUIMeteringState clears. */
    using Registration = void (NEVOLimiterAudioProcessor::*) (juce::Component*);

    MeterPanelBase (NEVOLimiterAudioProcessor& processor, juce::AudioProcessorValueTreeState& tree, Source source,
                    int ringSlot, bool rowForm, Registration registration);

    /** A section's getter of one meter value. */
    MeterSectionBase::Getter getter (size_t index);

    /** Adds the panel's three sections and the lock buttons, registers and, auxiliary, starts the 16 ms tick. */
    void addSections (MeterSectionBase& input, MeterSectionBase& output, MeterSectionBase& reduction);

    /** The area the sections share: auxiliary panels keep a 10 px margin on the left, top and bottom. */
    juce::Rectangle<int> getSectionArea() const;

    /** The lock buttons at the top left of the input and output sections. */
    void placeLocks();

private:
    const int ringSlot;
    const bool rowForm;
    const Registration registration;
    std::array<MeterSectionBase*, 3> sections {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterPanelBase)
};

namespace MeterData
{
/** The rest values: -100 dB for levels (0-11), 0 dB for gain reduction (12-17). */
void resetValues (std::array<float, 18>& values) noexcept;

/** Copies the published block of the slot's metering thread when there is one; else drains up to
    1024 ring entries of the ring slot into the four peak values. */
void update (NEVOLimiterAudioProcessor& processor, bool auxiliary, int ringSlot,
             std::array<float, 18>& values) noexcept;

/** Seven-language titles and tooltips. */
juce::String inputTitle (juce::AudioProcessorValueTreeState& tree);
juce::String outputTitle (juce::AudioProcessorValueTreeState& tree);
juce::String reductionTitle (juce::AudioProcessorValueTreeState& tree, bool rowForm);
juce::String inputTooltip (juce::AudioProcessorValueTreeState& tree);
juce::String outputTooltip (juce::AudioProcessorValueTreeState& tree);
} // namespace MeterData

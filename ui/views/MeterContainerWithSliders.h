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

/** The column meter section: vertical bars side by side, a vertical slider, readouts or a badge below. */
class MeterSectionWithSlider : public MeterSectionBase
{
public:
    MeterSectionWithSlider (const juce::String& title, Getter l1, Getter r1, Getter l2, Getter r2, Getter l3, Getter r3,
                            juce::AudioProcessorValueTreeState* tree, const juce::String& parameterId,
                            bool noOverWarning, bool inverted, const juce::String& badgeText);

    void setTitle (const juce::String& newTitle);
    void setBadgeText (const juce::String& text);
    void setRowToggleCallback (std::function<void()> callback);
    void resized() override;

    juce::String badgeText;
    juce::Label badgeLabel;
    Gui::HMeterValues scale;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterSectionWithSlider)
};

/**
    The level-meter panel in column form: input, output and gain-reduction sections side by side with
    the input and output gain sliders and their lock buttons. The editor's container (Source::main)
    registers with the processor and is ticked by the editor; window and tile containers
    (Source::auxiliary) tick themselves every 16 ms. Message thread only.
*/
class MeterContainerWithSliders : public RoundedPanelBase,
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

    MeterContainerWithSliders (const juce::String& name, NEVOLimiterAudioProcessor& processor,
                               juce::AudioProcessorValueTreeState& tree, juce::LookAndFeel* lookAndFeel, Source source);
    ~MeterContainerWithSliders() override;

    void updateMeterValues();
    void refreshIfEnabled();
    void timerCallback() override;
    void setDisplayEnabled (bool enabled);
    bool isDisplayEnabled() const noexcept { return displayEnabled; }
    void resetMeterState() override;
    void setRowToggleCallback (std::function<void()> callback);
    void localeChanged() override;
    void refreshTheme() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void resized() override;

    /** The MeteringRing reader slot the fallback reads. */
    int getRingSlot() const noexcept;

    const Source source;
    bool displayEnabled = true;
    NEVOLimiterAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& apvts;
    std::unique_ptr<MeterSectionWithSlider> inputSection, outputSection, reductionSection;
    std::unique_ptr<LockButtonComponent> inputLock, outputLock;
    std::function<void()> rowToggleCallback;
    std::array<float, 18> meterValues {};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterContainerWithSliders)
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

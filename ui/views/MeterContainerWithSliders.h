#pragma once

#include "ui/views/MeterPanelBase.h"

/** The column meter section: vertical bars side by side, a vertical slider, readouts or a badge below. */
class MeterSectionWithSlider : public MeterSectionBase
{
public:
    MeterSectionWithSlider (const juce::String& title, Getter l1, Getter r1, Getter l2, Getter r2, Getter l3, Getter r3,
                            juce::AudioProcessorValueTreeState* tree, const juce::String& parameterId,
                            bool noOverWarning, bool inverted, const juce::String& badgeText);

    void setBadgeText (const juce::String& text);
    /** The base's tooltips and the badge's, in the current language. */
    void refreshTexts() override;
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
class MeterContainerWithSliders : public MeterPanelBase
{
public:
    MeterContainerWithSliders (const juce::String& name, NEVOLimiterAudioProcessor& processor,
                               juce::AudioProcessorValueTreeState& tree, juce::LookAndFeel* lookAndFeel, Source source);
    ~MeterContainerWithSliders() override;

    void setRowToggleCallback (std::function<void()> callback);
    void resized() override;

    std::unique_ptr<MeterSectionWithSlider> inputSection, outputSection, reductionSection;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterContainerWithSliders)
};

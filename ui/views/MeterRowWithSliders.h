#pragma once

#include "ui/views/MeterContainerWithSliders.h"

/** The row meter section: two stacked horizontal bars, readouts on the left, a horizontal slider. */
class MeterRowSectionWithSlider : public MeterSectionBase
{
public:
    MeterRowSectionWithSlider (const juce::String& title, Getter l1, Getter r1, Getter l2, Getter r2, Getter l3,
                               Getter r3, juce::AudioProcessorValueTreeState* tree, const juce::String& parameterId,
                               bool noOverWarning, bool inverted, bool horizontal);

    void setRowDismissCallback (std::function<void()> callback);
    void resized() override;

    bool horizontal;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterRowSectionWithSlider)
};

/** The level-meter panel in row form: the three sections share the width. Always registers with the
    processor as its meter row. Message thread only. */
class MeterRowWithSliders : public MeterPanelBase
{
public:
    MeterRowWithSliders (const juce::String& name, NEVOLimiterAudioProcessor& processor,
                         juce::AudioProcessorValueTreeState& tree, juce::LookAndFeel* lookAndFeel, Source source);
    ~MeterRowWithSliders() override;

    void setRowDismissCallback (std::function<void()> callback);
    void resized() override;

    std::unique_ptr<MeterRowSectionWithSlider> inputSection, outputSection, reductionSection;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterRowWithSliders)
};

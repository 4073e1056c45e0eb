#pragma once

#include "ui/views/MeterContainerWithSliders.h"

/** The row meter section: two stacked horizontal bars, readouts on the left, a horizontal slider. */
class MeterRowSectionWithSlider : public MeterSectionBase
{
public:
    MeterRowSectionWithSlider (const juce::String& title, Getter l1, Getter r1, Getter l2, Getter r2, Getter l3,
                               Getter r3, juce::AudioProcessorValueTreeState* tree, const juce::String& parameterId,
                               bool noOverWarning, bool inverted, bool horizontal);

    void setTitle (const juce::String& newTitle);
    void setRowDismissCallback (std::function<void()> callback);
    void resized() override;

    bool horizontal;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterRowSectionWithSlider)
};

/** The level-meter panel in row form: the three sections share the width. Always registers with the
    processor as its meter row. Message thread only. */
class MeterRowWithSliders : public RoundedPanelBase,
                            public juce::Timer,
                            public Theme::ThemeRefreshable,
                            public juce::ChangeListener,
                            public LocaleListener,
                            public MeterStateResettable
{
public:
    using Source = MeterContainerWithSliders::Source;

    MeterRowWithSliders (const juce::String& name, NEVOLimiterAudioProcessor& processor,
                         juce::AudioProcessorValueTreeState& tree, juce::LookAndFeel* lookAndFeel, Source source);
    ~MeterRowWithSliders() override;

    void updateMeterValues();
    void refreshIfEnabled();
    void timerCallback() override;
    void setDisplayEnabled (bool enabled);
    bool isDisplayEnabled() const noexcept { return displayEnabled; }
    void resetMeterState() override;
    void setRowDismissCallback (std::function<void()> callback);
    void localeChanged() override;
    void refreshTheme() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void resized() override;

    int getRingSlot() const noexcept { return source == Source::main ? 1 : 2; }

    const Source source;
    bool displayEnabled = true;
    NEVOLimiterAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& apvts;
    std::unique_ptr<MeterRowSectionWithSlider> inputSection, outputSection, reductionSection;
    std::unique_ptr<LockButtonComponent> inputLock, outputLock;
    std::function<void()> rowToggleCallback;
    std::array<float, 18> meterValues {};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterRowWithSliders)
};

#pragma once

#include "platform/MessageTimer.h"

#include "core/MainParameterTable.h"
#include "core/MeterStateResettable.h"
#include "dsp/VisualizationEngine.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/views/MeterSectionBase.h"
#include "ui/widgets/LockButtonComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

class AnalysisTaps;
class NEVOLimiterAudioProcessor;

namespace MeterData
{
/** The rest values: -100 dB for levels (0-11), 0 dB for gain reduction (12-17). */
void resetValues (std::array<float, 18>& values) noexcept;

/** Copies the published block of the slot's metering thread when there is one; else drains up to
    1024 ring entries of the ring slot into the four peak values. */
void update (AnalysisTaps& taps, bool auxiliary, int ringSlot, std::array<float, 18>& values) noexcept;

/** Seven-language titles and tooltips. */
juce::String inputTitle (juce::AudioProcessorValueTreeState& tree);
juce::String outputTitle (juce::AudioProcessorValueTreeState& tree);
juce::String reductionTitle (juce::AudioProcessorValueTreeState& tree, bool rowForm);
juce::String inputTooltip (juce::AudioProcessorValueTreeState& tree);
juce::String outputTooltip (juce::AudioProcessorValueTreeState& tree);
} // namespace MeterData

/**
    What the column and the row meter panels share: the 18 meter values and where they come from,
    the input, output and gain-reduction sections (made by the panel in its own form), the lock
    buttons, the display switch, the reset, and the titles and tooltips in the current language.
    Message thread only.
*/
class MeterPanelBase : public RoundedPanelBase,
                       public platform::MessageTimer,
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
    /** Reads the meter values and steps the sections, while the display is on; while no audio reaches the
        processor (AudioFlowWatch), the values rest. */
    void refreshIfEnabled();
    void timerCallback() override;
    void setDisplayEnabled (bool enabled);
    bool isDisplayEnabled() const noexcept { return displayEnabled; }
    void resetMeterState() override;
    void localeChanged() override;
    void refreshTheme() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    /** The outline around the sections, drawn only where it is. */
    void paint (juce::Graphics& g) override;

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
    void drawSurfaceImage (juce::Graphics& g, const juce::Image& image, float scale) override;

    /** The processor call that registers a panel as the view resetUIMeteringState clears. */
    using Registration = void (NEVOLimiterAudioProcessor::*) (juce::Component*);

    MeterPanelBase (NEVOLimiterAudioProcessor& processor, juce::AudioProcessorValueTreeState& tree, Source source,
                    int ringSlot, bool rowForm, Registration registration);

    /** A section's getter of one meter value. */
    MeterSectionBase::Getter getter (size_t index);

    /** Makes the input, output and gain-reduction sections in the panel's form (the last constructor argument
        of its section type), then adds them and the lock buttons, registers and, auxiliary, starts the tick. */
    template <typename Section, typename Last>
    void createSections (std::unique_ptr<Section>& input, std::unique_ptr<Section>& output,
                         std::unique_ptr<Section>& reduction, Last last)
    {
        const auto make = [&] (const juce::String& title, size_t first, const juce::String& parameterId)
        {
            const bool gainReduction = parameterId.isEmpty();
            return std::make_unique<Section> (
                title, getter (first), getter (first + 1), getter (first + 2), getter (first + 3), getter (first + 4),
                getter (first + 5), gainReduction ? nullptr : &apvts, parameterId, gainReduction, gainReduction, last);
        };
        input = make (MeterData::inputTitle (apvts), 0, ParamId::input);
        output = make (MeterData::outputTitle (apvts), 6, ParamId::output);
        reduction = make (MeterData::reductionTitle (apvts, rowForm), 12, {});
        addSections (*input, *output, *reduction);
    }

    /** The area the sections share: auxiliary panels keep a 10 px margin on the left, top and bottom. */
    juce::Rectangle<int> getSectionArea() const;

    /** The lock buttons at the top left of the input and output sections, 3 pixels in and top pixels down. */
    void placeLocks (int top = 4);

private:
    void addSections (MeterSectionBase& input, MeterSectionBase& output, MeterSectionBase& reduction);
    void showNoAudio();

    const int ringSlot;
    const bool rowForm;
    const Registration registration;
    std::array<MeterSectionBase*, 3> sections {};
    MeterOutlineCoverage outlineCoverage;
    // While the display is enabled: the panel reads the hub's metering records.
    VisualizationEngine::Consumer hubConsumer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterPanelBase)
};

#pragma once

#include "platform/MessageTimer.h"

#include "ui/foundation/ParameterBinding.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/views/MeterContainerWithSliders.h"
#include "ui/views/ViewBackdrop.h"
#include "ui/widgets/RoundedPanelBase.h"
#include "ui/widgets/ToggleButtonContainer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

class NEVOLimiterAudioProcessor;
class LoudnessTileClock;

/** Four loudness value tiles under a title: momentary, short-term, integrated (LUFS) and range (LU).
    Refreshes its texts at most every 100 ms and is kept as one image, drawn again when a text or the theme
    changes. Message thread only. */
class LoudnessQuadValueSection : public RoundedPanelBase, public platform::MessageTimer, public juce::ChangeListener
{
public:
    using Provider = std::function<float()>;

    LoudnessQuadValueSection (const juce::String& title, Provider momentary, Provider shortTerm, Provider integrated,
                              Provider range);
    ~LoudnessQuadValueSection() override;

    void setTitle (const juce::String& newTitle);
    void updateTexts();
    /** Reads the providers at most once per 100 ms; `immediately` skips that wait (a reset shows at once). */
    void updateValues (bool immediately = false);
    void resized() override;
    void paint (juce::Graphics&) override;
    void timerCallback() override;
    /** Restarts the tick all sections share, which sleeps after a tick that found every section hidden. */
    void wakeClock();
    /** A theme change: the colours again, and the image drawn anew. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** "---" at -99 or below or when not finite, else one decimal place. */
    static juce::String formatValue (float value);

    /** The millisecond clock of the 100 ms throttle; tests replace it. */
    std::function<juce::uint32()> clock = [] { return juce::Time::getMillisecondCounter(); };

    juce::String title;
    std::array<Provider, 4> providers;
    std::array<float, 4> lastValues { -100.0f, -100.0f, -100.0f, 0.0f };
    juce::uint32 lastUpdateMs = 0;
    std::array<juce::String, 4> cachedTexts;
    juce::Label titleLabel;
    std::array<juce::Label, 4> nameLabels, unitLabels, valueLabels;
    /** A tile's area, under its labels: draws nothing and holds the tile's tooltip. */
    struct TileArea : juce::Component, juce::SettableTooltipClient
    {
    };
    std::array<TileArea, 4> tiles;

    /** The 33 ms tick: the values again while the section and its parents are visible. */
    static constexpr int tickIntervalMs = 33;

    /** Binds the backdrop a host keeps under the section (none: unbound): while it has the image there at the
        paint's scale, the section is opaque and draws its picture laid over that image, which the framework
        copies instead of blending. */
    void setViewBackdrop (const ViewBackdrop* backdrop);
    /** Opaque while the bound backdrop has the image under the section at the last paint's scale. */
    void updateOpaqueness();

    OverBackdrop overBackdrop;

private:
    void applyLabelColours();

    // One timer ticks every section, each at its own check, instead of a timer each.
    juce::SharedResourcePointer<LoudnessTileClock> tickClock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessQuadValueSection)
};

/** The loudness panel: input, output and delta tiles, true-peak bars for both sides, an enable toggle
    bound to ParamId::loudnessMeterEnabled and a reset button. Polls the processor's published loudness every
    16 ms while visible and smooths each figure over 6 ticks. Over a host's backdrop its tiles are laid over
    the host's image. Message thread only. */
class LoudnessMeterContainer : public RoundedPanelBase,
                               public platform::MessageTimer,
                               public LocaleListener,
                               public juce::AudioProcessorValueTreeState::Listener,
                               public ViewBackdrop::Target
{
public:
    enum class Source
    {
        main = 0,
        auxiliary = 1
    };

    LoudnessMeterContainer (const juce::String& name, NEVOLimiterAudioProcessor& processor,
                            juce::AudioProcessorValueTreeState& tree, juce::LookAndFeel* lookAndFeel, Source source,
                            bool drawBackground);
    ~LoudnessMeterContainer() override;

    void timerCallback() override;
    void localeChanged() override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    void visibilityChanged() override;
    void parameterChanged (const juce::String&, float) override {}
    /** The tiles draw themselves over the host's backdrop (none: on their own), unless the panel draws its own
        background under them. */
    void setViewBackdrop (const ViewBackdrop* backdrop) override;

    void resetReadouts();
    /** What the reset button runs: restarts every loudness measurement. */
    void resetMeasurements();

    static constexpr int neededWidth = 564;
    static constexpr std::array<float, 12> initialValues { -60.0f, -60.0f, -60.0f, 0.0f, -100.0f, -100.0f,
                                                           -60.0f, -60.0f, -60.0f, 0.0f, -100.0f, -100.0f };

    const Source source;
    const juce::String name;
    NEVOLimiterAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& tree;
    const bool drawBackground;
    std::unique_ptr<juce::Component> background;
    std::unique_ptr<LoudnessQuadValueSection> inputTiles;
    std::unique_ptr<MeterSectionWithSlider> inputPeaks;
    std::unique_ptr<LoudnessQuadValueSection> outputTiles;
    std::unique_ptr<MeterSectionWithSlider> outputPeaks;
    std::unique_ptr<LoudnessQuadValueSection> deltaTiles;
    std::unique_ptr<ToggleButtonContainer> resetToggle, enableToggle;
    std::unique_ptr<ButtonParameterBinding> enableAttachment;
    std::array<float, 12> displayValues = initialValues;
    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, 12> smoothers;

private:
    void applyLocale();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoudnessMeterContainer)
};

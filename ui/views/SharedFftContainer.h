#pragma once

#include "ui/foundation/ParameterBinding.h"
#include "dsp/AnalysisRings.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/views/FFTComponent.h"
#include "ui/widgets/RoundedDropDownContainer.h"
#include "ui/widgets/RoundedPanelBase.h"
#include "ui/widgets/ToggleIconButtonComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

/**
    The holder of the spectrum view: the view over its whole area, a gear on the view's control row
    and a card of five drop-downs (size, window, averaging, attack, release) bound to the main
    parameter tree. Hosts feed fftComponent directly; the view repaints itself when its levels change.
    Message thread only.
*/
class SharedFftContainer : public juce::Component, public Theme::ThemeRefreshable, public AxisLabels::KeepOutTarget
{
public:
    static constexpr int numSettings = 5;

    SharedFftContainer (juce::AudioProcessorValueTreeState& parameters, bool withBackground);
    ~SharedFftContainer() override;

    void setOverlayVisible (bool shouldShow);
    bool isOverlayVisible() const noexcept { return overlayVisible; }
    void applyFftSizeFromOverlay();
    void layoutOverlay (int x, int y, int aw, int ah);

    /** Hands at most maxPairs waiting pairs of the reader slot to the view, in ring order, after
        passing it the sample rate (when above 0). */
    void pumpSamples (StereoSampleRing& ring, int readerSlot, double sampleRate, int maxPairs = 2048);

    void paint (juce::Graphics&) override;
    void resized() override;
    void refreshTheme() override;
    /** The view fills the holder: the area goes to it as it is. */
    void setLabelKeepOut (juce::Rectangle<int> area) override;

    ToggleIconButtonComponent& getSettingsButton() noexcept { return settingsButton; }
    ToggleIconButtonComponent& getCloseButton() noexcept { return closeButton; }
    RoundedPanelBase& getOverlayPanel (int index) { return *overlayPanels[(size_t) index]; }
    juce::Label& getSettingLabel (int index) { return settingLabels[(size_t) index]; }
    RoundedDropDownContainer& getSettingDropDown (int index) { return settingDropDowns[(size_t) index]; }

private:
    void setupSettingsOverlay();

    std::unique_ptr<juce::Component> background;
    bool withBackground = false;
    bool overlayVisible = false;
    juce::AudioProcessorValueTreeState& parameters;

public:
    FFTComponent fftComponent;

private:
    ToggleIconButtonComponent settingsButton, closeButton;
    std::array<std::unique_ptr<RoundedPanelBase>, 3> overlayPanels;
    std::array<juce::Label, numSettings> settingLabels;
    std::array<RoundedDropDownContainer, numSettings> settingDropDowns;
    std::array<std::unique_ptr<ComboBoxParameterBinding>, numSettings> settingAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedFftContainer)
};

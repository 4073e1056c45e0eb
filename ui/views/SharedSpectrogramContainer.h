#pragma once

#include "platform/MessageTimer.h"

#include "ui/foundation/ParameterBinding.h"
#include "dsp/AnalysisRings.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/views/SpectrogramComponent.h"
#include "ui/widgets/RoundedDropDownContainer.h"
#include "ui/widgets/RelativeDragSlider.h"
#include "ui/widgets/RoundedPanelBase.h"
#include "ui/widgets/ToggleIconButtonComponent.h"
#include "ui/widgets/ValueEntryLabel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

/** Window drop-down selection id (1 to 8) to window function index; any other id gives Hann (2). */
int windowIndexForSelectionId (int selectionId);

/**
    The holder of the spectrogram view: the view filling its area, a gear button that opens a card of
    eleven settings drop-downs bound to the main parameter tree, and a fading card of five 3D view
    sliders shown while the pointer is over the holder. Hosts drain a reader slot of the processor's
    stereo sample ring into the view through pumpSamples. Message thread only.
*/
class SharedSpectrogramContainer : public juce::Component,
                                   public platform::MessageTimer,
                                   public Theme::ThemeRefreshable,
                                   public LocaleListener,
                                   public AxisLabels::KeepOutTarget
{
public:
    /** Draws the view sliders: a thin track, a fill (from the centre when asked) and a round thumb. */
    class MiniSliderLnF : public juce::LookAndFeel_V4
    {
    public:
        void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minPos,
                               float maxPos, juce::Slider::SliderStyle, juce::Slider&) override;
    };

    /** The translucent card behind the view sliders. */
    class ViewControlPanel : public juce::Component
    {
    public:
        void paint (juce::Graphics&) override;
    };

    /** Caption, editable value and slider of one view setting. */
    class SpectrogramViewControlRow : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        SpectrogramViewControlRow (const juce::String& rowName, MiniSliderLnF& lookAndFeel);
        ~SpectrogramViewControlRow() override;

        void mouseDoubleClick (const juce::MouseEvent&) override;
        void resized() override;
        void setTooltip (const juce::String& text) override;

        void setCentredFill (double centre);
        void refreshValueText();
        void commitTypedValue();
        void applyTheme();

        juce::Label nameLabel;
        ValueEntryLabel valueLabel;
        RelativeDragSlider slider;
        double resetValue = 0.0;
        int decimals = 1;
    };

    static constexpr int numSettings = 11;
    static constexpr int numViewRows = 5;
    static constexpr int numAttachments = 16;

    SharedSpectrogramContainer (juce::AudioProcessorValueTreeState& state, bool withBackground);
    ~SharedSpectrogramContainer() override;

    void pumpSamples (StereoSampleRing& ring, int readerSlot);
    void setSettingsOverlayVisible (bool shouldBeOpen);
    bool isSettingsOverlayOpen() const noexcept { return settingsOpen; }
    static juce::StringArray getWindowTypeNames();

    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    /** The view fills the holder: the area goes to it as it is. */
    void setLabelKeepOut (juce::Rectangle<int> area) override;
    void timerCallback() override;
    void refreshTheme() override;
    void localeChanged() override;

    /** Whether the pointer is over the holder or a child; replaceable for tests. */
    std::function<bool()> hoverProbe;

    // For hosts and tests
    RoundedDropDownContainer& getSettingBox (int index) { return settingBoxes[(size_t) index]; }
    juce::Label& getSettingLabel (int index) { return settingLabels[(size_t) index]; }
    SpectrogramViewControlRow& getViewRow (int index) { return *viewRows[(size_t) index]; }
    ToggleIconButtonComponent& getSettingsButton() { return *settingsButton; }
    ToggleIconButtonComponent& getCloseButton() { return *closeButton; }
    RoundedPanelBase& getOverlayLayer (int index) { return *overlayLayers[(size_t) index]; }
    ViewControlPanel& getViewControlPanel() { return *viewControlPanel; }
    float getViewControlsAlpha() const noexcept { return viewControlsAlpha; }
    bool areViewControlsInteractive() const noexcept { return viewControlsInteractive; }
    juce::Rectangle<int> getViewControlBounds() const noexcept { return viewControlBounds; }

    SpectrogramComponent spectrogram;

private:
    void setupSettingsOverlay();
    void layoutSettingsOverlay (juce::Rectangle<int> area);
    void layoutViewControls (juce::Rectangle<int> area);
    void addSettingsLabel (int index, const juce::String& key);
    void addSettingsDropDown (int index, const juce::StringArray& items);
    void selectFromParameter (RoundedDropDownContainer& box, const juce::String& parameterId);
    void setRowFromParameter (SpectrogramViewControlRow& row, const juce::String& parameterId);
    void configureViewRow (SpectrogramViewControlRow& row, const juce::String& caption, double minimum, double maximum,
                           double interval, double value, int rowDecimals);
    void installHandler (int index);
    void applyFftSizeSelection();
    void applyCaptionStyle();
    std::vector<juce::Component*> getSettingsControls();

    juce::AudioProcessorValueTreeState& state;
    std::unique_ptr<juce::Component> background;
    bool withBackground = false;
    bool settingsOpen = false;
    bool viewControlsFit = true;
    float viewControlsAlpha = 0.0f;
    bool viewControlsInteractive = false;
    std::unique_ptr<ToggleIconButtonComponent> settingsButton, closeButton;
    std::array<std::unique_ptr<RoundedPanelBase>, 3> overlayLayers;
    MiniSliderLnF sliderLookAndFeel;
    std::unique_ptr<ViewControlPanel> viewControlPanel;
    std::array<juce::Label, numSettings> settingLabels;
    std::array<RoundedDropDownContainer, numSettings> settingBoxes;
    std::array<std::unique_ptr<SpectrogramViewControlRow>, numViewRows> viewRows;
    juce::Rectangle<int> viewControlBounds;
    std::array<std::unique_ptr<ComboBoxParameterBinding>, 11> comboAttachments;
    std::array<std::unique_ptr<SliderParameterBinding>, 5> sliderAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedSpectrogramContainer)
};

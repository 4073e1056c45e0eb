#pragma once

#include "ui/foundation/ParameterBinding.h"
#include "ui/foundation/ThemeManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    A labelled horizontal slider of the widget kit: a pill track with an accent fill (centre-out when
    bipolar), an optional icon in a circle at either end, an optional title under the slider, the value
    laid over the track, and typed entry on double-click. Inside a VerticalOnlyViewport a press on it
    suspends the viewport's drag scrolling until the release. Message thread only.
*/
class HorizontalSliderContainer : public juce::Component,
                                  public juce::SettableTooltipClient,
                                  public Theme::ThemeRefreshable,
                                  public juce::Slider::Listener
{
public:
    class HorizontalSliderLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        explicit HorizontalSliderLookAndFeel (HorizontalSliderContainer* ownerContainer) : owner (ownerContainer) {}

        void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                               juce::Slider& slider) override;
        juce::Label* createSliderTextBox (juce::Slider& slider) override;

        HorizontalSliderContainer* owner = nullptr;
    };

    enum IconPosition
    {
        noIcon = 0,
        iconLeft = 1,
        iconRight = 2
    };

    explicit HorizontalSliderContainer (const juce::String& titleText = {});
    ~HorizontalSliderContainer() override;

    void attachToParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID);

    void setBipolar (bool shouldBeBipolar);
    bool isBipolar() const noexcept { return bipolar; }
    void setIconPosition (int position);
    void setIconSvg (const juce::String& svgText);
    void setShowTitleLabel (bool show);
    void setFillBackground (bool fill);
    void setTitleText (const juce::String& text);
    void setValueLabelVisible (bool visible);
    /** Suspends or resumes the drag scrolling of the nearest enclosing VerticalOnlyViewport. */
    void setDragScrollSuspended (bool suspended);

    void setTooltip (const juce::String& text) override;
    void refreshTheme() override;
    void sliderValueChanged (juce::Slider* s) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Slider& getSlider() noexcept { return slider; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::Label* getValueLabel() noexcept { return valueLabel.get(); }
    juce::TextEditor* getDirectEditor() noexcept { return directEditor.get(); }
    juce::Rectangle<int> getIconBounds() const noexcept { return iconBounds; }
    const juce::Drawable* getIcon() const noexcept { return icon.get(); }
    HorizontalSliderLookAndFeel& getSliderLookAndFeel() noexcept { return *lookAndFeel; }

    /** Opens the typed-entry editor over the slider, as a double-click does. */
    void showDirectEditor();

    int titleLabelHeight = 16;
    int titleGap = 4;

private:
    void setupSlider();
    void updateValueText();
    void updateIcon();
    void layoutIconRow (juce::Rectangle<int>& row);
    void fitTitleFont();
    void showValueLabel();
    void hideValueLabel();
    void closeDirectEditor (bool commit);

    std::unique_ptr<HorizontalSliderLookAndFeel> lookAndFeel;
    juce::Label titleLabel;
    juce::Slider slider;
    std::unique_ptr<juce::Label> valueLabel;
    std::unique_ptr<juce::Drawable> icon;
    std::unique_ptr<SliderParameterBinding> attachment;
    bool fillBackground = false;
    bool showTitleLabel = false;
    bool bipolar = false;
    int iconPosition = noIcon;
    juce::String iconSvg;
    juce::Rectangle<int> iconBounds;
    std::unique_ptr<juce::TextEditor> directEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HorizontalSliderContainer)
};

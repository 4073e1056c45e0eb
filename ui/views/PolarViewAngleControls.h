/*
 * Declares a panel of five slider rows and the drawing style their sliders use. The panel owns one
 * look-and-feel object and the rows, and each row holds its own labels, slider and optional
 * parameter binding. Values enter through the constructor or setValues and leave through one
 * callback, or the rows can be tied to a parameter tree with connectToParameters. Both the
 * callback and setValues carry four numbers, so the view-depth row has no value in either.
 */
#pragma once

#include "ui/foundation/ParameterBinding.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/RelativeDragSlider.h"
#include "ui/widgets/ValueEntryLabel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** Draws the perspective sliders: a thin track, a fill from the left end or from a centre tick, a round thumb. */
class PolarPerspectiveSliderLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /* JUCE passes the three slider positions as pixel coordinates inside the component, not as
       parameter values. */
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
};

/** One row: name, editable value and slider, optionally bound to a parameter. */
class PolarPerspectiveControlRow : public juce::Component
{
public:
    /* JUCE components do not own the look-and-feel set on them, so the object passed here must
       outlive the row. */
    PolarPerspectiveControlRow (const juce::String& name, juce::LookAndFeel& lookAndFeel);
    ~PolarPerspectiveControlRow() override;

    std::function<void (float)> onValueChanged;

    void configure (double minimum, double maximum, double interval, double value, int decimals, bool centred);
    void connectToParameter (juce::RangedAudioParameter& parameter, juce::UndoManager* undoManager);
    void refreshValueLabel();
    void commitTypedValue();
    void resized() override;
    void applyColours (float labelAlpha = 1.0f);

    RelativeDragSlider& getSlider() noexcept { return slider; }
    juce::Label& getValueLabel() noexcept { return valueLabel; }
    juce::Label& getNameLabel() noexcept { return nameLabel; }
    bool isAttached() const noexcept { return attachment != nullptr; }

private:
    void sliderChanged();

    juce::Label nameLabel;
    ValueEntryLabel valueLabel;
    RelativeDragSlider slider;
    /* Members are destroyed in reverse order, so the binding declared here goes before the slider
       and the labels above it. */
    std::unique_ptr<ParameterBinding> attachment;
    bool ignoreCallbacks = false;
    int decimals = 1;
    float inertAlpha = 1.0f;
};

/** The floating panel that turns the perspective form: yaw, pitch, roll, an inert view-depth row, perspective. */
class PolarPerspectiveControlPanel : public juce::Component, public Theme::ThemeRefreshable
{
public:
    using ChangeCallback = std::function<void (float yaw, float pitch, float roll, float perspective)>;

    PolarPerspectiveControlPanel (float yaw, float pitch, float roll, float perspective, ChangeCallback onChange);
    ~PolarPerspectiveControlPanel() override;

    void connectToParameters (juce::AudioProcessorValueTreeState& tree);
    void setValues (float yaw, float pitch, float roll, float perspective);
    /** Fetches the row names again in the current language. */
    void refreshTexts();

    void refreshTheme() override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    PolarPerspectiveControlRow& getYawRow() noexcept { return yawRow; }
    PolarPerspectiveControlRow& getPitchRow() noexcept { return pitchRow; }
    PolarPerspectiveControlRow& getRollRow() noexcept { return rollRow; }
    PolarPerspectiveControlRow& getViewDepthRow() noexcept { return viewDepthRow; }
    PolarPerspectiveControlRow& getPerspectiveRow() noexcept { return perspectiveRow; }

private:
    /* Must stay declared before the rows: they take a reference to it when constructed, and
       reverse destruction order keeps it alive until they are gone. */
    PolarPerspectiveSliderLookAndFeel lookAndFeel;
    PolarPerspectiveControlRow yawRow, pitchRow, rollRow, viewDepthRow, perspectiveRow;
    ChangeCallback onChange;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PolarPerspectiveControlPanel)
};

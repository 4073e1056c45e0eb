#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

/**
    Keeps one control and one parameter in step, as JUCE's parameter attachments do (range, skew, snapping,
    text and default of the parameter on a slider; drags as one gesture; clicks and menu choices as complete
    gestures; undo transactions), with two differences that matter inside a host:

    - The control shows the parameter's value the moment the binding exists, on whichever thread it is
      built, as long as that thread may touch components (the message thread, or a thread holding the
      message manager's lock). A VST3 host on Linux builds the editor on its own thread under that lock,
      before the plug-in's message thread has moved to it; JUCE's attachments would post their first value
      there and show a placeholder meanwhile.
    - A value the binding has shown is never sent back to the parameter, so a value-changed notification
      still queued from a control's construction cannot overwrite the parameter.

    Every bound control carries its parameter's id in the component property `boundParameterId`.
*/
class ParameterBinding : private juce::AudioProcessorParameter::Listener, private juce::AsyncUpdater
{
public:
    /** The component property that holds a bound control's parameter id. */
    static const juce::Identifier boundParameterId;

    /** `show` receives the denormalised value whenever the control should display it. */
    ParameterBinding (juce::RangedAudioParameter& parameter, std::function<void (float)> show,
                      juce::UndoManager* undoManager);
    ~ParameterBinding() override;

    /** Shows the parameter's current value: at once where components may be touched, else through the loop. */
    void sendInitialUpdate();

    void setValueAsCompleteGesture (float denormalisedValue);
    void beginGesture();
    void setValueAsPartOfGesture (float denormalisedValue);
    void endGesture();

    juce::RangedAudioParameter& getParameter() const noexcept { return parameter; }

    /** True on the message thread and on a thread holding the message manager's lock. */
    static bool mayTouchComponents();

private:
    void parameterValueChanged (int, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void handleAsyncUpdate() override;
    void showParameterValue (bool evenIfShown);

    template <typename Callback>
    void callIfParameterValueChanged (float denormalisedValue, Callback&& callback);

    juce::RangedAudioParameter& parameter;
    juce::UndoManager* undoManager = nullptr;
    std::function<void (float)> show;
    std::optional<float> lastShownValue; // the normalised value shown last; touched where components may be

    JUCE_DECLARE_NON_COPYABLE (ParameterBinding)
};

/** Tags a control with the id of the parameter bound to it for as long as the tag lives. */
class BoundParameterTag
{
public:
    BoundParameterTag (juce::Component& control, const juce::String& parameterId);
    ~BoundParameterTag();

private:
    juce::Component::SafePointer<juce::Component> control;
    JUCE_DECLARE_NON_COPYABLE (BoundParameterTag)
};

class SliderParameterBinding : private juce::Slider::Listener
{
public:
    SliderParameterBinding (juce::RangedAudioParameter& parameter, juce::Slider& slider,
                            juce::UndoManager* undoManager = nullptr);
    ~SliderParameterBinding() override;

private:
    void show (float value);
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    juce::Slider& slider;
    BoundParameterTag tag;
    ParameterBinding binding;
    std::optional<double> shownValue;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (SliderParameterBinding)
};

class ButtonParameterBinding : private juce::Button::Listener
{
public:
    ButtonParameterBinding (juce::RangedAudioParameter& parameter, juce::Button& button,
                            juce::UndoManager* undoManager = nullptr);
    ~ButtonParameterBinding() override;

private:
    void show (float value);
    void buttonClicked (juce::Button*) override;

    juce::Button& button;
    BoundParameterTag tag;
    ParameterBinding binding;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (ButtonParameterBinding)
};

class ComboBoxParameterBinding : private juce::ComboBox::Listener
{
public:
    ComboBoxParameterBinding (juce::RangedAudioParameter& parameter, juce::ComboBox& comboBox,
                              juce::UndoManager* undoManager = nullptr);
    ~ComboBoxParameterBinding() override;

private:
    void show (float value);
    void comboBoxChanged (juce::ComboBox*) override;

    juce::ComboBox& comboBox;
    juce::RangedAudioParameter& parameter;
    BoundParameterTag tag;
    ParameterBinding binding;
    std::optional<int> shownIndex;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (ComboBoxParameterBinding)
};

/** Binds a control to the tree's parameter with the tree's undo manager; null when the tree has no such id. */
std::unique_ptr<SliderParameterBinding> bindParameter (juce::AudioProcessorValueTreeState& tree,
                                                       const juce::String& parameterId, juce::Slider& slider);
std::unique_ptr<ButtonParameterBinding> bindParameter (juce::AudioProcessorValueTreeState& tree,
                                                       const juce::String& parameterId, juce::Button& button);
std::unique_ptr<ComboBoxParameterBinding> bindParameter (juce::AudioProcessorValueTreeState& tree,
                                                         const juce::String& parameterId, juce::ComboBox& comboBox);

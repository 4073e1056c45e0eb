/*
 * Connects sliders, buttons and combo boxes to audio parameters in both directions. A parameter
 * change reaches a ParameterBinding, which shows it at once where components may be touched and
 * otherwise through an async update; the show callback then sets the control. A user's change goes
 * the other way, from the control's listener callback through the binding to the host. Two guards
 * stop echoes: a flag set while the binding itself moves the control, and the last shown value,
 * which filters notifications that arrive after that flag is down.
 */
#include "ui/foundation/ParameterBinding.h"

// Shared by BoundParameterTag, which writes and removes the property, and by code that wants to
// find out which parameter a control belongs to.
const juce::Identifier ParameterBinding::boundParameterId { "orvalentBoundParameterId" };

// Registers for changes but shows nothing yet. The owner calls sendInitialUpdate once its control
// is set up, because show reaches back into that owner.
ParameterBinding::ParameterBinding (juce::RangedAudioParameter& parameterToUse, std::function<void (float)> showValue,
                                    juce::UndoManager* undoManagerToUse)
    : parameter (parameterToUse), undoManager (undoManagerToUse), show (std::move (showValue))
{
    parameter.addListener (this);
}

// Stops listening before cancelling. In the other order a change from a host thread could queue a
// new update between the two calls, to be delivered to a destroyed object.
ParameterBinding::~ParameterBinding()
{
    parameter.removeListener (this);
    cancelPendingUpdate();
}

bool ParameterBinding::mayTouchComponents() { return juce::MessageManager::existsAndIsLockedByCurrentThread(); }

// Takes the same route as a real change, so the choice between showing now and queueing is made in
// one place. Both arguments are ignored there.
void ParameterBinding::sendInitialUpdate() { parameterValueChanged ({}, parameter.getValue()); }

// For changes that are over in one step, such as a click or a menu choice. When the parameter
// already has the value, no gesture is opened and no undo transaction begun.
void ParameterBinding::setValueAsCompleteGesture (float denormalisedValue)
{
    callIfParameterValueChanged (denormalisedValue,
                                 [this] (float normalised)
                                 {
                                     beginGesture();
                                     parameter.setValueNotifyingHost (normalised);
                                     endGesture();
                                 });
}

// Must be matched by endGesture. The new undo transaction comes first, so that what the gesture
// changes is undone together and apart from earlier edits.
void ParameterBinding::beginGesture()
{
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();
    parameter.beginChangeGesture();
}

// For the steps between beginGesture and endGesture, as in a slider drag; it opens no gesture of
// its own.
void ParameterBinding::setValueAsPartOfGesture (float denormalisedValue)
{
    callIfParameterValueChanged (denormalisedValue,
                                 [this] (float normalised) { parameter.setValueNotifyingHost (normalised); });
}

void ParameterBinding::endGesture() { parameter.endChangeGesture(); }

// Compares in the normalised 0 to 1 range, the form in which the parameter keeps its value. With a
// linear range of 0 to 10, a control value of 5 becomes 0.5 and is passed on unless the parameter
// is at exactly 0.5.
template <typename Callback>
void ParameterBinding::callIfParameterValueChanged (float denormalisedValue, Callback&& callback)
{
    const auto normalised = parameter.convertTo0to1 (denormalisedValue);
    if (parameter.getValue() != normalised)
        callback (normalised);
}

// May arrive on any thread, including the audio thread, and also synchronously from this binding's
// own setValueNotifyingHost. The arguments are unused because showParameterValue reads the
// parameter itself.
void ParameterBinding::parameterValueChanged (int, float)
{
    if (mayTouchComponents())
    {
        // An update still queued would repeat what is shown here with the current value.
        cancelPendingUpdate();
        showParameterValue (true);
    }
    else
    {
        // Several changes before the message loop runs are merged into one update, which then
        // shows the newest value.
        triggerAsyncUpdate();
    }
}

// Passes false, so a late update for a value already on display leaves the control alone.
void ParameterBinding::handleAsyncUpdate() { showParameterValue (false); }

void ParameterBinding::showParameterValue (bool evenIfShown)
{
    // The parameter's value now, not the one the notification carried: a host thread's notification may
    // arrive after a newer value was set and shown here, and must not bring the older one back. Nor may a
    // late one for the value shown last replace what the user has chosen since, before the control's own
    // (queued) change notification reached the parameter.
    const auto value = parameter.getValue();
    // Exact comparison is intended: both sides are normalised values read from the same parameter.
    if (! evenIfShown && lastShownValue == value)
        return;
    // Recorded before show runs, so a change that show triggers finds the value already noted.
    lastShownValue = value;
    if (show != nullptr)
        show (parameter.convertFrom0to1 (value));
}

//==============================================================================
BoundParameterTag::BoundParameterTag (juce::Component& controlToTag, const juce::String& parameterId)
    : control (&controlToTag)
{
    // The id is stored under one fixed property name, so a control carries one parameter id at a
    // time.
    controlToTag.getProperties().set (ParameterBinding::boundParameterId, parameterId);
}

BoundParameterTag::~BoundParameterTag()
{
    // The safe pointer turns null when the control is deleted first, and then there is nothing
    // left to clean up.
    if (control != nullptr)
        control->getProperties().remove (ParameterBinding::boundParameterId);
}

//==============================================================================
SliderParameterBinding::SliderParameterBinding (juce::RangedAudioParameter& parameter, juce::Slider& sliderToUse,
                                                juce::UndoManager* undoManager)
    : slider (sliderToUse), tag (sliderToUse, parameter.paramID),
      binding (
          parameter, [this] (float value) { show (value); }, undoManager)
{
    // The two text functions live in the slider and may outlast this binding, so they capture the
    // parameter's address and not this. The parameter must outlive the slider's use of them.
    auto* param = &parameter;
    // Typed text goes through the parameter's own parser, which yields a normalised value, and is
    // then turned into the slider's units.
    slider.valueFromTextFunction = [param] (const juce::String& text)
    { return (double) param->convertFrom0to1 (param->getValueForText (text)); };
    // The way back: slider units to normalised, then the parameter's own formatting. The 0 sets no
    // length limit on the text.
    slider.textFromValueFunction = [param] (double value)
    { return param->getText (param->convertTo0to1 ((float) value), 0); };
    // A double click returns to the parameter's default, converted from normalised to slider
    // units.
    slider.setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()));

    // The slider's range keeps the parameter's mapping while the slider may narrow its ends.
    auto range = parameter.getNormalisableRange();
    // Each of the three functions below holds its own copy of the range and overwrites the ends
    // with those the slider passes in, so skew or custom mapping functions survive the float to
    // double change.
    auto withEnds = [range] (double start, double end) mutable
    {
        range.start = (float) start;
        range.end = (float) end;
        return range;
    };
    juce::NormalisableRange<double> sliderRange {
        (double) range.start, (double) range.end,
        [withEnds] (double start, double end, double normalised) mutable
        { return (double) withEnds (start, end).convertFrom0to1 ((float) normalised); },
        [withEnds] (double start, double end, double value) mutable
        { return (double) withEnds (start, end).convertTo0to1 ((float) value); },
        [withEnds] (double start, double end, double value) mutable
        { return (double) withEnds (start, end).snapToLegalValue ((float) value); }
    };
    // The constructor that takes functions leaves these three at their defaults, so they are
    // copied over by hand; the slider reads the interval for its step size and number of decimals.
    sliderRange.interval = range.interval;
    sliderRange.skew = range.skew;
    sliderRange.symmetricSkew = range.symmetricSkew;
    slider.setNormalisableRange (sliderRange);

    // Comes after the range is set, since a value shown earlier would be limited to the slider's
    // old range.
    binding.sendInitialUpdate();
    // setValue reports nothing when the value is unchanged, so this makes sure the slider's own
    // hook runs once with the new range and text functions in place.
    slider.valueChanged();
    // Last, so the set-up steps above cannot reach sliderValueChanged as if the user had moved the
    // slider.
    slider.addListener (this);
}

SliderParameterBinding::~SliderParameterBinding() { slider.removeListener (this); }

// Moves the slider on the parameter's behalf without sending the value back.
void SliderParameterBinding::show (float value)
{
    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    // A synchronous notification runs while ignoreCallbacks is still true; an asynchronous one
    // would come after the flag has dropped.
    slider.setValue (value, juce::sendNotificationSync);
    // Read back from the slider and not taken from value, because the slider may have snapped or
    // limited it.
    shownValue = slider.getValue();
}

void SliderParameterBinding::sliderValueChanged (juce::Slider*)
{
    if (ignoreCallbacks)
        return;
    // Catches notifications queued earlier and delivered after show has returned. If -6 was shown
    // and the slider still stands at -6, nobody has moved it and nothing is sent.
    if (shownValue.has_value() && slider.getValue() == *shownValue)
        return;
    // From here on the user's value counts. Without the reset, moving away and back to the shown
    // value before the next show would be mistaken for an echo, and the parameter would keep the
    // value in between.
    shownValue.reset();
    binding.setValueAsPartOfGesture ((float) slider.getValue());
}

// Brackets the value changes of a drag, so the host sees one gesture and undo takes the drag back
// as a whole.
void SliderParameterBinding::sliderDragStarted (juce::Slider*) { binding.beginGesture(); }

void SliderParameterBinding::sliderDragEnded (juce::Slider*) { binding.endGesture(); }

//==============================================================================
ButtonParameterBinding::ButtonParameterBinding (juce::RangedAudioParameter& parameter, juce::Button& buttonToUse,
                                                juce::UndoManager* undoManager)
    : button (buttonToUse), tag (buttonToUse, parameter.paramID),
      binding (
          parameter, [this] (float value) { show (value); }, undoManager)
{
    // The state is set before listening starts, so building the binding never counts as a click.
    binding.sendInitialUpdate();
    button.addListener (this);
}

ButtonParameterBinding::~ButtonParameterBinding() { button.removeListener (this); }

// Switch parameters run from 0 to 1, and the midpoint decides: 0.5 and above is on.
void ButtonParameterBinding::show (float value)
{
    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    // Setting the state with a notification also tells the button's listeners, this one among
    // them, which is why the flag must be up.
    button.setToggleState (value >= 0.5f, juce::sendNotificationSync);
}

void ButtonParameterBinding::buttonClicked (juce::Button*)
{
    // The toggle state is read after the button has changed it, so it is already the new value.
    if (! ignoreCallbacks)
        binding.setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}

//==============================================================================
ComboBoxParameterBinding::ComboBoxParameterBinding (juce::RangedAudioParameter& parameterToUse,
                                                    juce::ComboBox& comboBoxToUse, juce::UndoManager* undoManager)
    : comboBox (comboBoxToUse), parameter (parameterToUse), tag (comboBoxToUse, parameterToUse.paramID),
      binding (
          parameterToUse, [this] (float value) { show (value); }, undoManager)
{
    // Needs the combo box to hold its items already, since show derives the index from their
    // number.
    binding.sendInitialUpdate();
    comboBox.addListener (this);
}

ComboBoxParameterBinding::~ComboBoxParameterBinding() { comboBox.removeListener (this); }

// Spreads the items evenly over the normalised range: with five items a normalised 0.5 gives 0.5 *
// 4 = 2, the third item.
void ComboBoxParameterBinding::show (float value)
{
    const auto index = juce::roundToInt (parameter.convertTo0to1 (value) * (float) (comboBox.getNumItems() - 1));
    // Noted even when the box already stands at this index, so a notification still queued from
    // filling the box is recognised as an echo.
    shownIndex = index;
    if (index == comboBox.getSelectedItemIndex())
        return;
    const juce::ScopedValueSetter<bool> ignoring (ignoreCallbacks, true);
    comboBox.setSelectedItemIndex (index, juce::sendNotificationSync);
    // Read back because the box may not have taken the index as given.
    shownIndex = comboBox.getSelectedItemIndex();
}

// The reverse of show: the chosen index becomes a normalised value, then the parameter's own
// units, and is sent as one complete gesture.
void ComboBoxParameterBinding::comboBoxChanged (juce::ComboBox*)
{
    if (ignoreCallbacks)
        return;
    const auto selected = comboBox.getSelectedItemIndex();
    // A queued notification for the item the binding itself selected; sending it could overwrite a
    // newer parameter value.
    if (shownIndex.has_value() && selected == *shownIndex)
        return;
    // Makes a later return to the same item count as a choice of the user again.
    shownIndex.reset();

    const auto numItems = comboBox.getNumItems();
    // With five items, index 3 gives 3 / 4 = 0.75, which show turns back into 3. A single item has
    // no range to spread over and maps to 0, which also avoids dividing by zero.
    const auto normalised = numItems > 1 ? (float) selected / (float) (numItems - 1) : 0.0f;
    binding.setValueAsCompleteGesture (parameter.convertFrom0to1 (normalised));
}

//==============================================================================
namespace
{
// Common body of the three bindParameter overloads. The caller owns the result and must destroy it
// before the control and the tree, since the binding's destructor uses both.
template <typename Binding, typename Control>
std::unique_ptr<Binding> bindTreeParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                                            Control& control)
{
    if (auto* parameter = tree.getParameter (parameterId))
        return std::make_unique<Binding> (*parameter, control, tree.undoManager);
    // An unknown id stops a debug build here; a release build goes on with a null result, leaving
    // the control unbound.
    jassertfalse;
    return {};
}
} // namespace

// The overload is picked by the control's static type, so pass a slider as juce::Slider or a class
// derived from it.
std::unique_ptr<SliderParameterBinding> bindParameter (juce::AudioProcessorValueTreeState& tree,
                                                       const juce::String& parameterId, juce::Slider& slider)
{
    return bindTreeParameter<SliderParameterBinding> (tree, parameterId, slider);
}

// Meant for buttons with a toggle state, since that state is what is sent and shown.
std::unique_ptr<ButtonParameterBinding> bindParameter (juce::AudioProcessorValueTreeState& tree,
                                                       const juce::String& parameterId, juce::Button& button)
{
    return bindTreeParameter<ButtonParameterBinding> (tree, parameterId, button);
}

// Fill the box before calling, because the index is worked out from the number of items at that
// moment.
std::unique_ptr<ComboBoxParameterBinding> bindParameter (juce::AudioProcessorValueTreeState& tree,
                                                         const juce::String& parameterId, juce::ComboBox& comboBox)
{
    return bindTreeParameter<ComboBoxParameterBinding> (tree, parameterId, comboBox);
}

/*
 * Lets the framework's label open its field, then takes the label out of the modal state and puts
 * a desktop-wide press listener in its place. The listener is registered from editorShown to
 * editorAboutToBeHidden, and a press elsewhere in the window closes the field through the label's
 * own key handlers.
 */
#include "ui/widgets/ValueEntryLabel.h"

ValueEntryLabel::~ValueEntryLabel()
{
    cancelPendingUpdate();
    // The desktop keeps a raw pointer to pressWatch, so it must be removed before that member is
    // destroyed.
    stopWatchingPresses();
}

void ValueEntryLabel::mouseUp (const juce::MouseEvent& event)
{
    juce::Label::mouseUp (event);
    leaveModalState();
}

void ValueEntryLabel::mouseDoubleClick (const juce::MouseEvent& event)
{
    juce::Label::mouseDoubleClick (event);
    leaveModalState();
}

void ValueEntryLabel::focusGained (FocusChangeType cause)
{
    juce::Label::focusGained (cause);
    leaveModalState();
}

void ValueEntryLabel::editorShown (juce::TextEditor* field)
{
    juce::Label::editorShown (field);
    // The base class enters the modal state only after this call returns, so leaving it has to
    // wait for the message loop.
    triggerAsyncUpdate();
    if (! watchingPresses)
    {
        juce::Desktop::getInstance().addGlobalMouseListener (&pressWatch);
        watchingPresses = true;
    }
}

void ValueEntryLabel::editorAboutToBeHidden (juce::TextEditor* field)
{
    stopWatchingPresses();
    juce::Label::editorAboutToBeHidden (field);
}

void ValueEntryLabel::leaveModalState()
{
    if (isCurrentlyModal (false))
        exitModalState (0);
}

void ValueEntryLabel::stopWatchingPresses()
{
    if (watchingPresses)
    {
        juce::Desktop::getInstance().removeGlobalMouseListener (&pressWatch);
        watchingPresses = false;
    }
}

void ValueEntryLabel::PressWatch::mouseDown (const juce::MouseEvent& event)
{
    auto* pressed = event.eventComponent;
    auto* field = label.getCurrentTextEditor();
    // The field is a child of the label, so isParentOf also covers presses inside it.
    if (field == nullptr || pressed == nullptr || pressed == &label || label.isParentOf (pressed))
        return;
    // Presses in other windows (another instance's editor, the host's) leave the field to its focus.
    if (pressed->getTopLevelComponent() != label.getTopLevelComponent())
        return;
    if (label.doesLossOfFocusDiscardChanges())
        label.textEditorEscapeKeyPressed (*field);
    else
        label.textEditorReturnKeyPressed (*field);
}

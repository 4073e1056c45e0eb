#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A label whose text a click turns into a field for typing a value, committed as the framework's label
    commits it (Return, or the field losing the keyboard focus) and also by a press anywhere else in the
    label's window.

    The framework's label makes itself modal while its field is open, and its modal state is one per
    process: a field left open in one plug-in instance's editor then swallowed the presses and keyboard
    focus of every other instance's editor, and raised its own window over theirs each time they were
    brought to the front, so that a press in another editor landed on this one's controls. This label
    leaves that state as soon as the field opens and watches the presses itself; a press elsewhere commits or
    discards the field as losing the focus would. Message thread only.
*/
class ValueEntryLabel : public juce::Label, private juce::AsyncUpdater
{
public:
    using juce::Label::Label;
    ~ValueEntryLabel() override;

    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void focusGained (FocusChangeType cause) override;

protected:
    void editorShown (juce::TextEditor* field) override;
    void editorAboutToBeHidden (juce::TextEditor* field) override;

private:
    /** Commits the field when a press lands elsewhere in the label's window. */
    class PressWatch : public juce::MouseListener
    {
    public:
        explicit PressWatch (ValueEntryLabel& owner) : label (owner) {}
        void mouseDown (const juce::MouseEvent& event) override;

    private:
        ValueEntryLabel& label;
    };

    void leaveModalState();
    // A field opened by other ways than a click (the accessibility press action) leaves the modal state once the
    // framework has entered it.
    void handleAsyncUpdate() override { leaveModalState(); }
    void stopWatchingPresses();

    PressWatch pressWatch { *this };
    bool watchingPresses = false;
};

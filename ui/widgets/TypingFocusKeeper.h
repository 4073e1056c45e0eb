#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Keeps the keyboard focus on the text field that a click in the watched component has just given it
    to. A click in a window that does not have the keyboard focus (the user was in the host's window or
    in another instance's editor) makes the window system focus that window; the framework then hands the
    focus back to the component that held it when the window lost it, after the click has already opened
    the field, and the keys typed next go there. The keeper notes the field each click leaves focused and,
    once the window's pending events are handled and for a short while after, gives the focus back to it
    when exactly that hand-back happened. A click elsewhere, a hidden field or the window losing the focus
    ends the watch. Message thread only.
*/
class TypingFocusKeeper : private juce::MouseListener, private juce::AsyncUpdater, private juce::Timer
{
public:
    explicit TypingFocusKeeper (juce::Component& componentToWatch);
    ~TypingFocusKeeper() override;

    /** Gives the focus back to the watched field when the window handed it to its earlier holder; true when
        it did. Ends the watch when the user moved on. */
    bool check();

    /** The field the last click left focused, while it is watched. */
    juce::Component* getField() const noexcept { return field.get(); }

    static constexpr int checkIntervalMs = 20;
    static constexpr int watchMs = 400;

private:
    void mouseDown (const juce::MouseEvent&) override { noteFocusAfterClick(); }
    void mouseUp (const juce::MouseEvent&) override { noteFocusAfterClick(); }
    void handleAsyncUpdate() override { check(); }
    void timerCallback() override;
    void noteFocusAfterClick();
    void endWatch();

    juce::Component& watched;
    juce::WeakReference<juce::Component> field;
    int checksLeft = 0;
};

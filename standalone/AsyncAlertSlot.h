#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/**
    Keeps at most one asynchronous alert alive. Showing a new alert closes the one still open;
    deleting the slot closes it too. The alert is built the way juce::AlertWindow::showAsync
    builds one (the look-and-feel's createAlertWindow, modal, deleted when dismissed), but the
    slot keeps a safe pointer to it, which showAsync does not hand out.

    Message thread only.
*/
class AsyncAlertSlot
{
public:
    AsyncAlertSlot();
    ~AsyncAlertSlot();

    /** Shows a warning with one "OK" button. onDismissed runs when the user dismisses this alert,
        not when it is closed by a newer alert or by the slot's deletion. */
    void showWarning (const juce::String& title, const juce::String& message, std::function<void()> onDismissed = {});

    /** Closes the alert without calling its dismissal callback. */
    void close();

    /** The alert on screen, or null. */
    juce::AlertWindow* getAlertWindow() const noexcept { return alert.getComponent(); }
    /** The message of the alert on screen; empty when there is none. */
    juce::String getMessage() const { return alert != nullptr ? shownMessage : juce::String(); }

private:
    juce::Component::SafePointer<juce::AlertWindow> alert;
    std::shared_ptr<bool> currentAlertIsLive;
    juce::String shownMessage;

    JUCE_DECLARE_NON_COPYABLE (AsyncAlertSlot)
};

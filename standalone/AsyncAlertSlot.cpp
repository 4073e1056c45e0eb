/*
 * Shows one modal warning at a time and can take it down silently. Each alert shares a heap flag
 * with its dismissal callback; close() clears the flag before deleting the window, which the modal
 * manager otherwise owns.
 */
#include "standalone/AsyncAlertSlot.h"

#include "ui/foundation/LocaleManager.h"

AsyncAlertSlot::AsyncAlertSlot() = default;

AsyncAlertSlot::~AsyncAlertSlot() { close(); }

void AsyncAlertSlot::showWarning (const juce::String& title, const juce::String& message,
                                  std::function<void()> onDismissed)
{
    close();
    shownMessage = message;

    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    std::unique_ptr<juce::AlertWindow> window (lookAndFeel.createAlertWindow (
        title, message, LocaleManager::getInstance().translate ("customnotificationdialog_ok"), {}, {},
        juce::MessageBoxIconType::WarningIcon, 1, nullptr));
    if (window == nullptr)
        return;

    auto isLive = std::make_shared<bool> (true);
    currentAlertIsLive = isLive;
    alert = window.get();

    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [isLive, onDismissed = std::move (onDismissed)] (int)
                                 {
                                     // Deleting the window also ends its modal state, which still
                                     // runs this callback later; the cleared flag stops it then.
                                     // The callback touches only its captures, so it may outlive
                                     // the slot.
                                     if (! *isLive)
                                         return;
                                     *isLive = false;
                                     if (onDismissed)
                                         onDismissed();
                                 }),
                             true);
    // The modal manager deletes the window from here on.
    window.release();
}

void AsyncAlertSlot::close()
{
    if (currentAlertIsLive != nullptr)
        *currentAlertIsLive = false;
    currentAlertIsLive.reset();

    if (auto* window = alert.getComponent())
        delete window;
    alert = nullptr;
}

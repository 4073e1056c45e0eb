#pragma once

#include "services/VersionCheckService.h"
#include "services/ui/UpdateDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/**
    A small notice over the editor: title, message and OK. It belongs to no one: OK, or its own timer,
    removes it from its parent and deletes it. Message thread only.
*/
class UpdateNoticeBox : public juce::Component, public juce::Timer
{
public:
    static constexpr int preferredWidth = 380;
    static constexpr int preferredHeight = 200;

    UpdateNoticeBox (const juce::String& titleText, const juce::String& messageText, int closeAfterMs);
    ~UpdateNoticeBox() override;

    /** Removes the box from its parent and deletes it. */
    void dismiss();

    juce::Label& getTitleLabel() noexcept { return title; }
    juce::Label& getMessageLabel() noexcept { return message; }
    juce::TextButton& getOkButton() noexcept { return ok; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** The time is over. */
    void timerCallback() override;

private:
    juce::Label title, message;
    juce::TextButton ok;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateNoticeBox)
};

/** The "You're Up to Date!" box of a manual check, with the installed version on the message's second
    line; it closes itself after 3 s. */
class NoUpdateDialog : public UpdateNoticeBox
{
public:
    static constexpr int closeDelayMs = 3000;
    NoUpdateDialog();
};

/** The box of a manual check that could not reach the service; it closes itself after 8 s. */
class UpdateCheckFailedDialog : public UpdateNoticeBox
{
public:
    static constexpr int closeDelayMs = 8000;
    UpdateCheckFailedDialog();
};

/**
    Asks the maker's service for a newer release when the editor opens, every 24 hours after that and
    whenever the user asks, and shows the answer: the update dialog for a newer release (notes unfolded
    for a manual check), the up-to-date box for a manual check that found nothing, the failure box for a
    manual check that failed (an automatic one fails silently). The request runs on the account
    dispatcher; everything else here runs on the message thread. Owned by the editor.
*/
class VersionManager : public juce::Timer
{
public:
    VersionManager() = default;
    ~VersionManager() override;

    /** Optional: called for a newer release, an up-to-date answer and a failed check (with its text). */
    std::function<void (const VersionCheckService::VersionInfo&)> onUpdateAvailable;
    std::function<void()> onUpToDate;
    std::function<void (const juce::String&)> onError;
    /** Optional: the area in which the update dialog is placed. */
    std::function<juce::Rectangle<int>()> anchorAreaProvider;

    /** The component the dialogs are added to. */
    juce::Component::SafePointer<juce::Component> targetComponent;
    /** The open update dialog. */
    std::unique_ptr<UpdateDialog> currentDialog;
    /** The next check was asked for by the user. */
    bool manualCheck = false;

    /** A check now, then one every 24 hours. */
    void startAutomaticChecks (juce::Component* target);
    /** One check asked for by the user. */
    void startManualCheck (juce::Component* target);
    void stopAutomaticChecks();

    /** Queues one check and returns at once. While online checks are off nothing is queued, and a
        manual check is answered as a failed connection. */
    void performVersionCheck();
    /** The answer of one check, back on the message thread; the target is the one captured when it was queued. */
    void handleVersionCheckResult (const VersionCheckService::CheckResult& result,
                                   juce::Component::SafePointer<juce::Component> target);

    void showUpdateDialog (const VersionCheckService::VersionInfo& info, bool expandNotes);
    void showNoUpdateDialog();
    /** The failure box; it replaces an earlier one that is still open. */
    void showCheckFailedDialog();

    void timerCallback() override;

private:
    /** Adds a notice box to the target, centred, in front and focused. */
    void showNoticeBox (UpdateNoticeBox* box);

    /** Notice boxes still open, closed with the manager (the editor holding them is going away). */
    juce::Array<juce::Component::SafePointer<UpdateNoticeBox>> openBoxes;
    /** Counts the update dialogs shown, so a close callback knows whether its dialog is still the current one. */
    int dialogsShown = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VersionManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionManager)
};

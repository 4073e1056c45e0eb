#pragma once

#include "services/VersionCheckService.h"
#include "services/ui/UpdateDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/**
    The small "You're Up to Date!" box of a manual check: title, message with the installed version on
    its second line, and OK. It belongs to no one: OK, or its own timer after 3 s, removes it from its
    parent and deletes it. Message thread only.
*/
class NoUpdateDialog : public juce::Component, public juce::Timer
{
public:
    static constexpr int preferredWidth = 380;
    static constexpr int preferredHeight = 200;
    static constexpr int closeDelayMs = 3000;

    NoUpdateDialog();
    ~NoUpdateDialog() override;

    /** Removes the box from its parent and deletes it. */
    void dismiss();

    juce::Label& getTitleLabel() noexcept { return title; }
    juce::Label& getMessageLabel() noexcept { return message; }
    juce::TextButton& getOkButton() noexcept { return ok; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** The 3 s are over. */
    void timerCallback() override;

private:
    juce::Label title, message;
    juce::TextButton ok;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoUpdateDialog)
};

/**
    Asks the maker's service for a newer release when the editor opens, every 24 hours after that and
    whenever the user asks, and shows the answer: the update dialog for a newer release (notes unfolded
    for a manual check), the up-to-date box for a manual check that found nothing. The request runs on
    the account dispatcher; everything else here runs on the message thread. Owned by the editor.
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

    /** Queues one check and returns at once (nothing is queued while online checks are off). */
    void performVersionCheck();
    /** The answer of one check, back on the message thread; the target is the one captured when it was queued. */
    void handleVersionCheckResult (const VersionCheckService::CheckResult& result,
                                   juce::Component::SafePointer<juce::Component> target);

    void showUpdateDialog (const VersionCheckService::VersionInfo& info, bool expandNotes);
    void showNoUpdateDialog();

    void timerCallback() override;

private:
    /** Up-to-date boxes still open, closed with the manager (the editor holding them is going away). */
    juce::Array<juce::Component::SafePointer<NoUpdateDialog>> openBoxes;
    /** Counts the update dialogs shown, so a close callback knows whether its dialog is still the current one. */
    int dialogsShown = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VersionManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionManager)
};

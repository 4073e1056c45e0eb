/*
 * Runs update checks on request and at a fixed interval, and turns each result into callbacks and
 * a card or notice over a target component. A check passes from performVersionCheck through the
 * service to handleVersionCheckResult, which picks one of three endings: failed, newer release, or
 * up to date. The update card belongs to the manager, while notice boxes delete themselves and are
 * tracked through pointers that turn null. Results and close callbacks hold a weak reference to
 * the manager, so those arriving after its destruction do nothing.
 */
#include "services/ui/VersionManager.h"

#include "ui/widgets/DialogPillLookAndFeel.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeColours.h"

namespace
{
juce::String translateOr (const char* key, const char* fallback)
{
    const auto text = LocaleManager::getInstance().translate (key);
    return text.isEmpty() ? juce::String (fallback) : text;
}

// False both when the component has been deleted, since the SafePointer is then null, and when it
// exists but sits in no parent.
bool hasParent (const juce::Component::SafePointer<juce::Component>& target)
{
    return target != nullptr && target->getParentComponent() != nullptr;
}
} // namespace

//==============================================================================
UpdateNoticeBox::UpdateNoticeBox (const juce::String& titleText, const juce::String& messageText, int closeAfterMs)
{
    title.setText (titleText, juce::dontSendNotification);
    title.setFont (makeFont (22.0f, true));
    title.setJustificationType (juce::Justification::centred);
    title.setColour (juce::Label::textColourId, ThemeColours::textPrimary);
    addAndMakeVisible (title);

    message.setText (messageText, juce::dontSendNotification);
    message.setFont (makeFont (14.0f));
    message.setJustificationType (juce::Justification::centred);
    message.setColour (juce::Label::textColourId, ThemeColours::textSecondary);
    addAndMakeVisible (message);

    // The dialogs' pill, whose text contrasts with its body in every theme (the default button body is
    // dark, so the theme's primary text would vanish on it in a light theme).
    ok.setButtonText (translateOr ("customnotificationdialog_ok", "OK"));
    ok.setLookAndFeel (&DialogPillButtonLookAndFeel::getSharedInstance());
    ok.setColour (juce::TextButton::textColourOffId, getContrastingTextColour (ThemeColours::buttonSurface, 1.0f));
    ok.onClick = [this] { dismiss(); };
    addAndMakeVisible (ok);

    setWantsKeyboardFocus (true);
    setSize (preferredWidth, preferredHeight);
    // The time runs from construction, so a box should be shown right after it is created.
    startTimer (closeAfterMs);
}

// Detaches the shared look-and-feel, which this box does not own, while the button still exists.
UpdateNoticeBox::~UpdateNoticeBox() { ok.setLookAndFeel (nullptr); }

// Shared by the OK button, the timeout and the manager. The box must have been created with new,
// and callers must not touch it afterwards.
void UpdateNoticeBox::dismiss()
{
    stopTimer();
    // The parent may already be gone: a JUCE parent detaches its children on destruction without
    // deleting them, and the running timer then still frees the box.
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
    delete this;
}

void UpdateNoticeBox::timerCallback() { dismiss(); }

void UpdateNoticeBox::resized()
{
    // The rows need 36 + 8 + 50 + 8 + 36 = 138 pixels plus 20 above and below, 178 in all. In a
    // lower box removeFromTop hands out what is left, so the button row shrinks first.
    auto area = getLocalBounds().reduced (24, 20);
    title.setBounds (area.removeFromTop (36));
    area.removeFromTop (8);
    message.setBounds (area.removeFromTop (50));
    area.removeFromTop (8);
    const auto buttonRow = area.removeFromTop (36);
    ok.setBounds (buttonRow.withSizeKeepingCentre (juce::jmin (100, buttonRow.getWidth()), buttonRow.getHeight()));
}

void UpdateNoticeBox::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The inset of 1 keeps the 2-pixel outline, which is centred on this edge, inside the
    // component. The jmax calls stop a tiny box from giving a negative size.
    const juce::Rectangle<float> r (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f));

    g.setColour (ThemeColours::shadow);
    g.fillRoundedRectangle (r, 12.0f);

    juce::ColourGradient frame (ThemeColours::accentSecondary, 1.0f, 1.0f, ThemeColours::accentFuchsia, w - 1.0f,
                                h - 1.0f, false);
    frame.addColour (0.5, ThemeColours::accentOrchid);
    g.setGradientFill (frame);
    g.drawRoundedRectangle (r, 12.0f, 2.0f);

    // A radial glow that fades from the centre to nothing at 0.6 of the height: 120 pixels out for
    // a box 200 high. Its fill starts 3 pixels in, clear of the outline.
    g.setGradientFill (juce::ColourGradient (ThemeColours::accentOrchid.withAlpha ((juce::uint8) 0x30), w / 2.0f,
                                             h / 2.0f, ThemeColours::accentOrchid.withAlpha ((juce::uint8) 0),
                                             w / 2.0f + 0.6f * h, h / 2.0f, true));
    g.fillRoundedRectangle (3.0f, 3.0f, juce::jmax (w - 6.0f, 0.0f), juce::jmax (h - 6.0f, 0.0f), 10.0f);
}

NoUpdateDialog::NoUpdateDialog()
    : UpdateNoticeBox (translateOr ("update_no_update_title", "You're Up to Date!"),
                       translateOr ("update_no_update_message", "You are running the latest version.") + "\n" +
                           VersionCheckService::getCurrentVersion(),
                       closeDelayMs)
{
}

UpdateCheckFailedDialog::UpdateCheckFailedDialog()
    : UpdateNoticeBox (translateOr ("update_check_failed_title", "Couldn't Check for Updates"),
                       translateOr ("update_check_failed_message", "The update server could not be reached."),
                       closeDelayMs)
{
}

//==============================================================================
VersionManager::~VersionManager()
{
    stopTimer();
    // From here pending check results and posted close callbacks find a null manager, before the
    // members they would use are destroyed.
    masterReference.clear();
    currentDialog.reset();
    // The boxes are children of the target and not owned here, so they would otherwise stay on
    // screen until their own timeout. Dismissing one only nulls its entry, so the loop stays
    // valid.
    for (auto& box : openBoxes)
        if (auto* open = box.getComponent())
            open->dismiss();
    targetComponent = nullptr;
}

// Checks once immediately, then after each interval. Calling it again restarts the interval.
void VersionManager::startAutomaticChecks (juce::Component* target)
{
    targetComponent = target;
    manualCheck = false;
    performVersionCheck();
    startTimer (VersionCheckService::automaticCheckIntervalMs);
}

void VersionManager::startManualCheck (juce::Component* target)
{
    targetComponent = target;
    manualCheck = true;
    performVersionCheck();
}

// A check already queued is not cancelled and can still deliver its result.
void VersionManager::stopAutomaticChecks() { stopTimer(); }

void VersionManager::timerCallback()
{
    manualCheck = false;
    performVersionCheck();
}

void VersionManager::performVersionCheck()
{
    const auto language = LocaleManager::getInstance().getCurrentLanguage();
    const juce::WeakReference<VersionManager> weak (this);
    // Each check keeps its own target, so a later check started for another component does not
    // redirect this result.
    const auto target = targetComponent;

    const auto translate = [] (const juce::String& key) { return LocaleManager::getInstance().translate (key); };
    const auto deliver = [weak, target] (const VersionCheckService::CheckResult& result)
    {
        if (auto* manager = weak.get())
            manager->handleVersionCheckResult (result, target);
    };

    // An automatic check that could not be queued ends silently here; only a manual one goes on to
    // report the failure.
    if (VersionCheckService::queueCheck (language, manualCheck, translate, deliver) || ! manualCheck)
        return;

    // Nothing could be queued: the user still hears that the service was not reached.
    VersionCheckService::CheckResult unreachable;
    unreachable.manual = true;
    unreachable.error = translate ("version_check_connection_failed");
    // Posted rather than called directly, so that the caller's startManualCheck returns before the
    // failure is reported.
    juce::MessageManager::callAsync ([deliver, unreachable] { deliver (unreachable); });
}

// The callbacks fire even when the target is gone or detached; only the visible part depends on
// it. The result's own flag says whether the check was manual, as the member may have changed
// since.
void VersionManager::handleVersionCheckResult (const VersionCheckService::CheckResult& result,
                                               juce::Component::SafePointer<juce::Component> target)
{
    if (! result.success)
    {
        if (onError)
            onError (result.error);
        if (result.shouldShowFailureBox() && hasParent (target))
        {
            targetComponent = target;
            showCheckFailedDialog();
        }
        return;
    }

    if (result.isUpdateAvailable())
    {
        if (onUpdateAvailable)
            onUpdateAvailable (result.info);
        if (hasParent (target))
        {
            targetComponent = target;
            showUpdateDialog (result.info, result.shouldExpandNotes());
        }
        return;
    }

    if (onUpToDate)
        onUpToDate();
    if (result.manual)
    {
        if (hasParent (target))
        {
            targetComponent = target;
            showNoUpdateDialog();
        }
        manualCheck = false;
    }
}

void VersionManager::showUpdateDialog (const VersionCheckService::VersionInfo& info, bool expandNotes)
{
    if (! hasParent (targetComponent))
        return;

    currentDialog.reset();

    auto dialog = std::make_unique<UpdateDialog> (info, expandNotes);
    if (anchorAreaProvider)
    {
        // Placement is set before updateBounds below, which positions the card.
        dialog->placementMode = 1;
        dialog->anchorArea = anchorAreaProvider();
        dialog->anchorAreaProvider = anchorAreaProvider;
    }

    targetComponent->addAndMakeVisible (*dialog);
    dialog->updateBounds();
    dialog->scheduleFrostedBackgroundCapture();
    dialog->toFront (true);
    dialog->setAlwaysOnTop (true);
    dialog->grabKeyboardFocus();

    currentDialog = std::move (dialog);

    // A late close of a dialog that was already replaced leaves the newer one open.
    const juce::WeakReference<VersionManager> weak (this);
    // Each card remembers its number. If card 1 is replaced by card 2, dialogsShown is 2, so a
    // late close from card 1 compares 1 with 2 and does nothing.
    const auto close = [weak, shown = ++dialogsShown]
    {
        if (auto* manager = weak.get(); manager != nullptr && manager->dialogsShown == shown)
            manager->currentDialog.reset();
    };
    currentDialog->onDownloadFinished = close;
    currentDialog->onDismiss = close;
}

void VersionManager::showNoUpdateDialog()
{
    if (! hasParent (targetComponent))
        return;

    // A card still offering a release would contradict the notice, so it goes first.
    currentDialog.reset();
    showNoticeBox (new NoUpdateDialog());
}

void VersionManager::showCheckFailedDialog()
{
    if (! hasParent (targetComponent))
        return;

    // An open update dialog stays: it still offers the release it found.
    for (auto& open : openBoxes)
        if (auto* earlier = dynamic_cast<UpdateCheckFailedDialog*> (open.getComponent()))
            earlier->dismiss();
    showNoticeBox (new UpdateCheckFailedDialog());
}

void VersionManager::showNoticeBox (UpdateNoticeBox* box)
{
    auto& target = *targetComponent;
    target.addAndMakeVisible (box);
    // Leaves at least 16 pixels on each side: a target 300 wide limits the box to 268.
    const auto w = juce::jmin (target.getWidth() - 32, UpdateNoticeBox::preferredWidth);
    const auto h = juce::jmin (target.getHeight() - 32, UpdateNoticeBox::preferredHeight);
    box->setBounds ((target.getWidth() - w) / 2, (target.getHeight() - h) / 2, w, h);
    box->toFront (true);
    box->grabKeyboardFocus();

    // Entries of boxes that have deleted themselves are null by now; dropping them here keeps the
    // list from growing with every notice.
    openBoxes.removeIf ([] (const auto& open) { return open == nullptr; });
    openBoxes.add (box);
}

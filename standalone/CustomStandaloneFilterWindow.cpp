/*
 * Builds the main window around the plug-in holder and carries it through saving, resetting and
 * closing. The constructor makes the holder first, since the editor, the size limits and the saved
 * position draw on its processor or files, and puts the window on the desktop last. The destructor
 * and resetToDefaultState() both release the processor and detach the editor before deleting
 * either. Menu choices, and mute changes made off the message thread, come back through later
 * calls guarded by safe pointers, so they may arrive after the window has gone.
 */
#include "standalone/CustomStandaloneFilterWindow.h"

#include "platform/ProcessStart.h"
#include "platform/WindowFrame.h"
#include "standalone/WindowPlacement.h"
#include "ui/foundation/LocaleManager.h"

#include <cstdio>
#include <cstdlib>

namespace
{
// Stays set until the holder has been destroyed, so its teardown code can still find the window.
CustomStandaloneFilterWindow* liveWindow = nullptr;

// Set to 1, the program prints the time from its start to the first paint of its window and quits.
constexpr const char* firstPaintReportVariable = "ORVALENT_REPORT_FIRST_PAINT";

constexpr int optionsButtonX = 8;
constexpr int optionsButtonY = 6;
constexpr int optionsButtonWidth = 60;
constexpr int optionsButtonHeightInset = 8;

CustomStandalonePluginHolder::Options makeHolderOptions (const juce::String& preferredDefaultDeviceName)
{
    CustomStandalonePluginHolder::Options options;
    options.preferredDefaultDeviceName = preferredDefaultDeviceName;
    return options;
}

void logFailedWrite (StateSaveResult result, const juce::File& file)
{
    if (result == StateSaveResult::failed)
        juce::Logger::writeToLog ("Orvalent Crossfeed 2: could not write " + file.getFullPathName());
}
} // namespace

//==============================================================================
CustomStandaloneFilterWindow::CustomStandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour,
                                                            const juce::String& preferredDefaultDeviceName)
    : CustomStandaloneFilterWindow (title, backgroundColour, makeHolderOptions (preferredDefaultDeviceName))
{
}

CustomStandaloneFilterWindow::CustomStandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour,
                                                            CustomStandalonePluginHolder::Options holderOptions,
                                                            std::function<void()> quit)
    : juce::DocumentWindow (title, backgroundColour,
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false),
      optionsButton ("Options"), requestQuit (std::move (quit))
{
    // An empty std::function throws when called, so requestQuit is filled here, before anything
    // can call it.
    if (! requestQuit)
        requestQuit = [] { juce::JUCEApplicationBase::quit(); };

    // Code run by the holder and the editor can already find the window.
    liveWindow = this;
    StandaloneAccess::setInstance (this);

    holderOptions.autoOpenMidiDevices = false;
    // getHolderDeviceManager() returns null until this assignment, because the holder's own
    // constructor runs first.
    pluginHolder = std::make_unique<CustomStandalonePluginHolder> (std::move (holderOptions));
    juce::Logger::writeToLog ("Orvalent Crossfeed 2: " + pluginHolder->describeAudioDevice());
    // The id returned here is what moved() passes on when it reports a change; until then
    // windowStateItem is -1.
    windowStateItem =
        pluginHolder->getAutosave().addItem ("window_state.xml", [this] { return autosaveWindowState(); });

    setTitleBarButtonsRequired (juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false);

    juce::Component::addAndMakeVisible (optionsButton);
    optionsButton.addListener (this);
    optionsButton.setTriggeredOnMouseDown (true);

    // The native title bar goes on before the editor is placed: switched on afterwards it keeps
    // the window's outer size and stretches the editor by the framework's own border. The window is
    // still off the desktop here, so no native window is made (and shown) before it has its content.
    setUsingNativeTitleBar (true);
    createEditorComp();
    // The constrainer is set and its limits refreshed before setBoundsConstrained(), which applies
    // them to the restored bounds. Restoring also needs the size that the editor has given the
    // window.
    setConstrainer (&sizeKeeper.getConstrainer());
    sizeKeeper.refreshLimits();
    setBoundsConstrained (restoreWindowPosition());

    if (auto* processor = pluginHolder->processor.get())
        if (auto* editor = processor->getActiveEditor())
            setResizable (editor->isResizable(), false);

    platform::addBuiltWindowToDesktop (*this);
    setVisible (true);
}

CustomStandaloneFilterWindow::~CustomStandaloneFilterWindow()
{
    // Both files are written first, while the peer can still supply the frame size and the
    // processor still holds its state.
    logFailedWrite (saveWindowState(), pluginHolder->getStateFiles().getWindowStateFile());
    logFailedWrite (pluginHolder->savePluginState(), pluginHolder->getStateFiles().getPluginStateFile());

    // Releasing first ends block processing, since the device callback skips an unprepared
    // processor. editorBeingDeleted() then makes the processor forget its editor, which the
    // framework expects before clearContentComponent() deletes it.
    pluginHolder->releaseProcessor();
    if (auto* processor = pluginHolder->processor.get())
        if (auto* editor = processor->getActiveEditor())
            processor->editorBeingDeleted (editor);
    clearContentComponent();

    // reset() empties the pointer before it runs the holder's destructor, so
    // getHolderDeviceManager() answers null during the teardown.
    pluginHolder.reset();
    liveWindow = nullptr;
    StandaloneAccess::setInstance (nullptr);
    optionsButton.removeListener (this);

    // The framework's part of the window keeps a pointer to the constrainer, which goes before it does; off the
    // desktop, dropping it makes no new native window.
    removeFromDesktop();
    setConstrainer (nullptr);
}

CustomStandaloneFilterWindow* CustomStandaloneFilterWindow::getInstance() noexcept { return liveWindow; }

juce::AudioDeviceManager* CustomStandaloneFilterWindow::getHolderDeviceManager() noexcept
{
    return pluginHolder != nullptr ? &pluginHolder->deviceManager : nullptr;
}

//==============================================================================
void CustomStandaloneFilterWindow::addMuteInputListener (MuteInputListener* listener)
{
    if (listener == nullptr)
        return;

    const juce::ScopedLock lock (muteListenersLock);
    for (const auto& entry : muteInputListeners)
        if (entry.listener == listener)
            return;

    // A listener that is already in the list keeps its number. One removed and added again gets a
    // new one: registered as 1, removed, then added as 2, it no longer matches a pending
    // notification that carries 1.
    muteInputListeners.add ({ listener, nextRegistration++ });
}

void CustomStandaloneFilterWindow::removeMuteInputListener (MuteInputListener* listener)
{
    const juce::ScopedLock lock (muteListenersLock);
    for (int i = 0; i < muteInputListeners.size(); ++i)
        if (muteInputListeners.getReference (i).listener == listener)
        {
            muteInputListeners.remove (i);
            return;
        }
}

bool CustomStandaloneFilterWindow::isInputMuted() const { return (bool) pluginHolder->shouldMuteInput.getValue(); }

void CustomStandaloneFilterWindow::setInputMuted (bool muted)
{
    // Read before the write, since afterwards the old value is gone; setting the same value again
    // notifies nobody.
    const auto wasMuted = isInputMuted();
    pluginHolder->shouldMuteInput = muted;

    if (wasMuted != muted)
        notifyMuteInputListeners (muted);
}

void CustomStandaloneFilterWindow::notifyMuteInputListeners (bool muted)
{
    juce::Array<RegisteredListener> listeners;
    {
        // Listeners are called from a copy, so one that adds or removes a registration in its
        // callback doesn't change the list being walked, and no other thread waits on the lock
        // meanwhile.
        const juce::ScopedLock lock (muteListenersLock);
        listeners = muteInputListeners;
    }

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        deliverMuteState (listeners, muted);
        return;
    }

    // The value travels with the message: a quick mute and unmute made off the message thread
    // deliver true and then false, not the last state twice.
    juce::MessageManager::callAsync (
        [window = juce::Component::SafePointer<CustomStandaloneFilterWindow> (this), listeners, muted]
        {
            if (window != nullptr)
                window->deliverMuteState (listeners, muted);
        });
}

void CustomStandaloneFilterWindow::deliverMuteState (const juce::Array<RegisteredListener>& listeners, bool muted)
{
    // A listener may have gone (and another may live at its address) since the list was copied:
    // only registrations that still exist are called.
    for (const auto& entry : listeners)
        if (isStillRegistered (entry))
            entry.listener->muteInputStateChanged (muted);
}

bool CustomStandaloneFilterWindow::isStillRegistered (const RegisteredListener& entry) const
{
    const juce::ScopedLock lock (muteListenersLock);
    for (const auto& current : muteInputListeners)
        if (current.listener == entry.listener && current.registration == entry.registration)
            return true;
    return false;
}

//==============================================================================
void CustomStandaloneFilterWindow::resetToDefaultState()
{
    // Replaces the processor and its editor in place, without closing the audio device.
    // deleteProcessor() discards the plug-in's autosave item before the state file is removed, and
    // the new processor isn't given any saved state, so it starts from its own defaults.
    pluginHolder->releaseProcessor();

    if (auto* processor = pluginHolder->processor.get())
        if (auto* editor = processor->getActiveEditor())
            processor->editorBeingDeleted (editor);
    clearContentComponent();

    pluginHolder->deleteProcessor();
    logFailedWrite (pluginHolder->getStateFiles().deletePluginState(),
                    pluginHolder->getStateFiles().getPluginStateFile());

    pluginHolder->createProcessor();
    createEditorComp();
    // An open device has already made its start callback, so the new processor has to be prepared
    // here; until then the audio callback leaves silence.
    pluginHolder->startPlaying();
}

juce::Rectangle<int> CustomStandaloneFilterWindow::restoreWindowPosition()
{
    const auto windowState = StandaloneStateFiles::readXml (pluginHolder->getStateFiles().getWindowStateFile());
    return WindowPlacement::computeBounds (juce::Desktop::getInstance().getDisplays().displays,
                                           WindowPlacement::readSavedPosition (windowState.get()), getWidth(),
                                           getHeight());
}

juce::Point<int> CustomStandaloneFilterWindow::getPositionToKeep() const
{
    auto position = getPosition();
    if (auto* peer = getPeer())
        position = platform::getPositionToRestore (position, peer->getFrameSizeIfPresent());
    return position;
}

StateSaveResult CustomStandaloneFilterWindow::saveWindowState()
{
    const auto position = getPositionToKeep();
    return pluginHolder->getStateFiles().updateWindowState (
        [position] (juce::XmlElement& element)
        {
            element.setAttribute ("windowX", position.x);
            element.setAttribute ("windowY", position.y);
        });
}

StateSaveResult CustomStandaloneFilterWindow::autosaveWindowState()
{
    const auto position = getPositionToKeep();
    // A file deleted while the program runs is written again even at an unchanged position.
    // lastAutosavedPosition starts empty, so the first call writes, and it moves on only after a
    // success, so a failed write is tried again at the next call.
    if (position == lastAutosavedPosition && pluginHolder->getStateFiles().getWindowStateFile().existsAsFile())
        return StateSaveResult::saved;

    const auto result = saveWindowState();
    if (result == StateSaveResult::saved)
        lastAutosavedPosition = position;
    return result;
}

void CustomStandaloneFilterWindow::createEditorComp()
{
    auto* processor = pluginHolder->processor.get();
    if (processor == nullptr)
        return;

    juce::AudioProcessorEditor* editor = nullptr;

    // The processor guards its active editor with its own lock. Its callback lock stays free: the
    // device thread takes it for every block, and the editor may wait for one while it is built.
    if (processor->hasEditor())
    {
        // An editor that is already active stays as the content: the local pointer remains null
        // and nothing is replaced.
        if (processor->getActiveEditor() == nullptr)
            editor = processor->createEditorIfNeeded();
    }
    else
    {
        editor = new juce::GenericAudioProcessorEditor (*processor);
    }

    if (editor != nullptr)
        setContentOwned (editor, true);
    sizeKeeper.refreshLimits();
}

//==============================================================================
juce::PopupMenu CustomStandaloneFilterWindow::createOptionsMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (audioSettingsItem, juce::translate ("Audio/MIDI Settings..."));
    menu.addSeparator();
    addStateItems (menu);
    return menu;
}

juce::PopupMenu CustomStandaloneFilterWindow::createStateMenu() const
{
    juce::PopupMenu menu;
    addStateItems (menu);
    return menu;
}

void CustomStandaloneFilterWindow::addStateItems (juce::PopupMenu& menu) const
{
    auto& locale = LocaleManager::getInstance();
    menu.addItem (saveStateItem, locale.translate ("standalone_options_save_state"));
    menu.addItem (loadStateItem, locale.translate ("standalone_options_load_state"));
    menu.addSeparator();
    menu.addItem (resetStateItem, locale.translate ("standalone_options_reset_state"));
}

void CustomStandaloneFilterWindow::handleStateMenuResult (int itemId)
{
    // Ids outside the state menu, such as audioSettingsItem (1) or 0 for a dismissed menu, are
    // dropped here.
    if (itemId == saveStateItem || itemId == loadStateItem || itemId == resetStateItem)
        handleMenuResult (itemId);
}

void CustomStandaloneFilterWindow::handleMenuResult (int itemId)
{
    switch (itemId)
    {
        case audioSettingsItem: pluginHolder->showAudioSettingsDialog(); break;
        case saveStateItem: pluginHolder->askUserToSaveState(); break;
        case loadStateItem: pluginHolder->askUserToLoadState(); break;
        case resetStateItem: resetToDefaultState(); break;
        default: break;
    }
}

void CustomStandaloneFilterWindow::buttonClicked (juce::Button*)
{
    createOptionsMenu().showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (&optionsButton),
        [window = juce::Component::SafePointer<CustomStandaloneFilterWindow> (this)] (int result)
        {
            // The menu can outlive the window, whose safe pointer is then null. A dismissed menu
            // gives 0, which handleMenuResult() ignores.
            if (window != nullptr)
                window->handleMenuResult (result);
        });
}

void CustomStandaloneFilterWindow::resized()
{
    // A size outside the editor's limits is put back; the resize that does so lays the window out.
    if (sizeKeeper.keepWithinLimits())
        return;

    juce::DocumentWindow::resized();
    // A 30 pixel title bar gives a 22 pixel button; with the native one the height is 0, and jmax
    // stops 0 - 8 from going negative.
    optionsButton.setBounds (optionsButtonX, optionsButtonY, optionsButtonWidth,
                             juce::jmax (0, getTitleBarHeight() - optionsButtonHeightInset));
}

void CustomStandaloneFilterWindow::moved()
{
    juce::DocumentWindow::moved();
    // A window manager's frame shows first as a move; the limits take it in.
    sizeKeeper.refreshLimits();
    // Moves can also arrive while the constructor has not made the holder yet or the destructor
    // has already dropped it.
    if (pluginHolder != nullptr)
        pluginHolder->getAutosave().noteChanged (windowStateItem);
}

void CustomStandaloneFilterWindow::paintOverChildren (juce::Graphics&)
{
    // Paints without a peer, such as a snapshot, don't count. The flag is set before the callback,
    // so a repaint it causes can't report twice.
    if (firstPaintReported || getPeer() == nullptr || ! isShowing())
        return;
    firstPaintReported = true;
    if (onFirstPaint)
        onFirstPaint();

    const auto* report = std::getenv (firstPaintReportVariable);
    if (report == nullptr || *report != '1')
        return;
    // 0.4321 s prints as 432 ms; an unknown start time prints as -1.
    const auto seconds = platform::getSecondsSinceProcessStart();
    std::printf ("first paint: %.0f ms after start, window %d x %d\n", seconds ? *seconds * 1000.0 : -1.0, getWidth(),
                 getHeight());
    std::fflush (stdout);
    // Quitting is posted so that it doesn't run inside this paint call.
    juce::MessageManager::callAsync (
        [window = juce::Component::SafePointer<CustomStandaloneFilterWindow> (this)]
        {
            if (window != nullptr)
                window->requestQuit();
        });
}

void CustomStandaloneFilterWindow::closeButtonPressed()
{
    // Only a failed save holds the window open. The first close press that fails shows the alert
    // and quits when it is dismissed; a second press that also fails quits at once, even with the
    // alert still open. The destructor tries the save once more.
    const auto result = pluginHolder->savePluginState();
    if (result != StateSaveResult::failed)
    {
        requestQuit();
        return;
    }

    const auto file = pluginHolder->getStateFiles().getPluginStateFile();
    logFailedWrite (result, file);

    if (saveFailureReported)
    {
        requestQuit();
        return;
    }

    // One alert per run; the program quits when the user has read it.
    saveFailureReported = true;
    pluginHolder->getMessageBox().showWarning (
        LocaleManager::getInstance().translate ("standalone_options_save_error_title"),
        juce::translate ("The program's state could not be written to") + "\n" + file.getFullPathName() + "\n" +
            juce::translate ("Your latest settings will not be restored at the next start."),
        [quit = requestQuit] { quit(); });
}

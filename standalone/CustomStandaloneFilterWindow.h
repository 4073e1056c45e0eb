#pragma once

#include "standalone/CustomStandalonePluginHolder.h"
#include "standalone/WindowSizeKeeper.h"
#include "standalone/ui/StandaloneAccess.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

/**
    The standalone program's main window: owns the plug-in holder, shows the processor's editor
    as its content, keeps its position in "window_state.xml", offers the "Options" menu and keeps
    the registry of input-mute listeners. Its size follows the editor's resize limits (WindowSizeKeeper).

    Threads: message thread, except addMuteInputListener, removeMuteInputListener and the
    notification of listeners, which accept any thread (off the message thread the calls are
    posted to it, and reach only listeners still registered when they are delivered).
*/
class CustomStandaloneFilterWindow : public juce::DocumentWindow, public juce::Button::Listener, public StandaloneAccess
{
public:
    /** Learns of changes of the input-mute switch, always on the message thread (declared with the
        interface code's access to the window). */
    using MuteInputListener = StandaloneAccess::MuteInputListener;

    /** Options menu item ids. */
    enum MenuItemId
    {
        audioSettingsItem = 1,
        saveStateItem = 2,
        loadStateItem = 3,
        resetStateItem = 4
    };

    CustomStandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour,
                                  const juce::String& preferredDefaultDeviceName);

    /** As above, with the holder's options given whole, and what to do when the window asks the
        program to quit (default: juce::JUCEApplicationBase::quit). */
    CustomStandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour,
                                  CustomStandalonePluginHolder::Options holderOptions,
                                  std::function<void()> requestQuit = {});
    ~CustomStandaloneFilterWindow() override;

    /** The live main window, or null (always null in the plug-ins). */
    static CustomStandaloneFilterWindow* getInstance() noexcept;

    CustomStandalonePluginHolder* getPluginHolder() const noexcept { return pluginHolder.get(); }

    void addMuteInputListener (MuteInputListener* listener) override;
    void removeMuteInputListener (MuteInputListener* listener) override;
    bool isInputMuted() const override;
    void setInputMuted (bool muted) override;

    /** The holder's device manager, or null while the holder is being built or torn down. */
    juce::AudioDeviceManager* getHolderDeviceManager() noexcept override;

    /** Calls every registered listener with the value: at once on the message thread, otherwise
        through one posted message that reaches only the listeners still registered then. */
    void notifyMuteInputListeners (bool muted);

    void resetToDefaultState();
    juce::Rectangle<int> restoreWindowPosition();
    StateSaveResult saveWindowState();
    /** The position that brings the window back to where it is now, as "window_state.xml" keeps it. */
    juce::Point<int> getPositionToKeep() const;
    void createEditorComp();

    /** The Options menu: the audio settings, then the items of the state menu. */
    juce::PopupMenu createOptionsMenu() const;
    void handleMenuResult (int itemId);

    /** Save, load and reset of the program's state, in the interface language; the editor's top bar
        shows it, since the window's own button has no height under the native title bar. */
    juce::PopupMenu createStateMenu() const override;
    void handleStateMenuResult (int itemId) override;
    juce::TextButton& getOptionsButton() noexcept { return optionsButton; }
    WindowSizeKeeper& getSizeKeeper() noexcept { return sizeKeeper; }

    /** The first paint on the desktop calls onFirstPaint; with ORVALENT_REPORT_FIRST_PAINT=1 in the
        environment it also prints the time since the process started and asks the program to quit. */
    void paintOverChildren (juce::Graphics& g) override;
    std::function<void()> onFirstPaint;

    void closeButtonPressed() override;
    void resized() override;
    void moved() override;
    void buttonClicked (juce::Button* button) override;

private:
    struct RegisteredListener
    {
        MuteInputListener* listener = nullptr;
        juce::uint64 registration = 0;
    };

    void addStateItems (juce::PopupMenu& menu) const;
    /** The autosave's writer of the window's position: only a position that differs from the last one written. */
    StateSaveResult autosaveWindowState();
    void deliverMuteState (const juce::Array<RegisteredListener>& listeners, bool muted);
    bool isStillRegistered (const RegisteredListener& entry) const;

    std::unique_ptr<CustomStandalonePluginHolder> pluginHolder;
    juce::CriticalSection muteListenersLock;
    juce::Array<RegisteredListener> muteInputListeners;
    juce::uint64 nextRegistration = 1;
    juce::TextButton optionsButton;

    WindowSizeKeeper sizeKeeper { *this };
    int windowStateItem = -1;
    std::optional<juce::Point<int>> lastAutosavedPosition;
    std::function<void()> requestQuit;
    bool saveFailureReported = false;
    bool firstPaintReported = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomStandaloneFilterWindow)
};

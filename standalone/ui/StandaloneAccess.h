#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

/**
    What the interface code needs of the standalone program's main window: its audio device
    manager and the input-mute switch. The main window binds itself here while it lives; in the
    plug-ins nothing is bound and getInstance() returns null, so callers leave their standalone-only
    parts out. Message thread, except where a listener method says otherwise.
*/
class StandaloneAccess
{
public:
    /** Learns of changes of the input-mute switch, always on the message thread. Implementations
        register in their constructor and remove themselves in their destructor. */
    class MuteInputListener
    {
    public:
        virtual ~MuteInputListener() = default;
        virtual void muteInputStateChanged (bool muted) = 0;
    };

    virtual ~StandaloneAccess() = default;

    /** The bound main window, or null (always null in the plug-ins). */
    static StandaloneAccess* getInstance() noexcept;

    /** Binds the main window (or unbinds it with null); called by the window itself. */
    static void setInstance (StandaloneAccess* access) noexcept;

    /** The plug-in holder's device manager, or null while the window has no holder. */
    virtual juce::AudioDeviceManager* getHolderDeviceManager() noexcept = 0;

    virtual bool isInputMuted() const = 0;
    virtual void setInputMuted (bool muted) = 0;

    /** Any thread. */
    virtual void addMuteInputListener (MuteInputListener* listener) = 0;
    /** Any thread. */
    virtual void removeMuteInputListener (MuteInputListener* listener) = 0;

    /** The window's menu of the program's state: save it to a file, load it from one, reset it to the
        defaults. Empty where there is none to offer. */
    virtual juce::PopupMenu createStateMenu() const { return {}; }

    /** Runs an item of that menu; 0 (the menu dismissed) or an unknown id does nothing. The item may
        replace the editor, so callers touch nothing of it afterwards. */
    virtual void handleStateMenuResult (int itemId) { juce::ignoreUnused (itemId); }
};

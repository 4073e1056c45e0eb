#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

/** What became of one write of a state file. */
enum class StateSaveResult
{
    saved,   ///< the file now holds the new content (or was deleted for an empty state)
    skipped, ///< there is no data root on this machine, so nothing was written
    failed   ///< the write failed; the previous file is untouched
};

/** What reading the processor-state file found. */
enum class StateReadResult
{
    missing, ///< no file, a folder of that name or an empty file: the processor keeps its defaults
    read,    ///< the bytes passed the check
    refused  ///< the file could not be read or failed the check; it stays on disk as it is
};

/**
    The standalone program's state files in the product's state folder: "plugin_state.bin",
    "audio_device_state.xml" and "window_state.xml", and the writing rules they share.

    Every write goes to a hidden temporary file beside the target which then replaces it, so a
    failed write leaves the previous file as it was. Reading checks the bytes before any parser
    sees them (well-formed UTF-8, bounded nesting, no document type, number texts the framework can
    convert); a file refused there counts as missing, and before a write or delete replaces it, it
    is renamed to "<name>.bad" beside it. Without a data root (empty state folder)
    writes are skipped and that is logged once for this object.

    Message thread, except the static helpers, which hold no state.
*/
class StandaloneStateFiles
{
public:
    /** State files below the given folder; an empty folder means that there is no data root. */
    explicit StandaloneStateFiles (juce::File stateFolder);
    virtual ~StandaloneStateFiles();

    /** The files below the product's state folder of this machine's data root. */
    static std::shared_ptr<StandaloneStateFiles> createForDataRoot();

    bool isAvailable() const noexcept { return stateFolder != juce::File(); }

    /** Creates the state folder (for the data root: the whole product path, in order). */
    void ensureStateFolderExists();

    juce::File getStateFolder() const { return stateFolder; }
    juce::File getPluginStateFile() const;
    juce::File getAudioDeviceStateFile() const;
    juce::File getWindowStateFile() const;

    /** The root element of an XML state file; null for a missing file, a folder, a parse error or
        a file the checks refuse (too large, not UTF-8, nested too deeply, a document type or an
        unknown entity, a number text the framework cannot convert). */
    static std::unique_ptr<juce::XmlElement> readXml (const juce::File& file);

    /** Decides whether the bytes of a non-empty "plugin_state.bin" may reach the processor. Without
        one every file is passed on. */
    using PluginStateCheck = std::function<bool (const void* data, size_t numBytes)>;
    void setPluginStateCheck (PluginStateCheck check);

    /** Reads "plugin_state.bin" into destination (left empty unless the result is read). */
    StateReadResult readPluginState (juce::MemoryBlock& destination) const;

    /** Where a refused state file is kept before it is replaced: "<name>.bad" beside it. */
    static juce::File getRefusedCopyFile (const juce::File& file);

    /** Writes the processor state: the exact bytes, or deletes the file when there are none. */
    StateSaveResult writePluginState (const juce::MemoryBlock& state);

    /** Writes an element into one of the state files with the default XML text format. */
    StateSaveResult writeStateXml (const juce::File& target, const juce::XmlElement& element);

    /** Reads "window_state.xml" (or starts a "WindowState" element), lets the caller set its
        attributes, keeps every other attribute and the root's tag, and writes it back. */
    StateSaveResult updateWindowState (const std::function<void (juce::XmlElement&)>& change);

    /** Deletes "plugin_state.bin"; a missing file is no error. */
    StateSaveResult deletePluginState();

    /** Replaces any file's content through a hidden temporary file; zero bytes delete the file.
        Used for the state files and for the files the user picks. */
    bool replaceFileContent (const juce::File& target, const void* data, size_t numBytes);

protected:
    /** Opens the stream the temporary file is written through; tests swap in a failing one. */
    virtual std::unique_ptr<juce::OutputStream> openTemporaryFileStream (const juce::File& temporaryFile);

private:
    bool checkAvailable();
    bool isRefused (const juce::File& file) const;
    /** Renames a refused file to its "<name>.bad" copy; false when it is refused and that failed. */
    bool keepRefusedFile (const juce::File& file);

    const juce::File stateFolder;
    const bool isDataRootFolder;
    std::atomic<bool> reportedUnavailable { false };
    PluginStateCheck pluginStateCheck;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneStateFiles)
};

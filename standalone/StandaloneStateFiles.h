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

/**
    The standalone program's state files in the product's state folder: "plugin_state.bin",
    "audio_device_state.xml" and "window_state.xml", and the writing rules they share.

    Every write goes to a hidden temporary file beside the target which then replaces it, so a
    failed write leaves the previous file as it was. Without a data root (empty state folder)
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

    /** The root element of an XML state file; null for a missing file, a folder or a parse error. */
    static std::unique_ptr<juce::XmlElement> readXml (const juce::File& file);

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

    const juce::File stateFolder;
    const bool isDataRootFolder;
    std::atomic<bool> reportedUnavailable { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneStateFiles)
};

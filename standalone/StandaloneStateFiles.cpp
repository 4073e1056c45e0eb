/*
 * Reads, checks and replaces the standalone program's state files in one folder. The public write
 * and delete methods for these files first ask checkAvailable, then let keepRefusedFile move
 * unusable old content aside, and only then touch the target. Content goes through
 * replaceFileContent, which fills a temporary file and swaps it in. Reading and the test for
 * refused content share the same code, so a file that a read refuses is also the one kept before a
 * write.
 */
#include "standalone/StandaloneStateFiles.h"

#include "core/CheckedFile.h"
#include "platform/DataFolders.h"

namespace
{
// The program's own XML state files are a few hundred bytes (read within the settings cap); the plug-in's state holds
// its parameters, settings and layout: a few kilobytes.
constexpr size_t maxPluginStateBytes = CheckedFile::recordFileCap;
} // namespace

// isDataRootFolder is worked out from the member stateFolder, as the parameter has been moved from
// by then; stateFolder must therefore stay declared before it.
StandaloneStateFiles::StandaloneStateFiles (juce::File folder)
    : stateFolder (std::move (folder)),
      isDataRootFolder (stateFolder != juce::File() && stateFolder == ::getStateFolder())
{
}

StandaloneStateFiles::~StandaloneStateFiles() = default;

std::shared_ptr<StandaloneStateFiles> StandaloneStateFiles::createForDataRoot()
{
    return std::make_shared<StandaloneStateFiles> (::getStateFolder());
}

// The write methods do not call this, so a folder that may be missing has to be created before
// them.
void StandaloneStateFiles::ensureStateFolderExists()
{
    if (! checkAvailable())
        return;

    if (isDataRootFolder)
        ::ensureStateFolderExists();
    else if (! stateFolder.exists())
        stateFolder.createDirectory();
}

juce::File StandaloneStateFiles::getPluginStateFile() const
{
    return isAvailable() ? stateFolder.getChildFile ("plugin_state.bin") : juce::File();
}

juce::File StandaloneStateFiles::getAudioDeviceStateFile() const
{
    return isAvailable() ? stateFolder.getChildFile ("audio_device_state.xml") : juce::File();
}

juce::File StandaloneStateFiles::getWindowStateFile() const
{
    return isAvailable() ? stateFolder.getChildFile ("window_state.xml") : juce::File();
}

std::unique_ptr<juce::XmlElement> StandaloneStateFiles::readXml (const juce::File& file)
{
    return file != juce::File() ? CheckedFile::readXml (file, CheckedFile::settingsFileCap) : nullptr;
}

void StandaloneStateFiles::setPluginStateCheck (PluginStateCheck check) { pluginStateCheck = std::move (check); }

StateReadResult StandaloneStateFiles::readPluginState (juce::MemoryBlock& destination) const
{
    destination.reset();
    const auto file = getPluginStateFile();
    if (file == juce::File() || ! CheckedFile::hasEntry (file))
        return StateReadResult::missing;

    auto bytes = CheckedFile::readBytes (file, maxPluginStateBytes);
    if (! bytes.has_value())
        return StateReadResult::refused;
    destination.swapWith (*bytes);

    if (destination.getSize() == 0)
        return StateReadResult::missing;

    // isRefused comes through here too, so the check also runs before a write or delete and should
    // have no side effects.
    if (pluginStateCheck && ! pluginStateCheck (destination.getData(), destination.getSize()))
    {
        destination.reset();
        return StateReadResult::refused;
    }

    return StateReadResult::read;
}

juce::File StandaloneStateFiles::getRefusedCopyFile (const juce::File& file)
{
    return file.getSiblingFile (file.getFileName() + ".bad");
}

// Missing and empty files are ruled out first: readXml gives null for them just as for bad
// content, and they would otherwise count as refused.
bool StandaloneStateFiles::isRefused (const juce::File& file) const
{
    if (file == juce::File() || ! CheckedFile::hasEntry (file))
        return false;

    // An empty regular file holds nothing to keep; a pipe, device or socket is kept aside like bad bytes.
    if (const auto bytes = CheckedFile::readBytes (file, 0); bytes.has_value())
        return false;

    if (file == getPluginStateFile())
    {
        juce::MemoryBlock ignored;
        return readPluginState (ignored) == StateReadResult::refused;
    }

    return readXml (file) == nullptr;
}

// True means that the caller may go on, because there was nothing to keep or the old file has been
// moved. On false the callers stop before they replace or delete anything.
bool StandaloneStateFiles::keepRefusedFile (const juce::File& file)
{
    if (! isRefused (file))
        return true;

    // An older copy is kept too; the move reports itself on stderr.
    return CheckedFile::keepRefused (file) != juce::File();
}

StateSaveResult StandaloneStateFiles::writePluginState (const juce::MemoryBlock& state)
{
    if (! checkAvailable())
        return StateSaveResult::skipped;

    const auto file = getPluginStateFile();
    return keepRefusedFile (file) && replaceFileContent (file, state.getData(), state.getSize())
               ? StateSaveResult::saved
               : StateSaveResult::failed;
}

StateSaveResult StandaloneStateFiles::writeStateXml (const juce::File& target, const juce::XmlElement& element)
{
    if (! checkAvailable())
        return StateSaveResult::skipped;

    // The text stays in a local because toRawUTF8 points into it until the write is done; the byte
    // count leaves out the terminating null.
    const auto text = element.toString();
    return keepRefusedFile (target) && replaceFileContent (target, text.toRawUTF8(), text.getNumBytesAsUTF8())
               ? StateSaveResult::saved
               : StateSaveResult::failed;
}

StateSaveResult StandaloneStateFiles::updateWindowState (const std::function<void (juce::XmlElement&)>& change)
{
    if (! checkAvailable())
        return StateSaveResult::skipped;

    const auto file = getWindowStateFile();
    // A refused file gives null here as well, so the update starts from a fresh element, and
    // writeStateXml moves the old file aside.
    auto element = readXml (file);
    if (element == nullptr)
        element = std::make_unique<juce::XmlElement> ("WindowState");

    change (*element);
    return writeStateXml (file, *element);
}

StateSaveResult StandaloneStateFiles::deletePluginState()
{
    if (! checkAvailable())
        return StateSaveResult::skipped;

    const auto file = getPluginStateFile();
    // deleteFile also reports success for a file that is not there, which is the case right after
    // keepRefusedFile has renamed it.
    return keepRefusedFile (file) && file.deleteFile() ? StateSaveResult::saved : StateSaveResult::failed;
}

bool StandaloneStateFiles::replaceFileContent (const juce::File& target, const void* data, size_t numBytes)
{
    if (target == juce::File())
        return false;

    if (numBytes == 0)
        return target.deleteFile();

    // On an early return below, the destructor of temporary deletes the partly written file and
    // the target is not touched.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        auto stream = openTemporaryFileStream (temporary.getFile());
        if (stream == nullptr || ! stream->write (data, numBytes))
            return false;

        // A buffered stream can accept the bytes in write and fail only when they go to disk, so
        // the status is read after the flush. The end of this block closes the file, which Windows
        // needs before it can be moved over the target.
        stream->flush();
        if (auto* fileStream = dynamic_cast<juce::FileOutputStream*> (stream.get()))
            if (fileStream->getStatus().failed())
                return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}

std::unique_ptr<juce::OutputStream> StandaloneStateFiles::openTemporaryFileStream (const juce::File& temporaryFile)
{
    auto stream = std::make_unique<juce::FileOutputStream> (temporaryFile);
    if (stream->failedToOpen())
        return {};
    return stream;
}

bool StandaloneStateFiles::checkAvailable()
{
    if (isAvailable())
        return true;

    // exchange returns the previous value, so only the first call logs, even if two arrive
    // together.
    if (! reportedUnavailable.exchange (true))
        juce::Logger::writeToLog ("Orvalent Crossfeed 2: no application-data folder (is HOME set?); "
                                  "the program's state is not saved in this run.");
    return false;
}

/*
 * Writes arbitrary bytes where the product keeps one of its files, runs the product's own readers
 * and writers over them, and aborts when a promise about those bytes is broken. The central
 * promise is that refused content survives, either in place or in a kept copy beside it. One
 * Harness, made on first use, holds the isolated home, JUCE and the processor for all inputs, so a
 * run ends by cleaning up what it left. makeSeeds supplies well-formed starting content, mostly by
 * letting the product write it. The two nested layout functions reach the layout text inside a
 * settings file, so that it can be changed without breaking the XML around it.
 */
#include "FileReaderFuzzTarget.h"

#include "IsolatedHome.h"
#include "PreparedProcessor.h"
#include "TestSupport.h"
#include "core/CheckedFile.h"
#include "core/GraphLayoutSettings.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "platform/DataFolders.h"
#include "presets/Migration.h"
#include "presets/PresetDeletionRecord.h"
#include "presets/PresetFileFormat.h"
#include "presets/PresetFileService.h"
#include "presets/PresetFolders.h"
#include "presets/SharedJsonFile.h"
#include "services/StoredSession.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/foundation/ThemePersistence.h"
#include "ui/graphs/GraphLayoutText.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace FileReaderFuzz
{
namespace
{
constexpr int pumpLimitMs = 20000; // a loaded machine can be slow; a real hang ends in the loop's own watch
// The input file and the later save in readPreset share this name, so the lookup by name and the
// save both meet the input.
constexpr const char* presetName = "Fuzz";
constexpr const char* presetFileUuid = "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f0";
constexpr const char* migrationProduct = "Orvalent Crossfeed 2";
constexpr const char* recordedUuid = "11111111-2222-4333-8444-555555555555";

using Bytes = std::vector<uint8_t>;

// Aborting lets a fuzzing engine record the current input as a crash. The flush comes first
// because abort need not write out buffered output.
[[noreturn]] void fail (Kind kind, const char* what, const juce::String& detail = {})
{
    std::fprintf (stderr, "file reader invariant broken (%s): %s %s\n", nameOf (kind), what, detail.toRawUTF8());
    std::fflush (stderr);
    std::abort();
}

Bytes bytesOf (const juce::MemoryBlock& block)
{
    const auto* begin = static_cast<const uint8_t*> (block.getData());
    return Bytes (begin, begin + block.getSize());
}

// The result of the load is not passed on, so a file that does not exist gives an empty vector.
// makeSeeds turns an empty seed into a failure.
Bytes bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return bytesOf (block);
}

// A file that does not exist holds nothing, not even an input of size zero. The size is compared
// before loading, and memcmp is skipped for zero bytes, where the pointers may be null.
bool holds (const juce::File& file, const uint8_t* data, size_t size)
{
    if (! file.existsAsFile() || file.getSize() != (juce::int64) size)
        return false;
    const auto bytes = bytesOf (file);
    return bytes.size() == size && (size == 0 || std::memcmp (bytes.data(), data, size) == 0);
}

/** "<name>.bad", "<name>-N.bad" or "<name>.corrupt-<digits>": where a refused file is kept. */
bool isKeptCopyOf (const juce::File& candidate, const juce::File& file)
{
    const auto name = file.getFileName();
    const auto candidateName = candidate.getFileName();
    if (! candidateName.startsWith (name) || candidateName == name)
        return false;

    const auto rest = candidateName.substring (name.length());
    if (rest == ".bad")
        return true;
    // For "-12.bad" the middle part is "12". The length test demands at least one digit: "-.bad"
    // has five characters, and containsOnly is true for an empty string.
    if (rest.startsWith ("-") && rest.endsWith (".bad"))
        return rest.substring (1, rest.length() - 4).containsOnly ("0123456789") && rest.length() > 5;
    if (rest.startsWith (".corrupt-"))
        return rest.substring (9).containsOnly ("0123456789") && rest.length() > 9;
    return false;
}

// Looks only directly beside the file. Folders are listed too, so a folder bearing the name of a
// kept copy is also reported, and holds then rejects it because it is not a file.
juce::Array<juce::File> keptCopiesOf (const juce::File& file)
{
    juce::Array<juce::File> copies;
    for (const auto& entry :
         juce::RangedDirectoryIterator (file.getParentDirectory(), false, "*",
                                        juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
        if (isKeptCopyOf (entry.getFile(), file))
            copies.add (entry.getFile());
    return copies;
}

/** Removes every entry but the folders directly in the folder. */
void removeFilesIn (const juce::File& folder)
{
    if (! folder.isDirectory())
        return;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        entry.getFile().deleteFile();
}

// Lives across many inputs, since starting JUCE and a processor for each would be slow. State that
// outlasts a run therefore has to be undone in clean, or one input would influence the next.
struct Harness
{
    explicit Harness (LockWaitHooks hooksToUse)
        : home ("orvalent-file-fuzz-home"), // never the real home
          onlineChecksOff ("ORVALENT_ONLINE_CHECKS_OFF", std::string ("1")),
          juceInitialiser (std::make_unique<juce::ScopedJuceInitialiser_GUI>()),
          processor (testsupport::makeProcessor()), hooks (std::move (hooksToUse)), migrationStore (migrationProduct)
    {
        ensureStateFolderExists();
        ensureSharedDirectory();
    }

    ~Harness()
    {
        // The processor goes while JUCE is still initialised. Both are gone before the remaining
        // members are destroyed, so the isolated home and the environment setting outlast them.
        processor.reset();
        juceInitialiser.reset();
    }

    juce::AudioProcessorValueTreeState& parameters() { return processor->getMainParameters(); }

    /** Delivers every call posted so far, and what those calls post in turn. */
    void deliverPostedWork (Kind kind)
    {
        if (! testsupport::deliverPostedCalls (pumpLimitMs))
            fail (kind, "posted work not delivered within", juce::String (pumpLimitMs) + " ms");
    }

    // An unset hook is skipped, because calling an empty function would throw. Hooks are unset
    // when makeSeeds or run is the first to create the harness.
    void waiting() const
    {
        if (hooks.onWaiting)
            hooks.onWaiting();
    }

    void locked() const
    {
        if (hooks.onLocked)
            hooks.onLocked();
    }

    juce::File presetFolder() const
    {
        return PresetGroupDirectories::getInstance().getUserDirectoryForGroup ("FULL_STATE");
    }

    // The one mapping from a kind to its path, used by the seeds, the runs and the clean-up alike.
    // The preset path is built from constants, so it is the same for each input.
    juce::File fileOf (Kind kind) const
    {
        switch (kind)
        {
            case Kind::theme: return Theme::getColorThemeFile();
            case Kind::graphLayout: return getGraphLayoutSettingsFile();
            case Kind::preset: return presetFolder().getChildFile (makePresetFileName (presetName, presetFileUuid));
            case Kind::deletionRecord: return getPresetDeletionRecordFile();
            case Kind::migrationStore: return migrationStore.getStateDirectory().getChildFile ("migrations.json");
            case Kind::session: return getStoredSessionFile();
        }
        return {};
    }

    /** Leaves the kind's folders as the first input found them. */
    void clean (Kind kind)
    {
        // Empties the whole folder rather than deleting one file, because kept copies and newly
        // saved presets lie beside the input.
        removeFilesIn (fileOf (kind).getParentDirectory());
        if (kind == Kind::preset)
        {
            for (const auto* group : { "STANDARD_L2", "SIMPLE_L1" })
                removeFilesIn (PresetGroupDirectories::getInstance().getUserDirectoryForGroup (group));
            removeFilesIn (getSharedDataDirectory()); // the deletion record
        }
        // readGraphLayout stores layouts in the parameter state. If they stayed there, the next
        // input's load would find a layout in the state and would not read the settings file.
        if (kind == Kind::graphLayout)
            for (const auto* key : { GraphLayoutSettings::fullLayoutKey, GraphLayoutSettings::splitLayoutKey })
                parameters().state.removeProperty (key, nullptr);
    }

    //==========================================================================
    // The readers of each kind, then its write path.

    void readTheme()
    {
        const auto root = Theme::loadColorThemeJson();
        ThemeSeeds seeds;
        Theme::readCurrentSeedsFromFile (seeds);
        for (int slot = 0; slot < Theme::numUserSlots; ++slot)
            Theme::getUserSlot (root, slot, seeds);

        // The write comes after the reads and meets whatever the input left in place. A refused
        // file could lose its bytes here, which checkOriginalBytes looks for afterwards.
        const auto slotSeeds = Theme::getBuiltInThemeSeeds (4);
        Theme::updateColorThemeJson (
            [&] (juce::var& edited)
            {
                locked();
                Theme::setUserSlot (edited, 2, &slotSeeds);
            },
            [this] { waiting(); });
    }

    void readGraphLayout()
    {
        using Mode = GraphLayout::PanelMode;
        // The return values are not needed: these calls are made to see whether reading the
        // content crashes or hangs.
        GraphLayoutSettings::getValue (GraphLayoutSettings::newInstanceLayoutKey);
        isNewInstanceLayoutEmpty();

        for (const auto mode : { Mode::full, Mode::split })
        {
            // The state holds no layout: the settings file's is read.
            GraphLayout layout;
            loadGraphLayoutForMode (parameters(), mode, layout);

            // The stored value parsed again as the element of a graphs preset.
            saveGraphLayoutToState (parameters(), mode,
                                    GraphLayoutSettings::getValue (getGraphLayoutKey (mode)).toString());
            createGraphLayoutPresetXml (parameters(), mode);
        }

        GraphLayout written;
        written.graphs.push_back ({});
        const auto text = graphLayoutToXml (written);
        GraphLayoutSettings::access (
            [&] (juce::PropertiesFile& file)
            {
                locked();
                file.getValue (GraphLayoutSettings::fullLayoutKey);
                file.setValue (GraphLayoutSettings::fullLayoutKey, text);
            },
            [this] { waiting(); });
    }

    void readPreset (const juce::File& file)
    {
        // Only content that parses has a category to read. The calls after this block run for
        // refused files as well, so each of those readers has to cope with them by itself.
        if (const auto xml = readPresetXml (file))
        {
            getPresetDisplayName (*xml, file);
            // The category is taken from the input, so it can be any text at all; the default
            // applies only when the attribute is absent.
            const auto category = xml->getStringAttribute ("category", "STANDARD_L2");
            readParameterGroupPreset (file, category, parameters(), processor->getCrossfeedParameterTree());
        }
        readFullStatePreset (file, parameters());
        readNextPresetVersion (file);
        readOrCreatePresetUuid (file, {});
        findPresetFileByName (presetFolder(), presetName);
        // Writes to the deletion record, which lies in another folder. That is why clean also
        // empties the shared data folder for presets.
        recordPresetDeletion (file);

        // A save of the same name (which reads the folder's files first), then one over the file itself.
        writeFullStatePreset (presetName, {}, parameters());
        // Writing over the input comes last, since the readers above need the original content. If
        // an earlier step has moved the file away, there is nothing to write over.
        if (file.exists())
        {
            juce::XmlElement root ("PARAMETERS");
            root.setAttribute ("name", "Written over");
            writePresetXmlFile (root, file);
        }
    }

    void readDeletionRecord (const juce::File& file)
    {
        juce::var content;
        SharedJsonFile::readObject (file, content, (juce::int64) CheckedFile::recordFileCap);

        PresetDeletionRecord::Hooks recordHooks;
        recordHooks.onWaiting = [this] { waiting(); };
        recordHooks.whileLocked = [this] { locked(); };
        PresetDeletionRecord::append (recordedUuid, recordHooks); // often already recorded by the seed
        // A newly generated identifier is not in the record yet, so this append has something to
        // add, whereas the one above may find its entry already there.
        PresetDeletionRecord::append (generatePresetUuid(), recordHooks);
    }

    void readMigrationStore()
    {
        migrationStore.readCompletedRecords();
        migrationStore.hasCompleted ("preset-folders");
        // Asked before markCompleted below stores this name, so the answer depends on the input.
        // The seeds contain "preset-folders" but not "fuzz-run".
        migrationStore.hasCompleted ("fuzz-run");

        Migration::Result result;
        result.migrated = 3;
        result.messages = { "fuzz" };
        migrationStore.markCompleted ("fuzz-run", result);
    }

    /** True when the product's checked reader refuses the file as it is now. */
    bool isRefused (Kind kind, const juce::File& file)
    {
        switch (kind)
        {
            case Kind::theme: return CheckedFile::readJsonObject (file, CheckedFile::settingsFileCap).isVoid();
            case Kind::graphLayout:
            {
                const auto bytes = CheckedFile::readBytes (file, CheckedFile::settingsFileCap);
                // An empty settings file counts as accepted. Refused are a file that gives no
                // bytes and one whose bytes are present but do not parse as XML.
                return ! bytes.has_value() || (! bytes->isEmpty() && CheckedFile::parseXml (*bytes) == nullptr);
            }
            case Kind::preset: return readPresetXml (file) == nullptr;
            case Kind::deletionRecord:
            case Kind::migrationStore:
            {
                juce::var content;
                // Only the result unreadable counts as a refusal; any other outcome of the read
                // leaves the file accepted.
                return SharedJsonFile::readObject (file, content, (juce::int64) CheckedFile::recordFileCap) ==
                       SharedJsonFile::Read::unreadable;
            }
            case Kind::session: return CheckedFile::readJsonObject (file, CheckedFile::settingsFileCap).isVoid();
        }
        return true;
    }

    bool run (Kind kind, const uint8_t* data, size_t size)
    {
        const auto file = fileOf (kind);
        file.getParentDirectory().createDirectory();
        // Not File::replaceWithData, which removes the file for an empty input.
        std::ofstream (file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc)
            .write ((const char*) data, (std::streamsize) size);
        // The stream's own error state is not examined, so reading the file back is what reveals a
        // short or failed write before it could be blamed on a reader.
        if (! holds (file, data, size))
            fail (kind, "the input could not be written to", file.getFullPathName());

        // The verdict has to come before the readers run, because they may move the input aside or
        // write new content in its place.
        const auto refused = isRefused (kind, file);

        switch (kind)
        {
            case Kind::theme: readTheme(); break;
            case Kind::graphLayout: readGraphLayout(); break;
            case Kind::preset: readPreset (file); break;
            case Kind::deletionRecord: readDeletionRecord (file); break;
            case Kind::migrationStore: readMigrationStore(); break;
            case Kind::session:
                // A session is only read here, with no write path to follow, so the file must
                // still be byte for byte the input, whether it was accepted or refused.
                hasStoredValidSession();
                if (! holds (file, data, size))
                    fail (kind, "the reader changed the file", file.getFullPathName());
                break;
        }

        // Posted calls may still write files, so they are delivered before the check and cannot
        // spill into the next input. Cleaning comes last because the check needs the kept copies.
        deliverPostedWork (kind);
        checkOriginalBytes (kind, file, refused, data, size);
        clean (kind);
        return refused;
    }

    // An accepted file may be rewritten freely, but must not be set aside. For a refused one,
    // every kept copy must equal the input, and without a copy the original path must still hold
    // it. If a ".bad" copy has the right bytes, the path itself may already contain new content.
    void checkOriginalBytes (Kind kind, const juce::File& file, bool refused, const uint8_t* data, size_t size)
    {
        const auto copies = keptCopiesOf (file);
        if (! refused)
        {
            // The settings reader also refuses some files the checked parser takes (values the framework
            // cannot write back), so only there may an accepted file be kept aside.
            if (! copies.isEmpty() && kind != Kind::graphLayout)
                fail (kind, "a file the reader accepts was moved aside to", copies[0].getFullPathName());
            return;
        }

        // Earlier copies were removed by clean, so those found here stem from this input and can
        // be compared with its bytes.
        for (const auto& copy : copies)
            if (! holds (copy, data, size))
                fail (kind, "a kept copy does not hold the refused bytes:", copy.getFullPathName());

        if (copies.isEmpty() && ! holds (file, data, size))
            fail (kind, "the refused bytes were replaced without a copy beside", file.getFullPathName());
    }

    // Members are initialised in this order, so the isolated home and the environment setting are
    // in place before JUCE and the processor start.
    testsupport::ScopedIsolatedHome home;
    testsupport::ScopedEnvironmentVariable onlineChecksOff;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceInitialiser;
    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
    LockWaitHooks hooks;
    Migration::FileStore migrationStore;
};

// Returns the pointer by reference so that initialise can fill it and shutdown can empty it, which
// destroys the harness at a chosen moment instead of during static destruction.
std::unique_ptr<Harness>& harness()
{
    static std::unique_ptr<Harness> instance;
    return instance;
}

//==============================================================================
std::vector<Bytes> themeSeeds (Harness& h, std::mt19937_64& random)
{
    std::vector<Bytes> seeds;
    const auto file = h.fileOf (Kind::theme);
    const auto keep = [&] { seeds.push_back (bytesOf (file)); };

    // Even without an edit the update has to write the file; otherwise keep would store an empty
    // seed and makeSeeds would abort.
    Theme::updateColorThemeJson ({});
    keep(); // the current seeds and four empty slots

    for (int slot = 0; slot < Theme::numUserSlots; ++slot)
    {
        const auto seedsOfSlot = Theme::getBuiltInThemeSeeds ((int) (random() % Theme::numBuiltInThemes));
        Theme::updateColorThemeJson ([&] (juce::var& root) { Theme::setUserSlot (root, slot, &seedsOfSlot); });
    }
    keep();

    const auto current = Theme::getBuiltInThemeSeeds (7);
    // Changes the file left by the previous step, so this seed mixes filled slots with slot 1
    // emptied again.
    Theme::updateColorThemeJson (
        [&] (juce::var& root)
        {
            Theme::setCurrentSeeds (root, current);
            Theme::setUserSlot (root, 1, nullptr);
        });
    keep();
    return seeds;
}

std::vector<Bytes> graphLayoutSeeds (Harness& h, std::mt19937_64& random)
{
    std::vector<Bytes> seeds;
    const auto file = h.fileOf (Kind::graphLayout);
    const auto keep = [&] { seeds.push_back (bytesOf (file)); };

    GraphLayout full;
    // Gives one entry to each graph kind except the last one.
    for (int kind = 0; kind < numGraphKinds - 1; ++kind)
    {
        GraphLayout::GraphEntry entry;
        entry.kind = (GraphKind) kind;
        entry.region = (GraphRegion) (random() % 3);
        entry.locked = random() % 2 == 0;
        entry.lockedPx = (int32_t) (random() % 400);
        // The weight runs from 0.5 to 2.48: a remainder of 99 gives 0.5 + 1.98.
        entry.weight = 0.5f + (float) (random() % 100) / 50.0f;
        full.graphs.push_back (entry);
    }
    full.setDividerPx (0, 0, 320);
    full.setDividerPx (1, 1, 180);
    saveGraphLayoutToSettings (GraphLayout::PanelMode::full, graphLayoutToXml (full));
    keep();

    GraphLayout split;
    split.mode = GraphLayout::PanelMode::split;
    split.pinned = true;
    split.arrangement = GraphArrangement::stack;
    split.graphs.push_back ({ GraphKind::spectrum, GraphRegion::stack, true, false, 2.0f, 0 });
    split.graphs.push_back ({ GraphKind::loudness, GraphRegion::stack, false, true, 1.0f, 120 });
    // Goes into the same settings file as the full layout, so the first seed holds one layout and
    // the second holds both, plus the value for new instances.
    saveGraphLayoutToSettings (GraphLayout::PanelMode::split, graphLayoutToXml (split));
    GraphLayoutSettings::setValue (GraphLayoutSettings::newInstanceLayoutKey, 1);
    keep();
    return seeds;
}

std::vector<Bytes> presetSeeds (Harness& h, std::mt19937_64& random)
{
    std::vector<Bytes> seeds;
    // Reads the path the writer reports, since the writer chooses the file name. A save that fails
    // adds no seed.
    const auto keep = [&] (const PresetFileResult& result)
    {
        if (result.success)
            seeds.push_back (bytesOf (result.file));
    };

    keep (writeFullStatePreset (presetName, {}, h.parameters()));

    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    // Host values are normalised, so 0 to 1 covers the whole range of each parameter. The presets
    // saved below then differ from the first one, which has the starting values.
    for (auto* parameter : h.processor->getParameters())
        parameter->setValueNotifyingHost (unit (random));
    // The accented letters take two bytes each in UTF-8, and the ampersand and angle brackets must
    // be escaped in XML, so this seed exercises both.
    keep (writeFullStatePreset (presetName, juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9 & <night>"), h.parameters()));
    keep (writeParameterGroupPreset (presetName, "STANDARD_L1", "STANDARD_L2", h.parameters()));
    keep (writeParameterGroupPreset (presetName, "SIMPLE_L2", "SIMPLE_L1", h.parameters()));

    // Parameter changes and saves may have posted calls; they are delivered now so that they do
    // not run during the first input.
    h.deliverPostedWork (Kind::preset);
    return seeds;
}

std::vector<Bytes> deletionRecordSeeds (Harness& h, std::mt19937_64&)
{
    std::vector<Bytes> seeds;
    const auto file = h.fileOf (Kind::deletionRecord);

    appendPresetDeletion (recordedUuid);
    seeds.push_back (bytesOf (file));

    // The second seed holds these 40 entries after the first one. The identifiers do not come from
    // the passed generator, so the same random seed does not reproduce these bytes.
    for (int i = 0; i < 40; ++i)
        appendPresetDeletion (generatePresetUuid());
    seeds.push_back (bytesOf (file));
    return seeds;
}

std::vector<Bytes> migrationStoreSeeds (Harness& h, std::mt19937_64&)
{
    std::vector<Bytes> seeds;
    const auto file = h.fileOf (Kind::migrationStore);

    Migration::Result first;
    first.migrated = 12;
    first.skipped = 1;
    h.migrationStore.markCompleted ("preset-folders", first);
    seeds.push_back (bytesOf (file));

    Migration::Result second;
    second.failed = 2;
    // The quotation marks need escaping in JSON and the accented letters are multi-byte, so the
    // seed contains both forms.
    second.messages = { "could not move \"a.xml\"", "\xc3\xa9t\xc3\xa9" };
    h.migrationStore.markCompleted ("theme-file", second);
    Migration::FileStore (juce::CharPointer_UTF8 ("Other Product \xe2\x84\xa2")).markCompleted ("other", first);
    seeds.push_back (bytesOf (file));
    return seeds;
}

// Builds the JSON itself instead of having the product write a file. The expiry is one hour
// (3600000 ms) ahead of the clock, so these sessions count as current only for that long after the
// seeds are made.
std::vector<Bytes> sessionSeeds (Harness&, std::mt19937_64&)
{
    const auto inAnHour = juce::Time::currentTimeMillis() + 3600000;
    const auto text = [] (const juce::var& value)
    {
        const auto json = juce::JSON::toString (value);
        return Bytes (json.toRawUTF8(), json.toRawUTF8() + json.getNumBytesAsUTF8());
    };
    const auto session = [&] (const juce::var& token, const juce::var& expiration)
    {
        // The var made from this pointer below takes shared ownership, and the object is freed
        // with the last var that refers to it.
        auto* object = new juce::DynamicObject();
        object->setProperty ("token", token);
        object->setProperty ("expirationTime", expiration);
        object->setProperty ("refreshToken", "r-123");
        return text (juce::var (object));
    };

    // The expiry appears as a whole number, as text, with a fraction and as 1, which is one
    // millisecond after the start of 1970 and long past. The last seed has a number where the
    // token should be text.
    return { session ("abc.def.ghi", inAnHour), session ("abc", juce::String (inAnHour)),
             session ("abc", (double) inAnHour + 0.75), session ("abc", 1), session (42, inAnHour) };
}
} // namespace

//==============================================================================
const std::vector<Kind>& allKinds()
{
    // kindNamed searches this list, so a new kind must be added here as well as to the switches
    // before it can be found by name.
    static const std::vector<Kind> kinds { Kind::theme,          Kind::graphLayout,    Kind::preset,
                                           Kind::deletionRecord, Kind::migrationStore, Kind::session };
    return kinds;
}

const char* nameOf (Kind kind)
{
    switch (kind)
    {
        case Kind::theme: return "theme";
        case Kind::graphLayout: return "graph-layout";
        case Kind::preset: return "preset";
        case Kind::deletionRecord: return "deletion-record";
        case Kind::migrationStore: return "migration-store";
        case Kind::session: return "session";
    }
    return "";
}

// The comparison is exact, including case. Unknown or empty text gives no value, so the caller has
// to check the result.
std::optional<Kind> kindNamed (const std::string& name)
{
    for (const auto kind : allKinds())
        if (name == nameOf (kind))
            return kind;
    return std::nullopt;
}

TextForm textFormOf (Kind kind)
{
    return kind == Kind::graphLayout || kind == Kind::preset ? TextForm::xml : TextForm::json;
}

// Has to stay in step with the caps passed in isRefused and readDeletionRecord; otherwise inputs
// sized around this limit would miss the point where the readers change their verdict.
size_t readerCapOf (Kind kind)
{
    const auto isRecord = kind == Kind::preset || kind == Kind::deletionRecord || kind == Kind::migrationStore;
    return isRecord ? CheckedFile::recordFileCap : CheckedFile::settingsFileCap;
}

// Only the first call has an effect. Hooks given after makeSeeds or run has created the harness
// are dropped, so a caller that needs them must come here first.
void initialise (LockWaitHooks hooks)
{
    if (harness() == nullptr)
        harness() = std::make_unique<Harness> (std::move (hooks));
}

void shutdown() { harness().reset(); }

std::vector<std::vector<uint8_t>> makeSeeds (Kind kind, std::mt19937_64& random)
{
    initialise();
    auto& h = *harness();
    // Cleaned first so that the product writes its seeds without leftovers from a run, and again
    // afterwards so that the first input does not meet seed files.
    h.clean (kind);

    std::vector<Bytes> seeds;
    switch (kind)
    {
        case Kind::theme: seeds = themeSeeds (h, random); break;
        case Kind::graphLayout: seeds = graphLayoutSeeds (h, random); break;
        case Kind::preset: seeds = presetSeeds (h, random); break;
        case Kind::deletionRecord: seeds = deletionRecordSeeds (h, random); break;
        case Kind::migrationStore: seeds = migrationStoreSeeds (h, random); break;
        case Kind::session: seeds = sessionSeeds (h, random); break;
    }

    h.clean (kind);
    for (const auto& seed : seeds)
        if (seed.empty())
            fail (kind, "the product wrote an empty seed file");
    return seeds;
}

// Returns the texts in document order, and the position in this list is the index
// withNestedLayoutText expects. A file that does not parse gives an empty list.
std::vector<std::string> nestedLayoutTexts (const std::vector<uint8_t>& settingsFile)
{
    std::vector<std::string> texts;
    const auto xml =
        juce::parseXML (juce::String::fromUTF8 ((const char*) settingsFile.data(), (int) settingsFile.size()));
    if (xml == nullptr)
        return texts;
    // The framework stores a value that parses as XML as the element's child, any other as "val".
    for (const auto* value : xml->getChildWithTagNameIterator ("VALUE"))
        if (value->getStringAttribute ("name").startsWith ("graph_layout_"))
            texts.push_back ((value->getFirstChildElement() != nullptr
                                  ? value->getFirstChildElement()->toString (
                                        juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                  : value->getStringAttribute ("val"))
                                 .toStdString());
    return texts;
}

std::vector<uint8_t> withNestedLayoutText (const std::vector<uint8_t>& settingsFile, size_t index,
                                           const std::string& text)
{
    auto xml = juce::parseXML (juce::String::fromUTF8 ((const char*) settingsFile.data(), (int) settingsFile.size()));
    // Without a parsed document there is no layout to replace, so the bytes come back unchanged.
    if (xml == nullptr)
        return settingsFile;

    // Counts layout values only, because the name is tested before the increment: index 1 means
    // the second layout, whatever other values lie between. An index past the end replaces
    // nothing, though the XML is still written out anew.
    size_t found = 0;
    for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
        if (value->getStringAttribute ("name").startsWith ("graph_layout_") && found++ == index)
        {
            // A stored layout may sit in a child element, which has to go so that the attribute is
            // the only source. As an attribute the text is escaped, so even malformed layout text
            // leaves the outer XML readable.
            value->deleteAllChildElements();
            value->setAttribute ("val", juce::String::fromUTF8 (text.data(), (int) text.size()));
        }

    // Kept in a local because both pointers below must point into the same string, which has to
    // live until the bytes are copied.
    const auto written = xml->toString();
    return Bytes (written.toRawUTF8(), written.toRawUTF8() + written.getNumBytesAsUTF8());
}

// Returns true when the checked reader refused the input. A broken promise does not return at all,
// since fail aborts the process.
bool run (Kind kind, const uint8_t* data, size_t size)
{
    initialise();
    return harness()->run (kind, data, size);
}
} // namespace FileReaderFuzz

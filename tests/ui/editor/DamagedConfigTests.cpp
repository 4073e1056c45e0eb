/*
 * Runs one table of damages against each configuration file. A test describes its file as a
 * FileKind, a set of functions that read and write through the product, and runDamageTable takes
 * it through every damage. Each pass damages the file, opens and closes an editor, expects the
 * default, saves, and then looks for the saved value and the damaged bytes. The file is cleared
 * before and after a pass, so that no damage sees the remains of another.
 */
#include "DamagedFiles.h"
#include "PreparedProcessor.h"
#include "TestSupport.h"
#include "core/CheckedFile.h"
#include "core/GraphLayoutSettings.h"
#include "presets/Migration.h"
#include "presets/PresetDeletionRecord.h"
#include "presets/PresetFileService.h"
#include "services/StoredSession.h"
#include "ui/foundation/ThemePersistence.h"

#include <gtest/gtest.h>

// Each file the product reads from the user's configuration folder, damaged every way a disk, a crash or a
// hand edit can damage it: the processor is made, its editor opens and closes, its state round-trips, the
// value falls back to its default, and the damaged bytes survive beside the file once a save has followed.

namespace damagedconfig
{
using damagedfiles::Format;

// Describes one file to runDamageTable. The members are functions, so each pass asks for the path
// and the values afresh. Without a save function the pass ends after the default has been checked.
struct FileKind
{
    Format format;
    std::function<juce::File()> file;
    /** Reads through the product and expects the default a missing file gives. */
    std::function<void()> expectDefault;
    /** Writes through the product (a read-change-write); null when the product never writes the file. */
    std::function<bool()> save;
    /** Expects what the save wrote to be read back. */
    std::function<void()> expectSaved;
    /** A save writes under a free name and leaves the damaged entry where it is. */
    bool savesBeside = false;
};

// Takes the product through a whole session on the damaged file. The inner scope destroys the
// editor before the processor, and the state is then taken and restored into a second processor.
// The restored state is not compared: the step is there to get through without a failure.
void openAndCloseAnEditor()
{
    auto processor = testsupport::makePreparedProcessor();
    ASSERT_NE (processor, nullptr);
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
        ASSERT_NE (editor, nullptr);
        editor->setSize (editor->getWidth(), editor->getHeight());
        testsupport::pumpMessages (20);
    }
    testsupport::pumpMessages (20);

    juce::MemoryBlock state;
    processor->getStateInformation (state);
    auto restored = testsupport::makePreparedProcessor();
    restored->setStateInformation (state.getData(), (int) state.getSize());
    testsupport::pumpMessages (20);
}

// One copy with identical bytes is enough. With no copies at all the answer is false.
bool hasCopyHolding (const juce::File& file, const std::string& bytes)
{
    for (const auto& copy : damagedfiles::keptCopiesOf (file))
        if (damagedfiles::bytesOf (copy) == bytes)
            return true;
    return false;
}

void runDamageTable (const FileKind& kind)
{
    for (const auto& damage : damagedfiles::all())
    {
        SCOPED_TRACE (damage.name);
        const auto file = kind.file();
        // An empty path stops the run before anything is cleared or damaged.
        ASSERT_NE (file, juce::File());
        damagedfiles::clear (file);
        damage.apply (file, kind.format);
        // The bytes and the kind of entry are noted at once, because the editor and the save that
        // follow may change what lies at this path.
        const auto damagedBytes = damagedfiles::bytesOf (file);
        const auto isFolder = file.isDirectory();

        openAndCloseAnEditor();
        kind.expectDefault();

        if (kind.save != nullptr)
        {
            const auto saved = kind.save();
            if (isFolder)
            {
                // A folder blocks a file that is written in place, so that save must report
                // failure. A kind that saves beside takes another name and must succeed, which
                // makes the expected result equal to savesBeside.
                EXPECT_EQ (saved, kind.savesBeside) << "nothing can be written where a folder is";
                EXPECT_TRUE (file.getChildFile ("inside.txt").existsAsFile()) << "the folder is the user's";
            }
            else
            {
                EXPECT_TRUE (saved);
                kind.expectSaved();
                // There are two ways to keep the damaged data: the entry stays untouched and the
                // save goes elsewhere, or the entry is replaced and a copy of it is kept.
                if (kind.savesBeside)
                {
                    EXPECT_TRUE (CheckedFile::hasEntry (file)) << "the damaged entry stays where it is";
                    EXPECT_EQ (damagedfiles::bytesOf (file), damagedBytes);
                }
                else
                {
                    EXPECT_FALSE (damagedfiles::keptCopiesOf (file).isEmpty()) << "the damaged entry was kept aside";
                    // The copy must exist in either case, but its content is compared only for
                    // damages whose bytes can be compared.
                    if (damage.comparableBytes)
                        EXPECT_TRUE (hasCopyHolding (file, damagedBytes)) << "the damaged bytes survive the save";
                }
            }
        }
        damagedfiles::clear (file);
    }
}

// An empty result means that no seeds could be read, which is what the theme test expects of a
// damaged file. A stored 0xffed1d6b comes back as "#ED1D6B", without its alpha.
juce::String themeAccent()
{
    ThemeSeeds seeds;
    return Theme::readCurrentSeedsFromFile (seeds) ? Theme::colourToHex (seeds.accentPrimary) : juce::String();
}

TEST (DamagedThemeFile, FallsBackToTheDefaultAndKeepsTheBytes)
{
    ThemeSeeds red;
    red.accentPrimary = juce::Colour (0xffed1d6b);
    runDamageTable (
        { Format::json, [] { return Theme::getColorThemeFile(); },
          []
          {
              EXPECT_EQ (themeAccent(), juce::String());
              // Even for a damaged file the loader must return an object, only one without
              // properties, so callers can use it without a check for null.
              EXPECT_EQ (Theme::loadColorThemeJson().getDynamicObject()->getProperties().size(), 0);
          },
          [red]
          { return Theme::updateColorThemeJson ([red] (juce::var& root) { Theme::setCurrentSeeds (root, red); }); },
          [] { EXPECT_EQ (themeAccent(), "#ED1D6B"); } });
}

TEST (DamagedGraphLayoutSettings, FallsBackToTheDefaultAndKeepsTheBytes)
{
    runDamageTable (
        { Format::xml, [] { return getGraphLayoutSettingsFile(); },
          [] { EXPECT_TRUE (GraphLayoutSettings::getValue (GraphLayoutSettings::fullLayoutKey).isVoid()); },
          []
          {
              return GraphLayoutSettings::access ([] (juce::PropertiesFile& file)
                                                  { file.setValue (GraphLayoutSettings::fullLayoutKey, "kept"); });
          },
          [] { EXPECT_EQ (GraphLayoutSettings::getValue (GraphLayoutSettings::fullLayoutKey).toString(), "kept"); } });
}

TEST (DamagedGraphLayoutSettings, ALayoutNestedTooDeeplyIsNotRead)
{
    // The framework's settings file stores a value that is XML as child elements of the file's own tree.
    const auto file = getGraphLayoutSettingsFile();
    // The surrounding file is well formed and only the depth of the value is extreme. A reader
    // that called itself once per level would need 100000 nested calls.
    const auto deep = damagedfiles::nested (Format::xml, 100000);
    damagedfiles::writeBytes (
        file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"graph_layout_full\">" + deep +
                  "</VALUE></PROPERTIES>");
    openAndCloseAnEditor();
    EXPECT_TRUE (GraphLayoutSettings::getValue (GraphLayoutSettings::fullLayoutKey).isVoid());
    damagedfiles::clear (file);
}

TEST (DamagedPresetFile, IsNotLoadedAndAPresetOfItsNameIsSavedBeside)
{
    auto processor = testsupport::makePreparedProcessor();
    // A real preset is written first, so the path that gets damaged is the one the product itself
    // picks for this name.
    const auto written = writeFullStatePreset ("Damaged", "", processor->getMainParameters());
    ASSERT_TRUE (written.success) << written.errorMessage;
    const auto presetFile = written.file;
    // Carries the path from the save function to the one that reads it back, since the new name is
    // known only after the save.
    auto savedFile = std::make_shared<juce::File>();

    FileKind kind { Format::xml, [presetFile] { return presetFile; },
                    [&]
                    {
                        const auto result = readFullStatePreset (presetFile, processor->getMainParameters());
                        EXPECT_FALSE (result.success);
                        EXPECT_FALSE (result.errorMessage.isEmpty());
                    },
                    [&]
                    {
                        const auto again = writeFullStatePreset ("Damaged", "", processor->getMainParameters());
                        *savedFile = again.file;
                        return again.success;
                    },
                    [&]
                    {
                        // The second preset has the same name but must land in another file. It is
                        // deleted after the check, so the next damage starts without it.
                        EXPECT_NE (*savedFile, presetFile);
                        EXPECT_TRUE (readFullStatePreset (*savedFile, processor->getMainParameters()).success);
                        savedFile->deleteFile();
                    } };
    kind.savesBeside = true;
    runDamageTable (kind);
}

TEST (DamagedPresetDeletionRecord, StartsAFreshRecordAndKeepsTheBytes)
{
    const auto uuid = juce::String ("0b6f1c5e-4c4e-4b9e-9d1a-1f2e3d4c5b6a");
    // Nothing is expected of reading the damaged record, hence the empty function. The fresh start
    // shows after the save, when the new entry must be the first in the list.
    runDamageTable ({ Format::json, [] { return getPresetDeletionRecordFile(); }, [] {},
                      [uuid] { return appendPresetDeletion (uuid); },
                      [uuid]
                      {
                          const auto record =
                              CheckedFile::readJsonObject (getPresetDeletionRecordFile(), CheckedFile::recordFileCap);
                          EXPECT_EQ (record["deleted_uuids"][0].toString(), uuid);
                      } });
}

TEST (DamagedMigrationStore, CountsAsNoRecordAndKeepsTheBytes)
{
    // One store serves every pass. An earlier pass may have marked the entry completed, yet the
    // next damage expects it to be missing, so the answer has to come from the file and not from
    // memory.
    Migration::FileStore store ("Orvalent Crossfeed 2");
    runDamageTable ({ Format::json, [&] { return store.getStateDirectory().getChildFile ("migrations.json"); },
                      [&] { EXPECT_FALSE (store.hasCompleted ("damaged-files-check")); },
                      [&]
                      {
                          // The result of the save is obtained by asking the store again, so it
                          // already covers the reading back and the last function can stay empty.
                          // With a folder in the way the same question must answer false.
                          store.markCompleted ("damaged-files-check", {});
                          return store.hasCompleted ("damaged-files-check");
                      },
                      [] {} });
}

TEST (DamagedStoredSession, CountsAsSignedOut)
{
    // A damaged session must never count as valid. With no save function, the checks for written
    // values and kept copies do not apply.
    runDamageTable ({ Format::json, [] { return getStoredSessionFile(); },
                      [] { EXPECT_FALSE (hasStoredValidSession()); }, nullptr, nullptr });
}
} // namespace damagedconfig

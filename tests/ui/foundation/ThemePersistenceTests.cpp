/*
 * Follows theme seeds through their stored forms: hex text, properties of a settings tree, JSON
 * objects and the colour theme file. The file is changed by load, edit and save under a lock that
 * other processes respect, and a file that cannot be read as an object is set aside rather than
 * lost. The last test joins the parts: the manager takes its seeds from the file at the first sync
 * and writes them into the tree. Codec and settings tests work in memory, while the file tests
 * share a fixture that clears the state folder.
 */
#include "TestPaths.h"
#include "IsolatedHome.h"
#include "TestSupport.h"
#include "ThemeTestSupport.h"
#include "platform/DataFolders.h"
#include "ui/foundation/ThemePersistence.h"

#include <gtest/gtest.h>

using themetest::hex;

namespace
{

// Starts each file test without a theme file and with default seeds in the manager. The seeds
// matter as much as the folder, since a save through updateColorThemeJson stores the manager's
// theme as the current one.
class ThemeFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Removes the whole folder, not just the theme file: .bad copies left by an earlier test
        // would shift the numbered names expected further down.
        getStateFolder().deleteRecursively();
        themetest::manager().setSeeds (ThemeSeeds());
    }
    void TearDown() override { themetest::manager().setSeeds (ThemeSeeds()); }

    // Looked up at each call instead of being cached, because the path depends on the data root,
    // which one test takes away for a while.
    static juce::File file() { return Theme::getColorThemeFile(); }
    static juce::File badFile() { return file().getSiblingFile ("color_theme.json.bad"); }

    // A failed ASSERT leaves just this helper, not the calling test, which goes on and fails at
    // its own checks.
    static void writeFile (const juce::String& text)
    {
        ASSERT_TRUE (file().getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file().replaceWithText (text));
    }

    // Parses the text directly, because loadColorThemeJson turns a malformed file into an empty
    // object and would hide a bad write. EXPECT is used since ASSERT cannot stand in a function
    // that returns a value.
    static juce::var readFile()
    {
        juce::var parsed;
        EXPECT_TRUE (juce::JSON::parse (file().loadFileAsString(), parsed).wasOk());
        return parsed;
    }

    // Needs userSlots to be an array, as getArray gives null for other values. A null slot comes
    // back as a void var, which is what the tests look for.
    static juce::var slotOf (const juce::var& root, int slot) { return (*root["userSlots"].getArray())[slot]; }
};
} // namespace

TEST (ThemeHexCodec, ParsesSixOrEightDigitsWithOptionalPrefix)
{
    struct Case
    {
        const char* text;
        bool accepted;
        juce::uint32 argb;
    };
    // With eight digits the last pair is the alpha and moves to the front: C315FF80 becomes
    // 0x80c315ff. Six digits mean opaque. White space around the text is ignored, but one prefix
    // at most is taken off, so ## fails.
    const Case cases[] {
        { "#C315FF", true, 0xffc315ff },  { "0xc315ff", true, 0xffc315ff },
        { "C315FF", true, 0xffc315ff },   { "#C315FF80\n", true, 0x80c315ff },
        { "0X12AB34", true, 0xff12ab34 }, { " \t#0a0b0c\r\n", true, 0xff0a0b0c },
        { "#C315F", false, 0 },           { "#GG15FF", false, 0 },
        { "#12345", false, 0 },           { "", false, 0 },
        { "##C315FF", false, 0 },         { "0x", false, 0 },
    };

    for (const auto& c : cases)
    {
        // An arbitrary start value that shows whether a rejected text leaves the output untouched.
        juce::Colour colour (0xff010203);
        EXPECT_EQ (Theme::parseHexColour (c.text, colour), c.accepted) << c.text;
        EXPECT_EQ (hex (colour), hex (c.accepted ? c.argb : 0xff010203u)) << c.text;
    }
}

TEST (ThemeHexCodec, WritesUpperCaseWithoutAlpha)
{
    // The alpha 0x80 is dropped, so reading this text back gives an opaque colour.
    EXPECT_EQ (Theme::colourToHex (juce::Colour (0x80c315ff)), "#C315FF");
    EXPECT_EQ (Theme::colourToHex (juce::Colour (0xff0a0b0c)), "#0A0B0C");
}

TEST (ThemeSettings, PropertiesLoadWithDefaultsAndClamps)
{
    juce::ValueTree state ("Parameters");
    auto seeds = Theme::seedsFromSettings (state);
    EXPECT_TRUE (seeds == ThemeSeeds()) << "an empty tree gives the defaults";

    // Five digits do not parse, so this seed falls back to its default. The good values around it
    // still load, which shows that one bad property does not spoil the rest.
    state.setProperty (Theme::SeedKeys::backgroundBase, "#12345", nullptr);
    state.setProperty (Theme::SeedKeys::panelTint, "0X12AB34", nullptr);
    state.setProperty (Theme::SeedKeys::accentPrimary, "#112233", nullptr);
    // Amounts out of range are brought to the nearest limit: 3.5 becomes 1 here, and -2 becomes -1
    // below.
    state.setProperty (Theme::SeedKeys::pastelAmount, 3.5, nullptr);
    state.setProperty (Theme::SeedKeys::sunlightBasePastel, -2.0, nullptr);
    state.setProperty (Theme::SeedKeys::sunlightStackedPastel, 0.25, nullptr);
    state.setProperty (Theme::SeedKeys::sunlightPanelBacking, true, nullptr);
    seeds = Theme::seedsFromSettings (state);

    EXPECT_EQ (hex (seeds.backgroundBase), hex (0xff0a0a0au));
    EXPECT_EQ (hex (seeds.panelTint), hex (0xff12ab34u));
    EXPECT_EQ (hex (seeds.accentPrimary), hex (0xff112233u));
    EXPECT_EQ (hex (seeds.accentSecondary), hex (0xff511ce3u));
    EXPECT_EQ (seeds.pastelAmount, 1.0f);
    EXPECT_EQ (seeds.sunlightBasePastel, -1.0f);
    EXPECT_EQ (seeds.sunlightStackedPastel, 0.25f);
    EXPECT_TRUE (seeds.sunlightPanelBacking);
}

TEST (ThemeSettings, SavedPropertiesReadBackTheSameSeeds)
{
    juce::ValueTree state ("Parameters");
    // Theme 7 has amounts with fractions, a negative one among them, and the panel backing flag
    // set, so a field lost on the way would show.
    const auto seeds = Theme::getBuiltInThemeSeeds (7);
    Theme::writeSeedsToSettings (seeds, state);

    EXPECT_EQ (state[Theme::SeedKeys::backgroundBase].toString(), "#FAFAFA");
    EXPECT_EQ (state[Theme::SeedKeys::accentSecondary].toString(), "#7C5CFF");
    EXPECT_TRUE ((bool) state[Theme::SeedKeys::sunlightPanelBacking]);
    EXPECT_TRUE (Theme::seedsFromSettings (state) == seeds);
}

TEST (ThemeSettings, SeedObjectsStartFromTheDefaults)
{
    // Starting from a theme other than the default tells two results apart: a rejected value keeps
    // theme 5, and an accepted object replaces it whole.
    ThemeSeeds seeds = Theme::getBuiltInThemeSeeds (5);
    EXPECT_FALSE (Theme::seedsFromVar (juce::var (juce::Array<juce::var> {}), seeds));
    EXPECT_FALSE (Theme::seedsFromVar (juce::var ("text"), seeds));
    EXPECT_TRUE (seeds == Theme::getBuiltInThemeSeeds (5)) << "a rejected value leaves the output alone";

    // The var shares ownership of the object by reference count, so nothing has to be deleted by
    // hand.
    juce::var object (new juce::DynamicObject());
    object.getDynamicObject()->setProperty ("accentPrimary", "#2563EB");
    object.getDynamicObject()->setProperty ("backgroundBase", "not a colour");
    object.getDynamicObject()->setProperty ("pastelAmount", 2.0);
    object.getDynamicObject()->setProperty ("sunlightStackedPastel", -3.0);
    ASSERT_TRUE (Theme::seedsFromVar (object, seeds));

    EXPECT_EQ (hex (seeds.accentPrimary), hex (0xff2563ebu));
    EXPECT_EQ (hex (seeds.backgroundBase), hex (0xff0a0a0au));
    // Not given in the object, so it takes the default tint instead of what seeds held before.
    EXPECT_EQ (hex (seeds.panelTint), hex (0xff4e198eu));
    EXPECT_EQ (seeds.pastelAmount, 1.0f);
    EXPECT_EQ (seeds.sunlightStackedPastel, -1.0f);
    EXPECT_EQ (seeds.sunlightBasePastel, 0.0f);
    EXPECT_FALSE (seeds.sunlightPanelBacking);

    ThemeSeeds roundTrip;
    ASSERT_TRUE (Theme::seedsFromVar (Theme::seedsToVar (Theme::getBuiltInThemeSeeds (9)), roundTrip));
    EXPECT_TRUE (roundTrip == Theme::getBuiltInThemeSeeds (9));
}

TEST (ThemeBuiltIns, OutOfRangeIndexesGiveTheDefaults)
{
    // Valid indexes end at 9. Both neighbours of the range give default seeds, which are also the
    // content of theme 0.
    EXPECT_TRUE (Theme::getBuiltInThemeSeeds (-1) == ThemeSeeds());
    EXPECT_TRUE (Theme::getBuiltInThemeSeeds (10) == ThemeSeeds());
    EXPECT_TRUE (Theme::getBuiltInThemeSeeds (0) == ThemeSeeds());
    const auto seven = Theme::getBuiltInThemeSeeds (7);
    EXPECT_EQ (hex (seven.backgroundBase), hex (0xfffafafau));
    EXPECT_EQ (seven.pastelAmount, 0.88f);
    EXPECT_EQ (seven.sunlightBasePastel, -0.29f);
}

TEST_F (ThemeFileTest, LivesInTheStateFolder)
{
    EXPECT_TRUE (file().getFullPathName().endsWith ("/Orvalent/product/RIDAROVIR_A2/state/color_theme.json"));
    // An empty object, not a void value, so callers can set properties on it without checking
    // first.
    EXPECT_TRUE (Theme::loadColorThemeJson().getDynamicObject() != nullptr) << "a missing file reads as empty";
    EXPECT_EQ (Theme::loadColorThemeJson().getDynamicObject()->getProperties().size(), 0);
}

TEST_F (ThemeFileTest, ArraysAndMalformedFilesReadAsEmpty)
{
    // Three ways not to be an object: a valid array, a text that breaks off and a plain number.
    for (const auto* text : { "[1, 2, 3]", "{ \"current\": ", "42" })
    {
        writeFile (text);
        const auto root = Theme::loadColorThemeJson();
        ASSERT_NE (root.getDynamicObject(), nullptr) << text;
        EXPECT_EQ (root.getDynamicObject()->getProperties().size(), 0) << text;
    }
}

TEST_F (ThemeFileTest, ASaveWritesVersionCurrentAndFourSlotsWithCrLfAndKeepsUnknownKeys)
{
    // An older layout: version 1, two slots instead of four, and a key unknown to the product.
    writeFile ("{\n  \"version\": 1,\n  \"editorNote\": \"kept\",\n  \"userSlots\": [null, {\"accentPrimary\": "
               "\"#ED1D6B\"}]\n}\n");
    // Differs from the theme put into the slot below, so that the current entry and the slot
    // cannot be mistaken for each other.
    themetest::manager().setSeeds (Theme::getBuiltInThemeSeeds (3));

    const auto seeds = Theme::getBuiltInThemeSeeds (2);
    // setUserSlot stores the seeds behind the pointer, and a null pointer clears the slot.
    // Version, current entry and missing slots are filled in by the save, not by this edit.
    ASSERT_TRUE (Theme::updateColorThemeJson ([&] (juce::var& root) { Theme::setUserSlot (root, 3, &seeds); }));

    const auto text = file().loadFileAsString();
    EXPECT_TRUE (text.contains ("\r\n"));
    // Once the CR LF pairs are gone, a line feed that remains had no CR before it.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "every line ends in CR LF";

    const auto root = readFile();
    EXPECT_EQ ((int) root["version"], 2);
    EXPECT_EQ (root["editorNote"].toString(), "kept");
    ASSERT_TRUE (root["userSlots"].isArray());
    ASSERT_EQ (root["userSlots"].getArray()->size(), 4);
    EXPECT_TRUE (slotOf (root, 0).isVoid());
    EXPECT_EQ (slotOf (root, 1)["accentPrimary"].toString(), "#ED1D6B") << "other slots are kept";
    EXPECT_TRUE (slotOf (root, 2).isVoid());
    ThemeSeeds stored;
    ASSERT_TRUE (Theme::seedsFromVar (slotOf (root, 3), stored));
    EXPECT_TRUE (stored == seeds);
    ThemeSeeds current;
    ASSERT_TRUE (Theme::seedsFromVar (root["current"], current));
    EXPECT_TRUE (current == Theme::getBuiltInThemeSeeds (3)) << "current follows the theme in use";

    // A second save on top of the first: it clears slot 1 and must carry slot 3 over from the
    // file.
    ASSERT_TRUE (Theme::updateColorThemeJson ([] (juce::var& edited) { Theme::setUserSlot (edited, 1, nullptr); }));
    EXPECT_TRUE (slotOf (readFile(), 1).isVoid()) << "a cleared slot is written as null";
    EXPECT_FALSE (slotOf (readFile(), 3).isVoid());
}

TEST_F (ThemeFileTest, ALargeFileIsWrittenWholeWithCrLf)
{
    // A member of twenty thousand lines that the product does not know: kept, and every line end changed.
    constexpr int numLines = 20000;
    juce::Array<juce::var> lines;
    for (int i = 0; i < numLines; ++i)
        lines.add ("line " + juce::String (i));
    auto* object = new juce::DynamicObject();
    object->setProperty ("editorNotes", lines);
    // The temporary var takes ownership of the object and frees it after the text is made.
    writeFile (juce::JSON::toString (juce::var (object)));

    const auto seeds = Theme::getBuiltInThemeSeeds (5);
    ASSERT_TRUE (Theme::updateColorThemeJson ([&] (juce::var& root) { Theme::setUserSlot (root, 0, &seeds); }));

    // Copied to a std::string because indexing a juce::String walks its UTF-8 text from the start,
    // which would be very slow over this many lines.
    const auto text = file().loadFileAsString().toStdString();
    size_t bareLineFeeds = 0;
    // Counts line feeds without a CR before them; the test for i == 0 keeps the look back inside
    // the text.
    for (size_t i = 0; i < text.size(); ++i)
        bareLineFeeds += text[i] == '\n' && (i == 0 || text[i - 1] != '\r') ? 1u : 0u;
    EXPECT_EQ (bareLineFeeds, 0u) << "every line ends in CR LF";
    const auto root = readFile();
    ASSERT_TRUE (root["editorNotes"].isArray());
    EXPECT_EQ (root["editorNotes"].getArray()->size(), numLines);
    // The last element shows that the end of the list was neither cut off nor moved.
    EXPECT_EQ (root["editorNotes"][numLines - 1].toString(), "line " + juce::String (numLines - 1));
}

TEST_F (ThemeFileTest, AMalformedFileIsKeptAsBadBeforeASaveReplacesIt)
{
    // The JSON breaks off inside the array, so it cannot be parsed although it still holds a
    // user's colour.
    writeFile ("{ \"userSlots\": [ {\"accentPrimary\": \"#ED1D6B\"} ");
    // Takes the plain .bad name in advance, so the save has to find another one.
    badFile().replaceWithText ("an older bad file");

    testing::internal::CaptureStderr();
    ASSERT_TRUE (Theme::updateColorThemeJson ([] (juce::var& root) { Theme::setCurrentSeeds (root, ThemeSeeds()); }));
    const auto errors = testing::internal::GetCapturedStderr();

    // The older copy stays; the new one takes the first free numbered name.
    const auto secondBad = file().getSiblingFile ("color_theme.json-2.bad");
    EXPECT_EQ (badFile().loadFileAsString(), "an older bad file");
    EXPECT_EQ (secondBad.loadFileAsString(), "{ \"userSlots\": [ {\"accentPrimary\": \"#ED1D6B\"} ");
    EXPECT_NE (errors.find ("color_theme.json"), std::string::npos);
    // One line feed means one message for the whole save.
    EXPECT_EQ (std::count (errors.begin(), errors.end(), '\n'), 1);
    EXPECT_EQ ((int) readFile()["version"], 2);

    // Valid JSON, but not an object, so it is set aside in the same way. The names .bad and -2.bad
    // are taken by now, which leaves number 3.
    writeFile ("[]");
    EXPECT_TRUE (Theme::saveColorThemeJson (Theme::loadColorThemeJson()));
    EXPECT_EQ (file().getSiblingFile ("color_theme.json-3.bad").loadFileAsString(), "[]");

    // A readable file is simply replaced.
    EXPECT_TRUE (Theme::saveColorThemeJson (Theme::loadColorThemeJson()));
    EXPECT_FALSE (file().getSiblingFile ("color_theme.json-4.bad").exists());
    EXPECT_EQ (secondBad.loadFileAsString(), "{ \"userSlots\": [ {\"accentPrimary\": \"#ED1D6B\"} ");
}

TEST_F (ThemeFileTest, OnlyObjectsAreSaved)
{
    // Neither an array nor a void var is accepted. The fixture removed the folder beforehand, so
    // the last check also shows that no file is created on the way to the refusal.
    EXPECT_FALSE (Theme::saveColorThemeJson (juce::var (juce::Array<juce::var> {})));
    EXPECT_FALSE (Theme::saveColorThemeJson (juce::var()));
    EXPECT_FALSE (file().exists());
}

TEST_F (ThemeFileTest, WithoutADataRootNothingIsReadOrWritten)
{
    writeFile ("{ \"current\": { \"accentPrimary\": \"#2563EB\" } }");
    const auto before = file().loadFileAsString();
    {
        // The data root is missing while noHome lives. The inner block ends that before the last
        // check, which needs the real path again to compare the file with its earlier content.
        const testsupport::ScopedHome noHome (std::nullopt);
        ASSERT_FALSE (isDataRootAvailable());
        EXPECT_EQ (Theme::getColorThemeFile(), juce::File());
        EXPECT_EQ (Theme::loadColorThemeJson().getDynamicObject()->getProperties().size(), 0);
        // An object is passed on purpose: it would be accepted with a data root, so the refusal
        // has to come from the missing folder.
        EXPECT_FALSE (Theme::saveColorThemeJson (Theme::seedsToVar (ThemeSeeds())));
        // Shows that the edit callback is not even called when there is nothing to load or save.
        bool edited = false;
        EXPECT_FALSE (Theme::updateColorThemeJson ([&] (juce::var&) { edited = true; }));
        EXPECT_FALSE (edited);
        ThemeSeeds seeds;
        EXPECT_FALSE (Theme::readCurrentSeedsFromFile (seeds));
    }
    EXPECT_EQ (file().loadFileAsString(), before);
}

// The second process tries to change its slot while this one holds the lock between reading the
// file and writing it: read, read, write, write would lose one of the two changes.
TEST_F (ThemeFileTest, TwoProcessesChangingDifferentSlotsKeepBoth)
{
    // Slot 2 is filled first, so that clearing it later can be told from a slot that was never
    // written.
    const auto cleared = Theme::getBuiltInThemeSeeds (4);
    ASSERT_TRUE (Theme::updateColorThemeJson ([&] (juce::var& root) { Theme::setUserSlot (root, 2, &cleared); }));

    // The random name keeps runs at the same time from seeing each other's marker files.
    const auto markers = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("orvalent-color-theme-" + juce::Uuid().toString());
    ASSERT_TRUE (markers.createDirectory());

    juce::ChildProcess secondProcess;
    bool started = false, secondWasWaiting = false;
    const auto mine = Theme::getBuiltInThemeSeeds (6);

    // The callback runs after the file is read and before it is written, with the lock held.
    // Starting the other process in here makes the overlap certain instead of leaving it to
    // timing.
    const auto firstWrote = Theme::updateColorThemeJson (
        [&] (juce::var& root)
        {
            EXPECT_TRUE (slotOf (root, 1).isVoid());
            // The writer is told to put theme 8 into slot 1 and where to leave its markers.
            started = secondProcess.start (
                juce::StringArray { testpaths::colorThemeWriter, "1", "8", markers.getFullPathName() });
            // Waits for the marker, not for the process to end: that process needs the lock held
            // here, so waiting for its exit would run into the time limit.
            secondWasWaiting =
                started && testsupport::pumpUntil ([&] { return markers.getChildFile ("waiting").exists(); }, 20000);

            Theme::setUserSlot (root, 0, &mine);
            Theme::setUserSlot (root, 2, nullptr);
        });

    ASSERT_TRUE (firstWrote);
    ASSERT_TRUE (started);
    EXPECT_TRUE (secondWasWaiting) << "the second process found the lock taken";
    // Possible now that the update has returned and released the lock, which lets the second
    // process go on.
    ASSERT_TRUE (secondProcess.waitForProcessToFinish (20000));
    EXPECT_EQ (secondProcess.getExitCode(), 0u);

    const auto root = readFile();
    ThemeSeeds first, second;
    ASSERT_TRUE (Theme::seedsFromVar (slotOf (root, 0), first));
    ASSERT_TRUE (Theme::seedsFromVar (slotOf (root, 1), second));
    EXPECT_TRUE (first == mine);
    EXPECT_TRUE (second == Theme::getBuiltInThemeSeeds (8));
    // The second process has to read the file after it gets the lock. Had it saved a copy read
    // earlier, theme 4 would be back in slot 2 and slot 0 would have lost its seeds.
    EXPECT_TRUE (slotOf (root, 2).isVoid()) << "the slot this process cleared stays cleared";
    markers.deleteRecursively();
}

// Needs a fresh manager: CTest runs each test in a process of its own.
TEST_F (ThemeFileTest, TheFirstSyncLetsTheFileWinAndLaterOnesOnlySave)
{
    themetest::manager().forgetSettingsSyncForTesting(); // an earlier editor in this process synced already
    writeFile ("{ \"current\": { \"backgroundBase\": \"#060010\", \"accentPrimary\": \"#ED1D6B\", "
               "\"sunlightPanelBacking\": true } }");
    // The tree sets two seeds that the file lacks. If the sources were merged, these values would
    // survive, so they show that the file's set is taken as a whole.
    juce::ValueTree state ("Parameters");
    state.setProperty (Theme::SeedKeys::panelTint, "#112233", nullptr);
    state.setProperty (Theme::SeedKeys::accentSecondary, "#5337B0", nullptr);

    themetest::manager().syncWithSettings (state);

    const auto seeds = themetest::manager().getSeeds();
    EXPECT_EQ (hex (seeds.backgroundBase), hex (0xff060010u));
    EXPECT_EQ (hex (seeds.accentPrimary), hex (0xffed1d6bu));
    EXPECT_EQ (hex (seeds.panelTint), hex (0xff4e198eu)) << "a member missing from the file is the default";
    EXPECT_EQ (hex (seeds.accentSecondary), hex (0xff511ce3u)) << "the file's seeds replace the tree's whole";
    EXPECT_TRUE (seeds.sunlightPanelBacking);
    // The tree gets the result of the sync, including defaults for members that the file did not
    // name.
    EXPECT_EQ (state[Theme::SeedKeys::panelTint].toString(), "#4E198E") << "saved back into the tree";
    EXPECT_EQ (state[Theme::SeedKeys::accentPrimary].toString(), "#ED1D6B");

    // A second editor's tree with an accent of its own. After the first sync, neither this tree
    // nor the file decides any more: the manager keeps its theme and overwrites the tree.
    juce::ValueTree another ("Parameters");
    another.setProperty (Theme::SeedKeys::accentPrimary, "#2563EB", nullptr);
    themetest::manager().syncWithSettings (another);
    EXPECT_TRUE (themetest::manager().getSeeds() == seeds) << "a later editor takes over the theme in use";
    EXPECT_EQ (another[Theme::SeedKeys::accentPrimary].toString(), "#ED1D6B");
    EXPECT_EQ (another[Theme::SeedKeys::backgroundBase].toString(), "#060010");
}

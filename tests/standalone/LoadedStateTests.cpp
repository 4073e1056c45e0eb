/*
 * Checks the save and load commands of the standalone program with the product's own processor. A
 * state file is written through the holder, the live state is then moved away from it, and a load
 * must either bring everything back, the open editor's graph tiles included, or refuse the file
 * with an alert and leave processor and files as they were. The fixture replaces the file chooser
 * with a callback that answers at once with nextPick, so a test sets nextPick first and sees the
 * result as soon as the command returns. The locale and the graph layout settings are shared
 * between tests, which is why SetUp resets them.
 */
#include "DamagedFiles.h"
#include "ScreenshotSupport.h"
#include "StandaloneTestSupport.h"
#include "TestSupport.h"

#include "core/CheckedFile.h"
#include "core/GraphLayoutSettings.h"
#include "standalone/CustomStandaloneFilterWindow.h"
#include "ui/editor/NEVOLimiterAudioProcessorEditorV2.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/graphs/GraphPanel.h"
#include "ui/widgets/HorizontalButton.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// "Load a saved state..." brings the whole state back, the graph layout it holds among it; a file that holds
// no state it can take whole changes nothing and says why.

using namespace standalonetest;

namespace loadedstate
{
// The order counts, since it is compared with the tiles' order on the page and not just with the
// set of kinds.
const std::vector<GraphKind> threeGraphs { GraphKind::spectrum, GraphKind::waveform, GraphKind::vectorscope };

// Searches depth first, starting with root itself, and returns the first component of the wanted
// type that passes the test. With no test given the type alone decides; null means nothing
// matched.
template <typename Wanted>
Wanted* findChild (juce::Component& root, const std::function<bool (Wanted&)>& matches = {})
{
    if (auto* found = dynamic_cast<Wanted*> (&root); found != nullptr && (! matches || matches (*found)))
        return found;
    for (auto* child : root.getChildren())
        if (auto* found = findChild<Wanted> (*child, matches))
            return found;
    return nullptr;
}

/** The graphs page's panel of the editor below root, shown so that its tiles have room. */
GraphPanel* showGraphsPage (juce::Component& root)
{
    auto* editor = findChild<NEVOLimiterAudioProcessorEditorV2> (root);
    if (editor == nullptr)
        return nullptr;
    // The route has to change before the search, and the messages after it let the page become
    // visible and lay out its tiles.
    editor->setActiveMainRoute (NEVOLimiterAudioProcessorEditorV2::MainRoute::graphs);
    testsupport::pumpMessages (20);
    // The panel is told apart by its layout mode, so one in another mode elsewhere in the editor
    // is passed over.
    return findChild<GraphPanel> (*editor, [] (GraphPanel& panel)
                                  { return panel.getLayout().mode == GraphLayout::PanelMode::full; });
}

std::vector<GraphKind> tileKinds (GraphPanel& panel)
{
    std::vector<GraphKind> kinds;
    for (int i = 0; i < panel.getNumTiles(); ++i)
        kinds.push_back (panel.getTile (i)->getKind());
    return kinds;
}

/** Closes the tile of the kind with its "X", as the user does. */
void closeTile (GraphPanel& panel, GraphKind kind)
{
    for (int i = 0; i < panel.getNumTiles(); ++i)
        if (panel.getTile (i)->getKind() == kind)
        {
            // A triggered click is delivered as a message, so the tile is still there until the
            // pump below has run.
            panel.getTile (i)->getRemoveButton().triggerClick();
            testsupport::pumpMessages (20);
            // Leaves at once, because the tiles have changed and the loop's index no longer fits
            // them. If no tile has the kind, nothing happens, so callers check the tile count
            // afterwards.
            return;
        }
}

/** The product's processor, the "Test" device and state files in a scratch folder; the save and load
    commands take nextPick instead of asking. */
struct LoadedStateFixture : ::testing::Test
{
    void SetUp() override
    {
        // Alerts are compared with full English sentences, so the language must not depend on
        // which test ran before.
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        // A new editor starts from the last layout used, which an earlier case may have left.
        GraphLayoutSettings::removeValue (GraphLayoutSettings::fullLayoutKey);
        GraphLayoutSettings::removeValue (GraphLayoutSettings::splitLayoutKey);
        chosen = scratch.folder.getChildFile ("three graphs.state");
    }

    CustomStandalonePluginHolder::Options options()
    {
        auto result = makeTestOptions (scratch.folder);
        // Overrides the recording processor of makeTestOptions, as only the product's processor
        // has a graph layout to save.
        result.createProcessor = [] { return std::make_unique<NEVOLimiterAudioProcessor>(); };
        // Serves both commands and ignores the flag. It calls back before returning, so there is
        // no dialog to wait for, and it notes the starting location for tests that check where the
        // chooser opens.
        result.pickStateFile = [this] (bool, const juce::File& startAt, std::function<void (const juce::File&)> picked)
        {
            startedAt = startAt;
            picked (nextPick);
        };
        return result;
    }

    ScopedInterfaceFonts fonts;
    ScratchFolder scratch;
    juce::File chosen, nextPick, startedAt;
};
} // namespace loadedstate

using LoadedState = loadedstate::LoadedStateFixture;

// The editor stays open throughout, so the restored layout has to reach tiles that already exist.
// The same file is applied twice, by the menu command on the message thread and by a restore on
// another thread.
TEST_F (LoadedState, TheGraphLayoutComesBackIntoTheOpenEditor)
{
    SKIP_WITHOUT_DISPLAY();
    CustomStandaloneFilterWindow window ("Orvalent Crossfeed 2", juce::Colours::black, options(), [] {});
    testsupport::pumpMessages (20);
    auto* page = loadedstate::showGraphsPage (*window.getContentComponent());
    ASSERT_NE (page, nullptr);
    for (auto kind : loadedstate::threeGraphs)
        page->addGraph (kind);
    // Makes sure that the page shows the three graphs before the save; the file could not bring
    // back more than that.
    ASSERT_EQ (loadedstate::tileKinds (*page), loadedstate::threeGraphs);

    auto& holder = *window.getPluginHolder();
    nextPick = chosen;
    holder.askUserToSaveState();
    ASSERT_TRUE (chosen.existsAsFile());

    struct Case
    {
        const char* name;
        std::function<void()> restore;
    };
    const Case cases[] = {
        { "Load a saved state...", [&holder] { holder.askUserToLoadState(); } },
        { "a host's restore on its own thread",
          [this, &holder]
          {
              // Read with the cap for record files, which leaves an empty optional if the read
              // fails; the check below then ends this restore only.
              const auto bytes = CheckedFile::readBytes (chosen, CheckedFile::recordFileCap);
              ASSERT_TRUE (bytes.has_value());
              std::atomic<bool> done { false };
              std::thread host (
                  [&]
                  {
                      holder.processor->setStateInformation (bytes->getData(), (int) bytes->getSize());
                      done = true;
                  });
              // Messages are pumped while the other thread works instead of joining at once. Work
              // that the restore hands to the message thread could not run during a plain join.
              EXPECT_TRUE (testsupport::pumpUntil ([&] { return done.load(); }));
              host.join();
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Both restores begin from a changed page: three tiles become two, and the waveform has to
        // return to its old place in the middle.
        loadedstate::closeTile (*page, GraphKind::waveform);
        ASSERT_EQ (page->getNumTiles(), 2);

        c.restore();
        testsupport::pumpMessages (20);
        EXPECT_EQ (loadedstate::tileKinds (*page), loadedstate::threeGraphs);
        // An alert here would mean that the file was refused, even if the tiles looked right.
        EXPECT_EQ (holder.getMessageBox().getAlertWindow(), nullptr);
    }
}

// With no editor open during the load, the layout has to be held by the processor until the next
// editor asks for it. That new editor must prefer it to the last layout used.
TEST_F (LoadedState, AnEditorOpenedAfterTheLoadShowsTheGraphLayoutOfTheFile)
{
    CustomStandalonePluginHolder holder (options());
    auto& processor = *holder.processor;
    const auto openEditor = [&processor]
    {
        // The caller owns what createEditorIfNeeded returns, and the unique_ptr deletes it at the
        // end of its scope. The second call below therefore builds a new editor.
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        // Gives the page room for its tiles, as no window sizes the editor here.
        editor->setSize (960, 780);
        return editor;
    };

    {
        auto editor = openEditor();
        auto* page = loadedstate::showGraphsPage (*editor);
        ASSERT_NE (page, nullptr);
        for (auto kind : loadedstate::threeGraphs)
            page->addGraph (kind);
        nextPick = chosen;
        holder.askUserToSaveState();
        // Done after the save and on purpose: the file holds three graphs while the processor and
        // the shared settings hold two. Three tiles at the end can then come only from the file.
        loadedstate::closeTile (*page, GraphKind::waveform);
        ASSERT_EQ (page->getNumTiles(), 2) << "the state and the shared settings file now hold two";
    }

    // The first editor is already deleted at this point, so no open page can take the layout over.
    holder.askUserToLoadState();
    testsupport::pumpMessages (20);

    auto editor = openEditor();
    auto* page = loadedstate::showGraphsPage (*editor);
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (loadedstate::tileKinds (*page), loadedstate::threeGraphs);
}

//==============================================================================
namespace loadedstate
{
juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

// The cast is to a reference, so a processor of another type throws std::bad_cast instead of going
// unnoticed.
juce::RangedAudioParameter& cutoffOf (juce::AudioProcessor& processor)
{
    return *dynamic_cast<NEVOLimiterAudioProcessor&> (processor).getCrossfeedParameters().getParameter ("cf_cutoff");
}

// Parameters are set in the normalised range from 0 to 1, so the frequency goes through the
// parameter's own range first.
void setCutoff (juce::AudioProcessor& processor, float hz)
{
    auto& cutoff = cutoffOf (processor);
    cutoff.setValueNotifyingHost (cutoff.convertTo0to1 (hz));
}

// Undoes the conversion of setCutoff. The way there and back can round, so tests compare the
// result within 1 Hz.
float cutoffHz (juce::AudioProcessor& processor)
{
    auto& cutoff = cutoffOf (processor);
    return cutoff.convertFrom0to1 (cutoff.getValue());
}

// A failed write is recorded as a test failure but returns only from this helper; the calling test
// goes on.
void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}

// A genuine picture and not random bytes, so the file is valid in its own format and simply no
// state.
juce::MemoryBlock pngPicture()
{
    juce::Image image (juce::Image::ARGB, 16, 16, true);
    image.clear (image.getBounds(), juce::Colours::orange);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// Uses JUCE's own binary wrapping for XML, the same that getXmlFromBinary undoes, so a chunk made
// here is well formed whatever its root tag is.
juce::MemoryBlock binaryChunkOf (const juce::XmlElement& element)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (element, chunk);
    return chunk;
}

/** The good state with one main parameter's value replaced by a text no parameter can take. */
juce::MemoryBlock withUnusableValue (const juce::MemoryBlock& good)
{
    // Unpacks, edits and packs again, so the wrapping and the XML stay intact and only the one
    // value is wrong. A check of the format alone would let this file through.
    auto xml = juce::AudioProcessor::getXmlFromBinary (good.getData(), (int) good.getSize());
    for (auto* parameter : xml->getChildByName ("Parameters")->getChildIterator())
        if (parameter->getStringAttribute ("id") == "input")
            parameter->setAttribute ("value", "nan");
    return binaryChunkOf (*xml);
}

/** A file picked to be loaded that holds no state the program can take whole. */
struct BadFile
{
    const char* name;     // the case, and the picture's name
    const char* fileName; // as the alert names it
    // Creates the file at the given path. The second argument is a valid state, for cases that
    // start from one and damage it.
    std::function<void (const juce::File&, const juce::MemoryBlock& good)> make;
    const char* englishMessage;
};

// Ten files, ordered from plainly foreign or empty through damaged to unreadable, each with its
// full alert text. The messages draw a line between files that are not this program's state and
// files that are but cannot be used.
const std::vector<BadFile>& badFiles()
{
    static const std::vector<BadFile> files {
        { "png-renamed", "holiday.xml",
          [] (const juce::File& f, const juce::MemoryBlock&) { writeBytes (f, pngPicture()); },
          "\"holiday.xml\" is not a state saved by this program. Nothing was changed." },
        { "empty", "empty.state", [] (const juce::File& f, const juce::MemoryBlock&) { ASSERT_TRUE (f.create()); },
          "\"empty.state\" is empty: it holds no saved state. Nothing was changed." },
        { "cut-short", "cut short.state",
          [] (const juce::File& f, const juce::MemoryBlock& good)
          { writeBytes (f, juce::MemoryBlock (good.getData(), good.getSize() / 2)); },
          "\"cut short.state\" is a state saved by this program, but it is damaged or cut short. Nothing was "
          "changed." },
        { "garbled", "garbled.state",
          [] (const juce::File& f, const juce::MemoryBlock& good)
          {
              // Works on a copy, as the good state is needed again. The 64 bytes are overwritten
              // from the middle, which takes a state of at least 128 bytes; the length and the
              // beginning stay right.
              auto bytes = good;
              std::memset (static_cast<char*> (bytes.getData()) + bytes.getSize() / 2, 0xff, 64);
              writeBytes (f, bytes);
          },
          "\"garbled.state\" is a state saved by this program, but it is damaged or cut short. Nothing was "
          "changed." },
        { "unusable-value", "nan.state",
          [] (const juce::File& f, const juce::MemoryBlock& good) { writeBytes (f, withUnusableValue (good)); },
          "\"nan.state\" is a state saved by this program, but it is damaged or cut short. Nothing was changed." },
        { "other-xml", "drawing.xml",
          [] (const juce::File& f, const juce::MemoryBlock&)
          {
              // Well-formed XML with a foreign root, so being readable as XML must not be enough.
              ASSERT_TRUE (f.replaceWithText ("<?xml version=\"1.0\"?>\n<svg width=\"10\" height=\"10\">"
                                              "<rect width=\"10\" height=\"10\"/></svg>\n"));
          },
          "\"drawing.xml\" is not a state saved by this program. Nothing was changed." },
        { "other-program", "synth.state",
          [] (const juce::File& f, const juce::MemoryBlock&)
          {
              // Wrapped just like a real state, which leaves the root tag and content as the only
              // difference. The attribute even has a plausible name.
              juce::XmlElement other ("SynthState");
              other.setAttribute ("cutoff", 0.5);
              writeBytes (f, binaryChunkOf (other));
          },
          "\"synth.state\" is not a state saved by this program. Nothing was changed." },
        { "too-large", "huge.state",
          [] (const juce::File& f, const juce::MemoryBlock& good)
          {
              writeBytes (f, good);
              // Grows the file to 314572800 bytes without writing them. It still begins with a
              // valid state, so the refusal has to come from the size, far above the 4 MB in the
              // message.
              ASSERT_EQ (::truncate (f.getFullPathName().toRawUTF8(), 300ll * 1024 * 1024), 0); // sparse
          },
          "\"huge.state\" is larger than 4 MB, the most a saved state may take, so it was not read. Nothing was "
          "changed." },
        { "folder", "a folder.state",
          [] (const juce::File& f, const juce::MemoryBlock&) { ASSERT_TRUE (f.createDirectory().wasOk()); },
          "\"a folder.state\" could not be read: it may be missing, a folder, or not readable for you. Nothing was "
          "changed." },
        { "missing", "gone.state", [] (const juce::File&, const juce::MemoryBlock&) {},
          "\"gone.state\" could not be read: it may be missing, a folder, or not readable for you. Nothing was "
          "changed." },
    };
    return files;
}

/** What must not change when a file is refused: the processor's state and every file the holder keeps. */
struct Untouched
{
    Untouched (CustomStandalonePluginHolder& h) : holder (h) {}

    // Has to be called once the set-up is complete and before the first load, since check compares
    // with what is recorded here.
    void take()
    {
        state = stateOf (*holder.processor);
        pluginState = damagedfiles::bytesOf (holder.getStateFiles().getPluginStateFile());
        windowState = damagedfiles::bytesOf (holder.getStateFiles().getWindowStateFile());
    }

    // Changes nothing it recorded, so one snapshot serves for many refused files in a row.
    void check() const
    {
        EXPECT_EQ (stateOf (*holder.processor), state) << "the processor's state";
        EXPECT_EQ (damagedfiles::bytesOf (holder.getStateFiles().getPluginStateFile()), pluginState);
        EXPECT_EQ (damagedfiles::bytesOf (holder.getStateFiles().getWindowStateFile()), windowState);
    }

    CustomStandalonePluginHolder& holder;
    juce::MemoryBlock state;
    std::string pluginState, windowState;
};

// Closing a modal alert finishes through messages, so this pumps until the slot is empty, for at
// most 2000 ms. Otherwise the next load could be judged by the alert of the one before. With no
// alert open it returns without closing anything.
void dismiss (AsyncAlertSlot& box)
{
    if (auto* alert = box.getAlertWindow())
        alert->exitModalState (1);
    testsupport::pumpUntil ([&box] { return box.getAlertWindow() == nullptr; }, 2000);
}
} // namespace loadedstate

// Runs the ten bad files in two languages, twenty loads on one holder, against a single snapshot.
// Damage left by an early file would therefore also show in later rounds.
TEST_F (LoadedState, AFileThatHoldsNoUsableStateSaysWhyAndChangesNothing)
{
    SKIP_WITHOUT_DISPLAY();
    CustomStandalonePluginHolder holder (options());
    auto& processor = *holder.processor;
    auto& box = holder.getMessageBox();

    loadedstate::setCutoff (processor, 1234.0f);
    // The good state has a cutoff of 1234 Hz and the live one 300 Hz. A refused file that was
    // applied after all, even partly, would show in the cutoff or in the full comparison of
    // states.
    const auto good = loadedstate::stateOf (processor);
    loadedstate::setCutoff (processor, 300.0f);
    // Puts a real plugin state file on disk, so that the snapshot has content to compare and not
    // just a missing file.
    ASSERT_EQ (holder.savePluginState(), StateSaveResult::saved);
    // Gives the window state a last file of its own, different from the files picked below.
    holder.setLastFile (scratch.folder.getChildFile ("earlier.state"));
    testsupport::pumpMessages (20);

    loadedstate::Untouched untouched (holder);
    untouched.take();
    const auto picked = scratch.folder.getChildFile ("picked");
    ASSERT_TRUE (picked.createDirectory().wasOk());

    for (const auto* language : { "en", "jp" })
    {
        LocaleManager::getInstance().loadEmbeddedLanguage (language);
        for (const auto& bad : loadedstate::badFiles())
        {
            SCOPED_TRACE (juce::String (bad.name) + " (" + language + ")");
            const auto file = picked.getChildFile (bad.fileName);
            // The second language uses the same file names, so the entry left by the first has to
            // go before it is made again.
            damagedfiles::clear (file);
            bad.make (file, good);
            // Recorded before the load, together with the kind of entry, so that the comparison
            // also covers the folder and the missing file.
            const auto bytesBefore = damagedfiles::bytesOf (file);
            const auto typeBefore = damagedfiles::entryType (file);

            nextPick = file;
            holder.askUserToLoadState();

            // Can be asked for at once, because the replaced chooser has already called back and
            // the load has ended.
            auto* alert = box.getAlertWindow();
            ASSERT_NE (alert, nullptr);
            EXPECT_EQ (alert->getName(),
                       LocaleManager::getInstance().translate ("standalone_options_load_error_title"));
            // English is compared word for word. For Japanese it is enough that the file name
            // appears in Japanese quotation marks, which shows that the translated text was used
            // and the name filled in.
            if (juce::String (language) == "en")
                EXPECT_EQ (box.getMessage(), bad.englishMessage);
            else
                EXPECT_TRUE (box.getMessage().contains (juce::String (juce::CharPointer_UTF8 ("「")) + bad.fileName +
                                                        juce::String (juce::CharPointer_UTF8 ("」"))))
                    << box.getMessage();
            testsupport::saveScreenshot (alert->createComponentSnapshot (alert->getLocalBounds()), "standalone-load",
                                         juce::String ("bad-file-") + bad.name + "-" + language);
            loadedstate::dismiss (box);

            untouched.check();
            EXPECT_EQ (damagedfiles::bytesOf (file), bytesBefore) << "the picked file";
            EXPECT_EQ (damagedfiles::entryType (file), typeBefore);
            EXPECT_TRUE (damagedfiles::keptCopiesOf (file).isEmpty()) << "nothing is moved aside";
            // The holder remembers the refused file, while the check of the window state file
            // above shows that this was not written there.
            EXPECT_EQ (holder.getLastFile(), file) << "the chooser starts at the refused file";
            EXPECT_NEAR (loadedstate::cutoffHz (processor), 300.0f, 1.0f);
        }
    }

    // One message read in Japanese.
    nextPick = picked.getChildFile ("empty.state");
    holder.askUserToLoadState();
    EXPECT_EQ (box.getMessage(),
               juce::String (juce::CharPointer_UTF8 (
                   "「empty.state」は空で、保存した状態が含まれていません。\n何も変更されていません。")));
    loadedstate::dismiss (box);
    // The locale manager is shared by the whole test program, so the language is put back for what
    // follows.
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");

    // A good file still loads, and becomes the last file.
    {
        const auto goodFile = picked.getChildFile ("good.state");
        loadedstate::writeBytes (goodFile, good);
        nextPick = goodFile;
        holder.askUserToLoadState();
        // Shows that the remembered path is really handed to the chooser: it opened at the file
        // refused just before, not at the good one.
        EXPECT_EQ (startedAt, picked.getChildFile ("empty.state"));
        EXPECT_EQ (box.getAlertWindow(), nullptr);
        EXPECT_NEAR (loadedstate::cutoffHz (processor), 1234.0f, 1.0f);
        EXPECT_EQ (holder.getLastFile(), goodFile);
        // The counterpart to the refusals: a load that succeeds does write the new last file to
        // the window state.
        EXPECT_NE (damagedfiles::bytesOf (holder.getStateFiles().getWindowStateFile()), untouched.windowState);
    }
}

TEST_F (LoadedState, AFileYouMayNotReadSaysSo)
{
    SKIP_WITHOUT_DISPLAY();
    // File modes do not stop root from reading, so the load would succeed and the case would prove
    // nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads a file of mode 000";
    CustomStandalonePluginHolder holder (options());
    loadedstate::setCutoff (*holder.processor, 1234.0f);
    const auto file = scratch.folder.getChildFile ("locked.state");
    // Written while the cutoff is 1234 Hz and before the mode is taken away; the change to 300 Hz
    // that follows makes an unwanted load visible.
    loadedstate::writeBytes (file, loadedstate::stateOf (*holder.processor));
    loadedstate::setCutoff (*holder.processor, 300.0f);
    // The mode 0 also shuts out the file's owner, which is the user running the test.
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0), 0);

    loadedstate::Untouched untouched (holder);
    untouched.take();
    nextPick = file;
    holder.askUserToLoadState();
    // The same sentence as for a folder or a missing file: the alert names the possible reasons
    // and does not single one out.
    EXPECT_EQ (holder.getMessageBox().getMessage(), "\"locked.state\" could not be read: it may be missing, a folder, "
                                                    "or not readable for you. Nothing was changed.");
    loadedstate::dismiss (holder.getMessageBox());
    untouched.check();
    ::chmod (file.getFullPathName().toRawUTF8(), 0600);
}

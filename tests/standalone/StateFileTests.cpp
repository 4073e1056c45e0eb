/*
 * Checks how the three state files are written, replaced, deleted and read, each test in a scratch
 * folder of its own. Some tests put a file in place directly, let the class work on it and then
 * look at the raw bytes, the parsed element or the folder's content. Two rules run through them: a
 * write that fails leaves the previous file as it was, and an unreadable file counts as no element
 * instead of stopping the next write.
 */
#include "StandaloneTestSupport.h"

#include "standalone/StandaloneStateFiles.h"

#include <gtest/gtest.h>

using namespace standalonetest;

namespace
{
// Appends the first byte in memory of each int, which on a little-endian machine is its lowest:
// 0xff gives the single byte ff. Values are meant to lie between 0 and 255.
juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock block;
    for (auto value : values)
        block.append (&value, 1);
    return block;
}

juce::MemoryBlock fileContent (const juce::File& file)
{
    // A missing file leaves the block empty, so comparing with non-empty bytes fails as it should.
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}
} // namespace

TEST (StandaloneStateFiles, NamesTheThreeFilesInTheStateFolder)
{
    ScratchFolder scratch;
    StandaloneStateFiles files (scratch.folder);
    EXPECT_EQ (files.getPluginStateFile(), scratch.folder.getChildFile ("plugin_state.bin"));
    EXPECT_EQ (files.getAudioDeviceStateFile(), scratch.folder.getChildFile ("audio_device_state.xml"));
    EXPECT_EQ (files.getWindowStateFile(), scratch.folder.getChildFile ("window_state.xml"));
}

TEST (StandaloneStateFiles, PluginStateHoldsExactlyTheGivenBytesAndAnEmptyStateDeletesIt)
{
    ScratchFolder scratch;
    StandaloneStateFiles files (scratch.folder);
    // Zeros at both ends and a carriage return with a line feed in the middle: ending at a zero or
    // converting line ends would change these bytes.
    const auto state = bytes ({ 0x00, 0xff, 0x42, 0x0d, 0x0a, 0x00 });

    ASSERT_EQ (files.writePluginState (state), StateSaveResult::saved);
    EXPECT_EQ (fileContent (files.getPluginStateFile()), state);
    EXPECT_EQ (
        scratch.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
        1);
    // The count above ignores hidden files, so names that begin with a dot are looked for
    // separately.
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0)
        << "a temporary file was left behind";

    // An empty block still reports saved, although the result is that the file is gone.
    ASSERT_EQ (files.writePluginState ({}), StateSaveResult::saved);
    EXPECT_FALSE (files.getPluginStateFile().exists());
}

TEST (StandaloneStateFiles, AFailedWriteKeepsThePreviousFileAndLeavesNoTemporaryFile)
{
    ScratchFolder scratch;
    const auto previous = bytes ({ 1, 2, 3, 4 });
    // Put in place without the class under test, so that the comparison below does not depend on
    // its writing.
    scratch.folder.getChildFile ("plugin_state.bin").replaceWithData (previous.getData(), previous.getSize());
    const juce::String previousWindowState ("<WindowState windowX=\"5\" windowY=\"6\"/>");
    scratch.folder.getChildFile ("window_state.xml").replaceWithText (previousWindowState);

    FailingStateFiles files (scratch.folder);
    EXPECT_EQ (files.writePluginState (bytes ({ 9, 9, 9, 9, 9, 9 })), StateSaveResult::failed);
    EXPECT_EQ (files.updateWindowState ([] (juce::XmlElement& e) { e.setAttribute ("windowX", 1); }),
               StateSaveResult::failed);
    // One stream for each of the two calls: both got as far as opening a temporary file, so the
    // failure lies in the writing itself.
    EXPECT_EQ (files.openedStreams, 2);

    EXPECT_EQ (fileContent (files.getPluginStateFile()), previous);
    // Compared as text, because the old file must be left alone rather than written again with the
    // same content.
    EXPECT_EQ (files.getWindowStateFile().loadFileAsString(), previousWindowState);
    EXPECT_EQ (scratch.folder.getNumberOfChildFiles (juce::File::findFiles, ".*"), 0)
        << "a temporary file was left behind";
}

TEST (StandaloneStateFiles, ATargetThatCannotBeReplacedReportsAFailure)
{
    ScratchFolder scratch;
    // A folder with content where the file belongs: it cannot be replaced.
    scratch.folder.getChildFile ("plugin_state.bin").getChildFile ("keep").create();
    StandaloneStateFiles files (scratch.folder);

    EXPECT_EQ (files.writePluginState (bytes ({ 1 })), StateSaveResult::failed);
    // The failed attempt must not have cleared the folder away to make room.
    EXPECT_TRUE (files.getPluginStateFile().isDirectory());
}

TEST (StandaloneStateFiles, WithoutADataRootNothingIsWrittenAndThatIsLoggedOnce)
{
    // An empty path stands for a missing data root. The getters then give an empty path as well.
    StandaloneStateFiles files { juce::File() };
    ScopedLogCapture log;

    files.ensureStateFolderExists();
    EXPECT_EQ (files.writePluginState (bytes ({ 1, 2 })), StateSaveResult::skipped);
    EXPECT_EQ (files.writeStateXml (files.getAudioDeviceStateFile(), juce::XmlElement ("AUDIODEVICESTATE")),
               StateSaveResult::skipped);
    EXPECT_EQ (files.updateWindowState ([] (juce::XmlElement&) {}), StateSaveResult::skipped);
    EXPECT_EQ (files.deletePluginState(), StateSaveResult::skipped);

    EXPECT_EQ (files.getPluginStateFile(), juce::File());
    // Five calls had nowhere to write to, and together they log one line; the four that return a
    // result report skipped, not failed.
    EXPECT_EQ (log.lines.size(), 1);
    EXPECT_TRUE (log.lines[0].contains ("not saved"));
}

TEST (StandaloneStateFiles, WindowStateUpdatesKeepOtherAttributesAndAnUnknownRootTag)
{
    ScratchFolder scratch;
    StandaloneStateFiles files (scratch.folder);
    // The root tag is not the class's own, but the file is readable XML, so the update must work
    // on this element and keep its tag.
    files.getWindowStateFile().replaceWithText ("<SomethingElse lastStateFile=\"/x/y.bin\" extra=\"1\"/>");

    ASSERT_EQ (files.updateWindowState (
                   [] (juce::XmlElement& e)
                   {
                       e.setAttribute ("windowX", 10);
                       e.setAttribute ("windowY", -20);
                   }),
               StateSaveResult::saved);

    // The raw text is checked first, since parsing would hide the declaration and its line end.
    const auto written = files.getWindowStateFile().loadFileAsString();
    EXPECT_TRUE (written.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << written;
    auto element = StandaloneStateFiles::readXml (files.getWindowStateFile());
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "SomethingElse");
    EXPECT_EQ (element->getStringAttribute ("lastStateFile"), "/x/y.bin");
    EXPECT_EQ (element->getStringAttribute ("extra"), "1");
    EXPECT_EQ (element->getStringAttribute ("windowX"), "10");
    EXPECT_EQ (element->getStringAttribute ("windowY"), "-20");
}

TEST (StandaloneStateFiles, ReadingGivesNoElementForMissingCorruptOrFolderFiles)
{
    ScratchFolder scratch;
    struct Case
    {
        const char* name;
        std::function<juce::File()> make;
    };

    // The files are made when the loop calls make, not when the table is built. An empty file and
    // a folder with a file's name must give null just as a missing file does.
    const Case cases[] {
        { "missing", [&] { return scratch.folder.getChildFile ("missing.xml"); } },
        { "corrupt",
          [&]
          {
              auto f = scratch.folder.getChildFile ("corrupt.xml");
              f.replaceWithText ("windowX=\"1\" <");
              return f;
          } },
        { "empty",
          [&]
          {
              auto f = scratch.folder.getChildFile ("empty.xml");
              f.create();
              return f;
          } },
        { "folder",
          [&]
          {
              auto f = scratch.folder.getChildFile ("folder.xml");
              f.createDirectory();
              return f;
          } },
        { "empty path", [] { return juce::File(); } },
    };

    for (const auto& testCase : cases)
        EXPECT_EQ (StandaloneStateFiles::readXml (testCase.make()), nullptr) << testCase.name;
}

TEST (StandaloneStateFiles, ACorruptWindowStateIsReplacedByAFreshElementOnTheNextWrite)
{
    ScratchFolder scratch;
    StandaloneStateFiles files (scratch.folder);
    // Unlike a readable file with another root tag, this has no element to keep, so the update
    // starts from a new one tagged WindowState.
    files.getWindowStateFile().replaceWithText ("not xml at all");

    ASSERT_EQ (files.updateWindowState ([] (juce::XmlElement& e) { e.setAttribute ("windowX", 3); }),
               StateSaveResult::saved);
    auto element = StandaloneStateFiles::readXml (files.getWindowStateFile());
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "WindowState");
    EXPECT_EQ (element->getIntAttribute ("windowX"), 3);
}

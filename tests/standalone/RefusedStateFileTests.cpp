/*
 * Damaged state files are put in front of the standalone window and of StandaloneStateFiles, to
 * check that refused content is moved aside as a copy and never simply lost. The helpers build the
 * content as text, as a binary chunk or from a real product state. The first test takes each
 * content through a whole window life: write the file, open, compare with defaults, close, inspect
 * the folder. The other two call StandaloneStateFiles directly and need no window.
 */
#include "StandaloneTestSupport.h"
#include "TestSupport.h"

#include "standalone/CustomStandaloneFilterWindow.h"

#include <gtest/gtest.h>

using namespace standalonetest;

namespace
{
// getXmlFromBinary gives up on a chunk with another value here, before it looks at the XML.
constexpr juce::uint32 binaryXmlMagic = 0x21324356; // the framework's copyXmlToBinary header

juce::MemoryBlock textBytes (const std::string& text) { return { text.data(), text.size() }; }

/** The state chunk the processor writes: magic number, length, UTF-8 text and its terminator. */
juce::MemoryBlock binaryChunk (const std::string& text)
{
    // The length field counts the terminator: a text of 4 bytes stores 5, and the chunk is 4 + 4 +
    // 5 = 13 bytes long. writeInt stores both numbers in little-endian order on every machine.
    juce::MemoryBlock chunk;
    juce::MemoryOutputStream out (chunk, false);
    out.writeInt ((int) binaryXmlMagic);
    out.writeInt ((int) text.size() + 1);
    out.write (text.data(), text.size());
    out.writeByte (0);
    return chunk;
}

// Wraps balanced <a> elements in the root, so the text is well formed and only its depth is
// unusual. Two levels give the root around <a><a></a></a>; 100,000 levels add 700,000 bytes.
// rootOpen has to bring its own closing bracket.
std::string nested (const std::string& rootOpen, const std::string& rootClose, int levels)
{
    std::string text = rootOpen;
    for (int i = 0; i < levels; ++i)
        text += "<a>";
    for (int i = 0; i < levels; ++i)
        text += "</a>";
    return text + rootClose;
}

/** Ten entities, each ten times the one before: 10^9 copies of "lol" when expanded. */
std::string entityBomb (const std::string& root)
{
    // Each level refers ten times to the level below: lol1 stands for 30 characters, lol2 for 300,
    // lol9 for 3 * 10^9, while the text itself stays small. Nothing grows unless the root given by
    // the caller refers to lol9.
    std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE bomb [\n  <!ENTITY lol0 \"lol\">\n";
    for (int level = 1; level <= 9; ++level)
    {
        text += "  <!ENTITY lol" + std::to_string (level) + " \"";
        for (int i = 0; i < 10; ++i)
            text += "&lol" + std::to_string (level - 1) + ";";
        text += "\">\n";
    }
    return text + "]>\n" + root;
}

/** A state the product writes, with one main parameter moved off its default and the given
    attribute added to the crossfeed tree. */
juce::MemoryBlock productStateWithCrossfeedAttribute (const juce::String& name, const juce::String& value)
{
    auto processor = std::make_unique<NEVOLimiterAudioProcessor>(); // too large for the stack
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    // The empty block does not pass unnoticed: the test asserts that each content has a size above
    // zero.
    if (xml == nullptr)
        return {};

    // The shift makes a half-accepted state visible. If the processor took this main tree and
    // dropped only the crossfeed tree, its parameter values would no longer equal the defaults.
    if (auto* main = xml->getChildByName ("Parameters"))
        if (auto* first = main->getChildElement (0))
            first->setAttribute ("value", first->getDoubleAttribute ("value") + 0.25);
    if (auto* crossfeed = xml->getChildByName ("CrossfeedState"))
        crossfeed->setAttribute (name, value);

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*xml, result);
    return result;
}

/** Parameter values as the processor reports them, in order. */
std::vector<float> parameterValues (juce::AudioProcessor& processor)
{
    // getValue gives the normalised value from 0 to 1, and the order is that of registration, so
    // the lists of two processors of the same class can be compared directly.
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

juce::MemoryBlock contentOf (const juce::File& file)
{
    // A file that does not exist leaves the block empty, so a missing copy compares unequal to the
    // damaged content instead of stopping the test.
    juce::MemoryBlock content;
    file.loadFileAsData (content);
    return content;
}
} // namespace

TEST (RefusedStateFiles, EachDamagedFileStartsWithDefaultsClosesNormallyAndIsKeptAsBad)
{
    SKIP_WITHOUT_DISPLAY();

    // Both root tags are left open on purpose: each case adds its own attributes or just the
    // closing bracket.
    const auto deviceRoot = std::string ("<DEVICESETUP deviceType=\"Test\" audioOutputDeviceName=\"Test device\" "
                                         "audioInputDeviceName=\"Test device\" shouldMuteInput=\"0\"");
    const auto windowRoot = std::string ("<WindowState windowX=\"10\" windowY=\"20\"");

    // The file name selects which state file is damaged, and later which one is expected to have a
    // refused copy.
    struct Case
    {
        std::string name;
        const char* file;
        juce::MemoryBlock content;
    };

    // Four kinds of damage for each of the three state files. The invalid UTF-8 cases cut a
    // character short: C3 announces two bytes, F0 9F 98 is three bytes of four, E2 82 two of
    // three. The huge exponents lie far beyond the range of a double, which ends near 1.8e308.
    const std::vector<Case> cases {
        { "nested 100,000 levels", "window_state.xml",
          textBytes (nested (windowRoot + ">", "</WindowState>", 100000)) },
        { "entity bomb", "window_state.xml", textBytes (entityBomb (windowRoot + " lastStateFile=\"&lol9;\"/>")) },
        { "invalid UTF-8", "window_state.xml", textBytes (windowRoot + " lastStateFile=\"/tmp/\xC3\"/>") },
        { "huge numbers", "window_state.xml",
          textBytes ("<WindowState windowX=\"-2147483648\" windowY=\"2e9999999999\"/>") },

        { "nested 100,000 levels", "audio_device_state.xml",
          textBytes (nested (deviceRoot + ">", "</DEVICESETUP>", 100000)) },
        { "entity bomb", "audio_device_state.xml", textBytes (entityBomb (deviceRoot + " deviceName=\"&lol9;\"/>")) },
        { "invalid UTF-8", "audio_device_state.xml", textBytes (deviceRoot + " deviceName=\"\xF0\x9F\x98\"/>") },
        { "huge numbers", "audio_device_state.xml", textBytes (deviceRoot + " audioDeviceRate=\"1e99999999999\"/>") },

        { "nested 100,000 levels", "plugin_state.bin",
          binaryChunk (nested ("<NEVOLimiterState><Parameters>", "</Parameters></NEVOLimiterState>", 100000)) },
        { "entity bomb", "plugin_state.bin",
          binaryChunk (entityBomb ("<NEVOLimiterState><Parameters><PARAM id=\"bypass\" value=\"&lol9;\"/>"
                                   "</Parameters></NEVOLimiterState>")) },
        { "invalid UTF-8", "plugin_state.bin",
          binaryChunk ("<NEVOLimiterState><Parameters name=\"\xE2\x82\"/></NEVOLimiterState>") },
        { "huge numbers (a valid main tree beside them)", "plugin_state.bin",
          productStateWithCrossfeedAttribute ("width", "1e99999999999") },
    };

    // The reference comes from a processor that has never been given a state. The temporary lives
    // until the end of this statement, long enough for its values to be copied out.
    const auto defaultValues = parameterValues (*std::make_unique<NEVOLimiterAudioProcessor>());

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name + " in " + testCase.file);
        ASSERT_GT (testCase.content.getSize(), 0u);

        // A new folder for each case, so no refused copy is left over from the case before. It is
        // declared before the window and therefore deleted after it, also when an assertion leaves
        // the test early.
        ScratchFolder scratch;
        const auto file = scratch.folder.getChildFile (testCase.file);
        ASSERT_TRUE (file.replaceWithData (testCase.content.getData(), testCase.content.getSize()));

        // Filled in when the factory below runs. The pointer does not own the processor and must
        // not be used once the window is gone.
        WatchedProductProcessor* processor = nullptr;
        auto options = makeTestOptions (scratch.folder);
        // Replaces the RecordingProcessor factory of makeTestOptions, because the plugin state
        // cases need the product's own reading of its state.
        options.createProcessor = [&processor]
        {
            auto made = std::make_unique<WatchedProductProcessor>();
            processor = made.get();
            return made;
        };

        int quitRequests = 0;
        auto window = std::make_unique<CustomStandaloneFilterWindow> ("Orvalent Crossfeed 2", juce::Colours::black,
                                                                      std::move (options), [&] { ++quitRequests; });
        auto* holder = window->getPluginHolder();

        // Defaults everywhere: processor, mute switch, default device, centred window, documents folder.
        ASSERT_NE (processor, nullptr);
        EXPECT_EQ (parameterValues (*processor), defaultValues);
        EXPECT_TRUE (window->isInputMuted());
        ASSERT_NE (holder->deviceManager.getCurrentAudioDevice(), nullptr);
        EXPECT_TRUE (holder->isProcessorPrepared());
        const auto* mainDisplay = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        ASSERT_NE (mainDisplay, nullptr);
        const auto userArea = mainDisplay->userArea;
        const auto bounds = window->getBounds();
        // Both halves are rounded down separately: in an area 1920 wide starting at 0, a window
        // 501 wide sits at 960 - 250 = 710, whereas (1920 - 501) / 2 would give 709.
        EXPECT_EQ (bounds.getX(), userArea.getX() + userArea.getWidth() / 2 - bounds.getWidth() / 2);
        EXPECT_EQ (bounds.getY(), userArea.getY() + userArea.getHeight() / 2 - bounds.getHeight() / 2);
        EXPECT_EQ (holder->getLastFile(), juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
        EXPECT_EQ (contentOf (file), testCase.content) << "nothing is touched before the first save";

        // A normal close: the close button saves the state, the window's destructor saves again.
        window->closeButtonPressed();
        EXPECT_EQ (quitRequests, 1);
        window.reset();
        testsupport::pumpMessages (10);

        // Checked after both saves: the second one finds a good file and must not put it in place
        // of the damaged bytes kept by the first.
        EXPECT_EQ (contentOf (StandaloneStateFiles::getRefusedCopyFile (file)), testCase.content);
        for (const auto* name : { "window_state.xml", "audio_device_state.xml", "plugin_state.bin" })
        {
            SCOPED_TRACE (name);
            const auto written = scratch.folder.getChildFile (name);
            EXPECT_TRUE (written.existsAsFile());
            // The other two files did not exist before the close, so saving them had nothing to
            // set aside. The juce::String makes this a comparison of text, not of pointers.
            if (juce::String (name) != testCase.file)
            {
                EXPECT_FALSE (StandaloneStateFiles::getRefusedCopyFile (written).exists());
            }
        }

        // What replaced the damaged file is read back normally.
        StandaloneStateFiles files (scratch.folder);
        // Read through a new StandaloneStateFiles, so the result depends on what is on disk and
        // not on anything the window's own object remembers.
        EXPECT_NE (StandaloneStateFiles::readXml (files.getWindowStateFile()), nullptr);
        auto deviceState = StandaloneStateFiles::readXml (files.getAudioDeviceStateFile());
        ASSERT_NE (deviceState, nullptr);
        // The fallback is the opposite of the expected value, so a missing attribute fails the
        // test too.
        EXPECT_TRUE (deviceState->getBoolAttribute ("shouldMuteInput", false));
        const auto pluginState = contentOf (files.getPluginStateFile());
        EXPECT_TRUE (
            NEVOLimiterAudioProcessor::isReadableStateChunk (pluginState.getData(), (int) pluginState.getSize()));
    }
}

// The usual name for the refused copy is taken beforehand, so the update has to find another name
// ending in .bad and leave the older copy as it was.
TEST (RefusedStateFiles, AnOlderBadCopyIsKeptBesideTheNewOne)
{
    ScratchFolder scratch;
    StandaloneStateFiles files (scratch.folder);
    const auto file = files.getWindowStateFile();
    const auto olderCopy = StandaloneStateFiles::getRefusedCopyFile (file);
    ASSERT_TRUE (olderCopy.replaceWithText ("older"));
    ASSERT_TRUE (file.replaceWithText ("<WindowState windowX=\"-2147483648\"/>"));

    ASSERT_EQ (files.updateWindowState ([] (juce::XmlElement& e) { e.setAttribute ("windowX", 5); }),
               StateSaveResult::saved);

    EXPECT_EQ (olderCopy.loadFileAsString(), "older");
    const auto copies = scratch.folder.findChildFiles (juce::File::findFiles, false, "*.bad");
    // The order of the search results is not fixed, so the loop tells the new copy from the old
    // one by its path.
    ASSERT_EQ (copies.size(), 2);
    for (const auto& copy : copies)
    {
        if (copy != olderCopy)
        {
            EXPECT_EQ (copy.loadFileAsString(), "<WindowState windowX=\"-2147483648\"/>");
        }
    }
    EXPECT_EQ (StandaloneStateFiles::readXml (file)->getIntAttribute ("windowX"), 5);
}

// The check installed here looks at the size alone: "12345" is refused with 5 bytes, "1234"
// accepted with 4. That keeps the test independent of the product's state format.
TEST (RefusedStateFiles, AResetKeepsARefusedPluginStateAsBadInsteadOfDeletingIt)
{
    ScratchFolder scratch;
    StandaloneStateFiles files (scratch.folder);
    files.setPluginStateCheck ([] (const void*, size_t numBytes) { return numBytes == 4; });
    const auto file = files.getPluginStateFile();

    ASSERT_TRUE (file.replaceWithText ("12345"));
    juce::MemoryBlock read;
    EXPECT_EQ (files.readPluginState (read), StateReadResult::refused);
    // A refused read hands out none of the bytes.
    EXPECT_EQ (read.getSize(), 0u);
    ASSERT_EQ (files.deletePluginState(), StateSaveResult::saved);
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (StandaloneStateFiles::getRefusedCopyFile (file).loadFileAsString(), "12345");

    // An accepted file is deleted as before; an empty one counts as missing.
    ASSERT_TRUE (file.replaceWithText ("1234"));
    EXPECT_EQ (files.readPluginState (read), StateReadResult::read);
    ASSERT_EQ (files.deletePluginState(), StateSaveResult::saved);
    EXPECT_FALSE (file.exists());
    // An empty file would fail the size check as well, but it must be reported as missing, not as
    // refused.
    ASSERT_TRUE (file.create());
    EXPECT_EQ (files.readPluginState (read), StateReadResult::missing);
}

/*
 * Exercises what CustomStandalonePluginHolder keeps on disk and how it starts again from it: the
 * processor's state, the device set-up with the mute switch, and user-picked state files. The
 * usual path is to build a holder on a ScratchFolder, change something, let an inner scope end
 * that run, then read the files or build a second holder on the same folder as the next run. Files
 * that a case prepares must be in place before the holder is constructed, because that is when it
 * restores. Two kinds of processor are used: the product's own, and a RecordingProcessor that
 * counts calls and holds a single gain.
 */
#include "StandaloneTestSupport.h"
#include "TestSupport.h"

#include "core/NEVOLimiterAudioProcessor.h"
#include "platform/DataFolders.h"

#include <gtest/gtest.h>

using namespace standalonetest;

namespace
{
// The block starts empty and is filled by the processor, so two results can be compared byte for
// byte.
juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

// Matches on the parameter ID, not the displayed name. Parameters that are not ranged are skipped
// by the cast, and an unknown ID gives null, which callers have to check before use.
juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ranged != nullptr && ranged->getParameterID() == id)
            return ranged;
    return nullptr;
}

/** Options for the product's own processor with the test device and state files in a folder. */
CustomStandalonePluginHolder::Options productOptions (const juce::File& stateFolder)
{
    auto options = makeTestOptions (stateFolder);
    // Clears the factory so that the holder builds the product's processor; everything else from
    // makeTestOptions stays.
    options.createProcessor = {};
    return options;
}
} // namespace

// Two comparisons make up the round trip: the file against the live state in the first run, and
// the second run's state against the same bytes.
TEST (HolderState, PluginStateFileHoldsExactlyTheProcessorsStateAndTheNextRunRestoresIt)
{
    ScratchFolder scratch;
    juce::MemoryBlock savedState;
    float changedValue = 0.0f;
    {
        CustomStandalonePluginHolder holder (productOptions (scratch.folder));
        // One restore first, so that the state carries every revision marker and the next run's
        // restore has nothing left to upgrade.
        const auto ownState = stateOf (*holder.processor);
        holder.processor->setStateInformation (ownState.getData(), (int) ownState.getSize());

        // The parameter is looked up after the restore above, so the value read from it as its
        // default is the one the restore left.
        auto* parameter = findParameter (*holder.processor, "output");
        ASSERT_NE (parameter, nullptr);
        const auto defaultValue = parameter->getValue();
        // Picks a value far from the current one, so that a run which restored nothing cannot pass
        // by chance. A default of 0.5 gives 0.875 and a default of 0.8 gives 0.125; the distance
        // is at least 0.375.
        changedValue = defaultValue > 0.5f ? 0.125f : 0.875f;
        parameter->setValueNotifyingHost (changedValue);
        // Read back because a ranged parameter may snap to its own steps, and the next run has to
        // match the value really held.
        changedValue = parameter->getValue();

        ASSERT_EQ (holder.savePluginState(), StateSaveResult::saved);
        // Taken straight after the save with no change in between, so it must equal what was
        // written.
        savedState = stateOf (*holder.processor);

        juce::MemoryBlock onDisk;
        ASSERT_TRUE (holder.getStateFiles().getPluginStateFile().loadFileAsData (onDisk));
        EXPECT_EQ (onDisk, savedState);
    }

    // Built only after the first holder is gone, on the same folder, as a restart of the program
    // would be.
    CustomStandalonePluginHolder nextRun (productOptions (scratch.folder));
    auto* parameter = findParameter (*nextRun.processor, "output");
    ASSERT_NE (parameter, nullptr);
    EXPECT_FLOAT_EQ (parameter->getValue(), changedValue);
    EXPECT_EQ (stateOf (*nextRun.processor), savedState);
}

// In these cases there is nothing to restore, so the processor must not be handed a state at all.
// The call count of 0 tells that apart from a restore that happened to give the default gain of
// 0.5.
TEST (HolderState, AnEmptyOrMissingPluginStateLeavesTheDefaults)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> prepare;
    };

    // The last case puts a folder where the file belongs: the path exists, yet it has no bytes to
    // load.
    const Case cases[] {
        { "missing", [] (const juce::File&) {} },
        { "empty", [] (const juce::File& file) { file.create(); } },
        { "folder", [] (const juce::File& file) { file.createDirectory(); } },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        ScratchFolder scratch;
        // Has to run before the holder is built, since the constructor is what looks for this
        // file.
        testCase.prepare (scratch.folder.getChildFile ("plugin_state.bin"));

        // Filled in through the options while the holder creates its processor. The holder owns
        // the object, so the pointer is good only as long as the holder lives.
        RecordingProcessor* processor = nullptr;
        CustomStandalonePluginHolder holder (makeTestOptions (scratch.folder, true, &processor));
        EXPECT_EQ (processor->setStateCalls, 0);
        EXPECT_FLOAT_EQ (processor->gain->get(), 0.5f);
    }
}

TEST (HolderState, WithAnExplicitDeviceTheDeviceSetupIsSavedWithTheMuteSwitchAndRestored)
{
    ScratchFolder scratch;
    {
        CustomStandalonePluginHolder holder (makeTestOptions (scratch.folder));
        auto setup = holder.deviceManager.getAudioDeviceSetup();
        setup.bufferSize = 1024;
        // The second argument marks the set-up as chosen by the user. The device manager's
        // createStateXml returns null without such a choice, and there would be no DEVICESETUP to
        // save. An empty string is the success result.
        ASSERT_TRUE (holder.deviceManager.setAudioDeviceSetup (setup, true).isEmpty()); // a user's choice
        holder.shouldMuteInput = false;
    }

    const auto file = scratch.folder.getChildFile ("audio_device_state.xml");
    const auto text = file.loadFileAsString();
    // The exact header with CR LF is checked on the raw text, because parsing the file would hide
    // both.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    auto element = StandaloneStateFiles::readXml (file);
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getTagName(), "DEVICESETUP");
    EXPECT_EQ (element->getStringAttribute ("deviceType"), "Test");
    // The switch is stored as a number in text, so a live input reads "0" and not "false".
    EXPECT_EQ (element->getStringAttribute ("shouldMuteInput"), "0");

    CustomStandalonePluginHolder nextRun (makeTestOptions (scratch.folder));
    EXPECT_FALSE ((bool) nextRun.shouldMuteInput.getValue());
    ASSERT_NE (nextRun.deviceManager.getCurrentAudioDevice(), nullptr);
    // 1024 is the size chosen in the first run; finding it here shows that the set-up was applied
    // to the opened device and not merely read.
    EXPECT_EQ (nextRun.deviceManager.getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 1024);
}

// The mute switch needs a home even when there is no device set-up to carry it. It is then written
// under another root tag, and the next run must not take that root for a device choice.
TEST (HolderState, WithoutAnExplicitDeviceOnlyTheMuteSwitchIsKeptAndTheDefaultDeviceStillOpens)
{
    ScratchFolder scratch;
    {
        CustomStandalonePluginHolder holder (makeTestOptions (scratch.folder));
        // Confirms the starting point: a device opened by default does not count as an explicit
        // choice, so the manager has no state to give.
        ASSERT_EQ (holder.deviceManager.createStateXml(), nullptr);
        holder.shouldMuteInput = false;
    }

    auto element = StandaloneStateFiles::readXml (scratch.folder.getChildFile ("audio_device_state.xml"));
    ASSERT_NE (element, nullptr);
    EXPECT_FALSE (element->hasTagName ("DEVICESETUP"));
    EXPECT_EQ (element->getStringAttribute ("shouldMuteInput"), "0");
    // One attribute in total, so nothing about the default device has slipped into the file.
    EXPECT_EQ (element->getNumAttributes(), 1);

    CustomStandalonePluginHolder nextRun (makeTestOptions (scratch.folder));
    EXPECT_FALSE ((bool) nextRun.shouldMuteInput.getValue());
    ASSERT_NE (nextRun.deviceManager.getCurrentAudioDevice(), nullptr) << "the default device must still open";
    // A lower bound is enough here, because no buffer size was saved that the default device would
    // have to match.
    EXPECT_GE (nextRun.deviceManager.getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 512);
    EXPECT_TRUE (nextRun.isProcessorPrepared());
}

// The attribute alone decides, whatever the root tag or device names say. Where it cannot be read,
// because it is absent or the XML does not parse, the input starts muted.
TEST (HolderState, TheMuteSwitchIsReadFromAnyRootAndDefaultsToMuted)
{
    struct Case
    {
        const char* name;
        const char* content;
        bool expectedMuted;
    };

    const Case cases[] {
        { "device set-up, live",
          "<DEVICESETUP deviceType=\"Test\" audioOutputDeviceName=\"Test device\" shouldMuteInput=\"0\"/>", false },
        { "other root, live", "<AUDIODEVICESTATE shouldMuteInput=\"0\"/>", false },
        { "other root, muted", "<AUDIODEVICESTATE shouldMuteInput=\"1\"/>", true },
        { "no attribute", "<AUDIODEVICESTATE/>", true },
        { "device set-up naming no device", "<DEVICESETUP deviceType=\"Test\" shouldMuteInput=\"0\"/>", false },
        { "device set-up of an unknown type", "<DEVICESETUP deviceType=\"Nowhere\" shouldMuteInput=\"0\"/>", false },
        { "corrupt file", "shouldMuteInput=\"0\" <", true },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        ScratchFolder scratch;
        scratch.folder.getChildFile ("audio_device_state.xml").replaceWithText (testCase.content);

        CustomStandalonePluginHolder holder (makeTestOptions (scratch.folder));
        EXPECT_EQ ((bool) holder.shouldMuteInput.getValue(), testCase.expectedMuted);
        // Checked for the unknown type and the corrupt file too: a set-up that cannot be used must
        // still end with a device open.
        EXPECT_NE (holder.deviceManager.getCurrentAudioDevice(), nullptr);
    }
}

// Follows a damaged file through one run: it is read and left alone, then set aside as a refused
// copy once there is something new to write in its place.
TEST (HolderState, ACorruptDeviceStateFileIsKeptAsBadWhenTheMuteSwitchIsSavedWithoutAnExplicitDevice)
{
    ScratchFolder scratch;
    const auto file = scratch.folder.getChildFile ("audio_device_state.xml");
    file.replaceWithText ("<DEVICESETUP broken");
    {
        CustomStandalonePluginHolder holder (makeTestOptions (scratch.folder));
        // The broken text holds no readable switch, so the muted default applies.
        EXPECT_TRUE ((bool) holder.shouldMuteInput.getValue());
        EXPECT_EQ (file.loadFileAsString(), "<DEVICESETUP broken") << "reading changes nothing";
        // This change gives the holder something to save; up to here the broken file has stayed as
        // it was.
        holder.shouldMuteInput = false;
    }
    EXPECT_EQ (StandaloneStateFiles::getRefusedCopyFile (file).loadFileAsString(), "<DEVICESETUP broken");
    auto element = StandaloneStateFiles::readXml (file);
    ASSERT_NE (element, nullptr);
    // The fallback passed is true, so a missing attribute would fail the check just as a muted one
    // would.
    EXPECT_FALSE (element->getBoolAttribute ("shouldMuteInput", true));
}

TEST (HolderState, WithoutAnyAudioDeviceTheHolderStillStartsUnprepared)
{
    ScratchFolder scratch;
    RecordingProcessor* processor = nullptr;
    // The false argument leaves the holder with no device to open. Without a device there is no
    // sample rate or block size to prepare with, hence the expected prepare count of 0.
    CustomStandalonePluginHolder holder (makeTestOptions (scratch.folder, false, &processor));

    EXPECT_EQ (holder.deviceManager.getCurrentAudioDevice(), nullptr);
    EXPECT_FALSE (holder.isProcessorPrepared());
    EXPECT_EQ (processor->prepareCalls, 0);
    EXPECT_EQ (holder.describeAudioDevice(), "no audio device open");
}

TEST (HolderState, TheFirstStartCreatesTheStateFolderBelowTheDataRoot)
{
    ASSERT_TRUE (isDataRootAvailable());
    // Removes what earlier runs left, since a folder that already exists would prove nothing about
    // its creation.
    getCompanyDataFolder().deleteRecursively();

    auto options = makeTestOptions ({});
    // With no state files given, the holder falls back to its own location below the data root.
    // That is why this case does not work in a ScratchFolder.
    options.stateFiles = nullptr; // the product's own state folder
    CustomStandalonePluginHolder holder (std::move (options));

    EXPECT_TRUE (getStateFolder().isDirectory());
    EXPECT_EQ (holder.getStateFiles().getPluginStateFile(), getStateFolder().getChildFile ("plugin_state.bin"));
    getCompanyDataFolder().deleteRecursively();
}

TEST (HolderState, SavedAndLoadedUserFilesCarryTheProcessorState)
{
    ScratchFolder scratch;
    RecordingProcessor* processor = nullptr;
    CustomStandalonePluginHolder holder (makeTestOptions (scratch.folder, true, &processor));
    const auto picked = scratch.folder.getChildFile ("picked.state");

    *processor->gain = 0.25f;
    ASSERT_TRUE (holder.saveStateToFile (picked));
    // The whole state of the recording processor is 4 bytes, the size of one float.
    EXPECT_EQ (picked.getSize(), 4);

    *processor->gain = 0.75f;
    // The gain was moved to 0.75 after the save, so reading 0.25 afterwards can only come from the
    // file.
    ASSERT_TRUE (holder.loadStateFromFile (picked));
    EXPECT_FLOAT_EQ (processor->gain->get(), 0.25f);
    EXPECT_EQ (holder.getMessageBox().getAlertWindow(), nullptr);

    // A zero-length file holds no state: it is refused with an alert and the processor is not asked.
    if (! hasDisplay())
        GTEST_SKIP() << "the alert needs a display";
    // Reached only with a display, so the round trip above is still exercised on machines that
    // have none.
    const auto empty = scratch.folder.getChildFile ("empty.state");
    empty.create();
    // The successful load above has already been counted, so the check compares with this number
    // and not with 0.
    const auto calls = processor->setStateCalls;
    EXPECT_FALSE (holder.loadStateFromFile (empty));
    EXPECT_EQ (processor->setStateCalls, calls);
    EXPECT_FLOAT_EQ (processor->gain->get(), 0.25f);
    EXPECT_NE (holder.getMessageBox().getAlertWindow(), nullptr);
    holder.getMessageBox().close();
}

// A suffix gives the same pattern with or without its leading dot: "xml" and ".xml" both become
// "*.xml".
TEST (HolderState, ChooserPatternsFollowTheSuffix)
{
    const std::pair<const char*, const char*> cases[] {
        { "", "" }, { "xml", "*.xml" }, { ".xml", "*.xml" }, { "bin", "*.bin" }
    };
    for (const auto& [suffix, pattern] : cases)
        EXPECT_EQ (CustomStandalonePluginHolder::getFilePatternForSuffix (suffix), pattern)
            << "suffix \"" << suffix << "\"";
}

// One holder serves the whole case while the window state file is replaced beneath it. The answers
// follow the file, so the path is looked up at the call and not fixed when the holder is built.
TEST (HolderState, TheLastStateFileComesFromTheWindowStateOrIsTheDocumentsFolder)
{
    ScratchFolder scratch;
    CustomStandalonePluginHolder holder (makeTestOptions (scratch.folder));
    EXPECT_EQ (holder.getLastFile(), juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));

    const auto windowState = scratch.folder.getChildFile ("window_state.xml");
    windowState.replaceWithText ("<WindowState windowX=\"12\" windowY=\"34\" lastStateFile=\"/tmp/some.state\"/>");
    EXPECT_EQ (holder.getLastFile(), juce::File ("/tmp/some.state"));

    windowState.replaceWithText ("<WindowState lastStateFile=\"\"/>");
    EXPECT_EQ (holder.getLastFile(), juce::File());
}

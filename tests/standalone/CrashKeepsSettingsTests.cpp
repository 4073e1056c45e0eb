#include "QuitHelperProcess.h"
#include "StandaloneTestSupport.h"
#include "TestPaths.h"

#include "core/NEVOLimiterAudioProcessor.h"

#include <gtest/gtest.h>

#include <thread>

// The program ended by SIGKILL a moment after the user changed something: the next start has every setting made
// more than a second before, and an input the user muted stays muted.

namespace crashtest
{
/** The wait between the last change and the kill: more than the second the program may take to keep it. */
constexpr auto waitBeforeKill = std::chrono::milliseconds (1500);
constexpr int startLimitMs = 60000;

/** The settings helper (the program's application object) in its mode, under the HOME. */
std::unique_ptr<quittest::ProgramProcess> startHelper (const char* mode, const juce::File& home)
{
    return std::make_unique<quittest::ProgramProcess> (
        juce::StringArray { juce::String (testpaths::standaloneSettingsHelper), mode }, home);
}

/** The line the helper prints about what it started with. */
std::string restoredLine (const std::string& printed)
{
    const auto start = printed.find ("restored ");
    if (start == std::string::npos)
        return {};
    return printed.substr (start, printed.find ('\n', start) - start);
}

/** Changes as the helper makes them, waits and kills it; returns what it said it started with. */
std::string changeWaitAndKill (const char* mode, const juce::File& home)
{
    auto helper = startHelper (mode, home);
    EXPECT_TRUE (helper->started()) << mode;
    EXPECT_TRUE (helper->waitForLine ("changed", startLimitMs)) << mode << ": " << helper->printed();
    std::this_thread::sleep_for (waitBeforeKill);
    helper->kill();
    EXPECT_TRUE (helper->wasKilled()) << mode;
    return restoredLine (helper->printed());
}
} // namespace crashtest

TEST (StandaloneCrash, WhatWasSetASecondBeforeASigkillComesBackAndAMutedInputStaysMuted)
{
    SKIP_WITHOUT_DISPLAY();
    const juce::TemporaryFile home;
    ASSERT_TRUE (home.getFile().createDirectory());

    // A new user turns the input on, sets FEEDBACK, German and the graphs page; the program is killed.
    EXPECT_EQ (crashtest::changeWaitAndKill ("change", home.getFile()),
               "restored feedback=6 language=0 page=crossfeed input=muted")
        << "a first start";

    // Everything comes back; the user mutes the input, and the program is killed again.
    EXPECT_EQ (crashtest::changeWaitAndKill ("mute", home.getFile()),
               "restored feedback=14.5 language=4 page=graphs input=live");

    // The built program itself starts muted with the rest kept, and closes normally when it has painted.
    quittest::ProgramProcess program ({ juce::String (testpaths::standaloneProgram) }, home.getFile(),
                                      { "ORVALENT_REPORT_FIRST_PAINT=1" }, true);
    ASSERT_TRUE (program.started());
    ASSERT_TRUE (program.waitForLine ("audio blocks processed", crashtest::startLimitMs)) << program.printed();
    ASSERT_TRUE (program.waitForExit (30000));
    EXPECT_EQ (program.exitStatus(), 0) << program.printed();
    EXPECT_NE (program.printed().find ("restored the processor state"), std::string::npos) << program.printed();

    // What it wrote at its close holds what it restored: the input switch too.
    const auto state = home.getFile().getChildFile (".config/Orvalent/product/RIDAROVIR_A2/state");
    juce::MemoryBlock chunk;
    ASSERT_TRUE (state.getChildFile ("plugin_state.bin").loadFileAsData (chunk));
    NEVOLimiterAudioProcessor restored;
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_FLOAT_EQ (restored.getCrossfeedParameters().getRawParameterValue ("cf_feedback_param_db")->load(), 14.5f);
    EXPECT_EQ ((int) restored.getMainParameters().getRawParameterValue ("current_language")->load(), 4);
    EXPECT_EQ (restored.getMainParameters().state.getProperty ("ui_editor_last_main_route").toString(), "graphs");
    auto device = StandaloneStateFiles::readXml (state.getChildFile ("audio_device_state.xml"));
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getStringAttribute ("shouldMuteInput"), "1");

    home.getFile().deleteRecursively();
}

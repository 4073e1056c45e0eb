#include "plugin/HostedEditor.h"
#include "plugin/PendingWork.h"
#include "plugin/Vst3TestHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The plug-in's editor in a host window on a real (virtual) X display: opened and closed while audio runs,
// and resized through its limits the way a host resizes it.

namespace
{
constexpr double editorSampleRate = 48000.0;
constexpr int editorBlockSize = 256;

using hostededitor::AudioThread;
using hostededitor::OpenEditor;

/** Asks the host window for a size and returns the size the plug-in agreed to. */
juce::Point<int> requestSize (juce::AudioProcessorEditor& editor, int width, int height)
{
    editor.setSize (width, height);
    testsupport::pumpMessages (30);
    return { editor.getWidth(), editor.getHeight() };
}

class Vst3Editor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! hostededitor::hasDisplay())
            GTEST_SKIP() << "needs an X display: run the tests under xvfb-run";
        hostededitor::ignoreXErrorsAsHostsDo();

        instance = vst3test::createInstance (editorSampleRate, editorBlockSize);
        ASSERT_NE (instance, nullptr);
        ASSERT_TRUE (instance->hasEditor());
        instance->prepareToPlay (editorSampleRate, editorBlockSize);
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace

TEST_F (Vst3Editor, OpensAndClosesTwentyTimesWhileAudioRuns)
{
    AudioThread audio (*instance);

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        OpenEditor open (*instance);
        ASSERT_NE (open.editor, nullptr);
        EXPECT_GT (open.editor->getWidth(), 100) << "the plug-in's view did not give its size";
        EXPECT_GT (open.editor->getHeight(), 100);
    }

    testsupport::pumpUntil ([&] { return audio.blocksProcessed.load() > 100; });
    EXPECT_GT (audio.blocksProcessed.load(), 100);
    EXPECT_FALSE (audio.badOutput.load());
}

TEST_F (Vst3Editor, ResizesThroughItsLimits)
{
    AudioThread audio (*instance);
    OpenEditor open (*instance);
    ASSERT_NE (open.editor, nullptr);
    auto* editor = open.editor.get();

    const auto minimum = requestSize (*editor, 1, 1);
    const auto maximum = requestSize (*editor, 5000, 5000);
    ASSERT_GE (minimum.x, 100);
    ASSERT_GE (minimum.y, 100);
    ASSERT_GE (maximum.x, minimum.x);
    ASSERT_GE (maximum.y, minimum.y);
    EXPECT_EQ (requestSize (*editor, 0, 0), minimum) << "the smallest size is stable";
    EXPECT_EQ (requestSize (*editor, 6000, 6000), maximum) << "the largest size is stable";

    // Walk from below the minimum to above the maximum: each request comes back clamped into the limits.
    const juce::Point<int> below { minimum.x / 2, minimum.y / 2 }, above { maximum.x + 200, maximum.y + 200 };
    constexpr int numSteps = 10;
    for (int step = 0; step <= numSteps; ++step)
    {
        const auto width = below.x + step * (above.x - below.x) / numSteps;
        const auto height = below.y + step * (above.y - below.y) / numSteps;
        const juce::Point<int> expected { juce::jlimit (minimum.x, maximum.x, width),
                                          juce::jlimit (minimum.y, maximum.y, height) };
        EXPECT_EQ (requestSize (*editor, width, height), expected) << "asked for " << width << " x " << height;
    }
    EXPECT_FALSE (audio.badOutput.load());
}

TEST_F (Vst3Editor, KeepsTheMainViewLimits)
{
    SKIP_UNTIL_LANDED (editorShell, "the editor shell: the plain editor has other size limits");

    OpenEditor open (*instance);
    ASSERT_NE (open.editor, nullptr);
    auto* editor = open.editor.get();

    // 960 x 780 at first; at least 900 x 560; at most 2550 x 2040 and never beyond the display's work
    // area less 40 pixels each way.
    EXPECT_EQ (editor->getWidth(), 960);
    EXPECT_EQ (editor->getHeight(), 780);
    EXPECT_EQ (requestSize (*editor, 1, 1), juce::Point<int> (900, 560));

    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const juce::Point<int> largest { juce::jmin (2550, juce::jmax (900, area.getWidth() - 40)),
                                     juce::jmin (2040, juce::jmax (560, area.getHeight() - 40)) };
    EXPECT_EQ (requestSize (*editor, 5000, 5000), largest);
}

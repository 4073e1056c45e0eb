/*
 * Measures how often the threads of one idle processor wake by reading the Linux counters under
 * /proc before and after a two-second sleep. The processor's threads are those whose ids appear
 * only after it was made, so threads the test program already had are left out. Counting starts
 * once all analysis workers report that they rest.
 */
#include "PreparedProcessor.h"
#include "AwaitCondition.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "core/AudioPipeline.h"
#include "core/AnalysisTaps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>

// An idle prepared instance (no audio, no editor) lets its threads sleep: fewer than 50 wake-ups a
// second in all, counted as voluntary context switches of the threads it started.

namespace
{
// Each folder under task is named after the id of one thread of this process.
std::set<int> threadIds()
{
    std::set<int> ids;
    for (const auto& entry : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        ids.insert (entry.getFileName().getIntValue());
    return ids;
}

// Gives the first line if no key is passed, else the rest of the first line that starts with the
// key. The result is empty if the file cannot be opened, as for a thread that has ended. Matching
// at the line start matters: "nonvoluntary_ctxt_switches:" contains the key used below but does
// not begin with it.
std::string taskField (int tid, const std::string& file, const std::string& key = {})
{
    std::ifstream in ("/proc/self/task/" + std::to_string (tid) + "/" + file);
    std::string line;
    while (std::getline (in, line))
        if (key.empty())
            return line;
        else if (line.rfind (key, 0) == 0)
            return line.substr (key.size());
    return {};
}

long long voluntarySwitches (int tid)
{
    // The field begins with white space, which stoll skips.
    const auto field = taskField (tid, "status", "voluntary_ctxt_switches:");
    return field.empty() ? -1 : std::stoll (field);
}

} // namespace

TEST (IdleInstance, ItsThreadsWakeFewerThanFiftyTimesASecond)
{
    if (! juce::File ("/proc/self/task").isDirectory())
        GTEST_SKIP() << "no per-thread status here";

    // Has to be read before the processor is made, or its threads would count as old ones.
    const auto before = threadIds();
    auto processor = testsupport::makePreparedProcessor (48000.0, 512);
    auto* hub = processor->getAnalysisTaps().getVisualizationEngine();
    ASSERT_NE (hub, nullptr);
    // Waits until start-up work is over, which would otherwise be counted as idle wake-ups.
    ASSERT_TRUE (testsupport::awaitCondition (
        [&]
        {
            return hub->areAllWorkersResting() &&
                   processor->getAudioPipeline().getInputLoudnessAnalyzer().isResting() &&
                   processor->getAudioPipeline().getOutputLoudnessAnalyzer().isResting();
        }));

    std::map<int, long long> start;
    for (auto tid : threadIds())
        if (before.count (tid) == 0)
            start[tid] = voluntarySwitches (tid);
    ASSERT_GE (start.size(), 7u) << "two loudness workers and five hub threads at least";

    // Idleness is what is measured here, so this one test lets real time pass.
    constexpr auto idleSeconds = 2;
    std::this_thread::sleep_for (std::chrono::seconds (idleSeconds));

    long long total = 0;
    std::string perThread;
    for (const auto& [tid, count] : start)
    {
        const auto now = voluntarySwitches (tid);
        // -1 marks a counter that could not be read and must not enter the sum.
        if (now < 0 || count < 0)
            continue; // the thread has ended
        total += now - count;
        perThread += taskField (tid, "comm") + ": " + std::to_string (now - count) + "  ";
    }
    // The limit is for all threads together: 100 wake-ups in the two seconds. The names and counts
    // in the message show which thread is to blame.
    EXPECT_LT (total, 50 * idleSeconds) << perThread;
}

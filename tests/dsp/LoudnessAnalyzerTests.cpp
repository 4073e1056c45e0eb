/*
 * Tests the loudness analyzer from pushed samples to published figures. The test thread pushes
 * audio into a FIFO, the analyzer's worker measures it in chunks of 512 frames, and the tests read
 * the results and counters back. pushProgramme feeds a generated tone and waits for its complete
 * chunks, so the figures are settled when they are compared. The waits poll the analyzer's state
 * under a time limit, so a stuck worker fails a test instead of hanging it. Tests that compare
 * wake-up counts first wait until the worker rests.
 */
#include "AllocationCounter.h"
#include "LoudnessTestSignals.h"
#include "AwaitCondition.h"

#include "dsp/LoudnessAnalyzer.h"
#include "dsp/MomentaryLoudnessMeter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <thread>

using namespace loudnesstest;

namespace
{
constexpr auto workerLimit = std::chrono::seconds (20);

// Waits (without a fixed sleep) until the worker has measured the given number of frames.
bool waitForMeasured (const LoudnessAnalyzer& analyzer, std::int64_t frames)
{
    // A steady clock keeps the limit unaffected by changes to the system time.
    const auto end = std::chrono::steady_clock::now() + workerLimit;
    while (analyzer.getNumMeasuredFrames() < frames)
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// reset only files a request, which the worker carries out later. A test that pushes new audio
// waits here first, so that old and new audio cannot mix.
bool waitUntilResetApplied (const LoudnessAnalyzer& analyzer)
{
    const auto end = std::chrono::steady_clock::now() + workerLimit;
    while (analyzer.isResetPending())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

/** Sees each block before it is pushed: its first frame, its samples (which it may change) and its length. */
using BlockHook = std::function<void (std::int64_t firstFrame, float* left, float* right, int numFrames)>;

/** Pushes a programme in blocks as an audio thread would, never more than the FIFO takes. */
void pushProgramme (LoudnessAnalyzer& analyzer, SegmentedSine& source, int blockFrames = 4096,
                    const BlockHook& beforePush = {})
{
    std::vector<double> left ((size_t) blockFrames), right ((size_t) blockFrames);
    std::vector<float> leftF ((size_t) blockFrames), rightF ((size_t) blockFrames);
    std::int64_t pushed = 0;
    // Zero frames end the programme; the last block may be shorter, so only the first n samples of
    // the buffers count.
    while (const auto n = source.fill (left.data(), right.data(), blockFrames))
    {
        std::copy (left.begin(), left.begin() + n, leftF.begin());
        std::copy (right.begin(), right.begin() + n, rightF.begin());
        // The hook runs on the float copy just before the push, so whatever it changes is exactly
        // what the analyzer receives.
        if (beforePush)
            beforePush (pushed, leftF.data(), rightF.data(), n);
        const auto end = std::chrono::steady_clock::now() + workerLimit;
        // The FIFO takes 47999 frames, so waiting until at most 40000 are pending leaves room for
        // 7999, enough for the default block of 4096. The limit starts anew for each block.
        while (analyzer.getNumPendingFrames() > 40000 && std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        analyzer.pushSamples (leftF.data(), rightF.data(), n);
        pushed += n;
    }
    // An incomplete chunk is never measured, so the target is rounded down: 480000 frames make 937
    // chunks, or 479744 frames. Only this call's frames are counted, so the wait covers the
    // programme only if the measured count starts from zero with it. ASSERT_TRUE returns from this
    // function alone, which must therefore be void.
    ASSERT_TRUE (waitForMeasured (analyzer, pushed / LoudnessAnalyzer::chunkFrames * LoudnessAnalyzer::chunkFrames));
}

// Exact comparison is right because these are fixed values, not measurements. The loudness default
// of -60 also differs from the -100 published for a window that is not yet full, so the two states
// can be told apart.
void expectDefaults (const LoudnessAnalyzer& analyzer, const char* when)
{
    for (auto which :
         { LoudnessAnalyzer::momentaryFirst, LoudnessAnalyzer::momentarySecond, LoudnessAnalyzer::shortTermFirst,
           LoudnessAnalyzer::shortTermSecond, LoudnessAnalyzer::integratedFirst, LoudnessAnalyzer::integratedSecond })
        EXPECT_EQ (analyzer.getResult (which), -60.0f) << when << ", slot " << which;
    EXPECT_EQ (analyzer.getResult (LoudnessAnalyzer::rangeFirst), 0.0f) << when;
    EXPECT_EQ (analyzer.getResult (LoudnessAnalyzer::rangeSecond), 0.0f) << when;
    EXPECT_EQ (analyzer.getResult (LoudnessAnalyzer::truePeakFirst), -100.0f) << when;
    EXPECT_EQ (analyzer.getResult (LoudnessAnalyzer::truePeakSecond), -100.0f) << when;
}
} // namespace

TEST (LoudnessAnalyzer, PublishesTheDefaultsUntilItsFirstChunk)
{
    LoudnessAnalyzer analyzer;
    expectDefaults (analyzer, "constructed");
    analyzer.prepare (48000.0, 512);
    EXPECT_TRUE (analyzer.isWorkerRunning());
    expectDefaults (analyzer, "prepared");
}

TEST (LoudnessAnalyzer, MeasuresATech3341ProgrammeOnItsWorker)
{
    LoudnessAnalyzer analyzer;
    analyzer.prepare (48000.0, 512);
    // The mean energy of 40 s at -26 and 20.1 s at -20 is about 0.00502, or -23.0 dB, which is the
    // integrated figure expected below. The range is the distance between the two levels, 6 LU.
    SegmentedSine source (48000.0, 1000.0, { { 20.0, -26.0 }, { 20.1, -20.0 }, { 20.0, -26.0 } });
    pushProgramme (analyzer, source);

    EXPECT_NEAR (analyzer.getIntegratedLoudness(), -23.0, 0.1);
    // Momentary and short-term loudness look back 0.4 s and 3 s, so after 20 s at -26 they no
    // longer hold anything of the louder middle part.
    EXPECT_NEAR (analyzer.getMomentaryLoudness(), -26.0, 0.1);
    EXPECT_NEAR (analyzer.getShortTermLoudness(), -26.0, 0.1);
    EXPECT_NEAR (analyzer.getLoudnessRange(), 6.0, 0.1);
    EXPECT_NEAR (analyzer.getTruePeak(), -26.0, 0.1) << "the last chunk's true peak";
    // The first and second slot of a figure must carry the same value.
    for (auto [a, b] : { std::pair { LoudnessAnalyzer::momentaryFirst, LoudnessAnalyzer::momentarySecond },
                         std::pair { LoudnessAnalyzer::integratedFirst, LoudnessAnalyzer::integratedSecond },
                         std::pair { LoudnessAnalyzer::truePeakFirst, LoudnessAnalyzer::truePeakSecond } })
        EXPECT_EQ (analyzer.getResult (a), analyzer.getResult (b)) << "slot " << a;
}

TEST (LoudnessAnalyzer, DropsABlockThatDoesNotFitWholeAndKeepsOneThatDoes)
{
    LoudnessAnalyzer analyzer;
    analyzer.prepare (48000.0, 512);
    analyzer.stop(); // no worker drains the FIFO now

    // Each stereo frame takes two slots, so this block is one slot too large and has to be refused
    // whole, not cut.
    const std::vector<float> block (48000, 0.25f);
    analyzer.pushSamples (block.data(), block.data(), 48000);
    EXPECT_EQ (analyzer.getNumPendingFrames(), 0) << "48000 frames need 96000 slots, 95999 exist";
    analyzer.pushSamples (block.data(), block.data(), 47999);
    EXPECT_EQ (analyzer.getNumPendingFrames(), 47999);
    // The 47999 frames occupy 95998 slots. The single slot left cannot hold a stereo frame.
    analyzer.pushSamples (block.data(), block.data(), 1);
    EXPECT_EQ (analyzer.getNumPendingFrames(), 47999) << "full";
}

TEST (LoudnessAnalyzer, MeasuresWholeChunksOf512FramesOnly)
{
    LoudnessAnalyzer analyzer;
    analyzer.prepare (48000.0, 512);
    std::vector<float> block (512, 0.1f);

    // 768 frames arrive, which make one chunk and leave 256 waiting.
    for (int i = 0; i < 3; ++i)
        analyzer.pushSamples (block.data(), block.data(), 256);
    ASSERT_TRUE (waitForMeasured (analyzer, 512));
    EXPECT_EQ (analyzer.getNumPendingFrames(), 256);

    // 256 + 255 = 511 frames are one short of a chunk; the single frame that follows completes it.
    analyzer.pushSamples (block.data(), block.data(), 255);
    analyzer.pushSamples (block.data(), block.data(), 1);
    ASSERT_TRUE (waitForMeasured (analyzer, 1024));
    EXPECT_EQ (analyzer.getNumPendingFrames(), 0);
    EXPECT_EQ (analyzer.getNumMeasuredFrames(), 1024);
}

TEST (LoudnessAnalyzer, DrainsEverythingWaitingInOnePass)
{
    // At 384 kHz a second of stereo audio is 768000 floats: a worker that measured one chunk per
    // pass would fall behind and drop blocks. One pass takes every complete chunk.
    LoudnessAnalyzer analyzer;
    analyzer.prepare (384000.0, 4096);
    // 93 chunks are 47616 frames or 95232 slots, which still fit into the FIFO in a single push.
    const std::vector<float> block (93 * 512, 0.1f);

    const auto passesBefore = analyzer.getNumPasses();
    analyzer.pushSamples (block.data(), block.data(), (int) block.size());
    ASSERT_TRUE (waitForMeasured (analyzer, (std::int64_t) block.size()));
    // A worker measuring one chunk per pass needs at least 93 passes; the count also includes the
    // idle passes that run every 2 ms while the test waits, so only that bound is free of timing.
    EXPECT_LT (analyzer.getNumPasses() - passesBefore, 93);
}

TEST (LoudnessAnalyzer, AUserResetStartsEveryFigureAfresh)
{
    LoudnessAnalyzer analyzer;
    analyzer.prepare (48000.0, 512);
    SegmentedSine loud (48000.0, 1000.0, { { 10.0, -13.0 } });
    pushProgramme (analyzer, loud);
    EXPECT_NEAR (analyzer.getIntegratedLoudness(), -13.0, 0.1);

    analyzer.reset();
    // Checked before the wait on purpose: the defaults must show as soon as reset returns, not
    // only once the worker has dealt with it.
    expectDefaults (analyzer, "right after the reset");
    ASSERT_TRUE (waitUntilResetApplied (analyzer));

    // Ten seconds at -33 dBFS: before and after the reset mixed would read about -16 LUFS
    // integrated, a range of 20 LU and a true peak of the loud part.
    SegmentedSine quiet (48000.0, 1000.0, { { 10.0, -33.0 } });
    pushProgramme (analyzer, quiet);
    EXPECT_NEAR (analyzer.getIntegratedLoudness(), -33.0, 0.1);
    EXPECT_NEAR (analyzer.getLoudnessRange(), 0.0, 0.1);
    EXPECT_NEAR (analyzer.getTruePeak(), -33.0, 0.1);
    EXPECT_NEAR (analyzer.getMomentaryLoudness(), -33.0, 0.1);
    EXPECT_TRUE (analyzer.isWorkerRunning());
}

TEST (LoudnessAnalyzer, APrepareKeepsTheHistoryAndAStopAndPrepareStartAfresh)
{
    LoudnessAnalyzer analyzer;
    analyzer.prepare (48000.0, 512);
    SegmentedSine first (48000.0, 1000.0, { { 10.0, -20.0 } });
    pushProgramme (analyzer, first);

    // The worker is still running here. The published figures return to their defaults, yet the
    // measured history behind them is kept.
    analyzer.prepare (48000.0, 256);
    expectDefaults (analyzer, "after a second prepare");
    SegmentedSine second (48000.0, 1000.0, { { 10.0, -30.0 } });
    pushProgramme (analyzer, second);
    // -20 and -30 dB are energies of 0.01 and 0.001; their mean of 0.0055 gives about -22.6. A
    // fresh start would read -30 instead.
    EXPECT_NEAR (analyzer.getIntegratedLoudness(), 10.0 * std::log10 ((0.01 + 0.001) / 2.0), 0.1) << "history runs on";

    // Stopping first is what makes the next prepare drop the history, so the third tone has to be
    // measured alone.
    analyzer.stop();
    EXPECT_FALSE (analyzer.isWorkerRunning());
    analyzer.prepare (96000.0, 512);
    SegmentedSine third (96000.0, 1000.0, { { 5.0, -30.0 } });
    pushProgramme (analyzer, third);
    EXPECT_NEAR (analyzer.getIntegratedLoudness(), -30.0, 0.05) << "fresh at the new rate";
}

TEST (LoudnessAnalyzer, MeasuresMonoPushedAsTwoIdenticalChannels)
{
    LoudnessAnalyzer analyzer;
    analyzer.prepare (44100.0, 512);
    const auto tone = truePeakTone (44100.0, 1000.0, 0.0, amplitudeOfDbfs (-20.0));
    std::vector<float> mono (tone.begin(), tone.end());
    analyzer.pushSamples (mono.data(), mono.data(), 44100);
    // 44100 frames hold 86 whole chunks, 44032 frames, which is well beyond the 400 ms the
    // momentary figure needs.
    ASSERT_TRUE (waitForMeasured (analyzer, 44100 / 512 * 512));
    EXPECT_NEAR (analyzer.getMomentaryLoudness(), -20.0, 0.05);
}

// One sample that is not finite counts as silence: it must not stay in the K-weighting filters and
// stall the meters until a reset.
TEST (LoudnessAnalyzer, OneNonFiniteSampleLeavesTheAnalyzerAndTheMomentaryMeterMeasuring)
{
    // The bad sample comes 9.3 s before the end, so it has long left the momentary and short-term
    // windows when they are read. Only a value stuck in the filters could still disturb them.
    constexpr double rate = 48000.0, toneSeconds = 20.0, badSampleSeconds = 10.7;
    constexpr int hostBlockFrames = 512;
    const auto badFrame = (std::int64_t) std::llround (badSampleSeconds * rate);

    struct Figures
    {
        float momentary, shortTerm, integrated, meterMomentary;
    };

    // A stereo 1 kHz tone at -23 LUFS, pushed in host blocks as the pipeline does, with the bad
    // sample in the left channel; the same blocks go through the momentary meter.
    const auto measure = [&] (std::optional<float> badSample)
    {
        // A new analyzer and meter for every run, so that nothing a bad sample did in one case
        // carries over to the next.
        LoudnessAnalyzer analyzer;
        analyzer.prepare (rate, hostBlockFrames);
        MomentaryLoudnessMeter meter;
        meter.setSampleRate (rate);
        meter.reset();

        SegmentedSine tone (rate, 1000.0, { { toneSeconds, -23.0 } });
        // The hook gives the momentary meter the same buffer after the sample was replaced, so
        // both meters see the same input.
        pushProgramme (analyzer, tone, hostBlockFrames,
                       [&] (std::int64_t first, float* left, float* right, int n)
                       {
                           // The bad frame is number 513600. It falls into the block that starts
                           // at 513536, at offset 64.
                           if (badSample && badFrame >= first && badFrame < first + n)
                               left[badFrame - first] = *badSample;
                           meter.process (left, right, n);
                       });
        return Figures { analyzer.getMomentaryLoudness(), analyzer.getShortTermLoudness(),
                         analyzer.getIntegratedLoudness(), meter.getLastValue() };
    };

    // The run without a bad sample is the reference. It is checked against -23 first, since
    // agreement with a wrong reference would mean nothing.
    const auto clean = measure (std::nullopt);
    for (const auto value : { clean.momentary, clean.shortTerm, clean.integrated, clean.meterMomentary })
        EXPECT_NEAR (value, -23.0, 0.1) << "clean tone";

    struct Case
    {
        const char* name;
        float value;
    };
    const Case cases[] = { { "NaN", std::numeric_limits<float>::quiet_NaN() },
                           { "+Inf", std::numeric_limits<float>::infinity() },
                           { "-Inf", -std::numeric_limits<float>::infinity() } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto figures = measure (c.value);
        const std::pair<const char*, std::pair<float, float>> pairs[] = {
            { "momentary", { figures.momentary, clean.momentary } },
            { "short-term", { figures.shortTerm, clean.shortTerm } },
            { "integrated", { figures.integrated, clean.integrated } },
            { "momentary meter", { figures.meterMomentary, clean.meterMomentary } },
        };
        for (const auto& [name, values] : pairs)
        {
            EXPECT_NEAR (values.first, -23.0, 0.1) << name << " at 20 s";
            // Tighter than the check before it: one sample counted as silence may move a figure by
            // no more than 0.01.
            EXPECT_NEAR (values.first, values.second, 0.01) << name << " against the clean tone";
        }
    }
}

TEST (LoudnessAnalyzer, StartsAndStopsItsWorkerCleanly)
{
    {
        LoudnessAnalyzer neverPrepared;
        // Stopping without a worker must be harmless.
        neverPrepared.stop();
    }
    {
        LoudnessAnalyzer analyzer;
        // Every third round stops the worker, so prepare meets both cases: after round 0 it starts
        // from a stopped analyzer, after round 1 it replaces a worker that is still running. The
        // rate changes each time.
        for (int i = 0; i < 20; ++i)
        {
            analyzer.prepare (i % 2 == 0 ? 44100.0 : 96000.0, 512);
            EXPECT_TRUE (analyzer.isWorkerRunning());
            if (i % 3 == 0)
                analyzer.stop();
        }
        analyzer.stop();
        // A second stop finds no worker and must change nothing.
        analyzer.stop();
        EXPECT_FALSE (analyzer.isWorkerRunning());
    }
    {
        LoudnessAnalyzer destroyedWhileRunning;
        // The scope ends without a stop, so the destructor has to end the worker.
        destroyedWhileRunning.prepare (48000.0, 512);
    }
}

TEST (LoudnessAnalyzer, PushesAndMeasuresWithoutAllocating)
{
    LoudnessAnalyzer analyzer;
    analyzer.prepare (48000.0, 512);
    const std::vector<float> block (512, 0.1f);
    // Everything that needs the heap is set up before the counter starts, so only pushing,
    // resetting and measuring are counted.
    auto state = std::make_unique<LoudnessMeterState>();
    const std::vector<double> chunk (512, 0.1);

    testsupport::ScopedAllocationCounter allocations;
    // Nothing paces these pushes, so the FIFO may fill up; taking a block and dropping one must
    // both do without an allocation.
    for (int i = 0; i < 1000; ++i)
        analyzer.pushSamples (block.data(), block.data(), 512);
    analyzer.reset();
    for (int i = 0; i < 1000; ++i)
        LoudnessAnalyzer::measureChunk (*state, chunk.data(), chunk.data(), 512); // the worker's pass
    EXPECT_EQ (allocations.getCount(), 0);
}

TEST (LoudnessAnalyzer, TakesResetsFromAnotherThreadWhileTheWorkerRuns)
{
    // Audio thread pushing, message thread resetting, a reader polling: run under ThreadSanitizer
    // to see the reset cross threads only through its request.
    LoudnessAnalyzer analyzer;
    analyzer.prepare (48000.0, 512);
    std::atomic<bool> done { false };

    std::thread audio (
        [&]
        {
            const auto tone = truePeakTone (48000.0, 1000.0, 0.0, 0.1);
            // Blocks of 480 frames do not line up with the 512-frame chunks, so chunk borders keep
            // moving through the blocks.
            std::vector<float> block (tone.begin(), tone.begin() + 480);
            for (int i = 0; i < 20000; ++i)
                analyzer.pushSamples (block.data(), block.data(), 480);
            // This flag ends both the resetting thread and the polling loop below, so it is set
            // only after the last push.
            done.store (true);
        });
    std::thread message (
        [&]
        {
            while (! done.load())
            {
                analyzer.reset();
                std::this_thread::yield();
            }
        });

    // Whatever moment a read falls in, between a reset and a publication too, no slot may hold
    // NaN.
    while (! done.load())
        for (int r = 0; r < LoudnessAnalyzer::numResults; ++r)
            ASSERT_FALSE (std::isnan (analyzer.getResult ((LoudnessAnalyzer::Result) r)));

    audio.join();
    message.join();
    EXPECT_TRUE (analyzer.isWorkerRunning());
}

TEST (LoudnessAnalyzer, ARestingWorkerIsWokenByThePushThatCompletesAChunk)
{
    LoudnessAnalyzer analyzer;
    analyzer.prepare (48000.0, 512);
    // The worker must be asleep before the count is taken, or a wake-up still under way would blur
    // the exact comparisons below.
    ASSERT_TRUE (testsupport::awaitCondition ([&] { return analyzer.isResting(); }))
        << "nothing to measure: the worker sleeps";

    const std::vector<float> block (256, 0.5f);
    const auto wakeUps = analyzer.getNumWakeUps();
    analyzer.pushSamples (block.data(), block.data(), 256);
    EXPECT_EQ (analyzer.getNumWakeUps(), wakeUps) << "half a chunk leaves it asleep";

    analyzer.pushSamples (block.data(), block.data(), 256);
    ASSERT_TRUE (waitForMeasured (analyzer, 512));
    EXPECT_EQ (analyzer.getNumWakeUps(), wakeUps + 1) << "the second push woke it";
    // 0.5 is -6.02 dBFS. Oversampling the sudden step overshoots it, so the test accepts a span
    // from -7 to -4 dB instead of one value.
    EXPECT_GT (analyzer.getTruePeak(), -7.0f) << "and the chunk was published (a step to 0.5, with overshoot)";
    EXPECT_LT (analyzer.getTruePeak(), -4.0f);
    // One chunk lasts about 10.7 ms. Reading -100 instead of the default -60 shows that the chunk
    // was published although the window is not full.
    EXPECT_EQ (analyzer.getMomentaryLoudness(), -100.0f) << "no 400 ms window yet";
    ASSERT_TRUE (testsupport::awaitCondition ([&] { return analyzer.isResting(); })) << "and it sleeps again";
}

TEST (LoudnessAnalyzer, AResetAPrepareAndAStopEachReachARestingWorker)
{
    LoudnessAnalyzer analyzer;
    analyzer.prepare (48000.0, 512);
    const std::vector<float> block (512, 0.5f);
    analyzer.pushSamples (block.data(), block.data(), 512);
    ASSERT_TRUE (waitForMeasured (analyzer, 512));
    ASSERT_TRUE (testsupport::awaitCondition ([&] { return analyzer.isResting(); }));

    // Each of the three calls gets its own baseline, taken while the worker rests, so each must
    // account for exactly one wake-up.
    auto wakeUps = analyzer.getNumWakeUps();
    analyzer.reset();
    ASSERT_TRUE (waitUntilResetApplied (analyzer)) << "the reset woke the worker, which carried it out";
    EXPECT_EQ (analyzer.getNumWakeUps(), wakeUps + 1);
    expectDefaults (analyzer, "after the reset");

    ASSERT_TRUE (testsupport::awaitCondition ([&] { return analyzer.isResting(); }));
    wakeUps = analyzer.getNumWakeUps();
    // Taken before prepare, so that a higher count afterwards shows the new worker running.
    const auto passes = analyzer.getNumPasses();
    analyzer.prepare (96000.0, 512); // joins the resting worker, so it must be woken
    EXPECT_EQ (analyzer.getNumWakeUps(), wakeUps + 1);
    ASSERT_TRUE (testsupport::awaitCondition ([&] { return analyzer.getNumPasses() > passes; }))
        << "the new worker passes";
    analyzer.pushSamples (block.data(), block.data(), 512);
    ASSERT_TRUE (waitForMeasured (analyzer, 512)) << "and measures at the new rate";

    ASSERT_TRUE (testsupport::awaitCondition ([&] { return analyzer.isResting(); }));
    wakeUps = analyzer.getNumWakeUps();
    analyzer.stop();
    EXPECT_EQ (analyzer.getNumWakeUps(), wakeUps + 1);
    EXPECT_FALSE (analyzer.isWorkerRunning());
}

TEST (LoudnessAnalyzer, AWokenWorkerDrainsABurstBeforeItSleepsAgain)
{
    LoudnessAnalyzer analyzer;
    analyzer.prepare (48000.0, 512);
    ASSERT_TRUE (testsupport::awaitCondition ([&] { return analyzer.isResting(); }));

    // Many chunks at once: the worker measures them all, sleeping only once less than a chunk waits.
    const std::vector<float> block (4096, 0.25f);
    const auto wakeUps = analyzer.getNumWakeUps();
    // 8 * 4096 = 32768 frames are exactly 64 chunks and fit into the FIFO even if the worker takes
    // nothing in the meantime, so no block is dropped and none stays pending.
    for (int i = 0; i < 8; ++i)
        analyzer.pushSamples (block.data(), block.data(), 4096);
    ASSERT_TRUE (waitForMeasured (analyzer, 8 * 4096));
    EXPECT_EQ (analyzer.getNumPendingFrames(), 0);
    // At least one: the worker may catch up between two pushes, fall asleep and be woken again.
    EXPECT_GE (analyzer.getNumWakeUps(), wakeUps + 1);
    ASSERT_TRUE (testsupport::awaitCondition ([&] { return analyzer.isResting(); }));
}

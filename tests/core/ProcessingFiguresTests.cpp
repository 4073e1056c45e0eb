/*
 * Feeds ProcessingFigures with hand-picked block timings and peak levels and reads the results
 * back through its atomics and its load history. recordLoad drives the load percentages and a ring
 * of recent loads, while recordBlock drives the block counter, the silence counters and the
 * latched glitch record. The two groups are cleared by different calls, so the tests also check
 * that clearing one leaves the other alone. Apart from the last test, which adds a reader thread
 * to contend for the history lock, everything runs on one thread, so the values after each call
 * are exact.
 */
#include "core/ProcessingFigures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace processingfigurestest
{
// The history is left out on purpose: a clear that finds the history lock held zeroes these values
// but keeps the entries, so callers check the history themselves. Exact comparison is right
// because a cleared value is a plain zero.
void expectLoadFiguresZero (const ProcessingFigures& figures)
{
    EXPECT_EQ (figures.lastLoadPercent.load(), 0.0);
    EXPECT_EQ (figures.peakLoadPercent.load(), 0.0);
    EXPECT_EQ (figures.averageLoadPercent.load(), 0.0);
    EXPECT_EQ (figures.currentLoadPercent.load(), 0.0);
    EXPECT_EQ (figures.lastPipelineMs.load(), 0.0);
    EXPECT_FALSE (figures.highLoad.load());
}

TEST (ProcessingFiguresTest, LoadIsPipelineTimeAgainstBlockTime)
{
    struct Case
    {
        double pipelineMs, blockMs, expectedLoad;
        bool expectedHigh;
    };
    // Load is pipelineMs / blockMs * 100 and has no cap: 1.0 ms of a 0.5 ms block gives 200. The
    // high-load limit is inclusive, so 9.0 of 10 ms (90 %) sets the flag and 8.99 of 10 ms (89.9
    // %) does not.
    const Case cases[] = {
        { 5.0, 10.0, 50.0, false },          { 0.0, 10.0, 0.0, false },   { 8.99, 10.0, 89.9, false },
        { 9.0, 10.0, 90.0, true },           { 20.0, 10.0, 200.0, true }, { 1.0, 0.5, 200.0, true },
        { 0.0213, 10.6667, 0.19968, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.pipelineMs << " ms of " << c.blockMs << " ms");
        ProcessingFigures figures;
        figures.recordLoad (c.pipelineMs, c.blockMs);

        // The tolerance covers rounded table values: 0.0213 / 10.6667 * 100 is about 0.199687,
        // listed as 0.19968.
        EXPECT_NEAR (figures.lastLoadPercent.load(), c.expectedLoad, 1.0e-3);
        EXPECT_NEAR (figures.currentLoadPercent.load(), c.expectedLoad, 1.0e-3);
        EXPECT_NEAR (figures.peakLoadPercent.load(), c.expectedLoad, 1.0e-3);
        EXPECT_EQ (figures.lastPipelineMs.load(), c.pipelineMs);
        EXPECT_EQ (figures.highLoad.load(), c.expectedHigh);
        // The first entry lands in slot 0, and the index then names the slot to be written next.
        EXPECT_NEAR (figures.getLoadHistory()[0], c.expectedLoad, 1.0e-3);
        EXPECT_EQ (figures.getLoadHistoryIndex(), 1);
    }
}

TEST (ProcessingFiguresTest, PeakIsKeptAndHighLoadFollowsTheLastBlock)
{
    ProcessingFigures figures;
    // 95 % sets both the peak and the high-load flag. The 20 % block after it must lower the flag
    // again but not the peak.
    figures.recordLoad (9.5, 10.0);
    figures.recordLoad (2.0, 10.0);

    EXPECT_DOUBLE_EQ (figures.peakLoadPercent.load(), 95.0);
    EXPECT_DOUBLE_EQ (figures.lastLoadPercent.load(), 20.0);
    EXPECT_DOUBLE_EQ (figures.currentLoadPercent.load(), 20.0);
    EXPECT_FALSE (figures.highLoad.load());
}

TEST (ProcessingFiguresTest, AverageCoversTheWholeHistoryAndTheIndexWraps)
{
    ProcessingFigures figures;
    constexpr auto size = ProcessingFigures::loadHistorySize;

    figures.recordLoad (5.0, 10.0);
    // The history starts as zeros: one block of 50 % averages to 0.5 %.
    EXPECT_DOUBLE_EQ (figures.averageLoadPercent.load(), 50.0 / size);

    // Starts at 1 because one block is already recorded. The write that fills the last slot takes
    // the index back to 0.
    for (int i = 1; i < size; ++i)
        figures.recordLoad (5.0, 10.0);
    EXPECT_NEAR (figures.averageLoadPercent.load(), 50.0, 1.0e-9);
    EXPECT_EQ (figures.getLoadHistoryIndex(), 0);

    // The next entry overwrites the oldest one.
    figures.recordLoad (10.0, 10.0);
    EXPECT_EQ (figures.getLoadHistoryIndex(), 1);
    const auto history = figures.getLoadHistory();
    EXPECT_DOUBLE_EQ (history[0], 100.0);
    EXPECT_DOUBLE_EQ (history[1], 50.0);
    // One entry went from 50 to 100, so the mean over all slots rises by 50 / size.
    EXPECT_NEAR (figures.averageLoadPercent.load(), 50.0 + 50.0 / size, 1.0e-9);
}

TEST (ProcessingFiguresTest, BlockWithoutDurationIsIgnored)
{
    // Dividing by these would give an infinite, negative or NaN load. NaN needs its own case
    // because every ordered comparison with it is false, so a plain "blockMs <= 0" test would let
    // it through.
    for (double blockMs : { 0.0, -1.0, -0.0, std::numeric_limits<double>::quiet_NaN() })
    {
        SCOPED_TRACE (blockMs);
        ProcessingFigures figures;
        // A valid block goes first, so that ignoring the bad block can be told apart from
        // resetting the figures: 30 % must survive, not zero.
        figures.recordLoad (3.0, 10.0);
        const auto history = figures.getLoadHistory();

        figures.recordLoad (50.0, blockMs);

        EXPECT_DOUBLE_EQ (figures.lastLoadPercent.load(), 30.0);
        EXPECT_DOUBLE_EQ (figures.peakLoadPercent.load(), 30.0);
        EXPECT_DOUBLE_EQ (figures.lastPipelineMs.load(), 3.0);
        EXPECT_FALSE (figures.highLoad.load());
        EXPECT_EQ (figures.getLoadHistoryIndex(), 1);
        EXPECT_EQ (figures.getLoadHistory(), history);
    }
}

TEST (ProcessingFiguresTest, BlocksCountPeaksAndSilence)
{
    ProcessingFigures figures;
    const auto before = (juce::int64) juce::Time::getMillisecondCounter();

    figures.recordBlock (0.5f, 0.4f);
    EXPECT_EQ (figures.blocksProcessed.load(), 1);
    EXPECT_EQ (figures.lastInputPeak.load(), 0.5f);
    EXPECT_EQ (figures.lastOutputPeak.load(), 0.4f);
    // The counter was read before the call, so the stored time may equal it within the same
    // millisecond.
    EXPECT_GE (figures.lastCallbackMs.load(), before);
    EXPECT_EQ (figures.consecutiveSilentBlocks.load(), 0);

    // Silent: output below 0.0001, whatever the input.
    struct Block
    {
        float input, output;
        juce::int64 expectedConsecutive, expectedTotal;
    };
    // The rows run on from one another. Output of exactly 0.0001 counts as sound, so the third row
    // ends the run of two and the total stays at 2. The next two silent blocks bring the total to
    // 4.
    const Block blocks[] = {
        { 0.0f, 0.0f, 1, 1 }, { 0.0f, 0.00009f, 2, 2 }, { 0.3f, 0.0001f, 0, 2 },
        { 0.0f, 0.0f, 1, 3 }, { 0.0f, 0.0f, 2, 4 },     { 0.0f, 1.0f, 0, 4 },
    };
    // The block recorded above already counts as the first.
    juce::int64 count = 1;
    for (const auto& block : blocks)
    {
        SCOPED_TRACE (testing::Message() << "block " << count + 1);
        figures.recordBlock (block.input, block.output);
        ++count;
        EXPECT_EQ (figures.blocksProcessed.load(), count);
        EXPECT_EQ (figures.lastInputPeak.load(), block.input);
        EXPECT_EQ (figures.lastOutputPeak.load(), block.output);
        EXPECT_EQ (figures.consecutiveSilentBlocks.load(), block.expectedConsecutive);
        EXPECT_EQ (figures.totalSilentBlocks.load(), block.expectedTotal);
    }
    // No silent block came with loud input.
    EXPECT_FALSE (figures.dropoutLatched.load());
}

TEST (ProcessingFiguresTest, GlitchRecordLatchesAtTheFirstSilentBlockWithLoudInput)
{
    ProcessingFigures figures;
    figures.recordBlock (0.5f, 0.5f);
    // Quiet input going silent is no glitch.
    figures.recordBlock (0.005f, 0.0f);
    EXPECT_FALSE (figures.dropoutLatched.load());
    // Loud input in the second silent block of a run is not the first silent block.
    figures.recordBlock (0.5f, 0.0f);
    EXPECT_FALSE (figures.dropoutLatched.load());

    // An audible block ends the silent run, so the next silent block is a first one again and can
    // latch.
    figures.recordBlock (0.5f, 0.5f);
    figures.recordBlock (0.6f, 0.00005f); // block 5
    ASSERT_TRUE (figures.dropoutLatched.load());
    EXPECT_EQ (figures.dropoutInputPeak.load(), 0.6f);
    EXPECT_EQ (figures.dropoutOutputPeak.load(), 0.00005f);
    EXPECT_EQ (figures.dropoutBlockIndex.load(), 5);

    // Kept through later glitches.
    figures.recordBlock (0.5f, 0.5f);
    figures.recordBlock (0.9f, 0.0f);
    EXPECT_TRUE (figures.dropoutLatched.load());
    EXPECT_EQ (figures.dropoutInputPeak.load(), 0.6f);
    EXPECT_EQ (figures.dropoutBlockIndex.load(), 5);
    // Blocks 2, 3, 5 and 7 were silent.
    EXPECT_EQ (figures.totalSilentBlocks.load(), 4);

    // The reset drops the record and the silent total, but not the state of the stream: block 7
    // was silent, so the current run stays at 1, and the block count goes on from 7.
    figures.resetGlitchRecord();
    EXPECT_FALSE (figures.dropoutLatched.load());
    EXPECT_EQ (figures.dropoutInputPeak.load(), 0.0f);
    EXPECT_EQ (figures.dropoutOutputPeak.load(), 0.0f);
    EXPECT_EQ (figures.dropoutBlockIndex.load(), 0);
    EXPECT_EQ (figures.totalSilentBlocks.load(), 0);
    EXPECT_EQ (figures.consecutiveSilentBlocks.load(), 1);
    EXPECT_EQ (figures.blocksProcessed.load(), 7);

    // After the reset the next glitch is recorded.
    figures.recordBlock (0.5f, 0.5f);
    // Block 8 had to be audible first, since the run carried over the reset. This is block 9 by
    // the uninterrupted count.
    figures.recordBlock (0.7f, 0.0f);
    EXPECT_TRUE (figures.dropoutLatched.load());
    EXPECT_EQ (figures.dropoutInputPeak.load(), 0.7f);
    EXPECT_EQ (figures.dropoutBlockIndex.load(), 9);
    EXPECT_EQ (figures.totalSilentBlocks.load(), 1);
}

TEST (ProcessingFiguresTest, ClearingZeroesTheLoadFiguresAndTheHistory)
{
    struct Way
    {
        const char* name;
        void (*clear) (ProcessingFigures&);
    };
    const Way ways[] = {
        { "clearLoadFigures", [] (ProcessingFigures& f) { f.clearLoadFigures(); } },
        { "resetLoadStatistics", [] (ProcessingFigures& f) { f.resetLoadStatistics(); } },
    };

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        ProcessingFigures figures;
        // Seven blocks at 95 % make the index, peak, average and high-load flag all non-zero, so a
        // clear that missed one of them would show.
        for (int i = 0; i < 7; ++i)
            figures.recordLoad (9.5, 10.0);
        figures.recordBlock (0.5f, 0.5f);

        way.clear (figures);

        expectLoadFiguresZero (figures);
        EXPECT_EQ (figures.getLoadHistoryIndex(), 0);
        for (auto entry : figures.getLoadHistory())
            ASSERT_EQ (entry, 0.0);
        // The block figures are not load figures.
        EXPECT_EQ (figures.blocksProcessed.load(), 1);

        // Shows that no old load stays in the average: with the seven entries left over it would
        // be (7 * 95 + 20) / size instead of 20 / size.
        figures.recordLoad (2.0, 10.0);
        EXPECT_DOUBLE_EQ (figures.averageLoadPercent.load(), 20.0 / ProcessingFigures::loadHistorySize);
        EXPECT_DOUBLE_EQ (figures.peakLoadPercent.load(), 20.0);
    }
}

TEST (ProcessingFiguresTest, ClearWhileTheHistoryIsBusyLeavesTheHistoryToTheNextBlock)
{
    ProcessingFigures figures;
    // Must not be zero, or an index left alone could not be told from a cleared one.
    constexpr int filled = 10;
    for (int i = 0; i < filled; ++i)
        figures.recordLoad (5.0, 10.0);

    // A reader holds the history lock now and then; a clear that finds it held cannot clear the history,
    // which shows as an index that stays where it was.
    std::atomic<bool> stop { false };
    std::thread reader (
        [&]
        {
            while (! stop.load())
                (void) figures.getLoadHistory();
        });

    bool sawBusy = false;
    // Contention depends on thread timing, so the clear is repeated until one meets a held lock.
    // After a clear that got through, the history is refilled by watching the index rather than
    // counting calls, as a call may add no entry while the reader holds the lock. Both loops are
    // bounded so the test ends on any scheduler.
    for (int attempt = 0; attempt < 200000 && ! sawBusy; ++attempt)
    {
        figures.clearLoadFigures();
        if (figures.getLoadHistoryIndex() == filled)
            sawBusy = true;
        else
            for (int i = 0; i < 1000 && figures.getLoadHistoryIndex() < filled; ++i)
                figures.recordLoad (5.0, 10.0);
    }
    // The reader must be joined before the skip below returns from the test, because destroying a
    // joinable std::thread terminates the program.
    stop.store (true);
    reader.join();

    if (! sawBusy)
        GTEST_SKIP() << "the reader never held the lock at a clear";

    // The atomics are zeroed even when the lock is busy; the old 50 % entry in slot 0 shows that
    // the history was not.
    expectLoadFiguresZero (figures);
    EXPECT_DOUBLE_EQ (figures.getLoadHistory()[0], 50.0);

    // The next measured block clears the history before it adds its entry.
    figures.recordLoad (2.0, 10.0);
    // An index of 1 rather than 11 shows that the postponed clear ran before the new entry was
    // written.
    EXPECT_EQ (figures.getLoadHistoryIndex(), 1);
    const auto history = figures.getLoadHistory();
    EXPECT_DOUBLE_EQ (history[0], 20.0);
    for (int i = 1; i < ProcessingFigures::loadHistorySize; ++i)
        ASSERT_EQ (history[(size_t) i], 0.0) << "entry " << i;
    EXPECT_DOUBLE_EQ (figures.averageLoadPercent.load(), 20.0 / ProcessingFigures::loadHistorySize);
}

} // namespace processingfigurestest

// processBlock must neither allocate nor take a blocking lock once prepared. The test support's counter
// replaces the global allocator (operator new and malloc) and pthread_mutex_lock with counting versions
// that count on the thread under test only. Sanitizer builds bring their own allocator and lock
// interceptors, so there the counter is unavailable and the tests are skipped.

#include "AllocationCounter.h"
#include "core/AudioPipeline.h"
#include "core/AnalysisTaps.h"
#include "PreparedProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace
{
struct Counts
{
    long long allocations = 0;
    long long locks = 0;
    long long tryLocks = 0;
};

Counts countsOf (const testsupport::ScopedAllocationCounter& counter)
{
    return { counter.getCount(), counter.getLockCount(), counter.getTryLockCount() };
}
} // namespace

TEST (RealTimeSafety, TheCountersSeeAllocationsAndLocks)
{
    if (! testsupport::ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "sanitizer builds keep their own allocator";

    Counts seen;
    {
        const testsupport::ScopedAllocationCounter scope;
        auto vector = std::make_unique<std::vector<int>> (100);
        std::mutex mutex;
        mutex.lock();
        mutex.unlock();
        seen = countsOf (scope);
    }
    EXPECT_GE (seen.allocations, 2);
    EXPECT_EQ (seen.locks, 1);
}

TEST (RealTimeSafety, ProcessBlockNeitherAllocatesNorLocksOncePrepared)
{
    if (! testsupport::ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "sanitizer builds keep their own allocator";

    struct Case
    {
        int preparedBlock;
        int hostBlock;
    };

    // Host blocks above the prepared size (and above the work buffers) included.
    const Case cases[] = { { 512, 1 },   { 512, 64 }, { 512, 512 },  { 512, 4096 },
                           { 64, 4096 }, { 1, 512 },  { 4096, 9000 } };

    for (const auto& c : cases)
    {
        testsupport::PreparedProcessor processor (48000.0, c.preparedBlock);
        processor.setParameter ("nav4_button", 1.0f);
        processor.setParameter ("loudnessMeterEnabled", 1.0f);

        auto block = testsupport::makeBlock (2, c.hostBlock, 0, testsupport::rampSignal);
        juce::MidiBuffer midi;
        processor->processBlock (block, midi); // the first block settles nothing that later blocks need

        Counts total;
        for (int round = 0; round < 24; ++round)
        {
            // Parameter changes and requests come from other threads; only the block is counted.
            processor->getAudioPipeline().getParameterUpdateManager().updateParameter (
                "bypass", (round / 3) % 2 == 0 ? 1.0f : 0.0f);
            processor->getAudioPipeline().getParameterUpdateManager().updateParameter ("inputLevelingEnabled",
                                                                                       round % 5 == 0 ? 1.0f : 0.0f);
            // The gain sliders' glides run across the blocks.
            processor->getAudioPipeline().getParameterUpdateManager().updateParameter ("input",
                                                                                       round % 2 == 0 ? -12.0f : 6.0f);
            processor->getAudioPipeline().getParameterUpdateManager().updateParameter ("output",
                                                                                       round % 3 == 0 ? 0.0f : -3.0f);
            if (round % 4 == 1)
                processor->getAudioPipeline().requestReset (round % 3, round % 2 == 0);
            if (round == 10)
                processor->requestLimiterSettling();
            if (round == 12)
                processor->getAnalysisTaps().getLoudnessReadings().requestReset();

            const testsupport::ScopedAllocationCounter scope;
            processor->processBlock (block, midi);
            const auto counts = countsOf (scope);
            total.allocations += counts.allocations;
            total.locks += counts.locks;
            total.tryLocks += counts.tryLocks;
        }

        EXPECT_EQ (total.allocations, 0) << "prepared " << c.preparedBlock << ", host block " << c.hostBlock;
        EXPECT_EQ (total.locks, 0) << "prepared " << c.preparedBlock << ", host block " << c.hostBlock;
        EXPECT_GT (total.tryLocks, 0) << "the load history is still recorded";
    }
}

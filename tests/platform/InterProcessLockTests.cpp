/*
 * Runs callbacks under named locks and checks that holders of one name exclude each other while
 * different names can be nested. The first test lets two threads compete for one lock, and the
 * second takes one lock inside another on a single thread.
 */
#include "platform/InterProcessLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// Two holders in one process share the process's file lock; the in-process mutex still lets only
// one of them in at a time.
TEST (InterProcessLock, HoldersInOneProcessTakeTurns)
{
    constexpr int rounds = 200;
    std::atomic<int> inside { 0 }, overlaps { 0 };
    int counter = 0; // guarded by the lock alone

    auto work = [&]
    {
        for (int i = 0; i < rounds; ++i)
            EXPECT_TRUE (platform::runWithInterProcessLock ("Orvalent.test.lock",
                                                            [&]
                                                            {
                                                                // fetch_add returns the count before the call, so
                                                                // anything but 0 means that the other thread is
                                                                // inside as well.
                                                                if (inside.fetch_add (1) != 0)
                                                                    ++overlaps;
                                                                ++counter;
                                                                inside.fetch_sub (1);
                                                            }));
    };

    std::thread first (work), second (work);
    first.join();
    second.join();

    EXPECT_EQ (overlaps.load(), 0);
    // Two threads of 200 rounds give 400; fewer would mean lost updates or skipped callbacks.
    EXPECT_EQ (counter, 2 * rounds);
}

TEST (InterProcessLock, LocksOfDifferentNamesNestAndTheWaitCallbackStaysQuietWhenFree)
{
    bool ranInner = false, waited = false;
    const auto ranOuter = platform::runWithInterProcessLock (
        "Orvalent.test.outer.lock",
        [&]
        {
            ranInner = platform::runWithInterProcessLock (
                "Orvalent.test.inner.lock", [] {}, [&] { waited = true; });
        },
        [&] { waited = true; });

    EXPECT_TRUE (ranOuter);
    EXPECT_TRUE (ranInner);
    // Both locks share this flag, so false shows that neither had to wait.
    EXPECT_FALSE (waited);
}

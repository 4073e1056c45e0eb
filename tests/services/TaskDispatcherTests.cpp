/*
 * Pins down what callers may rely on in the task, event and stored session code: what cancellation
 * and destruction do to queued and running tasks, where and in which order events arrive, how the
 * use count governs the shared dispatchers, and which token files count as a session. The threaded
 * tests hold a task at a known point with a promise and an atomic flag, so the call under test
 * meets a busy worker. The session tests work on the real path below the user's data folder and
 * remove what they wrote there.
 */
#include "services/StoredSession.h"
#include "services/TaskDispatcherServices.h"
#include "platform/DataFolders.h"
#include "IsolatedHome.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <future>

TEST (TaskDispatcher, CancelledTasksNeverRunAndRunningOnesFinish)
{
    // A single worker keeps the second task in the queue until the first has ended, so
    // cancellation finds exactly one running and one waiting.
    TaskDispatcher dispatcher ("Test", 1);
    std::promise<void> started;
    std::atomic<bool> release { false }, firstFinished { false }, secondRan { false };

    dispatcher.queueTask (
        [&]
        {
            started.set_value();
            // This task never looks at a cancel check, so only the flag can end it. The flag is
            // set from another thread because cancelPendingTasks blocks this one.
            while (! release.load())
                std::this_thread::yield();
            firstFinished = true;
        });
    dispatcher.queueTask ([&] { secondRan = true; });

    started.get_future().wait();
    std::thread releaser (
        [&]
        {
            juce::Thread::sleep (50);
            release = true;
        });
    dispatcher.cancelPendingTasks();
    releaser.join();

    // Joining the releaser proves only that the flag was set, so this expectation depends on
    // cancelPendingTasks having waited for the task itself.
    EXPECT_TRUE (firstFinished.load());
    EXPECT_FALSE (secondRan.load());
}

TEST (TaskDispatcher, AThrowingTaskDoesNotStopThePool)
{
    // Both tasks share the one worker, so the second can run only if that worker survives the
    // exception.
    TaskDispatcher dispatcher ("Test", 1);
    std::promise<void> done;
    dispatcher.queueTask ([] { throw std::runtime_error ("boom"); });
    dispatcher.queueTask ([&] { done.set_value(); });
    EXPECT_EQ (done.get_future().wait_for (std::chrono::seconds (5)), std::future_status::ready);
}

TEST (EventSystem, DeliversOffThreadEventsOnTheMessageThreadInIdOrder)
{
    EventSystem<AuthEvent> events;
    std::vector<int> calls;
    // Listener 3 is added before listener 1, yet the expected order is 1, 3: the id decides and
    // not the order of registration.
    events.addListener (3, [&] (AuthEvent, juce::var) { calls.push_back (3); });
    events.addListener (1,
                        [&] (AuthEvent e, juce::var payload)
                        {
                            EXPECT_EQ (e, AuthEvent::loginFailed);
                            EXPECT_EQ (payload["errorMessage"], juce::var ("x"));
                            EXPECT_TRUE (juce::MessageManager::existsAndIsCurrentThread());
                            calls.push_back (1);
                        });

    // The object is reference counted, and the var built from the raw pointer below takes over its
    // ownership.
    auto* payload = new juce::DynamicObject();
    payload->setProperty ("errorMessage", "x");
    std::thread worker ([&] { events.dispatchEvent (AuthEvent::loginFailed, juce::var (payload)); });
    worker.join();
    // The worker has finished dispatching but no messages have been pumped yet, so an empty list
    // shows that the event was posted and not delivered on the worker.
    EXPECT_TRUE (calls.empty());
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return calls.size() == 2; }));
    EXPECT_EQ (calls, (std::vector<int> { 1, 3 }));
}

TEST (TaskDispatcherServices, LastReleaseShutsDownAndAcquireRecreates)
{
    auto& services = TaskDispatcherServices::getInstance();
    ASSERT_EQ (services.getUseCount(), 0);

    services.acquire();
    services.acquire();
    auto* auth = services.getAuthDispatcher();
    ASSERT_NE (auth, nullptr);
    EXPECT_EQ (auth->getNumThreads(), 2);
    EXPECT_EQ (services.getNetworkDispatcher()->getNumThreads(), 4);

    // The count goes from 2 to 1 here, so the dispatchers must stay; the next release brings it to
    // 0 and ends them.
    services.release();
    EXPECT_FALSE (services.isShutDown());
    services.release();
    EXPECT_TRUE (services.isShutDown());
    EXPECT_EQ (services.getNetworkDispatcher(), nullptr);

    // A surplus release leaves the count at 0 and does not take it to -1, which would upset the
    // next acquire.
    services.release();
    EXPECT_EQ (services.getUseCount(), 0);

    // Asking for the auth dispatcher after the shutdown creates it again without counting as a
    // holder.
    EXPECT_NE (services.getAuthDispatcher(), nullptr);
    EXPECT_FALSE (services.isShutDown());
    EXPECT_EQ (services.getUseCount(), 0);
    // Takes the count from 0 to 1 and back, so that a last release also shuts down the dispatcher
    // created by the getter above.
    services.acquire();
    services.release();
}

TEST (StoredSession, AcceptsOnlyAnUnexpiredTokenFile)
{
    const auto file = getProductDataFolder().getChildFile ("data").getChildFile ("token_data.json");
    // Taken once for all cases; the hour added to the valid ones is ample time for the loop to
    // finish before they expire.
    const auto now = juce::Time::currentTimeMillis();

    struct Case
    {
        juce::String name;
        juce::String content;
        bool expected;
    };
    // The expiration is in milliseconds and may be a number or a string of digits. Values too
    // large for 64 bits keep their sign instead of wrapping: 1e300 and the long run of nines count
    // as future, the negative run as past. A numeric token such as 42 is accepted, while an empty
    // or absent one is not.
    const Case cases[] = {
        { "valid for an hour", "{\"token\":\"abc\",\"expirationTime\":" + juce::String (now + 3600000) + "}", true },
        { "expired a millisecond ago", "{\"token\":\"abc\",\"expirationTime\":" + juce::String (now - 1) + "}", false },
        { "fraction of a future moment",
          "{\"token\":\"abc\",\"expirationTime\":" + juce::String (now + 3600000) + ".75}", true },
        { "far future beyond 64 bits", "{\"token\":\"abc\",\"expirationTime\":1e300}", true },
        { "digits beyond 64 bits", "{\"token\":\"abc\",\"expirationTime\":\"99999999999999999999999\"}", true },
        { "negative", "{\"token\":\"abc\",\"expirationTime\":-5}", false },
        { "negative digits", "{\"token\":\"abc\",\"expirationTime\":\"-99999999999999999999999\"}", false },
        { "no expiration", "{\"token\":\"abc\"}", false },
        { "no token", "{\"expirationTime\":" + juce::String (now + 3600000) + "}", false },
        { "expiration as digits", "{\"token\":\"abc\",\"expirationTime\":\"" + juce::String (now + 3600000) + "\"}",
          true },
        { "expiration zero", "{\"token\":\"abc\",\"expirationTime\":0}", false },
        { "numeric token", "{\"token\":42,\"expirationTime\":" + juce::String (now + 3600000) + "}", true },
        { "empty token", "{\"token\":\"\",\"expirationTime\":" + juce::String (now + 3600000) + "}", false },
        { "array", "[1,2,3]", false },
        { "empty file", "", false },
        { "not json", "token=abc", false },
    };

    EXPECT_FALSE (hasStoredValidSession()) << "no file";
    for (const auto& c : cases)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (c.content));
        EXPECT_EQ (hasStoredValidSession(), c.expected) << c.name;
        EXPECT_EQ (file.loadFileAsString(), c.content) << "the check only reads";
    }

    file.deleteFile();
    // A folder now takes the path of the token file, so the path exists but has no text to read.
    ASSERT_TRUE (file.createDirectory());
    EXPECT_FALSE (hasStoredValidSession()) << "folder in the file's place";
    file.deleteRecursively();
}

TEST (StoredSession, LiesBelowTheUsersDataRootAndNowhereWithoutOne)
{
    EXPECT_EQ (getStoredSessionFile(), getProductDataFolder().getChildFile ("data").getChildFile ("token_data.json"));
    EXPECT_TRUE (getStoredSessionFile().isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));

    // Without a home there is no data root: the check must not fall back to "/data/token_data.json".
    const testsupport::ScopedHome noHome (std::nullopt);
    // The home stays unset until the end of the scope, so the checks that need a data root come
    // first.
    EXPECT_EQ (getStoredSessionFile(), juce::File());
    EXPECT_FALSE (hasStoredValidSession());
}

TEST (TaskDispatcher, DestructionWaitsForTheRunningTask)
{
    std::atomic<bool> release { false }, finished { false };
    std::promise<void> started;
    // Declared outside the block because it must outlive the dispatcher, whose destructor waits
    // for the flag this thread sets.
    std::thread releaser;
    {
        TaskDispatcher dispatcher ("Test", 2);
        dispatcher.queueTask (
            [&]
            {
                started.set_value();
                while (! release.load())
                    std::this_thread::yield();
                finished = true;
            });
        started.get_future().wait();
        releaser = std::thread (
            [&]
            {
                // The delay lets the block end while the task is still spinning, so the destructor
                // meets a busy worker.
                juce::Thread::sleep (300);
                release = true;
            });
    }
    // The worker was joined, not cancelled: the task ran to its end.
    EXPECT_TRUE (finished.load());
    // A std::thread that is still joinable when destroyed terminates the program.
    releaser.join();
}

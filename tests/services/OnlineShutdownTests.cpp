/*
 * Proves that background work ends promptly when its owner lets go: through cancellation of a
 * dispatcher, or through the last release of the shared services while a request, a download or a
 * stubborn task is in progress. Each test first waits for a signal that the work has really
 * started, a promise or a request at the local server, and only then times the call under test.
 * The services object is shared by the whole process, so the tests that use it start from a use
 * count of zero and return to it.
 */
#include "services/ServiceEndpoint.h"
#include "services/TaskDispatcherServices.h"
#include "services/UpdateDownload.h"
#include "services/VersionCheckService.h"

#include "IsolatedHome.h"
#include "LocalHttpServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using testsupport::LocalHttpServer;
using testsupport::ScriptedAnswer;

namespace
{
double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

bool hasThreadNamed (const juce::String& name) { return testsupport::listProcessThreads().contains (name); }

/** A joined JUCE thread has left its run function; the system thread under it (detached) may still show in
    /proc for a moment while it exits. */
bool threadGoneSoon (const juce::String& name)
{
    return testsupport::pumpUntil ([&] { return ! hasThreadNamed (name); }, 2000);
}

// The 60 s delay far exceeds the 5 s the tests allow, so a release that sat waiting for this
// answer would fail them.
ScriptedAnswer stalled()
{
    ScriptedAnswer answer;
    answer.delayMs = 60000;
    answer.body = "late";
    return answer;
}
} // namespace

TEST (TaskDispatcher, CancelStopsARunningTaskThatWatchesItsCheck)
{
    // With one worker the second task must stay queued for as long as the first one runs.
    TaskDispatcher dispatcher ("Test", 1);
    std::promise<void> started;
    std::atomic<bool> sawCancel { false }, plainRan { false };

    dispatcher.queueTask (
        [&] (const TaskDispatcher::CancelCheck& cancelled)
        {
            // This check has to come before the promise is set, because the test cancels as soon
            // as the promise wakes it.
            EXPECT_FALSE (cancelled());
            started.set_value();
            // The 30 s limit turns a cancellation that never arrives into a failed expectation
            // instead of a hang.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (30);
            while (! cancelled() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            sawCancel = cancelled();
        });
    dispatcher.queueTask ([&] { plainRan = true; });
    started.get_future().wait();

    const auto start = std::chrono::steady_clock::now();
    dispatcher.cancelPendingTasks();
    EXPECT_LT (secondsSince (start), 1.0);
    // Reading the flag straight after the call works only because cancelPendingTasks returns after
    // the running task has ended.
    EXPECT_TRUE (sawCancel.load());
    EXPECT_FALSE (plainRan.load());
}

TEST (TaskDispatcherServices, TheLastReleaseEndsAStalledCheckLongBeforeItsTimeOut)
{
    auto& services = TaskDispatcherServices::getInstance();
    ASSERT_EQ (services.getUseCount(), 0) << "no processor may be alive here";

    LocalHttpServer server;
    server.setAnswer ("/crossfeed/version/", stalled());
    ASSERT_TRUE (ServiceEndpoint::setLocalBaseForTesting (server.origin() + "/"));

    services.acquire();
    std::atomic<int> results { 0 };
    ASSERT_TRUE (VersionCheckService::queueCheck ("en", true, {}, [&] (const auto&) { ++results; }));
    // Once the server has seen the request, the release meets a check in flight and not one still
    // queued.
    ASSERT_TRUE (server.waitForRequests (1));
    ASSERT_TRUE (hasThreadNamed ("Pool"));

    const auto start = std::chrono::steady_clock::now();
    services.release();
    EXPECT_LT (secondsSince (start), 5.0) << "the request's time-out is 30 s";
    EXPECT_TRUE (services.isShutDown());
    EXPECT_TRUE (threadGoneSoon ("Pool"));

    // Pumping gives a result that was posted by mistake the chance to arrive and be counted.
    testsupport::pumpMessages (300);
    EXPECT_EQ (results.load(), 0) << "a cancelled check reports nothing";
    ServiceEndpoint::setLocalBaseForTesting ({});
}

TEST (TaskDispatcherServices, TheLastReleaseCancelsAndJoinsARunningDownload)
{
    auto& services = TaskDispatcherServices::getInstance();
    ASSERT_EQ (services.getUseCount(), 0);

    const juce::TemporaryFile homeName;
    ASSERT_TRUE (homeName.getFile().createDirectory());
    const testsupport::ScopedHome home (homeName.getFile().getFullPathName().toStdString());

    testsupport::TrustedTlsServer trusted;
    trusted.server().setAnswer ("/files/setup.exe", stalled());

    services.acquire();
    std::atomic<int> completions { 0 };
    UpdateDownload::Callbacks callbacks;
    callbacks.onComplete = [&] (const UpdateDownload::Outcome&) { ++completions; };
    ASSERT_TRUE (UpdateDownload::start (trusted.server().url ("/files/setup.exe"), callbacks));
    ASSERT_TRUE (trusted.server().waitForRequests (1));
    ASSERT_EQ (WorkerThreadOwner::getDownloadOwner().getNumRunning(), 1);

    const auto start = std::chrono::steady_clock::now();
    services.release();
    EXPECT_LT (secondsSince (start), 5.0);
    EXPECT_EQ (WorkerThreadOwner::getDownloadOwner().getNumRunning(), 0);
    EXPECT_TRUE (threadGoneSoon ("Update download"));

    testsupport::pumpMessages (300);
    EXPECT_EQ (completions.load(), 0);
    // The count is also zero if the folder was never created; hidden entries are left out.
    EXPECT_EQ (homeName.getFile()
                   .getChildFile ("Downloads")
                   .getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
               0);
    homeName.getFile().deleteRecursively();
}

TEST (TaskDispatcherServices, ReleaseWaitsForItsWorkersOutsideTheHoldersLock)
{
    auto& services = TaskDispatcherServices::getInstance();
    ASSERT_EQ (services.getUseCount(), 0);
    services.acquire();

    // A task that ignores cancellation keeps the last release busy for a while.
    std::promise<void> started;
    std::atomic<bool> finished { false };
    services.getAuthDispatcher()->queueTask (
        [&]
        {
            started.set_value();
            std::this_thread::sleep_for (std::chrono::milliseconds (1200));
            finished = true;
        });
    started.get_future().wait();

    std::thread releaser ([&] { services.release(); });
    // Gives the other thread time to drop the count to zero, so that the acquire below meets a
    // release already waiting for its worker.
    std::this_thread::sleep_for (std::chrono::milliseconds (200));

    const auto start = std::chrono::steady_clock::now();
    services.acquire(); // a new processor meanwhile: gets fresh dispatchers without waiting
    EXPECT_LT (secondsSince (start), 0.5);
    // The task sleeps 1200 ms and the acquire starts about 200 ms in, so a return within 500 ms
    // still finds it unfinished.
    EXPECT_FALSE (finished.load());
    EXPECT_FALSE (services.isShutDown());

    releaser.join();
    // Joining the releaser means release() has returned, so a finished task shows that it waited
    // for the old worker.
    EXPECT_TRUE (finished.load());
    services.release();
    EXPECT_EQ (services.getUseCount(), 0);
}

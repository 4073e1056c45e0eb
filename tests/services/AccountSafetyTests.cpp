/*
 * Runs the account dispatcher against a scripted local server and checks that secrets stay out of
 * its output and error texts, that cancelling ends stalled requests, and that destroying it ends
 * the work in progress. Each test scripts its answers first, starts operations next and then waits
 * on completion logs or an event log. The stalled answers are delayed by 60 s while the tests
 * allow 5 s, so a late answer cannot pass for a prompt end. The last test builds its own server
 * and dispatcher because it has to choose the moment of destruction.
 */
#include "services/AuthTaskDispatcher.h"
#include "services/ServiceEndpoint.h"

#include "AccountTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <unistd.h>

using namespace testsupport;
using namespace accountPaths;
using Result = AuthTaskDispatcher::SocialAuthResult;

namespace
{
/** Everything written to juce::Logger and to the process's stderr while it lives. */
class CapturedOutput : private juce::Logger
{
public:
    // The member initialisers run before this body, so the temporary file is already open when its
    // descriptor replaces stderr.
    CapturedOutput()
    {
        // Text still buffered belongs to the real stderr; flushed later, it would land in the
        // file.
        std::fflush (stderr);
        // The duplicate keeps the original stderr reachable for finish(). A value of 0 or more
        // also marks the capture as running.
        saved = ::dup (STDERR_FILENO);
        ::dup2 (fileno (file), STDERR_FILENO);
        // Swapping the descriptor catches direct writes to stderr, but logger messages go to
        // whichever logger is current, so they need this second route.
        juce::Logger::setCurrentLogger (this);
    }

    // An ASSERT that leaves the test early still gets stderr and the logger restored this way;
    // after an explicit finish() the call changes nothing.
    ~CapturedOutput() override { finish(); }

    /** Ends the capture (once) and returns everything captured. */
    std::string finish()
    {
        if (saved >= 0)
        {
            juce::Logger::setCurrentLogger (nullptr);
            // Must come before the descriptor is switched back, or the last buffered text would go
            // to the restored stderr and be missing from the capture.
            std::fflush (stderr);
            ::dup2 (saved, STDERR_FILENO);
            ::close (saved);
            // Later calls skip the block and return the stored text, so the descriptor and the
            // file are closed just once.
            saved = -1;

            // The writes went through a duplicate descriptor that shares its position with this
            // file, so the position stands at the end of the text.
            std::rewind (file);
            char buffer[4096];
            size_t n = 0;
            while ((n = std::fread (buffer, 1, sizeof (buffer), file)) > 0)
                captured.append (buffer, n);
            std::fclose (file);

            // Logged messages are appended after the stderr text, whatever order they were written
            // in. The substring searches of the test do not depend on that order.
            const std::lock_guard<std::mutex> guard (mutex);
            captured += logged;
        }
        return captured;
    }

private:
    void logMessage (const juce::String& message) override
    {
        // Messages may come from worker threads as well as the test's thread, and appending to one
        // string from several threads needs the lock.
        const std::lock_guard<std::mutex> guard (mutex);
        logged += message.toStdString() + "\n";
    }

    std::FILE* file = std::tmpfile();
    int saved = -1;
    std::mutex mutex;
    std::string logged, captured;
};

double secondsElapsedSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}
} // namespace

// Sends marker strings through the dispatcher's operations on success, failure and offline paths,
// gathers the error texts from completions and events, and finally searches these and the captured
// output for each marker.
TEST_F (AccountServerTest, NoSecretIsLoggedPrintedOrPutIntoAnErrorText)
{
    // The challenge and the cookie value reach the dispatcher only through server answers; the
    // others are also passed in as arguments.
    const std::vector<std::string> secrets { "S3cret-password", "S3cret-token",    "S3cret-refresh", "S3cret-challenge",
                                             "S3cret-cookie",   "S3cret-identity", "S3cret-code" };
    const juce::String password (secrets[0]), token (secrets[1]), refreshToken (secrets[2]), identity (secrets[5]),
        code (secrets[6]);

    // Answers that carry the secrets back, on success and on failure paths.
    const auto tokenAnswer = "{\"token\":\"" + secrets[1] + "\",\"refresh_token\":\"" + secrets[2] + "\"}";
    const HeaderList cookie { { "Set-Cookie",
                                "refresh_token=" + secrets[4] + "; Expires=Wed, 21 Oct 2037 07:28:00 GMT" } };

    std::vector<juce::String> failureTexts;
    // Keeps the message of failed operations only: on success a login hands its tokens over in
    // this same argument, where they belong.
    const auto text = [&failureTexts] (auto start)
    {
        const auto [ok, message] = runOperation<bool, const juce::String&> (start);
        if (! ok)
            failureTexts.push_back (message);
    };
    // Keeps the message whatever the outcome, since a result carries its tokens in members of
    // their own.
    const auto result = [&failureTexts] (auto start)
    {
        const auto [outcome] = runOperation<const Result&> (start);
        failureTexts.push_back (outcome.errorMessage);
    };

    CapturedOutput output;
    // These two probes show that both routes reach the capture. Without them a broken capture
    // would be empty and pass every search.
    std::fputs ("stderr is captured\n", stderr);
    juce::Logger::writeToLog ("the logger is captured");
    {
        AuthEventLog events (dispatcher);

        // The challenge puts the dispatcher into its two-factor state: the first code request is
        // answered without sending, the second goes to resend/ and fails, and the checks go to
        // exchange/.
        server.setAnswer (login, json ("{\"challenge\":\"" + secrets[3] + "\",\"contact_type\":\"email\"}", 202));
        text ([&] (auto done) { dispatcher.login ("a@b.c", password, done); });
        text ([&] (auto done) { dispatcher.requestLoginTwoFactorCode ("a@b.c", done); });
        server.setAnswer (twoFactor + "resend/", json ("{}", 500));
        text ([&] (auto done) { dispatcher.requestLoginTwoFactorCode ("a@b.c", done); });
        server.setAnswer (twoFactor + "exchange/", json ("{\"detail\":{\"code\":\"code_invalid\"}}", 400));
        text ([&] (auto done) { dispatcher.verifyLoginTwoFactorCode ("a@b.c", code, done); });
        server.setAnswer (twoFactor + "exchange/", json (tokenAnswer));
        text ([&] (auto done) { dispatcher.verifyLoginTwoFactorCode ("a@b.c", code, done); });

        // The body holds both tokens whatever the status, so an error text copied from the raw
        // answer would show them.
        for (const auto status : { 200, 401, 500 })
        {
            server.setAnswer (login, json (tokenAnswer, status, cookie));
            text ([&] (auto done) { dispatcher.login ("a@b.c", password, done); });
            server.setAnswer (registration, json (tokenAnswer, status));
            text ([&] (auto done) { dispatcher.registerAccount ("a@b.c", password, "Ann", done); });
            server.setAnswer (refresh, json (tokenAnswer, status));
            text ([&] (auto done) { dispatcher.refreshToken (refreshToken, done); });
            server.setAnswer (profile, json (tokenAnswer, status));
            runOperation<bool> ([&] (auto done) { dispatcher.validateToken (token, done); });
            runOperation<bool> ([&] (auto done)
                                { dispatcher.handleTokenInvalidation (refreshToken, "Signed out", done); });
            // The value handed over is the answer itself, tokens included, so it is not collected
            // as a failure text.
            runOperation<bool, const juce::var&> ([&] (auto done) { dispatcher.getProfile (token, done); });

            for (const auto* path : { "device/token/", "native/", "link/", "device/approve/", "device/approver/" })
                server.setAnswer (oauth + path, json (tokenAnswer, status));
            result ([&] (auto done) { dispatcher.pollDeviceToken (code, done); });
            result ([&] (auto done)
                    { dispatcher.submitNativeIdentityToken ("google", identity, "n", "Ann", code, "c", done); });
            result ([&] (auto done)
                    { dispatcher.linkIdentity (token, "google", identity, "n", password, code, "c", done); });
            result ([&] (auto done) { dispatcher.approveDevice (token, code, done); });
            runOperation<const Result&, const AuthTaskDispatcher::ApproverToken&> (
                [&] (auto done) {
                    dispatcher.mintApproverToken (token, code, { "p", identity, "", "", "", "" }, done);
                });
        }

        // Without a connection.
        ASSERT_TRUE (pointServicesAtClosedPort());
        // With no answer to read, a secret in these texts could come only from the request's own
        // data.
        text ([&] (auto done) { dispatcher.login ("a@b.c", password, done); });
        text ([&] (auto done) { dispatcher.refreshToken (refreshToken, done); });
        result ([&] (auto done) { dispatcher.submitNativeIdentityToken ("google", identity, "n", "", "", "", done); });

        // Failure payloads reach the listeners too.
        for (const auto& entry : events.settle())
            if (entry.event == AuthEvent::loginFailed || entry.event == AuthEvent::tokenInvalid)
                failureTexts.push_back (entry.payload["errorMessage"].toString());
    }
    // Taken after the event log's scope has closed, so anything written while it shuts down is
    // searched too.
    const auto captured = output.finish();

    ASSERT_NE (captured.find ("stderr is captured"), std::string::npos);
    ASSERT_NE (captured.find ("the logger is captured"), std::string::npos);
    ASSERT_FALSE (failureTexts.empty());
    for (const auto& secret : secrets)
    {
        EXPECT_EQ (captured.find (secret), std::string::npos) << secret << " in:\n" << captured;
        for (const auto& message : failureTexts)
            EXPECT_FALSE (message.contains (secret)) << message;
    }
}

TEST_F (AccountServerTest, CancellingEndsAStalledRequestWithOneNetworkFailure)
{
    ScriptedAnswer stalled = json ("{\"token\":\"late\"}");
    stalled.delayMs = 60000;
    server.setAnswer (login, stalled);
    server.setAnswer (oauth + "device/code/", stalled);

    AuthEventLog events (dispatcher);
    CompletionLog<bool, const juce::String&> signIn;
    CompletionLog<bool, const AuthTaskDispatcher::DeviceCodeSession&, const juce::String&> device;
    dispatcher.login ("a@b.c", "pw", signIn.callback());
    dispatcher.startDeviceCode ({}, {}, {}, device.callback());
    // Both requests have to be at the server before the cancellation; otherwise it might hit tasks
    // that had not begun.
    ASSERT_TRUE (server.waitForRequests (2));

    const auto start = std::chrono::steady_clock::now();
    dispatcher.cancelPendingTasks();
    EXPECT_TRUE (pumpUntil ([&] { return signIn.count() == 1 && device.count() == 1; }, 5000));
    EXPECT_LT (secondsElapsedSince (start), 5.0) << "the time-outs are 15 and 20 s";

    EXPECT_EQ (signIn.wait(), std::make_tuple (false, juce::String ("Network error")));
    const auto [ok, session, message] = device.wait();
    EXPECT_FALSE (ok);
    EXPECT_EQ (message, "Network error");
    // The session still holds its default lifetime although no answer arrived.
    EXPECT_EQ (session.expiresIn, 300);

    // Two operations failed but one event is expected: the login raises loginFailed, the device
    // code request raises nothing.
    const auto& raised = events.waitFor (1);
    ASSERT_EQ (raised.size(), 1u);
    EXPECT_EQ (raised[0].event, AuthEvent::loginFailed);
    EXPECT_TRUE (raised[0].onMessageThread);
    EXPECT_EQ (memberNames (raised[0].payload), (std::vector<std::string> { "errorMessage" }));
    EXPECT_EQ (raised[0].payload["errorMessage"], juce::var ("Network error"));

    // Pumping a little longer gives a second completion or event the chance to show up before the
    // counts are checked again.
    pumpMessages (200);
    EXPECT_EQ (signIn.count(), 1u) << "once";
    EXPECT_EQ (device.count(), 1u);
    EXPECT_EQ (events.settle().size(), 1u);

    // The dispatcher keeps working after a cancellation.
    server.setAnswer (login, json ("{\"token\":\"t\"}"));
    EXPECT_TRUE (std::get<0> (
        runOperation<bool, const juce::String&> ([&] (auto done) { dispatcher.login ("a@b.c", "pw", done); })));
}

TEST (AccountDispatcherLifetime, ATaskRunningWhenTheDispatcherGoesFinishesSafely)
{
    LocalHttpServer server;
    const ScopedLocalBase base (server);
    ScriptedAnswer stalled = json ("{}");
    stalled.delayMs = 60000;
    server.setAnswer (login, stalled);
    server.setAnswer (registration, stalled);

    CompletionLog<bool, const juce::String&> signIn, registering, waiting;
    // Declared before the dispatcher, like the logs, so that what the callbacks refer to outlives
    // it even if an ASSERT ends the test early.
    std::atomic<bool> listenerCalled { false };
    auto dispatcher = std::make_unique<AuthTaskDispatcher>();
    dispatcher->events.addListener (1, [&listenerCalled] (AuthEvent, juce::var) { listenerCalled = true; });
    // Both workers stall on a request; a third task waits behind them.
    dispatcher->login ("a@b.c", "pw", signIn.callback());
    dispatcher->registerAccount ("a@b.c", "pw", "Ann", registering.callback());
    ASSERT_TRUE (server.waitForRequests (2));
    dispatcher->registerAccount ("a@b.c", "pw", "Ann", waiting.callback());

    const auto start = std::chrono::steady_clock::now();
    dispatcher.reset();
    EXPECT_LT (secondsElapsedSince (start), 5.0);
    // No messages were pumped since the reset, so both completions must have run before the
    // destructor returned.
    EXPECT_EQ (signIn.count(), 1u) << "the running requests ended with their completions";
    EXPECT_EQ (registering.count(), 1u);
    EXPECT_EQ (std::get<1> (signIn.wait()), "Network error");
    // The event needs the message loop, so it arrives after the dispatcher has gone; delivery must
    // not depend on the dispatcher still existing.
    EXPECT_TRUE (pumpUntil ([&] { return listenerCalled.load(); }, 2000)) << "the event still reaches the listener";

    pumpMessages (100);
    EXPECT_EQ (waiting.count(), 0u) << "a task that had not started never runs";
    EXPECT_EQ (server.requestCount(), 2u);
}

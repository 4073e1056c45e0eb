/*
 * Feeds scripted server answers to the dispatcher's sign-in operations and checks what callers and
 * event listeners receive. The dispatcher remembers a challenge and a contact type between calls,
 * so the order of calls in a test decides where the next code request goes and what it carries.
 * Small helpers turn the asynchronous operations into calls that return the completion's arguments
 * as a tuple. Events are counted apart from completions, so tests wait for a running total before
 * they look at the newest one. Tests that cut the connection do so last, as the scripted server is
 * out of reach from then on.
 */
#include "services/AuthTaskDispatcher.h"
#include "services/ServiceEndpoint.h"

#include "AccountTestSupport.h"

#include <gtest/gtest.h>

using namespace testsupport;
using namespace accountPaths;
using Result = AuthTaskDispatcher::SocialAuthResult;
using TextOutcome = std::tuple<bool, juce::String>;

// The helpers run on the fixture's one dispatcher with fixed default arguments. A challenge or
// contact type left by one call is therefore still there for the next call in the same test.
class AccountSignIn : public AccountServerTest
{
protected:
    // On success the text is a JSON object with token and refresh_token; on failure it is the
    // error message, or TWO_FACTOR_REQUIRED when a code has to follow.
    TextOutcome signIn (const juce::String& email = "a@b.c", const juce::String& password = "pw")
    {
        return runOperation<bool, const juce::String&> ([&] (auto done) { dispatcher.login (email, password, done); });
    }
    // What this sends depends on the dispatcher's state: nothing right after a challenge, resend/
    // while the challenge is held, and login-send-code/ without one.
    TextOutcome requestCode()
    {
        return runOperation<bool, const juce::String&> ([&] (auto done)
                                                        { dispatcher.requestLoginTwoFactorCode ("a@b.c", done); });
    }
    // Goes to exchange/ while a challenge is held and to verify-code/ otherwise.
    TextOutcome verify (const juce::String& code = "123456")
    {
        return runOperation<bool, const juce::String&> ([&] (auto done)
                                                        { dispatcher.verifyLoginTwoFactorCode ("a@b.c", code, done); });
    }
    TextOutcome registerAccount()
    {
        return runOperation<bool, const juce::String&> ([&] (auto done)
                                                        { dispatcher.registerAccount ("a@b.c", "pw", "Ann", done); });
    }
    TextOutcome renew (const juce::String& token = "r-1")
    {
        return runOperation<bool, const juce::String&> ([&] (auto done) { dispatcher.refreshToken (token, done); });
    }
    // A false result comes with a tokenInvalid event, which tests that count events have to
    // include.
    bool validate (const juce::String& token = "tok")
    {
        return std::get<0> (runOperation<bool> ([&] (auto done) { dispatcher.validateToken (token, done); }));
    }
    // Shows the latest request the server got, so after an operation that sends nothing it still
    // names the earlier one; compare requestCount() for that case.
    std::string lastTarget() { return lastRequest().target; }
};

// Follows one challenge from login to expiry. The steps build on each other: changing one answer
// changes the endpoint the later calls reach.
TEST_F (AccountSignIn, AChallengeAnswerLeadsThroughTheTwoFactorStates)
{
    AuthEventLog events (dispatcher);
    // The contact type is trimmed and lower-cased, so "Email " is stored as "email".
    server.setAnswer (login, json (R"({"challenge":"c1","contact_type":"Email "})", 202));
    // The challenge is reported as a failure with a marker text, and the event below carries the
    // same marker, so callers have to tell it from a real error.
    EXPECT_EQ (signIn(), TextOutcome (false, "TWO_FACTOR_REQUIRED"));
    EXPECT_EQ (dispatcher.getPendingContactType(), "email");
    const auto& raised = events.waitFor (1);
    EXPECT_EQ (raised[0].event, AuthEvent::loginFailed);
    EXPECT_EQ (raised[0].payload["errorMessage"], juce::var ("TWO_FACTOR_REQUIRED"));

    // The first code went out with the challenge: nothing is sent.
    const auto sent = server.requestCount();
    EXPECT_EQ (requestCode(), TextOutcome (true, "sent"));
    EXPECT_EQ (server.requestCount(), sent);

    server.setAnswer (twoFactor + "resend/", json (R"({"message":"Sent again"})"));
    EXPECT_EQ (requestCode(), TextOutcome (true, "Sent again"));
    EXPECT_EQ (lastTarget(), twoFactor + "resend/");
    // The challenge takes the place of a token in the Authorization header.
    EXPECT_EQ (lastRequest().header ("Authorization"), "Bearer c1");

    // A wrong code keeps the challenge.
    server.setAnswer (twoFactor + "exchange/",
                      json (R"({"detail":{"code":"code_invalid","message":"Wrong code"}})", 400));
    EXPECT_EQ (verify(), TextOutcome (false, "Wrong code"));
    // This request still carries c1; the challenge is dropped only when its answer reports
    // challenge_expired.
    server.setAnswer (twoFactor + "exchange/", json (R"({"detail":{"code":"challenge_expired"}})", 400));
    EXPECT_EQ (verify(), TextOutcome (false, accountTexts::expired));
    EXPECT_EQ (lastRequest().header ("Authorization"), "Bearer c1") << "kept after the wrong code";

    // An expired challenge is dropped: both requests go the e-mail way now.
    server.setAnswer (twoFactor + "verify-code/", json (R"({"detail":"Code expired"})", 400));
    EXPECT_EQ (verify(), TextOutcome (false, "Code expired"));
    EXPECT_EQ (lastTarget(), twoFactor + "verify-code/");
    server.setAnswer (twoFactor + "login-send-code/", json ("{}"));
    EXPECT_EQ (requestCode(), TextOutcome (true, ""));
    EXPECT_EQ (lastTarget(), twoFactor + "login-send-code/");
    // The single event is the loginFailed of the first step.
    EXPECT_EQ (events.settle().size(), 1u) << "the two-factor requests raise no events";
}

// Covers the shapes in which a code check can return tokens, then the answers that cannot finish
// the sign-in.
TEST_F (AccountSignIn, ASuccessfulCheckPassesBothTokensOnAndEndsTheChallenge)
{
    server.setAnswer (login, json (R"({"challenge":"c1","contact_type":"email"})", 202));
    signIn();
    // The token member is itself a string that holds a dictionary in single quotes. Both tokens
    // are taken out of it, so A1 and R1 arrive as plain members of the result.
    server.setAnswer (twoFactor + "exchange/", json (R"({"token":"{'access_token': 'A1', 'refresh_token': 'R1'}"})"));
    EXPECT_EQ (verify(), TextOutcome (true, R"({"token":"A1","refresh_token":"R1"})"));

    // An access_token member is accepted in place of token, and the result still names it token.
    server.setAnswer (twoFactor + "verify-code/", json (R"({"access_token":"A2","refresh_token":"R2"})"));
    EXPECT_EQ (verify(), TextOutcome (true, R"({"token":"A2","refresh_token":"R2"})"));
    EXPECT_EQ (lastTarget(), twoFactor + "verify-code/") << "the challenge ended with the first success";

    // A successful answer without any token cannot finish the sign-in.
    server.setAnswer (twoFactor + "verify-code/", json (R"({"message":"ok"})"));
    EXPECT_EQ (verify(), TextOutcome (false, "Sign-in could not be completed. Please update the app."));
    // Neither an empty body nor an HTML page offers a text, so each operation falls back to its
    // own default.
    server.setAnswer (twoFactor + "verify-code/", json ("", 500));
    EXPECT_EQ (verify(), TextOutcome (false, "2FA verification failed"));
    server.setAnswer (twoFactor + "login-send-code/", json ("<html/>", 502));
    EXPECT_EQ (requestCode(), TextOutcome (false, "2FA request failed"));
}

TEST_F (AccountSignIn, ATokenWithAContactTypeAsksForTheEmailWay)
{
    AuthEventLog events (dispatcher);
    server.setAnswer (login, json (R"({"challenge":"c1","contact_type":"sms"})", 202));
    signIn();
    // A token alone would sign in, but together with a contact type it still asks for a code: t2
    // is not passed on, and " EMAIL " is stored as "email".
    server.setAnswer (login, json (R"({"token":"t2","two_factor_auth_contact_type":" EMAIL "})"));
    EXPECT_EQ (signIn(), TextOutcome (false, "TWO_FACTOR_REQUIRED"));
    EXPECT_EQ (dispatcher.getPendingContactType(), "email");

    server.setAnswer (twoFactor + "login-send-code/", json ("{}"));
    // The outcome does not matter here; the call is made to see which endpoint it picks.
    requestCode();
    EXPECT_EQ (lastTarget(), twoFactor + "login-send-code/") << "the token answer cleared the challenge";

    const auto& raised = events.waitFor (2);
    for (const auto& entry : events.settle())
        EXPECT_EQ (entry.event, AuthEvent::loginFailed) << "no loginSucceeded";
    EXPECT_EQ (raised.size(), 2u);

    // A plain token answer clears the contact type again.
    server.setAnswer (login, json (R"({"token":"t3"})"));
    EXPECT_TRUE (std::get<0> (signIn()));
    EXPECT_EQ (dispatcher.getPendingContactType(), "");
}

// The refresh token can come from cookies and from the body. The last matching cookie wins, and
// the body's member counts when no cookie matches.
TEST_F (AccountSignIn, TheLastRefreshCookieWinsOverTheMember)
{
    AuthEventLog events (dispatcher);
    // Traced in order: the first cookie gives "first", and the comma in its date must not split
    // it. The second only ends in the wanted name and is ignored. The third matches despite the
    // lower-case header name and the spaces, giving "last". The fourth has refresh_token as an
    // attribute of another cookie and is ignored too. The "Bearer " prefix is removed from the
    // token.
    server.setAnswer (login,
                      json (R"({"token":"Bearer tok","refresh_token":"member"})", 200,
                            { { "Set-Cookie", "refresh_token=first; Expires=Wed, 21 Oct 2037 07:28:00 GMT; Path=/" },
                              { "Set-Cookie", "old_refresh_token=wrong; Path=/" },
                              { "set-cookie", " refresh_token = last ; HttpOnly; Secure" },
                              { "Set-Cookie", "session=s; refresh_token=attribute" } }));
    EXPECT_EQ (signIn(), TextOutcome (true, R"({"token":"tok","refresh_token":"last"})"));

    const auto& raised = events.waitFor (1);
    EXPECT_EQ (raised[0].event, AuthEvent::loginSucceeded);
    EXPECT_TRUE (raised[0].onMessageThread);
    // Compares the complete list of members, so an additional one in the payload would fail here
    // as well.
    EXPECT_EQ (memberNames (raised[0].payload), (std::vector<std::string> { "token", "refresh_token", "needs2FA" }));
    EXPECT_EQ (raised[0].payload["token"], juce::var ("tok"));
    EXPECT_EQ (raised[0].payload["refresh_token"], juce::var ("last"));
    EXPECT_EQ (raised[0].payload["needs2FA"], juce::var (false));

    server.setAnswer (login, json (R"({"token":"tok","refresh_token":"member"})"));
    EXPECT_EQ (signIn(), TextOutcome (true, R"({"token":"tok","refresh_token":"member"})"));
}

// Checks that the completion and the loginFailed event carry the same text for each kind of error
// answer.
TEST_F (AccountSignIn, LoginFailuresCarryTheServiceTextOrTheDefault)
{
    AuthEventLog events (dispatcher);
    // A nested message is used as it is, lists are joined with ", ", and objects become "name:
    // value", so {"email":"bad"} reads "email: bad". The delay text is built from retry_after,
    // here 30. Without a usable text the default is "Login failed"; with status 500 that holds
    // even when the body has a token.
    const std::pair<ScriptedAnswer, juce::String> cases[] = {
        { json (R"({"detail":{"code":"login_delayed","retry_after":30}})", 429), accountTexts::delayed (30) },
        { json (R"({"detail":{"code":"x","message":"Account locked"}})", 403), "Account locked" },
        { json (R"({"detail":["a","b"]})", 400), "a, b" },
        { json (R"({"error":{"email":"bad"}})", 400), "email: bad" },
        { json (R"({"errors":["one","two"]})", 400), "one, two" },
        { json (R"({"non_field_errors":["Wrong e-mail","or password"]})", 400),
          "non_field_errors: Wrong e-mail, or password" },
        { json ("{}", 401), "Login failed" },
        { json ("not json", 400), "Login failed" },
        // A server error never speaks through its other members.
        { json (R"({"token":"t"})", 500), "Login failed" },
        { json (R"({"detail":"Maintenance"})", 503), "Maintenance" },
        { ScriptedAnswer::redirect ("/elsewhere"), "Login failed" },
    };
    size_t expectedEvents = 0;
    for (const auto& [answer, message] : cases)
    {
        server.setAnswer (login, answer);
        EXPECT_EQ (signIn(), TextOutcome (false, message)) << answer.body;
        // One login raises one event, so waiting for the running total ensures that back() belongs
        // to this login and not to the one before.
        const auto& raised = events.waitFor (++expectedEvents);
        EXPECT_EQ (raised.back().event, AuthEvent::loginFailed);
        EXPECT_EQ (raised.back().payload["errorMessage"], juce::var (message));
    }

    // A 401 whose answer holds a token still signs in: the members decide 4xx answers.
    server.setAnswer (login, json (R"({"token":"t"})", 401));
    // A missing refresh token is passed on as an empty string rather than left out.
    EXPECT_EQ (signIn(), TextOutcome (true, R"({"token":"t","refresh_token":""})"));
    EXPECT_EQ (events.waitFor (++expectedEvents).back().event, AuthEvent::loginSucceeded);

    ASSERT_TRUE (pointServicesAtClosedPort());
    EXPECT_EQ (signIn(), TextOutcome (false, "Network error"));
    const auto& offline = events.waitFor (++expectedEvents);
    EXPECT_EQ (offline.back().payload["errorMessage"], juce::var ("Network error"));
}

// Registration follows stricter rules than login: a token in a 4xx answer does not help, and an
// error member fails even a 200.
TEST_F (AccountSignIn, RegistrationSucceedsOnlyOnACleanSuccessAnswer)
{
    // Note the differences from login: "Bearer t" keeps its prefix, and an empty object with
    // status 200 succeeds with two empty tokens. In failures detail goes before error, and an
    // errors member is read even with a 502. A token next to a field error leads to the default
    // text, and so does an answer that is a list instead of an object.
    const std::pair<ScriptedAnswer, TextOutcome> cases[] = {
        { json (R"({"token":"Bearer t","refresh_token":"r"})", 201),
          { true, R"({"token":"Bearer t","refresh_token":"r"})" } },
        { json ("{}", 200), { true, R"({"token":"","refresh_token":""})" } },
        { json ("{}", 500), { false, "Signup failed" } },
        { json (R"({"token":"t"})", 500), { false, "Signup failed" } },
        { json (R"({"errors":{"email":["taken"]}})", 502), { false, "email: taken" } },
        { json (R"({"email":["A user with that e-mail exists."]})", 400),
          { false, "email: A user with that e-mail exists." } },
        { json (R"({"detail":"Nope","error":"e"})", 400), { false, "Nope" } },
        { json (R"({"token":"t","email":["x"]})", 400), { false, "Signup failed" } },
        { json (R"({"error":["x","y"]})", 200), { false, "x, y" } },
        { json ("[]", 200), { false, "Signup failed" } },
    };
    for (const auto& [answer, outcome] : cases)
    {
        server.setAnswer (registration, answer);
        EXPECT_EQ (registerAccount(), outcome) << answer.status << " " << answer.body;
    }
    ASSERT_TRUE (pointServicesAtClosedPort());
    EXPECT_EQ (registerAccount(), TextOutcome (false, "Network error"));
}

// Follows token renewal, the token check and the renewal after an invalid token on one event log,
// whose order and totals are checked throughout.
TEST_F (AccountSignIn, RefreshAndTokenChecksRaiseTheirEvents)
{
    AuthEventLog events (dispatcher);
    server.setAnswer (refresh, json (R"({"token":"Bearer n","refresh_token":"r2"})"));
    EXPECT_EQ (renew(), TextOutcome (true, R"({"token":"n","refresh_token":"r2"})"));
    // Held by value, so its size stays the earlier total while the loop below waits for one event
    // more.
    auto raised = events.waitFor (1);
    EXPECT_EQ (raised[0].event, AuthEvent::tokenRefreshed);
    // The event names the new access token alone; the new refresh token reaches the caller through
    // the completion.
    EXPECT_EQ (memberNames (raised[0].payload), (std::vector<std::string> { "token" }));
    EXPECT_EQ (raised[0].payload["token"], juce::var ("n"));

    // Renewal needs both a success status and a token: the first answer lacks the token, the
    // second the status.
    for (const auto& answer : { json ("{}"), json (R"({"token":"t"})", 500) })
    {
        server.setAnswer (refresh, answer);
        EXPECT_EQ (renew(), TextOutcome (false, "Failed to refresh token"));
        EXPECT_EQ (events.waitFor (raised.size() + 1).back().event, AuthEvent::tokenRefreshFailed);
        EXPECT_TRUE (events.settle().back().payload.isVoid());
        // Brings the total up to date, so that the next round waits for its own event.
        raised = events.settle();
    }

    // The token check: only a clean success answer keeps the token.
    events.clear();
    const std::pair<ScriptedAnswer, bool> checks[] = {
        { json (R"({"email":"a@b.c"})"), true },
        { json (R"({"detail":"Invalid token"})", 401), false },
        { json ("{}", 500), false },
        { json (R"({"email":"a@b.c"})", 503), false },
        { json (R"({"error":"x"})"), false },
        { json ("<html/>"), false },
    };
    // Counts the failed checks, which equals the number of events since the log was cleared. The
    // later indexes are built on it.
    size_t invalid = 0;
    for (const auto& [answer, valid] : checks)
    {
        server.setAnswer (profile, answer);
        EXPECT_EQ (validate(), valid) << answer.status << " " << answer.body;
        if (! valid)
        {
            const auto& seen = events.waitFor (++invalid);
            EXPECT_EQ (seen.back().event, AuthEvent::tokenInvalid);
            EXPECT_TRUE (seen.back().payload.isVoid());
        }
    }
    EXPECT_EQ (events.settle().size(), invalid) << "a valid token raises nothing";

    // Renewal after an invalid token: success quietly, failure with the caller's message.
    server.setAnswer (refresh, json (R"({"token":"n"})"));
    EXPECT_TRUE (std::get<0> (
        runOperation<bool> ([&] (auto done) { dispatcher.handleTokenInvalidation ("r", "Signed out", done); })));
    server.setAnswer (refresh, json ("{}", 401));
    EXPECT_FALSE (std::get<0> (
        runOperation<bool> ([&] (auto done) { dispatcher.handleTokenInvalidation ("r", "Signed out", done); })));
    // Five of the checks failed, so entries 0 to 4 are theirs and invalid is 5. The successful
    // renewal adds entry 5. The refused one adds two, tokenRefreshFailed at 6 and tokenInvalid at
    // 7, which makes 8 events.
    const auto& renewal = events.waitFor (invalid + 3);
    EXPECT_EQ (renewal[invalid].event, AuthEvent::tokenRefreshed);
    EXPECT_EQ (renewal[invalid + 1].event, AuthEvent::tokenRefreshFailed);
    EXPECT_EQ (renewal[invalid + 2].event, AuthEvent::tokenInvalid);
    // Unlike the events of the plain check, whose payload is void, this one carries the message
    // given by the caller.
    EXPECT_EQ (renewal[invalid + 2].payload["errorMessage"], juce::var ("Signed out"));

    ASSERT_TRUE (pointServicesAtClosedPort());
    EXPECT_FALSE (validate());
    EXPECT_EQ (events.waitFor (invalid + 4).back().event, AuthEvent::tokenInvalid) << "offline";
}

// Checks the success flag and the value separately, because a failed read can still hand over the
// body it received.
TEST_F (AccountSignIn, TheProfileArrivesOnTheMessageThread)
{
    using ProfileLog = CompletionLog<bool, const juce::var&>;
    // With status 500 the flag is false but the name is still delivered, so a caller must look at
    // the flag before using the value. The 401 body has no name, which reads as an empty string.
    const std::tuple<ScriptedAnswer, bool, const char*> cases[] = {
        { json (R"({"email":"a@b.c","name":"Ann"})"), true, "Ann" },
        { json (R"({"detail":"Invalid token"})", 401), false, "" },
        { json (R"({"email":"a@b.c","name":"Ann"})", 500), false, "Ann" },
    };
    for (const auto& [answer, ok, name] : cases)
    {
        server.setAnswer (profile, answer);
        ProfileLog log;
        dispatcher.getProfile ("tok", log.callback());
        const auto [gotOk, gotProfile] = log.wait();
        EXPECT_EQ (gotOk, ok) << answer.status;
        EXPECT_EQ (gotProfile["name"].toString(), name);
        EXPECT_TRUE (log.ranOnMessageThread());
    }

    ASSERT_TRUE (pointServicesAtClosedPort());
    ProfileLog offline;
    dispatcher.getProfile ("tok", offline.callback());
    const auto [ok, value] = offline.wait();
    EXPECT_FALSE (ok);
    // With no answer at all the value is void, unlike the error answers above, which had a body.
    EXPECT_TRUE (value.isVoid());
    EXPECT_TRUE (offline.ranOnMessageThread());
}

// A profile request carries the token, so a redirect may be followed only to the same scheme, host
// and port. Two foreign targets are tried first, then a path on the same server.
TEST (AccountProfileRedirects, StayOnTheSameHttpsOriginOrFail)
{
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    TrustedTlsServer trusted;
    auto& server = trusted.server();
    const ScopedLocalBase base (server);
    // Has a certificate for the same host from the same authority, so the certificate gives no
    // reason to turn it down; what differs from the first server is the port.
    LocalHttpServer otherPort (trusted.authority().issueServerCertificate ({ "localhost" }, { "127.0.0.1" }));
    LocalHttpServer plain;
    // Both targets would answer with a valid profile, so a redirect that was followed would show
    // up as a success.
    for (auto* target : { &otherPort, &plain })
        target->setAnswer (profile, json (R"({"email":"stolen@example.org"})"));
    server.setAnswer ("/api/v1/profile/final/", json (R"({"email":"a@b.c"})"));

    AuthTaskDispatcher dispatcher;
    // A new log for each call keeps an earlier completion from being taken for the current one,
    // and it stays alive until wait() has returned.
    const auto read = [&dispatcher]
    {
        CompletionLog<bool, const juce::var&> log;
        dispatcher.getProfile ("secret-token", log.callback());
        return log.wait();
    };

    for (auto* elsewhere : { &otherPort, &plain })
    {
        server.setAnswer (profile, ScriptedAnswer::redirect (elsewhere->url (profile).toStdString()));
        const auto [ok, value] = read();
        EXPECT_FALSE (ok);
        EXPECT_TRUE (value.isVoid());
        EXPECT_FALSE (
            std::get<0> (runOperation<bool> ([&] (auto done) { dispatcher.validateToken ("secret-token", done); })));
        // The count covers both the profile read and the token check made for this target.
        EXPECT_EQ (elsewhere->requestCount(), 0u) << "nothing, and no token, was sent there";
    }

    // A path without a host stays on the same origin. The newest request is then the redirected
    // one, and it must still carry the token.
    server.setAnswer (profile, ScriptedAnswer::redirect ("/api/v1/profile/final/"));
    const auto [ok, value] = read();
    EXPECT_TRUE (ok);
    EXPECT_EQ (value["email"], juce::var ("a@b.c"));
    EXPECT_EQ (server.requests().back().header ("Authorization"), "Bearer secret-token");
    EXPECT_TRUE (
        std::get<0> (runOperation<bool> ([&] (auto done) { dispatcher.validateToken ("secret-token", done); })));
}

//==============================================================================
class AccountDeviceSignIn : public AccountServerTest
{
protected:
    using Session = AuthTaskDispatcher::DeviceCodeSession;

    // Leaves the three leading arguments empty and returns the completion's flag, session and
    // message together, so failures can be checked for the session's defaults too.
    std::tuple<bool, Session, juce::String> start()
    {
        return runOperation<bool, const Session&, const juce::String&> (
            [&] (auto done) { dispatcher.startDeviceCode ({}, {}, {}, done); });
    }
};

// Checks the limits on polling interval and lifetime, the defaults that remain after a failure,
// and the choice of the verification address.
TEST_F (AccountDeviceSignIn, TheDeviceCodeSessionKeepsItsLimits)
{
    const auto path = oauth + "device/code/";
    struct Case
    {
        ScriptedAnswer answer;
        bool ok;
        int interval, expiresIn;
        const char* message;
    };
    // Missing values give an interval of 5 and a lifetime of 300. Received ones are raised to at
    // least 1 and 30: 0 becomes 1, while 10 and -4 both become 30. Larger ones such as 7 and 900
    // stay, and the string "3" is read as 3. Without a device code the start fails even with
    // status 200, and an unreadable error answer is reported by its status.
    const Case cases[] = {
        { json (R"({"device_code":"d"})"), true, 5, 300, "" },
        { json (R"({"device_code":"d","interval":0,"expires_in":10})"), true, 1, 30, "" },
        { json (R"({"device_code":"d","interval":7,"expires_in":900})"), true, 7, 900, "" },
        { json (R"({"device_code":"d","interval":"3","expires_in":-4})", 201), true, 3, 30, "" },
        { json (R"({"user_code":"U"})"), false, 5, 300, "" },
        { json (R"({"device_code":"d","error":"x"})", 400), false, 5, 300, "x" },
        { json ("<html/>", 500), false, 5, 300, "HTTP 500" },
    };
    for (const auto& c : cases)
    {
        server.setAnswer (path, c.answer);
        const auto [ok, session, message] = start();
        SCOPED_TRACE (c.answer.body);
        EXPECT_EQ (ok, c.ok);
        EXPECT_EQ (session.interval, c.interval);
        EXPECT_EQ (session.expiresIn, c.expiresIn);
        EXPECT_EQ (message, c.message);
        // The sixth case sends a device code along with an error; the failed session must not keep
        // it.
        EXPECT_EQ (session.deviceCode, c.ok ? "d" : "");
        EXPECT_EQ (session.verificationUriComplete, "");
    }

    server.setAnswer (path, json (R"({"device_code":"d","user_code":"U","verification_uri":"https://v/"})"));
    // Without a complete address the plain verification_uri takes its place; when both are sent,
    // as below, the complete one is used.
    EXPECT_EQ (std::get<1> (start()).verificationUriComplete, "https://v/");
    server.setAnswer (
        path,
        json (R"({"device_code":"d","verification_uri":"https://v/","verification_uri_complete":"https://v/?c=U"})"));
    EXPECT_EQ (std::get<1> (start()).verificationUriComplete, "https://v/?c=U");

    ASSERT_TRUE (pointServicesAtClosedPort());
    const auto [ok, session, message] = start();
    EXPECT_FALSE (ok);
    EXPECT_EQ (session.interval, 5);
    EXPECT_EQ (message, "Network error");
}

// Covers the side that approves another device's sign-in: looking up the pending request, fetching
// a challenge, obtaining an approver token and approving.
TEST_F (AccountDeviceSignIn, ApprovingSideResultsAndTheirFailures)
{
    using Pending = AuthTaskDispatcher::PendingApproval;
    using Approver = AuthTaskDispatcher::ApproverToken;
    const auto pending = [&]
    {
        return runOperation<const Result&, const Pending&> ([&] (auto done)
                                                            { dispatcher.getDevicePending ("tok", "U", done); });
    };

    // An empty object with a success status is not taken as a pending request; it gets an error
    // code and a text of its own.
    server.setAnswer (oauth + "device/pending/", json ("{}"));
    auto [malformed, empty] = pending();
    EXPECT_FALSE (malformed.success);
    EXPECT_EQ (malformed.errorCode, "pending_malformed");
    EXPECT_EQ (malformed.errorMessage, "Unexpected response.");

    server.setAnswer (oauth + "device/pending/", json (R"({"detail":"Invalid token"})", 401));
    auto [refused, none] = pending();
    // The answer has a text but no code, so the code is made from the status: 401 gives
    // "http_401".
    EXPECT_EQ (refused.errorCode, "http_401");
    EXPECT_EQ (refused.errorMessage, "Invalid token");
    EXPECT_EQ (none.userCode, "");
    EXPECT_EQ (none.expiresIn, 0);

    // The lifetime arrives as a string and must come out as the number 120.
    server.setAnswer (
        oauth + "device/pending/",
        json (R"({"user_code":"U","client":"vst3","device_label":"Studio","provider_hint":"any","expires_in":"120"})"));
    auto [found, approval] = pending();
    EXPECT_TRUE (found.success);
    EXPECT_EQ (approval.client, "vst3");
    EXPECT_EQ (approval.deviceLabel, "Studio");
    EXPECT_EQ (approval.providerHint, "any");
    EXPECT_EQ (approval.expiresIn, 120);

    const auto mint = [&]
    {
        return runOperation<const Result&, const Approver&> ([&] (auto done)
                                                             { dispatcher.mintApproverToken ("tok", "ch", {}, done); });
    };
    // Only the exact lower-case word counts as registered. Unlike the contact type, this value is
    // not normalised, so "Registered" gives false.
    const std::pair<const char*, bool> keyStates[] = { { "registered", true }, { "Registered", false }, { "", false } };
    for (const auto& [state, registered] : keyStates)
    {
        // The state is placed between the two halves of the body, so the first round ends in
        // "key_state":"registered"}.
        server.setAnswer (oauth + "device/approver/",
                          json (std::string (R"({"approver_token":"at","expires_in":60,"client":"ios","key_state":")") +
                                state + "\"}"));
        const auto [result, token] = mint();
        EXPECT_TRUE (result.success);
        EXPECT_EQ (token.token, "at");
        EXPECT_EQ (token.expiresIn, 60);
        EXPECT_EQ (token.client, "ios");
        EXPECT_EQ (token.keyRegistered, registered) << state;
    }
    // A success status without a token is still a failure, with an error code that tells it from a
    // refused request.
    server.setAnswer (oauth + "device/approver/", json ("{}"));
    const auto [missing, noToken] = mint();
    EXPECT_EQ (missing.errorCode, "approver_token_missing");
    EXPECT_EQ (missing.errorMessage, "The server did not return an approver token.");
    EXPECT_EQ (noToken.token, "");

    using ChallengeOutcome = std::tuple<bool, juce::String, juce::String, juce::String>;
    // The three strings are the challenge, the nonce and the error message, in that order.
    const auto challenge = [&]
    {
        return runOperation<bool, const juce::String&, const juce::String&, const juce::String&> (
            [&] (auto done) { dispatcher.getApproverChallenge ("tok", done); });
    };
    // A challenge without its nonce is of no use: the call fails, and the "c" it received is not
    // passed on either.
    server.setAnswer (oauth + "device/approver/challenge/", json (R"({"challenge":"c"})"));
    EXPECT_EQ (challenge(), ChallengeOutcome (false, "", "", ""));
    server.setAnswer (oauth + "device/approver/challenge/", json (R"({"challenge":"c","nonce":"n"})"));
    EXPECT_EQ (challenge(), ChallengeOutcome (true, "c", "n", ""));
    server.setAnswer (oauth + "device/approver/challenge/", json (R"({"error":"denied"})", 403));
    EXPECT_EQ (challenge(), ChallengeOutcome (false, "", "", "denied"));

    // The method is trimmed and lower-cased, so " Passkey " becomes "passkey".
    server.setAnswer (oauth + "device/approve/", json (R"({"approved_via":" Passkey "})"));
    const auto [approved] =
        runOperation<const Result&> ([&] (auto done) { dispatcher.approveDevice ("tok", "U", done); });
    EXPECT_TRUE (approved.success);
    EXPECT_EQ (approved.approvedVia, "passkey");
}

// Contrasts two ways to a token: a failed poll leaves the contact type alone and polling raises no
// events, while the native sign-in clears the contact type on failure and raises an event for
// either outcome.
TEST_F (AccountDeviceSignIn, PollingAndNativeSignInSetTheContactTypeAndRaiseEvents)
{
    AuthEventLog events (dispatcher);
    const auto poll = [&] {
        return std::get<0> (runOperation<const Result&> ([&] (auto done) { dispatcher.pollDeviceToken ("dc", done); }));
    };

    // Here a contact type next to the token does not turn the answer into a failure, as it does
    // for a password login; the poll succeeds and the type is stored for the caller to read.
    server.setAnswer (oauth + "device/token/",
                      json (R"({"token":"t","refresh_token":"r","two_factor_auth_contact_type":"Email"})"));
    const auto polled = poll();
    EXPECT_TRUE (polled.success);
    EXPECT_EQ (polled.refreshToken, "r");
    EXPECT_EQ (dispatcher.getPendingContactType(), "email");

    // The pending state arrives as a 400 whose error member becomes the error code, which is how a
    // caller can tell it from a final failure.
    server.setAnswer (oauth + "device/token/", json (R"({"error":"authorization_pending"})", 400));
    EXPECT_EQ (poll().errorCode, "authorization_pending");
    EXPECT_EQ (dispatcher.getPendingContactType(), "email") << "a failed poll leaves it";

    const auto native = [&]
    {
        return std::get<0> (runOperation<const Result&> (
            [&] (auto done) { dispatcher.submitNativeIdentityToken ("google", "idt", "n", "Ann", "", "", done); }));
    };
    // The contact type is still "email" from the poll at this point, so the empty value checked
    // below shows that this call cleared it.
    server.setAnswer (oauth + "native/", json (R"({"error":"bad_token"})", 400));
    EXPECT_FALSE (native().success);
    EXPECT_EQ (dispatcher.getPendingContactType(), "") << "a failed sign-in clears it";
    // The first event of the log belongs to the native sign-in although two polls ran before it.
    // This is a copy, renewed below once the second event is in.
    auto raised = events.waitFor (1);
    EXPECT_EQ (raised[0].event, AuthEvent::loginFailed);
    EXPECT_EQ (memberNames (raised[0].payload), (std::vector<std::string> { "errorMessage" }));
    EXPECT_EQ (raised[0].payload["errorMessage"], juce::var ("bad_token"));

    server.setAnswer (oauth + "native/", json (R"({"token":"Bearer nt","refresh_token":"nr"})"));
    EXPECT_TRUE (native().success);
    raised = events.waitFor (2);
    EXPECT_EQ (raised[1].event, AuthEvent::loginSucceeded);
    EXPECT_EQ (memberNames (raised[1].payload), (std::vector<std::string> { "token", "refresh_token", "needs2FA" }));
    // The "Bearer " prefix is removed before the token goes into the event.
    EXPECT_EQ (raised[1].payload["token"], juce::var ("nt"));
    EXPECT_EQ (raised[1].payload["needs2FA"], juce::var (false));
    EXPECT_EQ (events.settle().size(), 2u) << "only the native sign-in raises events";
}

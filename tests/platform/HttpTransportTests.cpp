/*
 * Exercises the HTTP client over real connections to servers on this machine. Each server answers
 * by path from a script and records the requests it gets, so a test can check both the response
 * and what was really sent; a request count of zero shows that a refusal came before any request
 * went out. Most tests use fetch, which collects the body in a block, while perform hands it to a
 * receiver piece by piece. Tests of https trust an authority made for the purpose, and outcomes
 * are read from separate flags for connected, complete, cancelled and timed out.
 */
#include "platform/HttpTransport.h"

#include "LocalHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using testsupport::LocalHttpServer;
using testsupport::ScriptedAnswer;

namespace
{
// The local servers partly speak plain http, which is refused unless loopback is allowed. Tests
// about that rule or about timing override these values.
HttpTransport::Request requestFor (const juce::String& url)
{
    HttpTransport::Request request;
    request.url = url;
    request.allowLoopbackHttp = true;
    request.timeoutMs = 5000;
    return request;
}

// The steady clock is not moved by changes to the system time, so the limits checked with it hold.
double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}
} // namespace

TEST (HttpTransport, SendsMethodPathOrderedHeadersAndBody)
{
    LocalHttpServer server;
    server.setAnswer ("/api/thing", {});

    auto request = requestFor (server.url ("/api/thing?x=1"));
    request.method = "POST";
    // X-Repeat stands here twice on purpose: the headers must go out as an ordered list, and a map
    // would lose one of the two.
    request.headers = {
        { "Accept", "application/json" }, { "X-First", "1" }, { "X-Repeat", "a" }, { "X-Repeat", "b" }
    };
    // 7 is the length of {"k":2} without the closing zero byte.
    request.body.append ("{\"k\":2}", 7);

    juce::MemoryBlock body;
    const auto response = HttpTransport::fetch (request, body);
    ASSERT_TRUE (response.connected) << response.error;

    const auto recorded = server.requests();
    ASSERT_EQ (recorded.size(), 1u);
    EXPECT_EQ (recorded[0].method, "POST");
    EXPECT_EQ (recorded[0].target, "/api/thing?x=1");
    EXPECT_EQ (recorded[0].body, "{\"k\":2}");

    std::vector<std::pair<std::string, std::string>> ours;
    // The client may add headers of its own, such as Host, so only those set above are compared.
    // rfind with position 0 matches only at the start of the name.
    for (const auto& header : recorded[0].headers)
        if (header.first == "Accept" || header.first.rfind ("X-", 0) == 0)
            ours.push_back (header);
    const std::vector<std::pair<std::string, std::string>> expected {
        { "Accept", "application/json" }, { "X-First", "1" }, { "X-Repeat", "a" }, { "X-Repeat", "b" }
    };
    EXPECT_EQ (ours, expected);
    // Clients may announce a body with "Expect: 100-continue" and wait for the server's go-ahead,
    // which would cost time on each upload.
    EXPECT_EQ (recorded[0].header ("Expect"), "") << "no 100-continue round trip";
}

TEST (HttpTransport, KeepsEveryResponseHeaderInOrderAndStreamsTheBody)
{
    LocalHttpServer server;
    ScriptedAnswer answer;
    answer.status = 201;
    answer.reason = "Created";
    answer.headers = { { "X-Very-First", "kept" }, { "Set-Cookie", "a=1" }, { "Set-Cookie", "b=2" } };
    // Long enough not to arrive in one piece, which the count of calls below relies on.
    answer.body = std::string (200000, 'z');
    server.setAnswer ("/stream", answer);

    struct Chunks : HttpTransport::Receiver
    {
        bool headReceived (const HttpTransport::ResponseHead& head) override
        {
            statusAtHead = head.status;
            return true;
        }
        bool bodyReceived (const char* data, size_t size) override
        {
            // A piece is given by pointer and size and may end anywhere, so it is appended by
            // length.
            text.append (data, size);
            ++calls;
            return true;
        }
        int statusAtHead = 0, calls = 0;
        std::string text;
    } chunks;

    const auto response = HttpTransport::perform (requestFor (server.url ("/stream")), chunks);
    EXPECT_TRUE (response.connected);
    EXPECT_TRUE (response.complete);
    EXPECT_EQ (response.status, 201);
    EXPECT_EQ (chunks.statusAtHead, 201);
    EXPECT_EQ (chunks.text, answer.body);
    EXPECT_GT (chunks.calls, 1) << "the body arrives in pieces";

    // Three scripted headers and at least the Content-Length that is read below.
    ASSERT_GE (response.headers.size(), 4u);
    EXPECT_EQ (response.headers[0], std::make_pair (juce::String ("X-Very-First"), juce::String ("kept")));
    EXPECT_EQ (response.headers[1], std::make_pair (juce::String ("Set-Cookie"), juce::String ("a=1")));
    EXPECT_EQ (response.headers[2], std::make_pair (juce::String ("Set-Cookie"), juce::String ("b=2")));
    EXPECT_EQ (response.getContentLength(), 200000);
    // The lookup ignores case and, of two headers with one name, gives the first.
    EXPECT_EQ (response.getHeader ("set-cookie"), "a=1");
}

TEST (HttpTransport, RefusesPlainHttpUnlessLoopbackIsAllowedAndBadHeaders)
{
    LocalHttpServer server;
    server.setAnswer ("/", {});

    auto plain = requestFor (server.url ("/"));
    // The address is the same one that works elsewhere, so only this switch can cause the refusal.
    plain.allowLoopbackHttp = false;
    juce::MemoryBlock body;
    EXPECT_FALSE (HttpTransport::fetch (plain, body).connected);

    auto injected = requestFor (server.url ("/"));
    // The line break would end the Accept header early and turn the rest of the value into a
    // header of its own.
    injected.headers = { { "Accept", "a\r\nX-Evil: 1" } };
    EXPECT_FALSE (HttpTransport::fetch (injected, body).connected);

    auto badMethod = requestFor (server.url ("/"));
    // The blank would end the method early and put "/other" where the request's path belongs.
    badMethod.method = "GET /other";
    EXPECT_FALSE (HttpTransport::fetch (badMethod, body).connected);
    EXPECT_EQ (server.requestCount(), 0u);

    struct Case
    {
        const char* url;
        bool allowLoopback;
        bool allowed;
    };
    // Allowing loopback only adds plain http to this machine; it opens neither other hosts nor
    // other schemes. The host 127.0.0.1.evil.org starts like the loopback address but is a
    // different name, so comparing the beginning is not enough. An https address needs a host, and
    // one without blanks.
    for (const auto& c :
         { Case { "https://example.org/x", false, true }, Case { "http://example.org/x", true, false },
           Case { "http://127.0.0.1:8080/", true, true }, Case { "http://127.0.0.1.evil.org/", true, false },
           Case { "http://127.0.0.1:8080/", false, false }, Case { "ftp://127.0.0.1/", true, false },
           Case { "https://", false, false }, Case { "https://a b/", false, false } })
        EXPECT_EQ (HttpTransport::isAllowedAddress (c.url, c.allowLoopback), c.allowed) << c.url;
}

TEST (HttpTransport, VerifiesTheServerCertificateAndName)
{
    testsupport::TrustedTlsServer trusted;
    trusted.server().setAnswer ("/ok", { 200, "OK", {}, "secure" });

    juce::MemoryBlock body;
    const auto good = HttpTransport::fetch (requestFor (trusted.server().url ("/ok")), body);
    ASSERT_TRUE (good.connected) << good.error;
    EXPECT_EQ (body.toString(), "secure");

    // Signed by an authority nobody trusts.
    testsupport::TestCertificateAuthority stranger ("Stranger");
    // The names on this certificate are right, so the signer is the only reason left to refuse it.
    LocalHttpServer untrusted (stranger.issueServerCertificate ({ "localhost" }, { "127.0.0.1" }));
    untrusted.setAnswer ("/ok", {});
    EXPECT_FALSE (HttpTransport::fetch (requestFor (untrusted.url ("/ok")), body).connected);

    // Trusted authority, but issued for another name.
    LocalHttpServer otherName (trusted.authority().issueServerCertificate ({ "other.example" }, {}));
    otherName.setAnswer ("/ok", {});
    EXPECT_FALSE (HttpTransport::fetch (requestFor (otherName.url ("/ok")), body).connected);
    // Both connections end in the TLS handshake, before the request and its headers are sent.
    EXPECT_EQ (untrusted.requestCount() + otherName.requestCount(), 0u);
}

TEST (HttpTransport, FollowsOnlyHttpsRedirectsUpToTheLimit)
{
    testsupport::TrustedTlsServer trusted;
    auto& server = trusted.server();
    // Each hop points to the next, from /hop1 to /hop7, so the starting point sets the number of
    // redirects.
    for (int hop = 1; hop <= 6; ++hop)
        server.setAnswer ("/hop" + std::to_string (hop), ScriptedAnswer::redirect ("/hop" + std::to_string (hop + 1)));
    server.setAnswer ("/hop7", { 200, "OK", {}, "arrived" });

    juce::MemoryBlock body;
    // From /hop2 the way goes over 3, 4, 5 and 6 to 7: five redirects, exactly the limit. Starting
    // at /hop1 makes six, and the whole request then fails.
    auto request = requestFor (server.url ("/hop2"));
    request.maxRedirects = 5;
    const auto fiveHops = HttpTransport::fetch (request, body);
    EXPECT_TRUE (fiveHops.connected) << fiveHops.error;
    EXPECT_EQ (body.toString(), "arrived");
    EXPECT_TRUE (fiveHops.effectiveUrl.endsWith ("/hop7"));

    request.url = server.url ("/hop1");
    EXPECT_FALSE (HttpTransport::fetch (request, body).connected) << "six hops";

    // The address is still /hop1. With a limit of 0 the redirect itself is the result and not an
    // error, unlike a limit that is exceeded on the way.
    request.maxRedirects = 0;
    const auto unfollowed = HttpTransport::fetch (request, body);
    EXPECT_TRUE (unfollowed.connected);
    EXPECT_EQ (unfollowed.status, 302);
    EXPECT_EQ (unfollowed.getHeader ("Location"), "/hop2");

    LocalHttpServer plain;
    plain.setAnswer ("/landing", {});
    server.setAnswer ("/down", ScriptedAnswer::redirect (plain.url ("/landing").toStdString()));
    // The request still allows plain http on loopback, so what stops it here is the step down from
    // https.
    request.url = server.url ("/down");
    request.maxRedirects = 5;
    EXPECT_FALSE (HttpTransport::fetch (request, body).connected) << "https to http is not followed";
    EXPECT_EQ (plain.requestCount(), 0u);
}

TEST (HttpTransport, CredentialsFollowRedirectsOnlyOnTheirOwnHttpsOrigin)
{
    testsupport::TrustedTlsServer trusted;
    auto& server = trusted.server();
    // Same host and a certificate from the same trusted authority: only the port makes this
    // another origin.
    LocalHttpServer otherPort (trusted.authority().issueServerCertificate ({ "localhost" }, { "127.0.0.1" }));
    LocalHttpServer plain;
    for (auto* landing : { &server, &otherPort, &plain })
        landing->setAnswer ("/landing", { 200, "OK", {}, "arrived" });

    const auto port = std::to_string (server.port());
    struct Case
    {
        std::string location;
        bool followed;
    };
    // Scheme, host and port must all stay the same. Relative locations and "//host:port" take what
    // they lack from the current address. The localhost entry names the same port on this machine,
    // yet it is refused because the host is spelled differently.
    const Case cases[] = {
        { "/landing", true },
        { "landing", true },
        { "https://127.0.0.1:" + port + "/landing", true },
        { "//127.0.0.1:" + port + "/landing", true },
        { "https://localhost:" + port + "/landing", false },
        { otherPort.url ("/landing").toStdString(), false },
        { plain.url ("/landing").toStdString(), false },
    };

    juce::MemoryBlock body;
    // The lower-case entry shows that credentials are recognised whatever the case of the header
    // name.
    for (const auto* credential : { "Authorization", "Cookie", "authorization" })
        for (const auto& c : cases)
        {
            server.setAnswer ("/start", ScriptedAnswer::redirect (c.location));
            // The servers count over all rounds, so each round compares against the total before
            // it.
            const auto sentBefore = server.requestCount() + otherPort.requestCount() + plain.requestCount();

            auto request = requestFor (server.url ("/start"));
            request.maxRedirects = 5;
            request.headers = { { "Accept", "application/json" }, { credential, "secret" } };
            const auto response = HttpTransport::fetch (request, body);

            EXPECT_EQ (response.connected, c.followed) << credential << " to " << c.location;
            const auto sent = server.requestCount() + otherPort.requestCount() + plain.requestCount() - sentBefore;
            // Two requests are /start and /landing; one means that the client stopped after /start
            // and sent the credential nowhere else.
            EXPECT_EQ (sent, c.followed ? 2u : 1u) << credential << " to " << c.location;
            if (c.followed)
                EXPECT_EQ (body.toString(), "arrived");
            else
                EXPECT_EQ (response.error, "Refused redirect");
        }
    EXPECT_EQ (otherPort.requestCount(), 0u);
    EXPECT_EQ (plain.requestCount(), 0u);

    // Without credentials another https origin is still followed; with redirects off the 3xx is the answer.
    server.setAnswer ("/start", ScriptedAnswer::redirect (otherPort.url ("/landing").toStdString()));
    auto anonymous = requestFor (server.url ("/start"));
    anonymous.maxRedirects = 5;
    EXPECT_TRUE (HttpTransport::fetch (anonymous, body).connected);
    // This single request comes from the anonymous fetch; the rounds with credentials left the
    // count at 0.
    EXPECT_EQ (otherPort.requestCount(), 1u);

    anonymous.headers = { { "Authorization", "Bearer x" } };
    anonymous.maxRedirects = 0;
    const auto unfollowed = HttpTransport::fetch (anonymous, body);
    EXPECT_TRUE (unfollowed.connected);
    EXPECT_EQ (unfollowed.status, 302);
    // The count stays at 1: with redirects off, a credential does not turn the 302 into an error,
    // and nothing is sent on.
    EXPECT_EQ (otherPort.requestCount(), 1u);
}

TEST (HttpTransport, CancelEndsAStalledRequestQuickly)
{
    LocalHttpServer server;
    ScriptedAnswer slow;
    slow.delayMs = 30000;
    server.setAnswer ("/slow", slow);

    std::atomic<bool> cancel { false };
    auto request = requestFor (server.url ("/slow"));
    // As long as the server's delay, so that neither can end the request within the 5 seconds
    // allowed below.
    request.timeoutMs = 30000;
    request.shouldCancel = [&cancel] { return cancel.load(); };

    std::thread canceller (
        [&]
        {
            // Waits until the request has reached the server, so the cancel hits a transfer that
            // is under way and not one still to be sent.
            server.waitForRequests (1);
            cancel = true;
        });
    const auto start = std::chrono::steady_clock::now();
    juce::MemoryBlock body;
    const auto response = HttpTransport::fetch (request, body);
    // The thread uses local variables by reference, so it has to end before they go.
    canceller.join();

    EXPECT_LT (secondsSince (start), 5.0);
    EXPECT_TRUE (response.cancelled);
    EXPECT_FALSE (response.connected);
}

TEST (HttpTransport, GivesUpWhenNothingMovesForTheTimeOut)
{
    LocalHttpServer server;
    ScriptedAnswer silent;
    silent.delayMs = 30000;
    server.setAnswer ("/silent", silent);

    auto request = requestFor (server.url ("/silent"));
    // The server stays silent for 30 seconds and the client gives up after 1, which leaves a slow
    // machine some room below the limit of 5.
    request.timeoutMs = 1000;
    const auto start = std::chrono::steady_clock::now();
    juce::MemoryBlock body;
    const auto response = HttpTransport::fetch (request, body);
    EXPECT_TRUE (response.timedOut);
    EXPECT_FALSE (response.connected);
    EXPECT_LT (secondsSince (start), 5.0);
}

TEST (HttpTransport, ATruncatedBodyIsConnectedButIncomplete)
{
    LocalHttpServer server;
    ScriptedAnswer cut;
    cut.body = std::string (10000, 'x');
    // The server closes after 1000 of the 10000 bytes.
    cut.closeAfterBodyBytes = 1000;
    server.setAnswer ("/cut", cut);

    juce::MemoryBlock body;
    const auto response = HttpTransport::fetch (requestFor (server.url ("/cut")), body);
    // A caller must check both flags: connected alone does not mean that the whole body arrived.
    EXPECT_TRUE (response.connected);
    EXPECT_FALSE (response.complete);
    EXPECT_TRUE (response.error.isNotEmpty());
}

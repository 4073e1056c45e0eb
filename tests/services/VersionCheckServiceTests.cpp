/*
 * Checks how the program learns of a new version: comparing version numbers, choosing the service
 * address, fetching and parsing the answer, and deciding what the interface shows. Network tests
 * script a local server and point the service base at it through a scoped helper, so the
 * production request code runs unchanged. That base is state shared by the whole process, so each
 * test that sets it must also clear it. The last test covers the queued form, whose result arrives
 * through the message loop.
 */
#include "services/ServiceEndpoint.h"
#include "services/VersionCheckService.h"

#include "LocalHttpServer.h"
#include "ServiceTestSupport.h"
#include "TestSupport.h"
#include "core/ProductConstants.h"

#include <gtest/gtest.h>

#include <optional>

using testsupport::json;
using testsupport::LocalHttpServer;
using testsupport::pointServicesAtClosedPort;
using testsupport::ScopedLocalBase;
using testsupport::ScriptedAnswer;

namespace
{
struct Outcome
{
    bool success = false;
    VersionCheckService::VersionInfo info;
    juce::String error;
};

// Runs a blocking check without a translator, so error texts come back as their keys in square
// brackets.
Outcome check (const juce::String& language = "en")
{
    Outcome outcome;
    outcome.success = VersionCheckService::checkForUpdates (language, outcome.info, outcome.error);
    return outcome;
}

// The service base ends in a slash and the code asks for crossfeed/version/, so the server sees
// the path with one leading slash.
const std::string versionPath = "/crossfeed/version/";
} // namespace

TEST (VersionCheckService, ComparesVersionsComponentByComponent)
{
    struct Case
    {
        const char* candidate;
        bool newer;
    };
    for (const auto& c :
         { Case { "0.9.17", false }, Case { "0.9.17.0", false }, Case { "0.9", false }, Case { "v1.0", false },
           Case { "", false }, Case { "0.9.16", false }, Case { "0.9.18", true }, Case { "0.10", true },
           Case { "1", true }, Case { "0.9.17.1", true } })
        EXPECT_EQ (VersionCheckService::isNewerVersion ("0.9.17", c.candidate), c.newer) << c.candidate;

    // A part gives its leading number, or 0 if it has none: 10rc is 10, the gap between two dots
    // is 0. The parentheses around the vector keep the macro from splitting it at its commas.
    EXPECT_EQ (VersionCheckService::parseVersionComponents ("10rc..1"), (std::vector<int> { 10, 0, 1 }));
    EXPECT_EQ (VersionCheckService::parseVersionComponents (""), std::vector<int>());
    // A trailing dot opens one more part, which is empty and so 0, whereas an empty text has no
    // parts at all.
    EXPECT_EQ (VersionCheckService::parseVersionComponents ("1."), (std::vector<int> { 1, 0 }));
    EXPECT_EQ (VersionCheckService::parseVersionComponents (" 2.-3.x"), (std::vector<int> { 2, -3, 0 }));
    // Other tests here count on this value: they treat 0.9.18 as newer and 0.9.17 as up to date. A
    // version bump has to change them together.
    EXPECT_EQ (VersionCheckService::getCurrentVersion(), "0.9.17");
}

TEST (VersionCheckService, TheProductBaseIsHttpsAndOnlyLoopbackTestBasesAreAccepted)
{
    EXPECT_TRUE (ProductConstants::serviceBaseUrl.startsWith ("https://"));
    EXPECT_TRUE (ProductConstants::serviceBaseUrl.endsWith ("/"));
    // Also shows that no earlier test has left a local base behind.
    EXPECT_EQ (ServiceEndpoint::getBaseUrl(), ProductConstants::serviceBaseUrl);
    EXPECT_FALSE (ServiceEndpoint::makeRequest ("x").allowLoopbackHttp);

    for (const auto* refused : { "http://example.org/", "http://127.0.0.1.evil.org:80/", "http://localhost:80/",
                                 "http://127.0.0.1:80", "http://127.0.0.1:80/x/", "ftp://127.0.0.1:21/" })
    {
        EXPECT_FALSE (ServiceEndpoint::setLocalBaseForTesting (refused)) << refused;
        // A refused base must leave the product address in force, not an empty one.
        EXPECT_EQ (ServiceEndpoint::getBaseUrl(), ProductConstants::serviceBaseUrl);
    }

    ASSERT_TRUE (ServiceEndpoint::setLocalBaseForTesting ("http://127.0.0.1:8123/"));
    EXPECT_EQ (ServiceEndpoint::makeRequest ("crossfeed/version/").url, "http://127.0.0.1:8123/crossfeed/version/");
    // Plain http is permitted for a request only while a loopback base is set; the same call
    // returned false above.
    EXPECT_TRUE (ServiceEndpoint::makeRequest ("x").allowLoopbackHttp);
    EXPECT_TRUE (ServiceEndpoint::areOnlineChecksEnabled());
    // An empty base switches back to the product address, which the tests that follow expect.
    ServiceEndpoint::setLocalBaseForTesting ({});

    // The test runs set the switch: without a local base nothing is queued.
    EXPECT_FALSE (ServiceEndpoint::areOnlineChecksEnabled());
    // False tells the caller that nothing was queued and no callback is to be expected.
    EXPECT_FALSE (VersionCheckService::queueCheck ("en", true, {}, [] (const auto&) {}));
}

TEST (VersionCheckService, SendsOnlyAcceptJsonToTheVersionPath)
{
    LocalHttpServer server;
    server.setAnswer (versionPath, json (R"({"current_version":"0.9.17"})"));
    // Declared after the server, so it is destroyed first and the base stops pointing there before
    // the server goes.
    const ScopedLocalBase base (server);

    ASSERT_TRUE (check().success);
    const auto requests = server.requests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].method, "GET");
    EXPECT_EQ (requests[0].target, versionPath);
    EXPECT_EQ (requests[0].header ("Accept"), "application/json");
    EXPECT_TRUE (requests[0].body.empty());
    // Header names ignore case, so each is lower-cased first. The prefix is 11 characters long,
    // which is what substring cuts out.
    for (const auto& header : requests[0].headers)
        EXPECT_NE (juce::String (header.first).toLowerCase().substring (0, 11), "x-orvalent-") << header.first;
}

TEST (VersionCheckService, ReportsEachFailureWithItsText)
{
    LocalHttpServer server;
    const ScopedLocalBase base (server);

    struct Case
    {
        ScriptedAnswer answer;
        const char* error;
    };
    // An HTTP error is reported by its status even though the body is valid JSON. An error field
    // in a normal answer is passed on word for word. JSON that is not an object counts as invalid,
    // just like broken or empty text.
    const Case cases[] = {
        { json ("{}", 503), "[version_check_service_error]503" },
        { json ("{}", 404), "[version_check_service_error]404" },
        { json (R"({"error":"down"})"), "down" },
        { json ("[1,2]"), "[version_check_invalid_response]" },
        { json ("\"text\""), "[version_check_invalid_response]" },
        { json ("{not json"), "[version_check_invalid_response]" },
        { json (""), "[version_check_invalid_response]" },
    };
    for (const auto& c : cases)
    {
        server.setAnswer (versionPath, c.answer);
        const auto outcome = check();
        EXPECT_FALSE (outcome.success) << c.error << " for " << c.answer.body;
        EXPECT_EQ (outcome.error, c.error);
    }

    // A translator supplies the texts; the status follows directly.
    server.setAnswer (versionPath, json ("{}", 503));
    VersionCheckService::VersionInfo info;
    juce::String error;
    // Without a translator the key appears in brackets. With one, its result is used as it stands
    // and the status is appended, so the colon before 503 comes from this lambda.
    VersionCheckService::checkForUpdates ("en", info, error, [] (const juce::String& key) { return "T:" + key + ":"; });
    EXPECT_EQ (error, "T:version_check_service_error:503");
}

TEST (VersionCheckService, ConnectionFailuresShareOneText)
{
    const juce::String failed ("[version_check_connection_failed]");

    // Nothing listens.
    ASSERT_TRUE (pointServicesAtClosedPort());
    // Refused connections, redirect loops and certificate faults are all held against this same
    // text below.
    EXPECT_EQ (check().error, failed);
    ServiceEndpoint::setLocalBaseForTesting ({});

    testsupport::TrustedTlsServer trusted;
    auto& server = trusted.server();
    const ScopedLocalBase base (server);

    // Trusted TLS answers.
    server.setAnswer (versionPath, json (R"({"current_version":"1.0.0"})"));
    // A success first, so that the failures that follow cannot be blamed on the TLS setup itself.
    const auto secure = check();
    EXPECT_TRUE (secure.success) << secure.error;
    EXPECT_EQ (secure.info.currentVersion, "1.0.0");

    // A loop of six hops.
    server.setAnswer (versionPath, ScriptedAnswer::redirect (versionPath));
    // The successful check above is already in the log, so only the difference counts.
    const auto before = server.requestCount();
    EXPECT_EQ (check().error, failed);
    EXPECT_EQ (server.requestCount() - before, 6u) << "the first request and five redirects";

    // https to http is not followed.
    LocalHttpServer plain;
    plain.setAnswer (versionPath, json (R"({"current_version":"9.0"})"));
    // The plain server would answer with version 9.0, so following this redirect would turn the
    // check into a success.
    server.setAnswer (versionPath,
                      { 302, "Found", { { "Location", plain.url ("/crossfeed/version/").toStdString() } }, "" });
    EXPECT_EQ (check().error, failed);
    EXPECT_EQ (plain.requestCount(), 0u);

    // Untrusted certificate, and a trusted one for another name.
    testsupport::TestCertificateAuthority stranger ("Stranger");
    // The first certificate has the right names but an unknown issuer; the second has the trusted
    // issuer but the wrong name. Either fault alone must be enough to fail.
    for (const auto& certificate : { stranger.issueServerCertificate ({ "localhost" }, { "127.0.0.1" }),
                                     trusted.authority().issueServerCertificate ({ "other.example" }, {}) })
    {
        LocalHttpServer impostor (certificate);
        impostor.setAnswer (versionPath, json (R"({"current_version":"9.0"})"));
        const ScopedLocalBase impostorBase (impostor);
        EXPECT_EQ (check().error, failed);
        // The handshake fails before a request is sent, so nothing reaches the server's log.
        EXPECT_EQ (impostor.requestCount(), 0u);
    }
}

TEST (VersionCheckService, ParsesTheAnswerForTheLanguage)
{
    // The default language is fr, which no sample provides, so calls without a language exercise
    // the fallback to en.
    const auto parse = [] (const char* text, const char* language = "fr")
    { return VersionCheckService::parseVersionInfo (juce::JSON::parse (juce::String::fromUTF8 (text)), language); };

    // The notes are an array per language and are joined with line breaks, so a and b become two
    // lines. The message is a single string per language.
    const auto full = parse (R"({"current_version":"1.2.3","release_date":"2026-12-01",
        "release_notes":{"de":["x","y"],"en":["a","b"]},
        "update_message":{"en":"New!","jp":"新しい"},
        "force_update":true,
        "download_urls":{"windows":"https://w.example/s.exe","linux":"https://l.example/s.tar.gz","mac":"https://m.example/"}})");
    EXPECT_EQ (full.currentVersion, "1.2.3");
    EXPECT_EQ (full.releaseDate, "2026-12-01");
    EXPECT_EQ (full.releaseNotes, "a\nb");
    EXPECT_EQ (full.updateMessage, "New!");
    EXPECT_TRUE (full.forceUpdate);
    EXPECT_EQ (full.windowsUrl, "https://w.example/s.exe");
    EXPECT_EQ (full.linuxUrl, "https://l.example/s.tar.gz");
    EXPECT_EQ (full.macUrl, "https://m.example/");
    // An address missing from the answer stays empty instead of borrowing the one given for mac.
    EXPECT_EQ (full.macx86Url, "");

    EXPECT_EQ (parse (R"({"release_notes":{"de":["x"],"en":["a","b"]}})", "de").releaseNotes, "x");
    // Notes of the wrong shape give an empty text, not a failed parse.
    EXPECT_EQ (parse (R"({"release_notes":"plain"})").releaseNotes, "");
    EXPECT_EQ (parse (R"({"release_notes":{"en":"not an array"}})").releaseNotes, "");
    EXPECT_EQ (parse (R"({"release_notes":["a"]})").releaseNotes, "");
    // The message, unlike the notes, has a built-in English text. It steps in for a wrong shape
    // and also when neither the language nor en is present.
    EXPECT_EQ (parse (R"({"update_message":"plain"})").updateMessage, "A new version is available!");
    EXPECT_EQ (parse (R"({"update_message":{"de":"x"}})").updateMessage, "A new version is available!");
    EXPECT_EQ (parse (R"({"update_message":{"jp":"新しい","en":"New"}})", "jp").updateMessage,
               juce::String::fromUTF8 ("新しい"));
    EXPECT_FALSE (parse ("{}").forceUpdate);

    // A list has no platform keys to look up, so all six addresses must stay empty.
    const auto arrayUrls = parse (R"({"download_urls":["https://a.example/"]})");
    for (const auto& url : { arrayUrls.macUrl, arrayUrls.macx86Url, arrayUrls.macAuv2Url, arrayUrls.macx86Auv2Url,
                             arrayUrls.windowsUrl, arrayUrls.linuxUrl })
        EXPECT_EQ (url, "");
    EXPECT_EQ (parse (R"({"download_urls":{"windows":"https://w.example/"}})").linuxUrl, "")
        << "no Linux address, no download";
}

TEST (VersionCheckService, ResultsDecideWhatTheInterfaceShows)
{
    // Builds a result by hand, so the decisions are tested without a server. They depend on
    // success, the version compared with the running one, and whether the user asked.
    const auto result = [] (bool success, const char* version, bool manual)
    {
        VersionCheckService::CheckResult r;
        r.success = success;
        r.info.currentVersion = version;
        r.manual = manual;
        return r;
    };

    // Newer: the dialog opens, unfolded for a manual check, folded for an automatic one.
    const auto newerManual = result (true, "0.9.18", true);
    EXPECT_TRUE (newerManual.shouldShowUpdateDialog());
    EXPECT_TRUE (newerManual.shouldExpandNotes());
    EXPECT_FALSE (newerManual.shouldShowUpToDateBox());
    const auto newerAutomatic = result (true, "0.9.18", false);
    EXPECT_TRUE (newerAutomatic.shouldShowUpdateDialog());
    EXPECT_FALSE (newerAutomatic.shouldExpandNotes());

    // The same version: the box only for a manual check.
    EXPECT_TRUE (result (true, "0.9.17", true).shouldShowUpToDateBox());
    EXPECT_FALSE (result (true, "0.9.17", true).shouldShowUpdateDialog());
    EXPECT_FALSE (result (true, "0.9.17", false).shouldShowUpToDateBox());
    EXPECT_FALSE (result (true, "0.9.17", false).shouldShowUpdateDialog());

    // A failed check opens no dialog and no up-to-date box; only a manual one shows the failure box.
    EXPECT_FALSE (result (false, "9.9", true).shouldShowUpdateDialog());
    EXPECT_FALSE (result (false, "", true).shouldShowUpToDateBox());
    EXPECT_TRUE (result (false, "", true).shouldShowFailureBox());
    EXPECT_FALSE (result (false, "", false).shouldShowFailureBox());
    EXPECT_FALSE (result (true, "0.9.17", true).shouldShowFailureBox());
    // One day is 86,400,000 ms, which still fits a 32-bit int.
    EXPECT_EQ (VersionCheckService::automaticCheckIntervalMs, 24 * 60 * 60 * 1000);
}

TEST (VersionCheckService, AQueuedCheckReportsOnTheMessageThread)
{
    LocalHttpServer server;
    server.setAnswer (versionPath, json (R"({"current_version":"0.9.18","release_notes":{"en":["n"]}})"));
    const ScopedLocalBase base (server);

    std::optional<VersionCheckService::CheckResult> received;
    bool onMessageThread = false;
    ASSERT_TRUE (VersionCheckService::queueCheck ("en", true, {},
                                                  [&] (const VersionCheckService::CheckResult& r)
                                                  {
                                                      // Noted before received is set, because the wait
                                                      // below ends as soon as received has a value.
                                                      onMessageThread =
                                                          juce::MessageManager::getInstance()->isThisTheMessageThread();
                                                      received = r;
                                                  }));
    // The callback is delivered through the message loop, so this thread has to pump it; merely
    // sleeping would end in a timeout.
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return received.has_value(); }, 10000));
    EXPECT_TRUE (onMessageThread);
    EXPECT_TRUE (received->success);
    // The manual flag passed to queueCheck travels with the result, since the dialog decisions
    // need it later.
    EXPECT_TRUE (received->manual);
    EXPECT_TRUE (received->shouldShowUpdateDialog());
    EXPECT_EQ (received->info.releaseNotes, "n");
}

/*
 * Pins down the parts that account requests are built from: client headers, token unwrapping,
 * error texts and the reading of a server answer. The first tests call static helpers with tables
 * of input and expected output. The fixture tests then script an answer on a local server, send a
 * request through performJsonRequest and check both the result and what the server recorded.
 * Failures without a connection are produced by a closed port and by the online switch. Interface
 * texts come from the shared LocaleManager, so the error test loads English before it compares and
 * again when it is done.
 */
#include "services/AuthTaskDispatcher.h"
#include "services/ServiceEndpoint.h"

#include "AccountTestSupport.h"

#include <gtest/gtest.h>

using namespace testsupport;
using Result = AuthTaskDispatcher::SocialAuthResult;

TEST (AccountClientIdentity, NamesTheWrapperTypeAndElseTheStandaloneProgram)
{
    using W = juce::AudioProcessor;
    // Four wrapper types have a name of their own. The rest of the table shares the fallback,
    // including the plug-in formats VST, Unity and LV2.
    const std::pair<W::WrapperType, const char*> cases[] = {
        { W::wrapperType_VST3, "vst3" },
        { W::wrapperType_AudioUnit, "au" },
        { W::wrapperType_AudioUnitv3, "auv3" },
        { W::wrapperType_AAX, "aax" },
        { W::wrapperType_Undefined, "standalone" },
        { W::wrapperType_VST, "standalone" },
        { W::wrapperType_Standalone, "standalone" },
        { W::wrapperType_Unity, "standalone" },
        { W::wrapperType_LV2, "standalone" },
    };
    for (const auto& [type, kind] : cases)
        EXPECT_EQ (clientKindForWrapperType (type), kind) << (int) type;

    // A test program is no plug-in: its wrapper type is undefined.
    juce::String headers ("left over");
    // The function returns the header lines and also writes them into its argument. The old
    // content "left over" is replaced, not extended.
    EXPECT_EQ (appendClientIdentityHeaders (headers), "X-Orvalent-Client: standalone\r\nX-Orvalent-Auth: 2\r\n");
    EXPECT_EQ (headers, "X-Orvalent-Client: standalone\r\nX-Orvalent-Auth: 2\r\n");
}

TEST (AccountTokens, UnwrapBarePrefixedAndObjectTexts)
{
    // The prefix is matched in any letter case, but only as a separate word at the start:
    // "Bearerabc" and "xBearer y" stay whole. Blanks and tabs around the token are removed.
    const std::pair<const char*, const char*> stripped[] = {
        { "  bearer abc ", "abc" }, { "Bearer x", "x" },          { "\tBEARER  y  ", "y" },
        { " abc ", "abc" },         { "Bearerabc", "Bearerabc" }, { "xBearer y", "xBearer y" },
    };
    for (const auto& [text, expected] : stripped)
        EXPECT_EQ (AuthTaskDispatcher::stripBearerPrefix (text), expected) << text;

    // The prefix comes off before the object is read, so " Bearer {...} " still yields its token.
    // access_token wins over token when both are present. Text that is no readable object, or an
    // object with neither member, comes back as it was.
    const std::pair<const char*, const char*> normalised[] = {
        { "{'access_token': 'a'}", "a" },
        { "{\"token\":\"t\"}", "t" },
        { "{\"access_token\":\"a\",\"token\":\"t\"}", "a" },
        { " Bearer {\"access_token\":\"z\"} ", "z" },
        { "  plain-token  ", "plain-token" },
        { "{broken", "{broken" },
        { "{\"other\":1}", "{\"other\":1}" },
    };
    for (const auto& [text, expected] : normalised)
        EXPECT_EQ (AuthTaskDispatcher::normaliseAccessToken (text), expected) << text;

    // A numeric token is turned into text, and an array has no members to read, so it gives an
    // empty string.
    EXPECT_EQ (AuthTaskDispatcher::extractAccessToken ("{\"token\":42}"), "42");
    EXPECT_EQ (AuthTaskDispatcher::extractAccessToken ("[1]"), "");

    // Unlike an access token, a refresh token is taken only from an object. Plain text gives an
    // empty string, even if it is the word refresh_token itself.
    const std::pair<const char*, const char*> refresh[] = {
        { "{'refresh_token': 'r'}", "r" }, { " {\"refresh_token\":\"q\"} ", "q" },
        { "{'access_token': 'a'}", "" },   { "refresh_token", "" },
        { "  no brace here ", "" },
    };
    for (const auto& [text, expected] : refresh)
        EXPECT_EQ (AuthTaskDispatcher::extractRefreshToken (text), expected) << text;
    // The JSON reader takes no single-quoted names: only the second reading, with double quotes, finds them.
    EXPECT_EQ (AuthTaskDispatcher::readRefreshTokenMember ("{'refresh_token': 'r'}"), "");
    // Single quotes are accepted around a value, so a double-quoted name is enough for this text
    // to be read.
    EXPECT_EQ (AuthTaskDispatcher::readRefreshTokenMember ("{\"refresh_token\": 'r'}"), "r");
}

TEST (AccountErrors, FlattenValuesAndMapServiceCodesToTranslatedTexts)
{
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    const auto parse = [] (const char* text) { return juce::JSON::parse (text); };

    // Members are joined with "; " and array items with ", ", working from the inside out:
    // {"c":"d"} becomes "c: d", the array around it "1, c: d", and the members above put "a: b: "
    // in front. Nested levels get no brackets.
    const std::pair<juce::var, const char*> flattened[] = {
        { parse (R"({"a":["x","y"],"b":"z"})"), "a: x, y; b: z" },
        { parse (R"([1,"x"])"), "1, x" },
        { parse (R"({"a":{"b":[1,{"c":"d"}]},"e":true,"f":null})"), "a: b: 1, c: d; e: true; f: null" },
        { juce::var ("text"), "text" },
        { juce::var (42), "42" },
        { juce::var (true), "true" },
        { juce::var(), "null" },
    };
    for (const auto& [value, expected] : flattened)
        EXPECT_EQ (AuthTaskDispatcher::describeErrorValue (value), expected) << expected;

    // The waiting time is at least 1 second, so 0 and a missing retry_after both give 1. "30s" is
    // read as 30, and 1e300 is held at the largest int, 2147483647. Codes are matched with their
    // letter case and only as a member of an object, whereas the "Too many incorrect codes"
    // sentence is also found in plain text. An empty result means there is no text for this error.
    const std::pair<juce::var, juce::String> mapped[] = {
        { parse (R"({"code":"login_delayed","retry_after":0})"), accountTexts::delayed (1) },
        { parse (R"({"code":"login_delayed","retry_after":1})"), accountTexts::delayed (1) },
        { parse (R"({"code":"login_delayed","retry_after":45})"), accountTexts::delayed (45) },
        { parse (R"({"code":"login_delayed","retry_after":"30s"})"), accountTexts::delayed (30) },
        { parse (R"({"code":"login_delayed"})"), accountTexts::delayed (1) },
        { parse (R"({"code":"login_delayed","retry_after":1e300})"), accountTexts::delayed (2147483647) },
        { parse (R"({"code":"too_many_requests"})"), accountTexts::locked },
        { parse (R"({"message":"Too many incorrect codes for now"})"), accountTexts::locked },
        { juce::var ("Too many incorrect codes, wait an hour"), accountTexts::locked },
        { parse (R"({"code":"challenge_burned"})"), accountTexts::burned },
        { parse (R"({"code":"CHALLENGE_BURNED"})"), {} },
        { parse (R"({"code":"challenge_expired"})"), accountTexts::expired },
        { parse (R"({"code":"challenge_invalid"})"), accountTexts::expired },
        { parse (R"({"code":"challenge_required"})"), accountTexts::expired },
        { parse (R"({"code":"code_invalid","message":"Wrong code"})"), {} },
        { juce::var ("too many incorrect codes"), {} },
        { juce::var ("login_delayed"), {} },
    };
    for (const auto& [detail, expected] : mapped)
        EXPECT_EQ (AuthTaskDispatcher::mapAuthErrorCode (detail), expected) << juce::JSON::toString (detail, true);

    // Only detail is looked at, so a top-level error member leads to the fallback. Inside detail a
    // known code comes first, even before a message sent with it. Then comes the message, and last
    // the flattened value: {"code":"x"} alone reads "code: x".
    const std::pair<juce::var, const char*> extracted[] = {
        { parse (R"({"detail":{"code":"challenge_expired","message":"gone"}})"),
          "This sign-in has expired. Please sign in again." },
        { parse (R"({"detail":{"code":"x","message":"m"}})"), "m" },
        { parse (R"({"detail":"plain"})"), "plain" },
        { parse (R"({"detail":7})"), "7" },
        { parse (R"({"detail":["a","b"]})"), "a, b" },
        { parse (R"({"detail":{"code":"x"}})"), "code: x" },
        { parse (R"({"error":"e"})"), "fallback" },
        { parse ("[1]"), "fallback" },
        { juce::var(), "fallback" },
    };
    for (const auto& [answer, expected] : extracted)
        EXPECT_EQ (AuthTaskDispatcher::extractServerErrorMessage (answer, "fallback"), expected) << expected;

    // The texts follow the interface language.
    LocaleManager::getInstance().loadEmbeddedLanguage ("de");
    // The German wording is not spelled out. It must differ from the English text, carry the
    // number 9 and have its {seconds} placeholder filled in.
    const auto german = AuthTaskDispatcher::mapAuthErrorCode (parse (R"({"code":"login_delayed","retry_after":9})"));
    EXPECT_NE (german, accountTexts::delayed (9));
    EXPECT_TRUE (german.contains ("9")) << german;
    EXPECT_FALSE (german.contains ("{seconds}") || german.startsWith ("["));
    // The locale manager is a shared instance, so English is restored for the tests that run after
    // this one.
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
}

class PerformJsonRequest : public AccountServerTest
{
protected:
    // The default body is an empty object, which makes the request a POST. Passing std::nullopt
    // for the body sends a GET.
    Result request (const ScriptedAnswer& answer,
                    const std::optional<juce::var>& body = juce::var (new juce::DynamicObject()))
    {
        // Replaces the answer at the same path on each call, so the cases of one test do not
        // affect each other.
        server.setAnswer ("/x", answer);
        return AuthTaskDispatcher::performJsonRequest (server.url ("/x"), body, {});
    }
};

TEST_F (PerformJsonRequest, ReadsStatusMembersAndErrorsOfEachAnswer)
{
    struct Case
    {
        const char* name;
        ScriptedAnswer answer;
        bool success;
        int status;
        const char* token;
        const char* errorCode;
        const char* errorMessage;
    };
    // A 2xx answer succeeds if it holds a token, even next to an error, or if it has neither a
    // token member nor an error. An empty token fails with http_200. The error code is the text in
    // error, else the code in detail, else "http_" and the status. The message prefers detail over
    // error, so {"detail":{"code":"c"},"error":"e"} gives code "e" and message "code: c". An error
    // that is not text is passed over.
    const Case cases[] = {
        { "2xx empty", json ("", 200), true, 200, "", "", "" },
        { "204 empty", json ("", 204), true, 204, "", "", "" },
        { "500 html",
          { 500, "Server Error", { { "Content-Type", "text/html" } }, "<html>oops</html>" },
          false,
          500,
          "",
          "http_500",
          "HTTP 500" },
        { "400 error", json (R"({"error":"bad"})", 400), false, 400, "", "bad", "bad" },
        { "detail code and error", json (R"({"detail":{"code":"c"},"error":"e"})", 400), false, 400, "", "e",
          "code: c" },
        { "detail code and message", json (R"({"detail":{"code":"c","message":"m"}})", 403), false, 403, "", "c", "m" },
        { "detail text", json (R"({"detail":"Invalid token"})", 401), false, 401, "", "http_401", "Invalid token" },
        { "token and user", json (R"({"token":"Bearer x","user":{"email":" a@b "}})"), true, 200, "x", "", "" },
        { "token and error", json (R"({"token":"t","error":"late"})"), true, 200, "t", "late", "late" },
        { "error without token", json (R"({"error":"e"})", 200), false, 200, "", "e", "e" },
        { "empty token", json (R"({"token":""})"), false, 200, "", "http_200", "HTTP 200" },
        { "token on 401", json (R"({"token":"t"})", 401), false, 401, "", "http_401", "HTTP 401" },
        { "error not text", json (R"({"error":{"why":"x"}})", 422), false, 422, "", "http_422", "HTTP 422" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto result = request (c.answer);
        EXPECT_EQ (result.success, c.success);
        EXPECT_EQ (result.statusCode, c.status);
        EXPECT_EQ (result.token, c.token);
        EXPECT_EQ (result.errorCode, c.errorCode);
        EXPECT_EQ (result.errorMessage, c.errorMessage);
    }

    // The token member is itself the text of an object, and only its inner value "A" is returned.
    // Contact type and approval way are trimmed and put in lower case, while the e-mail address is
    // taken from user and trimmed.
    const auto full = request (
        json (R"({"token":"{'access_token': 'A'}","refresh_token":"R","two_factor_auth_contact_type":" Email ",)"
              R"("user":{"email":" a@b "},"approved_via":" Passkey "})",
              201));
    EXPECT_TRUE (full.success);
    EXPECT_EQ (full.token, "A");
    EXPECT_EQ (full.refreshToken, "R");
    EXPECT_EQ (full.contactType, "email");
    EXPECT_EQ (full.email, "a@b");
    EXPECT_EQ (full.approvedVia, "passkey");
    EXPECT_EQ (full.response["refresh_token"], juce::var ("R"));

    // Without a user object the address is read from the top level.
    const auto plainEmail = request (json (R"({"email":" x@y "})"));
    EXPECT_TRUE (plainEmail.success);
    EXPECT_EQ (plainEmail.email, "x@y");

    // How the request was approved is read whatever the status.
    EXPECT_EQ (request (json (R"({"approved_via":"Push","error":"denied"})", 403)).approvedVia, "push");

    // A body that is not JSON leaves the response void, while the status is still reported.
    const auto html = request ({ 500, "Server Error", {}, "<html/>" });
    EXPECT_TRUE (html.response.isVoid());
}

TEST_F (PerformJsonRequest, SendsOneLineOfJsonOrAPlainGetAndFailsWithoutAConnection)
{
    server.setAnswer ("/x", json ("{}"));
    // The var built from this pointer in the call below shares ownership by reference count, so
    // the object is not deleted by hand.
    auto* object = new juce::DynamicObject();
    object->setProperty ("b", "quote \" back \\ line\nbell \a");
    object->setProperty ("a", 1.5);
    object->setProperty ("c", juce::Array<juce::var> { 1, "two", true });
    ASSERT_TRUE (AuthTaskDispatcher::performJsonRequest (server.url ("/x"), juce::var (object), "tok").success);

    const auto posted = lastRequest();
    EXPECT_EQ (posted.method, "POST");
    // Members keep the order in which they were set (b, a, c), and the line feed and the bell are
    // escaped, which keeps the body on one line.
    EXPECT_EQ (posted.body, "{\"b\":\"quote \\\" back \\\\ line\\nbell \\u0007\",\"a\":1.5,\"c\":[1,\"two\",true]}");
    EXPECT_EQ (posted.header ("Authorization"), "Bearer tok");
    EXPECT_EQ (posted.header ("Content-Type"), "application/json");
    EXPECT_EQ (posted.header ("X-Orvalent-Client"), "standalone");

    // With neither body nor token, the Content-Type and Authorization headers are left out
    // altogether.
    ASSERT_TRUE (AuthTaskDispatcher::performJsonRequest (server.url ("/x"), std::nullopt, {}).success);
    const auto got = lastRequest();
    EXPECT_EQ (got.method, "GET");
    EXPECT_EQ (got.body, "");
    EXPECT_EQ (got.header ("Authorization"), "");
    EXPECT_EQ (got.header ("Content-Type"), "");
    EXPECT_EQ (got.header ("Accept"), "application/json");

    // A redirect is the answer itself.
    server.setAnswer ("/moved", ScriptedAnswer::redirect ("/x"));
    // Following the redirect to /x would raise the count by two, so an increase of one shows that
    // the 302 was returned as it came.
    const auto before = server.requestCount();
    const auto moved = AuthTaskDispatcher::performJsonRequest (server.url ("/moved"), std::nullopt, {});
    EXPECT_EQ (moved.statusCode, 302);
    EXPECT_FALSE (moved.success);
    EXPECT_EQ (server.requestCount(), before + 1);

    ASSERT_TRUE (pointServicesAtClosedPort());
    // The base address is read after the switch to the closed port. Status 0 marks a request that
    // got no answer at all.
    const auto offline = AuthTaskDispatcher::performJsonRequest (ServiceEndpoint::getBaseUrl() + "x", std::nullopt, {});
    EXPECT_FALSE (offline.success);
    EXPECT_EQ (offline.statusCode, 0);
    EXPECT_EQ (offline.errorCode, "network_error");
    EXPECT_EQ (offline.errorMessage, "Network error");
    EXPECT_TRUE (offline.response.isVoid());

    // A token holding a line break is never sent: the request fails as unconnected.
    const auto count = server.requestCount();
    const auto injected =
        AuthTaskDispatcher::performJsonRequest (server.url ("/x"), std::nullopt, "tok\r\nX-Injected: 1");
    // The error code alone would look the same if the request had gone out and failed, so the
    // server's count is compared as well.
    EXPECT_EQ (injected.errorCode, "network_error");
    EXPECT_EQ (server.requestCount(), count);
}

TEST (AccountRequestsOffline, NothingLeavesWhileTheOnlineSwitchIsOff)
{
    // The test runs set the switch; without a local base no request may reach the product's service.
    ASSERT_FALSE (ServiceEndpoint::areOnlineChecksEnabled());
    const auto result =
        AuthTaskDispatcher::performJsonRequest (ServiceEndpoint::getBaseUrl() + "api/v1/profile/", std::nullopt, "tok");
    EXPECT_EQ (result.errorCode, "network_error");
    EXPECT_EQ (result.statusCode, 0);

    // The same refusal must reach a caller of the asynchronous login, whose two callback arguments
    // come back here as a pair.
    AuthTaskDispatcher dispatcher;
    const auto [ok, message] =
        runOperation<bool, const juce::String&> ([&] (auto done) { dispatcher.login ("a@b.c", "pw", done); });
    EXPECT_FALSE (ok);
    EXPECT_EQ (message, "Network error");
}

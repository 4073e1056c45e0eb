/*
 * Checks what account operations put on the wire: method, target, header order and JSON body. A
 * table pairs each call on the dispatcher with the request it must cause, and a local server
 * answers and records it. Bodies are checked first as raw bytes and with JUCE's parser, then
 * handed together to Python's json module where python3 is found, so that the values are confirmed
 * by a second reader. A separate test logs in with a challenge answer first, because the
 * dispatcher's later code requests depend on that login.
 */
#include "services/AuthTaskDispatcher.h"

#include "AccountTestSupport.h"
#include "SpawnedProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

using namespace testsupport;
using Result = AuthTaskDispatcher::SocialAuthResult;
using Members = std::vector<std::pair<std::string, std::string>>;

namespace
{
/** python3 from PATH, or an empty file where there is none. */
juce::File findPython()
{
    // getenv returns null when PATH is not set. The list is then empty and the search ends without
    // a result.
    const auto* path = std::getenv ("PATH");
    // Entries of PATH may be relative or empty. The unchecked factory accepts them without
    // complaint, and the test for a leading slash then rules them out.
    for (const auto& folder : juce::StringArray::fromTokens (path != nullptr ? path : "", ":", {}))
        if (const auto candidate = juce::File::createFileWithoutCheckingPath (folder).getChildFile ("python3");
            folder.startsWithChar ('/') && candidate.existsAsFile())
            return candidate;
    return {};
}

/** Each body's members as Python's json module reads the raw bytes: [[name, value], …] per body, in
    document order. Empty when python3 is not installed. */
std::optional<std::vector<juce::var>> membersReadByPython (const std::vector<std::string>& bodies)
{
    const auto python = findPython();
    if (python == juce::File())
        return std::nullopt;

    // The temporary file is deleted when this object goes out of scope, which is after the child
    // process has been waited for.
    juce::TemporaryFile input (".jsonl");
    juce::String lines;
    // One body per line: the script reads line by line, so this relies on bodies that contain no
    // line break.
    for (const auto& body : bodies)
        lines << juce::String::fromUTF8 (body.data(), (int) body.size()) << "\n";
    // Written as UTF-8 without a byte order mark and with plain line feeds, as the script expects.
    if (! input.getFile().replaceWithText (lines, false, false, "\n"))
        return std::nullopt;

    // The hook receives the members as a list of pairs, so order and repeated names survive, where
    // a Python dict would keep just the last of two equal names. json.dumps escapes characters
    // beyond ASCII, so the printed lines do not depend on the console's encoding.
    const char* script = "import json, sys\n"
                         "for line in open(sys.argv[1], encoding='utf-8'):\n"
                         "    pairs = json.loads(line.rstrip('\\n'), object_pairs_hook=lambda p: p)\n"
                         "    print(json.dumps([[k, v] for k, v in pairs]))\n";
    // Spawned rather than forked: another thread of this process may hold an allocator lock at that moment.
    testsupport::SpawnedProcess process;
    // A process that cannot be started is reported like a missing python3, and the caller then
    // does without this check.
    if (! process.start (
            juce::StringArray { python.getFullPathName(), "-c", script, input.getFile().getFullPathName() }))
        return std::nullopt;
    // Read to the end before waiting: a child whose output nobody takes can block on a full pipe
    // and not exit.
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (10000);
    EXPECT_EQ (process.getExitCode(), 0u) << output;

    std::vector<juce::var> parsed;
    // Trimming removes the last line feed, which would otherwise add an empty entry. An empty body
    // still has its own line, "[]", so results and bodies stay aligned.
    for (const auto& line : juce::StringArray::fromLines (output.trimEnd()))
        parsed.push_back (juce::JSON::parse (line));
    return parsed;
}

/** The member names found in the raw bytes, in the order they stand there. */
bool membersStandInOrder (const std::string& body, const Members& members)
{
    // The search resumes behind the name just found, which is what enforces the order. In
    // {"a":"x","b":"y"} the text "a": starts at 1, so the next search starts at 1 + 1 + 3 = 5, the
    // 3 being two quotes and a colon. The match needs the colon directly after the name.
    size_t from = 0;
    for (const auto& member : members)
    {
        const auto at = body.find ("\"" + member.first + "\":", from);
        if (at == std::string::npos)
            return false;
        from = at + member.first.size() + 3;
    }
    return true;
}

Members toMembers (const juce::var& pairs)
{
    Members members;
    if (const auto* array = pairs.getArray())
        for (const auto& pair : *array)
            members.emplace_back (pair[0].toString().toStdString(), pair[1].toString().toStdString());
    return members;
}

/** Our header lines of a recorded request, in order (curl's own lines such as Host left out). */
HeaderList ourHeaders (const RecordedRequest& request)
{
    HeaderList ours;
    // The outer loop runs over the recorded headers, not over the names, so the order on the wire
    // is kept. Names are matched in any letter case but stored as received, so a different
    // spelling still fails the later comparison.
    for (const auto& header : request.headers)
        for (const auto* name :
             { "X-Orvalent-Client", "X-Orvalent-Auth", "Content-Type", "Accept", "Authorization", "Cookie" })
            if (juce::String (header.first).equalsIgnoreCase (name))
                ours.push_back (header);
    return ours;
}

const std::pair<std::string, std::string> clientHeader { "X-Orvalent-Client", "standalone" };
const std::pair<std::string, std::string> authHeader { "X-Orvalent-Auth", "2" };
const std::pair<std::string, std::string> contentJson { "Content-Type", "application/json" };
const std::pair<std::string, std::string> acceptJson { "Accept", "application/json" };

std::pair<std::string, std::string> bearer (const std::string& token) { return { "Authorization", "Bearer " + token }; }
} // namespace

class AccountRequests : public AccountServerTest
{
};

TEST_F (AccountRequests, EachOperationSendsItsMethodPathHeadersAndBody)
{
    using namespace accountPaths;
    // An empty object with status 200 carries neither token nor challenge, so the rows below stay
    // on the e-mail way for their two-factor codes.
    const auto any = json ("{}");
    for (const auto& path : { login, registration, refresh, twoFactor + "resend/", twoFactor + "login-send-code/",
                              twoFactor + "verify-code/", twoFactor + "exchange/", profile })
        server.setAnswer (path, any);
    for (const auto* path : { "device/code/", "device/token/", "device/pending/", "device/approve/", "device/deny/",
                              "device/approver/challenge/", "device/approver/", "link/", "native/" })
        server.setAnswer (oauth + path, any);

    // 150 characters after a leading blank: 50 of two UTF-8 bytes each, then 100 plain ones.
    const auto longLabel = juce::String (" ") + juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 50) +
                           juce::String::repeatedString ("x", 100);
    // The label is trimmed first and then cut to 100 characters, not bytes: 50 accented letters
    // and 50 plain ones, 150 bytes in UTF-8. Counting bytes would leave the accented letters
    // alone, and cutting before trimming would lose one x.
    const auto cutLabel = (juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 50) +
                           juce::String::repeatedString ("x", 50))
                              .toStdString();
    // Holds what a JSON writer has to treat with care: a quote, a backslash, a line feed, the bell
    // character and a letter of two UTF-8 bytes.
    const std::string awkward = "pa\"ss\\wo\nrd\a\xc3\xa9";

    // These logs only supply a callback of the right type. The rows judge the request, not the
    // outcome.
    const auto text = [] { return CompletionLog<bool, const juce::String&>(); };
    const auto result = [] { return CompletionLog<const Result&>(); };

    struct Row
    {
        const char* name;
        std::function<void (AuthTaskDispatcher&)> run;
        std::string method;
        std::string target;
        // Compared as an ordered list: some operations send Content-Type before Accept and others
        // after it, and a change of that order fails the row.
        HeaderList headers;
        /** Members in order; unset for a request without a body. */
        std::optional<Members> body;
    };

    // Login has to stay the first row, because the last check of the test looks for its password
    // in the first body. Refresh carries its token in a cookie and posts an empty object, which is
    // not the same as having no body. When linking, an empty password or authorization code is
    // left out, an empty nonce is sent, and client_id goes along only with an authorization code.
    // Native sign-in sends client_id in its row although the argument before it is empty.
    const Row rows[] = {
        { "login",
          [&] (auto& d) { d.login ("a@b.c", juce::CharPointer_UTF8 (awkward.c_str()), text().callback()); },
          "POST",
          login,
          { clientHeader, authHeader, contentJson, acceptJson },
          Members { { "email", "a@b.c" }, { "password", awkward } } },
        { "register",
          [&] (auto& d) { d.registerAccount ("a@b.c", "pw", "Ann Example", text().callback()); },
          "POST",
          registration,
          { clientHeader, authHeader, contentJson, acceptJson },
          Members { { "email", "a@b.c" },
                    { "password", "pw" },
                    { "confirm_password", "pw" },
                    { "full_name", "Ann Example" } } },
        { "refresh",
          [&] (auto& d) { d.refreshToken ("r-1", text().callback()); },
          "POST",
          refresh,
          { clientHeader, authHeader, contentJson, acceptJson, { "Cookie", "refresh_token=r-1" } },
          Members {} },
        { "request a code, e-mail way",
          [&] (auto& d) { d.requestLoginTwoFactorCode ("a@b.c", text().callback()); },
          "POST",
          twoFactor + "login-send-code/",
          { clientHeader, authHeader, acceptJson, contentJson },
          Members { { "email", "a@b.c" } } },
        { "verify a code, e-mail way",
          [&] (auto& d) { d.verifyLoginTwoFactorCode ("a@b.c", " 12 34 ", text().callback()); },
          "POST",
          twoFactor + "verify-code/",
          { clientHeader, authHeader, contentJson, acceptJson },
          Members { { "email", "a@b.c" }, { "verification_code", " 12 34 " } } },
        { "profile",
          [&] (auto& d) { d.getProfile ("tok", CompletionLog<bool, const juce::var&>().callback()); },
          "GET",
          profile,
          { bearer ("tok"), acceptJson },
          std::nullopt },
        { "token check",
          [&] (auto& d) { d.validateToken ("tok", CompletionLog<bool>().callback()); },
          "GET",
          profile,
          { bearer ("tok"), acceptJson },
          std::nullopt },
        { "device code, all empty",
          [&] (auto& d)
          {
              // An empty provider hint becomes "any" and an empty client "standalone", while an
              // empty label is left out of the body.
              d.startDeviceCode (
                  {}, {}, {},
                  CompletionLog<bool, const AuthTaskDispatcher::DeviceCodeSession&, const juce::String&>().callback());
          },
          "POST",
          oauth + "device/code/",
          { clientHeader, authHeader, acceptJson, contentJson },
          Members { { "provider_hint", "any" }, { "client", "standalone" } } },
        { "device code, long label",
          [&] (auto& d)
          {
              // Hint and client are passed on as given, and the label arrives trimmed and cut.
              d.startDeviceCode (
                  "google", "vst3", longLabel,
                  CompletionLog<bool, const AuthTaskDispatcher::DeviceCodeSession&, const juce::String&>().callback());
          },
          "POST",
          oauth + "device/code/",
          { clientHeader, authHeader, acceptJson, contentJson },
          Members { { "provider_hint", "google" }, { "client", "vst3" }, { "device_label", cutLabel } } },
        { "device code, blank label",
          [&] (auto& d)
          {
              // A label of blanks is empty once trimmed, so it is left out just like a missing
              // one.
              d.startDeviceCode (
                  "x", "y", "   ",
                  CompletionLog<bool, const AuthTaskDispatcher::DeviceCodeSession&, const juce::String&>().callback());
          },
          "POST",
          oauth + "device/code/",
          { clientHeader, authHeader, acceptJson, contentJson },
          Members { { "provider_hint", "x" }, { "client", "y" } } },
        { "poll",
          [&] (auto& d) { d.pollDeviceToken ("dc", result().callback()); },
          "POST",
          oauth + "device/token/",
          { clientHeader, authHeader, acceptJson, contentJson },
          Members { { "device_code", "dc" } } },
        { "pending",
          [&] (auto& d)
          {
              // The blank in the user code must be escaped as %20, since the code travels in the
              // query of a GET.
              d.getDevicePending (
                  "tok", "A B", CompletionLog<const Result&, const AuthTaskDispatcher::PendingApproval&>().callback());
          },
          "GET",
          oauth + "device/pending/?user_code=A%20B",
          { clientHeader, authHeader, acceptJson, bearer ("tok") },
          std::nullopt },
        { "approve",
          [&] (auto& d) { d.approveDevice ("tok", "UC", result().callback()); },
          "POST",
          oauth + "device/approve/",
          { clientHeader, authHeader, acceptJson, contentJson, bearer ("tok") },
          Members { { "user_code", "UC" } } },
        { "deny",
          [&] (auto& d) { d.denyDevice ("tok", "UC", result().callback()); },
          "POST",
          oauth + "device/deny/",
          { clientHeader, authHeader, acceptJson, contentJson, bearer ("tok") },
          Members { { "user_code", "UC" } } },
        { "approver challenge",
          [&] (auto& d)
          {
              d.getApproverChallenge (
                  "tok",
                  CompletionLog<bool, const juce::String&, const juce::String&, const juce::String&>().callback());
          },
          "GET",
          oauth + "device/approver/challenge/",
          { clientHeader, authHeader, acceptJson, bearer ("tok") },
          std::nullopt },
        { "approver token, attestation partly empty",
          [&] (auto& d)
          {
              // Only three fields are filled in. The key id, attestation and assertion stay empty
              // and must not appear as members.
              AuthTaskDispatcher::AttestationProof proof;
              proof.platform = "android";
              proof.integrityToken = "it";
              proof.packageName = "com.example";
              d.mintApproverToken ("tok", "ch", proof,
                                   CompletionLog<const Result&, const AuthTaskDispatcher::ApproverToken&>().callback());
          },
          "POST",
          oauth + "device/approver/",
          { clientHeader, authHeader, acceptJson, contentJson, bearer ("tok") },
          Members { { "platform", "android" },
                    { "challenge", "ch" },
                    { "integrity_token", "it" },
                    { "package_name", "com.example" } } },
        { "approver token, all set",
          [&] (auto& d)
          {
              // All six proof fields are set, which fixes the complete member order. The challenge
              // is empty here and is still sent, unlike an empty proof field.
              const AuthTaskDispatcher::AttestationProof proof { "ios", "k", "att", "as", "it", "pkg" };
              d.mintApproverToken ("tok", "", proof,
                                   CompletionLog<const Result&, const AuthTaskDispatcher::ApproverToken&>().callback());
          },
          "POST",
          oauth + "device/approver/",
          { clientHeader, authHeader, acceptJson, contentJson, bearer ("tok") },
          Members { { "platform", "ios" },
                    { "challenge", "" },
                    { "key_id", "k" },
                    { "attestation", "att" },
                    { "assertion", "as" },
                    { "integrity_token", "it" },
                    { "package_name", "pkg" } } },
        { "link without authorization code",
          [&] (auto& d) { d.linkIdentity ("tok", "apple", "idt", "", "", "", "client-1", result().callback()); },
          "POST",
          oauth + "link/",
          { clientHeader, authHeader, acceptJson, contentJson, bearer ("tok") },
          Members { { "provider", "apple" }, { "identity_token", "idt" }, { "nonce", "" } } },
        { "link with everything",
          [&] (auto& d) { d.linkIdentity ("tok", "apple", "idt", "n", "pw", "ac", "client-1", result().callback()); },
          "POST",
          oauth + "link/",
          { clientHeader, authHeader, acceptJson, contentJson, bearer ("tok") },
          Members { { "provider", "apple" },
                    { "identity_token", "idt" },
                    { "nonce", "n" },
                    { "password", "pw" },
                    { "authorization_code", "ac" },
                    { "client_id", "client-1" } } },
        { "native sign-in",
          [&] (auto& d)
          { d.submitNativeIdentityToken ("google", "idt", "n", longLabel, "", "client-1", result().callback()); },
          "POST",
          oauth + "native/",
          { clientHeader, authHeader, acceptJson, contentJson },
          Members { { "provider", "google" },
                    { "identity_token", "idt" },
                    { "nonce", "n" },
                    { "full_name", cutLabel },
                    { "client_id", "client-1" } } },
    };

    // The two lists grow together and only for rows with a body, so the same index names a body
    // and its row in both. Requests without a body would otherwise shift the match with Python's
    // output.
    std::vector<std::string> bodies;
    std::vector<const Row*> withBodies;
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // Read before the call, because the operation runs in the background: waiting for one more
        // request makes sure that the last one recorded belongs to this row.
        const auto before = server.requestCount();
        row.run (dispatcher);
        ASSERT_TRUE (server.waitForRequests (before + 1));
        const auto request = lastRequest();

        EXPECT_EQ (request.method, row.method);
        EXPECT_EQ (request.target, row.target);
        EXPECT_EQ (ourHeaders (request), row.headers);
        // An unset body means that no bytes at all are sent. An empty member list, as for refresh,
        // continues below and is compared with an empty object.
        if (! row.body.has_value())
        {
            EXPECT_EQ (request.body, "");
            continue;
        }

        // A raw line break would also split the body in two when it is handed to Python line by
        // line.
        EXPECT_EQ (request.body.find_first_of ("\r\n"), std::string::npos) << "one line";
        EXPECT_TRUE (membersStandInOrder (request.body, *row.body)) << request.body;
        const auto parsed = juce::JSON::parse (juce::String::fromUTF8 (request.body.data(), (int) request.body.size()));
        // The order check finds the expected members but would miss additional ones, so their
        // number is compared too.
        EXPECT_EQ (memberNames (parsed).size(), row.body->size()) << request.body;
        bodies.push_back (request.body);
        withBodies.push_back (&row);
    }

    const auto python = membersReadByPython (bodies);
    if (! python.has_value())
    {
        std::cout << "python3 is not installed: the bodies were checked from their raw bytes only\n";
        return;
    }
    // Fewer or more output lines than bodies would pair results with the wrong rows or index past
    // the end, so the test stops here.
    ASSERT_EQ (python->size(), bodies.size());
    for (size_t i = 0; i < bodies.size(); ++i)
        EXPECT_EQ (toMembers ((*python)[i]), *withBodies[i]->body) << withBodies[i]->name << ": " << bodies[i];

    // The first body is that of the login row, whose password contains the bell character.
    EXPECT_EQ (bodies[0].find ('\a'), std::string::npos) << "control characters are escaped";
}

TEST_F (AccountRequests, TheChallengeWayCarriesTheChallengeAsBearerToken)
{
    using namespace accountPaths;
    // The 202 answer with a challenge turns the login into a two-step sign-in. The dispatcher
    // keeps "c1" and uses it in the calls that follow.
    server.setAnswer (login, json (R"({"challenge":"c1","contact_type":"email"})", 202));
    server.setAnswer (twoFactor + "resend/", json ("{}"));
    // The exchange is refused on purpose. The request itself is what counts here, and it is
    // recorded before the answer matters.
    server.setAnswer (twoFactor + "exchange/", json (R"({"detail":{"code":"code_invalid"}})", 400));

    // Login must finish before the code requests, since without its challenge they would take the
    // e-mail way seen in the table.
    runOperation<bool, const juce::String&> ([&] (auto done) { dispatcher.login ("a@b.c", "pw", done); });
    runOperation<bool, const juce::String&> ([&] (auto done) { dispatcher.requestLoginTwoFactorCode ("a@b.c", done); });
    runOperation<bool, const juce::String&> ([&] (auto done) { dispatcher.requestLoginTwoFactorCode ("a@b.c", done); });
    auto request = lastRequest();
    EXPECT_EQ (request.target, twoFactor + "resend/");
    // The challenge stands where an access token normally would, and the address is not repeated:
    // the body is an empty object.
    EXPECT_EQ (ourHeaders (request), (HeaderList { clientHeader, authHeader, acceptJson, bearer ("c1"), contentJson }));
    EXPECT_EQ (request.body, "{}");

    runOperation<bool, const juce::String&> ([&] (auto done)
                                             { dispatcher.verifyLoginTwoFactorCode ("a@b.c", " 123 456 ", done); });
    request = lastRequest();
    EXPECT_EQ (request.target, twoFactor + "exchange/");
    EXPECT_EQ (ourHeaders (request), (HeaderList { clientHeader, authHeader, contentJson, acceptJson, bearer ("c1") }));
    // Only the outer blanks of the code are removed and the inner one stays. On the e-mail way the
    // code " 12 34 " is sent exactly as typed, under the name verification_code.
    EXPECT_EQ (request.body, R"({"code":"123 456"})");
}

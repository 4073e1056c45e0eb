/*
 * Runs the sign-in steps that go through a device code, an approver token or an identity token,
 * each as a queued task holding its own copies of the arguments. A task sends its request with
 * post() or get(), which both end in performJsonRequest, copies the members it needs out of the
 * answer and hands them to complete(), on failure as well as on success. The steps build on each
 * other: startDeviceCode yields the code that pollDeviceToken sends, and getApproverChallenge
 * yields the challenge for mintApproverToken. The two operations that touch the shared account
 * state capture its shared_ptr, so the state lives as long as the task.
 */
#include "services/AccountRequests.h"

using namespace AccountRequests;

namespace
{
// Ends in a slash, so the paths given to post() start without one: "device/code/" becomes
// "api/v1/authentication/oauth/device/code/" behind the base URL.
const juce::String oauthPath ("api/v1/authentication/oauth/");

/** The text trimmed and cut to its first 100 characters (not bytes). */
juce::String trimmedAndCut (const juce::String& text) { return text.trim().substring (0, 100); }

/** A JSON object of string members built in order; members may be left out. */
class BodyBuilder
{
public:
    // A second add() with the same name replaces the first value. The returned reference may point
    // to a temporary builder, which lives to the end of the full expression: chaining inside the
    // argument list of post() works, keeping the reference for later does not.
    BodyBuilder& add (const char* name, const juce::String& value)
    {
        object->setProperty (name, value);
        return *this;
    }

    // Leaves the member out rather than sending "", so the server can tell "not given" from "given
    // but empty".
    BodyBuilder& addIfSet (const char* name, const juce::String& value)
    {
        return value.isNotEmpty() ? add (name, value) : *this;
    }

    // The var shares the reference-counted object instead of copying it, so an add() after build()
    // would also change the var already handed out.
    juce::var build() const { return juce::var (object.get()); }

private:
    juce::DynamicObject::Ptr object { new juce::DynamicObject() };
};

// The body is present in each call, which makes send() choose POST. An empty bearerToken means
// that no Authorization header is sent, as for the calls made before there is an account token.
AuthTaskDispatcher::SocialAuthResult post (const juce::String& path, const BodyBuilder& body,
                                           const juce::String& bearerToken,
                                           const TaskDispatcher::CancelCheck& cancelled)
{
    return AuthTaskDispatcher::performJsonRequest (addressOf (oauthPath + path), body.build(), bearerToken, cancelled);
}

// Takes a full address, unlike post(), because getDevicePending has to attach a query parameter
// first. The std::nullopt body is what makes send() choose GET.
AuthTaskDispatcher::SocialAuthResult get (const juce::String& address, const juce::String& bearerToken,
                                          const TaskDispatcher::CancelCheck& cancelled)
{
    return AuthTaskDispatcher::performJsonRequest (address, std::nullopt, bearerToken, cancelled);
}

/** Turns a successful result without the member the operation needs into a failure. */
void failWhenMissing (AuthTaskDispatcher::SocialAuthResult& result, const char* member, const char* code,
                      const char* message)
{
    // Touches successful results alone, so the error code of a request that had already failed is
    // kept. Example: a 200 answer of {} counts as a success in performJsonRequest and becomes a
    // failure here, while its statusCode stays 200.
    if (result.success && ! hasMember (result.response, member))
    {
        result.success = false;
        result.errorCode = code;
        result.errorMessage = message;
    }
}
} // namespace

// Asks for a new device code and the user code that goes with it. On failure the completion gets a
// default session and the error message.
void AuthTaskDispatcher::startDeviceCode (const juce::String& providerHint, const juce::String& client,
                                          const juce::String& deviceLabel, DeviceCodeCompletion completion)
{
    queueTask (
        [providerHint, client, deviceLabel, completion = std::move (completion)] (const CancelCheck& cancelled)
        {
            // An empty hint is sent as "any" and an empty client as "standalone", so both members
            // are present in each request. A label of blanks alone is empty after trimming and is
            // left out.
            const auto result = post ("device/code/",
                                      BodyBuilder()
                                          .add ("provider_hint", providerHint.isNotEmpty() ? providerHint : "any")
                                          .add ("client", client.isNotEmpty() ? client : "standalone")
                                          .addIfSet ("device_label", trimmedAndCut (deviceLabel)),
                                      {}, cancelled);

            DeviceCodeSession session;
            const auto& answer = result.response;
            // Judged by status and member instead of result.success, because performJsonRequest
            // also refuses success to a 2xx answer that carries an error code.
            const auto ok = isSuccessStatus (result.statusCode) && hasMember (answer, "device_code");
            if (ok)
            {
                session.deviceCode = memberText (answer, "device_code");
                session.userCode = memberText (answer, "user_code");
                session.verificationUri = memberText (answer, "verification_uri");
                // Falls back to the plain address, so verificationUri has to be filled before this
                // statement.
                session.verificationUriComplete = hasMember (answer, "verification_uri_complete")
                                                      ? memberText (answer, "verification_uri_complete")
                                                      : session.verificationUri;
                // The fallback covers a missing member, the lower bound a bad one: no "interval"
                // gives 5, while 0 or -3 gives 1, so a caller that waits this long between polls
                // cannot spin without a pause. In the same way a missing "expires_in" gives 300
                // and a value of 10 is raised to 30.
                session.interval = juce::jmax (1, memberInt (answer, "interval", 5));
                session.expiresIn = juce::jmax (30, memberInt (answer, "expires_in", 300));
            }
            complete (completion, ok, session, ok ? juce::String() : result.errorMessage);
        });
}

// Asks once for the token that belongs to a device code; repeating the question until there is an
// outcome is up to the caller, who reads errorCode to decide.
void AuthTaskDispatcher::pollDeviceToken (const juce::String& deviceCode, ResultCompletion completion)
{
    queueTask (
        [state = account, deviceCode, completion = std::move (completion)] (const CancelCheck& cancelled)
        {
            const auto result = post ("device/token/", BodyBuilder().add ("device_code", deviceCode), {}, cancelled);
            // Stored on success alone, so polls that fail while the approval is still open leave
            // the earlier contact type as it was.
            if (result.success)
                state->setPendingContactType (result.contactType);
            complete (completion, result);
        });
}

void AuthTaskDispatcher::getDevicePending (const juce::String& accessToken, const juce::String& userCode,
                                           PendingCompletion completion)
{
    queueTask (
        [accessToken, userCode, completion = std::move (completion)] (const CancelCheck& cancelled)
        {
            // withParameter keeps the value apart from the address and toString (true) writes it
            // escaped into the query, so a user code with a blank or "&" cannot break the address.
            const auto address =
                juce::URL (addressOf (oauthPath + "device/pending/")).withParameter ("user_code", userCode);
            auto result = get (address.toString (true), accessToken, cancelled);

            PendingApproval pending;
            const auto& answer = result.response;
            // Uses the same member as failWhenMissing below: pending is filled exactly when the
            // result is still a success at the end. Otherwise it goes out in its default state.
            if (result.success && hasMember (answer, "user_code"))
            {
                pending.userCode = memberText (answer, "user_code");
                pending.client = memberText (answer, "client");
                pending.deviceLabel = memberText (answer, "device_label");
                pending.providerHint = memberText (answer, "provider_hint");
                pending.expiresIn = memberInt (answer, "expires_in", 0);
            }
            failWhenMissing (result, "user_code", "pending_malformed", "Unexpected response.");
            complete (completion, result, pending);
        });
}

void AuthTaskDispatcher::approveDevice (const juce::String& accessToken, const juce::String& userCode,
                                        ResultCompletion completion)
{
    queueTask (
        [accessToken, userCode, completion = std::move (completion)] (const CancelCheck& cancelled)
        {
            // The result is passed on unchanged. A 2xx answer that carries an error code and no
            // token is already a failure there, so result.success is enough to tell whether the
            // approval went through.
            complete (completion,
                      post ("device/approve/", BodyBuilder().add ("user_code", userCode), accessToken, cancelled));
        });
}

// The counterpart of approveDevice with the same body and bearer token; the path alone decides
// between approving and denying.
void AuthTaskDispatcher::denyDevice (const juce::String& accessToken, const juce::String& userCode,
                                     ResultCompletion completion)
{
    queueTask (
        [accessToken, userCode, completion = std::move (completion)] (const CancelCheck& cancelled) {
            complete (completion,
                      post ("device/deny/", BodyBuilder().add ("user_code", userCode), accessToken, cancelled));
        });
}

void AuthTaskDispatcher::getApproverChallenge (const juce::String& accessToken, ChallengeCompletion completion)
{
    queueTask (
        [accessToken, completion = std::move (completion)] (const CancelCheck& cancelled)
        {
            const auto result = get (addressOf (oauthPath + "device/approver/challenge/"), accessToken, cancelled);
            const auto& answer = result.response;
            // Challenge and nonce are handed over together or not at all, so a completion that
            // gets true can rely on both members having been in the answer.
            if (result.success && hasMember (answer, "challenge") && hasMember (answer, "nonce"))
                complete (completion, true, memberText (answer, "challenge"), memberText (answer, "nonce"),
                          juce::String());
            else
                complete (completion, false, juce::String(), juce::String(), result.errorMessage);
        });
}

// Exchanges a challenge and the proof made for it for an approver token. The proof is copied into
// the task, so the caller's object may go away at once.
void AuthTaskDispatcher::mintApproverToken (const juce::String& accessToken, const juce::String& challenge,
                                            const AttestationProof& proof, ApproverCompletion completion)
{
    queueTask (
        [accessToken, challenge, proof, completion = std::move (completion)] (const CancelCheck& cancelled)
        {
            // Platform and challenge are sent in each request. The other proof members depend on
            // how the proof was made, and those left empty do not appear in the body.
            auto result = post ("device/approver/",
                                BodyBuilder()
                                    .add ("platform", proof.platform)
                                    .add ("challenge", challenge)
                                    .addIfSet ("key_id", proof.keyId)
                                    .addIfSet ("attestation", proof.attestation)
                                    .addIfSet ("assertion", proof.assertion)
                                    .addIfSet ("integrity_token", proof.integrityToken)
                                    .addIfSet ("package_name", proof.packageName),
                                accessToken, cancelled);

            ApproverToken approver;
            const auto& answer = result.response;
            if (result.success && hasMember (answer, "approver_token"))
            {
                // A missing "expires_in" gives 0, not a guessed lifetime. keyRegistered needs the
                // exact text "registered"; a missing "key_state" reads as an empty text and so
                // gives false.
                approver.token = memberText (answer, "approver_token");
                approver.expiresIn = memberInt (answer, "expires_in", 0);
                approver.client = memberText (answer, "client");
                approver.keyRegistered = memberText (answer, "key_state") == "registered";
            }
            failWhenMissing (result, "approver_token", "approver_token_missing",
                             "The server did not return an approver token.");
            complete (completion, result, approver);
        });
}

void AuthTaskDispatcher::linkIdentity (const juce::String& accessToken, const juce::String& provider,
                                       const juce::String& identityToken, const juce::String& nonce,
                                       const juce::String& password, const juce::String& authorizationCode,
                                       const juce::String& clientId, ResultCompletion completion)
{
    queueTask (
        [accessToken, provider, identityToken, nonce, password, authorizationCode, clientId,
         completion = std::move (completion)] (const CancelCheck& cancelled)
        {
            // A named builder instead of one chain, because the client id depends on a condition
            // after the other members are added.
            BodyBuilder body;
            body.add ("provider", provider)
                .add ("identity_token", identityToken)
                .add ("nonce", nonce)
                .addIfSet ("password", password)
                .addIfSet ("authorization_code", authorizationCode);
            // The client id only travels with an authorization code.
            if (authorizationCode.isNotEmpty())
                body.addIfSet ("client_id", clientId);
            complete (completion, post ("link/", body, accessToken, cancelled));
        });
}

// Signs in with an identity token from a provider. No bearer token goes along, since this request
// is the one that obtains it. Unlike in linkIdentity, the client id is sent whenever it is set,
// with or without an authorization code.
void AuthTaskDispatcher::submitNativeIdentityToken (const juce::String& provider, const juce::String& identityToken,
                                                    const juce::String& nonce, const juce::String& fullName,
                                                    const juce::String& authorizationCode, const juce::String& clientId,
                                                    ResultCompletion completion)
{
    queueTask (
        [state = account, provider, identityToken, nonce, fullName, authorizationCode, clientId,
         completion = std::move (completion)] (const CancelCheck& cancelled)
        {
            const auto result = post ("native/",
                                      BodyBuilder()
                                          .add ("provider", provider)
                                          .add ("identity_token", identityToken)
                                          .add ("nonce", nonce)
                                          .addIfSet ("full_name", trimmedAndCut (fullName))
                                          .addIfSet ("authorization_code", authorizationCode)
                                          .addIfSet ("client_id", clientId),
                                      {}, cancelled);

            // Stored whatever the outcome, so an answer without a contact type clears the one left
            // by an earlier attempt. It comes before the event, so a listener that asks for the
            // type while handling it does not get the old one.
            state->setPendingContactType (result.contactType);
            if (result.success)
                state->events.dispatchEvent (AuthEvent::loginSucceeded,
                                             makeObject ({ { "token", result.token },
                                                           { "refresh_token", result.refreshToken },
                                                           { "needs2FA", false } }));
            else
                state->events.dispatchEvent (AuthEvent::loginFailed, errorPayload (result.errorMessage));
            complete (completion, result);
        });
}

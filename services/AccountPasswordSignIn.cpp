/*
 * Signs in, registers, refreshes and checks accounts with an e-mail and password or a token, each
 * as a queued task that builds a Call, passes it to send() and reads the JSON answer. The tasks
 * share the AccountState: login leaves a challenge there when a second factor is needed, and
 * requestLoginTwoFactorCode and verifyLoginTwoFactorCode pick it up as their bearer token, or go
 * by the e-mail address when there is none. State is changed first, then the event is dispatched,
 * then the completion is called, so a listener that reacts at once finds the new state. Failure
 * texts come from describeFailure or extractServerErrorMessage.
 */
#include "services/AccountRequests.h"

using namespace AccountRequests;

namespace
{
const juce::String networkError ("Network error");
// A marker rather than a text for display: login hands it out as its error message, and callers
// recognise the second step by comparing with it.
const juce::String twoFactorRequired ("TWO_FACTOR_REQUIRED");

const juce::String loginPath ("api/v1/authentication/auth/login/");
const juce::String registerPath ("api/v1/authentication/auth/register/");
const juce::String refreshPath ("api/v1/authentication/auth/refresh/");
// A prefix for four requests: "resend/" and "exchange/" work with a challenge, "login-send-code/"
// and "verify-code/" with the e-mail address.
const juce::String twoFactorPath ("api/v1/authentication/two-factor-authentication/");
const juce::String profilePath ("api/v1/profile/");

const std::pair<juce::String, juce::String> acceptJson { "Accept", "application/json" };
const std::pair<juce::String, juce::String> contentJson { "Content-Type", "application/json" };

// Used for access tokens and also for a pending login challenge, which the two-factor requests
// send in the same header.
std::pair<juce::String, juce::String> bearer (const juce::String& token)
{
    return { "Authorization", "Bearer " + token };
}

/** A POST below the authentication paths: identity headers, then the given lines; a body of string members. */
Call accountPost (const juce::String& path, std::initializer_list<std::pair<juce::String, juce::String>> lines,
                  std::initializer_list<std::pair<const char*, juce::var>> members)
{
    Call call;
    call.address = addressOf (path);
    call.headers = clientIdentityHeaders();
    call.headers.insert (call.headers.end(), lines.begin(), lines.end());
    // An empty member list still gives the body "{}". The refresh and resend requests rely on
    // this, because send() picks POST by the presence of a body.
    call.body = toCompactJson (makeObject (members));
    return call;
}

/** The profile read: no identity headers, the bearer token, up to five redirects (same https origin only). */
Call profileRead (const juce::String& accessToken)
{
    Call call;
    call.address = addressOf (profilePath);
    // This replaces the header list rather than adding to it, and the body stays unset, so send()
    // makes it a GET.
    call.headers = { bearer (accessToken), acceptJson };
    call.maxRedirects = 5;
    return call;
}

/** The last Set-Cookie line that sets "refresh_token" gives its value; empty when none does. */
juce::String refreshTokenFromCookies (const HttpTransport::Headers& headers)
{
    // A later matching line overwrites an earlier one, also with an empty value: "refresh_token=a;
    // Path=/" followed by "refresh_token=b" gives "b", and a final "refresh_token=" gives an empty
    // text, after which login looks into the JSON answer.
    juce::String token;
    for (const auto& header : headers)
    {
        if (! header.first.equalsIgnoreCase ("set-cookie"))
            continue;
        // The cookie's own name and value come before the first ";" (attributes such as an
        // Expires date, which holds a comma, follow it).
        const auto pair = header.second.upToFirstOccurrenceOf (";", false, false);
        // The test for "=" is needed because upToFirstOccurrenceOf returns the whole text when
        // nothing is found, so a bare "refresh_token" would pass as a name. The value starts after
        // the first "=", so "refresh_token=ab==" keeps its padding and gives "ab==".
        if (pair.upToFirstOccurrenceOf ("=", false, false).trim() == "refresh_token" && pair.containsChar ('='))
            token = pair.fromFirstOccurrenceOf ("=", false, false).trim();
    }
    return token;
}

/** True when an answer carries a token or challenge, which no failure text may quote. */
bool holdsCredentials (const juce::var& answer)
{
    // The presence of a member counts, even if it is null or empty.
    for (const auto* name : { "token", "access_token", "refresh_token", "challenge" })
        if (hasMember (answer, name))
            return true;
    return false;
}

/** The message of a failed answer: the members named in order; the first member of any other object
    only when the status lets the members speak and the answer carries no credentials, so that a
    failure text never quotes a token. */
juce::String describeFailure (const juce::var& answer, bool membersSpeak, const juce::String& fallback, bool mapDetail)
{
    if (! isObject (answer))
        return fallback;

    if (hasMember (answer, "detail"))
    {
        // With mapDetail, as login uses it, a known code gives its translated text, then the
        // server's own "message" is taken. Without it, as for a registration, the value is
        // flattened directly: {"email": ["Taken"]} becomes "email: Taken".
        const auto detail = answer["detail"];
        if (mapDetail)
        {
            if (const auto mapped = AuthTaskDispatcher::mapAuthErrorCode (detail); mapped.isNotEmpty())
                return mapped;
            if (hasMember (detail, "message"))
                return memberText (detail, "message");
        }
        return AuthTaskDispatcher::describeErrorValue (detail);
    }
    for (const auto* name : { "error", "errors" })
        if (hasMember (answer, name))
            return AuthTaskDispatcher::describeErrorValue (answer[name]);

    // The pointer cannot be null here, since isObject was checked at the top. Example: a 400
    // answer {"email": ["Invalid address"]} gives "email: Invalid address"; the same body with
    // status 500 gives the fallback.
    const auto& properties = answer.getDynamicObject()->getProperties();
    if (membersSpeak && properties.size() > 0 && ! holdsCredentials (answer))
        return properties.getName (0).toString() + ": " +
               AuthTaskDispatcher::describeErrorValue (properties.getValueAt (0));
    return fallback;
}

/** A usable answer of a registration, profile read or two-factor request (with a 2xx status): an object
    without "detail" or "error". */
bool isCleanObject (const juce::var& answer)
{
    // Presence alone decides, so even "detail": null makes the answer unusable.
    return isObject (answer) && ! hasMember (answer, "detail") && ! hasMember (answer, "error");
}
} // namespace

//==============================================================================
void AuthTaskDispatcher::login (const juce::String& email, const juce::String& password, TextCompletion completion)
{
    // The cases are tested in a fixed order: no connection, a challenge, a token, then failure.
    // Each one dispatches one event, calls complete() once and leaves the task, so a new case
    // needs its own return as well.
    queueTask (
        [state = account, email, password, completion = std::move (completion)] (const CancelCheck& cancelled)
        {
            auto& listeners = state->events;
            const auto answer = send (
                accountPost (loginPath, { contentJson, acceptJson }, { { "email", email }, { "password", password } }),
                cancelled);
            // Also taken when the connection stood but the answer broke off, because send()
            // reports an incomplete answer as not connected.
            if (! answer.connected)
            {
                listeners.dispatchEvent (AuthEvent::loginFailed, errorPayload (networkError));
                complete (completion, false, networkError);
                return;
            }

            const auto& json = answer.json;
            const auto membersSpeak = answersByMembers (answer.status);

            // The password was accepted but a second factor is due. There is no token yet, so this
            // is reported as a failed login with the marker text. A 202 answer without "challenge"
            // goes on to the token test.
            if (membersSpeak && answer.status == 202 && hasMember (json, "challenge"))
            {
                // Has to come before the event: a listener may ask for the code at once. Storing
                // also marks the challenge as fresh, which lets the first
                // requestLoginTwoFactorCode succeed without another request.
                state->setPendingLoginChallenge (memberText (json, "challenge"),
                                                 memberText (json, "contact_type").trim().toLowerCase());
                listeners.dispatchEvent (AuthEvent::loginFailed, errorPayload (twoFactorRequired));
                complete (completion, false, twoFactorRequired);
                return;
            }

            if (membersSpeak && hasMember (json, "token"))
            {
                // Drops a challenge left by an earlier attempt; otherwise verifyLoginTwoFactorCode
                // would send the old one as its bearer token. With two empty arguments the setter
                // leaves the contact type alone, which is why that is stored separately below.
                state->setPendingLoginChallenge ({}, {});
                const auto token = normaliseAccessToken (memberText (json, "token"));
                // The cookie is preferred, and the JSON member is read when no cookie gave a
                // value.
                auto refresh = refreshTokenFromCookies (answer.headers);
                if (refresh.isEmpty())
                    refresh = memberText (json, "refresh_token");
                const auto contactType = memberText (json, "two_factor_auth_contact_type").trim().toLowerCase();
                state->setPendingContactType (contactType);

                // No challenge is pending at this point, so the two-factor calls that follow take
                // their e-mail branches, "login-send-code/" and "verify-code/".
                if (contactType.isNotEmpty())
                {
                    // The account finishes its sign-in by the e-mail way; the token is not passed on.
                    listeners.dispatchEvent (AuthEvent::loginFailed, errorPayload (twoFactorRequired));
                    complete (completion, false, twoFactorRequired);
                    return;
                }

                // needs2FA can be a constant, because the case with a contact type has already
                // returned.
                listeners.dispatchEvent (
                    AuthEvent::loginSucceeded,
                    makeObject ({ { "token", token }, { "refresh_token", refresh }, { "needs2FA", false } }));
                complete (completion, true, tokenResultText (token, refresh));
                return;
            }

            const auto message = describeFailure (json, membersSpeak, "Login failed", true);
            listeners.dispatchEvent (AuthEvent::loginFailed, errorPayload (message));
            complete (completion, false, message);
        });
}

void AuthTaskDispatcher::registerAccount (const juce::String& email, const juce::String& password,
                                          const juce::String& fullName, TextCompletion completion)
{
    // Captures no account state: a registration dispatches no events and leaves a pending login
    // challenge as it is.
    queueTask (
        [email, password, fullName, completion = std::move (completion)] (const CancelCheck& cancelled)
        {
            // The method takes one password and sends it under both names, so comparing it with a
            // repeated entry has to happen before the call.
            const auto answer = send (accountPost (registerPath, { contentJson, acceptJson },
                                                   { { "email", email },
                                                     { "password", password },
                                                     { "confirm_password", password },
                                                     { "full_name", fullName } }),
                                      cancelled);
            if (! answer.connected)
            {
                complete (completion, false, networkError);
                return;
            }

            const auto& json = answer.json;
            const auto membersSpeak = answersByMembers (answer.status);
            // A 2xx answer need not hold a token. Both texts are then empty, and the completion
            // gets true with {"token":"","refresh_token":""}.
            if (isSuccessStatus (answer.status) && isCleanObject (json))
            {
                // Passed on as it came, without unwrapping.
                complete (completion, true,
                          tokenResultText (memberText (json, "token"), memberText (json, "refresh_token")));
                return;
            }
            complete (completion, false, describeFailure (json, membersSpeak, "Signup failed", false));
        });
}

void AuthTaskDispatcher::refreshToken (const juce::String& refreshToken, TextCompletion completion)
{
    queueTask (
        [state = account, refreshToken, completion = std::move (completion)] (const CancelCheck& cancelled)
        {
            // The refresh token travels as a cookie, not in the body, which is just "{}".
            const auto answer =
                send (accountPost (refreshPath,
                                   { contentJson, acceptJson, { "Cookie", "refresh_token=" + refreshToken } }, {}),
                      cancelled);
            const auto& json = answer.json;
            if (answer.connected && answersByMembers (answer.status) && hasMember (json, "token"))
            {
                const auto token = normaliseAccessToken (memberText (json, "token"));
                // The event carries the access token alone. A new refresh token goes to the
                // completion, and its text is empty when the answer has no such member, so a
                // caller should keep its old one in that case.
                state->events.dispatchEvent (AuthEvent::tokenRefreshed, makeObject ({ { "token", token } }));
                complete (completion, true, tokenResultText (token, memberText (json, "refresh_token")));
                return;
            }
            state->events.dispatchEvent (AuthEvent::tokenRefreshFailed, {});
            complete (completion, false, juce::String ("Failed to refresh token"));
        });
}

void AuthTaskDispatcher::requestLoginTwoFactorCode (const juce::String& email, TextCompletion completion)
{
    queueTask (
        [state = account, email, completion = std::move (completion)] (const CancelCheck& cancelled)
        {
            // Taking reads the challenge and marks it as used in one step. After a login the first
            // call finds it fresh and answers "sent" without a request; a second call finds the
            // same challenge used and goes to "resend/". Without a challenge the fresh flag has no
            // effect.
            const auto taken = state->takePendingLoginChallenge();
            if (taken.challenge.isNotEmpty() && taken.fresh)
            {
                // The first code went out with the challenge.
                complete (completion, true, juce::String ("sent"));
                return;
            }

            // The resend request needs no e-mail address, since the challenge in the bearer header
            // already identifies the sign-in.
            const auto call =
                taken.challenge.isNotEmpty()
                    ? accountPost (twoFactorPath + "resend/", { acceptJson, bearer (taken.challenge), contentJson }, {})
                    : accountPost (twoFactorPath + "login-send-code/", { acceptJson, contentJson },
                                   { { "email", email } });
            const auto answer = send (call, cancelled);
            if (! answer.connected)
            {
                complete (completion, false, networkError);
                return;
            }

            if (isSuccessStatus (answer.status) && isCleanObject (answer.json))
                complete (completion, true, memberText (answer.json, "message"));
            else
                complete (completion, false, extractServerErrorMessage (answer.json, "2FA request failed"));
        });
}

void AuthTaskDispatcher::verifyLoginTwoFactorCode (const juce::String& email, const juce::String& code,
                                                   TextCompletion completion)
{
    queueTask (
        [state = account, email, code, completion = std::move (completion)] (const CancelCheck& cancelled)
        {
            // A copy; the state keeps the challenge so that a mistyped code can be tried again.
            // Taking also marks it as used, so a code requested after this attempt is really sent
            // anew.
            const auto challenge = state->takePendingLoginChallenge().challenge;
            // With a challenge the code is trimmed and exchanged; without one it is sent as
            // entered, together with the e-mail address.
            const auto call =
                challenge.isNotEmpty()
                    ? accountPost (twoFactorPath + "exchange/", { contentJson, acceptJson, bearer (challenge) },
                                   { { "code", code.trim() } })
                    : accountPost (twoFactorPath + "verify-code/", { contentJson, acceptJson },
                                   { { "email", email }, { "verification_code", code } });
            const auto answer = send (call, cancelled);
            if (! answer.connected)
            {
                complete (completion, false, networkError);
                return;
            }

            const auto& json = answer.json;
            if (isSuccessStatus (answer.status) && isCleanObject (json))
            {
                const auto hasToken = hasMember (json, "token");
                // A "token" member may itself be a JSON text that holds both tokens. From
                // "{'access_token':'a','refresh_token':'r'}" the access token becomes "a", and
                // when the answer has no "refresh_token" of its own, extractRefreshToken finds "r"
                // in the same text.
                const auto source = hasToken ? memberText (json, "token") : answer.text;
                // Without a "token" member only an "access_token" counts: the answer text itself is no token.
                const auto token = hasToken ? normaliseAccessToken (source) : extractAccessToken (source);
                const auto refresh = hasMember (json, "refresh_token") ? memberText (json, "refresh_token")
                                                                       : extractRefreshToken (source);
                if (token.isEmpty())
                {
                    complete (completion, false,
                              juce::String ("Sign-in could not be completed. Please update the app."));
                    return;
                }
                // The state drops it only if it is still this challenge, so one stored by a newer
                // login in the meantime survives.
                if (challenge.isNotEmpty())
                    state->dropPendingLoginChallenge (challenge);
                complete (completion, true, tokenResultText (token, refresh));
                return;
            }

            // Reading a member of a value that is no object gives a void var, so a list or an
            // unreadable answer ends up with an empty failureCode. That drops the challenge below,
            // whereas a network error returned earlier and kept it.
            const auto detail = json["detail"];
            const auto failureCode = isObject (detail) ? memberText (detail, "code") : juce::String();
            // A wrong or missing code may be entered again; anything else ends this sign-in.
            if (challenge.isNotEmpty() && failureCode != "code_invalid" && failureCode != "code_required")
                state->dropPendingLoginChallenge (challenge);
            complete (completion, false, extractServerErrorMessage (json, "2FA verification failed"));
        });
}

void AuthTaskDispatcher::validateToken (const juce::String& accessToken, BoolCompletion completion)
{
    // Checks a token by reading the profile with it. A refused token and a failed connection take
    // the same way out: tokenInvalid is dispatched, then the completion gets false.
    queueTask (
        [state = account, accessToken, completion = std::move (completion)] (const CancelCheck& cancelled)
        {
            const auto answer = send (profileRead (accessToken), cancelled);
            if (answer.connected && isSuccessStatus (answer.status) && isCleanObject (answer.json))
            {
                complete (completion, true);
                return;
            }
            state->events.dispatchEvent (AuthEvent::tokenInvalid, {});
            complete (completion, false);
        });
}

void AuthTaskDispatcher::getProfile (const juce::String& accessToken, ProfileCompletion completion)
{
    queueTask (
        [accessToken, completion = std::move (completion)] (const CancelCheck& cancelled)
        {
            const auto answer = send (profileRead (accessToken), cancelled);
            const auto ok = answer.connected && isSuccessStatus (answer.status) && isCleanObject (answer.json);
            // Posts to the message thread itself, and the test matters because calling an empty
            // std::function throws. The parsed answer goes along even when ok is false, so the
            // receiver has to look at ok before reading the profile.
            if (completion)
                juce::MessageManager::callAsync ([completion, ok, profile = answer.json] { completion (ok, profile); });
        });
}

void AuthTaskDispatcher::handleTokenInvalidation (const juce::String& refreshTokenText, const juce::String& message,
                                                  BoolCompletion completion)
{
    // Tries one refresh before giving the session up. refreshToken has already dispatched
    // tokenRefreshed or tokenRefreshFailed when this completion runs, so on failure listeners get
    // tokenRefreshFailed first and then tokenInvalid with the message.
    refreshToken (refreshTokenText,
                  [state = account, message, completion = std::move (completion)] (bool renewed, const juce::String&)
                  {
                      if (! renewed)
                          state->events.dispatchEvent (AuthEvent::tokenInvalid, errorPayload (message));
                      complete (completion, renewed);
                  });
}

/*
 * Holds what the account operations share: the locked sign-in state, the JSON reading and writing
 * helpers, the single place where requests are sent, and the rules that turn answers into results,
 * error texts and tokens. A request passes as a Call through send(), which gives an Answer with
 * status, headers, raw text and parsed JSON; performJsonRequest wraps this and sorts the answer
 * into a SocialAuthResult. The helpers accept values of an unexpected kind and give an empty text,
 * a fallback or a limited number for them, so callers can read server answers without checking
 * types first. AccountState is used by several tasks and by callers, so each access takes its
 * lock.
 */
#include "services/AccountRequests.h"

#include "core/CheckedFile.h"
#include "services/ServiceEndpoint.h"

#include <cmath>
#include <limits>

using namespace AccountRequests;

//==============================================================================
juce::String clientKindForWrapperType (juce::AudioProcessor::WrapperType wrapperType)
{
    // The result goes out in the client identity header. Formats without a name of their own, such
    // as LV2 and Unity, and types added later through the default are reported as "standalone".
    switch (wrapperType)
    {
        case juce::AudioProcessor::wrapperType_VST3: return "vst3";
        case juce::AudioProcessor::wrapperType_AudioUnit: return "au";
        case juce::AudioProcessor::wrapperType_AudioUnitv3: return "auv3";
        case juce::AudioProcessor::wrapperType_AAX: return "aax";
        case juce::AudioProcessor::wrapperType_Undefined:
        case juce::AudioProcessor::wrapperType_VST:
        case juce::AudioProcessor::wrapperType_Standalone:
        case juce::AudioProcessor::wrapperType_Unity:
        case juce::AudioProcessor::wrapperType_LV2:
        default: return "standalone";
    }
}

juce::String& appendClientIdentityHeaders (juce::String& headerText)
{
    // Clears the text first, so whatever the caller had in it is lost. The result has one line per
    // header, each ended by CRLF and with no blank line after the last, such as
    // "X-Orvalent-Client: vst3" followed by "X-Orvalent-Auth: 2".
    headerText = {};
    for (const auto& header : clientIdentityHeaders())
        headerText << header.first << ": " << header.second << "\r\n";
    return headerText;
}

//==============================================================================
void AuthTaskDispatcher::AccountState::setPendingLoginChallenge (const juce::String& challenge,
                                                                 const juce::String& contactType)
{
    const juce::ScopedLock sl (accountLock);
    pendingChallenge = challenge;
    // A new challenge starts unused; requestLoginTwoFactorCode takes this to mean that its first
    // code is already on the way.
    challengeUsed = false;
    // Two empty arguments mean "forget the challenge" and keep the contact type. An empty type
    // given with a real challenge does overwrite the old one.
    if (challenge.isNotEmpty() || contactType.isNotEmpty())
        pendingContactType = contactType;
}

void AuthTaskDispatcher::AccountState::dropPendingLoginChallenge (const juce::String& challenge)
{
    const juce::ScopedLock sl (accountLock);
    // The comparison guards against a late answer: if a task finishes with challenge A after a new
    // login has stored B, B stays pending.
    if (pendingChallenge == challenge)
    {
        pendingChallenge = {};
        challengeUsed = false;
    }
}

AuthTaskDispatcher::AccountState::TakenChallenge AuthTaskDispatcher::AccountState::takePendingLoginChallenge()
{
    const juce::ScopedLock sl (accountLock);
    // The flag has to be read before it is set on the next line. Both happen under one lock, so of
    // two tasks taking at the same time just one sees the challenge as fresh.
    TakenChallenge taken { pendingChallenge, ! challengeUsed };
    challengeUsed = true;
    return taken;
}

void AuthTaskDispatcher::AccountState::setPendingContactType (const juce::String& contactType)
{
    const juce::ScopedLock sl (accountLock);
    pendingContactType = contactType;
}

juce::String AuthTaskDispatcher::AccountState::getPendingContactType() const
{
    // The returned copy is made before the lock is released, so the caller holds a text that later
    // changes do not touch.
    const juce::ScopedLock sl (accountLock);
    return pendingContactType;
}

AuthTaskDispatcher::AuthTaskDispatcher() : AuthTaskDispatcher (std::make_shared<AccountState>()) {}

// Dispatchers built with the same state share its challenge, contact type and events. Members are
// initialised in the order of their declaration, so events has to stay declared before account: it
// reads from state, which account then moves away.
AuthTaskDispatcher::AuthTaskDispatcher (std::shared_ptr<AccountState> state)
    : TaskDispatcher ("AuthTaskDispatcher", 2), events (state->events), account (std::move (state))
{
}

// Cancels here rather than leaving it to the base class, because events and account are destroyed
// before the base destructor runs.
AuthTaskDispatcher::~AuthTaskDispatcher() { cancelPendingTasks(); }

juce::String AuthTaskDispatcher::getPendingContactType() const { return account->getPendingContactType(); }

//==============================================================================
namespace AccountRequests
{
namespace
{
void writeJsonString (juce::String& out, const juce::String& text)
{
    out << '"';
    // Steps through whole characters, not bytes, so text beyond ASCII is copied unchanged and
    // leaves as UTF-8.
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        switch (c)
        {
            case '"': out << "\\\""; break;
            case '\\': out << "\\\\"; break;
            case '\b': out << "\\b"; break;
            case '\f': out << "\\f"; break;
            case '\n': out << "\\n"; break;
            case '\r': out << "\\r"; break;
            case '\t': out << "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7f)
                    out << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4);
                else
                    out << juce::String::charToString (c);
        }
    }
    out << '"';
}

// Writes a value without any blanks or line breaks, with members in the order in which they were
// set. It calls itself for nested values with no limit on depth, so an object must not contain
// itself.
void writeCompactJson (juce::String& out, const juce::var& value)
{
    if (value.isString())
    {
        writeJsonString (out, value.toString());
    }
    else if (const auto* array = value.getArray())
    {
        out << '[';
        for (int i = 0; i < array->size(); ++i)
        {
            if (i > 0)
                out << ',';
            writeCompactJson (out, array->getReference (i));
        }
        out << ']';
    }
    else if (auto* object = value.getDynamicObject())
    {
        out << '{';
        const auto& properties = object->getProperties();
        for (int i = 0; i < properties.size(); ++i)
        {
            if (i > 0)
                out << ',';
            writeJsonString (out, properties.getName (i).toString());
            out << ':';
            writeCompactJson (out, properties.getValueAt (i));
        }
        out << '}';
    }
    else if (value.isInt() || value.isInt64() || value.isBool() || value.isDouble())
    {
        out << juce::JSON::toString (value, true, 15); // a number not finite is "null"
    }
    else
    {
        // Covers void and undefined values and kinds that JSON cannot express, so the output stays
        // well formed.
        out << "null";
    }
}

int clampedInt (juce::int64 value)
{
    // The limits are applied in 64 bits before the cast: 3000000000 gives 2147483647 instead of
    // wrapping to a negative number.
    return (int) juce::jlimit ((juce::int64) std::numeric_limits<int>::min(),
                               (juce::int64) std::numeric_limits<int>::max(), value);
}

juce::String lowerTrimmed (const juce::String& text) { return text.trim().toLowerCase(); }

} // namespace

bool isObject (const juce::var& value) { return ! value.isArray() && value.getDynamicObject() != nullptr; }

bool hasMember (const juce::var& value, const char* name)
{
    // A member that is present but null counts as there. Callers that need a usable value have to
    // look at its text as well.
    return isObject (value) && value.getDynamicObject()->hasProperty (name);
}

juce::String asText (const juce::var& value)
{
    if (value.isVoid() || value.isUndefined())
        return {};
    // Nested values come back as JSON text. A "token" sent as an object therefore reaches
    // normaliseAccessToken in a form from which it can still pick the token.
    if (value.isArray() || value.getDynamicObject() != nullptr)
        return toCompactJson (value);
    // Written out because var::toString gives "1" or "0" for a bool.
    if (value.isBool())
        return (bool) value ? "true" : "false";
    return value.toString();
}

juce::String memberText (const juce::var& value, const char* name)
{
    // A missing member, a null and an empty text all give "", so use hasMember where the
    // difference matters.
    return hasMember (value, name) ? asText (value[name]) : juce::String();
}

int memberInt (const juce::var& value, const char* name, int fallback)
{
    // The fallback stands for a missing member or a number that is not finite. Other present
    // members are converted, and one that cannot be gives 0: an "interval" of null yields 0, which
    // startDeviceCode raises to 1, not its fallback of 5.
    if (! hasMember (value, name))
        return fallback;

    const auto member = value[name];
    if (member.isDouble())
    {
        const auto number = (double) member;
        if (! std::isfinite (number))
            return fallback;
        // Limited before the cast, because casting a double outside the int range is undefined
        // behaviour. Fractions are cut off, so 4.9 gives 4.
        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(),
                                   number);
    }
    if (member.isString())
        return clampedInt (member.toString().trimStart().getLargeIntValue());
    if (member.isInt() || member.isInt64() || member.isBool())
        return clampedInt ((juce::int64) member);
    return 0;
}

juce::var makeObject (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    // The var returned below takes over the object through its reference count, so nobody has to
    // delete it. A name listed twice keeps the last value.
    auto* object = new juce::DynamicObject();
    for (const auto& member : members)
        object->setProperty (member.first, member.second);
    return juce::var (object);
}

juce::var errorPayload (const juce::String& message) { return makeObject ({ { "errorMessage", message } }); }

juce::String toCompactJson (const juce::var& value)
{
    juce::String out;
    writeCompactJson (out, value);
    return out;
}

juce::String tokenResultText (const juce::String& token, const juce::String& refreshToken)
{
    // Both members are written even when empty, so whoever parses a completion text finds the same
    // shape each time.
    return toCompactJson (makeObject ({ { "token", token }, { "refresh_token", refreshToken } }));
}

HttpTransport::Headers clientIdentityHeaders()
{
    // The wrapper sets its type before it makes the processor, so before any request can be queued.
    return { { "X-Orvalent-Client", clientKindForWrapperType (juce::PluginHostType::getPluginLoadedAs()) },
             { "X-Orvalent-Auth", "2" } };
}

// Joins the two without adding a slash, so the paths are written without a leading one and the
// base URL has to end in one.
juce::String addressOf (const juce::String& path) { return ServiceEndpoint::getBaseUrl() + path; }

// Carries out one request and blocks the calling task until it is answered, fails or is cancelled.
Answer send (const Call& call, const TaskDispatcher::CancelCheck& cancelled)
{
    // With the online switch off (test and check runs) nothing leaves but to a local test server.
    if (! ServiceEndpoint::areOnlineChecksEnabled())
        return {};

    // Fields that are not assigned below keep what makeRequest put into them.
    auto request = ServiceEndpoint::makeRequest ({});
    request.url = call.address;
    request.method = call.body.has_value() ? "POST" : "GET";
    request.headers = call.headers;
    // The byte count leaves out the terminating zero, so the body is exactly the JSON text. It
    // must be the UTF-8 count, as the number of characters is smaller for text such as "é".
    if (call.body.has_value())
        request.body.append (call.body->toRawUTF8(), call.body->getNumBytesAsUTF8());
    request.timeoutMs = call.timeoutMs;
    request.maxRedirects = call.maxRedirects;
    request.shouldCancel = cancelled;

    juce::MemoryBlock body;
    const auto response = HttpTransport::fetch (request, body, 1u << 20);

    Answer answer;
    // An answer that broke off counts as no connection, so half a JSON text is not parsed and the
    // caller gets no status for it.
    answer.connected = response.connected && response.complete;
    if (! answer.connected)
        return answer;

    answer.status = response.status;
    answer.headers = response.headers;
    // The length is passed because the received bytes do not end in a zero. The raw text is kept
    // beside the parsed value for verifyLoginTwoFactorCode, which searches it for tokens.
    answer.text = juce::String::fromUTF8 (static_cast<const char*> (body.getData()), (int) body.getSize());
    answer.json = CheckedFile::parseJson (body);
    return answer;
}

bool isSuccessStatus (int status) { return status >= 200 && status <= 299; }

// Says whether the members of an answer may be interpreted. 200 and 404 qualify; 302 and 503 do
// not, since such answers often come from a server in between and not from the service itself.
bool answersByMembers (int status) { return isSuccessStatus (status) || (status >= 400 && status <= 499); }
} // namespace AccountRequests

//==============================================================================
AuthTaskDispatcher::SocialAuthResult AuthTaskDispatcher::performJsonRequest (const juce::String& address,
                                                                             const std::optional<juce::var>& body,
                                                                             const juce::String& bearerToken,
                                                                             const CancelCheck& cancelled)
{
    Call call;
    call.address = address;
    call.timeoutMs = 20000;
    // No redirect is followed, so a 3xx status that comes back ends as a failure such as
    // "http_302".
    call.maxRedirects = 0;
    call.headers = clientIdentityHeaders();
    call.headers.emplace_back ("Accept", "application/json");
    // An absent body gives neither a Content-Type nor a POST; an empty JSON object would give
    // both.
    if (body.has_value())
    {
        call.body = toCompactJson (*body);
        call.headers.emplace_back ("Content-Type", "application/json");
    }
    if (bearerToken.isNotEmpty())
        call.headers.emplace_back ("Authorization", "Bearer " + bearerToken);

    SocialAuthResult result;
    const auto answer = send (call, cancelled);
    if (! answer.connected)
    {
        result.errorCode = "network_error";
        result.errorMessage = "Network error";
        return result;
    }

    result.statusCode = answer.status;
    result.response = answer.json;
    const auto& json = result.response;

    if (hasMember (json, "detail"))
    {
        // "detail" comes as an object or as plain text. {"code":"x","message":"m"} fills code and
        // message; "Not found" fills the message alone, and the code is then made from the status
        // at the end, giving "http_404".
        const auto detail = json["detail"];
        if (isObject (detail))
        {
            if (hasMember (detail, "code"))
                result.errorCode = memberText (detail, "code");
            if (hasMember (detail, "message"))
                result.errorMessage = memberText (detail, "message");
        }
        if (result.errorMessage.isEmpty())
            result.errorMessage = describeErrorValue (detail);
    }
    // Runs after "detail" and replaces its code, but keeps a message already found. With
    // {"error":"authorization_pending"} both the code and the message become that text, which is
    // what a polling caller compares.
    if (hasMember (json, "error") && json["error"].isString())
    {
        result.errorCode = json["error"].toString();
        if (result.errorMessage.isEmpty())
            result.errorMessage = result.errorCode;
    }

    if (isSuccessStatus (answer.status))
    {
        if (hasMember (json, "token"))
        {
            result.token = normaliseAccessToken (memberText (json, "token"));
            result.refreshToken = memberText (json, "refresh_token");
            if (hasMember (json, "two_factor_auth_contact_type"))
                result.contactType = lowerTrimmed (memberText (json, "two_factor_auth_contact_type"));
            if (const auto user = json["user"]; hasMember (user, "email"))
                result.email = memberText (user, "email").trim();
            // A "token" member that yields no usable token is a failure despite the 2xx status;
            // without another code it ends as "http_200".
            result.success = result.token.isNotEmpty();
        }
        else if (result.errorCode.isEmpty())
        {
            result.success = true;
            if (hasMember (json, "email"))
                result.email = memberText (json, "email").trim();
        }
    }

    if (hasMember (json, "approved_via") && json["approved_via"].isString())
        result.approvedVia = lowerTrimmed (json["approved_via"].toString());

    // Gives each failure a code, so callers can branch on errorCode alone. A message found earlier
    // is kept and "HTTP 404" is used just where there is none.
    if (! result.success && result.errorCode.isEmpty())
    {
        result.errorCode = "http_" + juce::String (result.statusCode);
        if (result.errorMessage.isEmpty())
            result.errorMessage = "HTTP " + juce::String (result.statusCode);
    }
    return result;
}

//==============================================================================
juce::String AuthTaskDispatcher::extractServerErrorMessage (const juce::var& answer, const juce::String& fallback)
{
    if (! hasMember (answer, "detail"))
        return fallback;

    const auto detail = answer["detail"];
    // Known codes come first, so the user gets the translated text even when the server sent a
    // message of its own.
    if (const auto mapped = mapAuthErrorCode (detail); mapped.isNotEmpty())
        return mapped;
    if (hasMember (detail, "message"))
        return memberText (detail, "message");
    // A string or number as it is; a list or an object without "message" flattened for reading.
    return detail.isString() || detail.isInt() || detail.isInt64() || detail.isDouble() ? asText (detail)
                                                                                        : describeErrorValue (detail);
}

juce::String AuthTaskDispatcher::mapAuthErrorCode (const juce::var& detail)
{
    // A plain text has no code, so it can match by its beginning alone; in an object either the
    // code or the message may match.
    const auto detailIsObject = isObject (detail);
    const auto code = detailIsObject ? memberText (detail, "code") : juce::String();
    const auto message = detailIsObject ? memberText (detail, "message") : asText (detail);

    if (code == "too_many_requests" || message.startsWith ("Too many incorrect codes"))
        return translateAccountText ("twofactor_err_locked");

    if (code == "login_delayed")
    {
        // A missing, zero or negative "retry_after" is shown as 1, and 30 is shown as 30, so the
        // text does not announce a wait of nothing.
        const auto wait = detailIsObject ? memberInt (detail, "retry_after", 1) : 1;
        return translateAccountText ("login_err_delayed").replace ("{seconds}", juce::String (wait < 2 ? 1 : wait));
    }

    if (code == "challenge_burned")
        return translateAccountText ("twofactor_err_burned");

    if (code == "challenge_expired" || code == "challenge_invalid" || code == "challenge_required")
        return translateAccountText ("twofactor_err_expired");

    // Empty means "not a known code", and callers then go on to their own way of describing the
    // value.
    return {};
}

juce::String AuthTaskDispatcher::describeErrorValue (const juce::var& value)
{
    // Returned without quotes, unlike in toCompactJson, because the result is meant for reading.
    if (value.isString())
        return value.toString();

    if (const auto* array = value.getArray())
    {
        juce::StringArray parts;
        for (const auto& element : *array)
            parts.add (describeErrorValue (element));
        return parts.joinIntoString (", ");
    }

    if (auto* object = value.getDynamicObject())
    {
        // Lists are joined with commas and members with semicolons, so nested errors stay apart:
        // {"email":["Taken","Too long"],"name":"Short"} becomes "email: Taken, Too long; name:
        // Short".
        juce::StringArray parts;
        const auto& properties = object->getProperties();
        for (int i = 0; i < properties.size(); ++i)
        {
            const auto name = properties.getName (i).toString();
            const auto text = describeErrorValue (properties.getValueAt (i));
            parts.add (name.isEmpty() ? text : name + ": " + text);
        }
        return parts.joinIntoString ("; ");
    }

    return toCompactJson (value);
}

//==============================================================================
juce::String AuthTaskDispatcher::stripBearerPrefix (const juce::String& text)
{
    // The prefix counts in any case and after leading blanks, but needs the blank behind it: "
    // bearer abc " gives "abc", while "Bearerabc" is left whole. One prefix is removed, not
    // several.
    if (text.trimStart().startsWithIgnoreCase ("Bearer "))
        return text.fromFirstOccurrenceOf ("Bearer ", false, true).trim();
    return text.trim();
}

juce::String AuthTaskDispatcher::extractAccessToken (const juce::String& text)
{
    const auto parsed = CheckedFile::parseJson (text);
    // "access_token" wins over "token" by its presence, even if its value is empty. A text that
    // does not parse to an object has neither and gives an empty result.
    if (hasMember (parsed, "access_token"))
        return memberText (parsed, "access_token");
    if (hasMember (parsed, "token"))
        return memberText (parsed, "token");
    return {};
}

juce::String AuthTaskDispatcher::normaliseAccessToken (const juce::String& text)
{
    const auto stripped = stripBearerPrefix (text);
    // Without a brace the text cannot be a JSON object and is taken as the token itself, which is
    // the usual case.
    if (! stripped.containsChar ('{'))
        return stripped;
    if (const auto token = extractAccessToken (stripped); token.isNotEmpty())
        return token;
    // A second try for objects written with single quotes: {'access_token': 'abc'} gives "abc". It
    // comes after the plain try because the replacement would spoil valid JSON with an apostrophe
    // inside a value.
    if (const auto token = extractAccessToken (stripped.replace ("'", "\"")); token.isNotEmpty())
        return token;
    // Nothing could be extracted, so the text goes back as it is, braces included; the result is
    // therefore empty only for an empty input or a bare prefix.
    return stripped;
}

juce::String AuthTaskDispatcher::readRefreshTokenMember (const juce::String& text)
{
    return memberText (CheckedFile::parseJson (text), "refresh_token");
}

juce::String AuthTaskDispatcher::extractRefreshToken (const juce::String& text)
{
    const auto trimmed = text.trim();
    // A plain token carries no refresh token. Unlike normaliseAccessToken, this gives back an
    // empty text rather than the input, so an access token is not mistaken for a refresh token.
    if (! trimmed.containsChar ('{'))
        return {};
    if (const auto token = readRefreshTokenMember (trimmed); token.isNotEmpty())
        return token;
    return readRefreshTokenMember (trimmed.replace ("'", "\""));
}

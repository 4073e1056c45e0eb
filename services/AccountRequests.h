#pragma once

#include "platform/HttpTransport.h"
#include "services/AuthTaskDispatcher.h"

#include <initializer_list>
#include <optional>
#include <utility>

/** What the account operations share: the event system and the pending login challenge. */
struct AuthTaskDispatcher::AccountState
{
    EventSystem<AuthEvent> events;
    juce::CriticalSection accountLock;
    juce::String pendingContactType;
    juce::String pendingChallenge;
    bool challengeUsed = false;

    /** Sets the challenge as not yet used; the contact type only when either text is set. */
    void setPendingLoginChallenge (const juce::String& challenge, const juce::String& contactType);

    /** Drops the challenge when it is still the given one (a newer sign-in may have replaced it). */
    void dropPendingLoginChallenge (const juce::String& challenge);

    struct TakenChallenge
    {
        juce::String challenge;
        /** The challenge had not been taken before. */
        bool fresh = false;
    };
    /** A copy of the challenge; marks it used. */
    TakenChallenge takePendingLoginChallenge();

    void setPendingContactType (const juce::String& contactType);
    juce::String getPendingContactType() const;
};

/** The pieces the account operations build their requests and read their answers with. */
namespace AccountRequests
{
/** An object (juce::var counts arrays as objects too). */
bool isObject (const juce::var& value);
bool hasMember (const juce::var& value, const char* name);

/** A member as text: a string as it is, a number in decimal, an array or object as its compact
    JSON; empty when absent. */
juce::String memberText (const juce::var& value, const char* name);
/** A value as text, as memberText reads members. */
juce::String asText (const juce::var& value);
/** A member as a 32-bit integer (a number truncated and clamped, a string read as its leading
    number), or the fallback when absent. */
int memberInt (const juce::var& value, const char* name, int fallback);

/** An object with these members, in this order. */
juce::var makeObject (std::initializer_list<std::pair<const char*, juce::var>> members);
/** The payload of a failure event: {"errorMessage": message}. */
juce::var errorPayload (const juce::String& message);
/** One line of JSON without any white space between tokens. */
juce::String toCompactJson (const juce::var& value);
/** {"token":…,"refresh_token":…} as compact text. */
juce::String tokenResultText (const juce::String& token, const juce::String& refreshToken);

/** The client identity header lines, in order. */
HttpTransport::Headers clientIdentityHeaders();

/** The service base followed by the path. */
juce::String addressOf (const juce::String& path);

/** One request as an operation sends it. */
struct Call
{
    juce::String address;
    /** In order. A value holding a line break refuses the whole request: nothing is sent. */
    HttpTransport::Headers headers;
    /** Sent as the POST data; no body means GET. */
    std::optional<juce::String> body;
    int timeoutMs = 15000;
    int maxRedirects = 0;
};

struct Answer
{
    /** The whole answer arrived. */
    bool connected = false;
    int status = 0;
    juce::String text;
    /** The parsed text; void when it is not JSON. */
    juce::var json;
    HttpTransport::Headers headers;
};

/** Sends the call and reads the whole answer (blocking). A cancelled, refused or cut-short transfer
    is not connected, and so is every call while the online switch is off without a local base. */
Answer send (const Call& call, const TaskDispatcher::CancelCheck& cancelled);

bool isSuccessStatus (int status);

/** Statuses whose answer members decide the outcome: 2xx and 4xx. Anything else (a server error,
    an unfollowed redirect) always takes an operation's failure path. */
bool answersByMembers (int status);
/** Calls the completion when it is set. */
template <typename Completion, typename... Args>
void complete (const Completion& completion, Args&&... args)
{
    if (completion)
        completion (std::forward<Args> (args)...);
}
} // namespace AccountRequests

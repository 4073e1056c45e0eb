#pragma once

#include "services/TaskDispatcher.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

/** The text of a translation key in the interface language, through the translator the interface installs
    at start-up (installInterfaceHooks); the key itself while none is installed. Any thread. */
juce::String translateAccountText (const juce::String& key);

/** Installs the translator of the account texts: once, at start-up, before the first request starts. */
void installAccountTextTranslator (std::function<juce::String (const juce::String&)> translator);

/** The client kind that the account service is told: "vst3", "au", "auv3", "aax", else "standalone". */
juce::String clientKindForWrapperType (juce::AudioProcessor::WrapperType wrapperType);

/** Sets the text to the client identity header lines ("X-Orvalent-Client", then "X-Orvalent-Auth: 2",
    each ended by CR LF) for the wrapper this code runs in, and returns it. */
juce::String& appendClientIdentityHeaders (juce::String& headerText);

/**
    Runs the account requests and the version check; two worker threads.

    Every account operation copies its arguments and completion into a task and returns at once.
    Completions run on the worker that ran the request (getProfile's on the message thread); an
    empty completion is not called. Events reach the listeners of `events` on the message thread.

    Running requests watch the dispatcher's cancellation and end within about a second; their
    completions still run, with the network failure. While the online switch of ServiceEndpoint is
    off (test runs) without a local base, every request fails as unconnected and nothing is sent.

    Tokens, passwords, challenges and cookies leave only through completions and event payloads:
    nothing here logs, and no failure text quotes them.
*/
class AuthTaskDispatcher : public TaskDispatcher
{
public:
    AuthTaskDispatcher();
    ~AuthTaskDispatcher() override;

    /** The result of one account request. */
    struct SocialAuthResult
    {
        bool success = false;
        /** 0 when no answer arrived. */
        int statusCode = 0;
        juce::String token;
        juce::String refreshToken;
        /** Trimmed and lower-cased. */
        juce::String contactType;
        juce::String email;
        /** Trimmed and lower-cased. */
        juce::String approvedVia;
        /** The service's code, else "http_<status>" or "network_error". */
        juce::String errorCode;
        /** The service's message, else "HTTP <status>" or "Network error". */
        juce::String errorMessage;
        /** The parsed answer; void when there is none or it is not JSON. */
        juce::var response;
    };

    struct DeviceCodeSession
    {
        juce::String deviceCode;
        juce::String userCode;
        juce::String verificationUri;
        juce::String verificationUriComplete;
        /** Seconds between polls, at least 1. */
        int interval = 5;
        /** Seconds the device code is valid, at least 30. */
        int expiresIn = 300;
    };

    struct PendingApproval
    {
        juce::String userCode;
        juce::String client;
        juce::String deviceLabel;
        juce::String providerHint;
        int expiresIn = 0;
    };

    struct ApproverToken
    {
        juce::String token;
        int expiresIn = 0;
        juce::String client;
        bool keyRegistered = false;
    };

    /** The approving device's platform attestation, forwarded to the service unread. */
    struct AttestationProof
    {
        juce::String platform;
        juce::String keyId;
        juce::String attestation;
        juce::String assertion;
        juce::String integrityToken;
        juce::String packageName;
    };

    using TextCompletion = std::function<void (bool, const juce::String&)>;
    using BoolCompletion = std::function<void (bool)>;
    using ProfileCompletion = std::function<void (bool, const juce::var&)>;
    using ResultCompletion = std::function<void (const SocialAuthResult&)>;
    using DeviceCodeCompletion = std::function<void (bool, const DeviceCodeSession&, const juce::String&)>;
    using PendingCompletion = std::function<void (const SocialAuthResult&, const PendingApproval&)>;
    using ChallengeCompletion =
        std::function<void (bool, const juce::String& challenge, const juce::String& nonce, const juce::String&)>;
    using ApproverCompletion = std::function<void (const SocialAuthResult&, const ApproverToken&)>;

    //==============================================================================
    // Request core

    /** Sends one JSON request (POST with a body, GET without) and reads the answer; blocking. An empty
        bearer token sends no Authorization line. 20 s time-out, no redirects. */
    static SocialAuthResult performJsonRequest (const juce::String& address, const std::optional<juce::var>& body,
                                                const juce::String& bearerToken, const CancelCheck& cancelled = {});

    /** The text to show for a failed two-factor request. */
    static juce::String extractServerErrorMessage (const juce::var& answer, const juce::String& fallback);
    /** The translated text of a known service code in a "detail" value, else empty. */
    static juce::String mapAuthErrorCode (const juce::var& detail);
    /** A flat text of a JSON value: arrays joined with ", ", objects as "name: value" joined with "; ". */
    static juce::String describeErrorValue (const juce::var& value);

    static juce::String stripBearerPrefix (const juce::String& text);
    static juce::String extractAccessToken (const juce::String& text);
    static juce::String normaliseAccessToken (const juce::String& text);
    static juce::String readRefreshTokenMember (const juce::String& text);
    static juce::String extractRefreshToken (const juce::String& text);

    //==============================================================================
    // Password sign-in, registration, token refresh, two factors and profile

    void login (const juce::String& email, const juce::String& password, TextCompletion completion);
    void registerAccount (const juce::String& email, const juce::String& password, const juce::String& fullName,
                          TextCompletion completion);
    void refreshToken (const juce::String& refreshToken, TextCompletion completion);
    void requestLoginTwoFactorCode (const juce::String& email, TextCompletion completion);
    void verifyLoginTwoFactorCode (const juce::String& email, const juce::String& code, TextCompletion completion);
    void validateToken (const juce::String& accessToken, BoolCompletion completion);
    /** The completion is posted to the message thread. */
    void getProfile (const juce::String& accessToken, ProfileCompletion completion);
    /** Renews the token; when that fails, raises tokenInvalid with the message. */
    void handleTokenInvalidation (const juce::String& refreshToken, const juce::String& message,
                                  BoolCompletion completion);

    //==============================================================================
    // Device sign-in

    void startDeviceCode (const juce::String& providerHint, const juce::String& client, const juce::String& deviceLabel,
                          DeviceCodeCompletion completion);
    void pollDeviceToken (const juce::String& deviceCode, ResultCompletion completion);
    void getDevicePending (const juce::String& accessToken, const juce::String& userCode, PendingCompletion completion);
    void approveDevice (const juce::String& accessToken, const juce::String& userCode, ResultCompletion completion);
    void denyDevice (const juce::String& accessToken, const juce::String& userCode, ResultCompletion completion);
    void getApproverChallenge (const juce::String& accessToken, ChallengeCompletion completion);
    void mintApproverToken (const juce::String& accessToken, const juce::String& challenge,
                            const AttestationProof& proof, ApproverCompletion completion);
    void linkIdentity (const juce::String& accessToken, const juce::String& provider, const juce::String& identityToken,
                       const juce::String& nonce, const juce::String& password, const juce::String& authorizationCode,
                       const juce::String& clientId, ResultCompletion completion);
    void submitNativeIdentityToken (const juce::String& provider, const juce::String& identityToken,
                                    const juce::String& nonce, const juce::String& fullName,
                                    const juce::String& authorizationCode, const juce::String& clientId,
                                    ResultCompletion completion);

    /** Where the second-factor code goes, as the service last named it (lower case). */
    juce::String getPendingContactType() const;

    /** The event system and the login challenge state, shared with the queued tasks so that a task
        still running when the dispatcher goes never touches freed state. */
    struct AccountState;

private:
    explicit AuthTaskDispatcher (std::shared_ptr<AccountState> state);

public:
    EventSystem<AuthEvent>& events;

private:
    std::shared_ptr<AccountState> account;
};

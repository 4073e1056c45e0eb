#pragma once

#include "services/TaskDispatcher.h"

#include <functional>
#include <vector>

/**
    Asks the maker's service whether a newer release exists: GET "crossfeed/version/" below the
    service base with only "Accept: application/json", 30 s time-out, at most 5 redirects (https).
    Stateless; checkForUpdates blocks and runs on a worker, queueCheck runs it on the account
    dispatcher and hands the result to the message thread.
*/
class VersionCheckService
{
public:
    /** The parsed answer of the service. */
    struct VersionInfo
    {
        juce::String currentVersion;
        juce::String releaseDate;
        /** The lines for the language (else "en") joined with "\n". */
        juce::String releaseNotes;
        juce::String updateMessage { "A new version is available!" };
        juce::String macUrl, macx86Url, macAuv2Url, macx86Auv2Url, windowsUrl;
        /** download_urls.linux: the address this build offers; empty means no download is offered. */
        juce::String linuxUrl;
        bool forceUpdate = false;
    };

    /** Translates an error key; an empty function gives "[key]", as the language tables do for these keys. */
    using Translate = std::function<juce::String (const juce::String& key)>;

    /** One finished check, as handed back to the message thread. */
    struct CheckResult
    {
        bool success = false;
        VersionInfo info;
        /** The error text of a failed check. */
        juce::String error;
        /** The check was asked for by the user (captured when it was queued). */
        bool manual = false;

        /** Succeeded and names a later version than the installed one. */
        bool isUpdateAvailable() const;
        /** An update dialog opens for every newer release. */
        bool shouldShowUpdateDialog() const { return isUpdateAvailable(); }
        /** The notes start unfolded for a manual check, folded for an automatic one. */
        bool shouldExpandNotes() const { return manual; }
        /** The "You're Up to Date!" box: only a manual check that found nothing newer. */
        bool shouldShowUpToDateBox() const { return success && ! isUpdateAvailable() && manual; }
        /** The failure box: only a manual check that failed; an automatic one fails silently. */
        bool shouldShowFailureBox() const { return ! success && manual; }
    };

    /** Period of the automatic checks: 24 hours. */
    static constexpr int automaticCheckIntervalMs = 86400000;

    /** The installed version, "0.9.17". */
    static juce::String getCurrentVersion();

    /** Cut at every "."; each token read like atol ("10rc" is 10, "" and "x" are 0); "" gives no tokens. */
    static std::vector<int> parseVersionComponents (const juce::String& version);

    /** True when candidate is later than current, comparing components padded with zeros. */
    static bool isNewerVersion (const juce::String& current, const juce::String& candidate);

    /** Fills info from a parsed answer object for the language code ("en", "ru", "jp", ...). */
    static VersionInfo parseVersionInfo (const juce::var& answer, const juce::String& languageCode);

    /** Runs the request (blocking). On failure returns false with error set: the connection-failed,
        service-error (followed by the status code), invalid-response or exception texts, or the
        server's own "error" text. A cancelled request fails as a connection failure. */
    static bool checkForUpdates (const juce::String& languageCode, VersionInfo& info, juce::String& error,
                                 const Translate& translate = {}, const TaskDispatcher::CancelCheck& cancelled = {});

    /**
        Queues one check on the account dispatcher (re-created when it had been shut down). The
        result is posted to the message thread; a check cancelled by the dispatcher (the last
        processor went away) posts nothing. Returns false, queueing nothing, while online checks
        are off (the test switch without a local base).
    */
    static bool queueCheck (const juce::String& languageCode, bool manual, Translate translate,
                            std::function<void (const CheckResult&)> onResult);
};

/*
 * Fetches a small JSON answer over HTTP and turns it into a typed result that tells whether a
 * later release exists. queueCheck hands checkForUpdates to a dispatcher worker, which fetches the
 * body, checks it step by step, passes a valid object to parseVersionInfo and posts the outcome to
 * the message thread. The comparison with the installed version comes later, when a caller asks
 * the CheckResult. No function here keeps state between calls; data travels in arguments and
 * captured copies.
 */
#include "services/VersionCheckService.h"

#include "core/CheckedFile.h"

#include "services/ServiceEndpoint.h"
#include "services/TaskDispatcherServices.h"

#include <cstdlib>
#include <exception>
#include <limits>

namespace
{
// Calling an empty std::function would throw, hence the test before the call.
juce::String translated (const VersionCheckService::Translate& translate, const juce::String& key)
{
    return translate ? translate (key) : "[" + key + "]";
}

/** A JSON object (juce::var counts arrays as objects too). */
bool isJsonObject (const juce::var& value) { return ! value.isArray() && value.getDynamicObject() != nullptr; }

// Callers ask this first because reading an absent key gives a void var, whose empty text would
// overwrite a default already in the field.
bool hasKey (const juce::var& object, const char* key)
{
    const auto* dynamic = object.getDynamicObject();
    return dynamic != nullptr && dynamic->hasProperty (key);
}

// A value that is not an array gives an empty string.
juce::String joinedLines (const juce::var& lines)
{
    juce::StringArray texts;
    if (const auto* array = lines.getArray())
        for (const auto& line : *array)
            texts.add (line.toString());
    return texts.joinIntoString ("\n");
}
} // namespace

juce::String VersionCheckService::getCurrentVersion()
{
#ifdef JucePlugin_VersionString
    return JucePlugin_VersionString;
#else
    return "0.9.17";
#endif
}

std::vector<int> VersionCheckService::parseVersionComponents (const juce::String& version)
{
    std::vector<int> components;
    if (version.isEmpty())
        return components;

    juce::StringArray tokens;
    // The empty third argument means there are no quote characters, so a quoted dot splits like
    // any other.
    tokens.addTokens (version, ".", {});
    for (const auto& token : tokens)
    {
        // long has 32 or 64 bits depending on the platform, so the value is clamped before the
        // cast: 3000000000 in a 64-bit long becomes 2147483647.
        const auto value = std::atol (token.toRawUTF8());
        components.push_back (
            (int) juce::jlimit ((long) std::numeric_limits<int>::min(), (long) std::numeric_limits<int>::max(), value));
    }
    return components;
}

bool VersionCheckService::isNewerVersion (const juce::String& current, const juce::String& candidate)
{
    auto a = parseVersionComponents (current);
    auto b = parseVersionComponents (candidate);
    const auto length = juce::jmax (a.size(), b.size());
    // Padding makes "1.0" equal to "1.0.0". The first difference decides: "0.9.17" against "0.10"
    // compares {0, 9, 17} with {0, 10, 0} and is settled by 10 > 9.
    a.resize (length, 0);
    b.resize (length, 0);

    for (size_t i = 0; i < length; ++i)
        if (a[i] != b[i])
            return b[i] > a[i];
    return false;
}

VersionCheckService::VersionInfo VersionCheckService::parseVersionInfo (const juce::var& answer,
                                                                        const juce::String& code)
{
    // The code is used as a juce::Identifier below, which must not be empty. Anything but
    // lower-case letters, such as "EN" or "pt-BR", falls back to "en".
    const auto languageCode =
        code.isNotEmpty() && code.containsOnly ("abcdefghijklmnopqrstuvwxyz") ? code : juce::String ("en");
    VersionInfo info;
    if (hasKey (answer, "current_version"))
        info.currentVersion = answer["current_version"].toString();
    if (hasKey (answer, "release_date"))
        info.releaseDate = answer["release_date"].toString();

    if (const auto notes = answer["release_notes"]; isJsonObject (notes))
    {
        // The type is part of the choice: an entry for the language that is not an array is passed
        // over in favour of an "en" array.
        if (hasKey (notes, languageCode.toRawUTF8()) && notes[juce::Identifier (languageCode)].isArray())
            info.releaseNotes = joinedLines (notes[juce::Identifier (languageCode)]);
        else if (hasKey (notes, "en") && notes["en"].isArray())
            info.releaseNotes = joinedLines (notes["en"]);
    }

    if (const auto message = answer["update_message"]; isJsonObject (message))
    {
        // Here the key alone decides, whatever the type of its value. With neither key the default
        // sentence of VersionInfo stays.
        if (hasKey (message, languageCode.toRawUTF8()))
            info.updateMessage = message[juce::Identifier (languageCode)].toString();
        else if (hasKey (message, "en"))
            info.updateMessage = message["en"].toString();
    }

    if (hasKey (answer, "force_update"))
        info.forceUpdate = (bool) answer["force_update"];

    if (const auto urls = answer["download_urls"]; isJsonObject (urls))
    {
        const auto read = [&urls] (const char* key)
        { return hasKey (urls, key) ? urls[key].toString() : juce::String(); };
        info.macUrl = read ("mac");
        info.macx86Url = read ("macx86");
        info.macAuv2Url = read ("mac_auv2");
        info.macx86Auv2Url = read ("macx86_auv2");
        info.windowsUrl = read ("windows");
        info.linuxUrl = read ("linux");
    }
    return info;
}

bool VersionCheckService::checkForUpdates (const juce::String& languageCode, VersionInfo& info, juce::String& error,
                                           const Translate& translate, const TaskDispatcher::CancelCheck& cancelled)
{
    // The outputs are cleared first so that a failed call shows nothing of an earlier one.
    // updateMessage is emptied separately because a fresh VersionInfo carries its default
    // sentence.
    info = VersionInfo();
    info.updateMessage = {};
    error = {};

    try
    {
        auto request = ServiceEndpoint::makeRequest ("crossfeed/version/");
        request.headers = { { "Accept", "application/json" } };
        request.timeoutMs = 30000;
        request.maxRedirects = 5;
        request.shouldCancel = cancelled;

        juce::MemoryBlock body;
        const auto response = HttpTransport::fetch (request, body, 1u << 20);
        // The tests run from transport to content and the first failure sets the text, so a 404 is
        // reported by its number even when its body holds JSON.
        if (! response.connected)
        {
            error = translated (translate, "version_check_connection_failed");
            return false;
        }
        if (response.status < 200 || response.status > 299)
        {
            error = translated (translate, "version_check_service_error") + juce::String (response.status);
            return false;
        }

        // An incomplete body is not parsed; the void var in its place fails the object test and
        // ends as an invalid response.
        const auto answer = response.complete ? CheckedFile::parseJson (body) : juce::var();
        if (! isJsonObject (answer))
        {
            error = translated (translate, "version_check_invalid_response");
            return false;
        }
        if (hasKey (answer, "error"))
        {
            error = answer["error"].toString();
            return false;
        }

        info = parseVersionInfo (answer, languageCode);
        return true;
    }
    catch (const std::exception& e)
    {
        info = VersionInfo();
        info.updateMessage = {};
        error = translated (translate, "version_check_exception") + e.what();
        return false;
    }
}

bool VersionCheckService::CheckResult::isUpdateAvailable() const
{
    // An empty currentVersion pads to zeros, so "0.9.17" against "" compares with 0.0.0 and offers
    // no update.
    return success && isNewerVersion (getCurrentVersion(), info.currentVersion);
}

bool VersionCheckService::queueCheck (const juce::String& languageCode, bool manual, Translate translate,
                                      std::function<void (const CheckResult&)> onResult)
{
    // Both early exits come before anything is queued, so after false onResult is not called.
    if (! ServiceEndpoint::areOnlineChecksEnabled())
        return false;

    auto* dispatcher = TaskDispatcherServices::getInstance().getAuthDispatcher();
    if (dispatcher == nullptr)
        return false;

    dispatcher->queueTask (
        [languageCode, manual, translate = std::move (translate),
         onResult = std::move (onResult)] (const TaskDispatcher::CancelCheck& cancelled)
        {
            CheckResult result;
            result.manual = manual;
            result.success = checkForUpdates (languageCode, result.info, result.error, translate, cancelled);

            // A check cut short by the last processor going away reports nothing.
            if (cancelled() || ! onResult)
                return;
            // The message owns copies, because the locals of this task are gone when the message
            // thread runs it.
            juce::MessageManager::callAsync ([onResult, result] { onResult (result); });
        });
    return true;
}

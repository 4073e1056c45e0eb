/*
 * Picks between the product's address and a local override kept in one mutex-guarded string, where
 * empty means no override. Readers copy it under the lock, so a change affects later requests, not
 * ones already built.
 */
#include "services/ServiceEndpoint.h"

#include "core/ProductConstants.h"

#include <cstdlib>
#include <mutex>

namespace
{
std::mutex baseMutex;
juce::String localBase;

bool isLocalBase (const juce::String& base)
{
    for (const auto* scheme : { "http://127.0.0.1:", "https://127.0.0.1:" })
        if (base.startsWith (scheme))
        {
            const auto port = base.fromFirstOccurrenceOf (scheme, false, false);
            return port.endsWithChar ('/') && port.dropLastCharacters (1).containsOnly ("0123456789") &&
                   port.length() > 1 && port.length() <= 6;
        }
    return false;
}

juce::String currentLocalBase()
{
    const std::lock_guard<std::mutex> guard (baseMutex);
    return localBase;
}
} // namespace

juce::String ServiceEndpoint::getBaseUrl()
{
    const auto local = currentLocalBase();
    return local.isNotEmpty() ? local : ProductConstants::serviceBaseUrl;
}

bool ServiceEndpoint::areOnlineChecksEnabled()
{
    if (currentLocalBase().isNotEmpty())
        return true;
    const auto* value = std::getenv (onlineChecksOffVariable);
    // Unset, empty or "0" leaves the checks on; any other text, even "false", turns them off.
    return value == nullptr || *value == 0 || juce::String (value) == "0";
}

HttpTransport::Request ServiceEndpoint::makeRequest (const juce::String& path)
{
    // One copy serves both the address and the loopback flag, so they agree even if the base
    // changes meanwhile.
    const auto local = currentLocalBase();
    HttpTransport::Request request;
    request.url = (local.isNotEmpty() ? local : ProductConstants::serviceBaseUrl) + path;
    request.allowLoopbackHttp = local.startsWith ("http://");
    return request;
}

bool ServiceEndpoint::setLocalBaseForTesting (const juce::String& base)
{
    if (base.isNotEmpty() && ! isLocalBase (base))
        return false;
    const std::lock_guard<std::mutex> guard (baseMutex);
    localBase = base;
    return true;
}

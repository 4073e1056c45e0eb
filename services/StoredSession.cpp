#include "services/StoredSession.h"

#include "platform/DataFolders.h"

bool hasStoredValidSession()
{
    const auto file = getProductDataFolder().getChildFile ("data").getChildFile ("token_data.json");
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return false;

    const auto parsed = juce::JSON::parse (file.loadFileAsString());
    auto* object = parsed.getDynamicObject();
    if (object == nullptr || parsed.isArray())
        return false;

    const auto token = object->getProperty ("token").toString();
    const auto expiration = (juce::int64) object->getProperty ("expirationTime");
    return token.isNotEmpty() && expiration > 0 && juce::Time::currentTimeMillis() <= expiration;
}

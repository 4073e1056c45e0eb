#include "services/StoredSession.h"

#include "core/CheckedFile.h"
#include "platform/DataFolders.h"

#include <cmath>
#include <limits>

namespace
{
/** The expiration in milliseconds: a number truncated, a string read as its leading (signed) digits;
    values beyond the 64-bit range saturate instead of overflowing. */
juce::int64 readExpiration (const juce::var& value)
{
    constexpr auto largest = std::numeric_limits<juce::int64>::max();

    if (value.isDouble())
    {
        const auto number = std::trunc ((double) value);
        if (! std::isfinite (number) || number <= 0.0)
            return 0;
        return number >= 9.2e18 ? largest : (juce::int64) number;
    }

    if (value.isString())
    {
        auto text = value.toString().trimStart();
        const auto negative = text.startsWithChar ('-');
        if (negative || text.startsWithChar ('+'))
            text = text.substring (1);

        juce::int64 result = 0;
        for (auto p = text.getCharPointer(); juce::CharacterFunctions::isDigit (*p); ++p)
        {
            const auto digit = (juce::int64) (*p - '0');
            result = result > (largest - digit) / 10 ? largest : result * 10 + digit;
        }
        return negative ? -result : result;
    }

    return (juce::int64) value;
}
} // namespace

juce::File getStoredSessionFile()
{
    // Without a data root the folder is empty, and a child of it would name a file at the root.
    const auto product = getProductDataFolder();
    if (product == juce::File())
        return {};
    return product.getChildFile ("data").getChildFile ("token_data.json");
}

bool hasStoredValidSession()
{
    const auto file = getStoredSessionFile();
    if (file == juce::File())
        return false;

    const auto parsed = CheckedFile::readJsonObject (file, CheckedFile::settingsFileCap);
    auto* object = parsed.getDynamicObject();
    if (object == nullptr)
        return false;

    const auto token = object->getProperty ("token").toString();
    const auto expiration = readExpiration (object->getProperty ("expirationTime"));
    return token.isNotEmpty() && expiration > 0 && juce::Time::currentTimeMillis() <= expiration;
}

#include "presets/JsonTextScan.h"

#include "core/StateChunkReader.h"

#include <array>

namespace JsonText
{
namespace
{
bool isDigit (juce::uint8 c) noexcept { return c >= '0' && c <= '9'; }

// The parser's whitespace test is the framework's, which also knows non-ASCII blanks; after a sign only
// ASCII blanks are let through here, anything else non-ASCII is refused.
bool isAsciiWhitespace (juce::uint8 c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }

bool isNumberChar (juce::uint8 c) noexcept
{
    return isDigit (c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}
} // namespace

bool isSafeToParse (const void* data, size_t size)
{
    if (data == nullptr)
        return size == 0;

    if (! StateChunk::isValidUtf8 (data, size))
        return false;

    const auto* bytes = static_cast<const juce::uint8*> (data);
    size_t end = 0;
    while (end < size && bytes[end] != 0)
        ++end;

    int depth = 0;
    // Per open level: whether it is an object, and the members counted in it so far.
    std::array<bool, maxDepth + 1> isObject {};
    std::array<size_t, maxDepth + 1> members {};
    for (size_t i = 0; i < end;)
    {
        const auto c = bytes[i];

        if (c == ':' && depth > 0 && isObject[(size_t) depth] && ++members[(size_t) depth] > maxObjectMembers)
            return false;

        if (c == '"' || c == '\'')
        {
            // A quote outside a string either opens one or makes the parser stop at once.
            for (++i; i < end && bytes[i] != c;)
                i += bytes[i] == '\\' ? 2 : 1;
            ++i;
            continue;
        }

        if (c == '{' || c == '[')
        {
            if (++depth > maxDepth)
                return false;
            isObject[(size_t) depth] = c == '{';
            members[(size_t) depth] = 0;
            ++i;
            continue;
        }

        if (c == '}' || c == ']')
        {
            depth = juce::jmax (0, depth - 1);
            ++i;
            continue;
        }

        if (c == '-' || isDigit (c))
        {
            if (c == '-')
            {
                // The parser skips blanks after a sign and then takes the next character as a digit,
                // whatever it is.
                for (++i; i < end && isAsciiWhitespace (bytes[i]);)
                    ++i;
                if (i >= end || ! isDigit (bytes[i]))
                    return false;
            }

            const auto digitsStart = i;
            while (i < end && isDigit (bytes[i]))
                ++i;
            if ((int) (i - digitsStart) > maxIntegerDigits)
                return false;

            while (i < end && isNumberChar (bytes[i]))
                ++i;

            juce::String token;
            if (c == '-')
                token << "-";
            token << juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + digitsStart),
                                             (int) (i - digitsStart));
            if (! StateChunk::isNumberTextSafe (token))
                return false;
            continue;
        }

        ++i;
    }

    return true;
}

bool parse (const juce::MemoryBlock& bytes, juce::var& result)
{
    result = juce::var();
    if (! isSafeToParse (bytes.getData(), bytes.getSize()))
        return false;

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
    return juce::JSON::parse (text, result).wasOk();
}
} // namespace JsonText

#include "core/StateChunkReader.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace StateChunk
{
namespace
{
constexpr juce::uint32 binaryXmlMagic = 0x21324356; // "VC2!"

bool startsWith (juce::String::CharPointerType p, const char* literal)
{
    for (; *literal != 0; ++literal, ++p)
        if (*p != (juce::juce_wchar) (unsigned char) *literal)
            return false;
    return true;
}

/** Moves p just past the next occurrence of literal; false when there is none. */
bool skipPast (juce::String::CharPointerType& p, const char* literal)
{
    for (; ! p.isEmpty(); ++p)
    {
        if (startsWith (p, literal))
        {
            p += (int) std::strlen (literal);
            return true;
        }
    }
    return false;
}

//==============================================================================
/** Reads the binary value-tree format with every count bounded by what is left. */
class BoundedStreamReader
{
public:
    BoundedStreamReader (const void* data, size_t size)
        : next (static_cast<const juce::uint8*> (data)), end (next + size)
    {
    }

    juce::ValueTree readTree (int depth)
    {
        juce::String type;
        int numProperties = 0;
        if (depth > maxStreamDepth || ! readString (type) || type.isEmpty() || ! readCount (numProperties, 3))
            return {};

        juce::ValueTree tree { juce::Identifier (type) };
        for (int i = 0; i < numProperties; ++i)
        {
            juce::String name;
            juce::var value;
            if (! readString (name) || name.isEmpty() || ! readVar (value, depth + 1))
                return {};
            tree.setProperty (juce::Identifier (name), value, nullptr);
        }

        int numChildren = 0;
        if (! readCount (numChildren, 4))
            return {};

        for (int i = 0; i < numChildren; ++i)
        {
            auto child = readTree (depth + 1);
            if (! child.isValid())
                return {};
            tree.appendChild (child, nullptr);
        }

        return tree;
    }

private:
    size_t remaining() const noexcept { return (size_t) (end - next); }

    bool readBytes (void* destination, size_t numBytes)
    {
        if (numBytes > remaining())
            return false;
        std::memcpy (destination, next, numBytes);
        next += numBytes;
        return true;
    }

    /** The framework's compressed integer: a size byte (sign in bit 7, up to four bytes), then the bytes,
        little-endian. Negative values are refused: no count or size of a valid stream is negative. */
    bool readCompressed (int& value)
    {
        juce::uint8 sizeByte = 0;
        if (! readBytes (&sizeByte, 1))
            return false;

        const auto numBytes = (size_t) (sizeByte & 0x7f);
        if ((sizeByte & 0x80) != 0 || numBytes > 4)
            return false;

        juce::uint8 bytes[4] = {};
        if (! readBytes (bytes, numBytes))
            return false;

        const auto magnitude = juce::ByteOrder::littleEndianInt (bytes);
        if (magnitude > (juce::uint32) std::numeric_limits<int>::max())
            return false;

        value = (int) magnitude;
        return true;
    }

    /** A count of items that each take at least minBytesEach of the data that follows. */
    bool readCount (int& count, size_t minBytesEach)
    {
        return readCompressed (count) && (size_t) count <= remaining() / minBytesEach;
    }

    /** A zero-terminated UTF-8 string; the terminator must lie within the data. */
    bool readString (juce::String& text)
    {
        const auto* terminator = static_cast<const juce::uint8*> (std::memchr (next, 0, remaining()));
        if (terminator == nullptr)
            return false;

        const auto length = (size_t) (terminator - next);
        if (! isValidUtf8 (next, length))
            return false;

        text = juce::String::fromUTF8 (reinterpret_cast<const char*> (next), (int) length);
        next = terminator + 1;
        return true;
    }

    bool readVar (juce::var& value, int depth)
    {
        int numBytes = 0;
        if (depth > maxStreamDepth || ! readCompressed (numBytes))
            return false;

        if (numBytes == 0)
        {
            value = juce::var();
            return true;
        }

        juce::uint8 marker = 0;
        if (! readBytes (&marker, 1))
            return false;

        const auto payloadSize = (size_t) numBytes - 1;
        switch (marker)
        {
            case 1: // int
            {
                juce::uint8 bytes[4];
                if (! readBytes (bytes, sizeof (bytes)))
                    return false;
                value = (int) juce::ByteOrder::littleEndianInt (bytes);
                return true;
            }
            case 2: value = true; return true;
            case 3: value = false; return true;
            case 4: // double
            case 6: // int64
            {
                juce::uint8 bytes[8];
                if (! readBytes (bytes, sizeof (bytes)))
                    return false;
                const auto bits = juce::ByteOrder::littleEndianInt64 (bytes);
                if (marker == 6)
                {
                    value = (juce::int64) bits;
                }
                else
                {
                    double number = 0.0;
                    std::memcpy (&number, &bits, sizeof (number));
                    value = number;
                }
                return true;
            }
            case 5: // string
            {
                if (payloadSize > remaining() || ! isValidUtf8 (next, payloadSize))
                    return false;
                value = juce::String::fromUTF8 (reinterpret_cast<const char*> (next), (int) payloadSize);
                next += payloadSize;
                return true;
            }
            case 7: // array
            {
                int numElements = 0;
                if (! readCount (numElements, 1))
                    return false;

                juce::Array<juce::var> elements;
                elements.ensureStorageAllocated (numElements);
                for (int i = 0; i < numElements; ++i)
                {
                    juce::var element;
                    if (! readVar (element, depth + 1))
                        return false;
                    elements.add (element);
                }
                value = elements;
                return true;
            }
            case 8: // binary
            {
                if (payloadSize > remaining())
                    return false;
                value = juce::MemoryBlock (next, payloadSize);
                next += payloadSize;
                return true;
            }
            default: // undefined or unknown: skipped, read as void
            {
                if (payloadSize > remaining())
                    return false;
                next += payloadSize;
                value = juce::var();
                return true;
            }
        }
    }

    const juce::uint8* next;
    const juce::uint8* const end;
};
} // namespace

//==============================================================================
namespace
{
const std::pair<const char*, const char*> skippedMarkup[] = { { "<!--", "-->" },
                                                              { "<![CDATA[", "]]>" },
                                                              { "<?", "?>" } };

/** Bounds the bytes the parser copies while it appends an attribute value's entities one by one. */
constexpr size_t maxAttributeEntityCopyBytes = 16 << 20;
/** The framework reaches an element's attribute by its index through a list, and readers walk them all. */
constexpr size_t maxAttributesPerElement = 4096;

bool isAsciiWhitespace (juce::juce_wchar c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }

bool isNameChar (juce::juce_wchar c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == ':' || c == '.';
}

/** Moves p past an entity the way the parser reads it; false for any entity the product never writes
    (named ones other than the five standard ones, or numbers without a near terminating ';'). */
bool skipEntity (juce::String::CharPointerType& p)
{
    ++p; // '&'
    for (const auto* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
    {
        if (p.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (name), (int) std::strlen (name)) == 0)
        {
            p += (int) std::strlen (name);
            return true;
        }
    }

    if (*p != '#')
        return false;

    ++p;
    const auto hex = (*p == 'x' || *p == 'X');
    if (hex)
        ++p;

    int numDigits = 0;
    for (; *p != ';'; ++p, ++numDigits)
    {
        const auto c = *p;
        const auto isDigit = hex ? juce::CharacterFunctions::getHexDigitValue (c) >= 0 : (c >= '0' && c <= '9');
        if (! isDigit || numDigits >= 8)
            return false;
    }

    ++p; // ';'
    return numDigits > 0;
}

/** Reads a start tag's attributes after its name up to and including "/>" or ">"; only the
    name="value" form the product writes is accepted. */
enum class TagEnd
{
    open,
    empty,
    refused
};

TagEnd skipAttributes (juce::String::CharPointerType& p)
{
    for (size_t numAttributes = 0;; ++numAttributes)
    {
        if (numAttributes > maxAttributesPerElement)
            return TagEnd::refused;

        while (isAsciiWhitespace (*p))
            ++p;

        if (startsWith (p, "/>"))
        {
            p += 2;
            return TagEnd::empty;
        }
        if (*p == '>')
        {
            ++p;
            return TagEnd::open;
        }
        if (! isNameChar (*p))
            return TagEnd::refused;

        while (isNameChar (*p))
            ++p;
        while (isAsciiWhitespace (*p))
            ++p;
        if (*p != '=')
            return TagEnd::refused;
        ++p;
        while (isAsciiWhitespace (*p))
            ++p;

        const auto quote = *p;
        if (quote != '"' && quote != '\'')
            return TagEnd::refused;

        // The parser appends each entity, and the text before it, to the value with a copy of all of it.
        const auto valueStart = ++p;
        size_t numEntities = 0;
        while (*p != quote)
        {
            if (p.isEmpty() || *p == '<')
                return TagEnd::refused;
            if (*p == '&')
            {
                if (! skipEntity (p))
                    return TagEnd::refused;
                ++numEntities;
            }
            else
            {
                ++p;
            }
        }
        const auto valueBytes = (size_t) (p.getAddress() - valueStart.getAddress());
        if (numEntities * valueBytes > maxAttributeEntityCopyBytes)
            return TagEnd::refused;
        ++p; // closing quote
    }
}
} // namespace

bool isXmlTextSafeToParse (const juce::String& text, int maxDepth)
{
    // Follows the framework parser's path through well-formed text exactly and refuses everything
    // else (document types, unknown entities, markup inside values), so that the depth counted here is
    // the depth the parser's recursion would reach.
    if (! isValidUtf8 (text.toRawUTF8(), text.getNumBytesAsUTF8()))
        return false;

    int depth = 0;
    bool rootSeen = false;
    auto p = text.getCharPointer();

    while (! p.isEmpty())
    {
        if (*p == '&')
        {
            if (! skipEntity (p))
                return false;
            continue;
        }
        if (*p != '<')
        {
            ++p;
            continue;
        }

        if (startsWith (p, "</"))
        {
            depth = juce::jmax (0, depth - 1);
            if (! skipPast (p, ">") || (rootSeen && depth == 0))
                return true;
            continue;
        }
        // Comments, character data and processing instructions: skipped whole, as the parser does.
        const std::pair<const char*, const char*>* skipped = nullptr;
        for (const auto& markup : skippedMarkup)
            if (startsWith (p, markup.first))
                skipped = &markup;

        if (skipped != nullptr)
        {
            // Inside an element, the parser rolls back to a processing instruction before text and
            // never gets past it.
            if (depth > 0 && skipped == &skippedMarkup[2])
                return false;
            if (! skipPast (p, skipped->second))
                return true; // unterminated: the parser reads no further
            continue;
        }

        ++p;
        if (! isNameChar (*p))
            return false; // "<!DOCTYPE" and other declarations among them: their entities expand without bound

        if (++depth > maxDepth)
            return false;
        rootSeen = true;

        while (isNameChar (*p))
            ++p;

        const auto end = skipAttributes (p);
        if (end == TagEnd::refused)
            return false;
        if (end == TagEnd::empty && --depth == 0)
            return true;
    }

    return true;
}

std::unique_ptr<juce::XmlElement> readXml (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return {};

    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (storedLength <= 0)
        return {};

    const auto* start = static_cast<const char*> (data) + 8;
    const auto length = juce::jmin (sizeInBytes - 8, storedLength);
    if (! isValidUtf8 (start, (size_t) length))
        return {};

    const auto text = juce::String::fromUTF8 (start, length);
    if (! isXmlTextSafeToParse (text))
        return {};

    return juce::parseXML (text);
}

juce::ValueTree readValueTreeStream (const void* data, int sizeInBytes, const juce::Identifier& rootType)
{
    if (data == nullptr || sizeInBytes <= 0)
        return {};

    BoundedStreamReader reader (data, (size_t) sizeInBytes);
    auto tree = reader.readTree (0);
    return tree.isValid() && tree.hasType (rootType) ? tree : juce::ValueTree();
}

bool hasFiniteParameterValues (const juce::ValueTree& tree)
{
    static const juce::Identifier idKey ("id"), valueKey ("value");

    for (const auto& child : tree)
    {
        if (! child.hasProperty (idKey))
            continue;

        if (const auto* value = child.getPropertyPointer (valueKey))
        {
            if (value->isString() && ! isNumberTextSafe (value->toString()))
                return false;

            const auto number = value->isString() ? value->toString().getDoubleValue() : static_cast<double> (*value);
            if (! std::isfinite (number))
                return false;
        }
    }
    return true;
}

bool isValidUtf8 (const void* data, size_t size)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    const auto* const end = bytes + size;

    while (bytes < end && *bytes != 0)
    {
        const auto lead = *bytes++;
        const int extra = lead < 0x80 ? 0 : lead < 0xc0 ? -1 : lead < 0xe0 ? 1 : lead < 0xf0 ? 2 : lead < 0xf8 ? 3 : -1;
        if (extra < 0 || end - bytes < extra)
            return false;

        for (int i = 0; i < extra; ++i)
            if ((*bytes++ & 0xc0) != 0x80)
                return false;
    }
    return true;
}

bool isNumberTextSafe (const juce::String& text)
{
    // Integers: the framework accumulates unsigned and negates; only the most negative value overflows.
    {
        auto p = text.getCharPointer().findEndOfWhitespace();
        const auto negative = *p == '-';
        if (negative)
            ++p;

        juce::uint32 low = 0;
        juce::uint64 wide = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
        {
            low = low * 10 + (juce::uint32) (*p - '0');
            wide = wide * 10 + (juce::uint64) (*p - '0');
        }

        if (negative && (low == 0x80000000u || wide == 0x8000000000000000ull))
            return false;
    }

    // Doubles: the exponent is accumulated in an int.
    {
        auto p = text.getCharPointer().findEndOfWhitespace();
        if (*p == '-' || *p == '+')
            ++p;

        bool anyDigit = false, pointSeen = false;
        for (;; ++p)
        {
            if (*p >= '0' && *p <= '9')
                anyDigit = true;
            else if (*p == '.' && ! pointSeen)
                pointSeen = true;
            else
                break;
        }

        if (anyDigit && (*p == 'e' || *p == 'E'))
        {
            ++p;
            if (*p == '-' || *p == '+')
                ++p;

            juce::int64 exponent = 0;
            for (; *p >= '0' && *p <= '9'; ++p)
            {
                exponent = exponent * 10 + (*p - '0');
                if (exponent > 1000000000)
                    return false;
            }
        }
    }

    return true;
}

namespace
{
bool holdsSafeText (const juce::var& value, int depth)
{
    if (depth > maxStreamDepth)
        return false;

    if (value.isString())
        return isNumberTextSafe (value.toString());

    if (const auto* elements = value.getArray())
        for (const auto& element : *elements)
            if (! holdsSafeText (element, depth + 1))
                return false;

    return true;
}

bool holdsSafeText (const juce::ValueTree& tree, int depth)
{
    if (depth > maxStreamDepth)
        return false;

    for (int i = 0; i < tree.getNumProperties(); ++i)
        if (! holdsSafeText (tree.getProperty (tree.getPropertyName (i)), depth + 1))
            return false;

    for (const auto& child : tree)
        if (! holdsSafeText (child, depth + 1))
            return false;

    return true;
}
} // namespace

bool isUsableStateTree (const juce::ValueTree& tree)
{
    return tree.isValid() && hasFiniteParameterValues (tree) && holdsSafeText (tree, 0);
}
} // namespace StateChunk

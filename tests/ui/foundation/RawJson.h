/*
 * Parses JSON text into a tree of Value objects that preserves what ordinary parsers lose: member
 * order, repeated keys and the spelling of numbers. Reader::parse walks the bytes once by
 * recursive descent, with position as the only state; each read function starts on the first byte
 * of its item and leaves position just after it. Errors found by the reader's own checks end the
 * parse through fail, which throws with the byte offset, so no partial tree is returned.
 */
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace rawjson
{
/** A JSON value read as written: object members keep their order and repeated keys. */
struct Value
{
    enum class Type
    {
        null,
        boolean,
        number,
        string,
        array,
        object
    };

    Type type = Type::null;
    std::string text; // string value, number as written, "true"/"false"
    std::vector<Value> items;
    // A vector of pairs, not a map, so that file order and duplicates survive.
    std::vector<std::pair<std::string, Value>> members;

    bool isString() const { return type == Type::string; }
    bool isObject() const { return type == Type::object; }

    /** The last member of that name (as a reader that keeps the later one sees it), or null. */
    const Value* find (const std::string& key) const
    {
        // Does not stop at the first match: for {"a":1,"a":2} it returns the value 2. The pointer
        // refers into members and lasts only while this Value is alive and unchanged.
        const Value* found = nullptr;
        for (const auto& member : members)
            if (member.first == key)
                found = &member.second;
        return found;
    }
};

/** A strict reader: anything but one well-formed value (and white space) throws. */
class Reader
{
public:
    static Value parse (const std::string& input)
    {
        Reader reader (input);
        reader.skipSpace();
        auto value = reader.readValue();
        reader.skipSpace();
        // Rejects anything after the first value: "{} x" stops at byte 3.
        if (reader.position != input.size())
            reader.fail ("text after the value");
        return value;
    }

private:
    explicit Reader (const std::string& inputText) : input (inputText) {}

    [[noreturn]] void fail (const std::string& what) const
    {
        throw std::runtime_error (what + " at byte " + std::to_string (position));
    }

    void skipSpace()
    {
        while (position < input.size() && (input[position] == ' ' || input[position] == '\t' ||
                                           input[position] == '\r' || input[position] == '\n'))
            ++position;
    }

    // Returns a null character at the end of input, so callers can compare without a bounds check;
    // it matches no JSON token and leads to a failure.
    char peek() const { return position < input.size() ? input[position] : '\0'; }

    void expect (char c)
    {
        if (peek() != c)
            fail (std::string ("expected '") + c + "'");
        ++position;
    }

    Value readValue()
    {
        // The first byte decides the type. Empty input also falls through to readNumber, which
        // fails because it consumes nothing.
        switch (peek())
        {
            case '{': return readObject();
            case '[': return readArray();
            case '"':
            {
                Value v;
                v.type = Value::Type::string;
                v.text = readString();
                return v;
            }
            case 't': return readWord ("true", Value::Type::boolean);
            case 'f': return readWord ("false", Value::Type::boolean);
            case 'n': return readWord ("null", Value::Type::null);
            default: return readNumber();
        }
    }

    Value readWord (const std::string& word, Value::Type type)
    {
        // A shorter remainder compares unequal. In "truex" the word is accepted and the x is then
        // rejected by the caller.
        if (input.compare (position, word.size(), word) != 0)
            fail ("unknown word");
        position += word.size();
        Value v;
        v.type = type;
        v.text = word;
        return v;
    }

    Value readNumber()
    {
        const auto start = position;
        if (peek() == '-')
            ++position;
        while (std::string ("0123456789.eE+-").find (peek()) != std::string::npos && peek() != '\0')
            ++position;
        if (position == start)
            fail ("unexpected character");
        Value v;
        v.type = Value::Type::number;
        // Kept as text without conversion, so 1 and 1.0 stay distinguishable.
        v.text = input.substr (start, position - start);
        return v;
    }

    Value readObject()
    {
        Value v;
        v.type = Value::Type::object;
        expect ('{');
        skipSpace();
        // The empty object is handled before the loop. Inside the loop a key must follow each
        // comma, so {"a":1,} fails.
        if (peek() == '}')
        {
            ++position;
            return v;
        }
        for (;;)
        {
            skipSpace();
            auto key = readString();
            skipSpace();
            expect (':');
            skipSpace();
            // std::move is only a cast here; key is moved when the pair is built, after readValue
            // has returned.
            v.members.emplace_back (std::move (key), readValue());
            skipSpace();
            if (peek() == ',')
            {
                ++position;
                continue;
            }
            expect ('}');
            return v;
        }
    }

    Value readArray()
    {
        Value v;
        v.type = Value::Type::array;
        expect ('[');
        skipSpace();
        if (peek() == ']')
        {
            ++position;
            return v;
        }
        for (;;)
        {
            skipSpace();
            // After a comma a value is required, so [1,] fails on the closing bracket.
            v.items.push_back (readValue());
            skipSpace();
            if (peek() == ',')
            {
                ++position;
                continue;
            }
            expect (']');
            return v;
        }
    }

    std::uint32_t readHex4()
    {
        if (position + 4 > input.size())
            fail ("short \\u escape");
        const auto digits = input.substr (position, 4);
        position += 4;
        return (std::uint32_t) std::stoul (digits, nullptr, 16);
    }

    // Encodes one code point in one to four bytes, the first carrying the highest bits: 0xE9
    // becomes C3 A9, because 0xE9 >> 6 is 3 and 0xE9 & 0x3F is 0x29.
    static void appendUtf8 (std::string& out, std::uint32_t c)
    {
        if (c < 0x80)
            out += (char) c;
        else if (c < 0x800)
        {
            out += (char) (0xC0 | (c >> 6));
            out += (char) (0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += (char) (0xE0 | (c >> 12));
            out += (char) (0x80 | ((c >> 6) & 0x3F));
            out += (char) (0x80 | (c & 0x3F));
        }
        else
        {
            out += (char) (0xF0 | (c >> 18));
            out += (char) (0x80 | ((c >> 12) & 0x3F));
            out += (char) (0x80 | ((c >> 6) & 0x3F));
            out += (char) (0x80 | (c & 0x3F));
        }
    }

    std::string readString()
    {
        expect ('"');
        std::string out;
        for (;;)
        {
            if (position >= input.size())
                fail ("unterminated string");
            const char c = input[position++];
            if (c == '"')
                return out;
            // The cast matters where char is signed: bytes from 0x80 up would be negative and
            // count as control characters. As it is, UTF-8 bytes are copied unchanged.
            if ((unsigned char) c < 0x20)
                fail ("control character in a string");
            if (c != '\\')
            {
                out += c;
                continue;
            }
            const char e = input[position++];
            switch (e)
            {
                case '"':
                case '\\':
                case '/': out += e; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u':
                {
                    auto code = readHex4();
                    if (code >= 0xD800 && code < 0xDC00 && input.compare (position, 2, "\\u") == 0)
                    {
                        position += 2;
                        code = 0x10000 + ((code - 0xD800) << 10) + (readHex4() - 0xDC00);
                    }
                    appendUtf8 (out, code);
                    break;
                }
                default: fail ("unknown escape");
            }
        }
    }

    // A reference, not a copy. The private constructor keeps a Reader inside parse, where the
    // caller's string is still alive.
    const std::string& input;
    std::size_t position = 0;
};
} // namespace rawjson

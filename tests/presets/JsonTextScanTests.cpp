/*
 * Feeds prepared texts to JsonText::isSafeToParse and compares its yes or no with the expected
 * answer, then checks that JsonText::parse agrees with it. Limits on depth, digits and object
 * members are tried from both sides. Safe does not mean valid: empty text passes the scan.
 */
#include "presets/JsonTextScan.h"

#include <gtest/gtest.h>

namespace
{
bool isSafe (const juce::String& text) { return JsonText::isSafeToParse (text.toRawUTF8(), text.getNumBytesAsUTF8()); }

// depth counts copies of open and close, not levels, so an opener with two brackets nests twice as
// deep: 32 copies of {"a":[ give 64 levels and 33 give 66.
juce::String nested (int depth, const char* open, const char* close)
{
    return juce::String::repeatedString (open, depth) + juce::String::repeatedString (close, depth);
}
} // namespace

TEST (JsonTextScan, AcceptsWhatTheParserReadsSafelyAndRefusesTheRest)
{
    // An escaped quote leaves its string open, so the 200 brackets after it are text. One more
    // quote closes the string, and the same brackets then nest 201 deep with the first one and are
    // refused.
    const std::pair<juce::String, bool> cases[] = {
        { R"({"deleted_uuids": ["a"], "deleted_at": {"a": "1700000000000"}})", true },
        { "", true },
        { nested (64, "[", "]"), true },
        { nested (65, "[", "]"), false },
        { nested (32, "{\"a\":[", "]}"), true },
        { nested (33, "{\"a\":[", "]}"), false },
        { juce::String::repeatedString ("[", 100000), false },
        // Brackets inside strings do not nest, whichever quote and with escaped quotes.
        { "[\"" + juce::String::repeatedString ("[", 200) + "\"]", true },
        { "['" + juce::String::repeatedString ("{", 200) + "']", true },
        { "[\"\\\"" + juce::String::repeatedString ("[", 200) + "\"]", true },
        { "[\"\\\"\"" + juce::String::repeatedString ("[", 200), false },
        // Numbers: eighteen digits before a point fit, nineteen may not.
        { "[123456789012345678]", true },
        { "[-123456789012345678]", true },
        { "[1234567890123456789]", false },
        { "[123456789012345678901234567890]", false },
        { "[0.123456789012345678901234567890]", true },
        { "[1.5e300]", true },
        { "[1.5e99999999999]", false },
        { "[- 5]", true },
        { "[-x99999999999999999999]", false },
        { "[--5]", false },
        { "[-.5]", false },
        { "[\"123456789012345678901234567890\"]", true },
    };

    for (const auto& [text, safe] : cases)
        EXPECT_EQ (isSafe (text), safe) << text.substring (0, 80);
}

TEST (JsonTextScan, BoundsTheMembersOfAnObject)
{
    // The framework's object finds each new member by a linear search: members are counted per object.
    const auto members = [] (size_t count, const juce::String& name)
    {
        juce::MemoryOutputStream out;
        out << "{";
        // The index makes the names distinct: count 2 with name k gives {"k0":1,"k1":1}.
        for (size_t i = 0; i < count; ++i)
            out << (i > 0 ? "," : "") << "\"" << name << juce::String ((juce::int64) i) << "\":1";
        out << "}";
        return out.toString();
    };

    // The nested case holds one member more than the limit in total, yet passes because the inner
    // object stays one below it and the outer has two. Colons in a string and commas in an array
    // add no members.
    const std::pair<juce::String, bool> cases[] = {
        { members (JsonText::maxObjectMembers, "k"), true },
        { members (JsonText::maxObjectMembers + 1, "k"), false },
        { "[" + members (JsonText::maxObjectMembers / 2, "a") + "," + members (JsonText::maxObjectMembers / 2, "b") +
              "]",
          true },
        { "{\"a\":" + members (JsonText::maxObjectMembers - 1, "k") + ",\"b\":2}", true },
        { "[\"" + juce::String::repeatedString (":", 100000) + "\"]", true },
        { "[" + juce::String::repeatedString ("1,", 100000) + "1]", true },
    };

    for (const auto& [text, safe] : cases)
        EXPECT_EQ (isSafe (text), safe) << text.substring (0, 80);
}

TEST (JsonTextScan, ChecksTheBytesTheParserSees)
{
    // 0xE3 announces a three-byte character, but the closing quote stands where its third byte
    // belongs.
    const char cut[] = "{\"a\": \"\xe3\x81\"}";
    EXPECT_FALSE (JsonText::isSafeToParse (cut, sizeof (cut) - 1));

    // The parser stops at a zero byte: what follows it is not read.
    const auto tail = juce::String::repeatedString ("[", 1000);
    juce::MemoryBlock withZero;
    withZero.append ("{}", 2);
    withZero.append ("\0", 1);
    // These 1000 brackets would exceed the depth limit, so a pass shows that the scan ended at the
    // zero byte.
    withZero.append (tail.toRawUTF8(), tail.getNumBytesAsUTF8());
    EXPECT_TRUE (JsonText::isSafeToParse (withZero.getData(), withZero.getSize()));
}

TEST (JsonTextScan, ParseReturnsTheValueOnlyForSafeValidText)
{
    const auto parse = [] (const juce::String& text, juce::var& result)
    { return JsonText::parse (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()), result); };

    juce::var result;
    ASSERT_TRUE (parse (R"({"a": [1, "x"], "b": {"c": 123456789012}})", result));
    EXPECT_EQ ((int) result["a"][0], 1);
    EXPECT_EQ (result["a"][1].toString(), "x");
    EXPECT_EQ ((juce::int64) result["b"]["c"], (juce::int64) 123456789012);

    // result still holds the object from the successful call, so a void value afterwards shows
    // that a failed parse clears it.
    EXPECT_FALSE (parse ("{\"a\": }", result));
    EXPECT_TRUE (result.isVoid());
    EXPECT_FALSE (parse (nested (100, "[", "]"), result));
    EXPECT_TRUE (result.isVoid());
}

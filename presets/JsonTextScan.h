#pragma once

#include <juce_core/juce_core.h>

/**
    JSON from outside the program (shared records that any program of the family may write) is checked
    here before the framework's parser reads it. That parser recurses once per nesting level without
    limit and sums the digits of a number in a 64-bit integer without an overflow check.
*/
namespace JsonText
{
/** Deepest nesting of objects and arrays accepted. */
constexpr int maxDepth = 64;
/** Most digits accepted before a number's point or exponent: eighteen always fit in 64 bits. */
constexpr int maxIntegerDigits = 18;
/** Most members accepted in one object: the framework's object finds each new member by a linear search,
    so reading n members costs n * n / 2 comparisons (some 50 ms at this bound). */
constexpr size_t maxObjectMembers = 16384;

/** True when the bytes (up to size or the first zero byte, as the parser sees them) are well-formed
    UTF-8, nest at most maxDepth objects and arrays, hold at most maxObjectMembers members in an object,
    and hold only numbers that the parser reads
    without overflow: at most maxIntegerDigits digits before a point or exponent, a sign followed by a
    digit, and a text that passes StateChunk::isNumberTextSafe. Counts conservatively: never less
    nesting than the parser would follow. */
bool isSafeToParse (const void* data, size_t size);

/** Parses the bytes when isSafeToParse accepts them; false (and result void) when they are refused or
    do not parse. */
bool parse (const juce::MemoryBlock& bytes, juce::var& result);
} // namespace JsonText

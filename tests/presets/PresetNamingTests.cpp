/*
 * Checks the text helpers behind preset files: cleaning a typed name, building a file name with a
 * uuid tag and taking the tag off again, making and testing uuids, normalising group ids, and
 * reading and writing numbers as text. The tests are mostly tables of input and expected result,
 * so a new edge case is one more row. The uuid tests rely on each other's subject: the generator's
 * output is judged by the validity function, which has its own table.
 */
#include "PresetTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace
{
// Gives the requested number of characters, or empty text for 0. The code points cycle from 0x3042
// to 0x3091, a range in which each one takes three bytes.
juce::String japanese (int count)
{
    juce::String text;
    for (int i = 0; i < count; ++i)
        text << juce::String::charToString ((juce::juce_wchar) (0x3042 + (i % 80))); // hiragana, 3 bytes each
    return text;
}
} // namespace

TEST (PresetNaming, SanitisedNamesAreSafeFileNames)
{
    // Runs of white space become one space, characters unfit for a file name become "_", and
    // leading dots go together with the spaces between them. Trailing dots stay. "Preset" stands
    // in when nothing is left, but "?" gives "_", which counts as a name.
    const std::pair<juce::String, juce::String> cases[] = {
        { "  \t ", "Preset" },
        { "", "Preset" },
        { "a  b?", "a b_" },
        { "  My Preset  ", "My Preset" },
        { "a\\b/c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j" },
        { "line\r\nbreak\ttab", "line break tab" },
        { "a    b", "a b" },
        { "..x", "x" },
        { ". .x", "x" },
        { "...", "Preset" },
        { "x..", "x.." },
        { "?", "_" },
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ (sanitisePresetFileName (name), expected) << name;
}

TEST (PresetNaming, LongNamesAreCutOnACharacterBoundaryAndTheFileNameFits)
{
    const auto name = japanese (120); // 360 bytes
    const auto sanitised = sanitisePresetFileName (name);
    EXPECT_EQ (sanitised, name.substring (0, 66)); // 198 bytes: a 67th character would pass 200
    EXPECT_TRUE (name.startsWith (sanitised));

    const auto fileName = makePresetFileName (name, generatePresetUuid());
    // The tag and extension add 46 bytes: 5 for " [id=", 36 for the uuid and 5 for "].xml". With
    // the 198 bytes of the name that makes 244, below the usual limit of 255.
    EXPECT_LE (fileName.getNumBytesAsUTF8(), 255u);
    EXPECT_TRUE (fileName.endsWith ("].xml"));

    // With one byte per character the cut can use the whole limit, so length and byte count agree.
    const auto latin = juce::String::repeatedString ("x", 300);
    EXPECT_EQ (sanitisePresetFileName (latin).length(), maxSanitisedNameBytes);
}

TEST (PresetNaming, FileNamesCarryTheUuidAndDisplayNamesDropIt)
{
    const juce::String uuid ("0f8e3c2a-1b4d-4e5f-8a6b-7c8d9e0f1a2b");
    EXPECT_EQ (makePresetFileName ("  \t ", uuid), "Preset [id=" + uuid + "].xml");
    EXPECT_EQ (makePresetFileName ("a  b?", uuid), "a b_ [id=" + uuid + "].xml");

    // Only the last tag is removed, and only when its bracket closes the text, apart from trailing
    // spaces. Spaces in front of the name are kept.
    const std::pair<const char*, const char*> names[] = {
        { "My Preset [id=abc]", "My Preset" },
        { "My Preset [id=abc]  ", "My Preset" },
        { "A [id=1] B [id=2]", "A [id=1] B" },
        { "Open [id=abc", "Open [id=abc" },
        { "Plain]", "Plain]" },
        { "  spaced [id=x]", "  spaced" },
    };
    for (const auto& [text, expected] : names)
        EXPECT_EQ (presetNameFromFileName (text), juce::String (expected)) << text;
}

TEST (PresetNaming, NewUuidsAreDistinctLowerCaseVersionFourVariantOne)
{
    std::set<juce::String> seen;
    for (int i = 0; i < 10000; ++i)
    {
        const auto uuid = generatePresetUuid();
        // An assertion, so that a broken generator stops at the first bad uuid and not after
        // thousands of messages.
        ASSERT_TRUE (isValidUuidText (uuid)) << uuid;
        ASSERT_EQ (uuid, uuid.toLowerCase());
        // Index 14 follows 8 digits, a dash, 4 digits and a dash, and holds the version. Index 19
        // opens the fourth block; the digits 8, 9, a and b are those whose top two bits are 10,
        // the variant.
        ASSERT_EQ (uuid[14], '4') << uuid;
        ASSERT_TRUE (juce::String ("89ab").containsChar (uuid[19])) << uuid;
        seen.insert (uuid);
    }
    EXPECT_EQ (seen.size(), 10000u);
}

TEST (PresetNaming, UuidTestChecksLengthDashesAndDigitsOnly)
{
    // The invalid rows are one digit short, one too long, a misplaced dash at the right length, a
    // letter past "f", a "+" for a dash, and empty text.
    const std::pair<const char*, bool> cases[] = {
        { "0f8e3c2a-1b4d-4e5f-8a6b-7c8d9e0f1a2b", true },  { "0F8E3C2A-1B4D-4E5F-8A6B-7C8D9E0F1A2B", true },
        { "00000000-0000-0000-0000-000000000000", true }, // version and variant are not tested
        { "0f8e3c2a-1b4d-4e5f-8a6b-7c8d9e0f1a2", false },  { "0f8e3c2a-1b4d-4e5f-8a6b-7c8d9e0f1a2bc", false },
        { "0f8e3c2a1-b4d-4e5f-8a6b-7c8d9e0f1a2b", false }, { "0f8e3c2a-1b4d-4e5f-8a6b-7c8d9e0f1a2g", false },
        { "0f8e3c2a-1b4d-4e5f-8a6b+7c8d9e0f1a2b", false }, { "", false },
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ (isValidUuidText (text), valid) << text;
}

TEST (PresetNaming, GroupIdsNormaliseToColumnCodes)
{
    // Just the exact lower-case words gain "_COLUMN"; "Global" is merely upper-cased. The folder
    // record is more lenient and sends both spellings to GLOBAL_COLUMN.
    const std::pair<const char*, const char*> cases[] = {
        { "global", "GLOBAL_COLUMN" },
        { "multiband", "MULTIBAND_COLUMN" },
        { "safety", "SAFETY_COLUMN" },
        { "Global", "GLOBAL" },
        { "nevo_pass1_l1", "NEVO_PASS1_L1" },
        { "PostDspEq", "POSTDSPEQ" },
        { "", "" },
    };
    for (const auto& [id, code] : cases)
        EXPECT_EQ (normaliseGroupIdToColumnCode (id), juce::String (code)) << id;
}

TEST (PresetNaming, LeadingIntegersStayInTheIntRange)
{
    // Reading skips leading spaces, takes a sign and stops at the first non-digit. No digits give
    // 0, and values beyond the int range stop at its nearer end instead of wrapping.
    const std::pair<const char*, int> cases[] = {
        { "12abc", 12 },
        { "  -7", -7 },
        { "+3", 3 },
        { "abc", 0 },
        { "", 0 },
        { "true", 0 },
        { "2147483647", std::numeric_limits<int>::max() },
        { "99999999999999999999999", std::numeric_limits<int>::max() },
        { "-2147483648", std::numeric_limits<int>::min() },
        { "-99999999999", std::numeric_limits<int>::min() },
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ (readLeadingInteger (text), value) << text;
}

TEST (PresetNaming, CurrentTimeIsDecimalMilliseconds)
{
    // The two readings bracket the call. The bounds are inclusive because all three can fall in
    // the same millisecond.
    const auto before = juce::Time::currentTimeMillis();
    const auto text = currentTimeMillisText();
    const auto after = juce::Time::currentTimeMillis();
    EXPECT_TRUE (text.containsOnly ("0123456789")) << text;
    EXPECT_GE (text.getLargeIntValue(), before);
    EXPECT_LE (text.getLargeIntValue(), after);
}

/*
 * Checks that captions are capitalised across several scripts, with uncased text kept, and that
 * doing so leaves the C locale of the process untouched.
 */
#include "ui/foundation/CaptionCase.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace
{
struct CaseRow
{
    const char* input;
    const char* expected;
};

// The literals hold UTF-8 bytes, which need an explicit decode because JUCE's plain char
// constructor expects ASCII.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }
} // namespace

TEST (CaptionCase, RaisesEveryScriptWithCaseAndKeepsTheOthers)
{
    const CaseRow rows[] {
        { "ёжик", "ЁЖИК" },
        { "réglage", "RÉGLAGE" },
        { "Crossfeed level", "CROSSFEED LEVEL" },
        { "größe", "GRÖßE" }, // no single-letter capital of ß: kept
        { "ελληνικά", "ΕΛΛΗΝΙΚΆ" },
        { "クロスフィード", "クロスフィード" },
        { "音量 dB", "音量 DB" },
        { "", "" },
        { "12.5 ms", "12.5 MS" },
    };
    for (const auto& row : rows)
        EXPECT_EQ (toUpperCaseCaption (utf8 (row.input)).toStdString(), std::string (row.expected)) << row.input;
}

TEST (CaptionCase, LeavesTheProcessLocaleAsItWas)
{
    // A null second argument queries the locale without setting it. The answer is copied into a
    // std::string because a later setlocale call may overwrite the buffer it points to.
    const std::string before = std::setlocale (LC_ALL, nullptr);
    const std::string ctypeBefore = std::setlocale (LC_CTYPE, nullptr);

    EXPECT_EQ (toUpperCaseCaption (utf8 ("ёжик")), utf8 ("ЁЖИК"));

    EXPECT_EQ (std::string (std::setlocale (LC_ALL, nullptr)), before);
    EXPECT_EQ (std::string (std::setlocale (LC_CTYPE, nullptr)), ctypeBefore);
    // The framework's own mapping under this locale leaves Cyrillic alone; the caption function does not.
    if (ctypeBefore == "C")
    {
        EXPECT_EQ (utf8 ("ёжик").toUpperCase(), utf8 ("ёжик"));
    }
}

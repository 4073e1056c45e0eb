/*
 * Checks where a window opens: how a saved position is read from the XML and how it is fitted to
 * the displays. Both functions are called with made-up displays and elements, so the tests need
 * neither a screen nor a window. A position that does not count arrives as no value and leads to
 * centring on the main display; one that counts is clamped into a display's user area.
 */
#include "standalone/WindowPlacement.h"

#include <gtest/gtest.h>

namespace
{
// Fills in the three fields these cases set; the others keep JUCE's defaults.
juce::Displays::Display makeDisplay (juce::Rectangle<int> total, juce::Rectangle<int> user, bool isMain)
{
    juce::Displays::Display display;
    display.totalArea = total;
    display.userArea = user;
    display.isMain = isMain;
    return display;
}
} // namespace

TEST (WindowPlacement, SavedPositionsAreClampedIntoTheDisplayOrCentred)
{
    // Main display 1920x1080 with a 40-pixel panel at the top; a second one to its right.
    const auto main = makeDisplay ({ 0, 0, 1920, 1080 }, { 0, 40, 1920, 1040 }, true);
    const auto right = makeDisplay ({ 1920, 0, 1280, 1024 }, { 1920, 0, 1280, 1024 }, false);
    // This order also matters for a position off every display: the last one listed, here the main
    // one, takes it.
    const juce::Array<juce::Displays::Display> both { right, main }; // main display listed second
    const juce::Array<juce::Displays::Display> none;

    struct Case
    {
        const char* name;
        juce::Array<juce::Displays::Display> displays;
        std::optional<juce::Point<int>> saved;
        int width, height;
        juce::Rectangle<int> expected;
    };

    // Centring 800 x 600 gives (1920 - 800) / 2 = 560 and 40 + (1040 - 600) / 2 = 260. For 801 x
    // 601 the halves are cut to 400 and 300, so the corner is the same. At x = 1800 the window has
    // 120 pixels on the main display and 680 on the second, which clamps it to x = 1920 and y =
    // 1024 - 600 = 424. A window too large for its display starts at the user area's corner and
    // keeps its size.
    const Case cases[] {
        { "no displays", none, juce::Point<int> { 300, 300 }, 800, 600, { 0, 0, 800, 600 } },
        { "nothing saved centres on the main display", both, std::nullopt, 800, 600, { 560, 260, 800, 600 } },
        { "odd sizes centre in integer steps", both, std::nullopt, 801, 601, { 560, 260, 801, 601 } },
        { "inside the main display stays", both, juce::Point<int> { 100, 200 }, 800, 600, { 100, 200, 800, 600 } },
        { "above the panel moves below it", both, juce::Point<int> { 100, 0 }, 800, 600, { 100, 40, 800, 600 } },
        { "off every display clamps into the last one listed",
          both,
          juce::Point<int> { 9000, 9000 },
          800,
          600,
          { 1120, 480, 800, 600 } },
        { "far left and above clamps to the top-left corner",
          both,
          juce::Point<int> { -5000, -5000 },
          800,
          600,
          { 0, 40, 800, 600 } },
        { "mostly on the second display clamps into it",
          both,
          juce::Point<int> { 1800, 700 },
          800,
          600,
          { 1920, 424, 800, 600 } },
        { "window larger than the display keeps its origin",
          both,
          juce::Point<int> { 500, 500 },
          4000,
          3000,
          { 0, 40, 4000, 3000 } },
    };

    for (const auto& testCase : cases)
        EXPECT_EQ (WindowPlacement::computeBounds (testCase.displays, testCase.saved, testCase.width, testCase.height),
                   testCase.expected)
            << testCase.name;
}

TEST (WindowPlacement, ASavedPositionCountsOnlyWhenBothCoordinatesDifferFromMinus100)
{
    struct Case
    {
        const char* xml;
        std::optional<juce::Point<int>> expected;
    };

    // -100 in either coordinate makes the whole position count as not saved, and so does a missing
    // attribute. Other negative values are real positions, and the root tag plays no part.
    const Case cases[] {
        { "<WindowState windowX=\"10\" windowY=\"20\"/>", juce::Point<int> { 10, 20 } },
        { "<AnyTag windowX=\"-5\" windowY=\"-7\"/>", juce::Point<int> { -5, -7 } },
        { "<WindowState windowX=\"-100\" windowY=\"20\"/>", std::nullopt },
        { "<WindowState windowX=\"10\" windowY=\"-100\"/>", std::nullopt },
        { "<WindowState windowX=\"10\"/>", std::nullopt },
        { "<WindowState lastStateFile=\"/a\"/>", std::nullopt },
    };

    for (const auto& testCase : cases)
    {
        const auto element = juce::parseXML (testCase.xml);
        EXPECT_EQ (WindowPlacement::readSavedPosition (element.get()), testCase.expected) << testCase.xml;
    }
    // A null element, as reading a missing file gives, is allowed and means nothing saved.
    EXPECT_EQ (WindowPlacement::readSavedPosition (nullptr), std::nullopt);
}

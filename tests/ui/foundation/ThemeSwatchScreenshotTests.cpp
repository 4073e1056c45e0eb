/*
 * Paints one row of colour squares per built-in theme, checks a few pixels and writes the sheet as
 * a PNG. Each theme is made current in turn, and its colours are copied before the next one
 * replaces them.
 */
#include "TestPaths.h"
#include "ThemeTestSupport.h"
#include "ui/foundation/ThemePersistence.h"

#include <gtest/gtest.h>

using themetest::hex;

// One row per built-in theme: its 22 roles, then textOnTheme, accentPrimaryV11 and panelTintOverlay.
TEST (ThemeSwatches, PaintsEveryBuiltInThemeIntoTheScreenshot)
{
    themetest::DefaultThemeAfterTest restore;
    constexpr int square = 24, gap = 2, labelWidth = 24;
    // The three extra colours are appended by hand below, so the 3 must match them: 22 + 3 = 25
    // columns, which makes the sheet 24 + 25 * 26 + 2 = 676 pixels wide.
    constexpr int columns = Theme::ThemePalette::numRoles + 3;
    const int width = labelWidth + columns * (square + gap) + gap;
    const int height = Theme::numBuiltInThemes * (square + gap) + gap;

    juce::Image sheet (juce::Image::ARGB, width, height, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff808080));
        for (int index = 0; index < Theme::numBuiltInThemes; ++index)
        {
            auto& manager = Theme::ThemeManager::getInstance();
            manager.setSeeds (Theme::getBuiltInThemeSeeds (index));

            std::vector<juce::Colour> swatches;
            for (int role = 0; role < Theme::ThemePalette::numRoles; ++role)
                swatches.push_back (manager.getPalette()[role]);
            // After roles 0 to 21 these take columns 22, 23 and 24, the numbers the spot checks
            // use.
            swatches.push_back (ThemeColours::textOnTheme);
            swatches.push_back (ThemeColours::accentPrimaryV11);
            swatches.push_back (ThemeColours::panelTintOverlay);

            const int y = gap + index * (square + gap);
            g.setColour (juce::Colours::black);
            g.setFont (14.0f);
            g.drawText (juce::String (index), 0, y, labelWidth, square, juce::Justification::centred);
            for (size_t i = 0; i < swatches.size(); ++i)
            {
                g.setColour (swatches[i]);
                g.fillRect (labelWidth + gap + (int) i * (square + gap), y, square, square);
            }
        }
    }

    // Spot checks against the designed defaults and the light themes' text.
    const auto centreOf = [&] (int row, int column)
    {
        // Samples the middle of a square: row 0, column 10 is read at x = 298, y = 14.
        return sheet.getPixelAt (labelWidth + gap + column * (square + gap) + square / 2,
                                 gap + row * (square + gap) + square / 2);
    };
    EXPECT_EQ (hex (centreOf (0, 10)), hex (0xffc315ffu));
    EXPECT_EQ (hex (centreOf (0, 24)), hex (0xff210f37u));
    EXPECT_EQ (hex (centreOf (7, 22)), hex (0xff111827u));
    EXPECT_EQ (hex (centreOf (9, 22)), hex (0xff111827u));
    EXPECT_EQ (hex (centreOf (1, 22)), hex (0xffffffffu));

    const auto folder = juce::File (testpaths::screenshotDir).getChildFile ("theme");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto png = folder.getChildFile ("palettes.png");
    // FileOutputStream appends to an existing file, so an old picture must go first.
    png.deleteFile();
    {
        // The inner scope closes the stream, so the size below is read from a finished file.
        juce::FileOutputStream out (png);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (
            sheet.rescaled (width * 2, height * 2, juce::Graphics::lowResamplingQuality), out));
    }
    EXPECT_GT (png.getSize(), 0);
}

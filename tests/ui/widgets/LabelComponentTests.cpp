/*
 * Checks how a LabelComponent ties its text colour to the theme and how it measures wrapped text.
 * A colour that matches a theme colour is stored as a role plus its own alpha, so refreshTheme can
 * look it up again after the seeds change; other colours get role 0 and stay fixed. Measuring goes
 * through a cached layout, and a build counter shows when it was really rebuilt. The theme is
 * shared by the whole process, so the test that changes it declares a restoring guard before
 * anything else.
 */
#include "WidgetTestSupport.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemePersistence.h"
#include "ui/widgets/LabelComponent.h"

using namespace widgettest;

namespace
{
/** A built-in theme with dark text on a light background. */
ThemeSeeds lightThemeSeeds()
{
    // Takes the first built-in theme whose background brightness is above 0.6. If there is none,
    // default seeds with a light background are used, so callers get a light theme either way.
    for (int index = 0; index < Theme::numBuiltInThemes; ++index)
    {
        const auto seeds = Theme::getBuiltInThemeSeeds (index);
        if (seeds.backgroundBase.getBrightness() > 0.6f)
            return seeds;
    }
    ThemeSeeds seeds;
    seeds.backgroundBase = juce::Colour (0xfff4f4f6);
    return seeds;
}
} // namespace

TEST (LabelComponent, TextColourFollowsItsRoleAndKeepsItsAlpha)
{
    DefaultThemeAfterTest restore;
    ScopedInterfaceFonts fonts;
    LabelComponent label ("Level");
    EXPECT_EQ (label.getTextRole(), 1);
    EXPECT_EQ (hex (label.getTextColour()), hex (ThemeColours::textOnTheme));

    // The match ignores alpha, so white at 0x99 still counts as the theme's text colour.
    label.setTextColour (juce::Colour (0x99ffffffu)); // white is also role 3's colour: role 1 comes first
    EXPECT_EQ (label.getTextRole(), 1);

    LabelComponent custom ("Custom");
    custom.setTextColour (juce::Colour (0xff12ab34u));
    EXPECT_EQ (custom.getTextRole(), 0);

    LabelComponent accent ("Accent");
    accent.setTextColour (ThemeColours::accentPrimaryV11.withAlpha ((juce::uint8) 0x80));
    EXPECT_EQ (accent.getTextRole(), 5);

    Theme::ThemeManager::getInstance().setSeeds (lightThemeSeeds());
    // The literals below are built from this colour, so the test stops here if the light theme
    // yields another one.
    ASSERT_EQ (hex (ThemeColours::textOnTheme), "0xff111827");
    label.refreshTheme();
    custom.refreshTheme();
    accent.refreshTheme();
    // The role supplies the new RGB and the label keeps its own alpha: 0x99 joined with 111827.
    EXPECT_EQ (hex (label.getTextColour()), "0x99111827");
    EXPECT_EQ (hex (custom.getTextColour()), "0xff12ab34");
    EXPECT_EQ (hex (accent.getTextColour()), hex (ThemeColours::accentPrimaryV11.withAlpha ((juce::uint8) 0x80)));

    // The label child paints in it.
    label.setSize (80, 20);
    const auto image = paintOver (label, juce::Colours::white);
    saveScreenshot (enlarged (image, 4), "label_light_theme");

    // Going back to the default seeds shows that role and alpha both survive a round trip, as the
    // label returns to exactly the colour set at the start.
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
    label.refreshTheme();
    EXPECT_EQ (hex (label.getTextColour()), "0x99ffffff");
}

TEST (LabelComponent, LiveRemapReadsAndWritesTheTextColour)
{
    LabelComponent label ("Gain");
    Theme::LiveTextColourTarget& target = label;
    ASSERT_TRUE (target.getRemappableTextColour().has_value());
    EXPECT_EQ (*target.getRemappableTextColour(), ThemeColours::textOnTheme);
    // The new colour matches no theme colour, so the label drops from role 1 to role 0 and later
    // refreshes would leave it alone.
    target.applyRemappedTextColour (juce::Colour (0xff111111u));
    EXPECT_EQ (hex (label.getTextColour()), "0xff111111");
    EXPECT_EQ (label.getTextRole(), 0);
}

TEST (LabelComponent, PreferredHeightBuildsTheLayoutOncePerTextWidthAndColour)
{
    ScopedInterfaceFonts fonts;
    LabelComponent label ("A few words that wrap over lines");
    // The layout is reused while text, width and colour are unchanged. Each count below grows by
    // one only after one of these really differs; setting the same text again must not discard the
    // layout.
    const auto first = label.getPreferredHeight (60);
    EXPECT_EQ (label.getLayoutBuildCount(), 1);
    EXPECT_EQ (label.getPreferredHeight (60), first);
    EXPECT_EQ (label.getLayoutBuildCount(), 1);

    label.setText ("Other words");
    label.getPreferredHeight (60);
    EXPECT_EQ (label.getLayoutBuildCount(), 2);
    label.setText ("Other words"); // unchanged
    label.getPreferredHeight (60);
    EXPECT_EQ (label.getLayoutBuildCount(), 2);
    label.setTextColour (juce::Colour (0xff00ff00u));
    label.getPreferredHeight (60);
    EXPECT_EQ (label.getLayoutBuildCount(), 3);
    label.getPreferredHeight (61);
    EXPECT_EQ (label.getLayoutBuildCount(), 4);

    // 0 and negative widths measure at width 1 (one word per line at least).
    EXPECT_EQ (label.getPreferredHeight (0), label.getPreferredHeight (-5));
    EXPECT_EQ (label.getLayoutBuildCount(), 5);

    // Height of n lines: n font lines plus (1.45 - 1) x 12 between them.
    LabelComponent oneLine ("Word");
    const auto font = makeFont (12.0f, true);
    EXPECT_NEAR (oneLine.getPreferredHeight (500), std::ceil (font.getHeight()), 1.0);
    LabelComponent twoLines ("Word Word");
    const auto wordWidth = (int) std::ceil (font.getStringWidthFloat ("Word Word"));
    // Four pixels less than the text needs forces a second line and four more keep it on one, with
    // room for rounding on both sides. The extra line adds its font height and 0.45 x 12 = 5.4 px
    // of spacing.
    EXPECT_GT (twoLines.getPreferredHeight (wordWidth - 4), twoLines.getPreferredHeight (wordWidth + 4));
}

TEST (LabelComponent, BoldMarkupIsMeasuredWithoutTheAsterisks)
{
    ScopedInterfaceFonts fonts;
    LabelComponent label ("a **bold** word");
    EXPECT_EQ (label.getText(), "a **bold** word"); // shown unchanged

    const auto& layout = label.getMeasuringLayout (1000);
    ASSERT_EQ (layout.getNumLines(), 1);
    juce::String measured;
    int glyphs = 0;
    for (auto* run : layout.getLine (0).runs)
    {
        glyphs += run->glyphs.size();
        // The words outside the markers are bold too, as the label's base font is already bold.
        EXPECT_TRUE (run->font.isBold());
    }
    // Counts the letters of "a", "bold" and "word", 1 + 4 + 4 = 9. Four more glyphs would mean
    // that the asterisks were measured.
    const auto expectedGlyphs = juce::String ("abold word").removeCharacters (" ").length(); // spaces have no glyph
    EXPECT_EQ (glyphs, expectedGlyphs);

    auto font = makeFont (12.0f, true);
    const auto width = layout.getLine (0).getLineBoundsX();
    // The glyph count leaves out spaces, so the line's width is compared as well; it must match
    // the text with its spaces but without the asterisks.
    EXPECT_NEAR (width.getLength(), font.getStringWidthFloat ("a bold word"), 1.5f);

    // A single asterisk stays, an unclosed pair makes the rest bold.
    LabelComponent single ("5 * 3");
    int singleGlyphs = 0;
    for (auto* run : single.getMeasuringLayout (1000).getLine (0).runs)
        singleGlyphs += run->glyphs.size();
    EXPECT_EQ (singleGlyphs, 3); // "5", "*", "3"
}

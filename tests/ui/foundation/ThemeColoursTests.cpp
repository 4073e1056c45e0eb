/*
 * Drives the shared theme manager with chosen seeds and checks the static ThemeColours slots that
 * result. Setting seeds rebuilds the palette and rewrites the slots before the call returns, so
 * expectations can follow it directly, without running the message loop. The slots are global
 * state that outlives a test, so the tests that change the theme hold a DefaultThemeAfterTest
 * local until they end. Some tests walk the rows of the table by kind, others pin single colours
 * as literals.
 */
#include "ThemeTestSupport.h"
#include "ui/foundation/ThemePersistence.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using themetest::hex;

namespace
{

// Copies the ARGB value of each slot under its row name, so that a snapshot stays comparable after
// the slots are overwritten. Alias rows are included, with the value of the slot they share.
std::map<std::string, juce::uint32> snapshotAll()
{
    std::map<std::string, juce::uint32> values;
    for (const auto& row : ThemeColours::getRows())
        values[row.name] = row.slot->getARGB();
    return values;
}

ThemeSeeds withBackground (juce::uint32 argb)
{
    ThemeSeeds seeds;
    seeds.backgroundBase = juce::Colour (argb);
    return seeds;
}
} // namespace

// Every row holds its default-theme value after the manager's first use; the palette too.
TEST (ThemeColours, DefaultSeedsGiveEveryRowItsDefault)
{
    // No seeds are set here, so the test needs the manager still to hold the default theme.
    for (int role = 0; role < Theme::ThemePalette::numRoles; ++role)
        EXPECT_EQ (hex (themetest::manager().getPalette()[role]), hex (themetest::defaultRoles[role]))
            << "role " << role;

    for (const auto& row : ThemeColours::getRows())
    {
        // An alias shares another row's slot; the row that owns the slot is checked in its place.
        if (row.kind != ThemeColours::RowKind::alias)
        {
            EXPECT_EQ (hex (*row.slot), hex (row.defaultArgb)) << row.name;
        }
    }

    // Literals, so that a wrong default in the table itself is noticed too. Toned rows keep the
    // RGB of their colour and differ in alpha: 3f1e4f has 0xad in the base form and 0xb8 in the
    // stacked one.
    EXPECT_EQ (hex (ThemeColours::panelTintOverlay), hex (0xff210f37u));
    EXPECT_EQ (hex (ThemeColours::panelShadeOverlay), hex (0xff23132bu));
    EXPECT_EQ (hex (ThemeColours::accentPrimaryA85V4), hex (0xd9c315ffu));
    EXPECT_EQ (hex (ThemeColours::panel3f1e4fA48TonedBase), hex (0xad3f1e4fu));
    EXPECT_EQ (hex (ThemeColours::panel3f1e4fA48TonedStacked), hex (0xb83f1e4fu));
    EXPECT_EQ (hex (ThemeColours::panelTintA34TonedBaseV2), hex (0xad4e198eu));
    EXPECT_EQ (hex (ThemeColours::panelTintA34TonedStacked), hex (0xb84e198eu));
    EXPECT_FALSE (ThemeColours::sunlightPanelBackingEnabled);
}

TEST (ThemeColours, TheTableNamesEachColourOnceAndAliasesShareTheirSlot)
{
    std::set<std::string> names;
    std::map<const juce::Colour*, std::string> owners;
    int remapped = 0;
    // The owners are gathered in a pass of their own, because an alias may stand before the row
    // that owns its slot.
    for (const auto& row : ThemeColours::getRows())
    {
        // insert().second is false when the name is already there, which is how a duplicate row
        // shows up.
        EXPECT_TRUE (names.insert (row.name).second) << row.name;
        if (row.kind == ThemeColours::RowKind::alias)
            continue;
        EXPECT_TRUE (owners.emplace (row.slot, row.name).second) << row.name << " has a slot of its own";
        remapped += row.inRemapSet ? 1 : 0;
    }

    for (const auto& row : ThemeColours::getRows())
        if (row.kind == ThemeColours::RowKind::alias)
        {
            EXPECT_EQ (owners.count (row.slot), 1u) << row.name << " names a slot of the table";
            EXPECT_FALSE (row.inRemapSet) << row.name;
        }

    // Comparing addresses proves that both names are one object; equal values would not.
    EXPECT_EQ (&ThemeColours::primaryText, &ThemeColours::textPrimary);
    EXPECT_EQ (&ThemeColours::panelOutlineEnd, &ThemeColours::secondary6b1ae5A96);
    // Without these two checks an empty table, or one with no row marked for remapping, would pass
    // the loops above.
    EXPECT_GT (remapped, 0);
    EXPECT_FALSE (owners.empty());
}

TEST (ThemeColours, PanelBackingFlagAloneMovesTheShadeButNotTheTint)
{
    themetest::DefaultThemeAfterTest restore;
    themetest::manager().setSeeds (themetest::flagOnlySeeds());

    EXPECT_TRUE (ThemeColours::sunlightPanelBackingEnabled);
    // The hue of 3f1e4f is 0.779, which is 0.037 from the anchor's 0.742. Scaled by 0.4 that
    // leaves about 0.757, and at unchanged saturation and brightness red drops from 63 to 57, or
    // 0x39.
    EXPECT_EQ (
        hex (Theme::deriveRoleColour (themetest::flagOnlySeeds(), Theme::panelTintAnchor, juce::Colour (0xff3f1e4f))),
        hex (0xff391e4fu));
    // The derived RGB reaches the translucent row and its toned forms alike, while their alphas
    // stay as in the default theme.
    EXPECT_EQ (hex (ThemeColours::panel3f1e4fA48), hex (0x7a391e4fu));
    EXPECT_EQ (hex (ThemeColours::panelShadeOverlay), hex (0xff20132bu));
    EXPECT_EQ (hex (ThemeColours::panel3f1e4fA48TonedBase), hex (0xad391e4fu));
    EXPECT_EQ (hex (ThemeColours::panel3f1e4fA48TonedStacked), hex (0xb8391e4fu));

    EXPECT_EQ (hex (ThemeColours::panelTintOverlay), hex (0xff210f37u));
    // 4e198e has the anchor's own hue, so there is no distance to scale and the colour stays put.
    EXPECT_EQ (hex (ThemeColours::panelTintA34TonedBaseV2), hex (0xad4e198eu));
    EXPECT_EQ (hex (ThemeColours::panelTintA34TonedStacked), hex (0xb84e198eu));
}

TEST (ThemeColours, TheLightPassRunsOnlyAboveHalfBrightness)
{
    themetest::DefaultThemeAfterTest restore;

    // The two greys sit on either side of the limit: 127 / 255 = 0.498 is still dark, 128 / 255 =
    // 0.502 is light.
    themetest::manager().setSeeds (withBackground (0xff7f7f7f));
    EXPECT_EQ (hex (ThemeColours::textOnTheme), hex (0xffffffffu));
    EXPECT_EQ (hex (ThemeColours::backgroundElevated), hex (themetest::manager().getPalette().backgroundElevated));

    themetest::manager().setSeeds (withBackground (0xff808080));
    EXPECT_EQ (hex (ThemeColours::textOnTheme), hex (0xff111827u));
    EXPECT_EQ (hex (ThemeColours::textOnThemeCopyV12), hex (0xff111827u)) << "the copies follow after the light pass";
    // The row takes the new text colour but keeps its own alpha: 0.85 * 255 = 216.75, rounded to
    // 217 or 0xd9.
    EXPECT_EQ (hex (ThemeColours::textOnThemeA85), hex (0xd9111827u));
    EXPECT_EQ (hex (ThemeColours::backgroundV2), hex (0xff808080u));
}

TEST (ThemeColours, LightBackgroundSwitchesTextsAndAccents)
{
    themetest::DefaultThemeAfterTest restore;
    themetest::manager().setSeeds (withBackground (0xffe4e2ee));

    EXPECT_EQ (hex (ThemeColours::textOnTheme), hex (0xff111827u));
    // lightAccent of 0xc315ff at 0.78, worked out by hand (see the palette tests): (155, 27, 199).
    EXPECT_EQ (hex (ThemeColours::accentPrimaryV11), hex (0xff9b1bc7u));
    // On a light background this row changes in alpha as well, from the default 0xd9 to 0xc7.
    EXPECT_EQ (hex (ThemeColours::accentPrimaryA85V4), hex (0xc79b1bc7u));
    // Rows without a light rule keep their dark value.
    EXPECT_EQ (hex (ThemeColours::colour535353), hex (0xff535353u));
    // A row that takes another row's alpha takes the alpha that row got in the light pass.
    EXPECT_EQ (ThemeColours::accentSecondaryMutedMatchedAlpha.getAlpha(), 0x75);
    EXPECT_EQ (ThemeColours::accentSecondaryMutedA52.getAlpha(), 0x75);
    EXPECT_EQ (ThemeColours::secondary6b1ae5V3.getAlpha(), 0x94);
    // Fixed colours never move.
    EXPECT_EQ (hex (ThemeColours::fixedBackgroundTintedA70), hex (0xb20c0213u));
    EXPECT_EQ (hex (ThemeColours::pillBorder), hex (0xff999999u));
}

// Each rule reads only rows written before it in the same pass: applying the same seeds again
// changes nothing, whichever theme came before.
TEST (ThemeColours, APassNeverReadsAStaleColour)
{
    themetest::DefaultThemeAfterTest restore;
    for (int from = 0; from < Theme::numBuiltInThemes; ++from)
        for (const int to : { 5, 7, 9 })
        {
            // The first theme leaves its colours in the slots. A rule that read a row before it
            // was rewritten would pick up one of those, and the second pass would then give
            // another result than the first.
            themetest::manager().setSeeds (Theme::getBuiltInThemeSeeds (from));
            themetest::manager().setSeeds (Theme::getBuiltInThemeSeeds (to));
            const auto once = snapshotAll();
            // Called directly because setSeeds ignores seeds equal to those in use and would not
            // run the pass again.
            Theme::applyPalette (themetest::manager());
            EXPECT_EQ (snapshotAll(), once) << "theme " << from << " then " << to;
        }
}

TEST (ThemeColours, BuiltInThemesSevenAndNineAreLight)
{
    themetest::DefaultThemeAfterTest restore;
    for (int index = 0; index < Theme::numBuiltInThemes; ++index)
    {
        themetest::manager().setSeeds (Theme::getBuiltInThemeSeeds (index));
        const bool light = index == 7 || index == 9;
        EXPECT_EQ (hex (ThemeColours::textOnTheme), hex (light ? 0xff111827u : 0xffffffffu)) << index;
        EXPECT_EQ (hex (ThemeColours::textStrong), hex (light ? 0xff111827u : 0xffe0e0e0u)) << index;
        EXPECT_EQ (hex (ThemeColours::textSubtle), hex (light ? 0xff374151u : 0xffd3d3d3u)) << index;
        // The dark value is translucent white, the light one an opaque grey, so the alpha has to
        // switch along with the RGB.
        EXPECT_EQ (hex (ThemeColours::textFaint), hex (light ? 0xff6b7280u : 0x99ffffffu)) << index;
        EXPECT_EQ (hex (ThemeColours::textPrimary), hex (light ? 0xff111827u : 0xffffffffu)) << index;
    }
}

TEST (ThemeColours, FixedColoursKeepTheirValuesThroughThemeChanges)
{
    themetest::DefaultThemeAfterTest restore;
    // Dark and light themes alternate, so the light pass is both entered and left before the
    // default theme returns at the end.
    for (const int index : { 1, 7, 5, 9, 0 })
    {
        themetest::manager().setSeeds (Theme::getBuiltInThemeSeeds (index));
        for (const auto& row : ThemeColours::getRows())
        {
            if (row.kind == ThemeColours::RowKind::fixed)
            {
                EXPECT_EQ (hex (*row.slot), hex (row.defaultArgb)) << row.name << " in theme " << index;
            }
        }
    }
}

/*
 * Expands one colour table several times with different row macros, to define the global colours,
 * to list them and to rewrite them in place. A palette change runs the dark rules over the theme
 * rows, then the derived rows that are computed from them. When the background seed is bright, the
 * light rules follow on top and the derived rows are written again. The results land in shared
 * mutable globals, so the order of these passes decides the final colours.
 */
#include "ui/foundation/ThemeColours.h"

#include "ui/foundation/ThemeManager.h"

namespace ThemeColours
{
// Gives storage to the theme and derived rows only; alias and fixed rows are already defined
// inline in the header, so they expand to nothing here.
#define ORVALENT_DEFINE_THEME_COLOUR(name, defaultArgb, dark, light, inRemapSet)                                       \
    juce::Colour name { (juce::uint32) defaultArgb };
#define ORVALENT_IGNORE_ROW(...)

ORVALENT_THEME_COLOUR_TABLE (ORVALENT_DEFINE_THEME_COLOUR, ORVALENT_DEFINE_THEME_COLOUR, ORVALENT_IGNORE_ROW,
                             ORVALENT_IGNORE_ROW)

#undef ORVALENT_DEFINE_THEME_COLOUR

bool sunlightPanelBackingEnabled = false;

// Built once, on the first call. Each row points at the live global, so reading through the slot
// gives the current colour while defaultArgb keeps the starting one. An alias is a reference, so
// its slot is the address of the colour it names and the same pointer appears under two names.
const std::vector<Row>& getRows()
{
#define ORVALENT_THEME_ROW(name, defaultArgb, dark, light, inRemapSet)                                                 \
    Row { #name, &name, (juce::uint32) defaultArgb, RowKind::theme, inRemapSet },
#define ORVALENT_DERIVED_ROW(name, defaultArgb, dark, light, inRemapSet)                                               \
    Row { #name, &name, (juce::uint32) defaultArgb, RowKind::derived, inRemapSet },
#define ORVALENT_ALIAS_ROW(name, slot) Row { #name, &name, 0, RowKind::alias, false },
#define ORVALENT_FIXED_ROW(name, argb) Row { #name, &name, (juce::uint32) argb, RowKind::fixed, false },

    static const std::vector<Row> rows { ORVALENT_THEME_COLOUR_TABLE (ORVALENT_THEME_ROW, ORVALENT_DERIVED_ROW,
                                                                      ORVALENT_ALIAS_ROW, ORVALENT_FIXED_ROW) };

#undef ORVALENT_THEME_ROW
#undef ORVALENT_DERIVED_ROW
#undef ORVALENT_ALIAS_ROW
#undef ORVALENT_FIXED_ROW

    return rows;
}

namespace
{
// Tag type for a light rule that leaves the slot alone. It selects the empty assignLight overload,
// so the slot keeps what writeDark put there.
struct KeepDark
{
};

void assignLight (juce::Colour& target, juce::Colour value) { target = value; }
void assignLight (juce::Colour&, KeepDark) {}

/** The helpers and inputs the table's rules are written with. */
struct Rules
{
    // The table's expressions are pasted into the member functions below, so they find these
    // members by name and renaming one breaks the rules that use it. P and seeds are references:
    // the object must not outlive what it was built from.
    Rules (const ThemeSeeds& seedsToUse, const Theme::ThemePalette& palette)
        : P (palette), seeds (seedsToUse), pastel (Theme::applyPastel (seedsToUse)),
          basis (Theme::LightSurfaceBasis::fromSeeds (seedsToUse)), basePastel (seedsToUse.sunlightBasePastel),
          stackedPastel (seedsToUse.sunlightStackedPastel), seedBackground (seedsToUse.backgroundBase)
    {
    }

    const Theme::ThemePalette& P;
    const ThemeSeeds& seeds;
    const ThemeSeeds pastel;
    const Theme::LightSurfaceBasis basis;
    const float basePastel, stackedPastel;
    const juce::Colour seedBackground;

    static constexpr int bg = Theme::backgroundAnchor, panel = Theme::panelTintAnchor,
                         primary = Theme::accentPrimaryAnchor, secondary = Theme::accentSecondaryAnchor;
    static constexpr KeepDark asDark {};
    const juce::Colour white { 0xffffffff }, black { 0xff000000 }, transparent { 0x00000000 };

    static juce::Colour argb (juce::uint32 value) { return juce::Colour (value); }
    // The cast keeps only the low eight bits, so alphaByte must lie in 0 to 255; 256 would become
    // fully transparent.
    static juce::Colour alpha (juce::Colour colour, int alphaByte)
    {
        return colour.withAlpha ((juce::uint8) alphaByte);
    }
    static juce::Colour alphaF (juce::Colour colour, float alphaAmount) { return colour.withAlpha (alphaAmount); }
    static juce::Colour opaque (juce::Colour colour) { return colour.withAlpha ((juce::uint8) 255); }
    static juce::Colour overlay (juce::Colour below, juce::Colour above) { return below.overlaidWith (above); }
    static juce::Colour tone (juce::Colour colour, float amount, float alphaAmount)
    {
        return Theme::adjustTone (colour, amount, alphaAmount);
    }
    /** The colour made darker (under a light text) or lighter (under a dark one) until the text reads on it. */
    static juce::Colour behindText (juce::Colour colour, juce::Colour text)
    {
        const auto luminance = [] (juce::Colour c)
        {
            const auto linear = [] (float v)
            { return v <= 0.03928f ? v / 12.92f : std::pow ((v + 0.055f) / 1.055f, 2.4f); };
            return 0.2126f * linear (c.getFloatRed()) + 0.7152f * linear (c.getFloatGreen()) +
                   0.0722f * linear (c.getFloatBlue());
        };
        const auto textLuminance = luminance (text);
        // At a luminance of about 0.18 black and white backgrounds contrast equally: 1.05 / 0.23
        // and 0.23 / 0.05 are both near 4.6. Brighter text therefore gets a darker background, and
        // the rest a lighter one.
        const auto lightText = textLuminance > 0.18f;
        const auto reads = [&] (juce::Colour c)
        {
            const auto l = luminance (c);
            return (std::max (l, textLuminance) + 0.05f) / (std::min (l, textLuminance) + 0.05f) >= 4.8f;
        };
        // White text needs a background luminance of at most 1.05 / 4.8 - 0.05, about 0.169.
        // Lightening also drains saturation, because a pure blue at full brightness still has a
        // luminance of only 0.07. Text near 0.18 cannot reach 4.8 on any background, so the step
        // limit ends the loop.
        for (int step = 0; step < 40 && ! reads (colour); ++step)
            colour = lightText ? colour.withMultipliedBrightness (0.94f)
                               : colour.withBrightness (juce::jmin (1.0f, colour.getBrightness() + 0.03f))
                                     .withMultipliedSaturation (0.94f);
        return colour;
    }

    // Works from the pastel seeds, whereas seedOf returns the raw ones. Any alpha in the input is
    // dropped first.
    juce::Colour derive (juce::Colour colour, int anchor) const
    {
        return Theme::deriveRoleColour (pastel, anchor, colour.withAlpha ((juce::uint8) 255));
    }
    juce::Colour derive (juce::uint32 value, int anchor) const { return derive (juce::Colour (value), anchor); }

    juce::Colour seedOf (int anchor) const
    {
        switch (anchor)
        {
            case Theme::panelTintAnchor: return seeds.panelTint;
            case Theme::accentPrimaryAnchor: return seeds.accentPrimary;
            case Theme::accentSecondaryAnchor: return seeds.accentSecondary;
            default: return seeds.backgroundBase;
        }
    }

    juce::Colour lightAccent (int anchor, float brightness) const
    {
        return Theme::lightAccentColour (seedOf (anchor), brightness, 1.0f);
    }
    juce::Colour lightSurface (float offset, float mix, float alphaAmount = 1.0f) const
    {
        return Theme::lightSurfaceColour (basis, offset, mix, alphaAmount);
    }
    juce::Colour overAccent (int anchor, float brightness, float mix) const
    {
        return Theme::lightSurfaceOverAccent (basis, seedOf (anchor), brightness, mix);
    }
    // With a factor of 0.5, a cap of 0.2 and a background saturation of 0.6, the product 0.3 is
    // cut to 0.2. A brightness of 0.95 less a drop of 0.1 gives 0.85, which a floor of 0.9 lifts
    // to 0.9. The cap must not be negative, nor the floor above 1.
    juce::Colour bgHSB (float saturationFactor, float saturationCap, float brightnessDrop, float brightnessFloor,
                        float alphaAmount = 1.0f) const
    {
        return juce::Colour (basis.bgHue, juce::jlimit (0.0f, saturationCap, saturationFactor * basis.bgSaturation),
                             juce::jlimit (brightnessFloor, 1.0f, basis.bgBrightness - brightnessDrop), alphaAmount);
    }

    void writeDark() const
    {
#define ORVALENT_WRITE_DARK(name, defaultArgb, dark, light, inRemapSet) name = (dark);
// Stays defined for writeLight and DerivedRules::write, which undefines it, so those functions
// must keep this order.
#define ORVALENT_IGNORE(...)
        ORVALENT_THEME_COLOUR_TABLE (ORVALENT_WRITE_DARK, ORVALENT_IGNORE, ORVALENT_IGNORE, ORVALENT_IGNORE)
#undef ORVALENT_WRITE_DARK
    }

    // The type of each light expression picks the assignLight overload, so writeDark has to run
    // first for the kept slots to be right.
    void writeLight() const
    {
#define ORVALENT_WRITE_LIGHT(name, defaultArgb, dark, light, inRemapSet) assignLight (name, light);
        ORVALENT_THEME_COLOUR_TABLE (ORVALENT_WRITE_LIGHT, ORVALENT_IGNORE, ORVALENT_IGNORE, ORVALENT_IGNORE)
#undef ORVALENT_WRITE_LIGHT
    }
};

/** The derived rows name only theme colours and constants, so they need no seeds. */
struct DerivedRules
{
    static constexpr KeepDark asDark {};
    const juce::Colour white { 0xffffffff }, black { 0xff000000 }, transparent { 0x00000000 };

    static juce::Colour argb (juce::uint32 value) { return juce::Colour (value); }
    static juce::Colour alpha (juce::Colour colour, int alphaByte)
    {
        return colour.withAlpha ((juce::uint8) alphaByte);
    }
    static juce::Colour alphaF (juce::Colour colour, float alphaAmount) { return colour.withAlpha (alphaAmount); }

    void write (bool light) const
    {
// The parameter is spelt light_ because one called light would also replace the function argument
// tested in the body.
#define ORVALENT_WRITE_DERIVED(name, defaultArgb, dark, light_, inRemapSet)                                            \
    name = light ? juce::Colour (light_) : juce::Colour (dark);
        ORVALENT_THEME_COLOUR_TABLE (ORVALENT_IGNORE, ORVALENT_WRITE_DERIVED, ORVALENT_IGNORE, ORVALENT_IGNORE)
#undef ORVALENT_WRITE_DERIVED
#undef ORVALENT_IGNORE
    }
};
} // namespace
} // namespace ThemeColours

#undef ORVALENT_IGNORE_ROW

namespace Theme
{
void applyPalette (const ThemeManager& manager)
{
    const auto seeds = manager.getSeeds();
    const ThemeColours::Rules rules (seeds, manager.getPalette());
    rules.writeDark();
    ThemeColours::sunlightPanelBackingEnabled = seeds.sunlightPanelBacking;
    // Derived rules read the theme slots, so they must run after those are written.
    updateDerivedColours (false);

    // Brightness here is the largest channel, not perceived lightness: pure blue counts as 1.0 and
    // takes the light pass, while a grey of 127 (0.498) stays dark.
    if (seeds.backgroundBase.getBrightness() > 0.5f)
        applyLightPalette (manager);
}

// Only overwrites slots that have a light rule of their own, so it relies on a dark pass for the
// same seeds having gone before.
void applyLightPalette (const ThemeManager& manager)
{
    const auto seeds = manager.getSeeds();
    const ThemeColours::Rules rules (seeds, manager.getPalette());
    rules.writeLight();
    updateDerivedColours (true);
}

void updateDerivedColours (bool light)
{
    const ThemeColours::DerivedRules rules;
    rules.write (light);
}
} // namespace Theme

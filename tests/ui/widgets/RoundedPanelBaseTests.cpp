/*
 * Checks how a rounded panel paints its surface, outline, glass backing and custom gradient by
 * rendering it into an image and comparing single pixels. The sample points are chosen so that the
 * expected colour can be calculated, above all the centre, where a diagonal gradient is an even
 * mix of its two ends. ProbePanel opens up the stored gradient settings and counts content paints.
 * Tests that change the theme create a restoring guard first, because the theme is shared by the
 * whole process.
 */
#include "WidgetTestSupport.h"

#include "ui/widgets/RoundedPanelBase.h"

using namespace widgettest;

namespace
{
// Republishes inherited gradient settings for the tests. Its content paints nothing, so the
// sampled pixels show the base class's drawing alone.
struct ProbePanel : RoundedPanelBase
{
    using RoundedPanelBase::RoundedPanelBase;
    void paintContent (juce::Graphics&) override { ++contentPaints; }

    bool isCustomGradient() const { return useCustomGradient; }
    float topAlpha() const { return gradientTopAlpha; }
    float bottomAlpha() const { return gradientBottomAlpha; }

    int contentPaints = 0;
};

// The centre of a corner-to-corner gradient is its half-way point, hence 0.5. The mix is
// translucent, so it is laid over the black the image starts with.
juce::Colour centreMix (juce::Colour from, juce::Colour to) { return over (black, from.interpolatedWith (to, 0.5f)); }

// The two pastel amounts differ on purpose: equal ones could give the base and stacked sets the
// same colours, and the glass test could not tell which was used.
ThemeSeeds backingSeeds()
{
    ThemeSeeds seeds;
    seeds.sunlightPanelBacking = true;
    seeds.sunlightBasePastel = 0.3f;
    seeds.sunlightStackedPastel = 0.7f;
    return seeds;
}
} // namespace

TEST (RoundedPanelBase, DefaultCardCentreIsTheHalfWayMixOfTheSurfaceGradient)
{
    ProbePanel panel (15.0f);
    panel.setSize (200, 100);
    const auto image = paintOver (panel);
    saveScreenshot (image, "rounded_panel_default");

    EXPECT_TRUE (near (image.getPixelAt (100, 50), centreMix (juce::Colour (0x574e198eu), juce::Colour (0x7a3f1e4fu))));
    // paintContent is called once for one paint of the panel.
    EXPECT_EQ (panel.contentPaints, 1);
    // The outline: present on the edge, its outer half clipped; the corner outside the radius stays black.
    EXPECT_NE (image.getPixelAt (100, 0), image.getPixelAt (100, 50));
    // The centre of pixel (1, 1) is 13.5 px in both directions from the corner arc's centre at
    // (15, 15), a distance of about 19.1 and so beyond the radius.
    EXPECT_TRUE (near (image.getPixelAt (1, 1), black));
}

TEST (RoundedPanelBase, RadiusIsLimitedToHalfTheShorterSideAndZeroGivesSquareCorners)
{
    struct Row
    {
        float radius;
        bool cornerFilled;  // pixel (1, 1): outside a radius-10 arc
        bool nearArcFilled; // pixel (4, 4): inside a radius-10 arc
    };
    // On a 40 x 20 panel, 15 is cut to 10. Pixel (1, 1) then lies 8.5 * 1.414 = 12.0 from the
    // arc's centre, outside, and (4, 4) lies 7.8 from it, inside. With radius 4, pixel (1, 1) is
    // 3.5 from its arc's centre and is filled.
    for (const auto& row : { Row { 15.0f, false, true }, Row { 0.0f, true, true }, Row { 4.0f, true, true } })
    {
        ProbePanel panel (row.radius);
        // Without an outline, a bright pixel can come from the fill alone.
        panel.setOutlineThickness (0.0f);
        panel.setSize (40, 20);
        const auto image = paintOver (panel);
        saveScreenshot (enlarged (image, 8), "rounded_panel_40x20_radius_" + juce::String (row.radius, 0));

        // The surface is translucent over black, so the test asks for a little brightness, not a
        // particular colour.
        const auto filled = [&] (int x, int y) { return image.getPixelAt (x, y).getBrightness() > 0.05f; };
        EXPECT_EQ (filled (1, 1), row.cornerFilled) << row.radius;
        EXPECT_EQ (filled (4, 4), row.nearArcFilled) << row.radius;
        // The mirror image of (1, 1) in the opposite corner: 39 - 1 and 19 - 1.
        EXPECT_EQ (filled (38, 18), row.cornerFilled) << row.radius;
        EXPECT_TRUE (filled (0, 10)) << row.radius; // the straight left edge
    }
}

TEST (RoundedPanelBase, TransparentWithoutOutlinePaintsNothingAndIsNotFilled)
{
    ProbePanel panel (15.0f);
    panel.setFillTransparent (true);
    panel.setOutlineThickness (0.0f);
    panel.setSize (60, 40);
    // A coloured backdrop reveals both added light and darkening; over black, a dark translucent
    // fill could go unnoticed.
    const auto image = paintOver (panel, juce::Colour (0xff204060));
    for (int y = 0; y < 40; y += 3)
        for (int x = 0; x < 60; x += 3)
            ASSERT_EQ (image.getPixelAt (x, y), juce::Colour (0xff204060)) << x << "," << y;
    EXPECT_FALSE (panel.countsAsFilled());
    // The content is still painted although the panel has no surface of its own.
    EXPECT_EQ (panel.contentPaints, 1);

    // A negative thickness counts as no outline, and a visible outline alone is enough for the
    // panel to count as filled. The glass test below depends on this for its transparent parent.
    panel.setOutlineThickness (-1.0f);
    EXPECT_FALSE (panel.countsAsFilled());
    panel.setOutlineThickness (1.4f);
    EXPECT_TRUE (panel.countsAsFilled());
}

TEST (RoundedPanelBase, GlassBackingFollowsTheThemeFlagAndStacking)
{
    // Declared first, so it is destroyed last and puts the theme back even when an ASSERT leaves
    // the test early.
    DefaultThemeAfterTest restore;

    // Backing off: glass changes nothing.
    {
        ProbePanel plain (15.0f), glass (15.0f);
        glass.setGlassEnabled (true);
        plain.setSize (120, 80);
        glass.setSize (120, 80);
        const auto a = paintOver (plain), b = paintOver (glass);
        for (int y = 0; y < 80; y += 7)
            for (int x = 0; x < 120; x += 7)
                ASSERT_EQ (a.getPixelAt (x, y), b.getPixelAt (x, y)) << x << "," << y;
    }

    // The new seeds must be in place before the mixes below are read, because the ThemeColours
    // values follow the current theme.
    Theme::ThemeManager::getInstance().setSeeds (backingSeeds());
    ASSERT_TRUE (ThemeColours::sunlightPanelBackingEnabled);
    const auto stackedMix =
        centreMix (ThemeColours::panelTintA34TonedStacked, ThemeColours::panel3f1e4fA48TonedStacked);
    const auto baseMix = centreMix (ThemeColours::panelTintA34TonedBaseV2, ThemeColours::panel3f1e4fA48TonedBase);
    ASSERT_FALSE (near (stackedMix, baseMix)); // the two sets must be told apart

    struct Row
    {
        const char* name;
        bool parentIsPanel;
        bool parentTransparentNoOutline;
        juce::Colour expected;
    };
    // The stacked colours are expected inside a parent panel that counts as filled. A panel with
    // neither fill nor outline is treated like a plain component, so the glass keeps the base
    // colours.
    const Row rows[] {
        { "glass_in_filled_panel", true, false, stackedMix },
        { "glass_in_transparent_panel", true, true, baseMix },
        { "glass_in_plain_parent", false, false, baseMix },
    };
    for (const auto& row : rows)
    {
        juce::Component plainParent;
        ProbePanel panelParent (15.0f);
        if (row.parentTransparentNoOutline)
        {
            panelParent.setFillTransparent (true);
            panelParent.setOutlineThickness (0.0f);
        }
        juce::Component grandParent; // the walk goes on above the parent
        juce::Component& parent = row.parentIsPanel ? static_cast<juce::Component&> (panelParent) : plainParent;
        grandParent.addAndMakeVisible (parent);

        ProbePanel glass (15.0f);
        glass.setGlassEnabled (true);
        glass.setSize (160, 80);
        // Attached before painting, since the choice between base and stacked depends on the
        // ancestors. The expected colours are mixed over black, so the parent's own surface plays
        // no part in them.
        parent.addAndMakeVisible (glass);
        const auto image = paintOver (glass);
        saveScreenshot (image, juce::String ("rounded_panel_") + row.name);
        EXPECT_TRUE (near (image.getPixelAt (80, 40), row.expected)) << row.name;
        // JUCE parents do not own their children, and these locals are destroyed in reverse order,
        // with grandParent going before the parent it holds. Detaching from the inside out leaves
        // no links by then.
        parent.removeChildComponent (&glass);
        grandParent.removeChildComponent (&parent);
    }
}

TEST (RoundedPanelBase, CustomGradientIsDrawnOverTheBackingAndAlphasAreClamped)
{
    DefaultThemeAfterTest restore;
    ProbePanel panel (15.0f);
    panel.setSize (200, 100);
    panel.setOutlineThickness (0.0f);
    // Values beyond both ends: -1 must be stored as 0 and 2 as 1. Setting alphas is also what
    // switches the custom gradient on.
    panel.setGradientAlphas (-1.0f, 2.0f);
    EXPECT_TRUE (panel.isCustomGradient());
    EXPECT_EQ (panel.topAlpha(), 0.0f);
    EXPECT_EQ (panel.bottomAlpha(), 1.0f);

    panel.setGradientAlphas (0.8f, 0.3f);
    const auto& palette = Theme::ThemeManager::getInstance().getPalette();
    const auto custom =
        palette.backgroundTinted.withAlpha (0.8f).interpolatedWith (palette.panelTint.withAlpha (0.3f), 0.5f);
    EXPECT_TRUE (near (paintOver (panel).getPixelAt (100, 50), over (black, custom)));

    // The alphas 0.8 and 0.3 stay in force across the theme change; the palette colours they apply
    // to do not, so the expected mix is worked out again below.
    Theme::ThemeManager::getInstance().setSeeds (backingSeeds());
    panel.setGlassEnabled (true);
    const auto backing =
        ThemeColours::panelTintA34TonedBaseV2.interpolatedWith (ThemeColours::panel3f1e4fA48TonedBase, 0.5f);
    const auto& lit = Theme::ThemeManager::getInstance().getPalette();
    const auto litCustom =
        lit.backgroundTinted.withAlpha (0.8f).interpolatedWith (lit.panelTint.withAlpha (0.3f), 0.5f);
    const auto image = paintOver (panel);
    saveScreenshot (image, "rounded_panel_backing_and_custom_gradient");
    // Three layers in paint order: black, the glass backing, then the custom gradient. The panel
    // has no parent, so its backing uses the base colours.
    EXPECT_TRUE (near (image.getPixelAt (100, 50), over (over (black, backing), litCustom), 3));
}

TEST (RoundedPanelBase, OutlineOfZeroOrLessIsNotDrawn)
{
    // Pixel (100, 0) of a 200 x 100 card lies 0.403 of the way along the surface gradient's diagonal.
    const auto t = (100.5f * 200.0f + 0.5f * 100.0f) / (200.0f * 200.0f + 100.0f * 100.0f);
    const auto surfaceOnly = over (black, juce::Colour (0x574e198eu).interpolatedWith (juce::Colour (0x7a3f1e4fu), t));
    for (const auto thickness : { 0.0f, -1.0f, 1.0f, 1.4f })
    {
        ProbePanel panel (15.0f);
        panel.setOutlineThickness (thickness);
        panel.setSize (200, 100);
        const auto image = paintOver (panel);
        // Comparing two booleans checks both directions: the bare surface must show at 0 and -1,
        // and must not show at 1 and 1.4.
        EXPECT_EQ (near (image.getPixelAt (100, 0), surfaceOnly), thickness <= 0.0f) << thickness;
        EXPECT_EQ (panel.contentPaints, 1);
    }
}

TEST (RoundedPanelBase, CachedOutlineOnlyPanelMatchesTheDrawnOneEverywhere)
{
    // An outline-only card draws its kept image only along its edges; the middle shows what lies beneath.
    for (const auto& [width, height, radius] :
         { std::tuple { 200, 100, 15.0f }, std::tuple { 40, 30, 15.0f }, std::tuple { 300, 60, 4.0f } })
    {
        ProbePanel drawn (radius), cached (radius);
        for (auto* panel : { &drawn, &cached })
        {
            panel->setFillTransparent (true);
            panel->setOutlineThickness (1.4f);
            panel->setSize (width, height);
        }
        cached.setSurfaceCached (true);
        const auto backdrop = juce::Colour (0xff336699);
        const auto expected = paintOver (drawn, backdrop);
        for (int pass = 0; pass < 2; ++pass) // the first paint makes the image, the second reuses it
        {
            const auto image = paintOver (cached, backdrop);
            int worst = 0;
            // Every pixel is compared here, not a sample, because a gap or overlap between
            // separately drawn edge strips could be one pixel wide.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const auto a = image.getPixelAt (x, y), e = expected.getPixelAt (x, y);
                    worst = std::max ({ worst, std::abs ((int) a.getRed() - (int) e.getRed()),
                                        std::abs ((int) a.getGreen() - (int) e.getGreen()),
                                        std::abs ((int) a.getBlue() - (int) e.getBlue()) });
                }
            // A difference of one step per channel is allowed for the rounding of blending through
            // an intermediate image. The middle must equal the backdrop exactly.
            EXPECT_LE (worst, 1) << width << " x " << height << ", pass " << pass;
            EXPECT_EQ (image.getPixelAt (width / 2, height / 2), backdrop) << width << " x " << height;
        }
    }
}

/*
 * Checks what the background styles draw, by style index, at fixed phases of the injected clock.
 * Some tests compare the bytes of finished pictures, for repeatability and for the effect of a
 * theme change; others run paint() through a recording context and check the position, size and
 * colour of single fills. Two of them also write PNG files into the screenshot folder. The theme
 * seeds are global, so a test that changes them puts the defaults back at its end.
 */
#include "TestPaths.h"
#include "BackgroundTestSupport.h"

#include "ui/backgrounds/AtmosphericBackgrounds.h"
#include "ui/backgrounds/BackgroundPainters.h"
#include "ui/backgrounds/BackgroundStyleBase.h"
#include "ui/backgrounds/ClassicBackgrounds.h"
#include "ui/backgrounds/LabsBackgrounds.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemeManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
constexpr int pictureWidth = 320, pictureHeight = 240;
constexpr juce::uint32 phase73Ms = 438'000; // 7.3 minutes
constexpr int numStyles = 27;

// Ordered by the index that createBackgroundStyle() takes; used in failure messages and file
// names. A missing entry would compile and leave a null pointer at the end of the array.
const char* const styleNames[numStyles] = {
    "Orbs",          "Diamonds",      "Scanlines",
    "Starburst",     "Aurora",        "Matrix",
    "Rings",         "Hexagons",      "Stripes",
    "Bokeh",         "Grain",         "Orbs B",
    "Diamonds B",    "Scanlines B",   "Starburst B",
    "Aurora B",      "Matrix B",      "Rings B",
    "Hexagons B",    "Stripes B",     "Bokeh B",
    "Grain B",       "Crossfeed",     "Sondergap",
    "Sound Ripples", "Synth Terrain", "Hack Hearing Pulse",
};

// Each of these is the twin of the style 11 places before it: 1 is Diamonds, 12 is Diamonds B.
bool isLabs (int index) { return index >= 11 && index <= 21; }
bool isProcedural (int index) { return index <= 21; }
// Aurora and Bokeh (and their twins) lay a gradient base that fades to a translucent colour.
bool hasOpaqueBase (int index)
{
    // 4 and 9 are Aurora and Bokeh, 15 and 20 their twins.
    return isProcedural (index) && index != 4 && index != 9 && index != 15 && index != 20;
}

/** The picture of a style at a phase: made paused for phase 0, else running and ticked once at the phase. */
juce::Image pictureAt (int index, juce::uint32 phaseMs, int width = pictureWidth, int height = pictureHeight)
{
    // Installed before the style is made, and put back only after the style is destroyed, so the
    // style does not meet the real clock. For phase 7.3 the tick reads 1,438,000.
    bgtest::ScopedCounter counter (1'000'000);
    auto style = createBackgroundStyle (index, phaseMs == 0);
    if (phaseMs != 0)
    {
        counter.advance (phaseMs);
        // A style that is no timer gives null here and is painted without a tick.
        if (auto* timer = dynamic_cast<platform::MessageTimer*> (style.get()))
            timer->timerCallback();
    }
    return bgtest::render (*style, width, height);
}

juce::File screenshotFolder()
{
    auto folder = juce::File (testpaths::screenshotDir).getChildFile ("backgrounds");
    folder.createDirectory();
    return folder;
}

// Returns void because the ASSERT macros leave the function with a plain return.
void writePng (const juce::Image& image, const juce::String& name)
{
    auto file = screenshotFolder().getChildFile (name + ".png");
    // A FileOutputStream opens an existing file at its end, so an old picture must go first or the
    // new one would be appended to it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

juce::String fileStem (int index)
{
    // Index 1 gives "01-Diamonds" and 13 gives "13-Scanlines-B"; the padding keeps the files in
    // index order when sorted by name.
    return juce::String (index).paddedLeft ('0', 2) + "-" + juce::String (styleNames[index]).replace (" ", "-");
}
} // namespace

TEST (BackgroundPictures, EveryStyleAtPhasesZeroAndSevenPointThreeIsRepeatable)
{
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());

    for (int index = 0; index < numStyles; ++index)
    {
        for (const auto phaseMs : { juce::uint32 (0), phase73Ms })
        {
            // Each call makes a new style, so a picture that depended on chance or on an earlier
            // instance would differ here.
            const auto first = pictureAt (index, phaseMs);
            const auto second = pictureAt (index, phaseMs);
            EXPECT_EQ (bgtest::bytesOf (first), bgtest::bytesOf (second)) << styleNames[index] << " at " << phaseMs;
            writePng (first, fileStem (index) + (phaseMs == 0 ? "-phase0" : "-phase7.3"));

            // A solid base covers the whole area with opaque pixels.
            if (hasOpaqueBase (index))
                EXPECT_EQ (first.getPixelAt (pictureWidth / 2, pictureHeight / 2).getAlpha(), 255) << styleNames[index];
        }

        // Styles 22 to 26 are left out: this test asks only that they repeat.
        if (isProcedural (index))
            EXPECT_NE (bgtest::bytesOf (pictureAt (index, 0)), bgtest::bytesOf (pictureAt (index, phase73Ms)))
                << styleNames[index] << " moves with the clock";
    }
}

TEST (BackgroundPictures, ThemeChangeAltersThemedStylesOnly)
{
    auto& manager = Theme::ThemeManager::getInstance();
    manager.setSeeds (ThemeSeeds());

    // Filled in index order, so before[index] belongs to the style of that index.
    std::vector<std::vector<juce::uint8>> before;
    for (int index = 0; index <= 21; ++index)
        before.push_back (bgtest::bytesOf (pictureAt (index, phase73Ms)));

    ThemeSeeds seeds;
    seeds.backgroundBase = juce::Colour (0xff101a10);
    seeds.accentPrimary = juce::Colour (0xff20c0a0);
    seeds.accentSecondary = juce::Colour (0xffe0a020);
    manager.setSeeds (seeds);

    for (int index = 0; index <= 21; ++index)
    {
        // The style is made after the seeds changed. How a style that has already painted follows
        // a change is checked by AStyleThatHasPaintedFollowsATheme.
        const auto after = bgtest::bytesOf (pictureAt (index, phase73Ms));
        if (isLabs (index))
            EXPECT_EQ (after, before[(size_t) index]) << styleNames[index] << " ignores the theme";
        else
            EXPECT_NE (after, before[(size_t) index]) << styleNames[index] << " follows the theme";

        if (index == 1 || index == 12)
            writePng (pictureAt (index, phase73Ms), fileStem (index) + "-other-theme");
    }

    manager.setSeeds (ThemeSeeds());
}

TEST (BackgroundPictures, ClassicBaseIsTheDeepBackgroundAndLabsBaseIsBlack)
{
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
    // The deep background follows from the seeds. If the defaults change, the test stops here
    // instead of failing below with a less clear message.
    ASSERT_EQ (ThemeColours::backgroundDeep.getARGB(), 0xff060010u);

    // The base fill is the first fill of the solid-base styles.
    for (const auto& [index, expected] : { std::pair { 1, 0xff060010u }, std::pair { 12, 0xff000000u } })
    {
        auto style = createBackgroundStyle (index, true);
        const auto fills = bgtest::record (*style, 100, 80);
        // Must stop the test, as front() and back() are undefined on an empty vector.
        ASSERT_FALSE (fills.empty());
        EXPECT_EQ (fills.front().colour().getARGB(), expected) << index;
        EXPECT_EQ (fills.front().rect, juce::Rectangle<float> (0, 0, 100, 80));
        // The last fill is the dim, black at 64/255.
        EXPECT_EQ (fills.back().colour().getARGB(), 0x40000000u) << index;
    }
}

TEST (BackgroundPictures, ScanlinesEverySixPixelsAtPhaseZero)
{
    for (const int index : { 2, 13 })
    {
        auto style = createBackgroundStyle (index, true);
        std::vector<float> lineTops;
        // Full width, 2 high and a plain colour singles out the lines: base and dim are as high as
        // the picture. Comparing floats exactly works because these are small whole numbers.
        for (const auto& fill : bgtest::record (*style, pictureWidth, pictureHeight))
            if (fill.kind == bgtest::RecordedFill::rectangle && fill.rect.getHeight() == 2.0f &&
                fill.rect.getWidth() == (float) pictureWidth && ! fill.fill.isGradient())
                lineTops.push_back (fill.rect.getY());

        // Line -1 lies at y = -6 and is skipped; lines 0 .. 40 at 0, 6, ..., 240.
        ASSERT_EQ (lineTops.size(), 41u) << index;
        // The last line, at y = 240, already lies below the bottom row 239, yet it is still asked
        // for and so counted.
        for (size_t i = 0; i < lineTops.size(); ++i)
            EXPECT_EQ (lineTops[i], 6.0f * (float) i) << index;
    }

    // In the picture, the two rows of each line are brighter than the middle of the gap below.
    const auto image = pictureAt (2, 0);
    // Sum of the three channels, 0 to 765, in the middle column.
    const auto brightness = [&image] (int y)
    {
        const auto c = image.getPixelAt (pictureWidth / 2, y);
        return (int) c.getRed() + (int) c.getGreen() + (int) c.getBlue();
    };
    // A line takes rows y and y + 1, the gap rows y + 2 to y + 5. The condition keeps the gap row
    // inside the picture, so the last line looked at is y = 234. The line must be brighter by at
    // least 3 in the sum.
    for (int y = 0; y + 3 < pictureHeight; y += 6)
    {
        EXPECT_GT (brightness (y), brightness (y + 3) + 2) << "line at " << y;
        EXPECT_GT (brightness (y + 1), brightness (y + 3) + 2) << "line at " << y;
    }
}

TEST (BackgroundPictures, EveryFourthStripeOfSetOneIsWiderAndStronger)
{
    auto style = createBackgroundStyle (8, true);
    const auto fills = bgtest::record (*style, pictureWidth, pictureHeight);

    // For 320 x 240 the diagonal is 400, so n = 4 + 10 = 14.
    const float diagonal = std::sqrt ((float) (pictureWidth * pictureWidth + pictureHeight * pictureHeight));
    const int n = 4 + (int) (diagonal / 40.0f);

    // At phase 0 both sets are drawn under the rotation by pi/4; set 1 comes first, in order of i.
    const auto setOneRotation = juce::AffineTransform::rotation (juce::MathConstants<float>::pi / 4.0f,
                                                                 pictureWidth / 2.0f, pictureHeight / 2.0f);
    // Takes both sets at first, as they share this transform at phase 0; fills drawn without the
    // rotation are left out. They are told apart below by their order alone.
    std::vector<bgtest::RecordedFill> setOne;
    for (const auto& fill : fills)
        if (fill.kind == bgtest::RecordedFill::rectangle && fill.transform.mat00 == setOneRotation.mat00 &&
            fill.transform.mat01 == setOneRotation.mat01 && fill.transform.mat02 == setOneRotation.mat02)
            setOne.push_back (fill);

    // With n = 14 this is 14 stripes of set 1 and 6 of set 2, since 14 / 4 is cut to 3. It must
    // hold before the vector is indexed and split by these counts.
    ASSERT_EQ ((int) setOne.size(), 2 * (n / 2) + 2 * (n / 4));
    // The alpha is set to 255 on the recorded colour so that only the hue is compared.
    for (size_t k = (size_t) (2 * (n / 2)); k < setOne.size(); ++k)
        EXPECT_EQ (setOne[k].colour().withAlpha ((juce::uint8) 255), ThemeColours::berry) << "set 2";
    setOne.resize ((size_t) (2 * (n / 2)));
    const juce::Colour palette[5] = { ThemeColours::electricPurple, ThemeColours::indigo, ThemeColours::amethyst,
                                      ThemeColours::neonMagenta, ThemeColours::lavender };
    for (int k = 0; k < (int) setOne.size(); ++k)
    {
        // The drawing order turned back into the stripe number: k = 0 .. 13 gives i = -7 .. 6.
        const int i = k - n / 2;
        const auto& stripe = setOne[(size_t) k];
        // The remainder takes the sign of i, but it is 0 for -4 just as for 4; the wide stripes
        // are -4, 0 and 4.
        const bool wide = i % 4 == 0; // negative i included
        EXPECT_EQ (stripe.rect.getWidth(), wide ? 4.0f : 2.0f) << "i = " << i;
        EXPECT_FLOAT_EQ (stripe.rect.getHeight(), 2.0f * diagonal);
        EXPECT_FLOAT_EQ (stripe.rect.getCentreX(), 40.0f * (float) i + pictureWidth / 2.0f - diagonal / 2.0f);

        // At i = -7 the sine is 0, so alpha is 0.5 * 0.12 + 0.06 = 0.12. That stripe is narrow,
        // and 0.12 * 255 = 30.6 rounds to 31.
        const float alpha = (std::sin ((float) (i + n / 2) / (float) n * 6.0f) * 0.5f + 0.5f) * 0.12f + 0.06f;
        const auto expectedAlpha = (int) std::lround ((wide ? 1.5f * alpha : alpha) * 255.0f);
        EXPECT_EQ ((int) stripe.colour().getAlpha(), expectedAlpha) << "i = " << i;
        // Adding 100, a multiple of 5, keeps the index from going negative without shifting it: i
        // = -7 gives 93 % 5 = 3, neonMagenta.
        EXPECT_EQ (stripe.colour().withAlpha ((juce::uint8) 255), palette[(i + 100) % 5].withAlpha ((juce::uint8) 255));
    }
}

TEST (BackgroundPictures, HexagonCellsUseThePaletteOnlyRowAndColumnMinusOneWrapped)
{
    struct Case
    {
        int index;
        std::array<juce::Colour, 4> palette;
    };
    const Case cases[] = {
        { 7,
          { ThemeColours::electricPurple, ThemeColours::indigo, ThemeColours::amethyst, ThemeColours::neonMagenta } },
        { 18,
          { juce::Colour (0xff020617), juce::Colour (0xff9ca3af), juce::Colour (0xff374151),
            juce::Colour (0xff4b5563) } },
    };

    for (const auto& c : cases)
    {
        auto style = createBackgroundStyle (c.index, true);
        int edgeCells = 0, cells = 0;
        for (const auto& fill : bgtest::record (*style, pictureWidth, pictureHeight))
        {
            if (fill.kind != bgtest::RecordedFill::path || fill.fill.isGradient())
                continue;
            const auto bounds = fill.shape.getBounds();
            // Cells are recognised by their height of 45; the small tolerance allows for float
            // rounding of the path's points.
            if (std::abs (bounds.getHeight() - 45.0f) > 0.01f)
                continue; // not a hexagon cell (or its outline)

            // Turns the centre back into row i and column j. Rows lie 37.5 apart, columns
            // 43.30127, and odd rows are shifted by half a column: a centre at (64.95, 37.5) gives
            // i = 1 and j = 1. In row -1, i % 2 is -1, so the shift counts to the left.
            const float x = bounds.getCentreX(), y = bounds.getCentreY();
            const int i = (int) std::lround (y / 37.5f);
            const int j = (int) std::lround ((x - 21.650635f * (float) (i % 2)) / 43.30127f);
            // The cells are drawn over the picture's wash and dim in the colours that show the palette's under
            // them: the palette entry whose dimmed levels are nearest.
            const auto expected = (size_t) (((i + j) % 4 + 4) % 4);
            // Sum of the channel differences between the recorded colour and a palette entry put
            // through underDim(). Alpha is left out.
            const auto distanceTo = [&fill] (juce::Colour entry)
            {
                const auto dimmed = BackgroundPainters::underDim (entry), shown = fill.colour();
                return std::abs (dimmed.getRed() - shown.getRed()) + std::abs (dimmed.getGreen() - shown.getGreen()) +
                       std::abs (dimmed.getBlue() - shown.getBlue());
            };
            // A tie keeps the lower index, as only a smaller distance replaces it.
            size_t nearest = 0;
            for (size_t k = 1; k < c.palette.size(); ++k)
                if (distanceTo (c.palette[k]) < distanceTo (c.palette[nearest]))
                    nearest = k;
            EXPECT_EQ (nearest, expected) << c.index << " cell " << i << "," << j;
            ++cells;
            // Row or column -1 is where i + j can be negative and a bare % would give a negative
            // index: -1 wraps to 3 and -2 to 2.
            if (i == -1 || j == -1)
            {
                ++edgeCells;
                const int wrapped = ((i + j) % 4 + 4) % 4;
                if (i + j == -1)
                    EXPECT_EQ (wrapped, 3);
                if (i + j == -2)
                    EXPECT_EQ (wrapped, 2);
            }
        }
        // Guards the checks above: if the filter let nothing through, the loop would pass without
        // having compared a cell.
        EXPECT_GT (cells, 60) << c.index;
        EXPECT_GT (edgeCells, 10) << c.index;
    }
}

TEST (BackgroundPictures, LabsDiamondsHaveTheClassicOutlinesWithoutShadows)
{
    const auto diamondsOf = [] (int index)
    {
        bgtest::ScopedCounter counter (0);
        auto style = createBackgroundStyle (index, false);
        counter.advance (phase73Ms);
        // The cast is to a reference, so a style without a timer throws std::bad_cast here instead
        // of giving null.
        dynamic_cast<platform::MessageTimer&> (*style).timerCallback();

        // A path filled with a transform of its own counts as a shadow, one with the identity as a
        // diamond. Shapes are recorded untransformed, so the outlines of two styles can be
        // compared directly.
        std::vector<bgtest::RecordedFill> diamonds, shadows;
        for (const auto& fill : bgtest::record (*style, pictureWidth, pictureHeight))
        {
            if (fill.kind != bgtest::RecordedFill::path)
                continue;
            (fill.pathTransform.isIdentity() ? diamonds : shadows).push_back (fill);
        }
        return std::pair { diamonds, shadows };
    };

    const auto [classic, classicShadows] = diamondsOf (1);
    const auto [labs, labsShadows] = diamondsOf (12);
    // 8 rows of 12. The two size checks marked ASSERT protect the indexing below.
    ASSERT_EQ (classic.size(), 96u);
    EXPECT_EQ (classicShadows.size(), 96u);
    ASSERT_EQ (labs.size(), 96u);
    EXPECT_TRUE (labsShadows.empty());

    for (size_t k = 0; k < 96; ++k)
    {
        EXPECT_EQ (classic[k].shape.getBounds(), labs[k].shape.getBounds()) << k;
        EXPECT_TRUE (classic[k].shape == labs[k].shape) << k;
    }

    // Classic diamonds are brightened and 1.18 times as opaque; Labs ones take the plain palette colour.
    const juce::Colour labsPalette[5] = { juce::Colour (0xff4b5563), juce::Colour (0xff6b7280),
                                          juce::Colour (0xff9ca3af), juce::Colour (0xff111827),
                                          juce::Colour (0xff4c1d95) };
    // The diamonds come row by row, so row 1, column 2 is fill 14 and takes palette entry (1 + 2)
    // % 5 = 3.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 12; ++c)
            EXPECT_EQ (labs[(size_t) (r * 12 + c)].colour().withAlpha ((juce::uint8) 255), labsPalette[(r + c) % 5]);
}

TEST (BackgroundPictures, AStyleThatHasPaintedFollowsATheme)
{
    // Still layers and glows kept from the first theme must not show after the change: the picture of the
    // style that painted before equals that of a style made after it, at 1x and at 2x.
    auto& manager = Theme::ThemeManager::getInstance();
    for (const int index : { 3, 7, 8, 9, 19 })
        for (const float scale : { 1.0f, 2.0f })
        {
            manager.setSeeds (ThemeSeeds());
            bgtest::ScopedCounter counter (1'000'000);
            auto style = createBackgroundStyle (index, false);
            auto* timer = dynamic_cast<platform::MessageTimer*> (style.get());
            ASSERT_NE (timer, nullptr);
            style->setSize (pictureWidth, pictureHeight);
            // Paints through the caches into a new image at the current scale, without changing
            // the component's size or phase.
            const auto paintOnce = [&] (juce::Component& component)
            {
                juce::Image image (juce::Image::ARGB, juce::roundToInt (pictureWidth * scale),
                                   juce::roundToInt (pictureHeight * scale), true, juce::SoftwareImageType());
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                component.paint (g);
                return image;
            };
            counter.advance (phase73Ms);
            timer->timerCallback();
            // The picture is dropped; this paint is there to fill the caches under the first
            // theme.
            paintOnce (*style);

            ThemeSeeds seeds;
            seeds.backgroundBase = juce::Colour (0xff101a10);
            seeds.accentPrimary = juce::Colour (0xff20c0a0);
            seeds.accentSecondary = juce::Colour (0xffe0a020);
            manager.setSeeds (seeds);
            // No tick comes between the change of seeds and this paint, so the style has to notice
            // the new theme without one.
            const auto after = paintOnce (*style);

            // Back to the start value, so that the new style is also ticked 438,000 ms after it
            // was made. The older style is not ticked again and its picture is already taken.
            counter.set (1'000'000);
            auto fresh = createBackgroundStyle (index, false);
            fresh->setSize (pictureWidth, pictureHeight);
            counter.advance (phase73Ms);
            dynamic_cast<platform::MessageTimer*> (fresh.get())->timerCallback();
            EXPECT_EQ (bgtest::bytesOf (after), bgtest::bytesOf (paintOnce (*fresh)))
                << styleNames[index] << " at " << scale;
        }
    manager.setSeeds (ThemeSeeds());
}

// The gradient through a cover against the framework's gradient fill through the same alpha image, and two colours
// through two covers at once against one tint after the other through the framework's fills.
#include "BothTintBranches.h"
#include "PatternedPicture.h"
#include "ui/pixels/CoverTint.h"

#include <gtest/gtest.h>

namespace
{
using pixeltests::patterned;

/** The largest difference of the premultiplied channels (as stored). */
int largestChannelDifference (juce::Colour colourA, juce::Colour colourB)
{
    // Compared premultiplied, because the plain colour of a nearly clear pixel is coarse and one
    // level of rounding there would look like a large difference.
    const auto a = colourA.getPixelARGB(), b = colourB.getPixelARGB();
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()), std::abs (a.getAlpha() - b.getAlpha()) });
}

// Both ends of each are opaque, so the cover's level alone decides how much background shows. The
// upright one goes from white to black over 28 rows, about 9 levels a row (255 / 28).
const juce::ColourGradient gradients[] = {
    { juce::Colour (0xff2040ff), 3.0f, 5.0f, juce::Colour (0xffff30c0), 61.0f, 37.0f, false }, // slanted
    { juce::Colour (0xff00ff80), 40.0f, 0.0f, juce::Colour (0xff8000ff), 10.0f, 0.0f, false }, // right to left
    { juce::Colour (0xffffffff), 0.0f, 2.0f, juce::Colour (0xff000000), 0.0f, 30.0f, false },  // upright
};
} // namespace

// The framework's picture is the reference, met within a tolerance; only pixels the cover leaves
// out must be exact.
TEST (CoverTint, MatchesTheFrameworksGradientFillThroughTheCover)
{
    const auto background = patterned (juce::Image::ARGB, 64, 40, 1);
    const auto cover = patterned (juce::Image::SingleChannel, 64, 40, 2);
    pixeltests::onBothBranches (
        [&]
        {
            for (const auto& gradient : gradients)
            {
                // A juce::Image shares its pixels when assigned, so drawing without a real copy
                // would change the background for the next gradient.
                auto expected = background.createCopy();
                {
                    juce::Graphics g (expected);
                    g.setGradientFill (gradient);
                    // The last argument makes the draw use the image's alpha as a mask for the
                    // current fill, here the gradient.
                    g.drawImageAt (cover, 0, 0, true);
                }
                // Starts clear and apart from the background, so the tint has to write the
                // background's share of each pixel too.
                juce::Image tinted (juce::Image::ARGB, 64, 40, true, juce::SoftwareImageType());
                pixels::tintThroughCover (background, cover, pixels::GradientTable (gradient), tinted,
                                          tinted.getBounds());
                int largest = 0;
                for (int y = 0; y < 40; ++y)
                    for (int x = 0; x < 64; ++x)
                    {
                        largest = std::max (
                            largest, largestChannelDifference (tinted.getPixelAt (x, y), expected.getPixelAt (x, y)));
                        // A cover level of 0 must give the background back exactly, with no
                        // rounding on the way.
                        if (cover.getPixelAt (x, y).getAlpha() == 0)
                            ASSERT_EQ (tinted.getPixelAt (x, y), background.getPixelAt (x, y)) << x << ", " << y;
                    }
                // A table entry apart at most (the upright gradient steps 9 levels an entry) where the two round a
                // position differently.
                EXPECT_LE (largest, 10) << gradient.point2.toString();
            }
        });
}

// A pixel's result may depend on its place in the image but not on where the area starts: a
// gradient position counted from the area's corner would fail here.
TEST (CoverTint, WritesOnlyItsAreaAndEachPixelAlikeWhateverTheArea)
{
    const auto background = patterned (juce::Image::ARGB, 50, 30, 3);
    const auto cover = patterned (juce::Image::SingleChannel, 50, 30, 4);
    const pixels::GradientTable table (gradients[0]);
    pixeltests::onBothBranches (
        [&]
        {
            juce::Image whole (juce::Image::ARGB, 50, 30, true, juce::SoftwareImageType());
            pixels::tintThroughCover (background, cover, table, whole, whole.getBounds());

            // Pieces, one reaching beyond the image: together the whole picture; an untouched pixel stays clear.
            juce::Image pieces (juce::Image::ARGB, 50, 30, true, juce::SoftwareImageType());
            // Covers columns 0 to 16, so column 17 is the first that must still be clear.
            pixels::tintThroughCover (background, cover, table, pieces, { 0, 0, 17, 30 });
            EXPECT_EQ (pieces.getPixelAt (17, 3), juce::Colour (0x00000000));
            pixels::tintThroughCover (background, cover, table, pieces, { 17, 0, 9, 11 });
            // Cut by the image to columns 17 to 49 and rows 11 to 29. Pixel 30, 5 lies above it
            // and belongs to the last piece, so it is still clear afterwards.
            pixels::tintThroughCover (background, cover, table, pieces, { 17, 11, 60, 40 });
            EXPECT_EQ (pieces.getPixelAt (30, 5), juce::Colour (0x00000000));
            pixels::tintThroughCover (background, cover, table, pieces, { 26, 0, 24, 11 });
            // The pieces are 17, 9, 33 and 24 pixels wide against 50 for the whole, so a pixel can
            // fall in a group of four in one picture and in the rest of a row in the other.
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 50; ++x)
                    ASSERT_EQ (pieces.getPixelAt (x, y), whole.getPixelAt (x, y)) << x << ", " << y;
        });
}

// Each branch against the plain loops, pixel for pixel: areas of whole fours and a rest of one to three
// pixels, levels of 0, 255 and between (fours all clear, all full and mixed), a translucent table clamped at both
// ends, and the tint in place as well.
TEST (CoverTint, GivesThePlainLoopsPixelsOnBothBranches)
{
    const auto background = patterned (juce::Image::ARGB, 64, 24, 5);
    auto cover = patterned (juce::Image::SingleChannel, 64, 24, 6);
    // Columns 0 to 7 become level 0 and 8 to 15 level 255; the pattern stays from 16 on. An area
    // starting at column 3 has the fours 3 to 6, 7 to 10 and 11 to 14, the second mixing both
    // levels.
    cover.clear ({ 0, 0, 8, 24 });
    cover.clear ({ 8, 0, 8, 24 }, juce::Colours::white);
    // The colours lie at columns 20 and 44 of a 64-pixel row, so there are pixels before the first
    // and past the last. The second colour is about half transparent.
    const pixels::GradientTable table (
        { juce::Colour (0xff2040ff), 20.0f, 0.0f, juce::Colour (0x80ff30c0), 44.0f, 10.0f, false });
    // Widths 64, 13, 14 and 15 leave rests of 0, 1, 2 and 3 pixels after the fours.
    const juce::Rectangle<int> areas[] = { { 0, 0, 64, 24 }, { 0, 0, 13, 5 }, { 3, 2, 14, 9 }, { 30, 7, 15, 17 } };
    const auto tint = [&] (juce::Rectangle<int> area, bool inPlace)
    {
        // In place, the copy is both background and target, and a new one for each call keeps the
        // shared background unchanged.
        auto tinted = inPlace ? background.createCopy() : juce::Image (juce::Image::ARGB, 64, 24, true);
        pixels::tintThroughCover (inPlace ? tinted : background, cover, table, tinted, area);
        return tinted;
    };
    for (const auto inPlace : { false, true })
        for (const auto& area : areas)
        {
            juce::Image plain;
            {
                // The guard ends with this block, before onBothBranches runs; held any longer, it
                // would keep the plain loops forced and the comparison would prove nothing.
                const pixels::ScopedPlainTintLoops plainLoops;
                plain = tint (area, inPlace);
            }
            pixeltests::onBothBranches (
                [&]
                {
                    const auto tinted = tint (area, inPlace);
                    for (int y = 0; y < 24; ++y)
                        for (int x = 0; x < 64; ++x)
                            ASSERT_EQ (tinted.getPixelAt (x, y), plain.getPixelAt (x, y))
                                << area.toString() << (inPlace ? " in place: " : ": ") << x << ", " << y;
                });
        }
}

TEST (TwoCoverTint, IsTheFirstColourThroughItsCoverThenTheSecondThroughIts)
{
    const auto background = patterned (juce::Image::ARGB, 48, 30, 1);
    const auto first = patterned (juce::Image::SingleChannel, 48, 30, 2);
    const auto second = patterned (juce::Image::SingleChannel, 48, 30, 3);
    const juce::Colour colours[] = { juce::Colour (0xff2040ff), juce::Colour (0xffff30c0) };

    // The order of the draws matters: where both covers are lit, the second colour lies over the
    // first.
    auto expected = background.createCopy();
    {
        juce::Graphics g (expected);
        g.setColour (colours[0]);
        g.drawImageAt (first, 0, 0, true);
        g.setColour (colours[1]);
        g.drawImageAt (second, 0, 0, true);
    }
    // Pieces, one reaching beyond the image: together the whole picture; an untouched pixel stays clear. Rows of
    // 17 and 43 pixels: whole groups of four and a rest.
    const auto tintInPieces = [&]
    {
        // Tinted from the untouched background each time, so the plain run and the later ones
        // start from the same pixels.
        juce::Image tinted (juce::Image::ARGB, 48, 30, true, juce::SoftwareImageType());
        const auto tint = [&] (juce::Rectangle<int> area)
        {
            pixels::tintThroughTwoCovers (background, first, colours[0].getPixelARGB(), second,
                                          colours[1].getPixelARGB(), tinted, area);
        };
        tint ({ 0, 0, 17, 30 });
        EXPECT_EQ (tinted.getPixelAt (17, 3), juce::Colour (0x00000000));
        // Cut by the image to columns 17 to 47, which is 31 pixels a row: seven fours and a rest
        // of three.
        tint ({ 17, 0, 60, 40 });
        return tinted;
    };
    juce::Image plain;
    {
        const pixels::ScopedPlainTintLoops plainLoops;
        plain = tintInPieces();
    }
    pixeltests::onBothBranches (
        [&]
        {
            const auto tinted = tintInPieces();
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 48; ++x)
                {
                    // Back to premultiplied channels, where one level is one step of the stored
                    // byte.
                    const auto a = tinted.getPixelAt (x, y).getPixelARGB(),
                               b = expected.getPixelAt (x, y).getPixelARGB();
                    // One level is allowed because the framework stores a rounded picture after
                    // its first draw and rounds again in the second.
                    ASSERT_LE (std::abs (a.getRed() - b.getRed()), 1) << x << ", " << y;
                    ASSERT_LE (std::abs (a.getGreen() - b.getGreen()), 1) << x << ", " << y;
                    ASSERT_LE (std::abs (a.getBlue() - b.getBlue()), 1) << x << ", " << y;
                    ASSERT_LE (std::abs (a.getAlpha() - b.getAlpha()), 1) << x << ", " << y;
                    // With both covers at 0 the tolerance no longer applies: the background must
                    // come through unchanged.
                    if (first.getPixelAt (x, y).getAlpha() == 0 && second.getPixelAt (x, y).getAlpha() == 0)
                        ASSERT_EQ (tinted.getPixelAt (x, y), background.getPixelAt (x, y)) << x << ", " << y;
                    // The branches must agree exactly with the plain loops, even where both are a
                    // level away from the framework.
                    ASSERT_EQ (tinted.getPixelAt (x, y), plain.getPixelAt (x, y)) << x << ", " << y;
                }
        });
}

// The comparisons above would also pass if the plain loops ran every time, so the choice of branch
// needs its own check. Builds without the macro report a skip, not a pass.
TEST (CoverTint, X86BuildsTakeTheSse2Branch)
{
#if defined(__x86_64__)
    EXPECT_TRUE (pixels::tintsTakeSse2());
#else
    GTEST_SKIP() << "not an x86-64 build";
#endif
}

TEST (CoverTint, ForcedPlainLoopsHoldWhileTheirScopeLivesAndTheChoiceBeforeComesBack)
{
    // Read before any guard exists, since the normal choice depends on the build.
    const auto before = pixels::tintsTakeSse2();
    {
        const pixels::ScopedPlainTintLoops outer;
        EXPECT_FALSE (pixels::tintsTakeSse2());
        {
            // Passing false lifts the outer guard's forcing for this scope instead of adding to
            // it.
            const pixels::ScopedPlainTintLoops inner (false);
            EXPECT_EQ (pixels::tintsTakeSse2(), before);
        }
        // The inner guard must put back the state it found, which is the outer's forcing, not the
        // build's normal choice.
        EXPECT_FALSE (pixels::tintsTakeSse2());
    }
    EXPECT_EQ (pixels::tintsTakeSse2(), before);
}

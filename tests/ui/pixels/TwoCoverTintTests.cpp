// The two tints at once against one tint after the other, through the framework's fills, on every instruction set.
#include "EveryInstructionSet.h"
#include "PatternedPicture.h"
#include "ui/pixels/TwoCoverTint.h"

#include <gtest/gtest.h>

using pixeltests::patterned;

// The reference is drawn by two masked fills in juce::Graphics, and each instruction set's result
// must come within one level of it per channel and equal the scalar result exactly.
TEST (TwoCoverTint, IsTheFirstColourThroughItsCoverThenTheSecondThroughIts)
{
    const auto background = patterned (juce::Image::ARGB, 48, 30, 1);
    const auto first = patterned (juce::Image::SingleChannel, 48, 30, 2);
    const auto second = patterned (juce::Image::SingleChannel, 48, 30, 3);
    // Both colours are opaque, so premultiplying leaves their channels as written and only the
    // covers decide how strongly each shows.
    const juce::Colour colours[] = { juce::Colour (0xff2040ff), juce::Colour (0xffff30c0) };

    auto expected = background.createCopy();
    {
        juce::Graphics g (expected);
        g.setColour (colours[0]);
        // The last argument makes the image a mask: its alpha lays down the current colour.
        g.drawImageAt (first, 0, 0, true);
        g.setColour (colours[1]);
        g.drawImageAt (second, 0, 0, true);
    }
    // Pieces, one reaching beyond the image: together the whole picture; an untouched pixel stays clear. Rows of
    // 17 and 43 pixels: whole groups of four and a rest.
    const auto tintInPieces = [&]
    {
        juce::Image tinted (juce::Image::ARGB, 48, 30, true, juce::SoftwareImageType());
        const auto tint = [&] (juce::Rectangle<int> area)
        {
            pixels::tintThroughTwoCovers (background, first, colours[0].getPixelARGB(), second,
                                          colours[1].getPixelARGB(), tinted, area);
        };
        // 17 is 4 x 4 + 1; columns 17 to 47, left for the second piece, are 7 x 4 + 3.
        tint ({ 0, 0, 17, 30 });
        // First column right of the piece just tinted, so it must still be as clear as the image
        // was created.
        EXPECT_EQ (tinted.getPixelAt (17, 3), juce::Colour (0x00000000));
        tint ({ 17, 0, 60, 40 });
        return tinted;
    };
    juce::Image plain;
    {
        const pixels::ScopedInstructionSet scalar (pixels::InstructionSet::scalar);
        plain = tintInPieces();
    }
    pixeltests::onEveryInstructionSet (
        [&] (pixels::InstructionSet)
        {
            const auto tinted = tintInPieces();
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 48; ++x)
                {
                    // Compared premultiplied: at alpha 10, one stored level would be about 25
                    // levels in a plain Colour.
                    const auto a = tinted.getPixelAt (x, y).getPixelARGB(),
                               b = expected.getPixelAt (x, y).getPixelARGB();
                    ASSERT_LE (std::abs (a.getRed() - b.getRed()), 1) << x << ", " << y;
                    ASSERT_LE (std::abs (a.getGreen() - b.getGreen()), 1) << x << ", " << y;
                    ASSERT_LE (std::abs (a.getBlue() - b.getBlue()), 1) << x << ", " << y;
                    ASSERT_LE (std::abs (a.getAlpha() - b.getAlpha()), 1) << x << ", " << y;
                    // With both covers at zero nothing is blended, so here the background must
                    // come through without the one-level tolerance.
                    if (first.getPixelAt (x, y).getAlpha() == 0 && second.getPixelAt (x, y).getAlpha() == 0)
                        ASSERT_EQ (tinted.getPixelAt (x, y), background.getPixelAt (x, y)) << x << ", " << y;
                    // No tolerance between instruction sets: each must round as the scalar code
                    // does.
                    ASSERT_EQ (tinted.getPixelAt (x, y), plain.getPixelAt (x, y)) << x << ", " << y;
                }
        });
}

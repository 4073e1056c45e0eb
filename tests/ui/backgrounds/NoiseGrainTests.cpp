/*
 * Checks the noise grain background against a second implementation of its random sequence and
 * drawing. referenceGrain turns a frame's seed into cells and specks, drawReference paints them
 * into a software image, and the tests compare those bytes with the tiles the style made while
 * painting. Time is set by moving a counter and calling timerCallback by hand before each paint,
 * so a paint shows a chosen point in the grain's life. The remaining tests cover the fade between
 * two neighbouring frames, a change of size and a component with no area.
 */
#include "BackgroundTestSupport.h"

#include "ui/backgrounds/ClassicBackgrounds.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemeManager.h"

#include <gtest/gtest.h>

namespace
{
/** The grain's random sequence, written out again: x <- x * 1103515245 + 12345 (mod 2^32). */
struct ReferenceLcg
{
    juce::uint32 state;
    float next()
    {
        state = state * 1103515245u + 12345u;
        // Takes bits 16 to 30, so the result is k / 32768 with k up to 32767 and never reaches 1.
        // From state 12345 the next state is 3554416254, whose bits give 21468, hence 0.655.
        return (float) ((state >> 16) & 0x7fffu) / 32768.0f;
    }
};

// x and y are the top left pixel of a 3 x 3 square, so both are multiples of 3.
struct ReferenceCell
{
    int x, y;
    float alpha;
    int colourIndex;
};

// x and y are the corner of the ellipse's bounding box, not its centre, and may be fractional.
struct ReferenceSpeck
{
    float x, y, size, alpha;
    int colourIndex;
};

struct ReferenceGrain
{
    std::vector<ReferenceCell> cells;
    std::vector<ReferenceSpeck> specks;
};

// The order of the draws is part of the result: one number more or less, or two swapped, shifts
// every value after it until the state is set again.
ReferenceGrain referenceGrain (int width, int height, juce::uint32 seed)
{
    ReferenceGrain grain;
    ReferenceLcg random { seed };
    // Both loops include the end value, which covers a remainder at the edge. When the size
    // divides by 3 the last row or column lies wholly outside, yet it still uses up random numbers
    // and must be walked.
    for (int i = 0; i <= height / 3; ++i)
        for (int j = 0; j <= width / 3; ++j)
        {
            // An empty cell costs one number and a filled one four. Frame 0 starts with 0.655, so
            // its first cell stays empty.
            if (random.next() > 0.08f)
                continue;
            // Gives 0.03 to 0.11; the boost for about one cell in ten raises that to 0.275 at
            // most.
            float alpha = random.next() * 0.08f + 0.03f;
            if (random.next() > 0.9f)
                alpha *= 2.5f;
            grain.cells.push_back ({ 3 * j, 3 * i, alpha, ((int) (random.next() * 5.0f)) % 5 });
        }

    // The specks start from a state of their own, so they do not depend on how many numbers the
    // cells used.
    random.state = seed + 42000u;
    // Integer division: 160 x 120 gives 19200 / 8000 = 2 specks, while 90 x 60 and 120 x 45 give
    // none.
    for (int k = 0; k < (width * height) / 8000; ++k)
    {
        ReferenceSpeck speck;
        speck.x = random.next() * (float) width;
        speck.y = random.next() * (float) height;
        speck.size = random.next() * 4.0f + 2.0f;
        speck.alpha = random.next() * 0.06f + 0.02f;
        speck.colourIndex = ((int) (random.next() * 5.0f)) % 5;
        grain.specks.push_back (speck);
    }
    return grain;
}

// Cells go down first and specks blend over them. The image starts clear and is of the software
// type, so that its bytes can be compared with a tile's.
juce::Image drawReference (const ReferenceGrain& grain, int width, int height)
{
    const juce::Colour palette[5] = { ThemeColours::electricPurple, ThemeColours::neonMagenta, ThemeColours::indigo,
                                      ThemeColours::amethyst, ThemeColours::textPrimary };
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    for (const auto& cell : grain.cells)
    {
        g.setColour (palette[cell.colourIndex].withAlpha (juce::jlimit (0.0f, 1.0f, cell.alpha)));
        g.fillRect (cell.x, cell.y, 3, 3);
    }
    for (const auto& speck : grain.specks)
    {
        g.setColour (palette[speck.colourIndex].withAlpha (juce::jlimit (0.0f, 1.0f, speck.alpha)));
        g.fillEllipse (speck.x, speck.y, speck.size, speck.size);
    }
    return image;
}

// Frames 0, 1 and 2 get the seeds 12345, 20264 and 28183.
constexpr juce::uint32 seedOfFrame (juce::uint32 frame) { return frame * 7919u + 12345u; }

/** Paints the style once into a throw-away image. */
void paintOnce (juce::Component& style)
{
    // An image needs at least one pixel each way, hence the lower limit of 1.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, style.getWidth()), juce::jmax (1, style.getHeight()), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    style.paint (g);
}
} // namespace

TEST (NoiseGrainBackground, TilesMatchAnIndependentGenerator)
{
    // drawReference reads its palette from ThemeColours, so the theme is fixed before anything is
    // painted.
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
    constexpr int width = 160, height = 120;

    NoiseGrainBackground style (true);
    style.setSize (width, height);
    paintOnce (style);

    ASSERT_EQ (style.getGrainFrameA(), 0);
    ASSERT_EQ (style.getGrainFrameB(), 1);

    for (const auto& [tile, frame] :
         { std::pair { &style.getGrainTileA(), 0u }, std::pair { &style.getGrainTileB(), 1u } })
    {
        ASSERT_TRUE (tile->isValid());
        ASSERT_EQ (tile->getBounds(), juce::Rectangle<int> (0, 0, width, height));

        const auto grain = referenceGrain (width, height, seedOfFrame (frame));
        EXPECT_EQ (bgtest::bytesOf (*tile), bgtest::bytesOf (drawReference (grain, width, height)))
            << "frame " << frame;

        // About 8 % of the cells are filled, and there are (w h) / 8000 specks.
        const int totalCells = (height / 3 + 1) * (width / 3 + 1);
        // Here there are 41 x 54 = 2214 cells, so the count must lie between 88 and 265, both
        // excluded.
        EXPECT_GT ((int) grain.cells.size(), totalCells * 4 / 100);
        EXPECT_LT ((int) grain.cells.size(), totalCells * 12 / 100);
        EXPECT_EQ (grain.specks.size(), (size_t) (width * height / 8000));

        // A cell that no speck touches holds exactly its own alpha byte.
        int checked = 0;
        for (const auto& cell : grain.cells)
        {
            const juce::Rectangle<float> area ((float) cell.x, (float) cell.y, 3.0f, 3.0f);
            // Cells cut by the edge are left out, as their middle pixel may not exist. The specks
            // are widened by a pixel on each side to take in their smoothed rims.
            bool touched = cell.x + 3 > width || cell.y + 3 > height;
            for (const auto& speck : grain.specks)
                touched = touched || area.intersects (juce::Rectangle<float> { speck.x - 1.0f, speck.y - 1.0f,
                                                                               speck.size + 2.0f, speck.size + 2.0f });
            if (touched)
                continue;
            // A whole-pixel fill over a clear image stores the rounded alpha: 0.05 x 255 = 12.75
            // becomes 13.
            EXPECT_EQ ((int) tile->getPixelAt (cell.x + 1, cell.y + 1).getAlpha(),
                       (int) std::lround (juce::jlimit (0.0f, 1.0f, cell.alpha) * 255.0f));
            ++checked;
        }
        // Guards against a loop that skipped every cell and so proved nothing.
        EXPECT_GT (checked, 20);
    }
}

TEST (NoiseGrainBackground, SameFrameKeepsItsTilesAndTheNextFrameShiftsThem)
{
    bgtest::ScopedCounter counter (0);
    NoiseGrainBackground style (false);
    style.setSize (90, 60);
    paintOnce (style);
    const auto frameZero = bgtest::bytesOf (style.getGrainTileA());
    const auto frameOne = bgtest::bytesOf (style.getGrainTileB());
    // Equal bytes could also come from a tile made again, so the pixel data's address is compared
    // too.
    const auto* pixelsA = style.getGrainTileA().getPixelData();

    counter.advance (2'000); // 1/30 minute: grain frame position 0.5, still frame 0
    style.timerCallback();
    paintOnce (style);
    EXPECT_EQ (style.getGrainFrameA(), 0);
    EXPECT_EQ (style.getGrainTileA().getPixelData(), pixelsA);
    EXPECT_EQ (bgtest::bytesOf (style.getGrainTileA()), frameZero);

    counter.advance (3'000); // 5 s: frame 1
    style.timerCallback();
    paintOnce (style);
    EXPECT_EQ (style.getGrainFrameA(), 1);
    EXPECT_EQ (style.getGrainFrameB(), 2);
    // The old tile B must turn up as tile A, since frame 1 is now the earlier of the two.
    EXPECT_EQ (bgtest::bytesOf (style.getGrainTileA()), frameOne);
    EXPECT_EQ (bgtest::bytesOf (style.getGrainTileB()),
               bgtest::bytesOf (drawReference (referenceGrain (90, 60, seedOfFrame (2)), 90, 60)));
}

TEST (NoiseGrainBackground, CrossFadeFollowsTheSmoothstepWeight)
{
    // The rows stand at q = 0.1, 0.5 and 0.9, one in each stretch of the fade. At 0.5, u is 0.5
    // and B = 2 x 0.25 = 0.5.
    struct Case
    {
        juce::uint32 ms; // within grain frame 0 (4 s long)
        float opacityA, opacityB;
    };
    // q = ms / 4000; below 0.15 only A, above 0.85 only B, between: u = (q - 0.15) / 0.7, B = (3 - 2u) u^2.
    const Case cases[] = { { 400, 1.0f, 0.0f }, { 2'000, 0.5f, 0.5f }, { 3'600, 0.0f, 1.0f } };
    constexpr int width = 90, height = 60;

    for (const auto& c : cases)
    {
        bgtest::ScopedCounter counter (0);
        NoiseGrainBackground style (false);
        counter.advance (c.ms);
        style.timerCallback();
        // The grain's cells are the fills of 3 x 3 pixels, in the order they were made: each at its alpha times
        // its frame's weight.
        std::vector<float> cellAlphas;
        for (const auto& fill : bgtest::record (style, width, height))
            if (fill.kind == bgtest::RecordedFill::rectangle && fill.fill.isColour() && fill.rect.getWidth() == 3.0f &&
                fill.rect.getHeight() == 3.0f)
                cellAlphas.push_back (fill.colour().getFloatAlpha() * fill.opacity);

        std::vector<float> expected;
        // A frame of weight 0 adds nothing to the list, so the size check also fails if the style
        // paints an invisible frame's cells.
        for (const auto& [frame, weight] : { std::pair { 0u, c.opacityA }, std::pair { 1u, c.opacityB } })
            if (weight > 0.0f)
                for (const auto& cell : referenceGrain (width, height, seedOfFrame (frame)).cells)
                    expected.push_back (juce::jlimit (0.0f, 1.0f, cell.alpha) * weight);
        ASSERT_EQ (cellAlphas.size(), expected.size()) << c.ms;
        // The tolerance is one and a half alpha steps, for rounding to bytes.
        for (size_t k = 0; k < expected.size(); ++k)
            EXPECT_NEAR (cellAlphas[k], expected[k], 1.5f / 255.0f) << c.ms << ", cell " << k;
    }
}

TEST (NoiseGrainBackground, ResizeRegeneratesBothTiles)
{
    NoiseGrainBackground style (true);
    style.setSize (90, 60);
    paintOnce (style);
    ASSERT_TRUE (style.getGrainTileA().isValid());

    // 120 x 45 has as many pixels as 90 x 60, so only the shape tells the sizes apart. The tiles
    // must go at once, with -1 as the mark for no frame, and come back at the next paint.
    style.setSize (120, 45);
    EXPECT_FALSE (style.getGrainTileA().isValid());
    EXPECT_FALSE (style.getGrainTileB().isValid());
    EXPECT_EQ (style.getGrainFrameA(), -1);
    EXPECT_EQ (style.getGrainFrameB(), -1);

    paintOnce (style);
    EXPECT_EQ (style.getGrainTileA().getBounds(), juce::Rectangle<int> (0, 0, 120, 45));
    EXPECT_EQ (style.getGrainTileB().getBounds(), juce::Rectangle<int> (0, 0, 120, 45));
    EXPECT_EQ (bgtest::bytesOf (style.getGrainTileA()),
               bgtest::bytesOf (drawReference (referenceGrain (120, 45, seedOfFrame (0)), 120, 45)));
}

TEST (NoiseGrainBackground, NoAreaDrawsGlowsAndDimOnly)
{
    for (const auto& [width, height] : { std::pair { 0, 50 }, std::pair { 50, 0 }, std::pair { 0, 0 } })
    {
        NoiseGrainBackground style (true);
        const auto fills = bgtest::record (style, width, height);
        // Base, the glows (those that can touch a pixel), dim: no grain image, no sweep.
        ASSERT_GE (fills.size(), 2u) << width << "x" << height;
        ASSERT_LE (fills.size(), 7u) << width << "x" << height;
        // Skips the first and last fill. Writing k + 1 < size avoids subtracting from an unsigned
        // size. At most 7 fills leave room for five glows.
        for (size_t k = 1; k + 1 < fills.size(); ++k)
        {
            EXPECT_EQ (fills[k].kind, bgtest::RecordedFill::rectangle);
            EXPECT_TRUE (fills[k].fill.isGradient() && fills[k].fill.gradient->isRadial);
        }
        // The dim is black at alpha 64 of 255, about a quarter.
        EXPECT_EQ (fills.back().colour().getARGB(), 0x40000000u);
        EXPECT_EQ (style.getGrainFrameA(), -1);
        EXPECT_FALSE (style.getGrainTileA().isValid());
    }
}

// The rows on which a run of columns differs from the columns it showed before, found row by row across the runs.
#include "ui/pixels/ChangedRows.h"

#include <gtest/gtest.h>

TEST (ChangedRows, FindsTheRowsWhereAnyColumnOfARunDiffersAndJoinsAdjacentOnes)
{
    // Columns 0..3 and 4..7 show the same pixels but for the marked ones; column 8 on stays clear.
    juce::Image over (juce::Image::ARGB, 12, 10, true);
    const juce::Colour shade (0x80204060);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 8; ++x)
            over.setPixelAt (x, y, shade);
    for (const auto& [x, y] : { std::pair { 5, 2 }, std::pair { 7, 3 }, std::pair { 4, 6 }, std::pair { 6, 9 } })
        over.setPixelAt (x, y, juce::Colour (0xff00ff00));
    struct Case
    {
        pixels::ChangedColumns run;
        std::vector<std::pair<int, int>> rows; // [top, bottom) of each changed run, in the order found
    };
    const Case cases[] = {
        { { 20, 4, 4, 0, 0, 10 }, { { 2, 4 }, { 6, 7 }, { 9, 10 } } }, // rows 2 and 3 joined
        { { 20, 4, 4, 0, 3, 7 }, { { 3, 4 }, { 6, 7 } } },             // only within the run's rows
        { { 20, 2, 4, 0, 0, 10 }, { { 2, 3 }, { 6, 7 } } },            // columns 4 and 5 only
        { { 20, 4, 0, 0, 0, 10 }, {} },                                // a run against itself
        { { 20, 4, 8, 0, 0, 10 }, { { 0, 10 } } },                     // clear against shaded: every row
    };
    for (const auto& c : cases)
    {
        const auto changed = pixels::changedRows (over, { c.run });
        ASSERT_EQ (changed.size(), c.rows.size()) << c.run.overX << " " << c.run.width << " " << c.run.top;
        for (size_t i = 0; i < changed.size(); ++i)
        {
            EXPECT_EQ (changed[i].top, c.rows[i].first);
            EXPECT_EQ (changed[i].bottom, c.rows[i].second);
            EXPECT_EQ (changed[i].x, c.run.x);
            EXPECT_EQ (changed[i].width, c.run.width);
            EXPECT_EQ (changed[i].overX, c.run.overX);
            EXPECT_EQ (changed[i].previousX, c.run.previousX);
        }
    }
    // Several runs at once: each keeps its own rows, found top down across them.
    const auto both = pixels::changedRows (over, { cases[0].run, { 30, 4, 8, 0, 4, 6 } });
    ASSERT_EQ (both.size(), 4u);
    EXPECT_EQ (both[0].x, 20); // rows 2..4
    EXPECT_EQ (both[1].x, 30); // rows 4..6
    EXPECT_EQ (both[1].top, 4);
    EXPECT_EQ (both[1].bottom, 6);
    EXPECT_EQ (both[2].top, 6);
    EXPECT_EQ (both[3].top, 9);
}

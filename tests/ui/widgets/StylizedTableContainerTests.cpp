/*
 * Checks a frame that owns a table component and supplies the look-and-feel the table draws with.
 * Some tests paint a whole component into an image and others call one drawing method of the
 * look-and-feel; both compare pixels with colours blended by hand over a black backdrop. The rest
 * cover child bounds, ownership, colour ids and theme changes. The look-and-feel keeps its own
 * copies of the theme colours, so a theme change has to be followed by refreshTheme. Theme seeds
 * are shared through the ThemeManager singleton, so the test that changes them sets the defaults
 * again at its end.
 */
#include "WidgetTestSupport.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/StylizedTableContainer.h"

#include <gtest/gtest.h>

using widgettest::black;
using widgettest::over;
using widgettest::pixelNear;

namespace
{
// Supplies ten rows and leaves their background unpainted, so the list's own background stays
// visible behind the text. Rows count from 0 but are labelled from 1, while the column is the id
// given to addColumn: the first cell reads "Row 1 / 1".
struct RowsModel : juce::TableListBoxModel
{
    int getNumRows() override { return 10; }
    void paintRowBackground (juce::Graphics&, int, int, int, bool) override {}
    void paintCell (juce::Graphics& g, int row, int column, int width, int height, bool) override
    {
        g.setColour (ThemeColours::textOnTheme);
        g.setFont (makeFont (13.0f));
        g.drawText ("Row " + juce::String (row + 1) + " / " + juce::String (column), 6, 0, width - 6, height,
                    juce::Justification::centredLeft);
    }
};

// Adds one to the caller's counter when destroyed, which makes the frame's ownership observable.
// The counter is held by reference and must outlive the table.
struct CountedTable : juce::TableListBox
{
    explicit CountedTable (int& deletions) : deleted (deletions) {}
    ~CountedTable() override { ++deleted; }
    int& deleted;
};

// Paints the component and its children into an image of the component's size, without a window.
// The false keeps the component's own alpha in effect, and the known backdrop lets translucent
// colours be predicted with over.
juce::Image paintComponent (juce::Component& c, juce::Colour backdropColour = black)
{
    auto image = widgettest::backdropImage (c.getWidth(), c.getHeight(), backdropColour);
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}

/** The first x (from the left) of a column holding a pixel brighter than the backdrop; -1 when none. */
int leftmostInk (const juce::Image& image)
{
    // Columns form the outer loop, so the first hit has the smallest x whatever its row. The
    // threshold of 0.3 skips faint antialiasing and dark fills.
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getBrightness() > 0.3f)
                return x;
    return -1;
}

class StylizedTableContainerTest : public ::testing::Test
{
protected:
    // A fixture member is built before the test body and destroyed after it, so the fonts stay in
    // place for as long as the test's components exist.
    ScopedInterfaceFonts fonts;
};
} // namespace

TEST_F (StylizedTableContainerTest, WithoutATableItShowsTheCardAndTheOutline)
{
    StylizedTableContainer frame;
    EXPECT_EQ (frame.getBounds(), juce::Rectangle<int> (0, 0, 400, 300));
    EXPECT_EQ (frame.getTableComponent(), nullptr);

    const auto image = paintComponent (frame);
    widgettest::saveScreenshot (image, "table-frame-empty");

    // The card's grey is 0x1a (26) at alpha 0x59 (89): 26 * 89 / 255 is about 9 over black, which
    // is the 0x09 of the literal checked below.
    const auto card = over (black, ThemeColours::backgroundElevatedA35);
    EXPECT_TRUE (pixelNear (image, 200, 150, card));
    EXPECT_TRUE (pixelNear (image, 200, 150, juce::Colour (0xff090909)));
    // Outside the rounded corner nothing is drawn.
    EXPECT_TRUE (pixelNear (image, 0, 0, black));

    // The outline on the left edge, at mid height: the gradient from (0, 0) to (400, 300) at that point,
    // covering the whole first column (its stroke runs from 0 to 1.4).
    const auto t = (0.5f * 400.0f + 150.5f * 300.0f) / (400.0f * 400.0f + 300.0f * 300.0f);
    // The pixel at (0, 150) is taken at its centre (0.5, 150.5), so t is (200 + 45150) / 250000,
    // about 0.18. The translucent result still has to be blended over the card, because the
    // outline is drawn on top of it.
    const auto gradient = juce::Colour (0x857f39d0).interpolatedWith (juce::Colour (0xf56b1ae5), t);
    EXPECT_TRUE (pixelNear (image, 0, 150, over (card, gradient), 4));
}

TEST_F (StylizedTableContainerTest, TheTableSitsFourPixelsInsideAndAReplacementDeletesTheOld)
{
    StylizedTableContainer frame;
    int deletions = 0;
    frame.setTableComponent (std::make_unique<CountedTable> (deletions));
    auto* first = frame.getTableComponent();
    ASSERT_NE (first, nullptr);
    // The inset of 4 counts on both sides: 400 - 8 = 392 and 300 - 8 = 292.
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (4, 4, 392, 292));
    // Addresses are compared, so the table must use the frame's own instance and not an equal
    // copy.
    EXPECT_EQ (&first->getLookAndFeel(), &frame.getTableLookAndFeel());
    EXPECT_TRUE (first->isVisible());

    frame.setSize (6, 5); // smaller than the insets: an empty table, never negative
    // 6 - 8 and 5 - 8 would give -2 and -3; both are held at 0 while the position stays at (4, 4).
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (4, 4, 0, 0));

    // This deletes the table that first points to, so the checks from here on ask the frame for
    // its current table.
    frame.setTableComponent (std::make_unique<CountedTable> (deletions));
    EXPECT_EQ (deletions, 1);
    EXPECT_EQ (frame.getNumChildComponents(), 1);
    EXPECT_EQ (frame.getChildComponent (0), frame.getTableComponent());

    // Removing the last table also matters for the counter: deletions is declared after frame and
    // goes out of scope first, so a table still held then would write to a dead variable.
    frame.setTableComponent (nullptr);
    EXPECT_EQ (deletions, 2);
    EXPECT_EQ (frame.getNumChildComponents(), 0);
}

TEST_F (StylizedTableContainerTest, ASortedColumnsHeaderIsCentredAndOthersStartAtNine)
{
    StylizedTableContainer frame;
    auto& laf = frame.getTableLookAndFeel();
    // White text on black passes the brightness threshold of leftmostInk, so the position found is
    // that of the text.
    laf.textColour = juce::Colours::white;
    juce::TableHeaderComponent header;
    constexpr int width = 150, height = 28;
    const juce::String name = "Name";

    // The header has no columns of its own; the name, size and flags are passed directly, so the
    // sort flags alone decide the alignment.
    const auto draw = [&] (int flags)
    {
        auto image = widgettest::backdropImage (width, height, black);
        juce::Graphics g (image);
        laf.drawTableHeaderColumn (g, header, name, 1, width, height, false, false, flags);
        return image;
    };

    // The text area starts at 9, and the two extra pixels leave room for the blank space before
    // the first glyph.
    const auto plain = leftmostInk (draw (juce::TableHeaderComponent::visible));
    EXPECT_GE (plain, 9);
    EXPECT_LE (plain, 11);

    const auto textWidth = makeFont (14.0f, true).getStringWidthFloat (name);
    // The text area is 150 - 18 = 132 wide and starts at 9, so a 40-pixel name would begin at 9 +
    // 46 = 55. Both sort directions must give the same position.
    const auto centredLeft = 9.0f + ((float) (width - 18) - textWidth) / 2.0f;
    for (auto sort : { juce::TableHeaderComponent::sortedForwards, juce::TableHeaderComponent::sortedBackwards })
    {
        const auto x = leftmostInk (draw (juce::TableHeaderComponent::visible | sort));
        EXPECT_NEAR ((float) x, centredLeft, 2.0f);
    }

    // Hover and press change nothing.
    auto a = widgettest::backdropImage (width, height, black), b = a;
    {
        juce::Graphics ga (a), gb (b);
        laf.drawTableHeaderColumn (ga, header, name, 1, width, height, false, false, 0);
        laf.drawTableHeaderColumn (gb, header, name, 1, width, height, true, true, 0);
    }
    for (int y = 0; y < height; y += 3)
        for (int x = 0; x < width; x += 3)
            ASSERT_EQ (a.getPixelAt (x, y).getARGB(), b.getPixelAt (x, y).getARGB());
}

TEST_F (StylizedTableContainerTest, TheHeaderBackgroundCurvesOnlyItsTopCorners)
{
    StylizedTableContainer frame;
    juce::TableHeaderComponent header;
    header.setSize (120, 20); // lower than 28: the corners curve by half the height (10)

    auto image = widgettest::backdropImage (120, 20, black);
    {
        juce::Graphics g (image);
        frame.getTableLookAndFeel().drawTableHeaderBackground (g, header);
    }
    const auto fill = over (black, ThemeColours::whiteA4);
    EXPECT_TRUE (pixelNear (image, 60, 5, fill));
    // The centre of this pixel is (1.5, 1.5), about 12 from the curve's centre at (10, 10) and so
    // beyond the radius of 10. The pixel at x 118 mirrors it.
    EXPECT_TRUE (pixelNear (image, 1, 1, black));   // outside the top-left curve
    EXPECT_TRUE (pixelNear (image, 118, 1, black)); // and the top-right one
    EXPECT_TRUE (pixelNear (image, 3, 8, fill));    // inside a curve of radius 10, outside one of 14
    EXPECT_TRUE (pixelNear (image, 0, 17, fill));   // square bottom corners
    // The last row carries a second translucent white line over the fill, so the two layers are
    // blended in that order.
    EXPECT_TRUE (pixelNear (image, 60, 19, over (fill, ThemeColours::whiteA10)));
}

TEST_F (StylizedTableContainerTest, ScrollThumbIsAtLeast32AndBrightensOnHoverAndPress)
{
    StylizedTableContainer frame;
    auto& laf = frame.getTableLookAndFeel();
    juce::ScrollBar bar (true);
    bar.setLookAndFeel (&laf);
    bar.setAutoHide (false);
    bar.setBounds (0, 0, 10, 300);
    // In proportion, a visible range of 1 in a million would give a 300-pixel bar a thumb far
    // below one pixel, so only the minimum size can account for the 32 rows measured below.
    bar.setRangeLimits (0.0, 1.0e6);
    bar.setCurrentRange (0.0, 1.0);
    EXPECT_EQ (laf.getMinimumScrollbarThumbSize (bar), 32);

    const auto image = paintComponent (bar);
    widgettest::saveScreenshot (image, "table-scrollbar");
    const auto accent = ThemeColours::accentPrimaryV8;
    const auto track = over (black, accent.withAlpha ((juce::uint8) 0x1f));
    // The thumb spans the rows that differ from the track (its rounded ends included).
    int first = -1, last = -1;
    // Column 5 runs down the middle of the 10-pixel bar, where the rounded ends reach their full
    // length. The tolerance of 8 keeps small blending differences in the track from counting as
    // thumb.
    for (int y = 0; y < 300; ++y)
        if (! pixelNear (image, 5, y, track, 8))
        {
            first = first < 0 ? y : first;
            last = y;
        }
    EXPECT_EQ (first, 0);
    EXPECT_EQ (last - first + 1, 32);
    EXPECT_TRUE (pixelNear (image, 5, 16, accent));
    EXPECT_TRUE (pixelNear (image, 5, 200, over (black, accent.withAlpha ((juce::uint8) 0x1f))));
    // The calls below name the look-and-feel directly and take the bar only as an argument.
    bar.setLookAndFeel (nullptr);

    struct Case
    {
        bool over, down;
        juce::Colour thumb;
    };
    // Pressing takes precedence over hovering: both cases with down set expect the 0.3
    // brightening, whether or not the pointer is over the bar.
    for (const auto& c : { Case { false, false, accent }, Case { true, false, accent.brighter (0.15f) },
                           Case { true, true, accent.brighter (0.3f) }, Case { false, true, accent.brighter (0.3f) } })
    {
        auto drawn = widgettest::backdropImage (100, 10, black);
        {
            juce::Graphics g (drawn);
            laf.drawScrollbar (g, bar, 0, 0, 100, 10, false, 20, 40, c.over, c.down);
        }
        // This bar is horizontal with its thumb from x 20 to 60, so x 40 lies in the middle of the
        // thumb and x 80 on the bare track.
        EXPECT_TRUE (pixelNear (drawn, 40, 5, c.thumb)) << c.over << c.down;
        EXPECT_TRUE (pixelNear (drawn, 80, 5, over (black, accent.withAlpha ((juce::uint8) 0x1f))));
    }
}

TEST_F (StylizedTableContainerTest, TheColourIdsCarryTheFiveColoursAndTheBrighterHighlight)
{
    StylizedTableContainer frame;
    auto& laf = frame.getTableLookAndFeel();
    EXPECT_EQ (laf.backgroundColour.getARGB(), 0x591a1a1au);
    EXPECT_EQ (laf.headerColour.getARGB(), 0x42511ce3u);
    EXPECT_EQ (laf.textColour.getARGB(), 0xffffffffu);
    EXPECT_EQ (laf.outlineStartColour.getARGB(), 0x857f39d0u);
    EXPECT_EQ (laf.outlineEndColour.getARGB(), 0xf56b1ae5u);

    // 255 − (255 − c) / 1.2, truncated, alpha kept: 0x42511ce3 → 0x426e41e7.
    struct Case
    {
        int id;
        juce::uint32 expected;
    };
    // Each id resolves to one of the five colours, to the brightened header colour or to full
    // transparency. For the red channel of the highlight, 0x51 is 81 and 255 - 174 / 1.2 = 110, or
    // 0x6e.
    const Case cases[] {
        { juce::ListBox::backgroundColourId, 0x591a1a1a },
        { juce::ListBox::outlineColourId, 0x00000000 },
        { juce::ListBox::textColourId, 0xffffffff },
        { juce::TableHeaderComponent::backgroundColourId, 0x42511ce3 },
        { juce::TableHeaderComponent::outlineColourId, 0x00000000 },
        { juce::TableHeaderComponent::highlightColourId, 0x426e41e7 },
        { juce::TableHeaderComponent::textColourId, 0xffffffff },
        { juce::TextEditor::backgroundColourId, 0x591a1a1a },
        { juce::TextEditor::textColourId, 0xffffffff },
        { juce::TextEditor::highlightColourId, 0x42511ce3 },
        { juce::TextEditor::highlightedTextColourId, 0xffffffff },
        { juce::TextButton::buttonColourId, 0x42511ce3 },
        { juce::TextButton::buttonOnColourId, 0x426e41e7 },
        { juce::TextButton::textColourOffId, 0xffffffff },
        { juce::TextButton::textColourOnId, 0xffffffff },
    };
    for (const auto& c : cases)
        EXPECT_EQ (laf.findColour (c.id).getARGB(), c.expected) << std::hex << c.id;
}

TEST_F (StylizedTableContainerTest, RefreshThemeCopiesTheNewThemeColours)
{
    StylizedTableContainer frame;
    ThemeSeeds light;
    // Only the base background is replaced; the dark text colour checked below follows from it.
    light.backgroundBase = juce::Colour (0xfff3f4f6);
    Theme::ThemeManager::getInstance().setSeeds (light);
    frame.refreshTheme();
    auto& laf = frame.getTableLookAndFeel();
    EXPECT_EQ (laf.backgroundColour, ThemeColours::backgroundElevatedA35);
    EXPECT_EQ (laf.textColour.getARGB(), 0xff111827u);
    EXPECT_EQ (laf.findColour (juce::ListBox::textColourId).getARGB(), 0xff111827u);
    // The highlight is derived from the header colour, so a refresh has to recompute it as well as
    // copy the five colours.
    EXPECT_EQ (laf.findColour (juce::TableHeaderComponent::highlightColourId),
               ThemeColours::accentSecondaryA26.brighter (0.2f));
    EXPECT_EQ (laf.outlineEndColour, ThemeColours::secondary6b1ae5V3);
    // Later tests read the same global colours. The checks above use EXPECT, which carries on
    // after a failure, so this line is still reached when one of them fails.
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
    frame.refreshTheme();
    EXPECT_EQ (laf.textColour.getARGB(), 0xffffffffu);
}

TEST_F (StylizedTableContainerTest, ALabelCellBeingEditedShowsAFlatBackground)
{
    StylizedTableContainer frame;
    auto& laf = frame.getTableLookAndFeel();
    juce::Label label ({}, "Warm room");
    label.setLookAndFeel (&laf);
    label.setFont (makeFont (14.0f));
    label.setBounds (0, 0, 120, 24);

    auto shown = widgettest::backdropImage (120, 24, black);
    {
        juce::Graphics g (shown);
        laf.drawLabel (g, label);
    }
    widgettest::saveScreenshot (shown, "table-label");
    EXPECT_GE (leftmostInk (shown), 0) << "the text is drawn";

    label.showEditor();
    // Without an open editor drawLabel would draw the text, and the comparisons below would be
    // testing the wrong state.
    ASSERT_TRUE (label.isBeingEdited());
    // Calls drawLabel alone, so the editor, which is a child component, does not appear in the
    // image.
    const auto drawEditing = [&]
    {
        auto editing = widgettest::backdropImage (120, 24, black);
        juce::Graphics g (editing);
        laf.drawLabel (g, label);
        return editing;
    };

    // A label sets its own editing background (transparent): the area is flat, without text.
    auto editing = drawEditing();
    for (int y = 0; y < 24; y += 2)
        for (int x = 0; x < 120; x += 2)
            ASSERT_TRUE (pixelNear (editing, x, y, black));

    // Without its own value it resolves the look-and-feel's.
    label.removeColour (juce::TextEditor::backgroundColourId);
    editing = drawEditing();
    const auto flat = over (black, ThemeColours::backgroundElevatedA35);
    for (int y = 0; y < 24; y += 2)
        for (int x = 0; x < 120; x += 2)
            ASSERT_TRUE (pixelNear (editing, x, y, flat));
    // Passing true discards what the editor holds, so closing it leaves the label's text as it
    // was.
    label.hideEditor (true);
    label.setLookAndFeel (nullptr);
}

TEST_F (StylizedTableContainerTest, AFramedTableWithASortedHeader)
{
    // The table keeps a pointer to the model, so the model is declared before the frame that will
    // own the table and is destroyed after it.
    RowsModel model;
    StylizedTableContainer frame;
    auto table = std::make_unique<juce::TableListBox> ("Presets", &model);
    table->getHeader().addColumn ("Name", 1, 180);
    table->getHeader().addColumn ("Category", 2, 120);
    table->getHeader().addColumn ("Author", 3, 80);
    table->getHeader().setSortColumnId (1, true);
    table->setHeaderHeight (28);
    table->setRowHeight (22);
    frame.setTableComponent (std::move (table));

    const auto image = paintComponent (frame);
    widgettest::saveScreenshot (image, "table-frame-with-table");

    // Below the ten rows: the list background over the card.
    const auto card = over (black, ThemeColours::backgroundElevatedA35);
    // The rows end at 4 + 28 + 10 * 22 = 252 and the table at 296, so y 285 shows only background.
    // The same translucent colour lies there twice, once as the card and once as the list, giving
    // a grey of about 15 instead of 9.
    EXPECT_TRUE (pixelNear (image, 200, 285, over (card, ThemeColours::backgroundElevatedA35)));
}

/*
 * Checks a graph tile's header layout, its dragging, its button callbacks and its locked look,
 * plus the colours of the drop indicator. Most tests build a fixture that puts one tile inside a
 * larger parent and stores what the drag callbacks deliver. Layout tests resize the tile and read
 * component bounds, while drag tests feed it synthetic mouse events and compare the recorded
 * points in parent coordinates. Painting tests draw into a transparent image of the component's
 * own size and sample single pixels.
 */
#include "GraphPanelTestSupport.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/widgets/HorizontalButton.h"

#include <cmath>
#include <tuple>

namespace
{
using graphpaneltest::dragTile;
using graphpaneltest::mouseEvent;
using Tile = GraphPanel::GraphTile;

/** A tile around a plain component, recording its callbacks. */
struct RecordedTile
{
    // The language is loaded before the tile is built, so any text the tile looks up during
    // construction is English.
    RecordedTile (int width = 300, int height = 200)
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        tile = std::make_unique<Tile> (GraphKind::spectrum, "FFT", std::make_unique<juce::Component>());
        parent.setBounds (0, 0, 1000, 800);
        parent.addAndMakeVisible (*tile);
        // The offset (100, 50) is deliberately not zero: a point reported in the tile's own
        // coordinates would then differ from the parent coordinates the drag tests expect.
        tile->setBounds (100, 50, width, height);
        tile->onDragStarted = [this] { ++started; };
        tile->onDragMoved = [this] (juce::Point<int> p) { moves.push_back (p); };
        tile->onDragEnded = [this] (juce::Point<int> p) { ends.push_back (p); };
    }

    // Members are destroyed in reverse order, so the tile goes before its parent, and the fonts
    // outlast both. The callbacks capture this, so a fixture must stay where it was built.
    ScopedInterfaceFonts fonts;
    juce::Component parent;
    std::unique_ptr<Tile> tile;
    int started = 0;
    std::vector<juce::Point<int>> moves, ends;
};
} // namespace

TEST (GraphTile, ANarrowHeaderLeavesOutLockAndThenOpenOnlyWhereTheSqueezedTitleWouldNotFit)
{
    // The buttons keep their places from the right edge W: "X" at W - 32, OPEN at W - 88, LOCK at W - 140; the
    // title needs its text squeezed to 70 % and its border, and ends 3 pixels before the first button shown.
    RecordedTile t (300, 200);
    auto& title = t.tile->getTitleLabel();
    t.tile->updateTexts ("FFT Spectrum");
    // Measured rather than hard-coded, so the widths below follow whatever font is in use.
    const auto text = title.getFont().getStringWidthFloat (title.getText());
    const auto needs = (int) std::ceil (text * 0.7f) + title.getBorderSize().getLeftAndRight();
    ASSERT_LT (needs + 10, (int) std::ceil (text) + title.getBorderSize().getLeftAndRight()); // squeezing matters

    struct Case
    {
        int width;
        bool lockShown, openShown, titleShown;
        int titleWidth;
    };
    // Each pair of widths straddles one threshold. At 149 + needs the title runs from 6 to W -
    // 143, exactly needs wide. One pixel less drops LOCK, so the title now ends at W - 91 and
    // grows to 51 + needs. The last case expects no LOCK, which holds only while 40 + needs is
    // below 146, so a much longer title would need other expectations.
    for (const auto& c :
         { Case { 149 + needs, true, true, true, needs }, Case { 148 + needs, false, true, true, 51 + needs },
           Case { 97 + needs, false, true, true, needs }, Case { 96 + needs, false, false, true, 55 + needs },
           Case { 41 + needs, false, false, true, needs },
           // No title fits: every whole button that fits inside the frame shows.
           Case { 40 + needs, false, 40 + needs - 88 >= 6, false, needs - 1 } })
    {
        t.tile->setSize (c.width, 200);
        auto& tile = *t.tile;
        const auto w = c.width;
        EXPECT_EQ (tile.getLockButton().isVisible(), c.lockShown) << w;
        EXPECT_EQ (tile.getOpenButton().isVisible(), c.openShown) << w;
        EXPECT_TRUE (tile.getRemoveButton().isVisible()) << w;
        EXPECT_EQ (title.isVisible(), c.titleShown) << w;
        // A hidden title still gets its bounds, here one pixel short of what it needs.
        EXPECT_EQ (title.getBounds(), juce::Rectangle<int> (6, 6, c.titleWidth, 24)) << w;
        // Shown or not, each button keeps its whole box.
        EXPECT_EQ (tile.getRemoveButton().getBounds(), juce::Rectangle<int> (w - 32, 6, 26, 24)) << w;
        EXPECT_EQ (tile.getOpenButton().getBounds(), juce::Rectangle<int> (w - 88, 6, 52, 24)) << w;
        EXPECT_EQ (tile.getLockButton().getBounds(), juce::Rectangle<int> (w - 140, 6, 48, 24)) << w;
        EXPECT_EQ (tile.getContent()->getBounds(), juce::Rectangle<int> (6, 34, w - 12, 160)) << w;
    }
}

// A button shows only if its left edge is at 6 or more. OPEN starts at W - 88, so 94 gives 6 and
// 93 gives 5; "X" starts at W - 32, so 38 gives 6 and 37 gives 5.
TEST (GraphTile, AButtonThatCannotHaveItsWholeWidthIsLeftOut)
{
    for (const auto& [width, openShown, removeShown] :
         { std::tuple { 94, true, true }, std::tuple { 93, false, true }, std::tuple { 38, false, true },
           std::tuple { 37, false, false } })
    {
        RecordedTile t (width, 200);
        t.tile->updateTexts ("A much longer title than any of these tiles can show");
        EXPECT_FALSE (t.tile->getTitleLabel().isVisible()) << width;
        EXPECT_FALSE (t.tile->getLockButton().isVisible()) << width;
        EXPECT_EQ (t.tile->getOpenButton().isVisible(), openShown) << width;
        EXPECT_EQ (t.tile->getRemoveButton().isVisible(), removeShown) << width;
    }
}

TEST (GraphTile, WideTileGivesTheTitleTheRest)
{
    RecordedTile t (300, 200);
    auto& tile = *t.tile;
    EXPECT_EQ (tile.getRemoveButton().getBounds(), juce::Rectangle<int> (268, 6, 26, 24));
    EXPECT_EQ (tile.getOpenButton().getBounds(), juce::Rectangle<int> (212, 6, 52, 24));
    EXPECT_EQ (tile.getLockButton().getBounds(), juce::Rectangle<int> (160, 6, 48, 24));
    // LOCK starts at 160, so the title ends at 157, and 157 - 6 = 151.
    EXPECT_EQ (tile.getTitleLabel().getBounds(), juce::Rectangle<int> (6, 6, 151, 24));
    for (auto* shown : { (juce::Component*) &tile.getTitleLabel(), (juce::Component*) &tile.getLockButton(),
                         (juce::Component*) &tile.getOpenButton(), (juce::Component*) &tile.getRemoveButton() })
        EXPECT_TRUE (shown->isVisible());
}

// With 6 pixels kept above and below, a height of 30 leaves 18 for the buttons instead of 24. The
// content would start at 34, below the tile's end, so its height must clamp to 0 and not go
// negative.
TEST (GraphTile, LowTileHasNoRoomForContent)
{
    RecordedTile t (300, 30);
    EXPECT_EQ (t.tile->getRemoveButton().getHeight(), 18);
    EXPECT_EQ (t.tile->getContent()->getHeight(), 0);
}

TEST (GraphTile, DragArmsOnlyInTheHeaderBand)
{
    struct Case
    {
        float y;
        bool arms;
    };
    // The band is half open, from 6 up to but excluding 30, matching the 24 pixel header. The 20
    // pixel sideways move is well past the drag threshold, so only the starting y decides.
    for (const auto c : { Case { 5.0f, false }, Case { 6.0f, true }, Case { 29.0f, true }, Case { 30.0f, false } })
    {
        RecordedTile t;
        dragTile (*t.tile, { 20.0f, c.y }, { { 40.0f, c.y } });
        EXPECT_EQ (t.started, c.arms ? 1 : 0) << c.y;
        EXPECT_EQ (t.ends.size(), c.arms ? 1u : 0u) << c.y;
    }
}

TEST (GraphTile, DragStartsAtARoundedDistanceOfFour)
{
    RecordedTile t;
    // 3.4 rounds to 3: not yet.
    dragTile (*t.tile, { 20.0f, 10.0f }, { { 23.4f, 10.0f } }, false);
    EXPECT_EQ (t.started, 0);
    EXPECT_TRUE (t.moves.empty());
    // 3.5 rounds to 4.
    t.tile->mouseDrag (mouseEvent (*t.tile, { 20.0f, 10.0f }, { 20.0f, 13.5f }, true));
    EXPECT_EQ (t.started, 1);
    ASSERT_EQ (t.moves.size(), 1u);
    // In the parent's coordinates: the tile sits at (100, 50).
    EXPECT_EQ (t.moves[0], juce::Point<int> (120, 64));
    t.tile->mouseUp (mouseEvent (*t.tile, { 20.0f, 10.0f }, { 30.0f, 20.0f }, false));
    ASSERT_EQ (t.ends.size(), 1u);
    EXPECT_EQ (t.ends[0], juce::Point<int> (130, 70));
}

TEST (GraphTile, ReleaseWithoutADragCallsNothing)
{
    RecordedTile t;
    // The distance is the square root of 5, about 2.2, which rounds to 2 and stays under four.
    dragTile (*t.tile, { 20.0f, 10.0f }, { { 22.0f, 11.0f } });
    EXPECT_EQ (t.started, 0);
    EXPECT_TRUE (t.ends.empty());
    EXPECT_TRUE (t.moves.empty());
}

TEST (GraphTile, LockedTileNeverDragsAndShowsTheNormalCursor)
{
    RecordedTile t;
    t.tile->setLockedState (true);
    EXPECT_TRUE (t.tile->getLockButton().getToggleState());
    dragTile (*t.tile, { 20.0f, 10.0f }, { { 60.0f, 10.0f } });
    EXPECT_EQ (t.started, 0);
    t.tile->mouseMove (mouseEvent (*t.tile, { 20.0f, 10.0f }, { 20.0f, 10.0f }, false));
    EXPECT_EQ (t.tile->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    // A new move event follows each change before the cursor is read, so the test does not require
    // setLockedState to refresh it by itself.
    t.tile->setLockedState (false);
    t.tile->mouseMove (mouseEvent (*t.tile, { 20.0f, 10.0f }, { 20.0f, 10.0f }, false));
    EXPECT_EQ (t.tile->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
    // y = 100 lies below the header band, where even an unlocked tile offers no drag.
    t.tile->mouseMove (mouseEvent (*t.tile, { 20.0f, 100.0f }, { 20.0f, 100.0f }, false));
    EXPECT_EQ (t.tile->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST (GraphTile, ButtonsReportThroughTheirCallbacks)
{
    RecordedTile t;
    int opens = 0, removes = 0;
    std::vector<bool> locks;
    t.tile->onOpen = [&opens] { ++opens; };
    t.tile->onRemove = [&removes] { ++removes; };
    t.tile->onLockToggled = [&locks] (bool on) { locks.push_back (on); };
    t.tile->getOpenButton().triggerClick();
    t.tile->getRemoveButton().triggerClick();
    t.tile->getLockButton().triggerClick();
    // triggerClick posts its click as a message, so the counters stay at zero until the message
    // loop has run.
    testsupport::pumpMessages (5);
    EXPECT_EQ (opens, 1);
    EXPECT_EQ (removes, 1);
    EXPECT_EQ (locks, std::vector<bool> { true });
    // The click only reports the wanted state, true; the tile's lock changes when the owner calls
    // setLockedState.
    EXPECT_FALSE (t.tile->isLocked()) << "the owner decides the lock";
}

TEST (GraphTile, LockedTileDrawsItsOutline)
{
    RecordedTile t (200, 120);
    // Samples the middle of the top edge, two pixels down. The image starts transparent, so alpha
    // 0 means nothing was drawn there.
    const auto probe = [&t]
    {
        juce::Image image (juce::Image::ARGB, 200, 120, true);
        juce::Graphics g (image);
        t.tile->paintContent (g);
        return image.getPixelAt (100, 2);
    };
    EXPECT_EQ (probe().getAlpha(), 0);
    t.tile->setLockedState (true);
    const auto outline = probe();
    EXPECT_GT (outline.getAlpha(), 0x30);
    EXPECT_EQ (outline.getRed(), ThemeColours::primaryText.getRed());
}

TEST (GraphDropIndicator, InvalidPlaceIsRed)
{
    GraphPanel::DropIndicator indicator;
    indicator.setBounds (0, 0, 60, 40);
    const auto paintWith = [&indicator] (bool valid)
    {
        indicator.valid = valid;
        juce::Image image (juce::Image::ARGB, 60, 40, true);
        juce::Graphics g (image);
        indicator.paint (g);
        return image;
    };
    const auto invalid = paintWith (false);
    const auto fill = invalid.getPixelAt (30, 20);
    EXPECT_EQ (fill.getAlpha(), 0x38);
    // ARGB images store colours premultiplied by alpha, so a faint fill loses precision: 0xe0
    // (224) at alpha 56 is stored as about 49 and reads back as about 223. Hence the tolerance of
    // 2.
    EXPECT_NEAR (fill.getRed(), 0xe0, 2);
    EXPECT_NEAR (fill.getGreen(), 0x55, 2);
    // Near the top edge the border must be far more opaque than the fill.
    const auto edge = invalid.getPixelAt (30, 1);
    EXPECT_GT (edge.getAlpha(), 0xc0);

    const auto valid = paintWith (true).getPixelAt (30, 20);
    EXPECT_EQ (valid.getAlpha(), 0x38);
    EXPECT_NEAR (valid.getGreen(), ThemeColours::primaryText.getGreen(), 2);
}

/*
 * Exercises the graph panel through a shared fixture that builds the panel in a parent component,
 * records the windows it asks to open and reads back the layout text it stores. Most cases follow
 * one path: a kind is added, removed or clicked, then the tiles, the selector buttons, the stored
 * text and the save counter are compared, since these must stay in step. The later cases replace
 * the stored state from outside by seeding, a factory reset or a restore, and expect the panel to
 * follow without writing anything back. Where clicks or restores finish through the message queue,
 * messages are pumped before the checks. A layout has to be seeded before the panel is built if
 * its construction is to load it.
 */
#include "GraphPanelTestSupport.h"
#include "ui/graphs/GraphInspectorPanel.h"
#include "ui/widgets/RoundedDropDownContainer.h"

#include <atomic>
#include <thread>

namespace
{
using graphpaneltest::GraphPanelTest;
using graphpaneltest::seedLayout;
using Mode = GraphLayout::PanelMode;

// The kind's numeric value is the index into the selector buttons, so both must keep the same
// order. The cast is not checked: an entry that is no juce::Button would crash here.
bool buttonOn (GraphPanel& panel, GraphKind kind)
{
    return dynamic_cast<juce::Button*> (panel.getSelectorButtons()[(size_t) kind])->getToggleState();
}

// The synchronous notification runs the picker's change handler before this returns, so a caller
// can check the saved text at once without pumping messages.
void pickItem (GraphPanel& panel, int index)
{
    panel.getMacroPicker()->getComboBox().setSelectedItemIndex (index, juce::sendNotificationSync);
}
} // namespace

TEST_F (GraphPanelTest, GeometryOfAFullPage)
{
    auto& p = makePanel();
    // The panel is 1200 x 820 with a margin of 8: the bar ends at 8 + 42 = 50, a gap of 12 puts
    // the tile area at 62, and 820 - 8 - 62 leaves 750. The message area is the tile area inset by
    // 12 on every side.
    EXPECT_EQ (p.getSelectorBar().getBounds(), juce::Rectangle<int> (8, 8, 1184, 42));
    EXPECT_EQ (p.getTileArea(), juce::Rectangle<int> (8, 62, 1184, 750));
    EXPECT_EQ (p.getEmptyMessageArea(), juce::Rectangle<int> (20, 74, 1160, 726));
    ASSERT_NE (p.getMacroPicker(), nullptr);
    EXPECT_FALSE (p.getMacroPicker()->isVisible()) << "no tile yet";

    p.addGraph (GraphKind::spectrum);
    EXPECT_TRUE (p.getMacroPicker()->isVisible());
    // The picker sits 10 pixels in from the left and bottom of the tile area: 8 + 10 = 18, and 812
    // - 10 - 24 = 778.
    EXPECT_EQ (p.getMacroPicker()->getBounds(), juce::Rectangle<int> (18, 778, 168, 24));
}

TEST_F (GraphPanelTest, PickerNeedsAnAreaOfAtLeast188By44)
{
    auto& p = makePanel();
    p.addGraph (GraphKind::spectrum);
    // Inner width w + 16; with the bar collapsed to one row (42) and the gap (12) the area is H - 70 high.
    struct Case
    {
        int width, height;
        bool shown;
    };
    // The limit is the 168 x 24 picker with 10 pixels around it. 204 - 16 = 188 and 114 - 70 = 44
    // just reach it; the other two cases miss by one pixel in one direction, giving 187 or 43.
    for (const auto c : { Case { 204, 114, true }, Case { 203, 114, false }, Case { 204, 113, false } })
    {
        p.setSize (c.width, c.height);
        // A bar wrapped onto a second row would take height from the tile area, and the heights
        // above would no longer mark the limit.
        ASSERT_EQ (p.getSelectorBar().getHeight(), 42);
        EXPECT_EQ (p.getMacroPicker()->isVisible(), c.shown) << c.width << " x " << c.height;
    }
}

TEST_F (GraphPanelTest, LowPanelSolvesNothingAndHidesTiles)
{
    auto& p = makePanel();
    p.addGraph (GraphKind::spectrum);
    ASSERT_TRUE (p.findTile (GraphKind::spectrum)->isVisible());
    const auto saves = p.getSaveCount();

    // The margins of 8 above and below use up all 16 pixels, so nothing is left for the bar or the
    // tiles. The tile still exists, but it has to be hidden because no solved rectangle places it.
    p.setSize (1200, 16);
    EXPECT_TRUE (p.getSolution().tiles.empty());
    EXPECT_FALSE (p.findTile (GraphKind::spectrum)->isVisible());
    EXPECT_FALSE (p.getMacroPicker()->isVisible());
    EXPECT_EQ (p.getSaveCount(), saves) << "a plain resize saves nothing";
}

TEST_F (GraphPanelTest, TilesSitAtTheSolvedRectangles)
{
    auto& p = makePanel();
    for (auto kind : { GraphKind::spectrum, GraphKind::spectrogram, GraphKind::waveform, GraphKind::vectorscope })
        p.addGraph (kind);
    ASSERT_EQ (p.getNumTiles(), 4);
    // Solved again from the panel's own layout and area, so the test compares placement with the
    // solver and needs no fixed coordinates.
    const auto expected = solveGraphLayout (p.getLayout(), p.getTileArea(), { true, true });
    // The loop below runs over the solved tiles; without this check a graph missing from the
    // solution would go unnoticed.
    ASSERT_EQ (expected.tiles.size(), 4u);
    for (const auto& solved : expected.tiles)
        EXPECT_EQ (p.findTile (solved.kind)->getBounds(), solved.bounds) << getGraphKindName (solved.kind);
}

TEST_F (GraphPanelTest, ClickingAShownKindRemovesItAndSaves)
{
    auto& p = makePanel();
    clickKind (GraphKind::spectrum);
    ASSERT_NE (p.findTile (GraphKind::spectrum), nullptr);
    EXPECT_TRUE (buttonOn (p, GraphKind::spectrum));
    EXPECT_TRUE (savedText().contains ("kind=\"spectrum\""));
    const auto saves = p.getSaveCount();

    // The same button toggles: a second click on a shown kind removes it, and that counts as
    // exactly one more save.
    clickKind (GraphKind::spectrum);
    EXPECT_EQ (p.findTile (GraphKind::spectrum), nullptr);
    EXPECT_FALSE (buttonOn (p, GraphKind::spectrum));
    EXPECT_FALSE (savedText().contains ("spectrum"));
    EXPECT_EQ (p.getSaveCount(), saves + 1);
}

TEST_F (GraphPanelTest, AGraphThatDoesNotFitOpensItsWindow)
{
    // Tall enough for a tile area, too low for the smallest spectrum tile.
    const auto minimum = getGraphMinimumTileSize (GraphKind::spectrum);
    // Margins, a one-row bar and the gap leave the tile area one pixel less than the minimum
    // height of a spectrum tile.
    auto& p = makePanel (Mode::full, 1200, 16 + 42 + 12 + minimum.second - 1);
    ASSERT_GT (p.getTileArea().getHeight(), 0);
    const auto before = savedText();

    clickKind (GraphKind::spectrum);
    EXPECT_EQ (p.getNumTiles(), 0);
    EXPECT_TRUE (p.getLayout().graphs.empty());
    EXPECT_FALSE (buttonOn (p, GraphKind::spectrum));
    // A graph diverted to a window never enters the layout, so the stored text stays as it was and
    // no save is counted.
    EXPECT_EQ (savedText(), before);
    EXPECT_EQ (p.getSaveCount(), 0);
    ASSERT_EQ (windows.opened.size(), 1u);
    EXPECT_EQ (windows.opened[0], AnalysisWindowKind::fft);
}

TEST_F (GraphPanelTest, AnAreaWithoutHeightOpensEveryGraphAsAWindow)
{
    // 16 + 42 + 12 = 70, so the margins, the bar and the gap leave an area of zero height.
    auto& p = makePanel (Mode::full, 1200, 70);
    ASSERT_EQ (p.getTileArea().getHeight(), 0);
    p.addGraph (GraphKind::vectorscope);
    p.addGraph (GraphKind::metering);
    EXPECT_EQ (p.getNumTiles(), 0);
    // Comparing whole vectors also checks that the windows open in the order the graphs were
    // added, once each.
    EXPECT_EQ (windows.opened,
               (std::vector<AnalysisWindowKind> { AnalysisWindowKind::vectorscope, AnalysisWindowKind::metering }));
}

TEST_F (GraphPanelTest, FirstTileCollapsesTheBarAndTheLastExpandsIt)
{
    auto& p = makePanel();
    EXPECT_FALSE (p.getSelectorBar().isCollapsed());
    p.addGraph (GraphKind::waveform);
    EXPECT_TRUE (p.getSelectorBar().isCollapsed());
    // The second graph arrives before the first one goes, so the tile count drops from two to one
    // and the bar must stay collapsed. It expands again when the count reaches zero.
    p.addGraph (GraphKind::spectrum);
    p.removeGraph (GraphKind::waveform);
    EXPECT_TRUE (p.getSelectorBar().isCollapsed());
    p.removeGraph (GraphKind::spectrum);
    EXPECT_FALSE (p.getSelectorBar().isCollapsed());
}

TEST_F (GraphPanelTest, MobileIsNeverHosted)
{
    auto& p = makePanel();
    // Each way in is tried separately, as hosting, creating, adding and opening a window must all
    // refuse this kind by themselves.
    EXPECT_FALSE (p.hostGraphTile (GraphKind::mobile));
    EXPECT_EQ (p.createGraphComponent (GraphKind::mobile), nullptr);
    p.addGraph (GraphKind::mobile);
    EXPECT_EQ (p.getNumTiles(), 0);
    EXPECT_TRUE (p.getLayout().graphs.empty());
    EXPECT_FALSE (p.openGraphWindow (GraphKind::mobile));
}

TEST_F (GraphPanelTest, UnknownKindsAreDroppedOnLoad)
{
    GraphLayout layout;
    layout.graphs.push_back ({ GraphKind::spectrum, GraphRegion::hero, false, false, 1.0f, 0 });
    auto text = graphLayoutToXml (layout);
    // Cuts out the single graph element with its indentation and its line break, so copies of it
    // can be joined into further lines. This relies on the writer putting each element on its own
    // indented line.
    const auto line = text.fromFirstOccurrenceOf ("  <Graph", true, false).upToFirstOccurrenceOf ("\n", true, false);
    // The two entries to be dropped come before the valid one, so a loader that stopped at the
    // first bad entry would lose the spectrum too.
    text = text.replace (line, line.replace ("spectrum", "mobile") + line.replace ("spectrum", "oscilloscope") + line);
    saveGraphLayoutToState (processor->getMainParameters(), Mode::full, text);

    auto& p = makePanel();
    EXPECT_EQ (tileKinds(), std::vector<GraphKind> { GraphKind::spectrum });
    EXPECT_TRUE (p.getSelectorBar().isCollapsed());
    EXPECT_TRUE (buttonOn (p, GraphKind::spectrum));
    EXPECT_EQ (p.getSaveCount(), 0) << "loading saves nothing";
}

TEST_F (GraphPanelTest, LoadHostsTheStoredKindsInOrder)
{
    seedLayout (*processor, Mode::full, { GraphKind::waveform, GraphKind::spectrum, GraphKind::loudness });
    auto& p = makePanel();
    EXPECT_EQ (tileKinds(), (std::vector<GraphKind> { GraphKind::waveform, GraphKind::spectrum, GraphKind::loudness }));
    // Covers the buttons that must be off as well as the three that must be on.
    for (int kind = 0; kind < 8; ++kind)
        EXPECT_EQ (buttonOn (p, (GraphKind) kind), p.findTile ((GraphKind) kind) != nullptr) << kind;
}

TEST_F (GraphPanelTest, TileRemovalIsPostedOutOfTheButton)
{
    auto& p = makePanel();
    p.addGraph (GraphKind::spectrum);
    p.addGraph (GraphKind::waveform);
    auto* tile = p.findTile (GraphKind::spectrum);
    // triggerClick only posts the click, so nothing has happened until messages are pumped. The
    // removal takes away the tile that holds the clicked button, so the tile pointer must not be
    // used after the pump.
    tile->getRemoveButton().triggerClick();
    testsupport::pumpMessages (5);
    EXPECT_EQ (tileKinds(), std::vector<GraphKind> { GraphKind::waveform });
    EXPECT_FALSE (buttonOn (p, GraphKind::spectrum));
}

TEST_F (GraphPanelTest, OpenMovesTheGraphIntoItsWindow)
{
    auto& p = makePanel();
    p.addGraph (GraphKind::vectorscope);
    p.findTile (GraphKind::vectorscope)->getOpenButton().triggerClick();
    testsupport::pumpMessages (5);
    EXPECT_EQ (p.getNumTiles(), 0);
    EXPECT_EQ (windows.opened, std::vector<AnalysisWindowKind> { AnalysisWindowKind::vectorscope });
}

TEST_F (GraphPanelTest, CallbacksDoNothingWithoutAParent)
{
    auto& p = makePanel();
    // Taking the panel out of its parent does not delete it, as the fixture owns it. The click
    // posted next therefore reaches a live panel that has no parent, and it must add no tile.
    parent.removeChildComponent (&p);
    dynamic_cast<juce::Button*> (p.getSelectorButtons()[3])->triggerClick();
    testsupport::pumpMessages (5);
    EXPECT_EQ (p.getNumTiles(), 0);
}

TEST_F (GraphPanelTest, PinningAndReturningToAuto)
{
    auto& p = makePanel();
    p.addGraph (GraphKind::spectrum);
    ASSERT_EQ (p.getMacroPicker()->getItemText (0), "Auto (Column + Rows)");
    EXPECT_EQ (p.getMacroPicker()->getItemText (1), "Column + Rows");
    EXPECT_EQ (p.getMacroPicker()->getItemText (2), "Full Column");
    EXPECT_EQ (p.getMacroPicker()->getSelectedItemIndex(), 0);

    const auto saves = p.getSaveCount();
    // Item 0 is the automatic choice, so the arrangements start at item 1 and item 2 selects
    // arrangement 1.
    pickItem (p, 2);
    EXPECT_TRUE (savedText().contains ("pinned=\"1\""));
    EXPECT_TRUE (savedText().contains ("macro=\"hero-over-bands-full-column\""));
    EXPECT_EQ (p.getSolution().arrangement, 1);
    EXPECT_EQ (p.getSaveCount(), saves + 1);

    pickItem (p, 0);
    EXPECT_TRUE (savedText().contains ("pinned=\"0\""));
    // Going back to automatic clears the pin but keeps the last pinned macro in the text, so the
    // pinned flag has to be read to know whether the macro applies.
    EXPECT_TRUE (savedText().contains ("macro=\"hero-over-bands-full-column\""));
    EXPECT_EQ (p.getSaveCount(), saves + 2);
}

TEST_F (GraphPanelTest, SplitPanelHasNoPicker)
{
    auto& p = makePanel (Mode::split, 420, 900);
    // In split mode the picker is null, not merely hidden, so code shared by both modes must test
    // the pointer before using it.
    EXPECT_EQ (p.getMacroPicker(), nullptr);
    p.addGraph (GraphKind::spectrum);
    EXPECT_EQ (p.getNumTiles(), 1);
    EXPECT_TRUE (savedText (Mode::split).contains ("kind=\"spectrum\""));
    // Each mode stores its own text, so a graph added to the split panel must leave the full
    // page's entry untouched.
    EXPECT_TRUE (savedText (Mode::full).isEmpty());
}

TEST_F (GraphPanelTest, FactoryResetEmptiesBothPanelsAndSavesNothing)
{
    // Both layouts are stored before either panel exists, so the panels load them while being
    // built and their save counters start at zero.
    seedLayout (*processor, Mode::full, { GraphKind::spectrum, GraphKind::waveform });
    seedLayout (*processor, Mode::split, { GraphKind::vectorscope });
    auto& page = makePanel();
    GraphInspectorPanel inspector (processor->getMainParameters(), *processor);
    parent.addAndMakeVisible (inspector);
    inspector.setBounds (0, 0, 300, 500);
    auto& split = *inspector.getGraphPanel();
    ASSERT_EQ (page.getNumTiles(), 2);
    ASSERT_EQ (split.getNumTiles(), 1);

    processor->resetToFactoryDefaults();
    testsupport::pumpMessages (20);

    EXPECT_EQ (page.getNumTiles(), 0);
    EXPECT_EQ (split.getNumTiles(), 0);
    EXPECT_FALSE (buttonOn (page, GraphKind::spectrum));
    EXPECT_FALSE (page.getSelectorBar().isCollapsed());
    EXPECT_EQ (page.getSaveCount(), 0);
    EXPECT_EQ (split.getSaveCount(), 0);
    // The stored text must be empty altogether. A panel that answered the reset by saving its now
    // empty layout would fail here and on the counters above.
    EXPECT_TRUE (savedText().isEmpty());
}

TEST_F (GraphPanelTest, ARestoredStateBringsBackTheLayoutItHolds)
{
    // Saved with three tiles on the page and one in the inspector, one of each closed, the state restored:
    // every tile comes back, whether the restore runs on the message thread or on a host's thread.
    const std::vector<GraphKind> three { GraphKind::spectrum, GraphKind::waveform, GraphKind::vectorscope };
    auto& page = makePanel();
    GraphInspectorPanel inspector (processor->getMainParameters(), *processor);
    parent.addAndMakeVisible (inspector);
    inspector.setBounds (0, 0, 300, 500);
    auto& split = *inspector.getGraphPanel();
    for (auto kind : three)
        page.addGraph (kind);
    split.addGraph (GraphKind::polarLevel);
    ASSERT_EQ (tileKinds(), three);
    ASSERT_EQ (split.getNumTiles(), 1);

    juce::MemoryBlock saved;
    // Taken while all four tiles are shown. Both passes of the loop restore this same block.
    processor->getStateInformation (saved);

    for (const bool fromHostThread : { false, true })
    {
        SCOPED_TRACE (fromHostThread ? "restored on a host thread" : "restored on the message thread");
        // The second pass removes what the first one brought back, so it also depends on the first
        // restore having worked.
        page.removeGraph (GraphKind::waveform);
        split.removeGraph (GraphKind::polarLevel);
        testsupport::pumpMessages (10); // what the removals posted has run
        ASSERT_EQ (page.getNumTiles(), 2);
        ASSERT_EQ (split.getNumTiles(), 0);
        // Read after the removals, which save on their own, so that any later increase can come
        // only from the restore.
        const auto pageSaves = page.getSaveCount();
        const auto splitSaves = split.getSaveCount();

        if (fromHostThread)
        {
            std::atomic<bool> done { false };
            std::thread host (
                [&]
                {
                    processor->setStateInformation (saved.getData(), (int) saved.getSize());
                    done = true;
                });
            // Messages keep running while the other thread restores, so a restore that waits for
            // the message thread cannot block the test. This is an EXPECT because a failed ASSERT
            // would return with the thread still joinable, and its destructor would end the whole
            // program.
            EXPECT_TRUE (testsupport::pumpUntil ([&] { return done.load(); }));
            host.join();
        }
        else
        {
            processor->setStateInformation (saved.getData(), (int) saved.getSize());
        }
        testsupport::pumpMessages (20);

        EXPECT_EQ (tileKinds(), three);
        EXPECT_TRUE (buttonOn (page, GraphKind::waveform));
        EXPECT_EQ (split.getNumTiles(), 1);
        EXPECT_EQ (page.getSaveCount(), pageSaves) << "taking the state over saves nothing";
        EXPECT_EQ (split.getSaveCount(), splitSaves);
    }

    // Data that replaces nothing leaves the tiles as they are.
    const juce::Component::SafePointer<juce::Component> firstTile (page.getTile (0));
    const char junk[] = "not a state";
    // sizeof counts the closing zero too, so 12 bytes are passed.
    processor->setStateInformation (junk, (int) sizeof (junk));
    testsupport::pumpMessages (20);
    EXPECT_NE (firstTile.getComponent(), nullptr) << "not rebuilt";
    EXPECT_EQ (tileKinds(), three);
}

TEST_F (GraphPanelTest, APanelBuiltAfterARestoreShowsTheRestoredLayout)
{
    // The settings file keeps the last layout used (two tiles); the restored state, which holds three, wins.
    const std::vector<GraphKind> three { GraphKind::spectrum, GraphKind::waveform, GraphKind::vectorscope };
    auto& page = makePanel();
    for (auto kind : three)
        page.addGraph (kind);
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    page.removeGraph (GraphKind::waveform);
    // With the panel gone, nothing on screen can take over the restore; the panel built below has
    // to find the layout by itself. The page reference is dangling from here on.
    panel.reset();
    // Makes sure the settings and the restored state really differ, as otherwise the final check
    // could pass with the wrong source.
    ASSERT_FALSE (GraphLayoutSettings::getValue (GraphLayoutSettings::fullLayoutKey).toString().contains ("waveform"));

    processor->setStateInformation (saved.getData(), (int) saved.getSize());
    testsupport::pumpMessages (20);
    makePanel();
    EXPECT_EQ (tileKinds(), three);
}

TEST_F (GraphPanelTest, ReloadTakesTheStateAndSavesNothing)
{
    auto& p = makePanel();
    p.addGraph (GraphKind::spectrum);
    const auto saves = p.getSaveCount();
    // Writes to the state behind the panel's back; the panel is then told to read it again.
    seedLayout (*processor, Mode::full, { GraphKind::waveform, GraphKind::vectorscope });
    p.reloadLayoutFromState();
    EXPECT_EQ (tileKinds(), (std::vector<GraphKind> { GraphKind::waveform, GraphKind::vectorscope }));
    EXPECT_EQ (p.getSaveCount(), saves);

    // Text that cannot be read as a layout gives an empty panel and an expanded bar; the tiles
    // shown before are not kept.
    saveGraphLayoutToState (processor->getMainParameters(), Mode::full, "not a layout");
    p.reloadLayoutFromState();
    EXPECT_EQ (p.getNumTiles(), 0);
    EXPECT_FALSE (p.getSelectorBar().isCollapsed());
}

TEST_F (GraphPanelTest, EmptyMessageIsDrawnOnlyWithoutTiles)
{
    auto& p = makePanel (Mode::full, 600, 400);
    // Counts the pixels the panel's own painting touches on a clear image. Child components are
    // not painted by this call, so tiles add nothing to the count.
    const auto inkIn = [&p] (juce::Rectangle<int> area)
    {
        juce::Image image (juce::Image::ARGB, p.getWidth(), p.getHeight(), true);
        juce::Graphics g (image);
        p.paintContent (g);
        int ink = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                ink += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return ink;
    };
    EXPECT_GT (inkIn (p.getEmptyMessageArea()), 50);
    p.addGraph (GraphKind::spectrum);
    // Looks at the whole panel, not just the message area: once a tile exists, the panel's own
    // painting must leave every pixel clear.
    EXPECT_EQ (inkIn (p.getLocalBounds()), 0);
}

TEST_F (GraphPanelTest, InspectorInsetsItsPanel)
{
    GraphInspectorPanel inspector (processor->getMainParameters(), *processor);
    inspector.setBounds (0, 0, 300, 500);
    // An inset of 5 on each side: 300 - 10 = 290 and 500 - 10 = 490.
    EXPECT_EQ (inspector.getGraphPanel()->getBounds(), juce::Rectangle<int> (5, 5, 290, 490));
    EXPECT_EQ (inspector.getGraphPanel()->getMode(), Mode::split);
    inspector.setBounds (0, 0, 8, 8);
    // 8 - 10 would be negative, so the size stops at zero while the origin stays at 5, 5.
    EXPECT_EQ (inspector.getGraphPanel()->getBounds(), juce::Rectangle<int> (5, 5, 0, 0));
    inspector.flushPendingLayout(); // nothing pending
    EXPECT_EQ (inspector.getGraphPanel()->getBounds(), juce::Rectangle<int> (5, 5, 0, 0));
}

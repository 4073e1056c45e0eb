/*
 * Tests the navigation rail's cards: their layout at different heights, growth on hover, power
 * switches, painting, titles and tour targets. Two tests open an editor, one of them in a desktop
 * window; the others build the rail alone and feed its cards a hand-moved clock and pointer. A
 * hover step there sets the pointer, calls the enter or exit handler, advances the time and then
 * calls the card's timer callback, so no real waiting decides the result. Clicks and parameter
 * changes arrive through posted messages, so the checks on them usually pump the message queue
 * first. Language is shared state that the tests have to put back to English.
 */
#include "EditorTestSupport.h"
#include "TestSupport.h"
#include "ui/DesktopTestSupport.h"
#include "ui/editor/BottomBarPanel.h"
#include "ui/editor/NavigationPanel.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/TargetRegistry.h"
#include "ui/foundation/ThemeColours.h"

#include <gtest/gtest.h>

using Card = NavigationPanel::Card;
using Mode = NavigationCardButton::LayoutMode;

namespace
{
/** A rail without an editor, on a fresh processor, with a clock and pointer for each card. */
struct RailFixture
{
    // The default height leaves ample room for full cards; the layout test passes smaller heights
    // to reach the compact forms. The rail gets a null pointer in place of an editor, so only what
    // the rail does by itself can be checked here.
    explicit RailFixture (int height = 692) : processor (editortest::makeProcessorWith())
    {
        LocaleManager::getInstance().setLanguage ("en"); // as the editor does before it builds the rail
        rail = std::make_unique<NavigationPanel> (processor->getMainParameters(), *processor, nullptr);
        // The indices 0 to 5 are cast to Card, and a kind for which the rail has no card is
        // skipped.
        for (int i = 0; i < 6; ++i)
            if (auto* card = rail->getCard ((Card) i))
            {
                // Both lambdas capture this and read the fields at each call, so a test changes
                // time or pointer by plain assignment. The fixture must therefore stay at one
                // address while the rail lives.
                card->setClock ([this] { return nowMs; });
                card->setPointerSource ([this] { return pointer; });
            }
        rail->setBounds (0, 0, 180, height);
    }

    NavigationCardButton& card (Card kind) { return *rail->getCard (kind); }

    // Takes the centre as it is now, in the screen coordinates the cards are given. The point does
    // not follow a card that moves later, so call it again after a layout change.
    void pointAt (Card kind) { pointer = card (kind).getScreenBounds().toFloat().getCentre(); }
    // Negative coordinates lie outside every card, since the rail's origin is at 0, 0.
    void pointAway() { pointer = { -100.0f, -100.0f }; }

    ScopedInterfaceFonts fonts;
    // Members are destroyed in reverse order, so the rail goes before the processor whose
    // parameters it was built on, and the fonts outlast both.
    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
    std::unique_ptr<NavigationPanel> rail;
    // Time in milliseconds as the cards see it. It stands still unless a test adds to it, which
    // lets the limits be checked to the millisecond.
    juce::uint32 nowMs = 1000;
    juce::Point<float> pointer { -100.0f, -100.0f };
};

// Relative to the card's parent, not to the screen as in pointAt, so the results compare directly
// with layout numbers.
juce::Rectangle<int> boundsOf (RailFixture& f, Card kind) { return f.card (kind).getBounds(); }
} // namespace

//==============================================================================
TEST (NavigationRail, CardsFitTheRailHeight)
{
    // One rail height and the layout expected at it. tileHeight counts only when tiles is true.
    struct Case
    {
        int height;
        Mode crossfeed, graphs;
        int graphsHeight;
        bool tiles;
        int tileHeight;
    };
    // The heights sit on both sides of each limit. Two full cards need 205: 9 above, 54 + 5 + 54 +
    // 5 to the separator, 7 to the tiles, 66 for them and 5 below. A compact card saves 14, so
    // graphs shrinks first and lasts to 191, then crossfeed shrinks too and lasts to 177. At 176
    // the tiles themselves give up a pixel, and at 100 there is no room for them.
    const Case cases[] = {
        { 205, Mode::full, Mode::full, 54, true, 66 },       { 204, Mode::full, Mode::compact, 40, true, 66 },
        { 191, Mode::full, Mode::compact, 40, true, 66 },    { 190, Mode::compact, Mode::compact, 40, true, 66 },
        { 177, Mode::compact, Mode::compact, 40, true, 66 }, { 176, Mode::compact, Mode::compact, 40, true, 65 },
        { 100, Mode::compact, Mode::compact, 40, false, 0 },
    };
    for (const auto& c : cases)
    {
        // A new rail for each height, so no mode carries over from the previous case.
        RailFixture f (c.height);
        SCOPED_TRACE (c.height);
        EXPECT_EQ (f.card (Card::crossfeed).getLayoutMode(), c.crossfeed);
        EXPECT_EQ (f.card (Card::graphs).getLayoutMode(), c.graphs);
        EXPECT_EQ (boundsOf (f, Card::crossfeed).getWidth(), 170);
        EXPECT_EQ (boundsOf (f, Card::graphs).getHeight(), c.graphsHeight);
        EXPECT_FALSE (f.card (Card::visuals).isVisible()) << "the visuals card is never placed";
        for (auto tile : { Card::meters, Card::help, Card::split })
        {
            EXPECT_EQ (f.card (tile).isVisible(), c.tiles);
            EXPECT_EQ (f.card (tile).getLayoutMode(), Mode::tile);
            if (c.tiles)
                EXPECT_EQ (boundsOf (f, tile).getHeight(), c.tileHeight);
        }
        // A separator position above zero goes together with visible tiles; without them there is
        // nothing to separate.
        EXPECT_EQ (f.rail->getSeparatorY() > 0.0f, c.tiles);
    }

    // The tightest all-full layout, in exact numbers. The three tiles share 170 less two gaps of
    // 5, which is 160: 53 each, with the odd pixel going to the last one, so it ends at 121 + 54 =
    // 175 like the cards above.
    RailFixture f (205);
    EXPECT_EQ (boundsOf (f, Card::crossfeed), juce::Rectangle<int> (5, 9, 170, 54));
    EXPECT_EQ (boundsOf (f, Card::graphs), juce::Rectangle<int> (5, 68, 170, 54));
    EXPECT_EQ (f.rail->getSeparatorY(), 127.0f);
    EXPECT_EQ (f.rail->getSeparatorWidth(), 180.0f);
    EXPECT_EQ (boundsOf (f, Card::meters), juce::Rectangle<int> (5, 134, 53, 66));
    EXPECT_EQ (boundsOf (f, Card::help), juce::Rectangle<int> (63, 134, 53, 66));
    EXPECT_EQ (boundsOf (f, Card::split), juce::Rectangle<int> (121, 134, 54, 66));
}

TEST (NavigationRail, CardsCarryTheirSwitchesIconsAndNames)
{
    RailFixture f;
    EXPECT_TRUE (f.card (Card::crossfeed).isPowerSwitchShown());
    EXPECT_TRUE (f.card (Card::help).isPowerSwitchShown());
    EXPECT_FALSE (f.card (Card::graphs).isPowerSwitchShown());
    EXPECT_TRUE (f.card (Card::meters).hasIconShown());
    EXPECT_TRUE (f.card (Card::split).hasIconShown());
    EXPECT_FALSE (f.card (Card::split).isPowerSwitchShown());
    EXPECT_EQ (f.card (Card::graphs).getName(), "Graphs Column");
    EXPECT_EQ (f.card (Card::split).getName(), "Inspector Column");
    EXPECT_EQ (f.card (Card::crossfeed).getIconKind(), 4);
    EXPECT_EQ (f.card (Card::help).getIconKind(), 9);
    // Full cards: the switch 20 px from the right edge; tiles: at the top centre with the title below.
    EXPECT_EQ (f.card (Card::crossfeed).getPowerSwitch().getBounds(), juce::Rectangle<int> (138, 5, 25, 25));
    // A tile is 53 wide and the switch 25, so it starts at (53 - 25) / 2 = 14. The meters tile has
    // its icon in the same place.
    EXPECT_EQ (f.card (Card::help).getPowerSwitch().getBounds(), juce::Rectangle<int> (14, 7, 25, 25));
    EXPECT_EQ (f.card (Card::meters).getIconComponent()->getBounds(), juce::Rectangle<int> (14, 7, 25, 25));
    EXPECT_EQ (f.card (Card::crossfeed).getDisplayTitle(), "CROSSFEED");
    EXPECT_EQ (f.card (Card::crossfeed).getTooltip(), f.card (Card::crossfeed).getDescription());
}

//==============================================================================
TEST (NavigationRail, HoverGrowsAFullCardAfterTheDelayAndCollapsesAfterLeaving)
{
    RailFixture f;
    auto& crossfeed = f.card (Card::crossfeed);
    std::vector<bool> reports;
    // The handler already on the card is kept and called after recording. Replacing it outright
    // would cut the card off from whatever relies on the report, and the position checks below
    // need the neighbours to move.
    const auto forward = crossfeed.onExpandedChanged;
    crossfeed.onExpandedChanged = [&] (bool expanded)
    {
        reports.push_back (expanded);
        forward (expanded);
    };
    const auto graphsTop = boundsOf (f, Card::graphs).getY();
    const auto tilesTop = boundsOf (f, Card::meters).getY();

    f.pointAt (Card::crossfeed);
    crossfeed.handlePointerEnter();
    EXPECT_TRUE (crossfeed.isHovered());
    // One millisecond short of the delay; the next step adds the last one, which shows that growth
    // starts at exactly 560 ms.
    f.nowMs += 559;
    crossfeed.timerCallback();
    EXPECT_TRUE (reports.empty()) << "under 560 ms nothing grows";

    f.nowMs += 1;
    crossfeed.timerCallback();
    // The second call at the same time must not report the growth again.
    crossfeed.timerCallback();
    EXPECT_EQ (reports, std::vector<bool> { true });
    // The card goes from 54 to 84, so everything below it moves down by the same 30.
    EXPECT_EQ (boundsOf (f, Card::crossfeed).getHeight(), 84);
    EXPECT_EQ (boundsOf (f, Card::graphs).getY(), graphsTop + 30);
    EXPECT_EQ (boundsOf (f, Card::meters).getY(), tilesTop + 30);

    // Onto the power switch: the framework reports an exit, the pointer is still over the card.
    f.pointer = crossfeed.getPowerSwitch().getScreenBounds().toFloat().getCentre();
    crossfeed.handlePointerExit();
    // 400 ms is well past the 150 ms collapse delay, so a collapse wrongly started by this exit
    // would show up here.
    f.nowMs += 400;
    crossfeed.timerCallback();
    EXPECT_TRUE (crossfeed.isHovered());
    EXPECT_TRUE (crossfeed.isExpanded());

    // Leaving and coming back within 150 ms cancels the collapse.
    f.pointAway();
    crossfeed.handlePointerExit();
    EXPECT_TRUE (crossfeed.isCollapsePending());
    // Still inside the delay: the callback runs with the collapse pending and must leave the card
    // expanded.
    f.nowMs += 100;
    crossfeed.timerCallback();
    f.pointAt (Card::crossfeed);
    crossfeed.handlePointerEnter();
    crossfeed.timerCallback();
    EXPECT_FALSE (crossfeed.isCollapsePending());
    EXPECT_TRUE (crossfeed.isExpanded());

    f.pointAway();
    crossfeed.handlePointerExit();
    // The delay counts afresh from this exit: at 149 ms the card is still open, and at 150 ms it
    // closes.
    f.nowMs += 149;
    crossfeed.timerCallback();
    EXPECT_TRUE (crossfeed.isExpanded());
    f.nowMs += 1;
    crossfeed.timerCallback();
    EXPECT_FALSE (crossfeed.isExpanded());
    // With the collapse done there is nothing left to time, so the timer must stop.
    EXPECT_FALSE (crossfeed.isTimerRunning());
    EXPECT_EQ (reports, (std::vector<bool> { true, false }));
    EXPECT_EQ (boundsOf (f, Card::crossfeed).getHeight(), 54);
    EXPECT_EQ (boundsOf (f, Card::graphs).getY(), graphsTop);
}

TEST (NavigationRail, SwitchingAnExpandedCardToCompactReportsTheCollapse)
{
    RailFixture f;
    auto& graphs = f.card (Card::graphs);
    f.pointAt (Card::graphs);
    graphs.handlePointerEnter();
    // Beyond the 560 ms delay, so a single callback is enough to expand the card.
    f.nowMs += 600;
    graphs.timerCallback();
    ASSERT_TRUE (graphs.isExpanded());

    std::vector<bool> reports;
    // Set only after the growth, so the list holds just the collapse. Unlike in the hover test,
    // the earlier handler is not called on, because only the card's own state is checked here.
    graphs.onExpandedChanged = [&] (bool expanded) { reports.push_back (expanded); };
    graphs.setLayoutMode (Mode::compact);
    EXPECT_EQ (reports, std::vector<bool> { false });
    EXPECT_FALSE (graphs.isExpanded());
    EXPECT_EQ (graphs.getPreferredHeight(), graphs.collapsedHeight);

    // Tiles never grow.
    auto& meters = f.card (Card::meters);
    f.pointAt (Card::meters);
    meters.handlePointerEnter();
    // Far longer than a full card needs, so the tile stays small because of its mode and not
    // because of the time.
    f.nowMs += 2000;
    meters.timerCallback();
    EXPECT_FALSE (meters.isExpanded());
}

//==============================================================================
TEST (NavigationRail, PowerSwitchesWriteTheirParametersAndFollowOutsideChanges)
{
    RailFixture f;
    auto& crossfeed = f.card (Card::crossfeed);
    auto* cfEnabled = f.processor->getCrossfeedParameters().getParameter ("cf_enabled");
    ASSERT_NE (cfEnabled, nullptr);
    const bool toggleBefore = crossfeed.getToggleState();

    ASSERT_TRUE (crossfeed.getPowerSwitchState());
    // triggerClick posts the click instead of running it, so the state changes only once messages
    // are pumped.
    crossfeed.getPowerSwitch().triggerClick();
    testsupport::pumpMessages (20);
    EXPECT_FALSE (crossfeed.getPowerSwitchState());
    EXPECT_EQ (cfEnabled->getValue(), 0.0f);
    EXPECT_EQ (crossfeed.getToggleState(), toggleBefore) << "the card's own toggle stays";

    auto& help = f.card (Card::help);
    help.getPowerSwitch().triggerClick();
    testsupport::pumpMessages (20);
    EXPECT_EQ (editortest::parameterValue (*f.processor, "tooltip_enabled"), 0.0f);

    // An outside change moves the switch after the posted call, without calling back.
    int callbacks = 0;
    // Takes the place of the card's earlier handler, so from here on a switch change is only
    // counted.
    crossfeed.onPowerChanged = [&] (bool) { ++callbacks; };
    // Three changes before any message is handled: the switch must end on the last value, not on
    // one in between. The 0.2 used here and below reads as off.
    cfEnabled->setValueNotifyingHost (1.0f);
    cfEnabled->setValueNotifyingHost (0.2f);
    cfEnabled->setValueNotifyingHost (1.0f);
    EXPECT_FALSE (crossfeed.getPowerSwitchState()) << "nothing before the posted call";
    testsupport::pumpMessages (30);
    EXPECT_TRUE (crossfeed.getPowerSwitchState());
    cfEnabled->setValueNotifyingHost (0.2f);
    testsupport::pumpMessages (30);
    EXPECT_FALSE (crossfeed.getPowerSwitchState());
    EXPECT_EQ (callbacks, 0);

    // The same state again calls nothing; a new state with notify calls once.
    crossfeed.setPowerSwitchState (false, true);
    // The switch was left off by the outside change above, so setting it off again is no change,
    // even with notification asked for.
    EXPECT_EQ (callbacks, 0);
    crossfeed.setPowerSwitchState (true, true);
    EXPECT_EQ (callbacks, 1);
}

TEST (NavigationRail, CardsFollowTheirParametersInAnEditor)
{
    auto processor = editortest::makeProcessorWith();
    ScopedInterfaceFonts fonts;
    // The starting value matters: the editor acts on it while it is being built, and the route
    // checks below depend on that.
    ASSERT_EQ (editortest::parameterValue (*processor, "nav1_button"), 1.0f);
    NEVOLimiterAudioProcessorEditorV2 editor (*processor, processor->getMainParameters());
    auto* rail = editor.getNavigationPanel();
    ASSERT_NE (rail, nullptr);
    EXPECT_EQ (editor.getNavigationMaster()->getNavigationPanel(), rail);
    EXPECT_EQ (editor.getNavigationMaster()->getPreferredWidth(), 180);

    // "nav1_button" on at construction ran the graphs card's action; the crossfeed panel, shown last, then took
    // the main slot.
    EXPECT_FALSE (editor.isGraphPanelVisible());
    EXPECT_EQ (editor.getActiveMainRoute(), NEVOLimiterAudioProcessorEditorV2::MainRoute::crossfeed);

    auto& graphs = *rail->getCard (Card::graphs);
    auto& crossfeed = *rail->getCard (Card::crossfeed);
    auto& visuals = *rail->getCard (Card::visuals);

    // Crossfeed on: visuals card off, "nav10_button" 1.
    visuals.setToggleState (true, juce::dontSendNotification);
    crossfeed.setToggleState (false, juce::dontSendNotification);
    crossfeed.triggerClick();
    testsupport::pumpMessages (20);
    EXPECT_FALSE (visuals.getToggleState());
    EXPECT_EQ (editortest::parameterValue (*processor, "nav10_button"), 1.0f);

    // Graphs on turns the crossfeed card off without its off action and writes "nav10_button" 0.
    crossfeed.setToggleState (true, juce::dontSendNotification);
    // Going through 0 first makes the following 1 a real change. The meters step below does the
    // same in reverse, with 1 before 0.
    editortest::setParameter (*processor, "nav1_button", 0.0f);
    EXPECT_FALSE (editor.isGraphPanelVisible());
    editortest::setParameter (*processor, "nav1_button", 1.0f);
    EXPECT_TRUE (graphs.getToggleState());
    EXPECT_FALSE (crossfeed.getToggleState());
    EXPECT_EQ (editortest::parameterValue (*processor, "nav10_button"), 0.0f);
    EXPECT_TRUE (editor.isGraphPanelVisible());

    // Split, help and meters through their parameters.
    editortest::setParameter (*processor, "right_column_open", 1.0f);
    EXPECT_TRUE (editor.isRightColumnOpen());
    editortest::setParameter (*processor, "right_column_open", 0.0f);
    EXPECT_FALSE (editor.isRightColumnOpen());
    editortest::setParameter (*processor, "nav8_button", 1.0f);
    editortest::setParameter (*processor, "nav8_button", 0.0f);
    EXPECT_FALSE (editor.areMetersVisible());
    EXPECT_FALSE (rail->getCard (Card::meters)->getToggleState());
}

//==============================================================================
TEST (NavigationRail, PaintsTheSelectedUnderlineAndTheHoverVeil)
{
    RailFixture f;
    auto& graphs = f.card (Card::graphs);
    auto& surface = graphs.getSurface();
    const auto backdrop = juce::Colours::black;

    // Paints only the card's surface, at one pixel per unit, on opaque black. Whatever a pixel
    // shows beyond black was therefore added by the card.
    auto paintSurface = [&]
    {
        juce::Image image (juce::Image::ARGB, surface.getWidth(), surface.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (backdrop);
        surface.paintContent (g);
        return image;
    };

    graphs.setToggleState (false, juce::dontSendNotification);
    const auto idle = paintSurface();

    // Selected: the underline bar in the light accent at 0xD9 on R's bottom edge (y 52.4 - 2.6 .. 52.4).
    graphs.setToggleState (true, juce::dontSendNotification);
    const auto selected = paintSurface();
    // The bar covers y 49.8 to 52.4, so pixel row 51 lies wholly inside it and row 53 wholly
    // below, clear of blended edges.
    const auto underline = selected.getPixelAt (85, 51);
    EXPECT_GT (underline.getRed(), 150);
    EXPECT_GT (underline.getBlue(), 150);
    EXPECT_EQ (idle.getPixelAt (85, 51), backdrop);
    EXPECT_EQ (selected.getPixelAt (85, 53), backdrop) << "nothing below R";

    // Hover veil at the card's centre-left, where no text is drawn: 31/255 when not selected, 15 when selected.
    graphs.setToggleState (false, juce::dontSendNotification);
    f.pointAt (Card::graphs);
    // The clock is not advanced: the veil shows on entering, without the delay that growth has.
    graphs.handlePointerEnter();
    const auto veil = paintSurface().getPixelAt (4, 27);
    graphs.setToggleState (true, juce::dontSendNotification);
    const auto veilSelected = paintSurface().getPixelAt (4, 27);
    const auto selectedNoHover = selected.getPixelAt (4, 27);
    // At x 4 the colour is 4/166, about 2 %, of the way from the primary accent to the secondary.
    // At alpha 31 over black a full channel of 255 comes out near 31; the tolerance of 4 allows
    // for rounding and blending.
    const auto expected = backdrop.overlaidWith (
        ThemeColours::accentPrimary.interpolatedWith (ThemeColours::accentSecondary, 4.0f / 166.0f)
            .withAlpha ((juce::uint8) 31));
    EXPECT_NEAR (veil.getRed(), expected.getRed(), 4);
    EXPECT_NEAR (veil.getBlue(), expected.getBlue(), 4);
    EXPECT_GT (veilSelected.getBlue(), selectedNoHover.getBlue());
    // Over black the unselected veil's blue is itself the amount added, so it can be compared with
    // the difference hovering makes on a selected card.
    EXPECT_LT (veilSelected.getBlue() - selectedNoHover.getBlue(), veil.getBlue());
}

TEST (NavigationRail, ALanguageChangeRetitlesTheCardsInUpperCase)
{
    RailFixture f;
    auto& locale = LocaleManager::getInstance();
    locale.loadEmbeddedLanguage ("ru");
    testsupport::pumpMessages (30);
    // Text beyond ASCII has to reach juce::String as marked UTF-8; a plain char literal would not
    // be decoded correctly.
    EXPECT_EQ (f.card (Card::graphs).getDisplayTitle(), juce::String (juce::CharPointer_UTF8 ("ГРАФИКИ")));
    EXPECT_EQ (f.card (Card::graphs).getTooltip(), locale.translate ("navigationpanel_graphs_description"));
    // Checks the way back and also leaves English loaded, since the locale manager is one instance
    // shared with the tests that follow.
    locale.loadEmbeddedLanguage ("en");
    testsupport::pumpMessages (30);
    EXPECT_EQ (f.card (Card::graphs).getDisplayTitle(), "GRAPHS");
}

TEST (NavigationRail, Screenshot)
{
    RailFixture f;
    f.card (Card::graphs).setToggleState (true, juce::dontSendNotification);
    f.card (Card::meters).setToggleState (true, juce::dontSendNotification);
    f.pointAt (Card::crossfeed);
    f.card (Card::crossfeed).handlePointerEnter();
    f.nowMs += 600;
    f.card (Card::crossfeed).timerCallback();
    const auto image = widgettest::paintOver (*f.rail, ThemeColours::background);
    editortest::savePng (image, "navigation-rail");
    EXPECT_EQ (image.getWidth(), 180);
    // The expanded crossfeed card shifts the others inside the rail; the rail keeps its own size.
    EXPECT_EQ (image.getHeight(), 692);
}

TEST (NavigationRail, ChoosingDeutschInARealEditorRetitlesTheCards)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs an X display (ctest runs under xvfb-run)";
    ScopedInterfaceFonts fonts;
    auto processor = editortest::makeProcessorWith();
    {
        // The inner scope ends the window before the last pump, while the processor is still there
        // for messages that arrive late.
        MasterEditor master (*processor);
        master.addToDesktop (0);
        master.setVisible (true);
        testsupport::pumpMessages (30);
        auto* main = dynamic_cast<NEVOLimiterAudioProcessorEditorV2*> (master.getChildComponent (0));
        ASSERT_NE (main, nullptr);

        main->getBottomBar()->handleLanguageMenuResult (5); // DEUTSCH (DE)
        testsupport::pumpMessages (60);
        auto* rail = main->getNavigationPanel();
        EXPECT_EQ (rail->getCard (Card::graphs)->getDisplayTitle(), "GRAPHEN");
        EXPECT_EQ (rail->getCard (Card::meters)->getDisplayTitle(), "ANZEIGEN");
        EXPECT_EQ (rail->getCard (Card::split)->getDisplayTitle(), "GETEILTE ANSICHT");

        // Snapshots are taken from the whole window, so the rail's area is first converted to the
        // window's coordinates.
        const auto railArea = master.getLocalArea (rail, rail->getLocalBounds());
        editortest::savePng (master.createComponentSnapshot (railArea, true), "navigation-rail-de");
        editortest::savePng (master.createComponentSnapshot (master.getLocalBounds(), true), "main-editor-de");

        // Menu results start at 1, one above the language index, because a JUCE popup menu returns
        // 0 when it is dismissed.
        main->getBottomBar()->handleLanguageMenuResult (1);
        testsupport::pumpMessages (60);
        EXPECT_EQ (rail->getCard (Card::graphs)->getDisplayTitle(), "GRAPHS");
        master.removeFromDesktop();
    }
    testsupport::pumpMessages (20);
}

TEST (NavigationRail, TourTargetsClickCardsAndSetThePowerSwitch)
{
    RailFixture f;
    // Declared after the fixture, so the registry and its targets are gone before the rail they
    // act on.
    TargetRegistry registry;
    f.rail->registerDemoTargets (registry);
    EXPECT_EQ (registry.size(), 7);

    const auto* power = registry.findTarget ("toggle.nav.crossfeedPower");
    ASSERT_NE (power, nullptr);
    EXPECT_EQ (power->getValue(), juce::var (true));
    power->setValue (false);
    // Checked without pumping: setting the target's value must reach both the switch and the
    // parameter at once, unlike the triggered click below.
    EXPECT_FALSE (f.card (Card::crossfeed).getPowerSwitchState());
    EXPECT_EQ (f.processor->getCrossfeedParameters().getParameter ("cf_enabled")->getValue(), 0.0f);

    // The split card's starting state is not assumed; the click only has to flip it.
    const auto before = f.card (Card::split).getToggleState();
    registry.findTarget ("button.nav.inspector")->trigger();
    testsupport::pumpMessages (20);
    EXPECT_NE (f.card (Card::split).getToggleState(), before);
}

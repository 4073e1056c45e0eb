/*
 * Checks the selector bar, the header bar and the graph panel's texts by building real components,
 * giving them bounds or clicks, and reading back geometry, visibility, texts and callbacks. The
 * bar tests stand alone, while the panel tests rely on GraphPanelTest for the processor and
 * makePanel. Clicks and the loudness parameter reach their targets through the message queue, so
 * those tests pump messages before looking at the outcome. The longest test first gathers tooltips
 * in seven languages as plain strings, then draws them where a desktop is available.
 */
#include "GraphPanelTestSupport.h"
#include "ComponentSearch.h"
#include "ui/DesktopTestSupport.h"
#include "ui/TooltipTestSupport.h"
#include "ui/graphs/GraphHeaderBar.h"
#include "ui/graphs/WindowButtonPanel.h"
#include "ui/views/MeterContainerWithSliders.h"
#include "ui/widgets/HorizontalButtonWToggle.h"

#include <cmath>

namespace
{
using graphpaneltest::GraphPanelTest;

/** English texts before anything below is built. */
struct English
{
    English() { LocaleManager::getInstance().loadEmbeddedLanguage ("en"); }
};

/** A bar with n text buttons of its own. */
struct SelectorBarWithButtons
{
    explicit SelectorBarWithButtons (int n)
    {
        // Raw pointers for the bar; ownership stays with the buttons vector, whose unique_ptrs
        // keep each address stable while the vector grows.
        std::vector<juce::Button*> pointers;
        for (int i = 0; i < n; ++i)
        {
            buttons.push_back (std::make_unique<juce::TextButton> ("B" + juce::String (i)));
            // Needed for the collapse tests, where the toggle state decides which buttons stay
            // visible.
            buttons.back()->setClickingTogglesState (true);
            pointers.push_back (buttons.back().get());
        }
        bar.setButtons (pointers);
    }

    // Declaration order matters: members are built top to bottom, so the language and fonts are in
    // place before the bar exists. Destruction runs backwards, so the bar goes before the buttons
    // it was given pointers to.
    English english;
    ScopedInterfaceFonts fonts;
    std::vector<std::unique_ptr<juce::TextButton>> buttons;
    GraphSelectorBar bar;
};

// Width in whole pixels of a text in the selector bar's bold font. It rounds up, so a text
// measured at 80.2 counts as 81 and a button sized from it is not a fraction too narrow.
int boldWidth (const juce::String& text)
{
    return (int) std::ceil (makeFont (GraphSelectorBar::textFontHeight, true).getStringWidthFloat (text));
}
} // namespace

TEST (GraphSelectorBar, TenButtonsAtFourHundredTakeTwoRowsOrOneCollapsed)
{
    SelectorBarWithButtons s (10);
    const auto layout = s.bar.computeRowLayout (400);
    EXPECT_EQ (layout.rows, 2);
    EXPECT_TRUE (layout.multiRow);
    // A single row takes 42: a 30 px button with 6 above and 6 below. The second row adds 38,
    // which is another 30 px button and 8 between the rows.
    EXPECT_EQ (s.bar.getPreferredHeight (400), 80);

    // Collapsing brings the height back to that of one row at the same bar width.
    s.bar.setCollapsed (true);
    EXPECT_EQ (s.bar.getPreferredHeight (400), 42);
}

TEST (GraphSelectorBar, WithoutButtonsWantsFortyTwo)
{
    SelectorBarWithButtons s (0);
    EXPECT_EQ (s.bar.getPreferredHeight (400), 42);
    // Width 0 leaves no room once the side margins are taken off; the height must still be that of
    // one row.
    EXPECT_EQ (s.bar.getPreferredHeight (0), 42);
}

TEST (GraphSelectorBar, RowsAreCentredAndButtonsShareTheWidth)
{
    SelectorBarWithButtons s (8);
    s.bar.setBounds (0, 0, 1184, s.bar.getPreferredHeight (1184));
    EXPECT_EQ (s.bar.getHeight(), 42);
    // One row has nothing to fold away, so the chevron stays hidden.
    EXPECT_FALSE (s.bar.getCollapseToggle().isVisible());
    // One row of 8 in 1168: (1168 - 56) / 8 = 139, limited to 120; centred: (1168 - 128 * 8 + 8) / 2 = 76.
    EXPECT_EQ (s.buttons[0]->getBounds(), juce::Rectangle<int> (84, 6, 120, 30));
    // The step is 128, a 120 px button plus an 8 px gap. The last button therefore ends at 84 +
    // 896 + 120 = 1100, leaving 84 on the right of 1184, the same as on the left.
    EXPECT_EQ (s.buttons[7]->getBounds(), juce::Rectangle<int> (84 + 7 * 128, 6, 120, 30));
}

TEST (GraphSelectorBar, CollapsedWithNothingOnShowsTheTitle)
{
    SelectorBarWithButtons s (10);
    s.bar.setCollapsed (true);
    s.bar.setBounds (0, 0, 400, 42);
    EXPECT_TRUE (s.bar.getCollapseToggle().isVisible());
    // The 24 px chevron ends at 392, 8 px from the right edge, and sits in the vertical middle:
    // (42 - 24) / 2 = 9.
    EXPECT_EQ (s.bar.getCollapseToggle().getBounds(), juce::Rectangle<int> (368, 9, 24, 24));
    EXPECT_TRUE (s.bar.getTitleLabel().isVisible());
    EXPECT_EQ (s.bar.getTitleLabel().getText(), "GRAPHING");
    for (auto& button : s.buttons)
        EXPECT_FALSE (button->isVisible());
}

TEST (GraphSelectorBar, CollapsedShowsOnlyTheButtonsThatAreOn)
{
    SelectorBarWithButtons s (10);
    // The two buttons are switched on before the bar gets its bounds and without notification, so
    // no click handler runs and the layout has to pick them up from their toggle state.
    s.buttons[2]->setToggleState (true, juce::dontSendNotification);
    s.buttons[7]->setToggleState (true, juce::dontSendNotification);
    s.bar.setCollapsed (true);
    s.bar.setBounds (0, 0, 400, 42);

    EXPECT_FALSE (s.bar.getTitleLabel().isVisible());
    ASSERT_EQ (s.bar.getVisibleButtons().size(), 2u);
    EXPECT_TRUE (s.buttons[2]->isVisible());
    EXPECT_TRUE (s.buttons[7]->isVisible());
    EXPECT_FALSE (s.buttons[0]->isVisible());
    // The buttons that are on move up into a normal single row, with the same top margin and
    // height as in an expanded bar.
    EXPECT_EQ (s.buttons[2]->getY(), 6);
    EXPECT_EQ (s.buttons[2]->getHeight(), 30);
}

TEST (GraphSelectorBar, CollapsingASingleRowBarHidesNothing)
{
    // Three buttons fit one row at 600, so the collapsed flag is set but has no effect on what is
    // shown. None of the buttons is on, which would otherwise hide them.
    SelectorBarWithButtons s (3);
    s.bar.setCollapsed (true);
    s.bar.setBounds (0, 0, 600, 42);
    EXPECT_FALSE (s.bar.getCollapseToggle().isVisible());
    for (auto& button : s.buttons)
        EXPECT_TRUE (button->isVisible());
}

TEST (GraphSelectorBar, ChevronFlipsAndReports)
{
    SelectorBarWithButtons s (10);
    // At 400 the ten buttons need two rows, which is what makes the chevron available.
    s.bar.setBounds (0, 0, 400, 80);
    std::vector<bool> reported;
    s.bar.onCollapsedChanged = [&reported] (bool collapsed) { reported.push_back (collapsed); };
    // triggerClick posts the click instead of running it at once, so the flag and the report can
    // be checked after messages have been pumped.
    s.bar.getCollapseToggle().triggerClick();
    testsupport::pumpMessages (5);
    EXPECT_TRUE (s.bar.isCollapsed());
    // Comparing the whole list also proves that a click reports exactly once and passes the new
    // state, not the old one.
    EXPECT_EQ (reported, std::vector<bool> { true });

    s.bar.setCollapsed (false); // the owner's call does not report
    EXPECT_EQ (reported.size(), 1u);
}

TEST (GraphSelectorBar, NarrowButtonsShowTheShortText)
{
    SelectorBarWithButtons s (1);
    const juce::String full ("SPECTROGRAM");
    s.bar.setButtonTexts (s.buttons[0].get(), full, "SPECTRO");
    const auto fullWidth = boldWidth (full);
    // Guards for the numbers below: both test widths must lie strictly between the minimum and
    // maximum button width, or the bar would clamp them and the one-pixel comparison would mean
    // nothing.
    ASSERT_GT (fullWidth + 11, GraphSelectorBar::minButtonWidth);
    ASSERT_LT (fullWidth + 12, GraphSelectorBar::maxButtonWidth);

    // A single button gets the whole row: bar width less 16.
    s.bar.setBounds (0, 0, fullWidth + 11 + 16, 42);
    // The full text needs its own width plus 12. With a text of 90, a bar of 117 gives a button of
    // 101 and the short text; one more pixel gives 102 and the full text.
    EXPECT_EQ (s.buttons[0]->getWidth(), fullWidth + 11);
    EXPECT_EQ (s.buttons[0]->getButtonText(), "SPECTRO");

    s.bar.setBounds (0, 0, fullWidth + 12 + 16, 42);
    EXPECT_EQ (s.buttons[0]->getButtonText(), full);

    // Shrinking again must bring the short text back. There is room for the bare text here but not
    // for the extra 12.
    s.bar.setBounds (0, 0, fullWidth + 16, 42);
    EXPECT_EQ (s.buttons[0]->getButtonText(), "SPECTRO");
}

TEST (GraphSelectorBar, PaintsItsCardWithTheThemeTint)
{
    SelectorBarWithButtons s (0);
    s.bar.setBounds (0, 0, 200, 42);
    // The image starts out cleared to transparent, so any alpha read from it comes from the bar's
    // own painting.
    juce::Image image (juce::Image::ARGB, 200, 42, true);
    {
        juce::Graphics g (image);
        s.bar.paintEntireComponent (g, true);
    }
    // Transparent corner, tinted middle.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    // The bounds keep the card translucent: more than 32 and less than 96 of 255, so it is neither
    // missing nor opaque.
    EXPECT_GT (image.getPixelAt (100, 21).getAlpha(), 0x20);
    EXPECT_LT (image.getPixelAt (100, 21).getAlpha(), 0x60);
}

//==============================================================================
TEST (GraphHeaderBar, NarrowBarSqueezesTheLeftButtonAndDropsTheSegments)
{
    ScopedInterfaceFonts fonts;
    GraphHeaderBar bar;
    bar.getSegments().setSegments ({ "ONE", "TWO", "THREE" });
    bar.setBounds (0, 0, 100, 40);
    EXPECT_EQ (bar.getIconBounds(), juce::Rectangle<int> (12, 10, 18, 18));
    EXPECT_EQ (bar.getRightButton().getBounds(), juce::Rectangle<int> (66, 6, 26, 26));
    // The right button keeps its 26 px and ends 8 before the edge. The left one ends 8 before
    // that, at 58, but may not start before 42, which leaves 58 - 42 = 16.
    EXPECT_EQ (bar.getLeftButton().getBounds(), juce::Rectangle<int> (42, 6, 16, 26));
    EXPECT_EQ (bar.getSegments().getWidth(), 0);
    EXPECT_EQ (bar.getLayoutMode (100), 2);
    // Room for everything: 50 is the 42 px ahead of the content plus the 8 px right margin, then
    // the segments, a gap of 8, and 60 for two 26 px buttons with 8 between them.
    EXPECT_EQ (bar.getLayoutMode (50 + bar.getSegments().getPreferredWidth() + 8 + 60), 1);
}

TEST (GraphHeaderBar, SelectedIndexIsLimitedAndSilent)
{
    GraphHeaderBar bar;
    bar.getSegments().setSegments ({ "A", "B", "C" });
    int calls = 0;
    bar.onSegmentSelected = [&calls] (int) { ++calls; };
    // Three segments allow 0 to 2, so 7 becomes 2 and -1 below becomes 0. Neither call may reach
    // onSegmentSelected, since the owner made the change itself.
    bar.setSelectedIndex (7);
    EXPECT_EQ (bar.getSelectedIndex(), 2);
    bar.setSelectedIndex (-1);
    EXPECT_EQ (bar.getSelectedIndex(), 0);
    EXPECT_EQ (calls, 0);
}

TEST (GraphHeaderBar, ChannelButtonsReportBothStates)
{
    GraphHeaderBar bar;
    std::vector<std::pair<bool, bool>> reports;
    bar.onChannelsToggled = [&reports] (bool left, bool right) { reports.emplace_back (left, right); };
    bar.getRightButton().triggerClick();
    testsupport::pumpMessages (5);
    ASSERT_EQ (reports.size(), 1u);
    // Both channels start on. Clicking the right button turns that one off, and the callback
    // carries the state of both, so a listener needs no memory of the other.
    EXPECT_TRUE (reports[0].first);
    EXPECT_FALSE (reports[0].second);
}

TEST (GraphHeaderBar, WithoutSegmentsOrButtonsThereIsNoIconSlot)
{
    GraphHeaderBar bar;
    // Both flags are set before setBounds, because the resize is what lays the bar out.
    bar.showSegments = false;
    bar.showChannelButtons = false;
    bar.setBounds (0, 0, 300, 40);
    EXPECT_TRUE (bar.getIconBounds().isEmpty());
    EXPECT_FALSE (bar.getLeftButton().isVisible());
}

//==============================================================================
// The panel's texts

TEST_F (GraphPanelTest, TitlesFollowTheLanguage)
{
    auto& p = makePanel();
    struct Case
    {
        int language;
        GraphKind kind;
        const char* text;
    };
    // The language returns to 0 after 4 and again after 6, so a title kept from the previous
    // language would show up as a mismatch.
    const Case cases[] = { { 1, GraphKind::spectrogram, "СПЕКТРОГРАММА" },
                           { 4, GraphKind::loudness, "LAUT" },
                           { 0, GraphKind::loudness, "LOUD" },
                           { 0, GraphKind::spectrum, "FFT" },
                           { 6, GraphKind::waveform, "FORME D'ONDE" },
                           { 0, GraphKind::mobile, "MOBILE" } };
    for (const auto& c : cases)
    {
        setCurrentLanguageIndex (processor->getMainParameters(), c.language);
        // No messages are pumped after the switch, so the title has to be looked up on each call.
        // fromUTF8 is needed because the expected texts hold non-ASCII characters.
        EXPECT_EQ (p.getGraphTitle (c.kind), juce::String::fromUTF8 (c.text)) << c.language << " " << (int) c.kind;
    }
    // A value outside the enumeration yields an empty title.
    EXPECT_EQ (p.getGraphTitle ((GraphKind) 42), juce::String());
    setCurrentLanguageIndex (processor->getMainParameters(), 0);
    EXPECT_TRUE (p.getGraphTooltip (GraphKind::spectrogram).startsWith ("Show or hide the Spectrogram graph"));
    EXPECT_TRUE (p.getGraphTooltip (GraphKind::vectorscope).startsWith ("Show or hide the Vectorscope graph"));
    EXPECT_EQ (p.getGraphTooltip (GraphKind::mobile), juce::String());
}

// A selector button shows or hides its kind's tile, and says so in every language; the tile's OPEN button and the
// window buttons keep their "Open ... window" texts. METERING's texts name what its tile shows: peak and RMS levels
// and the gain reduction (loudness is the LOUD tile's).
TEST_F (GraphPanelTest, SelectorTooltipsShowOrHideTheTileAndOpenKeepsTheWindowTexts)
{
    constexpr int kinds = GraphPanel::numSelectorButtons;
    std::vector<GraphKind> all;
    // Selector positions and GraphKind values share one numbering from 0, which the casts
    // throughout this test depend on.
    for (int kind = 0; kind < kinds; ++kind)
        all.push_back ((GraphKind) kind);
    // The layout is stored before the panel is made, so the panel opens with a tile for each
    // selector kind and findTile has something to return below.
    graphpaneltest::seedLayout (*processor, GraphLayout::PanelMode::full, all);
    auto& p = makePanel();
    ASSERT_EQ (p.getNumTiles(), kinds);
    juce::Component top;
    top.setSize (800, 600);
    WindowButtonPanel windowButtons (processor->getMainParameters(), *processor);
    top.addAndMakeVisible (windowButtons);

    auto* meteringTile = p.findTile (GraphKind::metering);
    ASSERT_NE (meteringTile, nullptr);
    auto* meters = testsupport::findDescendant<MeterContainerWithSliders> (*meteringTile);
    ASSERT_NE (meters, nullptr);
    EXPECT_NE (meters->inputSection, nullptr);
    EXPECT_NE (meters->outputSection, nullptr);
    EXPECT_NE (meters->reductionSection, nullptr) << "the tile shows the gain reduction";

    // The order must match the language indices of the parameter: the same number selects the
    // parameter value and the code loaded here.
    const char* const codes[] = { "en", "ru", "jp", "pt", "de", "es", "fr" };
    // One list per kind, filled in language order, so selector[kind][language] reads back one text
    // and [0] is the English one.
    std::vector<juce::StringArray> selector ((size_t) kinds), window ((size_t) kinds);
    for (int language = 0; language < 7; ++language)
    {
        SCOPED_TRACE (codes[language]);
        // The parameter and the loaded texts are switched together, then messages are pumped so
        // the components can refresh their tooltips before these are read.
        setCurrentLanguageIndex (processor->getMainParameters(), language);
        ASSERT_TRUE (LocaleManager::getInstance().loadEmbeddedLanguage (codes[language]));
        testsupport::pumpMessages (30);
        const auto open = LocaleManager::getInstance().translate ("graphpanel_open_tooltip");
        for (int kind = 0; kind < kinds; ++kind)
        {
            auto* button = dynamic_cast<juce::Button*> (p.getSelectorButtons()[(size_t) kind]);
            ASSERT_NE (button, nullptr);
            auto* tile = p.findTile ((GraphKind) kind);
            ASSERT_NE (tile, nullptr);
            const auto shown = button->getTooltip();
            const auto windowText = windowButtons.getPopup().getWindowButton (kind).getTooltip();
            EXPECT_EQ (tile->getOpenButton().getTooltip(), open) << kind;
            EXPECT_NE (shown, open) << kind;
            EXPECT_NE (shown, windowText) << kind;
            EXPECT_TRUE (windowText.isNotEmpty()) << kind;
            selector[(size_t) kind].add (shown);
            window[(size_t) kind].add (windowText);
        }
    }
    // Back to English. The collected tooltips are copies and do not change with it.
    setCurrentLanguageIndex (processor->getMainParameters(), 0);
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    testsupport::pumpMessages (30);

    for (int kind = 0; kind < kinds; ++kind)
    {
        SCOPED_TRACE (kind);
        EXPECT_TRUE (tooltiptest::translatedInEveryLanguage (selector[(size_t) kind]));
        EXPECT_TRUE (selector[(size_t) kind][0].startsWith ("Show or hide the ")) << selector[(size_t) kind][0];
        EXPECT_TRUE (window[(size_t) kind][0].startsWith ("Open ")) << window[(size_t) kind][0];
    }
    EXPECT_TRUE (tooltiptest::translatedInEveryLanguage (window[(size_t) GraphKind::metering]));
    // Both metering texts must name what the tile shows, and must not promise the loudness
    // measurement that belongs to another tile.
    for (const auto& english : { selector[(size_t) GraphKind::metering][0], window[(size_t) GraphKind::metering][0] })
    {
        EXPECT_TRUE (english.contains ("peak and RMS levels") && english.contains ("gain reduction")) << english;
        EXPECT_FALSE (english.contains ("loudness measurement")) << english;
    }
    top.removeAllChildren();

    // Placed after the text checks, so those still run without a desktop and only the drawing is
    // skipped.
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "the tooltip is a window of its own";
    tooltiptest::TooltipWindowCheck tooltip;
    for (int language = 0; language < 7; ++language)
    {
        EXPECT_TRUE (tooltip.drawsWhole (window[(size_t) GraphKind::metering][language])) << language;
        for (int kind = 0; kind < kinds; ++kind)
            EXPECT_TRUE (tooltip.drawsWhole (selector[(size_t) kind][language])) << language << " " << kind;
    }
    // Each index is paired with its code by hand, following the order of codes above; the code
    // only ends up in the picture's name.
    for (const auto& [language, code] : { std::pair { 0, "en" }, { 4, "de" }, { 2, "jp" } })
    {
        tooltip.savePicture (selector[(size_t) GraphKind::metering][language], "graphs",
                             juce::String ("tooltip-selector-metering-") + code);
        tooltip.savePicture (window[(size_t) GraphKind::metering][language], "graphs",
                             juce::String ("tooltip-window-metering-") + code);
    }
    tooltip.savePicture (selector[(size_t) GraphKind::vectorscope][0], "graphs", "tooltip-selector-vectorscope-en");
}

TEST_F (GraphPanelTest, NarrowSpectrogramButtonShowsTheShortText)
{
    // 580 wide: inner 564, one row of 8 at (548 - 56) / 8 = 61 px each, narrower than "SPECTROGRAM" + 12.
    auto& p = makePanel (GraphLayout::PanelMode::full, 580, 400);
    // 564 is the panel's 580 less 16. The width worked out above holds only for a single row, so
    // that is confirmed first.
    ASSERT_FALSE (p.getSelectorBar().computeRowLayout (564).multiRow);
    auto* spectrogram = dynamic_cast<juce::Button*> (p.getSelectorButtons()[(size_t) GraphKind::spectrogram]);
    ASSERT_NE (spectrogram, nullptr);
    ASSERT_LT (spectrogram->getWidth(), boldWidth ("SPECTROGRAM") + 12);
    EXPECT_TRUE (p.getSelectorBar().isShowingShortText (spectrogram));
    // The choice is made per button: at the same row width this one's full text still fits.
    auto* spectrum = dynamic_cast<juce::Button*> (p.getSelectorButtons()[(size_t) GraphKind::spectrum]);
    EXPECT_FALSE (p.getSelectorBar().isShowingShortText (spectrum));
}

TEST_F (GraphPanelTest, LoudnessSwitchFollowsTheParameterThroughAPost)
{
    auto& p = makePanel();
    auto* parameter = processor->getMainParameters().getParameter ("loudnessMeterEnabled");
    ASSERT_NE (parameter, nullptr);
    // The test takes whatever state the parameter starts in and flips it, so it does not depend on
    // the default. Values above 0.5 count as on.
    const auto start = parameter->getValue() > 0.5f;
    EXPECT_EQ (p.getLoudnessButton().getSwitchState(), start);

    parameter->setValueNotifyingHost (start ? 0.0f : 1.0f);
    EXPECT_EQ (p.getLoudnessButton().getSwitchState(), start) << "posted, not immediate";
    testsupport::pumpMessages (10);
    EXPECT_EQ (p.getLoudnessButton().getSwitchState(), ! start);
}

TEST_F (GraphPanelTest, LoudnessSwitchWritesOnlyAChange)
{
    auto& p = makePanel();
    auto* parameter = processor->getMainParameters().getParameter ("loudnessMeterEnabled");
    // Counts value changes on the parameter. The gesture callback does nothing but must be
    // defined, because the listener interface declares it pure virtual.
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        int changes = 0;
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
    } counter;
    // The parameter is brought to 0 and the queue emptied before the counter is attached, so this
    // write is not counted.
    parameter->setValueNotifyingHost (0.0f);
    testsupport::pumpMessages (10);
    parameter->addListener (&counter);

    // Calling an empty std::function throws, so the test stops here if the panel has not connected
    // the switch.
    ASSERT_TRUE (p.getLoudnessButton().onSwitchChanged != nullptr);
    p.getLoudnessButton().onSwitchChanged (false); // already 0: nothing written
    EXPECT_EQ (counter.changes, 0);
    p.getLoudnessButton().onSwitchChanged (true);
    EXPECT_EQ (counter.changes, 1);
    EXPECT_GT (parameter->getValue(), 0.5f);
    // The counter is local while the parameter lives on in the processor, so it must be removed
    // before it goes out of scope.
    parameter->removeListener (&counter);
}

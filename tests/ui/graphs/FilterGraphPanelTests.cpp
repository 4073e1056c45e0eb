/*
 * Checks the filter graph panel from outside: its layout, its automatic and locked value ranges,
 * the switch between the three views, the channel buttons, the profile label and its ties to the
 * parameter tree. makePanel() gives a static panel, whose view changes take effect at once.
 * makePanel (false) gives a connected one, which writes the view to the "filterGraphData"
 * parameter and follows it through a posted message. Tests that depend on such a message or on a
 * button click therefore pump the message loop before they read the panel.
 */
#include "FilterGraphTestSupport.h"
#include "ui/foundation/TargetRegistry.h"

#include <cmath>

namespace
{
using filtergraphtest::FilterGraphTest;
using filtergraphtest::FilterGraphTree;
using filtergraphtest::pointsOf;

// One value for each of threeFrequencies, with the arguments as the extremes: spanning (-10, 3) is
// { -10, -3.5, 3 }, so the range tests know the lowest and highest value.
std::vector<float> spanning (float low, float high) { return { low, 0.5f * (low + high), high }; }
const std::vector<float> threeFrequencies { 100.0f, 1000.0f, 5000.0f };
} // namespace

TEST_F (FilterGraphTest, StaticPanelLayout)
{
    auto& p = makePanel();
    EXPECT_EQ (p.getHeaderBar().getHeight(), 0);
    EXPECT_FALSE (p.getHeaderBar().getSegments().isVisible());
    EXPECT_FALSE (p.getHeaderBar().getRightButton().isVisible());
    // On a panel of 400 x 200 this leaves 50 px on the left, 24 above, 20 on the right (50 + 330 =
    // 380) and 30 below (24 + 146 = 170).
    EXPECT_EQ (p.getGrid().getPlotArea(), juce::Rectangle<float> (50.0f, 24.0f, 330.0f, 146.0f));
    EXPECT_EQ (p.getGrid().getLockButton().getBounds(), juce::Rectangle<int> (3, 2, 18, 18));
    EXPECT_TRUE (p.getGrid().getLockButton().isVisible());
    // The label ends 8 px inside the plot's right edge, at 380 - 8 = 372, and is 8 px wider than
    // its text of 100, so it starts at 372 - 108 = 264.
    EXPECT_EQ (FilterGraphPanel::profileLabelAreaFor ({ 50, 24, 330, 146 }, 100),
               juce::Rectangle<int> (264, 30, 108, 16));
    // A plot too small for the insets gives an empty area, not one of negative size.
    EXPECT_EQ (FilterGraphPanel::profileLabelAreaFor ({ 50, 24, 10, 8 }, 100), juce::Rectangle<int> (58, 30, 0, 0));
}

TEST_F (FilterGraphTest, ConnectedPanelShowsSegmentsAndChannelButtons)
{
    auto& p = makePanel (false);
    auto& header = p.getHeaderBar();
    EXPECT_EQ (header.getHeight(), 38);
    EXPECT_TRUE (header.getSegments().isVisible());
    EXPECT_TRUE (header.getLeftButton().isVisible());
    EXPECT_EQ (header.getSegments().segments, juce::StringArray ({ "TARGET", "FILTER", "TEST" }));
    // With the header shown the plot starts at 40 instead of 24, and the lock button sits in the
    // header's icon place.
    EXPECT_EQ (p.getGrid().getPlotArea().getY(), 40.0f);
    EXPECT_EQ (p.getGrid().getLockButton().getBounds(), header.getIconBounds());
    EXPECT_EQ (p.getNumListenedParameters(), 214);
}

TEST_F (FilterGraphTest, CleanProfileName)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // Folders, the extension and an "[id=...]" tag are cut and the rest is trimmed. The dot in the
    // folder "b.c" must not count as the start of an extension, and a name that consists only of
    // an extension or a tag stays whole, since cutting it would leave nothing to show.
    const Case cases[] = {
        { "C:\\profiles\\My Ears [id=42].json", "My Ears" },
        { "/home/a/b.c/left ear.wav", "left ear" },
        { "  plain  ", "plain" },
        { ".hidden", ".hidden" },
        { "[id=3]", "[id=3]" },
        { "   ", "" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (FilterGraphPanel::cleanProfileName (c.text), juce::String (juce::CharPointer_UTF8 (c.expected)))
            << c.text;
}

TEST_F (FilterGraphTest, ProfileLabelFollowsTheStateTreeAndTheModeParameter)
{
    auto& p = makePanel (false);
    EXPECT_TRUE (p.getProfileLabelText().isEmpty());
    EXPECT_TRUE (p.getProfileLabelArea().isEmpty());

    // No messages are pumped here: the label follows the state property synchronously.
    data.tree.state.setProperty ("htProfile0Name", "C:\\profiles\\My Ears [id=42].json", nullptr);
    EXPECT_EQ (p.getProfileLabelText(), "P1: My Ears");
    data.tree.state.setProperty ("htProfile1Name", "B", nullptr);
    EXPECT_EQ (p.getProfileLabelText(), "P1: My Ears") << "one profile";

    // The second name was stored above but stays hidden until "htMode" is on; 1.0f switches that
    // bool parameter to true.
    data.tree.getParameter ("htMode")->setValueNotifyingHost (1.0f);
    EXPECT_EQ (p.getProfileLabelText(), "P1: My Ears  |  P2: B");
    const auto area = p.getProfileLabelArea();
    EXPECT_GT (area.getWidth(), 0);
    EXPECT_EQ (area.getRight(), juce::roundToInt (p.getGrid().getPlotArea().getRight()) - 8);
}

TEST_F (FilterGraphTest, AutomaticRange)
{
    auto& p = makePanel();
    auto& grid = p.getGrid();

    // The data's -10 to 3 gets a margin of 1 on both sides. The axis then moves its minimum out to
    // a multiple of the step of 2, from -11 to -12, while 4 already is one.
    p.setTargetCorrectionCurve (threeFrequencies, spanning (-10.0f, 3.0f), spanning (-10.0f, 3.0f));
    EXPECT_FLOAT_EQ (p.getRangeMin(), -11.0f);
    EXPECT_FLOAT_EQ (p.getRangeMax(), 4.0f);
    EXPECT_FLOAT_EQ (grid.getYAxis().minValue, -12.0f);
    EXPECT_FLOAT_EQ (grid.getYAxis().maxValue, 4.0f);
    EXPECT_FLOAT_EQ (grid.getYAxis().step, 2.0f);

    // The same curves again must give the same range: the margin is added to the data, not to the
    // range already shown.
    p.setTargetCorrectionCurve (threeFrequencies, spanning (-10.0f, 3.0f), spanning (-10.0f, 3.0f));
    EXPECT_FLOAT_EQ (p.getRangeMin(), -11.0f);
    EXPECT_FLOAT_EQ (p.getRangeMax(), 4.0f);
    EXPECT_FLOAT_EQ (grid.getYAxis().minValue, -12.0f);

    // This data also spans 13, yet the margin is now 2 on both sides, so the margin does not
    // follow from the span alone. The axis takes -15 out to -16 and keeps 2.
    p.setTargetCorrectionCurve (threeFrequencies, spanning (-13.0f, 0.0f), spanning (-13.0f, 0.0f));
    EXPECT_FLOAT_EQ (p.getRangeMin(), -15.0f);
    EXPECT_FLOAT_EQ (p.getRangeMax(), 2.0f);
    EXPECT_FLOAT_EQ (grid.getYAxis().minValue, -16.0f);
    EXPECT_FLOAT_EQ (grid.getYAxis().maxValue, 2.0f);
}

TEST_F (FilterGraphTest, TheRightChannelWidensTheRange)
{
    auto& p = makePanel();
    // The left channel alone would need far less: both limits, -5 - 1 = -6 and 7 + 1 = 8, come
    // from the right one.
    p.setTargetCorrectionCurve (threeFrequencies, spanning (-1.0f, 1.0f), spanning (-5.0f, 7.0f));
    EXPECT_FLOAT_EQ (p.getRangeMin(), -6.0f);
    EXPECT_FLOAT_EQ (p.getRangeMax(), 8.0f);
}

TEST_F (FilterGraphTest, ALockedRangeIsKeptByNewCurvesAndAcrossViews)
{
    auto& p = makePanel();
    p.setViewData (FilterGraphPanel::test, { threeFrequencies, { 30, 40, 50 }, { 30, 40, 50 }, "test" });
    p.setTargetCorrectionCurve (threeFrequencies, spanning (-10.0f, 3.0f), spanning (-10.0f, 3.0f));
    // Neither limit is a multiple of an axis step, so the exact comparisons below would notice any
    // rounding as well as a new automatic range.
    lockRange (-7.3f, 5.1f);
    auto& axis = p.getGrid().getYAxis();

    p.setTargetCorrectionCurve (threeFrequencies, spanning (-40.0f, 30.0f), spanning (-40.0f, 30.0f));
    EXPECT_EQ (axis.minValue, -7.3f);
    EXPECT_EQ (axis.maxValue, 5.1f);

    // The panel starts in the target view, so each of the three calls is a real change and is
    // reported once, in order.
    std::vector<int> reported;
    p.onViewModeChanged = [&reported] (int mode) { reported.push_back (mode); };
    for (auto mode : { FilterGraphPanel::test, FilterGraphPanel::target, FilterGraphPanel::test })
    {
        p.setViewMode (mode);
        EXPECT_EQ (p.getViewMode(), mode);
        EXPECT_EQ (axis.minValue, -7.3f);
        EXPECT_EQ (axis.maxValue, 5.1f);
    }
    EXPECT_EQ (reported, (std::vector<int> { 2, 0, 2 }));
}

TEST_F (FilterGraphTest, TheTestViewShowsZeroTo120UnlessLocked)
{
    auto& p = makePanel();
    p.setViewData (FilterGraphPanel::test, { threeFrequencies, { 30, 40, 50 }, { 30, 40, 50 }, "test" });
    p.setTargetCorrectionCurve (threeFrequencies, spanning (-10.0f, 3.0f), spanning (-10.0f, 3.0f));
    p.setViewMode (FilterGraphPanel::test);
    EXPECT_EQ (p.getGrid().getYAxis().minValue, 0.0f);
    EXPECT_EQ (p.getGrid().getYAxis().maxValue, 120.0f);
    EXPECT_EQ (p.getDisplayLeft(), (std::vector<float> { 30, 40, 50 }));

    // Views run from 0 (target) to 2 (test), so 7 ends at 2 and -3 at 0.
    p.setViewMode (7);
    EXPECT_EQ (p.getViewMode(), FilterGraphPanel::test) << "clamped to the three views";
    p.setViewMode (-3);
    EXPECT_EQ (p.getViewMode(), FilterGraphPanel::target);
    EXPECT_EQ (p.getDisplayLeft(), spanning (-10.0f, 3.0f)) << "the other sets are kept";
}

TEST_F (FilterGraphTest, EmptyVectorsStoreAnInvalidSet)
{
    auto& p = makePanel();
    p.setTargetCorrectionCurve (threeFrequencies, spanning (-10.0f, 3.0f), spanning (-10.0f, 3.0f));
    const std::vector<float> none;
    // Each pass empties one vector: the frequencies, then the left, then the right values. The set
    // is still stored under its label but marked invalid, and nothing of the earlier curve may
    // remain on display.
    for (int which = 0; which < 3; ++which)
    {
        p.setTargetCorrectionCurve (which == 0 ? none : threeFrequencies, which == 1 ? none : threeFrequencies,
                                    which == 2 ? none : threeFrequencies, "empty");
        ASSERT_NE (p.findViewData (FilterGraphPanel::target), nullptr);
        EXPECT_FALSE (p.findViewData (FilterGraphPanel::target)->valid);
        EXPECT_EQ (p.findViewData (FilterGraphPanel::target)->label, "empty");
        EXPECT_TRUE (p.getDisplayFrequencies().empty());
        const auto paths = p.buildCurvePaths (p.getGrid().getPlotArea());
        EXPECT_TRUE (paths.leftOutline.isEmpty() && paths.leftFill.isEmpty() && paths.rightOutline.isEmpty());
    }
    // Full vectors make the set valid again, and without a label argument it gets the default one.
    // The frequencies serve as values too, as only the sizes matter here.
    p.setTargetCorrectionCurve (threeFrequencies, threeFrequencies, threeFrequencies);
    EXPECT_TRUE (p.findViewData (FilterGraphPanel::target)->valid);
    EXPECT_EQ (p.findViewData (FilterGraphPanel::target)->label, "Target Correction");
}

TEST_F (FilterGraphTest, ViewParameterDrivesTheConnectedPanel)
{
    // Set before the panel exists, so the panel has to read the parameter when it is built and not
    // wait for a change.
    data.setIndex ("filterGraphData", 1);
    auto& p = makePanel (false);
    EXPECT_EQ (p.getViewMode(), FilterGraphPanel::filter);
    EXPECT_EQ (p.getHeaderBar().getSelectedIndex(), 1);

    // On a connected panel this writes the parameter immediately, but the view itself moves only
    // when the posted message is handled.
    p.setViewMode (2);
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (data.tree.getParameter ("filterGraphData"))->getIndex(), 2);
    EXPECT_EQ (p.getViewMode(), FilterGraphPanel::filter) << "posted";
    testsupport::pumpMessages (10);
    EXPECT_EQ (p.getViewMode(), FilterGraphPanel::test);
    EXPECT_EQ (p.getHeaderBar().getSelectedIndex(), 2);
}

TEST_F (FilterGraphTest, StaticPanelLeavesTheViewParameterAlone)
{
    auto& p = makePanel();
    // A static panel changes its view directly and without a message; the parameter keeps its
    // index 0.
    p.setViewMode (2);
    EXPECT_EQ (p.getViewMode(), FilterGraphPanel::test);
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (data.tree.getParameter ("filterGraphData"))->getIndex(), 0);
}

TEST_F (FilterGraphTest, HeaderSelectionIsClampedAndSilent)
{
    auto& p = makePanel (false);
    auto& header = p.getHeaderBar();
    ASSERT_EQ (header.getSegments().segments.size(), 3);
    header.setSelectedIndex (7);
    EXPECT_EQ (header.getSelectedIndex(), 2);
    header.setSelectedIndex (-1);
    EXPECT_EQ (header.getSelectedIndex(), 0);
    testsupport::pumpMessages (10);
    EXPECT_EQ (p.getViewMode(), FilterGraphPanel::target) << "no callback";
}

TEST_F (FilterGraphTest, AClickOnRightReportsLeftOnRightOff)
{
    auto& p = makePanel (false);
    p.setTargetCorrectionCurve (threeFrequencies, { 1, 2, 3 }, { 1, 2, 3 });
    auto& right = p.getHeaderBar().getRightButton();
    ASSERT_TRUE (p.getHeaderBar().getLeftButton().getToggleState() && right.getToggleState());
    // triggerClick() posts the click, so the button's handler runs only while messages are pumped.
    right.triggerClick();
    testsupport::pumpMessages (10);
    EXPECT_TRUE (p.isLeftVisible());
    EXPECT_FALSE (p.isRightVisible());
    EXPECT_TRUE (p.buildCurvePaths (p.getGrid().getPlotArea()).rightOutline.isEmpty());
}

TEST_F (FilterGraphTest, SetChannelsVisibleKeepsTheDataAndMovesTheButtons)
{
    auto& p = makePanel (false);
    p.setTargetCorrectionCurve (threeFrequencies, { 1, 2, 3 }, { 1, 2, 3 });
    // Hiding a channel only affects drawing: its three values stay, so it can be shown again
    // without a new curve.
    p.setChannelsVisible (true, false);
    EXPECT_FALSE (p.getHeaderBar().getRightButton().getToggleState());
    EXPECT_TRUE (p.getHeaderBar().getLeftButton().getToggleState());
    EXPECT_EQ (p.getDisplayRight().size(), 3u);
    p.setChannelsVisible (true, true);
    // One point for each frequency: pointsOf() counts the starts and line ends of the outline.
    EXPECT_EQ (pointsOf (p.buildCurvePaths (p.getGrid().getPlotArea()).rightOutline).size(), 3u);
}

TEST_F (FilterGraphTest, ALanguageChangeRenamesTheViews)
{
    auto& p = makePanel (false);
    p.selectViewMode (2);
    LocaleManager::getInstance().loadEmbeddedLanguage ("de");
    // Renaming the segments must not lose the selection made above.
    p.localeChanged();
    EXPECT_EQ (p.getHeaderBar().getSegments().segments[0], "ZIEL");
    EXPECT_EQ (p.getHeaderBar().getSelectedIndex(), 2);
    // The locale manager is shared by the whole process, so the language is set back before the
    // test ends.
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    p.localeChanged();
    EXPECT_EQ (p.getHeaderBar().getSegments().segments[0], "TARGET");
}

TEST (FilterGraphConnected, ParametersChangedAfterThePanelIsGoneReachNothing)
{
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    FilterGraphTree data;
    {
        // The panel lives only in this inner scope while the tree outlives it, so a listener left
        // registered would be called on a destroyed panel.
        FilterGraphPanel p (data.tree, nullptr, false, false);
        p.setBounds (0, 0, 400, 200);
        EXPECT_EQ (p.getNumListenedParameters(), 214);
        // A change already posted when the panel goes.
        data.setIndex ("filterGraphData", 2);
    }
    // Each parameter is moved to the far end of its range, so each one really changes and notifies
    // its listeners.
    for (const auto& id : FilterGraphPanel::getListenedParameterIds())
    {
        auto* parameter = data.tree.getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.0f : 1.0f);
    }
    // "gridWarp" is not among the listened ids, so the loop above does not reach it. The state
    // property below takes yet another path, the value tree's own listeners.
    data.tree.getParameter ("gridWarp")->setValueNotifyingHost (0.9f);
    data.tree.state.setProperty ("htProfile0Name", "after", nullptr);
    testsupport::pumpMessages (20);
    // There is nothing left to compare: the test passes by getting here after all pending messages
    // were handled.
    SUCCEED();
}

TEST (FilterGraphConnected, MissingParametersAreSkipped)
{
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    testsupport::ParameterHostProcessor host;
    juce::AudioProcessorValueTreeState tree (host, nullptr, "STATE", {});
    FilterGraphPanel p (tree, nullptr, false, false);
    p.setBounds (0, 0, 400, 200);
    EXPECT_EQ (p.getNumListenedParameters(), 0);
    // With no view parameter to write to, the connected panel changes its view directly, so no
    // messages are pumped.
    p.setViewMode (1);
    EXPECT_EQ (p.getViewMode(), FilterGraphPanel::filter);
    // Profile names are state properties and not parameters, so the label works on a tree without
    // any.
    tree.state.setProperty ("htProfile0Name", "x/y.json", nullptr);
    EXPECT_EQ (p.getProfileLabelText(), "P1: y");
}

TEST_F (FilterGraphTest, TourTargetsClickTheChannelButtons)
{
    auto& p = makePanel (false);
    TargetRegistry registry;
    p.registerDemoTargets (registry);
    EXPECT_EQ (registry.size(), 2);
    auto* left = registry.findTarget ("button.filterGraph.left");
    ASSERT_NE (left, nullptr);
    // The target clicks the real button, which again takes effect only once messages are pumped.
    left->trigger();
    testsupport::pumpMessages (10);
    EXPECT_FALSE (p.isLeftVisible());
    EXPECT_TRUE (p.isRightVisible());
}

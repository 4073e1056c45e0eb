/*
 * Checks the crossfeed panel against its parameter tree: layout, control states, texts, response
 * graphs and the dashboard mode. A parameter change, from whichever thread, only marks a refresh
 * as pending; the next timer tick on the message thread recomputes the curves, updates the
 * dependent controls and clears the mark. Tests therefore set a value, run a tick or pump
 * messages, and then compare the graphs with computeCrossfeedResponse. The loaded language is
 * global and is put back to English by the fixture, and worker threads are joined before their
 * results are read.
 */
#include "AllocationCounter.h"
#include "ParameterHostProcessor.h"
#include "PreparedProcessor.h"
#include "TestSupport.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/panels/CrossfeedPanel.h"
#include "ui/panels/CrossfeedPanelTexts.h"
#include "ui/views/VectorscopeComponent.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Owns a processor and a panel bound to its crossfeed parameters. The panel goes first at the end,
// since it refers to both the processor and the sampleRate field.
struct CrossfeedPanelFixture : ::testing::Test
{
    CrossfeedPanelFixture()
    {
        // Loaded before the panel is built, because several tests compare the English texts right
        // after construction.
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        // The rate is handed over as a function that reads the field, so a test can change
        // sampleRate later without building a new panel.
        panel = std::make_unique<CrossfeedPanel> (tree(), *processor, [this] { return sampleRate; });
        panel->setBounds (0, 0, 760, 560);
    }

    ~CrossfeedPanelFixture() override
    {
        // The panel has to go before the language is reloaded, so that it doesn't react to the
        // change. The pump then clears messages still waiting, which would otherwise run in the
        // next test.
        panel.reset();
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        testsupport::pumpMessages (5);
    }

    // The crossfeed parameters have a tree of their own; the interface language is kept in the
    // main parameters instead.
    juce::AudioProcessorValueTreeState& tree() { return processor->getCrossfeedParameters(); }

    /** Sets the plain value with host notification, as automation would. */
    void setPlain (const juce::String& id, float value)
    {
        // The ASSERT leaves only this helper: with an unknown id the test goes on, with a failure
        // recorded.
        auto* parameter = tree().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // The inverse of setPlain. The id has to exist in the tree, as the pointer is used directly.
    float plain (const juce::String& id)
    {
        auto* parameter = tree().getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }

    /** Runs the panel's refresh tick as its timer would. */
    void tick() { panel->timerCallback(); }

    // Recomputes the three curves from the settings and compares them exactly, which works because
    // panel and test use the same function on the same input. Graph 0 shows the combined curve,
    // graph 1 the high and graph 2 the low one; the right channel repeats the left.
    void expectGraphsShow (const CrossfeedResponseSettings& settings)
    {
        const auto expected = computeCrossfeedResponse (settings);
        const std::vector<float>* curves[] { &expected.combined, &expected.high, &expected.low };
        for (int i = 0; i < CrossfeedPanel::numGraphs; ++i)
        {
            const auto* data = panel->getGraph (i).findViewData (FilterGraphPanel::target);
            ASSERT_NE (data, nullptr);
            EXPECT_EQ (data->frequencies, expected.frequencies);
            EXPECT_EQ (data->left, *curves[i]) << "graph " << i;
            EXPECT_EQ (data->right, data->left);
            EXPECT_EQ (data->label, "Target Correction");
        }
    }

    // 0 stands for a rate not known yet; the panel then draws at 48 kHz.
    double sampleRate = 0.0;
    // Declared before the panel so that it exists when the constructor body builds the panel, and
    // outlives it at the end.
    std::unique_ptr<NEVOLimiterAudioProcessor> processor = testsupport::makeProcessor();
    std::unique_ptr<CrossfeedPanel> panel;
};
} // namespace

TEST_F (CrossfeedPanelFixture, ColumnsAndResponseAreaFollowTheSize)
{
    struct Case
    {
        int w, h;
        int widths[3];
        bool graphsShown;
    };
    // The columns start at x = 5 and take 100 pixels each while there is room: at width 200 the
    // second gets 200 - 105 = 95 and the third none. The graphs need an area of 140 x 210. Past
    // the columns at 305 come 10 pixels on either side, so 465 is the smallest width, and 7 + 210
    // = 217 the smallest height.
    const Case cases[] {
        { 760, 560, { 100, 100, 100 }, true }, { 305, 560, { 100, 100, 100 }, false },
        { 200, 560, { 100, 95, 0 }, false },   { 460, 560, { 100, 100, 100 }, false },
        { 465, 217, { 100, 100, 100 }, true }, { 465, 216, { 100, 100, 100 }, false },
        { 4, 560, { 0, 0, 0 }, false },
    };
    // The column heights don't depend on the panel: they are the same at a height of 216 as at
    // 560.
    const int heights[] { 545, 466, 399 };
    for (const auto& c : cases)
    {
        panel->setBounds (0, 0, c.w, c.h);
        // At width 4 even the left margin doesn't fit, so the columns start at the panel's right
        // edge with no width.
        int x = juce::jmin (c.w, 5);
        for (int i = 0; i < 3; ++i)
        {
            auto& column = panel->getColumn (i);
            // Converted to the panel's coordinates, so the check holds whether a column is a
            // direct child or sits inside another component.
            EXPECT_EQ (panel->getLocalArea (&column, column.getLocalBounds()),
                       juce::Rectangle<int> (x, 7, c.widths[i], heights[i]))
                << c.w << "x" << c.h << " column " << i;
            EXPECT_TRUE (panel->getColumn (i).isVisible());
            x += c.widths[i];
        }
        for (int i = 0; i < CrossfeedPanel::numGraphs; ++i)
        {
            EXPECT_EQ (panel->getGraph (i).isVisible(), c.graphsShown) << c.w << "x" << c.h;
            EXPECT_EQ (panel->getLegendLabel (i).isVisible(), c.graphsShown);
        }
        EXPECT_FALSE (panel->getAnalysisHost().isVisible());
    }

    // W = 465, H = 217: the area is 140 x 210; rows of 63, 63 and 64 with 10-pixel gaps.
    panel->setBounds (0, 0, 465, 217);
    // 210 less two gaps of 10 leaves 190, or 63 per row with one pixel over for the last. A row is
    // a legend of 18, a space of 2 and the graph: 18 + 2 + 43 = 63. The next row starts at 7 + 63
    // + 10 = 80, the third at 153, and the last graph ends at 173 + 44 = 217.
    EXPECT_EQ (panel->getLegendLabel (0).getBounds(), juce::Rectangle<int> (315, 7, 140, 18));
    EXPECT_EQ (panel->getGraph (0).getBounds(), juce::Rectangle<int> (315, 27, 140, 43));
    EXPECT_EQ (panel->getLegendLabel (1).getBounds(), juce::Rectangle<int> (315, 80, 140, 18));
    EXPECT_EQ (panel->getGraph (1).getBounds(), juce::Rectangle<int> (315, 100, 140, 43));
    EXPECT_EQ (panel->getLegendLabel (2).getBounds(), juce::Rectangle<int> (315, 153, 140, 18));
    EXPECT_EQ (panel->getGraph (2).getBounds(), juce::Rectangle<int> (315, 173, 140, 44));

    // The response area is at most 545 high.
    panel->setBounds (0, 0, 760, 900);
    // Without the limit the area would be 900 - 7 = 893 high.
    EXPECT_EQ (panel->getGraph (2).getBottom(), 7 + 545);
}

TEST_F (CrossfeedPanelFixture, ColumnsHoldTheirRowsInDisplayOrder)
{
    panel->setBounds (0, 0, 760, 560);
    // Positions are relative to the parent, so comparing them means something only for components
    // in the same column.
    auto yOf = [this] (juce::Component* c) { return c->getBoundsInParent().getY(); };
    auto& enhancement = panel->getColumn (1);
    EXPECT_EQ (panel->getColumnTitle (1).getParentComponent(), &enhancement);
    EXPECT_LT (yOf (&panel->getColumnTitle (1)), yOf (panel->findKnob ("cf_wetdry")));
    EXPECT_LT (yOf (panel->findKnob ("cf_wetdry")), yOf (&panel->getApproachButton()));
    EXPECT_LT (yOf (&panel->getApproachButton()), yOf (&panel->getWarpButton()));
    EXPECT_LT (yOf (&panel->getWarpButton()), yOf (panel->findKnob ("cf_focus")));
    EXPECT_LT (yOf (panel->findKnob ("cf_width")), yOf (&panel->getTargetRateDropDown()));
    EXPECT_EQ (panel->getApproachButton().getHeight(), 30);
    EXPECT_EQ (panel->getTargetRateDropDown().getHeight(), 30);

    auto& crossfeed = panel->getColumn (0);
    EXPECT_EQ (panel->findKnob ("cf_highshelf")->getParentComponent(), &crossfeed);
    EXPECT_LT (yOf (panel->getFilterEnableToggle()), yOf (panel->findKnob ("cf_highshelf")));
    EXPECT_EQ (panel->getRegulateToggle()->getParentComponent(), &panel->getColumn (2));
    EXPECT_EQ (panel->getColumnTitle (0).getText(), "CROSSFEED");
    EXPECT_EQ (panel->getColumnTitle (2).getText(), "AUTO GAIN");
}

TEST (CrossfeedPanelIds, TheTwentyOneListenedIdsInOrder)
{
    // The comparison covers order and letter case, so the capitals in "cf_Regulate" and
    // "cf_OutTrim" count.
    const juce::StringArray expected { "cf_enabled",
                                       "cf_insertion_point",
                                       "cf_cutoff",
                                       "cf_highshelf",
                                       "cf_feedback_param_db",
                                       "cf_boost_db",
                                       "cf_enable_fc",
                                       "cf_approach",
                                       "cf_focus",
                                       "cf_width",
                                       "cf_input",
                                       "cf_output",
                                       "cf_wetdry",
                                       "cf_bypass",
                                       "cf_Regulate",
                                       "cf_peak_smoother",
                                       "cf_rms_smoother",
                                       "cf_limiter_release",
                                       "cf_targetSampleRate",
                                       "cf_legacyWarping",
                                       "cf_OutTrim" };
    EXPECT_EQ (CrossfeedPanel::getListenedParameterIds(), expected);
}

TEST_F (CrossfeedPanelFixture, ARateOfZeroDrawsAt48kHzFromTheTree)
{
    const auto settings = panel->currentResponseSettings();
    EXPECT_EQ (settings.sampleRate, 48000.0);
    EXPECT_FLOAT_EQ ((float) settings.cutoffHz, plain ("cf_cutoff"));
    EXPECT_FLOAT_EQ ((float) settings.feedbackDb, plain ("cf_feedback_param_db"));
    expectGraphsShow (settings);

    // The rate is asked for on every call, so the new value takes effect without a refresh or a
    // new panel.
    sampleRate = 96000.0;
    EXPECT_EQ (panel->currentResponseSettings().sampleRate, 96000.0);
    // Both channels carry the same curve, so showing the left one is enough.
    for (int i = 0; i < CrossfeedPanel::numGraphs; ++i)
    {
        EXPECT_TRUE (panel->getGraph (i).isLeftVisible());
        EXPECT_FALSE (panel->getGraph (i).isRightVisible());
    }
}

TEST (CrossfeedPanelDefaults, ATreeWithoutTheIdsUsesTheBuiltInSettings)
{
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    auto processor = testsupport::makeProcessor();
    testsupport::ParameterHostProcessor host;
    juce::AudioProcessorValueTreeState other (
        host, nullptr, "Other",
        { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "unrelated", 1 }, "Unrelated", 0.0f, 1.0f,
                                                       0.5f) });
    // The empty function gives the panel no rate source at all, which has to end at 48 kHz just as
    // a rate of 0 does.
    CrossfeedPanel panel (other, *processor, {});
    panel.setBounds (0, 0, 760, 560);

    const auto s = panel.currentResponseSettings();
    EXPECT_EQ (s.sampleRate, 48000.0);
    EXPECT_EQ (s.cutoffHz, 700.0);
    EXPECT_EQ (s.highShelfHz, 950.0);
    EXPECT_EQ (s.feedbackDb, 6.0);
    EXPECT_EQ (s.boostDb, 2.0);
    // When the parameter is absent the curves take this filter as on, while the knob that depends
    // on it is greyed as if it were off.
    EXPECT_TRUE (s.enableFc);
    EXPECT_TRUE (s.approach);
    EXPECT_FALSE (s.legacyWarping);
    EXPECT_EQ (s.targetSampleRate, 1);

    // The panel's fallback values and the defaults of CrossfeedResponseSettings are two sets that
    // must stay in step. If one is changed alone, the curves compared here differ.
    const auto expected = computeCrossfeedResponse (CrossfeedResponseSettings {});
    const std::vector<float>* curves[] { &expected.combined, &expected.high, &expected.low };
    for (int i = 0; i < CrossfeedPanel::numGraphs; ++i)
    {
        const auto* data = panel.getGraph (i).findViewData (FilterGraphPanel::target);
        ASSERT_NE (data, nullptr);
        EXPECT_EQ (data->left, *curves[i]);
        EXPECT_EQ (data->right, data->left);
        EXPECT_EQ (data->label, "Target Correction");
    }

    // Missing parameters count as off for the dependent states; the controls work unattached.
    EXPECT_FALSE (panel.findKnob ("cf_highshelf")->isEnabled());
    EXPECT_FALSE (panel.findKnob ("cf_rms_smoother")->isEnabled());
    // The list rests on its first item, although the curves fall back to choice 1.
    EXPECT_EQ (panel.getTargetRateDropDown().getSelectedItemIndex(), 0);
}

TEST_F (CrossfeedPanelFixture, TargetRateSelectionSurvivesALanguageChangeWithoutNotification)
{
    // Counts selection messages from the combo box. Such a message is what would carry a changed
    // selection to the parameter.
    struct Counter : juce::ComboBox::Listener
    {
        void comboBoxChanged (juce::ComboBox*) override { ++count; }
        int count = 0;
    } counter;

    setPlain ("cf_targetSampleRate", 2.0f);
    auto& dropDown = panel->getTargetRateDropDown();
    EXPECT_EQ (dropDown.getSelectedItemIndex(), 2);
    EXPECT_EQ (dropDown.getSelectedItemText(), "OS: 352/384");

    auto& combo = dropDown.getComboBox();
    combo.addListener (&counter);
    LocaleManager::getInstance().loadEmbeddedLanguage ("de");
    // The panel hears of the new language through the message loop, so the list is refilled during
    // this pump.
    testsupport::pumpMessages (20);
    EXPECT_EQ (dropDown.getItemText (0), "OS: AUS");
    EXPECT_EQ (combo.getItemText (0), "OS: AUS");
    EXPECT_EQ (combo.getNumItems(), 3);
    EXPECT_EQ (dropDown.getSelectedItemIndex(), 2);
    // Keeping the index is not enough: the closed box has to show the new translation too.
    EXPECT_EQ (combo.getText(), LocaleManager::getInstance().translate ("crossfeedpanel_os_high"));
    EXPECT_EQ (counter.count, 0);
    EXPECT_EQ (plain ("cf_targetSampleRate"), 2.0f);
    // The counter is a local object and must be detached before it goes; the next step also sends
    // a message on purpose.
    combo.removeListener (&counter);

    // Choosing an item writes the choice.
    combo.setSelectedItemIndex (0, juce::sendNotificationSync);
    // Shows that the list is still bound to the parameter after the refill.
    EXPECT_EQ (plain ("cf_targetSampleRate"), 0.0f);
}

TEST_F (CrossfeedPanelFixture, DependentKnobsGreyOut)
{
    auto* highShelf = panel->findKnob ("cf_highshelf");
    setPlain ("cf_enable_fc", 1.0f);
    // The greyed state is updated by the refresh and not by the notification, so a tick has to
    // come between setting and checking.
    tick();
    EXPECT_TRUE (highShelf->isEnabled());
    EXPECT_EQ (highShelf->getAlpha(), 1.0f);

    setPlain ("cf_enable_fc", 0.0f);
    tick();
    EXPECT_FALSE (highShelf->isEnabled());
    // JUCE keeps a component's alpha in eight bits, so 0.35 reads back as 89 / 255 = 0.349, hence
    // the tolerance.
    EXPECT_NEAR (highShelf->getAlpha(), 0.35f, 0.005f);
    EXPECT_NEAR (highShelf->getValueLabel().getAlpha(), 0.35f, 0.005f);
    // Only the control and its value fade; the title stays readable.
    EXPECT_EQ (highShelf->getTitleLabel().getAlpha(), 1.0f);

    for (const auto* id : { "cf_peak_smoother", "cf_rms_smoother", "cf_limiter_release" })
    {
        // Regulate goes back on for each knob, so that each one is seen to change from enabled to
        // greyed and doesn't just keep the state of the pass before.
        setPlain ("cf_Regulate", 1.0f);
        tick();
        EXPECT_TRUE (panel->findKnob (id)->isEnabled()) << id;
        setPlain ("cf_Regulate", 0.0f);
        tick();
        EXPECT_FALSE (panel->findKnob (id)->isEnabled()) << id;
        EXPECT_NEAR (panel->findKnob (id)->getAlpha(), 0.35f, 0.005f);
    }
    // This knob stays usable with both the filter and Regulate off.
    EXPECT_TRUE (panel->findKnob ("cf_cutoff")->isEnabled());
}

TEST_F (CrossfeedPanelFixture, StateButtonsShowTheirStateAndWriteTheChoice)
{
    setPlain ("cf_approach", 0.0f);
    tick();
    auto& approach = panel->getApproachButton();
    EXPECT_EQ (approach.getButtonText(), "MODERN");

    // triggerClick posts the click, so the new state shows up only once messages have run.
    approach.triggerClick();
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return approach.getToggleState(); }, 2000));
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree().getParameter ("cf_approach"));
    ASSERT_NE (choice, nullptr);
    // The name in the parameter and the text on the button are separate: the same state is
    // "Assist" for a host and "CLASSIC" on screen.
    EXPECT_EQ (choice->getCurrentChoiceName(), "Assist");
    EXPECT_EQ (approach.getButtonText(), "CLASSIC");

    auto& warp = panel->getWarpButton();
    setPlain ("cf_legacyWarping", 0.0f);
    tick();
    // The numbers run against the values: off shows v2, and on, the legacy warping, shows v1.
    EXPECT_EQ (warp.getButtonText(), "WARP v2");
    setPlain ("cf_legacyWarping", 1.0f);
    tick();
    EXPECT_TRUE (warp.getToggleState());
    EXPECT_EQ (warp.getButtonText(), "WARP v1");
}

TEST_F (CrossfeedPanelFixture, KnobsTakeTheParameterRangeAndKeepTheirDecimals)
{
    auto* cutoff = panel->findKnob ("cf_cutoff");
    auto* range = tree().getParameter ("cf_cutoff");
    // The limits come from the parameter, so a changed range needs no change in the panel.
    EXPECT_EQ (cutoff->slider.getMinimum(), range->getNormalisableRange().start);
    EXPECT_EQ (cutoff->slider.getMaximum(), range->getNormalisableRange().end);
    // The number of decimals belongs to the knob: two for the cutoff, so 712.345 becomes 712.35,
    // and three for the smoother, so 0.12345 becomes 0.123.
    EXPECT_EQ (cutoff->formatValue (712.345), "712.35");
    EXPECT_EQ (panel->findKnob ("cf_rms_smoother")->formatValue (0.12345), "0.123");

    setPlain ("cf_cutoff", 900.0f);
    // The value goes through the 0 to 1 form and back, so it may land slightly beside 900.
    EXPECT_NEAR (cutoff->slider.getValue(), 900.0, 1.0);
}

TEST_F (CrossfeedPanelFixture, TooltipsFollowTheInterfaceLanguage)
{
    // The tables are reached by position. The ASSERT stops the test if the entries were reordered,
    // since all later comparisons would use the wrong texts.
    const auto& cutoffTexts = crossfeedtexts::tooltips[1];
    ASSERT_STREQ (cutoffTexts.parameterId, "cf_cutoff");
    for (int language = 0; language < 7; ++language)
    {
        // Tooltips take their language from this parameter and not from LocaleManager, which stays
        // on English here. localeChanged makes the panel read them again.
        setCurrentLanguageIndex (processor->getMainParameters(), language);
        panel->localeChanged();
        // The table holds UTF-8 bytes, and the plain juce::String constructor for a char pointer
        // expects ASCII, so fromUTF8 is needed.
        EXPECT_EQ (panel->findKnob ("cf_cutoff")->getTooltip(), juce::String::fromUTF8 (cutoffTexts.texts[language]))
            << language;
        EXPECT_EQ (panel->getTargetRateDropDown().getTooltip(),
                   juce::String::fromUTF8 (crossfeedtexts::tooltips[10].texts[language]));
    }
    // The loop ended with language 6, which is why the last text is expected here.
    EXPECT_EQ (panel->getRegulateToggle()->getTooltip(),
               juce::String::fromUTF8 (crossfeedtexts::tooltips[11].texts[6]));
    setCurrentLanguageIndex (processor->getMainParameters(), 0);

    // Every table has seven entries, none empty.
    for (const auto& entry : crossfeedtexts::tooltips)
        for (const auto* text : entry.texts)
            EXPECT_TRUE (text != nullptr && *text != 0) << entry.parameterId;
}

TEST (CrossfeedPanelTooltipText, AnIndexOutsideTheTableGivesEnglish)
{
    // The language parameter allows 0 to 10 and starts at 7, one past the last of the seven texts.
    // The lookup has to fall back to entry 0 and not read beyond the table.
    testsupport::ParameterHostProcessor host;
    juce::AudioProcessorValueTreeState state (host, nullptr, "State",
                                              { std::make_unique<juce::AudioParameterInt> (
                                                  juce::ParameterID { "current_language", 1 }, "Language", 0, 10, 7) });
    EXPECT_EQ (localizedTooltipText (crossfeedtexts::tooltips[0].texts, state),
               juce::String (crossfeedtexts::tooltips[0].texts[0]));
}

TEST_F (CrossfeedPanelFixture, DashboardModeShowsTheHostInsteadOfTheControls)
{
    panel->setDashboardModeEnabled (true);
    EXPECT_TRUE (panel->isDashboardModeEnabled());
    auto& host = panel->getAnalysisHost();
    EXPECT_TRUE (host.isVisible());
    // The host takes everything inside the margins: 760 - 15 - 10 = 735 wide and 560 - 7 = 553
    // high.
    EXPECT_EQ (host.getBounds(), juce::Rectangle<int> (15, 7, 735, 553));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE (panel->getColumn (i).isVisible());
    for (int i = 0; i < CrossfeedPanel::numGraphs; ++i)
    {
        EXPECT_FALSE (panel->getGraph (i).isVisible());
        EXPECT_FALSE (panel->getLegendLabel (i).isVisible());
    }
    EXPECT_EQ (panel->getDashboardLayoutCount(), 1);
    panel->setDashboardModeEnabled (true);
    EXPECT_EQ (panel->getDashboardLayoutCount(), 1) << "a second switch lays out nothing";

    panel->setBounds (0, 0, 3, 5);
    // Both 3 - 25 and 5 - 7 are below zero, so width and height have to stop at 0.
    EXPECT_EQ (host.getBounds(), juce::Rectangle<int> (13, 7, 0, 0));
    // Restored because the graphs return only if the panel has room for them.
    panel->setBounds (0, 0, 760, 560);

    panel->setDashboardModeEnabled (false);
    EXPECT_FALSE (host.isVisible());
    EXPECT_TRUE (panel->getColumn (0).isVisible());
    EXPECT_TRUE (panel->getGraph (0).isVisible());
}

TEST_F (CrossfeedPanelFixture, TheAnalysisHostShowsItsViewOnlyInTheDashboard)
{
    auto& host = panel->getAnalysisHost();
    EXPECT_FALSE (host.isVisible());
    EXPECT_FALSE (host.isViewShown());
    EXPECT_FALSE (host.isTimerRunning());
    // A hidden host has to cost nothing: neither its own timer nor those of its views may run.
    EXPECT_TRUE (host.areViewTimersPaused());
    panel->setDashboardModeEnabled (true);
    EXPECT_FALSE (host.areViewTimersPaused());
    // The cast to a reference throws if the container is of another type, so a wrong view can't go
    // unnoticed.
    auto& scope = dynamic_cast<SharedVectorscopeContainer&> (host.getViewContainer (PostDSPEQGraphHost::vectorscope));
    EXPECT_TRUE (host.isViewShown());
    EXPECT_EQ (host.getActiveView(), PostDSPEQGraphHost::vectorscope);
    EXPECT_TRUE (host.isTimerRunning());
    EXPECT_TRUE (scope.getScope().isActive());
    EXPECT_TRUE (scope.isTimerRunning());

    // Picked while the dashboard is open; leaving must hide this view but remember it for the next
    // time.
    host.toggleView (PostDSPEQGraphHost::fft);
    panel->setDashboardModeEnabled (false);
    EXPECT_FALSE (host.isVisible());
    EXPECT_FALSE (host.isViewShown());
    EXPECT_FALSE (host.isTimerRunning());
    EXPECT_FALSE (scope.getScope().isActive());
    EXPECT_FALSE (scope.isTimerRunning());
    EXPECT_TRUE (host.areViewTimersPaused());
    for (int id = 0; id < PostDSPEQGraphHost::numViews; ++id)
        EXPECT_FALSE (host.getViewContainer (id).isVisible()) << id;

    panel->setDashboardModeEnabled (true);
    EXPECT_TRUE (host.isViewShown());
    EXPECT_EQ (host.getActiveView(), PostDSPEQGraphHost::fft) << "the view picked last comes back";
    EXPECT_TRUE (host.getViewContainer (PostDSPEQGraphHost::fft).isVisible());

    // Having no view is a choice as well and has to survive leaving and coming back, without
    // falling back to the vectorscope.
    host.hideActiveView();
    panel->setDashboardModeEnabled (false);
    panel->setDashboardModeEnabled (true);
    EXPECT_FALSE (host.isViewShown()) << "a host left without a view stays without one";
}

TEST_F (CrossfeedPanelFixture, AnOwnersTickTakesThePlaceOfTheRefreshTimer)
{
    EXPECT_TRUE (panel->isRefreshTimerRunning());
    // Stops the panel's own timer, so that from now on refreshes happen only when the owner calls
    // the tick.
    panel->useOwnerTick();
    EXPECT_FALSE (panel->isRefreshTimerRunning());

    const auto refreshes = panel->getRefreshCount();
    setPlain ("cf_cutoff", 1234.0f);
    // Long enough for a timer to have fired; the change must still be waiting afterwards.
    testsupport::pumpMessages (100);
    EXPECT_TRUE (panel->isRefreshPending()) << "nothing refreshes without the owner's tick";
    tick();
    EXPECT_FALSE (panel->isRefreshPending());
    EXPECT_EQ (panel->getRefreshCount(), refreshes + 1);
    auto settings = panel->currentResponseSettings();
    EXPECT_NEAR (settings.cutoffHz, 1234.0, 0.5);
    expectGraphsShow (settings);
}

TEST_F (CrossfeedPanelFixture, DashboardSwitchFromAWorkerWaitsForTheMessageLoop)
{
    // The join ends the call but no messages have run yet, so the mode must still be unchanged.
    // Components may be altered only on the message thread, which is why the switch is posted.
    std::thread worker ([this] { panel->setDashboardModeEnabled (true); });
    worker.join();
    EXPECT_FALSE (panel->isDashboardModeEnabled());
    EXPECT_TRUE (testsupport::pumpUntil ([this] { return panel->isDashboardModeEnabled(); }, 2000));
    EXPECT_TRUE (panel->getAnalysisHost().isVisible());

    // Posted after the panel went: nothing happens.
    std::thread late ([this] { panel->setDashboardModeEnabled (false); });
    late.join();
    // The panel goes while the switch is still queued. The message runs in the pump below and has
    // to find out that its panel no longer exists.
    panel.reset();
    testsupport::pumpMessages (20);
}

TEST_F (CrossfeedPanelFixture, AutomationBurstsAllocateNothingAndEndInOneRefreshWithTheFinalValues)
{
    testsupport::pumpMessages (50); // the refresh of construction-time notifications, if any
    tick();
    const auto before = panel->getRefreshCount();

    const juce::StringArray ids { "cf_cutoff", "cf_feedback_param_db", "cf_boost_db", "cf_highshelf" };
    long long allocations = 0, locks = 0;
    std::thread automation (
        [&]
        {
            for (int i = 0; i < 1000; ++i)
            {
                // The four ids take turns, so the marks come from several parameters and still
                // have to merge into one refresh.
                const auto& id = ids[i % ids.size()];
                auto* parameter = tree().getParameter (id);
                // Runs from 0 / 96 to 96 / 96, so both ends of the range are included.
                const auto normalised = (float) ((i % 97) / 96.0);
                // Sets the value without telling listeners; the panel's callback is then called
                // directly, so the counter below measures that callback and nothing of the host's
                // side.
                parameter->setValue (normalised);
                // Starts after setValue and ends with each pass. Locks are counted along with
                // allocations, because either could hold up an audio thread that sends automation.
                const testsupport::ScopedAllocationCounter counter;
                panel->parameterChanged (id, parameter->convertFrom0to1 (normalised));
                allocations += counter.getCount();
                locks += counter.getLockCount() + counter.getTryLockCount();
            }
        });
    automation.join();
    // Where the counter can't be used its numbers say nothing, so they are not checked.
    if (testsupport::ScopedAllocationCounter::isAvailable())
    {
        EXPECT_EQ (allocations, 0);
        EXPECT_EQ (locks, 0);
    }
    EXPECT_TRUE (panel->isRefreshPending());
    EXPECT_EQ (panel->getRefreshCount(), before) << "nothing is refreshed on the notifying thread";

    // The panel's own timer runs the refresh once the loop runs.
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return panel->getRefreshCount() > before; }, 2000));
    // Gives the timer time for further ticks, so that a second refresh would be seen.
    testsupport::pumpMessages (100);
    EXPECT_EQ (panel->getRefreshCount(), before + 1) << "one refresh for the whole burst";
    const auto settings = panel->currentResponseSettings();
    // The last pass, i = 999, has 999 % 4 = 3 and so writes this parameter, with 999 % 97 = 29, a
    // normalised 29 / 96. The settings must hold that final value and not an earlier one.
    EXPECT_FLOAT_EQ ((float) settings.highShelfHz, plain ("cf_highshelf"));
    expectGraphsShow (settings);
}

TEST_F (CrossfeedPanelFixture, RealNotificationsFromAnotherThreadReachTheGraphs)
{
    tick();
    std::thread automation (
        [this]
        {
            // Sends 201 changes with full notification, rising from 300 to 300 + 200 * 2 = 700,
            // the value expected at the end.
            auto* cutoff = tree().getParameter ("cf_cutoff");
            for (int i = 0; i <= 200; ++i)
                cutoff->setValueNotifyingHost (cutoff->convertTo0to1 (300.0f + (float) i * 2.0f));
        });
    automation.join();
    // Waits until the mark is cleared, so the curves compared below were computed after the last
    // change.
    ASSERT_TRUE (testsupport::pumpUntil ([this] { return ! panel->isRefreshPending(); }, 2000));
    EXPECT_NEAR (panel->currentResponseSettings().cutoffHz, 700.0, 1.0);
    expectGraphsShow (panel->currentResponseSettings());
}

TEST_F (CrossfeedPanelFixture, InputAndBypassChangesRefreshToo)
{
    for (const auto* id : { "cf_input", "cf_bypass" })
    {
        tick();
        const auto before = panel->getRefreshCount();
        auto* parameter = tree().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        // Jumps to the other end of the range, so the value is certain to change whatever it was;
        // an unchanged value might not be announced.
        parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.0f : 1.0f);
        EXPECT_TRUE (panel->isRefreshPending()) << id;
        tick();
        EXPECT_EQ (panel->getRefreshCount(), before + 1) << id;
        // A tick with nothing pending must not count as a refresh, or the panel would recompute
        // its curves all the time.
        tick();
        EXPECT_EQ (panel->getRefreshCount(), before + 1) << "no change, no refresh";
    }
}

TEST_F (CrossfeedPanelFixture, MovingAKnobRedrawsAllThreeGraphs)
{
    tick();
    // A copy and not a pointer: the refresh replaces the graph's data, and a pointer into it could
    // not be used for the old curve.
    const auto old = *panel->getGraph (2).findViewData (FilterGraphPanel::target);
    setPlain ("cf_cutoff", 1500.0f);
    tick();
    const auto* now = panel->getGraph (2).findViewData (FilterGraphPanel::target);
    EXPECT_NE (now->left, old.left);
    expectGraphsShow (panel->currentResponseSettings());
}

TEST_F (CrossfeedPanelFixture, BuiltOnAnotherThreadUnderTheLockShowsTheTreeAndWritesNothing)
{
    // A VST3 host on Linux builds the editor on its own thread holding the message manager's lock.
    panel.reset();
    setPlain ("cf_cutoff", 1234.0f);
    setPlain ("cf_wetdry", 80.0f);
    setPlain ("cf_limiter_release", 0.25f);
    setPlain ("cf_approach", 0.0f);
    setPlain ("cf_targetSampleRate", 2.0f);
    setPlain ("cf_Regulate", 0.0f);
    // Holds the normalised value of every parameter of the processor, not only those set above, so
    // a write to another one is found as well.
    std::vector<float> before;
    for (auto* parameter : processor->getParameters())
        before.push_back (parameter->getValue());

    // Atomic because the builder sets it while this thread keeps reading it in the wait below.
    std::atomic<bool> done { false };
    juce::StringArray shown;
    bool smootherActive = true;
    std::thread builder (
        [&]
        {
            {
                // The lock is granted only while the message thread handles messages. The block
                // releases it before done is set, so the wait doesn't end with the lock still
                // held.
                const juce::MessageManagerLock lock;
                panel = std::make_unique<CrossfeedPanel> (tree(), *processor, [this] { return sampleRate; });
                // Read while the lock is still held and the message loop stands still, so the
                // texts must be right from construction and can't depend on a later message.
                for (const auto* id : { "cf_cutoff", "cf_wetdry", "cf_limiter_release" })
                    shown.add (panel->findKnob (id)->getValueLabel().getText());
                shown.add (panel->getApproachButton().getButtonText());
                shown.add (panel->getTargetRateDropDown().getComboBox().getText());
                smootherActive = panel->findKnob ("cf_peak_smoother")->slider.isEnabled();
            }
            done = true;
        });
    // Has to come before the join: without a running loop the builder would wait for its lock
    // forever and the join would never return.
    testsupport::pumpUntil ([&] { return done.load(); }, 20000);
    builder.join();

    EXPECT_EQ (shown.joinIntoString ("|"), "1234.00|80.00|0.250|MODERN|OS: 352/384");
    EXPECT_FALSE (smootherActive) << "the smoothers are greyed while REGULATE is off";

    // Lets messages posted during construction run, since a control could also write to its
    // parameter late.
    testsupport::pumpMessages (100);
    const auto& parameters = processor->getParameters();
    // Compared exactly: attaching a control may not even write back a rounded form of the value,
    // which a host would take for an edit.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ (parameters[(int) i]->getValue(), before[i]) << parameters[(int) i]->getName (100);
}

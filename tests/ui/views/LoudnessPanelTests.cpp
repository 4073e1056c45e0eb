/*
 * Publishes loudness readings into a processor's analysis taps, ticks the panel by hand and checks
 * what comes out in its display values, tile texts, meters and pictures. A reading becomes the
 * target of a six-tick ramp in displayValues, and the tiles copy those values into their labels at
 * most once per 100 ms of their clock. The meters move when painted, not when ticked, so picture
 * tests depend on the number of paints as well as ticks. In the twelve readings, 0 to 5 belong to
 * the input and 6 to 11 to the output, with the peaks in the last two places of each half.
 */
#include "MeterTestSupport.h"
#include "core/AudioPipeline.h"
#include "core/AnalysisTaps.h"

#include "ReferencePicture.h"
#include "ui/foundation/ThemeTestSupport.h"
#include "ImageCard.h"
#include "ui/views/LoudnessMeterContainer.h"
#include "ui/widgets/WidgetParameterHost.h"

#include <limits>

namespace
{
// A panel under a parent, with its tiles running on a clock the test moves. The parent is
// required: without one neither the container nor the tiles update.
struct LoudnessFixture
{
    LoudnessFixture()
    {
        parent.setSize (600, 320);
        parent.addAndMakeVisible (panel);
        panel.setBounds (0, 0, 564, 300);
        // The lambda captures this fixture, so the three sections read the time from it and the
        // 100 ms throttle can be crossed without waiting.
        for (auto* tiles : { panel.inputTiles.get(), panel.outputTiles.get(), panel.deltaTiles.get() })
            tiles->clock = [this] { return now; };
        setEnabled (true); // off by default
    }

    // Detaches the panel before the members go; the panel, declared last, is then destroyed ahead
    // of the parent and the processor it refers to.
    ~LoudnessFixture() { parent.removeAllChildren(); }

    void publish (const LoudnessMeterReadings::Values& values)
    {
        processor->getAnalysisTaps().getLoudnessReadings().store (values);
    }

    /** One container tick with the tiles' clock moved on by the given time. */
    void tick (juce::uint32 advanceMs = 16)
    {
        // The clock moves first, so the callback already sees the new time. The default of 16 ms
        // is well under the tiles' throttle, so tests that read labels pass 120 or more.
        now += advanceMs;
        panel.timerCallback();
    }

    void setEnabled (bool on)
    {
        // The host-facing value is normalised, so 1 and 0 are the two ends of the parameter's
        // range.
        processor->getMainParameters().getParameter ("loudnessMeterEnabled")->setValueNotifyingHost (on ? 1.0f : 0.0f);
    }

    // Declared before the panel because the panel's initialiser takes the processor and its
    // parameters.
    std::unique_ptr<NEVOLimiterAudioProcessor> processor = testsupport::makeProcessor();
    juce::uint32 now = 1000;
    metertest::Parent parent;
    LoudnessMeterContainer panel {
        "Loudness", *processor, processor->getMainParameters(), nullptr, LoudnessMeterContainer::Source::auxiliary,
        false
    };
};

constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();

/** A host's card around the panel, 576 x 340 at one display scale. */
struct HostCard : ImageCard
{
    // The panel's 564 x 300 sits at (6, 34) on this card, which leaves 6 px on the left, right and
    // bottom: 6 + 564 + 6 = 576 and 34 + 300 + 6 = 340.
    explicit HostCard (int pixelScale) : ImageCard (576, 340, pixelScale) {}
};
} // namespace

TEST (LoudnessPanelLayout, FiveColumnsThenTheToggles)
{
    LoudnessFixture f;
    const std::array<juce::Component*, 5> columns { f.panel.inputTiles.get(), f.panel.inputPeaks.get(),
                                                    f.panel.outputTiles.get(), f.panel.outputPeaks.get(),
                                                    f.panel.deltaTiles.get() };
    // The columns are 101 wide with a 6 px gap, hence steps of 107. The last one ends at 428 + 101
    // = 529, and the toggles follow 5 px later at 534.
    const int xs[] = { 0, 107, 214, 321, 428 };
    for (size_t i = 0; i < columns.size(); ++i)
        EXPECT_EQ (columns[i]->getBounds(), juce::Rectangle<int> (xs[i], 0, 101, 300)) << i;
    EXPECT_EQ (f.panel.enableToggle->getBounds(), juce::Rectangle<int> (534, 0, 30, 40));
    EXPECT_EQ (f.panel.resetToggle->getBounds(), juce::Rectangle<int> (534, 40, 30, 40));
    // The right edge of the toggles; the fixture gives the panel exactly this width.
    EXPECT_EQ (LoudnessMeterContainer::neededWidth, 534 + 30);

    EXPECT_EQ (f.panel.inputPeaks->badgeLabel.getText(), "True Peak");
    EXPECT_EQ (f.panel.inputPeaks->slider, nullptr);
    EXPECT_EQ (f.panel.inputPeaks->meter.maxDb, 6.0f);
}

TEST (LoudnessPanelValues, NonFiniteMomentaryRampsToItsDefaultOverSixTicks)
{
    LoudnessFixture f;
    auto values = LoudnessMeterReadings::initialValues;
    values[0] = -20.0f;
    f.publish (values);
    // Six ticks finish the ramp, so the next one starts from exactly -20.
    for (int i = 0; i < 6; ++i)
        f.tick();
    ASSERT_FLOAT_EQ (f.panel.displayValues[0], -20.0f);

    values[0] = notANumber;
    f.publish (values);
    for (int i = 1; i <= 6; ++i)
    {
        f.tick();
        // The value moves by 40 / 6 dB per tick from where it stood: after three ticks it is at
        // -40, after six at -60.
        EXPECT_NEAR (f.panel.displayValues[0], -20.0f - 40.0f * (float) i / 6.0f, 1e-3f) << i;
    }
    // A seventh tick must not carry on past the end of the ramp.
    f.tick();
    EXPECT_FLOAT_EQ (f.panel.displayValues[0], -60.0f);
}

TEST (LoudnessPanelValues, TheSameTargetDoesNotRestartTheRamp)
{
    LoudnessFixture f;
    auto values = LoudnessMeterReadings::initialValues;
    values[6] = -30.0f;
    f.publish (values);
    f.tick();
    f.tick();
    f.publish (values); // the same figure again
    f.tick();
    // Three of six ticks towards -30 give -45. Had the second publish restarted the ramp, the
    // third tick would have gone from -50 by 20 / 6 to about -46.7.
    EXPECT_NEAR (f.panel.displayValues[6], -60.0f + 30.0f * 3.0f / 6.0f, 1e-3f);
}

TEST (LoudnessPanelValues, DisabledFreezesAndAMissingParameterCountsAsOn)
{
    LoudnessFixture f;
    auto values = LoudnessMeterReadings::initialValues;
    values[2] = -23.0f;
    f.publish (values);
    f.tick();
    // One tick into the ramp from -60 to -23, so about -53.8: a value that would visibly move if a
    // later tick still stepped it.
    const auto frozen = f.panel.displayValues[2];
    f.setEnabled (false);
    for (int i = 0; i < 10; ++i)
        f.tick();
    // Compared exactly, since a disabled panel must not take even a small step.
    EXPECT_EQ (f.panel.displayValues[2], frozen);
    f.setEnabled (true);
    f.tick();
    EXPECT_GT (f.panel.displayValues[2], frozen) << "the ramp resumes towards -23";

    // A tree without the parameter.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "x", 1 }, "x", 0.0f, 1.0f, 0.0f));
    widgettest::WidgetParameterHost host (std::move (layout));
    // The second panel reads the first one's processor but this parameter tree, which holds
    // nothing but "x", so its lookup of the enable parameter finds nothing.
    auto& bare = host.state;
    metertest::Parent parent;
    LoudnessMeterContainer panel ("Loudness", *f.processor, bare, nullptr, LoudnessMeterContainer::Source::auxiliary,
                                  false);
    parent.addAndMakeVisible (panel);
    panel.timerCallback();
    // The store still holds -23, so one tick from -60 covers a sixth of 37 dB and gives about
    // -53.8. A panel that counted as off would stay at -60.
    EXPECT_NEAR (panel.displayValues[2], -60.0f + (-23.0f + 60.0f) / 6.0f, 1e-3f);
    parent.removeAllChildren();
}

TEST (LoudnessPanelTiles, TextsAreThrottledAndShowDashesAtTheFloor)
{
    struct Case
    {
        float value;
        const char* text;
    };
    // The dashes begin at -99 inclusive and also stand for NaN; other values are rounded to one
    // decimal, so -23.04 reads "-23.0".
    for (const auto& c : { Case { -99.0f, "---" }, Case { -100.0f, "---" }, Case { notANumber, "---" },
                           Case { -23.04f, "-23.0" }, Case { 0.0f, "0.0" }, Case { 4.5f, "4.5" } })
        EXPECT_EQ (LoudnessQuadValueSection::formatValue (c.value), juce::String (c.text)) << c.value;

    float value = -10.0f;
    juce::uint32 now = 5000;
    metertest::Parent parent;
    // The last three providers are empty, which lets the end of the test check that a tile without
    // a provider is left as it was.
    LoudnessQuadValueSection tiles (
        "T", [&] { return value; }, nullptr, nullptr, nullptr);
    tiles.clock = [&] { return now; };
    // The section has no parent yet, so this call must return before it reads the provider. It
    // must not use up the throttle either: the clock stands still, and the next call has to show
    // -10.0.
    tiles.updateValues();
    EXPECT_EQ (tiles.valueLabels[0].getText(), "---") << "no parent: no update";
    parent.addAndMakeVisible (tiles);
    tiles.updateValues();
    EXPECT_EQ (tiles.valueLabels[0].getText(), "-10.0");
    value = -11.0f;
    now += 99;
    tiles.updateValues();
    EXPECT_EQ (tiles.valueLabels[0].getText(), "-10.0") << "within 100 ms";
    // Exactly 100 ms since the last accepted update, so the limit itself lets the update through.
    now += 1;
    tiles.updateValues();
    EXPECT_EQ (tiles.valueLabels[0].getText(), "-11.0");
    EXPECT_EQ (tiles.valueLabels[3].getText(), "0.0") << "an empty provider keeps its value";
    parent.removeAllChildren();
}

TEST (LoudnessPanelTiles, DeltaIsOutputMinusInput)
{
    LoudnessFixture f;
    auto values = LoudnessMeterReadings::initialValues;
    values[0] = -100.0f;
    values[6] = -20.0f;
    f.publish (values);
    // Six ticks end the ramps and each is longer than the throttle, so after the seventh the
    // labels show the final values.
    for (int i = 0; i < 7; ++i)
        f.tick (120);
    // -20 - (-100) = 80: the difference is taken from the numbers, although the input tile itself
    // shows dashes.
    EXPECT_EQ (f.panel.deltaTiles->valueLabels[0].getText(), "80.0");
    EXPECT_EQ (f.panel.deltaTiles->valueLabels[3].getText(), "0.0");
    EXPECT_EQ (f.panel.outputTiles->valueLabels[0].getText(), "-20.0");
    EXPECT_EQ (f.panel.inputTiles->valueLabels[0].getText(), "---");
}

TEST (LoudnessPanelReset, RestartsMeasurementAndShowsTheInitialTiles)
{
    LoudnessFixture f;
    // Twelve readings unlike what the tiles show after a reset, so a tile that the reset missed
    // would be noticed.
    LoudnessMeterReadings::Values values { -14, -15, -16, 5, -1, -2, -10, -11, -12, 4, -0.5f, -0.7f };
    f.publish (values);
    for (int i = 0; i < 8; ++i)
        f.tick (120);
    ASSERT_EQ (f.panel.inputTiles->valueLabels[2].getText(), "-16.0");

    // A tick right before the click: the reset shows at once all the same, without the 100 ms wait.
    f.tick (200);
    f.panel.resetToggle->toggle.setToggleState (true, juce::dontSendNotification);
    // triggerClick posts a message instead of clicking at once, so the state has to be awaited by
    // pumping. The toggle was set without a notification, which leaves the click as the one event
    // that can cause the reset.
    f.panel.resetToggle->toggle.triggerClick();
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return ! f.panel.resetToggle->toggle.getToggleState(); }))
        << "acts as a push button";
    // The clock has not moved since the last tick, so an update under the throttle would still
    // show the old figures. A reset tile shows -60.0, not dashes.
    EXPECT_EQ (f.panel.inputTiles->valueLabels[0].getText(), "-60.0");
    EXPECT_EQ (f.panel.inputTiles->valueLabels[2].getText(), "-60.0");
    EXPECT_EQ (f.panel.outputTiles->valueLabels[3].getText(), "0.0");
    EXPECT_EQ (f.panel.deltaTiles->valueLabels[0].getText(), "0.0");
    // The peaks restart at -100, 40 dB below the loudness figures.
    EXPECT_EQ (f.panel.displayValues[4], -100.0f);
    EXPECT_EQ (f.panel.displayValues[11], -100.0f);
    const auto readings = f.processor->getAnalysisTaps().getLoudnessReadings().load();
    for (size_t i = 0; i < readings.size(); ++i)
        EXPECT_EQ (readings[i], LoudnessMeterReadings::initialValues[i]) << i;
    // The reset is a request to the analyzers. No audio is processed in this test, so it stays
    // pending and can be read here.
    EXPECT_TRUE (f.processor->getAudioPipeline().getInputLoudnessAnalyzer().isResetPending());
    EXPECT_TRUE (f.processor->getAudioPipeline().getOutputLoudnessAnalyzer().isResetPending());

    // With nothing processed the tiles then head for "---".
    for (int i = 0; i < 8; ++i)
        f.tick (120);
    // The reset put the display at -60 but the store at its initial readings. Ramping from one to
    // the other takes the tile under the -99 limit, where it turns to dashes.
    EXPECT_EQ (f.panel.inputTiles->valueLabels[2].getText(), "---");
}

TEST (LoudnessPanelReset, WithoutAParentNothingUpdates)
{
    auto processor = testsupport::makeProcessor();
    LoudnessMeterContainer panel ("Loudness", *processor, processor->getMainParameters(), nullptr,
                                  LoudnessMeterContainer::Source::auxiliary, false);
    // Readings are waiting in the store, so the unchanged -60 below comes from the missing parent
    // and not from a lack of data.
    processor->getAnalysisTaps().getLoudnessReadings().store (
        { -14, -15, -16, 5, -1, -2, -10, -11, -12, 4, -0.5f, -0.7f });
    panel.timerCallback();
    EXPECT_EQ (panel.displayValues[0], -60.0f);
    // A mark that differs from the reset value: it survives only if resetReadouts also returns
    // without touching anything.
    panel.displayValues[0] = 1.0f;
    panel.resetReadouts();
    EXPECT_EQ (panel.displayValues[0], 1.0f);
}

TEST (LoudnessPanelScreens, FixedReadings)
{
    LoudnessFixture f;
    f.publish ({ -14.2f, -15.1f, -16.0f, 5.3f, -12.0f, -18.0f, -10.0f, -11.4f, -12.2f, 4.1f, -6.0f, -9.0f });
    juce::Image image;
    // Each round ticks and paints. The ticks bring the readings to the meters and the paints move
    // the bars, so neither alone would get the bar to -12 dB.
    for (int i = 0; i < 40; ++i)
    {
        f.tick (120);
        image = widgettest::paintOver (f.panel, juce::Colour (0xff101018));
    }
    metertest::saveScreenshot (image, "loudness-panel");
    EXPECT_EQ (f.panel.outputTiles->valueLabels[2].getText(), "-12.2");

    // The left input true-peak bar top sits where -12 dB puts it.
    auto& peaks = *f.panel.inputPeaks;
    const auto area = peaks.meter.barArea[0];
    const auto bar = peaks.meter.barRectangle (area, peaks.meter.channels[0].ballistics[0].current);
    // The scale runs from -100 to +6, so -12 lies 18 of 106 dB under the top. The bar uses the
    // area's height less 2 px at either end.
    EXPECT_NEAR (bar.getY(), (float) area.getY() + 2.0f + (float) (area.getHeight() - 4) * 18.0f / 106.0f, 0.5f);
    // A pixel 26 px below the top of the bar must not be the backdrop, which shows that the
    // computed bar was really drawn.
    EXPECT_NE (image.getPixelAt (peaks.getX() + area.getCentreX(), (int) bar.getY() + 26), juce::Colour (0xff101018));
}

namespace loudnesstexts
{
/** The container's tooltips: the two toggles, the true-peak badge and value entry, the input tiles. */
juce::StringArray tooltipsOf (LoudnessMeterContainer& panel)
{
    // The order matters to the test below, which takes the first two entries for the enable and
    // reset toggles and compares the rest by position.
    juce::StringArray texts { panel.enableToggle->getTooltip(), panel.resetToggle->getTooltip(),
                              panel.inputPeaks->badgeLabel.getTooltip() };
    for (auto& tile : panel.inputTiles->tiles)
        texts.add (tile.getTooltip());
    return texts;
}
} // namespace loudnesstexts

TEST (LoudnessPanelTexts, TooltipsFollowTheLanguage)
{
    auto& locale = LocaleManager::getInstance();
    // The locale manager is one shared instance, so the language is set before the panel is built
    // and put back to English at the end for the tests that follow.
    locale.loadEmbeddedLanguage ("en");
    LoudnessFixture f;
    const auto english = loudnesstexts::tooltipsOf (f.panel);
    EXPECT_EQ (english[0], "Enable/disable loudness metering");
    EXPECT_EQ (english[1], "Reset all loudness measurements");

    for (const auto* code : { "ru", "jp", "pt", "de", "es", "fr" })
    {
        locale.loadEmbeddedLanguage (code);
        // The panel is told by hand, so its texts are read right after the switch without running
        // the message loop.
        f.panel.localeChanged();
        const auto texts = loudnesstexts::tooltipsOf (f.panel);
        for (int i = 0; i < texts.size(); ++i)
        {
            EXPECT_TRUE (texts[i].isNotEmpty()) << code << " " << i;
            // Comparing with English catches a tooltip that was not translated or not refreshed; a
            // check for non-empty text alone would let both through.
            EXPECT_NE (texts[i], english[i]) << code << " " << i;
        }
    }
    locale.loadEmbeddedLanguage ("en");
    f.panel.localeChanged();
    EXPECT_EQ (loudnesstexts::tooltipsOf (f.panel), english);
}

TEST (LoudnessPanelPicture, MatchesTheReferenceAtOneAndTwoTimesScale)
{
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    for (const auto scale : { 1, 2 })
    {
        SCOPED_TRACE (scale);
        LoudnessFixture f;
        f.publish ({ -14.2f, -15.1f, -16.0f, 5.3f, -12.0f, -18.0f, -10.0f, -11.4f, -12.2f, 4.1f, -6.0f, -9.0f });
        // No paint happens in this loop, so the meters take their one step in the paint below.
        // Another paint would move the bars away from the reference.
        for (int i = 0; i < 12; ++i)
            f.tick (120);
        juce::Image image (juce::Image::ARGB, 564 * scale, 300 * scale, true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xff101018));
            // Added after the fill, which covers the image in its own pixels; the panel then
            // paints in its 564 x 300 units, scaled up.
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            f.panel.paintEntireComponent (g, true);
        }
        EXPECT_EQ (testsupport::compareWithReferencePicture (image, "loudness-panel-" + juce::String (scale) + "x"),
                   juce::String());
    }
}

TEST (LoudnessPanelTheme, TheTilesKeptAsAnImageFollowAThemeChange)
{
    // Declared first so that it is destroyed last, once the tiles and their parent are gone.
    themetest::DefaultThemeAfterTest restore;
    themetest::setDarkOrLightTheme (false);
    // Delivers the theme change now, without the message loop, so the tiles made next start from
    // the dark theme.
    Theme::ThemeManager::getInstance().dispatchPendingMessages();
    const juce::Colour backdrop (0xff101018);
    metertest::Parent parent;
    parent.setSize (300, 300);
    const auto makeTiles = [&]
    {
        auto tiles = std::make_unique<LoudnessQuadValueSection> (
            "T", [] { return -20.0f; }, nullptr, nullptr, nullptr);
        parent.addAndMakeVisible (*tiles);
        tiles->setBounds (0, 0, 101, 300);
        tiles->updateValues (true);
        return tiles;
    };
    auto before = makeTiles();
    // This paint lets the section build its kept image in the dark theme; without it there would
    // be nothing that could go stale.
    const auto dark = widgettest::paintOver (*before, backdrop);

    themetest::setDarkOrLightTheme (true);
    Theme::ThemeManager::getInstance().dispatchPendingMessages();
    const auto afterSwitch = widgettest::paintOver (*before, backdrop);
    // Made after the switch, so its picture cannot contain anything kept from the dark theme and
    // can serve as the expected one.
    auto fresh = makeTiles();
    const auto light = widgettest::paintOver (*fresh, backdrop);

    // "changed" proves that the two themes differ at all, without which zero "stale" pixels would
    // mean nothing.
    int changed = 0, stale = 0;
    for (int y = 0; y < light.getHeight(); ++y)
        for (int x = 0; x < light.getWidth(); ++x)
        {
            changed += dark.getPixelAt (x, y) != light.getPixelAt (x, y) ? 1 : 0;
            stale += afterSwitch.getPixelAt (x, y) != light.getPixelAt (x, y) ? 1 : 0;
        }
    ASSERT_GT (changed, 0) << "the themes paint the tiles differently";
    EXPECT_EQ (stale, 0);
    parent.removeAllChildren();
}

// Every tile section follows one shared tick: each one shown takes its values from it, a hidden one does not,
// and one going away leaves the others ticking.
TEST (LoudnessPanelTiles, SectionsShareOneTickAndEachKeepsItsOwnCheck)
{
    float value = -10.0f;
    metertest::Parent parent, hiddenParent;
    parent.setVisible (true);
    hiddenParent.setVisible (false);
    // The sections read one variable by reference, so a single assignment gives a new value to all
    // of them.
    const auto make = [&value]
    {
        return std::make_unique<LoudnessQuadValueSection> (
            "T", [&value] { return value; }, nullptr, nullptr, nullptr);
    };
    auto first = make(), second = make(), hidden = make();
    parent.addAndMakeVisible (*first);
    parent.addAndMakeVisible (*second);
    hiddenParent.addAndMakeVisible (*hidden);
    EXPECT_FALSE (first->isTimerRunning()) << "no timer of its own";

    const auto shows = [] (LoudnessQuadValueSection& s, const char* text)
    { return s.valueLabels[0].getText() == text; };
    // These sections have no replaced clock and no manual call: the shared tick has to arrive
    // through the message loop.
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return shows (*first, "-10.0") && shows (*second, "-10.0"); }));
    EXPECT_TRUE (shows (*hidden, "---")) << "hidden: not updated";

    // Deletes a section the shared tick was serving. The tick must drop it and go on to the second
    // one.
    first.reset();
    value = -12.0f;
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return shows (*second, "-12.0"); }));
    EXPECT_TRUE (shows (*hidden, "---"));

    hiddenParent.setVisible (true);
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return shows (*hidden, "-12.0"); })) << "shown: updated";
    parent.removeAllChildren();
    hiddenParent.removeAllChildren();
}

TEST (LoudnessPanelTiles, TheSharedTickSleepsWhileEveryTileIsHiddenAndAPaintWakesIt)
{
    float value = -10.0f;
    metertest::Parent parent;
    parent.setSize (300, 100);
    parent.setVisible (true);
    LoudnessQuadValueSection tiles (
        "T", [&value] { return value; }, nullptr, nullptr, nullptr);
    tiles.setBounds (parent.getLocalBounds());
    parent.addAndMakeVisible (tiles);
    const auto shows = [&tiles] (const char* text) { return tiles.valueLabels[0].getText() == text; };
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return shows ("-10.0"); }));

    parent.setVisible (false);
    // Gives the tick time to find nothing shown and go to sleep before the value changes.
    testsupport::pumpMessages (150);
    value = -12.0f;
    testsupport::pumpMessages (150);
    EXPECT_TRUE (shows ("-10.0")) << "hidden: not updated";

    // Shown again and painted, as its window repaints it: the tick runs again.
    parent.setVisible (true);
    // The snapshot is taken for its side effect: it paints the tiles, and that paint is what
    // restarts the sleeping tick.
    juce::ignoreUnused (parent.createComponentSnapshot (parent.getLocalBounds()));
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return shows ("-12.0"); })) << "painted again: updated";
    parent.removeAllChildren();
}

// Over a host's image the tiles are opaque and draw their pictures laid over it: each frame, also after their values
// changed and with the host's image gone, is the picture the panel paints unbound over the same card.
TEST (LoudnessPanelBackdrop, OverAHostsImageTheTilesPaintWhatThePanelPaintsUnbound)
{
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    for (const auto scale : { 1, 2 })
    {
        SCOPED_TRACE (scale);
        LoudnessFixture bound, unbound;
        HostCard boundCard (scale), unboundCard (scale);
        // Adding a panel to its card takes it out of the fixture's own parent. Both panels get the
        // same place, so one binding is the sole difference between the pictures.
        for (auto [f, card] : { std::pair (&bound, &boundCard), std::pair (&unbound, &unboundCard) })
        {
            card->addAndMakeVisible (f->panel);
            f->panel.setBounds (6, 34, 564, 300);
        }
        bound.panel.setViewBackdrop (&boundCard);
        // Counts the sections that declare themselves opaque: 3 while they hold the host's image,
        // 0 when they let the card show through.
        const auto opaqueTiles = [] (LoudnessFixture& f)
        {
            int opaque = 0;
            for (auto* tiles : { f.panel.inputTiles.get(), f.panel.outputTiles.get(), f.panel.deltaTiles.get() })
                opaque += tiles->isOpaque() ? 1 : 0;
            return opaque;
        };
        // The tiles' pictures at the scale (each paint also steps the meters: both panels are painted alike).
        juce::ignoreUnused (boundCard.paintWhole(), unboundCard.paintWhole());
        for (int frame = 0; frame < 4; ++frame)
        {
            SCOPED_TRACE (frame);
            // Both panels get the same readings and the same clock step, and below each is painted
            // once per frame, so their ramps and bars stay in step.
            for (auto* f : { &bound, &unbound })
            {
                // Frame 0 to 3 shifts some readings and leaves others alone: the first goes from
                // -14.2 to -11.2 while the second stays at -15.1. Tiles with changed and unchanged
                // texts are thus painted side by side.
                const auto v = (float) frame;
                f->publish ({ -14.2f + v, -15.1f, -16.0f - v, 5.3f, -12.0f + 2.0f * v, -18.0f, -10.0f, -11.4f + v,
                              -12.2f, 4.1f, -6.0f - v, -9.0f + v });
                f->tick (120);
            }
            EXPECT_EQ (opaqueTiles (bound), 3);
            EXPECT_EQ (opaqueTiles (unbound), 0);
            EXPECT_EQ (testsupport::differingPixels (boundCard.paintWhole(), unboundCard.paintWhole()), 0);
        }

        // The image gone: until the next tick finds that, the opaque tiles paint what lies under them.
        boundCard.kept = false;
        EXPECT_EQ (testsupport::differingPixels (boundCard.paintWhole(), unboundCard.paintWhole()), 0);
        // The tick is where the panel asks for the image again and gives up opacity. The unbound
        // panel is ticked as well, so that its readouts do not fall behind.
        bound.tick();
        unbound.tick();
        EXPECT_EQ (opaqueTiles (bound), 0);
        EXPECT_EQ (testsupport::differingPixels (boundCard.paintWhole(), unboundCard.paintWhole()), 0);
        boundCard.kept = true;
        bound.tick();
        unbound.tick();
        EXPECT_EQ (opaqueTiles (bound), 3);
        // Unbinding works at once, without a tick. It also comes before the card goes, which was
        // declared after the fixture and is destroyed first.
        bound.panel.setViewBackdrop (nullptr);
        EXPECT_EQ (opaqueTiles (bound), 0);
        EXPECT_EQ (testsupport::differingPixels (boundCard.paintWhole(), unboundCard.paintWhole()), 0);
        boundCard.removeAllChildren();
        unboundCard.removeAllChildren();
    }
}

TEST (LoudnessPanelBackdrop, APanelWithItsOwnBackgroundKeepsItsTilesOffTheHostsImage)
{
    auto processor = testsupport::makeProcessor();
    HostCard card (1);
    // The final argument is true here where the fixture passes false: this panel brings its own
    // background.
    LoudnessMeterContainer panel ("Loudness", *processor, processor->getMainParameters(), nullptr,
                                  LoudnessMeterContainer::Source::main, true);
    card.addAndMakeVisible (panel);
    panel.setBounds (6, 34, 564, 300);
    panel.setViewBackdrop (&card);
    // A paint at the card's scale and then a tick are what made the tiles opaque in the test
    // above, so both are done before checking that they stay see-through.
    juce::ignoreUnused (card.paintWhole());
    panel.timerCallback();
    EXPECT_FALSE (panel.inputTiles->isOpaque());
    EXPECT_FALSE (panel.deltaTiles->isOpaque());
    panel.setViewBackdrop (nullptr);
    card.removeAllChildren();
}

/*
 * Checks what the top bar shows and where, in the standalone and the plug-in form: positions at
 * fixed widths, what goes as the bar narrows, and how the mute, settings and language changes
 * reach its controls. Apart from the tint test and the last one, which opens the whole editor, a
 * test builds a TopBarFixture, changes its bar, window or processor, and reads the controls back.
 * A change made on the test's own thread is checked at once. Clicks and calls from a worker thread
 * take effect through the message loop, so those tests pump it first. The tests that switch the
 * language end by setting English again, because the language is shared state.
 */
#include "TopBarTestSupport.h"
#include "ui/foundation/ThemeColours.h"

#include <thread>

// The top bar: layout in both forms, narrowing, title, mute switch, options and audio-settings buttons, logo,
// threads.

using topbartest::TopBarFixture;

namespace
{
// Width at the full 24 px font. The title tests scale it in proportion, so half the room means a
// 12 px font.
float titleWidth (const juce::String& text) { return TopBarPanel::titleFont (24.0f).getStringWidthFloat (text); }

// Asked of the switch rather than written as a number, because the caption's width depends on the
// font; the expected positions to the left of the switch are worked out from it.
int muteWidth (TopBarPanel& bar) { return bar.getMuteToggle()->getIdealWidth (TopBarPanel::controlSize); }

/** The right-hand group of the standalone form: the mute switch, then the options and settings buttons. */
int rightGroupWidth (TopBarPanel& bar) { return muteWidth (bar) + 5 + 30 + 5 + 30; }

/** The same group with the switch showing its icon only. */
constexpr int compactGroupWidth = 30 + 5 + 30 + 5 + 30;

// Where the logo really lands in the bar: the drawable's bounds are in its own coordinates, and
// its transform scales and moves them into the bar's.
juce::Rectangle<float> logoBounds (TopBarPanel& bar)
{
    auto& logo = bar.getLogo();
    return logo.getDrawableBounds().transformedBy (logo.getTransform());
}
} // namespace

//==============================================================================
TEST (TopBarLayout, StandaloneFormAt1400)
{
    // All positions below follow from a bar 1400 wide with a 10 px margin at each end.
    TopBarFixture f (true);
    auto& bar = *f.bar;
    ASSERT_TRUE (bar.isStandaloneForm());
    ASSERT_NE (bar.getAudioSettingsButton(), nullptr);

    // Centred on the bar: (1400 - 20) / 2 - 250 = 440. The pill ends at 960, and the bypass button
    // follows after a gap of 5.
    EXPECT_EQ (bar.getPresetButton().getBounds(), juce::Rectangle<int> (440, 5, 520, 30));
    EXPECT_EQ (bar.getBypassButton().getBounds(), juce::Rectangle<int> (965, 5, 30, 30));
    // The right-hand group is laid out from the margin inwards: 1390 - 30 = 1360, then 1360 - 5 -
    // 30 = 1325 for the options button, then the switch, which ends at 1320.
    EXPECT_EQ (bar.getAudioSettingsButton()->getBounds(), juce::Rectangle<int> (1360, 5, 30, 30));
    EXPECT_TRUE (bar.getAudioSettingsButton()->isVisible());
    ASSERT_NE (bar.getOptionsButton(), nullptr);
    EXPECT_EQ (bar.getOptionsButton()->getBounds(), juce::Rectangle<int> (1325, 5, 30, 30));
    EXPECT_TRUE (bar.getOptionsButton()->isVisible());
    EXPECT_EQ (bar.getOptionsButton()->getName(), "Options");
    ASSERT_NE (bar.getMuteToggle(), nullptr);
    const auto muteW = muteWidth (bar);
    EXPECT_EQ (bar.getMuteToggle()->getBounds(), juce::Rectangle<int> (1320 - muteW, 5, muteW, 30));
    EXPECT_TRUE (bar.getMuteToggle()->isVisible()) << "the switch shows the live state too";
    EXPECT_EQ (bar.getMuteToggle()->getStateText(), "INPUT ON");

    // The 1189 x 249 logo: 24 high at y 8, 114 wide (1189 / 249 x 24 = 114.6, cut), at x 10; the picture keeps
    // its proportions inside, left and vertically centred.
    ASSERT_TRUE (bar.isLogoShown());
    EXPECT_EQ (bar.getLogoArea(), juce::Rectangle<int> (10, 8, 114, 24));
    const auto logo = logoBounds (bar);
    EXPECT_NEAR (logo.getX(), 10.0f, 0.01f);
    EXPECT_NEAR (logo.getWidth(), 114.0f, 0.01f);
    // Fitting the width of 114 gives a height of 23.9, slightly less than the area's 24, so the
    // picture is centred at 8 + 12 = 20 instead of filling the area.
    EXPECT_NEAR (logo.getHeight(), 114.0f * 249.0f / 1189.0f, 0.01f);
    EXPECT_NEAR (logo.getCentreY(), 20.0f, 0.01f);

    // The title follows the logo (10 + 114 + 5) and keeps the full 24 px.
    auto& title = bar.getTitleLabel();
    EXPECT_EQ (title.getText(), "CROSSFEED 2");
    EXPECT_TRUE (title.isVisible());
    // The width comes to 306, so the title ends at 435, 5 px before the pill.
    EXPECT_EQ (title.getBounds(), juce::Rectangle<int> (129, 5, 440 - 5 - 10 - 119, 30));
    EXPECT_FLOAT_EQ (title.getFont().getHeight(), 24.0f);
    EXPECT_EQ (bar.getBypassButton().getName(), "BYPASS");
    EXPECT_TRUE (bar.getBypassButton().getTooltip().isEmpty()) << "no tooltip before the first language change";
}

// The plug-in form has none of the three right-hand controls, so code that handles the mute state
// or the layout must accept null for each of them.
TEST (TopBarLayout, PluginFormLeavesTheRightEndEmptyWhateverTheMuteState)
{
    TopBarFixture f (false);
    auto& bar = *f.bar;
    EXPECT_FALSE (bar.isStandaloneForm());
    EXPECT_EQ (bar.getAudioSettingsButton(), nullptr);
    EXPECT_EQ (bar.getOptionsButton(), nullptr);
    EXPECT_EQ (bar.getMuteToggle(), nullptr);

    // No right-hand group: no gap either; the pill is still centred at (W - 20) / 2 - 250.
    EXPECT_EQ (bar.getPresetButton().getBounds(), juce::Rectangle<int> (440, 5, 520, 30));
    EXPECT_EQ (bar.getBypassButton().getBounds(), juce::Rectangle<int> (965, 5, 30, 30));

    // The notification has no switch to turn here: it must neither create one nor shift the pill.
    bar.muteInputStateChanged (true);
    EXPECT_EQ (bar.getMuteToggle(), nullptr);
    EXPECT_EQ (bar.getPresetButton().getBounds(), juce::Rectangle<int> (440, 5, 520, 30));
    EXPECT_EQ (bar.getBypassButton().getBounds(), juce::Rectangle<int> (965, 5, 30, 30));

    // Narrow: the pill is pushed to the right end minus the bypass button, 10 + 555 = 565 at the least.
    bar.setSize (700, 40);
    EXPECT_EQ (bar.getPresetButton().getX(), 700 - 565);
    EXPECT_EQ (bar.getBypassButton().getRight(), 690);
}

// Muting changes how the controls look, not where they are: the same positions are expected before
// and after, on a wide and on a narrow bar.
TEST (TopBarLayout, MuteTurnsTheSwitchToItsMutedStateAndPulsesTheSettingsButtonWithoutMovingAnything)
{
    TopBarFixture f (true);
    auto& bar = *f.bar;
    auto& settings = *bar.getAudioSettingsButton();
    auto& toggle = *bar.getMuteToggle();
    EXPECT_FALSE (settings.isPulseEnabled());
    EXPECT_FALSE (toggle.getToggleState());

    f.access->setInputMuted (true);
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (toggle.getStateText(), "INPUT MUTED");
    EXPECT_TRUE (toggle.isVisible());
    EXPECT_TRUE (settings.isPulseEnabled());
    const auto muteW = muteWidth (bar);
    EXPECT_EQ (settings.getBounds(), juce::Rectangle<int> (1360, 5, 30, 30));
    EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (1320 - muteW, 5, muteW, 30));

    // On a narrower bar the switch shows its icon only and the group pushes the pill left, the same in both
    // states.
    bar.setSize (800, 40);
    // At 800 the caption has no room, and the switch shrinks to a square of 30.
    EXPECT_EQ (toggle.getWidth(), 30);
    EXPECT_FALSE (toggle.isCaptionShown());
    // 790 - 100 = 690 is the group's left edge, which puts the pill at 130. That is 1 px right of
    // the 129 at which the logo would drive out the right-hand controls, so 800 is close to the
    // narrowest bar that still shows them.
    const auto rightEdge = 790 - compactGroupWidth;
    EXPECT_EQ (bar.getPresetButton().getX(), rightEdge - 555 - 5);

    f.access->setInputMuted (false);
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_EQ (toggle.getStateText(), "INPUT ON");
    EXPECT_TRUE (toggle.isVisible());
    EXPECT_FALSE (settings.isPulseEnabled());
    EXPECT_EQ (toggle.getWidth(), 30);
    EXPECT_EQ (bar.getPresetButton().getX(), rightEdge - 555 - 5);
}

// The window owns the mute state and the switch displays it: a click goes to the window, and the
// window's notification then sets the switch. Both directions are checked, starting from muted.
TEST (TopBarMuteSwitch, AClickSetsTheWindowsSwitchAndTheStateFollowsTheWindow)
{
    TopBarFixture f (true);
    auto& toggle = *f.bar->getMuteToggle();
    f.access->setInputMuted (true);

    // triggerClick only posts the click, so the message loop has to run before the window hears of
    // it.
    toggle.triggerClick();
    testsupport::pumpUntil ([&] { return ! f.access->muted; }, 1000);
    EXPECT_FALSE (f.access->muted) << "a click unmutes";
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_EQ (toggle.getStateText(), "INPUT ON");

    toggle.triggerClick();
    testsupport::pumpUntil ([&] { return f.access->muted; }, 1000);
    EXPECT_TRUE (f.access->muted) << "and mutes again";
    EXPECT_TRUE (toggle.getToggleState());

    // Another control (the audio settings) sets the window: the switch follows without a click.
    f.access->setInputMuted (false);
    EXPECT_FALSE (toggle.getToggleState());
}

// Guards against a missing translation, a caption too long for the switch, and a text that is the
// same in both states.
TEST (TopBarMuteSwitch, BothStatesReadInEveryLanguageAndFitTheSwitch)
{
    TopBarFixture f (true);
    auto& bar = *f.bar;
    auto& toggle = *bar.getMuteToggle();
    auto& locale = LocaleManager::getInstance();

    for (const auto* language : { "en", "ru", "jp", "pt", "de", "es", "fr" })
    {
        SCOPED_TRACE (language);
        locale.loadEmbeddedLanguage (language);
        // Loading a language does not by itself rewrite the bar's texts in this test, so the bar
        // is told by hand before anything is read.
        bar.localeChanged();

        juce::StringArray shown, tooltips;
        for (const auto muted : { true, false })
        {
            f.access->setInputMuted (muted);
            // The tooltip says what a click does now: unmute while muted, mute while live.
            tooltips.add (toggle.getTooltip());
            EXPECT_EQ (tooltips.strings.getLast(),
                       locale.translate (muted ? "mute_input_hint" : "mute_input_hint_live"));
            EXPECT_FALSE (tooltips.strings.getLast().startsWithChar ('['));
            const auto text = toggle.getStateText();
            EXPECT_TRUE (text.isNotEmpty());
            EXPECT_FALSE (text.startsWithChar ('[')) << "no text for the key: " << text;
            // The caption fits at a readable size (the font shrinks to 9 px at the least); insets and icon take
            // 1.6 times the switch's height.
            EXPECT_LE (makeFont (9.0f, true).getStringWidthFloat (text), (float) toggle.getWidth() - 48.0f) << text;
            shown.add (text);
        }
        // Index 0 is the muted state and 1 the live one, because the loop above runs over true
        // first.
        EXPECT_NE (shown[0], shown[1]);
        EXPECT_NE (tooltips[0], tooltips[1]);
        EXPECT_EQ (bar.getOptionsButton()->getName(), locale.translate ("standalone_options_button"));
        if (juce::String (language) != "en")
        {
            EXPECT_NE (shown[0], "INPUT MUTED");
            EXPECT_FALSE (tooltips[1].containsIgnoreCase ("click")) << "the live tooltip left in English";
        }
    }
    // LocaleManager is one instance for the whole program; without this, later tests that expect
    // "INPUT ON" would meet French, the last language loaded.
    locale.loadEmbeddedLanguage ("en");
}

TEST (TopBarLayout, NarrowingWithoutALogoHidesMuteThenSettingsThenBypass)
{
    TopBarFixture f (true);
    auto& bar = *f.bar;
    bar.setLogoSource ({}); // an undecodable picture
    f.access->setInputMuted (true);
    ASSERT_FALSE (bar.isLogoShown());
    // Measured after muting, so it holds the width of the muted caption, which the cases below are
    // built on.
    const auto fullW = rightGroupWidth (bar);

    // The pill sits at x 10 and needs 570 px to the right edge. Where the switch's caption does not fit, the
    // switch shows its icon only; then each control goes when over 5 px are missing.
    struct Case
    {
        int width;
        int switchWidth; // 0: hidden
        // One flag stands for both the settings and the options button, since they come and go
        // together.
        bool settings, bypass;
        int pillX;
    };
    // The 5 px of tolerance are exactly the gap between the bypass button and the group. At 675
    // the switch starts at 665 - 100 = 565, just where the bypass button ends (10 + 555); at 674
    // they would overlap by 1 px. With the switch gone the group is 65 wide, and 640 - 10 - 65
    // gives 565 again.
    const Case cases[] = {
        { 580 + fullW, muteWidth (bar), true, true, 10 },              // room for the caption
        { 579 + fullW, 30, true, true, 579 + fullW - 10 - 100 - 560 }, // the icon only
        { 575 + compactGroupWidth, 30, true, true, 10 },               // 5 px missing: all stay
        { 574 + compactGroupWidth, 0, true, true, 10 },                // 6 missing: the mute switch goes
        { 640, 0, true, true, 10 },                                    // the settings and options buttons need 640
        { 639, 0, false, true, 10 },                                   //
        { 575, 0, false, true, 10 },                                   // the bypass button needs 575
        { 574, 0, false, false, 10 },                                  //
        { 300, 0, false, false, 10 },                                  // the pill keeps its width
    };
    for (const auto& c : cases)
    {
        bar.setSize (c.width, 40);
        const auto where = "W = " + std::to_string (c.width);
        EXPECT_EQ (bar.getMuteToggle()->isVisible(), c.switchWidth > 0) << where;
        if (c.switchWidth > 0)
        {
            EXPECT_EQ (bar.getMuteToggle()->getWidth(), c.switchWidth) << where;
            EXPECT_EQ (bar.getMuteToggle()->isCaptionShown(), c.switchWidth > 30) << where;
        }
        EXPECT_EQ (bar.getAudioSettingsButton()->isVisible(), c.settings) << where;
        EXPECT_EQ (bar.getOptionsButton()->isVisible(), c.settings) << where;
        EXPECT_EQ (bar.getBypassButton().isVisible(), c.bypass) << where;
        // The pill gives way last and is never narrowed: at 300 it still starts at 10 and runs
        // past the bar's right edge.
        EXPECT_EQ (bar.getPresetButton().getBounds(), juce::Rectangle<int> (c.pillX, 5, 520, 30)) << where;
    }
}

// With a logo the pill may not start left of 129 (10 + 114 + 5). Unlike the case without a logo,
// the controls then go all at once and not one by one.
TEST (TopBarLayout, WithTheLogoAllRightHandControlsGoTogetherLeftOfX129)
{
    TopBarFixture f (true);
    auto& bar = *f.bar;
    // The group is the mute switch and both buttons; the pill would start at W - 10 - group - 560.
    const auto fullFits = 129 + 560 + 10 + rightGroupWidth (bar);
    bar.setSize (fullFits, 40);
    EXPECT_EQ (bar.getPresetButton().getX(), 129);
    EXPECT_TRUE (bar.getMuteToggle()->isCaptionShown());

    // Narrower, the switch shows its icon only, until even that group does not fit.
    const auto compactFits = 129 + 560 + 10 + compactGroupWidth;
    // One pixel less than fullFits costs the caption. The width this saves lets the pill move
    // right again, so its x is worked out from the 100 px group and not from the previous
    // position.
    for (const auto width : { fullFits - 1, compactFits })
    {
        bar.setSize (width, 40);
        EXPECT_FALSE (bar.getMuteToggle()->isCaptionShown()) << width;
        EXPECT_EQ (bar.getPresetButton().getX(), width - 10 - compactGroupWidth - 560) << width;
        EXPECT_TRUE (bar.getBypassButton().isVisible());
        EXPECT_TRUE (bar.getAudioSettingsButton()->isVisible());
        EXPECT_TRUE (bar.getOptionsButton()->isVisible());
        EXPECT_TRUE (bar.getMuteToggle()->isVisible());
    }

    // At 798 the pill would have to start at 128, so every right-hand control goes, even the
    // bypass button, which would fit by itself (129 + 555 = 684).
    bar.setSize (compactFits - 1, 40);
    EXPECT_EQ (bar.getPresetButton().getX(), 129);
    EXPECT_FALSE (bar.getBypassButton().isVisible());
    EXPECT_FALSE (bar.getAudioSettingsButton()->isVisible());
    EXPECT_FALSE (bar.getOptionsButton()->isVisible());
    EXPECT_FALSE (bar.getMuteToggle()->isVisible());

    // A mute change while the switch is hidden must not bring it back or lay the bar out
    // differently.
    f.access->setInputMuted (true);
    EXPECT_FALSE (bar.getMuteToggle()->isVisible());
    EXPECT_EQ (bar.getPresetButton().getX(), 129);
    EXPECT_TRUE (bar.isLogoShown());
}

// The font is scaled by room / width at 24 px. The title hides when that gives 9.25 or less, or
// when under 24 px of room are left.
TEST (TopBarLayout, TheTitleShrinksFrom24TowardNineAndHides)
{
    // Plug-in form, no logo: the title starts at 10; its room is the pill's x - 15.
    TopBarFixture f (false);
    auto& bar = *f.bar;
    bar.setLogoSource ({});
    auto& title = bar.getTitleLabel();
    const auto titleW = titleWidth (title.getText());
    // A title 60 px wide would need only about 23 px at a font of 9.25, so the 24 px limit would
    // hide it first and the cases around 9.25 would prove nothing.
    ASSERT_GT (titleW, 60.0f);

    // Rounded up, so the room yields at least the font height asked for. For a title 150 px wide,
    // 9.25 needs 57.8, so 58; the 1 px taken off in the fourth case leaves 57, a font of 9.12, and
    // the title hides.
    const auto roomFor = [&] (float fontHeight) { return (int) std::ceil (titleW * fontHeight / 24.0f); };
    struct Case
    {
        int width;
        bool shown;
    };
    // Below about 700 px the pill is pushed by the right end to W - 565, leaving W - 580 for the title.
    const Case cases[] = {
        { 1400, true },                       // the centred pill leaves more than enough: 24
        { 580 + roomFor (12.0f), true },      // half
        { 580 + roomFor (9.5f), true },       // just above 9.25
        { 580 + roomFor (9.25f) - 1, false }, // at or below 9.25
        { 580 + 23, false },                  // below 24 px of room
    };
    for (const auto& c : cases)
    {
        bar.setSize (c.width, 40);
        const auto where = "W = " + std::to_string (c.width);
        // The title starts at 10 and stops 5 px before the pill.
        const auto titleSpace = bar.getPresetButton().getX() - 15;
        if (c.width < 1000)
        {
            // The case widths assume W - 580 px of room; if the layout changes, this stops the
            // test here instead of failing on font sizes that no longer mean anything.
            ASSERT_EQ (titleSpace, c.width - 580) << where;
        }
        EXPECT_EQ (title.isVisible(), c.shown) << where;
        if (c.shown)
        {
            const auto expected = juce::jlimit (9.0f, 24.0f, (float) titleSpace / titleW * 24.0f);
            EXPECT_FLOAT_EQ (title.getFont().getHeight(), expected) << where;
            EXPECT_EQ (title.getBounds(), juce::Rectangle<int> (10, 5, titleSpace, 30)) << where;
        }
    }
    EXPECT_GT (roomFor (9.5f), 24) << "the font limit, not the room, hides the title in the fourth case";
}

//==============================================================================
TEST (TopBarAudioSettings, TwoClicksOpenThenCloseTheDrawer)
{
    TopBarFixture f (true);
    auto& bar = *f.bar;
    int opened = 0, closed = 0;
    bar.onOpenAudioSettings = [&] { ++opened; };
    bar.onCloseAudioSettings = [&] { ++closed; };
    auto& settings = *bar.getAudioSettingsButton();

    settings.triggerClick();
    testsupport::pumpUntil ([&] { return opened > 0; }, 1000);
    EXPECT_EQ (opened, 1);
    EXPECT_EQ (closed, 0);
    EXPECT_TRUE (settings.getToggleState());

    settings.triggerClick();
    testsupport::pumpUntil ([&] { return closed > 0; }, 1000);
    EXPECT_EQ (opened, 1);
    EXPECT_EQ (closed, 1);
    EXPECT_FALSE (settings.getToggleState());

    // The drawer opening by other means only sets the button.
    bar.setAudioSettingsButtonToggled (true);
    // Were the setter to call onOpenAudioSettings as well, a drawer that reports its own opening
    // would be asked to open again; the count must stay at 1.
    EXPECT_TRUE (settings.getToggleState());
    EXPECT_EQ (opened, 1);
}

// A drawer whose button has gone could not be closed from the bar, so hiding the button while it
// is on has to close the drawer too. Both causes are tried: the player panel's flag, and a bar of
// 600 px, too narrow for the controls beside the logo.
TEST (TopBarAudioSettings, HidingTheButtonWhileOnSwitchesItOffAndClosesTheDrawerOnce)
{
    for (const bool byPlayerPanel : { true, false })
    {
        TopBarFixture f (true);
        auto& bar = *f.bar;
        int closed = 0;
        bar.onCloseAudioSettings = [&] { ++closed; };
        auto& settings = *bar.getAudioSettingsButton();
        bar.setAudioSettingsButtonToggled (true);

        if (byPlayerPanel)
            bar.setAudioPlayerPanelVisible (true);
        else
            bar.setSize (600, 40);

        EXPECT_FALSE (settings.isVisible()) << byPlayerPanel;
        EXPECT_FALSE (settings.getToggleState()) << byPlayerPanel;
        EXPECT_EQ (closed, 1) << byPlayerPanel;

        // A further layout finds the button already off, so the drawer must not be told to close a
        // second time.
        bar.resized();
        EXPECT_EQ (closed, 1) << "only once, " << byPlayerPanel;
    }
}

TEST (TopBarAudioSettings, ThePlayerPanelFlagHidesTheButtonUntilCleared)
{
    TopBarFixture f (true);
    auto& bar = *f.bar;
    bar.setAudioPlayerPanelVisible (true);
    EXPECT_FALSE (bar.getAudioSettingsButton()->isVisible());
    bar.setAudioPlayerPanelVisible (false);
    EXPECT_TRUE (bar.getAudioSettingsButton()->isVisible());
}

//==============================================================================
TEST (TopBarLanguage, ALanguageChangeNamesTheButtonsAndSetsTooltips)
{
    TopBarFixture f (true);
    auto& bar = *f.bar;
    // The parameter is normalised over seven languages, so language n is n / 6.
    editortest::setParameter (*f.processor, "current_language", 1.0f / 6.0f); // ru
    bar.localeChanged();
    EXPECT_EQ (bar.getBypassButton().getName(), juce::String::fromUTF8 ("Обход"));
    EXPECT_EQ (bar.getPresetButton().getName(), juce::String::fromUTF8 ("Пресет"));
    EXPECT_TRUE (bar.getBypassButton().getTooltip().startsWith (juce::String::fromUTF8 ("Обойти")));
    EXPECT_EQ (
        bar.getPresetButton().getActionTooltip (HorizontalButtonWDualToggle::copy),
        juce::String::fromUTF8 ("Скопировать текущее состояние. Затем выберите A-D, чтобы вставить его в слот."));
    EXPECT_EQ (bar.getPresetButton().firstSwitchTooltip,
               juce::String::fromUTF8 ("Загрузить предыдущий пресет выбранной категории."));
    // The graph category labels follow the language; the crossfeed one and the headings stand as they are.
    EXPECT_EQ (bar.getCategoryLabel ("GRAPHS_FULL"), juce::String::fromUTF8 ("Графики · Полная панель"));
    for (const auto* language : { "en", "ru", "jp", "pt", "de", "es", "fr" })
    {
        LocaleManager::getInstance().loadEmbeddedLanguage (language);
        bar.localeChanged();
        EXPECT_EQ (bar.getCategoryLabel ("CROSSFEED"), "Crossfeed Preset") << language;
        EXPECT_EQ (bar.getCategoryLabel ("FULL_STATE"), "Limiter Full State") << language;
        // The graph labels are taken from the bar because they change with the language; the
        // headings and the crossfeed label are literals because they must not. The order is
        // checked too.
        const juce::StringArray expected { "-- CROSSFEED --", "Crossfeed Preset", "-- GRAPHS --",
                                           bar.getCategoryLabel ("GRAPHS_FULL"),
                                           bar.getCategoryLabel ("GRAPHS_SPLIT") };
        EXPECT_EQ (bar.getCategoryLabels(), expected) << language;
    }
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
}

namespace topbartexts
{
/** Every tooltip of the top bar's buttons, in a fixed order. */
juce::StringArray tooltipsOf (TopBarPanel& bar)
{
    // The fixed order lets the same index be compared between two languages.
    auto& preset = bar.getPresetButton();
    juce::StringArray texts { bar.getBypassButton().getTooltip(), preset.getTooltip(), preset.chevronTooltip,
                              preset.firstSwitchTooltip, preset.secondSwitchTooltip };
    for (int action = 0; action < HorizontalButtonWDualToggle::numActions; ++action)
        texts.add (preset.getActionTooltip (action));
    return texts;
}
} // namespace topbartexts

TEST (TopBarLanguage, EveryTooltipHasItsOwnTextInEachLanguage)
{
    TopBarFixture f (true);
    auto& bar = *f.bar;
    // The tooltips are empty until the first language change, so the English reference has to be
    // set up this way.
    bar.localeChanged();
    const auto english = topbartexts::tooltipsOf (bar);
    for (const auto& text : english)
        EXPECT_TRUE (text.isNotEmpty());

    for (int language = 1; language < 7; ++language)
    {
        editortest::setParameter (*f.processor, "current_language", (float) language / 6.0f);
        bar.localeChanged();
        const auto texts = topbartexts::tooltipsOf (bar);
        // The loop below indexes both lists with one counter, so their sizes must agree first.
        ASSERT_EQ (texts.size(), english.size());
        for (int i = 0; i < texts.size(); ++i)
        {
            EXPECT_TRUE (texts[i].isNotEmpty()) << language << " " << i;
            // A text equal to the English one means the translation is missing for that tooltip.
            EXPECT_NE (texts[i], english[i]) << "language " << language << ", tooltip " << i;
        }
    }
    editortest::setParameter (*f.processor, "current_language", 0.0f);
}

//==============================================================================
TEST (TopBarLogo, TintKeepsOnlyTheAlphaOfEachPixel)
{
    const auto tint = juce::Colour (0xff20c0a0);

    juce::Image argb (juce::Image::ARGB, 2, 1, true);
    argb.setPixelAt (0, 0, juce::Colour (0x80ff0000));
    const auto fromArgb = TopBarPanel::tintImage (argb, tint);
    EXPECT_EQ (fromArgb.getPixelAt (0, 0).getAlpha(), 0x80);
    // ARGB pixels are stored multiplied by their alpha, so at 0x80 a channel loses precision: 192
    // is kept as 96 and may read back as 191. Hence the tolerance of 2.
    EXPECT_TRUE (widgettest::near (fromArgb.getPixelAt (0, 0).withAlpha ((juce::uint8) 0xff), tint, 2));
    EXPECT_EQ (fromArgb.getPixelAt (1, 0), juce::Colour (0x00000000)) << "transparent stays transparent black";

    juce::Image rgb (juce::Image::RGB, 1, 1, true);
    EXPECT_EQ (TopBarPanel::tintImage (rgb, tint).getPixelAt (0, 0), tint) << "no alpha reads as opaque";

    juce::Image single (juce::Image::SingleChannel, 1, 1, true);
    single.setPixelAt (0, 0, juce::Colour (0x40ffffff));
    EXPECT_EQ (TopBarPanel::tintImage (single, tint).getPixelAt (0, 0).getAlpha(), 0x40);

    // An empty image has no pixels to tint and must come back as an invalid one.
    EXPECT_FALSE (TopBarPanel::tintImage ({}, tint).isValid());
}

TEST (TopBarLogo, TheLogoIsDrawnInThePrimaryTextColour)
{
    TopBarFixture f (false);
    auto& logo = f.bar->getLogo();
    const auto& image = logo.getImage();
    ASSERT_EQ (image.getWidth(), 1189);
    ASSERT_EQ (image.getHeight(), 249);
    int opaque = 0;
    // Every third pixel of the middle row is sampled, 397 in all.
    for (int x = 0; x < image.getWidth(); x += 3)
    {
        const auto pixel = image.getPixelAt (x, image.getHeight() / 2);
        // Partly transparent edge pixels differ from the theme colour in alpha and are passed
        // over.
        if (pixel.getAlpha() == 0xff)
        {
            ++opaque;
            EXPECT_EQ (pixel, ThemeColours::primaryText);
        }
    }
    // Without this the test would pass on a blank logo, as the comparison in the loop would never
    // run.
    EXPECT_GT (opaque, 20);
}

//==============================================================================
TEST (TopBarThreads, MuteFromAWorkerThreadActsOnlyAfterThePostedCall)
{
    TopBarFixture f (true);
    auto& bar = *f.bar;
    std::thread worker ([&] { bar.muteInputStateChanged (true); });
    worker.join();
    EXPECT_FALSE (bar.getMuteToggle()->getToggleState());
    testsupport::pumpUntil ([&] { return bar.getMuteToggle()->getToggleState(); }, 1000);
    EXPECT_TRUE (bar.getMuteToggle()->getToggleState());
    EXPECT_TRUE (bar.getAudioSettingsButton()->isPulseEnabled());
}

TEST (TopBarThreads, ProductStateNotificationFromAWorkerThreadActsOnlyAfterThePostedCall)
{
    TopBarFixture f;
    auto& bar = *f.bar;
    auto& processor = *f.processor;
    const auto shownBefore = bar.getPresetButton().activeSlot;
    // If slot 2 were already shown, the change below could not be seen.
    ASSERT_NE (shownBefore, 2);
    // The slot is filled and made active before the worker starts, so the posted call finds the
    // new state when it reads it. The bar must show neither change until then.
    processor.getProductState().setCompareSlot (2, processor.captureProductStateSnapshot ("elsewhere"));
    processor.getProductState().setActiveCompareSlot (2);

    std::thread worker ([&] { bar.productStateActionStateChanged(); });
    worker.join();
    EXPECT_EQ (bar.getPresetButton().activeSlot, shownBefore);
    EXPECT_FALSE (bar.getPresetButton().isSlotFilled (2));
    testsupport::pumpUntil ([&] { return bar.getPresetButton().activeSlot == 2; }, 1000);
    EXPECT_EQ (bar.getPresetButton().activeSlot, 2);
    EXPECT_TRUE (bar.getPresetButton().isSlotFilled (2));
}

TEST (TopBarThreads, TreeNotificationFromAWorkerThreadActsOnlyAfterThePostedCall)
{
    TopBarFixture f;
    auto& bar = *f.bar;
    // A ValueTree calls its listeners on the thread that sets the property, so the bar's listener
    // runs on the worker here.
    std::thread worker ([&] { f.state().setProperty ("currentPresetDirty", true, nullptr); });
    worker.join();
    EXPECT_FALSE (bar.getPresetButton().presetDirty);
    testsupport::pumpUntil ([&] { return bar.getPresetButton().presetDirty; }, 1000);
    EXPECT_TRUE (bar.getPresetButton().presetDirty);
}

// The order matters: the join makes sure the call is posted, the reset destroys the bar, and only
// then does pumping deliver the call. It must notice that its bar is gone; reaching the end
// without a crash is the result.
TEST (TopBarThreads, APostedCallAfterTheBarIsGoneDoesNothing)
{
    TopBarFixture f (true);
    std::thread worker ([&] { f.bar->muteInputStateChanged (true); });
    worker.join();
    f.bar.reset();
    testsupport::pumpMessages (20);
    SUCCEED();
}

//==============================================================================
TEST (TopBarInEditor, TheEditorGivesTheBarItsTopFortyPixelsAndItsDrawerCallbacks)
{
    // The order of these locals matters: they are destroyed in reverse, so the editor goes before
    // the processor it refers to, and the fonts go last.
    ScopedInterfaceFonts fonts;
    auto processor = editortest::makeProcessorWith();
    NEVOLimiterAudioProcessorEditorV2 editor (*processor, processor->getMainParameters());
    auto* bar = editor.getTopBar();
    ASSERT_NE (bar, nullptr);
    EXPECT_EQ (bar->getBounds(), juce::Rectangle<int> (0, 0, 960, 40));
    EXPECT_EQ (bar->getParentComponent(), &editor);
    EXPECT_TRUE (bar->isVisible());
    // Only the presence of the callbacks is checked here; what they do to the drawer is not.
    EXPECT_TRUE ((bool) bar->onOpenAudioSettings);
    EXPECT_TRUE ((bool) bar->onCloseAudioSettings);
}

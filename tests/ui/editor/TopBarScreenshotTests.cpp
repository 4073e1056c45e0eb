#include "ScreenshotSupport.h"
#include "TopBarTestSupport.h"
#include "ui/DesktopTestSupport.h"
#include "ui/TooltipTestSupport.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemeTestSupport.h"

// Pictures of the top bar in both forms and of its category menu, under build/screenshots/editor/, and of its
// mute switch in both states, under build/screenshots/finish/.

using topbartest::TopBarFixture;

namespace
{
const juce::Colour backdrop (0xff0c0213);

/** A dark backdrop under whatever the host holds; the bar paints no fill of its own. */
struct BackdropHost : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (backdrop); }
};

bool anyPixelNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (widgettest::near (image.getPixelAt (x, y), colour, tolerance))
                return true;
    return false;
}
} // namespace

TEST (TopBarScreenshots, BothFormsAt1400x40)
{
    for (const bool standalone : { true, false })
    {
        TopBarFixture f (standalone);
        auto& bar = *f.bar;
        f.addPreset ("Night Mix [id=4f2c].xml", false);
        f.state().setProperty ("currentPresetCategory", "CROSSFEED", nullptr);
        f.state().setProperty ("currentPresetName", "Night Mix", nullptr);
        f.state().setProperty ("currentPresetDirty", true, nullptr);
        if (standalone)
            f.access->setInputMuted (true);

        const auto image = widgettest::paintOver (bar, backdrop);
        editortest::savePng (image, standalone ? "top-bar-standalone-1400x40" : "top-bar-vst3-1400x40");
        editortest::savePng (widgettest::enlarged (image, 2),
                             standalone ? "top-bar-standalone-1400x40-x2" : "top-bar-vst3-1400x40-x2");

        // The logo in white, the title, the pill's caption; the right end empty in the plug-in form.
        EXPECT_TRUE (anyPixelNear (image, bar.getLogoArea(), ThemeColours::primaryText, 8));
        EXPECT_TRUE (anyPixelNear (image, bar.getTitleLabel().getBounds(), ThemeColours::primaryText, 8));
        EXPECT_TRUE (anyPixelNear (image, bar.getPresetButton().getBounds(), ThemeColours::accentPrimary, 12))
            << "the changed mark";
        const juce::Rectangle<int> rightEnd (1000, 2, 395, 36);
        EXPECT_EQ (anyPixelNear (image, rightEnd, ThemeColours::primaryText, 40), standalone);
    }
}

TEST (TopBarScreenshots, TheCategoryMenuOpensBelowThePillAndTheSwitchClosesIt)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs a display";

    TopBarFixture f (true);
    auto& bar = *f.bar;
    f.state().setProperty ("selectedPresetCategory", "GRAPHS_FULL", nullptr);

    BackdropHost host;
    host.setSize (1400, 220);
    host.addAndMakeVisible (bar);
    bar.setBounds (0, 0, 1400, 40);
    host.addToDesktop (0);
    host.setVisible (true);
    if (! uitest::takeKeyboardFocus (host))
        GTEST_SKIP() << "the test window cannot take the keyboard focus here";

    auto& pill = bar.getPresetButton();
    pill.setChevronState (true, true);
    EXPECT_TRUE (bar.isCategoryPopupShown());
    EXPECT_FALSE (pill.getChevronState()) << "the switch pops back";
    juce::Component* menu = nullptr;
    testsupport::pumpUntil (
        [&]
        {
            for (auto* child : host.getChildren())
                if (child != &bar && child->isVisible())
                    menu = child;
            return menu != nullptr;
        },
        2000);
    ASSERT_NE (menu, nullptr);
    testsupport::pumpMessages (100);

    // Below the pill, at least 180 wide.
    EXPECT_GE (menu->getY(), pill.getBottom());
    EXPECT_GE (menu->getWidth(), 180);
    EXPECT_NEAR (menu->getX(), pill.getX(), 12);

    const auto image = host.createComponentSnapshot (host.getLocalBounds(), true, 1.0f);
    // A menu closes by itself when the program loses the keyboard focus, which a loaded display server
    // can take from a window-manager-less test window at any moment.
    if (! bar.isCategoryPopupShown())
        GTEST_SKIP() << "the menu closed because the test window lost the keyboard focus";
    editortest::savePng (image, "top-bar-category-menu");
    EXPECT_TRUE (anyPixelNear (image, menu->getBounds(), ThemeColours::primaryText, 8));

    // The switch again closes it.
    pill.setChevronState (true, true);
    EXPECT_FALSE (bar.isCategoryPopupShown());
    testsupport::pumpUntil ([&] { return host.getNumChildComponents() == 1; }, 2000);
    EXPECT_EQ (host.getNumChildComponents(), 1);
    EXPECT_EQ (f.state().getProperty ("selectedPresetCategory").toString(), "GRAPHS_FULL");

    host.removeFromDesktop();
    host.removeChildComponent (&bar);
}

namespace topbarmutepictures
{
/** How many pixels of the area are within the tolerance of the colour. */
int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += widgettest::near (image.getPixelAt (x, y), colour, tolerance) ? 1 : 0;
    return count;
}
} // namespace topbarmutepictures

// The right end of the standalone bar in both states of the input: the switch names the state, on the warning
// fill while muted; the options button sits between it and the settings button.
TEST (TopBarScreenshots, TheMuteSwitchShowsEachStatePlainly)
{
    for (const bool muted : { true, false })
    {
        SCOPED_TRACE (muted ? "muted" : "live");
        TopBarFixture f (true, 960);
        auto& bar = *f.bar;
        f.access->setInputMuted (muted);

        const auto image = widgettest::paintOver (bar, backdrop);
        const auto name = juce::String ("top-bar-960-input-") + (muted ? "muted" : "live");
        testsupport::saveScreenshot (widgettest::enlarged (image, 2), "finish", name);

        auto& toggle = *bar.getMuteToggle();
        ASSERT_TRUE (toggle.isVisible());
        ASSERT_GE (toggle.getWidth(), 80);
        const auto area = toggle.getBounds();
        const auto warning = topbarmutepictures::countNear (image, area, InputMuteToggle::getMutedFill(), 6);
        if (muted)
        {
            EXPECT_GT (warning, area.getWidth() * area.getHeight() / 2)
                << "the switch is filled with the warning colour";
            EXPECT_GT (topbarmutepictures::countNear (image, area, InputMuteToggle::getMutedInk(), 40), 20)
                << "its caption and icon";
        }
        else
        {
            EXPECT_EQ (warning, 0);
            EXPECT_GT (topbarmutepictures::countNear (image, area, ThemeColours::primaryText, 40), 20)
                << "its caption and icon";
        }

        // Nothing else of the bar wears the warning colour, and the options button shows its dots.
        const auto rest = juce::Rectangle<int> (0, 0, area.getX(), bar.getHeight());
        EXPECT_EQ (topbarmutepictures::countNear (image, rest, InputMuteToggle::getMutedFill(), 6), 0);
        EXPECT_TRUE (
            anyPixelNear (image, bar.getOptionsButton()->getBounds().reduced (8), ThemeColours::primaryText, 40));
    }
}

// The switch's tooltip in both states, shown whole under the switch in English, German and Japanese:
// build/screenshots/finish/mute-tooltip-<language>-<state>.png.
TEST (TopBarScreenshots, TheMuteSwitchTooltipSaysWhatAClickDoesInEachState)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs an X display";

    auto& locale = LocaleManager::getInstance();
    for (const auto* language : { "en", "de", "jp" })
    {
        for (const bool muted : { true, false })
        {
            const auto state = juce::String (muted ? "muted" : "live");
            SCOPED_TRACE (juce::String (language) + " " + state);
            TopBarFixture f (true, 960);
            ASSERT_TRUE (locale.loadEmbeddedLanguage (language));
            f.bar->localeChanged();
            f.access->setInputMuted (muted);
            auto& toggle = *f.bar->getMuteToggle();
            ASSERT_TRUE (toggle.isVisible());

            const auto text = toggle.getTooltip();
            EXPECT_EQ (text, locale.translate (muted ? "mute_input_hint" : "mute_input_hint_live"));
            auto tooltip = makeEventDrivenTooltip();
            tooltip->showTooltip (text, &toggle);
            EXPECT_TRUE (tooltiptest::showsWhole (*tooltip));

            const auto switchImage = widgettest::paintOver (toggle, backdrop);
            const auto width = juce::jmax (tooltip->getWidth(), toggle.getWidth()) + 16;
            const auto height = 8 + toggle.getHeight() + 5 + tooltip->getHeight() + 8;
            auto image = widgettest::backdropImage (width, height, backdrop);
            {
                juce::Graphics g (image);
                g.drawImageAt (switchImage, (width - toggle.getWidth()) / 2, 8);
                g.setOrigin ({ (width - tooltip->getWidth()) / 2, 8 + toggle.getHeight() + 5 });
                tooltip->paintEntireComponent (g, false);
            }
            testsupport::saveScreenshot (widgettest::enlarged (image, 2), "finish",
                                         juce::String ("mute-tooltip-") + language + "-" + state);
            tooltip->hideTooltip();
        }
    }
    locale.loadEmbeddedLanguage ("en");
}

// On a narrow bar the switch keeps its state as an amber round button with the crossed speaker.
TEST (TopBarScreenshots, OnANarrowBarTheMutedSwitchStaysAmber)
{
    TopBarFixture f (true, 800);
    auto& bar = *f.bar;
    f.access->setInputMuted (true);

    const auto image = widgettest::paintOver (bar, backdrop);
    testsupport::saveScreenshot (widgettest::enlarged (image, 2), "finish", "top-bar-800-input-muted");

    auto& toggle = *bar.getMuteToggle();
    ASSERT_TRUE (toggle.isVisible());
    EXPECT_FALSE (toggle.isCaptionShown());
    const auto area = toggle.getBounds();
    EXPECT_GT (topbarmutepictures::countNear (image, area, InputMuteToggle::getMutedFill(), 6),
               area.getWidth() * area.getHeight() / 3)
        << "a filled round button";
    EXPECT_GT (topbarmutepictures::countNear (image, area.reduced (8), InputMuteToggle::getMutedInk(), 40), 10)
        << "the crossed speaker";
}

// In every language and in both themes the switch shows its state's whole caption on a 960-pixel bar: the
// amber fill while muted is the same in the light theme, and the caption is never cut.
TEST (TopBarScreenshots, TheMutedSwitchReadsWholeInEveryLanguageAndTheme)
{
    themetest::DefaultThemeAfterTest restoreTheme;
    const juce::StringArray codes { "en", "ru", "jp", "pt", "de", "es", "fr" };
    for (const auto light : { false, true })
    {
        themetest::setDarkOrLightTheme (light);
        for (int index = 0; index < codes.size(); ++index)
        {
            SCOPED_TRACE ((codes[index] + (light ? " light" : " dark")).toStdString());
            TopBarFixture f (true, 960);
            LocaleManager::getInstance().loadEmbeddedLanguage (codes[index]);
            testsupport::pumpMessages (5);
            auto& toggle = *f.bar->getMuteToggle();
            if (index > 0)
                EXPECT_NE (toggle.getStateText(), "INPUT MUTED") << "the bar follows the language";
            for (const bool muted : { true, false })
            {
                f.access->setInputMuted (muted);
                const auto layout = toggle.getCaptionLayout();
                ASSERT_TRUE (toggle.isCaptionShown());
                EXPECT_EQ (layout.text, LocaleManager::getInstance().translate (muted ? "mute_input_state_muted"
                                                                                      : "mute_input_state_live"));
                EXPECT_LE (layout.font.getStringWidthFloat (layout.text), layout.textArea.getWidth());
                EXPECT_LE (layout.textArea.getRight(), (float) toggle.getWidth());
            }
            f.access->setInputMuted (true);
            const auto image = widgettest::paintOver (*f.bar, light ? ThemeColours::windowBackground : backdrop);
            const auto area = toggle.getBounds();
            EXPECT_GT (topbarmutepictures::countNear (image, area, InputMuteToggle::getMutedFill(), 6),
                       area.getWidth() * area.getHeight() / 2);
            testsupport::saveScreenshot (widgettest::enlarged (image.getClippedImage (area.expanded (120, 0)), 2),
                                         "finish",
                                         "top-bar-input-muted-" + codes[index] + (light ? "-light" : "-dark"));
        }
    }
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
}

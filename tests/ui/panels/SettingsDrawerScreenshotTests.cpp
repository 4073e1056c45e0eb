/*
 * Renders the general settings panel and the colour panel inside an open drawer, checks a few
 * facts on the live panel and its picture, and saves the pictures as screenshots. For each look a
 * test builds a processor and a LookScope and hands a new panel to drawerPicture, which prepares
 * it, pumps messages, takes the snapshot and runs the test's check before the panel is destroyed.
 * The last test copies tooltip texts out during that check, as the panel no longer exists when the
 * tooltips are drawn.
 */
#include "../../presets/MigrationTestSupport.h"
#include "ColorPanelTestSupport.h"
#include "PanelLookSupport.h"
#include "ui/DesktopTestSupport.h"
#include "ui/TooltipTestSupport.h"
#include "ui/editor/RightSlidePanelHost.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/panels/SettingsGeneralPanel.h"
#include "ui/widgets/WidgetTestSupport.h"

// Pictures of the two settings drawers, fully open at the right of a plain editor-sized backdrop.

using namespace colourtest;
using paneltest::Look;
using paneltest::LookScope;

namespace
{
const juce::String drawerArea { "settings" };

// Pairs both values of the flag with English and Russian, which makes four looks. The number is
// the language index belonging to the code beside it, so the two have to change together.
const Look drawerLooks[] { { false, 0, "en" }, { false, 1, "ru" }, { true, 0, "en" }, { true, 1, "ru" } };

struct Backdrop : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (ThemeColours::background); }
};

/** Hosts the panel in an open drawer over the backdrop, pictures the whole and hands both to the check
    while the panel lives. */
template <typename Panel>
juce::Image drawerPicture (std::unique_ptr<Panel> panel, int height, const std::function<void (Panel&)>& prepare,
                           const std::function<void (Panel&, const juce::Image&)>& check)
{
    Backdrop backdrop;
    backdrop.setSize (960, height);
    RightSlidePanelHost host;
    // Taken before the move, as `panel` must not be dereferenced afterwards. The host keeps the
    // panel until this function returns, so the reference holds for prepare and check.
    auto& content = *panel;
    host.setContent (std::move (panel));
    // Added hidden, moved to its end position and then shown, so that the drawer is at full
    // progress from the moment it becomes visible.
    backdrop.addChildComponent (host);
    host.jumpToProgress (1.0f);
    host.setVisible (true);
    Theme::ThemeManager::getInstance().applySeedsLive ({}, Theme::ThemeManager::getInstance().getSeeds(), &backdrop);
    prepare (content);
    // Delivers what the preparation has posted, so that the snapshot includes its effects.
    testsupport::pumpMessages (20);
    const auto image = backdrop.createComponentSnapshot (backdrop.getLocalBounds());
    check (content, image);
    return image;
}

void clickCard (SettingCard& card)
{
    // A point in the card's title: right of the 30 px chevron slot, left of the drop-down and
    // halfway down the 40 px header. Calling mouseDown directly needs neither a window nor a hit
    // test.
    const juce::Point<float> at (40.0f, 20.0f);
    const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                              &card, &card, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false);
    card.mouseDown (e);
}

} // namespace

TEST (SettingsDrawerScreenshots, GeneralSettingsWithAnExpandedCardAndPendingMigrations)
{
    ScopedInterfaceFonts fonts;
    for (const auto& look : drawerLooks)
    {
        auto processor = testsupport::makeProcessor();
        // Registered and refreshed before the panel is built, so the pending work is already known
        // when the panel first lays out its rows.
        processor->getMigrationRegistry().registerDefinition (migrationtest::definition ("settings.picture", 1, 3));
        processor->getMigrationRegistry().refreshStatus();
        juce::Component root;
        LookScope scope (*processor, look, root);

        const auto image = drawerPicture<SettingsGeneralPanel> (
            std::make_unique<SettingsGeneralPanel> (processor->getMainParameters()), 780,
            [] (SettingsGeneralPanel& panel) { clickCard (panel.getNewInstanceLayoutCard()); },
            [&look] (SettingsGeneralPanel& panel, const juce::Image& picture)
            {
                EXPECT_TRUE (panel.getMigrationsCard().isVisible()) << look.suffix();
                EXPECT_TRUE (panel.getNewInstanceLayoutCard().getDescriptionLabel().isVisible());
                // The title's text colour shows in the drawer's header.
                const auto header = juce::Rectangle<int> (540 + 12, 40 + 12, 200, 34);
                // The picture uses the backdrop's coordinates. The panel starts at (540, 40),
                // which leaves 420 of the 960 px for it, and its 12 px inset puts the 34 px high
                // header at (552, 52).
                EXPECT_GT (paneltest::countNear (picture, ThemeColours::primaryText, header, 40), 40) << look.suffix();
            });
        widgettest::saveScreenshotIn (drawerArea, image, "general-" + look.suffix());
    }
}

TEST (SettingsDrawerScreenshots, ColourDrawerNormalAndCompact)
{
    ScopedInterfaceFonts fonts;
    for (const auto& look : drawerLooks)
        for (const bool compact : { false, true })
        {
            ColourFixture f;
            juce::Component root;
            LookScope scope (*f.processor, look, root);
            auto panel = std::make_unique<ColorPanel> (f.processor->getMainParameters());
            panel->drawerHosted = true;
            panel->compactLayout = compact;
            // The explicit resized() lays the panel out with both flags set and the drawer's size
            // in place.
            const auto image = drawerPicture<ColorPanel> (
                std::move (panel), compact ? 680 : 900, [] (ColorPanel& p) { p.resized(); },
                [&] (ColorPanel& colour, const juce::Image& picture)
                {
                    // The swatch of the primary accent row shows the seed colour.
                    auto& swatch = colour.getColourRow (2).getSwatch();
                    // Converts the swatch's centre to panel coordinates, then adds the panel's
                    // origin in the picture: a centre at (350, 120) is read at (890, 160).
                    const auto inDrawer = colour.getLocalPoint (&swatch, swatch.getLocalBounds().getCentre());
                    const auto pixel = picture.getPixelAt (540 + inDrawer.x, 40 + inDrawer.y);
                    const auto seed = colour.getEditedSeeds().accentPrimary;
                    // The three channel differences are added up, so 20 + 20 + 19 = 59 still
                    // passes and 60 does not.
                    EXPECT_LT (std::abs (pixel.getRed() - seed.getRed()) +
                                   std::abs (pixel.getGreen() - seed.getGreen()) +
                                   std::abs (pixel.getBlue() - seed.getBlue()),
                               60)
                        << look.suffix() << " " << compact;
                    EXPECT_EQ (colour.getSaveButton().isVisible(), compact);
                });
            widgettest::saveScreenshotIn (
                drawerArea, image, juce::String ("colour-") + (compact ? "compact-" : "normal-") + look.suffix());
        }
}

// The cards whose texts say what their settings do, expanded, with their drop-downs' tooltips, in English,
// German and Japanese.
TEST (SettingsDrawerScreenshots, TheVolumeBufferDefenseAndAnimationCardsExpandedWithTheirTooltips)
{
    ScopedInterfaceFonts fonts;
    // Kept as a flag instead of skipping the test, because the card pictures need no window;
    // without a display just the tooltip part is left out.
    const bool withWindows = uitest::prepareDesktopForWindows();
    const Look looks[] { { false, 0, "en" }, { false, 4, "de" }, { false, 2, "jp" } };
    for (const auto& look : looks)
    {
        auto processor = testsupport::makeProcessor();
        juce::Component root;
        LookScope scope (*processor, look, root);

        juce::StringArray tooltips;
        const auto image = drawerPicture<SettingsGeneralPanel> (
            std::make_unique<SettingsGeneralPanel> (processor->getMainParameters()), 780,
            [] (SettingsGeneralPanel& panel)
            {
                for (auto* card :
                     { &panel.getForceVolumeCard(), &panel.getBufferDefenseCard(), &panel.getAnimationCard() })
                    clickCard (*card);
            },
            [&] (SettingsGeneralPanel& panel, const juce::Image&)
            {
                for (auto* card :
                     { &panel.getForceVolumeCard(), &panel.getBufferDefenseCard(), &panel.getAnimationCard() })
                    EXPECT_TRUE (card->getDescriptionLabel().isVisible()) << look.suffix();
                for (auto* dropdown :
                     { panel.getForceVolumeDropdown(), panel.getBufferDefenseDropdown(), panel.getAnimationDropdown() })
                    tooltips.add (dropdown->getTooltip());
            });
        widgettest::saveScreenshotIn (drawerArea, image, "general-cards-" + look.suffix());

        if (! withWindows)
            continue;
        // Takes the place of the drop-downs, which were destroyed together with their panel.
        juce::Component anchor;
        anchor.setBounds (600, 100, 120, 30);
        auto tooltip = makeEventDrivenTooltip();
        // Same order as the drop-downs were read in the check above; index i ties a text to its
        // name.
        const char* const names[] { "volume-slider", "buffer-defense", "animation" };
        for (int i = 0; i < tooltips.size(); ++i)
        {
            tooltip->showTooltip (tooltips[i], &anchor);
            EXPECT_TRUE (tooltiptest::showsWhole (*tooltip)) << look.suffix() << " " << names[i];
            auto picture =
                widgettest::backdropImage (tooltip->getWidth(), tooltip->getHeight(), juce::Colour (0xff808080));
            {
                juce::Graphics g (picture);
                tooltip->paintEntireComponent (g, false);
            }
            widgettest::saveScreenshotIn (drawerArea, picture, juce::String ("tooltip-") + names[i] + "-" + look.code);
        }
        tooltip->hideTooltip();
    }
}

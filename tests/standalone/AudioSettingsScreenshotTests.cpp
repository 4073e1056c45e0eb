#include "ui/backgrounds/DynamicBackgroundContainer.h"
#include "AudioSettingsTestSupport.h"
#include "ScreenshotSupport.h"

#include "standalone/ui/AudioSettingsDrawerPanel.h"
#include "standalone/ui/CompactAudioSettingsPanel.h"
#include "ui/foundation/ThemeColours.h"

using namespace audiosettingstest;

namespace
{
juce::ComboBox* firstComboBox (juce::Component& root)
{
    juce::Array<juce::Component*> all;
    CompactAudioChooserSearch::collectDescendants (root, all);
    for (auto* c : all)
        if (auto* combo = dynamic_cast<juce::ComboBox*> (c))
            return combo;
    return nullptr;
}
} // namespace

using AudioSettingsGoldenTest = StandaloneWindowFixture;

TEST_F (AudioSettingsGoldenTest, TheDrawerInStandaloneForm)
{
    AudioSettingsDrawerPanel drawer (tree.state);
    drawer.setBounds (0, 0, 320, 600);
    drawer.prepareToShow();

    const auto image = widgettest::paintOver (drawer, ThemeColours::bg000000V2);
    saveScreenshot (image, "drawer-standalone");

    // The compact drop-downs: body in backgroundTintedV4.
    auto* combo = firstComboBox (*drawer.getCompactPanel()->getDeviceSelector());
    ASSERT_NE (combo, nullptr);
    const auto comboImage = widgettest::paintOver (*combo);
    EXPECT_TRUE (widgettest::pixelNear (comboImage, combo->getWidth() - 40, combo->getHeight() / 2,
                                        juce::Colour (0xff0c0213), 0));
    EXPECT_EQ (ThemeColours::backgroundTintedV4, juce::Colour (0xff0c0213));

    // The volume track beyond the half-full fill, over the section's own backdrop.
    auto& section = *drawer.getVolumeSection();
    auto* slider = section.getSlider();
    const auto at = drawer.getLocalPoint (slider, juce::Point<int> (slider->getWidth() * 4 / 5, 5));
    const auto backdrop =
        widgettest::over (ThemeColours::bg000000V2, ThemeColours::textOnTheme.withAlpha ((juce::uint8) 0x0f));
    EXPECT_TRUE (widgettest::pixelNear (image, at.x, at.y, widgettest::over (backdrop, juce::Colour (0x4c999999)), 1));
}

TEST (AudioSettingsScreenshots, ThePanelInPluginForm)
{
    ASSERT_EQ (StandaloneAccess::getInstance(), nullptr);
    useEnglishTexts();
    ScopedInterfaceFonts fonts;
    ParameterTreeProcessor tree;
    CompactAudioSettingsPanel panel (tree.state);
    panel.setBounds (0, 0, 320, 400);

    saveScreenshot (widgettest::paintOver (panel, ThemeColours::bg000000V2), "panel-plugin");

    // Not embedded: the translucent fill inside, the outline at the edge, the divider at y = 50 (probed with the
    // background style, which draws beneath the fill, hidden).
    ASSERT_NE (panel.getBackground(), nullptr);
    panel.getBackground()->setVisible (false);
    const auto image = widgettest::paintOver (panel, ThemeColours::bg000000V2);
    EXPECT_TRUE (widgettest::pixelNear (image, 160, 200,
                                        widgettest::over (ThemeColours::bg000000V2, ThemeColours::bg060010A25), 2));
    EXPECT_NE (image.getPixelAt (160, 50), image.getPixelAt (160, 200));
    // Corners rounded by 15 px: the very corner keeps the backdrop.
    EXPECT_TRUE (widgettest::pixelNear (image, 1, 1, ThemeColours::bg000000V2, 0));
    EXPECT_TRUE (widgettest::pixelNear (image, 318, 398, ThemeColours::bg000000V2, 0));
}

namespace audiosettingsmute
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
} // namespace audiosettingsmute

// The drawer a listener opens from the top bar: while muted the switch says so on the warning fill, with the
// reason below it; once live it says so and the reason goes. Pictures under build/screenshots/finish/.
TEST_F (AudioSettingsGoldenTest, TheDrawerShowsTheMuteStatePlainly)
{
    for (const bool muted : { true, false })
    {
        SCOPED_TRACE (muted ? "muted" : "live");
        window->setInputMuted (muted);
        AudioSettingsDrawerPanel drawer (tree.state);
        drawer.setBounds (0, 0, 320, 600);
        drawer.prepareToShow();

        auto& panel = *drawer.getCompactPanel();
        auto& toggle = panel.getMuteToggle();
        auto& hint = panel.getMuteHintLabel();
        EXPECT_EQ (toggle.getToggleState(), muted);
        EXPECT_EQ (toggle.getStateText(), muted ? "INPUT MUTED" : "INPUT ON");
        EXPECT_EQ (hint.isVisible(), muted);
        EXPECT_EQ (hint.getText(), LocaleManager::getInstance().translate ("mute_input_hint"));
        EXPECT_GE (toggle.getWidth(), 280) << "the switch spans the panel";
        if (muted)
        {
            EXPECT_EQ (hint.getY(), toggle.getBottom() + 4);
            EXPECT_GE (panel.getViewport().getY(), hint.getBottom()) << "the reason pushes the device choosers down";
        }
        else
        {
            EXPECT_GE (panel.getViewport().getY(), toggle.getBottom());
        }

        const auto image = widgettest::paintOver (drawer, ThemeColours::bg000000V2);
        testsupport::saveScreenshot (image, "finish",
                                     muted ? "audio-settings-input-muted" : "audio-settings-input-live");

        const auto area = drawer.getLocalArea (&toggle, toggle.getLocalBounds());
        const auto warning = audiosettingsmute::countNear (image, area, InputMuteToggle::getMutedFill(), 6);
        if (muted)
        {
            EXPECT_GT (warning, area.getWidth() * area.getHeight() / 2);
        }
        else
        {
            EXPECT_EQ (warning, 0);
        }
    }
}

/*
 * Checks that the output volume section of the audio settings drawer mirrors the volume of the
 * device the program plays through, and sets it when the slider moves. The section under test and
 * the assertions share a fake set of endpoints, volumes. Changes from outside are put there first
 * and reach the slider through an explicit refreshFromSystem; changes from the slider or the
 * drawer's tour target come out in volumes.setCalls. The selected device's name and type decide
 * which endpoint is followed, so tests change these before they build or refresh a section.
 */
#include "AudioSettingsTestSupport.h"

#include "standalone/ui/AudioSettingsDrawerPanel.h"
#include "ui/foundation/TargetIds.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/panels/InvisibleScrollViewport.h"
#include "ui/widgets/EventDrivenTooltip.h"

using namespace audiosettingstest;
using Section = AudioSettingsDrawerPanel::DesktopOutputVolumeSection;

namespace
{
struct DesktopOutputVolumeTest : StandaloneWindowFixture
{
    std::unique_ptr<Section> makeSection()
    {
        // A width of 296 leaves the slider 272 pixels, on which the sample positions of the
        // painting tests rely.
        auto section = std::make_unique<Section> (tree.state);
        section->setBounds (0, 0, 296, 74);
        return section;
    }

    /** The slider alone, painted over black. */
    static juce::Image paintSlider (Section& section) { return widgettest::paintOver (*section.getSlider()); }
};

/** The language back to English when a test ends. */
struct EnglishAfterTest
{
    // The texts change through the message loop, so it runs for another 20 ms to let whatever
    // still listens take up English. The tests declare this object before the drawer, so it is
    // destroyed after it.
    ~EnglishAfterTest()
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        testsupport::pumpMessages (20);
    }
};
} // namespace

// Building the section must leave setCalls empty: a slider that reported its initial value would
// write the system volume just because the drawer was opened.
TEST_F (DesktopOutputVolumeTest, StartsFromTheNamedEndpoint)
{
    auto section = makeSection();
    ASSERT_NE (section->getSlider(), nullptr);
    EXPECT_EQ (platform::getTargetOutputDeviceName(), "Speakers A");
    EXPECT_EQ (section->getDeviceLabel().getText(), "Speakers A");
    EXPECT_EQ (section->getTitleLabel().getText(), "Output Volume");
    EXPECT_DOUBLE_EQ (section->getSlider()->getValue(), 0.5);
    EXPECT_TRUE (section->getSlider()->isEnabled());
    EXPECT_TRUE (volumes.setCalls.empty()) << "reading sets nothing";
    EXPECT_DOUBLE_EQ (section->getSlider()->getInterval(), 0.01);
}

TEST_F (DesktopOutputVolumeTest, ExternalChangesBelowHalfAStepAreIgnored)
{
    auto section = makeSection();
    // 0.504 is within 0.005 of 0.50; 0.506 is not (0.505 itself would sit on the edge in single precision).
    struct Case
    {
        float external;
        double expectedSlider;
    };
    // One section runs through the cases, so each starts from the value the last one left. From
    // 0.50, 0.504 changes nothing; 0.506 is 0.006 away and snaps to 0.51; 0.494 is then compared
    // with 0.51 and lands on 0.49.
    const Case cases[] { { 0.504f, 0.50 }, { 0.506f, 0.51 }, { 0.494f, 0.49 }, { 0.2f, 0.20 } };
    for (const auto& c : cases)
    {
        volumes.setVolumeExternally ("Speakers A", c.external);
        section->refreshFromSystem();
        // Snapping to steps of 0.01 also removes the error of widening a float to double, which is
        // why so tight a tolerance holds.
        EXPECT_NEAR (section->getSlider()->getValue(), c.expectedSlider, 1e-9) << c.external;
    }
    EXPECT_TRUE (volumes.setCalls.empty()) << "following the system never sets it back";
}

TEST_F (DesktopOutputVolumeTest, DraggingSetsTheSystemVolumeForEveryChange)
{
    auto section = makeSection();
    // The synchronous notification runs the slider's callback inside setValue, so the recorded
    // calls can be read without pumping messages.
    section->getSlider()->setValue (0.7, juce::sendNotificationSync);
    section->getSlider()->setValue (0.65, juce::sendNotificationSync);
    ASSERT_EQ (volumes.setCalls.size(), 2u);
    EXPECT_EQ (volumes.setCalls[0].endpoint, "Speakers A");
    EXPECT_FLOAT_EQ (volumes.setCalls[0].level, 0.7f);
    EXPECT_FLOAT_EQ (volumes.getState ("Speakers A").volume, 0.65f);
}

TEST_F (DesktopOutputVolumeTest, TourTargetValuesAreClampedToTheRange)
{
    // The tour goes through the registered target and not through the slider, so the limits have
    // to hold on this path too: 1.7 reaches the endpoint as 1.0 and -0.2 as 0.0.
    AudioSettingsDrawerPanel drawer (tree.state);
    TargetRegistry registry;
    drawer.registerDemoTargets (registry);
    const auto* target = registry.findTarget (TargetIds::controlNativeAudioSettingsOutputVolume);
    ASSERT_NE (target, nullptr);

    const std::pair<double, float> cases[] { { 1.7, 1.0f }, { -0.2, 0.0f }, { 0.33, 0.33f } };
    for (const auto& [requested, expected] : cases)
    {
        // Clearing here makes the count below that of one request; a slider answering its own move
        // with another set would give 2.
        volumes.setCalls.clear();
        target->setValue (requested);
        ASSERT_EQ (volumes.setCalls.size(), 1u) << requested << ": one set, not echoed by the slider";
        EXPECT_FLOAT_EQ (volumes.setCalls[0].level, expected);
        EXPECT_NEAR ((double) target->getValue(), (double) expected, 1e-6);
    }
}

TEST_F (DesktopOutputVolumeTest, MutingDimsTheFillAndUnmutingRestoresTheGradient)
{
    auto section = makeSection();
    auto& slider = *section->getSlider();
    // At 0.5 the fill ends near pixel 136 of 272, so the samples at 8, 40 and 120 lie inside it.
    ASSERT_EQ (slider.getWidth(), 272);
    // The fill lies over the track.
    const auto track = widgettest::over (juce::Colours::black, juce::Colour (0x4c999999));
    // The expected colours are blended in painting order. The track, 0x99 at alpha 0x4c over
    // black, comes to about 46 per channel (153 * 76 / 255), and the fill colour goes over that
    // result.
    const auto dim = widgettest::over (track, ThemeColours::textOnThemeA15V4);

    auto image = paintSlider (*section);
    EXPECT_FALSE (widgettest::pixelNear (image, 40, 5, dim, 3));
    const auto gradientStart = widgettest::over (track, ThemeColours::accentPrimaryMatchedAlpha);
    EXPECT_TRUE (widgettest::pixelNear (image, 8, 5, gradientStart, 12));

    volumes.setMutedExternally ("Speakers A", true);
    section->refreshFromSystem();
    image = paintSlider (*section);
    EXPECT_TRUE (widgettest::pixelNear (image, 40, 5, dim, 3));
    // Two distant positions must show the same colour: muted, the fill is flat and no longer a
    // gradient.
    EXPECT_TRUE (widgettest::pixelNear (image, 120, 5, dim, 3));

    volumes.setMutedExternally ("Speakers A", false);
    section->refreshFromSystem();
    image = paintSlider (*section);
    EXPECT_TRUE (widgettest::pixelNear (image, 8, 5, gradientStart, 12));
}

TEST_F (DesktopOutputVolumeTest, TheTrackIsTranslucentGreyBeyondTheFill)
{
    auto section = makeSection();
    const auto image = paintSlider (*section);
    // Half full: at 80 % of the width only the track shows.
    EXPECT_TRUE (
        widgettest::pixelNear (image, 218, 5, widgettest::over (juce::Colours::black, juce::Colour (0x4c999999)), 1));
    // A second background tells a translucent track from an opaque grey that merely matches over
    // black: over white the same colour comes to about 225 per channel.
    const auto overWhite = widgettest::paintOver (*section->getSlider(), juce::Colours::white);
    EXPECT_TRUE (widgettest::pixelNear (overWhite, 218, 5,
                                        widgettest::over (juce::Colours::white, juce::Colour (0x4c999999)), 1));
}

TEST_F (DesktopOutputVolumeTest, AnUnknownDeviceNameFallsBackToTheDefaultEndpoint)
{
    // No endpoint carries this name. The label keeps the device's name, while reading and setting
    // both go to the default endpoint.
    selectOutput ("Speakers B");
    auto section = makeSection();
    EXPECT_EQ (section->getDeviceLabel().getText(), "Speakers B");
    EXPECT_DOUBLE_EQ (section->getSlider()->getValue(), 0.3) << "the default endpoint's volume";
    section->getSlider()->setValue (0.4, juce::sendNotificationSync);
    ASSERT_EQ (volumes.setCalls.size(), 1u);
    EXPECT_EQ (volumes.setCalls[0].endpoint, "System Default");
}

TEST_F (DesktopOutputVolumeTest, TheFallbackNameFollowsTheLanguageAndARealNameStays)
{
    EnglishAfterTest restoreLanguage;
    AudioSettingsDrawerPanel drawer (tree.state);
    auto& section = *drawer.getVolumeSection();
    ASSERT_EQ (section.getDeviceLabel().getText(), "Speakers A");

    LocaleManager::getInstance().loadEmbeddedLanguage ("de");
    // The result of the wait is not asserted: if the text stays as it was, the wait ends after a
    // second and the comparison below reports it.
    testsupport::pumpUntil ([&] { return section.getTitleLabel().getText() == "Ausgangslautstärke"; }, 1000);
    EXPECT_EQ (section.getTitleLabel().getText(), juce::String::fromUTF8 ("Ausgangslautstärke"));
    EXPECT_EQ (section.getDeviceLabel().getText(), "Speakers A");
    EXPECT_EQ (drawer.getCompactPanel()->getTitleLabel().getText(), "Audioeinstellungen");
    EXPECT_EQ (drawer.getCompactPanel()->getMuteToggle().getButtonText(), "Audioeingang stummschalten");

    // Without a device name the label shows a translated fallback, so the next language switch has
    // to change it, whereas Speakers A had to stay.
    selectOutput ({});
    section.refreshFromSystem();
    EXPECT_EQ (section.getDeviceLabel().getText(), "Systemausgang");

    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    testsupport::pumpUntil ([&] { return section.getDeviceLabel().getText() == "System Output"; }, 1000);
    EXPECT_EQ (section.getDeviceLabel().getText(), "System Output");
}

TEST_F (DesktopOutputVolumeTest, WithoutAnEndpointTheSliderStartsDisabledUnlessForced)
{
    volumes.removeAllEndpoints();
    {
        auto section = makeSection();
        EXPECT_FALSE (section->getSlider()->isEnabled()) << "a drag would move it while nothing is set";
        EXPECT_DOUBLE_EQ (section->getSlider()->getValue(), 0.0);
    }

    // The first section is gone by now; the setting takes effect with the next one built.
    setVolumeSliderForced (tree.state, true);
    {
        auto section = makeSection();
        EXPECT_TRUE (section->getSlider()->isEnabled());
        section->getSlider()->setValue (0.6, juce::sendNotificationSync);
        EXPECT_TRUE (volumes.setCalls.empty()) << "no endpoint: nothing to set";
        section->refreshFromSystem();
        EXPECT_DOUBLE_EQ (section->getSlider()->getValue(), 0.0) << "forced, it is moved to the 0 read back";
    }
}

// ALWAYS SHOW VOLUME SLIDER is read when the section is built (with the audio settings drawer, the first time it
// opens): a change made afterwards reaches the next section only.
TEST_F (DesktopOutputVolumeTest, TheForcedSettingIsReadWhenTheSectionIsBuilt)
{
    volumes.removeAllEndpoints();
    auto built = makeSection();
    ASSERT_FALSE (built->getSlider()->isEnabled());

    setVolumeSliderForced (tree.state, true);
    // Gives a listener on the setting the chance to run, so that a section reacting late would be
    // noticed.
    testsupport::pumpMessages (10);
    built->refreshFromSystem();
    EXPECT_FALSE (built->getSlider()->isEnabled()) << "the section built before the change keeps what it read";
    EXPECT_TRUE (makeSection()->getSlider()->isEnabled());
}

TEST_F (DesktopOutputVolumeTest, TheSliderFollowsAnEndpointThatComesAndGoes)
{
    auto section = makeSection();
    ASSERT_TRUE (section->getSlider()->isEnabled());

    // Losing the endpoint disables the slider but keeps 0.5, unlike the forced slider, which goes
    // to 0. When the endpoint returns at 0.9, one refresh both enables and moves it.
    volumes.removeAllEndpoints();
    section->refreshFromSystem();
    EXPECT_FALSE (section->getSlider()->isEnabled());
    EXPECT_DOUBLE_EQ (section->getSlider()->getValue(), 0.5) << "not moved without an endpoint";

    volumes.addEndpoint ("Speakers A", 0.9f);
    section->refreshFromSystem();
    EXPECT_TRUE (section->getSlider()->isEnabled());
    EXPECT_DOUBLE_EQ (section->getSlider()->getValue(), 0.9);
}

namespace desktopvolumetest
{
using Unavailable = platform::OutputVolumeUnavailable;

/** What the section shows for a device whose volume is out of reach. */
struct UnreachableCase
{
    Unavailable reason;
    const char* tooltipKey; // empty: no tooltip
    bool enabled;
};

// The case without a reason comes last, so it also shows that a section blocked before recovers.
const UnreachableCase unreachableCases[] {
    { Unavailable::jackServer, "audio_settings_output_volume_jack_tooltip", false },
    { Unavailable::noControl, "audio_settings_output_volume_unknown_tooltip", false },
    { Unavailable::none, "", true },
};

juce::String tooltipFor (const char* key)
{
    return juce::String (key).isEmpty() ? juce::String() : LocaleManager::getInstance().translate (key);
}
} // namespace desktopvolumetest

TEST_F (DesktopOutputVolumeTest, ADeviceWithoutItsOwnVolumeDisablesTheSliderAndSaysWhy)
{
    using namespace desktopvolumetest;
    auto section = makeSection();
    EXPECT_EQ (platform::getTargetOutputDeviceType(), "Fake Separate") << "the type the holder plays through";
    ASSERT_TRUE (section->getSlider()->isEnabled());
    EXPECT_EQ (section->getTooltip(), "");

    // The loop uses 0.8, 0.7 and 0.6. A JUCE slider sends no notification when set to the value it
    // already has, so the last level must differ from the 0.5 of Speakers A to record its set.
    auto level = 0.9;
    for (const auto& c : unreachableCases)
    {
        SCOPED_TRACE (c.tooltipKey);
        level -= 0.1;
        volumes.makeDeviceTypeUnavailable ("Fake Separate", c.reason);
        volumes.setCalls.clear();
        section->refreshFromSystem();
        EXPECT_EQ (section->getUnavailableReason(), c.reason);
        EXPECT_EQ (section->getSlider()->isEnabled(), c.enabled);
        // The editor's tooltip finds the text from the slider and from the section's labels alike.
        EXPECT_EQ (EventDrivenTooltip::getTooltipTextFor (section->getSlider()), tooltipFor (c.tooltipKey));
        EXPECT_EQ (EventDrivenTooltip::getTooltipTextFor (&section->getDeviceLabel()), tooltipFor (c.tooltipKey));
        EXPECT_EQ (section->getDeviceLabel().getText(), "Speakers A");

        // Being disabled does not stop setValue in code, so zero calls means that the section
        // itself holds the set back. The default endpoint must not step in here, as it does for an
        // unknown name.
        section->getSlider()->setValue (level, juce::sendNotificationSync);
        EXPECT_EQ (volumes.setCalls.size(), c.enabled ? 1u : 0u) << "nothing else is moved in its place";
        EXPECT_FLOAT_EQ (volumes.getState ("System Default").volume, 0.3f) << "the default output stays";
    }
}

TEST_F (DesktopOutputVolumeTest, TheReasonIsKnownFromTheStartAndFollowsTheLanguage)
{
    using namespace desktopvolumetest;
    EnglishAfterTest restoreLanguage;
    // Set before the drawer is built, so the reason has to be found without a refreshFromSystem
    // call from the test.
    volumes.makeDeviceTypeUnavailable ("Fake Separate", Unavailable::jackServer);
    AudioSettingsDrawerPanel drawer (tree.state);
    auto& section = *drawer.getVolumeSection();
    EXPECT_FALSE (section.getSlider()->isEnabled());
    EXPECT_EQ (section.getTooltip(), "The JACK server plays this output: set its volume in JACK or the system mixer.");

    LocaleManager::getInstance().loadEmbeddedLanguage ("de");
    testsupport::pumpUntil ([&] { return ! section.getTooltip().startsWith ("The JACK"); }, 1000);
    EXPECT_EQ (section.getTooltip(),
               LocaleManager::getInstance().translate ("audio_settings_output_volume_jack_tooltip"));
    // The comparison above would hold for whatever text translate returns, so a German word is
    // checked as well.
    EXPECT_TRUE (section.getTooltip().contains ("JACK-Server"));
}

TEST (DesktopOutputVolumeSection, BuiltWithoutAWindowItStaysEmpty)
{
    // A plain TEST has no window fixture, so StandaloneAccess has no instance, and the fonts and
    // the tree are made here.
    ASSERT_EQ (StandaloneAccess::getInstance(), nullptr);
    ScopedInterfaceFonts fonts;
    ParameterTreeProcessor tree;
    Section section (tree.state);
    EXPECT_EQ (section.getSlider(), nullptr);
    EXPECT_EQ (section.getNumChildComponents(), 0);
    // Set by hand to stage a section that believes it is polling; updatePollingState has to end
    // that.
    section.pollingActive = true;
    section.updatePollingState();
    EXPECT_FALSE (section.isPolling());
}

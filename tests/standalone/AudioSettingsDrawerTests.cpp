/*
 * Checks the drawer that stacks a volume section above the embedded settings panel, in two forms.
 * With no StandaloneAccess instance there is no section and the panel fills the drawer; under the
 * window fixture both parts exist. The later tests follow prepareToShow and prepareToHide, which
 * switch the section's polling, and calls from a worker thread, whose effect shows after the test
 * pumps messages.
 */
#include "AudioSettingsTestSupport.h"

#include "standalone/ui/AudioSettingsDrawerPanel.h"
#include "ui/foundation/TargetIds.h"

#include <thread>

using namespace audiosettingstest;

namespace
{
/** Puts a component on the desktop so that it is showing. */
struct OnDesktop
{
    explicit OnDesktop (juce::Component& c) : component (c)
    {
        // JUCE counts a component as showing when it is visible and has a desktop window, so both
        // calls are needed.
        component.addToDesktop (0);
        component.setVisible (true);
    }
    // Declare this object after its component: it is then destroyed first, while the reference is
    // still valid.
    ~OnDesktop() { component.removeFromDesktop(); }
    juce::Component& component;
};
} // namespace

TEST (AudioSettingsDrawer, PluginFormHasNoSectionAndThePanelFillsTheDrawer)
{
    // The form depends on this instance, so one left behind by another test would invalidate the
    // checks below.
    ASSERT_EQ (StandaloneAccess::getInstance(), nullptr);
    ScopedInterfaceFonts fonts;
    ParameterTreeProcessor tree;
    AudioSettingsDrawerPanel drawer (tree.state);
    drawer.setBounds (0, 0, 320, 600);

    EXPECT_EQ (drawer.getVolumeSection(), nullptr);
    ASSERT_NE (drawer.getCompactPanel(), nullptr);
    EXPECT_EQ (drawer.getCompactPanel()->getBounds(), juce::Rectangle<int> (0, 0, 320, 600));
    EXPECT_TRUE (drawer.getCompactPanel()->isEmbedded());
    EXPECT_FALSE (drawer.isOpaque());

    // Without a section there is nothing to poll; both calls just have to return normally.
    drawer.prepareToShow();
    drawer.prepareToHide();

    TargetRegistry registry;
    drawer.registerDemoTargets (registry);
    EXPECT_NE (registry.findTarget (TargetIds::panelNativeAudioSettingsDrawer), nullptr);
    EXPECT_NE (registry.findTarget (TargetIds::panelNativeAudioSettingsDialog), nullptr);
    EXPECT_EQ (registry.findTarget (TargetIds::controlNativeAudioSettingsOutputVolume), nullptr);
    EXPECT_EQ (registry.findTarget (TargetIds::controlNativeAudioSettingsMuteInput), nullptr);
    EXPECT_NE (registry.findTarget (TargetIds::buttonNativeAudioSettingsClose), nullptr);
}

using AudioSettingsDrawerWindowTest = StandaloneWindowFixture;

TEST_F (AudioSettingsDrawerWindowTest, StacksTheSectionAboveTheEmbeddedPanel)
{
    AudioSettingsDrawerPanel drawer (tree.state);
    ASSERT_NE (drawer.getVolumeSection(), nullptr);

    drawer.setBounds (0, 0, 320, 600);
    // Margins of 12 leave 320 - 24 = 296 for the width. The section ends at 12 + 74 = 86, and the
    // panel gets the remaining 600 - 86 = 514. The slider's bounds are relative to the section:
    // 296 - 24 = 272.
    EXPECT_EQ (drawer.getVolumeSection()->getBounds(), juce::Rectangle<int> (12, 12, 296, 74));
    EXPECT_EQ (drawer.getCompactPanel()->getBounds(), juce::Rectangle<int> (0, 86, 320, 514));
    EXPECT_EQ (drawer.getVolumeSection()->getSlider()->getBounds(), juce::Rectangle<int> (12, 50, 272, 10));

    // Only 8 of the 20 pixels remain below the top margin, so the section shrinks to 8 and the
    // panel to height 0, not below.
    drawer.setBounds (0, 0, 200, 20);
    EXPECT_EQ (drawer.getVolumeSection()->getBounds(), juce::Rectangle<int> (12, 12, 176, 8));
    EXPECT_EQ (drawer.getCompactPanel()->getBounds(), juce::Rectangle<int> (0, 20, 200, 0));
}

TEST_F (AudioSettingsDrawerWindowTest, TheCloseButtonReachesTheEditorThroughBothCallbacks)
{
    AudioSettingsDrawerPanel drawer (tree.state);
    int hides = 0;
    drawer.onCloseRequested = [&] { ++hides; };
    // triggerClick delivers the click asynchronously, hence the pumping before the count is read.
    drawer.getCompactPanel()->getCloseButton().triggerClick();
    testsupport::pumpUntil ([&] { return hides == 1; }, 1000);
    EXPECT_EQ (hides, 1);
}

TEST_F (AudioSettingsDrawerWindowTest, PollingRunsOnlyBetweenShowAndHideWhileDeviceChangesStillArrive)
{
    AudioSettingsDrawerPanel drawer (tree.state);
    drawer.setBounds (0, 0, 320, 600);
    OnDesktop shown (drawer);
    auto& section = *drawer.getVolumeSection();
    EXPECT_FALSE (section.isPolling()) << "not before the first opening";

    drawer.prepareToShow();
    EXPECT_TRUE (section.pollingActive);
    EXPECT_TRUE (section.isPolling());
    EXPECT_EQ (section.getPollInterval(), 500);

    drawer.prepareToHide();
    EXPECT_FALSE (section.pollingActive);
    EXPECT_FALSE (section.isPolling());

    // Hidden, the device listener still follows the device manager.
    ASSERT_EQ (section.getDeviceLabel().getText(), "Speakers A");
    // Polling is off here, so a new label text can only come from the device listener.
    selectOutput ("Speakers B");
    testsupport::pumpUntil ([&] { return section.getDeviceLabel().getText() == "Speakers B"; }, 2000);
    EXPECT_EQ (section.getDeviceLabel().getText(), "Speakers B");
    EXPECT_EQ (platform::getTargetOutputDeviceName(), "Speakers B");
    EXPECT_FALSE (section.isPolling());

    // Reopening refreshes first, then polls again.
    volumes.setVolumeExternally ("System Default", 0.8f);
    // "Speakers B" has no fake endpoint, so the slider follows "System Default". The value is read
    // without pumping: on the message thread the refresh happens within the call. As 0.8f is not
    // exactly 0.8, equality also needs rounding on the way to the slider.
    drawer.prepareToShow();
    EXPECT_DOUBLE_EQ (section.getSlider()->getValue(), 0.8);
    EXPECT_TRUE (section.isPolling());

    // The poll follows a change made elsewhere.
    volumes.setVolumeExternally ("System Default", 0.2f);
    testsupport::pumpUntil ([&] { return std::abs (section.getSlider()->getValue() - 0.2) < 1e-9; }, 3000);
    EXPECT_DOUBLE_EQ (section.getSlider()->getValue(), 0.2);

    // A hidden drawer stops its timer at the next tick even without prepareToHide.
    drawer.setVisible (false);
    testsupport::pumpUntil ([&] { return ! section.isPolling(); }, 2000);
    EXPECT_FALSE (section.isPolling());
}

TEST_F (AudioSettingsDrawerWindowTest, PrepareToShowFromAWorkerActsLaterOnTheMessageThread)
{
    AudioSettingsDrawerPanel drawer (tree.state);
    drawer.setBounds (0, 0, 320, 600);
    OnDesktop shown (drawer);
    auto& section = *drawer.getVolumeSection();

    std::thread worker ([&] { drawer.prepareToShow(); });
    // Joining without pumping shows the state before the posted call has run.
    worker.join();
    EXPECT_FALSE (section.pollingActive) << "nothing happens on the worker";
    testsupport::pumpUntil ([&] { return section.pollingActive; }, 1000);
    EXPECT_TRUE (section.isPolling());

    std::thread hider ([&] { drawer.prepareToHide(); });
    hider.join();
    EXPECT_TRUE (section.pollingActive);
    testsupport::pumpUntil ([&] { return ! section.pollingActive; }, 1000);
    EXPECT_FALSE (section.isPolling());
}

TEST_F (AudioSettingsDrawerWindowTest, PostedCallsDoNothingOnceTheDrawerIsGone)
{
    auto drawer = std::make_unique<AudioSettingsDrawerPanel> (tree.state);
    std::thread worker (
        [&]
        {
            drawer->prepareToShow();
            drawer->localeChanged();
        });
    // The worker must finish with the drawer before reset destroys it; its posted calls are still
    // queued then.
    worker.join();
    drawer.reset();
    // Delivers those calls after the drawer's destruction; a callback that used a plain pointer to
    // it would touch freed memory.
    testsupport::pumpMessages (50);
    SUCCEED();
}

TEST_F (AudioSettingsDrawerWindowTest, RegistersTheDrawerSectionAndPanelTargets)
{
    AudioSettingsDrawerPanel drawer (tree.state);
    drawer.setBounds (0, 0, 320, 600);
    TargetRegistry registry;
    drawer.registerDemoTargets (registry);

    const auto* section = registry.findTarget (TargetIds::panelNativeAudioSettingsOutputSection);
    ASSERT_NE (section, nullptr);
    EXPECT_EQ (section->component.get(), drawer.getVolumeSection());
    const auto* volume = registry.findTarget (TargetIds::controlNativeAudioSettingsOutputVolume);
    ASSERT_NE (volume, nullptr);
    EXPECT_EQ (volume->kind, "slider");
    EXPECT_EQ (volume->code, 4);
    // 0.5 is the fake volume of "Speakers A", the output in use, not the default endpoint's 0.3.
    EXPECT_DOUBLE_EQ ((double) volume->getValue(), 0.5);

    // Both ids lead to the drawer itself, not to the embedded panel.
    EXPECT_EQ (registry.findTarget (TargetIds::panelNativeAudioSettingsDrawer)->component.get(), &drawer);
    EXPECT_EQ (registry.findTarget (TargetIds::panelNativeAudioSettingsDialog)->component.get(), &drawer);
    EXPECT_NE (dynamic_cast<juce::ComboBox*> (
                   registry.findTarget (TargetIds::controlNativeAudioSettingsSampleRate)->component.get()),
               nullptr);
    EXPECT_NE (registry.findTarget (TargetIds::controlNativeAudioSettingsMuteInput), nullptr);
}

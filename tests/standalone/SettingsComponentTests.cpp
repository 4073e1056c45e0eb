/*
 * The settings component is built on a holder with a fake device, and its layout, its link to the
 * holder's mute switch and its background are checked. The fixture supplies a new holder for each
 * test, and the tests build the component themselves, after any change to the holder that it
 * should see. Changes between toggle and holder arrive through the message loop, so those tests
 * pump messages until the value appears.
 */
#include "StandaloneTestSupport.h"
#include "TestSupport.h"

#include "standalone/HolderSettingsComponent.h"
#include "ui/foundation/LocaleManager.h"

#include <gtest/gtest.h>

using namespace standalonetest;

namespace
{
// The order of the members matters: the holder uses the folder and the processor pointer while it
// is built, and it is destroyed first, while its state folder still exists.
struct SettingsFixture : ::testing::Test
{
    ScratchFolder scratch;
    RecordingProcessor* processor = nullptr;
    CustomStandalonePluginHolder holder { makeTestOptions (scratch.folder, true, &processor) };
};
} // namespace

TEST_F (SettingsFixture, TheMuteToggleSitsAboveTheDeviceSelectorForEverySize)
{
    // Loaded before the component is built, because the label and button texts are compared in
    // English.
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    CustomStandalonePluginHolder::SettingsComponent settings (holder, holder.deviceManager, 2, 2);
    ASSERT_TRUE (settings.getMuteToggle().isVisible());
    EXPECT_EQ (settings.getFeedbackLabel().getText(), "Feedback Loop:");
    EXPECT_EQ (settings.getMuteToggle().getButtonText(), "Mute Audio Input");
    const auto i = settings.getDeviceSelector().getItemHeight();

    struct Case
    {
        int width, height;
        juce::Rectangle<int> toggle, selector;
    };

    // Toggle at (0.35 w, i / 2), 0.6 w by i; the selector below min(h, i) + min(h - that, i / 2)
    // (its height follows its own content).
    const Case cases[] {
        { 500, 550, { 175, i / 2, 300, i }, { 0, i + i / 2, 500, 550 - i - i / 2 } },
        { 333, 100, { 116, i / 2, 199, i }, { 0, i + i / 2, 333, 100 - i - i / 2 } },
        { 200, i, { 70, i / 2, 120, i }, { 0, i, 200, 0 } },
        { 200, i / 3, { 70, i / 2, 120, i }, { 0, i / 3, 200, 0 } },
    };

    // For a width of 333 the toggle starts at 116 (116.55 cut down) and is 199 wide (199.8 cut
    // down). When the height is only i / 3, the selector starts at i / 3 + min (0, i / 2) = i / 3,
    // while the toggle keeps its place and size.
    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (juce::String (testCase.width) + "x" + juce::String (testCase.height));
        settings.setSize (testCase.width, testCase.height);
        EXPECT_EQ (settings.getMuteToggle().getBounds(), testCase.toggle);
        const auto selector = settings.getDeviceSelector().getBounds();
        EXPECT_EQ (selector.getPosition(), testCase.selector.getPosition());
        EXPECT_EQ (selector.getWidth(), testCase.selector.getWidth());
    }
}

TEST_F (SettingsFixture, TheToggleAndTheHoldersSwitchFollowEachOther)
{
    CustomStandalonePluginHolder::SettingsComponent settings (holder, holder.deviceManager, 2, 2);
    EXPECT_TRUE (settings.getMuteToggle().getToggleState());

    // triggerClick only posts the click, so nothing has changed yet when it returns. The holder's
    // Value and the muteInput flag are awaited one after the other, as the flag may follow later.
    settings.getMuteToggle().triggerClick();
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return ! (bool) holder.shouldMuteInput.getValue(); }));
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return ! holder.muteInput.load(); }));

    holder.shouldMuteInput = true;
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return settings.getMuteToggle().getToggleState(); }));
}

TEST_F (SettingsFixture, WithoutAFeedbackLoopOnlyTheSelectorIsShownAndFillsTheComponent)
{
    // Set before the component is built, since the toggle is expected to have no parent at all,
    // not just to be hidden.
    holder.processorHasPotentialFeedbackLoop = false;
    CustomStandalonePluginHolder::SettingsComponent settings (holder, holder.deviceManager, 0, 2);
    settings.setSize (500, 550);

    EXPECT_FALSE (settings.getMuteToggle().isVisible());
    EXPECT_EQ (settings.getMuteToggle().getParentComponent(), nullptr);
    EXPECT_EQ (settings.getDeviceSelector().getPosition(), juce::Point<int> (0, 0));
    EXPECT_EQ (settings.getDeviceSelector().getWidth(), 500);
}

TEST_F (SettingsFixture, PaintsItsBackgroundWithTheWindowBackgroundColour)
{
    CustomStandalonePluginHolder::SettingsComponent settings (holder, holder.deviceManager, 2, 2);
    settings.setSize (500, 550);
    EXPECT_TRUE (settings.isOpaque());

    // The image starts fully transparent, so a pixel that paint leaves out cannot match the
    // background colour. An opaque component has to fill its whole area, hence the two opposite
    // corners and a point inside.
    juce::Image image (juce::Image::ARGB, 500, 550, true);
    {
        // The inner scope ends the Graphics object before the pixels are read.
        juce::Graphics g (image);
        settings.paint (g);
    }
    const auto expected = settings.getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    for (const auto& point : { juce::Point<int> (0, 0), juce::Point<int> (250, 300), juce::Point<int> (499, 549) })
        EXPECT_EQ (image.getPixelAt (point.x, point.y).getARGB(), expected.getARGB()) << point.toString();
}

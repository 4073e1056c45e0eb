#include "EditorTestSupport.h"
#include "platform/OutputVolume.h"
#include "standalone/ui/AudioSettingsDrawerPanel.h"
#include "StandInStandaloneWindow.h"
#include "ui/DesktopTestSupport.h"
#include "ui/SlideTestSupport.h"
#include "ui/editor/RightSlidePanelHost.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/panels/SettingsGeneralPanel.h"

// Pictures of the drawers: a half-open drawer over stripes, and the audio-settings drawer of a
// standalone-form editor in a real window.

namespace
{

// Compares exact ARGB values, so a pixel that is tinted or blended even slightly no longer counts
// as a stripe. That lets one check serve both ways: true outside the drawer, false inside it.
bool isStripeColour (juce::Colour c, const slidetest::StripedParent& stripes)
{
    return c.getARGB() == stripes.a.getARGB() || c.getARGB() == stripes.b.getARGB();
}
} // namespace

TEST (DrawerScreenshots, AHalfOpenDrawerOverStripes)
{
    ScopedInterfaceFonts fonts;
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    auto processor = editortest::makeProcessorWith();

    slidetest::StripedParent stripes;
    stripes.setSize (960, 780);
    RightSlidePanelHost host;
    auto panel = std::make_unique<SettingsGeneralPanel> (processor->getMainParameters());
    host.setContent (std::move (panel));
    stripes.addChildComponent (host);
    host.jumpToProgress (0.5f);
    // At rest a 420 wide drawer would start at 960 - 420 = 540; half progress leaves it 210
    // further right, at 750, with its right half beyond the parent's edge at 960. The height is
    // 780 less the 40 above it.
    ASSERT_EQ (host.getBounds(), juce::Rectangle<int> (750, 40, 420, 740));

    const auto image = stripes.createComponentSnapshot (stripes.getLocalBounds());
    editortest::savePng (image, "drawer-half-over-stripes");

    // Left of the drawer and above it the stripes are untouched; inside, blurred, tinted glass.
    for (auto [x, y] : { std::pair { 740, 400 }, std::pair { 10, 10 }, std::pair { 900, 20 } })
        EXPECT_TRUE (isStripeColour (image.getPixelAt (x, y), stripes)) << x << ", " << y;
    int stripeLike = 0;
    // Fifty samples along one row, from 10 pixels inside the drawer's left edge to the parent's
    // right edge.
    for (int x = 760; x < 960; x += 4)
        stripeLike += isStripeColour (image.getPixelAt (x, 500), stripes) ? 1 : 0;
    EXPECT_EQ (stripeLike, 0);
    // The glass is the blurred mix of both stripes under a dark tint: darker than either, evenly.
    const auto a = image.getPixelAt (800, 500), b = image.getPixelAt (810, 500);
    EXPECT_LT (a.getBrightness(), stripes.b.getBrightness());
    EXPECT_NEAR (a.getBrightness(), b.getBrightness(), 0.08f);
}

TEST (DrawerScreenshots, AClickOnTheAudioSettingsButtonOfAStandaloneEditorSlidesItsDrawerIn)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs an X display";

    ScopedInterfaceFonts fonts;
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    // With this in place the drawer gets its system volume section, which is asserted below; the
    // plug-in form has none.
    StandInStandaloneWindow standalone;
    platform::FakeOutputVolumeSystem volumes; // never the machine's own mixer
    volumes.addEndpoint ("System Default", 0.4f, false, true);
    platform::ScopedOutputVolumeSystem volumeScope (volumes);
    auto processor = editortest::makeProcessorWith();
    auto editor = std::make_unique<NEVOLimiterAudioProcessorEditorV2> (*processor, processor->getMainParameters());

    // Where the top bar's audio-settings button sits, wired as the top bar wires it.
    juce::TextButton button ("audio settings");
    editor->addAndMakeVisible (button);
    const auto w = editor->getWidth();
    button.setBounds (w - 40, 5, 30, 30);
    button.onClick = [&] { editor->openAudioSettingsDrawer(); };

    editor->setTopLeftPosition (40, 40);
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);
    testsupport::pumpMessages (30);
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);

    // The button spans w - 40 to w - 10 and 5 to 35, which puts its centre at w - 25, 20. The
    // editor is itself the desktop window, so its own coordinates are the peer's.
    const juce::Point<float> centre ((float) w - 25.0f, 20.0f);
    const auto now = juce::Time::currentTimeMillis();
    // Move, press and release at one spot, 10 and 50 ms apart, make one click. Going through the
    // peer includes finding the component under the pointer, which calling onClick would bypass.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, centre, {},
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, centre,
                            juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, now + 10);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, centre, {},
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            now + 60);

    auto* host = editor->getAudioSettingsHost();
    ASSERT_NE (host, nullptr) << "the click opened the drawer";
    ASSERT_NE (editor->getAudioSettingsPanel()->getVolumeSection(), nullptr) << "the standalone form's drawer";
    // No manual clock is set here, so the slide needs real time and a running message loop.
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return host->getProgress() >= 1.0f; }, 3000));
    testsupport::pumpMessages (30);

    EXPECT_EQ (host->getX(), w - 420);
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    editortest::savePng (image, "standalone-audio-settings-drawer");
    // The drawer's glass and outline start at W - 420; left of it lies the editor's own background.
    EXPECT_NE (image.getPixelAt (w - 210, 400).getARGB(), image.getPixelAt (w - 430, 400).getARGB());

    // The button is a local that the editor does not own, so it is detached before the editor is
    // destroyed.
    editor->removeChildComponent (&button);
    editor->removeFromDesktop();
    editor.reset();
    testsupport::pumpMessages (30);
}

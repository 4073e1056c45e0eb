/*
 * Exercises the dialog with the audio device settings: opening it, closing it, its colours and
 * drawing, its mute switch and the targets it registers for demos. The caller holds both the
 * dialog pointer and the look-and-feel owner and passes them to show and close, which fill and
 * clear them. The dialog can disappear by itself when a user closes it, while the look-and-feel
 * stays with its owner for the next show. A close through the helper also releases the
 * look-and-feel, but with a delay, so tests pump messages before they check or tear down. The
 * tests without the fixture cover helpers and content that need no window.
 */
#include "AudioSettingsTestSupport.h"

#include "standalone/ui/NativeAudioSettingsDialog.h"
#include "ui/backgrounds/DynamicBackgroundContainer.h"
#include "ui/foundation/ThemeColours.h"

using namespace audiosettingstest;
using Dialog = NativeAudioSettingsDialog;

namespace
{
struct NativeAudioDialogTest : StandaloneWindowFixture
{
    // The dialog works on the device manager obtained from the fixture, so it is closed before the
    // base class tears that down. Pumping in between gives the look-and-feel, which outlives the
    // close for a moment, time to go.
    void TearDown() override
    {
        Dialog::close (dialog, lookAndFeel);
        testsupport::pumpMessages (300);
        StandaloneWindowFixture::TearDown();
    }

    // Calling this again while a dialog is open returns the existing one, because show sees it
    // through the dialog member.
    Dialog::DialogPointer open (juce::Component* parent = nullptr)
    {
        return Dialog::show (parent, deviceManager(), dialog, lookAndFeel, &tree.state);
    }

    // Looks the wrapper up anew in each call, so no pointer goes stale when the dialog is rebuilt.
    // Without a dialog the result is null, as both the search and the cast pass null through;
    // callers assert before using it.
    Dialog::BorderedContentWrapper* wrapper()
    {
        return dynamic_cast<Dialog::BorderedContentWrapper*> (
            Dialog::findComponentById (dialog.getComponent(), "demo.nativeAudio.wrapper"));
    }

    // Becomes null when the dialog is deleted, even if the dialog deletes itself.
    Dialog::DialogPointer dialog;
    // Separate from the dialog so that it can survive a user's close and be used again.
    Dialog::LookAndFeelOwner lookAndFeel;
};

// Counts dialog windows on the whole desktop, so a second one shows up even if the fixture's
// pointer does not refer to it.
int countDialogs()
{
    int count = 0;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (dynamic_cast<juce::DialogWindow*> (juce::Desktop::getInstance().getComponent (i)) != nullptr)
            ++count;
    return count;
}

/** The 30 colour ids of the dialog's look-and-feel and the theme colour each must hold. */
std::vector<std::pair<int, juce::Colour>> expectedColourTable()
{
    using namespace ThemeColours;
    // Built afresh in each call, so a call made after a theme change reads the colours in force
    // then. The popup background's alpha of 0xf2 is 242 of 255, about 95 % opaque.
    return {
        { juce::ResizableWindow::backgroundColourId, bg000000V2 },
        { juce::ComboBox::backgroundColourId, backgroundTintedV4 },
        { juce::ComboBox::textColourId, textOnTheme },
        { juce::ComboBox::outlineColourId, accentSecondaryV3 },
        { juce::ComboBox::arrowColourId, textOnTheme },
        { juce::ComboBox::focusedOutlineColourId, accentPrimaryV11 },
        { juce::PopupMenu::backgroundColourId, bg060010V5.withAlpha ((juce::uint8) 0xf2) },
        { juce::PopupMenu::textColourId, textOnTheme },
        { juce::PopupMenu::highlightedBackgroundColourId, accentPrimaryV11 },
        { juce::PopupMenu::highlightedTextColourId, textOnTheme },
        { juce::Label::textColourId, textOnTheme },
        { juce::Label::backgroundColourId, juce::Colour (0x00000000) },
        { juce::TextButton::buttonColourId, backgroundTintedV4 },
        { juce::TextButton::buttonOnColourId, accentPrimaryV11 },
        { juce::TextButton::textColourOffId, textOnTheme },
        { juce::TextButton::textColourOnId, textOnTheme },
        { juce::ListBox::backgroundColourId, backgroundTintedV4 },
        { juce::ListBox::textColourId, textOnTheme },
        { juce::ListBox::outlineColourId, accentSecondaryV3 },
        { juce::ToggleButton::textColourId, textOnTheme },
        { juce::ToggleButton::tickColourId, accentPrimaryV11 },
        { juce::ToggleButton::tickDisabledColourId, juce::Colour (0xff555555) },
        { juce::AlertWindow::backgroundColourId, bg000000V2 },
        { juce::AlertWindow::textColourId, textOnTheme },
        { juce::AlertWindow::outlineColourId, accentSecondaryV3 },
        { juce::ScrollBar::backgroundColourId, backgroundTintedV4 },
        { juce::ScrollBar::thumbColourId, accentSecondaryV3 },
        { juce::ScrollBar::trackColourId, backgroundTintedV4 },
        { juce::GroupComponent::outlineColourId, accentSecondaryV3 },
        { juce::GroupComponent::textColourId, textOnTheme },
    };
}
} // namespace

TEST_F (NativeAudioDialogTest, TwoShowsBuildOneDialogWithItsSizes)
{
    const auto first = open();
    ASSERT_NE (first.getComponent(), nullptr);
    // Addresses are compared after the second show: the same address means that nothing was built
    // again.
    auto* lookAndFeelBefore = lookAndFeel.get();
    ASSERT_NE (lookAndFeelBefore, nullptr);
    EXPECT_EQ (countDialogs(), 1);

    const auto second = open();
    EXPECT_EQ (second.getComponent(), first.getComponent());
    EXPECT_EQ (lookAndFeel.get(), lookAndFeelBefore);
    EXPECT_EQ (countDialogs(), 1);

    EXPECT_EQ (dialog->getName(), "Audio Settings");
    EXPECT_FALSE (dialog->isUsingNativeTitleBar());
    EXPECT_FALSE (dialog->isResizable());
    ASSERT_NE (wrapper(), nullptr);
    // The wrapper adds a 12 px border on each side of the viewport: 450 + 24 = 474 wide and 440 +
    // 24 = 464 high. The content is 400 px high and so fits the 440 px viewport without vertical
    // scrolling.
    EXPECT_EQ (wrapper()->getWidth(), 474);
    EXPECT_EQ (wrapper()->getHeight(), 464);
    EXPECT_EQ (wrapper()->getContent().getWidth(), 450);
    EXPECT_EQ (wrapper()->getContent().getHeight(), 400);
    EXPECT_EQ (wrapper()->getViewport().getBounds(), juce::Rectangle<int> (12, 12, 450, 440));
    EXPECT_EQ (wrapper()->getViewport().getScrollBarThickness(), 10);
    EXPECT_FALSE (wrapper()->getViewport().isHorizontalScrollBarShown());
    ASSERT_NE (wrapper()->getBackground(), nullptr);
    EXPECT_EQ (wrapper()->getBackground()->getBounds(), wrapper()->getLocalBounds());
    // The selector must draw with the dialog's own look-and-feel, not the application's default.
    EXPECT_EQ (&wrapper()->getContent().getSelector().getLookAndFeel(), lookAndFeel.get());
    // Inset by 5 px on both sides: 450 - 10 = 440. The toggle ends at y 30, which leaves a gap of
    // 10 px before the selector at 40.
    EXPECT_EQ (wrapper()->getContent().getMuteToggle().getBounds(), juce::Rectangle<int> (5, 0, 440, 30));
    // The framework's selector takes the height of what it shows, here less than the 360 px it was given.
    const auto selectorBounds = wrapper()->getContent().getSelector().getBounds();
    EXPECT_EQ (selectorBounds.getPosition(), juce::Point<int> (0, 40));
    EXPECT_EQ (selectorBounds.getWidth(), 450);
    EXPECT_LE (selectorBounds.getHeight(), 360);
}

TEST_F (NativeAudioDialogTest, AParentInsideTheEditorWindowCentresTheDialogOverThatWindow)
{
    // The editor is a child of the window, so the dialog has to find the window around it and not
    // centre on the component it was given.
    auto* editor = window->getContentComponent();
    ASSERT_NE (editor, nullptr);
    ASSERT_NE (editor->getParentComponent(), nullptr);
    window->setBounds (100, 80, 700, 600);
    open (editor);
    ASSERT_NE (dialog.getComponent(), nullptr);
    // Read from the window after opening. The bounds set above would give (450, 380), but the
    // window system may have shifted them.
    const auto centre = window->getScreenBounds().getCentre();
    // Two pixels of tolerance allow for rounding when sizes are odd.
    EXPECT_LE (std::abs (dialog->getScreenBounds().getCentreX() - centre.x), 2);
    EXPECT_LE (std::abs (dialog->getScreenBounds().getCentreY() - centre.y), 2);
}

TEST_F (NativeAudioDialogTest, TheLookAndFeelOutlivesCloseByAQuarterSecond)
{
    open();
    // A weak reference does not keep the object alive and turns null when it is deleted, so it can
    // tell when that happens.
    juce::WeakReference<juce::LookAndFeel> kept (lookAndFeel.get());
    // Taken before the close, so the measured time cannot come out shorter than the real one and
    // the lower bound of 250 ms holds.
    const auto closedAtMs = juce::Time::getMillisecondCounterHiRes();
    Dialog::close (dialog, lookAndFeel);

    // Both of the caller's pointers are empty at once although the object still exists: close has
    // taken it over from its owner.
    EXPECT_EQ (dialog.getComponent(), nullptr);
    EXPECT_EQ (lookAndFeel, nullptr);
    EXPECT_NE (kept.get(), nullptr);
    // It goes a quarter second after the close, also when the framework's timer thread has idled before (its
    // one-shot timers then fire early); a busy machine can only delay that, so the time it lived is measured.
    testsupport::pumpUntil ([&] { return kept.get() == nullptr; }, 2000);
    const auto livedMs = juce::Time::getMillisecondCounterHiRes() - closedAtMs;
    EXPECT_EQ (kept.get(), nullptr);
    EXPECT_GE (livedMs, 250.0);
    EXPECT_EQ (countDialogs(), 0);
}

TEST_F (NativeAudioDialogTest, AfterAUserCloseTheKeptLookAndFeelIsRefreshedAndReused)
{
    // Puts the default theme back when the test ends, so the changed seeds do not reach later
    // tests.
    widgettest::DefaultThemeAfterTest restoreTheme;
    open();
    auto* kept = lookAndFeel.get();
    // The title-bar "X": the dialog deletes itself.
    dialog->closeButtonPressed();
    // The dialog is deleted some time after the click, so its pointer is polled.
    testsupport::pumpUntil ([&] { return dialog.getComponent() == nullptr; }, 2000);
    ASSERT_EQ (dialog.getComponent(), nullptr);
    // Only the dialog went away; Dialog::close was not called, so the owner still holds the
    // look-and-feel.
    ASSERT_EQ (lookAndFeel.get(), kept);

    auto seeds = Theme::ThemeManager::getInstance().getSeeds();
    seeds.accentPrimary = juce::Colour (0xff18b0a0);
    seeds.accentSecondary = juce::Colour (0xffe0a020);
    Theme::ThemeManager::getInstance().setSeeds (seeds);
    // There is no dialog at this point, so the refresh must update the kept look-and-feel without
    // one.
    Dialog::refreshTheme (dialog, lookAndFeel);

    // Colours are compared as hex text, which makes a failure readable; the id is printed with it.
    for (const auto& [id, colour] : expectedColourTable())
        EXPECT_EQ (widgettest::hex (kept->findColour (id)), widgettest::hex (colour))
            << "colour id 0x" << std::hex << id;
    // Guards the table itself, so that a dropped row does not quietly reduce what is checked.
    EXPECT_EQ (expectedColourTable().size(), 30u);

    open();
    EXPECT_EQ (lookAndFeel.get(), kept) << "the next show reuses it";
}

TEST_F (NativeAudioDialogTest, MenuItemsAreUpperCaseWithoutTicks)
{
    Dialog::NativeAudioLookAndFeel lf;
    // Draws one item on a fresh backdrop, so two results can be compared pixel by pixel. The flags
    // after the area are separator, active, highlighted, ticked and submenu.
    const auto drawItem = [&] (const juce::String& text, bool ticked)
    {
        auto image = widgettest::backdropImage (200, 24);
        juce::Graphics g (image);
        lf.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, true, false, ticked, true, text, "Ctrl+X", nullptr, nullptr);
        return image;
    };
    // Walks over the size of the first image, so both must be equally large, as images from
    // drawItem are.
    const auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    EXPECT_TRUE (same (drawItem ("48000 hz", false), drawItem ("48000 HZ", false))) << "drawn in upper case";
    EXPECT_TRUE (same (drawItem ("Speakers", true), drawItem ("SPEAKERS", false))) << "no tick, arrow or shortcut";
    // The counter-check: if nothing were drawn, the two comparisons above would pass as well.
    EXPECT_FALSE (same (drawItem ("Speakers", false), drawItem ("Other", false)));
}

TEST_F (NativeAudioDialogTest, TheCloseButtonIsABoldXAndOtherButtonsAreBold14)
{
    Dialog::NativeAudioLookAndFeel lf;
    // The look-and-feel hands over a new button that the caller must delete, so it goes straight
    // into a unique_ptr.
    std::unique_ptr<juce::Button> close (lf.createDocumentWindowButton (juce::DocumentWindow::closeButton));
    auto* closeText = dynamic_cast<juce::TextButton*> (close.get());
    ASSERT_NE (closeText, nullptr);
    EXPECT_EQ (closeText->getButtonText(), "X");
    EXPECT_EQ (closeText->findColour (juce::TextButton::textColourOffId), ThemeColours::textOnTheme);

    const auto xFont = lf.getTextButtonFont (*closeText, 22);
    EXPECT_FLOAT_EQ (xFont.getHeight(), 11.0f);
    EXPECT_TRUE (xFont.isBold());

    juce::TextButton test ("Test");
    // The same button height of 22 is passed as for the X, so the different font size comes from
    // the button and not from the height.
    const auto font = lf.getTextButtonFont (test, 22);
    EXPECT_FLOAT_EQ (font.getHeight(), 14.0f);
    EXPECT_TRUE (font.isBold());

    // Placed at the right of the title bar, 22 px square, vertically centred.
    juce::DocumentWindow documentWindow ("w", juce::Colours::black, 0);
    // The minimise and maximise buttons are null and must be tolerated. With a 400 x 30 bar, x is
    // 400 - 22 - 4 = 374 and y is (30 - 22) / 2 = 4.
    lf.positionDocumentWindowButtons (documentWindow, 0, 0, 400, 30, nullptr, nullptr, close.get(), false);
    EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (374, 4, 22, 22));

    // Translucent black field.
    closeText->setSize (22, 22);
    auto image = widgettest::backdropImage (22, 22, juce::Colours::white);
    juce::Graphics g (image);
    // Paints the background without the text, so the centre pixel shows the field alone. Black
    // with alpha 0x33 is 51 of 255, or 20 %, which turns white into a grey of about 204.
    lf.drawButtonBackground (g, *closeText, {}, false, false);
    EXPECT_TRUE (
        widgettest::pixelNear (image, 11, 11, widgettest::over (juce::Colours::white, juce::Colour (0x33000000))));
}

TEST_F (NativeAudioDialogTest, TheTitleBarIsBlackAwayFromItsStripsAndText)
{
    open();
    ASSERT_NE (dialog.getComponent(), nullptr);
    const auto titleHeight = dialog->getTitleBarHeight();
    ASSERT_GT (titleHeight, 10);

    const auto image = dialog->createComponentSnapshot (dialog->getLocalBounds());
    const auto border = dialog->getBorderThickness();
    // Halfway down the title bar, measured from inside the window's border.
    const auto y = border.getTop() + titleHeight / 2;
    // A tolerance of 0 asks for exact black.
    EXPECT_TRUE (widgettest::pixelNear (image, border.getLeft() + 12, y, juce::Colour (0xff000000), 0));
    EXPECT_TRUE (widgettest::pixelNear (image, border.getLeft() + 60, y, juce::Colour (0xff000000), 0));
    // The left strip shows the gradient's start.
    EXPECT_FALSE (widgettest::pixelNear (image, border.getLeft(), y, juce::Colour (0xff000000), 8));

    saveScreenshot (image, "native-dialog");
}

TEST_F (NativeAudioDialogTest, TheMuteTargetClicksOnlyForAChange)
{
    // Unmuted before opening, because the toggle starts muted when there is no window; an unset
    // toggle therefore proves that it read the window's state.
    window->setInputMuted (false);
    open();
    ASSERT_NE (wrapper(), nullptr);
    auto& toggle = wrapper()->getContent().getMuteToggle();
    EXPECT_FALSE (toggle.getToggleState()) << "from the window";

    TargetRegistry registry;
    Dialog::DemoTargetIds ids { "panel.nativeAudioSettingsDialog",          "panel.nativeAudioSettingsViewport",
                                "panel.nativeAudioSettingsDeviceSelector",  "control.nativeAudioSettings.muteInput",
                                "control.nativeAudioSettings.outputDevice", "control.nativeAudioSettings.inputDevice",
                                "control.nativeAudioSettings.sampleRate",   "control.nativeAudioSettings.bufferSize" };
    Dialog::registerDemoTargets (registry, dialog.getComponent(), ids);
    EXPECT_EQ (registry.findTarget (ids.dialogId)->component.get(), dialog.getComponent());
    EXPECT_EQ (registry.findTarget (ids.viewportId)->component.get(), &wrapper()->getViewport());
    // The sample rate has no component of its own here: its target is the whole device selector.
    EXPECT_EQ (registry.findTarget (ids.sampleRateId)->component.get(), &wrapper()->getContent().getSelector());
    const auto* target = registry.findTarget (ids.muteInputId);
    ASSERT_NE (target, nullptr);
    EXPECT_EQ (target->kind, "toggle");
    EXPECT_EQ ((double) target->getValue(), 0.0);

    // Values below one half mean off. The toggle is already off, so 0.3 must not cause a click,
    // which would flip it to on.
    target->setValue (0.3);
    // Gives a wrong click time to arrive before the state is checked.
    testsupport::pumpMessages (50);
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_FALSE (window->isInputMuted());

    // 0.7 means on and differs from the current state, so the target clicks and the change travels
    // through the toggle to the window.
    target->setValue (0.7);
    testsupport::pumpUntil ([&] { return window->isInputMuted(); }, 1000);
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_TRUE (window->isInputMuted()) << "the click reaches the window";
    EXPECT_EQ ((double) target->getValue(), 1.0);

    Dialog::registerDemoTargets (registry, nullptr, ids); // nothing happens
}

TEST (NativeAudioDialog, HelpersWalkAndFindComponents)
{
    juce::Component root, child, grandchild;
    root.addAndMakeVisible (child);
    child.addAndMakeVisible (grandchild);
    grandchild.setComponentID ("deep");
    EXPECT_EQ (Dialog::findComponentById (&root, "deep"), &grandchild);
    // An unknown id and a null root both give null, which lets callers search without checking the
    // dialog first.
    EXPECT_EQ (Dialog::findComponentById (&root, "none"), nullptr);
    EXPECT_EQ (Dialog::findComponentById (nullptr, "deep"), nullptr);

    Dialog::NativeAudioLookAndFeel lf;
    Dialog::applyLookAndFeelRecursively (&root, &lf);
    EXPECT_EQ (&grandchild.getLookAndFeel(), &lf);
    // The look-and-feel is declared after the components and so is destroyed before them. Clearing
    // it here leaves none of them pointing to it.
    Dialog::applyLookAndFeelRecursively (&root, nullptr);
    EXPECT_NE (&grandchild.getLookAndFeel(), &lf);
    Dialog::applyLookAndFeelRecursively (nullptr, &lf);
}

TEST (NativeAudioDialog, WithoutAWindowTheToggleStartsMutedAndClicksChangeNothingElse)
{
    // A precondition: a window left over from another test would supply its own mute state and
    // receive the click.
    ASSERT_EQ (StandaloneAccess::getInstance(), nullptr);
    // Not initialised, so the selector is built without an open audio device.
    juce::AudioDeviceManager manager;
    auto selector =
        std::make_unique<juce::AudioDeviceSelectorComponent> (manager, 0, 2, 0, 2, false, false, false, false);
    selector->setSize (450, 360);
    // The content takes over the selector. Its height is the 40 px above the selector plus the 360
    // px passed here.
    Dialog::AudioSettingsContent content (std::move (selector), true, 360);
    EXPECT_EQ (content.getWidth(), 450);
    EXPECT_EQ (content.getHeight(), 400);
    EXPECT_TRUE (content.getMuteToggle().getToggleState());
    // The synchronous notification runs the click handling inside this call, so the path without a
    // window has been taken by the next line.
    content.getMuteToggle().setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (content.getMuteToggle().getToggleState());
}

/*
 * Builds, themes and tears down a modal window around the framework's audio device selector. The
 * selector is nested with a mute switch in a content component, that in a viewport inside a
 * wrapper, and the wrapper in a dialog window which owns it. The caller holds the dialog pointer
 * and the look and feel, and passes both to show, refreshTheme and close. The look and feel must
 * outlive the components that use it, so close detaches it from the tree first and releases it
 * after a delay. Component ids set during construction let registerDemoTargets find the parts
 * again later.
 */
#include "standalone/ui/NativeAudioSettingsDialog.h"

#include "standalone/ui/AudioSettingsDrawing.h"
#include "standalone/ui/StandaloneAccess.h"
#include "ui/backgrounds/DynamicBackgroundContainer.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeColours.h"

namespace
{
// The selector height plus 40 for the mute row makes the content at least 400 high. The wrapper's
// 464 less two margins of 12 leaves a viewport of 440, so scrolling starts only once the content
// grows past that.
constexpr int nativeSelectorWidth = 450;
constexpr int nativeSelectorHeight = 360;
constexpr int wrapperHeight = 464;
constexpr int lookAndFeelGraceMs = 250;

// findComponentById returns the first match in the tree, so these ids must stay distinct.
const juce::String wrapperId { "demo.nativeAudio.wrapper" };
const juce::String viewportId { "demo.nativeAudio.viewport" };
const juce::String contentId { "demo.nativeAudio.content" };
const juce::String selectorId { "demo.nativeAudio.deviceSelector" };
const juce::String muteId { "demo.nativeAudio.muteInput" };

// Runs diagonally from the top left to the bottom right corner with a third colour halfway. The
// title bar and the window border both use it, so they share one look.
juce::ColourGradient titleGradient (float w, float h)
{
    juce::ColourGradient gradient (ThemeColours::accentSecondaryV3, 0.0f, 0.0f, ThemeColours::primaryC916eaV3, w, h,
                                   false);
    gradient.addColour (0.5, ThemeColours::accentPrimaryDeep);
    return gradient;
}

// Keeps the object until the deadline (milliseconds on the high-resolution counter). The framework's one-shot timers
// can fire early when their thread has been idle, so each call checks the clock and re-arms for what is left.
void keepUntil (std::shared_ptr<void> kept, double deadlineMs)
{
    const auto remainingMs = deadlineMs - juce::Time::getMillisecondCounterHiRes();
    // Past the deadline no new timer is armed, so this chain's last reference goes when the
    // current call and its callback end, and the object is deleted unless it is held elsewhere.
    if (remainingMs <= 0.0)
        return;
    // Rounding up, with a minimum of 1, avoids re-arming with a delay of zero. If a 250 ms wait
    // fires after 240.4 ms, 9.6 ms are left and the next timer gets 10.
    juce::Timer::callAfterDelay (juce::jmax (1, (int) std::ceil (remainingMs)),
                                 [kept, deadlineMs] { keepUntil (kept, deadlineMs); });
}
} // namespace

using LookAndFeel = NativeAudioSettingsDialog::NativeAudioLookAndFeel;

//==============================================================================
LookAndFeel::NativeAudioLookAndFeel() { refreshTheme(); }

// setColour stores copies, so widgets drawn by the framework's own code keep the old theme until
// this runs again. The drawing methods below that read ThemeColours directly pick up a new theme
// at their next repaint. Nothing is repainted here; the caller has to do that.
void LookAndFeel::refreshTheme()
{
    const auto text = ThemeColours::textOnTheme;
    const auto body = ThemeColours::backgroundTintedV4;
    const auto outline = ThemeColours::accentSecondaryV3;
    const auto accent = ThemeColours::accentPrimaryV11;
    const auto window = ThemeColours::bg000000V2;

    setColour (juce::ResizableWindow::backgroundColourId, window);
    setColour (juce::ComboBox::backgroundColourId, body);
    setColour (juce::ComboBox::textColourId, text);
    setColour (juce::ComboBox::outlineColourId, outline);
    setColour (juce::ComboBox::arrowColourId, text);
    setColour (juce::ComboBox::focusedOutlineColourId, accent);
    // The cast picks the withAlpha overload that takes 0 to 255 instead of 0.0 to 1.0; 0xf2 is
    // 242, about 95 percent opaque.
    setColour (juce::PopupMenu::backgroundColourId, ThemeColours::bg060010V5.withAlpha ((juce::uint8) 0xf2));
    setColour (juce::PopupMenu::textColourId, text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accent);
    setColour (juce::PopupMenu::highlightedTextColourId, text);
    setColour (juce::Label::textColourId, text);
    setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::TextButton::buttonColourId, body);
    setColour (juce::TextButton::buttonOnColourId, accent);
    setColour (juce::TextButton::textColourOffId, text);
    setColour (juce::TextButton::textColourOnId, text);
    setColour (juce::ListBox::backgroundColourId, body);
    setColour (juce::ListBox::textColourId, text);
    setColour (juce::ListBox::outlineColourId, outline);
    setColour (juce::ToggleButton::textColourId, text);
    setColour (juce::ToggleButton::tickColourId, accent);
    setColour (juce::ToggleButton::tickDisabledColourId, juce::Colour (0xff555555));
    setColour (juce::AlertWindow::backgroundColourId, window);
    setColour (juce::AlertWindow::textColourId, text);
    setColour (juce::AlertWindow::outlineColourId, outline);
    setColour (juce::ScrollBar::backgroundColourId, body);
    setColour (juce::ScrollBar::thumbColourId, outline);
    setColour (juce::ScrollBar::trackColourId, body);
    setColour (juce::GroupComponent::outlineColourId, outline);
    setColour (juce::GroupComponent::textColourId, text);
}

void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox&)
{
    const auto w = (float) width;
    const auto h = (float) height;
    // Inset by half the 1.4 stroke: at width 100 the body runs from 0.7 to 99.3, and the outline
    // reaches exactly 0 and 100. The jmax calls keep the size from going negative in a tiny box.
    const juce::Rectangle<float> body (0.7f, 0.7f, juce::jmax (0.0f, w - 1.4f), juce::jmax (0.0f, h - 1.4f));
    g.setColour (ThemeColours::backgroundTintedV4);
    g.fillRoundedRectangle (body, h * 0.5f);
    g.setGradientFill (juce::ColourGradient (ThemeColours::accentSecondaryV3, 0.0f, 0.0f,
                                             ThemeColours::accentPrimaryV11, w, h, false));
    g.drawRoundedRectangle (body, h * 0.5f, 1.4f);

    juce::Path chevron;
    // Placed from the right edge, 22 to 8 units in, and centred on the height; the button
    // rectangle passed by the framework is not used.
    chevron.startNewSubPath (w - 22.0f, h * 0.5f - 2.0f);
    chevron.lineTo (w - 15.0f, h * 0.5f + 3.0f);
    chevron.lineTo (w - 8.0f, h * 0.5f - 2.0f);
    g.setColour (ThemeColours::textOnTheme);
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&) { return makeFont (14.0f, true); }
juce::Font LookAndFeel::getPopupMenuFont() { return makeFont (14.0f, true); }
juce::Font LookAndFeel::getLabelFont (juce::Label&) { return makeFont (14.0f, false); }

void LookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                     bool isActive, bool isHighlighted, bool, bool, const juce::String& text,
                                     const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    AudioSettingsDrawing::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, text, 14.0f);
}

// The text "X" marks the window's close button, here and in drawButtonBackground. A different
// button with that text would get the same small font and square field, and changing the text in
// createDocumentWindowButton means changing these tests too.
juce::Font LookAndFeel::getTextButtonFont (juce::TextButton& button, int)
{
    return makeFont (button.getButtonText() == "X" ? 11.0f : 14.0f, true);
}

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted,
                                        bool down)
{
    const auto w = (float) juce::jmax (0, button.getWidth() - 1);
    const auto h = (float) juce::jmax (0, button.getHeight() - 1);

    if (button.getButtonText() == "X")
    {
        // For the 22 by 22 close button the field runs from 0.5 to 21.5, which keeps the one unit
        // outline inside. The corner of 12 is more than half of 21, so the framework limits it to
        // 10.5 and the field comes out round.
        const juce::Rectangle<float> field (0.5f, 0.5f, w, h);
        g.setColour (juce::Colour (highlighted ? 0x55000000u : 0x33000000u));
        g.fillRoundedRectangle (field, 12.0f);
        g.setColour (highlighted ? ThemeColours::textOnTheme
                                 : ThemeColours::textOnTheme.withAlpha ((juce::uint8) 0xaa));
        g.drawRoundedRectangle (field, 12.0f, 1.0f);
        return;
    }

    const auto r = h * 0.5f;
    // For a button 100 wide, w is 99 and the body runs from 1.2 to 98.8, so its 1.4 outline ends
    // at 0.5 and 99.5.
    const juce::Rectangle<float> body (1.2f, 1.2f, juce::jmax (0.0f, w - 1.4f), juce::jmax (0.0f, h - 1.4f));
    // Pressed and toggled on look the same and take precedence over hovering: the fill is then
    // about 90 percent opaque (0xe6) instead of 70 percent (0xb2), and the outline changes colours
    // as well.
    const auto on = down || button.getToggleState();

    if (on || highlighted)
    {
        const auto alpha = (juce::uint8) (on ? 0xe6 : 0xb2);
        g.setGradientFill (juce::ColourGradient (ThemeColours::accentPrimaryV11.withAlpha (alpha), 0.5f, 0.5f,
                                                 ThemeColours::accentPrimaryBright.withAlpha (alpha), w + 0.5f,
                                                 h + 0.5f, false));
    }
    else
        g.setColour (ThemeColours::backgroundTintedV4);
    g.fillRoundedRectangle (body, r);

    g.setGradientFill (on ? juce::ColourGradient (ThemeColours::secondaryA310bd, 0.5f, 0.5f,
                                                  ThemeColours::secondary5c1ce3, w + 0.5f, h + 0.5f, false)
                          : juce::ColourGradient (ThemeColours::accentSecondaryV3, 0.5f, 0.5f,
                                                  ThemeColours::accentPrimaryV11, w + 0.5f, h + 0.5f, false));
    g.drawRoundedRectangle (body, r, 1.4f);
}

// Only the close button is replaced; other types come from the base class. The window takes
// ownership of the returned button, so it is handed over as a raw pointer.
juce::Button* LookAndFeel::createDocumentWindowButton (int buttonType)
{
    if (buttonType != juce::DocumentWindow::closeButton)
        return juce::LookAndFeel_V4::createDocumentWindowButton (buttonType);

    auto* button = new juce::TextButton ("X");
    button->setColour (juce::TextButton::textColourOffId, ThemeColours::textOnTheme);
    button->setColour (juce::TextButton::textColourOnId, ThemeColours::textOnTheme);
    return button;
}

void LookAndFeel::positionDocumentWindowButtons (juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                                 int titleBarH, juce::Button*, juce::Button*, juce::Button* closeButton,
                                                 bool)
{
    // The pointer is null when the window has no close button. The button is 22 wide and starts 26
    // from the right edge, which leaves 4 free; in a bar 26 high it sits 2 from the top.
    if (closeButton != nullptr)
        closeButton->setBounds (titleBarX + titleBarW - 26, titleBarY + (titleBarH - 22) / 2, 22, 22);
}

void LookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h, int, int,
                                              const juce::Image*, bool)
{
    const auto fw = (float) w;
    const auto fh = (float) h;
    // The opaque fill has to come first, since the edge strips, the bottom line and the title are
    // drawn over it.
    g.setColour (ThemeColours::bg000000V2);
    g.fillRect (0, 0, w, h);

    g.setGradientFill (titleGradient (fw, fh));
    g.fillRect (0.0f, 0.0f, fw, 2.0f);
    g.fillRect (0.0f, 0.0f, 2.0f, fh);
    g.fillRect (fw - 2.0f, 0.0f, 2.0f, fh);

    g.setGradientFill (juce::ColourGradient (ThemeColours::accentSecondaryV3, 0.0f, fh - 1.0f,
                                             ThemeColours::accentPrimaryV11, fw, fh - 1.0f, false));
    g.fillRect (0.0f, fh - 1.0f, fw, 1.0f);

    g.setColour (ThemeColours::textOnTheme);
    g.setFont (makeFont (18.0f, true));
    g.drawText (window.getName(), 0, 0, w, h, juce::Justification::centred, true);
}

// Fills the whole window, not just its edge, so it must be painted before the title bar, as the
// framework's document window does.
void LookAndFeel::drawResizableWindowBorder (juce::Graphics& g, int w, int h, const juce::BorderSize<int>&,
                                             juce::ResizableWindow&)
{
    const auto fw = (float) w;
    const auto fh = (float) h;
    g.setColour (ThemeColours::bg000000V2);
    g.fillRect (0, 0, w, h);

    g.setGradientFill (titleGradient (fw, fh));
    g.drawRect (juce::Rectangle<float> (1.0f, 1.0f, juce::jmax (0.0f, fw - 2.0f), juce::jmax (0.0f, fh - 2.0f)), 2.0f);

    // A radial glow around the centre whose radius is the distance between the two points, 0.6 of
    // the height: 300 for a window 500 high. It fades from alpha 0x20, about 13 percent, to zero
    // in the same colour.
    g.setGradientFill (juce::ColourGradient (ThemeColours::accentPrimaryDeep.withAlpha ((juce::uint8) 0x20), fw * 0.5f,
                                             fh * 0.5f, ThemeColours::accentPrimaryDeep.withAlpha ((juce::uint8) 0),
                                             fw * 0.5f + fh * 0.6f, fh * 0.5f, true));
    g.fillRect (juce::Rectangle<float> (2.0f, 2.0f, juce::jmax (0.0f, fw - 4.0f), juce::jmax (0.0f, fh - 4.0f)));
}

void LookAndFeel::drawGroupComponentOutline (juce::Graphics& g, int width, int height, const juce::String& text,
                                             const juce::Justification&, juce::GroupComponent&)
{
    AudioSettingsDrawing::drawGroupOutline (g, width, height, text, 15.0f);
}

//==============================================================================
NativeAudioSettingsDialog::AudioSettingsContent::AudioSettingsContent (
    std::unique_ptr<juce::AudioDeviceSelectorComponent> selector, bool initiallyMuted, int selectorHeightGiven)
    : deviceSelector (std::move (selector)), minimumHeight (selectorHeightGiven + 40)
{
    setComponentID (contentId);
    deviceSelector->setComponentID (selectorId);
    addAndMakeVisible (*deviceSelector);

    muteToggle.setComponentID (muteId);
    // Set without notification, because showing the current state must not count as a request to
    // change it.
    muteToggle.setToggleState (initiallyMuted, juce::dontSendNotification);
    // The button flips its state before onClick runs, so the value read here is the new one. The
    // access object is looked up at each click, and without one the click changes only the switch.
    muteToggle.onClick = [this]
    {
        if (auto* access = StandaloneAccess::getInstance())
            access->setInputMuted (muteToggle.getToggleState());
    };
    addAndMakeVisible (muteToggle);

    // With the sizes used by show this gives 450 by max (400, 360 + 40) = 400. The listener is
    // added only afterwards, so the first layout does not call back into componentMovedOrResized.
    setSize (deviceSelector->getWidth(), juce::jmax (minimumHeight, deviceSelector->getHeight() + 40));
    deviceSelector->addComponentListener (this);
}

NativeAudioSettingsDialog::AudioSettingsContent::~AudioSettingsContent()
{
    // The selector is a member and is destroyed after this body, so it must stop calling this
    // listener before then.
    deviceSelector->removeComponentListener (this);
}

// Lets the content follow a selector that changes its own height, which the viewport then scrolls.
// A selector 480 high at y 40 gives a content height of 520. setSize runs resized, which gives the
// selector 520 - 40 = 480 again; an unchanged size triggers no further callback, so the exchange
// ends. Moves alone are ignored.
void NativeAudioSettingsDialog::AudioSettingsContent::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized)
        setSize (getWidth(), juce::jmax (minimumHeight, deviceSelector->getBottom()));
}

void NativeAudioSettingsDialog::AudioSettingsContent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The switch gets its space first, then the gap, and the selector takes the rest. Height 400
    // gives 30, 10 and 360; height 35 gives 30, 5 and 0.
    const auto toggleHeight = h <= 0 ? 0 : juce::jmin (h, 30);
    const auto gap = juce::jmin (h - toggleHeight, 10);
    muteToggle.setBounds (5, 0, juce::jmax (0, w - 10), toggleHeight);
    deviceSelector->setBounds (0, toggleHeight + gap, w, juce::jmax (0, h - toggleHeight - gap));
}

// Takes ownership of the content. The background is made only when a parameter tree is given, so
// the other methods have to test it for null.
NativeAudioSettingsDialog::BorderedContentWrapper::BorderedContentWrapper (std::unique_ptr<AudioSettingsContent> owned,
                                                                           juce::AudioProcessorValueTreeState* tree)
    : content (std::move (owned))
{
    setComponentID (wrapperId);

    if (tree != nullptr)
    {
        background = std::make_unique<DynamicBackgroundContainer> (*tree, true);
        addAndMakeVisible (*background);
        background->toBack();
    }

    viewport.setComponentID (viewportId);
    // False means the viewport does not delete the content, which stays owned by the unique
    // pointer in this class.
    viewport.setViewedComponent (content.get(), false);
    viewport.setScrollBarsShown (true, false, false, false);
    viewport.setScrollBarThickness (10);
    addAndMakeVisible (viewport);

    // Comes last because it triggers resized, which places the background and the viewport. The 24
    // is the two side margins of 12, so a content width of 450 gives 474.
    setSize (content->getWidth() + 24, wrapperHeight);
}

NativeAudioSettingsDialog::BorderedContentWrapper::~BorderedContentWrapper()
{
    // Detaches the content first, so the viewport holds no link to it whichever of the two members
    // is destroyed first.
    viewport.setViewedComponent (nullptr, false);
}

void NativeAudioSettingsDialog::BorderedContentWrapper::resized()
{
    if (background != nullptr)
    {
        background->setBounds (getLocalBounds());
        // Called after setBounds so that the background already has its new size.
        background->captureSnapshot();
    }
    viewport.setBounds (12, 12, juce::jmax (0, getWidth() - 24), juce::jmax (0, getHeight() - 24));
}

void NativeAudioSettingsDialog::BorderedContentWrapper::paint (juce::Graphics& g)
{
    if (background != nullptr)
        g.fillAll (juce::Colour (0x40000000));
}

//==============================================================================
NativeAudioSettingsDialog::DialogPointer NativeAudioSettingsDialog::show (juce::Component* parent,
                                                                          juce::AudioDeviceManager& deviceManager,
                                                                          DialogPointer& dialog,
                                                                          LookAndFeelOwner& lookAndFeel,
                                                                          juce::AudioProcessorValueTreeState* tree)
{
    // A dialog that is showing is brought to the front and returned, so repeated calls do not open
    // a second one. One that exists but is hidden is torn down together with its look and feel,
    // and a new one is built below.
    if (dialog != nullptr)
    {
        if (dialog->isShowing())
        {
            dialog->toFront (true);
            return dialog;
        }
        close (dialog, lookAndFeel);
    }

    // A look and feel left from a dialog that was dismissed and deleted by the framework is used
    // again; it carries the colours of its last refreshTheme.
    if (lookAndFeel == nullptr)
        lookAndFeel = std::make_unique<NativeAudioLookAndFeel>();

    // Allows zero to two input and output channels. The four false values leave out MIDI inputs
    // and outputs, list channels singly instead of as stereo pairs, and show the advanced options
    // without a button.
    auto selector =
        std::make_unique<juce::AudioDeviceSelectorComponent> (deviceManager, 0, 2, 0, 2, false, false, false, false);
    selector->setSize (nativeSelectorWidth, nativeSelectorHeight);
    applyLookAndFeelRecursively (selector.get(), lookAndFeel.get());

    auto* access = StandaloneAccess::getInstance();
    // With no access object to ask, the switch starts as muted.
    const auto muted = access != nullptr ? access->isInputMuted() : true;

    auto content = std::make_unique<AudioSettingsContent> (std::move (selector), muted, nativeSelectorHeight);
    applyLookAndFeelRecursively (content.get(), lookAndFeel.get());

    auto wrapper = std::make_unique<BorderedContentWrapper> (std::move (content), tree);
    // The content tree has the look and feel already, and the viewport and background inherit it
    // from the wrapper, so no recursive pass is needed.
    wrapper->setLookAndFeel (lookAndFeel.get());

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = LocaleManager::getInstance().translate ("audio_settings_title");
    options.dialogBackgroundColour = ThemeColours::bg000000V2;
    // The launched dialog takes over the wrapper and deletes it, hence the release. The framework
    // also deletes the dialog itself once it is dismissed, which is why callers keep a pointer
    // that turns null by itself.
    options.content.setOwned (wrapper.release());
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = false;
    dialog = options.launchAsync();

    if (dialog != nullptr)
    {
        // The window was created with the default look and feel. Setting this one makes it rebuild
        // its title bar buttons, which is when createDocumentWindowButton supplies the close
        // button.
        dialog->setLookAndFeel (lookAndFeel.get());
        dialog->setColour (juce::ResizableWindow::backgroundColourId, ThemeColours::bg000000V2);
        dialog->setColour (juce::DocumentWindow::textColourId, ThemeColours::textOnTheme);

        // A nested parent stands for its whole top-level window, while a parent that is itself on
        // the desktop is used directly. A parent that is neither leaves the dialog where the
        // launch put it.
        if (parent != nullptr)
        {
            if (parent->getParentComponent() != nullptr)
                dialog->centreAroundComponent (parent->getTopLevelComponent(), dialog->getWidth(), dialog->getHeight());
            else if (parent->isOnDesktop())
                dialog->centreAroundComponent (parent, dialog->getWidth(), dialog->getHeight());
        }
    }
    return dialog;
}

void NativeAudioSettingsDialog::close (DialogPointer& dialog, LookAndFeelOwner& lookAndFeel)
{
    // The order matters: open menus may still draw with the look and feel, so they go first, then
    // the tree is detached from it, and only then is the modal state ended and the window deleted.
    if (auto* window = dialog.getComponent())
    {
        juce::PopupMenu::dismissAllActiveMenus();
        applyLookAndFeelRecursively (window, nullptr);
        window->exitModalState (0);
        delete window;
        dialog = nullptr;
    }

    // Also runs when the dialog is already gone. The move empties the caller's owner, so the next
    // show creates a new look and feel.
    if (lookAndFeel != nullptr)
        deleteLookAndFeelAfterModalCleanup (std::move (lookAndFeel));
}

void NativeAudioSettingsDialog::deleteLookAndFeelAfterModalCleanup (LookAndFeelOwner lookAndFeel)
{
    std::shared_ptr<NativeAudioLookAndFeel> kept (std::move (lookAndFeel));
    // Modal and menu cleanup posted by the framework can run after close has returned, so the
    // object lives on for 250 ms. Turning the pointer into a shared_ptr to void keeps the original
    // deleter.
    keepUntil (std::move (kept), juce::Time::getMillisecondCounterHiRes() + lookAndFeelGraceMs);
}

void NativeAudioSettingsDialog::refreshTheme (DialogPointer& dialog, LookAndFeelOwner& lookAndFeel)
{
    if (lookAndFeel == nullptr)
        return;

    lookAndFeel->refreshTheme();
    if (auto* window = dialog.getComponent())
    {
        // Colours set on the window itself override those of the look and feel, so they must be
        // written again here.
        window->setColour (juce::ResizableWindow::backgroundColourId, ThemeColours::bg000000V2);
        window->setColour (juce::DocumentWindow::textColourId, ThemeColours::textOnTheme);
        applyLookAndFeelRecursively (window, lookAndFeel.get());
        // Components that already use this look and feel are skipped by the pass above, so changed
        // colours show only through this repaint, which covers the children too.
        window->repaint();
    }
}

void NativeAudioSettingsDialog::applyLookAndFeelRecursively (juce::Component* component, juce::LookAndFeel* lookAndFeel)
{
    if (component == nullptr)
        return;
    // getLookAndFeel also finds one inherited from a parent, so a child below a component just set
    // is usually skipped. When clearing, the call is made for each component, since a child may
    // hold its own pointer to the object about to be deleted.
    if (lookAndFeel == nullptr || &component->getLookAndFeel() != lookAndFeel)
        component->setLookAndFeel (lookAndFeel);

    // Copied after the component's own change, so children it rebuilt in response are included,
    // and later additions or removals do not disturb the loop. The parent test skips a child that
    // has moved elsewhere.
    const auto children = component->getChildren();
    for (auto* child : children)
        if (child->getParentComponent() == component)
            applyLookAndFeelRecursively (child, lookAndFeel);
}

// Searches depth first, starting with the root itself, and returns null when nothing matches. The
// id must not be empty, because that would match the first component without an id.
juce::Component* NativeAudioSettingsDialog::findComponentById (juce::Component* root, const juce::String& id)
{
    if (root == nullptr)
        return nullptr;
    if (root->getComponentID() == id)
        return root;
    for (auto* child : root->getChildren())
        if (auto* found = findComponentById (child, id))
            return found;
    return nullptr;
}

// Each id is optional, and an empty one skips its registration. The dialog must already be built,
// since its parts are found by searching its component tree.
void NativeAudioSettingsDialog::registerDemoTargets (TargetRegistry& registry, juce::DialogWindow* dialog,
                                                     const DemoTargetIds& ids)
{
    if (dialog == nullptr)
        return;

    if (ids.dialogId.isNotEmpty())
        registry.registerPanel (ids.dialogId, dialog, {});

    if (ids.viewportId.isNotEmpty())
        if (auto* viewport = findComponentById (dialog, viewportId))
            registry.registerPanel (ids.viewportId, viewport, {});

    if (auto* selector = findComponentById (dialog, selectorId))
    {
        if (ids.deviceSelectorId.isNotEmpty())
            registry.registerPanel (ids.deviceSelectorId, selector, {});

        // The four choosers are registered on the selector as a whole and differ only in their
        // description. The array points at the strings in ids, so it is used only within this
        // call.
        const std::pair<const juce::String*, const char*> semantics[] {
            { &ids.outputDeviceId, "The output device chooser lives inside this native audio settings dialog. Open "
                                   "the dialog and use it to choose where standalone audio is sent." },
            { &ids.inputDeviceId, "The input device chooser lives inside this native audio settings dialog. Open the "
                                  "dialog and use it to choose which live input feeds the standalone app." },
            { &ids.sampleRateId, "The sample-rate chooser lives inside this native audio settings dialog. Open the "
                                 "dialog to adjust the standalone audio engine sample rate." },
            { &ids.bufferSizeId, "The buffer-size chooser lives inside this native audio settings dialog. Open the "
                                 "dialog to adjust latency and stability." },
        };
        for (const auto& [id, description] : semantics)
            if (id->isNotEmpty())
                registry.registerSemantic (*id, selector, description);
    }

    if (ids.muteInputId.isEmpty())
        return;
    // The result is null both when no component has the id and when the one found is not a toggle
    // button.
    auto* toggle = dynamic_cast<juce::ToggleButton*> (findComponentById (dialog, muteId));
    if (toggle == nullptr)
        return;

    TargetRegistry::Target target;
    target.component = toggle;
    target.kind = "toggle";
    target.description = "Mute or unmute the live audio input while configuring standalone audio devices.";
    // The registry can keep these functions after the dialog is gone, so they hold a pointer that
    // turns null with the switch. An empty value then means there is no state to report.
    target.getValue = [weak = juce::Component::SafePointer<juce::ToggleButton> (toggle)]() -> juce::var
    {
        if (weak == nullptr)
            return {};
        return weak->getToggleState() ? 1.0 : 0.0;
    };
    target.setValue = [weak = juce::Component::SafePointer<juce::ToggleButton> (toggle)] (const juce::var& value)
    {
        // Values above 0.5 mean muted, so 0.7 is on and 0.5 is off. A click is triggered only when
        // the state differs, because a click flips it. Going through the click also runs onClick,
        // which passes the state on to the input; the click is posted, so getValue shows the new
        // state only after it has been handled.
        if (weak != nullptr && ((double) value > 0.5) != weak->getToggleState())
            weak->triggerClick();
    };
    registry.setTarget (ids.muteInputId, target);
}

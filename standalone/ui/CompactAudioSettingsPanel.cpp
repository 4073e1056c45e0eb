/*
 * Shows a title, a close button, a mute row and JUCE's device selector in a scrolling viewport,
 * either as a panel with its own background and outline or embedded in another component. The mute
 * row and the selector depend on standalone access at construction; without it the viewport stays
 * empty. Language and mute changes may come from other threads and are passed to the message
 * thread before they touch a component. For the target registry the panel finds the selector's
 * combo boxes by the text of the label to their left, since the selector gives no access to them.
 */
#include "standalone/ui/CompactAudioSettingsPanel.h"

#include "standalone/ui/AudioSettingsDrawing.h"
#include "ui/backgrounds/DynamicBackgroundContainer.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/panels/InvisibleScrollViewport.h"

namespace
{
constexpr float panelCornerRadius = 15.0f;
constexpr float panelOutlineThickness = 1.4f;
constexpr int selectorWidth = 280;
constexpr int selectorHeight = 320;

// getLookAndFeel also reports an inherited one, so once the root is set, a child without its own
// already matches and is skipped; only a child that holds a different one is changed. With null,
// each component in the tree drops its own pointer.
void setLookAndFeelRecursively (juce::Component& component, juce::LookAndFeel* lookAndFeel)
{
    if (&component.getLookAndFeel() != lookAndFeel || lookAndFeel == nullptr)
        component.setLookAndFeel (lookAndFeel);
    for (auto* child : component.getChildren())
        setLookAndFeelRecursively (*child, lookAndFeel);
}

// Colours set on a component win over those of its look-and-feel, and they are copies, so the walk
// has to run again after a theme change. The casts are independent tests, and components of other
// types are only repainted and searched for children.
void applyCompactColoursRecursively (juce::Component& component)
{
    const auto text = ThemeColours::textOnTheme;
    const auto body = ThemeColours::backgroundTintedV4;
    const auto outline = ThemeColours::accentSecondaryV3;
    const auto accent = ThemeColours::accentPrimaryV11;

    if (auto* label = dynamic_cast<juce::Label*> (&component))
        label->setColour (juce::Label::textColourId, text);
    if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&component))
    {
        toggle->setColour (juce::ToggleButton::textColourId, text);
        toggle->setColour (juce::ToggleButton::tickColourId, accent);
        toggle->setColour (juce::ToggleButton::tickDisabledColourId, text.withAlpha ((juce::uint8) 0x59));
    }
    if (auto* combo = dynamic_cast<juce::ComboBox*> (&component))
    {
        combo->setColour (juce::ComboBox::backgroundColourId, body);
        combo->setColour (juce::ComboBox::textColourId, text);
        combo->setColour (juce::ComboBox::outlineColourId, outline);
        combo->setColour (juce::ComboBox::arrowColourId, text);
        combo->setColour (juce::ComboBox::focusedOutlineColourId, accent);
    }
    if (auto* list = dynamic_cast<juce::ListBox*> (&component))
    {
        list->setColour (juce::ListBox::backgroundColourId, body);
        list->setColour (juce::ListBox::textColourId, text);
        list->setColour (juce::ListBox::outlineColourId, outline);
    }
    if (auto* button = dynamic_cast<juce::TextButton*> (&component))
    {
        button->setColour (juce::TextButton::buttonColourId, body);
        button->setColour (juce::TextButton::buttonOnColourId, accent);
        button->setColour (juce::TextButton::textColourOffId, text);
        button->setColour (juce::TextButton::textColourOnId, text);
    }
    if (auto* group = dynamic_cast<juce::GroupComponent*> (&component))
    {
        group->setColour (juce::GroupComponent::outlineColourId, outline);
        group->setColour (juce::GroupComponent::textColourId, text);
    }

    component.repaint();
    for (auto* child : component.getChildren())
        applyCompactColoursRecursively (*child);
}

// Reduces a text to lower-case ASCII letters and digits, so "Sample rate:" becomes "samplerate".
// Other letters are dropped, and a label written wholly in another script becomes empty and
// matches no keyword.
juce::String normaliseForMatch (const juce::String& text)
{
    return text.toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789");
}

struct ChooserRow
{
    // A pointer to member: the row says which id it stands for, and the value is read from the
    // panel's own demoTargetIds. That lets one static table serve any panel.
    juce::String CompactAudioSettingsPanel::DemoTargetIds::*id;
    juce::StringArray keywords;
    const char* description;
};
} // namespace

//==============================================================================
namespace CompactAudioChooserSearch
{
// Depth first, with a parent ahead of its children; the root itself is not added. The order
// matters to the searches below, where the first match or the first of equal scores wins.
void collectDescendants (juce::Component& root, juce::Array<juce::Component*>& out)
{
    for (auto* child : root.getChildren())
    {
        out.add (child);
        collectDescendants (*child, out);
    }
}

juce::Label* findNearestLabelLeftOf (juce::Component& root, juce::Component& target)
{
    // Target and labels may have different parents, so both are converted to the root's
    // coordinates before they are compared.
    const auto t = root.getLocalArea (&target, target.getLocalBounds());
    const auto targetCentre = t.getY() + t.getHeight() / 2;

    juce::Array<juce::Component*> all;
    collectDescendants (root, all);

    juce::Label* best = nullptr;
    int bestScore = 0;
    for (auto* candidate : all)
    {
        auto* label = dynamic_cast<juce::Label*> (candidate);
        if (label == nullptr || label->getText().isEmpty())
            continue;

        const auto l = root.getLocalArea (label, label->getLocalBounds());
        const auto distance = std::abs ((l.getY() + l.getHeight() / 2) - targetCentre);
        // A label may reach at most 24 px past the target's left edge, and its centre may lie off
        // the target's centre by the target's height or 20 px, whichever is more. For a target at
        // x 100, a label ending at 124 still counts and one ending at 125 does not. This also
        // rules out the label a JUCE combo box holds inside itself, when it extends further in
        // than that.
        if (l.getRight() > t.getX() + 24 || distance > juce::jmax (20, t.getHeight()))
            continue;

        // The horizontal gap and the vertical offset weigh the same: a label ending 4 px before
        // the target with its centre 2 px lower scores 6. The lowest score wins.
        const auto score = std::abs (t.getX() - l.getRight()) + distance;
        if (best == nullptr || score < bestScore)
        {
            best = label;
            bestScore = score;
        }
    }
    return best;
}

bool labelTextMatches (const juce::String& text, const juce::StringArray& keywords)
{
    const auto normalised = normaliseForMatch (text);
    for (const auto& keyword : keywords)
    {
        const auto key = normaliseForMatch (keyword);
        // One matching keyword is enough. A keyword that normalises to nothing is skipped, because
        // an empty key would be found in any text.
        if (key.isNotEmpty() && normalised.contains (key))
            return true;
    }
    return false;
}

juce::ComboBox* findComboBoxByLabel (juce::Component* root, const juce::StringArray& keywords)
{
    // A null root is allowed, so the caller can pass a device selector that was never made and
    // simply gets no result.
    if (root == nullptr)
        return nullptr;

    juce::Array<juce::Component*> all;
    collectDescendants (*root, all);
    // Each combo box is judged by its nearest label alone: if that text does not match, the box is
    // passed over even if a matching label lies a little further off.
    for (auto* candidate : all)
        if (auto* combo = dynamic_cast<juce::ComboBox*> (candidate))
            if (auto* label = findNearestLabelLeftOf (*root, *combo))
                if (labelTextMatches (label->getText(), keywords))
                    return combo;
    return nullptr;
}
} // namespace CompactAudioChooserSearch

//==============================================================================
void CompactAudioSettingsPanel::CircleButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                                               const juce::Colour&, bool highlighted,
                                                                               bool down)
{
    const auto w = (float) juce::jmax (0, button.getWidth() - 2);
    const auto h = (float) juce::jmax (0, button.getHeight() - 2);
    const auto d = juce::jmin (w, h);
    // The circle takes the shorter side less a 1 px margin and is centred along the longer one. A
    // button of 26 by 34 gives a diameter of 24 at x 1, y 5.
    const juce::Rectangle<float> circle ((w - d) * 0.5f + 1.0f, (h - d) * 0.5f + 1.0f, d, d);
    const auto text = ThemeColours::textOnTheme;

    // Pressed wins over highlighted, which wins over the resting fill.
    g.setColour (text.withAlpha ((juce::uint8) (down ? 0x66 : highlighted ? 0x33 : 0x22)));
    g.fillEllipse (circle);
    g.setColour (highlighted ? text : text.withAlpha ((juce::uint8) 0xaa));
    g.drawEllipse (circle, 1.0f);

    // The cross fills the middle 40 percent of the circle, with 30 percent left on either side;
    // for a diameter of 24 it starts 7.2 px in and is 9.6 px wide.
    const auto side = juce::jmax (0.0f, 0.4f * d);
    const auto cross = juce::Rectangle<float> (circle.getX() + 0.3f * d, circle.getY() + 0.3f * d, side, side);
    g.setColour (text);
    g.drawLine (cross.getX(), cross.getY(), cross.getRight(), cross.getBottom(), 1.5f);
    g.drawLine (cross.getRight(), cross.getY(), cross.getX(), cross.getBottom(), 1.5f);
}

void CompactAudioSettingsPanel::CompactAudioLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                                                       int, int, int, int, juce::ComboBox&)
{
    // The inset is half of the 1.4 px outline, so the stroke stays wholly inside the component
    // instead of being clipped at its edges.
    const juce::Rectangle<float> body (0.7f, 0.7f, juce::jmax (0.0f, (float) width - 1.4f),
                                       juce::jmax (0.0f, (float) height - 1.4f));
    // Half the height as the corner radius gives the box fully round ends.
    const auto corner = (float) height * 0.5f;
    g.setColour (ThemeColours::backgroundTintedV4);
    g.fillRoundedRectangle (body, corner);

    g.setGradientFill (juce::ColourGradient (ThemeColours::accentSecondaryV3, 0.0f, 0.0f,
                                             ThemeColours::accentPrimaryV11, (float) width, (float) height, false));
    g.drawRoundedRectangle (body, corner, 1.4f);

    // The chevron sits in the last 22 px: in a box 100 px wide it runs from x 81 to 93 with its
    // tip at 87.
    const auto x0 = (float) width - 22.0f;
    const auto c = (float) height * 0.5f;
    juce::Path chevron;
    chevron.startNewSubPath (x0 + 3.0f, c - 2.0f);
    chevron.lineTo (x0 + 9.0f, c + 3.0f);
    chevron.lineTo (x0 + 15.0f, c - 2.0f);
    g.setColour (ThemeColours::textOnTheme);
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::Font CompactAudioSettingsPanel::CompactAudioLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return makeFont (13.0f, true);
}

juce::Font CompactAudioSettingsPanel::CompactAudioLookAndFeel::getPopupMenuFont() { return makeFont (13.0f, true); }

juce::Font CompactAudioSettingsPanel::CompactAudioLookAndFeel::getLabelFont (juce::Label&)
{
    return makeFont (13.0f, false);
}

void CompactAudioSettingsPanel::CompactAudioLookAndFeel::drawPopupMenuItem (
    juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool,
    bool, const juce::String& text, const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    AudioSettingsDrawing::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, text, 13.0f);
}

void CompactAudioSettingsPanel::CompactAudioLookAndFeel::drawGroupComponentOutline (juce::Graphics& g, int width,
                                                                                    int height,
                                                                                    const juce::String& text,
                                                                                    const juce::Justification&,
                                                                                    juce::GroupComponent&)
{
    AudioSettingsDrawing::drawGroupOutline (g, width, height, text, 14.0f);
}

// Copies the current theme into this look-and-feel. The copies do not follow later theme changes
// by themselves, so refreshTheme calls this again.
void CompactAudioSettingsPanel::CompactAudioLookAndFeel::applyThemeColours()
{
    const auto text = ThemeColours::textOnTheme;
    const auto body = ThemeColours::backgroundTintedV4;
    const auto outline = ThemeColours::accentSecondaryV3;
    const auto accent = ThemeColours::accentPrimaryV11;
    const juce::Colour clear (0x00000000);

    setColour (juce::ResizableWindow::backgroundColourId, clear);
    setColour (juce::ComboBox::backgroundColourId, body);
    setColour (juce::ComboBox::textColourId, text);
    setColour (juce::ComboBox::outlineColourId, outline);
    setColour (juce::ComboBox::arrowColourId, text);
    setColour (juce::ComboBox::focusedOutlineColourId, accent);
    setColour (juce::PopupMenu::backgroundColourId, ThemeColours::bg060010V5.withAlpha ((juce::uint8) 0xfa));
    setColour (juce::PopupMenu::textColourId, text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, accent);
    setColour (juce::PopupMenu::highlightedTextColourId, text);
    setColour (juce::Label::textColourId, text);
    setColour (juce::Label::backgroundColourId, clear);
    setColour (juce::TextButton::buttonColourId, body);
    setColour (juce::TextButton::buttonOnColourId, accent);
    setColour (juce::TextButton::textColourOffId, text);
    setColour (juce::TextButton::textColourOnId, text);
    setColour (juce::ListBox::backgroundColourId, body);
    setColour (juce::ListBox::textColourId, text);
    setColour (juce::ListBox::outlineColourId, outline);
    setColour (juce::ToggleButton::textColourId, text);
    setColour (juce::ToggleButton::tickColourId, accent);
    setColour (juce::ToggleButton::tickDisabledColourId, text.withAlpha ((juce::uint8) 0x59));
    // With all three colours clear, a scroll bar inside the selector takes its space but shows
    // nothing.
    setColour (juce::ScrollBar::backgroundColourId, clear);
    setColour (juce::ScrollBar::thumbColourId, clear);
    setColour (juce::ScrollBar::trackColourId, clear);
    setColour (juce::GroupComponent::outlineColourId, outline);
    setColour (juce::GroupComponent::textColourId, text);
}

//==============================================================================
CompactAudioSettingsPanel::CompactAudioSettingsPanel (juce::AudioProcessorValueTreeState& state)
    : RoundedPanelBase (panelCornerRadius), valueTreeState (state),
      standaloneForm (StandaloneAccess::getInstance() != nullptr)
{
    // The colours go in before createDeviceSelector hands this look-and-feel to the selector.
    compactLookAndFeel.applyThemeColours();
    LocaleManager::getInstance().addListener (this);

    background = std::make_unique<DynamicBackgroundContainer> (valueTreeState, true);
    background->roundedClip = true;
    background->cornerRadius = panelCornerRadius;
    background->applyRoundedClip();
    background->captureSnapshot();
    background->repaint();
    addAndMakeVisible (*background);
    background->toBack();

    titleLabel.setText (LocaleManager::getInstance().translate ("audio_settings_title"), juce::dontSendNotification);
    titleLabel.setFont (makeFont (18.0f, true));
    titleLabel.setColour (juce::Label::textColourId, ThemeColours::textOnTheme);
    titleLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (titleLabel);

    closeButton.setLookAndFeel (&circleButtonLookAndFeel);
    closeButton.onClick = [safe = juce::Component::SafePointer<CompactAudioSettingsPanel> (this)]
    {
        if (safe != nullptr && safe->onCloseRequested)
            safe->onCloseRequested();
    };
    addAndMakeVisible (closeButton);

    createDeviceSelector();

    if (standaloneForm)
    {
        muteHintLabel.setText (LocaleManager::getInstance().translate ("mute_input_hint"), juce::dontSendNotification);
        muteHintLabel.setFont (makeFont (11.0f, false));
        muteHintLabel.setJustificationType (juce::Justification::centredLeft);
        muteHintLabel.setMinimumHorizontalScale (1.0f);
        muteHintLabel.setBorderSize ({ 0, 2, 0, 2 });
        muteHintLabel.setInterceptsMouseClicks (false, false);
        // Added without being shown: the hint appears only while the input is muted, which
        // showMuteState decides.
        addChildComponent (muteHintLabel);

        if (auto* access = StandaloneAccess::getInstance())
        {
            // Shows the state that holds now; the listener only brings later changes. For a muted
            // input this already calls resized(), which uses the background without a null check,
            // so the background has to be made earlier.
            showMuteState (access->isInputMuted());
            access->addMuteInputListener (this);
        }
        muteToggle.onClick = [safe = juce::Component::SafePointer<CompactAudioSettingsPanel> (this)]
        {
            if (safe == nullptr)
                return;
            const auto muted = safe->muteToggle.getToggleState();
            // The hint follows the click directly instead of waiting for the listener. Access is
            // looked up again at each click, since the pointer found at construction is not kept.
            safe->showMuteState (muted);
            if (auto* access = StandaloneAccess::getInstance())
                access->setInputMuted (muted);
        };
        addAndMakeVisible (muteToggle);
    }

    configureInvisibleScrollViewport (viewport);
    addAndMakeVisible (viewport);

    applyEmbeddedStyle();
    updateColours();
}

CompactAudioSettingsPanel::~CompactAudioSettingsPanel()
{
    // The panel leaves the listener lists before anything is taken apart, so that no change
    // arrives at half-dismantled children.
    LocaleManager::getInstance().removeListener (this);
    if (standaloneForm)
        if (auto* access = StandaloneAccess::getInstance())
            access->removeMuteInputListener (this);

    // A look-and-feel must not be destroyed while a component still points to it, so the button
    // and the whole selector tree let go of theirs first.
    closeButton.setLookAndFeel (nullptr);
    if (deviceSelector != nullptr)
    {
        setLookAndFeelRecursively (*deviceSelector, nullptr);
        // The viewport does not own the selector. It is detached here, before the selector's
        // unique_ptr deletes it.
        viewport.setViewedComponent (nullptr, false);
    }
}

void CompactAudioSettingsPanel::createDeviceSelector()
{
    auto* access = standaloneForm ? StandaloneAccess::getInstance() : nullptr;
    auto* manager = access != nullptr ? access->getHolderDeviceManager() : nullptr;
    // Without a manager the selector stays null, which the other methods test before using it.
    if (manager == nullptr)
        return;

    // Offers up to two input and two output channels and no MIDI choices, lists channels singly
    // rather than as stereo pairs, and shows the advanced settings without a button to open them.
    deviceSelector =
        std::make_unique<juce::AudioDeviceSelectorComponent> (*manager, 0, 2, 0, 2, false, false, false, false);
    deviceSelector->setSize (selectorWidth, selectorHeight);
    deviceListTexts = std::make_unique<DeviceListTexts> (*deviceSelector);
    setLookAndFeelRecursively (*deviceSelector, &compactLookAndFeel);
    applyCompactColoursRecursively (*deviceSelector);
    // The false keeps ownership with deviceSelector; otherwise the viewport would delete it as
    // well.
    viewport.setViewedComponent (deviceSelector.get(), false);
}

void CompactAudioSettingsPanel::setEmbeddedMode (bool shouldBeEmbedded)
{
    // A repeated request changes nothing, so the style is applied again and the layout redone only
    // when the mode really switches.
    if (embedded == shouldBeEmbedded)
        return;

    embedded = shouldBeEmbedded;
    applyEmbeddedStyle();
    background->setVisible (! embedded);
    resized();
    repaint();
}

void CompactAudioSettingsPanel::applyEmbeddedStyle()
{
    // Counts how often the style was applied: once from the constructor, then once per real change
    // of mode.
    ++embeddedStyleApplications;
    setFillTransparent (embedded);
    setOutlineThickness (embedded ? 0.0f : panelOutlineThickness);
    setGlassEnabled (! embedded);
}

void CompactAudioSettingsPanel::updateColours()
{
    titleLabel.setColour (juce::Label::textColourId, ThemeColours::textOnTheme);
    if (standaloneForm)
    {
        muteHintLabel.setColour (juce::Label::textColourId, ThemeColours::textOnTheme.withAlpha (0.8f));
        muteToggle.repaint();
    }
    configureInvisibleScrollViewport (viewport);
}

void CompactAudioSettingsPanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    background->setVisible (! embedded);
    background->setBounds (0, 0, w, h);

    // The content keeps a 12 px margin on each side. At 360 by 500 the content is 336 by 476, the
    // close button lies at x 320, 26 px wide and 34 high, and the title takes the 306 px from x
    // 12.
    const auto aw = juce::jmax (0, w - 24);
    const auto ah = juce::jmax (0, h - 24);
    const auto hh = juce::jmin (38, ah);
    const auto cs = juce::jmin (30, aw);
    closeButton.setBounds (12 + aw - cs + 2, 14, juce::jmax (0, cs - 4), juce::jmax (0, hh - 4));
    titleLabel.setBounds (12, 12, aw - cs, hh);

    auto y = 12 + hh;
    auto remaining = ah - hh;
    // Hands out height from the top down and moves y along. It never gives more than is left, so
    // in a panel that is too low the later rows shrink to nothing instead of getting negative
    // heights.
    const auto take = [&] (int wanted)
    {
        const auto amount = juce::jmax (0, juce::jmin (wanted, remaining));
        y += amount;
        remaining -= amount;
        return amount;
    };

    take (12);
    if (standaloneForm)
    {
        // take changes y, and C++ does not fix the order in which arguments are evaluated, so the
        // row's position is saved before the call.
        const auto toggleY = y;
        muteToggle.setBounds (12, toggleY, aw, take (30));
        // The hint uses 34 px with its gap, but only while it is visible; that is why
        // showMuteState lays the panel out again when the hint comes or goes.
        if (muteHintLabel.isVisible())
        {
            take (4);
            const auto hintY = y;
            muteHintLabel.setBounds (12, hintY, aw, take (30));
        }
        take (8);
    }
    // In a panel 500 px high with the mute row, the viewport starts at y 100 with 388 px while the
    // hint is hidden, and at y 134 with 354 px while it shows.
    viewport.setBounds (12, y, aw, juce::jmax (0, remaining));

    // A viewport scrolls by moving its content, so the selector's present position is kept;
    // setting it to zero would jump back to the top at each layout. Its height is fixed, and a
    // lower viewport scrolls over it.
    if (deviceSelector != nullptr)
        deviceSelector->setBounds (deviceSelector->getX(), deviceSelector->getY(), juce::jmax (0, aw - 16),
                                   selectorHeight);
}

void CompactAudioSettingsPanel::paint (juce::Graphics& g)
{
    // When embedded, nothing is filled, so whatever lies behind the panel shows through.
    if (embedded)
        return;
    g.setColour (ThemeColours::bg060010A25);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), panelCornerRadius);
}

void CompactAudioSettingsPanel::paintOverChildren (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    if (! embedded)
    {
        juce::ColourGradient outline (ThemeColours::accentSecondaryMutedA52, 0.0f, 0.0f,
                                      ThemeColours::secondary6b1ae5A96, w, h, false);
        // Two further stops lie close to the ends, at 8 and 87 percent of the way from the top
        // left to the bottom right corner.
        outline.addColour (0.08, ThemeColours::colourDcdcdcA60);
        outline.addColour (0.87, ThemeColours::colour747474A70);
        g.setGradientFill (outline);
        g.drawRoundedRectangle (0.0f, 0.0f, w, h, panelCornerRadius, panelOutlineThickness);
    }

    // The divider is drawn in both modes. Its y of 50 is the lower edge of the title row at full
    // height: 12 px margin plus 38.
    g.setGradientFill (juce::ColourGradient (ThemeColours::accentSecondaryMutedA52, 0.0f, 50.0f,
                                             ThemeColours::secondary6b1ae5A96, w, 50.0f, false));
    g.fillRect (0.0f, 50.0f, w, 1.0f);
}

void CompactAudioSettingsPanel::refreshTheme()
{
    updateColours();
    // The look-and-feel gets its new colours before the selector's components are walked and
    // repainted.
    compactLookAndFeel.applyThemeColours();
    if (deviceSelector != nullptr)
    {
        // The selector replaces some of its children when the device type changes, so both walks
        // cover whatever it holds now, including components that were not there at construction.
        setLookAndFeelRecursively (*deviceSelector, &compactLookAndFeel);
        applyCompactColoursRecursively (*deviceSelector);
    }
    repaint();
}

void CompactAudioSettingsPanel::applyTexts()
{
    titleLabel.setText (LocaleManager::getInstance().translate ("audio_settings_title"), juce::dontSendNotification);
    if (standaloneForm)
    {
        muteToggle.applyTexts();
        muteHintLabel.setText (LocaleManager::getInstance().translate ("mute_input_hint"), juce::dontSendNotification);
    }
    repaint();
}

void CompactAudioSettingsPanel::showMuteState (bool muted)
{
    // Set without a notification, so that showing a state does not act like a click and send it
    // back to the holder.
    muteToggle.setToggleState (muted, juce::dontSendNotification);
    // isVisible reports the hint's own flag even while the panel is hidden, so the comparison also
    // holds before the panel is shown. A repeated state costs no new layout.
    if (muteHintLabel.isVisible() != muted)
    {
        muteHintLabel.setVisible (muted);
        resized();
    }
}

void CompactAudioSettingsPanel::localeChanged()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        applyTexts();
        return;
    }
    // The texts are looked up when the posted call runs, so it shows the language current at that
    // moment. If the panel has been deleted by then, the SafePointer is null and nothing happens.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<CompactAudioSettingsPanel> (this)]
        {
            if (safe != nullptr)
                safe->applyTexts();
        });
}

void CompactAudioSettingsPanel::muteInputStateChanged (bool muted)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        showMuteState (muted);
        return;
    }
    // The state travels by value, so posted calls show the changes in the order they were
    // reported.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<CompactAudioSettingsPanel> (this), muted]
        {
            if (safe != nullptr)
                safe->showMuteState (muted);
        });
}

//==============================================================================
void CompactAudioSettingsPanel::registerDemoTargets (TargetRegistry& registry, const DemoTargetIds& ids)
{
    demoRegistry = &registry;
    hasDemoRegistry = true;
    // The ids are kept because the chooser targets are registered again later, after this call has
    // returned. An empty id means that its target is left out.
    demoTargetIds = ids;
    using Safe = juce::Component::SafePointer<CompactAudioSettingsPanel>;

    if (ids.panelId.isNotEmpty())
        registry.registerPanel (ids.panelId, this,
                                "Adjust the standalone audio input, output, sample rate, and buffer size in the "
                                "audio settings panel.");

    if (ids.closeButtonId.isNotEmpty())
        registry.registerButton (
            ids.closeButtonId, &closeButton,
            [safe = Safe (this)]
            {
                // Goes through the button's own click, so closing by target takes the same path as
                // closing by hand.
                if (safe != nullptr)
                    safe->closeButton.triggerClick();
            },
            "Close the audio settings panel.");

    if (standaloneForm && ids.muteInputId.isNotEmpty())
        registry.registerToggle (
            ids.muteInputId, &muteToggle,
            [safe = Safe (this)]() -> juce::var
            { return safe != nullptr ? juce::var (safe->muteToggle.getToggleState()) : juce::var(); },
            [safe = Safe (this)] (const juce::var& value)
            {
                if (safe == nullptr)
                    return;
                // Does the same as a click on the toggle: shows the state and its hint, then tells
                // the holder.
                const auto muted = (bool) value;
                safe->showMuteState (muted);
                if (auto* access = StandaloneAccess::getInstance())
                    access->setInputMuted (muted);
            },
            "Mute or unmute the live audio input while configuring standalone audio devices.");

    if (ids.viewportId.isNotEmpty())
        registry.registerPanel (ids.viewportId, &viewport,
                                "Scroll through the available standalone audio device settings when the compact "
                                "panel content exceeds the visible area.");

    if (ids.deviceSelectorId.isNotEmpty() && deviceSelector != nullptr)
        registry.registerPanel (ids.deviceSelectorId, deviceSelector.get(),
                                "Choose the active audio input, output, sample rate, and buffer size for the "
                                "standalone app.");

    if (! standaloneForm)
        return;

    // The search goes by the positions of labels and combo boxes, so it can miss while the
    // selector is not yet laid out. The first pass gives the ids a target at once, and the posted
    // one searches again afterwards.
    refreshDynamicDemoTargets();
    scheduleDynamicDemoTargetRefresh();
}

void CompactAudioSettingsPanel::refreshDynamicDemoTargets()
{
    auto* registry = demoRegistry.get();
    // The registry can be gone by the time a posted refresh runs.
    if (registry == nullptr)
        return;

    // Keywords are compared in normalised form and may be part of the label: "Audio buffer size:"
    // becomes "audiobuffersize", which contains "buffersize".
    static const ChooserRow rows[] {
        { &DemoTargetIds::outputDeviceId,
          { "output" },
          "The output device chooser lives inside this audio settings panel. Open the panel and use it to pick "
          "where standalone audio is sent." },
        { &DemoTargetIds::inputDeviceId,
          { "input" },
          "The input device chooser lives inside this audio settings panel. Open the panel and use it to pick "
          "which live input feeds the standalone app." },
        { &DemoTargetIds::sampleRateId,
          { "samplerate", "sample rate" },
          "The sample-rate chooser lives inside this audio settings panel. Open the panel to adjust the "
          "standalone audio engine sample rate." },
        { &DemoTargetIds::bufferSizeId,
          { "audiobuffersize", "buffer size" },
          "The buffer-size chooser lives inside this audio settings panel. Open the panel to adjust latency and "
          "stability." },
    };

    for (const auto& row : rows)
    {
        // If no chooser is found, the id points to the whole selector, or to this panel when there
        // is no selector, so it still leads to the right area.
        juce::Component* fallback = deviceSelector != nullptr ? static_cast<juce::Component*> (deviceSelector.get())
                                                              : static_cast<juce::Component*> (this);
        auto* found = CompactAudioChooserSearch::findComboBoxByLabel (deviceSelector.get(), row.keywords);
        const auto& id = demoTargetIds.*(row.id);
        if (id.isNotEmpty())
            registry->registerSemantic (id, found != nullptr ? found : fallback, row.description);
    }
}

void CompactAudioSettingsPanel::scheduleDynamicDemoTargetRefresh()
{
    // Requests made while a refresh is waiting are merged into that one.
    if (! hasDemoRegistry || dynamicRefreshPending)
        return;

    dynamicRefreshPending = true;
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<CompactAudioSettingsPanel> (this)]
        {
            if (safe == nullptr)
                return;
            // Cleared before the refresh, so that a request made during it is posted anew instead
            // of being lost.
            safe->dynamicRefreshPending = false;
            safe->refreshDynamicDemoTargets();
        });
}

/*
 * Shows a padlock toggle that can be bound to a parameter. The component owns the toggle's look
 * and feel, which is called to draw the icon: the SVG is parsed at first use, then copied and
 * tinted by locked and highlighted state each time it is drawn. attachToParameter binds the toggle
 * to the state tree, and lock() switches it on from code without a notification.
 */
#include "ui/widgets/LockButtonComponent.h"

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeColours.h"

#include <cstring>

// The padlock path names no fill and so gets SVG's default black, the colour drawLockIcon
// replaces.
const char* const LockButtonComponent::padlockSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\">"
    "<path d=\"M0 0h24v24H0z\" fill=\"none\"/>"
    "<path d=\"M18 8h-1V6c0-2.76-2.24-5-5-5S7 3.24 7 6v2H6c-1.1 0-2 .9-2 2v10c0 1.1.9 2 2 2h12c1.1 0 2-.9 2-2V10c0-1.1"
    "-.9-2-2-2zM9 6c0-1.66 1.34-3 3-3s3 1.34 3 3v2H9V6zm8 14H7c-.55 0-1-.45-1-1v-8c0-.55.45-1 1-1h10c.55 0 1 .45 1 1v8"
    "c0 .55-.45 1-1 1zm-5-3c1.1 0 2-.9 2-2s-.9-2-2-2-2 .9-2 2 .9 2 2 2z\"/>"
    "</svg>";

LockButtonComponent::LockButtonComponent() : lookAndFeel (std::make_unique<LockButtonLookAndFeel> (this))
{
    toggle.setBufferedToImage (true);
    toggle.setLookAndFeel (lookAndFeel.get());
    toggle.setToggleState (false, juce::dontSendNotification);
    toggle.addListener (this);
    setTooltip (tr ("metercontainer_parameter_lock_tooltip"));
    addAndMakeVisible (toggle);
}

LockButtonComponent::~LockButtonComponent()
{
    // The attachment goes while the toggle still exists, and the toggle lets go of the look and
    // feel before that is deleted.
    attachment.reset();
    toggle.removeListener (this);
    toggle.setLookAndFeel (nullptr);
}

void LockButtonComponent::attachToParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID)
{
    // Without this the new binding would be made while the old one still holds the toggle, as the
    // assignment drops the old one last.
    attachment.reset();
    attachment = bindParameter (state, parameterID, toggle);
}

void LockButtonComponent::lock() { toggle.setToggleState (true, juce::dontSendNotification); }

void LockButtonComponent::buttonClicked (juce::Button* button)
{
    if (button == &toggle)
        repaint();
}

void LockButtonComponent::resized() { toggle.setBounds (0, 0, getWidth(), getHeight()); }

// Alpha is about 0.70 locked and 0.40 unlocked, rising to 0.95 and 0.80 when highlighted.
juce::Colour LockButtonComponent::LockButtonLookAndFeel::iconColour (bool locked, bool highlighted)
{
    if (locked)
        return ThemeColours::accentPrimaryA85V7.withAlpha ((juce::uint8) (highlighted ? 0xf2 : 0xb2));
    return ThemeColours::textOnTheme.withAlpha ((juce::uint8) (highlighted ? 0xcc : 0x66));
}

void LockButtonComponent::LockButtonLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                                                   bool shouldDrawButtonAsHighlighted, bool)
{
    const auto width = button.getWidth();
    const auto height = button.getHeight();
    // A centred square: a button of 31 by 20 gives size 20 at x = 15 - 10 = 5.
    const auto size = juce::jmin (width, height);
    const juce::Rectangle<float> area ((float) (width / 2 - size / 2), (float) (height / 2 - size / 2), (float) size,
                                       (float) size);
    drawLockIcon (g, area, button.getToggleState(), shouldDrawButtonAsHighlighted);
}

void LockButtonComponent::LockButtonLookAndFeel::drawLockIcon (juce::Graphics& g, juce::Rectangle<float> area,
                                                               bool locked, bool highlighted)
{
    if (lockIcon == nullptr)
        lockIcon = juce::Drawable::createFromImageData (padlockSvg, std::strlen (padlockSvg));
    if (lockIcon == nullptr)
        return;

    // The copy keeps the cached icon black; tinting that one would leave the next paint no black
    // to replace.
    auto copy = lockIcon->createCopy();
    if (copy == nullptr)
        return;

    copy->replaceColour (ThemeColours::fixedBlackV3, iconColour (locked, highlighted));

    const auto inset = 0.05f * area.getWidth();
    const juce::Rectangle<float> target (area.getX() + inset, area.getY() + inset,
                                         juce::jmax (area.getWidth() - 2.0f * inset, 0.0f),
                                         juce::jmax (area.getHeight() - 2.0f * inset, 0.0f));
    copy->drawWithin (g, target,
                      juce::RectanglePlacement::xMid | juce::RectanglePlacement::yMid |
                          juce::RectanglePlacement::fillDestination,
                      1.0f);
}

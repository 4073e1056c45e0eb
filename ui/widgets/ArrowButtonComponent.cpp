/*
 * Shows a toggle button as an arrow icon. The component owns both the button and its
 * look-and-feel, and the look-and-feel points back to the component to ask for a fixed direction
 * before it falls back on the toggle state. The icon is parsed at the first paint, and each paint
 * recolours and turns a fresh copy of it.
 */
#include "ui/widgets/ArrowButtonComponent.h"

#include "ui/foundation/ThemeColours.h"

#include <cstring>

namespace
{
const char* const arrowSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
                             R"(<path d="M0 0h24v24H0z" fill="none"/>)"
                             R"(<path d="M16.01 11H4v2h12.01v3L20 12l-3.99-4z"/>)"
                             R"(</svg>)";
} // namespace

ArrowButtonComponent::ArrowButtonLookAndFeel::ArrowButtonLookAndFeel (ArrowButtonComponent* ownerToUse)
    : owner (ownerToUse)
{
}

void ArrowButtonComponent::ArrowButtonLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                                                     bool highlighted, bool)
{
    const auto W = (float) button.getWidth(), H = (float) button.getHeight();
    const auto s = juce::jmin (W, H);
    const juce::Rectangle<float> square (W / 2.0f - s / 2.0f, H / 2.0f - s / 2.0f, s, s);
    // A fixed direction wins over the toggle state; without an owner the state decides.
    const auto up =
        owner != nullptr && owner->isDirectionFixed() ? owner->getFixedDirection() == 0 : button.getToggleState();
    drawArrow (g, square, up, highlighted);
}

void ArrowButtonComponent::ArrowButtonLookAndFeel::drawArrow (juce::Graphics& g, juce::Rectangle<float> area, bool up,
                                                              bool highlighted)
{
    // Parsed once and kept. If parsing fails the pointer stays null, nothing is drawn and the next
    // paint tries again.
    if (arrow == nullptr)
    {
        arrow = juce::Drawable::createFromImageData (arrowSvg, std::strlen (arrowSvg));
    }
    if (arrow == nullptr)
        return;

    // The recolouring and the transform change the drawable, so they work on a copy. On the kept
    // icon, the next paint would no longer find the colour it has to replace.
    auto copy = arrow->createCopy();
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // The margin is 5 per cent of the width on every side: a 20 pixel square leaves 18 by 18,
    // starting 1 pixel in.
    const juce::Rectangle<float> fit (x + 0.05f * w, y + 0.05f * w, juce::jmax (0.9f * w, 0.0f),
                                      juce::jmax (h - 0.1f * w, 0.0f));

    const auto colour = ThemeColours::textOnTheme.withAlpha (highlighted ? 0.9f : 0.5f);
    copy->replaceColour (ThemeColours::fixedBlackV3, colour);

    juce::AffineTransform transform;
    // With an empty target the scaling step is left out and the transform stays the identity.
    if (fit.getWidth() > 0.0f && fit.getHeight() > 0.0f)
        transform =
            juce::RectanglePlacement (juce::RectanglePlacement::centred | juce::RectanglePlacement::fillDestination)
                .getTransformToFit (copy->getDrawableBounds(), fit);

    const auto centre = fit.getCentre();
    // The icon points right. Positive angles turn clockwise on screen, so a quarter turn points it
    // down and three quarters point it up. The shifts that follow are in pixels and do not grow
    // with the button.
    transform = transform.rotated (up ? 4.712389f : 1.5707964f, centre.x, centre.y)
                    .translated (up ? -1.0f : -3.0f, up ? 1.0f : 2.0f);
    copy->setTransform (transform);
    copy->draw (g, 1.0f);
}

ArrowButtonComponent::ArrowButtonComponent()
{
    lookAndFeel = std::make_unique<ArrowButtonLookAndFeel> (this);
    toggleButton.setClickingTogglesState (true);
    toggleButton.setBufferedToImage (true);
    toggleButton.setLookAndFeel (lookAndFeel.get());
    toggleButton.setToggleState (false, juce::dontSendNotification);
    toggleButton.addListener (this);
    addAndMakeVisible (toggleButton);
}

ArrowButtonComponent::~ArrowButtonComponent()
{
    // The button does not own the look-and-feel or the listener, so both links are undone before
    // any member is destroyed.
    toggleButton.removeListener (this);
    toggleButton.setLookAndFeel (nullptr);
}

void ArrowButtonComponent::setFixedDirection (int direction)
{
    fixedDirection = direction;
    directionFixed = true;
    repaint();
    // The button is buffered to an image, so repainting the parent alone would show the old arrow;
    // its own repaint discards the image.
    toggleButton.repaint();
}

void ArrowButtonComponent::resized() { toggleButton.setBounds (getLocalBounds()); }

void ArrowButtonComponent::paint (juce::Graphics&) {}

void ArrowButtonComponent::buttonClicked (juce::Button* button)
{
    if (button == &toggleButton)
    {
        repaint();
        toggleButton.repaint();
    }
}

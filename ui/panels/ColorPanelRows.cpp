// The colour panel's rows, picker, round buttons and slot menu look.

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemePersistence.h"
#include "ui/panels/ColorPanel.h"

namespace
{
// Gives both labels the fixed look that the three row types share and adds them to the row. The
// row does not take ownership, so the labels have to live as long as they are its children.
// Colours are copied at the time of the call, so a later theme change needs them set again.
void configureNameLabels (juce::Component& row, juce::Label& name, juce::Label& description)
{
    name.setFont (makeFont (14.0f, true));
    name.setJustificationType (juce::Justification::centredLeft);
    name.setColour (juce::Label::textColourId, ThemeColours::textPrimary);
    description.setFont (makeFont (11.0f));
    description.setJustificationType (juce::Justification::centredLeft);
    description.setColour (juce::Label::textColourId, ThemeColours::textSecondary);
    // The loop runs over pointers because a juce::Label cannot be copied into a list. With clicks
    // not intercepted, a press on the text reaches the row itself.
    for (auto* label : { &name, &description })
    {
        label->setInterceptsMouseClicks (false, false);
        row.addAndMakeVisible (*label);
    }
}

/** The row's area less its padding; the labels take what the controls cut from the right leave. */
juce::Rectangle<int> rowArea (const juce::Component& row) { return row.getLocalBounds().reduced (10, 8); }

// Cuts a slice off the right of the caller's area, which shrinks by the slice's width, and returns
// it with its height centred. From an area 40 high, a slice asked for at 28 gets 6 pixels above
// and below. If less width is left than asked for, the slice takes what there is and the area ends
// up with no width.
juce::Rectangle<int> centredSlice (juce::Rectangle<int>& area, int width, int height)
{
    auto slice = area.removeFromRight (juce::jmin (width, area.getWidth()));
    return slice.withSizeKeepingCentre (slice.getWidth(), juce::jmin (height, slice.getHeight()));
}

// Takes its area by value, so the caller's rectangle stays as it was. An area 40 high gives the
// name 22 and the description 18; one only 15 high gives the name all 15 and the description
// nothing.
void layoutLabels (juce::Rectangle<int> area, juce::Label& name, juce::Label& description)
{
    name.setBounds (area.removeFromTop (juce::jmin (22, area.getHeight())));
    description.setBounds (area);
}

/** The shared plate of a row, unless the panel is hosted in a drawer whose cards give the look. */
void paintRowPlate (juce::Component& row, juce::Graphics& g)
{
    // The panel is looked up at each paint, so a change of drawerHosted shows at the next repaint.
    // A row with no ColorPanel above it still gets its plate.
    if (auto* panel = row.findParentComponentOfClass<ColorPanel>(); panel != nullptr && panel->drawerHosted)
        return;
    const auto bounds = row.getLocalBounds().toFloat();
    // The cast selects the 0 to 255 overload of withAlpha; a plain int would be ambiguous between
    // that and the float one. 0x0a is 10 of 255, about 4 percent.
    g.setColour (ThemeColours::fixedWhiteA10V2.withAlpha ((juce::uint8) 0x0a));
    g.fillRoundedRectangle (bounds, 10.0f);
    g.setColour (ThemeColours::fixedWhiteA10V2);
    // A stroke is centred on its path, so half its one pixel width is taken off to keep the line
    // inside the row.
    g.drawRoundedRectangle (bounds.reduced (0.5f), 10.0f, 1.0f);
}

// A linear gradient from the graphics origin to (w, h). The start does not follow the shape being
// drawn, so callers pass the far corner in the same coordinates as the shape.
juce::ColourGradient outlineGradient (float w, float h)
{
    return juce::ColourGradient (ThemeColours::accentSecondary, 0.0f, 0.0f, ThemeColours::accentPrimary, w, h, false);
}
} // namespace

//==============================================================================
ColorPanel::ColourRow::ColourRow() : currentColour (ThemeColours::accentSecondary)
{
    configureNameLabels (*this, nameLabel, descriptionLabel);

    hexEntry.setMultiLine (false);
    hexEntry.setReturnKeyStartsNewLine (false);
    // Nine characters are enough for a '#' and eight hex digits. The filter limits which
    // characters can be typed and not their order, so commitHexText still has to parse the result.
    hexEntry.setInputRestrictions (9, "0123456789abcdefABCDEF#");
    hexEntry.setJustification (juce::Justification::centredLeft);
    hexEntry.setColour (juce::TextEditor::textColourId, ThemeColours::textPrimary);
    hexEntry.setColour (juce::TextEditor::backgroundColourId,
                        ThemeColours::backgroundDeep.withAlpha ((juce::uint8) 0xd9));
    hexEntry.setColour (juce::TextEditor::outlineColourId, ThemeColours::fieldOutline);
    hexEntry.setColour (juce::TextEditor::focusedOutlineColourId, ThemeColours::accentSecondary);
    // Return and loss of focus both commit, so a half typed text never stays in the field once the
    // user has left it.
    hexEntry.onReturnKey = [this] { commitHexText(); };
    hexEntry.onFocusLost = [this] { commitHexText(); };
    addAndMakeVisible (hexEntry);

    swatch.setButtonText ({});
    // The panel is searched for at the click and not at construction, when the row has no parent
    // yet. The row passes itself so that the panel knows which row the picker serves.
    swatch.onClick = [this]
    {
        if (auto* panel = findParentComponentOfClass<ColorPanel>())
            panel->showPickerForRow (*this);
    };
    addAndMakeVisible (swatch);
}

// The way a colour enters the row, whether from the panel or from typed text. Field, swatch and
// ink are all updated before onChange runs, so a listener finds the row consistent. With notify
// false the row changes silently, which lets a caller load a value without having it reported
// back.
void ColorPanel::ColourRow::setColour (juce::Colour colour, bool notify)
{
    // The stored colour is always opaque: a parsed alpha of 0x80 becomes 0xff here.
    currentColour = colour.withAlpha ((juce::uint8) 0xff);
    hexEntry.setText (Theme::colourToHex (currentColour), false);
    // Both button states get the same colour, so the swatch shows it whatever its toggle state.
    swatch.setColour (juce::TextButton::buttonColourId, currentColour);
    swatch.setColour (juce::TextButton::buttonOnColourId, currentColour);
    swatch.repaint();
    updateContrast();
    if (notify && onChange)
        onChange (currentColour);
}

// Text that parses goes through setColour and is reported, even if the colour is the same as
// before. Text that does not parse is replaced by the last good colour, and onChange is not
// called.
void ColorPanel::ColourRow::commitHexText()
{
    juce::Colour parsed;
    if (Theme::parseHexColour (hexEntry.getText(), parsed))
        setColour (parsed, true);
    else
        hexEntry.setText (Theme::colourToHex (currentColour), false);
}

// Picks black or white ink for the hex field, whose background is the chosen colour itself. It has
// to run after each change of currentColour, or the text could become unreadable.
void ColorPanel::ColourRow::updateContrast()
{
    const auto r = currentColour.getFloatRed(), g = currentColour.getFloatGreen(), b = currentColour.getFloatBlue();
    // The weights add up to 1, so brightness runs from 0 to 1. Pure red gives the root of 0.241,
    // about 0.49, and gets white ink; pure green gives about 0.83 and gets black.
    const auto brightness = std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
    ink = brightness < 0.55f ? juce::Colours::white : juce::Colours::black;

    // The two labels lie on the row's plate and not on the chosen colour, so they take the theme's
    // text colours and not the ink.
    nameLabel.setColour (juce::Label::textColourId, ThemeColours::textPrimary);
    descriptionLabel.setColour (juce::Label::textColourId, ThemeColours::textSecondary);
    hexEntry.setColour (juce::TextEditor::backgroundColourId, currentColour);
    hexEntry.setColour (juce::TextEditor::textColourId, ink);
    hexEntry.setColour (juce::TextEditor::highlightedTextColourId, ink);
    hexEntry.setColour (juce::CaretComponent::caretColourId, ink);
    // Highlight and outlines are the ink at about 22, 35 and 55 percent, so they stand out on dark
    // and light colours alike.
    hexEntry.setColour (juce::TextEditor::highlightColourId, ink.withAlpha ((juce::uint8) 0x38));
    hexEntry.setColour (juce::TextEditor::outlineColourId, ink.withAlpha ((juce::uint8) 0x59));
    hexEntry.setColour (juce::TextEditor::focusedOutlineColourId, ink.withAlpha ((juce::uint8) 0x8c));
    // A TextEditor uses textColourId only for text inserted later; what is already in the field
    // has to be recoloured explicitly.
    hexEntry.applyColourToAllText (ink);
    hexEntry.repaint();
    repaint();
}

void ColorPanel::ColourRow::paint (juce::Graphics& g) { paintRowPlate (*this, g); }

void ColorPanel::ColourRow::resized()
{
    // Controls are cut from the right and the labels get the rest. In a row of 400 by 56 the area
    // is 380 by 40; swatch, gap, field and gap take 38, 10, 100 and 10, which leaves 222 for the
    // labels.
    auto area = rowArea (*this);
    swatch.setBounds (area.removeFromRight (juce::jmin (38, area.getWidth())).reduced (2));
    area.removeFromRight (juce::jmin (10, area.getWidth()));
    hexEntry.setBounds (centredSlice (area, 100, 28));
    area.removeFromRight (juce::jmin (10, area.getWidth()));
    layoutLabels (area, nameLabel, descriptionLabel);
}

//==============================================================================
ColorPanel::PastelRow::PastelRow (bool isBipolar) : bipolar (isBipolar)
{
    configureNameLabels (*this, nameLabel, descriptionLabel);
    valueLabel.setFont (makeFont (12.0f, true));
    valueLabel.setJustificationType (juce::Justification::centredRight);
    valueLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (valueLabel);

    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The slider counts in whole percent while amount is a fraction, so a bipolar row runs from -1
    // to 1 and the other kind from 0 to 1.
    slider.setRange (bipolar ? -100.0 : 0.0, 100.0, 1.0);
    slider.setValue (0.0, juce::dontSendNotification);
    // The wheel scrolls the drawer, as over the rest of it: passing over a slider changes no setting.
    slider.setScrollWheelEnabled (false);
    // Runs for the user's changes: the slider at 35 gives an amount of 0.35, then the label, then
    // the listener. setAmount does not come through here.
    slider.onValueChange = [this]
    {
        amount = (float) slider.getValue() / 100.0f;
        updateValueLabel();
        if (onChange)
            onChange (amount);
    };
    addAndMakeVisible (slider);
    updateValueLabel();
    refreshColours();
}

// Loads a value without calling onChange. Because the slider is set silently, its callback does
// not run and the label has to be refreshed here. The slider snaps to whole percent while amount
// keeps the value given: 0.354 shows as 35%.
void ColorPanel::PastelRow::setAmount (float newAmount)
{
    amount = newAmount;
    slider.setValue (amount * 100.0f, juce::dontSendNotification);
    updateValueLabel();
}

void ColorPanel::PastelRow::updateValueLabel()
{
    const auto percent = juce::roundToInt (amount * 100.0f);
    // Only a bipolar row marks positive values: 0.25 reads "+25%" there and "25%" otherwise. Zero
    // has no sign, and the minus comes from the number itself.
    valueLabel.setText ((bipolar && percent > 0 ? "+" : "") + juce::String (percent) + "%", juce::dontSendNotification);
}

// Components keep copies of the colours set on them, so this has to be called again after the
// theme has changed.
void ColorPanel::PastelRow::refreshColours()
{
    nameLabel.setColour (juce::Label::textColourId, ThemeColours::textPrimary);
    descriptionLabel.setColour (juce::Label::textColourId, ThemeColours::textSecondary);
    valueLabel.setColour (juce::Label::textColourId, ThemeColours::textPrimary);
    slider.setColour (juce::Slider::backgroundColourId, ThemeColours::sliderTrack);
    slider.setColour (juce::Slider::trackColourId, ThemeColours::accentPrimary);
    slider.setColour (juce::Slider::thumbColourId, ThemeColours::accentSecondary);
    repaint();
}

void ColorPanel::PastelRow::paint (juce::Graphics& g) { paintRowPlate (*this, g); }

void ColorPanel::PastelRow::resized()
{
    auto area = rowArea (*this);
    // A bipolar row's label is 6 pixels wider, which makes room for the sign. In a row 400 wide
    // the labels are left 164 pixels, or 170 without the sign.
    valueLabel.setBounds (area.removeFromRight (juce::jmin (bipolar ? 48 : 42, area.getWidth())));
    area.removeFromRight (juce::jmin (10, area.getWidth()));
    slider.setBounds (centredSlice (area, 148, 28));
    area.removeFromRight (juce::jmin (10, area.getWidth()));
    layoutLabels (area, nameLabel, descriptionLabel);
}

//==============================================================================
ColorPanel::ToggleRow::ToggleRow()
{
    configureNameLabels (*this, nameLabel, descriptionLabel);
    // The button flips its own state before onClick runs, so the callback reads the new state and
    // must not flip it again.
    button.setClickingTogglesState (true);
    button.onClick = [this]
    {
        state = button.getToggleState();
        updateStateText();
        if (onChange)
            onChange (state);
    };
    addAndMakeVisible (button);
    updateStateText();
    refreshColours();
}

// Sets the state without reporting it. A notification would run onClick and so onChange, hence the
// silent call and the separate update of the text.
void ColorPanel::ToggleRow::setState (bool newState)
{
    state = newState;
    button.setToggleState (state, juce::dontSendNotification);
    updateStateText();
}

void ColorPanel::ToggleRow::updateStateText()
{
    // The text is looked up anew at each call, so a change of language shows once this has run
    // again.
    button.setButtonText (tr (state ? "colorpanel_toggle_on" : "colorpanel_toggle_off"));
}

void ColorPanel::ToggleRow::refreshColours()
{
    nameLabel.setColour (juce::Label::textColourId, ThemeColours::textPrimary);
    descriptionLabel.setColour (juce::Label::textColourId, ThemeColours::textSecondary);
    button.setColour (juce::TextButton::buttonColourId, ThemeColours::fixedWhiteA10V2.withAlpha ((juce::uint8) 0x0a));
    button.setColour (juce::TextButton::buttonOnColourId, ThemeColours::accentPrimary.withAlpha ((juce::uint8) 0x59));
    button.setColour (juce::TextButton::textColourOffId, ThemeColours::textPrimary);
    button.setColour (juce::TextButton::textColourOnId, ThemeColours::textPrimary);
    repaint();
}

void ColorPanel::ToggleRow::paint (juce::Graphics& g) { paintRowPlate (*this, g); }

void ColorPanel::ToggleRow::resized()
{
    auto area = rowArea (*this);
    button.setBounds (centredSlice (area, 86, 28));
    area.removeFromRight (juce::jmin (10, area.getWidth()));
    layoutLabels (area, nameLabel, descriptionLabel);
}

//==============================================================================
ColorPanel::ColourPickerCallout::ColourPickerCallout (juce::Colour initial,
                                                      std::function<void (juce::Colour)> colourChanged)
    : selector (juce::ColourSelector::showColourAtTop | juce::ColourSelector::showSliders |
                juce::ColourSelector::showColourspace),
      closeButton ("X"), onColourChanged (std::move (colourChanged))
{
    selector.setName (tr ("colorpanel_theme_colour_picker"));
    // Set silently and before the listener is added, so opening the picker does not count as a
    // choice of colour.
    selector.setCurrentColour (initial, juce::dontSendNotification);
    selector.setColour (juce::ColourSelector::backgroundColourId, ThemeColours::backgroundDeep);
    selector.setColour (juce::ColourSelector::labelTextColourId, ThemeColours::textPrimary);
    selector.addChangeListener (this);
    addAndMakeVisible (selector);

    closeButton.setColour (juce::TextButton::buttonColourId, ThemeColours::fixed222222);
    closeButton.setColour (juce::TextButton::buttonOnColourId, ThemeColours::fixed222222);
    closeButton.setColour (juce::TextButton::textColourOffId, ThemeColours::textPrimary);
    closeButton.setColour (juce::TextButton::textColourOnId, ThemeColours::textPrimary);
    // The callout does not close itself; it only asks through onClose, and without a handler the
    // button does nothing.
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeButton);
    // Comes last because setSize calls resized, which places the children. Inside the 10 pixel
    // margin, 280 by 350 leaves the selector 260 by 296 below the header and gap.
    setSize (280, 350);
}

ColorPanel::ColourPickerCallout::~ColourPickerCallout() { selector.removeChangeListener (this); }

// The broadcast carries no value and may stand for several quick changes at once, so the colour is
// read from the selector now.
void ColorPanel::ColourPickerCallout::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (onColourChanged)
        onColourChanged (selector.getCurrentColour());
}

void ColorPanel::ColourPickerCallout::resized()
{
    auto area = getLocalBounds().reduced (10);
    auto header = area.removeFromTop (juce::jmin (30, area.getHeight()));
    closeButton.setBounds (header.removeFromRight (juce::jmin (30, header.getWidth())));
    area.removeFromTop (juce::jmin (4, area.getHeight()));
    selector.setBounds (area);
}

void ColorPanel::ColourPickerCallout::paint (juce::Graphics& g) { paintPanelBackground (g, getLocalBounds()); }

// Paints in layers, each over the one before: base, glow, diagonal, outline. The gradient points
// count from the graphics origin, so the area is expected to start at 0, 0, as getLocalBounds
// gives it.
void ColorPanel::paintPanelBackground (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto bounds = area.toFloat();
    const auto w = bounds.getWidth(), h = bounds.getHeight();
    g.setColour (ThemeColours::menuBackground);
    g.fillRoundedRectangle (bounds, 13.0f);

    const auto violet = ThemeColours::accentBlueViolet;
    // A radial gradient that fades from about 19 percent at the centre to nothing at 0.55 of the
    // width: 154 pixels out for a width of 280.
    g.setGradientFill (juce::ColourGradient (violet.withAlpha ((juce::uint8) 0x30), w / 2.0f, h / 2.0f,
                                             violet.withAlpha (0.0f), w / 2.0f + 0.55f * w, h / 2.0f, true));
    g.fillRoundedRectangle (bounds, 13.0f);

    juce::ColourGradient diagonal (ThemeColours::accentSecondary, 0.0f, 0.0f, ThemeColours::frameGradientEnd, w, h,
                                   false);
    diagonal.addColour (0.5, violet);
    g.setGradientFill (diagonal);
    g.fillRoundedRectangle (bounds, 13.0f);
    g.drawRoundedRectangle (bounds.reduced (1.0f), 13.0f, 2.0f);
}

//==============================================================================
void ColorPanel::PresetCircleButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto circle = getLocalBounds().toFloat().reduced (1.0f);
    // A button held down already shows the colours of the on state, before its toggle state has
    // changed.
    const bool on = down || getToggleState();
    const bool disabled = ! isEnabled();

    auto fill = findColour (on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);
    if (highlighted)
    {
        // Shrinks the distance to white by 1.08: 0 becomes 19, 100 becomes 111 and 255 stays 255,
        // so no channel can overflow. Alpha is passed on unchanged.
        const auto brighten = [] (juce::uint8 c)
        { return (juce::uint8) juce::roundToInt (255.0f - (255.0f - c) / 1.08f); };
        fill = juce::Colour (brighten (fill.getRed()), brighten (fill.getGreen()), brighten (fill.getBlue()),
                             fill.getAlpha());
    }
    // Scales the alpha the fill already has, so a translucent fill stays fainter than an opaque
    // one when disabled.
    if (disabled)
        fill = fill.withMultipliedAlpha (0.45f);
    g.setColour (fill);
    g.fillEllipse (circle);

    const auto ink = findColour (on ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId);
    g.setColour (ink.withAlpha ((juce::uint8) 0x42));
    g.drawEllipse (circle, 1.0f);

    g.setColour (disabled ? ink.withMultipliedAlpha (0.45f) : ink);
    g.setFont (makeFont (14.0f, true));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, false);
}

//==============================================================================
ColorPanel::UserSlotMenuLookAndFeel::UserSlotMenuLookAndFeel() { applyThemeColours(); }

// Copies theme colours into the look's own table, so it has to run again after a theme change. The
// two drawing methods below read ThemeColours directly and follow at the next paint.
void ColorPanel::UserSlotMenuLookAndFeel::applyThemeColours()
{
    setColour (juce::PopupMenu::backgroundColourId, ThemeColours::surfaceDeep.withAlpha ((juce::uint8) 0x80));
    setColour (juce::PopupMenu::textColourId, ThemeColours::textPrimary);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, ThemeColours::accentPrimary);
    setColour (juce::PopupMenu::highlightedTextColourId, ThemeColours::textPrimary);
}

juce::Font ColorPanel::UserSlotMenuLookAndFeel::getPopupMenuFont() { return makeFont (14.0f, true); }

void ColorPanel::UserSlotMenuLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const auto bounds = juce::Rectangle<int> (width, height).toFloat();
    g.setColour (ThemeColours::backgroundDeep.withAlpha ((juce::uint8) 0xf2));
    g.fillRoundedRectangle (bounds, 8.0f);
    g.setGradientFill (outlineGradient ((float) width, (float) height));
    g.drawRoundedRectangle (bounds, 8.0f, 1.4f);
}

// The unnamed parameters are the tick, submenu, shortcut, icon and text colour, so a menu using
// those would show none of them here.
void ColorPanel::UserSlotMenuLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                             bool isSeparator, bool isActive, bool isHighlighted, bool,
                                                             bool, const juce::String& text, const juce::String&,
                                                             const juce::Drawable*, const juce::Colour*)
{
    if (isSeparator)
    {
        // Two lines of one pixel, dark above light, around the middle: at a height of 10 they lie
        // at 4 and 5. The width is kept from going negative in an area narrower than 10.
        const auto y = area.getY() + area.getHeight() / 2 - 1;
        const auto line = juce::Rectangle<int> (area.getX() + 5, y, juce::jmax (0, area.getWidth() - 10), 1);
        g.setColour (ThemeColours::fixedBlackA20V2);
        g.fillRect (line);
        g.setColour (ThemeColours::fixedWhiteA40V6);
        g.fillRect (line.translated (0, 1));
        return;
    }

    const auto plate = area.toFloat().reduced (1.0f, 0.0f);
    // A disabled item under the mouse stays unlit, so it does not look as if it could be chosen.
    const bool lit = isHighlighted && isActive;
    g.setColour (lit ? ThemeColours::accentPrimary : ThemeColours::surfaceDeep.withAlpha ((juce::uint8) 0x8c));
    g.fillRoundedRectangle (plate, 5.0f);
    if (lit)
    {
        g.setGradientFill (outlineGradient ((float) area.getRight(), (float) area.getBottom()));
        g.drawRoundedRectangle (plate, 5.0f, 1.0f);
    }

    g.setColour (isActive ? ThemeColours::textPrimary : juce::Colours::white.withAlpha ((juce::uint8) 0x80));
    g.setFont (getPopupMenuFont());
    g.drawText (text, area.reduced (10, 0), juce::Justification::centredLeft, true);
}

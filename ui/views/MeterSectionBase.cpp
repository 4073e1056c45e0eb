/*
 * Draws the outline of transparent cards from a few cached strips, and runs what the meter
 * sections have in common: title, meter, slider and typed value. The slider holds the value: typed
 * text is cleaned and written to it, and updateValueText then mirrors the result back into the
 * label. Whenever a text changes its width, resized() is called so that the subclass can place the
 * title row again. The outline's coverage and its strips are kept between paints and rebuilt when
 * the geometry or the surface image changes.
 */
#include "ui/views/MeterSectionBase.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/pixels/ClearBounds.h"
#include "ui/views/ComponentPicture.h"

#include <cmath>

const juce::RectangleList<int>& MeterOutlineCoverage::get (int width, int height, float cornerRadius, float thickness)
{
    // The area depends on these four numbers alone. The emptiness test is needed because a fresh
    // key is all zeros and would otherwise match a component without size.
    const std::array<float, 4> newKey { (float) width, (float) height, cornerRadius, thickness };
    if (newKey == key && ! area.isEmpty())
        return area;
    key = newKey;
    area.clear();

    // The stroke is centred on the edge of the bounds: straight runs reach half its width (and a pixel of
    // smoothing) inside, the corner arcs stay within the corner squares of the radius.
    const auto w = width, h = height;
    // For a radius of 15 and a thickness of 1.4 on a large enough card, the edge bands are 3
    // pixels deep and the corner squares 19 pixels wide.
    const auto radius = juce::jmin (cornerRadius, (float) w * 0.5f, (float) h * 0.5f);
    const auto edge = juce::jmin ((int) std::ceil (thickness * 0.5f) + 2, w, h);
    const auto corner = (int) std::ceil (radius + thickness) + 2;
    const auto cw = juce::jmin (corner, w), ch = juce::jmin (corner, h);
    // The list removes overlaps as rectangles are added, so the corner squares do not repeat
    // pixels of the bands. Strips cut from overlapping rectangles would blend translucent pixels
    // twice.
    area.add ({ 0, 0, w, edge });
    area.add ({ 0, h - edge, w, edge });
    area.add ({ 0, 0, edge, h });
    area.add ({ w - edge, 0, edge, h });
    for (const auto x : { 0, w - cw })
        for (const auto y : { 0, h - ch })
            area.add ({ x, y, cw, ch });
    if (area.isEmpty())
        area.add ({ 0, 0, 1, 1 }); // nothing to draw: one pixel keeps the key valid
    return area;
}

void MeterOutlineCoverage::clip (juce::Graphics& g, const juce::Component& component, float cornerRadius,
                                 float thickness)
{
    g.reduceClipRegion (get (component.getWidth(), component.getHeight(), cornerRadius, thickness));
}

void MeterOutlineCoverage::paintSurface (juce::Graphics& g, RoundedPanelBase& panel, bool outlineOnly,
                                         float cornerRadius, float thickness)
{
    if (! outlineOnly || thickness <= 0.0f || panel.getWidth() <= 0 || panel.getHeight() <= 0)
    {
        // The qualified call bypasses virtual dispatch. A plain paint() would enter the panel's
        // override, which calls this method, and recurse without end.
        panel.RoundedPanelBase::paint (g);
        return;
    }
    // An outline only: its cached image is drawn where the outline is.
    const juce::Graphics::ScopedSaveState saved (g);
    clip (g, panel, cornerRadius, thickness);
    panel.RoundedPanelBase::paint (g);
}

bool MeterOutlineCoverage::drawSurfaceImage (juce::Graphics& g, const juce::Component& panel, const juce::Image& image,
                                             float scale, bool outlineOnly, float cornerRadius, float thickness,
                                             juce::uint8 opacity)
{
    // Maps a strip from image pixels to component units: at scale 2, a strip at pixel 38 is drawn
    // at 19.
    const auto unscaled = juce::approximatelyEqual (scale, 1.0f);
    const auto at = [unscaled, scale] (juce::Point<int> position)
    {
        const auto t = juce::AffineTransform::translation (position.toFloat());
        return unscaled ? t : t.scaled (1.0f / scale);
    };
    // A fractional scale such as 1.5 is refused before anything is drawn, so the caller can still
    // draw the whole image without doubling pixels.
    const auto whole = juce::roundToInt (scale);
    if (! outlineOnly || thickness <= 0.0f || whole < 1 || ! juce::approximatelyEqual (scale, (float) whole))
        return false;

    // Holding the source image keeps its pixel data alive, so its address cannot be reused by a
    // later image and pass for the same one. The cache relies on a changed surface arriving as a
    // new image.
    if (stripsSource.getPixelData() != image.getPixelData())
    {
        stripsSource = image;
        strips.clear();
        for (const auto& r : get (panel.getWidth(), panel.getHeight(), cornerRadius, thickness))
        {
            const auto inImage = (r * whole).getIntersection (image.getBounds());
            if (inImage.isEmpty())
                continue;
            // Only the boxes of the outline's pixels are kept: a side's strip as one box of the columns it
            // touches (widened to whole units), the corners and the top and bottom in boxes of a few rows.
            const auto part = image.getClippedImage (inImage);
            // A rectangle more than twice as high as wide counts as a side and is searched as a
            // single band; the others are split into bands of four units.
            const auto side = inImage.getHeight() > 2 * inImage.getWidth();
            for (auto box : pixels::nonClearBands (part, side ? inImage.getHeight() : 4 * whole))
            {
                // The bands are relative to the clipped part and are moved back to positions in
                // the whole image.
                box += inImage.getPosition();
                // The fill below takes whole units, so the box grows outwards to multiples of the
                // scale: at scale 2, columns 3 to 7 become 2 to 8. The intersection keeps it out
                // of the neighbouring strips.
                if (side)
                    box = juce::Rectangle<int>::leftTopRightBottom (box.getX() / whole * whole,
                                                                    box.getY() / whole * whole,
                                                                    (box.getRight() + whole - 1) / whole * whole,
                                                                    (box.getBottom() + whole - 1) / whole * whole)
                              .getIntersection (inImage);
                // A clipped image still refers to the full surface; the copy gives the strip a
                // small pixel buffer of its own.
                strips.push_back ({ box.getPosition(), image.getClippedImage (box).createCopy(), side });
            }
        }
    }
    // Below full opacity a fill weighs a row's first pixel as an image draw does its others: all are drawn.
    const auto fill = opacity == 0xff;
    // These draws come before the fills because they take their opacity from the current colour,
    // which setFillType replaces.
    for (const auto& strip : strips)
        if (! (strip.filled && fill))
            g.drawImageTransformed (strip.image, at (strip.position));
    if (! fill)
        return true;

    // Restores the caller's colour once the fills are done.
    const juce::Graphics::ScopedSaveState saved (g);
    for (const auto& strip : strips)
        if (strip.filled)
        {
            // The tile's origin is the strip's own corner, so the image lands once and in place
            // within the rectangle.
            g.setFillType (juce::FillType (strip.image, at (strip.position)));
            g.fillRect (juce::Rectangle<int> (strip.position.x / whole, strip.position.y / whole,
                                              strip.image.getWidth() / whole, strip.image.getHeight() / whole));
        }
    return true;
}

//==============================================================================
juce::Font MeterSectionBase::titleFont() { return makeFont (16.0f); }
juce::Font MeterSectionBase::valueFont() { return makeFont (18.0f); }

int MeterSectionBase::textWidth (const juce::Font& font, const juce::String& text)
{
    // Rounded up so that a label of this width does not cut off the last fraction of a pixel.
    return (int) std::ceil (font.getStringWidthFloat (text));
}

// A section counts as bound only with both a tree and a parameter name; otherwise it gets no
// slider here. An inverted meter runs from 0 to 20, the others from -100 to 6.
MeterSectionBase::MeterSectionBase (const juce::String& titleIn, Gui::CompositeMeter::ChannelFeeds left,
                                    Gui::CompositeMeter::ChannelFeeds right, juce::AudioProcessorValueTreeState* treeIn,
                                    const juce::String& parameterIdIn, bool noOverWarningIn, bool invertedIn,
                                    bool showReadouts, bool horizontal, bool rowFormIn)
    : RoundedPanelBase (15.0f), title (titleIn), hasParameter (treeIn != nullptr && parameterIdIn.isNotEmpty()),
      meter (std::move (left), std::move (right), showReadouts, invertedIn, noOverWarningIn,
             invertedIn ? 0.0f : -100.0f, invertedIn ? 20.0f : 6.0f, horizontal),
      noOverWarning (noOverWarningIn), inverted (invertedIn), rowForm (rowFormIn), tree (treeIn),
      parameterId (parameterIdIn)
{
    // Must exist before createSlider(), which hands the slider a plain pointer to it.
    if (rowForm)
        sliderLookAndFeel = std::make_unique<HorizontalRowLineSliderLookAndFeel>();
    else
        sliderLookAndFeel = std::make_unique<HorizontalLineSliderLookAndFeel>();

    setOutlineThickness (1.4f);
    setFillTransparent (true);
    setSurfaceCached (true); // an outline around a meter repainted every frame

    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setFont (titleFont());
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setBorderSize ({});
    ComponentPicture::install (titleLabel);
    applyColours();
    addAndMakeVisible (titleLabel);

    setupValueLabelEditing();
    addAndMakeVisible (valueLabel);

    addAndMakeVisible (meter);

    if (hasParameter)
    {
        // Setting up the slider can lead to resized(), but during this constructor that call does
        // not reach the subclass's override. The real layout follows when the section is given its
        // bounds.
        createSlider();
        // If the tree does not know the name, the slider stays but is bound to nothing.
        if (tree->getParameter (parameterId) != nullptr)
            attachment = bindParameter (*tree, parameterId, *slider);
    }
}

MeterSectionBase::~MeterSectionBase()
{
    // The binding goes first because it refers to the slider. The slider must also go before its
    // look-and-feel, whereas the members' declaration order would destroy the look-and-feel first.
    attachment.reset();
    if (slider != nullptr)
        slider->setLookAndFeel (nullptr);
    slider.reset();
}

void MeterSectionBase::setTitle (const juce::String& newTitle)
{
    title = newTitle;
    titleLabel.setText (title, juce::dontSendNotification);
    updateValueText (true);
    // Needed even after updateValueText, which returns early for a section without a parameter.
    resized();
}

void MeterSectionBase::refreshDisplay()
{
    if (displayEnabled && ! meter.isSettled())
        meter.advance();
}

void MeterSectionBase::setSliderTooltip (const juce::String& tooltip)
{
    if (slider != nullptr && hasParameter)
        slider->setTooltip (tooltip);
}

void MeterSectionBase::refreshTexts()
{
    valueLabel.setTooltip (tr ("metercontainer_value_entry_tooltip"));
    if (arrowButton != nullptr)
    {
        const auto tooltip = tr ("metercontainer_layout_tooltip");
        arrowButton->setTooltip (tooltip);
        arrowButton->toggleButton.setTooltip (tooltip);
    }
}

void MeterSectionBase::showSliderTrackOnly()
{
    // Set before the layout below, since the row form places a slider without a parameter only
    // when this flag is on.
    trackOnly = true;
    createSlider();
    if (slider != nullptr)
    {
        // Comes after createSlider(), whose setup shows the thumb and turns mouse clicks on. A
        // section with a parameter keeps both.
        slider->getProperties().set ("hideSliderThumb", trackOnly && ! hasParameter);
        slider->setVisible (true);
        slider->setInterceptsMouseClicks (hasParameter, hasParameter);
    }
    if (! hasParameter)
        valueLabel.setVisible (false);
    resized();
    repaint();
}

void MeterSectionBase::applyColours()
{
    const auto text = ThemeColours::primaryText;
    titleLabel.setColour (juce::Label::textColourId, text);
    valueLabel.setColour (juce::Label::textColourId, text);
    valueLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    valueLabel.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
}

void MeterSectionBase::refreshTheme()
{
    // The labels hold copies of the colours, so a repaint alone would leave their text in the
    // previous theme's colour.
    applyColours();
    if (slider != nullptr)
        slider->repaint();
    meter.repaint();
    if (arrowButton != nullptr)
        arrowButton->repaint();
    repaint();
}

void MeterSectionBase::paint (juce::Graphics& g)
{
    if (! ThemeColours::meterSurface.isTransparent())
    {
        const auto bounds = getLocalBounds().toFloat();
        g.setColour (ThemeColours::meterSurface);
        // The radius is held to half the shorter side, so a very small card still gets a valid
        // shape.
        g.fillRoundedRectangle (bounds, juce::jmin (cornerRadius, bounds.getWidth() * 0.5f, bounds.getHeight() * 0.5f));
    }
    // Counts as an outline alone only while the fill is transparent and glass is off; otherwise
    // the middle of the card has to be drawn too.
    outlineCoverage.paintSurface (g, *this, fillTransparent && ! glassEnabled, cornerRadius, outlineThickness);
}

void MeterSectionBase::drawSurfaceImage (juce::Graphics& g, const juce::Image& image, float scale)
{
    // The strips are drawn at the opacity of the colour paint set last.
    const auto opacity =
        ThemeColours::meterSurface.isTransparent() ? (juce::uint8) 0xff : ThemeColours::meterSurface.getAlpha();
    // A false result means nothing has been drawn yet, so the base can draw the complete image.
    if (! outlineCoverage.drawSurfaceImage (g, *this, image, scale, fillTransparent && ! glassEnabled, cornerRadius,
                                            outlineThickness, opacity))
        RoundedPanelBase::drawSurfaceImage (g, image, scale);
}

void MeterSectionBase::createSlider()
{
    // Both the constructor and showSliderTrackOnly() come here; a slider that already exists is
    // kept, along with its binding.
    if (slider != nullptr)
        return;
    slider = std::make_unique<juce::Slider>();
    setupSlider();
    addAndMakeVisible (*slider);
}

void MeterSectionBase::setupSlider()
{
    slider->setSliderStyle (rowForm ? juce::Slider::LinearHorizontal : juce::Slider::LinearVertical);
    slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider->getProperties().set ("hideSliderThumb", false);
    slider->setInterceptsMouseClicks (true, true);
    slider->setLookAndFeel (sliderLookAndFeel.get());
    ComponentPicture::install (*slider);
    // Any value change that notifies, including the one made by commitTypedText, refreshes the
    // label through this.
    slider->onValueChange = [this] { updateValueText (true); };
    updateValueText (true);
}

void MeterSectionBase::setupValueLabelEditing()
{
    ComponentPicture::install (valueLabel);
    valueLabel.setText ("0.0", juce::dontSendNotification);
    valueLabel.setFont (valueFont());
    valueLabel.setBorderSize ({});
    valueLabel.setJustificationType (rowForm ? juce::Justification::centredLeft : juce::Justification::centred);
    applyColours();
    // Matches the text set above, so a first slider value of 0.0 causes no layout.
    lastValueText = "0.0";
    valueTextWidth = textWidth (valueFont(), lastValueText);

    // One click opens the editor, and losing the focus commits the entry instead of discarding it.
    valueLabel.setEditable (true, true, false);
    valueLabel.setTooltip (tr ("metercontainer_value_entry_tooltip"));

    valueLabel.onEditorShow = [this]
    {
        ComponentPicture::install (valueLabel, false);
        if (auto* editor = valueLabel.getCurrentTextEditor())
        {
            const auto text = ThemeColours::primaryText;
            editor->setColour (juce::TextEditor::textColourId, text);
            editor->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
            editor->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
            editor->setColour (juce::TextEditor::focusedOutlineColourId, text.withAlpha ((juce::uint8) 0x80));
            editor->applyColourToAllText (text);
            editor->setJustification (valueLabel.getJustificationType());
            // The comma is let through because commitTypedText turns it into a decimal point.
            editor->setInputRestrictions (maximumTypedCharacters, "0123456789.,-+");
            editor->setBounds (valueLabel.getLocalBounds());
            editor->selectAll();
        }
    };
    valueLabel.onEditorHide = [this] { ComponentPicture::install (valueLabel); };
    // Does not loop: the class writes the label's text with dontSendNotification, so its own
    // updates do not come back as typed entries.
    valueLabel.onTextChange = [this] { commitTypedText (valueLabel.getText()); };
}

void MeterSectionBase::commitTypedText (const juce::String& typed)
{
    if (slider == nullptr || ! hasParameter)
        return;

    // An entry of "-3,5 dB" becomes "-3.5". An empty entry, or a lone sign or point, leaves the
    // slider as it was.
    const auto cleaned = typed.trim().replaceCharacter (',', '.').retainCharacters ("0123456789.-+");
    if (cleaned.isNotEmpty() && cleaned != "-" && cleaned != "+" && cleaned != ".")
    {
        // Out-of-range entries are held at the slider's nearest end.
        const auto value = juce::jlimit (slider->getMinimum(), slider->getMaximum(), cleaned.getDoubleValue());
        slider->setValue (value, juce::sendNotificationSync);
    }
    // Needed when the slider did not move, as after a lone "-": no change is reported then, and
    // the label would keep the typed text.
    updateValueText (true);
}

void MeterSectionBase::updateValueText (bool force)
{
    if (slider == nullptr || ! hasParameter)
        return;

    bool relayout = false;
    if (titleLabel.getText() != title)
    {
        titleLabel.setText (title, juce::dontSendNotification);
        relayout = true;
    }

    // Rounded to one decimal, so a move from -3.51 to -3.52 leaves the label alone.
    const auto text = juce::String (slider->getValue(), 1);
    // Text being typed is not overwritten when the slider moves meanwhile.
    if (! valueLabel.isBeingEdited() && (force || lastValueText != text || valueLabel.getText() != text))
    {
        if (lastValueText != text || valueLabel.getText() != text)
        {
            lastValueText = text;
            const auto width = textWidth (valueFont(), text);
            // A new layout is needed only when the width changes, as from "0.0" to "-12.5". The
            // width is stored before resized(), because the row layout reads it there.
            relayout = relayout || width != valueTextWidth;
            valueTextWidth = width;
            valueLabel.setText (text, juce::dontSendNotification);
        }
    }

    if (relayout)
        resized();
}

void MeterSectionBase::installArrowCallback (std::function<void()> callback, bool openState)
{
    // The click handler looks this member up when clicked, so a later callback takes effect on the
    // existing button.
    arrowCallback = std::move (callback);
    if (arrowCallback)
    {
        if (arrowButton == nullptr)
            arrowButton = std::make_unique<ArrowButtonComponent>();
        arrowButton->setFixedDirection (openState ? 0 : 1);
        arrowButton->toggleButton.onClick = [this]
        {
            if (arrowCallback)
                arrowCallback();
        };
        const auto tooltip = tr ("metercontainer_layout_tooltip");
        arrowButton->setTooltip (tooltip);
        arrowButton->toggleButton.setTooltip (tooltip);
        addAndMakeVisible (*arrowButton);
    }
    else if (arrowButton != nullptr)
        arrowButton->setVisible (false);
    // Runs in both cases: the row layout reserves 30 pixels for the arrow while a callback is set
    // and gives them back to the title row once it is empty.
    resized();
}

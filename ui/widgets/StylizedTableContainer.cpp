/*
 * Hosts a table between a painted card and an outline, and styles it through a look-and-feel owned
 * by the container. Theme colours are copied into the look-and-feel's fields, and from there into
 * JUCE colour ids, so a theme change has to pass through refreshTheme to reach the table. The
 * drawing overrides use the fields or ThemeColours directly, while stock JUCE parts look up the
 * ids. The look-and-feel must outlive the table's use of it, which sets the order of steps in the
 * destructor.
 */
#include "ui/widgets/StylizedTableContainer.h"

#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"

#include <cmath>

StylizedTableContainer::StylizedTableLookAndFeel::StylizedTableLookAndFeel()
    : backgroundColour (ThemeColours::backgroundElevatedA35), headerColour (ThemeColours::accentSecondaryA26),
      textColour (ThemeColours::textOnThemeCopyV5), outlineStartColour (ThemeColours::accentSecondaryMutedMatchedAlpha),
      outlineEndColour (ThemeColours::secondary6b1ae5V3)
{
    applyColourIds();
}

// The ids hold copies of the fields, so this must run again after backgroundColour, headerColour
// or textColour changes. The highlight is derived from headerColour on each run and has no field
// of its own.
void StylizedTableContainer::StylizedTableLookAndFeel::applyColourIds()
{
    const auto transparent = ThemeColours::fixedTransparentV6;
    const auto highlight = headerColour.brighter (0.2f);

    setColour (juce::ListBox::backgroundColourId, backgroundColour);
    setColour (juce::ListBox::outlineColourId, transparent);
    setColour (juce::ListBox::textColourId, textColour);
    setColour (juce::TableHeaderComponent::backgroundColourId, headerColour);
    setColour (juce::TableHeaderComponent::outlineColourId, transparent);
    setColour (juce::TableHeaderComponent::highlightColourId, highlight);
    setColour (juce::TableHeaderComponent::textColourId, textColour);
    setColour (juce::TextEditor::backgroundColourId, backgroundColour);
    setColour (juce::TextEditor::textColourId, textColour);
    setColour (juce::TextEditor::highlightColourId, headerColour);
    setColour (juce::TextEditor::highlightedTextColourId, textColour);
    setColour (juce::TextButton::buttonColourId, headerColour);
    setColour (juce::TextButton::buttonOnColourId, highlight);
    setColour (juce::TextButton::textColourOffId, textColour);
    setColour (juce::TextButton::textColourOnId, textColour);
}

void StylizedTableContainer::StylizedTableLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y,
                                                                      int width, int height, bool isVertical,
                                                                      int thumbStart, int thumbSize, bool isMouseOver,
                                                                      bool isMouseDown)
{
    // Half the bar's thickness as radius gives the track and thumb fully round ends: a vertical
    // bar 10 wide gets a radius of 5.
    const auto radius = isVertical ? (float) width * 0.5f : (float) height * 0.5f;
    const auto base = ThemeColours::accentPrimaryV8;

    g.setColour (base.withAlpha ((juce::uint8) 0x1f));
    g.fillRoundedRectangle ((float) x, (float) y, (float) width, (float) height, radius);

    // Pressed is tested before hovered, because the mouse is usually over the bar while it is
    // pressed.
    const auto thumb = isMouseDown ? base.brighter (0.3f) : (isMouseOver ? base.brighter (0.15f) : base);
    g.setColour (thumb);
    if (isVertical)
        g.fillRoundedRectangle ((float) x, (float) thumbStart, (float) width, (float) thumbSize, radius);
    else
        g.fillRoundedRectangle ((float) thumbStart, (float) y, (float) thumbSize, (float) height, radius);
}

// Keeps the thumb of a very long table large enough to grab, where its proportional size would be
// only a few pixels.
int StylizedTableContainer::StylizedTableLookAndFeel::getMinimumScrollbarThumbSize (juce::ScrollBar&)
{
    return minimumThumbSize;
}

void StylizedTableContainer::StylizedTableLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // During editing the label's text editor shows the text, so drawing it here as well would show
    // it twice.
    if (label.isBeingEdited())
    {
        g.fillAll (label.findColour (juce::TextEditor::backgroundColourId));
        return;
    }

    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    // Takes the theme field rather than the label's own text colour id, so a colour set on a
    // single label has no effect here.
    g.setColour (textColour);
    g.setFont (getLabelFont (label));
    g.drawText (label.getText(), area, label.getJustificationType(), true);
}

void StylizedTableContainer::StylizedTableLookAndFeel::drawTableHeaderBackground (juce::Graphics& g,
                                                                                  juce::TableHeaderComponent& header)
{
    const auto w = (float) header.getWidth();
    const auto h = (float) header.getHeight();
    // Only the top corners are rounded, as the rows continue below. The radius is 15 - 1 = 14,
    // limited to half the header's size: a header 24 high gets a vertical radius of 12.
    const auto r = headerCornerRadius - 1.0f;

    juce::Path shape;
    shape.addRoundedRectangle (0.0f, 0.0f, w, h, juce::jmin (r, w * 0.5f), juce::jmin (r, h * 0.5f), true, true, false,
                               false);
    g.setColour (ThemeColours::whiteA4);
    g.fillPath (shape);

    // The dividing line is one pixel high, or less when the header itself is lower, so it never
    // starts above the header.
    const auto line = juce::jmin (h, 1.0f);
    g.setColour (ThemeColours::whiteA10);
    g.fillRect (0.0f, h - line, w, line);
}

void StylizedTableContainer::StylizedTableLookAndFeel::drawTableHeaderColumn (juce::Graphics& g,
                                                                              juce::TableHeaderComponent&,
                                                                              const juce::String& columnName, int,
                                                                              int width, int height, bool, bool,
                                                                              int columnFlags)
{
    // Either direction bit marks the column as sorted. The caption is then centred instead of
    // left-aligned; no arrow is drawn, so both directions look the same.
    const bool sorted =
        (columnFlags & (juce::TableHeaderComponent::sortedForwards | juce::TableHeaderComponent::sortedBackwards)) != 0;

    g.setColour (textColour.withAlpha ((juce::uint8) 0xb8));
    g.setFont (makeFont (headerFontHeight, true));
    // Leaves 9 pixels free on each side: a column 120 wide has 102 for its caption, and one
    // narrower than 18 has none.
    g.drawText (columnName, juce::Rectangle<int> (9, 0, juce::jmax (width - 18, 0), juce::jmax (height, 0)),
                sorted ? juce::Justification::centred : juce::Justification::centredLeft, true);
}

StylizedTableContainer::StylizedTableContainer() : lookAndFeel (std::make_unique<StylizedTableLookAndFeel>())
{
    setSize (400, 300);
}

// The table lets go of the look-and-feel and is deleted before the look-and-feel is, since JUCE
// components do not own the look-and-feel they point to.
StylizedTableContainer::~StylizedTableContainer()
{
    if (table != nullptr)
        table->setLookAndFeel (nullptr);
    table.reset();
    lookAndFeel.reset();
}

// Takes ownership; null just removes the current table. The old table is detached first, because
// the move assignment deletes it. The new one is laid out at once, as the container's own size may
// not change afterwards.
void StylizedTableContainer::setTableComponent (std::unique_ptr<juce::TableListBox> newTable)
{
    if (table != nullptr)
    {
        table->setLookAndFeel (nullptr);
        removeChildComponent (table.get());
    }

    table = std::move (newTable);

    if (table != nullptr)
    {
        table->setLookAndFeel (lookAndFeel.get());
        addAndMakeVisible (*table);
        resized();
    }
}

// The gradient takes precedence over backgroundColour from now on, and refreshTheme leaves it as
// it is.
void StylizedTableContainer::setBackgroundGradient (const juce::ColourGradient& gradient)
{
    backgroundGradient = gradient;
    repaint();
}

void StylizedTableContainer::paint (juce::Graphics& g)
{
    if (backgroundGradient.has_value())
        g.setGradientFill (*backgroundGradient);
    else
        g.setColour (lookAndFeel->backgroundColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerRadius);
}

// Runs after the table has painted, so the table cannot cover the outline.
void StylizedTableContainer::paintOverChildren (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto t = outlineThickness;

    g.setGradientFill (
        juce::ColourGradient (lookAndFeel->outlineStartColour, 0.0f, 0.0f, lookAndFeel->outlineEndColour, w, h, false));
    // A stroke is centred on its path, so moving the path in by half the thickness keeps it within
    // bounds: at 1.4 the path lies at 0.7 and the stroke covers 0 to 1.4.
    g.drawRoundedRectangle (t * 0.5f, t * 0.5f, juce::jmax (w - t, 0.0f), juce::jmax (h - t, 0.0f), cornerRadius, t);
}

void StylizedTableContainer::resized()
{
    if (table == nullptr)
        return;

    // Keeps the table clear of the outline by its thickness rounded up, plus 2. At 1.4 that is 4
    // on each side, so a 400 by 300 container gives the table 392 by 292.
    const auto c = (int) std::ceil (outlineThickness);
    table->setBounds (c + 2, c + 2, juce::jmax (getWidth() - 2 * c - 4, 0), juce::jmax (getHeight() - 2 * c - 4, 0));
}

void StylizedTableContainer::refreshTheme()
{
    auto& laf = *lookAndFeel;
    laf.backgroundColour = ThemeColours::backgroundElevatedA35;
    laf.applyColourIds();
    laf.headerColour = ThemeColours::accentSecondaryA26;
    laf.applyColourIds();
    laf.textColour = ThemeColours::textOnThemeCopyV5;
    laf.applyColourIds();
    // The outline colours have no colour id; paintOverChildren reads the fields, so the repaint
    // below is enough.
    laf.outlineStartColour = ThemeColours::accentSecondaryMutedMatchedAlpha;
    laf.outlineEndColour = ThemeColours::secondary6b1ae5V3;

    if (table != nullptr)
    {
        table->repaint();
        table->getHeader().repaint();
    }
    repaint();
}

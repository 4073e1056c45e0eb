/*
 * Wraps a combo box in a painted rounded card or pill and gives it a look-and-feel that draws only
 * the chevron, the text and the popup menu. The container paints the surface and the combo box
 * lies transparent on top, filling it. A selection change arrives through onChange, which
 * refreshes the colours and then tells the listeners, while selections made through the
 * container's own setters are silent. Theme colours are copied into the look-and-feel, the combo
 * box and its label, so syncComboTheme writes them again after the events that could leave them
 * stale, and once more from the message queue.
 */
#include "ui/widgets/RoundedDropDownContainer.h"

#include "ui/foundation/CaptionCase.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"

namespace
{
/** The outline gradient of the rounded cards, from the rectangle's top-left to its bottom-right. */
juce::ColourGradient panelOutline (juce::Rectangle<float> r)
{
    juce::ColourGradient gradient (ThemeColours::accentSecondaryMutedA52, r.getX(), r.getY(),
                                   ThemeColours::secondary6b1ae5A96, r.getRight(), r.getBottom(), false);
    // These two stops keep the end colours near the corners: the first blend is over after 8
    // percent of the diagonal, and the last one starts at 87 percent.
    gradient.addColour (0.08, ThemeColours::colourDcdcdcA60);
    gradient.addColour (0.87, ThemeColours::colour747474A70);
    return gradient;
}

// A template because the look-and-feel and the combo box share no base class for setColour, yet
// both need the same set: menu rows read theirs from the look-and-feel, the closed box from
// itself. The backgrounds are clear since the container and drawPopupMenuBackground paint the
// surfaces.
template <typename Target>
void setDropDownColours (Target& target)
{
    const juce::Colour clear (0x00000000);
    target.setColour (juce::ComboBox::backgroundColourId, clear);
    target.setColour (juce::ComboBox::outlineColourId, clear);
    target.setColour (juce::ComboBox::buttonColourId, clear);
    target.setColour (juce::PopupMenu::backgroundColourId, clear);
    target.setColour (juce::ComboBox::textColourId, ThemeColours::textOnThemeCopyV18);
    target.setColour (juce::PopupMenu::textColourId, ThemeColours::textOnThemeCopyV18);
    target.setColour (juce::PopupMenu::highlightedTextColourId, ThemeColours::textOnThemeCopyV18);
    target.setColour (juce::ComboBox::arrowColourId, ThemeColours::textOnThemeCopyV20);
    target.setColour (juce::PopupMenu::highlightedBackgroundColourId, ThemeColours::accentPrimaryV19);
}

void setEditorColours (juce::TextEditor& editor)
{
    editor.setColour (juce::TextEditor::textColourId, ThemeColours::textOnThemeCopyV18);
    editor.setColour (juce::CaretComponent::caretColourId, ThemeColours::textOnThemeCopyV18);
    editor.setColour (juce::TextEditor::backgroundColourId, ThemeColours::transparentV10);
    editor.setColour (juce::TextEditor::outlineColourId, ThemeColours::transparentV7);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, ThemeColours::transparentV7);
}
} // namespace

//==============================================================================
RoundedDropDownContainer::DropDownLookAndFeel::DropDownLookAndFeel (RoundedDropDownContainer* ownerToUse)
    : owner (ownerToUse)
{
}

// Copies the palette as it is now, so it has to run again whenever the theme changes; refreshTheme
// does that.
void RoundedDropDownContainer::DropDownLookAndFeel::applyThemeColours() { setDropDownColours (*this); }

float RoundedDropDownContainer::DropDownLookAndFeel::fontHeight() const
{
    // Read from the owner at each request, so a new height needs no copying into the
    // look-and-feel; 16 serves when there is no owner.
    return owner != nullptr ? owner->getFontHeight() : 16.0f;
}

juce::Font RoundedDropDownContainer::DropDownLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return makeFont (fontHeight(), true);
}

juce::Font RoundedDropDownContainer::DropDownLookAndFeel::getPopupMenuFont() { return makeFont (fontHeight(), true); }

// Only the chevron is drawn, because the container has already painted the surface underneath. In
// a 200 by 30 box ax is 182 and cy is 15, so it runs from (185, 13) down to (190, 18) and up to
// (195, 13).
void RoundedDropDownContainer::DropDownLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int,
                                                                  int, int, int, juce::ComboBox& box)
{
    const auto ax = (float) width - 18.0f;
    const auto cy = (float) juce::jmax (height - 4, 0) / 2.0f + 2.0f;
    juce::Path chevron;
    chevron.startNewSubPath (ax + 3.0f, cy - 2.0f);
    chevron.lineTo (ax + 8.0f, cy + 3.0f);
    chevron.lineTo (ax + 13.0f, cy - 2.0f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void RoundedDropDownContainer::DropDownLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The text ends 20 pixels before the right edge, clear of the chevron, which starts 15 before
    // it. In a box 200 wide the label covers 8 to 180.
    label.setBounds (8, 1, box.getWidth() - 28, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
    label.setColour (juce::Label::textColourId, box.findColour (juce::ComboBox::textColourId));
    label.setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
}

// Shows a combo box's text in caption case while the label keeps the text as it was set. Other
// labels, and one being edited, get the standard drawing, so the user edits the real text.
void RoundedDropDownContainer::DropDownLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    if (dynamic_cast<juce::ComboBox*> (label.getParentComponent()) == nullptr || label.isBeingEdited())
    {
        juce::LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
    const auto font = getLabelFont (label);
    const auto area = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    g.setFont (font);
    // As many lines as fit the height, but at least one: a 40 pixel area with a font 16 high
    // allows 2.
    g.drawFittedText (toUpperCaseCaption (label.getText()), area, label.getJustificationType(),
                      juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight())),
                      label.getMinimumHorizontalScale());
    g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    g.drawRect (label.getLocalBounds());
}

juce::PopupMenu::Options
RoundedDropDownContainer::DropDownLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // With a parent component the menu opens as a child inside the top-level component instead of
    // as a desktop window of its own.
    return juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label)
        .withParentComponent (box.getTopLevelComponent());
}

void RoundedDropDownContainer::DropDownLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, (float) width, (float) height);
    // 0xd9 is 217 of 255, about 85 percent, so what lies behind the menu shows through faintly.
    g.setColour (ThemeColours::bg060010V10.withAlpha ((juce::uint8) 0xd9));
    g.fillRoundedRectangle (area, 15.0f);
    g.setGradientFill (panelOutline (area));
    g.drawRoundedRectangle (area, 15.0f, 1.4f);
}

void RoundedDropDownContainer::DropDownLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width,
                                                                                        int height,
                                                                                        const juce::PopupMenu::Options&)
{
    drawPopupMenuBackground (g, width, height);
}

void RoundedDropDownContainer::DropDownLookAndFeel::drawPopupMenuItem (
    juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted,
    bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
    const juce::Drawable*, const juce::Colour*)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        // Leaves two one-pixel lines around the middle, one directly below the other: in a row 10
        // high, 4 pixels are skipped and the lines fill rows 4 and 5.
        r.removeFromTop (juce::jmin (area.getHeight() / 2 - 1, area.getHeight()));
        g.setColour (ThemeColours::fixedBlackA20V5Copy);
        g.fillRect (r.removeFromTop (1));
        g.setColour (ThemeColours::fixedWhiteA40V6Copy);
        g.fillRect (r.removeFromTop (1));
        return;
    }

    // An inactive row under the mouse is not highlighted; it keeps the normal background, and its
    // text is drawn at half its alpha.
    const auto highlightedAndActive = isHighlighted && isActive;
    auto textColour =
        findColour (highlightedAndActive ? juce::PopupMenu::highlightedTextColourId : juce::PopupMenu::textColourId);
    if (! isActive)
        textColour =
            textColour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (textColour.getAlpha() * 0.5f)));

    const juce::Rectangle<float> background ((float) area.getX() + 1.0f, (float) area.getY(),
                                             (float) juce::jmax (area.getWidth() - 2, 0), (float) area.getHeight());
    g.setColour (highlightedAndActive ? ThemeColours::accentPrimaryV19 : ThemeColours::bg060010A55V2);
    g.fillRoundedRectangle (background, 5.0f);
    if (highlightedAndActive)
    {
        g.setGradientFill (panelOutline (background));
        g.drawRoundedRectangle (background, 5.0f, 1.0f);
    }

    auto textArea = area;
    if (isTicked)
    {
        // The tick sits in a square 4 pixels in from the top left. In a row 24 high its side is
        // 16, and its corners lie at (3.2, 8), (8, 12.8) and (12.8, 3.2) within that square.
        const auto s = juce::jmax (area.getHeight() - 8, 0);
        const auto x = (float) area.getX() + 4.0f, y = (float) area.getY() + 4.0f;
        const auto side = (float) s, half = (float) (s / 2);
        juce::Path tick;
        tick.startNewSubPath (x + 0.2f * side, y + half);
        tick.lineTo (x + half, y + 0.8f * side);
        tick.lineTo (x + 0.8f * side, y + 0.2f * side);
        g.setColour (textColour);
        g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        // Indents the text past the tick: 29 pixels in a row 24 high, against 10 without a tick.
        // reduced takes the same amount off the right side.
        textArea = area.reduced (area.getHeight() + 5, 0);
    }
    else
    {
        textArea = area.reduced (10, 0);
    }

    const auto font = getPopupMenuFont();
    if (hasSubMenu)
    {
        // The arrow is sized from the font. An ascent of 10 gives a = 6: a triangle 6 high and 3.6
        // wide, its tip 3 pixels inside the text area.
        const auto a = 0.6f * font.getAscent();
        const auto x = (float) textArea.getRight() - 3.0f;
        const auto cy = (float) textArea.getCentreY();
        juce::Path arrow;
        arrow.addTriangle (x - 0.6f * a, cy - a / 2.0f, x, cy, x - 0.6f * a, cy + a / 2.0f);
        g.setColour (textColour);
        g.fillPath (arrow);
        // Cut off only after the arrow has been placed by the old right edge, so the text can't
        // run under it. jmin keeps the cut within a narrow row.
        textArea.removeFromRight (juce::jmin ((int) (a + 5.0f), textArea.getWidth()));
    }

    g.setColour (textColour);
    g.setFont (font);
    g.drawFittedText (toUpperCaseCaption (text), textArea, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        g.setFont (font.withHeight (font.getHeight() * 0.75f));
        // The shortcut gets the right half of the whole row, not of the indented text area. With
        // an odd width the spare pixel goes to this half.
        const auto half = area.getWidth() / 2;
        g.drawText (toUpperCaseCaption (shortcutKeyText),
                    juce::Rectangle<int> (area.getX() + half, area.getY(), area.getWidth() - half, area.getHeight()),
                    juce::Justification::centredRight, true);
    }
}

//==============================================================================
RoundedDropDownContainer::RoundedDropDownContainer()
{
    // The look-and-feel comes first because setupComboBox hands it to the combo box. setSize comes
    // last, since it calls resized, which lays out the finished combo box.
    lookAndFeel = std::make_unique<DropDownLookAndFeel> (this);
    lookAndFeel->applyThemeColours();
    setupComboBox();
    syncComboTheme();
    setSize (200, 30);
}

RoundedDropDownContainer::~RoundedDropDownContainer()
{
    listeners.clear();
    // The combo box is still alive here, so it has to drop the look-and-feel before that is
    // destroyed, and the binding made for it is released while it still exists.
    comboBox.setLookAndFeel (nullptr);
    attachment.reset();
}

void RoundedDropDownContainer::setupComboBox()
{
    comboBox.setLookAndFeel (lookAndFeel.get());
    comboBox.setOpaque (false);
    applyThemeColours();
    comboBox.onChange = [this] { handleSelectionChange(); };
    comboBox.setTextWhenNothingSelected ("");
    addAndMakeVisible (comboBox);
}

void RoundedDropDownContainer::applyThemeColours() { setDropDownColours (comboBox); }

// The combo box's label holds its own colours, so setting those of the box is not enough. A text
// editor may sit inside the label or directly in the box, and both places are handled. JUCE
// ignores a colour that is already set, so paint can call this without asking for another repaint
// once the colours match.
void RoundedDropDownContainer::syncComboTheme()
{
    applyThemeColours();
    for (auto* child : comboBox.getChildren())
    {
        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            label->setColour (juce::Label::textColourId, ThemeColours::textOnThemeCopyV18);
            label->setColour (juce::Label::textWhenEditingColourId, ThemeColours::textOnThemeCopyV18);
            label->setColour (juce::Label::backgroundColourId, juce::Colour (0x00000000));
            label->setColour (juce::Label::backgroundWhenEditingColourId, ThemeColours::transparentV10);
            label->setColour (juce::Label::outlineWhenEditingColourId, ThemeColours::transparentV7);
            if (auto* editor = label->getCurrentTextEditor())
                setEditorColours (*editor);
        }
        else if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
        {
            setEditorColours (*editor);
        }
    }
}

// Repeats the sync after the current event is over, which covers label colours changed later in
// the same call chain. Each call posts its own message. The container may be deleted before the
// message runs; the SafePointer is then null and nothing happens.
void RoundedDropDownContainer::scheduleAsyncComboThemeSync()
{
    juce::Component::SafePointer<RoundedDropDownContainer> safeThis (this);
    juce::MessageManager::callAsync (
        [safeThis]
        {
            if (auto* container = safeThis.getComponent())
            {
                container->syncComboTheme();
                container->comboBox.repaint();
                container->repaint();
            }
        });
}

// GCC 12 takes the list's guard for its own iterator as a dangling pointer; it is removed on the way out.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdangling-pointer")
void RoundedDropDownContainer::handleSelectionChange()
{
    syncComboTheme();
    scheduleAsyncComboThemeSync();
    // Without a parent the container is not part of an interface yet, so the colours are refreshed
    // but the listeners hear nothing.
    if (getParentComponent() == nullptr)
        return;
    // Read once, before the calls, so every listener gets the same index even if one of them
    // changes the selection.
    const auto index = comboBox.getSelectedItemIndex();
    listeners.call ([this, index] (Listener& l) { l.dropDownSelectionChanged (this, index); });
}
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

void RoundedDropDownContainer::setItems (const juce::StringArray& newItems)
{
    // Cleared silently, as is the first selection below, so filling the list doesn't reach
    // handleSelectionChange.
    comboBox.clear (juce::dontSendNotification);
    items.clear();
    for (int i = 0; i < newItems.size(); ++i)
    {
        items.add (newItems[i]);
        // The id is the position plus 1 because JUCE keeps 0 for no selection. Blank entries stay
        // in items but get no row, and their id is left out: A, blank, B gives ids 1 and 3, with B
        // second in the combo box.
        if (newItems[i].isNotEmpty())
            comboBox.addItem (newItems[i], i + 1);
    }
    // A list of nothing but blanks adds no rows, so there is nothing to select.
    if (! newItems.isEmpty() && comboBox.getNumItems() > 0)
        comboBox.setSelectedItemIndex (0, juce::dontSendNotification);
    syncComboTheme();
    scheduleAsyncComboThemeSync();
}

void RoundedDropDownContainer::renameItems (const juce::StringArray& texts)
{
    for (int i = 0; i < texts.size(); ++i)
    {
        // Matches texts to rows by the ids from setItems, so position 2 renames id 3. Positions
        // without a row, such as blanks or those past the end, are skipped.
        if (comboBox.indexOfItemId (i + 1) < 0)
            continue;
        comboBox.changeItemText (i + 1, texts[i]);
        if (i < items.size())
            items.set (i, texts[i]);
    }
    if (const auto id = comboBox.getSelectedId(); id != 0)
        comboBox.setSelectedId (id, juce::dontSendNotification);
    comboBox.repaint();
}

// Moves the selection without telling the listeners. An index with no row clears the selection,
// because JUCE then looks up id 0.
void RoundedDropDownContainer::setSelectedItemIndex (int index)
{
    comboBox.setSelectedItemIndex (index, juce::dontSendNotification);
    syncComboTheme();
    scheduleAsyncComboThemeSync();
}

int RoundedDropDownContainer::getSelectedItemIndex() const { return comboBox.getSelectedItemIndex(); }

juce::String RoundedDropDownContainer::getItemText (int index) const
{
    // The index counts the entries as passed to setItems, blanks included. A negative index, such
    // as the -1 for no selection, gives an empty text.
    return juce::isPositiveAndBelow (index, items.size()) ? items[index] : juce::String();
}

juce::String RoundedDropDownContainer::getSelectedItemText() const { return getItemText (getSelectedItemIndex()); }

void RoundedDropDownContainer::setFontHeight (float height)
{
    fontHeight = height;
    // Puts the container's look-and-feel back if the combo box uses another one, since the height
    // only takes effect through it.
    if (&comboBox.getLookAndFeel() != lookAndFeel.get())
        comboBox.setLookAndFeel (lookAndFeel.get());
    comboBox.repaint();
    scheduleAsyncComboThemeSync();
}

void RoundedDropDownContainer::setPillStyle()
{
    // paint draws the pill for 2 and the card for other values.
    surfaceStyle = 2;
    repaint();
}

void RoundedDropDownContainer::attachToParameter (juce::AudioProcessorValueTreeState& state,
                                                  const juce::String& parameterId)
{
    // Ends the old binding before the new one is made. With the assignment alone, both would be
    // bound to the combo box for a moment, as the new one is built before the old one is deleted.
    attachment.reset();
    attachment = bindParameter (state, parameterId, comboBox);
}

void RoundedDropDownContainer::detachFromParameter() { attachment.reset(); }

void RoundedDropDownContainer::addListener (Listener* listener) { listeners.add (listener); }
void RoundedDropDownContainer::removeListener (Listener* listener) { listeners.remove (listener); }

void RoundedDropDownContainer::setTooltip (const juce::String& newTooltip)
{
    juce::SettableTooltipClient::setTooltip (newTooltip);
    // The combo box fills the container and so is what the mouse is over; it needs the text
    // itself.
    comboBox.setTooltip (newTooltip);
}

void RoundedDropDownContainer::refreshTheme()
{
    // The look-and-feel is updated as well because the menu rows take their text colours from it,
    // not from the combo box.
    lookAndFeel->applyThemeColours();
    applyThemeColours();
    syncComboTheme();
    scheduleAsyncComboThemeSync();
    comboBox.repaint();
    repaint();
}

void RoundedDropDownContainer::resized()
{
    comboBox.setBounds (getLocalBounds());
    // After setBounds, because the resize can run positionComboBoxText, which writes some of the
    // label's colours.
    syncComboTheme();
}

void RoundedDropDownContainer::paint (juce::Graphics& g)
{
    syncComboTheme();
    const auto w = (float) getWidth(), h = (float) getHeight();

    if (surfaceStyle == 2)
    {
        // Inset by half the 1.5 stroke, so the outline stays inside the bounds; jmax stops a tiny
        // component from giving negative sizes. At a height of 30 the inner height is 28.5 and the
        // radius 14.25, which makes the ends half circles.
        const juce::Rectangle<float> inner (0.75f, 0.75f, juce::jmax (w - 1.5f, 0.0f), juce::jmax (h - 1.5f, 0.0f));
        const auto radius = inner.getHeight() / 2.0f;
        g.setColour (ThemeColours::panel241031A40);
        g.fillRoundedRectangle (inner, radius);
        g.setColour (ThemeColours::textOnThemeA30V5);
        g.drawRoundedRectangle (inner, radius, 1.5f);
        return;
    }

    // Drawn from the back forwards: a diagonal gradient, a tint over it, then the gradient
    // outline, so the tint doesn't dull the outline. The inset is again half the stroke, here 1.4.
    const juce::Rectangle<float> inner (0.7f, 0.7f, juce::jmax (w - 1.4f, 0.0f), juce::jmax (h - 1.4f, 0.0f));
    g.setGradientFill (juce::ColourGradient (ThemeColours::panelTintA34, inner.getX(), inner.getY(),
                                             ThemeColours::panel3f1e4fA48, inner.getRight(), inner.getBottom(), false));
    g.fillRoundedRectangle (inner, 15.0f);
    g.setColour (ThemeColours::panel241031A40);
    g.fillRoundedRectangle (inner, 15.0f);
    g.setGradientFill (panelOutline (inner));
    g.drawRoundedRectangle (inner, 15.0f, 1.4f);
    g.setColour (ThemeColours::textOnThemeA30V5);
    g.drawRoundedRectangle (
        { 1.7f, 1.7f, juce::jmax (inner.getWidth() - 2.0f, 0.0f), juce::jmax (inner.getHeight() - 2.0f, 0.0f) }, 14.0f,
        1.0f);
}

/*
 * Builds the card that holds one graph view under a header of title and buttons, and the marker
 * painted for a drop position. The tile reports clicks and drags through callbacks and does not
 * move, lock or remove itself; the lock takes effect through setLockedState. A drag runs from
 * mouseDown, which arms it, through mouseDrag, which starts it past a threshold, to mouseUp. For a
 * view that draws over the card, imageUnder supplies the matching piece of the cached card image
 * and paintUnder paints the card directly.
 */
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/graphs/GraphPanel.h"
#include "ui/widgets/ControlFit.h"
#include "ui/widgets/HorizontalButton.h"

#include <algorithm>

namespace
{
constexpr int frame = 6;
constexpr int headerHeight = 24;
constexpr int headerGap = 4;
constexpr int buttonGap = 4;

} // namespace

GraphPanel::GraphTile::GraphTile (GraphKind graphKind, const juce::String& title,
                                  std::unique_ptr<juce::Component> contentView)
    : RoundedPanelBase (15.0f), kind (graphKind), content (std::move (contentView))
{
    setOutlineThickness (1.4f);
    setSurfaceCached (true); // repainted behind its live view every frame

    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setFont (makeFont (12.0f, true));
    titleLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (titleLabel);

    // The buttons must exist before updateTexts and refreshTheme run below, since both of them,
    // and the resized that updateTexts calls, use the buttons without a null check.
    lockButton = std::make_unique<HorizontalButton> ("lock");
    openButton = std::make_unique<HorizontalButton> ("open");
    removeButton = std::make_unique<HorizontalButton> ("remove");
    lockButton->setClickingTogglesState (true);
    openButton->setClickingTogglesState (false);
    removeButton->setClickingTogglesState (false);
    for (auto* button : { lockButton.get(), openButton.get(), removeButton.get() })
    {
        button->setFontHeight (10.0f);
        addAndMakeVisible (*button);
    }
    removeButton->setStateTexts ("X", "X");
    updateTexts (title);

    // The button has already flipped when this runs, so the callback receives the new state. As
    // with the other handlers, it calls a copy, so clearCallbacks may run during the call.
    lockButton->onClick = [this]
    {
        if (auto callback = onLockToggled)
            callback (lockButton->getToggleState());
    };
    openButton->onClick = [this]
    {
        if (auto callback = onOpen)
            callback();
    };
    removeButton->onClick = [this]
    {
        if (auto callback = onRemove)
            callback();
    };

    if (content != nullptr)
        addAndMakeVisible (*content);

    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    refreshTheme();
}

GraphPanel::GraphTile::~GraphTile()
{
    // Unbinds the view while the tile is still whole, because the content member is destroyed only
    // after this body. With no content the cast gives null and nothing happens.
    if (auto* target = dynamic_cast<ViewBackdrop::Target*> (content.get()))
        target->setViewBackdrop (nullptr);
    clearCallbacks();
    for (auto* button : { lockButton.get(), openButton.get(), removeButton.get() })
        button->onClick = nullptr;
}

void GraphPanel::GraphTile::clearCallbacks()
{
    onOpen = nullptr;
    onRemove = nullptr;
    onLockToggled = nullptr;
    onDragStarted = nullptr;
    onDragMoved = nullptr;
    onDragEnded = nullptr;
}

void GraphPanel::GraphTile::updateTexts (const juce::String& title)
{
    titleLabel.setText (title, juce::dontSendNotification);
    titleLabel.setTooltip (tr ("graphpanel_move_tooltip"));
    openButton->setStateTexts (tr ("graphpanel_open_button"), tr ("graphpanel_open_button"));
    openButton->setTooltip (tr ("graphpanel_open_tooltip"));
    lockButton->setStateTexts (tr ("graphpanel_lock_button"), tr ("graphpanel_lock_button"));
    lockButton->setTooltip (tr ("graphpanel_lock_tooltip"));
    removeButton->setTooltip (tr ("graphpanel_remove_tooltip"));
    // New texts can change the width the title needs, and with it which buttons fit, so the header
    // is laid out again.
    resized();
}

void GraphPanel::GraphTile::setLockedState (bool shouldBeLocked)
{
    locked = shouldBeLocked;
    // Set without notification, so that applying a state from outside does not come back as
    // another lock request.
    lockButton->setToggleState (locked, juce::dontSendNotification);
    setMouseCursor (locked ? juce::MouseCursor::NormalCursor : juce::MouseCursor::DraggingHandCursor);
    repaint();
}

void GraphPanel::GraphTile::resized()
{
    // At a height of 200, 188 remains inside the frame: 24 for the header, 4 for the gap and 160
    // for the content, which starts at 34 and ends at 194. At a height of 30 the header shrinks to
    // 18, and the gap and content get 0.
    const auto a = std::max (0, getWidth() - 2 * frame);
    const auto below = std::max (0, getHeight() - 2 * frame);
    const auto c = std::min (below, headerHeight);
    const auto rest = below - c;
    const auto gap = std::min (headerGap, rest);

    // The buttons keep their whole widths from the right, "X" first. The title, squeezed as far as it draws,
    // takes the header left of them: LOCK and then OPEN are left out where it would not fit beside them. Where
    // it would not fit even beside "X" alone, the header shows no title and every button that fits.
    HorizontalButton* const buttons[] = { removeButton.get(), openButton.get(), lockButton.get() };
    const int widths[] = { removeWidth, openWidth, lockWidth };
    auto x = frame + a;
    for (int i = 0; i < 3; ++i)
    {
        x -= widths[i];
        buttons[i]->setBounds (x, frame, widths[i], c);
        x -= buttonGap;
    }
    // Reads the button bounds set by the loop above, so it must not be used before that loop. The
    // leftmost of the shown buttons limits the title.
    const auto titleRoomBeside = [&] (int shown)
    { return std::max (0, buttons[shown - 1]->getX() - ControlFit::controlGap - frame); };
    const auto titleNeeds = ControlFit::squeezedLabelWidth (titleLabel);
    auto shown = 3;
    while (shown > 1 && titleRoomBeside (shown) < titleNeeds)
        --shown;
    const auto titleWidth = titleRoomBeside (shown);
    // If this is false, shown goes back to 3 while titleWidth still belongs to a single button.
    // That does no harm, as the label is hidden and the buttons may use its place.
    const auto titleShown = titleWidth >= titleNeeds;
    if (! titleShown)
        shown = 3;
    for (int i = 0; i < 3; ++i)
        buttons[i]->setVisible (i < shown && buttons[i]->getX() >= frame);

    titleLabel.setBounds (frame, frame, titleWidth, c);
    titleLabel.setVisible (titleShown);
    if (content != nullptr)
        content->setBounds (frame, frame + c + gap, a, rest - gap);
}

void GraphPanel::GraphTile::paint (juce::Graphics& g)
{
    // JUCE paints nothing behind an opaque component, so an opaque tile has to fill its corners as
    // well; the panel is asked to paint for it. A tile that is not opaque, or has another parent,
    // takes the base painting.
    if (auto* panel = dynamic_cast<GraphPanel*> (getParentComponent()); panel != nullptr && isOpaque())
        panel->paintTileBackdrop (*this, g);
    else
        RoundedPanelBase::paint (g);
}

// Gives a piece of the cached image only if it was made at the same scale and covers the view
// completely; otherwise the result is empty. The view may sit at any depth inside the tile.
ViewBackdrop::Under GraphPanel::GraphTile::imageUnder (const juce::Component& view, int scale) const
{
    const auto& image = backdrop.getImage();
    if (! image.isValid() || backdrop.getImageScale() != scale || ! isParentOf (&view))
        return {};
    // Converts the view's bounds to tile coordinates and then to image pixels: a view at (6, 34)
    // of 300 by 160 at scale 2 becomes (12, 68) of 600 by 320.
    const auto area = getLocalArea (&view, view.getLocalBounds()) * scale;
    if (area.isEmpty() || ! image.getBounds().contains (area))
        return {};
    // Folds position and size into one number, so a moved or resized view gets a different key as
    // a rule. At (6, 34) with 300 by 160 it is ((6 * 31 + 34) * 31 + 300) * 31 + 160 = 220880.
    const auto place = (juce::uint64) (juce::uint32) ((area.getX() * 31 + area.getY()) * 31 + area.getWidth()) * 31 +
                       (juce::uint64) area.getHeight();
    // The clipped image shares its pixels with the backdrop instead of copying them. The
    // generation in the upper half changes the key when the backdrop is made anew at the same
    // place.
    return { image.getClippedImage (area), ((juce::uint64) backdrop.getGeneration() << 32) ^ place };
}

void GraphPanel::GraphTile::paintUnder (juce::Graphics& g, const juce::Component& view) const
{
    if (! isParentOf (&view))
        return;
    // The card as its own paint draws it (its image, made anew at this scale, or its layers); what lies between
    // card and view paints nothing while the view is bound.
    const juce::Graphics::ScopedSaveState save (g);
    // The graphics context arrives in the view's coordinates. For a view at (6, 34) the origin
    // moves to (-6, -34), so the card lands where it lies behind the view.
    g.setOrigin (view.getLocalPoint (this, juce::Point<int>()));
    const_cast<GraphTile&> (*this).paint (g);
}

void GraphPanel::GraphTile::paintContent (juce::Graphics& g)
{
    if (! locked)
        return;
    g.setColour (ThemeColours::primaryText.withAlpha ((juce::uint8) 0x59));
    // The line is centred 2.5 pixels in and 1.5 thick, so it covers the band from 1.75 to 3.25
    // inside the edge.
    g.drawRoundedRectangle (2.5f, 2.5f, (float) getWidth() - 5.0f, (float) getHeight() - 5.0f, 13.0f, 1.5f);
}

void GraphPanel::GraphTile::refreshTheme()
{
    titleLabel.setColour (juce::Label::textColourId, ThemeColours::primaryText);
    for (auto* button : { lockButton.get(), openButton.get(), removeButton.get() })
        button->refreshTheme();
    if (auto* themed = dynamic_cast<Theme::ThemeRefreshable*> (content.get()))
        themed->refreshTheme();
    repaint();
}

void GraphPanel::GraphTile::mouseDown (const juce::MouseEvent& e)
{
    dragging = false;
    // Arming is decided once, at the press: a press below the header or on a locked tile cannot
    // turn into a drag later.
    dragArmed = ! locked && isInHeaderBand (e.getPosition().y);
}

void GraphPanel::GraphTile::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragArmed)
        return;

    if (! dragging)
    {
        // Until the pointer has gone dragThreshold pixels from the press, the movement still
        // counts as a click. The event that crosses the threshold reports the start and then,
        // below, the first move.
        if (juce::roundToInt (e.mouseDownPosition.getDistanceFrom (e.position)) < dragThreshold)
            return;
        dragging = true;
        if (auto callback = onDragStarted)
            callback();
    }

    // Positions are given in the parent's coordinates, which stay put even if the tile itself
    // moves under the pointer.
    if (auto callback = onDragMoved)
        callback (e.getEventRelativeTo (getParentComponent() != nullptr ? getParentComponent() : this).getPosition());
}

void GraphPanel::GraphTile::mouseUp (const juce::MouseEvent& e)
{
    // The flags are cleared before the callback, so the tile is already idle when the owner
    // handles the drop. A press that never became a drag reports nothing.
    const auto wasDragging = dragging;
    dragArmed = false;
    dragging = false;
    if (! wasDragging)
        return;
    if (auto callback = onDragEnded)
        callback (e.getEventRelativeTo (getParentComponent() != nullptr ? getParentComponent() : this).getPosition());
}

void GraphPanel::GraphTile::mouseMove (const juce::MouseEvent& e)
{
    // setLockedState sets one cursor for the whole tile; this narrows the hand to the header band,
    // where a drag can start.
    setMouseCursor (! locked && isInHeaderBand (e.getPosition().y) ? juce::MouseCursor::DraggingHandCursor
                                                                   : juce::MouseCursor::NormalCursor);
}

void GraphPanel::DropIndicator::paint (juce::Graphics& g)
{
    const auto base = valid ? ThemeColours::primaryText.withAlpha (1.0f) : ThemeColours::dropTargetInvalid;
    g.setColour (base.withAlpha ((juce::uint8) 0x38));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    g.setColour (base.withAlpha ((juce::uint8) 0xd9));
    // The 2 pixel line centred 1 pixel in covers exactly the outer 2 pixels of the bounds.
    g.drawRoundedRectangle (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f, 4.0f, 2.0f);
}

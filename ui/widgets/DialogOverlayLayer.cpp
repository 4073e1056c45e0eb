/*
 * Holds dialogs as its child components and derives everything from that list: whether clicks are
 * caught, what is centred again on a resize, and which dialog is dismissed first.
 */
#include "ui/widgets/DialogOverlayLayer.h"

DialogOverlayLayer::DialogOverlayLayer()
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
}

void DialogOverlayLayer::centreChild (juce::Component& child)
{
    // Shrinks but never enlarges: in a layer 300 wide, a 400 wide child becomes 268 and a 200 wide
    // one keeps its width.
    child.centreWithSize (juce::jmin (child.getWidth(), getWidth() - 2 * margin),
                          juce::jmin (child.getHeight(), getHeight() - 2 * margin));
}

void DialogOverlayLayer::showDialog (juce::Component& dialog)
{
    dialog.setVisible (true);
    addAndMakeVisible (dialog);
    centreChild (dialog);
    dialog.toFront (true);
}

bool DialogOverlayLayer::dismissTopmost()
{
    // JUCE keeps children from back to front, so the search runs from the last one down. Hidden
    // children are passed over.
    for (int i = getNumChildComponents(); --i >= 0;)
    {
        auto* child = getChildComponent (i);
        if (! child->isVisible())
            continue;
        if (auto* dialog = dynamic_cast<Dismissible*> (child))
            dialog->dismiss();
        return true;
    }
    return false;
}

void DialogOverlayLayer::resized()
{
    for (auto* child : getChildren())
        centreChild (*child);
}

void DialogOverlayLayer::childrenChanged()
{
    const bool holdsDialogs = getNumChildComponents() > 0;
    setInterceptsMouseClicks (holdsDialogs, holdsDialogs);
}

bool DialogOverlayLayer::hitTest (int, int) { return getNumChildComponents() > 0; }

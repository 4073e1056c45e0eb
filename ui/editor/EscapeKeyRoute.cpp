/*
 * Keeps one key listener on the editor's top-level component and a second on the text field inside
 * the editor that has the focus. Focus and hierarchy callbacks move the two through moveListener,
 * and keyPressed tells by the origin which one is calling. It returns true only when closeTopmost
 * did, so otherwise the key travels on.
 */
#include "ui/editor/EscapeKeyRoute.h"

EscapeKeyRoute::EscapeKeyRoute (juce::Component& editorToServe, CloseTopmost close)
    : editor (editorToServe), closeTopmost (std::move (close))
{
    editor.addComponentListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    listenOnWindow();
    // The callbacks report changes only, so a focus that already exists is picked up here.
    listenOnField (juce::Component::getCurrentlyFocusedComponent());
}

EscapeKeyRoute::~EscapeKeyRoute()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    editor.removeComponentListener (this);
    moveListener (field, nullptr);
    moveListener (window, nullptr);
}

bool EscapeKeyRoute::fieldKeepsEscape (const juce::TextEditor& field)
{
    if (field.onEscapeKey)
        return true;
    auto* label = dynamic_cast<juce::Label*> (field.getParentComponent());
    return label != nullptr && label->getCurrentTextEditor() == &field;
}

bool EscapeKeyRoute::keyPressed (const juce::KeyPress& key, juce::Component* origin)
{
    if (! key.isKeyCode (juce::KeyPress::escapeKey) || key.getModifiers().isAnyModifierKeyDown() ||
        ! editor.isShowing())
        return false;

    if (origin != nullptr && origin == field.getComponent())
    {
        // Looked at now: a field may take an Escape action of its own after it took the focus.
        auto* text = dynamic_cast<juce::TextEditor*> (origin);
        if (text == nullptr || fieldKeepsEscape (*text))
            return false;
    }
    else if (! focusIsOnEditorsPath())
    {
        return false;
    }
    return closeTopmost != nullptr && closeTopmost();
}

bool EscapeKeyRoute::focusIsOnEditorsPath() const
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // The last case covers a window or wrapper around the editor; focus in a sibling of the editor
    // leaves Escape alone.
    return focused == nullptr || focused == &editor || editor.isParentOf (focused) || focused->isParentOf (&editor);
}

void EscapeKeyRoute::listenOnWindow() { moveListener (window, editor.getTopLevelComponent()); }

void EscapeKeyRoute::listenOnField (juce::Component* focused)
{
    auto* text = dynamic_cast<juce::TextEditor*> (focused);
    moveListener (field, text != nullptr && editor.isParentOf (text) ? text : nullptr);
}

void EscapeKeyRoute::moveListener (juce::Component::SafePointer<juce::Component>& slot, juce::Component* next)
{
    if (slot.getComponent() == next)
        return;
    // A component deleted meanwhile reads as null, so there is nothing to unregister from. This
    // must come before the slot is overwritten.
    if (auto* previous = slot.getComponent())
        previous->removeKeyListener (this);
    slot = next;
    if (next != nullptr)
        next->addKeyListener (this);
}

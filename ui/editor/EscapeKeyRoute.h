#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    Brings Escape, pressed in an editor's window, to one action of that editor: closing what lies on top.

    The framework gives a key to the focused component and then to each of its parents up to the window. A key
    that none of them used, and one pressed while nothing in the window holds the focus, reach the window, where
    the route listens. A text field uses Escape up although it does nothing with it, so while a field inside the
    editor holds the focus the route listens on that field too, ahead of the field's own handling. A field that
    does something with Escape keeps it: one with an Escape action of its own, or a label's field (a value typed
    over a knob), which Escape cancels. When the action finds nothing to close, the key goes on as before.
    Message thread only.
*/
class EscapeKeyRoute : private juce::KeyListener, private juce::FocusChangeListener, private juce::ComponentListener
{
public:
    /** Closes the topmost thing the editor shows over its page; false when nothing was open. */
    using CloseTopmost = std::function<bool()>;

    EscapeKeyRoute (juce::Component& editor, CloseTopmost closeTopmost);
    ~EscapeKeyRoute() override;

    /** Whether Escape in this field is the field's own: it cancels what is being typed. */
    static bool fieldKeepsEscape (const juce::TextEditor& field);

private:
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;
    void globalFocusChanged (juce::Component* focused) override { listenOnField (focused); }
    void componentParentHierarchyChanged (juce::Component&) override { listenOnWindow(); }

    void listenOnWindow();
    void listenOnField (juce::Component* focused);
    void moveListener (juce::Component::SafePointer<juce::Component>& slot, juce::Component* next);
    /** The focus is nowhere, or in the editor or one of the components that hold it. */
    bool focusIsOnEditorsPath() const;

    juce::Component& editor;
    CloseTopmost closeTopmost;
    juce::Component::SafePointer<juce::Component> window, field;

    JUCE_DECLARE_NON_COPYABLE (EscapeKeyRoute)
};

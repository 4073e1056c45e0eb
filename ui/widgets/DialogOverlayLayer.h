#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A transparent layer for in-window dialogs. Its owner adds and removes the dialogs; the layer keeps
    each centred, at least 16 px from every edge when the layer is smaller than the dialog, and blocks
    clicks to what lies beneath while, and only while, it holds a dialog.
*/
class DialogOverlayLayer : public juce::Component
{
public:
    static constexpr int margin = 16;

    /** A dialog that Escape may take away: dismiss does what its cancelling button does (OK for a notice). */
    class Dismissible
    {
    public:
        virtual ~Dismissible() = default;
        virtual void dismiss() = 0;
    };

    DialogOverlayLayer();

    /** Dismisses the topmost visible dialog; false when the layer shows none. A dialog that is not Dismissible
        stays, and still counts: what lies beneath it is not the topmost. */
    bool dismissTopmost();

    /** Shows the dialog on top of the layer, centred by the layer's rule, with keyboard focus. */
    void showDialog (juce::Component& dialog);

    /** Centres the child by the layer's rule: at most the layer's size less two margins. */
    void centreChild (juce::Component& child);

    void resized() override;
    void childrenChanged() override;
    /** Follows the child list itself: JUCE reports no removal from a layer that is not showing. */
    bool hitTest (int x, int y) override;

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogOverlayLayer)
};

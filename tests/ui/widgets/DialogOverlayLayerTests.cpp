/*
 * Checks that a dialog layer lets clicks through while empty, blocks them while it holds a dialog,
 * and centres its dialogs within fixed margins.
 */
#include "ui/widgets/DialogOverlayLayer.h"

#include <gtest/gtest.h>

namespace
{
/** A window-sized parent with a button beneath a full-size dialog layer. */
struct LayerFixture
{
    LayerFixture()
    {
        parent.setSize (400, 600);
        // The hit search skips invisible components, so without this no click would find a target.
        parent.setVisible (true);
        parent.addAndMakeVisible (button);
        button.setBounds (0, 0, 400, 600);
        // Added after the button and thus above it, so the button is reached only if the layer
        // lets the click through.
        parent.addAndMakeVisible (layer);
        layer.setBounds (parent.getLocalBounds());
    }

    /** The component a click at that point of the parent reaches. */
    juce::Component* clickTarget (int x, int y) { return parent.getComponentAt (x, y); }

    juce::Component parent;
    juce::TextButton button { "beneath" };
    DialogOverlayLayer layer;
};
} // namespace

TEST (DialogOverlayLayer, ClicksPassOnlyWhileItHoldsNoDialog)
{
    LayerFixture f;
    EXPECT_FALSE (f.layer.isOpaque());
    EXPECT_EQ (f.clickTarget (20, 20), &f.button) << "empty: click-through";

    juce::Component dialog;
    dialog.setSize (200, 100);
    f.layer.showDialog (dialog);
    // Centred in 400 x 600: (400 - 200) / 2 = 100 and (600 - 100) / 2 = 250.
    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (100, 250, 200, 100));
    EXPECT_EQ (f.clickTarget (20, 20), &f.layer) << "a click beside the dialog is swallowed";
    EXPECT_EQ (f.clickTarget (200, 300), &dialog);

    f.layer.removeChildComponent (&dialog);
    EXPECT_EQ (f.clickTarget (20, 20), &f.button) << "none left: click-through again";
}

TEST (DialogOverlayLayer, LargeDialogsShrinkToTheMarginsAndSmallOnesKeepTheirSize)
{
    LayerFixture f;
    juce::Component large, small;
    large.setSize (500, 300);
    small.setSize (100, 40);
    f.layer.addAndMakeVisible (large);
    f.layer.addAndMakeVisible (small);
    // Called by hand because the layer's own size has not changed since the dialogs were added.
    f.layer.resized();
    // The margin is 16 on each side, so the width of 500 is cut to 400 - 32 = 368.
    EXPECT_EQ (large.getBounds(), juce::Rectangle<int> (16, 150, 368, 300));
    EXPECT_EQ (small.getBounds(), juce::Rectangle<int> (150, 280, 100, 40));

    // Every resize re-centres without growing what was shrunk.
    f.layer.setSize (800, 200);
    EXPECT_EQ (small.getBounds(), juce::Rectangle<int> (350, 80, 100, 40));
    // The width stays 368 although 768 would now fit, while the height is cut to 200 - 32 = 168.
    EXPECT_EQ (large.getBounds(), juce::Rectangle<int> (216, 16, 368, 168));
    f.layer.removeAllChildren();
}

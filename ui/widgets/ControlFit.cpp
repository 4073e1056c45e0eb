/*
 * Measures the least width a label needs for its text, with the font and border its look-and-feel
 * gives it.
 */
#include "ui/widgets/ControlFit.h"

#include <cmath>

int ControlFit::squeezedLabelWidth (juce::Label& label)
{
    if (label.getText().isEmpty())
        return 0;
    auto& lf = label.getLookAndFeel();
    // A scale of 0 means the label sets none, so the framework's default applies. At 0.7, a 100
    // pixel text needs 70 plus the border.
    const auto scale = label.getMinimumHorizontalScale() > 0.0f ? label.getMinimumHorizontalScale()
                                                                : juce::Font::getDefaultMinimumHorizontalScaleFactor();
    return (int) std::ceil (lf.getLabelFont (label).getStringWidthFloat (label.getText()) * scale) +
           lf.getLabelBorderSize (label).getLeftAndRight();
}

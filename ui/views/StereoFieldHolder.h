#pragma once

#include "ui/views/SharedMetering.h"
#include "ui/widgets/ControlFit.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The layout the stereo-field holders share; viewWidthFactor is 1 for a square view, 2 for a double-width one. */
struct StereoFieldHolderLayout
{
    juce::Rectangle<int> view, title, polarity, balance;
    int s = 0, blockWidth = 0, blockHeight = 0;
    /** The title and then the balance meter are left out where keeping them would take the view below
        smallestSide and make it smaller; the title also where it is wider (titleWidth) than the room over the
        view. One left out keeps the box it would have. */
    bool showTitle = true, showBalance = true;

    static constexpr int smallestSide = ControlFit::smallestPlotSide;

    static StereoFieldHolderLayout compute (int width, int height, int viewWidthFactor, int titleWidth = 0);

private:
    static StereoFieldHolderLayout computeWith (int width, int height, int viewWidthFactor, bool withTitle,
                                                bool withBalance);
};

/** The correlation and balance meters and the title a stereo-field holder shows around its view. */
struct StereoFieldHolderParts
{
    SharedMetering::PolarityLineDisplay polarityDisplay;
    SharedMetering::StereoBalanceDisplay balanceDisplay;
    juce::Label titleLabel;

    /** Makes the view, then the meters and the title, visible children of the holder. */
    void addTo (juce::Component& holder, juce::Component& view);
    /** Sets the centred title in the primary text colour. */
    void setTitle (const juce::String& text);
    /** Shows the translation of the key as the title, and again after each change of language
        that followLanguage sees. */
    void setTitleKey (const char* key);
    /** Fetches the title again when the interface language changed since it was last fetched. */
    void followLanguage();
    /** Places the view, title and meters with StereoFieldHolderLayout over the holder's size. */
    void layOut (const juce::Component& holder, juce::Component& view, int viewWidthFactor);
    void updateMeters();
    void refreshTitleColour();

    const char* titleKey = nullptr;
    juce::String titleLanguage;
    juce::Component* holder = nullptr;
};

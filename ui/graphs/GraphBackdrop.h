#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class DynamicBackgroundContainer;

/**
    What lies under a card of the graphs page, kept as one opaque image: the still background and the card
    layers painted over it. While it can be drawn, the card is made opaque, so that the background and the
    cards under a live view are not blended again on every frame of the view; one copy of the image does.
    Message thread.
*/
class GraphBackdrop
{
public:
    using Key = std::vector<juce::uint32>;

    /** The background under the card when the image can stand for it: an earlier sibling of the panel that
        shows its still snapshot and covers the panel, no other earlier sibling of the panel or of the card over
        the card, no transform, alpha, effect or cached image from the card up to its window. */
    static DynamicBackgroundContainer* findStillBackground (const juce::Component& panel, const juce::Component& card);

    /** Draws the image for the key, first made anew from the background and paintLayers (in the card's
        coordinates) when the key, the background, the card's place or the scale changed. False, drawing
        nothing, when the scale is not a whole number or the background is not opaque under the card. */
    bool paint (juce::Graphics& g, const juce::Component& card, const DynamicBackgroundContainer& background, Key key,
                const std::function<void (juce::Graphics&)>& paintLayers);

    /** Paints the earlier siblings of the panel over the card as the window would, for a frame drawn while the
        image cannot be used. */
    static void paintUnderPanel (juce::Graphics& g, const juce::Component& panel, const juce::Component& card);

    void reset() noexcept
    {
        image = {};
        imageKey.clear();
        ++generation;
    }

    /** The image the paints draw (invalid: none) at getImageScale() of its pixels to a card's; the generation
        counts the images made or dropped. */
    const juce::Image& getImage() const noexcept { return image; }
    int getImageScale() const noexcept { return imageScale; }
    juce::uint32 getGeneration() const noexcept { return generation; }

private:
    Key imageKey;
    juce::Image image;
    int imageScale = 0;
    juce::uint32 generation = 0;
};

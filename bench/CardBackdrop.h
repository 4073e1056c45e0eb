#pragma once

#include "ui/views/ViewBackdrop.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A card's opaque image at the display's scale with a view inside it at an offset, as a graphs page tile keeps
    it; what lies under the view is drawn from it only under the clip, as the tile draws its image. */
struct CardBackdrop : ViewBackdrop
{
    juce::Image image;
    juce::Point<int> viewAt;
    int scale = 1;

    CardBackdrop (int width, int height, juce::Point<int> viewPosition, int pixelScale)
        : image (juce::Image::RGB, width * pixelScale, height * pixelScale, false), viewAt (viewPosition),
          scale (pixelScale)
    {
        juce::Graphics g (image);
        g.setGradientFill ({ juce::Colour (0xff20243a), 0.0f, 0.0f, juce::Colour (0xff3a2030), (float) image.getWidth(),
                             (float) image.getHeight(), false });
        g.fillAll();
    }

    Under imageUnder (const juce::Component& view, int pixelScale) const override
    {
        if (pixelScale != scale)
            return {};
        return { image.getClippedImage (view.getLocalBounds().translated (viewAt.x, viewAt.y) * pixelScale), 1 };
    }

    void paintUnder (juce::Graphics& g, const juce::Component& view) const override
    {
        drawPartUnderClip (g, imageUnder (view, scale).image, view.getLocalBounds(), scale);
    }
};

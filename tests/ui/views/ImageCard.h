#pragma once

#include "ui/views/ViewBackdrop.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A host's card around views that keeps what lies under them, as a graphs page tile does: an opaque image at one
    display scale, painted under the clip, whose part under a view inside the card that view may lay itself over. */
struct ImageCard : juce::Component, ViewBackdrop
{
    ImageCard (int width, int height, int pixelScale)
        : image (juce::Image::RGB, width * pixelScale, height * pixelScale, false), scale (pixelScale)
    {
        setSize (width, height);
        setOpaque (true);
        juce::Graphics g (image);
        g.setGradientFill ({ juce::Colour (0xff20243a), 0.0f, 0.0f, juce::Colour (0xff6a3050), (float) image.getWidth(),
                             (float) image.getHeight(), false });
        g.fillAll();
    }

    void paint (juce::Graphics& g) override { drawPartUnderClip (g, image, getLocalBounds(), scale); }

    Under imageUnder (const juce::Component& view, int pixelScale) const override
    {
        if (pixelScale != scale || ! kept || ! isParentOf (&view))
            return {};
        return { image.getClippedImage (getLocalArea (&view, view.getLocalBounds()) * scale), 1 };
    }

    void paintUnder (juce::Graphics& g, const juce::Component& view) const override
    {
        const juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (view.getLocalPoint (this, juce::Point<int>()));
        drawPartUnderClip (g, image, getLocalBounds(), scale);
    }

    /** The whole card painted at its scale, as its window paints it. */
    juce::Image paintWhole()
    {
        juce::Image picture (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
        juce::Graphics g (picture);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        paintEntireComponent (g, true);
        return picture;
    }

    juce::Image image;
    int scale = 1;
    bool kept = true; // false: the card holds no image under its views
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

/**
    What a host keeps under a view as one opaque image: for a view and a whole number of display pixels to a
    logical pixel, the RGB image of the view's area at that scale (the view's width and height times the scale)
    and a key that changes whenever that image does. An invalid image where the host holds none that stands for
    what lies under the view at that scale. Message thread.
*/
class ViewBackdrop
{
public:
    struct Under
    {
        juce::Image image;
        juce::uint64 key = 0;
    };

    virtual ~ViewBackdrop() = default;
    virtual Under imageUnder (const juce::Component& view, int scale) const = 0;

    /** Paints what lies under the view, in the view's coordinates, as the window would without it: for a paint
        of a view made opaque over an image that is not there at the paint's scale. */
    virtual void paintUnder (juce::Graphics& g, const juce::Component& view) const = 0;

    /** A view, or the holder of one, that draws itself over a backdrop its host binds (none: unbound). */
    class Target
    {
    public:
        virtual ~Target() = default;
        virtual void setViewBackdrop (const ViewBackdrop*) = 0;
    };
};

/** Draws the part of an image at a whole display scale that lies under the clip, in the bounds it stands for, one
    image pixel to a display pixel (copied without resampling). The framework turns the clip into an edge table
    the size of the image drawn, so a whole image would cost every row for a few changed ones. */
inline void drawPartUnderClip (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> bounds, int scale)
{
    const auto area = g.getClipBounds().getIntersection (bounds);
    if (area.isEmpty())
        return;
    const auto part =
        image.getClippedImage (((area - bounds.getPosition()) * scale).getIntersection (image.getBounds()));
    if (scale == 1)
        g.drawImageAt (part, area.getX(), area.getY());
    else
        g.drawImageTransformed (
            part,
            juce::AffineTransform::scale (1.0f / (float) scale).translated ((float) area.getX(), (float) area.getY()));
}

/**
    A view's side of a binding: the host's backdrop, and the view's picture laid over the host's image as one RGB
    image the view draws opaque. Message thread.
*/
class OverBackdrop
{
public:
    /** True when the binding changed; what was laid is dropped. */
    bool bind (const ViewBackdrop* newBackdrop)
    {
        if (newBackdrop == backdrop)
            return false;
        backdrop = newBackdrop;
        laid = under = {};
        return true;
    }

    /** Opaque while the host has the image under the view at this scale (a whole number); repaints on a change. */
    void updateOpaqueness (juce::Component& view, float scale) const
    {
        const bool opaque = wholeScale (scale) > 0 && backdrop->imageUnder (view, wholeScale (scale)).image.isValid();
        if (opaque == view.isOpaque())
            return;
        view.setOpaque (opaque);
        view.repaint();
    }

    /** For a paint at this display scale of a picture with these bounds: the whole scale when the host has the
        image under the view, with the laid image (RGB) and the host's image (ARGB, for the lay-over) ready, and
        `whole` set when what was laid stands for another image of the host; 0 when it has none. */
    int prepare (const juce::Component& view, float physical, juce::Rectangle<int> picture, bool& whole)
    {
        const int scale = wholeScale (physical);
        if (scale == 0)
            return 0;
        const auto host = backdrop->imageUnder (view, scale);
        if (! host.image.isValid() || host.image.getBounds() != picture)
            return 0;
        whole = laid.getBounds() != picture || host.key != key;
        if (whole)
        {
            if (laid.getBounds() != picture)
                laid = juce::Image (juce::Image::RGB, picture.getWidth(), picture.getHeight(), false);
            key = host.key;
            under = host.image.convertedToFormat (juce::Image::ARGB);
        }
        return scale;
    }

    /** Draws what was laid, under the clip, over the view's bounds. */
    void draw (juce::Graphics& g, const juce::Component& view, int scale) const
    {
        drawPartUnderClip (g, laid, view.getLocalBounds(), scale);
    }

    /** For a paint of the view while opaque over an image the host no longer has at the paint's scale (until its
        tick finds that): the window paints nothing under an opaque view, so what lies under it is painted here. */
    void paintUnderIfOpaque (juce::Graphics& g, const juce::Component& view) const
    {
        if (view.isOpaque() && backdrop != nullptr)
            backdrop->paintUnder (g, view);
    }

    juce::Image laid, under;

private:
    int wholeScale (float scale) const noexcept
    {
        const int whole = juce::roundToInt (scale);
        return backdrop != nullptr && whole >= 1 && std::abs (scale - (float) whole) <= 1.0e-4f ? whole : 0;
    }

    const ViewBackdrop* backdrop = nullptr;
    juce::uint64 key = 0;
};

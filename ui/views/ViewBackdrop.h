#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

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

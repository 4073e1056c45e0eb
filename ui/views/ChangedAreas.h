#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>
#include <vector>

/**
    What changed in a view since its last repaint, and which of it a paint is drawing.

    A view tells it what changed (rectangles, bands of rows, runs of columns, in the component's coordinates or
    in the pixels of an image drawn over it); it joins them by one policy: areas that come within `mergeGap` of
    each other become the box around them, and past `maxAreas` the whole view is one area. With `bandRows`, areas
    are cut at every that many rows from the view's top and join only within their band, so that the boxes follow
    the shape of what changed. `repaint` asks the component to repaint those areas and keeps them; `paint` asks
    `toDraw` which of them the graphics context is drawing, which first asks again for what that paint found. A
    paint the view did not ask for (a resize, an expose, a parent's repaint) draws its whole clip. A view that
    draws nothing outside a shape (an outline, or the pixels of its picture that are not clear) says so, and is
    drawn only in the shape's box in each band of rows, bands one under the other joined where one box holds them
    with little more. Message thread only.
*/
class ChangedAreas
{
public:
    struct Policy
    {
        int mergeGap = 8;
        int maxAreas = 16;
        int bandRows = 0; // 0: no bands
    };

    /** Everything that changed as the one box around it. */
    static constexpr Policy oneBox { std::numeric_limits<int>::max() / 4, 1, 0 };

    ChangedAreas() = default;
    explicit ChangedAreas (Policy policyToUse) : policy (policyToUse) {}

    /** The view's local bounds: every area is cut to them, and "everything" means them. A new size forgets the
        areas and the shape. */
    void setBounds (juce::Rectangle<int> viewBounds);

    /** Where the view draws anything (in its coordinates), when that is less than its bounds: toDraw leaves out
        what lies beyond the shape's box in each band of `rows` rows from the view's top (no rows: everywhere). */
    void setShape (const juce::Path& shape, int rows);
    /** Where the view draws anything: the pixels that are not clear of a picture drawn over the view from its
        origin at perUnit pixels a unit, in bands of `rows` units. */
    void setShape (const juce::Image& picture, int perUnit, int rows);
    /** The boxes toDraw keeps within, top down (see hasShape). */
    const std::vector<juce::Rectangle<int>>& getShape() const noexcept { return shapeBoxes; }
    bool hasShape() const noexcept { return shaped; }

    void add (juce::Rectangle<int> area);
    /** An area in the pixels of an image drawn at `scale` image pixels per view unit, from the view's origin. */
    void add (juce::Rectangle<int> pixelArea, float scale);
    /** An area in the pixels of an image drawn over the whole view (see viewArea). */
    void add (juce::Rectangle<int> pixelArea, const juce::Image& image) { add (viewArea (pixelArea, image, bounds)); }

    /** The view units that show an area of an image drawn over the whole of the view's bounds: those holding its
        pixels where the image is the view at a whole scale, and a unit around them where it is stretched, as the
        resampling reaches into the neighbouring pixels. */
    static juce::Rectangle<int> viewArea (juce::Rectangle<int> pixelArea, const juce::Image& image,
                                          juce::Rectangle<int> viewBounds);
    /** The rows [top, bottom) across the whole width. */
    void addRows (int top, int bottom);
    /** The columns [left, right) down the whole height. */
    void addColumns (int left, int right);
    void addEverything();

    bool isEmpty() const noexcept { return pending.empty(); }
    /** The joined areas waiting for the next repaint. */
    const std::vector<juce::Rectangle<int>>& getPending() const noexcept { return pending; }

    /** Repaints the waiting areas of the component, keeps them as the areas being drawn, and clears them. True when
        it asked for a repaint.

        A change a paint finds is asked for again, all of it: the window paints through a clip region of several
        rectangles, whose bounds are not the region, so a change between them is drawn only by that repaint. A
        paint that draws through toDraw asks through it; one that draws all of its clip calls this. */
    bool repaint (juce::Component& component);

    /** Keeps the waiting areas as the areas being drawn and clears them, asking for no repaint: for areas the
        framework repaints already (those it tells a cached component image of). */
    void markRepainted();

    /**
        The areas the graphics context is drawing: those repainted that meet the clip, cut to its bounds, and the
        parts of the clip outside them (a paint the view did not ask for), within the shape's boxes. Together they
        cover the clip where the view draws anything. At a display scale that is not a whole number, areas that
        meet would share a pixel, drawn twice: there it is the clip's bounds alone. The context's clip is left as
        it was.
    */
    juce::RectangleList<int> toDraw (juce::Graphics& g) const;

    /** How a view's paint calls it, once, after it brought its picture up to date: asks again for every change this
        paint found (as repaint does; nothing when it found none) and gives the areas the context is drawing. */
    juce::RectangleList<int> toDraw (juce::Component& component, juce::Graphics& g);

    /** The areas given to the last repaint. */
    const std::vector<juce::Rectangle<int>>& getRepainted() const noexcept { return repainted; }

private:
    void join (juce::Rectangle<int> area);
    /** Keeps the boxes of the shape's bands, joining those one under the other that one box holds with at most two
        columns more (each box the shape is drawn through has a cost of its own). */
    void keepShape (const std::vector<juce::Rectangle<int>>& bandBoxes);
    int bandOf (int y) const noexcept { return policy.bandRows > 0 ? (y - bounds.getY()) / policy.bandRows : 0; }

    Policy policy;
    juce::Rectangle<int> bounds;
    std::vector<juce::Rectangle<int>> pending, repainted;
    bool shaped = false;
    std::vector<juce::Rectangle<int>> shapeBoxes; // whole bands each, top down
};

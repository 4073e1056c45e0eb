#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    What changed in a view since its last repaint, and which of it a paint is drawing.

    A view tells it what changed (rectangles, bands of rows, runs of columns, in the component's coordinates or
    in the pixels of an image at a scale); it joins them by one policy: areas that come within `mergeGap` of each
    other become the box around them, and past `maxAreas` the whole view is one area. `repaint` asks the
    component to repaint those areas and keeps them; `paint` asks `toDraw` which of them the graphics context is
    drawing. A paint the view did not ask for (a resize, an expose, a parent's repaint) draws its whole clip.
    Message thread only.
*/
class ChangedAreas
{
public:
    struct Policy
    {
        int mergeGap = 8;
        int maxAreas = 16;
    };

    ChangedAreas() = default;
    explicit ChangedAreas (Policy policyToUse) : policy (policyToUse) {}

    /** The view's local bounds: every area is cut to them, and "everything" means them. */
    void setBounds (juce::Rectangle<int> viewBounds);

    void add (juce::Rectangle<int> area);
    /** An area in the pixels of an image drawn at `scale` image pixels per view unit, from the view's origin. */
    void add (juce::Rectangle<int> pixelArea, float scale);
    /** The rows [top, bottom) across the whole width. */
    void addRows (int top, int bottom);
    /** The columns [left, right) down the whole height. */
    void addColumns (int left, int right);
    void addEverything();

    bool isEmpty() const noexcept { return pending.empty(); }
    /** The joined areas waiting for the next repaint. */
    const std::vector<juce::Rectangle<int>>& getPending() const noexcept { return pending; }

    /** Repaints the waiting areas of the component, keeps them as the areas being drawn, and clears them. */
    void repaint (juce::Component& component);
    /** From a paint that found changes itself: repaints the waiting areas its clip does not hold, keeps them all as
        the areas being drawn, and clears them. True when it asked for a repaint. */
    bool repaint (juce::Component& component, const juce::Graphics& paintUnderWay);

    /** Keeps the waiting areas as the areas being drawn and clears them, asking for no repaint: for areas the
        framework repaints already (those it tells a cached component image of). */
    void markRepainted();

    /**
        The areas the graphics context is drawing: those repainted that meet the clip, cut to its bounds, and the
        parts of the clip outside them (a paint the view did not ask for). Together they always cover the clip.
    */
    juce::RectangleList<int> toDraw (const juce::Graphics& g) const;

    /** The areas given to the last repaint. */
    const std::vector<juce::Rectangle<int>>& getRepainted() const noexcept { return repainted; }

private:
    void join (juce::Rectangle<int> area);

    Policy policy;
    juce::Rectangle<int> bounds;
    std::vector<juce::Rectangle<int>> pending, repainted;
};

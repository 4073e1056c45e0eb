/*
 * Stacks knobs, toggles and rows in a column by subtracting each item's height and a gap from the
 * room left. Every add call and setter ends in resized(), which works out the positions from the
 * item vectors, the layout order and the spacing. An item and its id share an index in parallel
 * vectors, so both must be added and cleared together.
 */
#include "ui/widgets/InnerColumnComponent.h"

#include <algorithm>

InnerColumnComponent::InnerColumnComponent() : RoundedPanelBase (15.0f)
{
    setOutlineThickness (1.4f);
    repaint();
}

InnerColumnComponent::~InnerColumnComponent() { clearItems(); }

void InnerColumnComponent::addKnob (std::unique_ptr<RotaryKnobContainer> knob, const juce::String& id)
{
    if (knob == nullptr)
        return;
    knob->setVisible (true);
    addAndMakeVisible (*knob);
    knobs.push_back (std::move (knob));
    knobIds.push_back (id);
    resized();
}

void InnerColumnComponent::addToggle (std::unique_ptr<juce::Component> toggle, const juce::String& id)
{
    if (toggle == nullptr)
        return;
    toggle->setVisible (true);
    addAndMakeVisible (*toggle);
    toggles.push_back (std::move (toggle));
    toggleIds.push_back (id);
    resized();
}

ButtonLabelContainer* InnerColumnComponent::addRowComponent (juce::Component* row, const juce::String& id, int height)
{
    jassert (row != nullptr);
    row->setVisible (true);
    addAndMakeVisible (*row);
    // Kept as a bare pointer: each later resized() that places the row writes through it, so the
    // caller must keep it alive until clearItems().
    rows.push_back (row);
    rowIds.push_back (id);
    rowHeights.push_back (height);
    resized();
    return dynamic_cast<ButtonLabelContainer*> (row);
}

ButtonLabelContainer* InnerColumnComponent::addRowComponent (juce::Component* row, const juce::String& id)
{
    if (row == nullptr)
        return nullptr;
    // The height is copied at this call; a later setToggleHeight leaves the row as it is.
    return addRowComponent (row, id, toggleHeight);
}

void InnerColumnComponent::setLayoutOrder (const std::vector<juce::String>& ids)
{
    layoutOrder = ids;
    resized();
}

void InnerColumnComponent::clearItems()
{
    knobs.clear(); // a deleted child leaves its parent by itself
    toggles.clear();
    rows.clear();
    knobIds.clear();
    toggleIds.clear();
    rowIds.clear();
    rowHeights.clear();
    layoutOrder.clear();
    resized();
}

void InnerColumnComponent::setMargin (int newMargin)
{
    margin = newMargin;
    resized();
}

void InnerColumnComponent::setGap (int newGap)
{
    gap = newGap;
    resized();
}

void InnerColumnComponent::setToggleHeight (int height)
{
    toggleHeight = height;
    resized();
}

void InnerColumnComponent::setTopDown (bool shouldRunTopDown)
{
    topDown = shouldRunTopDown;
    resized();
}

// The knob is at least 100 high and 30 narrower than high, so h = 60 still gives bounds of 70 by
// 100 while the caller subtracts 60. The sizes are set first so that a resized() run by setBounds
// already finds them.
int InnerColumnComponent::placeKnob (RotaryKnobContainer& knob, int y, int h)
{
    const auto height = juce::jmax (h, 100);
    knob.titleHeight = 25;
    knob.knobSize = height - 30;
    knob.setBounds (margin, y, height - 30, height);
    return h;
}

// The toggle is 40 high whatever toggleHeight says; that value governs the room taken.
void InnerColumnComponent::placeToggle (juce::Component& toggle, int y, int width)
{
    toggle.setBounds (margin, y, width, 40);
    toggle.repaint();
}

void InnerColumnComponent::resized()
{
    const auto m = margin;
    const auto innerWidth = juce::jmax (getWidth() - 2 * m, 0);
    const auto innerHeight = juce::jmax (getHeight() - 2 * m, 0);
    // The extra margin goes to the side where stacking starts. With height 200 and margin 5 the
    // room is 190 - 5 = 185, so the lowest item ends at 190 bottom up, while topDown starts at 10.
    auto rem = innerHeight - juce::jmin (m, innerHeight);

    const auto rowHeightAt = [this] (size_t index)
    { return index < rowHeights.size() ? rowHeights[index] : defaultRowHeight; };

    if (layoutOrder.empty())
    {
        // Bottom up: rows, then toggles, then knobs, each group from its last item to its first.
        const auto total = rows.size() + toggles.size() + knobs.size();
        size_t placed = 0;
        // Counts across all three groups, so the gap falls between neighbours of different kinds
        // too, but not after the last item.
        const auto afterItem = [&]
        {
            ++placed;
            if (placed < total)
                rem -= juce::jmin (gap, rem);
        };

        for (auto i = rows.size(); i-- > 0;)
        {
            const auto h = juce::jmin (rowHeightAt (i), rem);
            rows[i]->setBounds (m, m + rem - h, innerWidth, h);
            rem -= h;
            afterItem();
        }
        for (auto i = toggles.size(); i-- > 0;)
        {
            const auto h = juce::jmin (toggleHeight, rem);
            placeToggle (*toggles[i], m + rem - h, innerWidth);
            rem -= h;
            afterItem();
        }
        for (auto i = knobs.size(); i-- > 0;)
        {
            const auto h = juce::jmin (knobHeight, rem);
            placeKnob (*knobs[i], m + rem - h, h);
            rem -= h;
            afterItem();
        }
        return;
    }

    // Without topDown y is unused and the first id ends up lowest.
    auto y = m + juce::jmin (m, innerHeight);
    for (size_t index = 0; index < layoutOrder.size(); ++index)
    {
        const auto& id = layoutOrder[index];
        const auto find = [&id] (const std::vector<juce::String>& ids)
        {
            const auto it = std::find (ids.begin(), ids.end(), id);
            return it == ids.end() ? -1 : (int) std::distance (ids.begin(), it);
        };

        int h = 0;
        // A shared id resolves to a knob before a toggle and a toggle before a row, and within a
        // kind to the first added.
        if (const auto k = find (knobIds); k >= 0)
        {
            h = juce::jmin (knobHeight, rem);
            placeKnob (*knobs[(size_t) k], topDown ? y : m + rem - h, h);
        }
        else if (const auto t = find (toggleIds); t >= 0)
        {
            h = juce::jmin (toggleHeight, rem);
            placeToggle (*toggles[(size_t) t], topDown ? y : m + rem - h, innerWidth);
        }
        else if (const auto r = find (rowIds); r >= 0)
        {
            h = juce::jmin (rowHeightAt ((size_t) r), rem);
            rows[(size_t) r]->setBounds (m, topDown ? y : m + rem - h, innerWidth, h);
        }
        else
        {
            // An unknown id takes neither height nor gap.
            continue;
        }

        rem -= h;
        if (topDown)
            y += h;

        if (index + 1 < layoutOrder.size())
        {
            const auto step = juce::jmin (id == "global_label" ? 2 * gap : gap, rem);
            rem -= step;
            if (topDown)
                y += step;
        }
    }
}

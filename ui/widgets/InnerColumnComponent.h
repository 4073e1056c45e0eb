#pragma once

#include "ui/widgets/ButtonLabelContainer.h"
#include "ui/widgets/RotaryKnobContainer.h"
#include "ui/widgets/RoundedPanelBase.h"

#include <memory>
#include <vector>

/**
    A rounded card that stacks knobs, toggles and labelled rows in one column, each registered under an
    id. Without an id order the items stack by kind from the bottom up; with one they follow the order,
    from the top when topDown is set. The column owns its knobs and toggles; rows stay owned by the
    caller. Message thread only.
*/
class InnerColumnComponent : public RoundedPanelBase
{
public:
    InnerColumnComponent();
    ~InnerColumnComponent() override;

    void addKnob (std::unique_ptr<RotaryKnobContainer> knob, const juce::String& id);
    void addToggle (std::unique_ptr<juce::Component> toggle, const juce::String& id);
    /** The row as a ButtonLabelContainer when it is one, otherwise null. The row must not be null. */
    ButtonLabelContainer* addRowComponent (juce::Component* row, const juce::String& id, int height);
    /** The same with the toggle height; a null row changes nothing. */
    ButtonLabelContainer* addRowComponent (juce::Component* row, const juce::String& id);

    void setLayoutOrder (const std::vector<juce::String>& ids);
    /** Deletes knobs and toggles; rows stay children at their last bounds. */
    void clearItems();

    void setMargin (int newMargin);
    void setGap (int newGap);
    void setToggleHeight (int height);
    void setTopDown (bool shouldRunTopDown);

    const std::vector<std::unique_ptr<RotaryKnobContainer>>& getKnobs() const noexcept { return knobs; }
    const std::vector<std::unique_ptr<juce::Component>>& getToggles() const noexcept { return toggles; }

    void resized() override;

private:
    /** Places one item at y with the room it asks for and returns the height it took from the room. */
    int placeKnob (RotaryKnobContainer& knob, int y, int h);
    void placeToggle (juce::Component& toggle, int y, int width);

    std::vector<std::unique_ptr<RotaryKnobContainer>> knobs;
    std::vector<std::unique_ptr<juce::Component>> toggles;
    std::vector<juce::Component*> rows;
    std::vector<juce::String> knobIds, toggleIds, rowIds;
    std::vector<int> rowHeights;
    std::vector<juce::String> layoutOrder;
    int margin = 5;
    int gap = 6;
    int knobHeight = 100;
    int toggleHeight = 40;
    int defaultRowHeight = 25;
    bool topDown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InnerColumnComponent)
};

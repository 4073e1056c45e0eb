#pragma once

#include "ui/foundation/ThemeManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    A one-of-n selector drawn as a pill of text segments: the selected one filled with the accent
    gradient, a hovered one tinted, separators between unselected neighbours. Labels that fit share the
    spare width; labels that do not are all shrunk by one factor. Message thread only.
*/
class SegmentedPillControl : public juce::Component, public juce::SettableTooltipClient, public Theme::ThemeRefreshable
{
public:
    SegmentedPillControl();

    std::function<void (int)> onSelectionChanged;
    juce::StringArray segments;
    int selectedIndex = 0;
    int hoverIndex = -1;
    float fontHeight = 13.0f;
    int segmentPadding = 14;

    void setSegments (const juce::StringArray& newSegments);
    void setSelectedIndex (int index, bool notify);
    int getPreferredWidth() const;
    juce::Array<juce::Rectangle<float>> getSegmentBounds() const;
    int getSegmentIndexAt (juce::Point<float> position) const;

    void refreshTheme() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    int labelWidth (const juce::Font& font, const juce::String& text) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentedPillControl)
};

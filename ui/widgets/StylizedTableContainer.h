#pragma once

#include "ui/foundation/ThemeManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

/**
    Frames one table: a rounded translucent card behind it, a gradient outline over it, and a
    look-and-feel that draws the header, the cell labels and the scroll bars in the theme.
    Message thread only.
*/
class StylizedTableContainer : public juce::Component, public Theme::ThemeRefreshable
{
public:
    class StylizedTableLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        StylizedTableLookAndFeel();

        /** Writes the colour ids the table and its parts resolve through this look-and-feel. */
        void applyColourIds();

        void drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                            bool isVertical, int thumbStart, int thumbSize, bool isMouseOver,
                            bool isMouseDown) override;
        int getMinimumScrollbarThumbSize (juce::ScrollBar& bar) override;
        void drawLabel (juce::Graphics& g, juce::Label& label) override;
        void drawTableHeaderBackground (juce::Graphics& g, juce::TableHeaderComponent& header) override;
        void drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header,
                                    const juce::String& columnName, int columnId, int width, int height,
                                    bool isMouseOver, bool isMouseDown, int columnFlags) override;

        juce::Colour backgroundColour;
        juce::Colour headerColour;
        juce::Colour textColour;
        juce::Colour outlineStartColour;
        juce::Colour outlineEndColour;
        float headerCornerRadius = 15.0f;
        float headerFontHeight = 14.0f;

        static constexpr int minimumThumbSize = 32;
    };

    StylizedTableContainer();
    ~StylizedTableContainer() override;

    /** Hosts the table (deleting any previous one) and gives it this container's look-and-feel. */
    void setTableComponent (std::unique_ptr<juce::TableListBox> newTable);

    juce::TableListBox* getTableComponent() const noexcept { return table.get(); }
    StylizedTableLookAndFeel& getTableLookAndFeel() noexcept { return *lookAndFeel; }

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void refreshTheme() override;

    /** Replaces the plain background by this gradient (in the container's coordinates) and repaints. */
    void setBackgroundGradient (const juce::ColourGradient& gradient);

    float cornerRadius = 15.0f;
    float outlineThickness = 1.4f;

private:
    std::unique_ptr<StylizedTableLookAndFeel> lookAndFeel;
    std::unique_ptr<juce::TableListBox> table;
    std::optional<juce::ColourGradient> backgroundGradient;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StylizedTableContainer)
};

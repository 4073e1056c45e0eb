#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The look of the preset browser's category filter popup: a dark rounded menu with a gradient rim,
    rounded item plates, the accent behind the highlighted item and a check mark on ticked items.
    One instance serves the process; it is made on first use and deleted at shutdown.
*/
class FilterMenuLookAndFeel : public juce::LookAndFeel_V4, private juce::DeletedAtShutdown
{
public:
    FilterMenuLookAndFeel();
    ~FilterMenuLookAndFeel() override;

    /** The shared instance (message thread). */
    static FilterMenuLookAndFeel& getShared();

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;

    JUCE_DECLARE_SINGLETON (FilterMenuLookAndFeel, true)
};

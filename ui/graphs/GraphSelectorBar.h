#pragma once

#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/RoundedPanelBase.h"
#include "ui/widgets/ToggleIconButtonComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/**
    The strip of graph buttons at the top of a graph panel. The owner creates the buttons and hands
    them over; the bar arranges them in centred rows, swaps in short texts when a button gets narrow
    and, when it needs several rows, can collapse to one row of the buttons that are switched on.
    Message thread only, except localeChanged, which posts itself there.
*/
class GraphSelectorBar : public RoundedPanelBase, public Theme::ThemeRefreshable, public LocaleListener
{
public:
    static constexpr int minButtonWidth = 54;
    static constexpr int maxButtonWidth = 120;
    static constexpr int buttonGap = 8;
    static constexpr int rowHeight = 30;
    static constexpr float textFontHeight = 10.5f;

    struct RowLayout
    {
        int rows = 1;
        bool multiRow = false;
    };

    GraphSelectorBar();
    ~GraphSelectorBar() override;

    /** Called with the new state when the user flips the chevron. */
    std::function<void (bool)> onCollapsedChanged;

    /** The buttons to arrange, owned by the caller; each becomes a visible child. */
    void setButtons (const std::vector<juce::Button*>& newButtons);
    /** The texts of a button: the short one replaces the full one when the button is too narrow. */
    void setButtonTexts (juce::Button* button, const juce::String& fullText, const juce::String& shortText);
    void setCollapsed (bool shouldBeCollapsed);
    bool isCollapsed() const noexcept { return collapsed; }

    RowLayout computeRowLayout (int width) const;
    int getPreferredHeight (int width) const;

    void resized() override;
    void paintContent (juce::Graphics&) override;
    void localeChanged() override;
    void refreshTheme() override;

    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    ToggleIconButtonComponent& getCollapseToggle() noexcept { return collapseToggle; }
    const std::vector<juce::Button*>& getVisibleButtons() const noexcept { return visibleButtons; }
    /** True while the button shows the short text of its record. */
    bool isShowingShortText (const juce::Button* button) const;

private:
    struct TextRecord
    {
        juce::Button* button = nullptr;
        juce::String fullText, shortText;
        bool applied = false;
        bool usingShort = false;
    };

    void updateIcon();
    void layoutRow (const std::vector<juce::Button*>& row, juce::Rectangle<int> area);
    void applyButtonText (juce::Button& button);

    juce::Label titleLabel;
    std::vector<juce::Button*> buttons;
    std::vector<juce::Button*> visibleButtons;
    std::vector<TextRecord> buttonTexts;
    ToggleIconButtonComponent collapseToggle;
    bool collapsed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphSelectorBar)
};

/** Sets a caption on a pill button (both state texts) or, for any other button, its button text. */
void setGraphButtonCaption (juce::Button& button, const juce::String& text);

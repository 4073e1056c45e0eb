#pragma once

#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/LabelFit.h"
#include "ui/widgets/RoundedPanelBase.h"
#include "ui/widgets/ToggleIconButtonComponent.h"

#include <functional>
#include <memory>

/**
    One card of the navigation rail: a toggle button whose surface child draws an upper-case title and
    a description, with an optional power switch or icon on top. In full layout it grows on hover after
    a delay and collapses shortly after the pointer leaves. Hover is read from the pointer position, not
    from enter and exit alone, so moving onto the switch keeps the card hovered. Message thread only.
*/
class NavigationCardButton : public juce::Button, public Theme::ThemeRefreshable, public juce::Timer
{
public:
    enum class LayoutMode
    {
        full,
        compact,
        tile
    };

    using Icon = int;

    /** Where the pointer is on the screen, in logical pixels. */
    using PointerSource = std::function<juce::Point<float>()>;
    /** Milliseconds of a monotonic clock. */
    using Clock = std::function<juce::uint32()>;

    explicit NavigationCardButton (const juce::String& name);
    ~NavigationCardButton() override;

    std::function<void (bool)> onPowerChanged;
    std::function<void (bool)> onExpandedChanged;

    void setCardTexts (const juce::String& title, const juce::String& description, const juce::String& eyebrow,
                       const juce::String& status);
    void setIconKind (Icon kind) noexcept { iconKind = kind; }
    Icon getIconKind() const noexcept { return iconKind; }

    void setPowerSwitchVisible (bool visible);
    /** Nothing when there is no switch or it is already in that state. */
    void setPowerSwitchState (bool on, bool notify);
    bool getPowerSwitchState() const noexcept { return powerSwitch != nullptr && powerSwitch->getToggleState(); }

    void setLayoutMode (LayoutMode mode);
    LayoutMode getLayoutMode() const noexcept { return layoutMode; }

    void updateIcon();
    void updateSurface();
    void updatePowerSwitchVisibility();

    int getPreferredHeight() const noexcept { return expandOnHover && expanded ? expandedHeight : collapsedHeight; }
    juce::Rectangle<int> getPowerSwitchBounds() const;
    bool isMouseOverCard() const;
    void setExpanded (bool shouldExpand);

    /** Tests drive hover with these; null means the desktop pointer and the millisecond counter. */
    void setPointerSource (PointerSource source) { pointerSource = std::move (source); }
    void setClock (Clock newClock) { clock = std::move (newClock); }

    /** The hover steps of mouseEnter and mouseExit, after the button's own state update. */
    void handlePointerEnter();
    void handlePointerExit();

    bool isExpanded() const noexcept { return expanded; }
    bool isHovered() const noexcept { return hovered; }
    bool isCollapsePending() const noexcept { return collapsePending; }
    bool isPowerSwitchShown() const noexcept { return switchVisible; }
    bool hasIconShown() const noexcept { return hasIcon; }
    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getDescription() const noexcept { return description; }
    const juce::String& getEyebrow() const noexcept { return eyebrow; }
    const juce::String& getStatus() const noexcept { return status; }
    ToggleIconButtonComponent& getPowerSwitch() noexcept { return *powerSwitch; }
    ToggleIconButtonComponent* getIconComponent() const noexcept { return icon.get(); }

    /** The title as drawn. */
    juce::String getDisplayTitle() const;

    void refreshTheme() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void resized() override;
    void timerCallback() override;
    void paintButton (juce::Graphics&, bool, bool) override {}

    juce::String iconPath;
    int collapsedHeight = 62;
    int expandedHeight = 96;

    static constexpr int expandDelayMs = 560;
    static constexpr int collapseDelayMs = 150;
    static constexpr int hoverPollMs = 33;
    static constexpr int switchSize = 25;

    /**
        Paints the card: selected background, hover veil and texts. The title and the description are
        fitted to their boxes (fitText) whenever the card's texts, size or mode change: they shrink and
        then wrap between words, and a description that cannot fit whole is left out.
    */
    class CardSurface : public RoundedPanelBase, public Theme::ThemeRefreshable
    {
    public:
        explicit CardSurface (NavigationCardButton& owner);

        void paintContent (juce::Graphics& g) override;
        void paintSelectedBackground (juce::Graphics& g, juce::Rectangle<float> r, float radius);
        void refreshTheme() override { repaint(); }
        /** Fits the title and the description to the boxes of the current size and mode. */
        void fitTexts();

        /** The title's and the description's fonts at their largest sizes. */
        juce::Font getTitleFont() const;
        static juce::Font getDescriptionFont();

        TextFit titleFit, descriptionFit;
        juce::Rectangle<float> titleBox, descriptionBox;
        /** Whether the description is drawn (it has a box and fits it). */
        bool descriptionShown = false;

        juce::String title, description, displayTitle;
        bool switchVisible = true, hovered = false, hasIcon = false;
        LayoutMode layoutMode = LayoutMode::full;

    private:
        NavigationCardButton& owner;
    };

    CardSurface& getSurface() noexcept { return *surface; }

private:
    juce::uint32 now() const { return clock ? clock() : juce::Time::getMillisecondCounter(); }
    bool updateHovered (bool nowHovered);

    juce::String eyebrow, title, description, status;
    Icon iconKind = 0;

    std::unique_ptr<CardSurface> surface;
    std::unique_ptr<ToggleIconButtonComponent> powerSwitch;
    std::unique_ptr<ToggleIconButtonComponent> icon;

    LayoutMode layoutMode = LayoutMode::full;
    bool switchVisible = true;
    bool hasIcon = false;
    bool expandOnHover = true;
    bool expanded = false;
    bool collapsePending = false;
    bool hovered = false;
    juce::uint32 hoverStartMs = 0, hoverEndMs = 0;

    PointerSource pointerSource;
    Clock clock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NavigationCardButton)
};

#pragma once

#include "ui/backgrounds/FrostedGlassCard.h"
#include "ui/foundation/OpaqueMiddlePicture.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/widgets/HorizontalButton.h"
#include "ui/widgets/RoundedPanelBase.h"
#include "ui/widgets/SlideTimeline.h"
#include "ui/widgets/ToggleIconButtonComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class TargetRegistry;

/**
    A paged container with a row of tabs (one per page) and a close button. In drawer mode (0) it drops
    down from under its parent's top offset over the parent's width, sliding over 300 ms (8 ms timer,
    eased), with a frosted-glass picture of the parent behind it, captured once per opening. In inline
    mode (1) it opens and closes at once over a rounded panel background. Message thread only.
*/
class LibraryPanel : public juce::Component, public Theme::ThemeRefreshable, public LocaleListener, public SlideTimer
{
public:
    /** Called when a page becomes visible in the open panel, and when it stops being so. */
    struct PageHooks
    {
        std::function<void()> onShow;
        std::function<void()> onHide;
    };

    enum Mode
    {
        drawerMode = 0,
        inlineMode = 1
    };

    explicit LibraryPanel (int mode);
    ~LibraryPanel() override;

    std::function<void (const juce::String&)> onPageSelected;
    std::function<void()> onCloseClicked;
    /** After a slide-in has completed (and the drawer still has a parent). */
    std::function<void()> onOpened;
    /** After a slide-out has completed (and the drawer still has a parent). */
    std::function<void()> onClosed;
    /** On every animation step while the drawer is at all visible, after it came to the front. */
    std::function<void()> onSlideStep;

    /** The height kept free above the drawer in its parent. */
    int topOffset = 40;

    /** Adds a tab with the translated title and the page, which the panel owns from then on; the first
        page becomes current. Returns the content. */
    juce::Component* addPage (const juce::String& id, const juce::String& titleKey,
                              std::unique_ptr<juce::Component> content, PageHooks hooks);

    /** Selects the enabled page with that id; nothing when there is none. */
    void selectPageById (const juce::String& id);
    void selectPageAt (int index);
    /** The current page's id, empty when there is none. */
    juce::String currentPageId() const;
    int getNumPages() const noexcept { return (int) pages.size(); }
    juce::Component* getPageContent (const juce::String& id) const;
    HorizontalButton* getTabButton (int index) const;
    /** Uses this width for the tab's text instead of measuring it, until the next language change. */
    void setTabTextWidth (int index, int width);
    ToggleIconButtonComponent& getCloseButton() noexcept { return *closeButton; }
    FrostedGlassCard& getGlass() noexcept { return glass; }
    int getMode() const noexcept { return mode; }

    /** Shows the panel (drawer: slides it down, capturing the glass first). */
    void openDrawer();
    /** Runs the current page's onHide and slides the drawer up (inline: hides at once). */
    void hideDrawer();
    /** Places the drawer for its slide progress (drawer mode with a parent only). */
    void updateSlideBounds();

    /** True from openDrawer until hideDrawer. */
    bool isDrawerOpen() const noexcept { return open; }

    /** Tour targets: the current page as a value, one trigger per page and the close button. */
    void registerDemoTargets (TargetRegistry& registry);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void localeChanged() override;
    void refreshTheme() override;

    /** Header height, tab height and the other sizes of a mode. */
    struct Sizes
    {
        int header, tab, font, closeSize, closeReserve, preferredPad, minimumTab;
    };
    static Sizes sizesFor (int mode) noexcept;

private:
    struct Page
    {
        juce::String id, titleKey;
        std::unique_ptr<juce::Component> content;
        std::unique_ptr<HorizontalButton> tab;
        PageHooks hooks;
        bool enabled = true;
        int textWidth = -1;
    };

    void timerCallback() override;
    void selectPage (int index, bool notify);
    void restoreTabStates();
    Page* currentPage() const;
    void captureBackdrop();
    void refreshBackdropIfNeeded();
    void createCloseButton();
    void paintDrawerSurface (juce::Graphics& g);
    static void call (const std::function<void()>& f)
    {
        if (f)
            f();
    }

    const int mode;
    const Sizes sizes;
    const juce::Font tabFont;
    std::vector<std::unique_ptr<Page>> pages;
    int currentIndex = -1;
    std::unique_ptr<ToggleIconButtonComponent> closeButton;
    FrostedGlassCard glass;
    juce::Point<int> capturedSize;
    bool backdropInvalid = true;
    std::unique_ptr<RoundedPanelBase> inlineBackground;
    OpaqueMiddlePicture surface;
    bool surfaceValid = false;
    bool open = false, opening = false, startPending = false;
    juce::int64 startMs = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE (LibraryPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryPanel)
};

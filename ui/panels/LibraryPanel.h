#pragma once

#include "ui/widgets/HorizontalButton.h"
#include "ui/widgets/SlideTimeline.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/**
    The paged drawer that drops down from under the top bar across its parent's width: a row of tabs,
    one per page, and the current page below them. Opening and closing slide over 300 ms (8 ms timer,
    eased); in instant mode they happen at once. Message thread only.
*/
class LibraryPanel : public juce::Component, public SlideTimer
{
public:
    /** Called when a page becomes visible in the open drawer, and when it stops being so. */
    struct PageHooks
    {
        std::function<void()> onShow;
        std::function<void()> onHide;
    };

    static constexpr int headerHeight = 44;

    explicit LibraryPanel (bool instantMode);
    ~LibraryPanel() override;

    /** Top edge of the drawer in its parent. */
    int topInset = 40;

    /** Called on every animation tick while the drawer is at all visible, after it came to the front. */
    std::function<void()> onAnimationFrame;
    /** Called after a slide-in or a slide-out has completed (and the drawer still has a parent). */
    std::function<void()> onDrawerShown;
    std::function<void()> onDrawerHidden;

    /** Adds a tab with the translated title and the page; the first page becomes current. Returns the
        content, still owned by the panel. */
    juce::Component* addPage (const juce::String& id, const juce::String& titleKey,
                              std::unique_ptr<juce::Component> content, PageHooks hooks);

    /** Selects the enabled page with that id; nothing when there is none. */
    void selectPageById (const juce::String& id);
    /** The current page's id, empty when there is none. */
    juce::String currentPageId() const;
    int getNumPages() const noexcept { return (int) pages.size(); }
    juce::Component* getPageContent (const juce::String& id) const;
    HorizontalButton* getTabButton (int index) const;

    /** Shows the drawer and slides it down; nothing when already open and fully shown. */
    void openDrawer();
    /** Calls the current page's onHide and slides the drawer up; nothing when closed and fully hidden. */
    void hideDrawer();
    /** Places the drawer for its slide progress. */
    void updateSlideBounds();

    /** True from openDrawer until hideDrawer. */
    bool isDrawerOpen() const noexcept { return open; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    struct Page
    {
        juce::String id, titleKey;
        std::unique_ptr<juce::Component> content;
        std::unique_ptr<HorizontalButton> tab;
        PageHooks hooks;
        bool enabled = true;
    };

    void timerCallback() override;
    void selectPage (int index);
    Page* currentPage() const;
    static void call (const std::function<void()>& f)
    {
        if (f)
            f();
    }

    const bool instant;
    std::vector<std::unique_ptr<Page>> pages;
    int currentIndex = -1;
    bool open = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryPanel)
};

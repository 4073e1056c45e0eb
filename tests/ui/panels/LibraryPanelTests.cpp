/*
 * Drives the library drawer, a set of tabbed pages that slides down over its parent, on a clock
 * moved by hand. LibraryFixture collects page hooks and drawer callbacks in one list, so the tests
 * can check their order as well as their arrival. Time passes in step(), which advances the clock
 * and then lets the panel animate once. An opening slide takes its start time from the first step,
 * so a test steps by 0 before the steps that move the drawer.
 */
#include "ui/SlideTestSupport.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/panels/LibraryPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct LibraryFixture
{
    LibraryFixture()
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        parent.setSize (960, 780);
        panel.setClock (clock.clock());
        // Added without being made visible, so the panel starts closed and hidden.
        parent.addChildComponent (panel);
        panel.onOpened = [this] { events.push_back ("shown"); };
        panel.onClosed = [this] { events.push_back ("hidden"); };
        panel.onSlideStep = [this]
        {
            ++frames;
            // The last child is the topmost one. Once false the flag stays false, so one frame
            // behind a sibling is enough to fail.
            frontOnEveryFrame =
                frontOnEveryFrame && parent.getChildComponent (parent.getNumChildComponents() - 1) == &panel;
        };
    }

    // The panel owns the content; the pointer returned is for looking at it while the panel lives.
    // All pages share one title key, so their tabs read alike.
    juce::Component* addPage (const juce::String& id)
    {
        LibraryPanel::PageHooks hooks;
        hooks.onShow = [this, id] { events.push_back ("show " + id.toStdString()); };
        hooks.onHide = [this, id] { events.push_back ("hide " + id.toStdString()); };
        return panel.addPage (id, "presetpanel_title", std::make_unique<juce::Component>(), hooks);
    }

    void step (int ms)
    {
        clock.advance (ms);
        panel.advanceAnimation();
    }

    // The fonts, clock and parent stand before the panel, so they are destroyed after it.
    ScopedInterfaceFonts fonts;
    slidetest::ManualClock clock;
    /** Counts its paints: without a window only a glass capture paints it. */
    struct Parent : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            ++paints;
            g.fillAll (juce::Colours::darkblue);
        }
        int paints = 0;
    };

    Parent parent;
    juce::Component sibling;
    LibraryPanel panel { LibraryPanel::drawerMode };
    std::vector<std::string> events;
    int frames = 0;
    bool frontOnEveryFrame = true;
};
} // namespace

TEST (LibraryPanel, PagesTabsAndTheFirstPageCurrent)
{
    LibraryFixture f;
    EXPECT_EQ (f.panel.currentPageId(), "");
    auto* presets = f.addPage ("presets");
    auto* other = f.addPage ("other");
    EXPECT_EQ (f.panel.getNumPages(), 2);
    EXPECT_EQ (f.panel.currentPageId(), "presets");
    EXPECT_EQ (f.panel.getPageContent ("other"), other);
    EXPECT_EQ (f.panel.getTabButton (0)->getButtonText(), "PRESETS");
    EXPECT_TRUE (f.panel.getTabButton (0)->getToggleState());
    EXPECT_FALSE (presets->isVisible()) << "content shows only in the open drawer";

    // An unknown id leaves the current page as it is.
    f.panel.selectPageById ("nothing");
    EXPECT_EQ (f.panel.currentPageId(), "presets");
    f.panel.selectPageById ("other");
    EXPECT_EQ (f.panel.currentPageId(), "other");
    EXPECT_TRUE (f.events.empty()) << "no hooks while closed";
}

TEST (LibraryPanel, TheDropDownSlideOnTheInjectedClock)
{
    LibraryFixture f;
    f.addPage ("presets");
    f.parent.addAndMakeVisible (f.sibling);
    f.panel.openDrawer();
    EXPECT_TRUE (f.panel.isDrawerOpen());
    EXPECT_TRUE (f.panel.isVisible());
    // The height is the parent's 780 less the top offset of 40. The slide starts one full height
    // higher, at -700, with the lower edge at y = 40.
    EXPECT_EQ (f.panel.getBounds(), juce::Rectangle<int> (0, 40 - 740, 960, 740));

    EXPECT_EQ (f.parent.paints, 1) << "the glass is captured as the drawer opens";
    EXPECT_TRUE (f.panel.getGlass().hasBackdrop());

    f.sibling.toFront (false); // something else comes to the front meanwhile
    f.step (0);                // the first step takes the start time
    EXPECT_EQ (f.panel.getProgress(), 0.0f);
    f.step (150);
    // Half of the 300 ms has passed but over three quarters of the way is done, as the slide slows
    // towards its end. The top is then at -700 + 573 = -127, the fraction cut off.
    EXPECT_NEAR (f.panel.getProgress(), 0.77556f, 1e-4);
    EXPECT_EQ (f.panel.getY(), 40 - 740 + (int) (740.0f * 0.7755f));
    EXPECT_TRUE (f.events.empty());
    f.step (150);
    EXPECT_EQ (f.panel.getBounds(), juce::Rectangle<int> (0, 40, 960, 740));
    // The page's hook comes before the drawer's own callback, and both wait for the end of the
    // slide.
    EXPECT_EQ (f.events, (std::vector<std::string> { "show presets", "shown" }));
    // The step of 0 that took the start time does not count as a frame.
    EXPECT_EQ (f.frames, 2);
    EXPECT_EQ (f.parent.paints, 1) << "no capture per step";
    EXPECT_TRUE (f.frontOnEveryFrame) << "the drawer comes to the front before each frame's callback";
    EXPECT_FALSE (f.panel.isAnimating());

    f.events.clear();
    f.panel.openDrawer(); // open and fully shown: nothing
    EXPECT_FALSE (f.panel.isAnimating());

    f.panel.hideDrawer();
    // The page is told at once that it is going; the drawer's own callback waits until it is out
    // of sight.
    EXPECT_EQ (f.events, (std::vector<std::string> { "hide presets" }));
    // No step of 0 is needed here: the first step after hideDrawer already counts its 150 ms.
    f.step (150);
    EXPECT_NEAR (f.panel.getProgress(), 1.0f - 0.77556f, 1e-4);
    f.step (150);
    EXPECT_FALSE (f.panel.isVisible());
    EXPECT_EQ (f.events, (std::vector<std::string> { "hide presets", "hidden" }));

    // A closed drawer paints nothing, not even the separator.
    juce::Image image (juce::Image::ARGB, 960, 740, true);
    {
        // paint is called directly, as a hidden component would not be painted. The image starts
        // transparent, so any alpha would come from the panel.
        juce::Graphics g (image);
        f.panel.paint (g);
    }
    for (auto [x, y] : { std::pair { 480, 44 }, std::pair { 480, 300 }, std::pair { 2, 2 } })
        EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0);

    f.events.clear();
    f.panel.hideDrawer(); // closed and hidden: nothing
    EXPECT_TRUE (f.events.empty());
    EXPECT_FALSE (f.panel.isAnimating());

    // The next opening captures again.
    f.panel.openDrawer();
    EXPECT_EQ (f.parent.paints, 2);
}

TEST (LibraryPanel, SwitchingPagesWhileOpenCallsTheHooks)
{
    LibraryFixture f;
    auto* presets = f.addPage ("presets");
    auto* other = f.addPage ("other");
    f.panel.openDrawer();
    f.step (0);
    // One step of the whole duration finishes the slide; the events of opening are then cleared,
    // leaving those of the switch.
    f.step (300);
    f.events.clear();

    f.panel.selectPageById ("other");
    EXPECT_EQ (f.events, (std::vector<std::string> { "hide presets", "show other" }));
    EXPECT_FALSE (presets->isVisible());
    EXPECT_TRUE (other->isVisible());
    // The tab row takes the top 44 pixels and the page the remaining 696.
    EXPECT_EQ (other->getBounds(), juce::Rectangle<int> (0, 44, 960, 740 - 44));

    f.events.clear();
    f.panel.selectPageById ("other");
    EXPECT_TRUE (f.events.empty()) << "the current page again changes nothing";
}

TEST (LibraryPanel, WithoutAParentTheSlideStopsAndInstantModeDoesNotSlide)
{
    LibraryFixture f;
    f.addPage ("presets");
    f.panel.openDrawer();
    // Taken from its parent in mid-slide, the drawer stops at the next step and reports nothing,
    // neither the page nor the opening.
    f.parent.removeChildComponent (&f.panel);
    f.step (300);
    EXPECT_FALSE (f.panel.isAnimating());
    EXPECT_TRUE (f.events.empty());

    juce::Component parent;
    parent.setSize (500, 300);
    LibraryPanel instant (LibraryPanel::inlineMode);
    parent.addChildComponent (instant);
    instant.setBounds (10, 10, 480, 280);
    int shown = 0;
    instant.onOpened = [&] { ++shown; };
    // Inline mode opens within this call, so the checks follow without a step of the clock.
    instant.openDrawer();
    EXPECT_EQ (instant.getProgress(), 1.0f);
    EXPECT_EQ (instant.getBounds(), juce::Rectangle<int> (10, 10, 480, 280)) << "inline: the owner places it";
    EXPECT_FALSE (instant.getGlass().hasBackdrop());
    EXPECT_EQ (shown, 1);
    EXPECT_FALSE (instant.isAnimating());
    instant.hideDrawer();
    EXPECT_FALSE (instant.isVisible());
}

TEST (LibraryPanel, TabsShareTheRowAfterTheCloseButton)
{
    LibraryFixture f;
    f.parent.setSize (400, 300);
    f.panel.updateSlideBounds();
    for (auto id : { "a", "b", "c" })
        f.addPage (id);
    f.panel.setTabTextWidth (0, 60);
    f.panel.setTabTextWidth (1, 80);
    f.panel.setTabTextWidth (2, 100);
    // available 376 - 42 = 334; extra (334 - 24 - 240 + 8) / 3 = 26 < 28: no minimum width.
    EXPECT_EQ (f.panel.getTabButton (0)->getBounds(), juce::Rectangle<int> (12, 4, 86, 36));
    // Each tab is its text plus 26, and the next starts 8 further on: 12 + 86 + 8 = 106, then 106
    // + 106 + 8 = 220. The last ends at 346, 12 before the close button.
    EXPECT_EQ (f.panel.getTabButton (1)->getBounds(), juce::Rectangle<int> (106, 4, 106, 36));
    EXPECT_EQ (f.panel.getTabButton (2)->getBounds(), juce::Rectangle<int> (220, 4, 126, 36));
    EXPECT_EQ (f.panel.getCloseButton().getBounds(), juce::Rectangle<int> (358, 7, 30, 30));

    // Short texts in a wide drawer: the preferred pad and the minimum width.
    f.parent.setSize (960, 300);
    f.panel.updateSlideBounds();
    f.panel.setTabTextWidth (0, 40);
    // The pad is now the full 28: 40 + 28 = 68 is raised to the minimum of 90, while 80 + 28 = 108
    // stands.
    EXPECT_EQ (f.panel.getTabButton (0)->getWidth(), 90);
    EXPECT_EQ (f.panel.getTabButton (1)->getWidth(), 108);
}

TEST (LibraryPanel, AParentBelowTheTopOffsetGivesHeightZeroAndNoCapture)
{
    LibraryFixture f;
    f.addPage ("presets");
    f.parent.setSize (400, 30);
    f.panel.openDrawer();
    // 30 - 40 would be negative, so the height is held at 0, and with nothing to cover the parent
    // is not painted for a capture.
    EXPECT_EQ (f.panel.getHeight(), 0);
    EXPECT_EQ (f.parent.paints, 0);
    EXPECT_FALSE (f.panel.getGlass().hasBackdrop());
}

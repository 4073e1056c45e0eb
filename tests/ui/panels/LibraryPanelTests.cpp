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
        parent.addChildComponent (panel);
        panel.onDrawerShown = [this] { events.push_back ("shown"); };
        panel.onDrawerHidden = [this] { events.push_back ("hidden"); };
        panel.onAnimationFrame = [this]
        {
            ++frames;
            frontOnEveryFrame =
                frontOnEveryFrame && parent.getChildComponent (parent.getNumChildComponents() - 1) == &panel;
        };
    }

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

    ScopedInterfaceFonts fonts;
    slidetest::ManualClock clock;
    juce::Component parent, sibling;
    LibraryPanel panel { false };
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
    EXPECT_EQ (f.panel.getBounds(), juce::Rectangle<int> (0, 40 - 740, 960, 740));

    f.sibling.toFront (false); // something else comes to the front meanwhile
    f.step (150);
    EXPECT_NEAR (f.panel.getProgress(), 0.77556f, 1e-4);
    EXPECT_EQ (f.panel.getY(), 40 - 740 + (int) (740.0f * f.panel.getProgress()));
    EXPECT_TRUE (f.events.empty());
    f.step (150);
    EXPECT_EQ (f.panel.getBounds(), juce::Rectangle<int> (0, 40, 960, 740));
    EXPECT_EQ (f.events, (std::vector<std::string> { "show presets", "shown" }));
    EXPECT_EQ (f.frames, 2);
    EXPECT_TRUE (f.frontOnEveryFrame) << "the drawer comes to the front before each frame's callback";
    EXPECT_FALSE (f.panel.isAnimating());

    f.events.clear();
    f.panel.openDrawer(); // open and fully shown: nothing
    EXPECT_FALSE (f.panel.isAnimating());

    f.panel.hideDrawer();
    EXPECT_EQ (f.events, (std::vector<std::string> { "hide presets" }));
    f.step (100);
    f.panel.hideDrawer(); // a running slide-out restarts from where it is, without a second onHide
    const auto from = f.panel.getProgress();
    f.step (150);
    EXPECT_NEAR (f.panel.getProgress(), from * (1.0f - 0.77556f), 1e-4);
    f.step (150);
    EXPECT_FALSE (f.panel.isVisible());
    EXPECT_EQ (f.events, (std::vector<std::string> { "hide presets", "hidden" }));

    f.events.clear();
    f.panel.hideDrawer(); // closed and hidden: nothing
    EXPECT_TRUE (f.events.empty());
    EXPECT_FALSE (f.panel.isAnimating());
}

TEST (LibraryPanel, SwitchingPagesWhileOpenCallsTheHooks)
{
    LibraryFixture f;
    auto* presets = f.addPage ("presets");
    auto* other = f.addPage ("other");
    f.panel.openDrawer();
    f.step (300);
    f.events.clear();

    f.panel.selectPageById ("other");
    EXPECT_EQ (f.events, (std::vector<std::string> { "hide presets", "show other" }));
    EXPECT_FALSE (presets->isVisible());
    EXPECT_TRUE (other->isVisible());
    EXPECT_EQ (other->getBounds(), juce::Rectangle<int> (0, LibraryPanel::headerHeight, 960, 740 - 44));

    f.events.clear();
    f.panel.selectPageById ("other");
    EXPECT_TRUE (f.events.empty()) << "the current page again changes nothing";
}

TEST (LibraryPanel, WithoutAParentTheSlideStopsAndInstantModeDoesNotSlide)
{
    LibraryFixture f;
    f.addPage ("presets");
    f.panel.openDrawer();
    f.parent.removeChildComponent (&f.panel);
    f.step (300);
    EXPECT_FALSE (f.panel.isAnimating());
    EXPECT_TRUE (f.events.empty());

    juce::Component parent;
    parent.setSize (500, 300);
    LibraryPanel instant (true);
    parent.addChildComponent (instant);
    int shown = 0;
    instant.onDrawerShown = [&] { ++shown; };
    instant.openDrawer();
    EXPECT_EQ (instant.getProgress(), 1.0f);
    EXPECT_EQ (instant.getBounds(), juce::Rectangle<int> (0, 40, 500, 260));
    EXPECT_EQ (shown, 1);
    EXPECT_FALSE (instant.isAnimating());
    instant.hideDrawer();
    EXPECT_FALSE (instant.isVisible());
}

/*
 * Hides, shows, reparents and orphans timer-driven views in a real desktop window and reads
 * isTimerRunning() after the change. No test pumps messages, so where a tick is needed
 * timerCallback() is called by hand, and the other stops and restarts come straight from the
 * visibility or parent change. The tests that use a window skip without a display, because JUCE
 * reports a component as showing only under a desktop peer; the last one uses no window on
 * purpose.
 */
#include "ui/DesktopTestSupport.h"
#include "ui/views/FFTComponent.h"
#include "ui/views/PolarLevelComponent.h"
#include "ui/views/PolarSampleComponent.h"
#include "ui/views/SpectrogramComponent.h"
#include "ui/views/VectorscopeComponent.h"

#include <gtest/gtest.h>

// A view in a window stops its timer while it or a parent is hidden, and starts it again once shown.

namespace
{
/** A window on the desktop with a panel holding the view. */
template <typename View>
struct ViewInWindow
{
    // Declared from the outside in, so destruction runs view, panel, window and the view leaves
    // its parent while that parent still exists.
    juce::Component window;
    juce::Component panel;
    View view;

    ViewInWindow()
    {
        window.setSize (400, 300);
        panel.setBounds (0, 0, 400, 300);
        view.setBounds (0, 0, 400, 300);
        panel.addAndMakeVisible (view);
        window.addAndMakeVisible (panel);
        // Without this peer isShowing() stays false however visible the components are, and the
        // first assertion of expectParkedWhileHidden would fail.
        window.addToDesktop (0);
        window.setVisible (true);
    }

    ~ViewInWindow() { window.removeFromDesktop(); }
};

template <typename View>
void expectParkedWhileHidden (View& view, juce::Component& panel, int interval)
{
    // The view must be showing with its timer running on entry; otherwise the "stopped" checks
    // below would pass without proving anything.
    ASSERT_TRUE (view.isShowing());
    ASSERT_TRUE (view.isTimerRunning());

    panel.setVisible (false);
    EXPECT_FALSE (view.isTimerRunning()) << "hidden with its panel";
    panel.setVisible (true);
    EXPECT_TRUE (view.isTimerRunning());
    // A restart has to bring back the same interval, not just any running timer.
    EXPECT_EQ (view.getTimerInterval(), interval);

    view.setVisible (false);
    EXPECT_FALSE (view.isTimerRunning()) << "hidden itself";
    view.setVisible (true);
    EXPECT_TRUE (view.isTimerRunning());
    EXPECT_EQ (view.getTimerInterval(), interval);
}
} // namespace

TEST (HiddenTimerPark, PolarSampleStopsWhileHiddenAndProjectsAfreshWhenShown)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    ViewInWindow<PolarSampleComponent> w;
    w.view.setActive (true);
    expectParkedWhileHidden (w.view, w.panel, 16);

    // Samples that arrive while hidden are drawn at the first tick after it shows again.
    w.panel.setVisible (false);
    w.view.pushSample (0.5f, 0.5f, -1.0f);
    w.view.pushSample (0.5f, 0.5f, -1.0f);
    w.panel.setVisible (true);
    ASSERT_TRUE (w.view.isTimerRunning());
    w.view.timerCallback();
    ASSERT_FALSE (w.view.getScreenPoints().empty());
    const auto& p = w.view.getScreenPoints()[0];
    // Half of the 400 px width: equal left and right values land on the vertical centre line.
    EXPECT_NEAR (p.x, 200.0f, 1e-3f);
    // 0.70711 is the length of the pair (0.5, 0.5), the square root of 0.25 + 0.25, as a share of
    // the full radius.
    EXPECT_NEAR (p.radius, 0.70711f * w.view.radiusFor(), 1e-3f);
    EXPECT_EQ (p.age, 1);
}

TEST (HiddenTimerPark, ATimerStartedWhileHiddenStopsAtItsFirstTick)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    ViewInWindow<PolarSampleComponent> w;
    w.view.setActive (false);
    w.panel.setVisible (false);
    // Activation starts the timer although the panel is hidden; the tick below is what notices and
    // stops it. Showing the panel must then still restart it.
    w.view.setActive (true);
    EXPECT_TRUE (w.view.isTimerRunning());
    w.view.timerCallback();
    EXPECT_FALSE (w.view.isTimerRunning());
    w.panel.setVisible (true);
    EXPECT_TRUE (w.view.isTimerRunning());
}

TEST (HiddenTimerPark, AViewStoppedWhileHiddenStaysStoppedWhenShown)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    ViewInWindow<PolarSampleComponent> w;
    w.view.setActive (true);
    w.panel.setVisible (false);
    // Turning the view off while parked has to cancel the pending restart, or showing the panel
    // would wake an inactive view.
    w.view.setActive (false);
    w.panel.setVisible (true);
    EXPECT_FALSE (w.view.isTimerRunning());
    w.view.setActive (true);
    EXPECT_TRUE (w.view.isTimerRunning());
}

TEST (HiddenTimerPark, AViewMovedIntoAHiddenPanelStops)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    ViewInWindow<PolarSampleComponent> w;
    w.view.setActive (true);
    juce::Component hidden;
    hidden.setBounds (0, 0, 400, 300);
    // addChildComponent leaves the panel invisible, so the visible view added to it next is hidden
    // by its parent alone.
    w.window.addChildComponent (hidden);
    hidden.addAndMakeVisible (w.view);
    EXPECT_FALSE (w.view.isTimerRunning());
    hidden.setVisible (true);
    EXPECT_TRUE (w.view.isTimerRunning());
    w.panel.addAndMakeVisible (w.view);
    EXPECT_TRUE (w.view.isTimerRunning());
}

TEST (HiddenTimerPark, AParentDeletedFirstLeavesNothingBehind)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    ViewInWindow<PolarSampleComponent> w;
    w.view.setActive (true);
    {
        auto outer = std::make_unique<juce::Component>();
        outer->setBounds (0, 0, 400, 300);
        w.window.addAndMakeVisible (*outer);
        outer->addAndMakeVisible (w.view);
        EXPECT_TRUE (w.view.isTimerRunning());
    }
    // Leaving the block deleted the outer parent, and JUCE detaches the children of a deleted
    // component. The steps below show that the view still follows the visibility of its next
    // parent.
    EXPECT_EQ (w.view.getParentComponent(), nullptr);
    w.panel.addAndMakeVisible (w.view);
    w.panel.setVisible (false);
    EXPECT_FALSE (w.view.isTimerRunning());
}

TEST (HiddenTimerPark, TheOtherStereoAndSpectrumViewsStopWhileHidden)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "no display";
    {
        ViewInWindow<PolarLevelComponent> w;
        // Off and then on makes the activation a real change whatever state the view starts in.
        w.view.setActive (false);
        w.view.setActive (true);
        expectParkedWhileHidden (w.view, w.panel, 16);
    }
    {
        ViewInWindow<VectorscopeComponent> w;
        w.view.setActive (false);
        w.view.setActive (true);
        expectParkedWhileHidden (w.view, w.panel, 33);
    }
    {
        ViewInWindow<FFTComponent> w;
        w.view.setActive (true);
        // The interval is read before the call, so this checks that the view returns to its own
        // rate rather than to a set number.
        expectParkedWhileHidden (w.view, w.panel, w.view.getTimerInterval());
    }
    {
        ViewInWindow<SpectrogramComponent> w;
        w.view.setActive (true);
        expectParkedWhileHidden (w.view, w.panel, 55);
    }
}

TEST (HiddenTimerPark, OutsideAWindowNothingIsParked)
{
    juce::Component panel;
    PolarSampleComponent view;
    panel.addAndMakeVisible (view);
    view.setActive (true);
    ASSERT_TRUE (view.isTimerRunning());
    // The view is not showing here either, yet the tick must leave the timer alone: parking needs
    // a window.
    view.timerCallback();
    EXPECT_TRUE (view.isTimerRunning());
}

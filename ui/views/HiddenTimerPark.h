#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

/**
    Stops a view's timer while the view sits in a window but does not show (it or a parent is
    hidden), and starts it again at the same period once the view shows. The view keeps starting and
    stopping its timer as before; it calls parkIfHidden first thing in its timer callback and stop
    where it stops its timer itself. Outside a window (no top-level peer) nothing is parked.

    Message thread only. A member of the view, so it leaves the listeners before the view goes.
*/
class HiddenTimerPark : private juce::ComponentListener
{
public:
    HiddenTimerPark (juce::Component& viewIn, juce::Timer& timerIn) : view (viewIn), timer (timerIn)
    {
        view.addComponentListener (this);
        watchParents();
    }

    ~HiddenTimerPark() override
    {
        unwatchParents();
        view.removeComponentListener (this);
    }

    HiddenTimerPark (const HiddenTimerPark&) = delete;
    HiddenTimerPark& operator= (const HiddenTimerPark&) = delete;

    /** Stops the timer when the view is in a window but hidden; true when it did. */
    bool parkIfHidden()
    {
        if (! timer.isTimerRunning() || ! isInWindow() || view.isShowing())
            return false;
        parkedInterval = timer.getTimerInterval();
        timer.stopTimer();
        return true;
    }

    /** Stops the timer for the view's own reasons: nothing to start again when shown. */
    void stop()
    {
        parkedInterval = 0;
        timer.stopTimer();
    }

    bool isParked() const noexcept { return parkedInterval > 0; }

private:
    bool isInWindow() const { return view.getTopLevelComponent()->isOnDesktop(); }

    void update()
    {
        if (parkIfHidden() || parkedInterval == 0 || ! view.isShowing())
            return;
        const auto interval = parkedInterval;
        parkedInterval = 0;
        if (! timer.isTimerRunning())
            timer.startTimer (interval);
    }

    void watchParents()
    {
        for (auto* c = view.getParentComponent(); c != nullptr; c = c->getParentComponent())
        {
            c->addComponentListener (this);
            parents.push_back (c);
        }
    }

    void unwatchParents()
    {
        for (auto* c : parents)
            c->removeComponentListener (this);
        parents.clear();
    }

    void componentVisibilityChanged (juce::Component&) override { update(); }

    void componentParentHierarchyChanged (juce::Component& c) override
    {
        if (&c != &view)
            return;
        unwatchParents();
        watchParents();
        update();
    }

    void componentBeingDeleted (juce::Component& c) override
    {
        if (&c == &view)
            return;
        c.removeComponentListener (this);
        parents.erase (std::remove (parents.begin(), parents.end(), &c), parents.end());
    }

    juce::Component& view;
    juce::Timer& timer;
    std::vector<juce::Component*> parents;
    int parkedInterval = 0;
};

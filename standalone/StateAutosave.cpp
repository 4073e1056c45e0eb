/*
 * Delays and bundles the writes of a set of items with a single timer. noteChanged records when an
 * item changed, dueTime turns that into a deadline, and writeDue writes what is due and sets the
 * timer for the next one. Items are addressed by their index in the vector, which stays valid
 * because none is removed.
 */
#include "standalone/StateAutosave.h"

#include <cmath>

StateAutosave::StateAutosave() : StateAutosave (Timing {}) {}

StateAutosave::StateAutosave (Timing writeTiming, Clock steadyClock) : timing (writeTiming)
{
    setClock (std::move (steadyClock));
}

// Pending writes are dropped here, not done; an owner that needs them calls writeNow first.
StateAutosave::~StateAutosave() { stopTimer(); }

void StateAutosave::setClock (Clock steadyClock)
{
    clock = steadyClock ? std::move (steadyClock) : [] { return juce::Time::getMillisecondCounterHiRes(); };
}

int StateAutosave::addItem (juce::String name, Writer writer)
{
    items.push_back ({ std::move (name), std::move (writer) });
    return (int) items.size() - 1;
}

void StateAutosave::noteChanged (int index)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! isItem (index))
        return;

    auto& item = items[(size_t) index];
    const auto now = clock();
    if (! item.pending)
    {
        item.pending = true;
        item.firstChangeMs = now;
    }
    item.lastChangeMs = now;

    // A running timer wakes for the earliest write already; a later change only moves its item's time on.
    if (! isTimerRunning())
        scheduleNext();
}

void StateAutosave::writeNow (int index)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (! isItem (index))
        return;

    write (items[(size_t) index]);
    scheduleNext();
}

void StateAutosave::discard (int index)
{
    if (isItem (index))
        items[(size_t) index].pending = false;
}

bool StateAutosave::isPending (int index) const { return isItem (index) && items[(size_t) index].pending; }

double StateAutosave::dueTime (const Item& item) const
{
    // With 500 and 800 ms, changes at 0 and 100 are due at 600; if they go on until 700, the write
    // comes at 800, not at 1200.
    return juce::jmin (item.lastChangeMs + timing.quietMs, item.firstChangeMs + timing.latestMs);
}

void StateAutosave::writeDue()
{
    const auto now = clock();
    for (auto& item : items)
        if (item.pending && dueTime (item) <= now)
            write (item);
    scheduleNext();
}

void StateAutosave::write (Item& item)
{
    // Cleared before the writer runs, so a change noted during the write stays pending. A failed
    // write does not set it again.
    item.pending = false;
    if (! item.write)
        return;

    if (item.write() != StateSaveResult::failed)
    {
        item.failureLogged = false;
        return;
    }

    if (! std::exchange (item.failureLogged, true))
        juce::Logger::writeToLog ("Orvalent Crossfeed 2: could not write " + item.name +
                                  " (tried again at its next change)");
}

void StateAutosave::scheduleNext()
{
    auto next = -1.0;
    for (const auto& item : items)
        if (item.pending)
            next = next < 0.0 ? dueTime (item) : juce::jmin (next, dueTime (item));

    if (next < 0.0)
    {
        stopTimer();
        return;
    }

    // Rounded up so that the timer does not wake just before the deadline; an overdue item gives 1
    // ms.
    startTimer (juce::jmax (1, (int) std::ceil (next - clock())));
}

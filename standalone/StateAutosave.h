#pragma once

#include "standalone/StandaloneStateFiles.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

/**
    Writes what the standalone program keeps for its next start a short time after it changes, as the theme and
    the graph layout are written, so that a crash loses no more than the last moment. Each kept item (a state
    file) is written once its changes have rested for quietMs, and at the latest latestMs after its first change
    not yet written: a knob dragged for a long time is written about once a second, never more often. The
    items' writers replace their files atomically (StandaloneStateFiles).

    A write that fails is logged once, until one succeeds again, and tried again at the item's next change.

    Message thread only: the audio thread never reaches this class.
*/
class StateAutosave : private juce::Timer
{
public:
    struct Timing
    {
        int quietMs = 500;
        int latestMs = 800;
    };

    /** Milliseconds on a steady clock. */
    using Clock = std::function<double()>;
    using Writer = std::function<StateSaveResult()>;

    StateAutosave();
    explicit StateAutosave (Timing timing, Clock clock = {});
    ~StateAutosave() override;

    /** Adds a kept item, named for the log, and returns its index. */
    int addItem (juce::String name, Writer write);

    /** The item has changed; its write is now pending. An index that is not an item's is ignored. */
    void noteChanged (int item);
    /** Writes the item at once; a pending write of it is done with that. */
    void writeNow (int item);
    /** Drops the item's pending write. */
    void discard (int item);
    bool isPending (int item) const;

    /** Writes every item whose time has come and waits for the next; the timer calls it. */
    void writeDue();

    /** Replaces the clock (tests bring one of their own); an empty one is the steady clock. */
    void setClock (Clock clock);
    const Timing& getTiming() const noexcept { return timing; }

private:
    struct Item
    {
        juce::String name;
        Writer write;
        bool pending = false;
        double firstChangeMs = 0.0, lastChangeMs = 0.0;
        bool failureLogged = false;
    };

    void timerCallback() override { writeDue(); }
    void write (Item& item);
    double dueTime (const Item& item) const;
    void scheduleNext();
    bool isItem (int item) const noexcept { return item >= 0 && item < (int) items.size(); }

    const Timing timing;
    Clock clock;
    std::vector<Item> items;

    JUCE_DECLARE_NON_COPYABLE (StateAutosave)
};

#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace ProductState
{
/** A whole copy of the product state: both parameter trees. */
struct Snapshot
{
    juce::ValueTree mainState;
    juce::ValueTree crossfeedState;
    juce::String label;
};

/** The undo history of the product state. */
class History
{
public:
    void reset (Snapshot initial)
    {
        entries.clear();
        entries.push_back (std::move (initial));
        position = 0;
    }

    size_t size() const noexcept { return entries.size(); }
    const Snapshot* current() const noexcept { return entries.empty() ? nullptr : &entries[(size_t) position]; }

private:
    std::vector<Snapshot> entries;
    int position = -1;
};

/** Hears of history and compare-slot changes (the top bar). */
class ActionStateListener
{
public:
    virtual ~ActionStateListener() = default;
    virtual void productActionStateChanged() = 0;
};
} // namespace ProductState

/*
 * Takes a parameter value to the block field that its table row names. setParameter finds the row
 * by identifier, and storeByRule converts the value by the row's store rule and writes it
 * atomically, so the changing thread and a reader share no lock. The thread launched by start
 * sleeps in run until stop wakes it.
 */
#include "dsp/CrossfeedParameterManager.h"

#include "dsp/CrossfeedParameterTable.h"

namespace
{
// A NaN fails both comparisons and comes out as high.
double clampTo (double x, double low, double high) noexcept { return x < low ? low : std::min (high, x); }

// Exactly 0.5 still counts as off.
int32_t switchValue (double x) noexcept { return x > 0.5 ? 1 : 0; }
int32_t indexValue (double x) noexcept { return (int32_t) x; }

void storeByRule (const CrossfeedParameterRow& row, CrossfeedParameterBlock& block, double x) noexcept
{
    switch (row.store)
    {
        case CrossfeedStoreRule::Clamp: (block.*row.realField).exchange (clampTo (x, row.start, row.end)); return;
        case CrossfeedStoreRule::Switch: (block.*row.wholeField).exchange (switchValue (x)); return;
        case CrossfeedStoreRule::Index: (block.*row.wholeField).exchange (indexValue (x)); return;
    }
}
} // namespace

CrossfeedParameterManager::CrossfeedParameterManager() : juce::Thread ("CrossfeedParameterManager") {}

CrossfeedParameterManager::~CrossfeedParameterManager() { stop(); }

const juce::StringArray& CrossfeedParameterManager::getParameterIds()
{
    // Built once, on the first call; later calls return the same array.
    static const juce::StringArray ids = []
    {
        juce::StringArray result;
        for (const auto& row : crossfeedParameterRows)
            result.add (row.id);
        return result;
    }();
    return ids;
}

void CrossfeedParameterManager::setParameter (const juce::String& parameterId, float value) noexcept
{
    // Exact, case-sensitive comparison in table order; the first match stores.
    for (const auto& row : crossfeedParameterRows)
    {
        if (parameterId == row.id)
        {
            storeByRule (row, liveBlock, (double) value);
            return;
        }
    }
}

void CrossfeedParameterManager::start()
{
    // Cleared first, because run returns at once while the flag of an earlier stop is still set.
    stopRequested.store (false);
    if (! isThreadRunning())
        startThread (juce::Thread::Priority::normal);
}

void CrossfeedParameterManager::stop()
{
    stopRequested.store (true);
    notify();
    stopThread (5000);
}

void CrossfeedParameterManager::run()
{
    while (! threadShouldExit())
    {
        if (stopRequested.load())
            return;
        wait (-1); // stop and stopThread notify
    }
}

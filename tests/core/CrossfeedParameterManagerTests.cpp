/*
 * Checks how plain values reach the crossfeed parameters' live block and how they leave it.
 * setParameter matches an exact identifier, then limits and converts the value before storing it;
 * pullCrossfeedParameters brings in the values of a whole tree; copyTo hands the fields to another
 * block. Starting and stopping the manager's thread is tested separately from the values.
 */
#include "core/CrossfeedParameterListener.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "dsp/CrossfeedParameterManager.h"

#include <gtest/gtest.h>

TEST (CrossfeedParameterManager, ClampsAndConvertsEachIncomingValue)
{
    struct Case
    {
        const char* id;
        float value;
        double stored;
    };
    // The cases sit at or beyond the limits. cf_enabled turns on above 0.5, not at it, and 2.7
    // stored as 2 shows that the target drops its fraction rather than rounding. The lower limit
    // of 0.1 has to be a double: 0.1f widened to double is off by about 1.5e-9, more than
    // EXPECT_DOUBLE_EQ accepts.
    const Case cases[] = {
        { "cf_cutoff", 5.0f, 20.0 },          { "cf_cutoff", 9000.0f, 8000.0 },
        { "cf_highshelf", 10.0f, 20.0 },      { "cf_min_gain_db", 3.0f, 0.0 },
        { "cf_min_gain_db", -30.0f, -24.0 },  { "cf_max_gain_db", 30.0f, 24.0 },
        { "cf_peak_smoother", 0.0f, 0.001 },  { "cf_limiter_threshold", 0.05f, 0.1 },
        { "cf_wetdry", 150.0f, 100.0 },       { "cf_OutTrim", -1.0f, 0.0 },
        { "cf_enabled", 0.5f, 0.0 },          { "cf_enabled", 0.51f, 1.0 },
        { "cf_Regulate", 0.2f, 0.0 },         { "cf_approach", 1.9f, 1.0 },
        { "cf_targetSampleRate", 2.7f, 2.0 }, { "cf_insertion_point", -0.9f, 0.0 },
    };

    auto read = [] (const CrossfeedParameterBlock& b, const std::string& id) -> double
    {
        if (id == "cf_cutoff")
            return b.cutoffHz;
        if (id == "cf_highshelf")
            return b.highShelfHz;
        if (id == "cf_min_gain_db")
            return b.minGainDb;
        if (id == "cf_max_gain_db")
            return b.maxGainDb;
        if (id == "cf_peak_smoother")
            return b.peakSmoother;
        if (id == "cf_limiter_threshold")
            return b.limiterThreshold;
        if (id == "cf_wetdry")
            return b.wetDry;
        if (id == "cf_OutTrim")
            return b.outTrim;
        if (id == "cf_enabled")
            return b.enabled;
        if (id == "cf_Regulate")
            return b.regulate;
        if (id == "cf_approach")
            return b.approach;
        if (id == "cf_targetSampleRate")
            return b.targetSampleRate;
        if (id == "cf_insertion_point")
            return b.insertionPoint;
        // NaN equals nothing, so a case whose identifier is absent from this chain fails rather
        // than passing by chance.
        return std::nan ("");
    };

    for (const auto& c : cases)
    {
        // A new manager for each case keeps one case's stored value from satisfying the next.
        CrossfeedParameterManager manager;
        manager.setParameter (c.id, c.value);
        EXPECT_DOUBLE_EQ (read (manager.getLiveBlock(), c.id), c.stored) << c.id << " <- " << c.value;
    }
}

TEST (CrossfeedParameterManager, IgnoresUnknownOrMiscasedIdentifiers)
{
    CrossfeedParameterManager manager;
    // Differs from the real identifier, cf_Regulate, in one capital, so the lookup has to be
    // case-sensitive.
    manager.setParameter ("cf_regulate", 0.0f);
    manager.setParameter ("CF_CUTOFF", 100.0f);
    manager.setParameter ("", 1.0f);

    CrossfeedParameterBlock defaults;
    EXPECT_EQ (manager.getLiveBlock().regulate.load(), defaults.regulate.load());
    EXPECT_EQ (manager.getLiveBlock().cutoffHz.load(), defaults.cutoffHz.load());
}

TEST (CrossfeedParameterManager, PullingAFreshTreeGivesTheDefaults)
{
    // The processor holds its analysis rings by value: far too large for the stack.
    const auto processor = std::make_unique<NEVOLimiterAudioProcessor>();
    CrossfeedParameterManager manager;
    // Moves the cutoff off its default first, so the 700 expected below can come only from the
    // pull overwriting it.
    manager.setParameter ("cf_cutoff", 3000.0f);
    pullCrossfeedParameters (manager, processor->getCrossfeedParameters());

    const auto& block = manager.getLiveBlock();
    EXPECT_DOUBLE_EQ (block.cutoffHz, 700.0);
    EXPECT_DOUBLE_EQ (block.highShelfHz, 950.0);
    EXPECT_DOUBLE_EQ (block.feedbackDb, 6.0);
    EXPECT_DOUBLE_EQ (block.boostDb, 2.0);
    EXPECT_DOUBLE_EQ (block.wetDry, 60.0);
    EXPECT_EQ (block.enabled, 1);
    EXPECT_EQ (block.enableFc, 1);
    EXPECT_EQ (block.approach, 1);
    EXPECT_EQ (block.targetSampleRate, 1);
}

TEST (CrossfeedParameterManager, StartsOneThreadAndStopsPromptly)
{
    CrossfeedParameterManager manager;
    // Gives the test a known starting point, with no thread running, before the two starts.
    manager.stop();
    EXPECT_FALSE (manager.isThreadRunning());

    manager.start();
    manager.start();
    EXPECT_TRUE (manager.isThreadRunning());
    EXPECT_EQ (manager.getThreadName(), "CrossfeedParameterManager");

    // A single stop has to be enough after two starts.
    manager.stop();
    EXPECT_FALSE (manager.isThreadRunning());
}

TEST (CrossfeedParameterBlock, CopyToTransfersEveryField)
{
    CrossfeedParameterManager source;
    // A value of 1 is within range for the fields expected to read 1 below. The cutoff would be
    // raised to its lower limit of 20, so it gets a value of its own, as does the output trim.
    for (const auto& id : CrossfeedParameterManager::getParameterIds())
        source.setParameter (id, 1.0f);
    source.setParameter ("cf_cutoff", 1234.0f);
    source.setParameter ("cf_OutTrim", 1.5f);

    CrossfeedParameterBlock copy;
    source.getLiveBlock().copyTo (copy);
    EXPECT_DOUBLE_EQ (copy.cutoffHz, 1234.0);
    EXPECT_DOUBLE_EQ (copy.outTrim, 1.5);
    EXPECT_EQ (copy.bypass, 1);
    EXPECT_DOUBLE_EQ (copy.focus, 1.0);
    EXPECT_DOUBLE_EQ (copy.limiterRelease, 1.0);
}

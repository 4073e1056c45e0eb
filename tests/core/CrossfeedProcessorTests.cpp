/*
 * Drives the crossfeed engine with host buffers and checks its output, reported latency, gain
 * traces, reset requests and modulation. A typical test builds an EngineRig, sets parameters on
 * its tree, prepares the engine and processes a buffer in place. The rig's listener carries tree
 * changes on to the manager and the engine, so a value set after prepare still counts. Expected
 * results come from the latency table, from a second engine or from the bare core fed the same
 * frames, and many comparisons are exact to the bit.
 */
#include "AllocationCounter.h"
#include "CrossfeedLatencyCases.h"
#include "../dsp/CrossfeedCoreRig.h"
#include "CrossfeedEngineRig.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace
{
juce::AudioBuffer<float> noiseBuffer (int channels, int frames, unsigned seed, float amplitude = 0.5f)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (ch, i, uniform (random));
    return buffer;
}

// Compares without any tolerance, so a NaN in either buffer counts as a difference. The shapes are
// checked first, which keeps the loops from reading past the smaller buffer.
bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (ch, i) != b.getSample (ch, i))
                return false;
    return true;
}

/** Processes the buffer in consecutive host blocks whose lengths cycle through the given list. */
void processInBlocks (CrossfeedProcessor& engine, juce::AudioBuffer<float>& buffer, const std::vector<int>& lengths)
{
    size_t next = 0;
    for (int start = 0; start < buffer.getNumSamples();)
    {
        const int n = juce::jmin (lengths[next++ % lengths.size()], buffer.getNumSamples() - start);
        // The block points into the caller's buffer, so the engine's output replaces the input
        // there and no copy back is needed.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        engine.process (block);
        start += n;
    }
}

/** A loud signal that the limiter has to hold down. */
void makeTheLimiterWork (EngineRig& rig)
{
    // 20 dB is a factor of 10: noise of up to 0.5 becomes up to 5, far above the threshold of 0.1
    // set next.
    rig.set ("cf_input", 20.0f);
    rig.set ("cf_limiter_threshold", 0.1f);
    rig.set ("cf_limiter_release", 0.5f);
}
} // namespace

TEST (CrossfeedProcessor, ReportsTheLatencyItsOutputShows)
{
    for (const auto& c : crossfeedLatencyCases)
    {
        SCOPED_TRACE (c.describe());
        EngineRig rig;
        rig.makeTransparent();
        rig.set ("cf_targetSampleRate", (float) c.target);
        rig.set ("cf_bypass", c.bypass ? 1.0f : 0.0f);
        rig.set ("cf_enabled", c.enabled ? 1.0f : 0.0f);
        rig.engine->prepare (c.rate, 512);
        EXPECT_EQ (rig.engine->getLatencySamples(), c.latency);
        // latencySamplesFor takes the rate, the target and the bypass but not the enabled switch,
        // so it is compared just for enabled cases.
        if (c.enabled)
        {
            EXPECT_EQ (CrossfeedProcessor::latencySamplesFor (c.rate, c.target, c.bypass), c.latency);
        }

        juce::AudioBuffer<float> buffer (2, 1024);
        buffer.clear();
        // With the impulse at frame 0, the index of the output's peak is the delay itself.
        buffer.setSample (0, 0, 1.0f);
        // The buffer owns its memory, so this copies the samples and keeps the input after process
        // has overwritten the original.
        const juce::AudioBuffer<float> input (buffer);
        rig.engine->process (buffer);

        if (! c.enabled)
        {
            EXPECT_TRUE (sameSamples (buffer, input));
            continue;
        }
        const auto* left = buffer.getReadPointer (0);
        // Comparing the largest sample with the one at the reported latency finds a peak that lies
        // elsewhere. The 0.9 bound then rules out a silent or badly weakened output, while the
        // right channel has to stay at exactly zero because the transparent setting crosses
        // nothing.
        EXPECT_EQ (juce::FloatVectorOperations::findMaximum (left, 1024), left[c.latency]);
        EXPECT_GT (left[c.latency], 0.9f);
        EXPECT_EQ (buffer.getMagnitude (1, 0, 1024), 0.0f);
    }
}

TEST (CrossfeedProcessor, RunsAHostBlockAsChunksOfFiveHundredTwelveFrames)
{
    EngineRig rig;
    // The limiter's gain changes from chunk to chunk, so wrong chunk borders show in the output.
    // With the limiter idle they could go unnoticed.
    makeTheLimiterWork (rig);
    rig.engine->prepare (48000.0, 1300);

    auto buffer = noiseBuffer (2, 1300, 1);
    // The input is copied out before process runs, because process writes its output over it.
    StereoSignal input (1300);
    for (int i = 0; i < 1300; ++i)
    {
        input.left[(size_t) i] = buffer.getSample (0, i);
        input.right[(size_t) i] = buffer.getSample (1, i);
    }
    rig.engine->process (buffer);

    // The same values straight through a fresh core as 512 + 512 + 276 frames.
    const auto parameters = CrossfeedProcessor::coreParametersFrom (rig.manager.getLiveBlock());
    CoreRig core;
    const auto expected = core.run (input, 48000.0, parameters, 512);
    for (int i = 0; i < 1300; ++i)
    {
        ASSERT_EQ (buffer.getSample (0, i), (float) expected.left[(size_t) i]) << "frame " << i;
        ASSERT_EQ (buffer.getSample (1, i), (float) expected.right[(size_t) i]) << "frame " << i;
    }

    // Each chunk's traces hold that chunk's limiter gain.
    EXPECT_LT (rig.engine->getGainTraceSample (0, 0), 1.0f);
    for (const auto& [from, to] : { std::pair { 0, 512 }, std::pair { 512, 1024 }, std::pair { 1024, 1300 } })
        for (int i = from; i < to; ++i)
            ASSERT_EQ (rig.engine->getGainTraceSample (0, i), rig.engine->getGainTraceSample (0, from)) << i;
}

TEST (CrossfeedProcessor, HostBlockSizesDoNotChangeTheOutputWithoutRegulation)
{
    struct Case
    {
        double rate;
        int target;
    };
    const Case cases[] = { { 44100, 1 }, { 96000, 1 }, { 48000, 0 }, { 32000, 1 } };
    // One round covers 8858 frames, so the 20000 take two rounds and part of a third, in which the
    // 1000 is cut to the last 671. Lengths just below, at and above 512 and its multiples make
    // host blocks end on both sides of a chunk border.
    const std::vector<int> lengths = { 1, 2, 3, 7, 64, 511, 512, 513, 1000, 4096, 100, 2049 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.rate) + " Hz, target " + std::to_string (c.target));
        EngineRig inOneGo, inBlocks;
        for (auto* rig : { &inOneGo, &inBlocks })
        {
            // The limiter holds one gain per chunk, so with regulation on a different split may
            // well give a different output. Turned off, the two engines have to agree exactly.
            rig->set ("cf_Regulate", 0.0f);
            rig->set ("cf_targetSampleRate", (float) c.target);
            rig->set ("cf_width", 3.0f);
        }
        const auto input = noiseBuffer (2, 20000, 2);
        inOneGo.engine->prepare (c.rate, 20000);
        inBlocks.engine->prepare (c.rate, 64); // most host blocks are longer than prepared

        auto whole = input;
        inOneGo.engine->process (whole);
        auto pieces = input;
        processInBlocks (*inBlocks.engine, pieces, lengths);
        EXPECT_TRUE (sameSamples (whole, pieces));
    }
}

TEST (CrossfeedProcessor, AllocatesNothingWhileProcessingAnyBlockSize)
{
    EngineRig rig;
    makeTheLimiterWork (rig);
    rig.engine->prepare (44100.0, 256);
    auto buffer = noiseBuffer (2, 4096, 3);
    rig.set ("cf_targetSampleRate", 2.0f); // a reset waits for the next block

    // Counting starts after prepare and after the test buffer is built, as both may allocate. The
    // reset requested above is still pending, so it is carried out by the first block and falls
    // within the count.
    testsupport::ScopedAllocationCounter counter;
    for (const int n : { 1, 2, 17, 255, 256, 257, 512, 513, 1024, 1300, 2048, 4096 })
    {
        // For two channels JUCE keeps the channel pointers inside the AudioBuffer object, so this
        // wrapper adds nothing to the count. The blocks all start at frame 0 and process the same
        // memory again, which is fine as the sample values do not matter here.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, 0, n);
        rig.engine->process (block);
        (void) rig.engine->getGainTraceSample (1, n - 1);
        (void) rig.engine->getLatencySamples();
    }
    EXPECT_EQ (counter.getCount(), 0);
}

TEST (CrossfeedProcessor, LongHostBlocksKeepTheirTracesWithinThePreparedLength)
{
    EngineRig small, large;
    for (auto* rig : { &small, &large })
        makeTheLimiterWork (*rig);
    // Prepared for 64 frames but given 4096, this engine has far fewer trace slots than frames.
    // The large one has a slot for each frame and serves as the reference.
    small.engine->prepare (48000.0, 64);
    large.engine->prepare (48000.0, 4096);

    auto a = noiseBuffer (2, 4096, 4, 1.0f);
    auto b = a;
    small.engine->process (a);
    large.engine->process (b);

    EXPECT_TRUE (sameSamples (a, b));
    for (int ch = 0; ch < 2; ++ch)
    {
        // Stops at 63 rather than 64: the last slot of the small engine holds the newest gain, not
        // the gain of frame 63, and the loop below checks that.
        for (int i = 0; i < 63; ++i)
            ASSERT_EQ (small.engine->getGainTraceSample (ch, i), large.engine->getGainTraceSample (ch, i)) << i;
        // Past the prepared length every frame reads the newest limiter gain.
        for (const int i : { 63, 64, 1000, 4095 })
            EXPECT_EQ (small.engine->getGainTraceSample (ch, i), large.engine->getGainTraceSample (ch, 4095)) << i;
    }
}

TEST (CrossfeedProcessor, GainTracesFollowTheLimiterOnlyWithRegulationOnAndBypassOff)
{
    struct Case
    {
        bool regulate, bypass, tracesMove;
    };
    // Regulation on and bypass off is the one combination here that moves the traces; changing
    // either switch has to leave them at 1.
    const Case cases[] = { { true, false, true }, { false, false, false }, { true, true, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string ("regulate ") + (c.regulate ? "on" : "off") + ", bypass " +
                      (c.bypass ? "on" : "off"));
        EngineRig rig;
        makeTheLimiterWork (rig);
        rig.set ("cf_Regulate", c.regulate ? 1.0f : 0.0f);
        rig.set ("cf_bypass", c.bypass ? 1.0f : 0.0f);
        rig.engine->prepare (44100.0, 512);
        auto buffer = noiseBuffer (2, 512, 5, 1.0f);
        rig.engine->process (buffer);

        // One frame is enough, as the 512 frames form a single chunk with one gain throughout.
        const float trace = rig.engine->getGainTraceSample (0, 100);
        if (c.tracesMove)
        {
            EXPECT_GT (trace, 0.0f);
            EXPECT_LT (trace, 0.5f);
        }
        else
        {
            EXPECT_EQ (trace, 1.0f);
            EXPECT_EQ (rig.engine->getGainTraceSample (1, 511), 1.0f);
        }
    }
}

TEST (CrossfeedProcessor, MonoAndEmptyBuffersPassUntouched)
{
    EngineRig rig;
    makeTheLimiterWork (rig);
    rig.engine->prepare (44100.0, 512);

    auto mono = noiseBuffer (1, 512, 6);
    const auto monoInput = mono;
    rig.engine->process (mono);
    EXPECT_TRUE (sameSamples (mono, monoInput));
    // The limiter settings would pull the trace well below 1 if the mono buffer had been
    // processed, so a 1 shows that the engine left it alone.
    EXPECT_EQ (rig.engine->getGainTraceSample (0, 0), 1.0f);

    juce::AudioBuffer<float> empty (2, 0);
    rig.engine->process (empty);
    EXPECT_EQ (rig.engine->getGainTraceSample (1, 0), 1.0f);

    // Channels past the second are not touched.
    auto surround = noiseBuffer (4, 256, 7);
    const auto surroundInput = surround;
    rig.engine->process (surround);
    // Starts at channel 2 because the first two channels are processed and may differ from the
    // input.
    for (int ch = 2; ch < 4; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (surround.getSample (ch, i), surroundInput.getSample (ch, i));
}

TEST (CrossfeedProcessor, TargetChangesAskForAResetThatWaitsForAnEnabledEngine)
{
    EngineRig rig;
    rig.engine->prepare (48000.0, 256);
    EXPECT_FALSE (rig.engine->isResetPending());

    // An ordinary value such as the cutoff takes effect without a reset; a change of the target
    // does not.
    rig.set ("cf_cutoff", 1500.0f);
    EXPECT_FALSE (rig.engine->isResetPending());

    rig.set ("cf_targetSampleRate", 0.0f);
    EXPECT_TRUE (rig.engine->isResetPending());
    // A disabled engine must leave the request standing. If it dropped it, the engine would come
    // back on without the reset that the new target asks for.
    rig.set ("cf_enabled", 0.0f);
    auto buffer = noiseBuffer (2, 256, 8);
    rig.engine->process (buffer);
    EXPECT_TRUE (rig.engine->isResetPending());

    rig.set ("cf_enabled", 1.0f);
    rig.engine->process (buffer);
    EXPECT_FALSE (rig.engine->isResetPending());

    // No value has changed since the last block, so the request comes from the reload itself.
    rig.listener->reload();
    EXPECT_TRUE (rig.engine->isResetPending());
}

TEST (CrossfeedProcessor, ReloadTakesTheTreeValuesIncludingTheEnabledSwitch)
{
    EngineRig rig;
    rig.engine->prepare (48000.0, 256);
    // Without a listener the next change reaches the tree but not the engine, which leaves the two
    // in disagreement for reload to settle.
    rig.listener.reset();
    rig.set ("cf_enabled", 0.0f); // the engine does not hear this one
    EXPECT_TRUE (rig.engine->isEnabled());
    rig.listener = std::make_unique<CrossfeedParameterListener> (*rig.tree, rig.manager, *rig.engine);

    rig.listener->reload();
    EXPECT_FALSE (rig.engine->isEnabled());
    // A disabled engine passes its input through undelayed, so its latency must have dropped to 0
    // as well.
    EXPECT_EQ (rig.engine->getLatencySamples(), 0);
}

TEST (CrossfeedProcessor, LatencySwitchesNotifyAndTheInsertionPointIsCarriedButIgnored)
{
    EngineRig rig;
    int notifications = 0;
    rig.engine->onLatencyChange = [&] { ++notifications; };

    rig.set ("cf_cutoff", 900.0f);
    rig.set ("cf_wetdry", 20.0f);
    // Cutoff and blend do not affect the latency, so they must not notify. The three switches that
    // follow do so once each, and the count is read straight after them, so the callback has to
    // run within set.
    EXPECT_EQ (notifications, 0);
    rig.set ("cf_bypass", 1.0f);
    rig.set ("cf_targetSampleRate", 2.0f);
    rig.set ("cf_enabled", 0.0f);
    EXPECT_EQ (notifications, 3);

    rig.set ("cf_insertion_point", 1.0f);
    // The manager stores the new insertion point, but the engine goes on reporting 0.
    EXPECT_EQ (rig.engine->getInsertionPoint(), 0);
    EXPECT_EQ (rig.manager.getLiveBlock().insertionPoint.load(), 1);
}

TEST (CrossfeedProcessor, GainTraceReadsClampChannelAndIndex)
{
    EngineRig unprepared;
    EXPECT_EQ (unprepared.engine->getGainTraceSample (0, 0), 1.0f);
    // Before prepare there are no trace slots to fill, so this call must do nothing and later
    // reads still give 1.
    unprepared.engine->fillGainTraces (0.25f);
    EXPECT_EQ (unprepared.engine->getGainTraceSample (1, 5), 1.0f);

    EngineRig rig;
    makeTheLimiterWork (rig);
    // 600 frames make chunks of 512 and 88, so the first and last frames lie in different chunks
    // and can hold different gains. The last check confirms that they do; were they equal, the
    // index checks would pass without any clamping.
    rig.engine->prepare (44100.0, 600);
    auto buffer = noiseBuffer (2, 600, 9, 1.0f);
    rig.engine->process (buffer);
    // Channel 5 is read as channel 1 and index -3 as 0. In the next check channel -1 is read as 0
    // and index 9999 as 599, the last prepared frame.
    EXPECT_EQ (rig.engine->getGainTraceSample (5, -3), rig.engine->getGainTraceSample (1, 0));
    EXPECT_EQ (rig.engine->getGainTraceSample (-1, 9999), rig.engine->getGainTraceSample (0, 599));
    EXPECT_NE (rig.engine->getGainTraceSample (0, 599), rig.engine->getGainTraceSample (0, 0));

    rig.engine->fillGainTraces (0.25f);
    EXPECT_EQ (rig.engine->getGainTraceSample (1, 300), 0.25f);
}

TEST (CrossfeedProcessor, HandsTheCoreItsTwentyTwoValuesInOrder)
{
    // The fields of type double hold their own position in the list, so two that were swapped or
    // dropped show up by number, while the switches and the target hold small whole numbers.
    // Writing to the block directly bypasses the limits of setParameter, which would raise a
    // cutoff of 1 to 20.
    CrossfeedParameterBlock block;
    block.cutoffHz = 1.0;
    block.highShelfHz = 2.0;
    block.feedbackDb = 3.0;
    block.boostDb = 4.0;
    block.enableFc = 0;
    block.approach = 1;
    block.focus = 7.0;
    block.width = 8.0;
    block.inputDb = 9.0;
    block.outputDb = 10.0;
    block.wetDry = 11.0;
    block.bypass = 1;
    block.regulate = 0;
    block.peakSmoother = 14.0;
    block.rmsSmoother = 15.0;
    block.limiterRelease = 16.0;
    block.targetSampleRate = 2;
    block.legacyWarping = 1;
    block.maxGainDb = 19.0;
    block.minGainDb = 20.0;
    block.limiterThreshold = 21.0;
    block.outTrim = 22.0;

    const auto p = CrossfeedProcessor::coreParametersFrom (block);
    const double got[22] = { p.cutoffHz,         p.highShelfHz,   p.feedbackDb,  p.boostDb,
                             p.enableFc,         p.approach,      p.focus,       p.width,
                             p.inputDb,          p.outputDb,      p.wetDry,      p.bypass,
                             p.regulate,         p.peakSmoother,  p.rmsSmoother, p.limiterRelease,
                             p.targetSampleRate, p.legacyWarping, p.maxGainDb,   p.minGainDb,
                             p.limiterThreshold, p.outTrim };
    const double expected[22] = { 1, 2, 3, 4, 0, 1, 7, 8, 9, 10, 11, 1, 0, 14, 15, 16, 2, 1, 19, 20, 21, 22 };
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ (got[i], expected[i]) << "value " << i + 1;
}

TEST (CrossfeedProcessor, ModulationMovesValuesByHalfTheirRangeAndSwitchesAboveHalfway)
{
    struct Case
    {
        const char* name;
        CrossfeedModulationMap map;
        double cutoff;
        int enabled;
    };
    // A factor moves the value by (factor - 1) times half its range: the cutoff runs from 20 to
    // 8000, so 1.5 gives 700 + 0.5 * 3990 = 2695, and 0 gives -3290, which is limited to 20.
    // Factors as close to 1 as 1.0009 change nothing at all. A switch takes its state from the
    // factor, on above 0.5, and identifiers are matched with their case.
    const Case cases[] = {
        { "empty map", {}, 700.0, 1 },
        { "neutral factors", { { "cf_cutoff", 1.0009f }, { "cf_enabled", 0.9991f } }, 700.0, 1 },
        { "cutoff x1.5", { { "cf_cutoff", 1.5f } }, 2695.0, 1 },
        { "cutoff x0", { { "cf_cutoff", 0.0f } }, 20.0, 1 },
        { "enabled x0.4", { { "cf_enabled", 0.4f } }, 700.0, 0 },
        { "enabled x1.4", { { "cf_enabled", 1.4f } }, 700.0, 1 },
        { "other case of the identifier", { { "CF_CUTOFF", 2.0f } }, 700.0, 1 },
    };

    for (const auto& c : cases)
    {
        CrossfeedParameterBlock block;
        applyModulation (block, c.map);
        EXPECT_EQ (block.cutoffHz.load(), c.cutoff) << c.name;
        EXPECT_EQ (block.enabled.load(), c.enabled) << c.name;
        // The approach is in none of the maps, so it has to keep its default.
        EXPECT_EQ (block.approach.load(), 1) << c.name;
    }

    EXPECT_EQ (lookupModulationFactor ({ { "cf_width", 0.25f } }, "cf_width"), 0.25f);
    // An identifier missing from the map gives the neutral factor 1.
    EXPECT_EQ (lookupModulationFactor ({ { "cf_width", 0.25f } }, "cf_focus"), 1.0f);
}

TEST (CrossfeedProcessor, AttachedModulationAppliesOnlyWhileMacrosAreEnabled)
{
    // Attached by pointer below, so it is declared outside the loop and outlives both rigs.
    const CrossfeedModulationMap bypassEverything { { "cf_bypass", 2.0f } };
    for (const bool macros : { false, true })
    {
        EngineRig rig;
        // The 6 dB of input gain make sure that an engine that is not bypassed cannot return a
        // plain delayed copy.
        rig.set ("cf_input", 6.0f);
        rig.engine->prepare (44100.0, 256);
        rig.engine->setModulationMap (&bypassEverything);
        rig.engine->setMacroEnabled (macros);

        auto buffer = noiseBuffer (2, 256, 10);
        const auto input = buffer;
        rig.engine->process (buffer);

        // Bypassed by modulation: the input one sample late, unscaled.
        bool delayedCopy = true;
        // Frame 0 has no earlier input frame to compare with, so the check starts at 1.
        for (int i = 1; i < 256; ++i)
            delayedCopy = delayedCopy && buffer.getSample (0, i) == input.getSample (0, i - 1);
        // Covers both rounds: with macros on the map switches the bypass on and the copy is exact,
        // with macros off the same attached map must have no effect.
        EXPECT_EQ (delayedCopy, macros);
    }
}

/*
 * Runs the whole audio processor, and two of its parts on their own, and checks the samples,
 * counters and rings they leave behind. Most tests feed blocks of a ramp numbered by a running
 * position, so an output sample tells which input sample it came from and a delay can be checked
 * exactly. Work is split between the block call, which applies pending resets, and the message
 * thread, which updates the host latency and re-prepares; tests of that split check the state
 * right after the block and again after pumping messages. Observer hooks and raw queue pointers
 * refer to locals of a test, so they must be detached before those locals are used up.
 */
#include "PreparedProcessor.h"
#include "core/ProcessingFigures.h"
#include "core/AudioPipeline.h"
#include "core/AnalysisTaps.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using testsupport::makeBlock;
using testsupport::makeProcessor;
using testsupport::PreparedProcessor;
using testsupport::rampSignal;

namespace
{
/** The crossfeed engine's latency at 44.1 and 48 kHz with its default settings, in samples. */
constexpr int defaultLatencyAt48k = 36;

/** Feeds consecutive blocks of rampSignal and returns the concatenated output. */
std::vector<std::vector<float>> processSignal (PreparedProcessor& processor, int totalSamples, int blockSize,
                                               int& position)
{
    // The caller's position moves on with each block, so a second call carries on the same ramp
    // without a jump and its output can be compared with input that was fed in the call before.
    std::vector<std::vector<float>> output ((size_t) processor.channels());
    for (int done = 0; done < totalSamples; done += blockSize)
    {
        // The last block is shorter when totalSamples is not a multiple of blockSize: 1000 samples
        // in blocks of 512 run as 512 and then 488.
        const auto n = std::min (blockSize, totalSamples - done);
        auto block = makeBlock (processor.channels(), n, position, rampSignal);
        processor.process (block);
        for (int c = 0; c < processor.channels(); ++c)
            output[(size_t) c].insert (output[(size_t) c].end(), block.getReadPointer (c),
                                       block.getReadPointer (c) + n);
        position += n;
    }
    return output;
}

// Checks that output[c][i] is the ramp value from delay samples before position firstPosition + i,
// with silence for positions before 0. With firstPosition 0 and delay 36, sample 35 must be 0 and
// sample 36 must be rampSignal (0, c). Each channel must hold at least count samples, since the
// index is not checked.
void expectDelayedInput (const std::vector<std::vector<float>>& output, int firstPosition, int delay, int count,
                         const std::string& label)
{
    for (size_t c = 0; c < output.size(); ++c)
        for (int i = 0; i < count; ++i)
        {
            const auto n = firstPosition + i;
            const auto expected = n - delay >= 0 ? rampSignal (n - delay, (int) c) : 0.0f;
            // The comparison is exact because a pure delay copies samples without any arithmetic;
            // a gain that is even slightly off 1 has to show up here.
            if (output[c][(size_t) i] != expected)
            {
                ADD_FAILURE() << label << ": channel " << c << " sample " << i << " is " << output[c][(size_t) i]
                              << ", expected input " << delay << " samples earlier (" << expected << ")";
                // Stops at the first mismatch, as a wrong delay would otherwise report nearly
                // every sample that follows.
                return;
            }
        }
}

// Records the observer calls of a processor in the order they arrive. Slot 0 is prepared, 1 is
// stateReset and 2 is resetRequestApplied. The hooks capture this, so the log must stay at its
// address and no hook may fire once it is gone.
struct HookLog
{
    explicit HookLog (NEVOLimiterAudioProcessor& processor)
    {
        auto& observers = processor.getObservers();
        observers.prepared = [this] (double rate, int block) { calls.push_back ({ 0, rate, block }); };
        observers.stateReset = [this] (bool flag, bool release) { calls.push_back ({ 1, flag, release }); };
        observers.resetRequestApplied = [this] (bool flag, int level) { calls.push_back ({ 2, flag, level }); };
    }

    struct Call
    {
        int slot;
        // The three hooks take different argument types (double, int, bool), and juce::var lets
        // one list hold them all; the reader casts back to the type it expects.
        juce::var first, second;
    };
    std::vector<Call> calls;

    int count (int slot) const
    {
        return (int) std::count_if (calls.begin(), calls.end(), [slot] (const Call& c) { return c.slot == slot; });
    }
};
} // namespace

//==============================================================================
TEST (ProcessorPipeline, BlocksBeforeTheFirstPrepareAreLeftAlone)
{
    // makeProcessor hands out a processor that has not been prepared, unlike PreparedProcessor,
    // which prepares it for the given rate and block size.
    auto processor = makeProcessor();
    auto block = makeBlock (2, 64, 0, rampSignal);
    const auto original = block;
    juce::MidiBuffer midi;
    processor->processBlock (block, midi);
    processor->processBlockBypassed (block, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (block.getSample (c, i), original.getSample (c, i));
}

namespace preparingblocks
{
/** What a block that arrived in the middle of a prepare came out as. */
struct BlockDuringPrepare
{
    // The starting values cannot pass the test by accident: the expected magnitude is 0 and block
    // counts start at 0, so -1 in either field means that the hook did not fill it.
    bool ran = false;
    float largestOutput = -1.0f;
    juce::int64 blocksProcessed = -1;
};

/** Lets one block through the processor from inside its next prepare (the first hook fires while the
    prepare still runs), through processBlock or the host's bypass. */
void sendABlockDuringThePrepare (NEVOLimiterAudioProcessor& processor, bool hostBypass, BlockDuringPrepare& result)
{
    // The hook runs synchronously inside prepare, which makes the overlap of block and prepare
    // repeatable without a second thread. It holds references to processor and result, so the
    // caller has to remove it before result goes out of scope.
    processor.getObservers().prepared = [&processor, hostBypass, &result] (double, int)
    {
        // The block starts at ramp position 1000, so it carries signal, and a block passed through
        // untouched would show a magnitude above 0.
        auto block = makeBlock (2, 256, 1000, rampSignal);
        juce::MidiBuffer midi;
        if (hostBypass)
            processor.processBlockBypassed (block, midi);
        else
            processor.processBlock (block, midi);
        result.ran = true;
        // getMagnitude without a channel argument takes the largest absolute value over all
        // channels, so one leaking channel is enough to fail.
        result.largestOutput = block.getMagnitude (0, block.getNumSamples());
        result.blocksProcessed = (juce::int64) processor.getProcessingFigures().blocksProcessed.load();
    };
}
} // namespace preparingblocks

TEST (ProcessorPipeline, ABlockThatArrivesWhileAPrepareRunsComesOutSilent)
{
    struct Case
    {
        const char* name;
        bool preparedBefore, bypassParameter, hostBypass;
    };
    const Case cases[] = {
        { "first prepare", false, false, false },
        { "re-prepare at another rate", true, false, false },
        { "re-prepare with the bypass parameter on", true, true, false },
        { "re-prepare, host bypass", true, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PreparedProcessor processor (48000.0, 512);
        // Swaps the prepared processor for a fresh one, so that the prepare below is the first it
        // ever sees.
        if (! c.preparedBefore)
            processor.processor = makeProcessor();
        processor.setParameter ("bypass", c.bypassParameter ? 1.0f : 0.0f);
        if (c.preparedBefore)
        {
            // Two blocks of signal go in first, so that a block answered from old delay contents
            // would not come out as zeros.
            int position = 0;
            processSignal (processor, 1024, 512, position); // something in the delay line
        }
        // Read instead of assumed, because the re-prepare cases have already run blocks while the
        // first-prepare case has run none.
        const auto blocksBefore = (juce::int64) processor->getProcessingFigures().blocksProcessed.load();

        preparingblocks::BlockDuringPrepare result;
        preparingblocks::sendABlockDuringThePrepare (*processor, c.hostBypass, result);
        // Both the rate and the block size differ from the first configuration, so this cannot
        // pass as a repeated prepare with unchanged settings.
        processor.prepare (44100.0, 256);
        // Detached here because the hook refers to result, which lives for one round of the loop,
        // and because a later prepare would send another block.
        processor->getObservers().prepared = nullptr;

        // Without this check a prepare that skips the hook would leave the two expectations below
        // judging placeholder values.
        ASSERT_TRUE (result.ran);
        EXPECT_EQ (result.largestOutput, 0.0f) << "the input must not pass while the processor prepares";
        EXPECT_EQ (result.blocksProcessed, blocksBefore) << "nothing was processed";

        // Once prepared, blocks run again.
        auto block = makeBlock (2, 256, 0, rampSignal);
        processor.process (block);
        EXPECT_EQ ((juce::int64) processor->getProcessingFigures().blocksProcessed.load(), blocksBefore + 1);
    }
}

//==============================================================================
TEST (BypassRamp, HoldsThenFadesLinearly)
{
    struct Case
    {
        double rate;
        int hold;
        int fade;
    };

    // The hold lasts 20 ms and the fade 50 ms: 48000 * 0.02 = 960 and 48000 * 0.05 = 2400, and at
    // 44100 the same products give 882 and 2205. A rate of 0 falls back to the lengths for 48 kHz,
    // so the ramp still has a usable length when no rate is known.
    for (const auto& c : { Case { 48000.0, 960, 2400 }, Case { 44100.0, 882, 2205 }, Case { 0.0, 960, 2400 },
                           Case { 96000.0, 1920, 4800 } })
    {
        BypassRamp ramp;
        ramp.start (c.rate);
        EXPECT_EQ (ramp.getHoldSamples(), c.hold) << c.rate;
        EXPECT_EQ (ramp.getFadeSamples(), c.fade) << c.rate;
        EXPECT_EQ (ramp.gainAt (0), 0.0f) << c.rate;
        EXPECT_EQ (ramp.gainAt (c.hold - 1), 0.0f) << c.rate;
        // The fade's first sample is already one step above 0 and its last is exactly full gain,
        // so sample k of the fade has gain (k + 1) / fade. At 48 kHz that is 1/2400 at sample 960
        // and 2400/2400 at sample 3359.
        EXPECT_FLOAT_EQ (ramp.gainAt (c.hold), 1.0f / (float) c.fade) << c.rate;
        EXPECT_FLOAT_EQ (ramp.gainAt (c.hold + c.fade - 1), 1.0f) << c.rate;
    }
}

TEST (BypassRamp, SpansSeveralBlocksAndLeavesLaterSamplesAlone)
{
    BypassRamp ramp;
    ramp.start (48000.0);

    // wet 1, dry 0: the output is the ramp's gain.
    std::vector<float> gains;
    int blocks = 0;
    while (ramp.isRunning())
    {
        // The buffers are filled anew in each round because apply writes its mix into wet; reusing
        // them would multiply the gain of one block into the next.
        juce::AudioBuffer<float> wet (2, 512), dry (2, 512);
        for (int c = 0; c < 2; ++c)
        {
            juce::FloatVectorOperations::fill (wet.getWritePointer (c), 1.0f, 512);
            juce::FloatVectorOperations::fill (dry.getWritePointer (c), 0.0f, 512);
        }
        ramp.apply (wet, dry);
        ++blocks;
        for (int i = 0; i < 512; ++i)
        {
            gains.push_back (wet.getSample (0, i));
            // Both channels must get the same gain at the same sample, otherwise the stereo image
            // would shift during the fade.
            ASSERT_EQ (wet.getSample (1, i), wet.getSample (0, i));
        }
    }

    // The ramp is 960 + 2400 = 3360 samples long. Six blocks cover 3072 and the seventh reaches
    // 3584, so the ramp ends inside a block and the tail of that block can be checked as well.
    EXPECT_EQ (blocks, 7) << "3360 samples over 512-sample blocks";
    EXPECT_EQ (gains[959], 0.0f);
    EXPECT_FLOAT_EQ (gains[960], 1.0f / 2400.0f);
    // Sample 2160 is number 1200 of the fade, counted from 0, hence (1200 + 1) / 2400, just over
    // one half. It lies in the fifth block, so the ramp's position has to carry over from block to
    // block.
    EXPECT_FLOAT_EQ (gains[2160], 1201.0f / 2400.0f);
    EXPECT_EQ (gains[3359], 1.0f);
    EXPECT_EQ (gains[3360], 1.0f) << "after the ramp the block is not touched";
    // When the ramp has run out its lengths read 0, so they describe a running ramp and cannot be
    // used afterwards to look up how long it was.
    EXPECT_EQ (ramp.getHoldSamples() + ramp.getFadeSamples(), 0) << "idle again";
}

TEST (ProcessorPipeline, LeavingBypassHoldsTheDelayedDrySignalThenRamps)
{
    PreparedProcessor processor (48000.0, 512);
    ASSERT_EQ (processor->getLatencySamples(), defaultLatencyAt48k);

    int position = 0;
    processor.setParameter ("bypass", 1.0f);
    // Runs long enough for the delay line to be full of signal, 1024 samples against a delay of
    // 36, so the hold that follows has real dry input to repeat.
    processSignal (processor, 1024, 512, position);

    processor.setParameter ("bypass", 0.0f);
    // Kept before the next call because processSignal moves position on, and the expected input is
    // counted from the first sample after bypass.
    const auto firstAfterBypass = position;
    const auto first = processSignal (processor, 512, 512, position);
    expectDelayedInput (first, firstAfterBypass, defaultLatencyAt48k, 512, "first block of the hold");

    const auto second = processSignal (processor, 512, 512, position);
    // The hold is 960 samples, so 960 - 512 = 448 samples of the second block are still pure
    // delayed input; from sample 448 on the processed signal fades in and the exact comparison no
    // longer applies.
    expectDelayedInput (second, firstAfterBypass + 512, defaultLatencyAt48k, 960 - 512, "rest of the hold");

    // Starts at 2 for the two blocks already processed. The total of 7 is the same 3360 samples in
    // blocks of 512 as for the ramp alone, which shows that the ramp starts with the first block
    // after bypass and not later.
    int blocksWhileRunning = 2;
    while (processor->getAudioPipeline().getBypassRamp().isRunning())
    {
        processSignal (processor, 512, 512, position);
        ++blocksWhileRunning;
    }
    EXPECT_EQ (blocksWhileRunning, 7);
}

TEST (ProcessorPipeline, BypassedOutputIsTheInputDelayedByTheReportedLatency)
{
    struct Case
    {
        const char* label;
        bool engineEnabled;
        int blockSize;
        int latency;
    };

    // The block sizes sit on both sides of the interesting limits: 7 is shorter than the delay of
    // 36, so one delayed sample crosses several blocks, and 9000 is far above the prepared 512.
    // With the engine off the latency is 0 and bypass must return the input itself.
    const Case cases[] = {
        { "engine on, 512-sample blocks", true, 512, defaultLatencyAt48k },
        { "engine on, 7-sample blocks", true, 7, defaultLatencyAt48k },
        { "engine on, host block above the work buffers", true, 9000, defaultLatencyAt48k },
        { "engine off", false, 512, 0 },
    };

    for (const auto& c : cases)
    {
        PreparedProcessor processor (48000.0, 512);
        if (! c.engineEnabled)
        {
            auto* enabled = processor->getCrossfeedParameters().getParameter ("cf_enabled");
            enabled->setValueNotifyingHost (0.0f);
        }
        // No messages are pumped between the parameter change and these checks, so the new latency
        // has to be in place when setValueNotifyingHost returns.
        ASSERT_EQ (processor->getLatencySamples(), c.latency) << c.label;
        ASSERT_EQ (processor->getReportedLatency(), c.latency) << c.label;

        // Entering bypass takes effect within the block, without a ramp.
        int position = 0;
        // These 300 samples run without bypass, yet the first bypassed samples must be input from
        // position 300 - 36 = 264. The delay line therefore has to be fed while the processor is
        // not bypassed too.
        processSignal (processor, 300, 100, position);
        processor.setParameter ("bypass", 1.0f);

        const auto start = position;
        const auto output = processSignal (processor, 3 * c.blockSize, c.blockSize, position);
        // All samples are compared from the first one after the switch, so a fade or a hold on
        // entering bypass would fail here.
        expectDelayedInput (output, start, c.latency, 3 * c.blockSize, c.label);
    }
}

TEST (ProcessorPipeline, HostBypassDelaysLikeTheBypassParameter)
{
    PreparedProcessor processor (48000.0, 512);
    juce::MidiBuffer midi;
    std::vector<std::vector<float>> output (2);
    // Two blocks of 6000 are sent to a processor prepared for 512, so the host's bypass has to
    // cope with long blocks and keep its delay across the border at sample 6000.
    for (int start = 0; start < 12000; start += 6000)
    {
        auto block = makeBlock (2, 6000, start, rampSignal);
        processor->processBlockBypassed (block, midi);
        for (int c = 0; c < 2; ++c)
            output[(size_t) c].insert (output[(size_t) c].end(), block.getReadPointer (c),
                                       block.getReadPointer (c) + 6000);
    }
    // Counting from position 0 also covers the start: the first 36 samples must be silent because
    // nothing has been fed before them.
    expectDelayedInput (output, 0, defaultLatencyAt48k, 12000, "host bypass");
    EXPECT_EQ (processor->getProcessingFigures().blocksProcessed.load(), 0) << "the pipeline does not run";
    EXPECT_EQ (processor->getAnalysisTaps().getSpectrumRing().getNumAvailable (0), 0);
}

//==============================================================================
TEST (ProcessorPipeline, ALatencyChangeSeenByABlockReachesTheHostOnTheMessageThread)
{
    PreparedProcessor processor (48000.0, 512);

    // Straight into the engine's parameters, so only the block can notice the change.
    processor->getAudioPipeline().getCrossfeedParameterManager().setParameter ("cf_bypass", 1.0f);
    const auto engineLatency = processor->getAudioPipeline().getCrossfeedProcessor().getLatencySamples();
    // If the engine reported the same latency as before, the checks below would hold without any
    // change reaching the host.
    ASSERT_NE (engineLatency, defaultLatencyAt48k);

    auto block = makeBlock (2, 512, 0, rampSignal);
    processor.process (block);
    EXPECT_EQ (processor->getLatencySamples(), defaultLatencyAt48k) << "not from the audio thread";
    // The block already knows the new total, while the value the host sees stays old until the
    // message thread has run. Code that needs the delay in force during a block has to use the
    // total and not getLatencySamples.
    EXPECT_EQ (processor->getTotalLatency(), engineLatency);

    // Pumping the message loop lets the update that the block left for the message thread run; the
    // lambda is polled until the host's value has caught up.
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return processor->getLatencySamples() == engineLatency; }));
    EXPECT_EQ (processor->getReportedLatency(), engineLatency);
}

//==============================================================================
TEST (ProcessorPipeline, ResetRequestsClearWhatTheirLevelCovers)
{
    struct Case
    {
        int level;
        bool rampCleared;
        bool loadHistoryCleared;
    };

    // The levels build on each other: 0 clears nothing, 1 ends the bypass ramp and 2 clears the
    // load history as well. Level 3 has a test of its own because it also prepares again.
    for (const auto& c : { Case { 0, false, false }, Case { 1, true, false }, Case { 2, true, true } })
    {
        PreparedProcessor processor (48000.0, 512);
        HookLog hooks (*processor);
        // This parameter switches load measurement on. Without it the load history index would
        // stay at 0 and could not show whether a reset cleared it.
        processor.setParameter ("nav4_button", 1.0f);

        int position = 0;
        processor.setParameter ("bypass", 1.0f);
        processSignal (processor, 512, 512, position);
        processor.setParameter ("bypass", 0.0f);
        processSignal (processor, 512, 512, position);
        // One block of 512 after leaving bypass uses up only part of the 3360-sample ramp, so
        // there is still a running ramp to clear.
        ASSERT_TRUE (processor->getAudioPipeline().getBypassRamp().isRunning());
        ASSERT_EQ (processor->getProcessingFigures().getLoadHistoryIndex(), 2);

        // The request is only noted here; it takes effect when the next block is processed, which
        // is why a block has to follow before anything is checked.
        processor->getAudioPipeline().requestReset (c.level, false);
        processSignal (processor, 512, 512, position);

        EXPECT_EQ (! processor->getAudioPipeline().getBypassRamp().isRunning(), c.rampCleared) << "level " << c.level;
        // The reset comes before the block is measured, so a cleared history already holds one
        // entry again. The index goes 2, 0, 1 with a clear and 2, 3 without.
        EXPECT_EQ (processor->getProcessingFigures().getLoadHistoryIndex(), c.loadHistoryCleared ? 1 : 3)
            << "level " << c.level;
        EXPECT_EQ (hooks.count (1), 0) << "level " << c.level << ": hooks are quiet while a request is applied";
        EXPECT_EQ (hooks.count (2), c.level > 0 ? 1 : 0) << "level " << c.level;
        if (c.level > 0)
        {
            // The flag and the level that reach the hook are the two arguments given to
            // requestReset, in the opposite order.
            EXPECT_FALSE ((bool) hooks.calls.back().first) << "level " << c.level;
            EXPECT_EQ ((int) hooks.calls.back().second, c.level);
        }
    }
}

TEST (ProcessorPipeline, AFullResetClearsTheAudioStateAndReprepares)
{
    PreparedProcessor processor (48000.0, 512);
    HookLog hooks (*processor);

    int position = 0;
    processor.setParameter ("bypass", 1.0f);
    // Bypass makes the output a plain delayed copy, so any old delay contents would show up
    // directly in the block after the reset.
    processSignal (processor, 2048, 512, position);

    // The host has moved on to another configuration since the last prepare.
    processor->setRateAndBufferSizeDetails (44100.0, 256);
    processor->getAudioPipeline().requestReset (3, false);

    // Input fed before this position must not appear in the output any more, although the ramp
    // itself simply continues.
    const auto start = position;
    const auto output = processSignal (processor, 256, 256, position);
    for (int i = 0; i < defaultLatencyAt48k; ++i)
        ASSERT_EQ (output[0][(size_t) i], 0.0f) << "the delay line was cleared before the block, sample " << i;
    // Only the left channel is passed on, without its 36 silent samples. Output sample 36 has
    // position start + 36 and must equal the input at start, the first sample after the clearing;
    // 256 - 36 = 220 samples are left to compare.
    expectDelayedInput ({ { output[0].begin() + defaultLatencyAt48k, output[0].end() } }, start + defaultLatencyAt48k,
                        defaultLatencyAt48k, 256 - defaultLatencyAt48k, "after the cleared history");

    // Checked before any messages are pumped: the block has cleared the audio state, but the
    // preparation still has the old rate.
    EXPECT_EQ (processor->getAudioPipeline().getPreparedSampleRate(), 48000.0)
        << "the audio thread does not re-prepare";
    EXPECT_TRUE (
        testsupport::pumpUntil ([&] { return processor->getAudioPipeline().getPreparedSampleRate() == 44100.0; }));
    // The dry delay's length depends on rate and block size, so it shows that both new values,
    // 44100 and 256, were picked up.
    EXPECT_EQ (processor->getAudioPipeline().getDryDelayLength(), AudioPipeline::computeDryDelayLength (44100.0, 256));
    // Audio has to run again after the re-preparation; a processor left suspended would stay
    // silent in the host.
    EXPECT_FALSE (processor->isSuspended());

    EXPECT_EQ (hooks.count (0), 0) << "the re-preparation belongs to the request, whose hooks are quiet";
    ASSERT_EQ (hooks.count (2), 1);
    EXPECT_EQ ((int) hooks.calls.back().second, 3);
}

TEST (ProcessorPipeline, AReleasedProcessorIsNotReprepared)
{
    PreparedProcessor processor (48000.0, 512);
    // Level 3 makes the block leave a re-preparation for the message thread. The release comes
    // before any messages are pumped, so that work is still waiting when the processor lets go of
    // its resources.
    processor->getAudioPipeline().requestReset (3, true);
    auto block = makeBlock (2, 512, 0, rampSignal);
    processor.process (block);
    processor->releaseResources();
    // The host's rate now differs from the prepared one, so a re-preparation that went ahead
    // regardless would be visible as 96000.
    processor->setRateAndBufferSizeDetails (96000.0, 512);
    testsupport::pumpMessages (50);
    EXPECT_EQ (processor->getAudioPipeline().getPreparedSampleRate(), 48000.0);
}

TEST (ProcessorPipeline, SnapshotQueuesGetEveryBlockAndEmptyOnReset)
{
    PreparedProcessor processor (48000.0, 512);
    auto queue = std::make_unique<ParameterSnapshotQueue>();
    // The pipeline gets a raw pointer and the test keeps ownership, so the queue must outlive its
    // registration.
    processor->getAudioPipeline().setSnapshotQueue (1, queue.get());

    processor.setParameter ("threshold", -6.0f);
    int position = 0;
    processSignal (processor, 3 * 64, 64, position);

    ParameterSnapshot received;
    int count = 0;
    while (queue->pop (received))
        ++count;
    // There is one snapshot for each block whatever its length, here three blocks of 64. After the
    // loop received holds the last one popped, so its threshold is that of the newest block.
    EXPECT_EQ (count, 3);
    EXPECT_FLOAT_EQ (received.threshold.load(), -6.0f);

    processSignal (processor, 2 * 64, 64, position);
    processor->getAudioPipeline().requestReset (1, true);
    // Two snapshots are waiting when the reset is applied at the start of this block. They are
    // dropped and the block adds its own, which gives 1; emptying after the push would give 0 and
    // no emptying would give 3.
    processSignal (processor, 64, 64, position);
    count = 0;
    while (queue->pop (received))
        ++count;
    EXPECT_EQ (count, 1) << "the reset emptied the queue before the block pushed its own";

    // The queue is declared after the processor and so is destroyed first; taking the pointer back
    // keeps the pipeline from holding the address of a deleted queue.
    processor->getAudioPipeline().setSnapshotQueue (1, nullptr);
}

//==============================================================================
TEST (ProcessorPipeline, SettlingStatusLastsOneAndAHalfSecondsOfAudio)
{
    PreparedProcessor processor (48000.0, 480);
    EXPECT_EQ (processor->getSettlingStatusText(), "");

    processor->requestLimiterSettling();
    const juce::String expected = "WINDOW peak detection forced: limiter settling transition";
    EXPECT_EQ (processor->getSettlingStatusText(), expected);

    int position = 0;
    // The status is counted in processed samples and not in clock time: 1.5 * 48000 = 72000. After
    // 149 blocks of 480, that is 71520 samples, it must still be shown, and the 150th block ends
    // it.
    processSignal (processor, 71520, 480, position);
    EXPECT_EQ (processor->getSettlingStatusText(), expected) << "after 71520 samples";
    processSignal (processor, 480, 480, position);
    EXPECT_EQ (processor->getSettlingStatusText(), "") << "after 72000 samples";
}

TEST (ProcessorPipeline, SettlingSurvivesAPrepareWhileItRuns)
{
    PreparedProcessor processor (48000.0, 480);
    processor->requestLimiterSettling();
    // A host may prepare again at any moment, even with the same settings, and that must not cut a
    // settling period short.
    processor.prepare (48000.0, 480);
    EXPECT_NE (processor->getSettlingStatusText(), "");
}

TEST (ProcessorPipeline, SettlingReasonTexts)
{
    // Covers the value on each side of the known reasons as well, since -1 and 5 must give an
    // empty text instead of reading past the list.
    const std::pair<int, const char*> reasons[] = { { -1, "" },
                                                    { 0, "" },
                                                    { 1, "Enhanced sidechain at 96 kHz+" },
                                                    { 2, "Standard sidechain above 48 kHz" },
                                                    { 3, "sample rate above 196 kHz" },
                                                    { 4, "limiter settling transition" },
                                                    { 5, "" } };
    for (const auto& [reason, text] : reasons)
        EXPECT_EQ (AudioPipeline::getSettlingReasonText (reason), text) << reason;
}

//==============================================================================
TEST (ProcessorPipeline, OneBlockFillsEveryUndrainedReaderSlot)
{
    PreparedProcessor processor (48000.0, 512);
    auto block = makeBlock (2, 512, 0, rampSignal);
    // A copy is taken first because process overwrites block with the output, and the frames hold
    // both input and output.
    const auto input = block;
    processor.process (block);

    for (auto* ring :
         { &processor->getAnalysisTaps().getVectorscopeRing(), &processor->getAnalysisTaps().getSpectrumRing(),
           &processor->getAnalysisTaps().getPolarSampleRing(), &processor->getAnalysisTaps().getPolarLevelRing() })
        for (int slot = 0; slot < ring->getNumReaderSlots(); ++slot)
            EXPECT_EQ (ring->getNumAvailable (slot), 512) << "stereo ring slot " << slot;

    // Slots 6 and 7 of the metering ring and 3 and 4 of the waveform ring belong to the analysis hub's threads.
    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ (processor->getAnalysisTaps().getMeteringRing().getNumAvailable (slot), 512)
            << "metering slot " << slot;
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ (processor->getAnalysisTaps().getWaveformRing().getNumAvailable (slot), 512)
            << "waveform slot " << slot;

    std::vector<WaveformFrame> frames (512);
    // read hands over 512 frames and moves slot 0 on by as many, so the read further below starts
    // with the frame after them.
    ASSERT_TRUE (processor->getAnalysisTaps().getWaveformRing().read (0, frames.data(), 512));
    std::vector<StereoSample> outputs (512);
    ASSERT_TRUE (processor->getAnalysisTaps().getVectorscopeRing().read (0, outputs.data(), 512));
    for (int i = 0; i < 512; ++i)
    {
        const auto& f = frames[(size_t) i];
        // Frames are numbered from 0 at the first processed sample, which lets a reader line up
        // frames across blocks.
        ASSERT_EQ (f.sampleIndex, i);
        ASSERT_EQ (f.inputLeft, input.getSample (0, i)) << i;
        ASSERT_EQ (f.inputRight, input.getSample (1, i)) << i;
        ASSERT_EQ (f.outputLeft, block.getSample (0, i)) << i;
        ASSERT_EQ (outputs[(size_t) i].right, block.getSample (1, i)) << i;
        ASSERT_EQ (f.gainLeft, processor->getAudioPipeline().getCrossfeedProcessor().getGainTraceSample (0, i)) << i;
    }

    auto next = makeBlock (2, 512, 512, rampSignal);
    processor.process (next);
    WaveformFrame frame;
    // Slot 0 was emptied above, so its oldest unread frame is the first of the second block. Its
    // number is 512 because the count carries on from block to block.
    ASSERT_TRUE (processor->getAnalysisTaps().getWaveformRing().read (0, &frame, 1));
    EXPECT_EQ (frame.sampleIndex, 512);
}

TEST (ProcessorPipeline, ALongBlockWrapsTheStereoRings)
{
    PreparedProcessor processor (48000.0, 512);
    auto block = makeBlock (2, 9000, 0, rampSignal);
    processor.process (block);

    // A stereo ring holds 8192 pairs, and a block of 9000 goes once round it: 9000 - 8192 = 808. A
    // reader that falls a whole lap behind sees only this remainder, without being told of the
    // loss.
    EXPECT_EQ (processor->getAnalysisTaps().getSpectrumRing().getNumAvailable (0), 808);
    EXPECT_EQ (processor->getAnalysisTaps().getPolarLevelRing().getNumAvailable (2), 808);
    // The metering ring is large enough to take the whole block without wrapping, and the sample
    // counter counts all frames whether or not a ring still has them.
    EXPECT_EQ (processor->getAnalysisTaps().getMeteringRing().getNumAvailable (0), 9000);
    EXPECT_EQ (processor->getAnalysisTaps().getSampleCounter(), 9000);
}

/** Processes blocks of 512 frames of the ramp, numbered on from position, until frames have passed. */
void processFrames (PreparedProcessor& processor, int& position, int frames)
{
    // The end is fixed before the loop moves position. Only whole blocks are run, so 600 frames
    // would take two blocks and leave position 1024 further on, while 4096 is exactly eight.
    for (const auto end = position + frames; position < end; position += 512)
    {
        auto block = makeBlock (2, 512, position, rampSignal);
        processor.process (block);
    }
}

TEST (ProcessorPipeline, RingsNobodyReadsAreLeftAloneAndTheLoudnessStillRuns)
{
    PreparedProcessor processor (48000.0, 512);
    processor.setParameter ("inputLevelingEnabled", 1.0f);
    int position = 0;
    // Nothing reads the rings meanwhile, so they all go idle. The metering ring's limit is used
    // for all of them, which requires the limits of the stereo and waveform rings to be no more
    // than twice as long.
    processFrames (processor, position, 2 * MeteringRing::idleLimit);

    // The write positions are compared instead of the available counts, because asking for the
    // available count is how a reader reports back and would wake the ring.
    const auto stereoAt = processor->getAnalysisTaps().getSpectrumRing().getWriteIndex();
    const auto meteringAt = processor->getAnalysisTaps().getMeteringRing().getWriteIndex();
    const auto waveformAt = processor->getAnalysisTaps().getWaveformRing().getWriteIndex();
    const auto counterAt = processor->getAnalysisTaps().getSampleCounter();
    // Puts the readings back to their starting values, so a momentary loudness found afterwards
    // must come from the blocks that follow.
    processor->getAnalysisTaps().getLoudnessReadings().store (LoudnessMeterReadings::initialValues);
    processFrames (processor, position, 4096);

    EXPECT_EQ (processor->getAnalysisTaps().getSpectrumRing().getWriteIndex(), stereoAt);
    EXPECT_EQ (processor->getAnalysisTaps().getMeteringRing().getWriteIndex(), meteringAt);
    EXPECT_EQ (processor->getAnalysisTaps().getWaveformRing().getWriteIndex(), waveformAt);
    EXPECT_EQ (processor->getAnalysisTaps().getSampleCounter(), counterAt + 4096) << "the frame count goes on";
    EXPECT_GT (processor->getAnalysisTaps().getLoudnessReadings().load()[0], LoudnessMeterReadings::noLoudness)
        << "the momentary loudness is measured without readers";
    EXPECT_EQ (processor->getAudioPipeline().getInputMomentaryMeter().getLastValue(),
               processor->getAnalysisTaps().getLoudnessReadings().load()[0]);
}

TEST (ProcessorPipeline, AReaderThatComesBackGetsTheFramesOfTheNextBlock)
{
    PreparedProcessor processor (48000.0, 512);
    int position = 0;
    processFrames (processor, position, 2 * WaveformRing::idleLimit);

    // These three calls are more than checks. Asking for the available count marks the slot's
    // reader as back, so each of these rings takes frames again from the next block on, while the
    // count itself is 0 because the paused data is not offered.
    EXPECT_EQ (processor->getAnalysisTaps().getWaveformRing().getNumAvailable (1), 0)
        << "nothing from before the pause";
    EXPECT_EQ (processor->getAnalysisTaps().getVectorscopeRing().getNumAvailable (2), 0)
        << "nothing from before the pause";
    EXPECT_EQ (processor->getAnalysisTaps().getMeteringRing().getNumAvailable (0), 0)
        << "nothing from before the pause";
    // The counter has gone on during the pause, so the first new frame must carry this number and
    // the gap stays visible to the reader.
    const auto firstFrame = processor->getAnalysisTaps().getSampleCounter();
    auto block = makeBlock (2, 512, position, rampSignal);
    const auto input = block;
    processor.process (block);

    ASSERT_EQ (processor->getAnalysisTaps().getWaveformRing().getNumAvailable (1), 512);
    ASSERT_EQ (processor->getAnalysisTaps().getVectorscopeRing().getNumAvailable (2), 512);
    ASSERT_EQ (processor->getAnalysisTaps().getMeteringRing().getNumAvailable (0), 512);
    // The spectrum ring is first asked after the block, which is why it has nothing. Moved up to
    // the other three calls, this line would wake it and the count would be 512.
    EXPECT_EQ (processor->getAnalysisTaps().getSpectrumRing().getNumAvailable (0), 0)
        << "a ring nobody came back to stays paused";

    std::vector<WaveformFrame> frames (512);
    ASSERT_TRUE (processor->getAnalysisTaps().getWaveformRing().read (1, frames.data(), 512));
    std::vector<StereoSample> outputs (512);
    ASSERT_TRUE (processor->getAnalysisTaps().getVectorscopeRing().read (2, outputs.data(), 512));
    for (int i = 0; i < 512; ++i)
    {
        ASSERT_EQ (frames[(size_t) i].sampleIndex, firstFrame + i) << i;
        ASSERT_EQ (frames[(size_t) i].inputLeft, input.getSample (0, i)) << i;
        ASSERT_EQ (frames[(size_t) i].outputRight, block.getSample (1, i)) << i;
        ASSERT_EQ (outputs[(size_t) i].left, block.getSample (0, i)) << i;
    }
}

TEST (ProcessorPipeline, MonoWritesTheOneChannelToBothSides)
{
    // The rings store a left and a right value in each entry, so a mono layout has to fill both
    // from its single channel for stereo readers to work unchanged.
    PreparedProcessor processor (48000.0, 256, juce::AudioChannelSet::mono());
    ASSERT_EQ (processor->getTotalNumInputChannels(), 1);

    auto block = makeBlock (1, 256, 0, rampSignal);
    processor.process (block);

    std::vector<MeteringFrame> frames (256);
    ASSERT_TRUE (processor->getAnalysisTaps().getMeteringRing().read (0, frames.data(), 256));
    std::vector<StereoSample> pairs (256);
    ASSERT_TRUE (processor->getAnalysisTaps().getPolarSampleRing().read (0, pairs.data(), 256));
    for (int i = 0; i < 256; ++i)
    {
        const auto& f = frames[(size_t) i];
        ASSERT_EQ (f.inputLeft, f.inputRight) << i;
        ASSERT_EQ (f.outputLeft, f.outputRight) << i;
        ASSERT_EQ (f.gainLeft, f.gainRight) << i;
        ASSERT_EQ (pairs[(size_t) i].left, pairs[(size_t) i].right) << i;
    }
}

TEST (ProcessorPipeline, EmptyAndNonFiniteBlocksAreSurvived)
{
    PreparedProcessor processor (48000.0, 512);
    // With load measurement on, an empty block lasts 0 ms, and a load worked out as time over
    // duration would divide by zero. The checks below require finite figures and no overload for
    // it.
    processor.setParameter ("nav4_button", 1.0f);
    processor.setParameter ("loudnessMeterEnabled", 1.0f);

    juce::AudioBuffer<float> empty (2, 0);
    processor.process (empty);
    EXPECT_EQ (processor->getProcessingFigures().blocksProcessed.load(), 1);
    EXPECT_EQ (processor->getAnalysisTaps().getSpectrumRing().getNumAvailable (0), 0) << "no ring pushes";
    EXPECT_FALSE (processor->getProcessingFigures().health.overloadDetected.load()) << "an empty block is no overload";
    EXPECT_TRUE (std::isfinite (processor->getProcessingFigures().health.loadPercent.load()));
    EXPECT_TRUE (std::isfinite (processor->getProcessingFigures().lastLoadPercent.load()));

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    // Each value runs once without and once with bypass, so it reaches both the processed and the
    // dry path. Every third sample is non-finite and the rest are 0.25, which mixes bad and
    // ordinary samples within a block.
    for (const auto value : { nan, inf, -inf })
        for (const auto bypass : { 0.0f, 1.0f })
        {
            processor.setParameter ("bypass", bypass);
            auto block = makeBlock (2, 512, 0, [value] (int n, int) { return n % 3 == 0 ? value : 0.25f; });
            processor.process (block);
        }

    EXPECT_TRUE (processor->getProcessingFigures().health.clipDetected.load())
        << "an infinite sample counts as clipping";
    // One empty block and 3 * 2 = 6 non-finite ones: each block counts, including the empty and
    // the bypassed ones.
    EXPECT_EQ (processor->getProcessingFigures().blocksProcessed.load(), 7);
}

//==============================================================================
TEST (ProcessorPipeline, LoudnessReadingsFollowTheMeteringMode)
{
    PreparedProcessor processor (48000.0, 256);
    auto& readings = processor->getAnalysisTaps().getLoudnessReadings();
    // 7 is a value that no step below produces for all slots, so a slot that was not written can
    // be told from one that was.
    const LoudnessMeterReadings::Values stale { 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7 };

    // Neither mode: the readings keep what they hold.
    readings.store (stale);
    juce::AudioBuffer<float> silence (2, 256);
    silence.clear();
    processor.process (silence);
    EXPECT_EQ (readings.load(), stale);

    // Momentary only: the momentary values, everything else at "nothing measured".
    processor.setParameter ("inputLevelingEnabled", 1.0f);
    processor.process (silence);
    const auto momentary = readings.load();
    // Slots 0 to 5 belong to the input and 6 to 11 to the output. Slots 0 and 6 are the momentary
    // values and are checked below; slots 3 and 9 rest at 0 and the others at -100.
    for (size_t i : { 1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 10u, 11u })
        EXPECT_EQ (momentary[i], (i == 3 || i == 9) ? 0.0f : -100.0f) << "slot " << i;
    EXPECT_EQ (momentary[0], processor->getAudioPipeline().getInputMomentaryMeter().getLastValue());
    EXPECT_EQ (momentary[6], processor->getAudioPipeline().getOutputMomentaryMeter().getLastValue());

    // Loudness metering: the larger of each published pair, the two peaks as they are.
    processor.setParameter ("loudnessMeterEnabled", 1.0f);
    // The figures below stand in for what the analyzers publish: their workers, which would publish their
    // own (of silence) whenever a whole chunk is waiting, are stopped first.
    processor.process (silence);
    processor->getAudioPipeline().getInputLoudnessAnalyzer().stop();
    processor->getAudioPipeline().getOutputLoudnessAnalyzer().stop();
    // The larger value is sometimes the first and sometimes the second of its pair, so code that
    // picks a fixed side would fail. The input pairs give -19, -17.5, -16 and 5, followed by the
    // single peaks -1 and -2.
    const float inputResults[] = { -20, -19, -18, -17.5f, -16, -16.5f, 4, 5, -1, -2 };
    const float outputResults[] = { -30, -31, -28, -27, -26, -25, 6, 3, -3, -4 };
    for (size_t i = 0; i < 10; ++i)
    {
        processor->getAudioPipeline().getInputLoudnessAnalyzer().results[i].store (inputResults[i]);
        processor->getAudioPipeline().getOutputLoudnessAnalyzer().results[i].store (outputResults[i]);
    }
    processor.process (silence);
    // The ten figures of each analyzer shrink to six slots: four maxima and two peaks, input
    // first. For the output, max (-30, -31) = -30, then -27, -25 and 6, then -3 and -4.
    const LoudnessMeterReadings::Values expected { -19, -17.5f, -16, 5, -1, -2, -30, -27, -25, 6, -3, -4 };
    EXPECT_EQ (readings.load(), expected);

    // A view's reset shows the initial values at once; the next block writes fresh figures.
    readings.requestReset();
    EXPECT_EQ (readings.load(), LoudnessMeterReadings::initialValues);
    processor.process (silence);
    EXPECT_EQ (readings.load(), expected);

    processor.setParameter ("loudnessMeterEnabled", 0.0f);
    processor.setParameter ("inputLevelingEnabled", 0.0f);
    readings.store (stale);
    // The request is made after the stale values are stored and both modes are off, so the block
    // has nothing to write. The readings must still show the initial values and not the sevens.
    readings.requestReset();
    processor.process (silence);
    EXPECT_EQ (readings.load(), LoudnessMeterReadings::initialValues)
        << "the request holds over a block that writes nothing";
}

TEST (ProcessorPipeline, LoadIsMeasuredOnlyWhileAskedFor)
{
    PreparedProcessor processor (48000.0, 512);
    auto block = makeBlock (2, 512, 0, rampSignal);
    processor.process (block);
    // Without the parameter a block leaves the load history and the last load untouched, so the
    // zeros here mean not measured and not a very low load.
    EXPECT_EQ (processor->getProcessingFigures().getLoadHistoryIndex(), 0);
    EXPECT_EQ (processor->getProcessingFigures().lastLoadPercent.load(), 0.0);

    processor.setParameter ("nav4_button", 1.0f);
    processor.process (block);
    EXPECT_EQ (processor->getProcessingFigures().getLoadHistoryIndex(), 1);
    EXPECT_GT (processor->getProcessingFigures().lastLoadPercent.load(), 0.0);
    EXPECT_EQ (processor->getProcessingFigures().currentLoadPercent.load(),
               processor->getProcessingFigures().lastLoadPercent.load());
    // The average is taken over all 100 history entries from the start. A first load of 5 percent
    // therefore gives 0.05, and the figure climbs to the real average only once the history has
    // filled.
    EXPECT_DOUBLE_EQ (processor->getProcessingFigures().averageLoadPercent.load(),
                      processor->getProcessingFigures().lastLoadPercent.load() / 100.0)
        << "the 99 unwritten entries count as 0";
    EXPECT_GE (processor->getProcessingFigures().peakLoadPercent.load(),
               processor->getProcessingFigures().lastLoadPercent.load());
    EXPECT_GT (processor->getProcessingFigures().health.lastBlockMs.load(), 0.0);

    processor->getProcessingFigures().resetLoadStatistics();
    // The index has to return to 0 together with the peak and the average, so that the next
    // measured block is again the first entry.
    EXPECT_EQ (processor->getProcessingFigures().getLoadHistoryIndex(), 0);
    EXPECT_EQ (processor->getProcessingFigures().peakLoadPercent.load(), 0.0);
    EXPECT_EQ (processor->getProcessingFigures().averageLoadPercent.load(), 0.0);
}

TEST (ProcessorPipeline, ASilentOutputOfALoudInputLatchesTheDropoutOnce)
{
    PreparedProcessor processor (48000.0, 32);
    // In bypass the output is the input delayed by 36 samples, so the length of a block alone
    // decides whether its output is silent.
    processor.setParameter ("bypass", 1.0f);

    // Builds a signal function for makeBlock that ignores position and channel and returns the
    // same value everywhere.
    const auto constant = [] (float value) { return [value] (int, int) { return value; }; };
    auto loud = makeBlock (2, 32, 0, constant (0.5f)); // still inside the 36-sample delay: silent output
    processor.process (loud);
    EXPECT_TRUE (processor->getProcessingFigures().dropoutLatched.load());
    EXPECT_EQ (processor->getProcessingFigures().dropoutInputPeak.load(), 0.5f);
    EXPECT_EQ (processor->getProcessingFigures().dropoutOutputPeak.load(), 0.0f);
    // Blocks are counted from 1 here, so the first processed block has index 1.
    EXPECT_EQ (processor->getProcessingFigures().dropoutBlockIndex.load(), 1);
    EXPECT_EQ (processor->getProcessingFigures().consecutiveSilentBlocks.load(), 1);

    // The delay line now holds the 32 loud samples from before, so the output is silent for 4
    // samples and 0.5 after that. One audible part is enough to end the run of silent blocks.
    auto audible = makeBlock (2, 64, 0, constant (0.5f));
    processor.process (audible);
    EXPECT_EQ (processor->getProcessingFigures().consecutiveSilentBlocks.load(), 0);

    // Clear the delay line again and repeat: the block only counts now.
    processor->getAudioPipeline().requestReset (3, true);
    auto louder = makeBlock (2, 32, 0, constant (0.8f));
    processor.process (louder);
    // The total goes up to 2, while the latched peak and block index still describe the first
    // dropout. The last input peak of 0.8 shows that the second block was seen and that the latch
    // kept its details.
    EXPECT_EQ (processor->getProcessingFigures().totalSilentBlocks.load(), 2);
    EXPECT_EQ (processor->getProcessingFigures().dropoutInputPeak.load(), 0.5f);
    EXPECT_EQ (processor->getProcessingFigures().dropoutBlockIndex.load(), 1);
    EXPECT_EQ (processor->getProcessingFigures().lastInputPeak.load(), 0.8f);
    // A level 3 reset also leaves a re-preparation for the message thread; pumping lets it run
    // while the processor still exists.
    testsupport::pumpMessages();
}

//==============================================================================
TEST (ProcessingHealthMonitor, SilenceAfterSignalAndClippingAreCountedOncePerBlock)
{
    ProcessingHealthMonitor monitor;
    juce::AudioBuffer<float> loud (2, 64), quiet (2, 64);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (loud.getWritePointer (c), 0.5f, 64);
    quiet.clear();

    // Silence counts only as a drop from an audible block, so a quiet start must not raise it. The
    // starting RMS equals the threshold and the comparison is strict.
    monitor.analyseBlock (quiet);
    EXPECT_FALSE (monitor.silenceDetected.load()) << "the initial RMS of 0.001 is not above 0.001";

    monitor.analyseBlock (loud);
    // The squares add up to 2 * 64 * 0.25 = 32 and are divided by 64 samples, not by 128, which
    // gives sqrt (0.5), about 0.707. Two equal channels therefore read higher than either one
    // alone.
    EXPECT_DOUBLE_EQ (monitor.lastRms.load(), std::sqrt (2.0 * 0.25))
        << "squares of both channels over the block length";
    // The first quiet block follows a loud one and is counted; the second follows a quiet one and
    // is not, so a long pause counts once.
    monitor.analyseBlock (quiet);
    monitor.analyseBlock (quiet);
    EXPECT_TRUE (monitor.silenceDetected.load());
    EXPECT_EQ (monitor.silenceCount.load(), 1);
    EXPECT_TRUE (monitor.hasProblem.load());

    // Two samples beyond full scale, one of them negative and in the other channel, still add 1 to
    // the count because clipping is counted per block.
    loud.setSample (0, 3, 1.5f);
    loud.setSample (1, 9, -2.0f);
    monitor.analyseBlock (loud);
    EXPECT_TRUE (monitor.clipDetected.load());
    EXPECT_EQ (monitor.clipCount.load(), 1);

    // One NaN sample makes the RMS of the whole block NaN. Comparisons with NaN are false, so the
    // quiet block after it does not count as a drop from signal.
    loud.setSample (0, 4, std::numeric_limits<float>::quiet_NaN());
    monitor.analyseBlock (loud);
    monitor.analyseBlock (quiet);
    EXPECT_EQ (monitor.silenceCount.load(), 1) << "a NaN RMS raises nothing";

    monitor.reset();
    EXPECT_FALSE (monitor.hasProblem.load());
    EXPECT_EQ (monitor.clipCount.load(), 0);
    // reset restores the starting RMS as well, so a quiet block right after it is treated like the
    // very first one.
    EXPECT_DOUBLE_EQ (monitor.lastRms.load(), 0.001);
}

TEST (ProcessingHealthMonitor, ABlockThatTakesItsWholeDurationIsAnOverload)
{
    ProcessingHealthMonitor monitor;
    monitor.beginBlock();
    // Waits until the high-resolution clock has moved on, so the measured time is above 0 even
    // where the clock is coarse compared with the code.
    const auto start = juce::Time::getHighResolutionTicks();
    while (juce::Time::getHighResolutionTicks() == start)
    {
    }

    // One sample at a rate of 1e12 lasts 1e-12 seconds, so a single clock step is already far more
    // than the block's duration and the load exceeds 100 percent on any machine.
    monitor.endBlock (1, 1.0e12); // a block of one picosecond
    EXPECT_TRUE (monitor.overloadDetected.load());
    EXPECT_EQ (monitor.overloadCount.load(), 1);
    EXPECT_GT (monitor.loadPercent.load(), 100.0);
    // The average is smoothed: after one block it stands at a tenth of that block's time, so 2 ms
    // gives 0.2 ms. The peak takes the full time at once.
    EXPECT_DOUBLE_EQ (monitor.averageBlockMs.load(), 0.1 * monitor.lastBlockMs.load());
    EXPECT_EQ (monitor.peakBlockMs.load(), monitor.lastBlockMs.load());
}

TEST (ProcessorPipeline, ASettlingRequestTellsItsObserver)
{
    auto processor = makeProcessor();
    int requests = 0;
    processor->getObservers().settlingRequested = [&requests] { ++requests; };
    // The processor has not been prepared, and the observer must be told all the same. The second
    // request comes while the first is still pending and is not merged with it.
    processor->requestLimiterSettling();
    processor->requestLimiterSettling();
    EXPECT_EQ (requests, 2);
    // The hook refers to requests, which is destroyed before the processor, so it is removed
    // first.
    processor->getObservers().settlingRequested = nullptr;
}

/*
 * Feeds hand-made device blocks through a standalone holder's audio callback and checks what
 * reaches the processor and what comes back at the device outputs. Whether a block is processed
 * depends on state the tests set first: the holder's prepared state and its atomic mute flag. Most
 * tests share a fixture whose recording processor counts calls and keeps the last block it saw.
 * Two further tests run the product's own processor to check silence during a prepare and recovery
 * from bad samples. The replacement test also runs the callback on a second thread while the
 * test's thread swaps processors.
 */
#include "AllocationCounter.h"
#include "StandaloneTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using namespace standalonetest;

namespace
{
// A new folder, processor and holder for each test. The holder is declared last, so it is
// destroyed first, while the folder and the processor pointer still exist.
struct HolderFixture : ::testing::Test
{
    void SetUp() override
    {
        // The options receive the address of the raw pointer, which is filled while the holder is
        // constructed. The holder owns the processor; the pointer only observes it.
        holder = std::make_unique<CustomStandalonePluginHolder> (makeTestOptions (scratch.folder, true, &processor));
        // A fatal failure in SetUp skips the test body, so the tests can use the pointer without
        // checking it again.
        ASSERT_NE (processor, nullptr);
        ASSERT_TRUE (holder->isProcessorPrepared());
    }

    ScratchFolder scratch;
    RecordingProcessor* processor = nullptr;
    std::unique_ptr<CustomStandalonePluginHolder> holder;
};
} // namespace

TEST_F (HolderFixture, FirstStartMutesTheInputAndOpensTheDefaultDeviceWithAtLeast512Samples)
{
    auto* device = holder->deviceManager.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getTypeName(), "Test");
    EXPECT_GE (device->getCurrentBufferSizeSamples(), 512); // the device's own default is 256
    EXPECT_TRUE ((bool) holder->shouldMuteInput.getValue());
    EXPECT_TRUE (holder->muteInput.load());

    // Holder and processor must both work with the figures the device really opened with, not
    // those that were asked for.
    EXPECT_EQ (holder->getPreparedBlockSize(), device->getCurrentBufferSizeSamples());
    EXPECT_DOUBLE_EQ (holder->getPreparedSampleRate(), device->getCurrentSampleRate());
    EXPECT_EQ (processor->lastPreparedBlock, device->getCurrentBufferSizeSamples());
    EXPECT_EQ (processor->getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor->getTotalNumOutputChannels(), 2);
}

TEST_F (HolderFixture, AudioCallbackRunsEachDeviceLayoutThroughTheProcessor)
{
    // Processor output channel c = its input + (c + 1); device input c = 0.1 * (c + 1) + ramp.
    struct Case
    {
        const char* name;
        int deviceInputs, deviceOutputs, samples;
        // With passInputs false the callback gets no input array at all, which is a different case
        // from muted input. With prepared false the processor is released before the block.
        bool muted, passInputs, prepared;
        bool expectProcess;
        std::vector<float> expectedProcessorInput; // first sample per processor channel
        // An empty list means that no output is checked, as in the cases without samples or
        // without outputs.
        std::vector<float> expectedOutput;         // first sample per device output
    };

    // For one input channel, the sample 0.1 goes to both processor channels, which add 1 and 2, so
    // the outputs are 1.1 and 2.1. Muted input starts from 0, which leaves 1.0 and 2.0.
    const std::vector<Case> cases {
        { "stereo in, stereo out", 2, 2, 64, false, true, true, true, { 0.1f, 0.2f }, { 1.1f, 2.2f } },
        { "one input channel feeds channels 0 and 1",
          1,
          2,
          64,
          false,
          true,
          true,
          true,
          { 0.1f, 0.1f },
          { 1.1f, 2.1f } },
        { "muted input runs on zeros", 2, 2, 64, true, true, true, true, { 0.0f, 0.0f }, { 1.0f, 2.0f } },
        { "extra device outputs stay silent",
          2,
          4,
          64,
          false,
          true,
          true,
          true,
          { 0.1f, 0.2f },
          { 1.1f, 2.2f, 0.0f, 0.0f } },
        { "one device output drops processor channel 1", 2, 1, 64, false, true, true, true, { 0.1f, 0.2f }, { 1.1f } },
        { "extra device inputs are not used", 4, 2, 64, false, true, true, true, { 0.1f, 0.2f }, { 1.1f, 2.2f } },
        { "no input array gives zeros", 2, 2, 64, false, false, true, true, { 0.0f, 0.0f }, { 1.0f, 2.0f } },
        { "block longer than the device's", 2, 2, 2048, false, true, true, true, { 0.1f, 0.2f }, { 1.1f, 2.2f } },
        { "zero samples", 2, 2, 0, false, true, true, false, {}, {} },
        { "unprepared processor", 2, 2, 64, false, true, false, false, {}, { 0.0f, 0.0f } },
        { "no outputs", 2, 0, 64, false, true, true, false, {}, {} },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);

        // All cases share one holder, so each sets its own state. The case after the unprepared
        // one depends on this call to have a prepared processor again.
        if (testCase.prepared)
            holder->startPlaying();
        else
            holder->releaseProcessor();
        // Written straight to the flag the callback reads, so it holds for the next block without
        // pumping messages.
        holder->muteInput = testCase.muted;

        // The zero-sample case still gets buffers of one sample, while the callback is told 0.
        DeviceBlock block (testCase.deviceInputs, testCase.deviceOutputs, juce::jmax (1, testCase.samples));
        // The counter runs on over all cases, so only the difference across this block counts.
        const auto callsBefore = processor->processCalls.load();
        block.run (*holder, testCase.samples, testCase.passInputs);

        EXPECT_EQ (processor->processCalls.load() - callsBefore, testCase.expectProcess ? 1 : 0);

        if (testCase.expectProcess)
        {
            EXPECT_EQ (processor->lastBlockChannels, 2);
            EXPECT_EQ (processor->lastBlockSamples, testCase.samples);
            for (size_t channel = 0; channel < testCase.expectedProcessorInput.size(); ++channel)
                EXPECT_NEAR (processor->lastInputFirstSample[channel], testCase.expectedProcessorInput[channel],
                             1.0e-6f)
                    << "processor channel " << channel;
        }

        for (size_t channel = 0; channel < testCase.expectedOutput.size(); ++channel)
        {
            const auto& output = block.outputs[channel];
            EXPECT_NEAR (output.front(), testCase.expectedOutput[channel], 1.0e-6f) << "device output " << channel;
            if (testCase.expectedOutput[channel] == 0.0f)
                EXPECT_EQ (juce::FloatVectorOperations::findMaximum (output.data(), (int) output.size()), 0.0f)
                    << "device output " << channel << " is not silent";
        }

        // The last sample of the block went through as well.
        if (testCase.expectProcess && ! testCase.muted && testCase.passInputs && testCase.deviceOutputs > 0)
            EXPECT_NEAR (block.outputs[0].back(), 0.1f + 0.001f * (float) (testCase.samples - 1) + 1.0f, 1.0e-5f);
    }
}

TEST_F (HolderFixture, TheMuteSwitchReachesTheAudioThreadFlagThroughTheMessageThread)
{
    // The flag starts out true, so switching to false first makes both waits depend on a real
    // change.
    holder->shouldMuteInput = false;
    ASSERT_TRUE (testsupport::pumpUntil ([this] { return ! holder->muteInput.load(); }));

    holder->shouldMuteInput = true;
    ASSERT_TRUE (testsupport::pumpUntil ([this] { return holder->muteInput.load(); }));
}

TEST_F (HolderFixture, RePreparesOnlyForABlockSizeChangeOrARateChangeAboveOneHertz)
{
    struct Case
    {
        const char* name;
        double rateOffsetHz;
        int blockSizeOffset;
        int expectedPrepares;
    };

    // The limit itself does not count: 1.0 Hz away keeps the preparation, 1.5 Hz away replaces it.
    // With a prepared block of 512, the offset of -256 gives a device block of 256.
    const Case cases[] {
        { "same rate and block", 0.0, 0, 0 },     { "rate 0.5 Hz higher", 0.5, 0, 0 },
        { "rate 1.0 Hz lower", -1.0, 0, 0 },      { "rate 1.5 Hz higher", 1.5, 0, 1 },
        { "block one sample larger", 0.0, 1, 1 }, { "block halved", 0.0, -256, 1 },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        holder->startPlaying();
        // Read again in each case, because an earlier case may have prepared the holder for
        // another rate or block size. The offsets then apply to what is prepared now.
        const auto rate = holder->getPreparedSampleRate();
        const auto block = holder->getPreparedBlockSize();
        const auto preparesBefore = processor->prepareCalls;
        const auto releasesBefore = processor->releaseCalls;

        FakeAudioDevice device (rate + testCase.rateOffsetHz, block + testCase.blockSizeOffset);
        holder->audioDeviceAboutToStart (&device);

        EXPECT_EQ (processor->prepareCalls - preparesBefore, testCase.expectedPrepares);
        // A re-prepare is one release paired with one prepare; a skipped one leaves both counters
        // alone.
        EXPECT_EQ (processor->releaseCalls - releasesBefore, testCase.expectedPrepares);
        EXPECT_TRUE (holder->isProcessorPrepared());
        if (testCase.expectedPrepares > 0)
        {
            EXPECT_DOUBLE_EQ (processor->lastPreparedRate, device.sampleRateHz);
            EXPECT_EQ (processor->lastPreparedBlock, device.bufferSizeSamples);
        }
        EXPECT_EQ (holder->processingBuffer.getNumSamples(), device.bufferSizeSamples);
    }
}

TEST_F (HolderFixture, TheCallbackAllocatesNothingInSteadyState)
{
    if (! testsupport::ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "allocation counting is not available in this build";

    // Live input, so the path that carries device input to the processor is measured too.
    holder->muteInput = false;
    DeviceBlock block (2, 2, holder->getPreparedBlockSize());
    // A second layout and half the block size, so the loop alternates between two shapes. It gets
    // no warm-up, so its first call must not allocate either.
    DeviceBlock monoBlock (1, 4, holder->getPreparedBlockSize() / 2);
    block.run (*holder, holder->getPreparedBlockSize()); // warm-up

    // Created after the blocks and the warm-up, to keep their allocations out of the count.
    testsupport::ScopedAllocationCounter allocations;
    for (int i = 0; i < 100; ++i)
    {
        block.run (*holder, holder->getPreparedBlockSize());
        monoBlock.run (*holder, holder->getPreparedBlockSize() / 2);
    }
    EXPECT_EQ (allocations.getCount(), 0);
    // 100 rounds of two blocks make 200 calls, plus the warm-up. Without this check a callback
    // that returned early would also pass as free of allocations.
    EXPECT_GE (processor->processCalls.load(), 200);
}

TEST_F (HolderFixture, ADeviceStopReleasesTheProcessorAndFreesTheBuffer)
{
    const auto releasesBefore = processor->releaseCalls;
    holder->audioDeviceStopped();

    EXPECT_FALSE (holder->isProcessorPrepared());
    EXPECT_EQ (processor->releaseCalls - releasesBefore, 1);
    EXPECT_EQ (holder->processingBuffer.getNumChannels(), 0);
    EXPECT_EQ (holder->processingBuffer.getNumSamples(), 0);

    // A late block after the stop finds no prepared processor and an empty buffer, and must still
    // leave silence at the output.
    DeviceBlock block (2, 2, 64);
    block.run (*holder, 64);
    EXPECT_EQ (block.outputs[0].front(), 0.0f);
}

TEST_F (HolderFixture, ReplacingTheProcessorNeverLetsTheAudioThreadSeeADeletedOne)
{
    // The audio thread keeps calling the callback while the message thread replaces the
    // processor; every processor that the callback reaches must still be alive.
    std::atomic<bool> running { true };
    std::atomic<int> deadProcessorSeen { 0 };
    // Shared ownership keeps each flag readable after its processor is gone.
    std::vector<std::shared_ptr<std::atomic<bool>>> lifeFlags;

    struct WatchingCallback
    {
        static void run (CustomStandalonePluginHolder& holder, std::atomic<bool>& keepRunning,
                         std::atomic<int>& deadSeen)
        {
            DeviceBlock block (2, 2, 256);
            while (keepRunning.load())
            {
                {
                    // The lock covers only the look at the processor. It is given up before the
                    // block runs, so a replacement can also fall between the two.
                    const juce::ScopedLock lock (holder.callbackLock);
                    // The cast gives null while the holder has no processor, so the gap between
                    // delete and create is not counted as a dead one.
                    if (auto* recording = dynamic_cast<RecordingProcessor*> (holder.processor.get()))
                        if (! recording->alive->load())
                            ++deadSeen;
                }
                block.run (holder, 256);
            }
        }
    };

    std::thread audioThread ([&] { WatchingCallback::run (*holder, running, deadProcessorSeen); });
    for (int i = 0; i < 50; ++i)
    {
        // Each round replaces the processor in two ways: here over one that still exists, and
        // below after an explicit delete, which leaves the callback without a processor for a
        // while.
        holder->createProcessor();
        // The pointer now names the processor just made. Its flag is taken before deleteProcessor
        // destroys it.
        lifeFlags.push_back (processor->alive);
        holder->startPlaying();
        holder->deleteProcessor();
        holder->createProcessor();
        holder->startPlaying();
    }
    running = false;
    // The thread uses the holder and the locals by reference, so it must end before the results
    // are read and before any of them goes away.
    audioThread.join();

    EXPECT_EQ (deadProcessorSeen.load(), 0);
    for (const auto& flag : lifeFlags)
        EXPECT_FALSE (flag->load()); // every replaced processor was deleted
    EXPECT_NE (holder->processor, nullptr);
}

//==============================================================================
namespace productholdersignal
{
/** A holder on the "Test" device that runs the product's processor, its input live. */
struct ProductHolder
{
    ProductHolder()
    {
        auto options = makeTestOptions (scratch.folder);
        // The lambda keeps this, so the object must stay at its address for as long as the holder
        // can create processors.
        options.createProcessor = [this]
        {
            auto made = std::make_unique<NEVOLimiterAudioProcessor>();
            // The raw pointer is taken before ownership passes to the holder, and follows each
            // processor made later.
            processor = made.get();
            return made;
        };
        holder = std::make_unique<CustomStandalonePluginHolder> (std::move (options));
        // A first start mutes the input, which would make the silence checks pass for the wrong
        // reason.
        holder->muteInput = false;
    }

    void setMainParameter (const char* id, float value)
    {
        // The value is normalised, from 0 to 1, not in the parameter's own units.
        processor->getMainParameters().getParameter (id)->setValueNotifyingHost (value);
    }

    ScratchFolder scratch;
    NEVOLimiterAudioProcessor* processor = nullptr;
    std::unique_ptr<CustomStandalonePluginHolder> holder;
};

// A NaN or infinite sample turns the result into infinity, and later samples cannot lower it: 0.2,
// NaN, 0.5 gives infinity. A plain maximum could lose the NaN. A block without samples gives 0.
float largestOutput (const DeviceBlock& block)
{
    float largest = 0.0f;
    for (const auto& output : block.outputs)
        for (const auto sample : output)
            largest = std::isfinite (sample) ? juce::jmax (largest, std::abs (sample))
                                             : std::numeric_limits<float>::infinity();
    return largest;
}
} // namespace productholdersignal

TEST (HolderProductSignal, ADeviceBlockThatArrivesWhileTheProcessorPreparesIsSilent)
{
    productholdersignal::ProductHolder product;
    ASSERT_TRUE (product.holder->isProcessorPrepared());
    const auto blockSize = product.holder->getPreparedBlockSize();

    // A device block between two blocks of a prepare that runs outside the holder's own lock (as the
    // processor's own re-prepare may): the live input must not reach the outputs.
    DeviceBlock during (2, 2, blockSize);
    bool ran = false;
    // Runs a whole device block from inside the prepare, on the same thread, so the overlap
    // happens every time without relying on timing.
    product.processor->getObservers().prepared = [&] (double, int)
    {
        during.run (*product.holder, blockSize);
        ran = true;
    };
    // Called on the processor itself, so the holder takes no part in this prepare and has not
    // released the processor.
    product.processor->prepareToPlay (product.holder->getPreparedSampleRate(), blockSize);
    // The observer refers to locals of this test, so it must not outlive them or run in a later
    // prepare.
    product.processor->getObservers().prepared = nullptr;

    ASSERT_TRUE (ran);
    EXPECT_EQ (productholdersignal::largestOutput (during), 0.0f);

    DeviceBlock after (2, 2, blockSize);
    after.run (*product.holder, blockSize);
    EXPECT_GT (productholdersignal::largestOutput (after), 0.0f)
        << "the input is live, so silence above means something";
}

TEST (HolderProductSignal, ABadInputSampleGivesFiniteOutputWithBypassOrTheCrossfeedOff)
{
    struct Case
    {
        const char* name;
        bool bypass, crossfeedEnabled;
    };
    const Case cases[] = {
        { "bypass on", true, true },
        { "crossfeed off", false, false },
        { "crossfeed on", false, true },
    };

    for (const auto& c : cases)
        for (const auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        {
            SCOPED_TRACE (std::string (c.name) + ", " + std::to_string (bad));
            // A new holder for each of the six combinations, so that no bad value left in a
            // processor's state can reach the next one.
            productholdersignal::ProductHolder product;
            product.setMainParameter ("bypass", c.bypass ? 1.0f : 0.0f);
            product.processor->getCrossfeedParameters()
                .getParameter ("cf_enabled")
                ->setValueNotifyingHost (c.crossfeedEnabled ? 1.0f : 0.0f);
            const auto blockSize = product.holder->getPreparedBlockSize();

            // The bad sample near the end of the first block comes out one delay later, in the second.
            for (int index = 0; index < 3; ++index)
            {
                // The single input feeds both processor channels, so the bad sample reaches both.
                DeviceBlock block (1, 2, blockSize);
                // Third sample from the end: with a block of 512 it is index 509.
                if (index == 0)
                    block.inputs[0][(size_t) blockSize - 3] = bad;
                block.run (*product.holder, blockSize);
                // One check covers all samples of both outputs, because a single non-finite one
                // makes the largest infinite.
                EXPECT_TRUE (std::isfinite (productholdersignal::largestOutput (block))) << "block " << index;
                // Silencing the output would also be finite, so each block must still carry
                // signal.
                EXPECT_GT (productholdersignal::largestOutput (block), 0.0f) << "block " << index;
            }
        }
}

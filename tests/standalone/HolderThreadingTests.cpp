/*
 * Runs device blocks on a second thread while the message thread is busy re-preparing the
 * processor or building the editor. The first case loops blocks against repeated factory resets
 * and sorts the output into silent and audible; the second sends a single block from inside the
 * editor's construction. Both depend on a handshake between the two threads, and both join the
 * device thread before reading its results.
 */
#include "StandaloneTestSupport.h"
#include "TestSupport.h"

#include "standalone/CustomStandaloneFilterWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace standalonetest;

namespace
{
// Compares with exactly zero, so even a tiny leftover counts as audible. One such sample in one
// output is enough.
bool isSilent (const DeviceBlock& block)
{
    for (const auto& output : block.outputs)
        if (std::any_of (output.begin(), output.end(), [] (float sample) { return sample != 0.0f; }))
            return false;
    return true;
}
} // namespace

// The handshake runs as follows: a suspended re-prepare asks for a block, the device thread sees
// the request, runs the block, judges it and reports it, and only then does the re-prepare go on.
// The block therefore falls inside the suspended stretch by design and not by lucky timing.
TEST (HolderThreads, FullResetsNeverOverlapABlockAndABlockDuringTheRePrepareIsSilent)
{
    // The product's processor re-prepares itself on the message thread after a factory reset, with
    // processing suspended; one thread drives the device callback all the while.
    ScratchFolder scratch;
    WatchedProductProcessor* processor = nullptr;
    auto options = makeTestOptions (scratch.folder);
    options.createProcessor = [&processor]
    {
        // The raw pointer is taken before ownership moves to the holder, as the test needs the
        // watched type later.
        auto made = std::make_unique<WatchedProductProcessor>();
        processor = made.get();
        return made;
    };

    CustomStandalonePluginHolder holder (std::move (options));
    ASSERT_NE (processor, nullptr);
    ASSERT_TRUE (holder.isProcessorPrepared());
    holder.shouldMuteInput = false;
    // The device callback works from the atomic muteInput, which follows the Value as messages are
    // handled. Without this wait the first blocks could still be muted.
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return ! holder.muteInput.load(); }));
    // Set once the holder is prepared and before the device thread starts, so the first re-prepare
    // that waits is one of the resets below.
    processor->waitForOneBlockWhileSuspended = true;

    const auto blockSize = holder.getPreparedBlockSize();
    std::atomic<bool> running { true };
    std::atomic<int> wantedBlocks { 0 }, audibleWantedBlocks { 0 }, audibleBlocks { 0 };

    std::thread deviceThread (
        [&]
        {
            DeviceBlock block (2, 2, blockSize);
            while (running.load())
            {
                // Outputs are refilled before each block. A callback that left them untouched
                // would otherwise show the previous block's samples, which might be silent.
                for (auto& output : block.outputs)
                    std::fill (output.begin(), output.end(), DeviceBlock::garbage);

                // Read before the block: the re-prepare that wants it stays suspended until it is reported.
                const auto wanted = processor->isBlockWanted();
                block.run (holder, blockSize);

                if (wanted)
                {
                    ++wantedBlocks;
                    if (! isSilent (block))
                        ++audibleWantedBlocks;
                    // Reported last, after the counters are updated: the report releases the
                    // re-prepare, and the totals must already include this block.
                    processor->reportWantedBlock();
                }
                else if (! isSilent (block))
                {
                    ++audibleBlocks;
                }
            }
        });

    constexpr int numResets = 40;
    for (int i = 0; i < numResets; ++i)
    {
        // Waiting for the count to rise before the next reset keeps resets from merging into one
        // re-prepare. That is what makes exactly 40 the expected total.
        const auto before = processor->suspendedPrepares;
        processor->resetToFactoryDefaults();
        EXPECT_TRUE (testsupport::pumpUntil ([&] { return processor->suspendedPrepares > before; }, 10000))
            << "reset " << i << " never re-prepared";
    }

    // The thread uses locals of this function by reference, so it has to finish before they go.
    // Joining also settles the counters read below.
    running = false;
    deviceThread.join();

    EXPECT_EQ (processor->suspendedPrepares, numResets);
    EXPECT_EQ (processor->suspendedPreparesServed, numResets) << "every re-prepare got its block";
    EXPECT_EQ (wantedBlocks.load(), numResets);
    EXPECT_EQ (processor->blocksProcessedWhileSuspended.load(), 0);
    EXPECT_EQ (audibleWantedBlocks.load(), 0);
    EXPECT_GT (audibleBlocks.load(), 0) << "the other blocks carry the input, so silence above means something";
}

// Would fail if building the editor kept device blocks out: the block could not finish, and the
// wait inside the editor would run into its 5000 ms limit.
TEST (HolderThreads, AnEditorThatWaitsForADeviceBlockWhileItIsBuiltGetsItAndTheWindowOpens)
{
    SKIP_WITHOUT_DISPLAY();

    ScratchFolder scratch;
    RecordingProcessor* processor = nullptr;
    auto options = makeTestOptions (scratch.folder, true, &processor, { 400, 300 });

    // The editor, while it is built, runs one device block on another thread and waits for it.
    struct EditorWait
    {
        explicit EditorWait (RecordingProcessor** made) : processor (made) {}

        // A pointer to the test's pointer, because the processor does not exist yet when this
        // object is set up.
        RecordingProcessor** processor;
        std::thread deviceThread;
        juce::WaitableEvent blockPassed;
        bool blockArrivedInTime = false;
        // Stays at -1 if the editor is never built, so a real count cannot be mistaken for it.
        int processCallsBefore = -1;
        DeviceBlock block { 2, 2, 512 };
    } wait (&processor);

    // Wraps the factory from makeTestOptions. The capture copies the old function before the
    // assignment replaces it, so the wrapper does not call itself.
    options.createProcessor = [makeRecording = options.createProcessor, w = &wait]
    {
        auto made = makeRecording();
        (*w->processor)->whileBuildingEditor = [w]
        {
            // The window is still inside its constructor here and the unique_ptr below is not yet
            // assigned, so the holder is reached through getInstance.
            auto* holder = CustomStandaloneFilterWindow::getInstance()->getPluginHolder();
            w->processCallsBefore = (*w->processor)->processCalls.load();
            w->deviceThread = std::thread (
                [holder, w]
                {
                    w->block.run (*holder, 512);
                    w->blockPassed.signal();
                });
            w->blockArrivedInTime = w->blockPassed.wait (5000);
        };
        return made;
    };

    auto window = std::make_unique<CustomStandaloneFilterWindow> ("Orvalent Crossfeed 2", juce::Colours::black,
                                                                  std::move (options), [] {});
    // Not joinable when the editor was never built. A thread still joinable at destruction would
    // end the whole program.
    if (wait.deviceThread.joinable())
        wait.deviceThread.join();

    EXPECT_TRUE (wait.blockArrivedInTime);
    // Exactly one more call: the block reached the processor and was not dropped or answered with
    // silence by the holder.
    EXPECT_EQ (processor->processCalls.load(), wait.processCallsBefore + 1);
    EXPECT_FLOAT_EQ (wait.block.outputs[0][0], 1.0f) << "processed on the muted input: silence plus channel 1";
    EXPECT_TRUE (window->isVisible());
    auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (window->getContentComponent());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (processor->getActiveEditor(), editor);

    // The window goes first, then messages are pumped, so that whatever its closing posted is
    // handled inside this test.
    window.reset();
    testsupport::pumpMessages (10);
}

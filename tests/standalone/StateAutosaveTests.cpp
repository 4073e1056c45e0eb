/*
 * Checks how changed state reaches the disk, from the bare autosave up to the holder, the window
 * and the processor watch that feed it. Most tests replace the autosave's clock with a variable,
 * note a change, move the variable and call writeDue, so that delays of 500 and 800 ms are tested
 * to the millisecond without waiting. Writes are counted by a recording callback or by the
 * temporary files opened. Changes that travel as messages need the message loop pumped before
 * their effect can be checked.
 */
#include "AllocationCounter.h"
#include "StandaloneTestSupport.h"
#include "TestSupport.h"

#include "core/NEVOLimiterAudioProcessor.h"
#include "standalone/CustomStandaloneFilterWindow.h"
#include "standalone/ProcessorStateWatch.h"
#include "standalone/StateAutosave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

// What the standalone program keeps for its next start is written a short time after it changes: coalesced while
// it keeps changing, at once for a mute, never from the audio thread.

using namespace standalonetest;

namespace autosavetest
{
/** An autosave on the test's clock with one item whose writes are recorded. */
struct RecordedAutosave
{
    // Both lambdas hold this, so an object has to stay where it was built. The item is added in
    // the constructor's body, when the members declared after the autosave, which the callback
    // uses, exist too.
    RecordedAutosave() : autosave (StateAutosave::Timing {}, [this] { return nowMs; })
    {
        item = autosave.addItem ("kept.xml",
                                 [this]
                                 {
                                     // The time is recorded before the result is given, so a write
                                     // told to fail counts as well: writes lists attempts, not
                                     // successes.
                                     writes.push_back (nowMs);
                                     return nextResult;
                                 });
    }

    /** The timer's work at a moment. */
    void at (double ms)
    {
        // The clock moves first, because writeDue has to judge by the new moment and the callback
        // records that same moment.
        nowMs = ms;
        autosave.writeDue();
    }

    void changeAt (double ms)
    {
        // Notes the change without running writeDue, so nothing here gives the autosave's timer
        // work a chance to write.
        nowMs = ms;
        autosave.noteChanged (item);
    }

    // Read by the autosave's clock, and therefore declared before it, so that it has a value when
    // the autosave is built.
    double nowMs = 0.0;
    StateAutosave autosave;
    int item = -1;
    std::vector<double> writes;
    StateSaveResult nextResult = StateSaveResult::saved;
};

/** State files that count the writes of each file (each goes through one temporary file). */
class CountingStateFiles : public StandaloneStateFiles
{
public:
    using StandaloneStateFiles::StandaloneStateFiles;

    // Counts streams opened, not files finished: a write that fails after opening its temporary
    // file is included.
    int writesOf (const juce::String& name) const
    {
        int writes = 0;
        for (const auto& file : opened)
            writes += file == name ? 1 : 0;
        return writes;
    }

protected:
    std::unique_ptr<juce::OutputStream> openTemporaryFileStream (const juce::File& temporaryFile) override
    {
        // The temporary file's name is searched for the target's name rather than compared with
        // it. None of the three names is part of another, so matching one does not by itself match
        // a second.
        for (const auto* name : { "plugin_state", "audio_device_state", "window_state" })
            if (temporaryFile.getFileName().contains (name))
                opened.add (name);
        return StandaloneStateFiles::openTemporaryFileStream (temporaryFile);
    }

private:
    juce::StringArray opened;
};

juce::MemoryBlock fileBytes (const juce::File& file)
{
    // The result of the read is not looked at; a missing file gives an empty block.
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

float savedGain (const juce::File& file)
{
    const auto bytes = fileBytes (file);
    // Stays -1 when the file is missing or is not exactly four bytes long, which matches none of
    // the gains compared in these tests.
    float value = -1.0f;
    if (bytes.getSize() == sizeof (float))
        std::memcpy (&value, bytes.getData(), sizeof (float));
    return value;
}

juce::String savedMuteSwitch (const juce::File& file)
{
    // The two texts tell a file without the attribute from one that could not be read, so a failed
    // comparison shows which it was.
    auto element = StandaloneStateFiles::readXml (file);
    return element != nullptr ? element->getStringAttribute ("shouldMuteInput", "(none)") : "(no file)";
}
} // namespace autosavetest

using namespace autosavetest;

//==============================================================================
TEST (StateAutosave, ChangesWithinTheDelayMakeOneWriteOnceTheyRest)
{
    // Seven changes, at 0, 50 and so on to 300 ms. The limit of 800 ms counted from the first
    // change falls on the same moment as the 500 ms rest after the last one.
    RecordedAutosave recorded;
    for (double t = 0.0; t <= 300.0; t += 50.0)
        recorded.changeAt (t);
    EXPECT_TRUE (recorded.autosave.isPending (recorded.item));

    // Rested 500 ms after the last change at 300 ms: due at 800 ms.
    recorded.at (799.0);
    EXPECT_TRUE (recorded.writes.empty());
    recorded.at (800.0);
    EXPECT_EQ (recorded.writes, std::vector<double> ({ 800.0 }));
    EXPECT_FALSE (recorded.autosave.isPending (recorded.item));
    recorded.at (5000.0);
    EXPECT_EQ (recorded.writes.size(), 1u) << "nothing changed since";

    // A single change later on is written 500 ms after it.
    recorded.changeAt (6000.0);
    // Nothing may happen in this call. It needs no check of its own, since a write here would put
    // 6499 into the list compared below.
    recorded.at (6499.0);
    recorded.at (6500.0);
    EXPECT_EQ (recorded.writes, std::vector<double> ({ 800.0, 6500.0 }));
}

TEST (StateAutosave, AKnobDraggedForLongIsWrittenAboutOnceASecondAndNoChangeWaitsLonger)
{
    // A knob moves every 16 ms for five seconds; the timer runs at least that often.
    RecordedAutosave recorded;
    // Kept so that each change can later be matched with the write that covers it.
    std::vector<double> changes;
    for (double t = 0.0; t < 5000.0; t += 16.0)
    {
        recorded.changeAt (t);
        changes.push_back (t);
        // The timer's tick falls halfway between two changes, at 8, 24, 40 ms and so on, so a
        // write comes slightly after the moment it is due.
        recorded.at (t + 8.0);
    }
    for (double t = 5000.0; t < 7000.0; t += 16.0)
        recorded.at (t);

    const auto& writes = recorded.writes;
    // By the two delays the writes fall at 808, 1624, 2440, 3256, 4072 and 4888 ms during the
    // drag. The last change, at 4992 ms, is due at 5492 and written by the tick at 5496. That
    // makes seven, with one to spare on either side.
    ASSERT_GE (writes.size(), 6u);
    EXPECT_LE (writes.size(), 8u) << "one write for each 800 ms of the drag, and one when it rests";
    for (size_t i = 1; i < writes.size(); ++i)
        EXPECT_GE (writes[i] - writes[i - 1], 500.0) << "write " << i << ": never more than two writes a second";

    // Every change is on disk within the latest time (800 ms) and a tick.
    for (const auto change : changes)
    {
        // The first write at or after the change is the one that covers it. The search needs the
        // times in ascending order, which they have because the clock only moves forwards here.
        // The change at 0 waits longest, until 808 ms.
        const auto next = std::lower_bound (writes.begin(), writes.end(), change);
        // Has to end the test on failure, as the next line reads through the iterator.
        ASSERT_NE (next, writes.end()) << "the change at " << change << " ms was never written";
        EXPECT_LE (*next - change, 800.0 + 16.0) << "the change at " << change << " ms";
    }
}

TEST (StateAutosave, WriteNowWritesAtOnceDiscardDropsAndAFailureIsLoggedOnceAndTriedAtTheNextChange)
{
    RecordedAutosave recorded;
    recorded.changeAt (0.0);
    // Set directly rather than through at(), so that writeDue does not run. At 10 ms the change is
    // far from due, and the write can come from writeNow alone.
    recorded.nowMs = 10.0;
    recorded.autosave.writeNow (recorded.item);
    EXPECT_EQ (recorded.writes, std::vector<double> ({ 10.0 }));
    EXPECT_FALSE (recorded.autosave.isPending (recorded.item));
    recorded.at (2000.0);
    EXPECT_EQ (recorded.writes.size(), 1u) << "the pending write was done with that";

    recorded.changeAt (3000.0);
    // Dropped before it is due; the clock then goes two seconds on, past both delays, to show that
    // nothing is left over.
    recorded.autosave.discard (recorded.item);
    recorded.at (5000.0);
    EXPECT_EQ (recorded.writes.size(), 1u) << "a discarded change is not written";

    // Starts before the first failing write, so that the log holds what the failures below add.
    ScopedLogCapture log;
    recorded.nextResult = StateSaveResult::failed;
    recorded.changeAt (6000.0);
    recorded.at (6500.0);
    // Far beyond both delays after the failure at 6500 ms: the item is no longer pending, so a
    // failing disk is not tried again at each tick.
    recorded.at (9000.0);
    EXPECT_EQ (recorded.writes.size(), 2u) << "a failed write waits for the next change";
    recorded.changeAt (10000.0);
    recorded.at (10500.0);
    EXPECT_EQ (recorded.writes.size(), 3u);
    // Two writes have failed by now, at 6500 and 10500 ms, yet one line is expected.
    ASSERT_EQ (log.lines.size(), 1) << log.lines.joinIntoString ("\n");
    EXPECT_TRUE (log.lines[0].contains ("could not write kept.xml"));

    // The success at 11500 ms ends the run of failures, so the failure at 12500 ms is reported as
    // a new one. With the write at 10 ms that makes five attempts.
    recorded.nextResult = StateSaveResult::saved;
    recorded.changeAt (11000.0);
    recorded.at (11500.0);
    recorded.nextResult = StateSaveResult::failed;
    recorded.changeAt (12000.0);
    recorded.at (12500.0);
    EXPECT_EQ (log.lines.size(), 2) << "logged again after a write that succeeded";
    EXPECT_EQ (recorded.writes.size(), 5u);
}

TEST (StateAutosave, ItsOwnTimerWritesAfterTheDelay)
{
    // Declared before the autosave, whose callback refers to it, so that it is destroyed after the
    // autosave.
    int writes = 0;
    StateAutosave autosave;
    const auto item = autosave.addItem ("kept.xml",
                                        [&writes]
                                        {
                                            ++writes;
                                            return StateSaveResult::saved;
                                        });
    autosave.noteChanged (item);
    autosave.noteChanged (item);
    // Noting a change does not write on the spot, even though no test clock holds the autosave
    // back here.
    EXPECT_EQ (writes, 0);
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return writes > 0; }, 5000));
    // Runs the timer a little longer, so that a second write for the second change would show up
    // in the count.
    testsupport::pumpMessages (100);
    EXPECT_EQ (writes, 1);
}

//==============================================================================
/** A holder with the recording processor (its state: the gain as four bytes) on the test's clock. */
struct HolderAutosaveFixture : ::testing::Test
{
    // The clock is replaced after the holder is built, and the last step moves it a full second
    // on. Whatever the start left pending is written by then, and each test begins with nothing
    // waiting.
    void SetUp() override
    {
        auto options = makeTestOptions (scratch.folder, true, &processor);
        // Kept by the fixture as well as given to the holder, because the tests read the write
        // counts from it.
        stateFiles = std::make_shared<CountingStateFiles> (scratch.folder);
        options.stateFiles = stateFiles;
        holder = std::make_unique<CustomStandalonePluginHolder> (std::move (options));
        holder->getAutosave().setClock ([this] { return nowMs; });
        // What the start brings (the device manager's first change, the restored switch) is written first.
        testsupport::pumpMessages (20);
        at (nowMs + 1000.0);
    }

    void at (double ms)
    {
        nowMs = ms;
        holder->getAutosave().writeDue();
    }

    juce::File stateFile (const char* name) const { return scratch.folder.getChildFile (name); }
    StateAutosave& autosave() { return holder->getAutosave(); }

    // Declared before the holder and thus destroyed after it, so the folder object outlives the
    // one that writes there.
    ScratchFolder scratch;
    // Not owned. makeTestOptions gets its address, and the pointer is valid only while the
    // holder's current processor lives: after deleteProcessor it must not be used until
    // createProcessor has run.
    RecordingProcessor* processor = nullptr;
    std::shared_ptr<CountingStateFiles> stateFiles;
    std::unique_ptr<CustomStandalonePluginHolder> holder;
    // Starts from the real millisecond counter instead of zero, so tests have to work with offsets
    // from it, not with absolute times.
    double nowMs = juce::Time::getMillisecondCounterHiRes();
};

using HolderAutosave = HolderAutosaveFixture;

TEST_F (HolderAutosave, AChangedSettingReachesTheStateFileShortlyAfterAndADragWritesRarely)
{
    const auto item = holder->getPluginStateAutosaveItem();
    // Taken before the change so that the edge can be tested on both sides: no file at 499 ms, the
    // file at 500.
    const auto start = nowMs;
    *processor->gain = 0.25f;
    EXPECT_TRUE (autosave().isPending (item));
    at (start + 499.0);
    EXPECT_FALSE (stateFile ("plugin_state.bin").existsAsFile());
    at (start + 500.0);
    EXPECT_FLOAT_EQ (savedGain (stateFile ("plugin_state.bin")), 0.25f);
    EXPECT_EQ (stateFiles->writesOf ("plugin_state"), 1);

    // A two-second drag of the knob, 120 steps.
    for (int step = 0; step < 120; ++step)
    {
        // The drag lasts 120 x 16 = 1920 ms. Its first change, 16 ms in, is written at 816, the
        // next one, at 832, at 1632, and the rest 500 ms after the last change: three writes on
        // top of the first.
        nowMs += 16.0;
        processor->gain->setValueNotifyingHost ((float) step / 200.0f);
        at (nowMs);
    }
    // Read back from the parameter, because setValueNotifyingHost takes a position from 0 to 1
    // while the file holds the gain itself.
    const auto dragged = processor->gain->get();
    at (nowMs + 500.0);
    EXPECT_FLOAT_EQ (savedGain (stateFile ("plugin_state.bin")), dragged);
    EXPECT_LE (stateFiles->writesOf ("plugin_state"), 1 + 3) << "about once a second while it is dragged";
    EXPECT_GE (stateFiles->writesOf ("plugin_state"), 1 + 2);

    // A change back and forth leaves the same state: nothing to write.
    const auto writes = stateFiles->writesOf ("plugin_state");
    *processor->gain = 0.75f;
    *processor->gain = dragged;
    // The moment is past both delays, so the write is left out because the state is the same, not
    // because it is not yet due.
    at (nowMs + 1000.0);
    EXPECT_EQ (stateFiles->writesOf ("plugin_state"), writes);
}

TEST_F (HolderAutosave, AMuteIsWrittenAtOnceAndTheLiveInputShortlyAfter)
{
    const auto file = stateFile ("audio_device_state.xml");
    // This file was written during SetUp. Without it the checks below would have no earlier value
    // to compare with.
    ASSERT_EQ (savedMuteSwitch (file), "1") << "the first start's muted input";

    holder->shouldMuteInput = false;
    // Unmuting takes the ordinary path: pending first, with the old value still in the file, and
    // written after 500 ms.
    testsupport::pumpMessages (20); // the switch's change reaches the holder as a message
    EXPECT_TRUE (autosave().isPending (holder->getAudioDeviceStateAutosaveItem()));
    EXPECT_EQ (savedMuteSwitch (file), "1");
    at (nowMs + 500.0);
    EXPECT_EQ (savedMuteSwitch (file), "0");

    holder->shouldMuteInput = true;
    // The test's clock stands still here, so a write that waits for its delay could not have
    // happened.
    testsupport::pumpMessages (20);
    EXPECT_EQ (savedMuteSwitch (file), "1") << "written at once, without waiting";
    EXPECT_FALSE (autosave().isPending (holder->getAudioDeviceStateAutosaveItem()));
}

TEST_F (HolderAutosave, AChangeOffTheMessageThreadWritesNothingThereAndAllocatesNothing)
{
    if (! testsupport::ScopedAllocationCounter::isAvailable())
        GTEST_SKIP() << "no allocation counting in this build";

    // The same change on another thread, once for a processor no holder watches and once for the holder's.
    RecordingProcessor unwatched;
    // Returns the allocations and the locks of one parameter change made on a thread of its own.
    const auto changeOnAnotherThread = [] (juce::AudioParameterFloat& gain, float value)
    {
        // Start at -1 so that counts which were never filled in cannot pass for zero.
        long long allocations = -1, locks = -1;
        std::thread audio (
            [&]
            {
                // Created inside the thread, right before the change, so that starting the thread
                // is not part of the count.
                const testsupport::ScopedAllocationCounter counter;
                gain.setValueNotifyingHost (value);
                allocations = counter.getCount();
                locks = counter.getLockCount();
            });
        audio.join();
        return std::make_pair (allocations, locks);
    };

    // The baseline: the framework may take locks of its own for such a change, so the watched
    // processor is compared with this count rather than with zero.
    const auto alone = changeOnAnotherThread (*unwatched.gain, 0.3f);
    const auto watched = changeOnAnotherThread (*processor->gain, 0.3f);
    EXPECT_EQ (watched.first, 0) << "allocations";
    EXPECT_EQ (watched.second, alone.second) << "no lock beyond the framework's own";
    // The message loop has not run since the change, so this shows what the other thread did by
    // itself.
    EXPECT_FALSE (autosave().isPending (holder->getPluginStateAutosaveItem()));
    at (nowMs + 2000.0);
    EXPECT_EQ (stateFiles->writesOf ("plugin_state"), 0);
}

TEST_F (HolderAutosave, AProcessorReplacedByTheResetLeavesNoPendingWrite)
{
    *processor->gain = 0.9f;
    ASSERT_TRUE (autosave().isPending (holder->getPluginStateAutosaveItem()));
    // Has to drop the pending write together with the processor whose gain of 0.9 it was meant to
    // save.
    holder->deleteProcessor();
    EXPECT_FALSE (autosave().isPending (holder->getPluginStateAutosaveItem()));
    // Creating a processor must not count as a change either: two seconds later there is still no
    // state file.
    holder->createProcessor();
    at (nowMs + 2000.0);
    EXPECT_FALSE (stateFile ("plugin_state.bin").exists());

    // The new processor is watched.
    *processor->gain = 0.4f;
    at (nowMs + 500.0);
    EXPECT_FLOAT_EQ (savedGain (stateFile ("plugin_state.bin")), 0.4f);
}

TEST (StandaloneWindowAutosave, TheWindowsPositionIsWrittenShortlyAfterItMoves)
{
    SKIP_WITHOUT_DISPLAY();
    ScratchFolder scratch;
    double nowMs = juce::Time::getMillisecondCounterHiRes();
    auto window = std::make_unique<CustomStandaloneFilterWindow> (
        "Orvalent Crossfeed 2", juce::Colours::black, makeTestOptions (scratch.folder, true, nullptr, { 640, 480 }),
        [] {});
    auto& autosave = window->getPluginHolder()->getAutosave();
    autosave.setClock ([&nowMs] { return nowMs; });
    testsupport::pumpMessages (20);

    window->setTopLeftPosition (140, 110);
    testsupport::pumpMessages (20);
    // Asked from the window instead of assuming 140 and 110, since the window system may place it
    // differently.
    const auto position = window->getPositionToKeep();
    nowMs += 1000.0;
    autosave.writeDue();

    auto element = StandaloneStateFiles::readXml (scratch.folder.getChildFile ("window_state.xml"));
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getIntAttribute ("windowX"), position.x);
    EXPECT_EQ (element->getIntAttribute ("windowY"), position.y);
    // Closed while the clock variable and the folder still exist; the messages it leaves behind
    // are then run.
    window.reset();
    testsupport::pumpMessages (20);
}

TEST (ProcessorStateWatch, TheProductsParametersAndBothTreesAreWatchedAcrossARestoredState)
{
    // A second processor with a property set supplies the state that is restored further down.
    NEVOLimiterAudioProcessor other;
    other.getMainParameters().state.setProperty ("ui_editor_last_main_route", "graphs", nullptr);
    juce::MemoryBlock otherState;
    other.getStateInformation (otherState);

    NEVOLimiterAudioProcessor processor;
    int changes = 0;
    const ProcessorStateWatch watch (processor, [&changes] { ++changes; });

    struct Case
    {
        const char* name;
        std::function<void()> change;
    };

    // The order matters, as all cases run on one processor. The last one must follow the restored
    // state: it shows that the watch still hears the main tree after the restore.
    const Case cases[] {
        { "a parameter of the main tree",
          [&] { processor.getMainParameters().getParameter ("current_language")->setValueNotifyingHost (0.5f); } },
        { "a parameter of the crossfeed tree",
          [&]
          {
              auto* feedback = processor.getCrossfeedParameters().getParameter ("cf_feedback_param_db");
              feedback->setValueNotifyingHost (feedback->convertTo0to1 (12.0f));
          } },
        { "a property of the main state",
          [&] { processor.getMainParameters().state.setProperty ("ui_editor_main_w", 1100, nullptr); } },
        { "a child of the crossfeed state",
          [&] { processor.getCrossfeedParameters().state.appendChild (juce::ValueTree ("Extra"), nullptr); } },
        { "a restored state",
          [&] { processor.setStateInformation (otherState.getData(), (int) otherState.getSize()); } },
        { "a property of the state it restored",
          [&] { processor.getMainParameters().state.setProperty ("ui_editor_main_h", 700, nullptr); } },
    };

    for (const auto& c : cases)
    {
        // Each case has to raise the count, but by how much is left open, because one change may
        // be reported several times.
        const auto before = changes;
        c.change();
        EXPECT_GT (changes, before) << c.name;
    }

    // Off the message thread nothing is told there.
    const auto before = changes;
    std::thread elsewhere (
        [&] { processor.getMainParameters().getParameter ("current_language")->setValueNotifyingHost (0.0f); });
    // The count is read after the join and without pumping messages, so it covers what happened on
    // that thread.
    elsewhere.join();
    EXPECT_EQ (changes, before);
}

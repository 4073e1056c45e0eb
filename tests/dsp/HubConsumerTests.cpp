/*
 * Runs the visualization engine with real worker threads and checks when they sleep, wake and
 * publish as consumers come and go. All tests but one build a ThreadedHub, which feeds the same
 * tone to metering, waveform and polar analysis and then wakes the workers. The tests read the
 * outcome through the updated flags, the published values and the wake-up counters. Because the
 * workers run concurrently, a test first waits for a state, such as every worker resting, before
 * it takes a counter as its baseline or asserts that nothing was published.
 */
#include "HubTestSupport.h"
#include "AwaitCondition.h"
#include "dsp/VisualizationEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

// The hub's threads pass only for registered consumers and only while their rings hold audio;
// otherwise they rest until the audio thread, a registration, a prepare or the release wakes them.

namespace
{
struct ThreadedHub
{
    // The rings are declared before the engine because members are destroyed in reverse order: the
    // engine, which was given raw pointers to them, must go first.
    std::unique_ptr<MeteringRing> meteringRing = hubtest::makeMeteringRing();
    std::unique_ptr<WaveformRing> waveformRing = hubtest::makeWaveformRing();
    VisualizationEngine engine { VisualizationEngine::Workers::threaded };
    // Runs on across blocks, so the waveform frames of successive pushBlock calls carry
    // consecutive indices.
    std::int64_t nextIndex = 0;

    // The rings are attached before prepare, so the workers have them from their first pass.
    ThreadedHub()
    {
        engine.setMeteringRing (meteringRing.get());
        engine.setWaveformRing (waveformRing.get());
        engine.prepare (48000.0);
    }

    const VisualizationResults& results() const { return *engine.getResults(); }

    /** One audio block of a steady tone at the amplitude, pushed as the processor pushes it. */
    void pushBlock (float amplitude, int frames = 256)
    {
        for (int i = 0; i < frames; ++i)
        {
            // The sign flips from frame to frame while the magnitude stays at the amplitude, so
            // peak and RMS of a full window agree: 0.5 gives -0.5, 0.5, -0.5 and so on, both about
            // -6.02 dB.
            const auto sample = (i & 1) != 0 ? amplitude : -amplitude;
            const auto f = hubtest::frame (sample, sample, sample, sample);
            meteringRing->push (f);
            waveformRing->push (hubtest::toWaveform (f, nextIndex++));
            engine.pushPolarSample (sample, sample);
        }
        // One wake call follows the whole block rather than each frame, as an audio callback would
        // do it.
        engine.wakeWorkersWithWork();
    }

    // Meant for checks that nothing was published, so one set flag is enough. Metering record 0 is
    // left out here and in allUpdated; the flags are read one after another, not as a snapshot.
    bool anyUpdated() const
    {
        const auto& r = results();
        return r.polar.isUpdated() || r.metering[1].isUpdated() || r.metering[2].isUpdated() ||
               r.waveform[0].isUpdated() || r.waveform[1].isUpdated();
    }

    bool allUpdated() const
    {
        const auto& r = results();
        return r.polar.isUpdated() && r.metering[1].isUpdated() && r.metering[2].isUpdated() &&
               r.waveform[0].isUpdated() && r.waveform[1].isUpdated();
    }

    // Adds up the counters of five workers: one polar, two metering and two waveform. The sum
    // cannot tell which of them woke, so a test that needs to know reads the single counters.
    std::int64_t wakeUps()
    {
        auto sum = engine.getPolarThread().getNumWakeUps();
        for (int i = 0; i < 2; ++i)
            sum += engine.getMeteringThread (i)->getNumWakeUps() + engine.getWaveformThread (i)->getNumWakeUps();
        return sum;
    }
};

/** What every published value shows of a tone: its level in dB and its linear peak. */
struct Shown
{
    // Starts far below the -100 dB floor, so a loaded level replaces it, while a record that was
    // not updated can never pass for a loud one.
    float loudestMeteringDb = -1000.0f;
    float loudestPolarPeak = 0.0f;
    float loudestWaveformDb = -1000.0f;
};

// Reads only records whose flag is set and keeps the maximum of each kind, so a single loud value
// in one record is enough to show up.
Shown shownValues (const VisualizationResults& r)
{
    Shown shown;
    for (auto index : { 1u, 2u })
        if (r.metering[index].isUpdated())
            for (auto value : { MeteringResults::inputPeakLeft, MeteringResults::inputRmsLeft,
                                MeteringResults::outputPeakRight, MeteringResults::outputRmsRight })
                shown.loudestMeteringDb = std::max (shown.loudestMeteringDb, r.metering[index].load (value));

    if (r.polar.isUpdated())
        for (auto value : { PolarResults::peakLeft, PolarResults::peakRight, PolarResults::rmsLeft })
            shown.loudestPolarPeak = std::max (shown.loudestPolarPeak, r.polar.load (value));

    for (const auto& history : r.waveform)
        if (history.isUpdated())
        {
            // The newest point lies just before the write index. Adding the capacity first keeps
            // the sum from going negative at the wrap: write index 5 gives 4, and 0 gives
            // pointCapacity - 1.
            const auto last =
                (history.writeIndex.load() + WaveformHistory::pointCapacity - 1) % WaveformHistory::pointCapacity;
            shown.loudestWaveformDb = std::max (shown.loudestWaveformDb, history.inputLevel[(std::size_t) last].load());
        }
    return shown;
}
} // namespace

TEST (HubConsumers, ThreadsRestUntilAConsumerRegistersAndAgainOnceTheirRingsAreEmpty)
{
    ThreadedHub hub;
    // Wake-ups from the start of the threads must be over before the baseline is taken, or they
    // would be counted as caused by the push.
    ASSERT_TRUE (testsupport::awaitCondition ([&] { return hub.engine.areAllWorkersResting(); }));

    // Audio without a consumer: nobody is woken, nothing published.
    const auto wakeUps = hub.wakeUps();
    hub.pushBlock (0.5f);
    EXPECT_EQ (hub.wakeUps(), wakeUps);
    EXPECT_FALSE (hub.anyUpdated());

    // The handle has to stay in scope, since its destruction ends the registration.
    auto consumer = hub.engine.registerConsumer();
    EXPECT_EQ (hub.engine.getNumConsumers(), 1);
    ASSERT_TRUE (testsupport::awaitCondition ([&] { return hub.wakeUps() >= wakeUps + 5; }))
        << "the registration wakes all five";
    ASSERT_TRUE (testsupport::awaitCondition ([&] { return hub.engine.areAllWorkersResting(); }))
        << "they find only the backlog, which they drop, and rest again";
    EXPECT_FALSE (hub.anyUpdated());

    // The audio thread's push wakes each of them; they publish, drain and rest again.
    const auto beforePush = hub.wakeUps();
    hub.pushBlock (0.5f);
    ASSERT_TRUE (testsupport::awaitCondition ([&] { return hub.allUpdated(); }));
    ASSERT_TRUE (testsupport::awaitCondition ([&] { return hub.engine.areAllWorkersResting(); }));
    // At least five, not exactly five: a worker may be woken more than once without breaking the
    // rule tested here.
    EXPECT_GE (hub.wakeUps(), beforePush + 5);

    const auto shown = shownValues (hub.results());
    EXPECT_NEAR (shown.loudestPolarPeak, 0.5f, 1.0e-6f);
    // The newest waveform point is compared with 20 * log10 (0.5), about -6.02 dB.
    EXPECT_NEAR (shown.loudestWaveformDb, (float) hubtest::levelDb (0.5), 1.0e-4f);
}

TEST (HubConsumers, ANewConsumerSeesNothingOfTheToneThatWaitedUnread)
{
    ThreadedHub hub;
    {
        // The inner scope ends this registration by destroying the handle, which brings the count
        // back to zero.
        auto first = hub.engine.registerConsumer();
        hub.pushBlock (0.01f);
        ASSERT_TRUE (testsupport::awaitCondition ([&] { return hub.allUpdated(); }));
    }
    EXPECT_EQ (hub.engine.getNumConsumers(), 0);
    ASSERT_TRUE (testsupport::awaitCondition ([&] { return hub.engine.areAllWorkersResting() && ! hub.anyUpdated(); }))
        << "the last consumer's leaving clears the flags as release does";

    // A loud tone waits unread in every ring.
    for (int block = 0; block < 16; ++block)
        hub.pushBlock (0.9f);
    // Sixteen blocks of 256 frames leave 4096 loud frames behind, and without a consumer none of
    // them may be published.
    EXPECT_FALSE (hub.anyUpdated());

    auto second = hub.engine.registerConsumer();
    // The two tones lie about 39 dB apart, at -0.92 dB and -40 dB, so the 1 dB margin used below
    // separates them clearly.
    const auto loudDb = (float) hubtest::levelDb (0.9);
    const auto quietDb = (float) hubtest::levelDb (0.01);

    // A quiet tone follows. Whatever shows an updated flag from now on shows the quiet tone only.
    auto sawLoud = false;
    // Each poll also pushes another quiet block, so the audio keeps flowing while the test waits.
    ASSERT_TRUE (testsupport::awaitCondition (
        [&]
        {
            hub.pushBlock (0.01f);
            const auto shown = shownValues (hub.results());
            // Latches once set, so a loud value seen in a single poll still fails the test after
            // later polls read quiet. The polar limit is linear: 0.02 is twice the quiet
            // amplitude.
            sawLoud = sawLoud || shown.loudestMeteringDb > quietDb + 1.0f || shown.loudestPolarPeak > 0.02f ||
                      shown.loudestWaveformDb > quietDb + 1.0f;
            std::this_thread::sleep_for (std::chrono::milliseconds (5)); // the audio's own pace
            // The values were read before the sleep and the flags are read after it. If the
            // metering flags were set in between, the level is still -1000 and fails the
            // comparison, so the wait goes on until quiet levels were really read.
            return hub.allUpdated() && std::abs (shown.loudestMeteringDb - quietDb) < 0.01f;
        }));
    EXPECT_FALSE (sawLoud) << "loud is " << loudDb << " dB";
}

TEST (HubConsumers, ConsumersCountTheirRegistrationsAndLeaveOnce)
{
    // Only the counting of registrations is tested, so no threads are wanted and the engine is
    // never prepared.
    VisualizationEngine engine (VisualizationEngine::Workers::drivenByCaller);
    auto a = engine.registerConsumer();
    auto b = engine.registerConsumer();
    EXPECT_EQ (engine.getNumConsumers(), 2);

    // Moving hands the registration over without adding one, so the count stays at two and the
    // source no longer holds any.
    auto moved = std::move (a);
    EXPECT_FALSE (a.isRegistered());
    EXPECT_TRUE (moved.isRegistered());
    EXPECT_EQ (engine.getNumConsumers(), 2);

    moved.leave();
    // The second call must not count down again: two consumers become one, not zero.
    moved.leave();
    EXPECT_EQ (engine.getNumConsumers(), 1);
    // Assigning an empty consumer gives up the registration that b held.
    b = VisualizationEngine::Consumer {};
    EXPECT_EQ (engine.getNumConsumers(), 0);
}

TEST (HubConsumers, AReleaseStopsRestingThreadsAndAPrepareRestartsThem)
{
    ThreadedHub hub;
    // This registration outlives the release and the prepare; the results after the restart appear
    // without a new one.
    auto consumer = hub.engine.registerConsumer();
    ASSERT_TRUE (testsupport::awaitCondition ([&] { return hub.engine.areAllWorkersResting(); }));

    hub.engine.release();
    EXPECT_FALSE (hub.engine.getPolarThread().isThreadRunning());
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FALSE (hub.engine.getMeteringThread (i)->isThreadRunning());
        EXPECT_FALSE (hub.engine.getWaveformThread (i)->isThreadRunning());
    }

    ASSERT_TRUE (hub.engine.prepare (96000.0));
    hub.pushBlock (0.5f);
    ASSERT_TRUE (testsupport::awaitCondition ([&] { return hub.allUpdated(); }));
    // The 0.3 s window at 96 kHz is 0.3 * 96000 = 28800 frames, which shows that the new rate was
    // taken over; at 48 kHz it would be 14400.
    EXPECT_EQ (hub.engine.getMeteringThread (0)->getWindowLength(), 28800);
}

TEST (HubConsumers, OnlyTheThreadsWhoseResultsAreReadPass)
{
    ThreadedHub hub;
    ASSERT_TRUE (testsupport::awaitCondition ([&] { return hub.engine.areAllWorkersResting(); }));
    auto& polar = hub.engine.getPolarThread();
    auto& waveform = *hub.engine.getWaveformThread (0);
    const auto polarWakeUps = polar.getNumWakeUps();
    const auto waveformWakeUps = waveform.getNumWakeUps() + hub.engine.getWaveformThread (1)->getNumWakeUps();

    // A metering reader: only the metering threads publish; the others are never woken.
    auto meters = hub.engine.registerConsumer (VisualizationEngine::meteringResults);
    // Index 1 counts the readers of metering results and index 2 those of waveform results.
    EXPECT_EQ (hub.engine.getNumReaders (1), 1);
    EXPECT_EQ (hub.engine.getNumReaders (0), 0);
    EXPECT_EQ (hub.engine.getNumReaders (2), 0);
    for (int block = 0; block < 4; ++block)
        hub.pushBlock (0.5f);
    const auto& r = hub.results();
    ASSERT_TRUE (testsupport::awaitCondition ([&] { return r.metering[1].isUpdated() && r.metering[2].isUpdated(); }));
    ASSERT_TRUE (testsupport::awaitCondition ([&] { return hub.engine.areAllWorkersResting(); }));
    // Exact equality is meant here: even one needless wake of a thread without a reader is a
    // failure.
    EXPECT_EQ (polar.getNumWakeUps(), polarWakeUps);
    EXPECT_EQ (waveform.getNumWakeUps() + hub.engine.getWaveformThread (1)->getNumWakeUps(), waveformWakeUps);
    EXPECT_FALSE (r.polar.isUpdated());
    EXPECT_FALSE (r.waveform[0].isUpdated() || r.waveform[1].isUpdated());

    // A waveform reader wakes the waveform threads, which then follow the audio.
    auto waves = hub.engine.registerConsumer (VisualizationEngine::waveformResults);
    ASSERT_TRUE (testsupport::awaitCondition (
        [&]
        { return waveform.getNumWakeUps() + hub.engine.getWaveformThread (1)->getNumWakeUps() > waveformWakeUps; }));
    // A new block is needed, because a new consumer is not shown the audio that waited before it
    // registered.
    hub.pushBlock (0.5f);
    ASSERT_TRUE (testsupport::awaitCondition ([&] { return r.waveform[0].isUpdated() && r.waveform[1].isUpdated(); }));
    EXPECT_FALSE (r.polar.isUpdated());
    EXPECT_EQ (polar.getNumWakeUps(), polarWakeUps);

    // When it leaves, its flags are cleared and the metering threads go on.
    waves.leave();
    EXPECT_EQ (hub.engine.getNumReaders (2), 0);
    ASSERT_TRUE (testsupport::awaitCondition ([&] { return hub.engine.getWaveformThread (0)->isResting(); }));
    EXPECT_FALSE (r.waveform[0].isUpdated() || r.waveform[1].isUpdated());
    EXPECT_TRUE (r.metering[1].isUpdated());
    EXPECT_EQ (hub.engine.getNumConsumers(), 1);
}

TEST (HubConsumers, ARestartClearsWhatTheMetersPublishedAndTheyMeasureOnlyTheAudioAfterIt)
{
    ThreadedHub hub;
    auto meters = hub.engine.registerConsumer (VisualizationEngine::meteringResults);
    const auto& r = hub.results();
    // Two conditions for two uses: either flag breaks a claim that nothing was published, while a
    // wait must see both.
    const auto published = [&r] { return r.metering[1].isUpdated() || r.metering[2].isUpdated(); };
    const auto bothPublished = [&r] { return r.metering[1].isUpdated() && r.metering[2].isUpdated(); };
    const auto resting = [&hub] { return hub.engine.areAllWorkersResting(); };

    for (int block = 0; block < 16; ++block)
        hub.pushBlock (0.9f);
    // Publication is awaited before rest, since resting threads alone do not prove that the tone
    // was measured.
    ASSERT_TRUE (testsupport::awaitCondition (bothPublished));
    ASSERT_TRUE (testsupport::awaitCondition (resting));
    EXPECT_NEAR (r.metering[1].load (MeteringResults::inputPeakLeft), hubtest::levelDb (0.9), 1.0e-3);

    const auto wakeUps = hub.wakeUps();
    hub.engine.restartMeasurement (VisualizationEngine::meteringResults);
    EXPECT_FALSE (published()) << "cleared at once";
    // Both halves count: the two extra wake-ups show that the metering threads took up the
    // restart, and the rest shows that they finished it before the flags are read again.
    ASSERT_TRUE (testsupport::awaitCondition ([&] { return hub.wakeUps() >= wakeUps + 2 && resting(); }))
        << "the metering threads are woken to start afresh";
    EXPECT_FALSE (published()) << "and nothing is published without new audio";
    EXPECT_EQ (hub.engine.getNumReaders (1), 1) << "the consumer stays";

    // One quiet block: its first publication shows the quiet block alone, not the loud tone's fall.
    hub.pushBlock (0.01f);
    ASSERT_TRUE (testsupport::awaitCondition (bothPublished));
    ASSERT_TRUE (testsupport::awaitCondition (resting));
    const auto quietDb = (float) hubtest::levelDb (0.01);
    for (auto index : { 1u, 2u })
    {
        const auto& record = r.metering[index];
        for (auto peak : { MeteringResults::inputPeakLeft, MeteringResults::outputPeakRight })
            EXPECT_NEAR (record.load (peak), quietDb, 1.0e-3f) << index;
        // The quiet block fills only 256 of the window's 14400 frames at 48 kHz, so its RMS stays
        // below its peak. The 4096 loud frames, had they remained, would lift it to about -6 dB.
        for (auto rms : { MeteringResults::inputRmsLeft, MeteringResults::outputRmsRight })
            EXPECT_LT (record.load (rms), quietDb) << index << ": no loud tone left in the 0.3 s window";
    }

    // Results nobody reads are only cleared.
    hub.engine.restartMeasurement (VisualizationEngine::waveformResults);
    // Restarting one kind of result must leave the flags of the other kinds alone.
    EXPECT_TRUE (r.metering[1].isUpdated());
}

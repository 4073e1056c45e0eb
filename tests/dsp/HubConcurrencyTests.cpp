/*
 * Runs the visualization engine's worker threads against live producers and readers, then checks
 * that they publish finite values and stop properly. One helper thread pushes frames into both
 * rings and the polar feed and wakes the workers, while another copies the published records and
 * counts values that are not finite. The test thread waits for results by polling with a time
 * limit. The rings have to be set before prepare, and the helper threads must end before the
 * engine and rings they refer to.
 */
#include "dsp/VisualizationEngine.h"
#include "HubTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace
{
/** A thread that repeats step until stopped, at the latest when it is destroyed; owners declare it last. */
class RepeatingThread
{
public:
    // Call this once per object. The thread keeps a pointer to this object, and assigning over a
    // thread that is still joinable would terminate the program.
    void start (std::function<void()> step)
    {
        thread = std::thread (
            [this, step = std::move (step)]
            {
                while (keepGoing)
                {
                    step();
                    std::this_thread::yield();
                }
            });
    }

    ~RepeatingThread() { stop(); }

    // Waits for the step in progress to finish. Calling it again does nothing more, so a test may
    // stop the loop early and the destructor can still call it. The flag is never set back, so a
    // stopped object cannot repeat steps again.
    void stop()
    {
        keepGoing = false;
        if (thread.joinable())
            thread.join();
    }

private:
    std::atomic<bool> keepGoing { true };
    std::thread thread;
};

/** Plays the audio thread: blocks of a steady signal into both rings and the polar feed. */
struct AudioThreadStandIn
{
    MeteringRing& metering;
    WaveformRing& waveform;
    VisualizationEngine& engine;
    std::atomic<std::int64_t> framesWritten { 0 };
    // Needs no atomic because only the loop thread uses it once started; framesWritten is atomic
    // because the test thread reads it.
    std::int64_t index = 0;
    // Declared last, so it is destroyed first and joins before the members used by writeBlock go
    // away.
    RepeatingThread loop;

    AudioThreadStandIn (MeteringRing& m, WaveformRing& w, VisualizationEngine& e)
        : metering (m), waveform (w), engine (e)
    {
        loop.start ([this] { writeBlock(); });
    }

    void writeBlock()
    {
        for (int i = 0; i < 512; ++i, ++index)
        {
            // The sign alternates while the magnitude stays at 0.5, which gives a constant peak
            // level. The second pair of values is half the first, a difference of 20 log10 (2) =
            // 6.0206 dB.
            const auto sample = (index & 1) != 0 ? 0.5f : -0.5f;
            const auto f = hubtest::frame (sample, sample, sample * 0.5f, sample * 0.5f, 0.5f, 0.5f);
            metering.push (f);
            waveform.push (hubtest::toWaveform (f, index));
            engine.pushPolarSample (sample, -sample);
        }
        engine.wakeWorkersWithWork();
        framesWritten += 512;
    }
};

/** Plays the editor's timers: copies every published record while the workers write them. */
struct ResultReader
{
    const VisualizationResults& results;
    std::atomic<int> nonFiniteValues { 0 };
    RepeatingThread loop;

    explicit ResultReader (const VisualizationResults& r) : results (r)
    {
        loop.start ([this] { copyRecords(); });
    }

    void copyRecords()
    {
        // Records that have not been published yet are skipped, so their initial contents do not
        // count.
        for (const auto& record : results.metering)
            if (record.isUpdated())
                for (auto value : record.loadAll())
                    nonFiniteValues += std::isfinite (value) ? 0 : 1;

        if (results.polar.isUpdated())
            for (auto value : results.polar.loadAll())
                nonFiniteValues += std::isfinite (value) ? 0 : 1;

        for (const auto& history : results.waveform)
            if (history.isUpdated())
            {
                // writeIndex names the slot to be written next, so the newest point is one before
                // it. Adding the capacity first keeps the index from going negative: a writeIndex
                // of 0 gives pointCapacity - 1.
                const auto last =
                    (history.writeIndex.load() + WaveformHistory::pointCapacity - 1) % WaveformHistory::pointCapacity;
                nonFiniteValues += std::isfinite (history.inputLevel[(std::size_t) last].load()) ? 0 : 1;
            }
    }
};

bool allPublished (const VisualizationResults& results)
{
    return results.polar.isUpdated() && results.metering[1].isUpdated() && results.metering[2].isUpdated() &&
           results.waveform[0].pointsWritten.load() >= 2 && results.waveform[1].pointsWritten.load() >= 2;
}
} // namespace

TEST (AnalysisHubThreads, RunBesideTheAudioThreadAndTheReadersAndStopOnRelease)
{
    auto meteringRing = hubtest::makeMeteringRing();
    auto waveformRing = hubtest::makeWaveformRing();
    VisualizationEngine engine;
    engine.setMeteringRing (meteringRing.get());
    engine.setWaveformRing (waveformRing.get());
    ASSERT_TRUE (engine.prepare (44100.0));
    const auto consumer = engine.registerConsumer();

    const auto& results = *engine.getResults();
    // Both helpers are declared after the engine and the rings, so they are joined before those
    // are destroyed, even when an ASSERT leaves the test early.
    ResultReader reader (results);
    AudioThreadStandIn audio (*meteringRing, *waveformRing, engine);

    ASSERT_TRUE (testsupport::pumpUntil ([&] { return allPublished (results); }, 60000));

    // A later prepare while everything runs: the metering threads resize their windows themselves.
    engine.setMeteringRing (meteringRing.get());
    engine.setWaveformRing (waveformRing.get());
    ASSERT_TRUE (engine.prepare (96000.0));
    EXPECT_TRUE (testsupport::pumpUntil (
        [&]
        {
            // 28800 frames are 0.3 s at 96 kHz. Polling is needed because the new length appears
            // only once each thread has handled the change.
            return engine.getMeteringThread (0)->getWindowLength() == 28800 &&
                   engine.getMeteringThread (1)->getWindowLength() == 28800;
        },
        60000));

    // The steady signal shows in the published values once the meters have settled.
    EXPECT_TRUE (testsupport::pumpUntil (
        [&]
        {
            const auto& record = results.metering[1];
            return std::abs (record.load (MeteringResults::inputPeakLeft) - (float) hubtest::levelDb (0.5)) < 1.0e-3 &&
                   std::abs (record.load (MeteringResults::reductionPeakRight) - 6.0206f) < 1.0e-3;
        },
        60000));

    // The producer and the reader are still running here, so the workers have to stop while frames
    // keep arriving and results are being read.
    engine.release();
    EXPECT_FALSE (engine.getPolarThread().isThreadRunning());
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FALSE (engine.getMeteringThread (i)->isThreadRunning());
        EXPECT_FALSE (engine.getWaveformThread (i)->isThreadRunning());
    }

    // Joining both loops first makes the counters final before they are checked.
    audio.loop.stop();
    reader.loop.stop();
    EXPECT_EQ (reader.nonFiniteValues.load(), 0);
    EXPECT_GT (audio.framesWritten.load(), 0);
}

TEST (AnalysisHubThreads, AnEngineDestroyedWhileItsThreadsRunStopsThemFirst)
{
    auto meteringRing = hubtest::makeMeteringRing();
    auto waveformRing = hubtest::makeWaveformRing();

    for (int round = 0; round < 3; ++round)
    {
        // A new engine each round reuses the same rings, which outlive all of them.
        auto engine = std::make_unique<VisualizationEngine>();
        engine->setMeteringRing (meteringRing.get());
        engine->setWaveformRing (waveformRing.get());
        ASSERT_TRUE (engine->prepare (48000.0));
        auto consumer = engine->registerConsumer();

        AudioThreadStandIn audio (*meteringRing, *waveformRing, *engine);
        ASSERT_TRUE (testsupport::pumpUntil ([&] { return allPublished (*engine->getResults()); }, 60000))
            << "round " << round;

        // The audio side stops before its hub goes, as the processor's destructor runs after the last block.
        audio.loop.stop();
        // The consumer object stays in scope until the round ends, so it has to leave before the
        // engine it registered with is destroyed.
        consumer.leave();
        // No release comes first: destroying the engine alone has to stop the workers that are
        // still running.
        engine.reset();
    }
}

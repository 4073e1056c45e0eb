/*
 * Checks a metering worker against a slow, direct computation of the same figures. Frames are
 * pushed into a MeteringRing, processPass takes what waits there, and the Pass it returns gives
 * the measured and the smoothed values, while the results record shows what was published.
 * MeteringReference keeps the frames it is given and works out the twelve values from them afresh.
 * A worker needs a ring and a call to prepareToRun before a pass can take frames. The tests call
 * processPass themselves, so each pass runs on the test's own thread and its contents are known
 * exactly.
 */
#include "dsp/MeteringProcessingThread.h"
#include "dsp/AnalysisRings.h"
#include "dsp/VisualizationEngine.h"
#include "HubTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using hubtest::frame;
using NEVOVisualization::MeteringProcessingThread;

namespace
{
// Near 100 dB neighbouring floats lie about 7.6e-6 apart, so this leaves room for rounding in the
// float results.
constexpr double toleranceDb = 1.0e-4;

/** Every frame a metering thread has been given, and the figures a pass over them must give. */
struct MeteringReference
{
    // Window length in frames. It is also the divisor of every mean, even while fewer frames than
    // this have arrived.
    int length;
    // Nothing is dropped from here, because a window can reach back over several earlier batches.
    std::vector<MeteringFrame> history;

    // Call this in the order the frames are pushed, and before expected() for the same batch. The
    // batch's start index has to be read from history.size() beforehand.
    void add (const std::vector<MeteringFrame>& frames)
    {
        history.insert (history.end(), frames.begin(), frames.end());
    }

    /** The twelve values of a pass that took the frames from batchBegin to the end. */
    MeteringResults::Values expected (std::size_t batchBegin) const
    {
        using R = MeteringResults;
        // The sums and logarithms stay in double and are narrowed to float only at the end. The
        // first eight values start from the floor and the other four from 0, so an empty batch
        // leaves its peaks there.
        std::array<double, 12> v {};
        for (int i = 0; i < 8; ++i)
            v[(std::size_t) i] = hubtest::floorDb;

        // Peaks cover this pass's batch alone, unlike the window sums below, which ignore where
        // the batch began.
        for (auto i = batchBegin; i < history.size(); ++i)
        {
            const auto& f = history[i];
            v[R::inputPeakLeft] = std::max (v[R::inputPeakLeft], hubtest::levelDb (f.inputLeft));
            v[R::inputPeakRight] = std::max (v[R::inputPeakRight], hubtest::levelDb (f.inputRight));
            v[R::outputPeakLeft] = std::max (v[R::outputPeakLeft], hubtest::levelDb (f.outputLeft));
            v[R::outputPeakRight] = std::max (v[R::outputPeakRight], hubtest::levelDb (f.outputRight));
            v[R::reductionPeakLeft] = std::max (v[R::reductionPeakLeft], hubtest::reductionDb (f.gainLeft));
            v[R::reductionPeakRight] = std::max (v[R::reductionPeakRight], hubtest::reductionDb (f.gainRight));
        }

        // The window holds the last `length` frames; before the first frame it holds silence at unity gain.
        std::array<double, 6> sums {};
        // Walks back from the newest frame. With 1000 frames and a length of 14400, the steps from
        // k = 1000 on find no frame and add zero power and a gain of 1.
        for (int k = 0; k < length; ++k)
        {
            // The index is signed because it has to go below zero; in size_t it would wrap to a
            // huge value and pass the test on the next line.
            const auto index = (std::ptrdiff_t) history.size() - 1 - k;
            const auto f = index >= 0 ? history[(std::size_t) index] : frame (0, 0, 0, 0, 1, 1);
            sums[0] += (double) f.inputLeft * f.inputLeft;
            sums[1] += (double) f.inputRight * f.inputRight;
            sums[2] += (double) f.outputLeft * f.outputLeft;
            sums[3] += (double) f.outputRight * f.outputRight;
            // Gains are averaged as linear factors and turned into dB afterwards, which differs
            // from averaging the reductions in dB.
            sums[4] += hubtest::clampedGain (f.gainLeft);
            sums[5] += hubtest::clampedGain (f.gainRight);
        }

        v[R::inputRmsLeft] = hubtest::rmsDb (sums[0], length);
        v[R::inputRmsRight] = hubtest::rmsDb (sums[1], length);
        v[R::outputRmsLeft] = hubtest::rmsDb (sums[2], length);
        v[R::outputRmsRight] = hubtest::rmsDb (sums[3], length);
        for (int side = 0; side < 2; ++side)
        {
            // The small offset keeps the logarithm away from zero. A window with no gain at all
            // gives exactly 1.0e-6 and so reads 100 dB, while unity gain gives about -0.0000087
            // dB, well inside the tolerance.
            const auto average = sums[(std::size_t) (4 + side)] / length + 1.0e-6;
            v[(std::size_t) (R::reductionAverageLeft + side)] = average > 1.0e-6 ? -20.0 * std::log10 (average) : 100.0;
        }

        MeteringResults::Values result {};
        for (std::size_t i = 0; i < v.size(); ++i)
            result[i] = (float) v[i];
        return result;
    }
};

void expectValues (const MeteringResults::Values& actual, const MeteringResults::Values& expected,
                   const std::string& what)
{
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], toleranceDb) << what << ", value " << i;
}

// The order of the members matters: the thread and the record are set up from results, so it must
// come before them, and it is destroyed after them.
struct MeteringFixture : ::testing::Test
{
    std::unique_ptr<VisualizationResults> results = std::make_unique<VisualizationResults>();
    std::unique_ptr<MeteringRing> ring = hubtest::makeMeteringRing();
    // Kind 6 reads the ring through slot 6 and publishes into record 1, which is why the tests
    // below name those two numbers.
    MeteringProcessingThread thread { 6, results.get() };
    const MeteringResults& record = results->metering[1];

    // Tests of a worker without a ring call prepareToRun on their own instead.
    void prepare (double rate)
    {
        thread.setRing (ring.get());
        thread.prepareToRun (rate);
    }

    // The time given as now is what the record later reports as its timestamp.
    MeteringProcessingThread::Pass feedAndPass (const std::vector<MeteringFrame>& frames, std::int64_t now = 1)
    {
        hubtest::push (*ring, frames);
        return thread.processPass (now);
    }
};
} // namespace

// The length is 0.3 times the rate, rounded, and at least one frame: 44100 gives 13230, 5 gives
// 1.5 and so 2, and 1 gives 0.3 and so 1. Zero, negative and NaN rates also end at one frame.
TEST (MeteringWindow, LastsThreeTenthsOfASecondAtTheThreadsRate)
{
    struct Case
    {
        double rate;
        int frames;
    };
    for (const auto& c : { Case { 44100.0, 13230 }, Case { 48000.0, 14400 }, Case { 96000.0, 28800 },
                           Case { 192000.0, 57600 }, Case { 5.0, 2 }, Case { 1.0, 1 }, Case { 0.0, 1 },
                           Case { -48000.0, 1 }, Case { std::numeric_limits<double>::quiet_NaN(), 1 } })
    {
        EXPECT_EQ (MeteringProcessingThread::windowLengthFor (c.rate), c.frames) << "rate " << c.rate;

        MeteringProcessingThread thread (6, nullptr);
        thread.prepareToRun (c.rate);
        EXPECT_EQ (thread.getWindowLength(), c.frames) << "rate " << c.rate;
    }
}

TEST_F (MeteringFixture, ANewRateResizesTheWindowsAtTheNextPassAndKeepsTheSmoothers)
{
    prepare (44100.0);
    // More frames than the old window holds, so it is full of 0.5 when the rate changes.
    feedAndPass (std::vector<MeteringFrame> (20000, frame (0.5f, 0.5f, 0.5f, 0.5f)));
    ASSERT_EQ (thread.getWindowLength(), 13230);
    const auto peakBefore = record.load (MeteringResults::inputPeakLeft);

    thread.setSampleRate (96000.0);
    EXPECT_EQ (thread.getWindowLength(), 13230) << "the worker owns the windows; it resizes them itself";

    // The rebuilt window starts empty and holds only what came after the change.
    const std::vector<MeteringFrame> after (1000, frame (0.25f, 0.25f, 0.25f, 0.25f, 0.5f, 0.5f));
    // The 1000 new frames share a window of 28800, so the input RMS is 10 log10 (0.0625 * 1000 /
    // 28800), about -26.6 dB. Frames left over from the old window would raise it well above that.
    const auto pass = feedAndPass (after);
    EXPECT_EQ (thread.getWindowLength(), 28800);

    MeteringReference reference { 28800, after };
    const auto expected = reference.expected (0);
    for (auto index :
         { MeteringResults::inputRmsLeft, MeteringResults::outputRmsRight, MeteringResults::reductionAverageLeft })
        EXPECT_NEAR (pass.measured[(std::size_t) index], expected[(std::size_t) index], toleranceDb)
            << "value " << index;

    // The 0.5 peak fell towards -12 dB over its ramp: the smoother went on from where it was.
    EXPECT_FLOAT_EQ (peakBefore, (float) hubtest::levelDb (0.5));
    EXPECT_LT (pass.smoothed[MeteringResults::inputPeakLeft], peakBefore);
    EXPECT_GT (pass.smoothed[MeteringResults::inputPeakLeft], (float) hubtest::levelDb (0.25));
}

// Gains above 1 count as 1 and give no reduction, a half gives 6.02 dB, and zero, negative or
// vanishing gains read 100 dB.
TEST_F (MeteringFixture, TurnsGainsIntoReduction)
{
    prepare (48000.0);
    struct Case
    {
        float gain;
        float reductionDb; // 20 log10 2 = 6.0206 dB
    };
    for (const auto& c : { Case { 1.0f, 0.0f }, Case { 1.7f, 0.0f }, Case { 0.5f, 6.0206f }, Case { 0.0f, 100.0f },
                           Case { -0.25f, 100.0f }, Case { 1.0e-6f, 100.0f } })
    {
        // A new worker for each gain keeps the smoothing of the previous case out of the result.
        // Skipping the backlog of slot 6 then leaves it just the one frame pushed below.
        MeteringProcessingThread fresh (6, results.get());
        fresh.setRing (ring.get());
        fresh.prepareToRun (48000.0);
        ring->skipBacklog (6);

        hubtest::push (*ring, { frame (0, 0, 0, 0, c.gain, c.gain) });
        const auto pass = fresh.processPass (1);

        ASSERT_EQ (pass.entriesTaken, 1) << "gain " << c.gain;
        EXPECT_NEAR (record.load (MeteringResults::reductionPeakLeft), c.reductionDb, 1.0e-4) << "gain " << c.gain;
        EXPECT_NEAR (record.load (MeteringResults::reductionPeakRight), c.reductionDb, 1.0e-4) << "gain " << c.gain;
    }
}

TEST_F (MeteringFixture, BatchPeaksAndWindowSumsMatchADirectComputation)
{
    prepare (48000.0);
    MeteringReference reference { 14400, {} };
    auto seed = 11u;

    // The first three batches add up to 8073 frames, so the window of 14400 is still partly
    // silence. The batch of 20000 replaces it whole, and the last ones check full and partial
    // replacement.
    for (const auto batchSize : { 3072, 5000, 1, 20000, 14400, 777 })
    {
        const auto frames = hubtest::randomFrames (batchSize, seed++);
        // Taken before the frames are added, so it is the index of the batch's first frame.
        const auto begin = reference.history.size();
        reference.add (frames);

        const auto pass = feedAndPass (frames);
        ASSERT_EQ (pass.entriesTaken, batchSize);
        expectValues (pass.measured, reference.expected (begin), "batch of " + std::to_string (batchSize));
    }
}

TEST_F (MeteringFixture, PublishesASteadySignalExactlyAfterSixPasses)
{
    prepare (48000.0);
    const std::vector<MeteringFrame> steady (3072, frame (0.5f, -0.25f, 0.8f, 0.1f, 0.7f, 0.9f));
    MeteringReference reference { 14400, {} };

    // Fill the window first, so every pass measures the same figures.
    const std::vector<MeteringFrame> fill (14400, steady.front());
    reference.add (fill);
    feedAndPass (fill);

    // Counting starts at 2 because the fill above was the first pass.
    for (int pass = 2; pass <= 6; ++pass)
    {
        reference.add (steady);
        const auto result = feedAndPass (steady, 1000 + pass);

        if (pass == 5)
        {
            // The target is the level of 0.5, about -6.02 dB, and the fifth pass must still be
            // clearly short of it.
            EXPECT_LT (result.smoothed[MeteringResults::inputRmsLeft], -6.5f) << "the RMS ramp takes six passes";
        }
    }

    const auto expected = reference.expected (reference.history.size() - steady.size());
    // Reads the record rather than the returned pass, so this also shows that the smoothed values
    // were published.
    expectValues (record.loadAll(), expected, "after six passes");
    EXPECT_TRUE (record.isUpdated());
    EXPECT_EQ (record.getTimestamp(), 1006);
}

TEST_F (MeteringFixture, FallsToTheFloorOnSilence)
{
    prepare (48000.0);
    feedAndPass (std::vector<MeteringFrame> (14400, frame (0.9f, 0.9f, 0.9f, 0.9f, 0.5f, 0.5f)));

    // One window of silence empties it; later passes get a little more silence each.
    const std::vector<MeteringFrame> silence (14400, frame (0, 0, 0, 0));
    // A pass with nothing waiting is idle and would not move the ramps, so each later pass needs a
    // few frames.
    const std::vector<MeteringFrame> moreSilence (100, frame (0, 0, 0, 0));

    for (int pass = 1; pass <= 6; ++pass)
    {
        const auto result = feedAndPass (pass == 1 ? silence : moreSilence);
        const auto& v = result.smoothed;

        for (auto peak : { MeteringResults::inputPeakLeft, MeteringResults::inputPeakRight,
                           MeteringResults::outputPeakLeft, MeteringResults::outputPeakRight })
        {
            // Three steps of ramp: at the floor from the third pass on, not before.
            EXPECT_EQ (v[(std::size_t) peak] == -100.0f, pass >= 3) << "pass " << pass << ", value " << peak;
        }

        for (auto rms : { MeteringResults::inputRmsLeft, MeteringResults::inputRmsRight, MeteringResults::outputRmsLeft,
                          MeteringResults::outputRmsRight })
        {
            // The comparison works both ways: passes 1 to 5 must not be at the floor yet, and pass
            // 6 must be.
            EXPECT_EQ (v[(std::size_t) rms] == -100.0f, pass >= 6) << "pass " << pass << ", value " << rms;
        }

        // The reduction peak belongs to the batch alone, so the earlier gain of 0.5 is gone at the
        // first silent pass.
        EXPECT_EQ (result.measured[MeteringResults::reductionPeakLeft], 0.0f) << "pass " << pass;
    }
}

TEST_F (MeteringFixture, TakesEverythingWaitingInOnePass)
{
    prepare (192000.0);
    const auto frames = hubtest::randomFrames (MeteringRing::capacity - 1, 5);

    const auto pass = feedAndPass (frames);
    EXPECT_EQ (pass.entriesTaken, MeteringRing::capacity - 1);
    EXPECT_EQ (ring->getNumAvailable (6), 0);

    MeteringReference reference { 57600, frames };
    expectValues (pass.measured, reference.expected (0), "a full ring");
}

TEST_F (MeteringFixture, AnIdlePassPublishesNothing)
{
    // No ring is set yet, so the pass has to report idle instead of reading one.
    thread.prepareToRun (48000.0);
    EXPECT_TRUE (thread.processPass (1).idle) << "no ring";

    thread.setRing (ring.get());
    EXPECT_TRUE (thread.processPass (2).idle) << "nothing waiting";
    EXPECT_FALSE (record.isUpdated());
    EXPECT_EQ (record.load (MeteringResults::inputPeakLeft), -100.0f);
    EXPECT_EQ (record.load (MeteringResults::reductionPeakLeft), 0.0f);
}

TEST_F (MeteringFixture, CountsSamplesThatAreNotFiniteAsSilenceAndNaNGainsAsUnity)
{
    prepare (48000.0);
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();

    auto frames = hubtest::randomFrames (5000, 21);
    auto cleaned = frames;
    // Replaces seven frames, at 100, 800 and so on up to 4300. The cleaned copy has silence at
    // unity gain in the same places, so both lists have the same length and the same means.
    for (std::size_t i = 100; i < frames.size(); i += 700)
    {
        frames[i] = frame (nan, infinity, -infinity, nan, nan, nan);
        cleaned[i] = frame (0, 0, 0, 0, 1, 1);
    }

    MeteringReference reference { 14400, cleaned };
    const auto pass = feedAndPass (frames);
    expectValues (pass.measured, reference.expected (0), "with NaN and infinite samples");
    // A NaN that entered a sum or a smoother would stay there, so the published values are checked
    // as well.
    for (auto value : record.loadAll())
        EXPECT_TRUE (std::isfinite (value));
}

// Kinds 6 and 7 have their own slot and record. Kind 9 falls back to slot 0 and record 2, the same
// as kind 0.
TEST (MeteringThreadKind, SelectsTheReaderSlotAndTheRecord)
{
    struct Case
    {
        int kind;
        int slot;
        int record;
    };
    for (const auto& c : { Case { 6, 6, 1 }, Case { 7, 7, 2 }, Case { 0, 0, 2 }, Case { 9, 0, 2 } })
    {
        auto results = std::make_unique<VisualizationResults>();
        auto ring = hubtest::makeMeteringRing();
        auto thread = NEVOVisualization::createMeteringProcessingThread (c.kind, results.get());
        thread->setRing (ring.get());
        thread->prepareToRun (48000.0);

        ring->push (frame (0.5f, 0.5f, 0.5f, 0.5f));
        EXPECT_EQ (thread->processPass (1).entriesTaken, 1) << "kind " << c.kind;

        // The one frame waits in all eight slots, and the pass may use it up only in the worker's
        // own.
        for (int slot = 0; slot < 8; ++slot)
            EXPECT_EQ (ring->getNumAvailable (slot), slot == c.slot ? 0 : 1) << "kind " << c.kind << ", slot " << slot;
        for (int record = 0; record < 3; ++record)
            EXPECT_EQ (results->metering[(std::size_t) record].isUpdated(), record == c.record) << "kind " << c.kind;
    }
}

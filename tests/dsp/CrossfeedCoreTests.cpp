/*
 * Tests the crossfeed core from outside, mostly by running signals through a CoreRig and comparing
 * the result with an independent reference. The references are the rate stages run one after the
 * other on whole blocks, convolutions written from their definition, a least-squares sine fit and
 * a regulation loop without vectorisation. Many tests start from transparentCoreParameters, whose
 * dry-only mix leaves just the unit delay and the rate stages in the path, and then switch on what
 * they examine. Comparisons are exact where both sides do the same arithmetic, and carry a
 * tolerance where the reference sums in another order.
 */
#include "AllocationCounter.h"
#include "CrossfeedCoreRig.h"
#include "RateStagePrototypes.h"
#include "dsp/CrossfeedFilterDesign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The right channel stays silent, so anything that turns up there has crossed over. The position
// at must lie below length.
StereoSignal leftImpulse (size_t length, size_t at = 0)
{
    StereoSignal s (length);
    s.left[at] = 1.0;
    return s;
}

// A fixed seed makes the signal repeatable. Left and right draw in turn from one generator, so the
// channels differ from each other.
StereoSignal noise (size_t length, unsigned seed, double amplitude = 0.5)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> uniform (-amplitude, amplitude);
    StereoSignal s (length);
    for (size_t i = 0; i < length; ++i)
    {
        s.left[i] = uniform (random);
        s.right[i] = uniform (random);
    }
    return s;
}

// Compares magnitudes, so a negative peak counts too. Among equal peaks the first one wins, and an
// empty vector gives 0.
size_t peakIndex (const std::vector<double>& x)
{
    return (size_t) (std::max_element (x.begin(), x.end(),
                                       [] (double a, double b) { return std::abs (a) < std::abs (b); }) -
                     x.begin());
}

std::string rateName (double rate, double target)
{
    return std::to_string ((int) rate) + " Hz, target " + std::to_string (target);
}
} // namespace

TEST (CrossfeedCore, ImpulseArrivesAfterTheLatencyOfEachRateAndMode)
{
    struct Case
    {
        double rate, target;
        // Counts the core's unit delay as well: 36 is 1 for that delay plus 35 for the by-4 pair,
        // and a delay of 1 means that no rate stage runs.
        size_t delay;
        double peak;
    };
    // At eight times, 88.2 and 96 kHz run the by-4 pair and 176.4 and 192 kHz the by-2 pair of their family.
    const Case cases[] = {
        { 44100, 1, 36, 0.964139 },  { 48000, 1, 36, 0.964127 }, { 88200, 1, 14, 0.915847 },
        { 96000, 1, 14, 0.918141 },  { 44100, 2, 40, 0.964139 }, { 48000, 2, 40, 0.964127 },
        { 88200, 2, 36, 0.964139 },  { 96000, 2, 36, 0.964127 }, { 176400, 2, 14, 0.915847 },
        { 192000, 2, 14, 0.918141 }, { 48000, 0, 1, 1.0 },       { 44100, 0, 1, 1.0 },
        { 176400, 1, 1, 1.0 },       { 22050, 1, 1, 1.0 },       { 32000, 1, 1, 1.0 },
        { 384000, 1, 1, 1.0 },       { 32000, 2, 1, 1.0 },       { 352800, 2, 1, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (rateName (c.rate, c.target));
        CoreRig rig;
        const auto out = rig.run (leftImpulse (1024), c.rate, transparentCoreParameters (c.target), 300);

        EXPECT_EQ (peakIndex (out.left), c.delay);
        EXPECT_EQ ((int) c.delay, crossfeedCoreLatencySamples (c.rate, (int) c.target, false));
        EXPECT_NEAR (out.left[c.delay], c.peak, 1e-6);
        // With a dry-only mix nothing may cross to the other channel, so this is an exact zero and
        // not a tolerance.
        for (const double v : out.right)
            ASSERT_EQ (v, 0.0);
        // Without rate stages only the unit delay is left, which must move the impulse by one
        // sample and change no bit of it.
        if (c.delay == 1)
        {
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_EQ (out.left[i], i == 1 ? 1.0 : 0.0) << "sample " << i;
        }
    }
}

TEST (CrossfeedCore, FirstChunkStartsFromSilenceAndBypassPassesTheDelayedInputUnscaled)
{
    const auto input = noise (400, 5);
    for (const double bypass : { 0.0, 1.0 })
    {
        SCOPED_TRACE ("bypass " + std::to_string (bypass));
        auto p = transparentCoreParameters (1.0);
        p.bypass = bypass;
        // Gains and regulation that would show at once if bypass let them through: +6 dB and -3 dB
        // alone would scale the signal by about 1.41.
        p.inputDb = 6.0;
        p.outputDb = -3.0;
        p.regulate = 1.0;
        CoreRig rig;
        const auto out = rig.run (input, 44100.0, p, 128);

        // Row 0 is what the unit delay held before any input came, and a fresh state holds zeros
        // there.
        EXPECT_EQ (out.left[0], 0.0);
        EXPECT_EQ (out.right[0], 0.0);
        if (bypass != 0.0)
        {
            for (size_t i = 1; i < input.size(); ++i)
            {
                ASSERT_EQ (out.left[i], input.left[i - 1]) << "row " << i;
                ASSERT_EQ (out.right[i], input.right[i - 1]) << "row " << i;
            }
        }
    }
}

// Regulation is left out because it takes its levels per block, so with it on the chunk length
// would rightly change the output.
TEST (CrossfeedCore, ChunkLengthDoesNotChangeTheOutputWithoutRegulation)
{
    const auto input = noise (1500, 9);
    for (const auto& [rate, target] :
         { std::pair { 44100.0, 1.0 }, std::pair { 88200.0, 1.0 }, std::pair { 32000.0, 1.0 },
           std::pair { 48000.0, 2.0 }, std::pair { 96000.0, 2.0 }, std::pair { 176400.0, 2.0 } })
    {
        SCOPED_TRACE (rateName (rate, target));
        auto p = transparentCoreParameters (target);
        // Part wet, so the filter states have to carry over from chunk to chunk as well as those
        // of the rate stages.
        p.wetDry = 60.0;
        CoreRig whole, single, odd;
        const auto reference = whole.run (input, rate, p, 512);
        EXPECT_EQ (single.run (input, rate, p, 1).left, reference.left);
        // 77 does not divide 1500: nineteen full chunks make 1463 rows and a last chunk of 37
        // follows.
        const auto oddOut = odd.run (input, rate, p, 77);
        EXPECT_EQ (oddOut.left, reference.left);
        EXPECT_EQ (oddOut.right, reference.right);
    }
}

/** Which rate stages a host rate runs, in the order the signal goes up, with the delay that aligns them. */
struct StageChain
{
    double rate, target;
    std::vector<int> factors;
    CrossfeedRateFamily family;
    // In values at four times the host rate, and nonzero only where both stages run. The by-2 pair
    // delays by 13 samples of its own input rate, as the 14 less the unit delay for 96 kHz at four
    // times shows. Behind the by-4 stage that is 13 / 4 = 3.25 host samples; 3 more values add
    // 0.75 and make it a whole 4, which takes the latency from 36 to 40.
    int alignmentAtFourTimes;

    double runningRate() const
    {
        // For example 44100 with the factors 4 and 2 runs at 352800 Hz.
        double running = rate;
        for (const int f : factors)
            running *= f;
        return running;
    }
};

/** A planar block of frames rows through an interpolator, in pieces it takes in one step. */
template <typename Stage>
std::vector<double> interpolateWhole (Stage& stage, int factor, const std::vector<double>& block, int frames)
{
    std::vector<double> out (2 * (size_t) (frames * factor)), in (2 * 256), piece (2 * 256 * (size_t) factor);
    for (int start = 0; start < frames; start += 256)
    {
        // Blocks are planar with the columns packed at the current length, so the right column
        // starts at n inside a piece but at frames inside the block. With 600 frames the pieces
        // are 256, 256 and 88, and by 4 the last one's right column lands at 600 * 4 + 512 * 4 =
        // 4448.
        const int n = std::min (256, frames - start);
        for (int c = 0; c < 2; ++c)
            std::copy_n (block.begin() + c * frames + start, n, in.begin() + c * n);
        stage.step (in.data(), n, piece.data());
        for (int c = 0; c < 2; ++c)
            std::copy_n (piece.begin() + c * n * factor, n * factor,
                         out.begin() + c * frames * factor + start * factor);
    }
    return out;
}

/** A planar block of rows through a decimator, in pieces it takes in one step. */
template <typename Stage>
std::vector<double> decimateWhole (Stage& stage, int factor, const std::vector<double>& block, int rows)
{
    // rows must be a multiple of factor. As 1024 divides by both 2 and 4, every piece is then a
    // multiple too, and start / factor is the exact place of its output.
    const int outputs = rows / factor;
    std::vector<double> out (2 * (size_t) outputs), in (2 * 1024), piece (2 * 1024);
    for (int start = 0; start < rows; start += 1024)
    {
        const int n = std::min (1024, rows - start);
        for (int c = 0; c < 2; ++c)
            std::copy_n (block.begin() + c * rows + start, n, in.begin() + c * n);
        const int produced = stage.step (in.data(), n, piece.data());
        EXPECT_EQ (produced, n / factor);
        for (int c = 0; c < 2; ++c)
            std::copy_n (piece.begin() + c * produced, produced, out.begin() + c * outputs + start / factor);
    }
    return out;
}

/** The core without regulation, stage after stage on whole blocks: unit delay and input gain, the interpolators,
    the filter pair, the mix row by row, the decimators (with the alignment delay between them) and output gain. */
StereoSignal stageByStage (const StereoSignal& input, const StageChain& chain, const CrossfeedCoreParameters& p,
                           const std::vector<int>& chunks)
{
    auto up4 = std::make_unique<FirInterpolator4>();
    auto down4 = std::make_unique<FirDecimator4>();
    auto up2 = std::make_unique<FirInterpolator2>();
    auto down2 = std::make_unique<FirDecimator2>();
    up4->construct (chain.family);
    down4->construct (chain.family);
    up2->construct (chain.family);
    down2->construct (chain.family);
    BiquadStage shelf {}, lowpass {};
    shelf.construct();
    lowpass.construct();
    // The filters run on the upsampled signal, so they are designed for the running rate and not
    // for the host rate. This function reads neither bypass, regulate, enableFc nor legacyWarping,
    // so a comparison with the core holds only while those keep their values from
    // transparentCoreParameters.
    const auto design = designCrossfeedFilters (p.cutoffHz, p.highShelfHz, p.feedbackDb, p.boostDb, p.approach != 0.0,
                                                chain.runningRate());
    const auto branch = crossfeedBranchGains (p.feedbackDb, p.boostDb);
    const auto weights = crossfeedMixWeights (p.wetDry);
    // The half belongs to the mid/side split: with both at 0 dB, mid + side gives back the left
    // value and mid - side the right. For 1.0 and 0.2 the mid is 0.6 and the side 0.4, which
    // return 1.0 and 0.2.
    const double midGain = 0.5 * decibelsToGain (p.focus), sideGain = 0.5 * decibelsToGain (p.width);
    const double inputGain = decibelsToGain (p.inputDb);
    // A positive trim lowers the level: +2 dB of output with a trim of 0.7 leaves +1.3 dB. It
    // stays a product of two gains, since one power of the summed decibels could round differently
    // and the results are compared bit for bit.
    const double outputGain = decibelsToGain (p.outputDb) * std::pow (10.0, -p.outTrim / 20.0);

    StereoSignal output (input.size());
    double previous[2] { 0.0, 0.0 };
    std::vector<double> aligned[2] { std::vector<double> ((size_t) chain.alignmentAtFourTimes, 0.0),
                                     std::vector<double> ((size_t) chain.alignmentAtFourTimes, 0.0) };
    size_t start = 0;
    for (size_t k = 0; start < input.size(); ++k)
    {
        const int n = (int) std::min ((size_t) chunks[k % chunks.size()], input.size() - start);
        std::vector<double> working (2 * (size_t) n);
        for (int c = 0; c < 2; ++c)
        {
            const auto& x = c == 0 ? input.left : input.right;
            // The unit delay: row 0 takes the last input of the chunk before, and every other row
            // takes its predecessor. The gain is applied as the value leaves the delay, so the
            // carried sample gets the gain of the chunk it comes out in.
            for (int i = 0; i < n; ++i)
                working[(size_t) (c * n + i)] = inputGain * (i == 0 ? previous[c] : x[start + (size_t) i - 1]);
            // Stored unscaled and only after the loop, which still needs the old value for row 0.
            previous[c] = x[start + (size_t) n - 1];
        }

        int rows = n;
        for (const int factor : chain.factors)
        {
            working =
                factor == 4 ? interpolateWhole (*up4, 4, working, rows) : interpolateWhole (*up2, 2, working, rows);
            rows *= factor;
        }

        std::vector<double> shelved (working.size()), lowpassed (working.size()), mixed (working.size());
        // Both filters read the same upsampled block side by side; neither is fed by the other.
        shelf.step (working.data(), rows, design.highShelf, shelved.data());
        lowpass.step (working.data(), rows, design.lowpass, lowpassed.data());
        for (int i = 0; i < rows; ++i)
        {
            const double hl = shelved[(size_t) i], hr = shelved[(size_t) (rows + i)];
            const double ll = lowpassed[(size_t) i], lr = lowpassed[(size_t) (rows + i)];
            // Each ear gets its own channel through the high shelf plus the opposite channel
            // through the lowpass, which is the crossfeed itself.
            const double xl = branch.directPath * hl + branch.crossPath * lr;
            const double xr = branch.directPath * hr + branch.crossPath * ll;
            const double mid = (xl + xr) * midGain, side = (xl - xr) * sideGain;
            // The dry share is the upsampled input from before the filters, so it has gone through
            // the same rate stages as the wet share and stays in step with it.
            mixed[(size_t) i] = weights.wet * (mid + side) + weights.dry * working[(size_t) i];
            mixed[(size_t) (rows + i)] = weights.wet * (mid - side) + weights.dry * working[(size_t) (rows + i)];
        }

        // Walks the factors backwards, so a signal that went up by 4 and then 2 comes down by 2
        // and then 4.
        for (auto factor = chain.factors.rbegin(); factor != chain.factors.rend(); ++factor)
        {
            // Between the two decimators the signal is back at four times the host rate, the only
            // place where the alignment counts in the right unit.
            if (*factor == 4 && chain.alignmentAtFourTimes > 0)
                for (int c = 0; c < 2; ++c)
                {
                    // A plain delay line: the column's last values wait for the next block.
                    auto& held = aligned[c];
                    // With a, b, c held and four new values m0 to m3, the column is a b c m0 m1 m2
                    // m3: a b c m0 go on to the decimator, and m1 m2 m3 are held for the next
                    // block.
                    std::vector<double> column (held);
                    column.insert (column.end(), mixed.begin() + c * rows, mixed.begin() + (c + 1) * rows);
                    std::copy (column.begin(), column.begin() + rows, mixed.begin() + c * rows);
                    held.assign (column.end() - (long) held.size(), column.end());
                }
            mixed = *factor == 4 ? decimateWhole (*down4, 4, mixed, rows) : decimateWhole (*down2, 2, mixed, rows);
            rows /= *factor;
        }
        EXPECT_EQ (rows, n);

        for (int i = 0; i < n; ++i)
        {
            output.left[start + (size_t) i] = mixed[(size_t) i] * outputGain;
            output.right[start + (size_t) i] = mixed[(size_t) (n + i)] * outputGain;
        }
        start += (size_t) n;
    }
    return output;
}

const StageChain stageChains[] = {
    { 44100, 1, { 4 }, CrossfeedRateFamily::rate44k1, 0 },   { 48000, 1, { 4 }, CrossfeedRateFamily::rate48k, 0 },
    { 96000, 1, { 2 }, CrossfeedRateFamily::rate48k, 0 },    { 44100, 2, { 4, 2 }, CrossfeedRateFamily::rate44k1, 3 },
    { 48000, 2, { 4, 2 }, CrossfeedRateFamily::rate48k, 3 }, { 88200, 2, { 4 }, CrossfeedRateFamily::rate44k1, 0 },
    { 96000, 2, { 4 }, CrossfeedRateFamily::rate48k, 0 },    { 176400, 2, { 2 }, CrossfeedRateFamily::rate44k1, 0 },
    { 192000, 2, { 2 }, CrossfeedRateFamily::rate48k, 0 },
};

TEST (CrossfeedCore, AtEveryRunningRateTheOutputIsTheStagesRunOneAfterTheOther)
{
    // The reference is built in plain steps over whole blocks, so agreement to the last bit shows
    // that the core's own way of cutting up the work changes nothing.
    const auto input = noise (5000, 17, 0.8);
    // Each list repeats until the input is used up. They mix a single row, lengths just around 64
    // and the largest chunk, so that long and short blocks follow each other.
    const std::vector<std::vector<int>> chunkings { { 512 }, { 1, 63, 64, 65, 300 }, { 129, 7, 512, 2 } };
    for (const auto& chain : stageChains)
        for (const auto& chunks : chunkings)
            for (int settings = 0; settings < 3; ++settings)
            {
                SCOPED_TRACE (rateName (chain.rate, chain.target) + " chunks from " + std::to_string (chunks[0]) +
                              " settings " + std::to_string (settings));
                auto p = transparentCoreParameters (chain.target);
                // Setting 0 is all wet, so a dry share cannot mask a filter difference. Setting 1
                // moves focus, input gain and the approach flag; setting 2 moves width, output
                // gain, trim and feedback.
                p.wetDry = settings == 0 ? 100.0 : 65.0;
                p.focus = settings == 1 ? 2.5 : 0.0;
                p.width = settings == 2 ? -4.0 : 1.0;
                p.inputDb = settings == 1 ? -3.0 : 0.0;
                p.outputDb = settings == 2 ? 2.0 : 0.0;
                p.outTrim = settings == 2 ? 0.7 : 0.0;
                p.approach = settings == 1 ? 0.0 : 1.0;
                p.feedbackDb = settings == 2 ? 9.0 : 4.5;

                const auto reference = stageByStage (input, chain, p, chunks);
                CoreRig rig;
                StereoSignal output (input.size());
                std::vector<double> in (1024), out (1024);
                size_t start = 0;
                // Written out here because CoreRig::run takes one fixed chunk length, while this
                // needs the changing lengths the reference was given.
                for (size_t k = 0; start < input.size(); ++k)
                {
                    const int n = (int) std::min ((size_t) chunks[k % chunks.size()], input.size() - start);
                    std::copy_n (input.left.begin() + (long) start, n, in.begin());
                    std::copy_n (input.right.begin() + (long) start, n, in.begin() + n);
                    int rows = 0;
                    runCrossfeedCore (rig.getState(), in.data(), n, chain.rate, p, out.data(), rows);
                    ASSERT_EQ (rows, n);
                    std::copy_n (out.begin(), n, output.left.begin() + (long) start);
                    std::copy_n (out.begin() + n, n, output.right.begin() + (long) start);
                    start += (size_t) n;
                }
                EXPECT_EQ (output.left, reference.left);
                EXPECT_EQ (output.right, reference.right);
            }
}

namespace
{
/** Interpolation by its definition: zeros stuffed between the values, then the prototype's convolution. */
std::vector<double> interpolateByDefinition (const std::vector<double>& x, int factor, const std::vector<double>& h)
{
    // Keeps x.size() * factor values and drops the tail that rings on beyond them. With x = 1, 2,
    // factor 2 and h = 1, 0.5 the result is 1, 0.5, 2, 1.
    std::vector<double> y (x.size() * (size_t) factor, 0.0);
    for (size_t i = 0; i < x.size(); ++i)
        for (size_t k = 0; k < h.size() && i * (size_t) factor + k < y.size(); ++k)
            y[i * (size_t) factor + k] += x[i] * h[k];
    return y;
}

/** Decimation by its definition: the convolution with prototype / factor, every factor-th value from the first. */
std::vector<double> decimateByDefinition (const std::vector<double>& x, int factor, const std::vector<double>& h)
{
    // Values before the start count as zero; the bound on k also keeps the unsigned index from
    // wrapping. By 2, y[1] is (h[0] x[2] + h[1] x[1] + h[2] x[0]) / 2. Interpolation uses the same
    // prototype undivided.
    std::vector<double> y (x.size() / (size_t) factor, 0.0);
    for (size_t m = 0; m < y.size(); ++m)
        for (size_t k = 0; k < h.size() && k <= m * (size_t) factor; ++k)
            y[m] += h[k] / factor * x[m * (size_t) factor - k];
    return y;
}
} // namespace

TEST (CrossfeedCore, AtEightTimesAnImpulseComesOutAsTheStagesByTheirDefinitionAlignedToAWholeSample)
{
    for (const auto& chain : stageChains)
    {
        if (chain.target != 2.0)
            continue;
        SCOPED_TRACE (rateName (chain.rate, chain.target));
        CoreRig rig;
        const auto out = rig.run (leftImpulse (512), chain.rate, transparentCoreParameters (2.0), 100);

        // The unit delay, up through the stages, down again with the alignment delay at four times the rate.
        std::vector<double> expected (512, 0.0);
        // The impulse sits at 1 and not 0 to stand for the core's unit delay.
        expected[1] = 1.0;
        for (const int factor : chain.factors)
            expected = interpolateByDefinition (expected, factor, prototypeOf (factor, chain.family));
        for (auto factor = chain.factors.rbegin(); factor != chain.factors.rend(); ++factor)
        {
            // The three extra values do not lengthen the result: 2048 + 3 = 2051, and dividing by
            // 4 drops the remainder and gives 512 again.
            if (*factor == 4)
                expected.insert (expected.begin(), (size_t) chain.alignmentAtFourTimes, 0.0);
            expected = decimateByDefinition (expected, *factor, prototypeOf (*factor, chain.family));
        }

        const auto latency = (size_t) crossfeedCoreLatencySamples (chain.rate, 2, false);
        EXPECT_EQ (peakIndex (out.left), latency);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR (out.left[i], expected[i], 1e-13) << "sample " << i;
        // Linear phase about a whole host sample: every frequency is delayed by exactly the latency.
        for (size_t k = 1; k <= latency; ++k)
            ASSERT_NEAR (out.left[latency - k], out.left[latency + k], 1e-13) << "offset " << k;
    }
}

namespace
{
/** Amplitude and phase of a steady sine of angular frequency w (radians per sample) in y from the first value on,
    by least squares. */
std::pair<double, double> fitSine (const std::vector<double>& y, size_t first, double w)
{
    // Solves the normal equations for a sin + b cos, which equals one sine of amplitude sqrt (a *
    // a + b * b) and phase atan2 (b, a). A late tone gives a negative phase. The angle counts from
    // index 0 and not from first, so skipping the start does not shift the phase.
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (size_t i = first; i < y.size(); ++i)
    {
        const double sn = std::sin (w * (double) i), cs = std::cos (w * (double) i);
        ss += sn * sn;
        sc += sn * cs;
        cc += cs * cs;
        ys += y[i] * sn;
        yc += y[i] * cs;
    }
    // Becomes zero when sine and cosine cannot be told apart, as with a single value or with w a
    // multiple of pi, so callers need a longer stretch and a frequency inside the band.
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    return { std::sqrt (a * a + b * b), std::atan2 (b, a) };
}
} // namespace

TEST (CrossfeedCore, AToneKeepsItsLevelAndComesAfterTheLatencyAtEveryRunningRate)
{
    for (const auto& chain : stageChains)
        for (const double frequency : { 1000.0, 10000.0, 16000.0 })
        {
            SCOPED_TRACE (rateName (chain.rate, chain.target) + ", " + std::to_string (frequency) + " Hz");
            const double w = 2.0 * std::numbers::pi * frequency / chain.rate;
            StereoSignal tone (12000);
            for (size_t i = 0; i < tone.size(); ++i)
                tone.left[i] = tone.right[i] = 0.5 * std::sin (w * (double) i);
            CoreRig rig;
            const auto out = rig.run (tone, chain.rate, transparentCoreParameters (chain.target));

            // The first 2000 samples are skipped so that only the steady tone enters the fit, not
            // the onset of the stages.
            const auto [amplitude, phase] = fitSine (out.left, 2000, w);
            const double levelDb = 20.0 * std::log10 (amplitude / 0.5);
            // The phase says how many samples late the tone comes, modulo its period (longer than the latency at
            // 1 kHz, so that tone pins the latency itself).
            const double period = chain.rate / frequency;
            const int latency = crossfeedCoreLatencySamples (chain.rate, (int) chain.target, false);
            EXPECT_NEAR (levelDb, 0.0, 1e-4);
            // The phase fixes the delay only up to whole periods, hence the remainder. At 48 kHz a
            // 16 kHz tone repeats every 3 samples, so delays of 36 and 39 look alike there, while
            // the 48 samples of 1 kHz tell them apart.
            EXPECT_NEAR (std::remainder (-phase / w - latency, period), 0.0, 1e-6);
            EXPECT_EQ (out.left, out.right);
        }
}

TEST (CrossfeedCore, TheRunningRateCarriesNoImagesOfATone)
{
    // Tones of whole cycles over a tenth of a second: every image k fs +- f is a whole number of cycles too, so a
    // plain sum over the window measures each one alone.
    for (const auto& chain : stageChains)
        for (const double frequency : { 1000.0, 16000.0 })
        {
            SCOPED_TRACE (rateName (chain.rate, chain.target) + ", " + std::to_string (frequency) + " Hz");
            const int factor = chooseOversamplingFactor (chain.rate, (int) chain.target);
            const double running = chain.rate * factor;
            ASSERT_EQ (running, chain.runningRate());

            CoreRig rig;
            // The window is a tenth of a second in host samples, for example 4410 at 44.1 kHz,
            // which holds 100 cycles of 1 kHz. The 256 samples before it let the stage fill up.
            const int settle = 256, window = (int) (chain.rate / 10.0);
            std::vector<double> up;
            std::vector<double> in (2 * (size_t) crossfeedTileFrames), out (in.size() * (size_t) factor);
            for (int start = 0; start < settle + window; start += crossfeedTileFrames)
            {
                for (int i = 0; i < crossfeedTileFrames; ++i)
                    in[(size_t) i] = in[(size_t) (crossfeedTileFrames + i)] =
                        0.5 * std::sin (2.0 * std::numbers::pi * frequency * (start + i) / chain.rate);
                // Calls the upsampling step by itself, because the core's output is back at the
                // host rate, where the images above the host band can no longer be seen one by
                // one.
                const int rows = upsampleToRunningRate (rig.getState(), chain.rate, factor, in.data(),
                                                        crossfeedTileFrames, crossfeedTileFrames, out.data());
                ASSERT_EQ (rows, factor * crossfeedTileFrames);
                // Takes the left column only; both channels carry the same tone.
                up.insert (up.end(), out.begin(), out.begin() + rows);
            }

            const auto amplitudeAt = [&] (double f)
            {
                // One bin of a Fourier transform at f. A real sine puts half its amplitude there,
                // hence the factor 2.
                std::complex<double> sum = 0.0;
                const size_t first = (size_t) settle * (size_t) factor, count = (size_t) window * (size_t) factor;
                for (size_t n = 0; n < count; ++n)
                    sum += up[first + n] * std::polar (1.0, -2.0 * std::numbers::pi * f / running * (double) n);
                return 2.0 * std::abs (sum) / (double) count;
            };
            EXPECT_NEAR (amplitudeAt (frequency), 0.5, 0.5 * 1e-4);
            double worstDb = -400.0;
            for (int k = 1; k < factor; ++k)
                for (const double image : { k * chain.rate - frequency, k * chain.rate + frequency })
                    if (image < running / 2.0)
                        worstDb = std::max (worstDb, 20.0 * std::log10 (amplitudeAt (image) / 0.5));
            EXPECT_LE (worstDb, -110.0);
        }
}

TEST (CrossfeedCore, EightTimesIsNotFourTimes)
{
    // The same crossfeed at another rate: the outputs differ by more than the time the stages take and rounding.
    const auto input = noise (8192, 81);
    for (const double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        auto p = transparentCoreParameters (1.0);
        p.wetDry = 60.0;
        p.approach = 0.0;
        CoreRig fourTimes, eightTimes;
        const auto four = fourTimes.run (input, rate, p);
        p.targetSampleRate = 2.0;
        const auto eight = eightTimes.run (input, rate, p);

        // Lines the two outputs up before they are subtracted: at 96 kHz the latencies are 36 and
        // 14, so the shift is 22 samples. Without it the time difference alone would pass for a
        // difference in sound.
        const auto shift =
            (size_t) (crossfeedCoreLatencySamples (rate, 2, false) - crossfeedCoreLatencySamples (rate, 1, false));
        EXPECT_GT (shift, 0u);
        double difference = 0.0, power = 0.0;
        // Starts well after the onset, which also keeps i - shift from going below zero.
        for (size_t i = 1024; i < input.size(); ++i)
        {
            difference += std::pow (eight.left[i] - four.left[i - shift], 2.0);
            power += four.left[i - shift] * four.left[i - shift];
        }
        EXPECT_GT (10.0 * std::log10 (difference / power), -100.0);
    }
}

TEST (CrossfeedCore, EachGainParameterChangesTheVeryNextChunk)
{
    const auto input = noise (1024, 23);
    const std::vector<std::pair<const char*, double CrossfeedCoreParameters::*>> fields {
        { "input", &CrossfeedCoreParameters::inputDb },   { "feedback", &CrossfeedCoreParameters::feedbackDb },
        { "boost", &CrossfeedCoreParameters::boostDb },   { "wet/dry", &CrossfeedCoreParameters::wetDry },
        { "focus", &CrossfeedCoreParameters::focus },     { "width", &CrossfeedCoreParameters::width },
        { "output", &CrossfeedCoreParameters::outputDb }, { "trim", &CrossfeedCoreParameters::outTrim }
    };
    // At target 1 the first rate runs the by-4 stages and the second runs none, so both paths have
    // to pick up new gains.
    for (const double rate : { 48000.0, 32000.0 })
        for (const auto& [name, field] : fields)
        {
            SCOPED_TRACE (std::string (name) + " at " + std::to_string (rate));
            auto p = transparentCoreParameters (1.0);
            // A wet share is needed for feedback, boost, focus and width to be heard at all, and
            // 70 leaves room for the 1.5 added below.
            p.wetDry = 70.0;
            CoreRig same, changed;
            std::vector<double> in (1024), a (1024), b (1024);
            int rows = 0;
            for (int chunk = 0; chunk < 2; ++chunk)
            {
                std::copy_n (input.left.begin() + chunk * 512, 512, in.begin());
                std::copy_n (input.right.begin() + chunk * 512, 512, in.begin() + 512);
                // Both rigs get identical settings in chunk 0 and must agree; in chunk 1 a single
                // field differs, so any difference comes from that field and from no earlier
                // state.
                auto q = p;
                if (chunk == 1)
                    q.*field += 1.5;
                runCrossfeedCore (same.getState(), in.data(), 512, rate, p, a.data(), rows);
                runCrossfeedCore (changed.getState(), in.data(), 512, rate, q, b.data(), rows);
                if (chunk == 0)
                    EXPECT_EQ (a, b);
                else
                    EXPECT_NE (a, b);
            }
        }
}

TEST (CrossfeedCore, DesignConstantsMatchTheirPublishedValues)
{
    EXPECT_NEAR (autoHighShelfCornerHz (700.0, 6.0, 2.0, 96000.0), 1094.397, 1e-3);
    EXPECT_NEAR (autoHighShelfCornerHz (8000.0, 6.0, 1.0, 96000.0), 17219.0, 1.0);
    // Compared exactly because a limited corner is the limit itself: what comes to 17219 Hz at 96
    // kHz is held at 16000 for a rate of 16000, and the lowest corner is held at 20.
    EXPECT_EQ (autoHighShelfCornerHz (8000.0, 6.0, 1.0, 16000.0), 16000.0);
    EXPECT_EQ (autoHighShelfCornerHz (1.0, 20.0, 10.0, 16000.0), 20.0);

    const auto gains = crossfeedBranchGains (6.0, 2.0);
    // This is 10 to the power of -6 / 20, a drop by the 6 dB of feedback.
    EXPECT_NEAR (gains.crossPath, 0.5011872, 1e-7);
    EXPECT_NEAR (gains.directPath, 0.8356030, 1e-7);

    struct Mix
    {
        double percent, wet, dry;
    };
    // The weights are not the plain percentage, as 60 % gives 0.579, but they meet it at 0, 50 and
    // 100 and add up to one.
    const Mix mixes[] = { { 60.0, 0.5791922, 0.4208078 }, { 0.0, 0.0, 1.0 }, { 100.0, 1.0, 0.0 }, { 50.0, 0.5, 0.5 } };
    for (const auto& m : mixes)
    {
        const auto w = crossfeedMixWeights (m.percent);
        EXPECT_NEAR (w.wet, m.wet, 1e-7) << m.percent << " %";
        EXPECT_NEAR (w.dry, m.dry, 1e-7) << m.percent << " %";
        EXPECT_NEAR (w.wet + w.dry, 1.0, 1e-15) << m.percent << " %";
    }
}

TEST (CrossfeedCore, WidthScalesTheSideAndFocusTheMidOfTheCrossfeedSum)
{
    const auto input = noise (2048, 21);
    auto p = transparentCoreParameters (1.0);
    // All wet, because focus and width act on the crossfeed sum alone and a dry share would not
    // follow them.
    p.wetDry = 100.0;

    CoreRig plainRig, shapedRig;
    const auto plain = plainRig.run (input, 48000.0, p);
    p.width = 6.0;
    p.focus = 3.0;
    const auto shaped = shapedRig.run (input, 48000.0, p);

    const double sideGain = 1.9952623149688795; // 6 dB
    const double midGain = 1.4125375446227544;  // 3 dB
    for (size_t i = 0; i < input.size(); ++i)
    {
        // Splits the finished output into mid and side although the core scales them before
        // decimating. The decimators are linear and treat both channels alike, so the gains may be
        // moved behind them up to rounding.
        const double mid = (plain.left[i] + plain.right[i]) * 0.5 * midGain;
        const double side = (plain.left[i] - plain.right[i]) * 0.5 * sideGain;
        ASSERT_NEAR (shaped.left[i], mid + side, 1e-12) << "row " << i;
        ASSERT_NEAR (shaped.right[i], mid - side, 1e-12) << "row " << i;
    }
}

TEST (CrossfeedCore, DesignChangesKeepTheStateWhileRateOrTargetChangesRestartIt)
{
    const auto first = noise (256, 31);
    const auto second = noise (256, 32);

    struct Case
    {
        const char* name;
        double fromRate, fromTarget;
        double rate;
        double cutoff;
        double target;
        bool restarts;
    };
    // At eight times every stage, the alignment delay included, holds the first signal when the change comes.
    const Case cases[] = {
        { "cutoff change", 48000.0, 0.0, 48000.0, 2000.0, 0.0, false },
        { "rate change", 48000.0, 0.0, 44100.0, 700.0, 0.0, true },
        { "target value change", 48000.0, 0.0, 48000.0, 700.0, 0.4, true },
        { "cutoff change at eight times", 44100.0, 2.0, 44100.0, 2000.0, 2.0, false },
        { "rate change at eight times", 48000.0, 2.0, 44100.0, 700.0, 2.0, true },
        { "target value change at eight times", 44100.0, 2.0, 44100.0, 700.0, 2.4, true },
        { "from eight to four times", 48000.0, 2.0, 48000.0, 700.0, 1.0, true },
        { "from four to eight times", 96000.0, 1.0, 96000.0, 700.0, 2.0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto p = transparentCoreParameters (c.fromTarget);
        p.wetDry = 60.0;
        // fresh hears only the second signal, so matching it proves that nothing of the first
        // survived, and differing from it proves that something did.
        CoreRig rig, fresh;
        rig.run (first, c.fromRate, p);
        const double lastCoefficient = rig.getState().lowpassCoefficients[0];

        auto changed = p;
        changed.cutoffHz = c.cutoff;
        changed.targetSampleRate = c.target;
        const auto out = rig.run (second, c.rate, changed);

        if (c.restarts)
        {
            // A restart clears the unit delay, so the first row is silent. Without one it still
            // carries the end of the first signal.
            EXPECT_EQ (out.left[0], 0.0);
            EXPECT_EQ (out.left, fresh.run (second, c.rate, changed).left);
        }
        else
        {
            EXPECT_NE (rig.getState().lowpassCoefficients[0], lastCoefficient);
            EXPECT_NE (out.left, fresh.run (second, c.rate, changed).left);
            EXPECT_NE (out.left[0], 0.0);
        }
    }
}

TEST (CrossfeedCore, OnlyTheSevenDesignInputsRedesignTheFilters)
{
    const auto input = noise (64, 41);
    auto p = transparentCoreParameters (1.0);
    CoreRig rig;
    const auto& s = rig.getState();
    // What a design leaves behind: both coefficient sets and the inputs they were made for.
    const auto designSnapshot = [&s]
    {
        // Holds 6 + 6 coefficients and 7 inputs. As the inputs are included, a new design shows
        // even if its coefficients happened to come out the same.
        std::vector<double> snapshot (s.lowpassCoefficients, s.lowpassCoefficients + 6);
        snapshot.insert (snapshot.end(), s.highShelfCoefficients, s.highShelfCoefficients + 6);
        snapshot.insert (snapshot.end(), s.designedFor, s.designedFor + 7);
        return snapshot;
    };
    rig.run (input, 44100.0, p);
    const auto designed = designSnapshot();

    auto untouched = p;
    // Each of these acts outside the filters, on the mix, the gains or the regulation, so changing
    // them all at once must leave the design as it was.
    untouched.wetDry = 30.0;
    untouched.focus = 2.0;
    untouched.width = 4.0;
    untouched.inputDb = 3.0;
    untouched.outputDb = -3.0;
    untouched.regulate = 1.0;
    untouched.maxGainDb = 3.0;
    untouched.outTrim = 1.0;
    rig.run (input, 44100.0, untouched);
    EXPECT_EQ (designSnapshot(), designed);

    struct Change
    {
        const char* name;
        double CrossfeedCoreParameters::*field;
        double value;
    };
    const Change changes[] = {
        { "cutoff", &CrossfeedCoreParameters::cutoffHz, 1000.0 },
        { "high shelf", &CrossfeedCoreParameters::highShelfHz, 2000.0 },
        { "feedback", &CrossfeedCoreParameters::feedbackDb, 12.0 },
        { "boost", &CrossfeedCoreParameters::boostDb, 6.0 },
        { "high-shelf mode", &CrossfeedCoreParameters::enableFc, 0.0 },
        { "approach", &CrossfeedCoreParameters::approach, 0.0 },
        { "legacy warping", &CrossfeedCoreParameters::legacyWarping, 1.0 },
    };
    for (const auto& change : changes)
    {
        auto q = untouched;
        q.*change.field = change.value;
        rig.run (input, 44100.0, q);
        EXPECT_NE (designSnapshot(), designed) << change.name;
        // Going back must restore the very same design, and it gives the next row the same
        // starting point.
        rig.run (input, 44100.0, untouched);
        EXPECT_EQ (designSnapshot(), designed) << change.name;
    }
}

// One rig hears an extra bypassed signal and the other skips it. Equal outputs afterwards mean
// that neither the filters nor the rate stages took in any of the bypassed samples.
TEST (CrossfeedCore, BypassFreezesTheFiltersWhileTheUnitDelayRuns)
{
    auto first = noise (512, 51);
    auto during = noise (512, 52);
    const auto after = noise (512, 53);
    during.left.back() = first.left.back(); // the unit delay carries the same sample either way
    during.right.back() = first.right.back();

    auto p = transparentCoreParameters (1.0);
    p.wetDry = 80.0;
    auto bypassed = p;
    bypassed.bypass = 1.0;

    CoreRig withBypass, without;
    withBypass.run (first, 48000.0, p);
    withBypass.run (during, 48000.0, bypassed);
    without.run (first, 48000.0, p);

    // If the last samples had not been matched above, the first row here would differ through the
    // unit delay alone and hide what is being tested.
    const auto a = withBypass.run (after, 48000.0, p);
    const auto b = without.run (after, 48000.0, p);
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
}

TEST (CrossfeedCore, RegulationOnSilenceDriftsTowardTheMinimumGainAndKeepsTheLimiterOpen)
{
    auto p = transparentCoreParameters (1.0);
    p.regulate = 1.0;
    p.peakSmoother = 0.86;
    p.minGainDb = -12.0;
    CoreRig rig;
    double expected = 1.0;
    for (int chunk = 0; chunk < 4; ++chunk)
    {
        rig.run (StereoSignal (512), 44100.0, p);
        // On silence the level ratio shrinks to the epsilon, about -313 dB, which the lower limit
        // raises to -12 dB. The gain moves 14 % of the way there per chunk: 1, then 0.8952, then
        // 0.8050.
        expected = 0.86 * expected + 0.14 * 0.25118864315095801; // -12 dB
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_NEAR (rig.getState().regulation.gain[ch], expected, 1e-12) << "chunk " << chunk;
            // A peak of zero divides the threshold by the epsilon alone, and the huge result is
            // capped at 1.
            EXPECT_EQ (rig.getState().regulation.limiterGain[ch], 1.0) << "chunk " << chunk;
        }
    }
}

TEST (CrossfeedCore, LimiterAttacksAtOnceAndReleasesTowardTheNewGain)
{
    RegulationState r {};
    r.gain[0] = r.gain[1] = 1.0;
    r.limiterGain[0] = r.limiterGain[1] = 1.0;
    // Equal limits of 0 dB and a peak smoother of 1.0 pin the regulation gain at 1, so whatever
    // changes the block is the limiter.
    r.maxGainDb = 0.0;
    r.minGainDb = 0.0;
    r.limiterThreshold = 0.5;

    std::vector<double> reference (2 * 64, 0.25);
    std::vector<double> loud (2 * 64, 0.5);
    loud[10] = 1.0;      // left peak: twice the threshold
    loud[64 + 3] = -1.0; // right peak

    regulateCrossfeedGain (reference.data(), loud.data(), 64, r, 1.0, 0.9, 0.15);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_NEAR (r.limiterGain[ch], 0.5 / (1.0 + 2.220446049250313e-16), 1e-15);
    EXPECT_NEAR (loud[10], 0.5, 1e-15);
    EXPECT_NEAR (loud[64 + 3], -0.5, 1e-15);

    std::vector<double> quiet (2 * 64, 0.2);
    regulateCrossfeedGain (reference.data(), quiet.data(), 64, r, 1.0, 0.9, 0.15);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_NEAR (r.limiterGain[ch], 0.85 + 0.15 * 0.5, 1e-12);
}

TEST (CrossfeedCore, AllocatesNothingAtAnyRateOrMode)
{
    const auto input = noise (2048, 61);
    StereoSignal output (512);
    std::vector<double> in (2 * 512), out (2 * 512);
    std::copy_n (input.left.begin(), 512, in.begin());
    std::copy_n (input.right.begin(), 512, in.begin() + 512);

    auto state = std::make_unique<CrossfeedCoreState>();
    initialiseCrossfeedCore (*state);
    auto p = transparentCoreParameters (1.0);
    p.regulate = 1.0;
    p.wetDry = 60.0;

    // Opened after the buffers, the state and its first initialisation, whose allocations are not
    // in question. The loop below carries no trace or assertion, since their messages could
    // allocate and be counted.
    testsupport::ScopedAllocationCounter counter;
    for (const double rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
        for (const double target : { 0.0, 1.0, 2.0 })
            for (const int frames : { 1, 100, 512 })
            {
                p.targetSampleRate = target;
                // Flipping the flag with the chunk length forces new filter designs inside the
                // counted stretch, along with the restarts that each new rate or target brings.
                p.approach = frames == 100 ? 0.0 : 1.0;
                int rows = 0;
                runCrossfeedCore (*state, in.data(), frames, rate, p, out.data(), rows);
            }
    // A reset counts as well, so releasing, initialising and the first run after it must also stay
    // off the heap.
    releaseCrossfeedCore (*state);
    initialiseCrossfeedCore (*state);
    int rows = 0;
    runCrossfeedCore (*state, in.data(), 512, 44100.0, p, out.data(), rows);
    EXPECT_EQ (counter.getCount(), 0);
}

TEST (CrossfeedCore, OutOfRangeTargetValuesActAsOffOrEightTimes)
{
    const auto input = noise (1024, 71);
    struct Case
    {
        double target;
        size_t delay;
    };
    // Values go to the nearest mode and are then held between off and eight times: 1.49 acts as 1,
    // 0.49 as 0 and 2.6 as 2, while a NaN acts as off.
    const Case cases[] = { { -5.0, 1 }, { 1e300, 40 }, { std::nan (""), 1 }, { 2.6, 40 }, { 0.49, 1 }, { 1.49, 36 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target);
        CoreRig rig;
        const auto out = rig.run (leftImpulse (1024, 100), 48000.0, transparentCoreParameters (c.target));
        // The impulse starts at sample 100, so the peak lies at 100 plus the delay.
        EXPECT_EQ (peakIndex (out.left), 100 + c.delay);
        for (const double v : rig.run (input, 48000.0, transparentCoreParameters (c.target)).right)
            ASSERT_TRUE (std::isfinite (v));
    }
}

namespace
{
/** The regulation one value after the other, plainly written: the reference for the core's vectorised loops. */
void regulateOneByOne (const double* reference, double* regulated, int frames, RegulationState& r, double peakSmoother,
                       double rmsSmoother, double limiterRelease)
{
    // Keeps the divisions below finite on a silent block, where RMS and peak are both zero.
    const double eps = crossfeedEpsilon;
    for (int ch = 0; ch < 2; ++ch)
    {
        const double* x = reference + ch * frames;
        double* y = regulated + ch * frames;
        double sumIn = 0.0, sumOut = 0.0, peakIn = 0.0, peakOut = 0.0;
        for (int i = 0; i < frames; ++i)
        {
            sumIn += x[i] * x[i];
            sumOut += y[i] * y[i];
            // std::max keeps its first argument when the second is NaN, so a NaN passes by the
            // peaks but spoils the sums. Swapping the arguments would change the outcome for the
            // block with the NaN.
            peakIn = std::max (peakIn, std::abs (x[i]));
            peakOut = std::max (peakOut, std::abs (y[i]));
        }
        const double rmsIn = std::sqrt (sumIn / frames);
        const double rmsOut = std::sqrt (sumOut / frames);
        // Each smoothed level goes into its next field first and becomes the state in the last
        // loop, once both channels are done.
        r.nextInputRms[ch] = rmsSmoother * r.inputRms[ch] + (1.0 - rmsSmoother) * rmsIn;
        r.nextOutputRms[ch] = rmsSmoother * r.outputRms[ch] + (1.0 - rmsSmoother) * rmsOut;
        const double crestIn = peakIn / (rmsIn + eps);
        const double crestOut = peakOut / (rmsOut + eps) + eps;
        // The ratio of the smoothed levels, corrected by half of the difference in crest factor:
        // an input crest twice that of the output gives (2 - 1) * 0.5 + 1 = 1.5 times the plain
        // ratio.
        const double j =
            ((crestIn / crestOut - 1.0) * 0.5 + 1.0) * r.nextInputRms[ch] / (r.nextOutputRms[ch] + eps) + eps;
        const double targetDb = std::min (std::max (20.0 * std::log10 (j), r.minGainDb), r.maxGainDb);
        r.gain[ch] = peakSmoother * r.gain[ch] + (1.0 - peakSmoother) * decibelsToGain (targetDb);

        double peak = 0.0;
        for (int i = 0; i < frames; ++i)
        {
            // The gain is applied to the whole block first, because the limiter needs the peak of
            // the scaled block before it can set one gain for all its values.
            y[i] *= r.gain[ch];
            peak = std::max (peak, std::abs (y[i]));
        }
        const double limit = std::min (r.limiterThreshold / (peak + eps), 1.0);
        r.limiterGain[ch] = std::min (limit, (1.0 - limiterRelease) * limit + limiterRelease * r.limiterGain[ch]);
        for (int i = 0; i < frames; ++i)
            y[i] *= r.limiterGain[ch];
    }
    for (int ch = 0; ch < 2; ++ch)
    {
        r.inputRms[ch] = r.nextInputRms[ch];
        r.outputRms[ch] = r.nextOutputRms[ch];
    }
}

// Plain equality would reject two NaNs, which count as a match here. Zeros of different sign still
// compare equal.
bool sameDouble (double a, double b) { return (std::isnan (a) && std::isnan (b)) || a == b; }
} // namespace

TEST (CrossfeedCore, RegulationMatchesItsOneByOneReferenceExactly)
{
    std::mt19937 random (31);
    std::uniform_real_distribution<double> uniform (-1.5, 1.5);
    // Both states start alike and are never brought back in line, so a deviation in one block
    // would carry on into the blocks after it.
    RegulationState fast {}, reference {};
    for (auto* r : { &fast, &reference })
    {
        for (int ch = 0; ch < 2; ++ch)
            r->gain[ch] = r->limiterGain[ch] = 1.0;
        r->maxGainDb = 6.0;
        r->minGainDb = -12.0;
        r->limiterThreshold = 0.8;
    }

    // The last block brings a NaN and an infinity, which stay in the state from then on.
    for (const int frames : { 512, 1, 7, 64, 3, 512, 13, 511 })
    {
        std::vector<double> x (2 * (size_t) frames), y (x.size());
        for (size_t i = 0; i < x.size(); ++i)
        {
            x[i] = uniform (random);
            // The block of 64 is three times louder, up to 4.5 against a threshold of 0.8, which
            // makes the limiter clamp down hard; the blocks after it then run through the slow
            // release.
            y[i] = uniform (random) * (frames == 64 ? 3.0 : 1.0);
        }
        // Kept for last, because the gains turn into NaN here and would make every later block NaN
        // on both sides, which compares as equal and proves little.
        if (frames == 511)
        {
            y[5] = -0.0;
            y[9] = std::nan ("");
            // The right column starts at 511, so this is its value 89: the NaN hits the left
            // channel and the infinity the right.
            y[600] = -std::numeric_limits<double>::infinity();
        }

        auto expected = y;
        regulateCrossfeedGain (x.data(), y.data(), frames, fast, 0.9, 0.95, 0.99);
        regulateOneByOne (x.data(), expected.data(), frames, reference, 0.9, 0.95, 0.99);
        for (size_t i = 0; i < y.size(); ++i)
            ASSERT_TRUE (sameDouble (y[i], expected[i])) << frames << " " << i << ": " << y[i] << " " << expected[i];
        for (int ch = 0; ch < 2; ++ch)
        {
            ASSERT_TRUE (sameDouble (fast.gain[ch], reference.gain[ch])) << frames;
            ASSERT_TRUE (sameDouble (fast.limiterGain[ch], reference.limiterGain[ch])) << frames;
        }
    }
}

/*
 * Checks FIR interpolators and decimators for factors 2 and 4, a biquad section, the design of the
 * FIR taps and the rules that choose a processing rate. The helpers cut a signal into blocks, pack
 * each as planar stereo (n left samples, then n right ones), push it through a stage and join the
 * outputs, so tests can compare whole signals whatever the blocking. Stages keep history between
 * steps, so blocks must arrive in order, after construct. Expected values come from an independent
 * formula, stored numbers or a second stage. Where just the blocking or entry point differs,
 * equality must be exact; where the arithmetic differs, a small tolerance applies.
 */
#include "RateStagePrototypes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include <numbers>

namespace
{
using std::numbers::pi;

std::string familyName (CrossfeedRateFamily family)
{
    return family == CrossfeedRateFamily::rate44k1 ? "44.1 kHz family" : "48 kHz family";
}

/** The windowed-sinc definition, computed with the standard library's own Bessel function. */
double referenceKaiserTap (int i, double beta)
{
    // Tap 70 is the centre of 141 taps, and four taps move t by one, so the sinc crosses zero at
    // every fourth tap from the centre. At i = 0, t is -17.5 and r is -1: the sinc gives about
    // -0.0182 and the root is 0, which leaves -0.0182 divided by the Bessel value at beta, about
    // -5.4e-7, the h0 of the table below.
    const double t = (i - 70) / 4.0;
    // At the centre the quotient would be 0 / 0, so its limit of 1 is put in directly.
    const double sinc = t == 0.0 ? 1.0 : std::sin (pi * t) / (pi * t);
    const double r = (i - 70) / 70.0;
    return sinc * std::cyl_bessel_i (0.0, beta * std::sqrt (1.0 - r * r)) / std::cyl_bessel_i (0.0, beta);
}

/** Runs planar stereo (left, right) through an interpolator in blocks of the given length. */
template <typename Interpolator>
std::vector<double> interpolateLeft (Interpolator& stage, int factor, const std::vector<double>& left, int block)
{
    std::vector<double> out;
    std::vector<double> in (2 * (size_t) block), result (2 * (size_t) block * (size_t) factor);
    for (size_t start = 0; start < left.size(); start += (size_t) block)
    {
        const int n = (int) std::min ((size_t) block, left.size() - start);
        for (int i = 0; i < n; ++i)
        {
            in[(size_t) i] = left[start + (size_t) i];
            // The right channel starts at n, not at block, so a short last block moves it forward.
            // It is fed silence and its output is dropped.
            in[(size_t) (n + i)] = 0.0;
        }
        stage.step (in.data(), n, result.data());
        // Left fills the first n * factor results and right follows. Copying more would also pick
        // up values left over from an earlier, longer block.
        out.insert (out.end(), result.begin(), result.begin() + n * factor);
    }
    return out;
}

// Counterpart of interpolateLeft for a stage that gives fewer samples than it takes. The output
// count depends not just on n but also on where the block starts within a group of factor inputs,
// so the number returned by step decides how much is kept.
template <typename Decimator>
std::vector<double> decimateLeft (Decimator& stage, const std::vector<double>& left, int block)
{
    std::vector<double> out;
    std::vector<double> in (2 * (size_t) block), result (2 * (size_t) block);
    for (size_t start = 0; start < left.size(); start += (size_t) block)
    {
        const int n = (int) std::min ((size_t) block, left.size() - start);
        for (int i = 0; i < n; ++i)
        {
            in[(size_t) i] = left[start + (size_t) i];
            in[(size_t) (n + i)] = 0.0;
        }
        const int outputs = stage.step (in.data(), n, result.data());
        out.insert (out.end(), result.begin(), result.begin() + outputs);
    }
    return out;
}

/** Interpolates and decimates a host-rate signal through a fresh pair of stages. */
std::vector<double> roundTrip (int factor, CrossfeedRateFamily family, const std::vector<double>& left, int block)
{
    if (factor == 4)
    {
        auto up = std::make_unique<FirInterpolator4>();
        auto down = std::make_unique<FirDecimator4>();
        up->construct (family);
        down->construct (family);
        // The decimator's blocks are factor times longer, so each one holds exactly what one
        // interpolator block produced: 32 host samples become 128 and come back as 32.
        return decimateLeft (*down, interpolateLeft (*up, 4, left, block), block * 4);
    }
    auto up = std::make_unique<FirInterpolator2>();
    auto down = std::make_unique<FirDecimator2>();
    up->construct (family);
    down->construct (family);
    return decimateLeft (*down, interpolateLeft (*up, 2, left, block), block * 2);
}

// The fixed seed repeats the same signal on each run. The distribution's values may differ between
// standard libraries, so tests check these samples against a second computation, not against
// stored numbers.
std::vector<double> randomSamples (size_t length, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    std::vector<double> x (length);
    for (auto& v : x)
        v = uniform (random);
    return x;
}

// Makes a stage put out its own impulse response. The length must be at least one, and it also
// sets how many zeros follow to push the impulse through the history.
std::vector<double> impulse (size_t length)
{
    std::vector<double> x (length, 0.0);
    x[0] = 1.0;
    return x;
}
} // namespace

TEST (CrossfeedRateStages, KaiserPrototypesMatchTheWindowedSincAndItsCheckValues)
{
    struct Case
    {
        CrossfeedRateFamily family;
        double beta, h69, h68, h67, h0;
    };
    const Case cases[] = {
        { CrossfeedRateFamily::rate44k1, 12.5996638339002, 0.89920635717153963, 0.63348567722844729,
          0.29679064761586399, -5.402828618870146e-07 },
        { CrossfeedRateFamily::rate48k, 12.6075118003815, 0.8992056363605847, 0.63348364569060933, 0.29678850555846215,
          -5.36229870473657e-07 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (familyName (c.family));
        double h[kaiserPrototypeTaps];
        designKaiserSincPrototype (c.family, h);

        EXPECT_NEAR (h[69], c.h69, 1e-15);
        EXPECT_NEAR (h[71], c.h69, 1e-15);
        EXPECT_NEAR (h[68], c.h68, 1e-15);
        EXPECT_NEAR (h[67], c.h67, 1e-15);
        // The end taps are only about 5e-7 in size, so the tolerance shrinks to 1e-18; at 1e-15
        // just nine or so of their digits would be compared.
        EXPECT_NEAR (h[0], c.h0, 1e-18);
        EXPECT_NEAR (h[140], c.h0, 1e-18);
        EXPECT_EQ (h[70], 1.0);

        double sum = 0.0;
        for (int i = 0; i < kaiserPrototypeTaps; ++i)
        {
            sum += h[i];
            EXPECT_NEAR (h[i], referenceKaiserTap (i, c.beta), 1e-15) << "tap " << i;
            EXPECT_EQ (h[i], h[140 - i]) << "tap " << i;
        }
        // The plain formula leaves tiny residues here, because the sine of a rounded multiple of
        // pi is not exactly zero, so the design has to store true zeros. With m up to 17 the loop
        // covers taps 2 to 138, the outermost such positions within 0 to 140.
        for (int m = 1; m <= 17; ++m)
        {
            EXPECT_EQ (h[70 + 4 * m], 0.0) << "zero at 70 + 4*" << m;
            EXPECT_EQ (h[70 - 4 * m], 0.0) << "zero at 70 - 4*" << m;
        }
        // A sum of 4 makes up for the three zeros that upsampling by four puts between inputs, so
        // a constant signal keeps its level.
        EXPECT_NEAR (sum, 4.0, 1e-6);
    }
}

// A single 1 followed by zeros must bring out the prototype taps bit for bit, then exact zeros
// once the impulse has left the history. At factor 4 the 60 inputs give 240 outputs, at factor 2
// the 30 give 60. A block length of 512 exceeds the input, so that case runs as one short block.
TEST (CrossfeedRateStages, InterpolatorImpulseResponseIsItsPrototypeWhateverTheBlocks)
{
    struct Case
    {
        int factor;
        CrossfeedRateFamily family;
        int block;
    };
    const Case cases[] = {
        { 4, CrossfeedRateFamily::rate44k1, 1 },  { 4, CrossfeedRateFamily::rate48k, 7 },
        { 4, CrossfeedRateFamily::rate44k1, 64 }, { 2, CrossfeedRateFamily::rate44k1, 3 },
        { 2, CrossfeedRateFamily::rate48k, 512 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("x" + std::to_string (c.factor) + " " + familyName (c.family) + " block " +
                      std::to_string (c.block));
        const auto h = prototypeOf (c.factor, c.family);
        std::vector<double> response;
        if (c.factor == 4)
        {
            auto stage = std::make_unique<FirInterpolator4>();
            stage->construct (c.family);
            response = interpolateLeft (*stage, 4, impulse (60), c.block);
        }
        else
        {
            auto stage = std::make_unique<FirInterpolator2>();
            stage->construct (c.family);
            response = interpolateLeft (*stage, 2, impulse (30), c.block);
        }

        for (size_t m = 0; m < response.size(); ++m)
            EXPECT_EQ (response[m], m < h.size() ? h[m] : 0.0) << "output " << m;
    }
}

// Recomputes each output as a plain convolution. The taps are divided by the factor because the
// prototype is scaled for interpolation, where its sum is about the factor; a decimator needs a
// sum of about one.
TEST (CrossfeedRateStages, DecimatorMatchesDirectConvolutionFromItsFirstInput)
{
    const auto x = randomSamples (4 * 300, 7);

    for (const int factor : { 4, 2 })
    {
        for (const auto family : { CrossfeedRateFamily::rate44k1, CrossfeedRateFamily::rate48k })
        {
            SCOPED_TRACE ("x" + std::to_string (factor) + " " + familyName (family));
            const auto h = prototypeOf (factor, family);

            // 4n inputs give n outputs, block after block, without a gap.
            std::vector<double> y;
            if (factor == 4)
            {
                auto stage = std::make_unique<FirDecimator4>();
                stage->construct (family);
                y = decimateLeft (*stage, x, 4 * 100);
            }
            else
            {
                auto stage = std::make_unique<FirDecimator2>();
                stage->construct (family);
                y = decimateLeft (*stage, x, 2 * 100);
            }
            ASSERT_EQ (y.size(), x.size() / (size_t) factor);

            // The first output depends on the first input alone, so outputs belong to inputs 0,
            // factor, 2 * factor and so on. A decimator that waited for a full group before its
            // first output would fail here.
            EXPECT_NEAR (y[0], h[0] / factor * x[0], 1e-18);
            for (size_t m = 0; m < y.size(); ++m)
            {
                double expected = 0.0;
                // The bound on k stands for the silence before the signal and keeps the unsigned
                // index from wrapping below zero. For factor 4 and m = 1, k runs from 0 to 4 and
                // reads x[4] down to x[0].
                for (size_t k = 0; k < h.size() && k <= (size_t) factor * m; ++k)
                    expected += h[k] / factor * x[(size_t) factor * m - k];
                EXPECT_NEAR (y[m], expected, 1e-14) << "output " << m;
            }
        }
    }
}

/** Both channels of a decimator fed in blocks of the given lengths, in turn; the outputs of each channel in order. */
template <typename Decimator>
std::array<std::vector<double>, 2> decimateInSplits (const std::vector<double>& left, const std::vector<double>& right,
                                                     const std::vector<int>& lengths)
{
    auto stage = std::make_unique<Decimator>();
    stage->construct (CrossfeedRateFamily::rate48k);
    std::array<std::vector<double>, 2> out;
    // Lengths must be positive and no larger than maxInputFrames: a longer block would overrun
    // these buffers, and a list of zeros would never move start forward.
    std::vector<double> in (2 * (size_t) Decimator::maxInputFrames), result (in.size());
    size_t next = 0;
    for (size_t start = 0; start < left.size();)
    {
        // The list is used in a cycle, so 3, 5 gives blocks of 3, 5, 3, 5 until the signal ends,
        // with the last block cut to what is left.
        const int n = (int) std::min ((size_t) lengths[next++ % lengths.size()], left.size() - start);
        std::copy (left.begin() + (long) start, left.begin() + (long) start + n, in.begin());
        std::copy (right.begin() + (long) start, right.begin() + (long) start + n, in.begin() + n);
        // With no spacing given, the right outputs follow directly after the left ones, at
        // result[outputs]. A block shorter than the factor may yield no output, and then nothing
        // is appended.
        const int outputs = stage->step (in.data(), n, result.data());
        out[0].insert (out[0].end(), result.begin(), result.begin() + outputs);
        out[1].insert (out[1].end(), result.begin() + outputs, result.begin() + 2 * outputs);
        start += (size_t) n;
    }
    return out;
}

// Floating-point sums depend on the order of the additions, so exact equality demands that each
// output is summed in the same way wherever a block boundary falls within its history.
TEST (CrossfeedRateStages, DecimatorOutputIsExactlyTheSameWhateverTheBlocks)
{
    const auto left = randomSamples (6000, 21);
    const auto right = randomSamples (6000, 22);
    // Blocks shorter, as long as and longer than the history, at every phase.
    const std::vector<std::vector<int>> splits { { 1 },  { 3, 5 },         { 139, 140, 141, 1 }, { 27, 26, 2 },
                                                 { 13 }, { 2048, 7, 300 }, { 4, 1, 1, 1, 139 } };

    const auto check = [&] (auto whole, auto split, const char* name)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            // The sizes are compared first so that the indexing below stays in range. A failed
            // ASSERT leaves just this lambda, so the remaining splits are still checked.
            ASSERT_EQ (split[(size_t) channel].size(), whole[(size_t) channel].size()) << name;
            for (size_t m = 0; m < whole[(size_t) channel].size(); ++m)
                ASSERT_EQ (split[(size_t) channel][m], whole[(size_t) channel][m])
                    << name << " channel " << channel << " output " << m;
        }
    };

    const auto whole4 = decimateInSplits<FirDecimator4> (left, right, { 2048 });
    const auto whole2 = decimateInSplits<FirDecimator2> (left, right, { 2048 });
    for (const auto& lengths : splits)
    {
        check (whole4, decimateInSplits<FirDecimator4> (left, right, lengths), "x4");
        check (whole2, decimateInSplits<FirDecimator2> (left, right, lengths), "x2");
    }
}

/** Decimates in blocks of the given lengths, in turn by step and, where the stage takes it so, split into phases. */
template <typename Decimator>
std::array<std::vector<double>, 2> decimateByPhasesAndSteps (const std::vector<double>& left,
                                                             const std::vector<double>& right,
                                                             const std::vector<int>& lengths, int& phaseBlocks)
{
    // The history holds historyRows samples for each phase, so the quotient is the decimation
    // factor.
    constexpr int factor = Decimator::historyLength / Decimator::historyRows;
    auto stage = std::make_unique<Decimator>();
    stage->construct (CrossfeedRateFamily::rate48k);
    std::array<std::vector<double>, 2> out;
    std::vector<double> in (2 * 2048), result (2 * 2048);
    size_t start = 0;
    for (size_t k = 0; start < left.size(); ++k)
    {
        const int n = (int) std::min ((size_t) lengths[k % lengths.size()], left.size() - start);
        int outputs = 0;
        // Every third block goes by step without asking, as takePhases is then not evaluated. When
        // the stage refuses, the same samples go to step instead, so no input is lost and both
        // paths continue one signal.
        if (k % 3 != 2 && stage->takePhases (n))
        {
            ++phaseBlocks;
            // Input i belongs to phase i % factor and row i / factor, written behind the first
            // historyRows entries, which are left untouched. With factor 4, i = 5 lands at
            // phaseStride + historyRows + 1. The rows must be filled after takePhases has agreed
            // and before stepFromPhases reads them.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    stage->phaseRows (c)[(i % factor) * Decimator::phaseStride + Decimator::historyRows + i / factor] =
                        (c == 0 ? left : right)[start + (size_t) i];
            outputs = stage->stepFromPhases (n, result.data(), 2048);
        }
        else
        {
            std::copy_n (left.begin() + (long) start, n, in.begin());
            std::copy_n (right.begin() + (long) start, n, in.begin() + n);
            outputs = stage->step (in.data(), n, result.data(), 2048);
        }
        out[0].insert (out[0].end(), result.begin(), result.begin() + outputs);
        // The spacing of 2048 passed to both calls puts the right outputs at a fixed place,
        // whatever the count.
        out[1].insert (out[1].end(), result.begin() + 2048, result.begin() + 2048 + outputs);
        start += (size_t) n;
    }
    return out;
}

// Both helpers construct their stages with the same rate family, which the exact comparison relies
// on. In the split 256, 3, 256, 1, 64 at factor 4, the 3 leaves the phase at 3, the next 256 keep
// it there and the 1 brings it back to 0.
TEST (CrossfeedRateStages, DecimatorFedByPhasesMatchesItsStepExactly)
{
    const auto left = randomSamples (9000, 31);
    const auto right = randomSamples (9000, 32);
    // Whole groups, lengths that move the phase (the stage then refuses phases until it is back), every third
    // block by step so the history goes back and forth between the line and the phase rows.
    const std::vector<std::vector<int>> splits {
        { 256 }, { 4, 8, 1020 }, { 256, 3, 256, 1, 64 }, { 2, 2, 12, 36 }, { 2048, 256 }
    };
    for (const auto& lengths : splits)
    {
        int phaseBlocks4 = 0, phaseBlocks2 = 0;
        const auto x4 = decimateByPhasesAndSteps<FirDecimator4> (left, right, lengths, phaseBlocks4);
        const auto x2 = decimateByPhasesAndSteps<FirDecimator2> (left, right, lengths, phaseBlocks2);
        const auto whole4 = decimateInSplits<FirDecimator4> (left, right, { 2048 });
        const auto whole2 = decimateInSplits<FirDecimator2> (left, right, { 2048 });
        // Without this check the test could pass emptily: if takePhases refused each block,
        // everything would go by step and the comparison would say nothing about phases.
        EXPECT_GT (phaseBlocks4, 0);
        EXPECT_GT (phaseBlocks2, 0);
        for (int c = 0; c < 2; ++c)
        {
            EXPECT_EQ (x4[(size_t) c], whole4[(size_t) c]) << "x4 channel " << c << " split " << lengths[0];
            EXPECT_EQ (x2[(size_t) c], whole2[(size_t) c]) << "x2 channel " << c << " split " << lengths[0];
        }
    }
}

TEST (CrossfeedRateStages, InterpolatorBranchesAreItsOutputBeforeInterleaving)
{
    const auto left = randomSamples (1500, 41);
    const auto right = randomSamples (1500, 42);
    auto interleaved = std::make_unique<FirInterpolator4>();
    auto branched = std::make_unique<FirInterpolator4>();
    interleaved->construct (CrossfeedRateFamily::rate44k1);
    branched->construct (CrossfeedRateFamily::rate44k1);

    constexpr int stride = 512;
    std::vector<double> in (2 * stride), out (8 * stride), branches (8 * stride);
    size_t start = 0;
    // The lengths add up to 1500, the length of the signal, and the longest just fits the stride
    // of 512.
    for (const int n : { 1, 64, 511, 512, 3, 200, 64, 145 })
    {
        std::copy_n (left.begin() + (long) start, n, in.begin());
        std::copy_n (right.begin() + (long) start, n, in.begin() + stride);
        // The last argument here is the spacing of the input channels, while for the decimator it
        // is that of the outputs. The interleaved output stays packed, with the right channel at 4
        // * n.
        interleaved->step (in.data(), n, out.data(), stride);
        branched->stepIntoBranches (in.data(), n, stride, branches.data(), stride);
        // For n = 64, channel 1, frame 3 and branch 2, the branch layout is read at 6 * 512 + 3 =
        // 3075 and the interleaved one at 256 + 12 + 2 = 270.
        for (int c = 0; c < 2; ++c)
            for (int j = 0; j < n; ++j)
                for (int p = 0; p < 4; ++p)
                    ASSERT_EQ (branches[(size_t) ((c * 4 + p) * stride + j)], out[(size_t) (c * 4 * n + 4 * j + p)])
                        << "block of " << n << " channel " << c << " frame " << j << " branch " << p;
        start += (size_t) n;
    }
}

// Each by-four filter delays by 70 samples at the high rate, so the pair delays by 140, which is
// 35 host samples. In the by-two pair, 13 host samples are 26 at the doubled rate, 13 for each
// filter. The impulse signal of 128 samples leaves room for the mirrored tail, which ends at twice
// the peak index.
TEST (CrossfeedRateStages, RoundTripImpulsePeaksAtTheHalfLengthAndIsSymmetric)
{
    struct Case
    {
        int factor;
        CrossfeedRateFamily family;
        size_t peakIndex;
        double peak;
    };
    const Case cases[] = {
        { 4, CrossfeedRateFamily::rate44k1, 35, 0.964139 },
        { 4, CrossfeedRateFamily::rate48k, 35, 0.964127 },
        { 2, CrossfeedRateFamily::rate44k1, 13, 0.915847 },
        { 2, CrossfeedRateFamily::rate48k, 13, 0.918141 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("x" + std::to_string (c.factor) + " " + familyName (c.family));
        const auto y = roundTrip (c.factor, c.family, impulse (128), 32);

        const auto peakAt =
            (size_t) (std::max_element (y.begin(), y.end(),
                                        [] (double a, double b) { return std::abs (a) < std::abs (b); }) -
                      y.begin());
        EXPECT_EQ (peakAt, c.peakIndex);
        EXPECT_NEAR (y[c.peakIndex], c.peak, 1e-6);
        for (size_t k = 1; k <= c.peakIndex; ++k)
            EXPECT_NEAR (y[c.peakIndex - k], y[c.peakIndex + k], 1e-15) << "offset " << k;
    }
}

TEST (CrossfeedRateStages, ConstantThroughTheByFourPairSettlesFromHostSample59)
{
    for (const auto family : { CrossfeedRateFamily::rate44k1, CrossfeedRateFamily::rate48k })
    {
        SCOPED_TRACE (familyName (family));
        const auto y = roundTrip (4, family, std::vector<double> (400, 1.0), 100);

        EXPECT_NEAR (y[36], 1.01737, 1e-5);
        // Sample 58 must still be off by more than the tolerance, so the settling point is pinned
        // from both sides: a response that settled earlier would fail too.
        EXPECT_GT (std::abs (y[58] - 1.0), 1e-6);
        for (size_t i = 59; i < y.size(); ++i)
            EXPECT_NEAR (y[i], 1.0, 1e-6) << "host sample " << i;
    }
}

// Output p of each group of four uses taps p, p + 4, p + 8 and so on. If these sums differed, a
// constant input would come out with a ripple that repeats every four samples. Branch 2 holds the
// centre tap 70 and otherwise the exact zeros, so it just delays the input.
TEST (CrossfeedRateStages, PolyphaseBranchesOfTheByFourPrototypeEachSumToOne)
{
    for (const auto family : { CrossfeedRateFamily::rate44k1, CrossfeedRateFamily::rate48k })
    {
        const auto h = prototypeOf (4, family);
        for (size_t p = 0; p < 4; ++p)
        {
            double sum = 0.0;
            for (size_t i = p; i < h.size(); i += 4)
                sum += h[i];
            EXPECT_NEAR (sum, 1.0, 4e-7) << familyName (family) << " branch " << p;
        }
    }
}

TEST (CrossfeedRateStages, HalfBandResponseMeetsItsPassbandNyquistAndStopband)
{
    struct Case
    {
        CrossfeedRateFamily family;
        double hostRate;
    };
    const Case cases[] = { { CrossfeedRateFamily::rate44k1, 88200.0 }, { CrossfeedRateFamily::rate48k, 96000.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (familyName (c.family));
        // The taps as the running interpolator produces them, normalised to unity gain.
        auto stage = std::make_unique<FirInterpolator2>();
        stage->construct (c.family);
        const auto taps = interpolateLeft (*stage, 2, impulse (20), 20);

        const double workingRate = 2.0 * c.hostRate;
        // Sums the taps against a rotating phasor, which gives the response at one frequency. The
        // division by 2 removes the interpolator's gain, so 0 dB means that the level is kept.
        const auto gainDb = [&] (double frequency)
        {
            std::complex<double> sum = 0.0;
            for (size_t n = 0; n < taps.size(); ++n)
                sum += taps[n] * std::polar (1.0, -2.0 * pi * frequency / workingRate * (double) n);
            return 20.0 * std::log10 (std::abs (sum) / 2.0);
        };

        // Half the host rate is a quarter of the working rate, where a half-band filter passes
        // half the amplitude: 20 * log10 (0.5) = -6.0206 dB. For a host rate of 88200 that point
        // is 44100 Hz.
        EXPECT_NEAR (gainDb (c.hostRate / 2.0), -6.0206, 1e-4);
        for (double f = 0.0; f <= 20000.0; f += 50.0)
            EXPECT_LE (std::abs (gainDb (f)), 3e-5) << f << " Hz";
        // Upsampling mirrors the band from 0 to 20 kHz around the host rate, so these are the
        // images to be removed: 68200 to 88200 Hz for the lower host rate.
        for (double f = c.hostRate - 20000.0; f <= c.hostRate; f += 50.0)
            EXPECT_LE (gainDb (f), -110.0) << f << " Hz";
    }
}

TEST (CrossfeedRateStages, ResetRestartsAStageAsIfFresh)
{
    const auto input = randomSamples (2 * 256, 11);

    auto used = std::make_unique<FirInterpolator4>();
    auto fresh = std::make_unique<FirInterpolator4>();
    auto usedDown = std::make_unique<FirDecimator4>();
    auto freshDown = std::make_unique<FirDecimator4>();
    for (auto* s : { used.get(), fresh.get() })
        s->construct (CrossfeedRateFamily::rate48k);
    for (auto* s : { usedDown.get(), freshDown.get() })
        s->construct (CrossfeedRateFamily::rate48k);

    std::vector<double> up (4 * input.size()), a (input.size()), b (input.size());
    // This first pass fills the histories with non-zero samples in both channels; without it,
    // reset would have nothing to clear and the test would prove nothing. The 512 inputs are 256
    // frames for each of two channels, which become 1024 frames and then 256 again.
    used->step (input.data(), 256, up.data());
    usedDown->step (up.data(), 1024, a.data());
    used->reset();
    usedDown->reset();

    used->step (input.data(), 256, up.data());
    usedDown->step (up.data(), 1024, a.data());
    std::vector<double> upFresh (up.size());
    fresh->step (input.data(), 256, upFresh.data());
    freshDown->step (upFresh.data(), 1024, b.data());

    EXPECT_EQ (up, upFresh);
    EXPECT_EQ (a, b);
}

// Runs a textbook recursion beside the stage, with separate state for each channel. The reference
// state is set up once per case, outside the block loop, so a stage that lost its state between
// blocks would differ from the second block on.
TEST (CrossfeedRateStages, BiquadStageMatchesADirectFormOneReference)
{
    struct Case
    {
        const char* name;
        double c[6];
    };
    const Case cases[] = {
        { "identity", { 1.0, 0.0, 0.0, 1.0, 0.0, 0.0 } },
        { "one-pole lowpass", { 0.1, 0.0, 0.0, 1.0, -0.9, 0.0 } },
        { "resonant section", { 0.2, -0.3, 0.15, 1.0, -1.6, 0.81 } },
    };

    // Two planar blocks of 100 and 200 rows, so the state has to carry over between them.
    std::mt19937 random (3);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    const int lengths[2] = { 100, 200 };
    std::vector<double> blocks[2];
    for (int b = 0; b < 2; ++b)
    {
        blocks[b].resize (2 * (size_t) lengths[b]);
        for (auto& v : blocks[b])
            v = uniform (random);
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BiquadStage stage {};
        stage.construct();
        double x1[2] = {}, x2[2] = {}, y1[2] = {}, y2[2] = {};

        for (int b = 0; b < 2; ++b)
        {
            const int n = lengths[b];
            std::vector<double> output (blocks[b].size());
            stage.step (blocks[b].data(), n, c.c, output.data());

            for (int ch = 0; ch < 2; ++ch)
            {
                for (int i = 0; i < n; ++i)
                {
                    const double x = blocks[b][(size_t) (ch * n + i)];
                    // The coefficients are ordered b0, b1, b2, a0, a1, a2, with a0 equal to 1 and
                    // therefore not used. For the one-pole case this is y = 0.1 * x + 0.9 * y1,
                    // whose gain for a constant is 0.1 / (1 - 0.9) = 1.
                    const double y = c.c[0] * x + c.c[1] * x1[ch] + c.c[2] * x2[ch] - c.c[4] * y1[ch] - c.c[5] * y2[ch];
                    x2[ch] = x1[ch];
                    x1[ch] = x;
                    y2[ch] = y1[ch];
                    y1[ch] = y;
                    const double got = output[(size_t) (ch * n + i)];
                    EXPECT_NEAR (got, y, 1e-12) << "block " << b << " channel " << ch << " row " << i;
                    // Of the three cases only the identity meets this condition, and it must
                    // return its input bit for bit, not just within the tolerance.
                    if (c.c[0] == 1.0 && c.c[4] == 0.0)
                    {
                        EXPECT_EQ (got, x);
                    }
                }
            }
        }
    }
}

TEST (CrossfeedRateStages, APairOfBiquadsRunsEachExactlyAsItsOwnStep)
{
    const double lowpass[6] = { 0.02, 0.04, 0.02, 1.0, -1.56, 0.64 };
    const double shelf[6] = { 1.3, -1.7, 0.6, 1.0, -1.2, 0.4 };
    std::mt19937 random (11);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);

    BiquadStage alone[2] {}, paired[2] {};
    for (auto* stage : { &alone[0], &alone[1], &paired[0], &paired[1] })
        stage->construct();

    for (const auto n : { 1, 2048, 7, 512, 3 })
    {
        std::vector<double> input (2 * (size_t) n);
        for (auto& v : input)
            v = uniform (random);

        std::vector<double> expectedLow (input.size()), expectedShelf (input.size());
        std::vector<double> low (input.size()), shelved (input.size());
        alone[0].step (input.data(), n, shelf, expectedShelf.data());
        alone[1].step (input.data(), n, lowpass, expectedLow.data());
        // Both filters read the same input side by side, not one after the other, and each keeps
        // its own state. Stage 0 has to stay with the shelf and stage 1 with the lowpass across
        // all blocks, or the states would no longer match those of the separate stages.
        BiquadStage::stepPair (paired[0], shelf, shelved.data(), paired[1], lowpass, low.data(), input.data(), n);

        for (size_t i = 0; i < input.size(); ++i)
        {
            ASSERT_EQ (shelved[i], expectedShelf[i]) << n << " " << i;
            ASSERT_EQ (low[i], expectedLow[i]) << n << " " << i;
        }
    }
}

TEST (CrossfeedRateStages, RoundingAndRateRulesFollowTheirTables)
{
    struct Rounding
    {
        double x, expected;
    };
    // Ties go away from zero, so 2.5 gives 3 where rounding to even would give 2. The last value
    // is 2^52 + 1, where doubles are one apart: adding 0.5 and taking the floor would give 2^52 +
    // 2, so large values have to pass through unchanged.
    const Rounding roundings[] = { { 0.5, 1.0 },  { -0.5, -1.0 },   { 2.5, 3.0 },
                                   { 0.49, 0.0 }, { -0.49, 0.0 },   { -2.5, -3.0 },
                                   { 1.4, 1.0 },  { 1e300, 1e300 }, { 4503599627370497.0, 4503599627370497.0 } };
    for (const auto& r : roundings)
        EXPECT_EQ (roundHalfAwayFromZero (r.x), r.expected) << r.x;
    // NaN compares unequal even to itself, so it cannot be a row of the table.
    EXPECT_TRUE (std::isnan (roundHalfAwayFromZero (std::nan (""))));

    // In each row the factor is running / hostRate: 44100 with target 2 runs at 352800, a factor
    // of 8. Targets 0 and -1 keep the host rate, and 7 acts like 2. A rate such as 44100.5 is not
    // matched to its neighbour: it reports a working rate of 192000 but runs at its own rate with
    // factor 1.
    struct Rate
    {
        double hostRate;
        int target;
        double working, running;
        int factor;
    };
    // At the six family rates the filters run at the working rate; elsewhere at the host rate.
    const Rate rates[] = {
        { 44100, 1, 176400, 176400, 4 },    { 44100, 2, 352800, 352800, 8 },  { 48000, 1, 192000, 192000, 4 },
        { 48000, 2, 384000, 384000, 8 },    { 88200, 1, 176400, 176400, 2 },  { 88200, 2, 352800, 352800, 4 },
        { 96000, 1, 192000, 192000, 2 },    { 96000, 2, 384000, 384000, 4 },  { 176400, 1, 176400, 176400, 1 },
        { 176400, 2, 352800, 352800, 2 },   { 192000, 1, 192000, 192000, 1 }, { 192000, 2, 384000, 384000, 2 },
        { 384000, 2, 384000, 384000, 1 },   { 352800, 2, 384000, 352800, 1 }, { 32000, 1, 192000, 32000, 1 },
        { 32000, 2, 384000, 32000, 1 },     { 22050, 1, 192000, 22050, 1 },   { 44100, 0, 44100, 44100, 1 },
        { 96000, 0, 96000, 96000, 1 },      { 22050, 0, 22050, 22050, 1 },    { 48000, -1, 48000, 48000, 1 },
        { 44100.5, 1, 192000, 44100.5, 1 }, { 44100, 7, 352800, 352800, 8 },
    };
    for (const auto& r : rates)
    {
        SCOPED_TRACE (std::to_string (r.hostRate) + " Hz, target " + std::to_string (r.target));
        EXPECT_EQ (chooseWorkingSampleRate (r.hostRate, r.target).workingRate, r.working);
        EXPECT_EQ (chooseRunningSampleRate (r.hostRate, r.target), r.running);
        EXPECT_EQ (chooseOversamplingFactor (r.hostRate, r.target), r.factor);
    }

    for (const double rate : { 44100.0, 88200.0, 176400.0 })
        EXPECT_TRUE (isOfRateFamily44k1 (rate)) << rate;
    // 22050 and 352800 are a half and eight times 44100, yet they count as outside the family, in
    // line with the rows above that give them working rates of 192000 and 384000.
    for (const double rate : { 48000.0, 96000.0, 192000.0, 22050.0, 352800.0 })
        EXPECT_FALSE (isOfRateFamily44k1 (rate)) << rate;
}

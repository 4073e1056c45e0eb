/*
 * Feeds sample pairs into the view and checks its levels, sizes, smoothing and timer without
 * painting anything. A frame is analysed inside the push that completes a hop, so the tests read
 * the levels right after feeding and need no message loop, apart from the last test, which is
 * about the timer. The expected levels come from a separate analysis in double precision, made of
 * a plain transform and the steps from window to display points. Tests set the size, rate and
 * smoothing before they feed, because the levels carry over from frame to frame.
 */
#include "SpectrogramTestSupport.h"

#include "platform/MessageLoop.h"
#include "ui/views/FFTComponent.h"

#include <complex>
#include <thread>

using namespace spectrogramtest;

namespace
{
struct SizeCase
{
    // The size is 2 to the power of order, the hop is the number of new pairs per frame, and the
    // timer is in milliseconds.
    int order, size, hop, timer;
};
// The hops are a share of the size, rounded to the nearest whole: 75 percent for the first two,
// then 40, 35 and 15. For the last, 0.15 x 16384 is 2457.6, which gives 2458.
const SizeCase sizeCases[] = { { 10, 1024, 768, 16 },
                               { 11, 2048, 1536, 16 },
                               { 12, 4096, 1638, 41 },
                               { 13, 8192, 2867, 83 },
                               { 14, 16384, 2458, 83 } };

/** In-place radix-2 transform in double precision. */
void referenceFft (std::vector<std::complex<double>>& x)
{
    // The length must be a power of two; both the reordering and the doubling passes depend on it.
    const auto n = x.size();
    // Puts the input in bit-reversed order. j counts with its highest bit first: for a length of
    // 8, i = 1, 2, 3 meet j = 4, 2, 6.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        // Swapping only when i is the smaller handles each pair once; a second swap would undo the
        // first.
        if (i < j)
            std::swap (x[i], x[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = -twoPi / (double) len;
        for (size_t i = 0; i < n; i += len)
            for (size_t k = 0; k < len / 2; ++k)
            {
                // Each factor is computed from its angle rather than by repeated multiplication,
                // so no error builds up along a block.
                const auto w = std::polar (1.0, angle * (double) k);
                const auto u = x[i + k], v = x[i + k + len / 2] * w;
                x[i + k] = u + v;
                x[i + k + len / 2] = u - v;
            }
    }
}

/** The steady level of every display point for a frame of h samples repeated, in double precision. */
std::vector<double> referenceLevels (const std::vector<double>& frame, int n, int h, double rate)
{
    // A Hann window, scaled below so that its mean is 1.
    std::vector<double> window ((size_t) n);
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += window[(size_t) i] = 0.5 - 0.5 * std::cos (twoPi * i / (double) (n - 1));
    for (auto& w : window)
        w *= (double) n / sum;
    // Only the first h of n samples are filled and the rest stay zero, so levels are measured
    // against the part of the window that was really used.
    double filled = 0.0;
    for (int i = 0; i < h; ++i)
        filled += window[(size_t) i];

    std::vector<std::complex<double>> x ((size_t) n);
    for (int i = 0; i < h; ++i)
        x[(size_t) i] = frame[(size_t) i] * window[(size_t) i];
    referenceFft (x);
    std::vector<double> m ((size_t) n / 2);
    // A full-scale sine centred on a bin has a magnitude of about half the filled window sum, so
    // the factor 2 brings it to 1. The first and the last kept bin are counted at half of that.
    for (int k = 0; k < n / 2; ++k)
        m[(size_t) k] = std::abs (x[(size_t) k]) * 2.0 / filled * ((k == 0 || k == n / 2 - 1) ? 0.5 : 1.0);

    const int half = n / 2;
    std::vector<double> levels ((size_t) half, -100.0);
    for (int j = 0; j < half; ++j)
    {
        // Points are spaced evenly in pitch from 20 Hz to just under 20 kHz; the middle one is at
        // about 632 Hz. Points at or above half the sample rate stay at the floor.
        const double f = 20.0 * std::pow (1000.0, (double) j / half);
        if (f >= rate / 2)
            continue;
        // A point seldom falls on a bin, so its magnitude is mixed from the two neighbours by
        // distance. The last bin has no upper neighbour and is taken alone.
        const double q = f / (rate / n);
        const auto i = (int) q;
        const double t = q - i;
        const double o = i + 1 < half ? (1 - t) * m[(size_t) i] + t * m[(size_t) i + 1] : m[(size_t) i];
        // Zero has no logarithm and goes straight to the floor; other values are held between -100
        // and 0 dB.
        levels[(size_t) j] = o > 0 ? juce::jlimit (-100.0, 0.0, 20 * std::log10 (o)) : -100.0;
    }
    return levels;
}

// The index starts at 0 on every call, so a tone fed in two calls begins its phase anew in the
// second.
void feedView (FFTComponent& view, int count, const std::function<float (int)>& left,
               const std::function<float (int)>& right)
{
    for (int i = 0; i < count; ++i)
        view.pushSample (left (i), right (i));
}

// Returns the first of several equal maxima, so on an all-floor spectrum it gives point 0.
int peakPoint (const std::vector<float>& levels)
{
    return (int) std::distance (levels.begin(), std::max_element (levels.begin(), levels.end()));
}
} // namespace

// A size brings its own timer interval, but activating the view sets 16 ms again whatever the
// size: 16384 goes from 83 back to 16.
TEST (FftAnalysis, SizesSetHopAndTimerUntilTheNextActivation)
{
    for (const auto& c : sizeCases)
    {
        FFTComponent view;
        view.setFftSettings (c.order, 2);
        EXPECT_EQ (view.getFftSize(), c.size);
        EXPECT_EQ (view.getHalfSize(), c.size / 2);
        EXPECT_EQ (view.getHopSize(), c.hop) << c.size;
        EXPECT_EQ (view.getTimerInterval(), c.order == 11 ? 16 : c.timer) << c.size;
        view.setActive (true);
        EXPECT_EQ (view.getTimerInterval(), 16);
    }
}

TEST (FftAnalysis, TheCurrentSizeAgainChangesNothingNotEvenTheWindow)
{
    FFTComponent view;
    const auto table = view.getWindowTable();
    // The view already starts at order 11, so the call ends without effect and even the different
    // window type passed along is not taken.
    view.setFftSettings (11, 0);
    EXPECT_EQ (view.getWindowType(), 2);
    EXPECT_EQ (view.getWindowTable(), table);
}

TEST (FftAnalysis, ANewSizeKeepsTheFirstLevelsAndStartsTheRestAtTheFloor)
{
    FFTComponent view;
    view.applyAttackChoice (0);
    view.applyAveragingChoice (7);
    feedView (
        view, 1536 * 4, [] (int i) { return sine (1000, 44100, i, 0.5); }, [] (int) { return 0.0f; });
    // A copy, since the size change below alters the levels in place; the later one can be a
    // reference.
    const auto before = view.getLevels (1);
    view.setFftSettings (12, 2);
    const auto& after = view.getLevels (1);
    // Levels are kept by index, not by frequency: point 512 stood for about 632 Hz among 1024
    // points and stands for about 112 Hz among 2048. The length is asserted first because the
    // loops index up to it.
    ASSERT_EQ (after.size(), 2048u);
    for (size_t j = 0; j < before.size(); ++j)
        ASSERT_EQ (after[j], before[j]);
    for (size_t j = before.size(); j < after.size(); ++j)
        ASSERT_EQ (after[j], -100.0f);
}

TEST (FftAnalysis, AWindowAloneRebuildsOnlyTheTable)
{
    FFTComponent view;
    view.setWindowType (4);
    EXPECT_EQ (view.getWindowType(), 4);
    EXPECT_EQ (view.getFftSize(), 2048);
    EXPECT_EQ (view.getHopSize(), 1536);
    // Kaiser with beta 0 is the rectangular table.
    view.setWindowType (7);
    const auto kaiser = view.getWindowTable();
    view.setWindowType (0);
    EXPECT_EQ (view.getWindowTable(), kaiser);
}

TEST (FftAnalysis, SmoothingCoefficientsFollowTheChoiceTables)
{
    struct Case
    {
        // Member pointers let one loop try each setter with the getter that belongs to it.
        void (FFTComponent::*apply) (int);
        float (FFTComponent::*coefficient)() const noexcept;
        int index;
        float expected;
    };
    const Case cases[] = {
        { &FFTComponent::applyAveragingChoice, &FFTComponent::getAveragingCoef, 1, 0.1535f },
        { &FFTComponent::applyAttackChoice, &FFTComponent::getAttackCoef, 1, 0.8111f },
        { &FFTComponent::applyReleaseChoice, &FFTComponent::getReleaseCoef, 1, 0.2835f },
        { &FFTComponent::applyAttackChoice, &FFTComponent::getAttackCoef, 0, 1.0f },
    };
    for (const auto& c : cases)
    {
        FFTComponent view;
        (view.*c.apply) (c.index);
        // The choices run from 0 to 10. The calls with -1 and 11 that follow must leave the
        // coefficient as it was.
        EXPECT_NEAR ((view.*c.coefficient)(), c.expected, 1e-4f);
        const auto before = (view.*c.coefficient)();
        (view.*c.apply) (-1);
        (view.*c.apply) (11);
        EXPECT_EQ ((view.*c.coefficient)(), before);
    }
    // A new view has defaults of its own; its attack equals that of choice 1 in the table above.
    FFTComponent view;
    EXPECT_NEAR (view.getAveragingCoef(), 0.3f, 1e-6f);
    EXPECT_NEAR (view.getAttackCoef(), 0.8111f, 1e-4f);
    EXPECT_NEAR (view.getReleaseCoef(), 0.0800f, 1e-4f);
}

TEST (FftAnalysis, AOneMillisecondAttackReachesItsTargetInOneFrame)
{
    FFTComponent view;
    view.applyAttackChoice (0);
    view.applyAveragingChoice (0);
    // One frame of a steady tone from silence: the level lands on the averaged target at once.
    const double rate = 44100;
    view.setSampleRate (rate);
    // Exactly one hop, so a single frame is analysed and no earlier one has raised the average.
    feedView (
        view, view.getHopSize(), [&] (int i) { return sine (1000, rate, i, 0.5); }, [] (int) { return 0.0f; });
    const auto& level = view.getLevels (1);
    const int j = peakPoint (level);
    // The target is clamp (20 log10 (a * o)) with a the averaging coefficient and o the new magnitude.
    std::vector<double> frame ((size_t) view.getHopSize());
    for (int i = 0; i < view.getHopSize(); ++i)
        frame[(size_t) i] = sine (1000, rate, i, 0.5);
    const auto reference = referenceLevels (frame, view.getFftSize(), view.getHopSize(), rate);
    // The average starts from zero, so after one frame it holds only a times the new magnitude. In
    // decibels this is a fixed offset: an a of 0.5 would lower the level by 6.02 dB.
    const double expected = reference[(size_t) j] + 20 * std::log10 ((double) view.getAveragingCoef());
    EXPECT_NEAR (level[(size_t) j], expected, 0.001);
}

TEST (FftAnalysis, ChannelsFollowTheirFormulas)
{
    struct Case
    {
        const char* name;
        std::function<float (int)> left, right;
    };
    const Case cases[] = {
        { "silence", [] (int) { return 0.0f; }, [] (int) { return 0.0f; } },
        { "equal", [] (int i) { return sine (997, 44100, i, 0.4); }, [] (int i) { return sine (997, 44100, i, 0.4); } },
        { "left only", [] (int i) { return sine (997, 44100, i, 0.4); }, [] (int) { return 0.0f; } },
    };
    for (const auto& c : cases)
    {
        FFTComponent view;
        feedView (view, 1536 * 6, c.left, c.right);
        const std::string name = c.name;
        const auto all = [&] (int ch, auto predicate)
        { return std::all_of (view.getLevels (ch).begin(), view.getLevels (ch).end(), predicate); };
        const auto floor = [] (float v) { return v == -100.0f; };
        if (name == "silence")
            for (int ch = 0; ch < 5; ++ch)
                EXPECT_TRUE (all (ch, floor)) << ch;
        // Channel 3 equals either input exactly, so it is scaled like a mean; a plain sum would
        // read about 6 dB higher. The check that channel 0 is not at the floor keeps the
        // equalities from passing on silence.
        if (name == "equal")
        {
            EXPECT_TRUE (all (4, floor));
            EXPECT_FALSE (all (0, floor));
            for (int ch = 1; ch < 4; ++ch)
                EXPECT_EQ (view.getLevels (ch), view.getLevels (0)) << ch;
        }
        // With nothing on the right, the sum and the difference of the inputs are the same, so
        // channels 3 and 4 must agree.
        if (name == "left only")
        {
            EXPECT_TRUE (all (2, floor));
            EXPECT_FALSE (all (1, floor));
            EXPECT_EQ (view.getLevels (3), view.getLevels (4));
        }
    }
}

TEST (FftAnalysis, InactivePushesAreDroppedAndReactivationStartsClean)
{
    FFTComponent view;
    view.setActive (false);
    EXPECT_FALSE (view.isTimerRunning());
    feedView (
        view, 5000, [] (int i) { return sine (1000, 44100, i); }, [] (int) { return 0.0f; });
    EXPECT_EQ (view.getWriteIndex(), 0);
    view.setActive (true);
    // 3000 pairs make one frame of 1536 and leave 1464 waiting, so there are both levels and a
    // partly filled buffer to clear.
    feedView (
        view, 3000, [] (int i) { return sine (1000, 44100, i); }, [] (int) { return 0.0f; });
    view.setActive (false);
    view.setActive (true);
    EXPECT_EQ (view.getWriteIndex(), 0);
    for (int ch = 0; ch < 5; ++ch)
        for (auto v : view.getLevels (ch))
            ASSERT_EQ (v, -100.0f);
    // One pair short of a hop must not yet give a frame. Had any of the waiting pairs survived,
    // the frame would have come early; the single push below then completes it.
    feedView (
        view, view.getHopSize() - 1, [] (int i) { return sine (1000, 44100, i); }, [] (int) { return 0.0f; });
    EXPECT_EQ (view.getLevels (1)[300], -100.0f);
    view.pushSample (0.5f, 0.0f);
    EXPECT_GT (*std::max_element (view.getLevels (1).begin(), view.getLevels (1).end()), -100.0f);
}

TEST (FftAnalysis, ConvergedLevelsMatchADoublePrecisionAnalysisAtEverySize)
{
    for (const auto& c : sizeCases)
    {
        FFTComponent view;
        view.setFftSettings (c.order, 2);
        view.applyAveragingChoice (0);
        const double rate = 48000;
        view.setSampleRate (rate);
        // A tone that repeats every hop, so each frame holds the same samples.
        const double hz = 23.0 * rate / c.hop;
        std::vector<double> frame ((size_t) c.hop);
        for (int i = 0; i < c.hop; ++i)
            frame[(size_t) i] = 0.7 * std::sin (twoPi * hz * i / rate);
        feedView (
            view, c.hop * 60, [&] (int i) { return (float) frame[(size_t) (i % c.hop)]; }, [] (int) { return 0.0f; });
        const auto reference = referenceLevels (frame, c.size, c.hop, rate);
        const auto& level = view.getLevels (1);
        int compared = 0;
        // Below -70 dB the rounding of single precision weighs too much for a tolerance of 0.01
        // dB, so those points are left out. The count below makes sure enough points remained.
        for (size_t j = 0; j < level.size(); ++j)
            if (reference[j] > -70.0)
            {
                ++compared;
                ASSERT_NEAR (level[j], reference[j], 0.01) << c.size << " point " << j;
            }
        EXPECT_GT (compared, 10);
    }
}

TEST (FftAnalysis, AThousandHertzTonePeaksWithinOneBinAtTheHostRate)
{
    for (double rate : { 48000.0, 96000.0 })
        for (const auto& c : sizeCases)
        {
            FFTComponent view;
            view.setFftSettings (c.order, 2);
            view.setSampleRate (rate);
            feedView (
                view, c.hop * 20, [&] (int i) { return sine (1000, rate, i, 0.5); },
                [&] (int i) { return sine (1000, rate, i, 0.5); });
            const auto j = peakPoint (view.getLevels (0));
            // One bin is the rate divided by the size: 93.75 Hz for 1024 at 96 kHz, but only about
            // 2.9 Hz for 16384 at 48 kHz.
            EXPECT_NEAR (view.displayFrequency (j), 1000.0, rate / c.size) << rate << " " << c.size;
        }
}

TEST (FftAnalysis, AFullScaleBinCentredSineReadsZeroDecibelsAtEverySize)
{
    for (const auto& c : sizeCases)
    {
        FFTComponent view;
        view.setFftSettings (c.order, 2);
        view.applyAveragingChoice (0);
        // Display point j lies on bin k: choose the rate that puts it there.
        const int half = c.size / 2;
        // Two thirds along the axis is close to 2 kHz. For a size of 1024 this is point 341 at
        // about 1991 Hz, and a rate of about 10194 Hz puts it on bin 200, so nothing is mixed in
        // from a neighbouring bin.
        const int j = half * 2 / 3;
        const double f = 20.0 * std::pow (1000.0, (double) j / half);
        const int k = 200;
        const double rate = f * c.size / k;
        view.setSampleRate (rate);
        feedView (
            view, c.hop * 80, [&] (int i) { return (float) std::sin (twoPi * f * i / rate); },
            [] (int) { return 0.0f; });
        EXPECT_NEAR (view.getLevels (1)[(size_t) j], 0.0, 0.1) << c.size;
    }
}

TEST (FftAnalysis, ParameterChangesFromAnotherThreadOnlyTouchTheSmoothingValues)
{
    FFTComponent view;
    // The writer runs through all release choices while this thread analyses frames. The view must
    // outlive it, so it is joined before the view goes.
    std::thread writer (
        [&view]
        {
            for (int i = 0; i < 2000; ++i)
                view.parameterChanged ("fft_release", (float) (i % 11));
        });
    feedView (
        view, 1536 * 20, [] (int i) { return sine (1000, 44100, i, 0.5); }, [] (int) { return 0.0f; });
    writer.join();
    // Set after the join, so that no late write from the other thread can replace it; the expected
    // value is that of choice 1.
    view.parameterChanged ("fft_release", 1.0f);
    EXPECT_NEAR (view.getReleaseCoef(), 0.2835f, 1e-4f);
}

// Hosts activate the view on every tick of their pump, whose period is the view's own: the view's timer must
// still tick (a restart there would push its tick away every time, and the spectrum would never redraw).
TEST (FftAnalysis, ItsTimerTicksWhileAHostPumpingAtTheSamePeriodActivatesItEveryTick)
{
    struct CountingView final : FFTComponent
    {
        // Counts the tick and passes it on, so the view behaves as it does without the count.
        void timerCallback() override
        {
            ++ticks;
            FFTComponent::timerCallback();
        }
        int ticks = 0;
    };
    struct Pump final : platform::MessageTimer
    {
        explicit Pump (FFTComponent& v) : view (v) {}
        void timerCallback() override
        {
            // The view is already active here after the first tick, and this repeated call is what
            // the test is about. The 768 pairs are 16 ms of sound at 48 kHz, as much as one period
            // uses up.
            view.setActive (true);
            for (int i = 0; i < 768; ++i)
                view.pushSample (0.25f, -0.25f);
        }
        FFTComponent& view;
    };

    CountingView view;
    Pump pump (view);
    pump.startTimer (16);
    platform::runMessageLoopFor (300);
    pump.stopTimer();

    // Far fewer than the 18 or so periods in 300 ms, so a busy machine that delays timers does not
    // fail the test, while a timer restarted on each pump tick would stay near zero.
    EXPECT_GE (view.ticks, 5) << "about 18 periods";
    EXPECT_EQ (view.getTimerInterval(), 16);
}

/*
 * Feeds stereo sample pairs to a correlation display and a balance display and follows them from
 * running sums to a target value, a smoothed marker and painted pixels. Pairs enter through
 * pushSample, computeTarget derives the target from the sums, and update moves the marker by a
 * step that depends on the elapsed time. Where later steps must be exact, a test replaces the
 * display's clock with one it moves by hand. The painting tests give the displays a parent first,
 * because without one nothing is drawn.
 */
#include "ui/views/SharedMetering.h"

#include "ScreenshotSupport.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/widgets/ButtonTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace SharedMetering;

namespace
{
/** A clock the test moves by hand. */
struct ManualClock
{
    // Starts above 0, so a stored update time differs from the 0 of a display that has not updated
    // yet.
    double now = 1000.0;
    std::function<double()> fn()
    {
        // The function reads this object through its address: later changes of now are seen, and
        // the clock must outlive the calls made to it.
        return [this] { return now; };
    }
};
} // namespace

TEST (StereoMeters, OnePairMovesTheMarkerWithTheFastConstant)
{
    PolarityLineDisplay display;
    display.pushSample (1.0f, 1.0f);
    EXPECT_FLOAT_EQ (display.computeTarget(), 1.0f);
    // The difference of 1 is at or above the full-speed difference, so the fast constant applies
    // unmixed.
    display.update();
    // First update: 16 ms at tau 28 ms -> 1 - e^(-16/28).
    EXPECT_NEAR (display.getDisplayedCorrelation(), 0.43525, 1e-4);
}

// Left and right are gains applied to one common waveform; correlation and balance are the
// expected targets, from -1 to 1.
struct SignalCase
{
    const char* name;
    float left, right;
    float correlation, balance;
};

class StereoMeterSignals : public ::testing::TestWithParam<SignalCase>
{
};

TEST_P (StereoMeterSignals, TargetsMatchTheSignal)
{
    const auto& c = GetParam();
    PolarityLineDisplay polarity;
    StereoBalanceDisplay balance;
    for (int i = 0; i < 600; ++i)
    {
        // Both channels carry the same wave, so it cancels out of the ratios and the gains alone
        // decide the targets. Gains 0.5 and 1 give a balance of (1 - 0.5) / (1 + 0.5) = 1/3, a
        // ratio of amplitudes; energies would give 0.6.
        const auto v = std::sin ((float) i * 0.05f) * 0.8f + 0.1f;
        polarity.pushSample (v * c.left, v * c.right);
        balance.pushSample (v * c.left, v * c.right);
    }
    EXPECT_NEAR (polarity.computeTarget(), c.correlation, 1e-6) << c.name;
    EXPECT_NEAR (balance.computeTarget(), c.balance, 1e-6) << c.name;
}

// With one channel silent there is nothing to correlate, and the target is 0 rather than a
// division by zero.
INSTANTIATE_TEST_SUITE_P (Cases, StereoMeterSignals,
                          ::testing::Values (SignalCase { "mono", 1.0f, 1.0f, 1.0f, 0.0f },
                                             SignalCase { "inverted", 1.0f, -1.0f, -1.0f, 0.0f },
                                             SignalCase { "left only", 1.0f, 0.0f, 0.0f, -1.0f },
                                             SignalCase { "right only", 0.0f, 1.0f, 0.0f, 1.0f },
                                             SignalCase { "right at half", 0.5f, 1.0f, 1.0f, 1.0f / 3.0f }));

// The step covers 1 - e^(-ms/tau) of the difference, and tau slides from the slow constant to the
// fast one as the difference grows. In the first case that is 0.25 * (1 - e^(-1/9)), about 0.0263.
TEST (StereoMeters, SmoothingBlendsTheTimeConstants)
{
    // 0.25 is half the full-speed difference: tau = 260 + (28 - 260) / 2 = 144 ms.
    EXPECT_NEAR (smoothTowards (0.0f, 0.25f, 16.0, 28.0f, 260.0f, 0.5f), 0.25 * (1.0 - std::exp (-16.0 / 144.0)), 1e-6);
    // Beyond the full-speed difference the fast constant holds.
    EXPECT_NEAR (smoothTowards (0.0f, 1.0f, 18.0, 18.0f, 210.0f, 0.35f), 1.0 - std::exp (-1.0), 1e-6);
    // Below 1e-4 it snaps.
    EXPECT_EQ (smoothTowards (0.5f, 0.50005f, 16.0, 28.0f, 260.0f, 0.5f), 0.50005f);
}

TEST (StereoMeters, ElapsedTimeIsLimitedAndUpdateWithoutPairsChangesNothing)
{
    ManualClock clock;
    PolarityLineDisplay display;
    display.clock = clock.fn();
    display.pushSample (1.0f, 1.0f);
    display.update();
    const auto first = display.getDisplayedCorrelation();
    EXPECT_EQ (display.getLastUpdateMs(), 1000.0);

    clock.now = 5000.0;
    // An update without new pairs leaves the stored time alone as well as the marker, so the
    // waiting time counts towards the next real step.
    display.update(); // no new pairs
    EXPECT_EQ (display.getDisplayedCorrelation(), first);
    EXPECT_EQ (display.getLastUpdateMs(), 1000.0);

    // After the pause the step uses the 100 ms limit.
    display.pushSample (1.0f, 1.0f);
    // 4000 ms have passed since the stored time of 1000, far more than the limit.
    display.update();
    // The expected value comes from smoothTowards itself, so this checks the elapsed time and the
    // constants handed to it, not its formula.
    const auto expected = smoothTowards (first, 1.0f, 100.0, 28.0f, 260.0f, 0.5f);
    EXPECT_FLOAT_EQ (display.getDisplayedCorrelation(), expected);

    StereoBalanceDisplay balance;
    balance.clock = clock.fn();
    // A display that has had no pair at all keeps its marker in the middle and its update time at
    // 0.
    balance.update();
    EXPECT_EQ (balance.getDisplayedBalance(), 0.0f);
    EXPECT_EQ (balance.getLastUpdateMs(), 0.0);
}

TEST (StereoMeters, NonFiniteInputCountsAsZero)
{
    PolarityLineDisplay polarity;
    StereoBalanceDisplay balance;
    // A NaN added to a running sum would stay there, since subtracting it again gives NaN too.
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    for (auto b : bad)
    {
        polarity.pushSample (b, 0.5f);
        polarity.pushSample (0.5f, b);
        balance.pushSample (b, 0.5f);
        balance.pushSample (0.5f, b);
    }
    for (auto s :
         { polarity.getSumLR(), polarity.getSumLL(), polarity.getSumRR(), balance.getSumLL(), balance.getSumRR() })
        EXPECT_TRUE (std::isfinite (s));
    // The bad half of a pair becomes 0 and the good half still counts. Each of the three values is
    // pushed once on the right beside 0.5 on the left, which gives 3 * 0.25, while the products of
    // left and right stay 0.
    EXPECT_DOUBLE_EQ (polarity.getSumLL(), 3 * 0.25);
    EXPECT_DOUBLE_EQ (polarity.getSumLR(), 0.0);
}

TEST (StereoMeters, SilenceAfterLongNoiseGivesExactZeroSums)
{
    PolarityLineDisplay polarity;
    StereoBalanceDisplay balance;
    juce::Random random (1234);
    // Enough pairs for rounding errors to pile up in a sum that only adds new values and subtracts
    // old ones.
    for (int i = 0; i < 10'000'000; ++i)
    {
        const auto l = random.nextFloat() * 2.0f - 1.0f;
        const auto r = random.nextFloat() * 2.0f - 1.0f;
        polarity.pushSample (l, r);
        balance.pushSample (l, r);
    }
    // These 1024 silent pairs must displace all of the noise, so the sums may not reach back
    // further than that.
    for (int i = 0; i < 1024; ++i)
    {
        polarity.pushSample (0.0f, 0.0f);
        balance.pushSample (0.0f, 0.0f);
    }
    // Compared exactly, without a tolerance: a tiny rest in the sums would be divided by another
    // tiny rest and move the markers during silence.
    EXPECT_EQ (polarity.getSumLR(), 0.0);
    EXPECT_EQ (polarity.getSumLL(), 0.0);
    EXPECT_EQ (polarity.getSumRR(), 0.0);
    EXPECT_EQ (balance.getSumLL(), 0.0);
    EXPECT_EQ (balance.getSumRR(), 0.0);
    EXPECT_EQ (polarity.computeTarget(), 0.0f);
    EXPECT_EQ (balance.computeTarget(), 0.0f);
}

TEST (StereoMeters, MarkersAreDrawnWhereComputed)
{
    widgettest::DefaultThemeAfterTest restore;
    juce::Component parent;
    PolarityLineDisplay polarity;
    StereoBalanceDisplay balance;
    parent.setSize (300, 300);
    parent.addAndMakeVisible (polarity);
    parent.addAndMakeVisible (balance);
    polarity.setBounds (0, 0, 40, 200);
    balance.setBounds (0, 220, 200, 30);

    // Without pairs the correlation marker sits on the centre tick and the balance marker is hidden.
    auto image = widgettest::paintOver (polarity);
    // Row 100 is the middle of the 200-pixel height, the place of correlation 0.
    EXPECT_TRUE (widgettest::pixelNear (image, 5, 100, ThemeColours::analysisTrace, 8));
    auto balanceImage = widgettest::paintOver (balance);
    EXPECT_FALSE (widgettest::pixelNear (balanceImage, 100, 15, ThemeColours::analysisTrace, 8));

    for (int i = 0; i < 512; ++i)
    {
        polarity.pushSample (0.5f, -0.5f);
        balance.pushSample (0.0f, 0.5f);
    }
    ManualClock clock;
    polarity.clock = clock.fn();
    balance.clock = clock.fn();
    // 200 steps of 16 ms are 3.2 s, over twelve times the slow constant of 260 ms. The remaining
    // difference falls below the snap limit, so the marker ends exactly on -1.
    for (int i = 0; i < 200; ++i)
    {
        clock.now += 16.0;
        polarity.pushSample (0.5f, -0.5f);
        balance.pushSample (0.0f, 0.5f);
        polarity.update();
        balance.update();
    }
    EXPECT_FLOAT_EQ (polarity.getDisplayedCorrelation(), -1.0f);
    // -1: the marker's centre is at y = 100 + 98 = 198.
    EXPECT_FLOAT_EQ (polarity.markerY(), 198.0f);
    image = widgettest::paintOver (polarity);
    EXPECT_TRUE (widgettest::pixelNear (image, 5, 197, ThemeColours::analysisTrace, 8));
    // The old place must be free again, so a marker painted at both ends of the move fails.
    EXPECT_FALSE (widgettest::pixelNear (image, 5, 100, ThemeColours::analysisTrace, 8));

    // +1 balance: x = 10 + 180 = 190 (mid 100 plus half the 180-pixel line).
    balanceImage = widgettest::paintOver (balance);
    EXPECT_TRUE (widgettest::pixelNear (balanceImage, 190, 15, ThemeColours::analysisTrace, 8));

    // Without a parent nothing is drawn.
    parent.removeAllChildren();
    image = widgettest::paintOver (polarity);
    EXPECT_TRUE (widgettest::pixelNear (image, 5, 197, juce::Colours::black, 0));
}

namespace stereometertest
{
/** Paints the display without any clipping into an image with a margin around it and counts the inked pixels
    in the margin: what a parent's clip would cut off. */
int inkOutside (PolarityLineDisplay& display, int margin)
{
    // Calls paint directly with the origin moved in by the margin, so no component clip hides what
    // spills over. The image starts transparent, which makes any alpha above 0 count as ink. Ink
    // further out than the margin is not seen.
    const auto w = display.getWidth(), h = display.getHeight();
    juce::Image image (juce::Image::ARGB, w + 2 * margin, h + 2 * margin, true);
    {
        juce::Graphics g (image);
        g.setOrigin (margin, margin);
        display.paint (g);
    }
    const juce::Rectangle<int> own (margin, margin, w, h);
    int count = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (! own.contains (x, y) && image.getPixelAt (x, y).getAlpha() > 0)
                ++count;
    return count;
}
} // namespace stereometertest

TEST (StereoMeters, CorrelationScaleTextsStayInsideTheMeter)
{
    ScopedInterfaceFonts fonts;
    widgettest::DefaultThemeAfterTest restore;
    juce::Component parent;
    parent.setSize (300, 300);
    PolarityLineDisplay polarity;
    parent.addAndMakeVisible (polarity);

    struct Case
    {
        int width, height;
    };
    // The holders' 40-pixel column at several heights, a narrower column, a display lower than one text and
    // one narrower than the text column.
    const Case cases[] { { 40, 200 }, { 40, 61 }, { 40, 24 }, { 30, 120 }, { 40, 10 }, { 12, 40 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        polarity.setBounds (0, 0, c.width, c.height);
        // The boxes and the ink are checked separately, because glyphs can reach beyond the box
        // they are laid out in.
        for (const auto& box : polarity.scaleLabelBounds())
            EXPECT_TRUE (polarity.getLocalBounds().contains (box)) << box.toString();
        EXPECT_EQ (stereometertest::inkOutside (polarity, 16), 0);
    }

    // At the holders' size: "+1" and "-1" stand against the ends, "0" is centred on its tick, each inked.
    polarity.setBounds (0, 0, 40, 200);
    const auto boxes = polarity.scaleLabelBounds();
    // Boxes are 12 high and end at x = 40, the right edge. The middle one starts at 100 - 6 = 94
    // and the last at 200 - 12 = 188.
    EXPECT_EQ (boxes[0], juce::Rectangle<int> (15, 0, 25, 12));
    EXPECT_EQ (boxes[1], juce::Rectangle<int> (15, 94, 25, 12));
    EXPECT_EQ (boxes[2], juce::Rectangle<int> (15, 188, 25, 12));
    const auto image = widgettest::paintOver (polarity, ThemeColours::backgroundDeep);
    for (const auto& box : boxes)
        EXPECT_GT (widgettest::countDifferentFrom (image, ThemeColours::backgroundDeep, box), 10) << box.toString();
    testsupport::saveScreenshot (widgettest::enlarged (image, 3), "finish", "correlation_meter_scale");
}

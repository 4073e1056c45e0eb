#include "MeterTestSupport.h"

#include "ui/foundation/ThemeColours.h"

#include <cmath>
#include <limits>

using Gui::CompositeMeter;

namespace
{
/** A meter whose getters read values the test sets. */
struct MeterRig
{
    explicit MeterRig (bool inverted = false, bool noOverWarning = false, bool horizontal = false,
                       float minDb = -100.0f, float maxDb = 6.0f)
        : meter ({ [this] { return left; }, [this] { return left; }, [this] { return left; } },
                 { [this] { return right; }, [this] { return right; }, [this] { return right; } }, true, inverted,
                 noOverWarning, minDb, maxDb, horizontal)
    {
        meter.setSize (101, 270);
        meter.barArea = { juce::Rectangle<int> (0, 0, 48, 240), juce::Rectangle<int> (53, 0, 48, 240) };
        meter.readoutArea = { juce::Rectangle<int> (0, 240, 48, 25), juce::Rectangle<int> (53, 240, 48, 25) };
    }

    juce::Image paint() { return widgettest::paintOver (meter); }

    float left = -100.0f, right = -100.0f;
    CompositeMeter meter;
};

} // namespace

TEST (CompositeMeterBallistics, CoefficientsAreTheTimeConstantsAtSixtyFramesPerSecond)
{
    const auto coefficient = [] (double tauMs) { return 1.0 - std::exp (-(1000.0 / 60.0) / tauMs); };
    EXPECT_NEAR (CompositeMeter::Ballistics::attack, coefficient (5.0), 1e-9);
    EXPECT_NEAR (CompositeMeter::Ballistics::release, coefficient (200.0), 1e-9);
    EXPECT_NEAR (CompositeMeter::Ballistics::peakFall, coefficient (380.0), 1e-9);
    EXPECT_NEAR (CompositeMeter::Ballistics::attack, 0.964326, 1e-6);
}

TEST (CompositeMeterBallistics, StepsUpFallsAndHoldsEveryFifthPaint)
{
    CompositeMeter::Ballistics b;
    b.reset (-100.0f);
    b.step (0.0f);
    EXPECT_NEAR (b.current, -3.567f, 0.001f) << "attack 0.964326 of the 100 dB gap";

    CompositeMeter::Ballistics fall;
    fall.reset (0.0f);
    fall.step (-100.0f);
    EXPECT_NEAR (fall.current, -7.9956f, 0.001f) << "0.079956 of the gap per step";
    EXPECT_NEAR (fall.peak, 0.042912f * fall.current, 0.001f) << "the peak falls 0.042912 of its gap";

    CompositeMeter::Ballistics steady;
    steady.reset (-100.0f);
    for (int i = 0; i < 4; ++i)
        steady.step (-3.0f);
    EXPECT_EQ (steady.held, -100.0f) << "held only changes on the fifth step";
    steady.step (-3.0f);
    EXPECT_EQ (juce::String (steady.held, 1), "-3.0");
}

TEST (CompositeMeterPaint, BarsAndReadoutsFollowTheValues)
{
    MeterRig rig;
    rig.left = -3.0f;
    rig.right = -100.0f;
    juce::Image image;
    for (int i = 0; i < 5; ++i)
        image = rig.paint();

    EXPECT_EQ (rig.meter.channels[0].lastReadout, -3.0f);
    EXPECT_EQ (juce::String (rig.meter.channels[0].ballistics[2].held, 1), "-3.0");

    // The left bar reaches down from its computed top; the right channel draws nothing.
    const auto bar = rig.meter.barRectangle (rig.meter.barArea[0], rig.meter.channels[0].ballistics[0].current);
    const auto top = (int) std::ceil (bar.getY());
    EXPECT_NEAR (bar.getY(), 2.0f + 236.0f * (9.0f / 106.0f), 0.2f) << "-3 dB is 9 dB below the +6 top";
    EXPECT_NE (image.getPixelAt (10, top + 30), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (10, top - 2), juce::Colour (juce::Colours::black));
    EXPECT_EQ (image.getPixelAt (60, 200), juce::Colour (juce::Colours::black)) << "no bar at -100";
    EXPECT_EQ (image.getPixelAt (75, 255), juce::Colour (juce::Colours::black)) << "-inf readout is transparent";

    // The gradient's low end sits at the bottom of the bar.
    const auto bottom = image.getPixelAt (10, 236);
    const auto low = juce::Colours::black.overlaidWith (ThemeColours::meterGradientLow.withMultipliedAlpha (0.75f))
                         .overlaidWith (ThemeColours::meterGradientLow.withMultipliedAlpha (0.75f))
                         .overlaidWith (ThemeColours::meterGradientLow.withMultipliedAlpha (0.9f));
    EXPECT_TRUE (widgettest::near (bottom, low, 12));
}

TEST (CompositeMeterPaint, AllGettersAtTheFloorDrawNothing)
{
    MeterRig rig;
    juce::Image image;
    for (int i = 0; i < 6; ++i)
        image = rig.paint();
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            ASSERT_EQ (image.getPixelAt (x, y), juce::Colour (juce::Colours::black)) << x << ", " << y;
    EXPECT_EQ (rig.meter.channels[0].lastReadout, -100.0f);
}

TEST (CompositeMeterPaint, OverZeroNumbersWarnUnlessSuppressed)
{
    struct Case
    {
        bool noOverWarning;
        juce::Colour expected;
    };
    for (const auto& c : { Case { false, juce::Colour (0xe6d9204c) },
                           Case { true, ThemeColours::primaryText.withAlpha ((juce::uint8) 0xe6) } })
    {
        MeterRig rig (false, c.noOverWarning);
        rig.meter.readoutArea = {};
        rig.left = 0.5f;
        juce::Image image;
        for (int i = 0; i < 30; ++i)
            image = rig.paint();
        ASSERT_NEAR (rig.meter.channels[0].ballistics[2].held, 0.5f, 0.01f);

        // The number sits over the bar just above the bar area's bottom: reddish in the warning colour,
        // white otherwise.
        bool warning = false, white = false;
        for (int y = 210; y < 236; ++y)
            for (int x = 0; x < 48; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                warning = warning || (p.getRed() > 190 && p.getGreen() < 70);
                white = white || (p.getRed() > 210 && p.getGreen() > 210 && p.getBlue() > 210);
            }
        const bool found = c.noOverWarning ? (white && ! warning) : (warning && ! white);
        EXPECT_TRUE (found) << widgettest::hex (c.expected);
    }
}

TEST (CompositeMeterPaint, InvertedBarsStartAtTheReserve)
{
    for (const bool horizontal : { false, true })
    {
        MeterRig rig (true, true, horizontal, 0.0f, 20.0f);
        rig.meter.barArea = { horizontal ? juce::Rectangle<int> (0, 0, 204, 20) : juce::Rectangle<int> (0, 0, 48, 204),
                              {} };
        rig.left = 6.0f;
        for (int i = 0; i < 20; ++i)
            rig.paint();
        const auto current = rig.meter.channels[0].ballistics[0].current;
        ASSERT_NEAR (current, 6.0f, 0.01f);
        const auto bar = rig.meter.barRectangle (rig.meter.barArea[0], current);
        const auto full = 200.0f - 0.042f * 200.0f;
        if (horizontal)
        {
            EXPECT_NEAR (bar.getWidth(), 0.3f * full, 0.05f);
            EXPECT_NEAR (bar.getRight(), 2.0f + full, 0.01f) << "ends at the right end less the reserve";
        }
        else
        {
            EXPECT_NEAR (bar.getHeight(), 0.3f * full, 0.05f);
            EXPECT_NEAR (bar.getY(), 2.0f + 0.042f * 200.0f, 0.01f) << "hangs from the top below the reserve";
        }

        MeterRig idle (true, true, horizontal, 0.0f, 20.0f);
        idle.meter.barArea = rig.meter.barArea;
        idle.left = 0.0f;
        juce::Image image;
        for (int i = 0; i < 6; ++i)
            image = idle.paint();
        EXPECT_TRUE (idle.meter.barRectangle (idle.meter.barArea[0], 0.0f).isEmpty());
        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth(); x += 2)
                ASSERT_EQ (image.getPixelAt (x, y), juce::Colour (juce::Colours::black)) << "no bar, no number";
    }
}

TEST (CompositeMeterPaint, AReadoutAreaOfNoWidthHasNoReadout)
{
    MeterRig rig;
    rig.meter.readoutArea[0] = { 0, 240, 0, 25 };
    rig.left = -10.0f;
    rig.meter.channels[0].lastReadout = 123.0f;
    rig.paint();
    EXPECT_EQ (rig.meter.channels[0].lastReadout, 123.0f) << "the readout getter was not read";
    rig.meter.readoutArea[0] = { 0, 240, 48, 25 };
    rig.paint();
    EXPECT_EQ (rig.meter.channels[0].lastReadout, -10.0f);
}

TEST (MeterSliderLookAndFeel, AHiddenThumbLeavesTrackAndTicks)
{
    HorizontalLineSliderLookAndFeel lnf;
    juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&lnf);
    slider.setRange (-24.0, 24.0);
    slider.setValue (0.0);
    slider.setBounds (0, 0, 40, 200);

    const auto withThumb = widgettest::paintOver (slider);
    slider.getProperties().set ("hideSliderThumb", true);
    const auto without = widgettest::paintOver (slider);
    slider.setLookAndFeel (nullptr);

    int differences = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 40; ++x)
            differences += withThumb.getPixelAt (x, y) != without.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differences, 20) << "the thumb is gone";
    // Tick marks 7 px right of the track centre stay: eleven of them.
    int tickRows = 0;
    for (int y = 0; y < 200; ++y)
        tickRows += without.getPixelAt (slider.getWidth() / 2 + 9, y) != juce::Colour (juce::Colours::black) ? 1 : 0;
    EXPECT_GE (tickRows, 11);
}

TEST (CompositeMeterPaint, SettlesOnlyWhenAPaintWouldDrawTheSame)
{
    MeterRig rig;
    EXPECT_TRUE (rig.meter.isSettled()) << "fresh at the floor, the getters at the floor";

    rig.left = -12.0f;
    EXPECT_FALSE (rig.meter.isSettled()) << "a new value moves the bars";
    int paints = 0;
    while (! rig.meter.isSettled() && paints < 2000)
    {
        rig.paint();
        ++paints;
    }
    EXPECT_TRUE (rig.meter.isSettled()) << "the ballistics reach a steady value";
    EXPECT_GT (paints, 5);

    const auto before = rig.paint();
    const auto again = rig.paint();
    for (int y = 0; y < before.getHeight(); y += 3)
        for (int x = 0; x < before.getWidth(); x += 3)
            ASSERT_EQ (before.getPixelAt (x, y), again.getPixelAt (x, y)) << x << ", " << y;

    rig.left = -100.0f;
    paints = 0;
    while (! rig.meter.isSettled() && paints < 2000)
    {
        rig.paint();
        ++paints;
    }
    EXPECT_TRUE (rig.meter.isSettled()) << "falling back under the drawn range, the meter settles";
    const auto quiet = rig.paint();
    rig.left = -99.5f;
    EXPECT_TRUE (rig.meter.isSettled()) << "a value under the drawn range draws nothing new";
    const auto stillQuiet = rig.paint();
    for (int y = 0; y < quiet.getHeight(); y += 3)
        for (int x = 0; x < quiet.getWidth(); x += 3)
            ASSERT_EQ (quiet.getPixelAt (x, y), stillQuiet.getPixelAt (x, y)) << x << ", " << y;

    struct Case
    {
        float value;
        const char* what;
    };
    for (const auto& c :
         { Case { -12.5f, "a changed value" }, Case { std::numeric_limits<float>::infinity(), "infinity" },
           Case { std::numeric_limits<float>::quiet_NaN(), "NaN" } })
    {
        rig.left = c.value;
        EXPECT_FALSE (rig.meter.isSettled()) << c.what;
    }
}

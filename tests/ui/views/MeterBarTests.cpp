/*
 * Feeds a CompositeMeter through getters that read test variables and checks its ballistics,
 * painted pixels and reported changes. Painting is what advances a meter by one step, so a loop of
 * paint() calls plays the part of time, and a test that compares two meters must give them equally
 * many steps. Bar positions are recomputed from the scale and from barRectangle(), then compared
 * with the picture. The later tests check the areas a paint reports as changed, since a change
 * left out would leave old pixels on screen.
 */
#include "MeterTestSupport.h"
#include "ui/DesktopTestSupport.h"

#include "ui/foundation/ThemeColours.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <limits>

using Gui::CompositeMeter;

namespace
{
/** A meter whose getters read values the test sets. */
struct MeterRig
{
    // The three getters of a channel read the same variable, so bars and readout share one target.
    // They capture this rig and refer to its members, which is why left and right are declared
    // before the meter.
    explicit MeterRig (bool inverted = false, bool noOverWarning = false, bool horizontal = false,
                       float minDb = -100.0f, float maxDb = 6.0f)
        : meter ({ [this] { return left; }, [this] { return left; }, [this] { return left; } },
                 { [this] { return right; }, [this] { return right; }, [this] { return right; } }, true, inverted,
                 noOverWarning, minDb, maxDb, horizontal)
    {
        meter.setSize (101, 270);
        // Two 48 px columns with a 5 px gap fill the width: 48 + 5 + 48 = 101. The readouts take
        // the 25 px below the 240 px bars.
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
    // The share of the remaining gap closed in one frame of 16.67 ms. For 5 ms this is 1 -
    // exp(-3.333) = 0.964326; for 200 ms it is about 0.079956 and for 380 ms about 0.042912.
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
    // From -100 towards 0: -100 + 96.4326 = -3.567.
    b.step (0.0f);
    EXPECT_NEAR (b.current, -3.567f, 0.001f) << "attack 0.964326 of the 100 dB gap";

    CompositeMeter::Ballistics fall;
    fall.reset (0.0f);
    fall.step (-100.0f);
    EXPECT_NEAR (fall.current, -7.9956f, 0.001f) << "0.079956 of the gap per step";
    // The peak follows the value already moved in this step, not the target of -100, so it falls
    // 0.042912 of about 8 dB and stands near -0.34.
    EXPECT_NEAR (fall.peak, 0.042912f * fall.current, 0.001f) << "the peak falls 0.042912 of its gap";

    CompositeMeter::Ballistics steady;
    steady.reset (-100.0f);
    // Four steps bring the current value close to -3, yet the held number must still be the one
    // from the reset.
    for (int i = 0; i < 4; ++i)
        steady.step (-3.0f);
    EXPECT_EQ (steady.held, -100.0f) << "held only changes on the fifth step";
    steady.step (-3.0f);
    // Compared as text with one decimal, because the value nears -3 by ever smaller steps and need
    // not equal it exactly.
    EXPECT_EQ (juce::String (steady.held, 1), "-3.0");
}

TEST (CompositeMeterPaint, BarsAndReadoutsFollowTheValues)
{
    MeterRig rig;
    rig.left = -3.0f;
    rig.right = -100.0f;
    juce::Image image;
    // Five paints, because the held number is taken over on the fifth step.
    for (int i = 0; i < 5; ++i)
        image = rig.paint();

    EXPECT_EQ (rig.meter.channels[0].lastReadout, -3.0f);
    EXPECT_EQ (juce::String (rig.meter.channels[0].ballistics[2].held, 1), "-3.0");

    // The left bar reaches down from its computed top; the right channel draws nothing.
    const auto bar = rig.meter.barRectangle (rig.meter.barArea[0], rig.meter.channels[0].ballistics[0].current);
    const auto top = (int) std::ceil (bar.getY());
    // 9 / 106 of the 236 px between the 2 px margins is about 20, so the bar starts near y = 22.
    EXPECT_NEAR (bar.getY(), 2.0f + 236.0f * (9.0f / 106.0f), 0.2f) << "-3 dB is 9 dB below the +6 top";
    // The first probe lies well inside the bar. The one 2 px above its top must still be black, so
    // the bar may not start too high.
    EXPECT_NE (image.getPixelAt (10, top + 30), juce::Colours::black);
    EXPECT_EQ (image.getPixelAt (10, top - 2), juce::Colour (juce::Colours::black));
    EXPECT_EQ (image.getPixelAt (60, 200), juce::Colour (juce::Colours::black)) << "no bar at -100";
    EXPECT_EQ (image.getPixelAt (75, 255), juce::Colour (juce::Colours::black)) << "-inf readout is transparent";

    // The gradient's low end sits at the bottom of the bar.
    const auto bottom = image.getPixelAt (10, 236);
    // The expected colour is built up as the paint lays it: the low gradient colour three times
    // over black, with alphas of 0.75, 0.75 and 0.9. The tolerance of 12 allows for the gradient
    // having moved slightly at this row.
    const auto low = juce::Colours::black.overlaidWith (ThemeColours::meterGradientLow.withMultipliedAlpha (0.75f))
                         .overlaidWith (ThemeColours::meterGradientLow.withMultipliedAlpha (0.75f))
                         .overlaidWith (ThemeColours::meterGradientLow.withMultipliedAlpha (0.9f));
    EXPECT_TRUE (widgettest::near (bottom, low, 12));
}

TEST (CompositeMeterPaint, AllGettersAtTheFloorDrawNothing)
{
    MeterRig rig;
    juce::Image image;
    // Six paints pass the fifth step, so a held number taken over at the floor would show up here
    // if it were drawn.
    for (int i = 0; i < 6; ++i)
        image = rig.paint();
    for (int y = 0; y < image.getHeight(); y += 3)
        for (int x = 0; x < image.getWidth(); x += 3)
            ASSERT_EQ (image.getPixelAt (x, y), juce::Colour (juce::Colours::black)) << x << ", " << y;
    // The readout getter was still read, although its value draws nothing.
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
        // Without readouts the number over the bar is the only text left in the picture.
        rig.meter.readoutArea = {};
        rig.left = 0.5f;
        juce::Image image;
        // Enough paints for the held value to come within 0.01 of 0.5, the smallest overshoot the
        // one-decimal number still shows clearly as over zero.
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
                // The warning colour has red 217 and green 32, inside these limits. White needs
                // all three channels above 210, so one pixel cannot count as both.
                warning = warning || (p.getRed() > 190 && p.getGreen() < 70);
                white = white || (p.getRed() > 210 && p.getGreen() > 210 && p.getBlue() > 210);
            }
        // Both flags are checked in each case: the expected colour must appear and the other one
        // must be absent.
        const bool found = c.noOverWarning ? (white && ! warning) : (warning && ! white);
        EXPECT_TRUE (found) << widgettest::hex (c.expected);
    }
}

TEST (CompositeMeterPaint, InvertedBarsStartAtTheReserve)
{
    for (const bool horizontal : { false, true })
    {
        MeterRig rig (true, true, horizontal, 0.0f, 20.0f);
        // A length of 204 leaves 200 px between the margins, which keeps the sums below simple.
        // The second channel gets an empty area and so no bar.
        rig.meter.barArea = { horizontal ? juce::Rectangle<int> (0, 0, 204, 20) : juce::Rectangle<int> (0, 0, 48, 204),
                              {} };
        rig.left = 6.0f;
        for (int i = 0; i < 20; ++i)
            rig.paint();
        const auto current = rig.meter.channels[0].ballistics[0].current;
        ASSERT_NEAR (current, 6.0f, 0.01f);
        const auto bar = rig.meter.barRectangle (rig.meter.barArea[0], current);
        // The reserve takes 4.2 % of the 200 px and leaves 191.6. A value of 6 on the scale from 0
        // to 20 fills 0.3 of that, 57.48 px.
        const auto full = 200.0f - 0.042f * 200.0f;
        if (horizontal)
        {
            EXPECT_NEAR (bar.getWidth(), 0.3f * full, 0.05f);
            // The bar is anchored at x = 193.6 and grows to the left as the value rises.
            EXPECT_NEAR (bar.getRight(), 2.0f + full, 0.01f) << "ends at the right end less the reserve";
        }
        else
        {
            EXPECT_NEAR (bar.getHeight(), 0.3f * full, 0.05f);
            // The anchor is at y = 10.4, 2 px of margin plus 8.4 px of reserve, and the bar grows
            // downwards from it.
            EXPECT_NEAR (bar.getY(), 2.0f + 0.042f * 200.0f, 0.01f) << "hangs from the top below the reserve";
        }

        MeterRig idle (true, true, horizontal, 0.0f, 20.0f);
        idle.meter.barArea = rig.meter.barArea;
        idle.left = 0.0f;
        juce::Image image;
        for (int i = 0; i < 6; ++i)
            image = idle.paint();
        // 0 is the bottom of this scale, so the bar has no length; the pixels below confirm that
        // nothing else is drawn in its place.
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
    // A mark the getter cannot return here, so finding it unchanged shows that the paint left this
    // readout alone.
    rig.meter.channels[0].lastReadout = 123.0f;
    rig.paint();
    EXPECT_EQ (rig.meter.channels[0].lastReadout, 123.0f) << "the readout getter was not read";
    // The same rig with a usable width reads the getter again, which ties the skip to the width
    // and to nothing else.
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
    // The property is set between two paints of the same slider, so any differing pixel comes from
    // it alone.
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
    // Column 29 (40 / 2 + 9) runs through the tick marks. A mark may cover more than one row, so
    // the count of rows is a lower bound of eleven, not an exact number.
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
    // The limit ends the loop if the meter does not settle; the check after it then reports that.
    while (! rig.meter.isSettled() && paints < 2000)
    {
        rig.paint();
        ++paints;
    }
    EXPECT_TRUE (rig.meter.isSettled()) << "the ballistics reach a steady value";
    EXPECT_GT (paints, 5);

    // Settled has to mean that a further paint, which also steps the ballistics, gives the same
    // picture.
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
    // The picture at -100 is kept to show that the new value of -99.5, though different, leaves
    // the pixels alone.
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
    // No case is painted, so each value meets the same quiet meter. Infinity and NaN must count as
    // unsettled and must not slip through a comparison.
    for (const auto& c :
         { Case { -12.5f, "a changed value" }, Case { std::numeric_limits<float>::infinity(), "infinity" },
           Case { std::numeric_limits<float>::quiet_NaN(), "NaN" } })
    {
        rig.left = c.value;
        EXPECT_FALSE (rig.meter.isSettled()) << c.what;
    }
}

namespace
{
/** A meter with its own light, dense and readout values per channel, painted at a scale. */
struct ChangeRig
{
    // Values 0 to 2 feed the light bar, the dense bar and the readout of the first channel, and 3
    // to 5 those of the second. Unlike MeterRig, this lets a test move one part alone.
    ChangeRig (bool inverted, bool noOverWarning, bool horizontal, float minDb, float maxDb)
        : meter ({ [this] { return values[0]; }, [this] { return values[1]; }, [this] { return values[2]; } },
                 { [this] { return values[3]; }, [this] { return values[4]; }, [this] { return values[5]; } }, true,
                 inverted, noOverWarning, minDb, maxDb, horizontal)
    {
    }

    // Makes a new image each time, so a picture kept from an earlier step is not painted over. The
    // fill comes before the transform and covers the image in device pixels at either scale.
    juce::Image paint (int scale)
    {
        juce::Image image (juce::Image::ARGB, meter.getWidth() * scale, meter.getHeight() * scale, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xff101018));
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        meter.paintEntireComponent (g, true);
        return image;
    }

    /** The 101 x 270 column of the meter row and the 300 x 70 row of the graph tiles, with their readouts. */
    void asColumn()
    {
        meter.setBounds (0, 0, 101, 270);
        meter.barArea = { juce::Rectangle<int> (0, 0, 48, 240), juce::Rectangle<int> (53, 0, 48, 240) };
        meter.readoutArea = { juce::Rectangle<int> (0, 240, 48, 25), juce::Rectangle<int> (53, 240, 48, 25) };
    }
    void asRow()
    {
        meter.setBounds (0, 0, 300, 70);
        // The bars take what the 43 px readouts leave of the width, 257 px, and lie in two rows of
        // 20 px with 4 px between them.
        meter.barArea = { juce::Rectangle<int> (43, 25, 257, 20), juce::Rectangle<int> (43, 49, 257, 20) };
        meter.readoutArea = { juce::Rectangle<int> (0, 25, 43, 20), juce::Rectangle<int> (0, 49, 43, 20) };
    }

    /** Paints the meter over what the screen shows, through the clip region a window would paint it through. */
    void paintThrough (juce::Image& screen, const juce::RectangleList<int>& region)
    {
        juce::Graphics g (screen);
        // The clip is set before the fill, so pixels outside the region keep what they showed, as
        // on a real screen.
        g.reduceClipRegion (region);
        g.fillAll (juce::Colour (0xff101018));
        meter.paintEntireComponent (g, true);
    }

    /** The areas the last paint found changed. */
    juce::RectangleList<int> changes() const
    {
        // These are areas in the meter's own units, not device pixels. They describe the latest
        // paint, so they have to be read before the next one.
        juce::RectangleList<int> areas;
        for (const auto& area : meter.getChangedAreas().getRepainted())
            areas.add (area);
        return areas;
    }

    std::array<float, 6> values { -100.0f, -100.0f, -100.0f, -100.0f, -100.0f, -100.0f };
    CompositeMeter meter;
};
} // namespace

// What a step changes is all that is drawn again on screen: outside the changes found, the picture of the step
// before and the picture after are the same pixels, for every form, scale and kind of movement.
TEST (CompositeMeterChanges, OutsideTheChangesAStepLeavesEveryPixelAsItWas)
{
    // One layout to run through the whole sequence: the constructor's options, the areas a host
    // would assign, and a name for the failure trace.
    struct Form
    {
        bool inverted, noOverWarning, horizontal;
        float minDb, maxDb;
        juce::Rectangle<int> bounds;
        std::array<juce::Rectangle<int>, 2> bars, readouts;
        const char* what;
    };
    const Form forms[] = {
        { false,
          false,
          false,
          -100.0f,
          6.0f,
          { 0, 0, 101, 270 },
          { { { 0, 0, 48, 240 }, { 53, 0, 48, 240 } } },
          { { { 0, 240, 48, 25 }, { 53, 240, 48, 25 } } },
          "column" },
        { false,
          false,
          true,
          -100.0f,
          6.0f,
          { 0, 0, 300, 70 },
          { { { 43, 25, 257, 20 }, { 43, 49, 257, 20 } } },
          { { { 0, 25, 43, 20 }, { 0, 49, 43, 20 } } },
          "row" },
        { true,
          true,
          false,
          0.0f,
          20.0f,
          { 0, 0, 101, 270 },
          { { { 0, 0, 48, 240 }, { 53, 0, 48, 240 } } },
          { { {}, {} } },
          "gain reduction column" },
        { true,
          true,
          true,
          0.0f,
          20.0f,
          { 0, 0, 300, 70 },
          { { { 43, 25, 257, 20 }, { 43, 49, 257, 20 } } },
          { { {}, {} } },
          "gain reduction row" },
        { false,
          true,
          true,
          -100.0f,
          6.0f,
          { 0, 0, 300, 70 },
          { { { 43, 25, 257, 21 }, { 43, 49, 257, 19 } } },
          { { { 0, 25, 43, 20 }, { 0, 49, 43, 20 } } },
          "row of odd heights, no warning" },
    };

    // Values per step: slow wander, quick jumps, the floor, over 0 dB and values that are no number.
    const auto valuesAt = [] (int step, const Form& form)
    {
        std::array<float, 6> v {};
        const auto span = form.maxDb - form.minDb;
        for (size_t i = 0; i < v.size(); ++i)
        {
            // The offset of 0.9 per getter keeps the six values from moving together.
            const auto phase = 0.23f * (float) step + 0.9f * (float) i;
            // Stays between 15 % and 95 % of the scale: about -84 to 0.7 dB for the range from
            // -100 to 6, and 3 to 19 for the range from 0 to 20.
            auto db = form.minDb + span * (0.55f + 0.4f * std::sin (phase) * std::cos (0.31f * phase));
            // A jump close to the top for a single step: 11, 48, 85 and so on.
            if (step % 37 == 11)
                db = form.minDb + span * 0.97f;
            // Runs of seven steps at the floor, 34 to 40 for instance. This comes after the jump
            // and wins where both apply, as at step 122.
            if (step % 41 > 33)
                db = -100.0f;
            // One bad value per step, in the first channel's dense getter and then in its light
            // one, while the other getters go on normally.
            if (step == 70 && i == 1)
                db = std::numeric_limits<float>::quiet_NaN();
            if (step == 71 && i == 0)
                db = std::numeric_limits<float>::infinity();
            // Steps 5, 58 and 111 go over 0 dB, where the numbers may take the warning colour. On
            // the inverted scales 2.5 would be an ordinary value.
            if (step % 53 == 5 && ! form.inverted)
                db = 2.5f;
            v[i] = db;
        }
        return v;
    };

    for (const auto& form : forms)
        for (const int scale : { 1, 2 })
        {
            SCOPED_TRACE (juce::String (form.what) + " at " + juce::String (scale) + "x");
            ChangeRig rig (form.inverted, form.noOverWarning, form.horizontal, form.minDb, form.maxDb);
            rig.meter.setBounds (form.bounds);
            rig.meter.barArea = form.bars;
            rig.meter.readoutArea = form.readouts;
            // The first picture to compare with. Its own changes are not read, because nothing was
            // on screen before it.
            auto before = rig.paint (scale);
            int changedSteps = 0;
            for (int step = 0; step < 160; ++step)
            {
                rig.values = valuesAt (step, form);
                const auto after = rig.paint (scale);
                const auto changes = rig.changes();
                if (! changes.isEmpty())
                    ++changedSteps;
                for (int y = 0; y < after.getHeight(); ++y)
                    for (int x = 0; x < after.getWidth(); ++x)
                        if (! changes.containsPoint ({ x / scale, y / scale }))
                            ASSERT_EQ (before.getPixelAt (x, y).getARGB(), after.getPixelAt (x, y).getARGB())
                                << "step " << step << " at " << x << ", " << y;
                before = after;
            }
            // Guards against an empty success: a meter that stood still would report no changes
            // and pass the pixel check.
            EXPECT_GT (changedSteps, 100) << "the values keep the meter moving";
        }
}

// The window paints a meter through a clip region of several rectangles: here a value label's strip and a
// slider's, after the level moved. Their bounds hold the whole meter, the moved bar lies between them: what that
// paint draws and what it asks for again must together show the whole paint, no bar pixel lost.
TEST (CompositeMeterChanges, APaintThroughStripsApartLosesNoChange)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs a display";
    // On screen the paint asked for again draws without another step; the twin, off screen, paints it whole.
    ChangeRig shown (false, false, false, -100.0f, 6.0f), twin (false, false, false, -100.0f, 6.0f);
    // Both rigs get the same layout and values. The shown one is painted in pieces, and the twin
    // gives the picture those pieces must add up to.
    shown.asColumn();
    twin.asColumn();
    juce::Component window;
    window.setSize (101, 270);
    window.addAndMakeVisible (shown.meter);
    // The peer puts the shown meter on screen, on which the handling of its repaints depends; the
    // twin has none.
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);

    shown.values = twin.values = { -40.0f, -44.0f, -40.0f, -42.0f, -45.0f, -42.0f };
    // The first paint found everything changed and asked for it again; that paint draws without a step.
    auto screen = shown.paint (1);
    shown.paintThrough (screen, shown.changes());
    // The twin takes the one step that the shown meter took in its first paint, so both start the
    // move from the same ballistics.
    twin.paint (1);
    shown.values = twin.values = { -6.0f, -9.0f, -6.0f, -5.0f, -8.0f, -5.0f };

    // The strips cover y = 0 to 18 and 250 to 270. Their bounding box is the full 101 x 270, so a
    // paint that judged by the bounds would believe it had drawn the bars too.
    juce::RectangleList<int> strips (juce::Rectangle<int> (0, 0, 101, 18));
    strips.add (juce::Rectangle<int> (0, 250, 101, 20));
    // This paint makes the step to the new level but can reach nothing except the strips.
    shown.paintThrough (screen, strips);
    const auto asked = shown.changes();
    // The strips leave out y = 60 to 210, so the reported changes must still cover part of it.
    EXPECT_TRUE (asked.intersectsRectangle ({ 0, 60, 101, 150 })) << "the bars moved between the strips";
    shown.paintThrough (screen, asked);

    // The twin makes the same step in one unclipped paint; every pixel is then compared, because a
    // single stale row is enough to be seen.
    const auto whole = twin.paint (1);
    int lost = 0;
    for (int y = 0; y < whole.getHeight(); ++y)
        for (int x = 0; x < whole.getWidth(); ++x)
            lost += screen.getPixelAt (x, y) != whole.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (lost, 0) << "pixels that show the meter before the move";
    window.removeFromDesktop();
}

// The changes of a steady meter are small: the moving ends of its bars and the texts that changed.
TEST (CompositeMeterChanges, ASmallMoveChangesOnlyTheEndsOfTheBars)
{
    ChangeRig rig (false, false, true, -100.0f, 6.0f);
    rig.asRow();
    rig.values = { -10.0f, -14.0f, -13.2f, -11.0f, -15.0f, -17.1f };
    // Sixty paints bring the bars to rest, so what the next one reports comes from the small move
    // alone.
    for (int i = 0; i < 60; ++i)
        rig.paint (1);
    // 0.2 dB on a bar of 253 px for 106 dB is about half a pixel, and only the first channel's
    // light bar gets the new value.
    rig.values[0] = -9.8f;
    rig.paint (1);
    const auto changes = rig.changes();
    ASSERT_FALSE (changes.isEmpty());
    const auto bar = rig.meter.barRectangle (rig.meter.barArea[0], rig.meter.channels[0].ballistics[0].current);
    for (const auto& r : changes)
    {
        EXPECT_LE (r.getWidth(), 12) << "an end of a bar, not the bar";
        // Changes must lie near the right end of the bar. Together with the width limit this rules
        // out a repaint from its left edge.
        EXPECT_GE (r.getRight(), (int) bar.getRight() - 8);
    }
    // The first row spans y = 25 to 45, so the unchanged second channel must not be repainted.
    EXPECT_TRUE (changes.getBounds().getY() >= 25 && changes.getBounds().getBottom() <= 45) << "the first channel";
}

// The readouts' texts are made again only when their number changes: a meter that went through other readouts
// shows the same picture as one that only ever read the last values.
TEST (CompositeMeterChanges, AReadoutShowsItsLatestNumberAfterOthers)
{
    // Paints until the meter is at rest, with a limit of 400, and returns one more paint. Both
    // rigs are then compared at rest, although they took different numbers of steps.
    const auto settledPicture = [] (ChangeRig& rig)
    {
        for (int i = 0; i < 400 && ! rig.meter.isSettled(); ++i)
            rig.paint (1);
        return rig.paint (1);
    };
    ChangeRig travelled (false, false, true, -100.0f, 6.0f), direct (false, false, true, -100.0f, 6.0f);
    travelled.asRow();
    direct.asRow();
    for (int step = 0; step < 40; ++step)
    {
        // Runs from -30 to 9 in steps of 1 dB, so the text changes its sign and its number of
        // digits on the way. The bar values stay the same throughout.
        const auto readout = -30.0f + (float) step;
        travelled.values = { -20.0f, -22.0f, readout, -18.0f, -21.0f, readout - 4.6f };
        travelled.paint (1);
    }
    // Both rigs now read the same numbers, so any difference left in the pictures comes from what
    // the first one showed before.
    travelled.values = direct.values = { -20.0f, -22.0f, -12.4f, -18.0f, -21.0f, -7.6f };
    const auto a = settledPicture (travelled), b = settledPicture (direct);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            ASSERT_EQ (a.getPixelAt (x, y).getARGB(), b.getPixelAt (x, y).getARGB()) << x << ", " << y;
}

/*
 * Checks a grid plot by driving it as a host program would: set the axes, give it bounds, then
 * send ranges, mouse events or parameter changes and read back its axis, warp and mappings. Small
 * helpers build a decibel axis, synthetic mouse events and a parameter layout. Pointer positions
 * are chosen against the default margins, so a 600 x 300 component has its plot from x 50 to 580
 * and y 30 to 270. Results that arrive through the message queue are read after running the
 * message loop. The last two tests paint the grid and look at pixels or save pictures.
 */
#include "WidgetParameterHost.h"
#include "platform/MessageLoop.h"
#include "WidgetTestSupport.h"

#include "AllocationCounter.h"
#include "TestSupport.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/widgets/GridComponent.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

using namespace widgettest;

namespace
{
// The defaults, -2 to 10 in steps of 2, already lie on multiples of the step, so a layout of
// ordinary height leaves them unchanged. Tests can therefore put any later difference down to the
// call they make.
GridComponent::YAxisConfig dbAxis (float minValue = -2.0f, float maxValue = 10.0f, float step = 2.0f)
{
    GridComponent::YAxisConfig axis;
    axis.minValue = minValue;
    axis.maxValue = maxValue;
    axis.step = step;
    axis.unit = "dB";
    return axis;
}

/** A grid of the given size whose plot is that size minus the default margins. */
void layOut (GridComponent& grid, int width, int height) { grid.setBounds (0, 0, width, height); }

// Builds an event whose mouse-down position equals its current position. A drag made of two such
// events carries no distance of its own, so the component has to remember where its mouseDown
// happened.
juce::MouseEvent eventAt (GridComponent& grid, juce::Point<float> position)
{
    static auto source = juce::Desktop::getInstance().getMainMouseSource();
    return juce::MouseEvent (source, position, {}, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &grid, &grid, juce::Time::getCurrentTime(), position, juce::Time::getCurrentTime(), 1,
                             false);
}

juce::MouseWheelDetails wheelOf (float deltaY)
{
    // Value initialisation zeroes the horizontal delta and clears the flags, leaving the vertical
    // delta as the sole input to the zoom or warp.
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = deltaY;
    return wheel;
}

// Provides one float parameter over the full warp range of -1 to 1 with default 0, and one bool
// parameter that the binding test uses as an identifier of the wrong type.
juce::AudioProcessorValueTreeState::ParameterLayout warpLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "gridWarp", 1 }, "Grid warp", juce::NormalisableRange<float> (-1.0f, 1.0f, 0.01f), 0.0f));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "notAFloat", 1 }, "Bool", false));
    return layout;
}
} // namespace

// For warps 0, 1 and -1, 1 kHz sits at 35 %, 5 % and 69 % of the plot width. With the plot
// starting at 50 and 530 wide that is x = 235.5, 76.5 and 415.7.
TEST (GridComponent, DefaultAxisPutsOneKilohertzWhereTheWarpAsks)
{
    GridComponent grid;
    layOut (grid, 600, 300);
    // The margins are pinned with assertions first, because the expected positions below are
    // computed from this rectangle and would mean little if it were wrong.
    const auto plot = grid.getPlotArea();
    ASSERT_FLOAT_EQ (plot.getX(), 50.0f);
    ASSERT_FLOAT_EQ (plot.getWidth(), 530.0f);
    ASSERT_FLOAT_EQ (plot.getY(), 30.0f);
    ASSERT_FLOAT_EQ (plot.getHeight(), 240.0f);

    struct Case
    {
        float warp, fraction;
    };
    for (auto c : { Case { 0.0f, 0.35f }, Case { 1.0f, 0.05f }, Case { -1.0f, 0.69f } })
    {
        grid.setWarpAmount (c.warp);
        EXPECT_NEAR (grid.frequencyToX (1000.0f), plot.getX() + c.fraction * plot.getWidth(), 1.0e-3f)
            << "warp " << c.warp;
    }
}

TEST (GridComponent, MappingIsMonotoneForEveryWarp)
{
    GridComponent grid;
    layOut (grid, 600, 300);
    // Counting in integers and multiplying by 0.05 reaches both ends, -1 and 1, without the
    // rounding error that repeated float addition would build up.
    for (int step = -20; step <= 20; ++step)
    {
        grid.setWarpAmount ((float) step * 0.05f);
        auto previous = grid.frequencyToX (20.0f);
        for (int i = 1; i <= 3000; ++i)
        {
            // Walks 20 Hz to 20 kHz in equal ratios: 1000 to the power 0 gives 20 Hz, and to the
            // power 1 gives 20 kHz. The last point must therefore land on the right edge. Equal
            // neighbours are accepted, since close frequencies may round to the same x.
            const auto hz = 20.0f * std::pow (1000.0f, (float) i / 3000.0f);
            const auto x = grid.frequencyToX (hz);
            ASSERT_GE (x, previous) << "warp " << grid.getWarpAmount() << " at " << hz << " Hz";
            previous = x;
        }
        EXPECT_FLOAT_EQ (previous, grid.getPlotArea().getRight());
    }
}

TEST (GridComponent, OutOfRangeFrequenciesGoToTheEdges)
{
    GridComponent grid;
    layOut (grid, 600, 300);
    const auto plot = grid.getPlotArea();
    // Values with no place on a log axis (zero, negative, NaN) go to the left edge, and so does
    // infinity, although large finite frequencies go to the right. A caller thus gets a finite x
    // for all of them.
    for (auto hz :
         { 0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 10.0f, 20.0f })
        EXPECT_FLOAT_EQ (grid.frequencyToX (hz), plot.getX()) << hz;
    for (auto hz : { 20000.0f, 25000.0f, 1.0e9f })
        EXPECT_FLOAT_EQ (grid.frequencyToX (hz), plot.getRight()) << hz;
}

TEST (GridComponent, WarpCurveMeetsItsPivotAndEnds)
{
    for (auto u : { 0.05f, 0.35f, 0.69f, 0.95f })
    {
        // Position of 1 kHz on the unwarped log axis from 20 Hz to 20 kHz: log10 (1000 / 20) / 3,
        // about 0.566. The curve must carry this pivot to u while keeping 0 and 1 in place.
        const auto p = std::log10 (50.0f) / 3.0f;
        EXPECT_NEAR (GridComponent::warpWithPivot (p, p, u), u, 1.0e-6f);
        EXPECT_NEAR (GridComponent::warpWithPivot (0.0f, p, u), 0.0f, 1.0e-6f);
        EXPECT_NEAR (GridComponent::warpWithPivot (1.0f, p, u), 1.0f, 1.0e-6f);
    }
    // A pivot at the very end of the axis leaves no room to bend the curve, so the input comes
    // back unchanged.
    EXPECT_FLOAT_EQ (GridComponent::warpWithPivot (0.3f, 0.0f, 0.5f), 0.3f);
    EXPECT_FLOAT_EQ (GridComponent::pivotPosition (1.0f), 0.05f);
    EXPECT_FLOAT_EQ (GridComponent::pivotPosition (-1.0f), 0.69f);
}

// A range that is not exact grows outwards to whole steps: with step 2, -2.5 goes down to -4 and
// 9.3 up to 10. An exact range is stored as given. An empty range at 5 opens to 4 and 6, so the
// span never collapses to zero in these cases.
TEST (GridComponent, DecibelRangeSnapsToItsStep)
{
    struct Case
    {
        int height;
        float newMin, newMax;
        bool exact;
        float wantMin, wantMax, wantStep;
    };
    // Plot height = component height - 60 with the default margins.
    const Case cases[] = {
        { 360, -2.5f, 9.3f, false, -4.0f, 10.0f, 2.0f },
        { 360, -2.5f, 9.3f, true, -2.5f, 9.3f, 2.0f },
        { 360, 5.0f, 5.0f, false, 4.0f, 6.0f, 2.0f },
    };
    for (const auto& c : cases)
    {
        // A fresh grid per case keeps the range established by the previous case from influencing
        // the next one.
        GridComponent grid;
        grid.setYAxis (dbAxis());
        layOut (grid, 600, c.height);
        grid.setYRange (c.newMin, c.newMax, c.exact);
        EXPECT_FLOAT_EQ (grid.getYAxis().minValue, c.wantMin) << c.newMin << " " << c.exact;
        EXPECT_FLOAT_EQ (grid.getYAxis().maxValue, c.wantMax) << c.newMax << " " << c.exact;
        EXPECT_FLOAT_EQ (grid.getYAxis().step, c.wantStep) << c.newMin << " " << c.exact;
        EXPECT_TRUE (grid.isYRangeEstablished());
    }
}

// Layout may coarsen the step when the lines would crowd. Here step 2 becomes 10 and the range is
// snapped outwards to it, so -2 turns into -10 while 10 stays. This adjustment does not count as
// an established range; setYRange does.
TEST (GridComponent, ShortPlotWidensItsStepAtTheNextLayout)
{
    GridComponent grid;
    grid.setYAxis (dbAxis (-2.0f, 10.0f, 2.0f));
    layOut (grid, 600, 100); // plot 40 high: at most two lines
    EXPECT_FLOAT_EQ (grid.getYAxis().step, 10.0f);
    EXPECT_FLOAT_EQ (grid.getYAxis().minValue, -10.0f);
    EXPECT_FLOAT_EQ (grid.getYAxis().maxValue, 10.0f);
    EXPECT_FALSE (grid.isYRangeEstablished());
}

TEST (GridComponent, PercentRangeIsNeverSnapped)
{
    GridComponent grid;
    layOut (grid, 600, 300);
    // The default axis is in percent. An empty range gets a span of 1 by raising the maximum, 5 to
    // 6, and neither bound is moved to a multiple of the step 10. The later short layout leaves
    // the step alone too.
    grid.setYRange (5.0f, 5.0f, false);
    EXPECT_FLOAT_EQ (grid.getYAxis().minValue, 5.0f);
    EXPECT_FLOAT_EQ (grid.getYAxis().maxValue, 6.0f);
    EXPECT_FLOAT_EQ (grid.getYAxis().step, 10.0f);
    grid.setBounds (0, 0, 600, 100);
    EXPECT_FLOAT_EQ (grid.getYAxis().step, 10.0f);
}

TEST (GridComponent, NonFiniteRangeChangesNothing)
{
    GridComponent grid;
    grid.setYAxis (dbAxis());
    layOut (grid, 600, 300);
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // One call has a bad minimum and the other a bad maximum. Either one rejects the whole range,
    // so the finite bound beside it is not applied and the range is still not established.
    grid.setYRange (nan, 4.0f, false);
    grid.setYRange (0.0f, std::numeric_limits<float>::infinity(), false);
    EXPECT_FLOAT_EQ (grid.getYAxis().minValue, -2.0f);
    EXPECT_FLOAT_EQ (grid.getYAxis().maxValue, 10.0f);
    EXPECT_FALSE (grid.isYRangeEstablished());
}

TEST (GridComponent, WheelSpanStaysWithinItsLimits)
{
    struct Case
    {
        const char* unit;
        float lowest, highest;
    };
    // The limits depend on the unit: decibels may close to a span of 4 and open to 200, while
    // percent and the plain factor go from 10 to 1000.
    for (auto c : { Case { "dB", 4.0f, 200.0f }, Case { "%", 10.0f, 1000.0f }, Case { "x", 10.0f, 1000.0f } })
    {
        GridComponent grid;
        auto axis = dbAxis (-2.0f, 10.0f, 2.0f);
        axis.unit = c.unit;
        grid.setYAxis (axis);
        layOut (grid, 600, 300);
        // x = 10 lies left of the plot, which begins at 50, so the wheel acts on the value axis
        // strip.
        const auto strip = juce::Point<float> (10.0f, 100.0f);
        // 200 turns are far more than needed, so the span rests against its limit whatever the
        // zoom factor per turn.
        for (int i = 0; i < 200; ++i)
            grid.mouseWheelMove (eventAt (grid, strip), wheelOf (1.0f));
        EXPECT_NEAR (grid.getYAxis().maxValue - grid.getYAxis().minValue, c.lowest, 1.0e-3f) << c.unit;
        // The sum of the bounds is twice the centre: -2 + 10 = 8. Zooming must keep the centre at
        // 4, so in decibels the narrowest range is 2 to 6.
        EXPECT_NEAR (grid.getYAxis().maxValue + grid.getYAxis().minValue, 8.0f, 1.0e-3f) << c.unit;
        for (int i = 0; i < 200; ++i)
            grid.mouseWheelMove (eventAt (grid, strip), wheelOf (-1.0f));
        EXPECT_NEAR (grid.getYAxis().maxValue - grid.getYAxis().minValue, c.highest, 1.0e-2f) << c.unit;
        EXPECT_TRUE (grid.isYRangeEstablished());
    }
}

// With autoLockOnUserZoom set, the first wheel zoom switches the padlock on silently. Running its
// click handler at that point would take the path meant for a user pressing it.
TEST (GridComponent, FirstUserZoomLocksThePadlockWithoutItsClick)
{
    GridComponent grid;
    auto axis = dbAxis();
    axis.autoLockOnUserZoom = true;
    grid.setYAxis (axis);
    layOut (grid, 600, 300);

    auto clicks = 0;
    auto& toggle = grid.getLockButton().toggle;
    // The component's own handler is copied before it is replaced and then called from the
    // counter. Without that call the click below would be counted but would not unlock the grid.
    const auto previousClick = toggle.onClick;
    toggle.onClick = [&]
    {
        ++clicks;
        previousClick();
    };

    grid.mouseWheelMove (eventAt (grid, { 10.0f, 100.0f }), wheelOf (0.5f));
    EXPECT_TRUE (grid.isYLocked());
    EXPECT_TRUE (grid.getLockButton().isLocked());
    EXPECT_EQ (clicks, 0);

    // Clicking the padlock off clears the established range.
    toggle.triggerClick();
    // triggerClick posts its click as a message, so the effects appear after the loop has run.
    platform::runMessageLoopFor (20);
    EXPECT_EQ (clicks, 1);
    EXPECT_FALSE (grid.isYLocked());
    EXPECT_FALSE (grid.isYRangeEstablished());
}

TEST (GridComponent, DragOnTheStripMovesTheScaleWithThePointer)
{
    GridComponent grid;
    grid.setYAxis (dbAxis());
    layOut (grid, 600, 300);
    // The press records the starting range and position that the following drag is measured from;
    // the order down, drag, up matters.
    grid.mouseDown (eventAt (grid, { 10.0f, 100.0f }));
    ASSERT_TRUE (grid.isDraggingValueAxis());
    grid.mouseDrag (eventAt (grid, { 10.0f, 140.0f })); // 40 px of 240 over a span of 12
    // 40 / 240 x 12 = 2, and both bounds rise by it: -2 to 0 and 10 to 12. Moving the pointer down
    // brings higher values into view, so the scale follows the pointer.
    EXPECT_NEAR (grid.getYAxis().minValue, 0.0f, 1.0e-4f);
    EXPECT_NEAR (grid.getYAxis().maxValue, 12.0f, 1.0e-4f);
    // The release is at x = 200, inside the plot, which is why hovering ends together with the
    // drag.
    grid.mouseUp (eventAt (grid, { 200.0f, 140.0f }));
    EXPECT_FALSE (grid.isDraggingValueAxis());
    EXPECT_FALSE (grid.isHoveringValueAxis());

    // Hiding the padlock also switches off dragging on the strip, so the same press that began a
    // drag above now starts nothing.
    grid.setLockButtonHidden (true);
    grid.mouseDown (eventAt (grid, { 10.0f, 100.0f }));
    EXPECT_FALSE (grid.isDraggingValueAxis());
    EXPECT_FALSE (grid.getLockButton().isVisible());
}

TEST (GridComponent, WheelInTheWarpAreaMovesTheWarp)
{
    GridComponent grid;
    layOut (grid, 600, 300);
    // y = 285 is below the plot's bottom edge at 270, in the warp area. One unit of wheel moves
    // the warp by 0.25 in the opposite direction, so -2 gives 0.5; a further -10 would give 3.0
    // and is held at 1.
    grid.mouseWheelMove (eventAt (grid, { 60.0f, 285.0f }), wheelOf (-2.0f));
    EXPECT_DOUBLE_EQ (grid.getWarpSlider().getValue(), 0.5);
    // The slider has its new value at once, but the warp is given time to follow through the
    // message loop before it is compared.
    testsupport::pumpUntil ([&] { return grid.getWarpAmount() == 0.5f; });
    EXPECT_FLOAT_EQ (grid.getWarpAmount(), 0.5f);
    grid.mouseWheelMove (eventAt (grid, { 60.0f, 285.0f }), wheelOf (-10.0f));
    EXPECT_DOUBLE_EQ (grid.getWarpSlider().getValue(), 1.0);
}

TEST (GridComponent, LabelsReadAsTheAxisFormats)
{
    ScopedInterfaceFonts fonts;
    GridComponent grid;
    EXPECT_EQ (grid.formatFrequencyLabel (50.0f), "50");
    EXPECT_EQ (grid.formatFrequencyLabel (0.0f), "0");
    EXPECT_EQ (grid.formatFrequencyLabel (2000.0f), "2k");
    EXPECT_EQ (grid.formatFrequencyLabel (20000.0f), "20k");
    EXPECT_EQ (grid.formatFrequencyLabel (1500.0f), "1.5k");

    EXPECT_EQ (grid.formatValueLabel (50.0f), "50%");

    // The step decides the decimals: a step of 0.5 needs one, a step of 2 none. The factor unit
    // "x" prints no suffix and drops trailing zeros, so 2.996 rounds to "3" while 2.5 keeps its
    // digit.
    auto axis = dbAxis (-2.0f, 2.0f, 0.5f);
    grid.setYAxis (axis);
    EXPECT_EQ (grid.formatValueLabel (1.5f), "1.5 dB");
    axis.step = 2.0f;
    grid.setYAxis (axis);
    EXPECT_EQ (grid.formatValueLabel (-2.0f), "-2 dB");

    axis.unit = "x";
    grid.setYAxis (axis);
    EXPECT_EQ (grid.formatValueLabel (2.996f), "3");
    EXPECT_EQ (grid.formatValueLabel (2.5f), "2.5");
}

// The parameter callback may run on an audio thread, where allocating can block. The subclass
// measures just the base class call, and the host is declared before the grid so that it outlives
// the grid attached to it.
TEST (GridComponent, AutomationOffTheMessageThreadAllocatesNothing)
{
    WidgetParameterHost host (warpLayout());
    struct CountingGrid : GridComponent
    {
        void parameterChanged (const juce::String& id, float value) override
        {
            testsupport::ScopedAllocationCounter counter;
            GridComponent::parameterChanged (id, value);
            allocations += counter.getCount();
            ++calls;
        }
        // Written on the automation thread and read on the test's thread, hence atomic.
        std::atomic<long long> allocations { 0 };
        std::atomic<int> calls { 0 };
    };

    CountingGrid grid;
    grid.attachWarpParameter (&host.state, "gridWarp");
    auto* parameter = host.state.getParameter ("gridWarp");

    for (auto target : { 0.5f, -0.25f })
    {
        // Joining first means the callback has finished before the pump starts. What remains is
        // for the message loop to bring the value over to the grid.
        std::thread automation ([&] { parameter->setValueNotifyingHost (parameter->convertTo0to1 (target)); });
        automation.join();
        EXPECT_TRUE (testsupport::pumpUntil ([&] { return std::abs (grid.getWarpAmount() - target) < 1.0e-4f; }))
            << target;
    }
    // One call per target, so attaching the parameter does not itself go through parameterChanged.
    EXPECT_EQ (grid.calls.load(), 2);
    if (testsupport::ScopedAllocationCounter::isAvailable())
    {
        EXPECT_EQ (grid.allocations.load(), 0);
    }
}

TEST (GridComponent, WarpBindingFollowsTheParameterBothWays)
{
    WidgetParameterHost host (warpLayout());
    auto* parameter = host.state.getParameter ("gridWarp");
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (0.4f));

    GridComponent grid;
    // A parameter that is not a float, or a null state, leaves the warp at 0. Had either call
    // bound the real parameter, its value of 0.4 would have shown up here.
    grid.attachWarpParameter (&host.state, "notAFloat");
    EXPECT_FLOAT_EQ (grid.getWarpAmount(), 0.0f);
    grid.attachWarpParameter (nullptr, "gridWarp");
    EXPECT_FLOAT_EQ (grid.getWarpAmount(), 0.0f);

    grid.attachWarpParameter (&host.state, "gridWarp");
    // Attaching adopts the parameter's current value immediately, without waiting for a change.
    EXPECT_NEAR (grid.getWarpAmount(), 0.4f, 1.0e-4f);

    grid.setBounds (0, 0, 600, 300);
    grid.mouseWheelMove (eventAt (grid, { 60.0f, 285.0f }), wheelOf (0.4f)); // 0.4 - 0.1
    testsupport::pumpUntil ([&]
                            { return std::abs (parameter->convertFrom0to1 (parameter->getValue()) - 0.3f) < 1.0e-3f; });
    EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), 0.3f, 1.0e-3f);

    // Unknown identifiers are ignored.
    grid.parameterChanged ("other", 0.9f);
    platform::runMessageLoopFor (20);
    EXPECT_NEAR (grid.getWarpAmount(), 0.3f, 1.0e-3f);
}

TEST (GridComponent, GoldenGridLineOverBlack)
{
    ScopedInterfaceFonts fonts;
    GridComponent grid;
    grid.setYAxis (dbAxis());
    layOut (grid, 600, 300);
    ASSERT_FLOAT_EQ (grid.getYAxis().step, 2.0f);

    const auto image = paintOver (grid);
    const auto x = (int) grid.frequencyToX (100.0f);
    // Halfway between the horizontal lines at 4 and 6 dB, so the sampled pixel holds the vertical
    // 100 Hz line alone.
    const auto y = (int) ((grid.valueToY (4.0f) + grid.valueToY (6.0f)) * 0.5f);
    // Grey 0x53 at alpha 0x80 over black is 83 x 128 / 255, about 42, which is 0x2a. The
    // neighbouring pixel must stay black: the line is one pixel wide and not smeared over two
    // columns.
    EXPECT_TRUE (pixelNear (image, x, y, juce::Colour (0xff2a2a2a)));
    EXPECT_TRUE (pixelNear (image, x + 1, y, juce::Colours::black));
    EXPECT_TRUE (near (over (juce::Colours::black, juce::Colour (0x80535353)), juce::Colour (0xff2a2a2a)));
}

TEST (GridComponent, ScreenshotsAtThreeWarps)
{
    ScopedInterfaceFonts fonts;
    for (auto warp : { -1.0f, 0.0f, 1.0f })
    {
        GridComponent grid;
        grid.showPlotBackground();
        grid.setYAxis (dbAxis());
        GridComponent::XAxisConfig xAxis;
        grid.setXAxis (xAxis);
        layOut (grid, 600, 300);
        grid.setWarpAmount (warp);
        const auto image = paintOver (grid, juce::Colour (0xff0c0213));
        // Replacing the minus sign by a word keeps the names for -1 and 1 distinct and free of a
        // dash in front of the number.
        saveScreenshot (image, "grid_warp_" + juce::String (warp, 0).replace ("-", "minus"));
    }
}

/*
 * Checks the spectrogram view from its axis and projection maths through painting to its controls
 * and parameters. The geometry tests compare computed positions with fixed numbers; the painting
 * tests mostly paint into an image, after feeding sine samples where slices are needed, and count
 * lit pixels or slices. The control tests act as a user or a host would and then read the view's
 * getters. Where a change travels through the message queue, the queue has to be pumped between
 * the action and the check.
 */
#include "SpectrogramTestSupport.h"

#include "support/PreparedProcessor.h"
#include "support/TestSupport.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/views/CubicHermite.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <thread>

using namespace spectrogramtest;

// The 1 kHz point sits at 0.35 of the axis without warp and moves to 0.69 or 0.05 at the ends of
// the warp range, so a positive warp gives more width to the frequencies above it. The ends of the
// axis, 20 Hz and 20 kHz, stay at 0 and 1 for the warps tried.
TEST (SpectrogramGeometry, FrequencyAxisKnotFollowsTheWarp)
{
    EXPECT_NEAR (SpectrogramComponent::frequencyToX (1000.0f, 0.0f), 0.35f, 1.0e-5f);
    EXPECT_NEAR (SpectrogramComponent::frequencyToX (1000.0f, -1.0f), 0.69f, 1.0e-5f);
    EXPECT_NEAR (SpectrogramComponent::frequencyToX (1000.0f, 1.0f), 0.05f, 1.0e-5f);

    for (float warp : { -1.0f, 0.0f, 1.0f })
    {
        EXPECT_NEAR (SpectrogramComponent::frequencyToX (20.0f, warp), 0.0f, 1.0e-6f);
        EXPECT_NEAR (SpectrogramComponent::frequencyToX (20000.0f, warp), 1.0f, 1.0e-5f);
        // Frequencies below the axis, zero, negative and NaN inputs must give exactly 0, so that
        // no invalid coordinate reaches the drawing code.
        EXPECT_EQ (SpectrogramComponent::frequencyToX (10.0f, warp), 0.0f);
        EXPECT_EQ (SpectrogramComponent::frequencyToX (0.0f, warp), 0.0f);
        EXPECT_EQ (SpectrogramComponent::frequencyToX (std::numeric_limits<float>::quiet_NaN(), warp), 0.0f);
        EXPECT_EQ (SpectrogramComponent::frequencyToX (-5.0f, warp), 0.0f);
    }
}

TEST (SpectrogramGeometry, FrequencyAxisIsMonotoneForEveryWarp)
{
    // Steps through 41 warps from -1 to 1, each with 1000 logarithmically spaced frequencies. The
    // previous value starts at -1, below the axis, so the first point passes; equal neighbours are
    // allowed, a step back is not.
    for (int w = -20; w <= 20; ++w)
    {
        const float warp = (float) w * 0.05f;
        float previous = -1.0f;
        for (int i = 0; i < 1000; ++i)
        {
            const float hz = (float) (20.0 * std::pow (1000.0, i / 999.0));
            const float x = SpectrogramComponent::frequencyToX (hz, warp);
            ASSERT_GE (x, previous) << "warp " << warp << " at " << hz;
            previous = x;
        }
    }
}

TEST (SpectrogramGeometry, CubicHermiteEndsMidpointAndSmoothstep)
{
    const float a = 0.3f, b = 1.7f, s0 = 2.5f, s1 = -0.75f, span = 0.6f;
    // The ends must be exact so that adjoining curve segments meet without a gap. The midpoint
    // here is 1 + 0.6 * 3.25 / 8 = 1.24375.
    EXPECT_EQ (cubicHermite (0.0f, a, b, s0, s1, span), a);
    EXPECT_EQ (cubicHermite (1.0f, a, b, s0, s1, span), b);
    EXPECT_NEAR (cubicHermite (0.5f, a, b, s0, s1, span), (a + b) / 2 + span * (s0 - s1) / 8, 1.0e-6f);
    // A span of 0 removes the slopes and leaves a smoothstep between the two values: at t = 0.25
    // the weight is 0.15625, which gives 0.51875.
    for (float t : { 0.1f, 0.25f, 0.8f })
        EXPECT_NEAR (cubicHermite (t, a, b, s0, s1, 0.0f), a + (b - a) * (3 * t * t - 2 * t * t * t), 1.0e-6f);
}

TEST (SpectrogramGeometry, LayoutScaleAndModelSizeAtTheReferenceSize)
{
    auto processor = testsupport::makeProcessor();
    SpectrogramComponent view;
    view.attachParameters (processor->getMainParameters());
    view.setSize (340, 250);
    EXPECT_FLOAT_EQ (view.getLayoutScale(), 1.0f);
    EXPECT_FLOAT_EQ (view.getLabelFontHeight(), 12.0f);
    EXPECT_EQ (view.getModelWidth(), 200);
    EXPECT_EQ (view.getModelHeight(), 77);
}

TEST (SpectrogramGeometry, PerspectiveSetsTheCameraDistance)
{
    SpectrogramComponent view;
    view.setSize (340, 250);
    // The camera distance is a multiple of the scene's size, and the multiple falls as the
    // perspective rises: 2.5 * 1.16 and 0.5 * 5.8 are both 2.9.
    for (auto [perspective, factor] : { std::pair { 2.5f, 1.16f }, std::pair { 0.5f, 5.8f } })
    {
        view.setPerspective (perspective);
        const auto g = view.computeViewGeometry (view.getPlotArea(), 200, 77, view.getDepthUnits());
        // The size is the larger of the model's mean side, (200 + 77) / 2 = 138.5, and its depth
        // in the same units, so a deep history moves the camera back.
        const float size = std::max ((200.0f + 77.0f) / 2.0f, std::max (g.depthExtent * view.getDepth(), 1.0f));
        EXPECT_NEAR (g.cameraDistance / size, factor, 1.0e-4f) << perspective;
    }
}

TEST (SpectrogramGeometry, ClassicProjectionMovesOlderSpectraRightAndUp)
{
    SpectrogramComponent view;
    view.setProjection3D (false);
    float depth0 = 0, depth1 = 0;
    const auto front = view.projectPoint (0.5f, -50.0f, 0.0f, 200, 77, -100.0f, 2.0f, depth0);
    const auto back = view.projectPoint (0.5f, -50.0f, 1.0f, 200, 77, -100.0f, 2.0f, depth1);
    EXPECT_GT (back.x, front.x);
    // Screen y grows downwards, so a smaller value means higher up. The depth check below shows
    // that this projection returns the depth coordinate unchanged.
    EXPECT_LT (back.y, front.y);
    EXPECT_EQ (depth1, 1.0f);
}

//==============================================================================

namespace
{
// Takes 60 pixels off the left and right and 10 off the top and bottom, so pixels near the plot's
// edges are not counted.
juce::Rectangle<int> plotInterior (SpectrogramComponent& view)
{
    return view.getPlotArea().getSmallestIntegerContainer().reduced (60, 10);
}
} // namespace

TEST (SpectrogramPainting, EmptyHistoryDrawsGridBoxAndLabelsOnly)
{
    SpectrogramComponent view;
    view.setSize (900, 560);
    for (int placement : { 0, 2 })
    {
        view.setPlacement (placement);
        const auto image = widgettest::paintOver (view);
        EXPECT_EQ (view.getLastPaintedSliceCount(), 0);
        EXPECT_GT (litPixels (image, plotInterior (view)), 2000) << placement;
    }
}

TEST (SpectrogramPainting, EnvelopeFitAndFrontAnchorDrawNoGrid)
{
    SpectrogramComponent view;
    view.setSize (900, 560);
    std::array<int, 4> lit {};
    for (int placement = 0; placement < 4; ++placement)
    {
        view.setPlacement (placement);
        lit[(size_t) placement] = litPixels (widgettest::paintOver (view), plotInterior (view));
    }
    // Placements 1 and 3 are compared with 0 and 2, which draw the grid. Less than a quarter of
    // the lit pixels is asked for and not none, since other parts of the picture may still cross
    // this area.
    EXPECT_LT (lit[1] * 4, lit[0]);
    EXPECT_LT (lit[3] * 4, lit[2]);
}

// Asks for 160 slices from 30 rows, so the row count is the limit. Expecting all 30 also means
// that none may be skipped for lying too close to its neighbour on screen.
TEST (SpectrogramPainting, ThirtyRowsGiveAtMostThirtySlices)
{
    SpectrogramComponent view;
    view.setSize (900, 560);
    view.setSliceCount (160);
    view.setProjection3D (false);
    view.setViewAngles (-60.0f, 60.0f, 0.0f, 540.0f);
    feed (view, 768 * 30, [] (int i) { return std::pair { sine (800, 44100, i), sine (2000, 44100, i) }; });
    ASSERT_EQ (view.getHistoryFilled(), 30);
    widgettest::paintOver (view);
    EXPECT_EQ (view.getLastPaintedSliceCount(), 30);
}

TEST (SpectrogramPainting, SliceAlphaStaysBetweenTheLimits)
{
    SpectrogramComponent view;
    // Opacity runs from 0.16 for a peak at -100 dB to 0.96 at 0 dB, and with the default fade an
    // age of 0.08 multiplies it by 0.85.
    EXPECT_NEAR (view.getSliceAlpha (-100.0f, 0.0f), 0.16f, 1.0e-6f);
    EXPECT_NEAR (view.getSliceAlpha (0.0f, 0.0f), 0.96f, 1.0e-6f);
    EXPECT_NEAR (view.getSliceAlpha (-100.0f, 0.08f), 0.16f * 0.85f, 1.0e-5f);
    // This fade stays set for the sweep below, so old slices really press against the lower limit
    // of 0.1. The sweep also goes past the usual inputs, with peaks above 0 dB and negative ages.
    view.setFade (0.05f);
    EXPECT_NEAR (view.getSliceAlpha (-100.0f, 5.0f), 0.1f, 1.0e-6f);
    for (float peak = -120.0f; peak <= 10.0f; peak += 5.0f)
        for (float age = -1.0f; age <= 3.0f; age += 0.25f)
        {
            const auto alpha = view.getSliceAlpha (peak, age);
            ASSERT_GE (alpha, 0.1f);
            ASSERT_LE (alpha, 0.96f);
        }

    SpectrogramComponent::ViewGeometry geometry;
    geometry.bounds = { 0, 0, 100, 50 };
    const auto gradient = view.makeSliceGradient (0.0f, 0.0f, geometry);
    EXPECT_EQ (gradient.getNumColours(), 8);
    // The first stop carries the opacity of a fresh slice at 0 dB: 0.96 * 255 = 244.8, rounded to
    // 245.
    EXPECT_EQ (gradient.getColour (0).getAlpha(), juce::roundToInt (0.96f * 255.0f));
}

//==============================================================================

TEST (SpectrogramControls, JapaneseChannelTextsComeFromTheBuiltInTable)
{
    auto processor = testsupport::makeProcessor();
    // Set before the view exists, so attachParameters has to pick up the language that is already
    // chosen.
    setCurrentLanguageIndex (processor->getMainParameters(), 2);
    SpectrogramComponent view;
    view.attachParameters (processor->getMainParameters());
    const char* const expected[] = { "ステレオ", "左", "右", "ミッド", "サイド" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (view.getChannelButton (i).getButtonText(), juce::String::fromUTF8 (expected[i])) << i;
}

TEST (SpectrogramControls, WheelOverTheWarpHandleMovesTheWarp)
{
    SpectrogramComponent view;
    view.setSize (340, 250);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    // Calls the view's handler directly with a made-up event, so only the position and deltaY
    // matter to the result, then pumps the queue before the warp is read.
    const auto wheelAt = [&] (juce::Point<float> position, float deltaY)
    {
        juce::MouseWheelDetails wheel { 0.0f, deltaY, false, false, false };
        const juce::MouseEvent event (source, position, juce::ModifierKeys(), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &view,
                                      &view, juce::Time::getCurrentTime(), position, juce::Time::getCurrentTime(), 0,
                                      false);
        view.mouseWheelMove (event, wheel);
        testsupport::pumpMessages (10);
    };

    // One wheel unit moves the warp by 0.25 the other way: from 0 to 0.25, then by + 1 to 1.25,
    // which is held at 1, then down by 0.5 to 0.5. The positions also probe the handle's edges,
    // with x = 93 and 192 and y = 225 inside.
    wheelAt ({ 100.0f, 240.0f }, -1.0f);
    EXPECT_NEAR (view.getGridWarp(), 0.25f, 1.0e-6f);
    wheelAt ({ 192.0f, 226.0f }, -4.0f);
    EXPECT_NEAR (view.getGridWarp(), 1.0f, 1.0e-6f);
    wheelAt ({ 93.0f, 225.0f }, 2.0f);
    EXPECT_NEAR (view.getGridWarp(), 0.5f, 1.0e-6f);

    // One point past each side of the handle: left, right, below and above. The warp must stay
    // where the last accepted turn left it.
    for (auto outside : { juce::Point<float> { 92.0f, 230.0f }, juce::Point<float> { 194.0f, 230.0f },
                          juce::Point<float> { 120.0f, 245.0f }, juce::Point<float> { 120.0f, 224.0f } })
    {
        wheelAt (outside, -1.0f);
        EXPECT_NEAR (view.getGridWarp(), 0.5f, 1.0e-6f) << outside.toString();
    }
}

TEST (SpectrogramControls, ChannelButtonsSelectTheHistoryChannel)
{
    SpectrogramComponent view;
    // triggerClick posts the click to the message queue, so the selection changes only once
    // messages are pumped.
    view.getChannelButton (3).triggerClick();
    testsupport::pumpMessages (10);
    EXPECT_EQ (view.getSelectedChannel(), 3);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (view.getChannelButton (i).getToggleState(), i == 3) << i;

    view.getChannelButton (3).triggerClick(); // clicking the selected one keeps it
    testsupport::pumpMessages (10);
    EXPECT_EQ (view.getSelectedChannel(), 3);
    EXPECT_TRUE (view.getChannelButton (3).getToggleState());
}

TEST (SpectrogramControls, ParametersDriveTheView)
{
    testsupport::PreparedProcessor host;
    SpectrogramComponent view;
    view.attachParameters (host.processor->getMainParameters());
    // The values the parameters give before any of them is changed.
    EXPECT_EQ (view.getHistoryRows(), 360);
    EXPECT_EQ (view.getSliceCount(), 160);

    // History, slices and fade are set by index into a list, so 0 means 30 rows, 10 means 360
    // slices and 7 a fade of 0.38, while yaw and perspective are plain values. The getters are
    // read without pumping messages, so a change made on this thread has to arrive at once.
    host.setParameter ("spectrogram_history", 0.0f);
    host.setParameter ("spectrogram_slices", 10.0f);
    host.setParameter ("spectrogram_fade", 7.0f);
    host.setParameter ("spectrogram_placement", 3.0f);
    host.setParameter ("spectrogram_yaw", 30.0f);
    host.setParameter ("spectrogram_perspective", 2.0f);
    host.setParameter ("spectrogram_averaging", 0.0f);
    EXPECT_EQ (view.getHistoryRows(), 30);
    EXPECT_EQ (view.getSliceCount(), 360);
    EXPECT_FLOAT_EQ (view.getFade(), 0.38f);
    EXPECT_EQ (view.getPlacement(), 3);
    EXPECT_NEAR (view.getYaw(), 30.0f, 0.01f);
    EXPECT_NEAR (view.getPerspective(), 2.0f, 0.01f);
    EXPECT_NEAR (view.getAveragingCoeff(), 0.5654f, 1.0e-4f);
}

// Automation from a worker thread touches only atomics; the message thread applies it.
TEST (SpectrogramControls, WorkerThreadAutomationReachesTheViewOnTheMessageThread)
{
    testsupport::PreparedProcessor host;
    auto view = std::make_unique<SpectrogramComponent>();
    view->attachParameters (host.processor->getMainParameters());
    view->setSize (340, 250);

    std::atomic<bool> done { false };
    std::thread worker (
        [&]
        {
            // Cycles through slice choices 0 to 10 and yaw 0 to 89, so the view keeps changing
            // while this thread paints it.
            for (int i = 0; i < 400; ++i)
            {
                host.setParameter ("spectrogram_slices", (float) (i % 11));
                host.setParameter ("spectrogram_yaw", (float) (i % 90));
            }
            host.setParameter ("spectrogram_slices", 2.0f);
            host.setParameter ("spectrogram_yaw", 45.0f);
            // Written last, so the loop below ends only after the final values have been set.
            done = true;
        });
    while (! done)
    {
        widgettest::paintOver (*view);
        testsupport::pumpMessages (1);
    }
    worker.join();
    // The last changes may have been posted after the loop's final pump, so the queue is emptied
    // once more before the view is read. Choice 2 stands for 80 slices.
    testsupport::pumpMessages (20);
    EXPECT_EQ (view->getSliceCount(), 80);
    EXPECT_NEAR (view->getYaw(), 45.0f, 0.01f);

    // A change posted just before the view goes away does nothing afterwards.
    std::thread late ([&] { host.setParameter ("spectrogram_slices", 4.0f); });
    late.join();
    view.reset();
    testsupport::pumpMessages (20);
}

TEST (SpectrogramControls, HeaderDropDownSetsTheFloor)
{
    SpectrogramComponent view;
    EXPECT_EQ (view.getRangeBox().getSelectedId(), 5);
    // A range set from outside before the first pump has to survive whatever the drop-down has
    // queued since the view was created.
    view.setDbRange (-120.0f, 0.0f); // as a restored setting would
    testsupport::pumpMessages (20);
    EXPECT_EQ (view.getFloorDb(), -120.0f); // the header's initial choice does not overwrite it

    // The synchronous notification runs the handler inside this call, so no pumping is needed.
    // Only the floor moves; the ceiling stays at 0.
    view.getRangeBox().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (view.getFloorDb(), -20.0f);
    EXPECT_EQ (view.getCeilingDb(), 0.0f);
}

// Has no expectation about the picture itself; it can fail only where saveScreenshot cannot create
// the folder or write the file.
TEST (SpectrogramControls, ScreenshotClassicFrontGrid)
{
    SpectrogramComponent view;
    view.setSize (340, 250);
    view.setProjection3D (false);
    view.setPlacement (2);
    view.sampleRate = 48000.0;
    feed (view, 768 * 200,
          [] (int i)
          {
              const float tone = sine (440, 48000, i, 0.5) + sine (5000, 48000, i, 0.2 + 0.2 * std::sin (i / 20000.0));
              return std::pair { tone, tone };
          });
    saveScreenshot (widgettest::paintOver (view, juce::Colour (0xff0b0714)), "view-classic-340x250");
}

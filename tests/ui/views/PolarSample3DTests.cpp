/*
 * Drives the three-dimensional mode of a polar sample view and checks it against figures worked
 * out in the tests. The geometry tests call the projection functions directly. The view tests push
 * sample pairs, call rebuild3DPoints and read back the energy and the dot and stem paths, where
 * order matters: the paths reflect the records present at the last rebuild. Other tests paint into
 * images to watch the cached background, or build the holder on a prepared processor and follow a
 * value between parameter, slider and view, pumping messages before they look.
 */
#include "ui/views/PolarViewAngleControls.h"
#include "ui/views/PolarProjection.h"
#include "ui/views/PolarSampleComponent.h"

#include "PreparedProcessor.h"
#include "TestSupport.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/views/StereoViewTestSupport.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float piFloat = juce::MathConstants<float>::pi;

// One stem is one sub-path, so counting the start elements gives the number of stems that were
// joined into a single path.
int countSubPaths (const juce::Path& path)
{
    int n = 0;
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
            ++n;
    return n;
}

// Returns the highest index that holds dots, or -1 when all 24 paths are empty. The index is set *
// 12 + energy bin, so set 1 with bin 3 reads as 15.
int nonEmptyDotSet (const PolarSampleComponent& view)
{
    int found = -1;
    for (int i = 0; i < 24; ++i)
        if (! view.getDotPaths()[(size_t) i].isEmpty())
            found = i;
    return found;
}

/** Counts change gestures begun on the processor's parameters. */
struct GestureCounter : juce::AudioProcessorListener
{
    int begun = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begun; }
};

// Builds a single-click event with both times set to now. The last argument marks it as a drag as
// soon as the position differs from the press point, so passing the same point twice gives a plain
// press.
juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, juce::Point<float> downAt,
                          juce::ModifierKeys mods = {})
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, downAt,
                             now, 1, position != downAt);
}
} // namespace

TEST (PolarSample3D, CameraDistanceFollowsThePerspective)
{
    // The first two distances fit 3.25 / perspective: 3.25 / 0.5 = 6.5 and 3.25 / 2.5 = 1.3. At
    // 9.0 that would give 0.36, with the camera inside the unit dome, so the distance has to stay
    // at 1.3.
    EXPECT_FLOAT_EQ (computePolarProjection (400, 300, 1, 0, 18, 0, 0.5f).cameraDistance, 6.5f);
    EXPECT_FLOAT_EQ (computePolarProjection (400, 300, 1, 0, 18, 0, 2.5f).cameraDistance, 1.3f);
    EXPECT_FLOAT_EQ (computePolarProjection (400, 300, 1, 0, 18, 0, 9.0f).cameraDistance, 1.3f);
}

TEST (PolarSample3D, DomeFitsInsideTheMarginsForEveryAngle)
{
    const std::pair<float, float> sizes[] = { { 600.0f, 400.0f }, { 200.0f, 100.0f }, { 1200.0f, 300.0f } };
    for (const auto& [w, h] : sizes)
    {
        // The margin is 5.5 % of each side, held between 10 and 28 px. At 600 x 400 that is 28
        // (from 33) and 22; at 200 x 100 it is 11 and 10 (from 5.5). The three sizes therefore
        // reach both limits.
        const auto mx = juce::jlimit (10.0f, 28.0f, 0.055f * w), my = juce::jlimit (10.0f, 28.0f, 0.055f * h);
        for (float yaw = -180.0f; yaw <= 180.0f; yaw += 45.0f)
            for (float pitch = -180.0f; pitch <= 180.0f; pitch += 30.0f)
                for (float roll : { 0.0f, 37.0f, 90.0f, 200.0f, 360.0f })
                    for (float perspective : { 0.5f, 1.15f, 2.5f })
                    {
                        const auto p = computePolarProjection (w, h, 1.0f, yaw, pitch, roll, perspective);
                        // An elevation gives a ring's radius in x and its height in y, and an
                        // azimuth gives the direction round that ring; their product is a point on
                        // the dome. The 0.01 px slack absorbs float rounding, since the fit may
                        // touch the margin exactly.
                        for (const auto& e : polarDomeElevations())
                            for (const auto& a : polarDomeAzimuths())
                            {
                                const auto q = projectPolarPoint (e.x * a.x, e.y, e.x * a.y, p);
                                ASSERT_GE (q.x, mx - 0.01f) << yaw << " " << pitch << " " << roll;
                                ASSERT_LE (q.x, w - mx + 0.01f) << yaw << " " << pitch << " " << roll;
                                ASSERT_GE (q.y, my - 0.01f) << yaw << " " << pitch << " " << roll;
                                ASSERT_LE (q.y, h - my + 0.01f) << yaw << " " << pitch << " " << roll;
                            }
                    }
    }
}

TEST (PolarSample3D, RollNinetyTurnsThePictureAQuarterTurn)
{
    const auto p0 = computePolarProjection (400, 400, 1, 20, 18, 0, 1.15f);
    const auto p90 = computePolarProjection (400, 400, 1, 20, 18, 90, 1.15f);
    const auto o0 = projectPolarPoint (0, 0, 0, p0), o90 = projectPolarPoint (0, 0, 0, p90);
    // The scale is fitted to the outline, which changes with roll, so the two pictures may differ
    // in size. Offsets are taken from each projected origin and multiplied by this ratio to leave
    // only the rotation to compare.
    const auto ratio = p90.scale / p0.scale;
    for (const auto& pt : { juce::Point<float> (0.7f, 0.2f), juce::Point<float> (-0.4f, 0.9f) })
    {
        const auto a = projectPolarPoint (pt.x, 0.3f, pt.y, p0), b = projectPolarPoint (pt.x, 0.3f, pt.y, p90);
        // A quarter turn on screen: (dx, dy) becomes (dy, -dx).
        EXPECT_NEAR (b.x - o90.x, (a.y - o0.y) * ratio, 1e-3f);
        EXPECT_NEAR (b.y - o90.y, -(a.x - o0.x) * ratio, 1e-3f);
    }
}

struct AngleCase
{
    // The pair to push, the angle expected on the floor of the dome, and the half of the 24 dot
    // paths it must land in.
    float x, y, degrees;
    int set;
};

class PolarSample3DAngles : public ::testing::TestWithParam<AngleCase>
{
};

TEST_P (PolarSample3DAngles, PointsSitAtTheirAngleAndSet)
{
    const auto c = GetParam();
    PolarSampleComponent view;
    view.setSize (400, 300);
    // One record is stored for every two pushes, so a single push would leave nothing to rebuild.
    view.pushSample (c.x, c.y, -1.0f);
    view.pushSample (c.x, c.y, -1.0f);
    view.rebuild3DPoints();

    const auto energy = view.getSmoothedEnergy();
    // Energy from 0 to 1 is cut into twelve bins; the clamp keeps an energy of exactly 1 in bin 11
    // instead of 12.
    const auto bin = juce::jlimit (0, 11, (int) (12.0f * energy));
    const auto index = nonEmptyDotSet (view);
    ASSERT_EQ (index, c.set * 12 + bin);

    // These are the angles a new view starts with: yaw 0, pitch 18, roll 0 and perspective 1.15.
    // Changing a default in the view means changing it here too.
    const auto p = computePolarProjection (400, 300, 1, 0, 18, 0, 1.15f);
    const auto v = std::min (std::sqrt (c.x * c.x + c.y * c.y), 1.0f);
    const auto a = juce::degreesToRadians (c.degrees);
    // Dots sit on a dome whose height follows the energy and falls to zero at the rim. For (0.5,
    // 0.5) the radius v is 0.707, so the height is 0.707 times the root of the energy.
    const auto h = std::sqrt (energy) * std::sqrt (1.0f - v * v);
    const auto top = projectPolarPoint (v * std::cos (a), h, v * std::sin (a), p);
    // With one record the path holds one dot, so the centre of its bounds is the dot's position
    // whatever its diameter.
    const auto centre = view.getDotPaths()[(size_t) index].getBounds().getCentre();
    EXPECT_NEAR (centre.x, top.x, 0.05f);
    EXPECT_NEAR (centre.y, top.y, 0.05f);
}

// The angle is 135° minus atan2 (y, x): (0.5, 0) gives 135 and (0, 0.5) gives 45. The pair (-0.5,
// -0.5) would come out at 270, so it is folded back to 90 and goes to set 1.
INSTANTIATE_TEST_SUITE_P (Cases, PolarSample3DAngles,
                          ::testing::Values (AngleCase { 0.5f, 0.5f, 90.0f, 0 }, AngleCase { -0.5f, -0.5f, 90.0f, 1 },
                                             AngleCase { 0.5f, 0.0f, 135.0f, 0 }, AngleCase { 0.0f, 0.5f, 45.0f, 0 },
                                             AngleCase { 0.5f, -0.5f, 180.0f, 0 }, AngleCase { -0.5f, 0.5f, 0.0f, 0 }));

// The pair lies about 0.007 from the centre, too near to have a useful direction, and must produce
// no dot at all.
TEST (PolarSample3D, TinyPointsAreSkipped)
{
    PolarSampleComponent view;
    view.setSize (400, 300);
    view.pushSample (0.005f, 0.005f, -1.0f);
    view.pushSample (0.005f, 0.005f, -1.0f);
    view.rebuild3DPoints();
    EXPECT_EQ (nonEmptyDotSet (view), -1);
}

TEST (PolarSample3D, EnergyAttacksFastReleasesSlowlyAndSnaps)
{
    PolarSampleComponent view;
    view.setSize (400, 300);
    for (int i = 0; i < 4096; ++i)
        view.pushSample (0.5f, 0.5f, -1.0f);
    // Mean of (x² + y²) / 2 = 0.25; sqrt 0.5; 0.5^0.55 · 1.35.
    const auto d = std::pow (0.5f, 0.55f) * 1.35f;
    view.rebuild3DPoints();
    // One rebuild covers 0.14 of the way from 0 to the target: D is about 0.922, so the energy
    // becomes about 0.129. That puts the stems in bin trunc(1.55) = 1.
    EXPECT_NEAR (view.getSmoothedEnergy(), 0.14f * d, 1e-5f);
    const auto risen = view.getSmoothedEnergy();

    // Stems every eighth point with D > 0.06, all in bin trunc(12 D).
    const auto bin = (int) (12.0f * risen);
    // The 4096 pushes made 2048 records, and every eighth gives a stem: 256.
    EXPECT_EQ (countSubPaths (view.getStemPaths()[(size_t) bin]), 2048 / 8);

    // As many silent pairs again replace every loud record, so the target drops to zero while the
    // smoothed energy lags behind.
    for (int i = 0; i < 4096; ++i)
        view.pushSample (0.0f, 0.0f, -1.0f);
    view.rebuild3DPoints();
    // Falling, a rebuild covers only 0.025 of the way, so 0.129 goes to about 0.126. The dots
    // vanish at once all the same, because silent records lie at the centre and are skipped.
    EXPECT_NEAR (view.getSmoothedEnergy(), risen * (1.0f - 0.025f), 1e-6f);
    EXPECT_EQ (nonEmptyDotSet (view), -1);
    // Decay alone would still leave about 0.000005 after 400 rebuilds, so reaching exactly 0
    // within the limit needs the snap.
    for (int i = 0; i < 400 && view.getSmoothedEnergy() != 0.0f; ++i)
        view.rebuild3DPoints();
    EXPECT_EQ (view.getSmoothedEnergy(), 0.0f);
}

// Sixteen records of the pair that lifts a full buffer to 0.129 must stay at or below 0.06. The
// first check guards the second: above that level, stems would be allowed.
TEST (PolarSample3D, NoStemsAtLowEnergy)
{
    PolarSampleComponent view;
    view.setSize (400, 300);
    for (int i = 0; i < 32; ++i)
        view.pushSample (0.5f, 0.5f, -1.0f);
    view.rebuild3DPoints();
    ASSERT_LE (view.getSmoothedEnergy(), 0.06f);
    for (const auto& stem : view.getStemPaths())
        EXPECT_TRUE (stem.isEmpty());
}

TEST (PolarSample3D, BackgroundRendersOncePerSizeAndDropsOnNewAngles)
{
    widgettest::DefaultThemeAfterTest restore;
    PolarSampleComponent view;
    view.setSize (400, 300);
    view.set3DMode (1);
    juce::Image target (juce::Image::ARGB, 400, 300, true);
    const auto paint = [&]
    {
        juce::Graphics g (target);
        view.paint (g);
    };
    paint();
    paint();
    EXPECT_EQ (view.getBackgroundRenderCount(), 1);
    view.setSize (300, 300);
    paint();
    paint();
    EXPECT_EQ (view.getBackgroundRenderCount(), 2);
    // New angles discard the image immediately, but the count rises only at the next paint, which
    // renders it again.
    view.setPerspectiveAngles (10.0f, 18.0f, 0.0f, 1.15f);
    EXPECT_FALSE (view.hasBackgroundImage());
    paint();
    EXPECT_EQ (view.getBackgroundRenderCount(), 3);
    view.setPerspectiveAngles (10.0f, 18.0f, 0.0f, 1.15f); // unchanged: kept
    EXPECT_TRUE (view.hasBackgroundImage());

    // Each colour is weighted differently before the XOR, with unsigned wraparound, so exchanging
    // two colours does not simply cancel out. The formula is repeated here on purpose; a change to
    // the view's hash has to be made in both places.
    const auto expected = (juce::uint32) (ThemeColours::analysisGrid.getARGB() * 0x9E3779B1u) ^
                          (juce::uint32) (ThemeColours::analysisTrace.getARGB() * 40503u) ^
                          ThemeColours::analysisShade.getARGB();
    EXPECT_EQ (PolarSampleComponent::backgroundColourHash(), expected);
    // The colour is assigned directly and nobody tells the view, so paint itself has to notice
    // that the hash differs. The colours are shared by all views, hence the seeds being set again
    // at the end.
    ThemeColours::analysisShade = juce::Colour (0xff102030);
    paint();
    EXPECT_EQ (view.getBackgroundRenderCount(), 4);
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
}

TEST (PolarSample3D, HalfDiscRimIsDrawnWhereProjected)
{
    widgettest::DefaultThemeAfterTest restore;
    ThemeColours::analysisGrid = juce::Colours::white;
    PolarSampleComponent view;
    view.setSize (400, 300);
    view.set3DMode (1);
    juce::Image image (juce::Image::ARGB, 400, 300, true);
    {
        // The inner scope ends the graphics context before the pixels are read, as a native
        // context may hold drawing back until it is destroyed.
        juce::Graphics g (image);
        view.paint (g);
    }
    const auto p = computePolarProjection (400, 300, 1, 0, 18, 0, 1.15f);
    const auto rim = projectPolarPoint (0.0f, 0.0f, 1.0f, p); // the far point of the rim
    EXPECT_GT (stereoviewtest::brightestNear (image, juce::roundToInt (rim.x), juce::roundToInt (rim.y), 1), 300);
    Theme::ThemeManager::getInstance().setSeeds (ThemeSeeds());
}

TEST (PolarSample3D, RelativeDragMovesByTheRange)
{
    PolarSampleComponent view;
    auto& slider = view.getPerspectivePanel()->getYawRow().getSlider();
    slider.setBounds (0, 0, 100, 12);
    const juce::Point<float> start (50.0f, 6.0f), end (140.0f, 6.0f);
    slider.mouseDown (mouseAt (slider, start, start));
    EXPECT_EQ (slider.getValue(), 0.0); // a press does not jump
    slider.mouseDrag (mouseAt (slider, end, start));
    EXPECT_DOUBLE_EQ (slider.getValue(), 180.0);
    slider.mouseUp (mouseAt (slider, end, start));

    // The drag adds to the value held at the press, so the slider goes back to 0 to make the
    // second drag comparable. With shift held, the same 90 px must move it by 39.6 instead of 180.
    slider.setValue (0.0, juce::dontSendNotification);
    slider.mouseDown (mouseAt (slider, start, start, juce::ModifierKeys::shiftModifier));
    slider.mouseDrag (mouseAt (slider, end, start, juce::ModifierKeys::shiftModifier));
    EXPECT_NEAR (slider.getValue(), 39.6, 0.05);
    slider.mouseUp (mouseAt (slider, end, start, juce::ModifierKeys::shiftModifier));
}

TEST (PolarSample3D, TypedValuesReachSliderParameterAndView)
{
    // The processor is declared first so that it is destroyed last, after the holder whose
    // controls are attached to its parameters.
    auto processor = testsupport::makeProcessor();
    SharedPolarSampleContainer holder (*processor);
    auto& view = holder.getView();
    auto* panel = view.getPerspectivePanel();
    ASSERT_NE (panel, nullptr);
    auto* pitchParameter = processor->getMainParameters().getParameter ("polar_sample_pitch");
    ASSERT_NE (pitchParameter, nullptr);

    // Setting the text with a synchronous notification runs the same callback as an edit by hand;
    // the message loop then runs so that queued updates arrive before the checks.
    const auto type = [] (PolarPerspectiveControlRow& row, const juce::String& text)
    {
        row.getValueLabel().setText (text, juce::sendNotificationSync);
        testsupport::pumpMessages (30);
    };

    type (panel->getPitchRow(), "45");
    EXPECT_DOUBLE_EQ (panel->getPitchRow().getSlider().getValue(), 45.0);
    EXPECT_NEAR (pitchParameter->convertFrom0to1 (pitchParameter->getValue()), 45.0f, 1e-3f);
    EXPECT_FLOAT_EQ (view.getPitch(), 45.0f);

    // Numbers beyond the range stop at its end, and text without a number reads as 0, not as the
    // row's default. For the perspective row 0 lies below the range, so it ends at the minimum of
    // 0.5.
    type (panel->getPitchRow(), "500");
    EXPECT_DOUBLE_EQ (panel->getPitchRow().getSlider().getValue(), 180.0);
    type (panel->getPitchRow(), "abc");
    EXPECT_DOUBLE_EQ (panel->getPitchRow().getSlider().getValue(), 0.0);
    type (panel->getPerspectiveRow(), "abc");
    EXPECT_DOUBLE_EQ (panel->getPerspectiveRow().getSlider().getValue(), 0.5);
    EXPECT_FLOAT_EQ (view.getPerspective(), 0.5f);

    // The two long exponents overflow a double to infinity, and NaN fails every comparison, so a
    // plain range clamp could let it through. All four must end as 0 in both label and slider.
    for (const auto* text : { "inf", "nan", "1e9999999999", "-1e400" })
    {
        type (panel->getRollRow(), text);
        EXPECT_EQ (panel->getRollRow().getValueLabel().getText(), "0.0") << text;
        EXPECT_DOUBLE_EQ (panel->getRollRow().getSlider().getValue(), 0.0) << text;
    }
}

TEST (PolarSample3D, DoubleClickDefaultsAndInertViewDepthRow)
{
    auto processor = testsupport::makeProcessor();
    SharedPolarSampleContainer holder (*processor);
    auto* panel = holder.getView().getPerspectivePanel();
    const std::pair<PolarPerspectiveControlRow*, double> rows[] = { { &panel->getYawRow(), 0.0 },
                                                                    { &panel->getPitchRow(), 18.0 },
                                                                    { &panel->getRollRow(), 0.0 },
                                                                    { &panel->getPerspectiveRow(), 1.15 } };
    for (const auto& [row, expected] : rows)
    {
        EXPECT_TRUE (row->isAttached());
        // The tolerance is for values such as 1.15, which shift slightly when a float parameter
        // value is widened to double.
        EXPECT_NEAR (row->getSlider().getDoubleClickReturnValue(), expected, 1e-6);
    }
    auto& depth = panel->getViewDepthRow();
    EXPECT_EQ (depth.getValueLabel().getText(), "1");
    EXPECT_FALSE (depth.getSlider().isEnabled());
    EXPECT_FALSE (depth.getValueLabel().isEditableOnSingleClick());
    EXPECT_FALSE (depth.isAttached());
    // The dimmed label keeps 107/255 of its usual alpha: 209 * 107 / 255 = 87.7, rounded to 88.
    EXPECT_EQ (depth.getNameLabel().findColour (juce::Label::textColourId).getAlpha(),
               juce::roundToInt (0xD1 * 107.0f / 255.0f));
}

TEST (PolarSample3D, PanelFadesWithHoverAndHidesWhenThreeDGoesOff)
{
    juce::Component parent;
    PolarSampleComponent view;
    parent.setSize (400, 300);
    parent.addAndMakeVisible (view);
    parent.setVisible (true);
    view.setBounds (0, 0, 400, 300);
    bool hovered = true;
    // Replaces the real mouse position, so the test decides when the view counts as hovered.
    view.hoverProbe = [&hovered] { return hovered; };

    view.set3DMode (1);
    auto* panel = view.getPerspectivePanel();
    // Entering the mode already takes the first fade step of 0.14. Two more updates reach 0.42,
    // where the panel starts to accept the mouse; at 0.14 it must still let clicks through.
    EXPECT_FLOAT_EQ (view.getPanelAlpha(), 0.14f);
    EXPECT_TRUE (panel->isVisible());
    EXPECT_FALSE (view.isPanelInteractive());
    view.updatePerspectivePanel();
    view.updatePerspectivePanel();
    EXPECT_NEAR (view.getPanelAlpha(), 0.42f, 1e-6f);
    EXPECT_TRUE (view.isPanelInteractive());
    bool intercepts = false, children = false;
    panel->getInterceptsMouseClicks (intercepts, children);
    EXPECT_TRUE (intercepts);
    // Ten further steps would add 1.4, so this also checks that the alpha stops at 1.
    for (int i = 0; i < 10; ++i)
        view.updatePerspectivePanel();
    EXPECT_FLOAT_EQ (view.getPanelAlpha(), 1.0f);

    hovered = false;
    view.updatePerspectivePanel();
    EXPECT_NEAR (view.getPanelAlpha(), 0.86f, 1e-6f);
    EXPECT_TRUE (panel->isVisible());

    // Leaving the mode skips the fade: alpha, visibility and mouse handling are all off without
    // another update.
    view.set3DMode (0);
    EXPECT_EQ (view.getPanelAlpha(), 0.0f);
    EXPECT_FALSE (panel->isVisible());
    EXPECT_FALSE (view.isPanelInteractive());
}

TEST (PolarSample3D, ParameterAtAttachSwitchesToThreeDWithPoints)
{
    auto processor = testsupport::makeProcessor();
    // Set before the view attaches, so attaching has to read the current value and not wait for a
    // change. It must also build the points itself, as the test never calls rebuild3DPoints.
    processor->getMainParameters().getParameter ("polar_sample_3d")->setValueNotifyingHost (1.0f);
    PolarSampleComponent view;
    view.setSize (400, 300);
    for (int i = 0; i < 64; ++i)
        view.pushSample (0.6f, 0.4f, -1.0f);
    view.attachParameters (processor->getMainParameters(), "polar_sample_3d");
    EXPECT_EQ (view.getViewMode(), 1);
    EXPECT_TRUE (view.getPerspectiveButton().getToggleState());
    EXPECT_NE (nonEmptyDotSet (view), -1);

    // The button drives the parameter back.
    view.getPerspectiveButton().setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (view.getViewMode(), 0);
    EXPECT_LT (processor->getMainParameters().getParameter ("polar_sample_3d")->getValue(), 0.5f);
}

TEST (PolarSample3D, RollAutomationMovesSliderAndViewWithoutAGesture)
{
    auto processor = testsupport::makeProcessor();
    SharedPolarSampleContainer holder (*processor);
    GestureCounter gestures;
    processor->addListener (&gestures);
    auto* roll = processor->getMainParameters().getParameter ("polar_sample_roll");
    roll->setValueNotifyingHost (roll->convertTo0to1 (90.0f));
    testsupport::pumpMessages (30);
    EXPECT_NEAR (holder.getView().getPerspectivePanel()->getRollRow().getSlider().getValue(), 90.0, 0.05);
    EXPECT_NEAR (holder.getView().getRoll(), 90.0f, 0.05f);
    // A gesture would tell the host that the user had grabbed the control, which can interrupt the
    // automation being played back.
    EXPECT_EQ (gestures.begun, 0);
    // The counter is destroyed before the processor, so it must be unregistered first or the
    // processor would keep a dangling pointer.
    processor->removeListener (&gestures);
}

TEST (PolarSample3D, ScreenshotAtDefaultAngles)
{
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    auto processor = testsupport::makeProcessor();
    SharedPolarSampleContainer holder (*processor);
    double now = 1000.0;
    // Time moves 33 ms each time the polarity display asks, and the balance display reads the same
    // variable without advancing it. The picture then does not depend on how fast the machine
    // runs.
    holder.getPolarityDisplay().clock = [&now] { return now += 33.0; };
    holder.getBalanceDisplay().clock = [&now] { return now; };
    holder.setSize (600, 400);
    holder.setVisible (true);
    holder.getView().getPartyButton().setToggleState (true, juce::sendNotificationSync);
    holder.getView().set3DMode (1);
    juce::Random random (5);
    for (int i = 0; i < 4096; ++i)
    {
        const auto [l, r] = stereoviewtest::testPair (2, i, random);
        holder.pushSample (l, r);
        if (i % 512 == 511)
            holder.timerCallback();
    }
    // Each rebuild closes 0.14 of the remaining gap, so twenty bring the energy to about 95 % of a
    // steady target, since 0.86^20 is about 0.05.
    for (int tick = 0; tick < 20; ++tick)
        holder.getView().rebuild3DPoints();
    const auto image = widgettest::paintOver (holder, juce::Colour (0xff101018));
    stereoviewtest::saveScreenshot (image, "polar-sample-3d-noise");
}

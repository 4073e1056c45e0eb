/*
 * Exercises the waveform view from three sides: frames pushed into the processor's ring, history
 * points appended by hand, and pictures of its paint. Pushed frames are taken in by
 * readWaveformRing(), folded into one point per 1024 frames and checked through
 * copyVisibleWindow(). Marker, scroll and picture tests go around the ring and give
 * appendHistoryPoint() dB values directly. The picture tests mostly compare a view painted many
 * times with a fresh one fed the same steps and painted once, byte for byte; others compare with
 * reference pictures. Ticks are called by hand and posted work is run with pumpMessages(), so
 * results hardly depend on real time.
 */
#include "SpectrumWaveformTestSupport.h"
#include "support/RepaintedAreas.h"
#include "core/AnalysisTaps.h"

#include "support/PreparedProcessor.h"
#include "support/ReferencePicture.h"
#include "support/TestSupport.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/foundation/ThemePersistence.h"
#include "ui/views/SharedWaveformContainer.h"
#include "ui/views/StereoFieldImages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Joins a prepared processor to a waveform container of a chosen size. The view inside takes its
// frames from the processor's ring through reader slot 2, so the tests skip and count the backlog
// of that slot. The sample rate, the width and the height are the parts a test may vary; the block
// size stays at 512.
struct WaveformFixture
{
    WaveformFixture (double rate = 48000.0, int width = 800, int height = 400) : host (rate, 512)
    {
        holder = std::make_unique<SharedWaveformContainer> (host->getMainParameters(), *host, false, 2);
        parent.setSize (width, height);
        parent.addAndMakeVisible (*holder);
        holder->setBounds (0, 0, width, height);
        // A clock that stands still: on a loaded or instrumented run the read budget would end a batch early.
        // The budget's own test sets a clock of its own.
        view().millisecondClock = [] { return 0.0; };
    }

    WaveformComponent& view() { return *holder->getWaveformComponent(); }

    /** The view active again over a ring with nothing waiting: its history starts from the next frame. */
    void startAfterBacklog()
    {
        // The order matters. While the view is inactive the slot is emptied, and becoming active
        // again then finds nothing to take. A test that left frames waiting here would get points
        // made partly of old levels, and its count of 1024 frames to the first point would be off.
        view().setActive (false);
        host->getAnalysisTaps().getWaveformRing().skipBacklog (2);
        view().setActive (true);
    }

    // Members are destroyed in reverse order, so the holder goes before the parent it is a child
    // of and before the processor whose parameters and ring it was built on. Keep the processor
    // first.
    testsupport::PreparedProcessor host;
    juce::Component parent;
    std::unique_ptr<SharedWaveformContainer> holder;
};

// Gives the two input channels opposite signs, so a reader that summed them before taking
// magnitudes would see silence; the mean of the magnitudes gives back the level passed in. The
// right gain stays at 1, which makes the passed gain the smaller of the two while it is below 1,
// and a gain such as 1.2 leaves the smaller at 1. The sample index starts at 0 again on each call.
void pushFrames (WaveformRing& ring, int count, float input, float output, float gain)
{
    for (int i = 0; i < count; ++i)
        ring.push ({ input, -input, output, output, gain, 1.0f, i });
}
/** How many rows of two ARGB pictures of one size differ. */
int differingRows (const juce::Image& x, const juce::Image& y)
{
    // Both pictures must be ARGB and y at least as large as x: the loop takes its bounds from x
    // and compares four bytes a pixel. Bytes past the width of a row are padding and stay out of
    // the comparison. A backdrop in RGB therefore has to be converted before it is compared here.
    const juce::Image::BitmapData a (x, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (y, juce::Image::BitmapData::readOnly);
    int differing = 0;
    for (int row = 0; row < x.getHeight(); ++row)
        differing += std::memcmp (a.getLinePointer (row), b.getLinePointer (row), (size_t) x.getWidth() * 4) != 0;
    return differing;
}

/** The view's paint at a scale into a clear picture of its 430 x 260 bounds. */
juce::Image paintedAt (WaveformComponent& view, float scale)
{
    // The size is rounded up so that a fractional scale does not cut off the last row or column.
    // The software image type keeps the pixels in plain memory on every platform. Calling paint()
    // directly draws the view's own content without its child components, so the buttons and the
    // transport strip are not in the picture.
    juce::Image image (juce::Image::ARGB, (int) std::ceil (430.0f * scale), (int) std::ceil (260.0f * scale), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    view.paint (g);
    return image;
}

/** A view of 430 x 260 in a parent, showing 20 seconds. */
struct ShownWaveform
{
    // The size has to match the 430 x 260 that paintedAt() takes for granted. The parent is
    // declared before the view, so the view is destroyed while its parent still exists.
    ShownWaveform()
    {
        parent.addAndMakeVisible (view);
        view.setBounds (0, 0, 430, 260);
        view.setVisibleSeconds (20.0);
    }
    juce::Component parent;
    WaveformComponent view;
};
} // namespace

TEST (WaveformRange, SliderValuesMapToFloorsAndBack)
{
    // The pairs cover whole slider values, values between them and values outside the range. 2
    // gives -16 dB and 2.5 gives -18 dB, so the floor moves between the whole steps as well.
    // Outside 0 to 9 the ends hold: -1 gives the same -8 dB as 0, and 10 the same -60 dB as 9.
    const std::pair<float, float> forward[] = { { 0, -8 },     { 1, -12 }, { 2, -16 }, { 2.5f, -18 },
                                                { 8.5f, -55 }, { 9, -60 }, { -1, -8 }, { 10, -60 } };
    for (auto [v, floor] : forward)
        EXPECT_FLOAT_EQ (WaveformComponent::yRangeFloorFromSliderValue (v), floor) << v;
    // The way back is clamped too: a floor of -5 dB lies above the highest one and gives slider
    // value 0, and -70 dB lies below the lowest and gives 9.
    const std::pair<float, float> inverse[] = { { -18, 2.5f }, { -5, 0 }, { -70, 9 } };
    for (auto [floor, v] : inverse)
        EXPECT_FLOAT_EQ (WaveformComponent::sliderValueFromYRangeFloor (floor), v) << floor;
}

TEST (WaveformRange, TheWheelKeepsTheFloorWithinItsBounds)
{
    WaveformComponent view;
    // The same view is used for both directions, so the second round starts from the -8 dB the
    // first one reached and has to cross the whole range. Forty turns are more than the range
    // needs, which leaves many turns pushing against the bound. The bound is checked after each
    // turn and not just at the end.
    for (float delta : { 5.0f, -5.0f })
    {
        for (int i = 0; i < 40; ++i)
        {
            juce::MouseWheelDetails wheel {};
            wheel.deltaY = delta;
            view.handleAxisWheel (wheel);
            // Runs the messages a turn may have posted before the slider is read back, so that the
            // check sees the settled value.
            testsupport::pumpMessages (2);
            const auto floor = WaveformComponent::yRangeFloorFromSliderValue ((float) view.yRangeSlider.getValue());
            ASSERT_GE (floor, -60.0f);
            ASSERT_LE (floor, -8.0f);
        }
        EXPECT_NEAR (view.getFloorDb(), delta > 0 ? -8.0f : -60.0f, 0.01f);
    }
}

TEST (WaveformHistory, LevelToDbAtTheDefaultFloor)
{
    WaveformComponent view;
    // At the default floor of -16 dB silence gives the floor and not minus infinity. At the other
    // end a level of 2.0, which is 6.02 dB, is held at 2 dB. Between them the value is plain 20
    // log10: 0.5 gives -6.0206.
    EXPECT_FLOAT_EQ (view.levelToDb (0.0f), -16.0f);
    EXPECT_FLOAT_EQ (view.levelToDb (2.0f), 2.0f);
    EXPECT_NEAR (view.levelToDb (0.5f), -6.0206f, 1e-3f);
}

TEST (WaveformHistory, OnePointPer1024FramesWithMaxInMaxOutMinGain)
{
    WaveformFixture f;
    auto& ring = f.host->getAnalysisTaps().getWaveformRing();
    auto& view = f.view();
    f.startAfterBacklog();
    pushFrames (ring, 1023, 0.5f, 0.25f, 0.5f);
    view.readWaveformRing();
    EXPECT_EQ (view.getHistoryCount(), 0);
    // This frame completes the first point. Its input of 1.0 is the largest, so the input is 0 dB,
    // while its output of 0.1 stays below the earlier 0.25, which gives -12.04 dB. Its gain of 1.2
    // is no reduction, so the smallest gain is still 0.5, or -6.02 dB. The 1024 silent frames that
    // follow make the second point on their own.
    pushFrames (ring, 1, 1.0f, 0.1f, 1.2f);
    pushFrames (ring, 1024, 0.0f, 0.0f, 0.0f);
    view.readWaveformRing();
    ASSERT_EQ (view.getHistoryCount(), 2);
    // A span of 60 seconds is far longer than two points, so copyVisibleWindow() returns the whole
    // history and index 0 is the oldest point.
    view.setVisibleSeconds (60);
    const auto in = view.copyVisibleWindow (0), out = view.copyVisibleWindow (1), gr = view.copyVisibleWindow (2);
    EXPECT_NEAR (in[0], 0.0f, 1e-4f);
    EXPECT_NEAR (out[0], -12.04f, 0.01f);
    EXPECT_NEAR (gr[0], -6.02f, 0.01f);
    // Silence sits on the floor; gains of 0 count as no reduction.
    EXPECT_FLOAT_EQ (in[1], -16.0f);
    EXPECT_FLOAT_EQ (gr[1], 0.0f);
}

TEST (WaveformHistory, PointsMatchEveryFrameConvertedOnItsOwn)
{
    // The frames' levels and gains: ordinary, silent, negative, not a number, infinite, tiny and over 1; the
    // floor changes between reads.
    const float levels[] = { 0.5f, 0.0f, -0.25f, 1.0f, 2.5f, 1.0e-30f, 0.01f, 0.3f, 0.7f, 0.99f, 1.0e-6f, 0.125f };
    const float gains[] = { 1.0f, 0.5f, 0.0f, -1.0f, 0.999f, 1.5f, 0.01f, 1.0e-20f, 0.75f, 0.25f };
    const float oddLevels[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() };
    juce::Random random (77);
    std::vector<WaveformFrame> frames;
    // 12 x 1024 + 300 frames make twelve whole points and leave 300 frames over, which must not
    // show up as a thirteenth. The random seed is fixed, so a failure can be repeated with the
    // same frames.
    for (int i = 0; i < 12 * WaveformComponent::framesPerPoint + 300; ++i)
    {
        WaveformFrame frame;
        const auto pick = [&random] (const auto& table)
        { return table[(size_t) random.nextInt ((int) std::size (table))]; };
        frame.inputLeft = random.nextInt (50) == 0 ? pick (oddLevels) : pick (levels) * random.nextFloat();
        frame.inputRight = pick (levels);
        frame.outputLeft = pick (levels) * random.nextFloat();
        frame.outputRight = random.nextInt (70) == 0 ? pick (oddLevels) : -pick (levels);
        frame.gainLeft = random.nextInt (60) == 0 ? std::numeric_limits<float>::quiet_NaN() : pick (gains);
        frame.gainRight = pick (gains) * (0.5f + random.nextFloat());
        frame.sampleIndex = i;
        frames.push_back (frame);
    }

    WaveformFixture f;
    auto& ring = f.host->getAnalysisTaps().getWaveformRing();
    auto& view = f.view();
    f.startAfterBacklog();
    view.setVisibleSeconds (60);

    // Each frame converted on its own and the largest dB (smallest reduction) of 1024 kept, as a point.
    std::array<std::vector<float>, 3> expected;
    float maxIn = -100.0f, maxOut = -100.0f, minGr = 0.0f;
    int entries = 0;
    // The sizes split the points at awkward places: one frame, less than a point, several points,
    // exactly 1024 frames out of step with the point borders. The first seven take 7630 frames,
    // and the last takes the remaining 4958, which is below the 8192 frames one read may take.
    // Nothing is left in the ring after the loop.
    const int reads[] = { 1, 700, 2000, 1024, 5, 3000, 900, 100000 };
    const float sliderValues[] = { 2.0f, 0.0f, 9.0f, 4.5f, 2.0f, 7.0f, 1.0f, 3.0f };
    size_t next = 0;
    for (int r = 0; r < (int) std::size (reads) && next < frames.size(); ++r)
    {
        // The floor has to change before the frames are pushed and stay until they are read,
        // because the expected value below asks levelToDb() at the floor now in force. A point
        // that began under another floor keeps the maximum already found there, so one point can
        // mix frames converted at two floors.
        view.yRangeSlider.setValue (sliderValues[r], juce::sendNotificationSync);
        const auto count = std::min ((size_t) reads[r], frames.size() - next);
        for (size_t i = next; i < next + count; ++i)
        {
            const auto& frame = frames[i];
            ring.push (frame);
            // The left gain has to come first. std::min returns its first argument when a
            // comparison with a NaN fails, so a left gain that is not a number stays in g, fails
            // both tests two steps on and counts as 0 dB. With the arguments swapped the right
            // gain would be used instead.
            const float g = std::min (frame.gainLeft, frame.gainRight);
            maxIn =
                std::max (maxIn, view.levelToDb ((std::abs (frame.inputLeft) + std::abs (frame.inputRight)) * 0.5f));
            maxOut =
                std::max (maxOut, view.levelToDb ((std::abs (frame.outputLeft) + std::abs (frame.outputRight)) * 0.5f));
            minGr = std::min (minGr, (g > 0.0f && g < 1.0f) ? 20.0f * std::log10 (g) : 0.0f);
            if (++entries == WaveformComponent::framesPerPoint)
            {
                expected[0].push_back (maxIn);
                expected[1].push_back (maxOut);
                expected[2].push_back (minGr);
                maxIn = maxOut = -100.0f;
                minGr = 0.0f;
                entries = 0;
            }
        }
        next += count;
        view.readWaveformRing();
    }

    ASSERT_EQ (view.getHistoryCount(), (int) expected[0].size());
    for (int h = 0; h < 3; ++h)
    {
        const auto points = view.copyVisibleWindow (h);
        ASSERT_EQ (points.size(), expected[(size_t) h].size());
        // Compares bits and not values within a tolerance: reading frames in batches must give
        // exactly what converting them one at a time gives. copyVisibleWindow() lists the oldest
        // point first, in the order the expected points were gathered.
        EXPECT_EQ (std::memcmp (points.data(), expected[(size_t) h].data(), points.size() * sizeof (float)), 0) << h;
    }
}

TEST (WaveformHistory, ReadingStopsAtTheEntryCapAndTheTimeBudget)
{
    WaveformFixture f;
    auto& ring = f.host->getAnalysisTaps().getWaveformRing();
    auto& view = f.view();
    ring.skipBacklog (2);
    // 20000 frames leave 11808 after the first read stops at its cap of 8192. The second read
    // therefore still has far more waiting than its time allows, and it is the clock that ends it,
    // not an empty ring.
    pushFrames (ring, 20000, 0.5f, 0.5f, 1.0f);
    view.millisecondClock = [] { return 0.0; }; // a clock that stands still: only the cap ends the batch
    view.readWaveformRing();
    EXPECT_EQ (ring.getNumAvailable (2), 20000 - 8192);

    double now = 0.0;
    // Time moves on by 0.5 ms whenever the view looks at it, which makes the number of looks
    // measurable. With a clock set like this the view looks once before the frames and once for
    // each frame.
    view.millisecondClock = [&now] { return now += 0.5; };
    const auto before = ring.getNumAvailable (2);
    view.readWaveformRing();
    // The start reads 0.5 ms, step k reads 0.5 (k + 2): steps 0 to 5 stay within 3 ms.
    EXPECT_EQ (before - ring.getNumAvailable (2), 6);
}

TEST (WaveformHistory, TheSystemClockLetsABatchReadEverythingWaiting)
{
    // Without a clock of its own the view looks at the system's once per batch of frames: a few thousand frames
    // waiting are read whole, as many points made as they hold, the rest kept for the next point.
    WaveformFixture f;
    auto& ring = f.host->getAnalysisTaps().getWaveformRing();
    auto& view = f.view();
    view.millisecondClock = nullptr;
    ring.skipBacklog (2);
    // A slow run may spend the read's time budget first; what it reads then still ends with a whole batch.
    const auto readWhatIsWaiting = [&]
    {
        // A read that runs out of time leaves frames behind, so the reads are repeated until the
        // slot is empty. The bound of 100 keeps a view that takes nothing from looping forever.
        for (int tick = 0; tick < 100 && ring.getNumAvailable (2) > 0; ++tick)
        {
            const auto waiting = ring.getNumAvailable (2);
            view.readWaveformRing();
            const auto taken = waiting - ring.getNumAvailable (2);
            // A read stops between batches of 64 frames, or because nothing is left. 3000 frames
            // are 46 whole batches and 56 frames, so the read that empties the ring may end on a
            // short batch.
            EXPECT_TRUE (taken % 64 == 0 || ring.getNumAvailable (2) == 0) << taken << " of " << waiting;
        }
        EXPECT_EQ (ring.getNumAvailable (2), 0);
    };
    const auto before = view.getHistoryCount();
    pushFrames (ring, 3000, 0.5f, 0.5f, 1.0f);
    readWhatIsWaiting();
    EXPECT_EQ (view.getHistoryCount(), before + 2);
    // 3000 frames made two points from 2048 of them and left 952. The 72 frames pushed here bring
    // those to 1024, so the third point appears only if the remainder was kept between reads.
    pushFrames (ring, 3 * 1024 - 3000, 0.5f, 0.5f, 1.0f);
    readWhatIsWaiting();
    EXPECT_EQ (view.getHistoryCount(), before + 3);
}

TEST (WaveformHistory, ActivationSkipsTheBacklogAndKeepsTheHistories)
{
    WaveformFixture f;
    auto& ring = f.host->getAnalysisTaps().getWaveformRing();
    auto& view = f.view();
    ring.skipBacklog (2);
    pushFrames (ring, 2048, 0.5f, 0.5f, 1.0f);
    view.readWaveformRing();
    ASSERT_EQ (view.getHistoryCount(), 2);
    view.setActive (false);
    // These 5000 frames arrive while the view is off and would make four points if they were read
    // later. Becoming active drops them, and the two points already in the history stay.
    pushFrames (ring, 5000, 0.5f, 0.5f, 1.0f);
    view.setActive (true);
    EXPECT_EQ (ring.getNumAvailable (2), 0);
    EXPECT_EQ (view.getHistoryCount(), 2);
    // One frame short of a point: had any of the dropped frames been counted towards it, a third
    // point would appear here. After that the view is paused, and 4096 more frames add nothing to
    // the history when it reads.
    pushFrames (ring, 1023, 0.5f, 0.5f, 1.0f);
    view.readWaveformRing();
    EXPECT_EQ (view.getHistoryCount(), 2);
    view.setPaused (true);
    pushFrames (ring, 4096, 0.5f, 0.5f, 1.0f);
    view.readWaveformRing();
    EXPECT_EQ (view.getHistoryCount(), 2);
}

TEST (WaveformHistory, ReaderModesSelectTheirSlots)
{
    WaveformComponent view;
    // Modes 0 to 2 pick the slot of the same number. Any other value tried here, above or below,
    // falls back to slot 1.
    for (auto [mode, slot] : { std::pair { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 1 }, { -1, 1 } })
    {
        view.setReaderMode (mode);
        EXPECT_EQ (view.getReaderIndex(), slot) << mode;
    }
}

TEST (WaveformWindow, ScrollBackStepsAndZoom)
{
    // The scroll bound is the length of the history less the visible span, held between 0 and 5
    // seconds. 400 points at 50 a second are 8 seconds, less 5 leaves 3. 100 points are 2 seconds,
    // shorter than the span, so 0. 10000 points would leave 195 seconds and are cut to 5. A rate
    // of 0 also gives 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ (WaveformComponent::getMaxScrollBack (1000, 0.0, 5.0), 0.0);
    EXPECT_DOUBLE_EQ (WaveformComponent::getMaxScrollBack (100, 50.0, 5.0), 0.0);
    EXPECT_DOUBLE_EQ (WaveformComponent::getMaxScrollBack (400, 50.0, 5.0), 3.0);
    EXPECT_DOUBLE_EQ (WaveformComponent::getMaxScrollBack (10000, 50.0, 5.0), 5.0);

    WaveformFixture f;
    auto& view = f.view();
    const auto pps = view.getPointsPerSecond();
    for (int i = 0; i < (int) (12 * pps); ++i)
        view.appendHistoryPoint (-10, -10, 0);
    view.timerCallback(); // running: the bound is published
    ASSERT_DOUBLE_EQ (view.getMaxOffsetSeconds(), 5.0);
    view.stepTime (false);
    EXPECT_TRUE (view.isPaused());
    // One step back moves by 6 percent of the visible span: with the default 4.98 seconds that is
    // 0.2988 seconds. Stepping also pauses the view, since a running one shows the newest points,
    // and there is now something to step forward to. The step forward lands on exactly 0.
    EXPECT_NEAR (view.getOffsetSeconds(), 4.98 * 0.06, 1e-9);
    EXPECT_TRUE (view.getToolbar().isForwardAvailable());
    view.stepTime (true);
    EXPECT_DOUBLE_EQ (view.getOffsetSeconds(), 0.0);

    // Zooming in at 0.5 seconds changes nothing, as that is the shortest span. Zooming out
    // multiplies by 4/3: 3.333 seconds become 4.444, while 59 would become 78.7 and is held at 60.
    view.setVisibleSeconds (0.5);
    view.zoomTime (true);
    EXPECT_DOUBLE_EQ (view.getVisibleSeconds(), 0.5);
    view.setVisibleSeconds (0.2 / 0.06);
    view.zoomTime (false);
    EXPECT_NEAR (view.getVisibleSeconds(), 0.2 / 0.06 * 4.0 / 3.0, 1e-9);
    view.setVisibleSeconds (59);
    view.zoomTime (false);
    EXPECT_DOUBLE_EQ (view.getVisibleSeconds(), 60.0);

    // The reset is posted as a message, so the history is still whole right after the call and
    // empties once messages run. It also ends the pause that stepTime() began, both in the view
    // and on the toolbar, and takes the scroll bound back to 0.
    view.resetWaveformData();
    EXPECT_EQ (view.getHistoryCount(), (int) (12 * pps)); // only posted
    testsupport::pumpMessages (20);
    EXPECT_EQ (view.getHistoryCount(), 0);
    EXPECT_FALSE (view.isPaused());
    EXPECT_FALSE (view.getToolbar().isPausedDisplay());
    EXPECT_DOUBLE_EQ (view.getMaxOffsetSeconds(), 0.0);
}

TEST (WaveformMarkers, CandidatesAgesAndReplacement)
{
    // Ages are fractions of the visible span, counted back from the newest point. The cases
    // bracket the rule: peaks at 0.02 and 0.3 are outside the ages that can be marked, 0.06 and
    // 0.24 are inside. Peaks 0.05 apart count as one, peaks 0.09 apart each get a marker.
    struct Case
    {
        const char* name;
        std::vector<std::pair<double, float>> peaks; // age in spans, value
        int expectedActive;
    };
    const Case cases[] = {
        { "too new and too old", { { 0.02, -3.0f }, { 0.3, -3.0f } }, 0 },
        { "inside", { { 0.1, -3.0f } }, 1 },
        { "two close together", { { 0.1, -3.0f }, { 0.15, -4.0f } }, 1 },
        { "three apart", { { 0.06, -3.0f }, { 0.15, -4.0f }, { 0.24, -5.0f } }, 3 },
    };
    for (const auto& c : cases)
    {
        WaveformFixture f;
        auto& view = f.view();
        const double pps = view.getPointsPerSecond();
        const int n = juce::roundToInt (view.getVisibleSeconds() * pps);
        // A rising baseline has no local maximum of its own.
        std::vector<float> out ((size_t) n);
        for (int i = 0; i < n; ++i)
            out[(size_t) i] = -40.0f + 0.01f * (float) i;
        // Turns an age into an index counted from the newest point at n - 1. With n = 200 an age
        // of 0.1 is 20 points back and lands on index 179. The peak replaces the baseline value
        // there and stands well above its neighbours.
        for (auto [age, value] : c.peaks)
            out[(size_t) (n - 1 - juce::roundToInt (age * view.getVisibleSeconds() * pps))] = value;
        for (float v : out)
            view.appendHistoryPoint (-12, v, 0);
        view.updatePeakMarkers();
        int active = 0;
        for (const auto& m : view.getPeakMarkers())
            active += m.active ? 1 : 0;
        EXPECT_EQ (active, c.expectedActive) << c.name;
    }

    // A flat run counts as peaks (each point equals its neighbours); the window's ends never do.
    WaveformFixture f;
    auto& view = f.view();
    const double pps = view.getPointsPerSecond();
    const double span = view.getVisibleSeconds();
    const int n = juce::roundToInt (span * pps);
    for (int i = 0; i < n; ++i)
        view.appendHistoryPoint (-12, -12, 0);
    view.updatePeakMarkers();
    int active = 0;
    for (const auto& m : view.getPeakMarkers())
        active += m.active ? 1 : 0;
    EXPECT_GE (active, 1);

    // Markers expire once they are older than the span by more than 0.25 s.
    for (int i = 0; i < juce::roundToInt ((span + 0.3) * pps); ++i)
        view.appendHistoryPoint (-40, -40, 0);
    view.updatePeakMarkers();
    for (const auto& m : view.getPeakMarkers())
        if (m.active)
            EXPECT_LE (m.ageSeconds, span + 0.25);
}

TEST (WaveformDecimation, EachColumnKeepsItsLowestAndHighestInTheOrderTheyCame)
{
    using P = WaveformComponent::ColumnPoint;
    // The seven values are spread over columns by their place in the history times
    // columnsPerPoint, rounded down. At a third of a column per point the values 1, 5, 2 share
    // column 0 and leave 1 and 5. The values 8, 3, 0 share column 1 and leave 8 and then 0, since
    // the high came first. The 9 is alone in column 2 and is given once.
    const std::vector<float> values { 1, 5, 2, 8, 3, 0, 9 };
    struct Case
    {
        juce::int64 first;
        double columnsPerPoint;
        std::vector<P> expected;
    };
    const Case cases[] = {
        // Three points a column, the last column short: its high came before its low in the first column.
        { 0, 1.0 / 3.0, { { 0, 1 }, { 0, 5 }, { 1, 8 }, { 1, 0 }, { 2, 9 } } },
        // One point a column, and columns between points: every point as it is.
        { 0, 1.0, { { 0, 1 }, { 1, 5 }, { 2, 2 }, { 3, 8 }, { 4, 3 }, { 5, 0 }, { 6, 9 } } },
        { 0, 2.5, { { 0, 1 }, { 2, 5 }, { 5, 2 }, { 7, 8 }, { 10, 3 }, { 12, 0 }, { 15, 9 } } },
        // Columns anchored to the points' place in the history, not to the first one given.
        { 2, 1.0 / 3.0, { { 0, 1 }, { 1, 2 }, { 1, 8 }, { 2, 0 }, { 2, 9 } } },
        // All in one column.
        { 0, 0.01, { { 0, 0 }, { 0, 9 } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (WaveformComponent::columnExtremes (values, c.first, c.columnsPerPoint), c.expected)
            << c.first << ", " << c.columnsPerPoint;
    // Equal values give one point a column and not a low and a high of the same height: at half a
    // column per point the first two fours share column 0 and the third is in column 1. No values
    // give no points.
    EXPECT_EQ (WaveformComponent::columnExtremes ({ 4, 4, 4 }, 0, 0.5), (std::vector<P> { { 0, 4 }, { 1, 4 } }));
    EXPECT_TRUE (WaveformComponent::columnExtremes ({}, 0, 0.5).empty());
}

TEST (WaveformToolbar, RewindRepeatsAfterEighteenTicksThenEveryThree)
{
    WaveformTransportToolbar toolbar;
    int steps = 0;
    toolbar.onStepBack = [&steps] { ++steps; };
    // Setting the state stands in for holding the mouse down, and the first step comes at once.
    // Ticks are then called by hand: 17 of them do nothing, the 18th gives the second step and the
    // 21st the third. Letting go ends the repeats, however many ticks follow.
    toolbar.rewindButton.setState (juce::Button::buttonDown);
    EXPECT_EQ (steps, 1);
    for (int t = 0; t < 17; ++t)
        toolbar.timerCallback();
    EXPECT_EQ (steps, 1);
    toolbar.timerCallback();
    EXPECT_EQ (steps, 2);
    for (int t = 0; t < 3; ++t)
        toolbar.timerCallback();
    EXPECT_EQ (steps, 3);
    toolbar.rewindButton.setState (juce::Button::buttonNormal);
    for (int t = 0; t < 10; ++t)
        toolbar.timerCallback();
    EXPECT_EQ (steps, 3);
}

TEST (WaveformToolbar, FadePlayPauseAndForward)
{
    WaveformTransportToolbar toolbar;
    EXPECT_FLOAT_EQ (toolbar.getCurrentOpacity(), 1.0f);
    toolbar.setTargetOpacity (false);
    int ticks = 0;
    // The fade runs until the toolbar stops its own timer, which takes nine ticks from full
    // opacity to 0. The limit of 20 ends the loop if it never does. On the way the strip gives up
    // mouse clicks once its opacity is 0.35 or less, so clicks reach the plot before the strip has
    // quite vanished.
    while (toolbar.isTimerRunning() && ticks < 20)
    {
        toolbar.timerCallback();
        ++ticks;
        bool self = false, children = false;
        toolbar.getInterceptsMouseClicks (self, children);
        EXPECT_EQ (self, toolbar.getCurrentOpacity() > 0.35f);
    }
    EXPECT_EQ (ticks, 9);
    EXPECT_FLOAT_EQ (toolbar.getCurrentOpacity(), 0.0f);

    std::vector<bool> reports;
    toolbar.onPlayPauseChanged = [&reports] (bool p) { reports.push_back (p); };
    toolbar.playPauseButton.triggerClick();
    toolbar.playPauseButton.triggerClick();
    // triggerClick() posts the click instead of making it, so the reports arrive while messages
    // run. The first click reports true and the second false.
    testsupport::pumpMessages (20);
    EXPECT_EQ (reports, (std::vector<bool> { true, false }));

    EXPECT_FALSE (toolbar.forwardButton.isEnabled());
    EXPECT_FLOAT_EQ (toolbar.forwardButton.getAlpha(), 0.4f);
    int forward = 0;
    toolbar.onStepForward = [&forward] { ++forward; };
    // A press on the unavailable button must not step. The button is then put back to normal
    // before the second press, because JUCE reports a change of state only when the state differs,
    // and a second buttonDown on its own would go unnoticed.
    toolbar.forwardButton.setState (juce::Button::buttonDown);
    EXPECT_EQ (forward, 0);
    toolbar.setForwardAvailable (true);
    toolbar.forwardButton.setState (juce::Button::buttonNormal);
    toolbar.forwardButton.setState (juce::Button::buttonDown);
    EXPECT_EQ (forward, 1);
    EXPECT_TRUE (toolbar.isHolding());
    // Losing its availability ends the hold although the button was never let go, so reaching the
    // newest point stops the repeated steps.
    toolbar.setForwardAvailable (false);
    EXPECT_FALSE (toolbar.isHolding());
}

TEST (WaveformLayout, ControlsFollowTheWidth)
{
    for (int w : { 300, 800 })
    {
        WaveformFixture f (48000.0, w, 400);
        auto& view = f.view();
        // The row of three toggles is centred by its space of 275 pixels but does not start left
        // of 73. At 800 wide x is 262 + 73 = 335, at 300 it is 12 + 73 = 85. The transport strip
        // ends 10 pixels from the right: at 800 it runs from 598 to 790.
        const int x = std::max (73, (w - 275) / 2 + 73);
        EXPECT_EQ (view.inputButton.getBounds(), juce::Rectangle<int> (x, 5, 46, 30));
        EXPECT_EQ (view.outputButton.getBounds(), juce::Rectangle<int> (x + 52, 5, 54, 30));
        EXPECT_EQ (view.grButton.getBounds(), juce::Rectangle<int> (x + 112, 5, 50, 30));
        EXPECT_EQ (view.powerToggle.getBounds(), juce::Rectangle<int> (w - 40, 5, 30, 30));
        EXPECT_EQ (view.getToolbar().getBounds(), juce::Rectangle<int> (std::max (w - 202, 65), 40, 192, 38));
        EXPECT_EQ (view.axisZone.getBounds(), juce::Rectangle<int> (0, 0, 65, 400));
    }
}

TEST (WaveformLayout, TheTransportKeepsTheButtonsThatFitOverThePlotAndTheirWidth)
{
    // Under 267 pixels the strip starts at the plot's left edge, 65; its buttons end 33, 62, 91, 127, 156 and 185
    // pixels into it, and may reach the plot's right edge, W - 10; the strip ends 7 pixels after the last one.
    struct Case
    {
        int width, height, shown, stripWidth, stripHeight;
    };
    // The widths sit on the borders. At 260 the last button ends at 65 + 185 = 250, just the
    // plot's right edge, and all six fit; at 259 the edge is 249 and the sixth goes, leaving 156 +
    // 7 = 163 pixels of strip. At 108 the first button ends on the edge at 98, at 107 none fits.
    // In height, 72 leaves 32 pixels under the strip's top at 40, and one pixel less hides it.
    for (const auto& c : { Case { 800, 400, 6, 192, 38 }, Case { 260, 400, 6, 192, 38 }, Case { 259, 400, 5, 163, 38 },
                           Case { 238, 400, 5, 163, 38 }, Case { 230, 400, 4, 134, 38 }, Case { 108, 400, 1, 40, 38 },
                           Case { 107, 400, 0, 0, 0 }, Case { 400, 72, 6, 192, 32 }, Case { 400, 71, 0, 0, 0 } })
    {
        WaveformFixture f (48000.0, c.width, c.height);
        auto& strip = f.view().getToolbar();
        const ToggleIconButtonComponent* buttons[] = { &strip.rewindButton,  &strip.playPauseButton,
                                                       &strip.forwardButton, &strip.zoomOutButton,
                                                       &strip.zoomInButton,  &strip.resetButton };
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (buttons[i]->isVisible(), i < c.shown) << c.width << "x" << c.height << " " << i;
        EXPECT_EQ (strip.isVisible(), c.shown > 0) << c.width << "x" << c.height;
        if (c.shown > 0)
            EXPECT_EQ (strip.getBounds(),
                       juce::Rectangle<int> (std::max (c.width - 202, 65), 40, c.stripWidth, c.stripHeight))
                << c.width << "x" << c.height;
    }
}

TEST (WaveformLayout, TogglesStayUntilTheyWouldComeWithinThreePixelsOfThePowerSwitch)
{
    // The row starts at 73 below 276 pixels: IN ends at 119, OUT at 179, GR at 235; the switch starts at W - 40.
    for (const auto& [width, shown] : { std::pair { 275, 2 }, std::pair { 222, 2 }, std::pair { 221, 1 },
                                        std::pair { 162, 1 }, std::pair { 161, 0 } })
    {
        WaveformFixture f (48000.0, width, 400);
        auto& view = f.view();
        EXPECT_TRUE (view.powerToggle.isVisible()) << width;
        EXPECT_EQ (view.inputButton.isVisible(), shown >= 1) << width;
        EXPECT_EQ (view.outputButton.isVisible(), shown >= 2) << width;
        EXPECT_FALSE (view.grButton.isVisible()) << width;
    }
    WaveformFixture wide (48000.0, 400, 400);
    for (auto* button : { &wide.view().inputButton, &wide.view().outputButton, &wide.view().grButton })
        EXPECT_TRUE (button->isVisible());
}

TEST (WaveformLayout, LabelsFromTwoDownToTheFloor)
{
    for (auto [value, labels] : { std::pair { 0.0, 6 }, std::pair { 9.0, 32 } })
    {
        WaveformFixture f;
        f.view().yRangeSlider.setValue (value, juce::sendNotificationSync);
        int count = 0;
        // Labels stand 2 dB apart from 2 dB down to the floor, both included. A floor of -8 dB
        // gives 2, 0, -2, -4, -6 and -8, six labels; -60 dB gives 62 / 2 + 1 = 32.
        for (int d = 2; (float) d >= f.view().getFloorDb(); d -= 2)
            ++count;
        EXPECT_EQ (count, labels);
    }
}

TEST (WaveformHistory, OneTimerKeepsTheViewMovingWhileActive)
{
    WaveformFixture f;
    auto& view = f.view();
    ASSERT_TRUE (view.isTimerRunning());
    EXPECT_EQ (view.getTimerInterval(), WaveformComponent::tickIntervalMs);
    EXPECT_LE (WaveformComponent::tickIntervalMs, 16); // a fresh window for every display frame

    // A tick alone takes in what the audio side wrote since the last one.
    auto& ring = f.host->getAnalysisTaps().getWaveformRing();
    ring.skipBacklog (view.getReaderIndex());
    pushFrames (ring, 8 * WaveformComponent::framesPerPoint, 0.5f, 0.25f, 1.0f);
    const auto before = view.getHistoryCount();
    view.timerCallback();
    // Allows for more than eight new points, since the tick may take in more than was pushed here,
    // but not for fewer. The view was not told to read: the timer callback alone has to do it.
    EXPECT_GE (view.getHistoryCount(), before + 8);

    view.setActive (false);
    EXPECT_FALSE (view.isTimerRunning());
    view.setActive (true);
    EXPECT_TRUE (view.isTimerRunning());
    EXPECT_EQ (view.getTimerInterval(), WaveformComponent::tickIntervalMs);
}

TEST (WaveformHistory, LiveTicksRepaintOnlyWithANewPoint)
{
    WaveformFixture f;
    auto& view = f.view();
    auto& ring = f.host->getAnalysisTaps().getWaveformRing();
    ring.skipBacklog (view.getReaderIndex());
    view.timerCallback(); // the first tick repaints whatever it finds
    const auto settled = view.getTickRepaintCount();

    // Half a point's frames are read at the first tick but complete nothing, so neither tick may
    // ask for a repaint. The second half completes the point, which is worth exactly one repaint.
    pushFrames (ring, WaveformComponent::framesPerPoint / 2, 0.5f, 0.25f, 1.0f);
    view.timerCallback();
    view.timerCallback();
    EXPECT_EQ (view.getTickRepaintCount(), settled) << "no new point: the picture is the same";

    pushFrames (ring, WaveformComponent::framesPerPoint / 2, 0.5f, 0.25f, 1.0f);
    view.timerCallback();
    EXPECT_EQ (view.getTickRepaintCount(), settled + 1) << "a new point moves the picture";

    // Pausing, resuming and switching the view on again each repaint at the next tick.
    for (const auto& change :
         std::initializer_list<std::function<void()>> { [&] { view.setPaused (true); }, [&] { view.setPaused (false); },
                                                        [&]
                                                        {
                                                            view.setActive (false);
                                                            view.setActive (true);
                                                        } })
    {
        const auto before = view.getTickRepaintCount();
        change();
        view.timerCallback();
        EXPECT_EQ (view.getTickRepaintCount(), before + 1);
    }
}

TEST (WaveformScreenshots, BurstsAndMarkers)
{
    WaveformFixture f;
    auto& view = f.view();
    view.inputButton.setToggleState (true, juce::sendNotificationSync);
    const double pps = view.getPointsPerSecond();
    const int n = juce::roundToInt (view.getVisibleSeconds() * pps);
    for (int i = 0; i < n; ++i)
    {
        // Quiet and loud stretches alternate every 40 points: 0 to 39 sit at -14 dB, 40 to 79 move
        // between -7 and -3 dB with 2.5 dB of reduction. The wobble in the loud ones gives the
        // local peaks that the markers need.
        const bool burst = (i / 40) % 2 == 1;
        const float level = burst ? -3.0f - 4.0f * std::abs (std::sin ((float) i * 0.3f)) : -14.0f;
        view.appendHistoryPoint (level + 1.0f, level, burst ? -2.5f : 0.0f);
    }
    view.updatePeakMarkers();
    juce::Image image (juce::Image::ARGB, 800, 400, true);
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        f.holder->paintEntireComponent (g, false);
    }
    spectrumwaveformtest::saveScreenshot (image, "waveform-800x400");
    int active = 0;
    for (const auto& m : view.getPeakMarkers())
        active += m.active ? 1 : 0;
    EXPECT_GT (active, 0);
}

TEST (WaveformHistory, FedFromAProcessorTheInputSitsAtItsLevel)
{
    WaveformFixture f (96000.0);
    auto& view = f.view();
    auto& ring = f.host->getAnalysisTaps().getWaveformRing();
    ring.skipBacklog (2);
    int n = 0;
    for (int block = 0; block < 40; ++block)
    {
        // The start index n carries on from block to block, so the sine has no jump at the block
        // borders. At 96 kHz a 1 kHz sine repeats after 96 frames, so a point of 1024 frames holds
        // over ten periods and its full peak of 0.5, which is -6.02 dB. The 40 blocks hold 20480
        // frames, enough for 20 points.
        auto buffer = testsupport::makeBlock (
            2, 512, n, [] (int i, int) { return (float) (0.5 * std::sin (6.283185307179586 * 1000.0 * i / 96000.0)); });
        n += 512;
        f.host.process (buffer);
        view.setSampleRate (f.host->getSampleRate());
        view.readWaveformRing();
    }
    ASSERT_GT (view.getHistoryCount(), 10);
    for (float v : view.copyVisibleWindow (0))
        EXPECT_NEAR (v, -6.02f, 0.1f);
}

TEST (WaveformMarkers, AFullSetIsReplacedOnlyFromTheOldestAtNinetyFivePercentOfTheSpan)
{
    WaveformFixture f;
    auto& view = f.view();
    const double pps = view.getPointsPerSecond();
    const double span = view.getVisibleSeconds();
    int i = 0;
    // A rising baseline has no local maximum of its own; peaks stand above it.
    const auto baseline = [&view, &i] (int count)
    {
        // The counter runs on across calls and peaks, so the baseline keeps rising where it left
        // off. Starting it again at -60 would put a step down into the data, and the last point
        // before the step would be a local maximum of its own.
        for (int k = 0; k < count; ++k, ++i)
            view.appendHistoryPoint (-40, -60.0f + 0.01f * (float) i, 0);
    };
    const auto peak = [&view, &i] (float value)
    {
        view.appendHistoryPoint (-40, value, 0);
        ++i;
    };
    const auto points = [pps, span] (double spans) { return juce::roundToInt (spans * span * pps); };

    // After these steps the peaks are 0.24, 0.15 and 0.06 of a span old, all within the ages that
    // can be marked and 0.09 apart. The three slots fill in a single update, which is the state
    // the rest of the test depends on.
    baseline (points (1.0));
    peak (-3.0f);
    baseline (points (0.09));
    peak (-4.0f);
    baseline (points (0.09));
    peak (-5.0f);
    baseline (points (0.06));
    view.updatePeakMarkers();
    for (const auto& m : view.getPeakMarkers())
        ASSERT_TRUE (m.active);

    // The oldest is near 0.9 span: a new peak is skipped.
    baseline (points (0.55));
    peak (-1.0f);
    baseline (points (0.1));
    view.updatePeakMarkers();
    for (const auto& m : view.getPeakMarkers())
        EXPECT_NE (m.valueDb, -1.0f);

    // Once the oldest (-3 dB) is at 0.95 span or more, and not yet expired, the same peak replaces it.
    baseline (points (0.1));
    view.updatePeakMarkers();
    std::vector<float> values;
    for (const auto& m : view.getPeakMarkers())
        if (m.active)
            values.push_back (m.valueDb);
    std::sort (values.begin(), values.end());
    EXPECT_EQ (values, (std::vector<float> { -5.0f, -4.0f, -1.0f }));
}

TEST (WaveformMarkers, OnlyTheFiveHighestCandidatesAreConsidered)
{
    WaveformFixture f;
    auto& view = f.view();
    const double pps = view.getPointsPerSecond();
    const int n = juce::roundToInt (view.getVisibleSeconds() * pps);
    // Six peaks spread over the candidate ages; the lowest, alone far from the others, stays unmarked
    // because only five candidates are kept and three slots fill from the highest.
    std::vector<float> out ((size_t) n);
    for (int k = 0; k < n; ++k)
        out[(size_t) k] = -60.0f + 0.01f * (float) k;
    // The peaks at -1, -2 and -3 dB are 0.08 of a span apart and take the three slots. The ones at
    // -9 and -8 dB stand between them, 0.04 from their neighbours, which is too close for a marker
    // of their own.
    const double ages[] = { 0.06, 0.10, 0.14, 0.18, 0.22, 0.245 };
    const float values[] = { -1.0f, -9.0f, -2.0f, -8.0f, -3.0f, -20.0f };
    for (int p = 0; p < 6; ++p)
        out[(size_t) (n - 1 - juce::roundToInt (ages[p] * view.getVisibleSeconds() * pps))] = values[p];
    for (float v : out)
        view.appendHistoryPoint (-40, v, 0);
    view.updatePeakMarkers();
    std::vector<float> marked;
    for (const auto& m : view.getPeakMarkers())
        if (m.active)
            marked.push_back (m.valueDb);
    std::sort (marked.begin(), marked.end());
    EXPECT_EQ (marked, (std::vector<float> { -3.0f, -2.0f, -1.0f }));
}

TEST (WaveformLayout, TheStaticLayerFollowsFloorAndHoverButNotTheData)
{
    WaveformFixture f;
    auto& view = f.view();
    juce::Image image (juce::Image::ARGB, 800, 400, true);
    const auto paint = [&]
    {
        juce::Graphics g (image);
        view.paint (g);
    };
    // The first paint draws the static layer, so the count is taken after it. New points leave the
    // count alone; the hover and then the floor each add one, which shows that the kept layer is
    // dropped for those two and not at every paint.
    paint();
    const auto first = view.getStaticRenderCount();
    view.appendHistoryPoint (-3, -3, -1);
    view.appendHistoryPoint (-5, -5, 0);
    paint();
    EXPECT_EQ (view.getStaticRenderCount(), first);
    view.setAxisHovered (true);
    paint();
    EXPECT_EQ (view.getStaticRenderCount(), first + 1);
    view.yRangeSlider.setValue (5.0, juce::sendNotificationSync);
    paint();
    EXPECT_EQ (view.getStaticRenderCount(), first + 2);
}

TEST (WaveformLayout, ButtonTextsFollowTheLanguage)
{
    WaveformComponent view;
    EXPECT_EQ (view.inputButton.getButtonText(), "IN");
    WaveformFixture f;
    setCurrentLanguageIndex (f.host->getMainParameters(), 1);
    // The language is stored in the processor's parameters, and the button texts follow when
    // localeChanged() is called. The expected Cyrillic is wrapped as UTF-8 because juce::String
    // takes a plain char pointer as ASCII.
    f.view().localeChanged();
    EXPECT_EQ (f.view().inputButton.getButtonText(), juce::String (juce::CharPointer_UTF8 ("ВХ")));
    EXPECT_EQ (f.view().outputButton.getButtonText(), juce::String (juce::CharPointer_UTF8 ("ВЫХ")));
    setCurrentLanguageIndex (f.host->getMainParameters(), 6);
    f.view().localeChanged();
    EXPECT_EQ (f.view().outputButton.getButtonText(), "SOR");
    EXPECT_EQ (f.view().grButton.getButtonText(), "GR");
}

TEST (WaveformPicture, TracesKeptOverPaintsGiveAFreshPicture)
{
    // Traces kept from paint to paint, new columns drawn as points come, must give the picture of a view painted
    // once with the same data, the same toggles and the same markers.
    const auto feed = [] (WaveformComponent& view, int step)
    {
        // Step 0 fills the 20 second span and 10 points more, so the picture scrolls from the
        // start; later steps add 7, 14 and so on up to 63 points. The random numbers are seeded
        // from the step, so the kept view and the fresh one receive the same values. Steps 2, 5
        // and 8 swing by 12 dB and take the trace past both the top and the default floor.
        const int points = step == 0 ? juce::roundToInt (20.0 * view.getPointsPerSecond()) + 10 : 7 * step;
        juce::Random random (11 + step);
        for (int i = 0; i < points; ++i)
        {
            const float swing = step % 3 == 2 ? 12.0f : 5.0f;
            const float v = -9.0f + swing * std::sin ((float) (i + 31 * step) * 0.07f) + 2.0f * random.nextFloat();
            view.appendHistoryPoint (v + 1.0f, v, std::min (0.0f, v + 3.0f));
        }
        // Must run once per step in both views: which markers are set depends on when the earlier
        // updates happened and not just on the final data. A fresh view updated once at the end
        // could show other markers.
        view.updatePeakMarkers();
        view.inputButton.setToggleState (step != 3, juce::dontSendNotification);
        view.outputButton.setToggleState (step != 5 && step != 6, juce::dontSendNotification);
        view.grButton.setToggleState (step % 4 != 1, juce::dontSendNotification);
    };
    for (const float scale : { 1.0f, 2.0f })
    {
        ShownWaveform shown;
        auto& view = shown.view;
        for (int step = 0; step < 10; ++step)
        {
            feed (view, step);
            const auto kept = paintedAt (view, scale);

            ShownWaveform shownFresh;
            auto& fresh = shownFresh.view;
            // The fresh view replays all steps so far without painting between them, so its traces
            // are drawn in one go. Any difference then comes from what the other view kept from
            // earlier paints.
            for (int s = 0; s <= step; ++s)
                feed (fresh, s);
            const auto once = paintedAt (fresh, scale);

            EXPECT_EQ (differingRows (kept, once), 0) << "scale " << scale << ", step " << step;
        }
    }
}

TEST (WaveformPicture, ScrollingBackAndForthWhilePausedGivesAFreshPicture)
{
    // A paused view stepped back and forth through its history, its traces kept between the paints, must give the
    // picture of a view that was only ever at that place.
    const auto setUp = [] (WaveformComponent& view)
    {
        for (auto* button : { &view.inputButton, &view.outputButton, &view.grButton })
            button->setToggleState (true, juce::dontSendNotification);
        // 25 seconds of history under a span of 20 leave 5 seconds to scroll through, enough for
        // the largest offset of 4.9.
        const int points = juce::roundToInt (25.0 * view.getPointsPerSecond());
        for (int i = 0; i < points; ++i)
        {
            const float v = -9.0f + 6.0f * std::sin ((float) i * 0.13f);
            view.appendHistoryPoint (v + 1.0f, v, std::min (0.0f, v + 3.0f));
        }
        view.setPaused (true);
    };
    for (const float scale : { 1.0f, 2.0f })
    {
        ShownWaveform shown;
        setUp (shown.view);
        // The offsets jump far, turn back and return to the start. The move from 1.0 to 1.02 is
        // smaller than a pixel: the plot is 355 pixels wide for 20 seconds, so 0.02 seconds are
        // 0.355 pixels. A kept trace shifted by whole pixels would differ from the fresh one here.
        for (const double offset : { 0.0, 2.5, 1.0, 1.02, 4.9, 0.0 })
        {
            shown.view.setOffsetSeconds (offset);
            const auto kept = paintedAt (shown.view, scale);
            ShownWaveform fresh;
            setUp (fresh.view);
            fresh.view.setOffsetSeconds (offset);
            EXPECT_EQ (differingRows (kept, paintedAt (fresh.view, scale)), 0) << "scale " << scale << ", " << offset;
        }
    }
}

TEST (WaveformPicture, OverABackdropNewPointsLaidAgainWhereTheyChangedShowTheWholePicture)
{
    // Bound to an opaque image under it, the view lays its picture over that image again only on the rows that
    // changed, repainting only where it says (also where two ticks asked before a paint): the screen keeps showing the
    // picture blended over the image whole, as a view never bound shows it, while steep traces move every column.
    struct Backdrop : ViewBackdrop
    {
        juce::Image image;
        Under imageUnder (const juce::Component&, int scale) const override
        {
            return scale * 430 == image.getWidth() ? Under { image, 1 } : Under {};
        }
        void paintUnder (juce::Graphics& g, const juce::Component& view) const override
        {
            drawPartUnderClip (g, image, view.getLocalBounds(), image.getWidth() / 430);
        }
    };
    for (const int scale : { 1, 2 })
    {
        SCOPED_TRACE (scale);
        Backdrop backdrop;
        backdrop.image = juce::Image (juce::Image::RGB, 430 * scale, 260 * scale, false);
        {
            juce::Graphics g (backdrop.image);
            g.setGradientFill ({ juce::Colour (0xff203040), 0.0f, 0.0f, juce::Colour (0xff402030),
                                 (float) backdrop.image.getWidth(), (float) backdrop.image.getHeight(), false });
            g.fillAll();
        }
        // The backdrop is RGB, but differingRows() compares four bytes a pixel, so the screen and
        // the expected pictures start from an ARGB version. Each one takes createCopy(), because a
        // plain copy of a juce::Image shares the same pixels.
        const auto under = backdrop.image.convertedToFormat (juce::Image::ARGB);
        ShownWaveform bound, unbound;
        int point = 0;
        const auto append = [&] (int count)
        {
            for (int i = 0; i < count; ++i, ++point)
            {
                const float v = -10.0f + 9.0f * std::sin ((float) point * 0.3f) + (float) ((point * 7) % 5) * 0.4f;
                for (auto* view : { &bound.view, &unbound.view })
                    view->appendHistoryPoint (v + 1.0f, v, std::min (0.0f, v + 4.0f));
            }
            for (auto* view : { &bound.view, &unbound.view })
                view->updatePeakMarkers();
        };
        for (auto* view : { &bound.view, &unbound.view })
        {
            for (auto* button : { &view->inputButton, &view->outputButton, &view->grButton })
                button->setToggleState (true, juce::dontSendNotification);
            view->setVisibleSeconds (5.0);
        }
        append (300);
        const auto paintOver = [&] (juce::Image& screen, WaveformComponent& view, const juce::RectangleList<int>* area)
        {
            juce::Graphics g (screen);
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            if (area != nullptr)
                g.reduceClipRegion (*area);
            view.paint (g);
        };
        auto screen = under.createCopy();
        paintOver (screen, bound.view, nullptr); // the first paint takes the scale
        bound.view.setViewBackdrop (&backdrop);
        ASSERT_TRUE (bound.view.isOpaque());
        paintOver (screen, bound.view, nullptr);
        // Takes up the changes made so far, so that the areas gathered in the first frame belong
        // to the points appended in that frame. Frame -1 appends nothing and checks this starting
        // state.
        bound.view.repaintChanges();
        for (int frame = -1; frame < 8; ++frame)
        {
            SCOPED_TRACE (frame);
            if (frame >= 0)
            {
                // Every third frame a second tick, with a point or none, comes before the window paints what both
                // asked for (the view never bound takes the points in the same steps).
                juce::RectangleList<int> area;
                for (int tick = 0; tick < (frame % 3 == 1 ? 2 : 1); ++tick)
                {
                    // The first tick appends one to three points. In frames 1, 4 and 7 a second
                    // tick follows, with one point in frames 1 and 7 and none in frame 4. The
                    // areas of both ticks are added up, since a window paints the union of what
                    // was asked for.
                    append (tick == 0 ? 1 + frame % 3 : frame % 2);
                    for (auto* view : { &bound.view, &unbound.view })
                        view->repaintChanges();
                    area.add (testsupport::repaintedAreas (bound.view.getChangedAreas().getRepainted()));
                }
                // Paints onto the same screen as before, clipped to the gathered areas. Pixels
                // outside them keep what the last frames left, so a changed row that the view did
                // not ask to repaint shows up as a difference from the expected picture.
                paintOver (screen, bound.view, &area);
            }
            auto expected = under.createCopy();
            paintOver (expected, unbound.view, nullptr);
            EXPECT_EQ (differingRows (screen, expected), 0);
            // What it laid holds the whole picture: a paint of all of it, finding nothing new, shows the same.
            auto whole = under.createCopy();
            paintOver (whole, bound.view, nullptr);
            EXPECT_EQ (differingRows (whole, expected), 0);
        }
        bound.view.setViewBackdrop (nullptr);
    }
}

TEST (WaveformPicture, OverABackdropWhoseImageComesBackUnderItsKeyThePicturesDrawnMeanwhileAreLaidAgain)
{
    // The host has no image under the view for a while and then the same one again, under the same key: what the view
    // drew meanwhile must show over it, as a view never bound shows it.
    struct Backdrop : ViewBackdrop
    {
        // The image keeps key 7 for the whole test and held switches whether it is offered. A view
        // that trusted the key alone would take its earlier blend for current when the image comes
        // back.
        juce::Image image { juce::Image::RGB, 430, 260, true };
        bool held = true;
        Under imageUnder (const juce::Component&, int scale) const override
        {
            return held && scale == 1 ? Under { image, 7 } : Under {};
        }
        void paintUnder (juce::Graphics& g, const juce::Component& view) const override
        {
            drawPartUnderClip (g, image, view.getLocalBounds(), 1);
        }
    };
    Backdrop backdrop;
    juce::Graphics (backdrop.image).fillAll (juce::Colour (0xff304050));
    ShownWaveform bound, unbound;
    int point = 0;
    const auto append = [&] (int count)
    {
        for (int i = 0; i < count; ++i, ++point)
            for (auto* view : { &bound.view, &unbound.view })
            {
                const float v = -10.0f + 6.0f * std::sin ((float) point * 0.2f);
                view->appendHistoryPoint (v + 1.0f, v, std::min (0.0f, v + 4.0f));
            }
    };
    for (auto* view : { &bound.view, &unbound.view })
        view->inputButton.setToggleState (true, juce::dontSendNotification);
    const auto paintedOver = [&] (WaveformComponent& view)
    {
        auto screen = backdrop.image.convertedToFormat (juce::Image::ARGB);
        juce::Graphics g (screen);
        view.paint (g);
        return screen;
    };
    append (300);
    paintedOver (bound.view); // the first paint takes the scale
    bound.view.setViewBackdrop (&backdrop);
    ASSERT_TRUE (bound.view.isOpaque());
    paintedOver (bound.view);
    // While the image is withheld, 40 points are added and painted, so the view's own picture
    // moves on but is not laid over the image. With held set again, the next paint has to lay the
    // new picture although key and image are the same as before.
    backdrop.held = false;
    append (40);
    paintedOver (bound.view);
    backdrop.held = true;
    EXPECT_EQ (differingRows (paintedOver (bound.view), paintedOver (unbound.view)), 0);
    bound.view.setViewBackdrop (nullptr);
}

TEST (WaveformPicture, AHistoryShorterThanTheSpanEndsAtTheRightEdge)
{
    // Points are placed by their age on the span's scale, the newest at the plot's right edge: a short history
    // leaves the plot's left part as the empty view shows it.
    ShownWaveform empty, shortOne;
    shortOne.view.inputButton.setToggleState (true, juce::dontSendNotification);
    const int points = juce::roundToInt (5.0 * shortOne.view.getPointsPerSecond()); // a quarter of the span
    for (int i = 0; i < points; ++i)
        shortOne.view.appendHistoryPoint (-1.0f, -2.0f, 0.0f);
    const auto blank = paintedAt (empty.view, 1.0f), drawn = paintedAt (shortOne.view, 1.0f);
    // The plot runs from 65 to 420, 355 pixels. A quarter of that is 88, so a history of 5 seconds
    // in a span of 20 begins at column 332. Columns 90, 198 and 328 must match the empty view and
    // 336 and 395 must not; the 4 pixels on either side of 332 leave room for the soft start of
    // the line.
    const auto plotRight = 430 - 10, plotLeft = 65, quarter = plotRight - (plotRight - plotLeft) / 4;
    const auto sameColumn = [&] (int x)
    {
        // Compares rows 60 to 199 alone, a stretch of the plot that the trace and its fill have to
        // change wherever there is data.
        for (int y = 60; y < 200; ++y)
            if (blank.getPixelAt (x, y) != drawn.getPixelAt (x, y))
                return false;
        return true;
    };
    for (const int x : { plotLeft + 25, (plotLeft + quarter) / 2, quarter - 4 })
        EXPECT_TRUE (sameColumn (x)) << "column " << x << " before the oldest point";
    for (const int x : { quarter + 4, plotRight - 25 })
        EXPECT_FALSE (sameColumn (x)) << "column " << x << " under the trace";
}

TEST (WaveformPicture, ARedrawnStaticLayerUnderNewDataGivesAFreshPicture)
{
    // The static layer drawn again for a new hover or floor, with new data over it in a kept picture, must give
    // the picture of a view that only ever had that hover and floor.
    const auto feed = [] (WaveformComponent& view, int step)
    {
        const int points = step == 0 ? juce::roundToInt (20.0 * view.getPointsPerSecond()) + 10 : 5;
        for (int i = 0; i < points; ++i)
        {
            const float v = -8.0f + 6.0f * std::sin ((float) (i + 17 * step) * 0.06f);
            view.appendHistoryPoint (v + 1.0f, v, std::min (0.0f, v + 3.0f));
        }
    };
    const auto setUp = [] (WaveformComponent& view, int step)
    {
        // Hover changes at every step and the floor at every third, so the static layer is redrawn
        // with one or both changed. The slider notifies synchronously, so the new floor holds
        // before the next paint.
        view.setAxisHovered (step % 2 == 1);
        view.yRangeSlider.setValue (step % 3 == 2 ? 5.0 : 2.0, juce::sendNotificationSync);
        view.inputButton.setToggleState (step != 4, juce::dontSendNotification);
        view.outputButton.setToggleState (step % 2 == 0, juce::dontSendNotification);
    };
    for (const float scale : { 1.0f, 2.0f })
    {
        ShownWaveform shown;
        auto& view = shown.view;
        for (int step = 0; step < 6; ++step)
        {
            feed (view, step);
            setUp (view, step);
            // This paint leaves a picture with the new static layer in it. The five points fed
            // next have to be drawn over that kept picture, and the second paint is the one
            // compared.
            paintedAt (view, scale);
            feed (view, step + 10);
            const auto kept = paintedAt (view, scale);

            ShownWaveform shownFresh;
            auto& fresh = shownFresh.view;
            for (int s = 0; s <= step; ++s)
            {
                feed (fresh, s);
                feed (fresh, s + 10);
            }
            // The fresh view takes all its data at the default floor and gets the hover and floor
            // of this step at the end. The pictures match only if points are kept as the dB values
            // given and placed by the floor at paint time.
            setUp (fresh, step);
            const auto once = paintedAt (fresh, scale);

            EXPECT_EQ (differingRows (kept, once), 0) << "scale " << scale << ", step " << step;
        }
    }
}

TEST (WaveformPicture, NewDataUnderAnOffsetAndAClipGivesAFreshPicture)
{
    // Paints of new data, and the paints after them, must each match a fresh view painted once with the same data,
    // at whole and other scales, under an offset and a clip, with the target holding something beforehand.
    const auto feed = [] (WaveformComponent& view, int step)
    {
        const int points = step == 0 ? juce::roundToInt (20.0 * view.getPointsPerSecond()) + 10 : 1 + step % 3;
        const int first = step == 0 ? 0 : 900 + 7 * step;
        for (int i = 0; i < points; ++i)
        {
            const float v = -9.0f + 7.0f * std::sin ((float) (first + i) * 0.07f);
            view.appendHistoryPoint (v + 1.0f, v, std::min (0.0f, v + 3.0f));
        }
        view.updatePeakMarkers();
        view.outputButton.setToggleState (step % 5 != 4, juce::dontSendNotification);
        view.grButton.setToggleState (step % 2 == 0, juce::dontSendNotification);
    };
    const auto paintInto = [] (WaveformComponent& view, float scale)
    {
        juce::Image image (juce::Image::ARGB, (int) std::ceil (450.0f * scale), (int) std::ceil (280.0f * scale), true,
                           juce::SoftwareImageType());
        juce::Graphics g (image);
        // A half transparent fill shows whether paint blends once over what is there: a part laid
        // twice, or copied over instead of blended, gives other bytes. The origin of 7, 5 and the
        // clip to rows 20 to 249 of the view shift and cut the target, so kept pixels have to be
        // placed by the transform and not by the image's corner. At a scale of 1.5 the offset
        // itself falls on half pixels.
        g.fillAll (juce::Colour (0x80204060));
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setOrigin (7, 5);
        g.reduceClipRegion (juce::Rectangle<int> (0, 20, 430, 230));
        view.paint (g);
        return image;
    };
    for (const float scale : { 1.0f, 2.0f, 1.5f })
    {
        juce::Component parent;
        WaveformComponent view;
        parent.addAndMakeVisible (view);
        view.setBounds (0, 0, 430, 260);
        view.setVisibleSeconds (20.0);
        view.inputButton.setToggleState (true, juce::dontSendNotification);
        for (int step = 0; step < 8; ++step)
        {
            feed (view, step);
            juce::Component freshParent;
            WaveformComponent fresh;
            freshParent.addAndMakeVisible (fresh);
            fresh.setBounds (0, 0, 430, 260);
            fresh.setVisibleSeconds (20.0);
            fresh.inputButton.setToggleState (true, juce::dontSendNotification);
            for (int s = 0; s <= step; ++s)
                feed (fresh, s);
            const auto once = paintInto (fresh, scale);
            // The first of the three paints takes in the new points, the other two find nothing
            // new and use what was kept. All three must match the fresh view, so neither the
            // update nor the reuse may leave a trace of its own.
            for (int repeat = 0; repeat < 3; ++repeat)
                EXPECT_EQ (differingRows (paintInto (view, scale), once), 0)
                    << "scale " << scale << ", step " << step << ", paint " << repeat;
        }
    }
}

namespace
{
/** The first built-in theme with a light background. */
int firstLightWaveformTheme()
{
    for (int i = 0; i < Theme::numBuiltInThemes; ++i)
    {
        // The seeds have to be set before the luminance is read, since ThemeColours::background
        // follows the current theme. The search therefore changes the shared theme and leaves it
        // at the one it stopped at, so a caller sets the theme it wants afterwards. If none is
        // lighter than 0.5, the first theme stands in.
        Theme::ThemeManager::getInstance().setSeeds (Theme::getBuiltInThemeSeeds (i));
        if (StereoFieldImages::relativeLuminance (ThemeColours::background) > 0.5f)
            return i;
    }
    return 0;
}

// One picture to check: the name also finds its reference picture and becomes the test's name, so
// it must be unique. The scale multiplies the 600 x 300 picture, and the colours come from the
// first light theme or from default seeds.
struct WaveformPictureCase
{
    const char* name;
    int scale;
    bool lightTheme;
    /** Input, output, gain reduction shown. */
    std::array<bool, 3> traces;
    double seconds;
    /** Points appended: none leaves the view empty. */
    bool withData;
};

class WaveformReference : public ::testing::TestWithParam<WaveformPictureCase>
{
};
} // namespace

TEST_P (WaveformReference, PaintsAsTheReference)
{
    const widgettest::DefaultThemeAfterTest restore;
    const auto& c = GetParam();
    // The theme is shared by the whole program, so the guard above is made before it changes. The
    // seeds go in before the view is built and painted. For a light case firstLightWaveformTheme()
    // runs first, as an argument, and this call then sets the theme it found.
    Theme::ThemeManager::getInstance().setSeeds (c.lightTheme ? Theme::getBuiltInThemeSeeds (firstLightWaveformTheme())
                                                              : ThemeSeeds());
    juce::Component parent;
    WaveformComponent view;
    parent.addAndMakeVisible (view);
    view.setBounds (0, 0, 600, 300);
    view.inputButton.setToggleState (c.traces[0], juce::dontSendNotification);
    view.outputButton.setToggleState (c.traces[1], juce::dontSendNotification);
    view.grButton.setToggleState (c.traces[2], juce::dontSendNotification);
    view.setVisibleSeconds (c.seconds);
    if (c.withData)
    {
        // Ten points more than the span holds, so the traces reach across the whole plot. The
        // fixed seed gives the same data in every run, which a comparison with a stored picture
        // needs.
        const int points = juce::roundToInt (c.seconds * view.getPointsPerSecond()) + 10;
        juce::Random random (19);
        for (int i = 0; i < points; ++i)
        {
            const float v = -10.0f + 7.0f * std::sin ((float) i * 0.11f) + 1.5f * random.nextFloat();
            view.appendHistoryPoint (v + 1.0f, v, std::min (0.0f, v + 3.0f));
        }
        view.updatePeakMarkers();
    }
    juce::Image image (juce::Image::ARGB, 600 * c.scale, 300 * c.scale, true);
    {
        juce::Graphics g (image);
        // An opaque background is laid first, as the view's own paint need not cover every pixel.
        // The fill comes before the scale is added, and the block ends the drawing before the
        // image is compared.
        g.fillAll (ThemeColours::background.withAlpha (1.0f));
        g.addTransform (juce::AffineTransform::scale ((float) c.scale));
        view.paint (g);
    }
    EXPECT_EQ (testsupport::compareWithReferencePicture (image, c.name), juce::String()) << c.name;
}

// The cases cover an empty view and one with data, both theme kinds, both scales, single traces
// and a span of 0.5 seconds, the shortest. GoogleTest allows letters, digits and underscores in
// the names of cases, so the hyphens are replaced: waveform-all-light-1x runs as
// waveform_all_light_1x.
INSTANTIATE_TEST_SUITE_P (
    Views, WaveformReference,
    ::testing::Values (WaveformPictureCase { "waveform-empty-dark-1x", 1, false, { true, true, true }, 5.0, false },
                       WaveformPictureCase { "waveform-empty-dark-2x", 2, false, { true, true, true }, 5.0, false },
                       WaveformPictureCase { "waveform-empty-light-1x", 1, true, { true, true, true }, 5.0, false },
                       WaveformPictureCase { "waveform-all-light-1x", 1, true, { true, true, true }, 20.0, true },
                       WaveformPictureCase { "waveform-all-light-2x", 2, true, { true, true, true }, 20.0, true },
                       WaveformPictureCase { "waveform-input-dark-1x", 1, false, { true, false, false }, 20.0, true },
                       WaveformPictureCase { "waveform-input-dark-2x", 2, false, { true, false, false }, 20.0, true },
                       WaveformPictureCase { "waveform-gain-dark-2x", 2, false, { false, false, true }, 20.0, true },
                       WaveformPictureCase { "waveform-short-span-dark-1x", 1, false, { true, true, true }, 0.5, true },
                       WaveformPictureCase {
                           "waveform-short-span-dark-2x", 2, false, { true, true, true }, 0.5, true }),
    [] (const ::testing::TestParamInfo<WaveformPictureCase>& param)
    { return juce::String (param.param.name).replaceCharacter ('-', '_').toStdString(); });

/*
 * Checks how the moving backgrounds turn a millisecond counter into a phase in minutes, and when
 * that phase may change. The counter is moved by hand and has to be in place before a style is
 * built, because the style counts from the value it finds then. The tests advance it, call
 * timerCallback() themselves and read getDisplayedPhase(), so the result does not hang on the
 * machine's speed. Pause and resume post calls, which run once the message loop is pumped. The
 * last tests paint into images to check the corner clip and the rate of new frames.
 */
#include "BackgroundTestSupport.h"
#include "TestSupport.h"

#include "ui/backgrounds/AtmosphericBackgrounds.h"
#include "ui/backgrounds/ClassicBackgrounds.h"

#include <cmath>

#include <gtest/gtest.h>

// The elapsed time has to come out right across the 32-bit wrap: from 0xffffff00 to 0x00000100 is
// 512 ms. The tolerance of 1e-4 minutes is 6 ms.
TEST (BackgroundClock, PhaseIsMinutesWrappingAtOneHundred)
{
    struct Case
    {
        juce::uint32 start, now;
        float minutes;
    };
    const Case cases[] = {
        { 1000, 1000, 0.0f },
        { 1000, 1000 + 90'000, 1.5f },
        { 5, 5 + 438'000, 7.3f },
        { 0, 100u * 60'000u, 0.0f },                     // exactly 100 minutes wraps to 0
        { 0, 100u * 60'000u + 60'000u, 1.0f },           // and counts on from there
        { 0xffffff00u, 0x00000100u, 512.0f / 60000.0f }, // the counter wrapped between start and now
        { 0xfffff000u, 0xfffff000u + 30'000u, 0.5f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (BackgroundClock::phaseMinutes (c.start, c.now), c.minutes, 1e-4f) << c.start << " " << c.now;

    // 5'999'999 ms is about 99.99998 minutes. A float still tells that from 100, so the result
    // must not round up to the end of the range.
    const float justUnder = BackgroundClock::phaseMinutes (0, 100u * 60'000u - 1u);
    EXPECT_GT (justUnder, 99.99f);
    EXPECT_LT (justUnder, 100.0f);
}

// Empty, because the paused flag and the counter's start differ from test to test; each test
// builds its own style from TypeParam.
template <typename Style>
class BackgroundClockOfStyle : public ::testing::Test
{
};

using ClockedStyles = ::testing::Types<DiamondFieldBackground, AtmosphericBackground, AtmosphericBackgroundLabs>;
TYPED_TEST_SUITE (BackgroundClockOfStyle, ClockedStyles);

TYPED_TEST (BackgroundClockOfStyle, TicksStoreTheInjectedClock)
{
    // This start lies 65'536 ms before the 32-bit wrap, so the first advance of 180'000 ms crosses
    // it.
    bgtest::ScopedCounter counter (0xffff0000u);
    TypeParam style (false);
    EXPECT_TRUE (style.isTimerRunning());
    EXPECT_EQ (style.getDisplayedPhase(), 0.0f);

    counter.advance (3 * 60'000);
    style.timerCallback();
    EXPECT_NEAR (style.getDisplayedPhase(), 3.0f, 1e-4f); // across the counter's wrap

    // Brings the total to 5'999'999 ms since the start; the single millisecond added next
    // completes 100 minutes, and the phase falls back to exactly 0.
    counter.advance (100u * 60'000u - 3u * 60'000u - 1u);
    style.timerCallback();
    EXPECT_GT (style.getDisplayedPhase(), 99.99f);
    counter.advance (1);
    style.timerCallback();
    EXPECT_EQ (style.getDisplayedPhase(), 0.0f);
}

TYPED_TEST (BackgroundClockOfStyle, MadePausedNeverAnimates)
{
    bgtest::ScopedCounter counter (500);
    TypeParam style (true);
    EXPECT_TRUE (style.isAnimationPaused());
    EXPECT_TRUE (style.isForcePaused());
    EXPECT_FALSE (style.isTimerRunning());

    counter.advance (60'000);
    // A style made paused is force-paused: resuming must not start the timer or post a repaint,
    // and the tick called by hand below must leave the phase at 0.
    style.resumeAnimation();
    style.pauseAnimation();
    style.resumeAnimation();
    EXPECT_TRUE (style.isAnimationPaused());
    EXPECT_FALSE (style.isTimerRunning());
    EXPECT_EQ (style.getNumPostedRepaints(), 0);

    style.timerCallback();
    EXPECT_EQ (style.getDisplayedPhase(), 0.0f);
}

TYPED_TEST (BackgroundClockOfStyle, PauseTwicePostsOneRepaintAndResumeKeepsOneTimer)
{
    bgtest::ScopedCounter counter (0);
    juce::Component parent;
    TypeParam style (false);
    parent.addAndMakeVisible (style);

    counter.advance (60'000);
    style.timerCallback();
    const float phaseAtPause = style.getDisplayedPhase();

    style.pauseAnimation();
    style.pauseAnimation();
    // The second pause finds the style paused already and posts nothing. The two resumes below
    // post one repaint each, which makes 3.
    EXPECT_EQ (style.getNumPostedRepaints(), 1);
    EXPECT_TRUE (style.isAnimationPaused());
    EXPECT_TRUE (style.isTimerRunning()); // the timer keeps ticking idly

    counter.advance (60'000);
    style.timerCallback();
    EXPECT_EQ (style.getDisplayedPhase(), phaseAtPause);

    style.resumeAnimation();
    EXPECT_FALSE (style.isAnimationPaused());
    EXPECT_TRUE (style.isTimerRunning());
    style.resumeAnimation(); // running already: no second timer, still a repaint
    EXPECT_EQ (style.getNumPostedRepaints(), 3);
    testsupport::pumpMessages (5);

    // The phase comes from the clock, not from counted ticks: the minute spent paused is included,
    // so it jumps from 1 to 2.
    style.timerCallback();
    EXPECT_NEAR (style.getDisplayedPhase(), 2.0f, 1e-4f);
}

TYPED_TEST (BackgroundClockOfStyle, PostedRepaintOfADeletedStyleDoesNothing)
{
    bgtest::ScopedCounter counter (0);
    juce::Component parent;
    auto style = std::make_unique<TypeParam> (false);
    parent.addAndMakeVisible (*style);
    style->pauseAnimation();
    style->resumeAnimation();
    // The posted calls are still queued when the style goes, so they must notice that it is gone.
    // Surviving the pump is the whole check.
    style.reset();
    testsupport::pumpMessages (5);
    SUCCEED();
}

TEST (BackgroundClock, OrbResumeTakesThePhaseAtTheResumeInItsPostedCall)
{
    bgtest::ScopedCounter counter (0);
    juce::Component parent;
    AtmosphericBackground style (false);
    parent.addAndMakeVisible (style);

    // Only the posted call may move the phase here: the style's own tick (100 ms after its start, which a slow
    // run reaches) would read the clock at its later time.
    style.stopTimer();
    style.pauseAnimation();
    counter.advance (120'000);
    style.resumeAnimation();
    // Stopped again, since a tick during the pump would read 3 minutes (120'000 + 60'000 ms) and
    // hide what the posted call carried.
    style.stopTimer();
    counter.advance (60'000); // later than the resume: the posted call still carries 2 minutes
    testsupport::pumpMessages (5);
    EXPECT_NEAR (style.getDisplayedPhase(), 2.0f, 1e-4f);

    // Without a parent the posted call leaves the phase alone.
    parent.removeChildComponent (&style);
    style.pauseAnimation();
    style.resumeAnimation();
    style.stopTimer();
    testsupport::pumpMessages (5);
    EXPECT_NEAR (style.getDisplayedPhase(), 2.0f, 1e-4f);
}

TEST (BackgroundClock, RoundedClipOnlyWithARadius)
{
    DiamondFieldBackground style (true);
    style.setSize (60, 40);
    style.roundedClip = true;

    for (const float radius : { 0.0f, 15.0f })
    {
        style.cornerRadius = radius;
        // The image starts cleared, so an alpha of 0 means nothing was drawn there. Pixel (0, 0)
        // lies about 20.5 px from the centre of a 15 px corner arc and so outside the clip.
        juce::Image image (juce::Image::ARGB, 60, 40, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        style.paint (g);
        const auto corner = image.getPixelAt (0, 0).getAlpha();
        if (radius > 0.0f)
            EXPECT_EQ (corner, 0) << "corner clipped away";
        else
            EXPECT_EQ (corner, 255) << "no clip without a radius";
        EXPECT_EQ (image.getPixelAt (30, 20).getAlpha(), 255);
    }
}

TEST (BackgroundClock, ATickRendersANewFrameOnceThePictureHasChangedByAStep)
{
    // Steps a minute at 320 x 260: the matrix's soft drift is slow, the rings' edges move faster on a larger
    // display scale, and the grain takes every tick.
    struct Case
    {
        int index;
        float scale;
        bool newPhaseAfter100Ms;
    };
    const Case cases[] = { { 5, 1.0f, false }, { 5, 2.0f, false }, { 6, 1.0f, false },
                           { 6, 2.0f, false }, { 10, 1.0f, true }, { 10, 2.0f, true } };
    for (const auto& c : cases)
    {
        bgtest::ScopedCounter counter (1'000'000);
        auto component = createBackgroundStyle (c.index, false);
        auto& style = dynamic_cast<BackgroundStyleBase&> (*component);
        style.setSize (320, 260);
        juce::Image image (juce::Image::ARGB, juce::roundToInt (320 * c.scale), juce::roundToInt (260 * c.scale), true);
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (c.scale));
            style.paint (g);
        }

        // The time the picture takes to change by one step. At 120 changes a minute it would be
        // 500 ms: the tick at 100 ms keeps phase 0, and the tick at 600 ms moves it.
        const auto stepMs = 60'000.0f / style.changesPerMinute (320.0f, 260.0f, c.scale);
        counter.advance (100);
        style.timerCallback();
        EXPECT_EQ (style.getDisplayedPhase() > 0.0f, c.newPhaseAfter100Ms) << c.index << " at " << c.scale;
        if (stepMs > 0.0f) // not every tick
        {
            EXPECT_GT (stepMs, 100.0f) << c.index;
            counter.advance ((juce::uint32) std::ceil (stepMs));
            style.timerCallback();
            EXPECT_GT (style.getDisplayedPhase(), 0.0f) << "a step on, " << c.index << " at " << c.scale;
        }
    }
    // A larger display scale asks for more frames of a sharp motion.
    const auto rings = createBackgroundStyle (6, true);
    const auto& ringStyle = dynamic_cast<const BackgroundStyleBase&> (*rings);
    EXPECT_GT (ringStyle.changesPerMinute (320.0f, 260.0f, 2.0f), ringStyle.changesPerMinute (320.0f, 260.0f, 1.0f));
}

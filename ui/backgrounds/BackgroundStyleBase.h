#pragma once

#include "platform/MessageTimer.h"

#include "ui/backgrounds/BackgroundFrameCache.h"
#include "ui/backgrounds/BackgroundLayerCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

/**
    The common base of the animated background styles: a component with a 100 ms timer that keeps an
    animation clock in minutes since the style was made (wrapping at 100). A style made paused never
    animates: its timer never runs and pause/resume do nothing, so it shows the picture of phase 0.

    Message thread only; the two pause flags are atomics.
*/
class BackgroundStyleBase : public juce::Component, public platform::MessageTimer
{
public:
    explicit BackgroundStyleBase (bool startPaused);
    ~BackgroundStyleBase() override;

    /** Set by the host; called when the rendered content changed for a reason the host cannot see. */
    std::function<void()> onContentChanged;
    /** When set (and cornerRadius > 0), paint clips to the rounded local bounds. */
    bool roundedClip = false;
    float cornerRadius = 15.0f;

    /** Narrows the clip to the rounded local bounds when roundedClip is set; every paint calls it first. */
    void clipToRoundedBounds (juce::Graphics& g) const;

    /** Minutes since construction by the clock now, wrapping at 100. */
    float getAnimationPhase() const noexcept;

    /** The phase the picture is drawn at (last stored by a tick). */
    float getDisplayedPhase() const noexcept { return animationPhase; }

    /** Moves the displayed phase to the clock's and repaints, once the picture has changed by a step since the
        phase it shows (see changesPerMinute). */
    void timerCallback() override;

    /** How many steps a minute the picture's fastest change takes at this size and display scale: a step moves a
        sharp edge by a device pixel, or a soft colour by two levels (below what a viewer tells apart). The timer
        renders a new frame only once the clock has moved a step on, so a slow drift is drawn less often than the
        timer ticks. Infinite (the default): a new frame on every tick. */
    virtual float changesPerMinute (float width, float height, float scale) const;

    /** Draws the frame of the current phase, from the frame cache between ticks. Styles draw their
        picture in paintFrame; a style that keeps its own images may override paint instead. */
    void paint (juce::Graphics& g) override;

    /** Makes the next paint render the frame again (for changes the cache cannot see). */
    void invalidateFrame() noexcept { frameCache.invalidate(); }

    /** Stops the clock (the timer keeps ticking idly) and posts a guarded repaint. */
    void pauseAnimation();
    /** Restarts the clock unless made paused, and posts a guarded repaint. */
    void resumeAnimation();

    bool isAnimationPaused() const noexcept { return paused.load(); }
    bool isForcePaused() const noexcept { return forcePaused.load(); }

    /** How many guarded repaints pause/resume have posted so far. */
    int getNumPostedRepaints() const noexcept { return postedRepaints; }

protected:
    /** Draws the whole picture at animationPhase; called by paint when the cached frame is stale. A soft layer of
        layers (drawSoft) drawn before anything else goes straight into the frame's pixels: a picture draws under it
        only inside it. */
    virtual void paintFrame (juce::Graphics&) {}

    /** True when paintFrame covers every pixel with opaque colour (the cached frame then needs no alpha). */
    virtual bool hasOpaqueFrame() const { return true; }

    float animationPhase = 0.0f;
    /** The display scale of the last paint (2 until the first, which errs towards more frames). */
    float displayScale = 2.0f;
    /** The still parts of the picture, kept between frames. */
    BackgroundLayerCache layers;
    std::atomic<bool> paused;
    std::atomic<bool> forcePaused;
    juce::int64 startTimeMs;

private:
    void postRepaint();

    int postedRepaints = 0;
    BackgroundFrameCache frameCache;

    JUCE_DECLARE_NON_COPYABLE (BackgroundStyleBase)
};

/**
    Builds the background style of a backgroundStyle index (0-26); any other index gives the Diamonds
    style. The crossfeed image and hero styles (22-26) always start paused.
*/
std::unique_ptr<juce::Component> createBackgroundStyle (int index, bool startPaused);

/*
 * Runs an animated background from a message-thread timer. A tick compares the clock's phase with
 * the one last drawn and, once the picture has moved far enough, stores it in animationPhase and
 * asks for a repaint. Painting goes through the frame cache, which calls the subclass's paintFrame
 * when it needs a new frame. Pausing freezes the picture by stopping the ticks from writing
 * animationPhase.
 */
#include "ui/backgrounds/BackgroundStyleBase.h"

#include "ui/backgrounds/BackgroundClock.h"

#include <cmath>
#include <limits>

BackgroundStyleBase::BackgroundStyleBase (bool startPaused)
    : paused (startPaused), forcePaused (startPaused), startTimeMs ((juce::int64) BackgroundClock::now())
{
    if (! startPaused)
        startTimer (BackgroundClock::animationTickMs);
}

BackgroundStyleBase::~BackgroundStyleBase()
{
    stopTimer();
    onContentChanged = nullptr;
}

void BackgroundStyleBase::clipToRoundedBounds (juce::Graphics& g) const
{
    if (! roundedClip || cornerRadius <= 0.0f)
        return;

    juce::Path clip;
    clip.addRoundedRectangle (0.0f, 0.0f, (float) getWidth(), (float) getHeight(), cornerRadius);
    g.reduceClipRegion (clip);
}

float BackgroundStyleBase::getAnimationPhase() const noexcept
{
    return BackgroundClock::phaseMinutes ((juce::uint32) startTimeMs, BackgroundClock::now());
}

void BackgroundStyleBase::timerCallback()
{
    if (paused.load())
        return;

    const auto phase = getAnimationPhase();
    const auto rate = changesPerMinute ((float) getWidth(), (float) getHeight(), displayScale);
    // At 20 steps a minute a new frame needs 0.05 minutes, about 30 ticks of 100 ms. The absolute
    // value lets the wrap from 100 back to 0 count as a large move.
    if (rate > 0.0f && std::isfinite (rate) && std::abs (phase - animationPhase) * rate < 1.0f)
        return; // nothing has moved a step yet (an empty style, of rate 0, always takes the phase)
    animationPhase = phase;
    repaint();
}

float BackgroundStyleBase::changesPerMinute (float, float, float) const
{
    return std::numeric_limits<float>::infinity();
}

void BackgroundStyleBase::pauseAnimation()
{
    if (paused.load() || forcePaused.load())
        return;

    // startTimeMs stays as it is, so paused time still counts: after a 30-second pause the phase
    // resumes half a minute further on.
    paused.exchange (true);
    postRepaint();
}

void BackgroundStyleBase::resumeAnimation()
{
    if (forcePaused.load())
        return;

    paused.exchange (false);
    if (! isTimerRunning())
        startTimer (BackgroundClock::animationTickMs);
    postRepaint();
}

void BackgroundStyleBase::paint (juce::Graphics& g)
{
    clipToRoundedBounds (g);
    displayScale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const bool rounded = roundedClip && cornerRadius > 0.0f;
    frameCache.paint (
        g, getWidth(), getHeight(), animationPhase, hasOpaqueFrame(),
        [this, rounded] (juce::Graphics& frame)
        {
            // Direct pixel writes would ignore the rounded clip, so only square frames offer their
            // image to the layers.
            layers.setEmptyFrame (rounded ? nullptr : frameCache.getImageBeingRendered());
            paintFrame (frame);
            layers.setEmptyFrame (nullptr);
        },
        rounded);
}

void BackgroundStyleBase::postRepaint()
{
    ++postedRepaints;
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<juce::Component> (this)]
        {
            // The message arrives later, when the component may be deleted or detached from its
            // parent.
            if (auto* component = safe.getComponent();
                component != nullptr && component->getParentComponent() != nullptr)
                component->repaint();
        });
}

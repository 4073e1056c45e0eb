/*
 * Draws two animated backgrounds that share one set of clock methods, stamped out by a macro, and
 * differ in the colours they hand to paintAtmospheric. A timer tick samples the clock into
 * animationPhase and asks for a repaint; paint then gives that phase to frameCache, which runs the
 * drawing lambda when it holds no frame for it and otherwise reuses its image. During such a
 * render the layers cache may be lent the frame image itself. Pausing freezes animationPhase but
 * not the clock behind it, so a resumed background continues at the phase it would have reached
 * without the pause.
 */
#include "ui/backgrounds/AtmosphericBackgrounds.h"

#include "ui/backgrounds/BackgroundClock.h"
#include "ui/backgrounds/BackgroundPainters.h"
#include "ui/foundation/ThemeColours.h"

namespace
{

// Narrows g for everything drawn after the call, since nothing here saves and restores its state.
// A radius of zero or less leaves the rectangular clip as it is, even with roundedClip set; the
// paint methods repeat this same test when they decide whether layers gets the frame.
void clipToRoundedBounds (juce::Graphics& g, const juce::Component& c, bool roundedClip, float cornerRadius)
{
    if (! roundedClip || cornerRadius <= 0.0f)
        return;

    juce::Path clip;
    clip.addRoundedRectangle (0.0f, 0.0f, (float) c.getWidth(), (float) c.getHeight(), cornerRadius);
    g.reduceClipRegion (clip);
}

// Posts the repaint instead of calling it, so it runs later on the message thread. The component
// may be deleted in between, which is why the lambda holds a SafePointer and not a plain
// reference.
void postGuardedRepaint (juce::Component& component)
{
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<juce::Component> (&component)]
        {
            // SafePointer yields null once the component is gone. A component that has been taken
            // out of its parent is skipped as well.
            if (auto* c = safe.getComponent(); c != nullptr && c->getParentComponent() != nullptr)
                c->repaint();
        });
}
} // namespace

// Defines the clock half of each class. startPaused sets both flags and starts no timer; as
// forcePaused is not written again, resumeAnimation returns at once and the displayed phase stays
// 0. An ordinary pause leaves the timer running, with ticks that return early. startTimeMs never
// moves: paused at 30 s (phase 0.5) and resumed 15 s later, the background jumps to 0.75.
// resumeAnimation reads that phase at the call but stores it in the posted callback, together with
// the repaint. postedRepaints counts requests made by pause and resume, including those whose
// callback finds no component; timer ticks are not counted.
#define ORVALENT_DEFINE_ATMOSPHERIC_CLOCK(ClassName)                                                                   \
    ClassName::ClassName (bool startPaused)                                                                            \
        : paused (startPaused), forcePaused (startPaused), startTimeMs ((juce::int64) BackgroundClock::now())          \
    {                                                                                                                  \
        if (! startPaused)                                                                                             \
            startTimer (BackgroundClock::animationTickMs);                                                             \
    }                                                                                                                  \
    ClassName::~ClassName() { stopTimer(); }                                                                           \
    float ClassName::getAnimationPhase() const noexcept                                                                \
    {                                                                                                                  \
        return BackgroundClock::phaseMinutes ((juce::uint32) startTimeMs, BackgroundClock::now());                     \
    }                                                                                                                  \
    void ClassName::timerCallback()                                                                                    \
    {                                                                                                                  \
        if (paused.load())                                                                                             \
            return;                                                                                                    \
        animationPhase = getAnimationPhase();                                                                          \
        repaint();                                                                                                     \
    }                                                                                                                  \
    void ClassName::pauseAnimation()                                                                                   \
    {                                                                                                                  \
        if (paused.load() || forcePaused.load())                                                                       \
            return;                                                                                                    \
        paused.exchange (true);                                                                                        \
        ++postedRepaints;                                                                                              \
        postGuardedRepaint (*this);                                                                                    \
    }                                                                                                                  \
    void ClassName::resumeAnimation()                                                                                  \
    {                                                                                                                  \
        if (forcePaused.load())                                                                                        \
            return;                                                                                                    \
        paused.exchange (false);                                                                                       \
        const auto phase = getAnimationPhase();                                                                        \
        if (! isTimerRunning())                                                                                        \
            startTimer (BackgroundClock::animationTickMs);                                                             \
        ++postedRepaints;                                                                                              \
        juce::MessageManager::callAsync (                                                                              \
            [safe = juce::Component::SafePointer<ClassName> (this), phase]                                             \
            {                                                                                                          \
                if (auto* c = safe.getComponent(); c != nullptr && c->getParentComponent() != nullptr)                 \
                {                                                                                                      \
                    c->animationPhase = phase;                                                                         \
                    c->repaint();                                                                                      \
                }                                                                                                      \
            });                                                                                                        \
    }

// A change to the macro reaches both classes, while paint is written out for each one below.
ORVALENT_DEFINE_ATMOSPHERIC_CLOCK (AtmosphericBackground)
ORVALENT_DEFINE_ATMOSPHERIC_CLOCK (AtmosphericBackgroundLabs)

void AtmosphericBackground::paint (juce::Graphics& g)
{
    namespace TC = ThemeColours;
    // The clip must be set before frameCache draws. It acts on g and not on the cached image, so
    // the same frame serves with and without rounded corners.
    clipToRoundedBounds (g, *this, roundedClip, cornerRadius);
    // Passing true keeps the frame as RGB and lets prepare reuse the image without clearing it, so
    // the drawing has to cover every pixel or parts of the previous phase would stay visible. On a
    // vector device the lambda gets g itself and no frame is kept.
    frameCache.paint (g, getWidth(), getHeight(), animationPhase, true,
                      [this] (juce::Graphics& frame)
                      {
                          // With rounded corners in effect layers gets no image and has to draw
                          // through the Graphics. Otherwise it gets the frame under render, which
                          // is null on a vector device because the rendering flag is not set
                          // there.
                          layers.setEmptyFrame (
                              roundedClip && cornerRadius > 0.0f ? nullptr : frameCache.getImageBeingRendered());
                          BackgroundPainters::paintAtmospheric (
                              frame, getWidth(), getHeight(), animationPhase,
                              { TC::backgroundDeep,
                                { TC::plum, TC::plumDark, TC::berry, TC::violet, TC::wine, TC::amethyst, TC::lavender },
                                { TC::neonMagenta, TC::accentGlow },
                                TC::electricPurple,
                                TC::sheenMagenta,
                                { TC::orbPurple, TC::orbMagenta, TC::indigo } },
                              layers);
                          // Takes the pointer back before the lambda ends, as the image is a
                          // finished frame from here on and must not be taken for an empty one.
                          layers.setEmptyFrame (nullptr);
                      });
}

void AtmosphericBackgroundLabs::paint (juce::Graphics& g)
{
    clipToRoundedBounds (g, *this, roundedClip, cornerRadius);
    // The colours below are constants, yet a change of the theme seeds still makes frameCache
    // render again, because its match test compares the seeds for whichever style uses it.
    frameCache.paint (g, getWidth(), getHeight(), animationPhase, true,
                      [this] (juce::Graphics& frame)
                      {
                          layers.setEmptyFrame (
                              roundedClip && cornerRadius > 0.0f ? nullptr : frameCache.getImageBeingRendered());
                          // The first colour has full alpha, in keeping with the opaque frame
                          // asked for above. The groups follow the same order as in
                          // AtmosphericBackground::paint.
                          BackgroundPainters::paintAtmospheric (
                              frame, getWidth(), getHeight(), animationPhase,
                              { juce::Colour (0xff000000),
                                { juce::Colour (0xff111827), juce::Colour (0xff020617), juce::Colour (0xff1f2937),
                                  juce::Colour (0xff4c1d95), juce::Colour (0xff1e293b), juce::Colour (0xff374151),
                                  juce::Colour (0xff4b5563) },
                                { juce::Colour (0xff4b5563), juce::Colour (0xff6b7280) },
                                juce::Colour (0xff020617),
                                juce::Colour (0xff1f2937),
                                { juce::Colour (0xff4b5563), juce::Colour (0xff6b7280), juce::Colour (0xff9ca3af) } },
                              layers);
                          layers.setEmptyFrame (nullptr);
                      });
}

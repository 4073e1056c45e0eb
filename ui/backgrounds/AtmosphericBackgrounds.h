/*
 * Generates two component classes with identical members from one macro, so that they differ in
 * name and in their paint method. Each object owns its clock start, pause flags, frame cache and
 * layer cache, and shares none of them with the other objects. Two phases exist side by side:
 * getAnimationPhase computes the current one from the clock, while getDisplayedPhase returns the
 * one last stored for painting. They drift apart while the animation is paused, and also between
 * ticks, by up to about one timer period if ticks arrive on time.
 */
#pragma once

#include "platform/MessageTimer.h"

#include "ui/backgrounds/BackgroundFrameCache.h"
#include "ui/backgrounds/BackgroundLayerCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

/*
    The orb styles (0 "Orbs" in theme colours, 11 "Orbs B" in fixed greys): drifting soft orbs,
    rotating streaks, a sheen and flowing wave lines under a dark veil. They keep their own clock
    fields (the same clock as the other styles) and have no content-changed hook.
*/

#define ORVALENT_DECLARE_ATMOSPHERIC_BACKGROUND(ClassName)                                                             \
    class ClassName : public juce::Component, public platform::MessageTimer                                            \
    {                                                                                                                  \
    public:                                                                                                            \
        explicit ClassName (bool startPaused);                                                                         \
        ~ClassName() override;                                                                                         \
                                                                                                                       \
        void paint (juce::Graphics& g) override;                                                                       \
        void resized() override { repaint(); }                                                                         \
        void timerCallback() override;                                                                                 \
                                                                                                                       \
        float getAnimationPhase() const noexcept;                                                                      \
        float getDisplayedPhase() const noexcept { return animationPhase; }                                            \
        void pauseAnimation();                                                                                         \
        void resumeAnimation();                                                                                        \
        bool isAnimationPaused() const noexcept { return paused.load(); }                                              \
        bool isForcePaused() const noexcept { return forcePaused.load(); }                                             \
        int getNumPostedRepaints() const noexcept { return postedRepaints; }                                           \
                                                                                                                       \
        bool roundedClip = false;                                                                                      \
        float cornerRadius = 15.0f;                                                                                    \
                                                                                                                       \
    private:                                                                                                           \
        float animationPhase = 0.0f;                                                                                   \
        std::atomic<bool> paused;                                                                                      \
        std::atomic<bool> forcePaused;                                                                                 \
        juce::int64 startTimeMs;                                                                                       \
        int postedRepaints = 0;                                                                                        \
        BackgroundFrameCache frameCache;                                                                               \
        BackgroundLayerCache layers;                                                                                   \
                                                                                                                       \
        JUCE_DECLARE_NON_COPYABLE (ClassName)                                                                          \
    };

/* paused, forcePaused and startTimeMs have no default value in the class, so the constructor has
   to set all three. forcePaused records a start in the paused state and is kept apart from paused,
   which pauseAnimation and resumeAnimation switch. roundedClip and cornerRadius are plain public
   fields read during paint: changing one does not request a repaint, so the caller has to do that
   to see the effect at once. The radius of 15 has no effect until roundedClip is true. resized
   asks for a repaint, and the new size then fails the frame cache's match, so the picture is
   rendered afresh. */
ORVALENT_DECLARE_ATMOSPHERIC_BACKGROUND (AtmosphericBackground)
ORVALENT_DECLARE_ATMOSPHERIC_BACKGROUND (AtmosphericBackgroundLabs)

#undef ORVALENT_DECLARE_ATMOSPHERIC_BACKGROUND

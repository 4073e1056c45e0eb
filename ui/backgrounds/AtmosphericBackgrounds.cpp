#include "ui/backgrounds/AtmosphericBackgrounds.h"

#include "ui/backgrounds/BackgroundClock.h"
#include "ui/foundation/ThemeColours.h"

namespace
{
constexpr int animationTickMs = 100;

void postGuardedRepaint (juce::Component& component, bool setPhase, float phase, float* phaseTarget)
{
    juce::ignoreUnused (setPhase, phase, phaseTarget);
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<juce::Component> (&component)]
        {
            if (auto* c = safe.getComponent(); c != nullptr && c->getParentComponent() != nullptr)
                c->repaint();
        });
}
} // namespace

#define ORVALENT_DEFINE_ATMOSPHERIC_CLOCK(ClassName)                                                                   \
    ClassName::ClassName (bool startPaused)                                                                            \
        : paused (startPaused), forcePaused (startPaused), startTimeMs ((juce::int64) BackgroundClock::now())          \
    {                                                                                                                  \
        if (! startPaused)                                                                                             \
            startTimer (animationTickMs);                                                                              \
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
        postGuardedRepaint (*this, false, 0.0f, nullptr);                                                              \
    }                                                                                                                  \
    void ClassName::resumeAnimation()                                                                                  \
    {                                                                                                                  \
        if (forcePaused.load())                                                                                        \
            return;                                                                                                    \
        paused.exchange (false);                                                                                       \
        const auto phase = getAnimationPhase();                                                                        \
        if (! isTimerRunning())                                                                                        \
            startTimer (animationTickMs);                                                                              \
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

ORVALENT_DEFINE_ATMOSPHERIC_CLOCK (AtmosphericBackground)
ORVALENT_DEFINE_ATMOSPHERIC_CLOCK (AtmosphericBackgroundLabs)

void AtmosphericBackground::paint (juce::Graphics& g) { g.fillAll (ThemeColours::backgroundDeep); }
void AtmosphericBackgroundLabs::paint (juce::Graphics& g) { g.fillAll (juce::Colours::black); }

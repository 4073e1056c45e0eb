/*
 * Derives progress from elapsed clock time, not from a count of ticks, so late ticks do not
 * lengthen a slide.
 */
#include "ui/widgets/SlideTimeline.h"

#include "ui/foundation/CubicBezier.h"

juce::int64 SlideTimeline::systemNowMs() noexcept { return (juce::int64) juce::Time::getMillisecondCounterHiRes(); }

void SlideTimeline::start (bool towardsShown)
{
    slidingIn = towardsShown;
    startProgress = progress;
    startMs = now();
}

bool SlideTimeline::advance()
{
    const auto elapsed = now() - startMs;
    const auto t = juce::jlimit (0.0, 1.0, (double) elapsed / (double) durationMs);
    const auto eased = evaluateCubicBezier ((float) t, 0.4f, 0.0f, 0.2f, 1.0f);
    const bool finished = t >= 1.0;

    // The last step sets 1 or 0 exactly. Sliding out from 0.5, an eased value of 0.4 gives 0.5 *
    // 0.6 = 0.3.
    if (slidingIn)
        progress = finished ? 1.0f : startProgress + (1.0f - startProgress) * eased;
    else
        progress = finished ? 0.0f : startProgress * (1.0f - eased);
    return finished;
}

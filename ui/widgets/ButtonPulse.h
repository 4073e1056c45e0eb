#pragma once

/** A pulse phase that rises from 0 to 1 by a step a tick, then rests for some ticks before it rises again. */
struct ButtonPulse
{
    bool enabled = false;
    float phase = 0.0f;
    int pause = 0;

    /** Switches the pulse on or off and restarts its phase; false, changing nothing, when it already was so. */
    bool setEnabled (bool shouldBeEnabled) noexcept
    {
        if (shouldBeEnabled == enabled)
            return false;
        enabled = shouldBeEnabled;
        phase = 0.0f;
        return true;
    }

    /** One tick: counts the rest down, or advances the phase (resting restTicks after each rise); true when the
        phase moved. */
    bool tick (float step, int restTicks) noexcept
    {
        if (pause > 0)
        {
            --pause;
            return false;
        }
        phase += step;
        if (phase >= 1.0f)
        {
            phase = 0.0f;
            pause = restTicks;
        }
        return true;
    }
};

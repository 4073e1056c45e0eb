#pragma once

/** One cubic Hermite segment: the start value at t = 0, the end value at t = 1, with both slopes given
    per unit of the caller's input and scaled by the span. Single precision, no clamping, any thread. */
inline float cubicHermite (float t, float startValue, float endValue, float startSlope, float endSlope, float span)
{
    const float s = t * t;
    const float c = s * t;
    const float startValueWeight = 2.0f * c - 3.0f * s + 1.0f;
    const float startSlopeWeight = c - 2.0f * s + t;
    const float endValueWeight = 3.0f * s - 2.0f * c;
    const float endSlopeWeight = c - s;
    return (startSlopeWeight * span * startSlope) + (startValueWeight * startValue) + (endValueWeight * endValue) +
           (endSlopeWeight * span * endSlope);
}

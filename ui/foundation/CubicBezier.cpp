/*
 * Inverts the curve's x polynomial for a given time by Newton's method and evaluates the y
 * polynomial at the parameter found, answering both ends directly.
 */
#include "ui/foundation/CubicBezier.h"

#include <cmath>

float evaluateCubicBezier (float t, float x1, float y1, float x2, float y2) noexcept
{
    if (t <= 0.0f)
        return 0.0f;
    if (t >= 1.0f)
        return 1.0f;

    auto s = t;
    for (int step = 0; step < 5; ++step)
    {
        const auto u = 1.0f - s;
        const auto slope = 3.0f * u * u * x1 + 6.0f * u * s * (x2 - x1) + 3.0f * s * s * (1.0f - x2);
        // A nearly flat slope would throw the step far away.
        if (std::abs (slope) < 1e-8f)
            break;
        const auto x = 3.0f * u * u * s * x1 + 3.0f * u * s * s * x2 + s * s * s;
        s -= (x - t) / slope;
        s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
    }

    const auto u = 1.0f - s;
    return 3.0f * u * u * s * y1 + 3.0f * u * s * s * y2 + s * s * s;
}

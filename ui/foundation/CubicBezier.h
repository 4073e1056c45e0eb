#pragma once

/**
    The CSS cubic-bezier timing curve through (0, 0), (x1, y1), (x2, y2) and (1, 1) at time t: x(s) = t
    is solved by at most five Newton steps from s = t (s clamped to 0..1 after each step, stopping when
    the slope falls below 1e-8), and y(s) is returned. t at or below 0 gives 0, at or above 1 gives 1.
    The slides use (0.4, 0, 0.2, 1).
*/
float evaluateCubicBezier (float t, float x1, float y1, float x2, float y2) noexcept;

/*
 * Checks the easing function against fixed values, against a slow but precise solver, and at the
 * ends of its range. The solver finds the curve parameter whose x equals the time by bisection,
 * then evaluates y there.
 */
#include "ui/foundation/CubicBezier.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** y at the time t, with x(s) = t solved by bisection to double precision. */
double referenceEase (double t, double x1, double y1, double x2, double y2)
{
    // The curve's end points are fixed at 0 and 1, so the term for the first is zero and the last
    // is s cubed alone.
    const auto bezier = [] (double s, double p1, double p2)
    {
        const auto u = 1.0 - s;
        return 3.0 * u * u * s * p1 + 3.0 * u * s * s * p2 + s * s * s;
    };
    // With x1 and x2 between 0 and 1, x never falls as s grows, so the bracket always keeps the
    // root. For t = 0.25 on the slide curve the first middle, 0.5, gives x = 0.35, so hi drops to
    // 0.5.
    double lo = 0.0, hi = 1.0;
    for (int i = 0; i < 200; ++i)
    {
        const auto mid = 0.5 * (lo + hi);
        (bezier (mid, x1, x2) < t ? lo : hi) = mid;
    }
    return bezier (0.5 * (lo + hi), y1, y2);
}
} // namespace

TEST (CubicBezier, TheSlideCurveAtQuarterHalfAndThreeQuarters)
{
    EXPECT_NEAR (evaluateCubicBezier (0.25f, 0.4f, 0.0f, 0.2f, 1.0f), 0.23659, 1e-5);
    EXPECT_NEAR (evaluateCubicBezier (0.5f, 0.4f, 0.0f, 0.2f, 1.0f), 0.77556, 1e-5);
    EXPECT_NEAR (evaluateCubicBezier (0.75f, 0.4f, 0.0f, 0.2f, 1.0f), 0.95937, 1e-5);
}

TEST (CubicBezier, FollowsABisectionSolveOfTheSameCurves)
{
    const float curves[][4] = { { 0.4f, 0.0f, 0.2f, 1.0f },
                                { 0.25f, 0.1f, 0.25f, 1.0f },
                                { 0.42f, 0.0f, 1.0f, 1.0f },
                                { 0.0f, 0.0f, 0.58f, 1.0f } };
    for (const auto& c : curves)
        for (int i = 1; i < 100; ++i)
        {
            // Times run from 0.01 to 0.99.
            const auto t = (float) i / 100.0f;
            EXPECT_NEAR (evaluateCubicBezier (t, c[0], c[1], c[2], c[3]), referenceEase (t, c[0], c[1], c[2], c[3]),
                         2e-4)
                << "t " << t << " curve " << c[0] << ", " << c[1] << ", " << c[2] << ", " << c[3];
        }
}

// Times at or beyond the ends must give exactly 0 or 1, hence EXPECT_EQ. With control points at
// thirds, x(s) and y(s) both reduce to s, so 0.3 comes back as 0.3.
TEST (CubicBezier, OutsideZeroToOneAndAFlatStart)
{
    EXPECT_EQ (evaluateCubicBezier (0.0f, 0.4f, 0.0f, 0.2f, 1.0f), 0.0f);
    EXPECT_EQ (evaluateCubicBezier (-3.0f, 0.4f, 0.0f, 0.2f, 1.0f), 0.0f);
    EXPECT_EQ (evaluateCubicBezier (1.0f, 0.4f, 0.0f, 0.2f, 1.0f), 1.0f);
    EXPECT_EQ (evaluateCubicBezier (7.0f, 0.4f, 0.0f, 0.2f, 1.0f), 1.0f);
    // x1 = 0 makes the slope 0 at s = 0: the solve stops at once rather than dividing by it.
    EXPECT_TRUE (std::isfinite (evaluateCubicBezier (1e-9f, 0.0f, 0.0f, 1.0f, 1.0f)));
    // The straight line gives t back.
    EXPECT_NEAR (evaluateCubicBezier (0.3f, 1.0f / 3.0f, 1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f), 0.3f, 1e-6);
}

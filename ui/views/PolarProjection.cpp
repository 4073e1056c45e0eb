/*
 * Maps the half dome and its floor from scene space to screen space for a perspective plot.
 * computePolarProjection first projects sample points of the dome with unit scale and a centre of
 * zero, measures their extent, then sets the scale and centre that fit it into the view. The path
 * builders send floor points through projectPolarPoint with that finished camera. The direction
 * tables are built on first use and shared by later calls.
 */
#include "ui/views/PolarProjection.h"

#include <array>
#include <cmath>
#include <limits>

const std::array<juce::Point<float>, 9>& polarDomeElevations()
{
    static const auto table = []
    {
        std::array<juce::Point<float>, 9> t;
        for (size_t i = 0; i < t.size(); ++i)
        {
            // Runs from the floor to the apex: i = 8 gives a quarter turn.
            const auto a = (float) i * juce::MathConstants<float>::pi / 16.0f;
            t[i] = { std::cos (a), std::sin (a) };
        }
        return t;
    }();
    return table;
}

const std::array<juce::Point<float>, 17>& polarDomeAzimuths()
{
    static const auto table = []
    {
        std::array<juce::Point<float>, 17> t;
        for (size_t j = 0; j < t.size(); ++j)
        {
            const auto a = (float) j * juce::MathConstants<float>::pi / 16.0f;
            t[j] = { std::cos (a), std::sin (a) };
        }
        return t;
    }();
    return table;
}

// Turns the point by yaw, then pitch, scales it by its depth, and applies roll in the screen
// plane. Screen y grows downwards, hence the subtraction from centreY.
ProjectedPolarPoint projectPolarPoint (float x, float y, float z, const PolarProjection& p) noexcept
{
    const auto d = p.cameraDistance;
    const auto l = p.cosYaw * z + p.sinYaw * x;
    const auto e = p.cosYaw * x - p.sinYaw * z;
    ProjectedPolarPoint out;
    out.depth = l * p.cosPitch - p.sinPitch * y;
    // At depth 0 the factor is 1; with d = 3.25 a point at depth 1 gets 3.25 / 4.25 = 0.76. The
    // floor of 0.2 d caps it at 5 and keeps the divisor from reaching zero.
    out.k = d / std::max (out.depth + d, 0.2f * d);
    const auto u = l * p.sinPitch + p.cosPitch * y;
    out.x = (e * p.cosRoll - u * p.sinRoll) * out.k * p.scale + p.centreX;
    out.y = p.centreY - (u * p.cosRoll + e * p.sinRoll) * out.k * p.scale;
    return out;
}

PolarProjection computePolarProjection (float width, float height, float zoom, float yaw, float pitch, float roll,
                                        float perspective) noexcept
{
    constexpr float toRadians = 0.017453292f;
    PolarProjection p;
    p.cosYaw = std::cos (yaw * toRadians);
    p.sinYaw = std::sin (yaw * toRadians);
    p.cosPitch = std::cos (pitch * toRadians);
    p.sinPitch = std::sin (pitch * toRadians);
    p.cosRoll = std::cos (roll * toRadians);
    p.sinRoll = std::sin (roll * toRadians);
    p.cameraDistance = 3.25f / juce::jlimit (0.5f, 2.5f, perspective);

    // Starting inverted, the bounds stay so if no finite value arrives, which the checks after the
    // loop turn into 0.
    auto minX = std::numeric_limits<float>::max(), maxX = std::numeric_limits<float>::lowest();
    auto minY = minX, maxY = maxX;
    const auto include = [&] (const ProjectedPolarPoint& q)
    {
        if (std::isfinite (q.x))
        {
            minX = std::min (minX, q.x);
            maxX = std::max (maxX, q.x);
        }
        if (std::isfinite (q.y))
        {
            minY = std::min (minY, q.y);
            maxY = std::max (maxY, q.y);
        }
    };
    // Measured while p still has its default scale 1 and centre 0, so scale and centre must be set
    // after this.
    include (projectPolarPoint (0.0f, 0.0f, 0.0f, p));
    for (const auto& e : polarDomeElevations())
        for (const auto& a : polarDomeAzimuths())
            include (projectPolarPoint (e.x * a.x, e.y, e.x * a.y, p));
    if (minX > maxX)
        minX = maxX = 0.0f;
    if (minY > maxY)
        minY = maxY = 0.0f;

    const auto mx = juce::jlimit (10.0f, 28.0f, 0.055f * width);
    const auto my = juce::jlimit (10.0f, 28.0f, 0.055f * height);
    const auto aw = std::max (width - 2.0f * mx, 1.0f);
    const auto ah = std::max (height - 2.0f * my, 1.0f);
    // The tighter axis decides. Zoom is limited to 1, so it can shrink the dome but not push it
    // past the margins.
    p.scale = std::min (ah / std::max (maxY - minY, 0.001f), aw / std::max (maxX - minX, 0.001f)) * 0.96f *
              juce::jlimit (0.01f, 1.0f, zoom);
    p.centreX = aw / 2.0f + mx - (maxX + minX) / 2.0f * p.scale;
    p.centreY = ah / 2.0f + my - (maxY + minY) / 2.0f * p.scale;
    return p;
}

juce::Path buildProjectedHalfCircle (float radius, const PolarProjection& projection)
{
    juce::Path path;
    for (int i = 0; i <= 48; ++i)
    {
        const auto a = (float) i * juce::MathConstants<float>::pi / 48.0f;
        const auto q = projectPolarPoint (radius * std::cos (a), 0.0f, radius * std::sin (a), projection);
        if (i == 0)
            path.startNewSubPath (q.x, q.y);
        else
            path.lineTo (q.x, q.y);
    }
    return path;
}

juce::Path buildProjectedHalfDisc (const PolarProjection& projection)
{
    auto path = buildProjectedHalfCircle (1.0f, projection);
    const auto left = projectPolarPoint (-1.0f, 0.0f, 0.0f, projection);
    const auto right = projectPolarPoint (1.0f, 0.0f, 0.0f, projection);
    // The arc already ends here, at x = -1; the next line draws the diameter.
    path.lineTo (left.x, left.y);
    path.lineTo (right.x, right.y);
    path.closeSubPath();
    return path;
}

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** The camera of the polar sample view's perspective form: scene x to the right, y up, the half disc in the
    x-z plane and the unit half dome above it. */
struct PolarProjection
{
    float centreX = 0.0f, centreY = 0.0f, scale = 1.0f, cameraDistance = 3.0f;
    float cosYaw = 1.0f, sinYaw = 0.0f, cosPitch = 1.0f, sinPitch = 0.0f, cosRoll = 1.0f, sinRoll = 0.0f;
};

/** A projected scene point: screen position, depth and perspective factor. */
struct ProjectedPolarPoint
{
    float x = 0.0f, y = 0.0f, depth = 0.0f, k = 1.0f;
};

ProjectedPolarPoint projectPolarPoint (float x, float y, float z, const PolarProjection& projection) noexcept;

/** The camera that fits the whole dome into width × height inside margins of clamp(0.055 · size, 10, 28),
    centred, for the angles in degrees and the perspective amount. */
PolarProjection computePolarProjection (float width, float height, float zoom, float yaw, float pitch, float roll,
                                        float perspective) noexcept;

/** The half circle of that radius on the floor, 49 points. */
juce::Path buildProjectedHalfCircle (float radius, const PolarProjection& projection);

/** The unit half disc on the floor, closed along its diameter. */
juce::Path buildProjectedHalfDisc (const PolarProjection& projection);

/** The constant direction tables of the dome: nine elevations and seventeen azimuths in steps of 11.25°,
    each as (cos, sin). */
const std::array<juce::Point<float>, 9>& polarDomeElevations();
const std::array<juce::Point<float>, 17>& polarDomeAzimuths();

/*
 * Measures how closely the fast level smoothing of a spectrum follows the same maths done with the
 * library's pow and log10. A reference formula and a seeded generator of ordinary, borderline and
 * non-finite bands serve both tests of whole targets. The checks go from the single primitives,
 * over a library variant compared by its bits, to the fast variant compared within a tolerance.
 * That last one is judged for a single step and also over 600 frames of feedback, where small
 * errors could add up.
 */
#include "ui/views/SpectrumChoices.h"
#include "ui/views/SpectrumSmoothing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
/** Units in the last place between two floats of one sign. */
std::int64_t unitsApart (float a, float b)
{
    // Neighbouring floats of one sign have neighbouring bit patterns, so the difference of the
    // patterns counts the representable steps between them: 1.0f and the next float above it give
    // 1. The patterns are widened to 64 bits before subtracting, so the difference can't overflow.
    std::int32_t x, y;
    std::memcpy (&x, &a, sizeof x);
    std::memcpy (&y, &b, sizeof y);
    return std::abs ((std::int64_t) x - (std::int64_t) y);
}
} // namespace

TEST (SpectrumSmoothing, PrimitivesStayNearTheLibrary)
{
    std::vector<float> levels, values;
    // About 138 thousand levels, from half a dB below the -100 dB floor to half a dB above 0 dB.
    for (float db = -100.5f; db <= 0.5f; db += 0.000731f)
        levels.push_back (db);
    // Multiplying instead of adding spaces the values evenly in dB, about 0.00011 dB apart, so the
    // quiet decades are covered as densely as the loud ones.
    for (float v = 1.0e-7f; v < 1.5f; v *= 1.0000131f)
        values.push_back (v);
    std::int64_t worstUnits = 0;
    double worstDb = 0.0;
    for (const float db : levels)
        worstUnits = std::max (
            worstUnits, unitsApart (SpectrumSmoothing::amplitudeOf (db), SpectrumSmoothing::amplitudeWithLibrary (db)));
    for (const float v : values)
        worstDb = std::max (worstDb, (double) std::abs (SpectrumSmoothing::decibelsOf (v) -
                                                        SpectrumSmoothing::decibelsWithLibrary (v)));
    std::printf ("amplitude %lld units, decibels %g dB\n", (long long) worstUnits, worstDb);
    // Amplitudes span five decades, so their error is counted in float steps, which scale with the
    // value. Decibels are judged by absolute error, since a relative one would blow up near 0 dB.
    EXPECT_LE (worstUnits, 2);
    EXPECT_LE (worstDb, 2.0e-5);
}

namespace
{
/** The mix's dB as the views wrote it, one band at a time with the library's pow and log10. */
float libraryTarget (float previous, float magnitude, float a)
{
    // A level at or below -100 dB counts as silence, amplitude 0 and not 0.00001. A NaN level
    // fails the comparison too and is treated the same way.
    const float r = previous > -100.0f ? std::pow (10.0f, previous / 20.0f) : 0.0f;
    // The mix is made in amplitude, not in dB: from -6 dB (0.501) towards magnitude 1 with a =
    // 0.25 it gives 0.376 + 0.25 = 0.626, about -4.07 dB.
    const float v = (1.0f - a) * r + a * magnitude;
    // Zero, negative and NaN mixes all fail v > 0 and land on the floor, while an infinite one is
    // limited to 0 dB, so the result is a finite number for all of them.
    return v > 0.0f ? juce::jlimit (-100.0f, 0.0f, 20.0f * std::log10 (v)) : -100.0f;
}

/** Levels and magnitudes around the floor and the ceiling, ordinary ones and some that are not numbers. */
void makeBands (juce::Random& random, std::vector<float>& previous, std::vector<float>& magnitudes)
{
    // Values on, just above and below the floor, and on, just below and above the ceiling. An
    // amplitude of 1.0e-5 is exactly -100 dB, which is why the magnitudes crowd around it.
    const float levels[] = { -100.0f, -100.5f, -99.99999f, -99.0f, -60.0f, -6.0f, 0.0f, 0.3f, -1.0e-6f };
    const float values[] = { 0.0f,        1.0e-5f, 9.9e-6f,  9.89e-6f, 1.01e-5f, 1.0f,
                             0.99999994f, 2.0f,    1.0e-30f, -0.5f,    0.5f,     0.03f };
    // 4003 is no multiple of 2, 4 or 8, so a loop that works in such blocks ends on a partial one.
    for (int i = 0; i < 4003; ++i)
    {
        const int kind = random.nextInt (4);
        // A quarter of the levels come from the list, a quarter lie between -100 and 0 dB, and
        // half between -110 and 2 dB, past both limits.
        previous.push_back (kind == 0   ? levels[random.nextInt ((int) std::size (levels))]
                            : kind == 1 ? -100.0f * random.nextFloat()
                                        : -110.0f + 112.0f * random.nextFloat());
        const int other = random.nextInt (5);
        // A fifth each from the list, spread evenly in dB down to -120 dB, and below 2.0e-5 (about
        // -94 dB) close to the floor; the other two fifths are spread evenly from 0 to 1.
        magnitudes.push_back (other == 0   ? values[random.nextInt ((int) std::size (values))]
                              : other == 1 ? std::pow (10.0f, -6.0f * random.nextFloat())
                              : other == 2 ? 2.0e-5f * random.nextFloat()
                                           : random.nextFloat());
    }
    // Fixed places guarantee that the non-finite inputs occur whatever the random draws give.
    previous[17] = magnitudes[23] = std::numeric_limits<float>::quiet_NaN();
    magnitudes[31] = std::numeric_limits<float>::infinity();
}
} // namespace

// The spectrogram's targets: bit for bit the formula, shortcuts past the floor and the ceiling included.
TEST (SpectrumSmoothing, LibraryTargetsAreTheFormulaBitForBit)
{
    juce::Random random (31);
    std::vector<float> previous, magnitudes;
    makeBands (random, previous, magnitudes);
    for (const float a : { 0.02f, 0.25f, 1.0f, 0.5f, 1.0e-3f })
    {
        // 7 dB lies outside the possible results of -100 to 0, so an element that was not written
        // fails the comparison.
        std::vector<float> targets (previous.size(), 7.0f);
        SpectrumSmoothing::averagedTargetsWithLibrary (previous.data(), magnitudes.data(), a, targets.data(),
                                                       (int) targets.size());
        for (size_t j = 0; j < targets.size(); ++j)
        {
            const float expected = libraryTarget (previous[j], magnitudes[j], a);
            // Comparing bytes is stricter than ==, which would take 0.0f and -0.0f for equal.
            ASSERT_EQ (std::memcmp (&targets[j], &expected, sizeof (float)), 0)
                << j << ": " << previous[j] << " " << magnitudes[j] << " " << a;
        }
    }
    // Every mix below 9.9e-6 lies under the floor (the logarithm rises with its argument).
    EXPECT_LT (20.0f * std::log10 (9.9e-6f), -100.0f);
}

// The spectrum's targets with the fast primitives: one frame's targets, and levels smoothed frame after frame both
// ways with each averaging, attack and release time, stay within a few thousandths of a dB of the formula's.
TEST (SpectrumSmoothing, FastTargetsStayNearTheFormula)
{
    juce::Random random (57);
    std::vector<float> previous, magnitudes;
    makeBands (random, previous, magnitudes);
    double worstTarget = 0.0;
    for (const float a : { 0.02f, 0.25f, 1.0f, 0.5f, 1.0e-3f })
    {
        // The short counts run the same leading bands again, so the ends of very short arrays are
        // checked too.
        for (const int count : { (int) previous.size(), 1, 2, 3, 5 })
        {
            std::vector<float> targets ((size_t) count, 7.0f);
            SpectrumSmoothing::averagedTargets (previous.data(), magnitudes.data(), a, targets.data(), count);
            for (size_t j = 0; j < (size_t) count; ++j)
            {
                const float expected = libraryTarget (previous[j], magnitudes[j], a);
                worstTarget = std::max (worstTarget, (double) std::abs (targets[j] - expected));
                // std::max keeps its first argument when the second is NaN, so a NaN target would
                // slip past worstTarget. This check catches it.
                ASSERT_EQ (std::isnan (targets[j]), std::isnan (expected)) << j;
            }
        }
    }

    double worstLevel = 0.0;
    constexpr int bands = 64;
    for (const float averaging : SpectrumChoices::averagingTimes)
        for (const float attack : { SpectrumChoices::attackTimes.front(), SpectrumChoices::attackTimes.back() })
            for (const float release : { SpectrumChoices::releaseTimes.front(), SpectrumChoices::releaseTimes.back() })
            {
                const float a = SpectrumChoices::frameCoefficient (averaging);
                const float up = SpectrumChoices::frameCoefficient (attack);
                const float down = SpectrumChoices::frameCoefficient (release);
                std::vector<float> fast (bands, -100.0f), slow (bands, -100.0f), mags (bands), targets (bands);
                for (int frame = 0; frame < 600; ++frame)
                {
                    // A steady tone per band, a swell, silence from frame 400 and a burst at 500.
                    for (int j = 0; j < bands; ++j)
                    {
                        // Each band is 1.6 dB quieter than the one before; band 63 lies 100.8 dB
                        // down, so the set reaches from full scale to the floor.
                        const float steady = std::pow (10.0f, -0.08f * (float) j);
                        const float swell = 0.5f + 0.5f * std::sin (0.05f * (float) frame + (float) j);
                        mags[(size_t) j] =
                            frame >= 400 && frame < 500 ? 0.0f : steady * swell * (0.9f + 0.2f * random.nextFloat());
                    }
                    // The fast levels are fed back as the next frame's previous levels, so errors
                    // can carry on from frame to frame. That is why the limit for levels is a
                    // hundred times wider than the one for single targets.
                    SpectrumSmoothing::averagedTargets (fast.data(), mags.data(), a, targets.data(), bands);
                    for (int j = 0; j < bands; ++j)
                    {
                        auto& f = fast[(size_t) j];
                        f = f + (targets[(size_t) j] - f) * (targets[(size_t) j] > f ? up : down);
                        auto& s = slow[(size_t) j];
                        const float u = libraryTarget (s, mags[(size_t) j], a);
                        // The reference follows its own level with the same rule: the attack
                        // coefficient when the target is above it, otherwise the release one.
                        s = s + (u - s) * (u > s ? up : down);
                        worstLevel = std::max (worstLevel, (double) std::abs (f - s));
                    }
                }
            }
    std::printf ("largest difference: %g dB in one frame's targets, %g dB in smoothed levels\n", worstTarget,
                 worstLevel);
    EXPECT_LE (worstTarget, 2.0e-5);
    EXPECT_LE (worstLevel, 2.0e-3);
}

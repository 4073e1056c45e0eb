/*
 * Keeps parameter values in atomics generated from one field list, and hands whole records on by
 * copying them field by field. The list is expanded three times, to declare the members, to copy
 * them and to visit those a parameter writes, so a new entry reaches all three without further
 * edits. Writers store into a live record, a reader copies that record into one of its own, and
 * the queue copies records through its slots to a consumer on another thread. The record sets no
 * order between its fields; the queue's two indices order a slot's contents between its two
 * threads.
 */
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

/**
    Every main-tree value the processing side may read, as one list. Each entry names the field's
    kind, its name (the parameter identifier it receives), its default and the dispatch group of
    ParameterUpdateManager that stores it. X marks a field a parameter writes; R a spare field that
    nothing writes, kept so the record keeps its full shape and copied like the rest.

    Kinds: Float takes the value as it is, Int truncates toward zero, Bool is true above 0.5,
    WholeFloat truncates toward zero and stays a float, Word and WordArray are raw 32-bit spares.
*/
#define ORVALENT_PARAMETER_SNAPSHOT_FIELDS(X, R)                                                                       \
    X (Float, threshold, 0.0f, main)                                                                                   \
    X (Float, input, 0.0f, main)                                                                                       \
    X (Float, output, 0.0f, main)                                                                                      \
    X (Float, drive, 0.0f, main)                                                                                       \
    X (Float, htProfile0DriveDb, 0.0f, main)                                                                           \
    X (Float, htProfile1DriveDb, 0.0f, main)                                                                           \
    X (Float, ch_link, 0.0f, main)                                                                                     \
    X (Bool, bypass, false, limiter)                                                                                   \
    X (Bool, limiter_bypass, false, limiter)                                                                           \
    X (Int, controlPanelWidthIncrement, 1, limiter)                                                                    \
    X (Float, waveform_y_range, 2.0f, limiter)                                                                         \
    X (Bool, buff_defense, true, limiter)                                                                              \
    X (Int, spectrogram_history, 10, limiter)                                                                          \
    X (Int, spectrogram_slices, 5, limiter)                                                                            \
    X (Int, spectrogram_fade, 15, limiter)                                                                             \
    X (Int, spectrogram_intensity, 6, limiter)                                                                         \
    X (Float, spectrogram_yaw, -60.0f, limiter)                                                                        \
    X (Float, spectrogram_pitch, 25.0f, limiter)                                                                       \
    X (Float, spectrogram_depth, 320.0f, limiter)                                                                      \
    X (Int, factory_drive_mode, 1, limiter)                                                                            \
    X (Int, language_selection, 0, main)                                                                               \
    X (Bool, waveformInputRaw, false, limiter)                                                                         \
    X (Bool, waveformOutput, true, limiter)                                                                            \
    X (Bool, waveformGainReduction, true, limiter)                                                                     \
    X (Bool, waveformON, true, limiter)                                                                                \
    X (Bool, tooltip_enabled, true, main)                                                                              \
    X (Bool, arrow_meter, false, main)                                                                                 \
    X (Bool, loudnessMeterEnabled, false, main)                                                                        \
    X (Int, typeLimiter1Slot1, 0, limiter)                                                                             \
    X (Int, typeLimiter2Slot1, 1, limiter)                                                                             \
    X (Float, attackLimiter1Slot1, 0.02f, limiter)                                                                     \
    X (Float, releaseLimiter1Slot1, 20.0f, limiter)                                                                    \
    X (Float, lookaheadLimiter1Slot1, 0.68f, limiter)                                                                  \
    X (Bool, maxFilterEnableLimiter1Slot1, false, limiter)                                                             \
    X (Float, maxFilterCutoffLimiter1Slot1, 10000.0f, limiter)                                                         \
    X (Float, maxFilterSlopeLimiter1Slot1, 18.0f, limiter)                                                             \
    X (Float, attackLimiter2Slot1, 0.001f, limiter)                                                                    \
    X (Float, releaseLimiter2Slot1, 20.0f, limiter)                                                                    \
    X (Float, lookaheadLimiter2Slot1, 0.68f, limiter)                                                                  \
    X (Bool, maxFilterEnableLimiter2Slot1, false, limiter)                                                             \
    X (Float, maxFilterCutoffLimiter2Slot1, 10000.0f, limiter)                                                         \
    X (Float, maxFilterSlopeLimiter2Slot1, 18.0f, limiter)                                                             \
    X (Float, thresholdLimiter2Slot1, 0.0f, limiter)                                                                   \
    X (Float, nevoPass1Point0Drive, 0.0f, group3)                                                                      \
    X (Float, nevoPass1Point0Reduction, 0.24f, group3)                                                                 \
    X (Float, nevoPass1Point1Drive, 4.0f, group3)                                                                      \
    X (Float, nevoPass1Point1Reduction, 0.05f, group3)                                                                 \
    X (Float, nevoPass1Point2Drive, 8.0f, group3)                                                                      \
    X (Float, nevoPass1Point2Reduction, 0.12f, group3)                                                                 \
    X (Float, nevoPass1Point3Drive, 12.0f, group3)                                                                     \
    X (Float, nevoPass1Point3Reduction, 0.19f, group3)                                                                 \
    X (Float, nevoPass1Point4Drive, 16.0f, group3)                                                                     \
    X (Float, nevoPass1Point4Reduction, 0.51f, group3)                                                                 \
    X (Float, nevoPass1Point5Drive, 20.0f, group3)                                                                     \
    X (Float, nevoPass1Point5Reduction, 0.68f, group3)                                                                 \
    X (Float, simplePoint0Drive, 0.0f, group3)                                                                         \
    X (Float, simplePoint0Reduction, 0.34f, group3)                                                                    \
    X (Float, simplePoint1Drive, 4.0f, group3)                                                                         \
    X (Float, simplePoint1Reduction, -0.21f, group3)                                                                   \
    X (Float, simplePoint2Drive, 6.0f, group3)                                                                         \
    X (Float, simplePoint2Reduction, -0.38f, group3)                                                                   \
    X (Float, simplePoint3Drive, 11.0f, group3)                                                                        \
    X (Float, simplePoint3Reduction, -0.41f, group3)                                                                   \
    X (Float, simplePoint4Drive, 16.0f, group3)                                                                        \
    X (Float, simplePoint4Reduction, 0.12f, group3)                                                                    \
    X (Float, simplePoint5Drive, 20.0f, group3)                                                                        \
    X (Float, simplePoint5Reduction, 0.23f, group3)                                                                    \
    X (Float, standardPoint0Drive, 0.0f, group3)                                                                       \
    X (Float, standardPoint0Reduction, 0.78f, group3)                                                                  \
    X (Float, standardPoint1Drive, 4.0f, group3)                                                                       \
    X (Float, standardPoint1Reduction, -0.05f, group3)                                                                 \
    X (Float, standardPoint2Drive, 8.0f, group3)                                                                       \
    X (Float, standardPoint2Reduction, -0.57f, group3)                                                                 \
    X (Float, standardPoint3Drive, 12.0f, group3)                                                                      \
    X (Float, standardPoint3Reduction, -0.74f, group3)                                                                 \
    X (Float, standardPoint4Drive, 16.0f, group3)                                                                      \
    X (Float, standardPoint4Reduction, -0.45f, group3)                                                                 \
    X (Float, standardPoint5Drive, 20.0f, group3)                                                                      \
    X (Float, standardPoint5Reduction, -0.3f, group3)                                                                  \
    X (Float, enhancedPoint0Drive, 0.0f, group3)                                                                       \
    X (Float, enhancedPoint0Reduction, 0.98f, group3)                                                                  \
    X (Float, enhancedPoint1Drive, 4.0f, group3)                                                                       \
    X (Float, enhancedPoint1Reduction, 0.24f, group3)                                                                  \
    X (Float, enhancedPoint2Drive, 8.0f, group3)                                                                       \
    X (Float, enhancedPoint2Reduction, -0.05f, group3)                                                                 \
    X (Float, enhancedPoint3Drive, 12.0f, group3)                                                                      \
    X (Float, enhancedPoint3Reduction, 0.02f, group3)                                                                  \
    X (Float, enhancedPoint4Drive, 15.0f, group3)                                                                      \
    X (Float, enhancedPoint4Reduction, 0.29f, group3)                                                                  \
    X (Float, enhancedPoint5Drive, 20.0f, group3)                                                                      \
    X (Float, enhancedPoint5Reduction, 0.43f, group3)                                                                  \
    X (Bool, enabledSimpleLimiter1Slot1, false, limiter)                                                               \
    X (Float, kneeWidthSimpleLimiter1Slot1, 0.0f, limiter)                                                             \
    X (Float, attackSimpleLimiter1Slot1, 0.02f, limiter)                                                               \
    X (Float, releaseSimpleLimiter1Slot1, 40.0f, limiter)                                                              \
    X (Float, lookaheadSimpleLimiter1Slot1, 0.3f, limiter)                                                             \
    X (Bool, enabledSimpleLimiter2Slot1, false, limiter)                                                               \
    X (Float, thresholdSimpleLimiter2Slot1, 0.0f, limiter)                                                             \
    X (Float, kneeWidthSimpleLimiter2Slot1, 10.0f, limiter)                                                            \
    X (Float, attackSimpleLimiter2Slot1, 0.02f, limiter)                                                               \
    X (Float, releaseSimpleLimiter2Slot1, 20.0f, limiter)                                                              \
    X (Float, lookaheadSimpleLimiter2Slot1, 0.68f, limiter)                                                            \
    X (Float, standardLookaheadL1S1, 1.2f, limiter)                                                                    \
    X (Float, standardAttackL1S1, 0.16f, limiter)                                                                      \
    X (Float, standardReleaseL1S1, 9.0f, limiter)                                                                      \
    X (Float, standardSmoothAmountL1S1, 0.1f, limiter)                                                                 \
    X (Float, standardAutoEnvTransL1S1, 18.0f, limiter)                                                                \
    X (Bool, standardAutoEnvEnabledL1S1, false, limiter)                                                               \
    X (Bool, standardAutoReleaseEnabledL1S1, false, limiter)                                                           \
    X (Int, standardAutoEnvModeL1S1, 1, limiter)                                                                       \
    X (Float, standardThresholdL2S1, 0.0f, limiter)                                                                    \
    X (Float, standardLookaheadL2S1, 1.2f, limiter)                                                                    \
    X (Float, standardAttackL2S1, 0.16f, limiter)                                                                      \
    X (Float, standardReleaseL2S1, 9.0f, limiter)                                                                      \
    X (Float, standardSmoothAmountL2S1, 0.5f, limiter)                                                                 \
    X (Float, standardAutoEnvTransL2S1, 10.0f, limiter)                                                                \
    X (Bool, standardAutoEnvEnabledL2S1, false, limiter)                                                               \
    X (Bool, standardAutoReleaseEnabledL2S1, false, limiter)                                                           \
    X (Int, standardAutoEnvModeL2S1, 0, limiter)                                                                       \
    X (Float, enhancedLookaheadL1S1, 0.62f, limiter)                                                                   \
    X (Float, enhancedAttackL1S1, 0.3f, limiter)                                                                       \
    X (Float, enhancedReleaseL1S1, 18.0f, limiter)                                                                     \
    X (Float, enhancedRunningAvgSizeL1S1, 30.0f, limiter)                                                              \
    X (Float, enhancedRunningAvgWeightL1S1, 0.45f, limiter)                                                            \
    X (Float, enhancedMaxFilterLengthL1S1, 40.0f, limiter)                                                             \
    X (Float, enhancedMaxFilterHoldL1S1, 0.3f, limiter)                                                                \
    X (Float, enhancedThresholdL2S1, 0.0f, limiter)                                                                    \
    X (Float, enhancedLookaheadL2S1, 0.62f, limiter)                                                                   \
    X (Float, enhancedAttackL2S1, 0.3f, limiter)                                                                       \
    X (Float, enhancedReleaseL2S1, 18.0f, limiter)                                                                     \
    X (Float, enhancedRunningAvgSizeL2S1, 30.0f, limiter)                                                              \
    X (Float, enhancedRunningAvgWeightL2S1, 0.45f, limiter)                                                            \
    X (Float, enhancedMaxFilterLengthL2S1, 40.0f, limiter)                                                             \
    X (Float, enhancedMaxFilterHoldL2S1, 0.3f, limiter)                                                                \
    X (Bool, isNevoMaxFilter, false, limiter)                                                                          \
    X (WholeFloat, nevoMaxFilterBufferLength, 30.0f, limiter)                                                          \
    X (WholeFloat, nevoMaxFilterHoldSamples, 1.0f, limiter)                                                            \
    X (Bool, safety_enabled, false, leveling)                                                                          \
    X (Float, safety_attack, 0.0001f, leveling)                                                                        \
    X (Float, safety_release, 20.0f, leveling)                                                                         \
    X (Float, safety_knee, 0.0f, leveling)                                                                             \
    R (Float, spareFloat, 0.5f)                                                                                        \
    X (Bool, inputLevelingEnabled, false, leveling)                                                                    \
    X (Int, inputBlockSize, 64, leveling)                                                                              \
    X (Int, inputOverlap, 16, leveling)                                                                                \
    X (Float, inputPeakSmoother, 0.1f, leveling)                                                                       \
    X (Float, inputRmsSmoother, 0.1f, leveling)                                                                        \
    X (Float, inputLimiterRelease, 0.01f, leveling)                                                                    \
    X (Float, inMaxGainDb, 12.0f, leveling)                                                                            \
    X (Float, inMinGainDb, -12.0f, leveling)                                                                           \
    X (Float, inCrestComp, 0.35f, leveling)                                                                            \
    X (Float, adaptTargetPercent, 1.0f, leveling)                                                                      \
    X (Float, adaptEvalIntervalMs, 50.0f, leveling)                                                                    \
    X (Float, adaptRampRateDbSec, 0.5f, leveling)                                                                      \
    X (Float, adaptVelocityFloor, 0.0f, leveling)                                                                      \
    X (Float, adaptMaxDriveDb, 12.0f, leveling)                                                                        \
    R (Word, spareWord0, 0u)                                                                                           \
    X (Float, peakAdaptThreshold, 1.0f, leveling)                                                                      \
    X (Bool, adaptPeakGateMode, true, leveling)                                                                        \
    X (Float, adaptBaselineMs, 5000.0f, leveling)                                                                      \
    X (Float, adaptShortWindowMs, 3000.0f, leveling)                                                                   \
    X (Float, adaptIntegratedWindowMs, 30000.0f, leveling)                                                             \
    X (Float, adaptLongWindowMs, 120000.0f, leveling)                                                                  \
    X (Float, adaptAccelThreshold, 1.7f, leveling)                                                                     \
    X (Int, adaptGrEngagementEvals, 2, leveling)                                                                       \
    X (Float, adaptGrEngagementDb, 0.07f, leveling)                                                                    \
    X (Float, adaptWeightA1Momentary, 1.0f, leveling)                                                                  \
    X (Float, adaptWeightBRms, 0.7f, leveling)                                                                         \
    X (Float, adaptWeightBMomentary, 1.0f, leveling)                                                                   \
    X (Float, adaptWeightCRms, 1.5f, leveling)                                                                         \
    X (Float, adaptWeightCMomentary, 1.0f, leveling)                                                                   \
    R (Word, spareWord1, 0u)                                                                                           \
    X (Int, adaptShadowAnalysisMode, 1, leveling)                                                                      \
    X (Bool, outputLevelingEnabled, false, leveling)                                                                   \
    X (Int, outputBlockSize, 32, leveling)                                                                             \
    X (Int, outputOverlap, 16, leveling)                                                                               \
    X (Float, outputPeakSmoother, 0.73f, leveling)                                                                     \
    X (Float, outputRmsSmoother, 0.37f, leveling)                                                                      \
    X (Float, outputLimiterRelease, 0.1f, leveling)                                                                    \
    X (Float, outMaxGainDb, 12.0f, leveling)                                                                           \
    X (Float, outMinGainDb, -12.0f, leveling)                                                                          \
    X (Float, outCrestComp, 0.8f, leveling)                                                                            \
    X (Int, softSafetyAlgorithm, 0, leveling)                                                                          \
    X (Float, softSafetyPeakSmootherMVP2, 0.1f, leveling)                                                              \
    X (Float, softSafetyRmsSmootherMVP2, 0.1f, leveling)                                                               \
    X (Float, softSafetyLimiterReleaseMVP2, 0.01f, leveling)                                                           \
    X (Int, softSafetyReferenceMode, 2, leveling)                                                                      \
    X (Float, softSafetyDeadband, 0.0f, leveling)                                                                      \
    X (Float, softSafetyHoldMs, 0.0f, leveling)                                                                        \
    X (Float, softSafetyLookaheadMs, 0.0f, leveling)                                                                   \
    X (Float, softSafetyCrestBias, 1.0f, leveling)                                                                     \
    X (Float, softSafetyExploitAmount, 0.0f, leveling)                                                                 \
    X (Bool, tone, false, main)                                                                                        \
    X (Float, tone_balance, 0.48f, main)                                                                               \
    X (Float, frequency_response, 0.3f, main)                                                                          \
    X (Float, reconstruction_freq_power, 1.0f, main)                                                                   \
    X (Int, reconstruction_method, 1, main)                                                                            \
    X (Float, freq_attack_scale, 0.05f, main)                                                                          \
    X (Float, freq_release_scale, 0.05f, main)                                                                         \
    X (Bool, attackReleaseScaleNew, false, main)                                                                       \
    X (Bool, useMathFunctions, false, group3)                                                                          \
    X (Float, driveReductionScale, 0.0f, group3)                                                                       \
    X (Bool, nav1_button, true, limiter)                                                                               \
    X (Bool, nav2_button, true, limiter)                                                                               \
    X (Bool, nav3_button, false, limiter)                                                                              \
    X (Bool, nav4_button, false, limiter)                                                                              \
    X (Bool, nav5_button, false, limiter)                                                                              \
    X (Bool, nav6_button, false, limiter)                                                                              \
    X (Bool, nav7_button, false, limiter)                                                                              \
    X (Bool, nav8_button, true, limiter)                                                                               \
    X (Bool, right_column_open, false, limiter)                                                                        \
    X (Bool, lissajousButton, false, limiter)                                                                          \
    X (Bool, polarSampleButton, false, limiter)                                                                        \
    X (Bool, polarLevelButton, false, limiter)                                                                         \
    X (Bool, spectrumButton, false, limiter)                                                                           \
    X (Bool, accountButton, false, limiter)                                                                            \
    X (Bool, globalNavButton, true, limiter)                                                                           \
    X (Bool, pass2NavButton, false, limiter)                                                                           \
    X (Bool, autoNavButton, false, limiter)                                                                            \
    X (Bool, safetyNavButton, false, limiter)                                                                          \
    X (Bool, input_lock, false, limiter)                                                                               \
    X (Bool, output_lock, false, limiter)                                                                              \
    X (Bool, drive_lock, false, limiter)                                                                               \
    X (Bool, bgAnimationPaused, true, limiter)                                                                         \
    X (Int, backgroundStyle, 22, limiter)                                                                              \
    X (Bool, force_reset, false, limiter)                                                                              \
    X (Int, reset_level, 1, limiter)                                                                                   \
    R (Float, spareUnity0, 1.0f)                                                                                       \
    R (Float, spareUnity1, 1.0f)                                                                                       \
    R (Float, spareUnity2, 1.0f)                                                                                       \
    R (Float, spareUnity3, 1.0f)                                                                                       \
    R (Float, spareUnity4, 1.0f)                                                                                       \
    R (WordArray, spareWords, 0u)                                                                                      \
    R (Bool, spareFlag, false)                                                                                         \
    R (Word, spareWord2, 0u)

/** The dispatch groups of ParameterUpdateManager, asked in this order. */
enum class ParameterGroup
{
    // Covers threshold, input, output, drive, ch_link and the tone values, plus a few display
    // choices such as language_selection and tooltip_enabled. The enumerators must be spelled like
    // the last word of the list's X entries, because the visiting macro places that word after
    // ParameterGroup::. Renaming one here without the entries stops the build.
    main,
    // Covers the safety_, input and output leveling, adapt and softSafety values. The group
    // follows from an entry's last word and not from the field's prefix: safetyNavButton sounds as
    // if it belonged here, but its entry names limiter.
    leveling,
    // Covers the timing, filter and threshold values of the individual limiters and the bypass
    // flags, and also view settings such as spectrogram_yaw, the nav buttons and backgroundStyle.
    // thresholdLimiter2Slot1 is in this group, while the plain threshold is in main.
    limiter,
    // Covers four curves of six points (nevoPass1, simple, standard, enhanced) with a Drive and a
    // Reduction per point, 4 x 6 x 2 = 48 fields, and with useMathFunctions and
    // driveReductionScale 50 in all. In each curve the default Drive values rise from 0 to 20,
    // while a Reduction may be negative, as simplePoint1Reduction is at -0.21. The record stores
    // each point by itself and does not keep the drives in rising order when they change.
    group3
};

namespace SnapshotField
{
using Float = std::atomic<float>;
using WholeFloat = std::atomic<float>;
using Int = std::atomic<std::int32_t>;
using Bool = std::atomic<bool>;
using Word = std::atomic<std::uint32_t>;
using WordArray = std::array<std::atomic<std::uint32_t>, 32>;

// An atomic that is not lock-free may be built on a hidden lock, and the audio thread could then
// wait for whichever thread holds it. Checking here turns a platform with that property into a
// build error. WholeFloat needs no check of its own because it is the same type as Float, and
// WordArray is covered through Word, its element type. A new kind with another value type, a
// double for example, has to be added to this condition.
static_assert (Float::is_always_lock_free && Int::is_always_lock_free && Bool::is_always_lock_free &&
               Word::is_always_lock_free);
} // namespace SnapshotField

/**
    A plain record of the parameter values the block pipeline reads, one atomic per field.

    Parameter listeners store into the update manager's working record on whatever thread changed
    the value; the audio thread copies the record field by field at the start of every block. A copy
    is consistent per field, never torn within one, but may mix old and new values across fields.
*/
struct ParameterSnapshot
{
// Turns one entry into one member with its default: X (Float, ch_link, 0.0f, main) becomes
// SnapshotField::Float ch_link { 0.0f }; in the record. The dots swallow the group, which X
// entries carry and R entries lack, so one macro serves both. The kind is looked up in
// SnapshotField, so a new kind needs an alias there first.
#define ORVALENT_DECLARE_FIELD(kind, name, initial, ...) SnapshotField::kind name { initial };
    // A new record holds every default before any parameter has reported. For spareWords, { 0u }
    // sets the first of the 32 elements and the language zeroes the rest; a nonzero default there
    // would reach the first element only. The members do not apply the rules of their kind: a raw
    // 0.3f stored into a Bool field would become true, since C++ turns any nonzero number into
    // true, where the rule of the list asks for false. The storing side therefore has to convert
    // first, and for WholeFloat it has to truncate.
    ORVALENT_PARAMETER_SNAPSHOT_FIELDS (ORVALENT_DECLARE_FIELD, ORVALENT_DECLARE_FIELD)
#undef ORVALENT_DECLARE_FIELD

    ParameterSnapshot() = default;
    // Atomics cannot be copied, so the implicit copy would be unavailable anyway; the explicit ban
    // states it as a rule. It also means that there is no implicit move, so a record cannot be
    // passed by value or kept in a container that relocates its elements. Declaring this
    // constructor removes the implicit default one, which is why that one is defaulted explicitly
    // above.
    ParameterSnapshot (const ParameterSnapshot&) = delete;
    // With assignment ruled out, a transfer has to be written as copyTo into a record that already
    // exists. The cost, a long run of atomic loads and stores, then stays visible at the call.
    ParameterSnapshot& operator= (const ParameterSnapshot&) = delete;

    /** Copies every field into the destination, one relaxed atomic load and store each; no allocation. */
    void copyTo (ParameterSnapshot& destination) const noexcept
    {
// The bare name is this record's member and destination.name is the same member of the target, so
// the two sides cannot be mismatched. The kind is not used: overload resolution picks the single
// or the array copyField from the member's type. The default and, where there is one, the group
// fall into the dots.
#define ORVALENT_COPY_FIELD(kind, name, ...) copyField (name, destination.name);
        // Relaxed order suffices because no field vouches for another. Suppose
        // nevoPass1Point1Drive goes from 4 to 5 and nevoPass1Point1Reduction from 0.05 to 0.1
        // while this runs: the copy can hold 5 together with 0.05, and a later copy, made once
        // both stores are visible, holds 5 and 0.1. Code that reads related fields has to tolerate
        // such a mixed pair. The whole list is copied on each call, whether or not anything
        // changed, so the amount of work stays the same.
        ORVALENT_PARAMETER_SNAPSHOT_FIELDS (ORVALENT_COPY_FIELD, ORVALENT_COPY_FIELD)
#undef ORVALENT_COPY_FIELD
    }

    /** Calls visitor (identifier, group, value as float) for every field a parameter writes. */
    template <typename Visitor>
    void forEachParameterField (Visitor&& visitor) const
    {
// X (Int, typeLimiter2Slot1, 1, limiter) becomes, at its default, visitor ("typeLimiter2Slot1",
// ParameterGroup::limiter, 1.0f). The identifier is the field's own spelling, so renaming a field
// changes the identifier handed out and breaks the match with the parameter of the old name. The
// text is a string literal and lives as long as the program, so a visitor may keep the pointer. A
// Bool arrives as 0 or 1; an Int arrives exactly up to a magnitude of 16,777,216, beyond which a
// float may round it.
#define ORVALENT_VISIT_FIELD(kind, name, initial, group)                                                               \
    visitor (#name, ParameterGroup::group, static_cast<float> (name.load (std::memory_order_relaxed)));
// R entries have three arguments and no group, so the visiting macro, which takes exactly four,
// could not expand them. This one accepts any arguments and produces nothing. It also keeps
// spareWords away from the load and the cast to float, which an array does not support.
#define ORVALENT_SKIP_FIELD(...)
        // The calls follow list order, which mixes the groups: language_selection (main) stands
        // between factory_drive_mode and waveformInputRaw (both limiter). A visitor interested in
        // one group has to test the group argument. The visitor is called as a plain lvalue and
        // not forwarded, because a forwarded temporary could be left moved-from after the first
        // call. Each value is loaded just before its own call, so a change made during the walk
        // may show up in the calls still to come.
        ORVALENT_PARAMETER_SNAPSHOT_FIELDS (ORVALENT_VISIT_FIELD, ORVALENT_SKIP_FIELD)
#undef ORVALENT_VISIT_FIELD
#undef ORVALENT_SKIP_FIELD
    }

private:
    // Chosen for single fields. Value is deduced from both arguments, so source and target must
    // hold the same type and no silent conversion can slip in. The references are required, since
    // an atomic cannot be passed by value.
    template <typename Value>
    static void copyField (const std::atomic<Value>& from, std::atomic<Value>& to) noexcept
    {
        // The load and the store are two separate steps. If the source changes between them, the
        // target receives the older value and the next copy brings the newer one. A second thread
        // writing the same target could have its value overwritten here, so a destination should
        // have one writer at a time.
        to.store (from.load (std::memory_order_relaxed), std::memory_order_relaxed);
    }

    // Serves spareWords, the one array in the list: an array of atomics has no usable assignment,
    // so its elements have to be copied one at a time. Both lengths are deduced into the same
    // size, so arrays of different lengths fail to compile. Sharing the name with the overload
    // above spares the copy macro a special case for arrays.
    template <typename Value, std::size_t size>
    static void copyField (const std::array<std::atomic<Value>, size>& from,
                           std::array<std::atomic<Value>, size>& to) noexcept
    {
        // Each element is a single atomic, so the inner call resolves to the overload above and
        // does not recurse. For spareWords i runs from 0 to 31. The elements are as independent of
        // each other as the fields are, so a copy may mix older and newer ones.
        for (std::size_t i = 0; i < size; ++i)
            copyField (from[i], to[i]);
    }
};

/**
    A single-producer, single-consumer ring of eight snapshots for optional observers; one slot stays
    free, so it holds at most seven. The producer (the audio thread) calls push, one consumer calls
    pop; clear runs while neither side is active.
*/
struct ParameterSnapshotQueue
{
    // Must stay a power of two, because the indices wrap by masking with numSlots - 1, here 7
    // (binary 111). With 6 the mask would be 5 (binary 101), and the step from index 1 would give
    // 2 & 5 = 0, so slots 2 to 5 would not be reached. With 16 the ring could hold fifteen
    // snapshots, at the price of eight more full records inside the object.
    static constexpr std::uint64_t numSlots = 8;

    // The records live inside the queue and are built once with it, so push and pop only overwrite
    // fields and allocate nothing. The slots from readIndex up to, but not including, writeIndex
    // belong to the consumer, the others to the producer; this split keeps the two threads off the
    // same record. As the records cannot be copied, neither can the queue.
    std::array<ParameterSnapshot, numSlots> slots;
    // The slot the next push fills, kept already wrapped in the range 0 to 7. The number waiting
    // is (writeIndex - readIndex) & 7: with 2 here and 6 in readIndex that is 4, namely slots 6,
    // 7, 0 and 1. The unsigned type makes the subtraction wrap around instead of going negative.
    std::atomic<std::uint64_t> writeIndex { 0 };
    // The slot the next pop reads. Equal indices mean empty, which is why one slot has to stay
    // free: if push could fill the eighth, the indices would meet, and a full ring would look
    // empty.
    std::atomic<std::uint64_t> readIndex { 0 };

    /** Copies the snapshot in; false, with nothing written, when the queue is full. */
    bool push (const ParameterSnapshot& snapshot) noexcept
    {
        // Relaxed is enough, because while the queue is in use the producer alone stores this
        // index and so reads back its own last value. Two threads pushing at once could both get
        // the same w and write into the same slot.
        const auto w = writeIndex.load (std::memory_order_relaxed);
        // From w = 3 this gives 4; from w = 7 it gives 8 & 7 = 0, back to the first slot. It is
        // worked out before the copy because the test for a full ring needs it as well.
        const auto next = (w + 1) & (numSlots - 1);
        // With readIndex at 0 and w at 7, next is 0: slots 0 to 6 are waiting and slot 7 is the
        // free one. The acquire pairs with the release in pop, so once the index is seen to have
        // moved past a slot, the consumer has finished reading it. An outdated index can only
        // refuse a push that would just have fitted; it cannot let an unread slot be overwritten.
        // The queue keeps nothing of a refused snapshot, so with a slow consumer the older ones
        // stay and the newest are missing.
        if (next == readIndex.load (std::memory_order_acquire))
            return false;

        // Has to come before the index is stored: until then the consumer cannot reach this slot,
        // so it cannot meet a record that is only partly filled. If the source is still being
        // written by other threads, the slot keeps whatever mix of old and new values this copy
        // caught.
        snapshot.copyTo (slots[w]);
        // Publishes the slot. The field stores are relaxed, and the release is what makes them
        // visible to a consumer that reads the new index with acquire. With a relaxed store here,
        // a weakly ordered processor such as ARM could show the consumer the new index together
        // with old field values.
        writeIndex.store (next, std::memory_order_release);
        // True says that the snapshot is in the ring, not that the consumer has taken it.
        return true;
    }

    /** Copies the oldest snapshot out; false when the queue is empty. */
    bool pop (ParameterSnapshot& destination) noexcept
    {
        // The mirror of push: while the queue is in use the consumer alone stores this index, so a
        // relaxed load returns its own last value. With two consumers, both could read the same r
        // and receive the same snapshot twice.
        const auto r = readIndex.load (std::memory_order_relaxed);
        // The acquire pairs with the release in push, so when the indices differ, the fields of
        // slot r are completely visible. A push that finishes just after this load is found by the
        // next call. When the ring is empty the destination keeps its previous contents, so the
        // caller has to check the result before treating the record as new.
        if (r == writeIndex.load (std::memory_order_acquire))
            return false;

        // Has to finish before readIndex moves, since the producer may overwrite the slot from
        // then on. The caller's record is separate from the ring, so later pushes do not touch it.
        slots[r].copyTo (destination);
        // Hands the slot back to the producer; the release keeps the reads of the copy ahead of
        // the new index. From r = 7 the index returns to 0. In a full ring with writeIndex at 7
        // and readIndex at 0, this store moves readIndex to 1, and the next push, whose next is 0,
        // goes through again.
        readIndex.store ((r + 1) & (numSlots - 1), std::memory_order_release);
        // One call takes one snapshot. A consumer that wants to drain the ring calls until it gets
        // false; the last record it received is then the most recent one.
        return true;
    }

    // Empties the ring by making the indices equal; any common value from 0 to 7 would do. The
    // records are not wiped, but their old contents are out of reach, because push rewrites a slot
    // before pop can get to it.
    void clear() noexcept
    {
        // Between these two stores the ring is in a false state. With readIndex at 5, a writeIndex
        // of 0 means (0 - 5) & 7 = 3 waiting snapshots, and a consumer running at that moment
        // would take slots 5, 6 and 7 whatever they hold. This is why both sides have to be at
        // rest.
        writeIndex.store (0);
        // The function neither stops the two threads nor waits for them; the caller has to do
        // that. The stores use the default, strongest memory order, whose extra cost does not
        // matter here because no block is waiting on them.
        readIndex.store (0);
    }
};

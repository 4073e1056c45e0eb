/*
 * Holds the main parameters in one macro list, which is expanded twice: once into named identifier
 * constants and once into an array of rows. The parameter layout walks the array and builds one
 * parameter per row, and code elsewhere names a parameter through its constant. Because both come
 * from the same list, a constant and its row cannot drift apart. The order of the list is the
 * order of the array, and the lookup at the end turns an identifier back into that position. A row
 * added or removed also needs the asserted count changed.
 */
#pragma once

#include "dsp/ParameterIdentifier.h"

#include <cstddef>
#include <iterator>

/**
    The main parameter tree, one row per parameter in layout order (the host's order):

        X (name, identifier, display name, class, minimum, maximum, default, range, choices, listened)

    Classes: Float, Int, Bool and Choice are the framework's; Meta... report themselves as meta
    parameters, NonAuto... as not automatable; Language is the interface language's integer, made by
    addCurrentLanguageParameter. Floats have a linear range with interval 0.01 (Linear) or the output
    stages' release range (Release); integers step by 1; a choice's range is 0 .. choices - 1, its
    choices separated by "|"; a boolean's default is 0 or 1. Listened rows are the ones the
    processor's parameter listener follows into the snapshot. Every identifier has version hint 0.
*/
#define ORVALENT_MAIN_PARAMETERS(X)                                                                                    \
    X (input, "input", "Input", Float, -20.0f, 20.0f, 0.0f, Linear, "", true)                                          \
    X (output, "output", "Output", Float, -20.0f, 20.0f, 0.0f, Linear, "", true)                                       \
    X (drive, "drive", "Drive", Float, 0.0f, 20.0f, 0.0f, Linear, "", true)                                            \
    X (threshold, "threshold", "Threshold", Float, -30.0f, 0.0f, 0.0f, Linear, "", true)                               \
    X (chLink, "ch_link", "Ch Link", Float, 0.0f, 1.0f, 0.0f, Linear, "", true)                                        \
    X (bypass, "bypass", "Bypass", Choice, 0, 1, 0, Linear, "in|out", true)                                            \
    X (limiterBypass, "limiter_bypass", "Limiter Bypass", MetaBool, 0, 1, 0, Linear, "", true)                         \
    X (tone, "tone", "Tone", Bool, 0, 1, 0, Linear, "", true)                                                          \
    X (useMathFunctions, "useMathFunctions", "Use Math Functions", Bool, 0, 1, 0, Linear, "", true)                    \
    X (driveReductionScale, "driveReductionScale", "Drive Reduction Scale", Float, -5.0f, 2.0f, 0.0f, Linear, "",      \
       true)                                                                                                           \
    X (typeLimiter1Slot1, "typeLimiter1Slot1", "Limiter 1 Type", MetaChoice, 0, 3, 0, Linear,                          \
       "NEVO PASS1|SIMPLE|STANDARD|ENHANCED", true)                                                                    \
    X (typeLimiter2Slot1, "typeLimiter2Slot1", "Limiter 2 Type", MetaChoice, 0, 3, 1, Linear,                          \
       "NEVO PASS1|SIMPLE|STANDARD|ENHANCED", true)                                                                    \
    X (safetyEnabled, "safety_enabled", "Safety Enabled", Bool, 0, 1, 0, Linear, "", true)                             \
    X (safetyAttack, "safety_attack", "Safety Attack", Float, 0.0f, 5.0f, 0.0001f, Linear, "", true)                   \
    X (safetyRelease, "safety_release", "Safety Release", Float, 1.0f, 500.0f, 20.0f, Linear, "", true)                \
    X (safetyKnee, "safety_knee", "Safety Knee", Float, 0.0f, 12.0f, 0.0f, Linear, "", true)                           \
    X (inputLevelingEnabled, "inputLevelingEnabled", "Input Leveling Enabled", MetaBool, 0, 1, 0, Linear, "", true)    \
    X (inputBlockSize, "inputBlockSize", "Input Block Size", Int, 16, 4096, 64, Linear, "", true)                      \
    X (inputOverlap, "inputOverlap", "Input Overlap", Int, 16, 2048, 16, Linear, "", true)                             \
    X (inputPeakSmoother, "inputPeakSmoother", "Input Peak Smoother", Float, 0.0f, 1.0f, 0.1f, Linear, "", true)       \
    X (inputRmsSmoother, "inputRmsSmoother", "Input RMS Smoother", Float, 0.0f, 1.0f, 0.1f, Linear, "", true)          \
    X (inputLimiterRelease, "inputLimiterRelease", "Input Limiter Release", Float, 0.001f, 0.5f, 0.01f, Linear, "",    \
       true)                                                                                                           \
    X (inMaxGainDb, "inMaxGainDb", "Input Max Gain", Float, -12.0f, 12.0f, 12.0f, Linear, "", true)                    \
    X (inMinGainDb, "inMinGainDb", "Input Min Gain", Float, -12.0f, 12.0f, -12.0f, Linear, "", true)                   \
    X (inCrestComp, "inCrestComp", "Input Crest Compensation", Float, 0.0f, 1.0f, 0.35f, Linear, "", true)             \
    X (adaptTargetPercent, "adaptTargetPercent", "Adaptive Target %", Float, 0.0f, 2.0f, 1.0f, Linear, "", true)       \
    X (adaptEvalIntervalMs, "adaptEvalIntervalMs", "Adaptive Eval Interval", Float, 5.0f, 100.0f, 50.0f, Linear, "",   \
       true)                                                                                                           \
    X (adaptRampRateDbSec, "adaptRampRateDbSec", "Adaptive Ramp Rate", Float, 0.1f, 5.0f, 0.5f, Linear, "", true)      \
    X (adaptVelocityFloor, "adaptVelocityFloor", "Adaptive Velocity Floor", Float, 0.0f, 0.5f, 0.0f, Linear, "", true) \
    X (adaptMaxDriveDb, "adaptMaxDriveDb", "Adaptive Max Drive", Float, 0.0f, 24.0f, 12.0f, Linear, "", true)          \
    X (peakAdaptThreshold, "peakAdaptThreshold", "Peak Adapt Threshold", Float, 0.8f, 1.0f, 1.0f, Linear, "", true)    \
    X (adaptPeakGateMode, "adaptPeakGateMode", "Peak Gate Clamp Mode", Bool, 0, 1, 1, Linear, "", true)                \
    X (adaptBaselineMs, "adaptBaselineMs", "Adaptive Baseline", Float, 1000.0f, 60000.0f, 5000.0f, Linear, "", true)   \
    X (adaptShortWindowMs, "adaptShortWindowMs", "Adaptive Short Window", Float, 500.0f, 5000.0f, 3000.0f, Linear, "", \
       true)                                                                                                           \
    X (adaptIntegratedWindowMs, "adaptIntegratedWindowMs", "Adaptive Integrated Window", Float, 10000.0f, 120000.0f,   \
       30000.0f, Linear, "", true)                                                                                     \
    X (adaptLongWindowMs, "adaptLongWindowMs", "Adaptive Long Window", Float, 30000.0f, 600000.0f, 120000.0f, Linear,  \
       "", true)                                                                                                       \
    X (adaptAccelThreshold, "adaptAccelThreshold", "Adaptive Accel Threshold", Float, 0.0f, 5.0f, 1.7f, Linear, "",    \
       true)                                                                                                           \
    X (adaptGrEngagementEvals, "adaptGrEngagementEvals", "Adaptive GR Evaluation Count", Int, 1, 16, 2, Linear, "",    \
       true)                                                                                                           \
    X (adaptGrEngagementDb, "adaptGrEngagementDb", "Adaptive GR Threshold", Float, 0.0f, 1.0f, 0.07f, Linear, "",      \
       true)                                                                                                           \
    X (adaptWeightA1Momentary, "adaptWeightA1Momentary", "Adaptive Weight A1 Momentary", Float, 0.0f, 2.0f, 1.0f,      \
       Linear, "", true)                                                                                               \
    X (adaptWeightBRms, "adaptWeightBRms", "Adaptive Weight B RMS", Float, 0.0f, 2.0f, 0.7f, Linear, "", true)         \
    X (adaptWeightBMomentary, "adaptWeightBMomentary", "Adaptive Weight B Momentary", Float, 0.0f, 2.0f, 1.0f, Linear, \
       "", true)                                                                                                       \
    X (adaptWeightCRms, "adaptWeightCRms", "Adaptive Weight C RMS", Float, 0.0f, 2.0f, 1.5f, Linear, "", true)         \
    X (adaptWeightCMomentary, "adaptWeightCMomentary", "Adaptive Weight C Momentary", Float, 0.0f, 2.0f, 1.0f, Linear, \
       "", true)                                                                                                       \
    X (adaptShadowAnalysisMode, "adaptShadowAnalysisMode", "Adaptive Shadow Analysis Mode", MetaChoice, 0, 1, 1,       \
       Linear, "fast|slow", true)                                                                                      \
    X (outputLevelingEnabled, "outputLevelingEnabled", "Output Leveling Enabled", Bool, 0, 1, 0, Linear, "", true)     \
    X (outputBlockSize, "outputBlockSize", "Output Block Size", Int, 1, 4096, 32, Linear, "", true)                    \
    X (outputOverlap, "outputOverlap", "Output Overlap", Int, 0, 2048, 16, Linear, "", true)                           \
    X (outputPeakSmoother, "outputPeakSmoother", "Output Peak Smoother", Float, 0.0f, 1.0f, 0.73f, Linear, "", true)   \
    X (outputRmsSmoother, "outputRmsSmoother", "Output RMS Smoother", Float, 0.0f, 1.0f, 0.37f, Linear, "", true)      \
    X (outputLimiterRelease, "outputLimiterRelease", "Output Limiter Release", Float, 0.001f, 0.95f, 0.1f, Release,    \
       "", true)                                                                                                       \
    X (outMaxGainDb, "outMaxGainDb", "Output Max Gain", Float, -12.0f, 12.0f, 12.0f, Linear, "", true)                 \
    X (outMinGainDb, "outMinGainDb", "Output Min Gain", Float, -12.0f, 12.0f, -12.0f, Linear, "", true)                \
    X (outCrestComp, "outCrestComp", "Output Crest Compensation", Float, 0.0f, 1.0f, 0.8f, Linear, "", true)           \
    X (softSafetyAlgorithm, "softSafetyAlgorithm", "Soft Safety Algorithm", Int, 0, 1, 0, Linear, "", true)            \
    X (softSafetyPeakSmootherMVP2, "softSafetyPeakSmootherMVP2", "Soft Safety MVP2 Peak Smoother", Float, 0.0f, 1.0f,  \
       0.1f, Linear, "", true)                                                                                         \
    X (softSafetyRmsSmootherMVP2, "softSafetyRmsSmootherMVP2", "Soft Safety MVP2 RMS Smoother", Float, 0.0f, 1.0f,     \
       0.1f, Linear, "", true)                                                                                         \
    X (softSafetyLimiterReleaseMVP2, "softSafetyLimiterReleaseMVP2", "Soft Safety MVP2 Limiter Release", Float,        \
       0.001f, 0.95f, 0.01f, Release, "", true)                                                                        \
    X (softSafetyReferenceMode, "softSafetyReferenceMode", "Soft Safety Reference Mode", Int, 0, 2, 2, Linear, "",     \
       true)                                                                                                           \
    X (softSafetyDeadband, "softSafetyDeadband", "Soft Safety Deadband", Float, 0.0f, 6.0f, 0.0f, Linear, "", true)    \
    X (softSafetyHoldMs, "softSafetyHoldMs", "Soft Safety Hold", Float, 0.0f, 200.0f, 0.0f, Linear, "", true)          \
    X (softSafetyLookaheadMs, "softSafetyLookaheadMs", "Soft Safety Lookahead", Float, 0.0f, 5.0f, 0.0f, Linear, "",   \
       true)                                                                                                           \
    X (softSafetyCrestBias, "softSafetyCrestBias", "Soft Safety Crest Bias", Float, 0.5f, 2.0f, 1.0f, Linear, "",      \
       true)                                                                                                           \
    X (softSafetyExploitAmount, "softSafetyExploitAmount", "Soft Safety Exploit", Float, 0.0f, 1.0f, 0.0f, Linear, "", \
       true)                                                                                                           \
    X (frequencyResponse, "frequency_response", "Frequency Response", Float, 0.0f, 1.0f, 0.3f, Linear, "", true)       \
    X (reconstructionFreqPower, "reconstruction_freq_power", "Recon K Pow", Float, 0.0f, 2.0f, 1.0f, Linear, "", true) \
    X (reconstructionMethod, "reconstruction_method", "Recon Method", MetaChoice, 0, 4, 1, Linear,                     \
       "Minimum|Weighted|RMS|Peak-Aware|Pure Research", true)                                                          \
    X (toneBalance, "tone_balance", "Tone Balance", Float, -1.0f, 1.0f, 0.48f, Linear, "", true)                       \
    X (freqAttackScale, "freq_attack_scale", "Freq Atk Scale", Float, 0.0f, 1.0f, 0.05f, Linear, "", true)             \
    X (freqReleaseScale, "freq_release_scale", "Freq Rel Scale", Float, 0.0f, 1.0f, 0.05f, Linear, "", true)           \
    X (attackReleaseScaleNew, "attackReleaseScaleNew", "Attack Release Scale New", Bool, 0, 1, 0, Linear, "", true)    \
    X (enabledSimpleLimiter1Slot1, "enabledSimpleLimiter1Slot1", "Enabled Simple L1S1", Bool, 0, 1, 0, Linear, "",     \
       true)                                                                                                           \
    X (kneeWidthSimpleLimiter1Slot1, "kneeWidthSimpleLimiter1Slot1", "Knee Width Simple L1S1", Float, 0.0f, 20.0f,     \
       0.0f, Linear, "", true)                                                                                         \
    X (attackSimpleLimiter1Slot1, "attackSimpleLimiter1Slot1", "Attack Simple L1S1", Float, 0.001f, 5.0f, 0.02f,       \
       Linear, "", true)                                                                                               \
    X (releaseSimpleLimiter1Slot1, "releaseSimpleLimiter1Slot1", "Release Simple L1S1", Float, 1.0f, 500.0f, 40.0f,    \
       Linear, "", true)                                                                                               \
    X (lookaheadSimpleLimiter1Slot1, "lookaheadSimpleLimiter1Slot1", "Lookahead Simple L1S1", Float, 0.001f, 15.0f,    \
       0.3f, Linear, "", true)                                                                                         \
    X (enabledSimpleLimiter2Slot1, "enabledSimpleLimiter2Slot1", "Enabled Simple L2S1", Bool, 0, 1, 0, Linear, "",     \
       true)                                                                                                           \
    X (thresholdSimpleLimiter2Slot1, "thresholdSimpleLimiter2Slot1", "Threshold Simple L2S1", Float, -30.0f, 0.0f,     \
       0.0f, Linear, "", true)                                                                                         \
    X (kneeWidthSimpleLimiter2Slot1, "kneeWidthSimpleLimiter2Slot1", "Knee Width Simple L2S1", Float, 0.0f, 20.0f,     \
       10.0f, Linear, "", true)                                                                                        \
    X (attackSimpleLimiter2Slot1, "attackSimpleLimiter2Slot1", "Attack Simple L2S1", Float, 0.001f, 5.0f, 0.02f,       \
       Linear, "", true)                                                                                               \
    X (releaseSimpleLimiter2Slot1, "releaseSimpleLimiter2Slot1", "Release Simple L2S1", Float, 1.0f, 500.0f, 20.0f,    \
       Linear, "", true)                                                                                               \
    X (lookaheadSimpleLimiter2Slot1, "lookaheadSimpleLimiter2Slot1", "Lookahead Simple L2S1", Float, 0.001f, 15.0f,    \
       0.68f, Linear, "", true)                                                                                        \
    X (attackLimiter1Slot1, "attackLimiter1Slot1", "Attack L1S1", Float, 0.001f, 5.0f, 0.02f, Linear, "", true)        \
    X (releaseLimiter1Slot1, "releaseLimiter1Slot1", "Release L1S1", Float, 1.0f, 500.0f, 20.0f, Linear, "", true)     \
    X (lookaheadLimiter1Slot1, "lookaheadLimiter1Slot1", "Lookahead L1S1", Float, 0.001f, 15.0f, 0.68f, Linear, "",    \
       true)                                                                                                           \
    X (maxFilterEnableLimiter1Slot1, "maxFilterEnableLimiter1Slot1", "Max Filter L1S1", Bool, 0, 1, 0, Linear, "",     \
       true)                                                                                                           \
    X (maxFilterCutoffLimiter1Slot1, "maxFilterCutoffLimiter1Slot1", "Max Filter Cutoff L1S1", Float, 50.0f, 20000.0f, \
       10000.0f, Linear, "", true)                                                                                     \
    X (maxFilterSlopeLimiter1Slot1, "maxFilterSlopeLimiter1Slot1", "Max Filter Slope L1S1", Float, 6.0f, 48.0f, 18.0f, \
       Linear, "", true)                                                                                               \
    X (attackLimiter2Slot1, "attackLimiter2Slot1", "Attack L2S1", Float, 0.001f, 5.0f, 0.001f, Linear, "", true)       \
    X (releaseLimiter2Slot1, "releaseLimiter2Slot1", "Release L2S1", Float, 1.0f, 500.0f, 20.0f, Linear, "", true)     \
    X (lookaheadLimiter2Slot1, "lookaheadLimiter2Slot1", "Lookahead L2S1", Float, 0.001f, 15.0f, 0.68f, Linear, "",    \
       true)                                                                                                           \
    X (maxFilterEnableLimiter2Slot1, "maxFilterEnableLimiter2Slot1", "Max Filter L2S1", Bool, 0, 1, 0, Linear, "",     \
       true)                                                                                                           \
    X (maxFilterCutoffLimiter2Slot1, "maxFilterCutoffLimiter2Slot1", "Max Filter Cutoff L2S1", Float, 50.0f, 20000.0f, \
       10000.0f, Linear, "", true)                                                                                     \
    X (maxFilterSlopeLimiter2Slot1, "maxFilterSlopeLimiter2Slot1", "Max Filter Slope L2S1", Float, 6.0f, 48.0f, 18.0f, \
       Linear, "", true)                                                                                               \
    X (standardLookaheadL1S1, "standardLookaheadL1S1", "Standard Lookahead L1S1", Float, 0.001f, 15.0f, 1.2f, Linear,  \
       "", true)                                                                                                       \
    X (standardAttackL1S1, "standardAttackL1S1", "Standard Attack L1S1", Float, 0.001f, 5.0f, 0.16f, Linear, "", true) \
    X (standardReleaseL1S1, "standardReleaseL1S1", "Standard Release L1S1", Float, 1.0f, 100.0f, 9.0f, Linear, "",     \
       true)                                                                                                           \
    X (standardSmoothAmountL1S1, "standardSmoothAmountL1S1", "Standard Smooth L1S1", Float, 0.0f, 1.0f, 0.1f, Linear,  \
       "", true)                                                                                                       \
    X (standardAutoEnvTransL1S1, "standardAutoEnvTransL1S1", "Standard Auto Env Trans L1S1", Float, 1.0f, 50.0f,       \
       18.0f, Linear, "", true)                                                                                        \
    X (standardAutoEnvEnabledL1S1, "standardAutoEnvEnabledL1S1", "Standard Auto Attack L1S1", Bool, 0, 1, 0, Linear,   \
       "", true)                                                                                                       \
    X (standardAutoReleaseEnabledL1S1, "standardAutoReleaseEnabledL1S1", "Standard Auto Release L1S1", Bool, 0, 1, 0,  \
       Linear, "", true)                                                                                               \
    X (standardAutoEnvModeL1S1, "standardAutoEnvModeL1S1", "Standard Auto Env Mode L1S1", Choice, 0, 1, 1, Linear,     \
       "PRE_IN|POST_IN", true)                                                                                         \
    X (standardLookaheadL2S1, "standardLookaheadL2S1", "Standard Lookahead L2S1", Float, 0.001f, 15.0f, 1.2f, Linear,  \
       "", true)                                                                                                       \
    X (standardAttackL2S1, "standardAttackL2S1", "Standard Attack L2S1", Float, 0.001f, 5.0f, 0.16f, Linear, "", true) \
    X (standardReleaseL2S1, "standardReleaseL2S1", "Standard Release L2S1", Float, 1.0f, 100.0f, 9.0f, Linear, "",     \
       true)                                                                                                           \
    X (standardSmoothAmountL2S1, "standardSmoothAmountL2S1", "Standard Smooth L2S1", Float, 0.0f, 1.0f, 0.5f, Linear,  \
       "", true)                                                                                                       \
    X (standardAutoEnvTransL2S1, "standardAutoEnvTransL2S1", "Standard Auto Env Trans L2S1", Float, 1.0f, 50.0f,       \
       10.0f, Linear, "", true)                                                                                        \
    X (standardAutoEnvEnabledL2S1, "standardAutoEnvEnabledL2S1", "Standard Auto Attack L2S1", Bool, 0, 1, 0, Linear,   \
       "", true)                                                                                                       \
    X (standardAutoReleaseEnabledL2S1, "standardAutoReleaseEnabledL2S1", "Standard Auto Release L2S1", Bool, 0, 1, 0,  \
       Linear, "", true)                                                                                               \
    X (standardAutoEnvModeL2S1, "standardAutoEnvModeL2S1", "Standard Auto Env Mode L2S1", Choice, 0, 1, 0, Linear,     \
       "PRE_IN|POST_IN", true)                                                                                         \
    X (enhancedLookaheadL1S1, "enhancedLookaheadL1S1", "Enhanced Lookahead L1S1", Float, 0.001f, 15.0f, 0.62f, Linear, \
       "", true)                                                                                                       \
    X (enhancedAttackL1S1, "enhancedAttackL1S1", "Enhanced Attack L1S1", Float, 0.001f, 5.0f, 0.3f, Linear, "", true)  \
    X (enhancedReleaseL1S1, "enhancedReleaseL1S1", "Enhanced Release L1S1", Float, 1.0f, 100.0f, 18.0f, Linear, "",    \
       true)                                                                                                           \
    X (enhancedRunningAvgSizeL1S1, "enhancedRunningAvgSizeL1S1", "Enhanced Running Avg L1S1", Float, 1.0f, 256.0f,     \
       30.0f, Linear, "", true)                                                                                        \
    X (enhancedRunningAvgWeightL1S1, "enhancedRunningAvgWeightL1S1", "Enhanced Running Avg Weight L1S1", Float, 0.0f,  \
       1.0f, 0.45f, Linear, "", true)                                                                                  \
    X (enhancedMaxFilterLengthL1S1, "enhancedMaxFilterLengthL1S1", "Enhanced Max Filter Length L1S1", Float, 1.0f,     \
       512.0f, 40.0f, Linear, "", true)                                                                                \
    X (enhancedMaxFilterHoldL1S1, "enhancedMaxFilterHoldL1S1", "Enhanced Max Filter Hold L1S1", Float, 0.0f, 10.0f,    \
       0.3f, Linear, "", true)                                                                                         \
    X (enhancedLookaheadL2S1, "enhancedLookaheadL2S1", "Enhanced Lookahead L2S1", Float, 0.001f, 15.0f, 0.62f, Linear, \
       "", true)                                                                                                       \
    X (enhancedAttackL2S1, "enhancedAttackL2S1", "Enhanced Attack L2S1", Float, 0.001f, 5.0f, 0.3f, Linear, "", true)  \
    X (enhancedReleaseL2S1, "enhancedReleaseL2S1", "Enhanced Release L2S1", Float, 1.0f, 100.0f, 18.0f, Linear, "",    \
       true)                                                                                                           \
    X (enhancedRunningAvgSizeL2S1, "enhancedRunningAvgSizeL2S1", "Enhanced Running Avg L2S1", Float, 1.0f, 256.0f,     \
       30.0f, Linear, "", true)                                                                                        \
    X (enhancedRunningAvgWeightL2S1, "enhancedRunningAvgWeightL2S1", "Enhanced Running Avg Weight L2S1", Float, 0.0f,  \
       1.0f, 0.45f, Linear, "", true)                                                                                  \
    X (enhancedMaxFilterLengthL2S1, "enhancedMaxFilterLengthL2S1", "Enhanced Max Filter Length L2S1", Float, 1.0f,     \
       512.0f, 40.0f, Linear, "", true)                                                                                \
    X (enhancedMaxFilterHoldL2S1, "enhancedMaxFilterHoldL2S1", "Enhanced Max Filter Hold L2S1", Float, 0.0f, 10.0f,    \
       0.3f, Linear, "", true)                                                                                         \
    X (isNevoMaxFilter, "isNevoMaxFilter", "NEVO Max Filter", Bool, 0, 1, 0, Linear, "", true)                         \
    X (nevoMaxFilterBufferLength, "nevoMaxFilterBufferLength", "NEVO Max Filter Buffer", Int, 8, 512, 30, Linear, "",  \
       true)                                                                                                           \
    X (nevoMaxFilterHoldSamples, "nevoMaxFilterHoldSamples", "NEVO Max Filter Hold", Int, 1, 256, 1, Linear, "", true) \
    X (buffDefense, "buff_defense", "Buffer Defense", NonAutoBool, 0, 1, 1, Linear, "", true)                          \
    X (fftAttack, "fft_attack", "FFT Attack", NonAutoChoice, 0, 7, 1, Linear,                                          \
       "1ms|10ms|20ms|30ms|40ms|50ms|75ms|100ms", true)                                                                \
    X (fftRelease, "fft_release", "FFT Release", NonAutoChoice, 0, 10, 1, Linear,                                      \
       "10ms|50ms|100ms|150ms|200ms|250ms|300ms|350ms|400ms|450ms|500ms", true)                                        \
    X (fftSize, "fft_size", "FFT Size", NonAutoChoice, 0, 4, 0, Linear, "1024|2048|4096|8192|16384", true)             \
    X (windowType, "window_type", "Window Type", NonAutoChoice, 0, 7, 2, Linear,                                       \
       "Rectangular|Triangular|Hann|Hamming|Blackman|Blackman-Harris|Flat Top|Kaiser", true)                           \
    X (fftAveraging, "fft_averaging", "FFT Averaging", NonAutoChoice, 0, 7, 1, Linear,                                 \
       "0.02|0.1|0.2|0.3|0.5|0.7|0.9|1.0", true)                                                                       \
    X (fftHold, "fft_hold", "FFT Hold", NonAutoFloat, 0.0f, 1000.0f, 0.0f, Linear, "", true)                           \
    X (spectrogramFftSize, "spectrogram_fft_size", "Spectrogram FFT Size", NonAutoChoice, 0, 1, 0, Linear,             \
       "1024|2048", true)                                                                                              \
    X (spectrogramWindowType, "spectrogram_window_type", "Spectrogram Window Type", NonAutoChoice, 0, 7, 2, Linear,    \
       "Rectangular|Triangular|Hann|Hamming|Blackman|Blackman-Harris|Flat Top|Kaiser", true)                           \
    X (spectrogramAveraging, "spectrogram_averaging", "Spectrogram Averaging", NonAutoChoice, 0, 7, 3, Linear,         \
       "0.02|0.1|0.2|0.3|0.5|0.7|0.9|1.0", true)                                                                       \
    X (spectrogramRelease, "spectrogram_release", "Spectrogram Release", NonAutoChoice, 0, 10, 1, Linear,              \
       "10ms|50ms|100ms|150ms|200ms|250ms|300ms|350ms|400ms|450ms|500ms", true)                                        \
    X (spectrogramHistory, "spectrogram_history", "Spectrogram History", NonAutoChoice, 0, 13, 10, Linear,             \
       "30|45|60|75|90|120|150|180|240|300|360|420|480|540", true)                                                     \
    X (spectrogramSlices, "spectrogram_slices", "Spectrogram Slices", NonAutoChoice, 0, 10, 5, Linear,                 \
       "40|60|80|100|120|160|200|240|280|320|360", true)                                                               \
    X (spectrogramFade, "spectrogram_fade", "Spectrogram Fade", NonAutoChoice, 0, 15, 15, Linear,                      \
       "5%|10%|15%|20%|25%|30%|35%|38%|40%|45%|50%|60%|70%|80%|90%|100%", true)                                        \
    X (spectrogramIntensity, "spectrogram_intensity", "Spectrogram Intensity", NonAutoChoice, 0, 6, 6, Linear,         \
       "40%|50%|60%|70%|80%|90%|100%", true)                                                                           \
    X (spectrogramProjection, "spectrogram_projection", "Spectrogram Projection", NonAutoChoice, 0, 1, 1, Linear,      \
       "Classic|True 3D", true)                                                                                        \
    X (spectrogramPlacement, "spectrogram_placement", "Spectrogram Placement", NonAutoChoice, 0, 3, 0, Linear,         \
       "Envelope Grid|Envelope Fit|Front Grid|Front Anchor", true)                                                     \
    X (spectrogramYaw, "spectrogram_yaw", "Spectrogram Yaw", NonAutoFloat, -180.0f, 180.0f, -60.0f, Linear, "", true)  \
    X (spectrogramPitch, "spectrogram_pitch", "Spectrogram Pitch", NonAutoFloat, -180.0f, 180.0f, 25.0f, Linear, "",   \
       true)                                                                                                           \
    X (spectrogramRoll, "spectrogram_roll", "Spectrogram Roll", NonAutoFloat, 0.0f, 360.0f, 0.0f, Linear, "", true)    \
    X (spectrogramDepth, "spectrogram_depth", "Spectrogram Depth", NonAutoFloat, 0.0f, 540.0f, 320.0f, Linear, "",     \
       true)                                                                                                           \
    X (spectrogramPerspective, "spectrogram_perspective", "Spectrogram Perspective", NonAutoFloat, 0.5f, 2.5f, 1.15f,  \
       Linear, "", true)                                                                                               \
    X (spectrogramDbFloor, "spectrogram_db_floor", "Spectrogram dB Floor", NonAutoChoice, 0, 4, 3, Linear,             \
       "-40|-60|-80|-100|-120", true)                                                                                  \
    X (polarSampleYaw, "polar_sample_yaw", "Polar Sample Yaw", NonAutoFloat, -180.0f, 180.0f, 0.0f, Linear, "", false) \
    X (polarSamplePitch, "polar_sample_pitch", "Polar Sample Pitch", NonAutoFloat, -180.0f, 180.0f, 18.0f, Linear, "", \
       false)                                                                                                          \
    X (polarSampleRoll, "polar_sample_roll", "Polar Sample Roll", NonAutoFloat, 0.0f, 360.0f, 0.0f, Linear, "", false) \
    X (polarSamplePerspective, "polar_sample_perspective", "Polar Sample Perspective", NonAutoFloat, 0.5f, 2.5f,       \
       1.15f, Linear, "", false)                                                                                       \
    X (polarSample3d, "polar_sample_3d", "Polar Sample 3D", NonAutoBool, 0, 1, 0, Linear, "", false)                   \
    X (windowWidth, "windowWidth", "Window Width", NonAutoFloat, 760.0f, 1100.0f, 760.0f, Linear, "", true)            \
    X (windowHeight, "windowHeight", "Window Height", NonAutoFloat, 650.0f, 800.0f, 650.0f, Linear, "", true)          \
    X (partyMode, "party_mode", "Party Mode", NonAutoFloat, 0.0f, 1.0f, 1.0f, Linear, "", true)                        \
    X (controlPanelWidthIncrement, "controlPanelWidthIncrement", "Control Panel Width", NonAutoMetaChoice, 0, 5, 1,    \
       Linear, "230|330|430|530|630|730", true)                                                                        \
    X (yAxisRange, "yAxisRange", "Y-Axis Range", NonAutoChoice, 0, 4, 4, Linear, "-20|-40|-60|-80|-100", true)         \
    X (waveformYRange, "waveform_y_range", "Waveform Y Range", NonAutoFloat, 0.0f, 9.0f, 2.0f, Linear, "", true)       \
    X (waveformInputRaw, "waveformInputRaw", "Waveform Input Raw", NonAutoBool, 0, 1, 0, Linear, "", true)             \
    X (waveformOutput, "waveformOutput", "Waveform Output", NonAutoBool, 0, 1, 1, Linear, "", true)                    \
    X (waveformGainReduction, "waveformGainReduction", "Waveform Gain Reduction", NonAutoBool, 0, 1, 1, Linear, "",    \
       true)                                                                                                           \
    X (waveformON, "waveformON", "Waveform Graph ON", NonAutoBool, 0, 1, 1, Linear, "", true)                          \
    X (tooltipEnabled, "tooltip_enabled", "Tooltip Enabled", NonAutoBool, 0, 1, 1, Linear, "", true)                   \
    X (arrowMeter, "arrow_meter", "Arrow Meter Toggle", NonAutoBool, 0, 1, 0, Linear, "", true)                        \
    X (loudnessMeterEnabled, "loudnessMeterEnabled", "Loudness Meter Enabled", MetaBool, 0, 1, 0, Linear, "", true)    \
    X (stereoButton, "stereoButton", "Stereo Button", NonAutoBool, 0, 1, 0, Linear, "", true)                          \
    X (leftButton, "leftButton", "Left Button", NonAutoBool, 0, 1, 0, Linear, "", true)                                \
    X (rightButton, "rightButton", "Right Button", NonAutoBool, 0, 1, 0, Linear, "", true)                             \
    X (midButton, "midButton", "Mid Button", NonAutoBool, 0, 1, 1, Linear, "", true)                                   \
    X (sidesButton, "sidesButton", "Sides Button", NonAutoBool, 0, 1, 1, Linear, "", true)                             \
    X (lissajousButton, "lissajousButton", "Lissajous Button", NonAutoBool, 0, 1, 0, Linear, "", true)                 \
    X (polarSampleButton, "polarSampleButton", "Polar Sample Button", NonAutoBool, 0, 1, 0, Linear, "", true)          \
    X (polarLevelButton, "polarLevelButton", "Polar Level Button", NonAutoBool, 0, 1, 0, Linear, "", true)             \
    X (spectrumButton, "spectrumButton", "Spectrum Button", NonAutoBool, 0, 1, 0, Linear, "", true)                    \
    X (spectrogramButton, "spectrogramButton", "Spectrogram Button", NonAutoBool, 0, 1, 0, Linear, "", true)           \
    X (waveformGraphButton, "waveformGraphButton", "Waveform Graph Button", NonAutoBool, 0, 1, 0, Linear, "", true)    \
    X (meteringWindowButton, "meteringWindowButton", "Metering Window Button", NonAutoBool, 0, 1, 0, Linear, "", true) \
    X (loudnessWindowButton, "loudnessWindowButton", "Loudness Window Button", NonAutoBool, 0, 1, 0, Linear, "", true) \
    X (nav1Button, "nav1_button", "Nav 1 Button", NonAutoMetaBool, 0, 1, 1, Linear, "", true)                          \
    X (nav2Button, "nav2_button", "Nav 2 Button", NonAutoMetaBool, 0, 1, 1, Linear, "", true)                          \
    X (nav3Button, "nav3_button", "Nav 3 Button", NonAutoMetaBool, 0, 1, 0, Linear, "", true)                          \
    X (nav4Button, "nav4_button", "Nav 4 Button", NonAutoMetaBool, 0, 1, 0, Linear, "", true)                          \
    X (nav5Button, "nav5_button", "Nav 5 Button", NonAutoMetaBool, 0, 1, 0, Linear, "", true)                          \
    X (nav6Button, "nav6_button", "TEST", NonAutoMetaBool, 0, 1, 0, Linear, "", true)                                  \
    X (nav7Button, "nav7_button", "Help Button", NonAutoMetaBool, 0, 1, 0, Linear, "", true)                           \
    X (nav8Button, "nav8_button", "Meter Button", NonAutoMetaBool, 0, 1, 1, Linear, "", true)                          \
    X (rightColumnOpen, "right_column_open", "Right Column Open", NonAutoMetaBool, 0, 1, 0, Linear, "", true)          \
    X (graphInspectorActive, "graph_inspector_active", "Graph Inspector Active", NonAutoMetaBool, 0, 1, 0, Linear, "", \
       false)                                                                                                          \
    X (nav10Button, "nav10_button", "Crossfeed Button", NonAutoMetaBool, 0, 1, 1, Linear, "", false)                   \
    X (globalNavButton, "globalNavButton", "Global Button", NonAutoBool, 0, 1, 1, Linear, "", true)                    \
    X (pass2NavButton, "pass2NavButton", "Pass 2 Button", NonAutoMetaBool, 0, 1, 0, Linear, "", true)                  \
    X (autoNavButton, "autoNavButton", "Auto Button", NonAutoMetaBool, 0, 1, 0, Linear, "", true)                      \
    X (safetyNavButton, "safetyNavButton", "Safety Button", NonAutoMetaBool, 0, 1, 0, Linear, "", true)                \
    X (accountButton, "accountButton", "Account Button", NonAutoBool, 0, 1, 0, Linear, "", true)                       \
    X (reserveTestButton, "reserveTestButton", "Reserve Test Button", Bool, 0, 1, 0, Linear, "", false)                \
    X (reserveStereoMode, "reserveStereoMode", "Reserve Stereo Mode", Choice, 0, 2, 0, Linear, "STEREO|LEFT|RIGHT",    \
       false)                                                                                                          \
    X (bgAnimationPaused, "bgAnimationPaused", "Background Animation Paused", NonAutoBool, 0, 1, 1, Linear, "", true)  \
    X (backgroundStyle, "backgroundStyle", "Background Style", NonAutoChoice, 0, 26, 22, Linear,                       \
       "Orbs|Diamonds|Scanlines|Starburst|Aurora|Matrix|Rings|Hexagons|Stripes|Bokeh|Grain|Orbs B|Diamonds "           \
       "B|Scanlines B|Starburst B|Aurora B|Matrix B|Rings B|Hexagons B|Stripes B|Bokeh B|Grain "                       \
       "B|Crossfeed|Sondergap|Sound Ripples|Synth Terrain|Hack Hearing Pulse",                                         \
       true)                                                                                                           \
    X (forceReset, "force_reset", "Force Reset", NonAutoMetaBool, 0, 1, 0, Linear, "", true)                           \
    X (resetLevel, "reset_level", "Reset Level", NonAutoChoice, 0, 3, 1, Linear, "None|Minimal|Medium|Full", true)     \
    X (inputLock, "input_lock", "Input Gain Lock", Bool, 0, 1, 0, Linear, "", true)                                    \
    X (outputLock, "output_lock", "Output Gain Lock", Bool, 0, 1, 0, Linear, "", true)                                 \
    X (driveLock, "drive_lock", "Drive Lock", Bool, 0, 1, 0, Linear, "", true)                                         \
    X (factoryDriveMode, "factory_drive_mode", "Factory Preset Drive", NonAutoMetaChoice, 0, 2, 1, Linear,             \
       "Baseline|Neutral|Personalized", true)                                                                          \
    X (htProfile0DriveDb, "htProfile0DriveDb", "Profile 1 Drive dB", MetaFloat, -1.0f, 20.0f, 0.0f, Linear, "", true)  \
    X (htProfile1DriveDb, "htProfile1DriveDb", "Profile 2 Drive dB", MetaFloat, -1.0f, 20.0f, 0.0f, Linear, "", true)  \
    X (nevoPass1Point0Drive, "nevoPass1Point0Drive", "NEVO P1 Point 0 Drive", Float, 0.0f, 20.0f, 0.0f, Linear, "",    \
       true)                                                                                                           \
    X (nevoPass1Point0Reduction, "nevoPass1Point0Reduction", "NEVO P1 Point 0 Reduction", Float, -1.0f, 1.0f, 0.24f,   \
       Linear, "", true)                                                                                               \
    X (nevoPass1Point1Drive, "nevoPass1Point1Drive", "NEVO P1 Point 1 Drive", Float, 0.0f, 20.0f, 4.0f, Linear, "",    \
       true)                                                                                                           \
    X (nevoPass1Point1Reduction, "nevoPass1Point1Reduction", "NEVO P1 Point 1 Reduction", Float, -1.0f, 1.0f, 0.05f,   \
       Linear, "", true)                                                                                               \
    X (nevoPass1Point2Drive, "nevoPass1Point2Drive", "NEVO P1 Point 2 Drive", Float, 0.0f, 20.0f, 8.0f, Linear, "",    \
       true)                                                                                                           \
    X (nevoPass1Point2Reduction, "nevoPass1Point2Reduction", "NEVO P1 Point 2 Reduction", Float, -1.0f, 1.0f, 0.12f,   \
       Linear, "", true)                                                                                               \
    X (nevoPass1Point3Drive, "nevoPass1Point3Drive", "NEVO P1 Point 3 Drive", Float, 0.0f, 20.0f, 12.0f, Linear, "",   \
       true)                                                                                                           \
    X (nevoPass1Point3Reduction, "nevoPass1Point3Reduction", "NEVO P1 Point 3 Reduction", Float, -1.0f, 1.0f, 0.19f,   \
       Linear, "", true)                                                                                               \
    X (nevoPass1Point4Drive, "nevoPass1Point4Drive", "NEVO P1 Point 4 Drive", Float, 0.0f, 20.0f, 16.0f, Linear, "",   \
       true)                                                                                                           \
    X (nevoPass1Point4Reduction, "nevoPass1Point4Reduction", "NEVO P1 Point 4 Reduction", Float, -1.0f, 1.0f, 0.51f,   \
       Linear, "", true)                                                                                               \
    X (nevoPass1Point5Drive, "nevoPass1Point5Drive", "NEVO P1 Point 5 Drive", Float, 0.0f, 20.0f, 20.0f, Linear, "",   \
       true)                                                                                                           \
    X (nevoPass1Point5Reduction, "nevoPass1Point5Reduction", "NEVO P1 Point 5 Reduction", Float, -1.0f, 1.0f, 0.68f,   \
       Linear, "", true)                                                                                               \
    X (simplePoint0Drive, "simplePoint0Drive", "Simple Point 0 Drive", Float, 0.0f, 20.0f, 0.0f, Linear, "", true)     \
    X (simplePoint0Reduction, "simplePoint0Reduction", "Simple Point 0 Reduction", Float, -1.0f, 1.0f, 0.34f, Linear,  \
       "", true)                                                                                                       \
    X (simplePoint1Drive, "simplePoint1Drive", "Simple Point 1 Drive", Float, 0.0f, 20.0f, 4.0f, Linear, "", true)     \
    X (simplePoint1Reduction, "simplePoint1Reduction", "Simple Point 1 Reduction", Float, -1.0f, 1.0f, -0.21f, Linear, \
       "", true)                                                                                                       \
    X (simplePoint2Drive, "simplePoint2Drive", "Simple Point 2 Drive", Float, 0.0f, 20.0f, 6.0f, Linear, "", true)     \
    X (simplePoint2Reduction, "simplePoint2Reduction", "Simple Point 2 Reduction", Float, -1.0f, 1.0f, -0.38f, Linear, \
       "", true)                                                                                                       \
    X (simplePoint3Drive, "simplePoint3Drive", "Simple Point 3 Drive", Float, 0.0f, 20.0f, 11.0f, Linear, "", true)    \
    X (simplePoint3Reduction, "simplePoint3Reduction", "Simple Point 3 Reduction", Float, -1.0f, 1.0f, -0.41f, Linear, \
       "", true)                                                                                                       \
    X (simplePoint4Drive, "simplePoint4Drive", "Simple Point 4 Drive", Float, 0.0f, 20.0f, 16.0f, Linear, "", true)    \
    X (simplePoint4Reduction, "simplePoint4Reduction", "Simple Point 4 Reduction", Float, -1.0f, 1.0f, 0.12f, Linear,  \
       "", true)                                                                                                       \
    X (simplePoint5Drive, "simplePoint5Drive", "Simple Point 5 Drive", Float, 0.0f, 20.0f, 20.0f, Linear, "", true)    \
    X (simplePoint5Reduction, "simplePoint5Reduction", "Simple Point 5 Reduction", Float, -1.0f, 1.0f, 0.23f, Linear,  \
       "", true)                                                                                                       \
    X (standardPoint0Drive, "standardPoint0Drive", "Standard Point 0 Drive", Float, 0.0f, 20.0f, 0.0f, Linear, "",     \
       true)                                                                                                           \
    X (standardPoint0Reduction, "standardPoint0Reduction", "Standard Point 0 Reduction", Float, -1.0f, 1.0f, 0.78f,    \
       Linear, "", true)                                                                                               \
    X (standardPoint1Drive, "standardPoint1Drive", "Standard Point 1 Drive", Float, 0.0f, 20.0f, 4.0f, Linear, "",     \
       true)                                                                                                           \
    X (standardPoint1Reduction, "standardPoint1Reduction", "Standard Point 1 Reduction", Float, -1.0f, 1.0f, -0.05f,   \
       Linear, "", true)                                                                                               \
    X (standardPoint2Drive, "standardPoint2Drive", "Standard Point 2 Drive", Float, 0.0f, 20.0f, 8.0f, Linear, "",     \
       true)                                                                                                           \
    X (standardPoint2Reduction, "standardPoint2Reduction", "Standard Point 2 Reduction", Float, -1.0f, 1.0f, -0.57f,   \
       Linear, "", true)                                                                                               \
    X (standardPoint3Drive, "standardPoint3Drive", "Standard Point 3 Drive", Float, 0.0f, 20.0f, 12.0f, Linear, "",    \
       true)                                                                                                           \
    X (standardPoint3Reduction, "standardPoint3Reduction", "Standard Point 3 Reduction", Float, -1.0f, 1.0f, -0.74f,   \
       Linear, "", true)                                                                                               \
    X (standardPoint4Drive, "standardPoint4Drive", "Standard Point 4 Drive", Float, 0.0f, 20.0f, 16.0f, Linear, "",    \
       true)                                                                                                           \
    X (standardPoint4Reduction, "standardPoint4Reduction", "Standard Point 4 Reduction", Float, -1.0f, 1.0f, -0.45f,   \
       Linear, "", true)                                                                                               \
    X (standardPoint5Drive, "standardPoint5Drive", "Standard Point 5 Drive", Float, 0.0f, 20.0f, 20.0f, Linear, "",    \
       true)                                                                                                           \
    X (standardPoint5Reduction, "standardPoint5Reduction", "Standard Point 5 Reduction", Float, -1.0f, 1.0f, -0.3f,    \
       Linear, "", true)                                                                                               \
    X (enhancedPoint0Drive, "enhancedPoint0Drive", "Enhanced Point 0 Drive", Float, 0.0f, 20.0f, 0.0f, Linear, "",     \
       true)                                                                                                           \
    X (enhancedPoint0Reduction, "enhancedPoint0Reduction", "Enhanced Point 0 Reduction", Float, -1.0f, 1.0f, 0.98f,    \
       Linear, "", true)                                                                                               \
    X (enhancedPoint1Drive, "enhancedPoint1Drive", "Enhanced Point 1 Drive", Float, 0.0f, 20.0f, 4.0f, Linear, "",     \
       true)                                                                                                           \
    X (enhancedPoint1Reduction, "enhancedPoint1Reduction", "Enhanced Point 1 Reduction", Float, -1.0f, 1.0f, 0.24f,    \
       Linear, "", true)                                                                                               \
    X (enhancedPoint2Drive, "enhancedPoint2Drive", "Enhanced Point 2 Drive", Float, 0.0f, 20.0f, 8.0f, Linear, "",     \
       true)                                                                                                           \
    X (enhancedPoint2Reduction, "enhancedPoint2Reduction", "Enhanced Point 2 Reduction", Float, -1.0f, 1.0f, -0.05f,   \
       Linear, "", true)                                                                                               \
    X (enhancedPoint3Drive, "enhancedPoint3Drive", "Enhanced Point 3 Drive", Float, 0.0f, 20.0f, 12.0f, Linear, "",    \
       true)                                                                                                           \
    X (enhancedPoint3Reduction, "enhancedPoint3Reduction", "Enhanced Point 3 Reduction", Float, -1.0f, 1.0f, 0.02f,    \
       Linear, "", true)                                                                                               \
    X (enhancedPoint4Drive, "enhancedPoint4Drive", "Enhanced Point 4 Drive", Float, 0.0f, 20.0f, 15.0f, Linear, "",    \
       true)                                                                                                           \
    X (enhancedPoint4Reduction, "enhancedPoint4Reduction", "Enhanced Point 4 Reduction", Float, -1.0f, 1.0f, 0.29f,    \
       Linear, "", true)                                                                                               \
    X (enhancedPoint5Drive, "enhancedPoint5Drive", "Enhanced Point 5 Drive", Float, 0.0f, 20.0f, 20.0f, Linear, "",    \
       true)                                                                                                           \
    X (enhancedPoint5Reduction, "enhancedPoint5Reduction", "Enhanced Point 5 Reduction", Float, -1.0f, 1.0f, 0.43f,    \
       Linear, "", true)                                                                                               \
    X (currentLanguage, "current_language", "Current Language", Language, 0, 6, 0, Linear, "", false)                  \
    X (thresholdLimiter2Slot1, "thresholdLimiter2Slot1", "Threshold NEVO L2S1", Float, -30.0f, 0.0f, 0.0f, Linear, "", \
       true)                                                                                                           \
    X (standardThresholdL2S1, "standardThresholdL2S1", "Threshold Standard L2S1", Float, -30.0f, 0.0f, 0.0f, Linear,   \
       "", true)                                                                                                       \
    X (enhancedThresholdL2S1, "enhancedThresholdL2S1", "Threshold Enhanced L2S1", Float, -30.0f, 0.0f, 0.0f, Linear,   \
       "", true)

namespace ParamId
{
// Takes the first two columns of a row and lets the dots swallow the rest. The chLink row becomes
// a constant chLink holding "ch_link", so the C++ name and the text may differ. The two have
// different weight: a changed C++ name shows up as compile errors wherever it is used, whereas the
// text is what the parameter tree writes into saved states, so after a changed text an older state
// no longer finds its parameter and the value stored under the old text is not applied.
#define ORVALENT_MAIN_ID(name, identifier, ...) inline constexpr ParameterIdentifier name { identifier };
// Expands to one constant per row. It has to stand before the row array, whose entries refer to
// these constants. Two rows with the same C++ name fail to compile here as a redefinition, but two
// rows with different names and the same identifier text do not, so keeping the texts unique is up
// to whoever edits the list; the lookup below would answer with the first of them. Being inline,
// each constant is one object shared by the source files that include the header.
ORVALENT_MAIN_PARAMETERS (ORVALENT_MAIN_ID)
#undef ORVALENT_MAIN_ID
} // namespace ParamId

// Selects how the layout builds a row. The class column is pasted behind the scope of this enum,
// so a row must spell an enumerator exactly or it does not compile. The enumerators combine a
// value type with two independent answers to the host, meta and automatable, and only the
// combinations in use exist. Adding one also takes a case in addMainParameter and, for a new pair
// of answers, a parameter type that gives them. The numeric values are not stored in a row's text
// columns, so the order here is free.
enum class MainParameterClass
{
    // Automatable and not meta. The two limits, the default and the range column all count for
    // this class. The host works with a normalised value: input runs from -20 to 20, so its
    // default 0 is (0 + 20) / 40 = 0.5 and a setting of 5 is 0.625. Changing a limit therefore
    // changes what recorded automation means, even when the default stays: with limits of -30 and
    // 30 the same 0.625 would be 7.5.
    Float,
    // The limits and the default are cast from float to int, so they must be whole numbers; a
    // fraction would be cut off. inputBlockSize runs from 16 to 4096 with default 64, which the
    // host sees as 48 / 4080, about 0.012. The range and choices columns are not read. Rows that
    // pick a mode can use this class too, such as softSafetyReferenceMode with 0 .. 2 and default
    // 2; the host then shows the bare number, where a choice would show a text.
    Int,
    // Built from the default alone: the layout tests it against 0.5 and does not read the limits,
    // which stand as 0 and 1 in the table for the reader. The tone row with 0 starts off, the
    // adaptPeakGateMode row with 1 starts on. In the tree the value is still a float of 0 or 1, so
    // code that reads the raw value compares a number and does not get a bool.
    Bool,
    // The value is the position of a text, not the text. For bypass, with "in|out", 0 is "in" and
    // 1 is "out", so its default 0 is "in". Twin rows may start differently:
    // standardAutoEnvModeL1S1 has default 1, "POST_IN", while standardAutoEnvModeL2S1 has default
    // 0, "PRE_IN". The layout counts the texts itself and does not read the limits, so the maximum
    // in the row has to be kept at the number of texts less one by hand.
    Choice,
    // A float the host may automate, but which it is told can move other parameters. The two
    // profile drive rows, htProfile0DriveDb and htProfile1DriveDb, use it. Both run from -1 to 20
    // with default 0, so their default is at 1 / 21 of the travel, about 0.048, and not at the
    // bottom. The range column counts here as it does for a plain float, because both go through
    // the same builder.
    MetaFloat,
    // An automatable switch that is announced as moving other parameters, used by limiterBypass,
    // inputLevelingEnabled and loudnessMeterEnabled. The flag belongs to the single row and not to
    // a family of controls: outputLevelingEnabled, the counterpart of inputLevelingEnabled, is a
    // plain Bool. Moving a row between the two classes leaves its values and identifier as they
    // were and changes just the answer to the host.
    MetaBool,
    // An automatable list announced as moving other parameters, used for the two limiter types,
    // the shadow analysis mode and the reconstruction method. The limiter types share one list of
    // four texts but not one default: typeLimiter1Slot1 starts at 0, "NEVO PASS1", and
    // typeLimiter2Slot1 at 1, "SIMPLE". As the value is a position, a change to the order of one
    // list should be made in the other too, or equal numbers would mean different limiters.
    MetaChoice,
    // A float that the host is asked not to automate, such as the spectrogram's angles and the
    // window size. It is still a parameter like the others: it takes a position in the layout, is
    // saved with the tree and can be set from code. spectrogramYaw runs from -180 to 180 with
    // default -60, which is 120 / 360, a third of the travel; windowWidth has its default 760 at
    // the minimum, so it is 0 to the host.
    NonAutoFloat,
    // A switch kept out of automation. This answer is independent of the listened column, so the
    // two have to be chosen separately: buffDefense is not automatable and is listened to,
    // polarSample3d is neither, and reserveTestButton, a plain Bool, is automatable without being
    // listened to. As with the other boolean classes, the limits in the row are not read and the
    // default counts as on above 0.5.
    NonAutoBool,
    // A list kept out of automation. Many of its texts look like numbers, but the parameter's
    // value remains the position: fftSize holds 0 for "1024" and 4 for "16384", and
    // spectrogramDbFloor with default 3 means "-100", as position 0 is "-40". Code that needs the
    // number has to map the position to it, and that mapping must change together with the texts
    // in the row.
    NonAutoChoice,
    // A switch that is not automatable and is announced as moving other parameters; the class
    // overrides both answers. The rows nav1Button to nav8Button and nav10Button use it, as do
    // rightColumnOpen and forceReset. A similar name does not imply this class: globalNavButton is
    // a plain NonAutoBool, while pass2NavButton, autoNavButton and safetyNavButton are of this
    // one, so look at the row before relying on the meta answer.
    NonAutoMetaBool,
    // A list that is not automatable and is announced as moving other parameters, used by
    // controlPanelWidthIncrement and factoryDriveMode. The first has the texts "230" to "730" in
    // steps of 100 and default 1, so it starts at "330"; the value 1 is a position and not a
    // width. The second also has default 1, which is "Neutral", the middle one of its three texts.
    NonAutoMetaChoice,
    // Used by the row currentLanguage alone. The layout passes nothing of that row on: the range
    // comes from numInterfaceLanguages, giving 0 .. 7 - 1 = 6, and the default 0 and the display
    // name are written in the language code. The row's own 0, 6 and 0 therefore have to be kept
    // equal to those by hand. With another language the constant becomes 8 and the maximum in the
    // row has to become 7, or readers of the row see a different range from the parameter's.
    Language
};

// Selects how a float row maps its values to the control's travel. It is read where floats are
// built, so it matters for Float, MetaFloat and NonAutoFloat; rows of the other classes carry
// Linear just to fill the column. The column is pasted behind the scope of this enum in the same
// way as the class. A further mapping needs an enumerator here and a branch in makeMainFloat,
// since a value that is not tested there is built as linear.
enum class MainParameterRange
{
    // Equal steps of the control change the value by equal amounts, between the row's own limits.
    // The steps are counted from the minimum and not from zero: a row from 0.001 to 5 has 0.001,
    // 0.011, 0.021 and so on. For threshold, from -30 to 0, the middle of the travel is -15 and
    // the default 0 is at the top end, 1.0 to the host.
    Linear,
    // Used by outputLimiterRelease and softSafetyLimiterReleaseMVP2. The host's value is ((seconds
    // - 0.001) / 0.949) raised to about 4.03: 0.8 s gives 0.5, 0.9 s about 0.80 and 0.4 s about
    // 0.03, so the long times get most of the travel. The limits come from makeReleaseRange and
    // not from the row, so the 0.001 and 0.95 written there must be changed in both places.
    // inputLimiterRelease is not of this kind: it is linear from 0.001 to 0.5.
    Release
};

// One table row in a form that constant expressions can use: it holds pointers to string literals
// and plain values, so nothing is allocated or built at start-up for the array. It is filled by
// position from the row macro, whose braces must list the values in the order of these fields. A
// class or range in the wrong place does not compile, but the minimum, maximum and default are of
// one type, so exchanging two of them compiles and gives a wrong parameter.
struct MainParameterRow
{
    // The constant of the same row, so comparing it with a name from ParamId finds the row. The
    // layout makes the framework's parameter ID from it. That ID is what saved states and lookups
    // in the tree go by, which is why a row can get a new display name without touching old
    // states, but not a new identifier.
    ParameterIdentifier id;
    // The text a host shows for the parameter. It need not resemble the identifier: nav7Button has
    // "nav7_button" as its identifier and "Help Button" as its name. It points to a string
    // literal, which lives as long as the program, so the row owns nothing and may be copied
    // freely. For the language row the layout takes the name from the language code and not from
    // here.
    const char* name;
    // Decides which of the following fields count. Floats use the limits, default and range;
    // integers the limits and default; booleans the default; choices the default and the texts;
    // the language row none of them. A value in a field its class does not use has no effect on
    // the built parameter, so a wrong one there is not noticed by the layout.
    MainParameterClass parameterClass;
    // One type serves the floats, integers, positions and switches. Whole numbers up to 16777216
    // are exact in a float, and the largest limit in the table is 600000, so the casts back to int
    // lose nothing. Rows may write 0 or 64 without a point: the braces accept an integer constant
    // for a float when it fits exactly. The default should lie between the two limits; for a
    // choice it is a position from 0, for a switch 0 or 1.
    float minimum, maximum, defaultValue;
    // Read for the float classes alone. With Release the two limits above are not used for
    // building, so this field also decides whether they count.
    MainParameterRange range;
    // The texts of a choice in one literal, split at "|" when the parameter is built; other
    // classes do not read it. Saved states hold the position, so a text inserted or moved within
    // the list gives old states another meaning. Adding at the end keeps the positions but changes
    // the host's scale: position 1 is 1 / 3 with four texts and 1 / 4 with five. A long list may
    // run over several literals, which the language joins, so "Diamonds " followed by "B|Scanlines
    // B" yields "Diamonds B".
    const char* choices;
    // Not used in building the layout: a row with false becomes a parameter like the others, is
    // shown to the host and is saved. Rows with false include the polar sample view, nav10Button,
    // graphInspectorActive, the two reserve rows and the language, so a change of one of these
    // must reach its user by some other way than the snapshot.
    bool listened;
};

/** Every main parameter in layout order. */
inline constexpr MainParameterRow mainParameterRows[] = {
#define ORVALENT_MAIN_ROW(name, identifier, displayName, parameterClass, minimum, maximum, initial, range, choices,    \
                          listened)                                                                                    \
    { ParamId::name, displayName, MainParameterClass::parameterClass, minimum,                                         \
      maximum,       initial,     MainParameterRange::range,          choices,                                         \
      listened },
    ORVALENT_MAIN_PARAMETERS (ORVALENT_MAIN_ROW)
#undef ORVALENT_MAIN_ROW
};

// Counted from the array, so it follows the list by itself. It is one more than the last position:
// with 261 rows the positions are 0 .. 260, from input to enhancedThresholdL2S1. That makes it
// free to serve as the answer for an identifier that is not found, and the layout uses it to
// reserve room for its parameters.
inline constexpr std::size_t numMainParameters = std::size (mainParameterRows);
// Stops the build when a row is added or lost by accident, for example in a merge; a wanted change
// has to alter this number as well. It checks the count alone. Two exchanged rows, or one row
// replaced by another, still give 261, yet they change positions: a row put in before drive moves
// drive from 2 to 3 and shifts each later one by one. Adding at the end leaves the existing
// positions as they are.
static_assert (numMainParameters == 261);

/** The layout position of a main parameter; numMainParameters for an identifier the table lacks. */
constexpr std::size_t mainParameterIndex (ParameterIdentifier id) noexcept
{
    // Searches from the front and stops at the first match, so input is found at once as 0 and
    // bypass after six comparisons as 5, while a row near the end takes over 250. The function can
    // run at compile time, where the search costs nothing later, but it does so for certain just
    // where a constant is required, as in the initialiser of a constexpr variable; elsewhere it
    // may search on each call, so code that runs often should keep the result.
    for (std::size_t index = 0; index < numMainParameters; ++index)
        if (mainParameterRows[index].id == id)
            return index;
    // Reached after the whole table was compared without a match. The result, 261, is one past the
    // last row, so it must be compared with numMainParameters before it is used as an index:
    // reading mainParameterRows at that position would be outside the array. An identifier of the
    // crossfeed tree, which has its own table, also ends here unless its text happens to be in
    // this list.
    return numMainParameters;
}

#include "core/NEVOLimiterAudioProcessor.h"

#include "core/LanguageParameter.h"

namespace
{
// Flag variants of the framework's parameter classes; each only changes the automatable or meta answer.
struct MetaAudioParameterFloat : juce::AudioParameterFloat
{
    using juce::AudioParameterFloat::AudioParameterFloat;
    bool isMetaParameter() const override { return true; }
};

struct MetaAudioParameterBool : juce::AudioParameterBool
{
    using juce::AudioParameterBool::AudioParameterBool;
    bool isMetaParameter() const override { return true; }
};

struct MetaAudioParameterChoice : juce::AudioParameterChoice
{
    using juce::AudioParameterChoice::AudioParameterChoice;
    bool isMetaParameter() const override { return true; }
};

struct NonAutomatableParameterFloat : juce::AudioParameterFloat
{
    using juce::AudioParameterFloat::AudioParameterFloat;
    bool isAutomatable() const override { return false; }
};

struct NonAutomatableParameterBool : juce::AudioParameterBool
{
    using juce::AudioParameterBool::AudioParameterBool;
    bool isAutomatable() const override { return false; }
};

struct NonAutomatableParameterChoice : juce::AudioParameterChoice
{
    using juce::AudioParameterChoice::AudioParameterChoice;
    bool isAutomatable() const override { return false; }
};

struct NonAutomatableMetaParameterBool : juce::AudioParameterBool
{
    using juce::AudioParameterBool::AudioParameterBool;
    bool isAutomatable() const override { return false; }
    bool isMetaParameter() const override { return true; }
};

struct NonAutomatableMetaParameterChoice : juce::AudioParameterChoice
{
    using juce::AudioParameterChoice::AudioParameterChoice;
    bool isAutomatable() const override { return false; }
    bool isMetaParameter() const override { return true; }
};

using ParameterList = std::vector<std::unique_ptr<juce::RangedAudioParameter>>;

template <typename Parameter, typename... Args>
void add (ParameterList& params, Args&&... args)
{
    params.push_back (std::make_unique<Parameter> (std::forward<Args> (args)...));
}

// The two release times of the output stages: 0.001 .. 0.95 s with 0.8 s at the control's centre.
juce::NormalisableRange<float> makeReleaseRange()
{
    juce::NormalisableRange<float> range (0.001f, 0.95f, 0.0001f);
    range.setSkewForCentre (0.8f);
    return range;
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout NEVOLimiterAudioProcessor::createParameterLayout()
{
    ParameterList params;
    params.reserve (261);

    add<juce::AudioParameterFloat> (params, juce::ParameterID { "input", 0 }, "Input", -20.0f, 20.0f, 0.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "output", 0 }, "Output", -20.0f, 20.0f, 0.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "drive", 0 }, "Drive", 0.0f, 20.0f, 0.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "threshold", 0 }, "Threshold", -30.0f, 0.0f, 0.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "ch_link", 0 }, "Ch Link", 0.0f, 1.0f, 0.0f);
    add<juce::AudioParameterChoice> (params, juce::ParameterID { "bypass", 0 }, "", juce::StringArray { "in", "out" },
                                     0);
    add<MetaAudioParameterBool> (params, juce::ParameterID { "limiter_bypass", 0 }, "Limiter Bypass", false);
    add<juce::AudioParameterBool> (params, juce::ParameterID { "tone", 0 }, "Tone", false);
    add<juce::AudioParameterBool> (params, juce::ParameterID { "useMathFunctions", 0 }, "Use Math Functions", false);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "driveReductionScale", 0 }, "Drive Reduction Scale",
                                    -5.0f, 2.0f, 0.0f);
    add<MetaAudioParameterChoice> (params, juce::ParameterID { "typeLimiter1Slot1", 0 }, "Limiter 1 Type",
                                   juce::StringArray { "NEVO PASS1", "SIMPLE", "STANDARD", "ENHANCED" }, 0);
    add<MetaAudioParameterChoice> (params, juce::ParameterID { "typeLimiter2Slot1", 0 }, "Limiter 2 Type",
                                   juce::StringArray { "NEVO PASS1", "SIMPLE", "STANDARD", "ENHANCED" }, 1);
    add<juce::AudioParameterBool> (params, juce::ParameterID { "safety_enabled", 0 }, "Safety Enabled", false);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "safety_attack", 0 }, "Safety Attack", 0.0f, 5.0f,
                                    0.0001f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "safety_release", 0 }, "Safety Release", 1.0f, 500.0f,
                                    20.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "safety_knee", 0 }, "Safety Knee", 0.0f, 12.0f, 0.0f);
    add<MetaAudioParameterBool> (params, juce::ParameterID { "inputLevelingEnabled", 0 }, "Input Leveling Enabled",
                                 false);
    add<juce::AudioParameterInt> (params, juce::ParameterID { "inputBlockSize", 0 }, "Input Block Size", 16, 4096, 64);
    add<juce::AudioParameterInt> (params, juce::ParameterID { "inputOverlap", 0 }, "Input Overlap", 16, 2048, 16);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "inputPeakSmoother", 0 }, "Input Peak Smoother", 0.0f,
                                    1.0f, 0.1f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "inputRmsSmoother", 0 }, "Input RMS Smoother", 0.0f,
                                    1.0f, 0.1f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "inputLimiterRelease", 0 }, "Input Limiter Release",
                                    0.001f, 0.5f, 0.01f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "inMaxGainDb", 0 }, "Input Max Gain", -12.0f, 12.0f,
                                    12.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "inMinGainDb", 0 }, "Input Min Gain", -12.0f, 12.0f,
                                    -12.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "inCrestComp", 0 }, "Input Crest Compensation", 0.0f,
                                    1.0f, 0.35f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "adaptTargetPercent", 0 }, "Adaptive Target %", 0.0f,
                                    2.0f, 1.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "adaptEvalIntervalMs", 0 }, "Adaptive Eval Interval",
                                    5.0f, 100.0f, 50.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "adaptRampRateDbSec", 0 }, "Adaptive Ramp Rate", 0.1f,
                                    5.0f, 0.5f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "adaptVelocityFloor", 0 }, "Adaptive Velocity Floor",
                                    0.0f, 0.5f, 0.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "adaptMaxDriveDb", 0 }, "Adaptive Max Drive", 0.0f,
                                    24.0f, 12.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "peakAdaptThreshold", 0 }, "Peak Adapt Threshold", 0.8f,
                                    1.0f, 1.0f);
    add<juce::AudioParameterBool> (params, juce::ParameterID { "adaptPeakGateMode", 0 }, "Peak Gate Clamp Mode", true);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "adaptBaselineMs", 0 }, "Adaptive Baseline", 1000.0f,
                                    60000.0f, 5000.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "adaptShortWindowMs", 0 }, "Adaptive Short Window",
                                    500.0f, 5000.0f, 3000.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "adaptIntegratedWindowMs", 0 },
                                    "Adaptive Integrated Window", 10000.0f, 120000.0f, 30000.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "adaptLongWindowMs", 0 }, "Adaptive Long Window",
                                    30000.0f, 600000.0f, 120000.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "adaptAccelThreshold", 0 }, "Adaptive Accel Threshold",
                                    0.0f, 5.0f, 1.7f);
    add<juce::AudioParameterInt> (params, juce::ParameterID { "adaptGrEngagementEvals", 0 },
                                  "Adaptive GR Evaluation Count", 1, 16, 2);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "adaptGrEngagementDb", 0 }, "Adaptive GR Threshold",
                                    0.0f, 1.0f, 0.07f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "adaptWeightA1Momentary", 0 },
                                    "Adaptive Weight A1 Momentary", 0.0f, 2.0f, 1.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "adaptWeightBRms", 0 }, "Adaptive Weight B RMS", 0.0f,
                                    2.0f, 0.7f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "adaptWeightBMomentary", 0 },
                                    "Adaptive Weight B Momentary", 0.0f, 2.0f, 1.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "adaptWeightCRms", 0 }, "Adaptive Weight C RMS", 0.0f,
                                    2.0f, 1.5f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "adaptWeightCMomentary", 0 },
                                    "Adaptive Weight C Momentary", 0.0f, 2.0f, 1.0f);
    add<MetaAudioParameterChoice> (params, juce::ParameterID { "adaptShadowAnalysisMode", 0 },
                                   "Adaptive Shadow Analysis Mode", juce::StringArray { "fast", "slow" }, 1);
    add<juce::AudioParameterBool> (params, juce::ParameterID { "outputLevelingEnabled", 0 }, "Output Leveling Enabled",
                                   false);
    add<juce::AudioParameterInt> (params, juce::ParameterID { "outputBlockSize", 0 }, "Output Block Size", 1, 4096, 32);
    add<juce::AudioParameterInt> (params, juce::ParameterID { "outputOverlap", 0 }, "Output Overlap", 0, 2048, 16);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "outputPeakSmoother", 0 }, "Output Peak Smoother", 0.0f,
                                    1.0f, 0.73f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "outputRmsSmoother", 0 }, "Output RMS Smoother", 0.0f,
                                    1.0f, 0.37f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "outputLimiterRelease", 0 }, "Output Limiter Release",
                                    makeReleaseRange(), 0.1f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "outMaxGainDb", 0 }, "Output Max Gain", -12.0f, 12.0f,
                                    12.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "outMinGainDb", 0 }, "Output Min Gain", -12.0f, 12.0f,
                                    -12.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "outCrestComp", 0 }, "Output Crest Compensation", 0.0f,
                                    1.0f, 0.8f);
    add<juce::AudioParameterInt> (params, juce::ParameterID { "softSafetyAlgorithm", 0 }, "Soft Safety Algorithm", 0, 1,
                                  0);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "softSafetyPeakSmootherMVP2", 0 },
                                    "Soft Safety MVP2 Peak Smoother", 0.0f, 1.0f, 0.1f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "softSafetyRmsSmootherMVP2", 0 },
                                    "Soft Safety MVP2 RMS Smoother", 0.0f, 1.0f, 0.1f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "softSafetyLimiterReleaseMVP2", 0 },
                                    "Soft Safety MVP2 Limiter Release", makeReleaseRange(), 0.01f);
    add<juce::AudioParameterInt> (params, juce::ParameterID { "softSafetyReferenceMode", 0 },
                                  "Soft Safety Reference Mode", 0, 2, 2);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "softSafetyDeadband", 0 }, "Soft Safety Deadband", 0.0f,
                                    6.0f, 0.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "softSafetyHoldMs", 0 }, "Soft Safety Hold", 0.0f,
                                    200.0f, 0.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "softSafetyLookaheadMs", 0 }, "Soft Safety Lookahead",
                                    0.0f, 5.0f, 0.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "softSafetyCrestBias", 0 }, "Soft Safety Crest Bias",
                                    0.5f, 2.0f, 1.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "softSafetyExploitAmount", 0 }, "Soft Safety Exploit",
                                    0.0f, 1.0f, 0.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "frequency_response", 0 }, "Frequency Response", 0.0f,
                                    1.0f, 0.3f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "reconstruction_freq_power", 0 }, "Recon K Pow", 0.0f,
                                    2.0f, 1.0f);
    add<MetaAudioParameterChoice> (params, juce::ParameterID { "reconstruction_method", 0 }, "Recon Method",
                                   juce::StringArray { "Minimum", "Weighted", "RMS", "Peak-Aware", "Pure Research" },
                                   1);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "tone_balance", 0 }, "Tone Balance", -1.0f, 1.0f,
                                    0.48f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "freq_attack_scale", 0 }, "Freq Atk Scale", 0.0f, 1.0f,
                                    0.05f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "freq_release_scale", 0 }, "Freq Rel Scale", 0.0f, 1.0f,
                                    0.05f);
    add<juce::AudioParameterBool> (params, juce::ParameterID { "attackReleaseScaleNew", 0 }, "Attack Release Scale New",
                                   false);
    add<juce::AudioParameterBool> (params, juce::ParameterID { "enabledSimpleLimiter1Slot1", 0 }, "Enabled Simple L1S1",
                                   false);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "kneeWidthSimpleLimiter1Slot1", 0 },
                                    "Knee Width Simple L1S1", 0.0f, 20.0f, 0.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "attackSimpleLimiter1Slot1", 0 }, "Attack Simple L1S1",
                                    0.001f, 5.0f, 0.02f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "releaseSimpleLimiter1Slot1", 0 },
                                    "Release Simple L1S1", 1.0f, 500.0f, 40.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "lookaheadSimpleLimiter1Slot1", 0 },
                                    "Lookahead Simple L1S1", 0.001f, 15.0f, 0.3f);
    add<juce::AudioParameterBool> (params, juce::ParameterID { "enabledSimpleLimiter2Slot1", 0 }, "Enabled Simple L2S1",
                                   false);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "thresholdSimpleLimiter2Slot1", 0 },
                                    "Threshold Simple L2S1", -30.0f, 0.0f, 0.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "kneeWidthSimpleLimiter2Slot1", 0 },
                                    "Knee Width Simple L2S1", 0.0f, 20.0f, 10.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "attackSimpleLimiter2Slot1", 0 }, "Attack Simple L2S1",
                                    0.001f, 5.0f, 0.02f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "releaseSimpleLimiter2Slot1", 0 },
                                    "Release Simple L2S1", 1.0f, 500.0f, 20.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "lookaheadSimpleLimiter2Slot1", 0 },
                                    "Lookahead Simple L2S1", 0.001f, 15.0f, 0.68f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "attackLimiter1Slot1", 0 }, "Attack L1S1", 0.001f, 5.0f,
                                    0.02f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "releaseLimiter1Slot1", 0 }, "Release L1S1", 1.0f,
                                    500.0f, 20.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "lookaheadLimiter1Slot1", 0 }, "Lookahead L1S1", 0.001f,
                                    15.0f, 0.68f);
    add<juce::AudioParameterBool> (params, juce::ParameterID { "maxFilterEnableLimiter1Slot1", 0 }, "Max Filter L1S1",
                                   false);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "maxFilterCutoffLimiter1Slot1", 0 },
                                    "Max Filter Cutoff L1S1", 50.0f, 20000.0f, 10000.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "maxFilterSlopeLimiter1Slot1", 0 },
                                    "Max Filter Slope L1S1", 6.0f, 48.0f, 18.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "attackLimiter2Slot1", 0 }, "Attack L2S1", 0.001f, 5.0f,
                                    0.001f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "releaseLimiter2Slot1", 0 }, "Release L2S1", 1.0f,
                                    500.0f, 20.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "lookaheadLimiter2Slot1", 0 }, "Lookahead L2S1", 0.001f,
                                    15.0f, 0.68f);
    add<juce::AudioParameterBool> (params, juce::ParameterID { "maxFilterEnableLimiter2Slot1", 0 }, "Max Filter L2S1",
                                   false);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "maxFilterCutoffLimiter2Slot1", 0 },
                                    "Max Filter Cutoff L2S1", 50.0f, 20000.0f, 10000.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "maxFilterSlopeLimiter2Slot1", 0 },
                                    "Max Filter Slope L2S1", 6.0f, 48.0f, 18.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "standardLookaheadL1S1", 0 }, "Standard Lookahead L1S1",
                                    0.001f, 15.0f, 1.2f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "standardAttackL1S1", 0 }, "Standard Attack L1S1",
                                    0.001f, 5.0f, 0.16f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "standardReleaseL1S1", 0 }, "Standard Release L1S1",
                                    1.0f, 100.0f, 9.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "standardSmoothAmountL1S1", 0 }, "Standard Smooth L1S1",
                                    0.0f, 1.0f, 0.1f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "standardAutoEnvTransL1S1", 0 },
                                    "Standard Auto Env Trans L1S1", 1.0f, 50.0f, 18.0f);
    add<juce::AudioParameterBool> (params, juce::ParameterID { "standardAutoEnvEnabledL1S1", 0 },
                                   "Standard Auto Attack L1S1", false);
    add<juce::AudioParameterBool> (params, juce::ParameterID { "standardAutoReleaseEnabledL1S1", 0 },
                                   "Standard Auto Release L1S1", false);
    add<juce::AudioParameterChoice> (params, juce::ParameterID { "standardAutoEnvModeL1S1", 0 },
                                     "Standard Auto Env Mode L1S1", juce::StringArray { "PRE_IN", "POST_IN" }, 1);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "standardLookaheadL2S1", 0 }, "Standard Lookahead L2S1",
                                    0.001f, 15.0f, 1.2f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "standardAttackL2S1", 0 }, "Standard Attack L2S1",
                                    0.001f, 5.0f, 0.16f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "standardReleaseL2S1", 0 }, "Standard Release L2S1",
                                    1.0f, 100.0f, 9.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "standardSmoothAmountL2S1", 0 }, "Standard Smooth L2S1",
                                    0.0f, 1.0f, 0.5f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "standardAutoEnvTransL2S1", 0 },
                                    "Standard Auto Env Trans L2S1", 1.0f, 50.0f, 10.0f);
    add<juce::AudioParameterBool> (params, juce::ParameterID { "standardAutoEnvEnabledL2S1", 0 },
                                   "Standard Auto Attack L2S1", false);
    add<juce::AudioParameterBool> (params, juce::ParameterID { "standardAutoReleaseEnabledL2S1", 0 },
                                   "Standard Auto Release L2S1", false);
    add<juce::AudioParameterChoice> (params, juce::ParameterID { "standardAutoEnvModeL2S1", 0 },
                                     "Standard Auto Env Mode L2S1", juce::StringArray { "PRE_IN", "POST_IN" }, 0);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "enhancedLookaheadL1S1", 0 }, "Enhanced Lookahead L1S1",
                                    0.001f, 15.0f, 0.62f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "enhancedAttackL1S1", 0 }, "Enhanced Attack L1S1",
                                    0.001f, 5.0f, 0.3f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "enhancedReleaseL1S1", 0 }, "Enhanced Release L1S1",
                                    1.0f, 100.0f, 18.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "enhancedRunningAvgSizeL1S1", 0 },
                                    "Enhanced Running Avg L1S1", 1.0f, 256.0f, 30.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "enhancedRunningAvgWeightL1S1", 0 },
                                    "Enhanced Running Avg Weight L1S1", 0.0f, 1.0f, 0.45f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "enhancedMaxFilterLengthL1S1", 0 },
                                    "Enhanced Max Filter Length L1S1", 1.0f, 512.0f, 40.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "enhancedMaxFilterHoldL1S1", 0 },
                                    "Enhanced Max Filter Hold L1S1", 0.0f, 10.0f, 0.3f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "enhancedLookaheadL2S1", 0 }, "Enhanced Lookahead L2S1",
                                    0.001f, 15.0f, 0.62f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "enhancedAttackL2S1", 0 }, "Enhanced Attack L2S1",
                                    0.001f, 5.0f, 0.3f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "enhancedReleaseL2S1", 0 }, "Enhanced Release L2S1",
                                    1.0f, 100.0f, 18.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "enhancedRunningAvgSizeL2S1", 0 },
                                    "Enhanced Running Avg L2S1", 1.0f, 256.0f, 30.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "enhancedRunningAvgWeightL2S1", 0 },
                                    "Enhanced Running Avg Weight L2S1", 0.0f, 1.0f, 0.45f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "enhancedMaxFilterLengthL2S1", 0 },
                                    "Enhanced Max Filter Length L2S1", 1.0f, 512.0f, 40.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "enhancedMaxFilterHoldL2S1", 0 },
                                    "Enhanced Max Filter Hold L2S1", 0.0f, 10.0f, 0.3f);
    add<juce::AudioParameterBool> (params, juce::ParameterID { "isNevoMaxFilter", 0 }, "NEVO Max Filter", false);
    add<juce::AudioParameterInt> (params, juce::ParameterID { "nevoMaxFilterBufferLength", 0 },
                                  "NEVO Max Filter Buffer", 8, 512, 30);
    add<juce::AudioParameterInt> (params, juce::ParameterID { "nevoMaxFilterHoldSamples", 0 }, "NEVO Max Filter Hold",
                                  1, 256, 1);
    add<NonAutomatableParameterBool> (params, juce::ParameterID { "buff_defense", 0 }, "Buffer Defense", true);
    add<NonAutomatableParameterChoice> (
        params, juce::ParameterID { "fft_attack", 0 }, "FFT Attack",
        juce::StringArray { "1ms", "10ms", "20ms", "30ms", "40ms", "50ms", "75ms", "100ms" }, 1);
    add<NonAutomatableParameterChoice> (params, juce::ParameterID { "fft_release", 0 }, "FFT Release",
                                        juce::StringArray { "10ms", "50ms", "100ms", "150ms", "200ms", "250ms", "300ms",
                                                            "350ms", "400ms", "450ms", "500ms" },
                                        1);
    add<NonAutomatableParameterChoice> (params, juce::ParameterID { "fft_size", 0 }, "FFT Size",
                                        juce::StringArray { "1024", "2048", "4096", "8192", "16384" }, 0);
    add<NonAutomatableParameterChoice> (params, juce::ParameterID { "window_type", 0 }, "Window Type",
                                        juce::StringArray { "Rectangular", "Triangular", "Hann", "Hamming", "Blackman",
                                                            "Blackman-Harris", "Flat Top", "Kaiser" },
                                        2);
    add<NonAutomatableParameterChoice> (params, juce::ParameterID { "fft_averaging", 0 }, "FFT Averaging",
                                        juce::StringArray { "0.02", "0.1", "0.2", "0.3", "0.5", "0.7", "0.9", "1.0" },
                                        1);
    add<NonAutomatableParameterFloat> (params, juce::ParameterID { "fft_hold", 0 }, "FFT Hold", 0.0f, 1000.0f, 0.0f);
    add<NonAutomatableParameterChoice> (params, juce::ParameterID { "spectrogram_fft_size", 0 }, "Spectrogram FFT Size",
                                        juce::StringArray { "1024", "2048" }, 0);
    add<NonAutomatableParameterChoice> (params, juce::ParameterID { "spectrogram_window_type", 0 },
                                        "Spectrogram Window Type",
                                        juce::StringArray { "Rectangular", "Triangular", "Hann", "Hamming", "Blackman",
                                                            "Blackman-Harris", "Flat Top", "Kaiser" },
                                        2);
    add<NonAutomatableParameterChoice> (
        params, juce::ParameterID { "spectrogram_averaging", 0 }, "Spectrogram Averaging",
        juce::StringArray { "0.02", "0.1", "0.2", "0.3", "0.5", "0.7", "0.9", "1.0" }, 3);
    add<NonAutomatableParameterChoice> (params, juce::ParameterID { "spectrogram_release", 0 }, "Spectrogram Release",
                                        juce::StringArray { "10ms", "50ms", "100ms", "150ms", "200ms", "250ms", "300ms",
                                                            "350ms", "400ms", "450ms", "500ms" },
                                        1);
    add<NonAutomatableParameterChoice> (params, juce::ParameterID { "spectrogram_history", 0 }, "Spectrogram History",
                                        juce::StringArray { "30", "45", "60", "75", "90", "120", "150", "180", "240",
                                                            "300", "360", "420", "480", "540" },
                                        10);
    add<NonAutomatableParameterChoice> (
        params, juce::ParameterID { "spectrogram_slices", 0 }, "Spectrogram Slices",
        juce::StringArray { "40", "60", "80", "100", "120", "160", "200", "240", "280", "320", "360" }, 5);
    add<NonAutomatableParameterChoice> (params, juce::ParameterID { "spectrogram_fade", 0 }, "Spectrogram Fade",
                                        juce::StringArray { "5%", "10%", "15%", "20%", "25%", "30%", "35%", "38%",
                                                            "40%", "45%", "50%", "60%", "70%", "80%", "90%", "100%" },
                                        15);
    add<NonAutomatableParameterChoice> (params, juce::ParameterID { "spectrogram_intensity", 0 },
                                        "Spectrogram Intensity",
                                        juce::StringArray { "40%", "50%", "60%", "70%", "80%", "90%", "100%" }, 6);
    add<NonAutomatableParameterChoice> (params, juce::ParameterID { "spectrogram_projection", 0 },
                                        "Spectrogram Projection", juce::StringArray { "Classic", "True 3D" }, 1);
    add<NonAutomatableParameterChoice> (
        params, juce::ParameterID { "spectrogram_placement", 0 }, "Spectrogram Placement",
        juce::StringArray { "Envelope Grid", "Envelope Fit", "Front Grid", "Front Anchor" }, 0);
    add<NonAutomatableParameterFloat> (params, juce::ParameterID { "spectrogram_yaw", 0 }, "Spectrogram Yaw", -180.0f,
                                       180.0f, -60.0f);
    add<NonAutomatableParameterFloat> (params, juce::ParameterID { "spectrogram_pitch", 0 }, "Spectrogram Pitch",
                                       -180.0f, 180.0f, 25.0f);
    add<NonAutomatableParameterFloat> (params, juce::ParameterID { "spectrogram_roll", 0 }, "Spectrogram Roll", 0.0f,
                                       360.0f, 0.0f);
    add<NonAutomatableParameterFloat> (params, juce::ParameterID { "spectrogram_depth", 0 }, "Spectrogram Depth", 0.0f,
                                       540.0f, 320.0f);
    add<NonAutomatableParameterFloat> (params, juce::ParameterID { "spectrogram_perspective", 0 },
                                       "Spectrogram Perspective", 0.5f, 2.5f, 1.15f);
    add<NonAutomatableParameterChoice> (params, juce::ParameterID { "spectrogram_db_floor", 0 }, "Spectrogram dB Floor",
                                        juce::StringArray { "-40", "-60", "-80", "-100", "-120" }, 3);
    add<NonAutomatableParameterFloat> (params, juce::ParameterID { "polar_sample_yaw", 0 }, "Polar Sample Yaw", -180.0f,
                                       180.0f, 0.0f);
    add<NonAutomatableParameterFloat> (params, juce::ParameterID { "polar_sample_pitch", 0 }, "Polar Sample Pitch",
                                       -180.0f, 180.0f, 18.0f);
    add<NonAutomatableParameterFloat> (params, juce::ParameterID { "polar_sample_roll", 0 }, "Polar Sample Roll", 0.0f,
                                       360.0f, 0.0f);
    add<NonAutomatableParameterFloat> (params, juce::ParameterID { "polar_sample_perspective", 0 },
                                       "Polar Sample Perspective", 0.5f, 2.5f, 1.15f);
    add<NonAutomatableParameterBool> (params, juce::ParameterID { "polar_sample_3d", 0 }, "Polar Sample 3D", false);
    add<NonAutomatableParameterFloat> (params, juce::ParameterID { "windowWidth", 0 }, "Window Width", 760.0f, 1100.0f,
                                       760.0f);
    add<NonAutomatableParameterFloat> (params, juce::ParameterID { "windowHeight", 0 }, "Window Height", 650.0f, 800.0f,
                                       650.0f);
    add<NonAutomatableParameterFloat> (params, juce::ParameterID { "party_mode", 0 }, "Party Mode", 0.0f, 1.0f, 1.0f);
    add<NonAutomatableMetaParameterChoice> (params, juce::ParameterID { "controlPanelWidthIncrement", 0 },
                                            "Control Panel Width",
                                            juce::StringArray { "230", "330", "430", "530", "630", "730" }, 1);
    add<NonAutomatableParameterChoice> (params, juce::ParameterID { "yAxisRange", 0 }, "Y-Axis Range",
                                        juce::StringArray { "-20", "-40", "-60", "-80", "-100" }, 4);
    add<NonAutomatableParameterFloat> (params, juce::ParameterID { "waveform_y_range", 0 }, "Waveform Y Range", 0.0f,
                                       9.0f, 2.0f);
    add<NonAutomatableParameterBool> (params, juce::ParameterID { "waveformInputRaw", 0 }, "Waveform Input Raw", false);
    add<NonAutomatableParameterBool> (params, juce::ParameterID { "waveformOutput", 0 }, "Waveform Output", true);
    add<NonAutomatableParameterBool> (params, juce::ParameterID { "waveformGainReduction", 0 },
                                      "Waveform Gain Reduction", true);
    add<NonAutomatableParameterBool> (params, juce::ParameterID { "waveformON", 0 }, "Waveform Graph ON", true);
    add<NonAutomatableParameterBool> (params, juce::ParameterID { "tooltip_enabled", 0 }, "Tooltip Enabled", true);
    add<NonAutomatableParameterBool> (params, juce::ParameterID { "arrow_meter", 0 }, "Arrow Meter Toggle", false);
    add<MetaAudioParameterBool> (params, juce::ParameterID { "loudnessMeterEnabled", 0 }, "Loudness Meter Enabled",
                                 false);
    add<NonAutomatableParameterBool> (params, juce::ParameterID { "stereoButton", 0 }, "Stereo Button", false);
    add<NonAutomatableParameterBool> (params, juce::ParameterID { "leftButton", 0 }, "Left Button", false);
    add<NonAutomatableParameterBool> (params, juce::ParameterID { "rightButton", 0 }, "Right Button", false);
    add<NonAutomatableParameterBool> (params, juce::ParameterID { "midButton", 0 }, "Mid Button", true);
    add<NonAutomatableParameterBool> (params, juce::ParameterID { "sidesButton", 0 }, "Sides Button", true);
    add<NonAutomatableParameterBool> (params, juce::ParameterID { "lissajousButton", 0 }, "Lissajous Button", false);
    add<NonAutomatableParameterBool> (params, juce::ParameterID { "polarSampleButton", 0 }, "Polar Sample Button",
                                      false);
    add<NonAutomatableParameterBool> (params, juce::ParameterID { "polarLevelButton", 0 }, "Polar Level Button", false);
    add<NonAutomatableParameterBool> (params, juce::ParameterID { "spectrumButton", 0 }, "Spectrum Button", false);
    add<NonAutomatableParameterBool> (params, juce::ParameterID { "spectrogramButton", 0 }, "Spectrogram Button",
                                      false);
    add<NonAutomatableParameterBool> (params, juce::ParameterID { "waveformGraphButton", 0 }, "Waveform Graph Button",
                                      false);
    add<NonAutomatableParameterBool> (params, juce::ParameterID { "meteringWindowButton", 0 }, "Metering Window Button",
                                      false);
    add<NonAutomatableParameterBool> (params, juce::ParameterID { "loudnessWindowButton", 0 }, "Loudness Window Button",
                                      false);
    add<NonAutomatableMetaParameterBool> (params, juce::ParameterID { "nav1_button", 0 }, "Nav 1 Button", true);
    add<NonAutomatableMetaParameterBool> (params, juce::ParameterID { "nav2_button", 0 }, "Nav 2 Button", true);
    add<NonAutomatableMetaParameterBool> (params, juce::ParameterID { "nav3_button", 0 }, "Nav 3 Button", false);
    add<NonAutomatableMetaParameterBool> (params, juce::ParameterID { "nav4_button", 0 }, "Nav 4 Button", false);
    add<NonAutomatableMetaParameterBool> (params, juce::ParameterID { "nav5_button", 0 }, "Nav 5 Button", false);
    add<NonAutomatableMetaParameterBool> (params, juce::ParameterID { "nav6_button", 0 }, "TEST", false);
    add<NonAutomatableMetaParameterBool> (params, juce::ParameterID { "nav7_button", 0 }, "Help Button", false);
    add<NonAutomatableMetaParameterBool> (params, juce::ParameterID { "nav8_button", 0 }, "Meter Button", true);
    add<NonAutomatableMetaParameterBool> (params, juce::ParameterID { "right_column_open", 0 }, "Right Column Open",
                                          false);
    add<NonAutomatableMetaParameterBool> (params, juce::ParameterID { "graph_inspector_active", 0 },
                                          "Graph Inspector Active", false);
    add<NonAutomatableMetaParameterBool> (params, juce::ParameterID { "nav10_button", 0 }, "Crossfeed Button", true);
    add<NonAutomatableParameterBool> (params, juce::ParameterID { "globalNavButton", 0 }, "Global Button", true);
    add<NonAutomatableMetaParameterBool> (params, juce::ParameterID { "pass2NavButton", 0 }, "Pass 2 Button", false);
    add<NonAutomatableMetaParameterBool> (params, juce::ParameterID { "autoNavButton", 0 }, "Auto Button", false);
    add<NonAutomatableMetaParameterBool> (params, juce::ParameterID { "safetyNavButton", 0 }, "Safety Button", false);
    add<NonAutomatableParameterBool> (params, juce::ParameterID { "accountButton", 0 }, "Account Button", false);
    add<juce::AudioParameterBool> (params, juce::ParameterID { "reserveTestButton", 0 }, "Reserve Test Button", false);
    add<juce::AudioParameterChoice> (params, juce::ParameterID { "reserveStereoMode", 0 }, "Reserve Stereo Mode",
                                     juce::StringArray { "STEREO", "LEFT", "RIGHT" }, 0);
    add<NonAutomatableParameterBool> (params, juce::ParameterID { "bgAnimationPaused", 0 },
                                      "Background Animation Paused", true);
    add<NonAutomatableParameterChoice> (
        params, juce::ParameterID { "backgroundStyle", 0 }, "Background Style",
        juce::StringArray {
            "Orbs",          "Diamonds",      "Scanlines",         "Starburst", "Aurora",    "Matrix",
            "Rings",         "Hexagons",      "Stripes",           "Bokeh",     "Grain",     "Orbs B",
            "Diamonds B",    "Scanlines B",   "Starburst B",       "Aurora B",  "Matrix B",  "Rings B",
            "Hexagons B",    "Stripes B",     "Bokeh B",           "Grain B",   "Crossfeed", "Sondergap",
            "Sound Ripples", "Synth Terrain", "Hack Hearing Pulse" },
        22);
    add<NonAutomatableMetaParameterBool> (params, juce::ParameterID { "force_reset", 0 }, "Force Reset", false);
    add<NonAutomatableParameterChoice> (params, juce::ParameterID { "reset_level", 0 }, "Reset Level",
                                        juce::StringArray { "None", "Minimal", "Medium", "Full" }, 1);
    add<juce::AudioParameterBool> (params, juce::ParameterID { "input_lock", 0 }, "Input Gain Lock", false);
    add<juce::AudioParameterBool> (params, juce::ParameterID { "output_lock", 0 }, "Output Gain Lock", false);
    add<juce::AudioParameterBool> (params, juce::ParameterID { "drive_lock", 0 }, "Drive Lock", false);
    add<NonAutomatableMetaParameterChoice> (params, juce::ParameterID { "factory_drive_mode", 0 },
                                            "Factory Preset Drive",
                                            juce::StringArray { "Baseline", "Neutral", "Personalized" }, 1);
    add<MetaAudioParameterFloat> (params, juce::ParameterID { "htProfile0DriveDb", 0 }, "Profile 1 Drive dB", -1.0f,
                                  20.0f, 0.0f);
    add<MetaAudioParameterFloat> (params, juce::ParameterID { "htProfile1DriveDb", 0 }, "Profile 2 Drive dB", -1.0f,
                                  20.0f, 0.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "nevoPass1Point0Drive", 0 }, "NEVO P1 Point 0 Drive",
                                    0.0f, 20.0f, 0.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "nevoPass1Point0Reduction", 0 },
                                    "NEVO P1 Point 0 Reduction", -1.0f, 1.0f, 0.24f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "nevoPass1Point1Drive", 0 }, "NEVO P1 Point 1 Drive",
                                    0.0f, 20.0f, 4.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "nevoPass1Point1Reduction", 0 },
                                    "NEVO P1 Point 1 Reduction", -1.0f, 1.0f, 0.05f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "nevoPass1Point2Drive", 0 }, "NEVO P1 Point 2 Drive",
                                    0.0f, 20.0f, 8.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "nevoPass1Point2Reduction", 0 },
                                    "NEVO P1 Point 2 Reduction", -1.0f, 1.0f, 0.12f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "nevoPass1Point3Drive", 0 }, "NEVO P1 Point 3 Drive",
                                    0.0f, 20.0f, 12.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "nevoPass1Point3Reduction", 0 },
                                    "NEVO P1 Point 3 Reduction", -1.0f, 1.0f, 0.19f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "nevoPass1Point4Drive", 0 }, "NEVO P1 Point 4 Drive",
                                    0.0f, 20.0f, 16.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "nevoPass1Point4Reduction", 0 },
                                    "NEVO P1 Point 4 Reduction", -1.0f, 1.0f, 0.51f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "nevoPass1Point5Drive", 0 }, "NEVO P1 Point 5 Drive",
                                    0.0f, 20.0f, 20.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "nevoPass1Point5Reduction", 0 },
                                    "NEVO P1 Point 5 Reduction", -1.0f, 1.0f, 0.68f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "simplePoint0Drive", 0 }, "Simple Point 0 Drive", 0.0f,
                                    20.0f, 0.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "simplePoint0Reduction", 0 },
                                    "Simple Point 0 Reduction", -1.0f, 1.0f, 0.34f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "simplePoint1Drive", 0 }, "Simple Point 1 Drive", 0.0f,
                                    20.0f, 4.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "simplePoint1Reduction", 0 },
                                    "Simple Point 1 Reduction", -1.0f, 1.0f, -0.21f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "simplePoint2Drive", 0 }, "Simple Point 2 Drive", 0.0f,
                                    20.0f, 6.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "simplePoint2Reduction", 0 },
                                    "Simple Point 2 Reduction", -1.0f, 1.0f, -0.38f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "simplePoint3Drive", 0 }, "Simple Point 3 Drive", 0.0f,
                                    20.0f, 11.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "simplePoint3Reduction", 0 },
                                    "Simple Point 3 Reduction", -1.0f, 1.0f, -0.41f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "simplePoint4Drive", 0 }, "Simple Point 4 Drive", 0.0f,
                                    20.0f, 16.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "simplePoint4Reduction", 0 },
                                    "Simple Point 4 Reduction", -1.0f, 1.0f, 0.12f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "simplePoint5Drive", 0 }, "Simple Point 5 Drive", 0.0f,
                                    20.0f, 20.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "simplePoint5Reduction", 0 },
                                    "Simple Point 5 Reduction", -1.0f, 1.0f, 0.23f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "standardPoint0Drive", 0 }, "Standard Point 0 Drive",
                                    0.0f, 20.0f, 0.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "standardPoint0Reduction", 0 },
                                    "Standard Point 0 Reduction", -1.0f, 1.0f, 0.78f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "standardPoint1Drive", 0 }, "Standard Point 1 Drive",
                                    0.0f, 20.0f, 4.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "standardPoint1Reduction", 0 },
                                    "Standard Point 1 Reduction", -1.0f, 1.0f, -0.05f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "standardPoint2Drive", 0 }, "Standard Point 2 Drive",
                                    0.0f, 20.0f, 8.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "standardPoint2Reduction", 0 },
                                    "Standard Point 2 Reduction", -1.0f, 1.0f, -0.57f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "standardPoint3Drive", 0 }, "Standard Point 3 Drive",
                                    0.0f, 20.0f, 12.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "standardPoint3Reduction", 0 },
                                    "Standard Point 3 Reduction", -1.0f, 1.0f, -0.74f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "standardPoint4Drive", 0 }, "Standard Point 4 Drive",
                                    0.0f, 20.0f, 16.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "standardPoint4Reduction", 0 },
                                    "Standard Point 4 Reduction", -1.0f, 1.0f, -0.45f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "standardPoint5Drive", 0 }, "Standard Point 5 Drive",
                                    0.0f, 20.0f, 20.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "standardPoint5Reduction", 0 },
                                    "Standard Point 5 Reduction", -1.0f, 1.0f, -0.3f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "enhancedPoint0Drive", 0 }, "Enhanced Point 0 Drive",
                                    0.0f, 20.0f, 0.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "enhancedPoint0Reduction", 0 },
                                    "Enhanced Point 0 Reduction", -1.0f, 1.0f, 0.98f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "enhancedPoint1Drive", 0 }, "Enhanced Point 1 Drive",
                                    0.0f, 20.0f, 4.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "enhancedPoint1Reduction", 0 },
                                    "Enhanced Point 1 Reduction", -1.0f, 1.0f, 0.24f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "enhancedPoint2Drive", 0 }, "Enhanced Point 2 Drive",
                                    0.0f, 20.0f, 8.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "enhancedPoint2Reduction", 0 },
                                    "Enhanced Point 2 Reduction", -1.0f, 1.0f, -0.05f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "enhancedPoint3Drive", 0 }, "Enhanced Point 3 Drive",
                                    0.0f, 20.0f, 12.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "enhancedPoint3Reduction", 0 },
                                    "Enhanced Point 3 Reduction", -1.0f, 1.0f, 0.02f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "enhancedPoint4Drive", 0 }, "Enhanced Point 4 Drive",
                                    0.0f, 20.0f, 15.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "enhancedPoint4Reduction", 0 },
                                    "Enhanced Point 4 Reduction", -1.0f, 1.0f, 0.29f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "enhancedPoint5Drive", 0 }, "Enhanced Point 5 Drive",
                                    0.0f, 20.0f, 20.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "enhancedPoint5Reduction", 0 },
                                    "Enhanced Point 5 Reduction", -1.0f, 1.0f, 0.43f);
    addCurrentLanguageParameter (params);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "thresholdLimiter2Slot1", 0 }, "Threshold NEVO L2S1",
                                    -30.0f, 0.0f, 0.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "standardThresholdL2S1", 0 }, "Threshold Standard L2S1",
                                    -30.0f, 0.0f, 0.0f);
    add<juce::AudioParameterFloat> (params, juce::ParameterID { "enhancedThresholdL2S1", 0 }, "Threshold Enhanced L2S1",
                                    -30.0f, 0.0f, 0.0f);

    return { std::make_move_iterator (params.begin()), std::make_move_iterator (params.end()) };
}

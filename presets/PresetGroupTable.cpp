/*
 * Holds which parameter ids belong to each preset group and how the ids of the two limiter stages
 * correspond. The id lists are function statics; the full-state list merges fourteen of them, and
 * the group table is filled from the lists and searched by upper-case id. A reference at namespace
 * scope builds the table, and with it the lists, during static initialisation, so the identifiers
 * and rows read on the way must be usable by then. Since each static is built on first call, it
 * does not matter which is asked for first. The slot maps stand apart and are built when first
 * requested.
 */
#include "presets/PresetGroupTable.h"

#include "core/MainParameterTable.h"
#include "dsp/CrossfeedParameterTable.h"

#include <algorithm>
#include <map>
#include <stdexcept>

namespace PresetGroupLists
{
using List = std::vector<std::string>;

namespace
{
/** The identifiers' texts in the given order; each one names a row of a parameter table. */
List listOf (std::initializer_list<ParameterIdentifier> identifiers)
{
    // Copies the texts into strings owned by the list. Order and duplicates are kept; only the
    // full-state list sorts and removes repeats.
    List list;
    list.reserve (identifiers.size());
    for (const auto identifier : identifiers)
        list.emplace_back (identifier.text());
    return list;
}
} // namespace

const List& nevoPass1L1()
{
    // The four first-stage lists begin with the same typeLimiter1Slot1, so a preset of any of
    // these groups also covers the choice of limiter type for that stage.
    static const List ids =
        listOf ({ ParamId::typeLimiter1Slot1, ParamId::attackLimiter1Slot1, ParamId::releaseLimiter1Slot1,
                  ParamId::lookaheadLimiter1Slot1, ParamId::maxFilterCutoffLimiter1Slot1,
                  ParamId::maxFilterSlopeLimiter1Slot1, ParamId::maxFilterEnableLimiter1Slot1 });
    return ids;
}

const List& nevoPass1L2()
{
    // The seven counterparts of the first-stage list plus two ids that exist for the second stage
    // only, its threshold and its enable switch. An id added to one stage needs its partner in the
    // other list and a pair in the slot maps, or syncing the two groups finds no source for it.
    static const List ids =
        listOf ({ ParamId::typeLimiter2Slot1, ParamId::attackLimiter2Slot1, ParamId::releaseLimiter2Slot1,
                  ParamId::lookaheadLimiter2Slot1, ParamId::maxFilterCutoffLimiter2Slot1,
                  ParamId::maxFilterSlopeLimiter2Slot1, ParamId::maxFilterEnableLimiter2Slot1,
                  ParamId::thresholdLimiter2Slot1, ParamId::enabledSimpleLimiter2Slot1 });
    return ids;
}

const List& simpleL1()
{
    static const List ids =
        listOf ({ ParamId::typeLimiter1Slot1, ParamId::attackSimpleLimiter1Slot1, ParamId::releaseSimpleLimiter1Slot1,
                  ParamId::lookaheadSimpleLimiter1Slot1, ParamId::kneeWidthSimpleLimiter1Slot1 });
    return ids;
}

const List& simpleL2()
{
    // Five counterparts and two second-stage ids. enabledSimpleLimiter2Slot1 is not special to
    // this group, whatever its name suggests: all four second-stage lists carry it.
    static const List ids =
        listOf ({ ParamId::typeLimiter2Slot1, ParamId::attackSimpleLimiter2Slot1, ParamId::releaseSimpleLimiter2Slot1,
                  ParamId::lookaheadSimpleLimiter2Slot1, ParamId::kneeWidthSimpleLimiter2Slot1,
                  ParamId::thresholdSimpleLimiter2Slot1, ParamId::enabledSimpleLimiter2Slot1 });
    return ids;
}

const List& standardL1()
{
    static const List ids =
        listOf ({ ParamId::typeLimiter1Slot1, ParamId::standardLookaheadL1S1, ParamId::standardAttackL1S1,
                  ParamId::standardReleaseL1S1, ParamId::standardSmoothAmountL1S1, ParamId::standardAutoEnvTransL1S1,
                  ParamId::standardAutoEnvEnabledL1S1, ParamId::standardAutoReleaseEnabledL1S1,
                  ParamId::standardAutoEnvModeL1S1 });
    return ids;
}

const List& standardL2()
{
    // Eleven ids against nine in the first stage; the threshold and the shared enable switch make
    // the difference.
    static const List ids =
        listOf ({ ParamId::typeLimiter2Slot1, ParamId::standardThresholdL2S1, ParamId::standardLookaheadL2S1,
                  ParamId::standardAttackL2S1, ParamId::standardReleaseL2S1, ParamId::standardSmoothAmountL2S1,
                  ParamId::standardAutoEnvTransL2S1, ParamId::standardAutoEnvEnabledL2S1,
                  ParamId::standardAutoReleaseEnabledL2S1, ParamId::standardAutoEnvModeL2S1,
                  ParamId::enabledSimpleLimiter2Slot1 });
    return ids;
}

const List& enhancedL1()
{
    static const List ids = listOf ({ ParamId::typeLimiter1Slot1, ParamId::enhancedLookaheadL1S1,
                                      ParamId::enhancedAttackL1S1, ParamId::enhancedReleaseL1S1,
                                      ParamId::enhancedRunningAvgSizeL1S1, ParamId::enhancedRunningAvgWeightL1S1,
                                      ParamId::enhancedMaxFilterLengthL1S1, ParamId::enhancedMaxFilterHoldL1S1 });
    return ids;
}

const List& enhancedL2()
{
    // Ten ids against eight in the first stage, again because of the threshold and the shared
    // enable switch.
    static const List ids =
        listOf ({ ParamId::typeLimiter2Slot1, ParamId::enhancedThresholdL2S1, ParamId::enhancedLookaheadL2S1,
                  ParamId::enhancedAttackL2S1, ParamId::enhancedReleaseL2S1, ParamId::enhancedRunningAvgSizeL2S1,
                  ParamId::enhancedRunningAvgWeightL2S1, ParamId::enhancedMaxFilterLengthL2S1,
                  ParamId::enhancedMaxFilterHoldL2S1, ParamId::enabledSimpleLimiter2Slot1 });
    return ids;
}

const List& globalColumn()
{
    static const List ids =
        listOf ({ ParamId::chLink, ParamId::threshold, ParamId::nevoMaxFilterBufferLength,
                  ParamId::nevoMaxFilterHoldSamples, ParamId::isNevoMaxFilter, ParamId::buffDefense });
    return ids;
}

const List& multibandColumn()
{
    // Four of these switches also belong to other groups: safetyEnabled to the safety and
    // outputLevelingEnabled to the soft lists, enabledSimpleLimiter2Slot1 to the second-stage
    // lists and useMathFunctions to the drive reduction list. Loading one group can therefore
    // change what another shows.
    static const List ids =
        listOf ({ ParamId::tone, ParamId::toneBalance, ParamId::frequencyResponse, ParamId::reconstructionFreqPower,
                  ParamId::freqAttackScale, ParamId::freqReleaseScale, ParamId::reconstructionMethod,
                  ParamId::driveReductionScale, ParamId::safetyEnabled, ParamId::outputLevelingEnabled,
                  ParamId::enabledSimpleLimiter2Slot1, ParamId::useMathFunctions });
    return ids;
}

const List& safetyColumn()
{
    static const List ids =
        listOf ({ ParamId::safetyEnabled, ParamId::safetyAttack, ParamId::safetyRelease, ParamId::safetyKnee });
    return ids;
}

const List& softColumn()
{
    // The union of softLegacy and softMvp2: 8 and 13 ids with 2 in common, softSafetyAlgorithm and
    // outputLevelingEnabled, make 19. An id added to either of those lists has to be added here
    // too, because the full-state list merges this one and not the two parts.
    static const List ids = listOf (
        { ParamId::outputLevelingEnabled, ParamId::outputBlockSize, ParamId::outputOverlap, ParamId::outputPeakSmoother,
          ParamId::outputRmsSmoother, ParamId::softSafetyPeakSmootherMVP2, ParamId::softSafetyRmsSmootherMVP2,
          ParamId::softSafetyLimiterReleaseMVP2, ParamId::outputLimiterRelease, ParamId::outMaxGainDb,
          ParamId::outMinGainDb, ParamId::outCrestComp, ParamId::softSafetyAlgorithm, ParamId::softSafetyReferenceMode,
          ParamId::softSafetyDeadband, ParamId::softSafetyHoldMs, ParamId::softSafetyLookaheadMs,
          ParamId::softSafetyCrestBias, ParamId::softSafetyExploitAmount });
    return ids;
}

const List& softLegacy()
{
    // Includes softSafetyAlgorithm, as softMvp2 does, so a preset of either group also carries the
    // algorithm selection.
    static const List ids =
        listOf ({ ParamId::softSafetyAlgorithm, ParamId::outputLevelingEnabled, ParamId::outputPeakSmoother,
                  ParamId::outputRmsSmoother, ParamId::outputLimiterRelease, ParamId::outMaxGainDb,
                  ParamId::outMinGainDb, ParamId::outCrestComp });
    return ids;
}

const List& softMvp2()
{
    static const List ids =
        listOf ({ ParamId::softSafetyAlgorithm, ParamId::outputLevelingEnabled, ParamId::outputBlockSize,
                  ParamId::outputOverlap, ParamId::softSafetyPeakSmootherMVP2, ParamId::softSafetyRmsSmootherMVP2,
                  ParamId::softSafetyLimiterReleaseMVP2, ParamId::softSafetyReferenceMode, ParamId::softSafetyDeadband,
                  ParamId::softSafetyHoldMs, ParamId::softSafetyLookaheadMs, ParamId::softSafetyCrestBias,
                  ParamId::softSafetyExploitAmount });
    return ids;
}

const List& meterContainer()
{
    // The preset loader makes these three subject to the input, output and drive locks, so a load
    // may leave them as they are.
    static const List ids = listOf ({ ParamId::input, ParamId::output, ParamId::drive });
    return ids;
}

const List& driveReduction()
{
    // Gives 49 ids: useMathFunctions, then 4 prefixes times 6 points times 2 values.
    static const List ids = []
    {
        List result = listOf ({ ParamId::useMathFunctions });
        for (const auto* prefix : { "nevoPass1", "simple", "standard", "enhanced" })
        {
            for (int point = 0; point < 6; ++point)
            {
                // The prefix "simple" with point 3 gives "simplePoint3Drive" and
                // "simplePoint3Reduction". These ids are put together as text, so the compiler
                // does not notice when a prefix, the point range or a suffix no longer agrees with
                // the parameters.
                const auto stem = std::string (prefix) + "Point" + std::to_string (point);
                result.push_back (stem + "Drive");
                result.push_back (stem + "Reduction");
            }
        }
        return result;
    }();
    return ids;
}

const List& adaptIn()
{
    // This list is not merged into the full-state list; its 29 ids are reached through the
    // ADAPT_IN group.
    static const List ids = listOf ({ ParamId::inputLevelingEnabled,
                                      ParamId::inputBlockSize,
                                      ParamId::inputOverlap,
                                      ParamId::inputPeakSmoother,
                                      ParamId::inputRmsSmoother,
                                      ParamId::inputLimiterRelease,
                                      ParamId::inMaxGainDb,
                                      ParamId::inMinGainDb,
                                      ParamId::inCrestComp,
                                      ParamId::adaptTargetPercent,
                                      ParamId::adaptEvalIntervalMs,
                                      ParamId::adaptRampRateDbSec,
                                      ParamId::adaptVelocityFloor,
                                      ParamId::adaptMaxDriveDb,
                                      ParamId::peakAdaptThreshold,
                                      ParamId::adaptPeakGateMode,
                                      ParamId::adaptBaselineMs,
                                      ParamId::adaptShortWindowMs,
                                      ParamId::adaptIntegratedWindowMs,
                                      ParamId::adaptLongWindowMs,
                                      ParamId::adaptAccelThreshold,
                                      ParamId::adaptGrEngagementEvals,
                                      ParamId::adaptGrEngagementDb,
                                      ParamId::adaptWeightA1Momentary,
                                      ParamId::adaptWeightBRms,
                                      ParamId::adaptWeightBMomentary,
                                      ParamId::adaptWeightCRms,
                                      ParamId::adaptWeightCMomentary,
                                      ParamId::adaptShadowAnalysisMode });
    return ids;
}

const List& macroPreset()
{
    // Plain texts rather than ParamId constants, so a misspelt or renamed id still compiles. The
    // full-state list does not take these in.
    static const List ids { "macro_enabled",   "macro_knob_0",    "macro_knob_1",    "macro_knob_2",
                            "macro_knob_3",    "macro_bipolar_0", "macro_bipolar_1", "macro_bipolar_2",
                            "macro_bipolar_3", "macro_toggle_1",  "macro_toggle_2" };
    return ids;
}

const List& crossfeed()
{
    static const List ids = []
    {
        // Membership is decided by the inPresetGroup flag of each row, and the order is that of
        // the rows. Setting the flag on a row is enough to bring it into the CROSSFEED group; no
        // list here has to be edited.
        List result;
        for (const auto& row : crossfeedParameterRows)
            if (row.inPresetGroup)
                result.emplace_back (row.id.view());
        return result;
    }();
    return ids;
}

const List& postDspEq()
{
    // As with the macro ids, these are plain texts that the compiler cannot check against the
    // parameters.
    static const List ids { "postdsp_enabled",        "postdsp_gain_db",         "postdsp_wet_dry",
                            "postdsp_fir_size",       "postdsp_use_sos_filters", "postdsp_fir_linear_phase",
                            "postdsp_sos_oversample", "postdsp_sos_freq_spacing" };
    return ids;
}
} // namespace PresetGroupLists

const std::vector<std::string>& buildFullStateParameterIds()
{
    static const std::vector<std::string> ids = []
    {
        using namespace PresetGroupLists;
        std::vector<std::string> result;
        // A list reaches full-state presets only by being named here. The soft legacy and MVP2
        // lists are left out because softColumn() already contains both. The loop runs over
        // pointers to the static lists, so no list is copied before the insert.
        for (const auto* list : { &nevoPass1L1(), &nevoPass1L2(), &simpleL1(), &simpleL2(), &standardL1(),
                                  &standardL2(), &enhancedL1(), &enhancedL2(), &globalColumn(), &multibandColumn(),
                                  &softColumn(), &safetyColumn(), &meterContainer(), &driveReduction() })
            result.insert (result.end(), list->begin(), list->end());

        // These seven ids appear in none of the group lists, so the full-state list is their only
        // place in the table.
        for (const auto* extra : { ParamId::globalNavButton.text(), ParamId::pass2NavButton.text(),
                                   ParamId::autoNavButton.text(), ParamId::safetyNavButton.text(), "mobile_mood_smooth",
                                   "mobile_mood_balanced", "mobile_mood_aggressive" })
            result.emplace_back (extra);

        // Sorting has to come first, since std::unique removes only neighbouring repeats. It also
        // makes the merge order above irrelevant: the three mood ids go in as smooth, balanced,
        // aggressive and come out as aggressive, balanced, smooth.
        std::sort (result.begin(), result.end()); // std::string compares byte by byte
        // With distinct identifier texts, 166 collected entries shrink to 153. Each limiter type
        // id comes from four lists and enabledSimpleLimiter2Slot1 from five; safetyEnabled,
        // outputLevelingEnabled and useMathFunctions come from two each.
        result.erase (std::unique (result.begin(), result.end()), result.end());
        return result;
    }();
    return ids;
}

namespace
{
using Table = std::map<std::string, PresetGroupDefinition>;

const Table& getTable()
{
    // Being a function static, the table is complete even for a caller that runs during static
    // initialisation, before tableAtStartup has been set.
    static const Table table = []
    {
        using namespace PresetGroupLists;
        Table t;
        const auto add = [&t] (const char* id, const char* name, const char* description, int typeNumber, int typeGroup,
                               const std::vector<std::string>& ids) {
            // The definition takes the ids before typeGroup, the other way round from this
            // lambda's parameters. Assigning through the index means that a second add with the
            // same id silently replaces the first.
            t[id] = PresetGroupDefinition { name, description, typeNumber, ids, typeGroup };
        };

        // This entry must stay, as getPresetGroup falls back to it for unknown ids. Keys must be
        // written in upper case, because the lookup converts its argument to upper case and
        // compares exactly.
        add ("FULL_STATE", "Full State", "Complete plugin state with all parameters", 0, 0,
             buildFullStateParameterIds());
        add ("NEVO_PASS1_L1", "Nevo pass 1 Pass 1", "NEVO Pass 1 first stage parameters", 4, 0, nevoPass1L1());
        add ("NEVO_PASS1_L2", "Nevo pass 1 Pass 2", "NEVO Pass 1 second stage parameters", 5, 0, nevoPass1L2());
        add ("SIMPLE_L1", "Simple pass 1", "Simple limiter first stage parameters", 6, 0, simpleL1());
        add ("SIMPLE_L2", "Simple pass 2", "Simple limiter second stage parameters", 7, 0, simpleL2());
        add ("STANDARD_L1", "Standard pass 1", "Standard limiter first stage parameters", 8, 0, standardL1());
        add ("STANDARD_L2", "Standard pass 2", "Standard limiter second stage parameters", 9, 0, standardL2());
        add ("ENHANCED_L1", "Enhanced pass 1", "Enhanced limiter first stage parameters", 10, 0, enhancedL1());
        add ("ENHANCED_L2", "Enhanced pass 2", "Enhanced limiter second stage parameters", 11, 0, enhancedL2());
        add ("GLOBAL_COLUMN", "Global Column", "Global parameters", 12, 0, globalColumn());
        add ("MULTIBAND_COLUMN", "Multiband Column", "Multiband processing parameters", 13, 0, multibandColumn());
        // Its type number comes after those of the three soft groups below. The order of the add
        // calls has no effect, since the map sorts by key.
        add ("SAFETY_COLUMN", "Safety Column", "Safety limiter parameters", 17, 0, safetyColumn());
        add ("SOFT_COLUMN", "Soft Column", "Output leveling and processing parameters (all algorithms)", 14, 0,
             softColumn());
        add ("SOFT_LEGACY", "Soft Safety Legacy", "Legacy soft safety algorithm parameters", 15, 0, softLegacy());
        add ("SOFT_MVP2", "Soft Safety MVP2", "MVP2 soft safety algorithm parameters", 16, 0, softMvp2());
        add ("METER_CONTAINER", "METER_CONTAINER", "Input/output gain controls", 18, 0, meterContainer());
        add ("DRIVE_REDUCTION", "Drive Reduction Editor", "Drive reduction curve settings", 19, 0, driveReduction());
        add ("ADAPT_IN", "Adaptive Input", "Adaptive input gain parameters (input leveling, adaptive drive, servo)", 20,
             0, adaptIn());
        add ("MACRO_PRESET", "Macro Preset", "Macro knob curve assignments and positions", 22, 5, macroPreset());
        // An empty id list marks a group that names no parameters here; the graphs and colour
        // groups below are the same. Code that walks the ids of a definition must cope with none.
        add ("META_PRESET", "Meta Preset", "Combined full preset + macro preset snapshot", 23, 5, {});
        add ("CROSSFEED", "CROSSFEED", "Crossfeed spatial processing parameters", 24, 2, crossfeed());
        add ("POSTDSPEQ", "PostDSPEQ", "PostDSPEQ parameters and correction curve state", 25, 3, postDspEq());
        // Both graphs groups have type number 26, so a type number alone does not identify a
        // group; the key does.
        add ("GRAPHS_FULL", "Graphs Full", "Graph panel layout for the wide (main workspace) graph panel", 26, 6, {});
        add ("GRAPHS_SPLIT", "Graphs Split", "Graph panel layout for the SPLIT right-column graph panel", 26, 6, {});
        add ("COLOR", "Color Theme", "Colour theme (ThemeSeeds) preset shared by every product", 27, 7, {});
        return t;
    }();
    return table;
}

// Built during static initialisation, after the lists it reads.
[[maybe_unused]] const Table& tableAtStartup = getTable();
} // namespace

// Looks the group up without regard to case and returns a copy of its definition, including the id
// list. An unknown id is not reported: the caller gets the FULL_STATE definition, and must compare
// ids itself if the difference matters.
PresetGroupDefinition getPresetGroup (const juce::String& groupId)
{
    // "adapt_in" finds ADAPT_IN. The short names that the folder lookup accepts are not known
    // here, so "global" finds nothing and leads to the full state.
    const auto& table = getTable();
    if (const auto found = table.find (groupId.toUpperCase().toStdString()); found != table.end())
        return found->second;
    if (const auto fallback = table.find ("FULL_STATE"); fallback != table.end())
        return fallback->second;
    // Reached only if the FULL_STATE entry has been taken out of the table.
    throw std::runtime_error ("Preset group not found: " + groupId.toStdString());
}

// The 18 folder ids without SOFT_COLUMN, in the same order, which matches the folders that
// createMissingDirectories creates. SOFT_COLUMN still resolves through getPresetGroup. Groups with
// a type number above 20, such as MACRO_PRESET and CROSSFEED, are not listed either.
std::vector<juce::String> getPresetGroupIds()
{
    return { "FULL_STATE",  "NEVO_PASS1_L1", "NEVO_PASS1_L2",   "SIMPLE_L1",       "SIMPLE_L2",        "STANDARD_L1",
             "STANDARD_L2", "ENHANCED_L1",   "ENHANCED_L2",     "GLOBAL_COLUMN",   "MULTIBAND_COLUMN", "SOFT_LEGACY",
             "SOFT_MVP2",   "SAFETY_COLUMN", "METER_CONTAINER", "DRIVE_REDUCTION", "ADAPT_IN" };
}

namespace
{
// The two maps are not exact mirrors: oneToTwo holds the 28 pairs, while twoToOne has five further
// keys for ids that exist in the second stage only.
struct LimiterSlotMaps
{
    std::unordered_map<std::string, std::string> oneToTwo;
    std::unordered_map<std::string, std::string> twoToOne;
};

const LimiterSlotMaps& getLimiterSlotMaps()
{
    static const LimiterSlotMaps maps = []
    {
        // The first column is the first stage, the second column the second stage; swapping a row
        // would reverse the sync for that parameter. The two rows given as plain text, makeupGain
        // and enhancedBiquadCutoff, belong to none of the group lists above.
        static const char* const pairs[][2] = {
            { ParamId::typeLimiter1Slot1.text(), ParamId::typeLimiter2Slot1.text() },
            { ParamId::attackLimiter1Slot1.text(), ParamId::attackLimiter2Slot1.text() },
            { ParamId::releaseLimiter1Slot1.text(), ParamId::releaseLimiter2Slot1.text() },
            { ParamId::lookaheadLimiter1Slot1.text(), ParamId::lookaheadLimiter2Slot1.text() },
            { ParamId::maxFilterCutoffLimiter1Slot1.text(), ParamId::maxFilterCutoffLimiter2Slot1.text() },
            { ParamId::maxFilterSlopeLimiter1Slot1.text(), ParamId::maxFilterSlopeLimiter2Slot1.text() },
            { ParamId::maxFilterEnableLimiter1Slot1.text(), ParamId::maxFilterEnableLimiter2Slot1.text() },
            { ParamId::attackSimpleLimiter1Slot1.text(), ParamId::attackSimpleLimiter2Slot1.text() },
            { ParamId::releaseSimpleLimiter1Slot1.text(), ParamId::releaseSimpleLimiter2Slot1.text() },
            { ParamId::lookaheadSimpleLimiter1Slot1.text(), ParamId::lookaheadSimpleLimiter2Slot1.text() },
            { ParamId::kneeWidthSimpleLimiter1Slot1.text(), ParamId::kneeWidthSimpleLimiter2Slot1.text() },
            { "makeupGainSimpleLimiter1Slot1", "makeupGainSimpleLimiter2Slot1" },
            { ParamId::standardLookaheadL1S1.text(), ParamId::standardLookaheadL2S1.text() },
            { ParamId::standardAttackL1S1.text(), ParamId::standardAttackL2S1.text() },
            { ParamId::standardReleaseL1S1.text(), ParamId::standardReleaseL2S1.text() },
            { ParamId::standardSmoothAmountL1S1.text(), ParamId::standardSmoothAmountL2S1.text() },
            { ParamId::standardAutoEnvTransL1S1.text(), ParamId::standardAutoEnvTransL2S1.text() },
            { ParamId::standardAutoEnvEnabledL1S1.text(), ParamId::standardAutoEnvEnabledL2S1.text() },
            { ParamId::standardAutoReleaseEnabledL1S1.text(), ParamId::standardAutoReleaseEnabledL2S1.text() },
            { ParamId::standardAutoEnvModeL1S1.text(), ParamId::standardAutoEnvModeL2S1.text() },
            { ParamId::enhancedLookaheadL1S1.text(), ParamId::enhancedLookaheadL2S1.text() },
            { ParamId::enhancedAttackL1S1.text(), ParamId::enhancedAttackL2S1.text() },
            { ParamId::enhancedReleaseL1S1.text(), ParamId::enhancedReleaseL2S1.text() },
            { "enhancedBiquadCutoffL1S1", "enhancedBiquadCutoffL2S1" },
            { ParamId::enhancedRunningAvgSizeL1S1.text(), ParamId::enhancedRunningAvgSizeL2S1.text() },
            { ParamId::enhancedRunningAvgWeightL1S1.text(), ParamId::enhancedRunningAvgWeightL2S1.text() },
            { ParamId::enhancedMaxFilterLengthL1S1.text(), ParamId::enhancedMaxFilterLengthL2S1.text() },
            { ParamId::enhancedMaxFilterHoldL1S1.text(), ParamId::enhancedMaxFilterHoldL2S1.text() },
        };

        LimiterSlotMaps result;
        for (const auto& pair : pairs)
        {
            // For a repeated key emplace keeps the first value, whereas the assignment below keeps
            // the last. Each id must therefore occur in one row only, or the two directions stop
            // agreeing.
            result.oneToTwo.emplace (pair[0], pair[1]);
            result.twoToOne[pair[1]] = pair[0];
        }
        // Second-stage ids without a first-stage partner get a key here but no id to go with it.
        // Of the nine ids in NEVO_PASS1_L2, seven lead to a first-stage id, while the threshold
        // and the enable switch do not. A caller has to test the result before using it as a
        // parameter id.
        for (const auto* slotTwoOnly :
             { ParamId::enabledSimpleLimiter2Slot1.text(), ParamId::thresholdLimiter2Slot1.text(),
               ParamId::thresholdSimpleLimiter2Slot1.text(), ParamId::standardThresholdL2S1.text(),
               ParamId::enhancedThresholdL2S1.text() })
            result.twoToOne[slotTwoOnly] = "";
        return result;
    }();
    return maps;
}
} // namespace

// Keys are first-stage ids. The reference stays valid until the program's statics are destroyed,
// and the map does not change after it is built.
const std::unordered_map<std::string, std::string>& getLimiter1ToLimiter2ParameterMap()
{
    return getLimiterSlotMaps().oneToTwo;
}

// Keys are second-stage ids, the direction needed to fill a second-stage group from the first
// stage. Use find or count rather than assuming a key, since ids outside the limiter stages are
// absent.
const std::unordered_map<std::string, std::string>& getLimiter2ToLimiter1ParameterMap()
{
    return getLimiterSlotMaps().twoToOne;
}

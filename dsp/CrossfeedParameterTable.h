/*
 * Defines the crossfeed parameters once, as a macro list, and expands that list into everything
 * that has to agree with it. One expansion makes the identifiers in ParamId, another the array
 * crossfeedParameterRows, whose rows refer to those identifiers and point at the block field they
 * control. Code that stores, lists or modulates parameters can walk the array instead of naming
 * each one. The checks at the end run at compile time, so a row whose field type, store rule, kind
 * and modulation contradict each other stops the build.
 */
#pragma once

#include "dsp/CrossfeedParameterBlock.h"
#include "dsp/ParameterIdentifier.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

/**
    The crossfeed parameter tree, one row per parameter in layout order:

        X (name, identifier, display name, kind, start, end, interval, skew, default, choices,
           block field, store rule, modulation, in the CROSSFEED preset group, followed by the
           crossfeed page)

    Kinds: Float (a skewed range), Choice, MetaChoice (a choice hosts see as meta); a choice's range is
    0 .. choices - 1 in steps of 1, its choices separated by "|". Store rules: Clamp keeps the value
    within start .. end, Switch is 1 above 0.5, Index truncates toward zero. Modulation: Range moves the
    field by half of end - start per unit of factor, Switch moves a switch, None leaves it alone.
*/
#define ORVALENT_CROSSFEED_PARAMETERS(X)                                                                               \
    X (cfEnabled, "cf_enabled", "Crossfeed Enabled", MetaChoice, 0, 1, 1, 1, 1, "Off|On", enabled, Switch, Switch,     \
       true, true)                                                                                                     \
    X (cfInsertionPoint, "cf_insertion_point", "Crossfeed Insertion Point", MetaChoice, 0, 1, 1, 1, 0,                 \
       "Post All DSP|Pre Limiter", insertionPoint, Index, None, true, true)                                            \
    X (cfCutoff, "cf_cutoff", "Crossfeed Lowpass Fc", Float, 20.0, 8000.0, 1.0, 0.5, 700.0f, "", cutoffHz, Clamp,      \
       Range, true, true)                                                                                              \
    X (cfHighShelf, "cf_highshelf", "Crossfeed High Fc", Float, 20.0, 8000.0, 1.0, 0.5, 950.0f, "", highShelfHz,       \
       Clamp, Range, true, true)                                                                                       \
    X (cfFeedbackDb, "cf_feedback_param_db", "Crossfeed Feedback", Float, 6.0, 20.0, 0.1, 1.0, 6.0f, "", feedbackDb,   \
       Clamp, Range, true, true)                                                                                       \
    X (cfBoostDb, "cf_boost_db", "Crossfeed High Boost", Float, 1.0, 10.0, 0.1, 1.0, 2.0f, "", boostDb, Clamp, Range,  \
       true, true)                                                                                                     \
    X (cfEnableFc, "cf_enable_fc", "Crossfeed High Fc Mode", Choice, 0, 1, 1, 1, 1, "Auto|Manual", enableFc, Switch,   \
       Switch, true, true)                                                                                             \
    X (cfApproach, "cf_approach", "Crossfeed Approach", MetaChoice, 0, 1, 1, 1, 1, "Direct|Assist", approach, Index,   \
       None, true, true)                                                                                               \
    X (cfFocus, "cf_focus", "Crossfeed Focus", Float, 0.0, 6.0, 0.01, 1.0, 0.0f, "", focus, Clamp, Range, true, true)  \
    X (cfWidth, "cf_width", "Crossfeed Width", Float, 0.0, 6.0, 0.01, 1.0, 0.0f, "", width, Clamp, Range, true, true)  \
    X (cfInput, "cf_input", "Crossfeed Input", Float, -20.0, 20.0, 0.01, 1.0, -4.4703484e-7f, "", inputDb, Clamp,      \
       Range, true, true)                                                                                              \
    X (cfOutput, "cf_output", "Crossfeed Output", Float, -20.0, 20.0, 0.01, 1.0, -4.4703484e-7f, "", outputDb, Clamp,  \
       Range, true, true)                                                                                              \
    X (cfWetDry, "cf_wetdry", "Crossfeed Wet/Dry", Float, 0.0, 100.0, 0.1, 1.0, 60.0f, "", wetDry, Clamp, Range, true, \
       true)                                                                                                           \
    X (cfBypass, "cf_bypass", "Crossfeed Bypass", Choice, 0, 1, 1, 1, 0, "Off|On", bypass, Switch, Switch, true, true) \
    X (cfRegulate, "cf_Regulate", "Crossfeed Regulate", Choice, 0, 1, 1, 1, 1, "Off|On", regulate, Switch, Switch,     \
       true, true)                                                                                                     \
    X (cfPeakSmoother, "cf_peak_smoother", "Crossfeed Peak Smoother", Float, 0.001, 1.0, 0.001, 1.0, 0.86f, "",        \
       peakSmoother, Clamp, Range, true, true)                                                                         \
    X (cfRmsSmoother, "cf_rms_smoother", "Crossfeed RMS Smoother", Float, 0.001, 1.0, 0.001, 1.0, 0.90000004f, "",     \
       rmsSmoother, Clamp, Range, true, true)                                                                          \
    X (cfLimiterRelease, "cf_limiter_release", "Crossfeed Limiter Release", Float, 0.0, 1.0, 0.001, 1.0, 0.15f, "",    \
       limiterRelease, Clamp, Range, true, true)                                                                       \
    X (cfTargetSampleRate, "cf_targetSampleRate", "Crossfeed Target Sample Rate", MetaChoice, 0, 2, 1, 1, 1, "0|1|2",  \
       targetSampleRate, Index, None, true, true)                                                                      \
    X (cfLegacyWarping, "cf_legacyWarping", "Crossfeed Legacy Warping", Choice, 0, 1, 1, 1, 0, "Off|On",               \
       legacyWarping, Switch, None, true, true)                                                                        \
    X (cfMaxGainDb, "cf_max_gain_db", "Crossfeed Max Gain dB", Float, 0.0, 24.0, 0.1, 1.0, 12.0f, "", maxGainDb,       \
       Clamp, Range, false, false)                                                                                     \
    X (cfMinGainDb, "cf_min_gain_db", "Crossfeed Min Gain dB", Float, -24.0, 0.0, 0.1, 1.0, -12.0f, "", minGainDb,     \
       Clamp, Range, false, false)                                                                                     \
    X (cfLimiterThreshold, "cf_limiter_threshold", "Crossfeed Limiter Threshold", Float, 0.1, 1.0, 0.01, 1.0, 1.0f,    \
       "", limiterThreshold, Clamp, Range, false, false)                                                               \
    X (cfOutTrim, "cf_OutTrim", "Crossfeed Output Trim", Float, 0.0, 2.0, 0.01, 1.0, 0.22f, "", outTrim, Clamp, Range, \
       false, true)

namespace ParamId
{
// Takes the first two columns of a row and swallows the rest through the variadic part, so a new
// column at the end of the list needs no change here.
#define ORVALENT_CROSSFEED_ID(name, identifier, ...) inline constexpr ParameterIdentifier name { identifier };
// Has to come before the row array, whose expansion looks up ParamId::name for its first member.
ORVALENT_CROSSFEED_PARAMETERS (ORVALENT_CROSSFEED_ID)
#undef ORVALENT_CROSSFEED_ID
} // namespace ParamId

// The list writes these enumerators as bare words and the row macro puts the enum's name in front,
// so renaming one means renaming it in the list too. The same holds for the two enums below.
enum class CrossfeedParameterKind
{
    Float,
    Choice,
    // Treated like Choice by isChoice; the two differ only for code that looks at kind itself.
    MetaChoice
};

// Decides both the conversion and the target: Clamp writes realField, the other two write
// wholeField. storeByRule has one case per rule and no default, so a rule added here stores
// nothing until it gets a case there.
enum class CrossfeedStoreRule
{
    // A cutoff of 9000 is stored as 8000, the end of its range.
    Clamp,
    Switch,
    // An incoming 1.9 is stored as 1, not rounded to 2.
    Index
};

// What a macro may do to the field. rowsAreConsistent ties Range to clamped rows, so a
// whole-number row can only carry Switch or None.
enum class CrossfeedModulationKind
{
    None,
    // Feedback runs from 6 to 20, so one unit of factor moves it by 14 / 2 = 7.
    Range,
    Switch
};

/** One row of the crossfeed table; a row writes either its real or its whole-number block field. */
struct CrossfeedParameterRow
{
    // Must be unique, since setParameter stops at the first match, and is compared with its exact
    // case: "cf_Regulate" and "cf_OutTrim" contain capitals.
    ParameterIdentifier id;
    const char* name;
    CrossfeedParameterKind kind;
    // Storing uses start and end but not interval: a cutoff of 700.4 reaches the block as it is,
    // although the interval is 1.
    double start, end, interval, skew;
    // Lies within start .. end in each row. No check enforces this, so a new row has to keep to
    // it.
    float defaultValue;
    // Empty for Float rows. For the others the number of names must be end + 1: "Off|On" goes with
    // 0 .. 1 and "0|1|2" with 0 .. 2.
    const char* choices;
    // Null in whole-number rows, so test it or the store rule before using it.
    std::atomic<double> CrossfeedParameterBlock::*realField;
    // The counterpart of realField: null in clamped rows.
    std::atomic<int32_t> CrossfeedParameterBlock::*wholeField;
    CrossfeedStoreRule store;
    CrossfeedModulationKind modulation;
    // False for the two gain bounds, the limiter threshold and the output trim.
    bool inPresetGroup;
    // Independent of inPresetGroup: the output trim is on the page but outside the preset group.
    bool shownOnPage;

    constexpr bool isChoice() const noexcept { return kind != CrossfeedParameterKind::Float; }
    // For a choice this is the highest index, one less than the number of choices.
    constexpr double span() const noexcept { return end - start; }
};

namespace crossfeedtable
{
// Returns the pointer itself for a real field and a typed null for any other, so the row macro can
// pass the same field to both helpers without knowing its type. A field of a third type would
// yield null from both, which rowsAreConsistent rejects.
template <typename Field>
constexpr auto realField (Field CrossfeedParameterBlock::*field) noexcept
{
    if constexpr (std::is_same_v<Field, std::atomic<double>>)
        return field;
    else
        return static_cast<std::atomic<double> CrossfeedParameterBlock::*> (nullptr);
}

// The mirror image of realField, for fields of type std::atomic<int32_t>.
template <typename Field>
constexpr auto wholeField (Field CrossfeedParameterBlock::*field) noexcept
{
    if constexpr (std::is_same_v<Field, std::atomic<int32_t>>)
        return field;
    else
        return static_cast<std::atomic<int32_t> CrossfeedParameterBlock::*> (nullptr);
}
} // namespace crossfeedtable

/** Every crossfeed parameter in layout order. */
inline constexpr CrossfeedParameterRow crossfeedParameterRows[] = {
#define ORVALENT_CROSSFEED_ROW(name, identifier, displayName, kind, start, end, interval, skew, initial, choices,      \
                               field, store, modulation, preset, page)                                                 \
    { ParamId::name,                                                                                                   \
      displayName,                                                                                                     \
      CrossfeedParameterKind::kind,                                                                                    \
      start,                                                                                                           \
      end,                                                                                                             \
      interval,                                                                                                        \
      skew,                                                                                                            \
      initial,                                                                                                         \
      choices,                                                                                                         \
      crossfeedtable::realField (&CrossfeedParameterBlock::field),                                                     \
      crossfeedtable::wholeField (&CrossfeedParameterBlock::field),                                                    \
      CrossfeedStoreRule::store,                                                                                       \
      CrossfeedModulationKind::modulation,                                                                             \
      preset,                                                                                                          \
      page },
    ORVALENT_CROSSFEED_PARAMETERS (ORVALENT_CROSSFEED_ROW)
#undef ORVALENT_CROSSFEED_ROW
};

inline constexpr std::size_t numCrossfeedParameters = std::size (crossfeedParameterRows);
// Makes adding or removing a row a deliberate step. CrossfeedProcessor::coreParametersFrom names
// its fields by hand and does not follow the table by itself.
static_assert (numCrossfeedParameters == 24);

namespace crossfeedtable
{
/** Clamped rows write a real field, the others a whole-number field; modulated ranges are clamped. */
constexpr bool rowsAreConsistent() noexcept
{
    for (const auto& row : crossfeedParameterRows)
    {
        // The store rule is the reference; the field pointers, the modulation and the kind are
        // each compared with it.
        const bool real = row.store == CrossfeedStoreRule::Clamp;
        // The first half demands a real field exactly when the rule is Clamp, the second a
        // whole-number field exactly when it is not. Together they leave one non-null pointer per
        // row, which storeByRule dereferences without a test.
        if (real != (row.realField != nullptr) || real == (row.wholeField != nullptr))
            return false;
        // Works in both directions: a clamped row without Range modulation fails as well.
        if ((row.modulation == CrossfeedModulationKind::Range) != real)
            return false;
        // A Float row has to be clamped, and a choice must use Switch or Index.
        if (row.isChoice() == real)
            return false;
    }
    return true;
}
// Evaluated by the compiler, so the check costs nothing at run time.
static_assert (rowsAreConsistent());
} // namespace crossfeedtable

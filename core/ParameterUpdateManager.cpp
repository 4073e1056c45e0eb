/*
 * Turns a parameter identifier and a float into a typed store in one field of the working
 * snapshot. One field list is expanded twice here: once to check initial values at compile time,
 * once to build the comparisons in updateGroup. updateParameter offers the identifier to the four
 * groups in turn and ends at the first match; a match in the last group can also queue a curve
 * callback. Stores are relaxed, so a reader may see one parameter's new value beside another's old
 * one.
 */
#include "core/ParameterUpdateManager.h"

#include "core/MainParameterTable.h"

#include <cmath>
#include <limits>
#include <string_view>

namespace
{
constexpr int stopTimeoutMs = 5000;
constexpr int loopWaitMs = 1;

void storeConverted (SnapshotField::Float& field, float value) noexcept
{
    field.store (value, std::memory_order_relaxed);
}

void storeConverted (SnapshotField::Int& field, float value) noexcept
{
    // Truncates toward zero; values a 32-bit integer cannot hold saturate, NaN stores 0.
    constexpr auto lowest = (float) std::numeric_limits<std::int32_t>::lowest();
    // Casting 2147483648.0f to a 32-bit integer is undefined, and floats just below it are 128
    // apart, so large values saturate at 2147483520 rather than 2147483647.
    constexpr auto highest = 2147483520.0f; // the largest float below 2^31
    // NaN is tested first because clamping does not remove it. For example, -2.7 stores -2 and 3e9
    // stores 2147483520.
    const auto converted = std::isnan (value) ? 0 : (std::int32_t) std::trunc (juce::jlimit (lowest, highest, value));
    field.store (converted, std::memory_order_relaxed);
}

void storeConverted (SnapshotField::Bool& field, float value) noexcept
{
    // Exactly 0.5 stores false, and so does NaN, because the comparison fails.
    field.store (value > 0.5f, std::memory_order_relaxed);
}

void storeWhole (SnapshotField::WholeFloat& field, float value) noexcept
{
    // There is no clamp here: 3.9 stores 3, 3e9 stays 3e9 and NaN stays NaN.
    field.store (std::trunc (value), std::memory_order_relaxed);
}

enum class SnapshotKind
{
    Float,
    Int,
    Bool,
    WholeFloat
};

// A field named after a main parameter starts where storing that parameter's default would put it.
constexpr bool startsAtParameterDefault (std::string_view id, SnapshotKind kind, double initial)
{
    for (const auto& row : mainParameterRows)
    {
        if (row.id.view() != id)
            continue;
        const double value = row.defaultValue;
        switch (kind)
        {
            case SnapshotKind::Float: return initial == value;
            case SnapshotKind::Bool: return initial == (value > 0.5 ? 1.0 : 0.0);
            case SnapshotKind::Int:
            // Cuts the default the way the runtime stores do, so a default of 2.7 needs an initial
            // value of 2.
            case SnapshotKind::WholeFloat: return initial == (double) (long long) value;
        }
    }
    // A name without a row in the table has nothing to be compared with and passes.
    return true;
}

#define ORVALENT_CHECK_FIELD(kind, name, initial, group)                                                               \
    static_assert (startsAtParameterDefault (#name, SnapshotKind::kind, (double) (initial)),                           \
                   #name " starts at its parameter's default");
#define ORVALENT_SKIP_FIELD(...)
ORVALENT_PARAMETER_SNAPSHOT_FIELDS (ORVALENT_CHECK_FIELD, ORVALENT_SKIP_FIELD)
#undef ORVALENT_SKIP_FIELD
#undef ORVALENT_CHECK_FIELD
} // namespace

ParameterUpdateManager::ParameterUpdateManager() : juce::Thread ("ParameterUpdateManager") {}

// The thread has to end before the snapshots and flags are destroyed, since run() uses them.
ParameterUpdateManager::~ParameterUpdateManager() { stop(); }

void ParameterUpdateManager::updateParameter (const juce::String& parameterId, float value)
{
    if (updateMainParameters (parameterId, value))
        return;
    if (updateLevelingParameters (parameterId, value))
        return;
    if (updateLimiterParameters (parameterId, value))
        return;
    updateParametersGroup3 (parameterId, value);
}

bool ParameterUpdateManager::updateMainParameters (const juce::String& parameterId, float value)
{
    return updateGroup (ParameterGroup::main, parameterId, value);
}

bool ParameterUpdateManager::updateLevelingParameters (const juce::String& parameterId, float value)
{
    return updateGroup (ParameterGroup::leveling, parameterId, value);
}

bool ParameterUpdateManager::updateLimiterParameters (const juce::String& parameterId, float value)
{
    return updateGroup (ParameterGroup::limiter, parameterId, value);
}

bool ParameterUpdateManager::updateParametersGroup3 (const juce::String& parameterId, float value)
{
    if (! updateGroup (ParameterGroup::group3, parameterId, value))
        return false;

    // Queued after the store, so the callback finds the new value in the snapshot.
    postCurveChange (parameterId);
    return true;
}

bool ParameterUpdateManager::updateGroup (ParameterGroup group, const juce::String& parameterId, float value) noexcept
{
#define ORVALENT_STORE_Float(field)      storeConverted (field, value)
#define ORVALENT_STORE_Int(field)        storeConverted (field, value)
#define ORVALENT_STORE_Bool(field)       storeConverted (field, value)
#define ORVALENT_STORE_WholeFloat(field) storeWhole (field, value)
// Each field becomes a string comparison with its own name, so renaming a field changes the
// identifier it answers to. The kind selects the store macro by token pasting.
#define ORVALENT_DISPATCH_FIELD(kind, name, initial, fieldGroup)                                                       \
    if (group == ParameterGroup::fieldGroup && parameterId == #name)                                                   \
    {                                                                                                                  \
        ORVALENT_STORE_##kind (workingSnapshot.name);                                                                  \
        return true;                                                                                                   \
    }
#define ORVALENT_SKIP_FIELD(...)

    ORVALENT_PARAMETER_SNAPSHOT_FIELDS (ORVALENT_DISPATCH_FIELD, ORVALENT_SKIP_FIELD)

#undef ORVALENT_SKIP_FIELD
#undef ORVALENT_DISPATCH_FIELD
#undef ORVALENT_STORE_WholeFloat
#undef ORVALENT_STORE_Bool
#undef ORVALENT_STORE_Int
#undef ORVALENT_STORE_Float
    return false;
}

void ParameterUpdateManager::postCurveChange (const juce::String& parameterId) const
{
    const std::function<void()>* callback = nullptr;
    if (parameterId.startsWith ("nevoPass1Point"))
        callback = &onNevoPass1CurveChanged;
    else if (parameterId.startsWith ("simplePoint"))
        callback = &onSimpleCurveChanged;
    else if (parameterId.startsWith ("standardPoint"))
        callback = &onStandardCurveChanged;
    else if (parameterId.startsWith ("enhancedPoint"))
        callback = &onEnhancedCurveChanged;

    // Copying the function lets the queued call run without this object, though whatever the
    // function captured must still be alive by then. An unset callback posts nothing, and five
    // changed points post five calls.
    if (callback != nullptr && *callback)
        juce::MessageManager::callAsync ([copy = *callback] { copy(); });
}

void ParameterUpdateManager::stop()
{
    // Set before the wake-up, so that the woken loop sees the flag and ends.
    stopRequested.store (true);
    notify();
    stopThread (stopTimeoutMs);
}

void ParameterUpdateManager::run()
{
    while (! threadShouldExit() && ! stopRequested.load())
    {
        // Returns after 1 ms or at the notify in stop(), whichever comes first.
        wait (loopWaitMs);

        if (dirty.load())
        {
            workingSnapshot.copyTo (publishedSnapshot);
            publishedSnapshot.copyTo (workingSnapshot);
            dirty.exchange (false);
        }
    }
}

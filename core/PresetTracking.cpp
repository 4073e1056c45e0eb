/*
 * Turns finished parameter gestures and changes of tracked main-tree properties into history
 * entries. The listener callbacks only queue a label and trigger an asynchronous update;
 * recordPendingHistory later empties both queues, marks the preset as changed where needed and
 * records. Work is skipped off the message thread or while the history is suppressed. Property
 * changes count only once attachStateListeners has run, because the tests compare the changed tree
 * with the handle it stores.
 */
#include "core/NEVOLimiterAudioProcessor.h"

#include "core/AudioPipeline.h"
#include "core/PresetStateKeys.h"

namespace
{
const juce::String parameterEditLabel ("Parameter edit");
// Both the text of the entry and the value recordPendingHistory compares to leave the dirty flag
// alone, so no other group may use the same label.
const juce::String presetTrackingLabel ("Preset tracking");
const juce::String propertyEditLabel ("Property edit");
const auto& currentPresetDirtyKey = PresetStateKeys::dirty;
const auto& currentPresetNameKey = PresetStateKeys::name;
const auto& currentPresetCategoryKey = PresetStateKeys::category;
const juce::String macroDisplayNamePrefix ("macro_display_name_");
constexpr int maxParameterLabelLength = 64;

struct TrackedPropertyGroup
{
    juce::String label;
    bool marksPresetChanged;
    std::vector<juce::Identifier> keys;
};

// The main-tree properties whose changes become history entries, in the order they are tested.
const std::vector<TrackedPropertyGroup>& trackedPropertyGroups()
{
    // Built on first use and kept until the program ends, so the pointers findTrackedPropertyGroup
    // returns stay valid.
    static const std::vector<TrackedPropertyGroup> groups {
        { "Macro routing", true, { "macro_router_state" } },
        { presetTrackingLabel,
          false,
          { "currentPresetName", "currentPresetCategory", "currentPresetFilePath", "selectedPresetCategory" } },
        { "Device preference",
          true,
          { "persist_device_selection", "force_volume_slider", "selected_device_uuid", "selected_device_name" } },
        { "Cloud sync preference", true, { "cloud_sync_mode" } },
        { "AI mode", true, { "aiAgentMode" } },
    };
    return groups;
}

const TrackedPropertyGroup* findTrackedPropertyGroup (const juce::Identifier& property)
{
    // Display names match by prefix instead of by a listed key: "macro_display_name_3" belongs to
    // "Macro routing". That group must therefore stay first in the list.
    if (property.toString().startsWith (macroDisplayNamePrefix))
        return &trackedPropertyGroups().front();

    for (const auto& group : trackedPropertyGroups())
        if (std::find (group.keys.begin(), group.keys.end(), property) != group.keys.end())
            return &group;

    return nullptr;
}
} // namespace

//==============================================================================
void NEVOLimiterAudioProcessor::parameterValueChanged (int, float) {}

void NEVOLimiterAudioProcessor::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    // Only the end of a gesture counts, so a drag that passes through a hundred values makes one
    // entry.
    if (gestureIsStarting || productState.getHistory().isSuppressed() ||
        ! juce::MessageManager::existsAndIsCurrentThread())
        return;

    auto label = parameterEditLabel;
    const auto& all = getParameters();
    // An index outside the parameter list keeps the general label.
    if (juce::isPositiveAndBelow (parameterIndex, all.size()) && all[parameterIndex] != nullptr)
        label = all[parameterIndex]->getName (maxParameterLabelLength);

    // The parameter calls this holding its listener lock, and a restore takes that lock while it
    // holds the tree's lock: capturing the tree here could deadlock. Record once the lock is free.
    pendingGestureLabels.add (label);
    triggerAsyncUpdate();
}

void NEVOLimiterAudioProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    // Comes before the history tests, so changes to untracked properties, to the crossfeed tree or
    // during suppression also refresh the latency.
    pipeline->updateHostLatency();

    if (productState.getHistory().isSuppressed() || ! isTrackedStateProperty (tree, property))
        return;

    // Only the name triggers the message, and the category is read at that moment, so a caller
    // must set the category first for it to match. "Bass" and "Deep" give "Loaded Bass - Deep". An
    // emptied name shows no message but is still queued for history.
    if (property == currentPresetNameKey)
    {
        const auto name = tree.getProperty (currentPresetNameKey).toString().trim();
        if (name.isNotEmpty())
        {
            const auto category = tree.getProperty (currentPresetCategoryKey).toString().trim();
            setStatusMessage (category.isNotEmpty() ? "Loaded " + category + " - " + name : "Loaded preset - " + name);
        }
    }

    queueHistoryLabel (describeStatePropertyChange (tree, property));
}

void NEVOLimiterAudioProcessor::queueHistoryLabel (const juce::String& label)
{
    if (productState.getHistory().isSuppressed() || ! juce::MessageManager::existsAndIsCurrentThread())
        return;

    // Changes that arrive before the update runs make one entry under the first label.
    if (pendingHistoryLabel.isEmpty())
        pendingHistoryLabel = label;

    triggerAsyncUpdate();
}

void NEVOLimiterAudioProcessor::recordPendingHistory()
{
    // Both queues are emptied before the suppression test, so labels waiting when the history is
    // suppressed are dropped, not recorded later. Anything queued while this method runs goes into
    // a fresh queue.
    const auto gestureLabels = std::exchange (pendingGestureLabels, {});
    const auto propertyLabel = std::exchange (pendingHistoryLabel, {});
    if (productState.getHistory().isSuppressed())
        return;

    // Gestures are not merged: three finished before the update make three entries, all ahead of
    // the property entry.
    for (const auto& label : gestureLabels)
    {
        // Set before recording, so the flag is already in the tree when the entry is made. This
        // key is in no tracked group, so setting it does not queue another entry.
        parameters.state.setProperty (currentPresetDirtyKey, true, nullptr);
        productState.record (label);
    }

    if (propertyLabel.isEmpty())
        return;

    // Loading or renaming a preset is not an edit of it, so this label leaves the flag as it is.
    if (propertyLabel != presetTrackingLabel)
        parameters.state.setProperty (currentPresetDirtyKey, true, nullptr);

    productState.record (propertyLabel);
}

juce::String NEVOLimiterAudioProcessor::describeStatePropertyChange (const juce::ValueTree& tree,
                                                                     const juce::Identifier& property) const
{
    // Tree comparison asks whether both handles share the same underlying node, not whether their
    // contents are equal.
    if (tree != trackedMainState)
        return propertyEditLabel;

    const auto* group = findTrackedPropertyGroup (property);
    return group != nullptr ? group->label : propertyEditLabel;
}

bool NEVOLimiterAudioProcessor::isTrackedStateProperty (const juce::ValueTree& tree,
                                                        const juce::Identifier& property) const
{
    // The validity test matters because two empty handles compare equal, and trackedMainState is
    // empty after a detach.
    return tree.isValid() && tree == trackedMainState && findTrackedPropertyGroup (property) != nullptr;
}

//==============================================================================
void NEVOLimiterAudioProcessor::attachStateListeners()
{
    if (stateListenersAttached)
        return;

    // The listener belongs to this member handle, not to the node, so the handle must be kept for
    // as long as changes are to be heard. It does not follow parameters.state when that is pointed
    // at another tree.
    trackedMainState = parameters.state;
    trackedMainState.addListener (this);

    if (crossfeedParameters != nullptr)
    {
        trackedCrossfeedState = crossfeedParameters->state;
        trackedCrossfeedState.addListener (this);
    }

    stateListenersAttached = true;
}

void NEVOLimiterAudioProcessor::detachStateListeners()
{
    if (! stateListenersAttached)
        return;

    // The crossfeed handle stays empty when there are no crossfeed parameters, and is then
    // skipped.
    for (auto* tracked : { &trackedMainState, &trackedCrossfeedState })
        if (tracked->isValid())
            tracked->removeListener (this);

    // Cleared only after the listeners are removed, since removal needs the same handles.
    trackedMainState = {};
    trackedConvolutionState = {};
    trackedCrossfeedState = {};
    trackedPostDSPEQState = {};
    stateListenersAttached = false;
}

bool NEVOLimiterAudioProcessor::isTrackingState (const juce::ValueTree& tree) const
{
    return tree.isValid() && (tree == trackedMainState || tree == trackedCrossfeedState);
}

void NEVOLimiterAudioProcessor::rebindStateListeners()
{
    // Must come first: attachStateListeners returns at once while the attached flag is set. Call
    // this after parameters.state has been pointed at a different tree, or changes there go
    // unheard.
    detachStateListeners();
    attachStateListeners();
}

void NEVOLimiterAudioProcessor::addParameterListeners()
{
    if (parameterListenersAttached)
        return;

    // A parameter's addListener keeps one registration per listener, under its listener lock.
    for (auto* parameter : getParameters())
        if (parameter != nullptr)
            parameter->addListener (this);

    parameterListenersAttached = true;
}

void NEVOLimiterAudioProcessor::removeParameterListeners()
{
    // Runs without testing the flag, because removing a listener that is not registered does
    // nothing.
    for (auto* parameter : getParameters())
        if (parameter != nullptr)
            parameter->removeListener (this);

    parameterListenersAttached = false;
}

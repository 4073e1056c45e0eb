/*
 * Saves the processor's state to a binary chunk, restores it from one and resets it to factory
 * defaults. Saving wraps copies of the main and crossfeed trees in one root XML element. Restoring
 * has two stages: parsing builds trees without touching live state, then applying swaps them in,
 * runs one-time upgrades and pushes the resulting values to the engine. Chunk checking uses the
 * same tree-building helper as the restore but applies nothing. Restore and factory reset both
 * suppress the undo history while they change parameters.
 */
#include "core/NEVOLimiterAudioProcessor.h"

#include "core/AudioPipeline.h"
#include "core/GraphLayoutSettings.h"
#include "core/MainParameterTable.h"
#include "core/PresetStateKeys.h"
#include "core/StateChunkReader.h"
#include "presets/PresetGroupTable.h"

#include <algorithm>
#include <cstring>

namespace
{
const juce::Identifier rootTag ("NEVOLimiterState");
const juce::Identifier mainTreeType ("Parameters");
const juce::Identifier crossfeedTag ("CrossfeedState");
const juce::Identifier persistDeviceSelectionKey ("persist_device_selection");
const juce::Identifier selectedDeviceUuidKey ("selected_device_uuid");
const juce::Identifier selectedDeviceNameKey ("selected_device_name");

const juce::String loadedStateLabel ("Loaded state");
const juce::String factoryDefaultsLabel ("Factory defaults");

// How long a restore called off the message thread waits for the message thread to apply it. Past
// that (a message thread busy elsewhere, or waiting for the caller) it returns; the restore still runs.
constexpr int restoreHandOverTimeoutMs = 5000;

// A one-time change to the main tree. The marker names the property that stores the last applied
// revision, and the target is the text it must hold for the upgrade to be skipped. Changing a
// target makes its upgrade run again on states saved with the old text.
struct RevisionUpgrade
{
    const char* marker;
    const char* target;
};

constexpr RevisionUpgrade graphLayoutRevision { "graph_layout_defaults_revision",
                                                "2026-09-30-split-column-width-600-v1" };
constexpr RevisionUpgrade backgroundSlotRevision { "background_style_slot_revision",
                                                   "2026-10-24-crossfeed-image-slot-22-v1" };
constexpr RevisionUpgrade forcedDefaultsRevision { "forced_state_defaults_revision",
                                                   "2026-07-03-factory-drive-mode-default-v1" };

constexpr int retiredBackgroundIndex = 10;   // "Grain"
constexpr int crossfeedBackgroundIndex = 22; // "Crossfeed"

// Reset with the full state and the adaptive-input group, before the macro group.
constexpr ParameterIdentifier factoryResetExtraIds[] = { ParamId::bypass, ParamId::limiterBypass,
                                                         ParamId::attackReleaseScaleNew,
                                                         ParamId::loudnessMeterEnabled };

/** True when bytes that gave no usable tree still show where they came from: the root tag's name anywhere
    (the text of a chunk cut short or garbled), or the start of the main tree's value-tree stream. */
bool carriesStateMark (const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    const auto* end = bytes + size;
    const auto* rootName = rootTag.getCharPointer().getAddress();
    if (std::search (bytes, end, rootName, rootName + std::strlen (rootName)) != end)
        return true;

    // The stream begins with the tree's type and its terminator.
    const auto* streamType = mainTreeType.getCharPointer().getAddress();
    // Comparing one byte more than the name's length takes in the terminating zero, so a longer
    // type name with the same beginning does not match. "Parameters" has 10 characters, so 11
    // bytes are compared, and the strict size test ensures that at least 11 exist.
    return size > std::strlen (streamType) && std::memcmp (bytes, streamType, std::strlen (streamType) + 1) == 0;
}

/** A tree built from a chunk element, or invalid when the element is missing or its values are unusable. */
juce::ValueTree treeFromElement (const juce::XmlElement* element)
{
    if (element == nullptr)
        return {};

    auto tree = juce::ValueTree::fromXml (*element);
    return StateChunk::isUsableStateTree (tree) ? tree : juce::ValueTree();
}
} // namespace

//==============================================================================
void NEVOLimiterAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement root (rootTag);

    // This is a deep copy, so the removals below change the saved chunk and not the running state.
    auto mainCopy = parameters.copyState();
    // A property that was never set counts as false, so the device choice is saved only after an
    // explicit opt-in.
    if (! (bool) mainCopy.getProperty (persistDeviceSelectionKey, false))
    {
        mainCopy.removeProperty (selectedDeviceUuidKey, nullptr);
        mainCopy.removeProperty (selectedDeviceNameKey, nullptr);
    }

    if (mainCopy.isValid())
        if (auto xml = mainCopy.createXml())
            root.addChildElement (xml.release());

    writeCrossfeedState (root);
    copyXmlToBinary (root, destData);
}

void NEVOLimiterAudioProcessor::writeCrossfeedState (juce::XmlElement& root)
{
    if (crossfeedParameters == nullptr)
        return;

    const auto copy = crossfeedParameters->copyState();
    if (! copy.isValid())
        return;

    if (auto xml = copy.createXml())
    {
        // The readers look this element up by its tag under the root, so it needs this name
        // whatever type the crossfeed tree has.
        xml->setTagName (crossfeedTag);
        root.addChildElement (xml.release());
    }
}

//==============================================================================
NEVOLimiterAudioProcessor::RestoredTrees NEVOLimiterAudioProcessor::readStateChunk (const void* data, int sizeInBytes)
{
    // Forms are tried in turn: a root element with child trees, a lone main tree as XML, then a
    // binary stream. A part that is absent or unusable stays an invalid tree, which
    // applyRestoredState skips, so one bad part does not block the other.
    RestoredTrees trees;

    if (auto xml = StateChunk::readXml (data, sizeInBytes))
    {
        if (xml->hasTagName (rootTag))
        {
            trees.main = treeFromElement (xml->getChildByName (mainTreeType));
            trees.crossfeed = treeFromElement (xml->getChildByName (crossfeedTag));
        }
        else
        {
            // Without the root wrapper the element itself is the main tree. The crossfeed tree
            // stays invalid, which keeps the current crossfeed settings.
            trees.main = treeFromElement (xml.get());
        }
        return trees;
    }

    // The oldest form: a bare binary value-tree stream of the main tree.
    auto tree = StateChunk::readValueTreeStream (data, sizeInBytes, mainTreeType);
    if (StateChunk::isUsableStateTree (tree))
        trees.main = tree;
    return trees;
}

// Sorts a chunk without applying it. It is stricter than the restore: one bad part in a wrapped
// chunk gives "damaged", while readStateChunk would still return the good part.
StateChunkVerdict NEVOLimiterAudioProcessor::checkStateChunk (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return StateChunkVerdict::empty;

    if (auto xml = StateChunk::readXml (data, sizeInBytes))
    {
        if (xml->hasTagName (mainTreeType))
            return treeFromElement (xml.get()).isValid() ? StateChunkVerdict::usable : StateChunkVerdict::damaged;
        if (! xml->hasTagName (rootTag))
            return StateChunkVerdict::otherKind;

        // A missing part is accepted, a broken one is not. A root with only a good crossfeed
        // element counts 1 and is usable; a root with neither part counts 0 and is damaged.
        auto partsFound = 0;
        for (const auto* tag : { &mainTreeType, &crossfeedTag })
        {
            if (const auto* part = xml->getChildByName (*tag))
            {
                if (! treeFromElement (part).isValid())
                    return StateChunkVerdict::damaged;
                ++partsFound;
            }
        }
        return partsFound > 0 ? StateChunkVerdict::usable : StateChunkVerdict::damaged;
    }

    // The bytes are not XML, so only the binary stream form can still yield a main tree.
    if (readStateChunk (data, sizeInBytes).main.isValid())
        return StateChunkVerdict::usable;

    return carriesStateMark (data, (size_t) sizeInBytes) ? StateChunkVerdict::damaged : StateChunkVerdict::otherKind;
}

bool NEVOLimiterAudioProcessor::isReadableStateChunk (const void* data, int sizeInBytes)
{
    return checkStateChunk (data, sizeInBytes) == StateChunkVerdict::usable;
}

void NEVOLimiterAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Parsing touches nothing shared; applying does, so it happens on the message thread.
    auto trees = readStateChunk (data, sizeInBytes);

    // With no message manager there is no queue to post to. If this thread already is the message
    // thread or holds its lock, waiting for a posted call would block the very thread that has to
    // run it. Both cases apply the state directly.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr ||
        juce::MessageManager::existsAndIsLockedByCurrentThread())
    {
        applyRestoredState (trees);
        return;
    }

    // Ownership is shared with the posted call, because after a timeout this method returns while
    // that call may still have to signal the event.
    auto applied = std::make_shared<juce::WaitableEvent>();
    juce::MessageManager::callAsync (
        [this, alive = aliveFlag, trees, applied]
        {
            // The message may run after the processor is gone, so the flag is checked before any
            // member is used. The event is signalled either way, to release a waiting caller.
            if (alive->load())
                applyRestoredState (trees);
            applied->signal();
        });
    applied->wait (restoreHandOverTimeoutMs);
}

// The order matters: trees go in first, then the upgrades that edit them, then the pushes to the
// engine, which would otherwise send values from before the upgrades. Two invalid trees are
// allowed; the current parameters then stay, but are still upgraded and pushed.
void NEVOLimiterAudioProcessor::applyRestoredState (const RestoredTrees& trees)
{
    {
        ProductState::ScopedHistorySuppression suppression (productState.getHistory());

        // An update still pending was posted for the state about to be replaced, so it is dropped
        // with its label. A meter reset it may have carried is posted again at the end.
        pendingHistoryLabel.clear();
        cancelPendingUpdate();

        if (trees.main.isValid())
            parameters.replaceState (trees.main);

        if (trees.crossfeed.isValid() && crossfeedParameters != nullptr)
            crossfeedParameters->replaceState (trees.crossfeed);

        applyStateRevisionMigrations();

        juce::MessageManager::callAsync (
            [this, alive = aliveFlag]
            {
                if (alive->load())
                    migrationRegistry.runPendingMigrations();
            });

        pushAllParametersToUpdateManager();
        syncMacroEnabledToEngine();
        reloadCrossfeedEngine();

        // Rebinding the listeners, the history reset to "Loaded state", the active slot and the
        // listeners' notification belong to the message thread.
        onStateRestored (loadedStateLabel);
        if (trees.main.isValid() || trees.crossfeed.isValid())
            stateChangeBroadcaster.sendChangeMessage(); // the graph panels take the restored layouts

        pipeline->requestHostLatencyUpdate();
    }

    // Work the cancelled update still owed.
    if (meterResetPending.load())
        triggerAsyncUpdate();
}

// Replaces the crossfeed tree and nothing else; reloading the engine and rebinding listeners are
// left to the caller. A missing or unusable element keeps the current settings.
void NEVOLimiterAudioProcessor::restoreCrossfeedStateFromXml (const juce::XmlElement& root)
{
    if (crossfeedParameters == nullptr)
        return;

    if (auto tree = treeFromElement (root.getChildByName (crossfeedTag)); tree.isValid())
        crossfeedParameters->replaceState (tree);
}

//==============================================================================
void NEVOLimiterAudioProcessor::applyStateRevisionMigrations()
{
    auto& state = parameters.state;

    const auto runUpgrade = [&state] (const RevisionUpgrade& upgrade, auto&& effect)
    {
        // A marker that was never set reads as empty text, which matches no target, so an unmarked
        // state is upgraded.
        if (state.getProperty (upgrade.marker).toString() == upgrade.target)
            return;

        effect();
        // The marker is saved with the tree, so the next load of that state skips this upgrade.
        state.setProperty (upgrade.marker, upgrade.target, nullptr);
    };

    // A stored width of 480, for example, becomes 600 once. A width chosen afterwards survives,
    // because the marker then matches.
    runUpgrade (graphLayoutRevision, [&state] { state.setProperty ("ui_editor_right_column_width", 600, nullptr); });

    // Index 10 moves to 22 and other choices stay. The marker is set in either case.
    runUpgrade (backgroundSlotRevision,
                [this]
                {
                    if (auto* background = dynamic_cast<juce::AudioParameterChoice*> (
                            parameters.getParameter (ParamId::backgroundStyle)))
                        if (background->getIndex() == retiredBackgroundIndex)
                            *background = crossfeedBackgroundIndex;
                });

    // Unlike the slot move, this ignores the stored value: the drive mode returns to its default
    // once, whatever the state held.
    runUpgrade (forcedDefaultsRevision,
                [this]
                {
                    // Through the host-notifying setter, so that the value-tree state and the saved chunk agree
                    // with the parameter; the restore's suppression keeps it out of the history.
                    if (auto* driveMode = parameters.getParameter (ParamId::factoryDriveMode))
                        driveMode->setValueNotifyingHost (driveMode->getDefaultValue());
                });
}

//==============================================================================
void NEVOLimiterAudioProcessor::reloadCrossfeedEngine() { pipeline->reloadCrossfeedParameters(); }

// The parameter's value is normalised, so it is converted to its real range before being compared
// with 0.5.
void NEVOLimiterAudioProcessor::syncMacroEnabledToEngine()
{
    if (auto* macroEnabled = parameters.getParameter ("macro_enabled"))
        pipeline->getCrossfeedProcessor().setMacroEnabled (macroEnabled->convertFrom0to1 (macroEnabled->getValue()) >
                                                           0.5f);
}

// The order of the list counts, because resetToFactoryDefaults walks it from front to back for
// both the parameter writes and the engine pushes.
juce::StringArray NEVOLimiterAudioProcessor::buildFactoryResetParameterIds()
{
    juce::StringArray ids;
    appendUniqueParameterIds (ids, buildFullStateParameterIds());
    appendUniqueParameterIds (ids, PresetGroupLists::adaptIn());
    for (const auto id : factoryResetExtraIds)
        ids.addIfNotAlreadyThere (id);
    appendUniqueParameterIds (ids, PresetGroupLists::macroPreset());
    return ids;
}

// Resets parameters, preset details, the crossfeed tree and the graph layout, then records the
// result as one history step, once all of them hold their final values.
void NEVOLimiterAudioProcessor::resetToFactoryDefaults()
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());

    const auto ids = buildFactoryResetParameterIds();

    {
        // This scope has to close before the record call at the end, because a suppressed history
        // refuses new entries.
        ProductState::ScopedHistorySuppression suppression (productState.getHistory());
        for (const auto& id : ids)
        {
            if (auto* parameter = parameters.getParameter (id))
            {
                // The gesture pair presents each write to the host as one complete edit.
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (parameter->getDefaultValue());
                parameter->endChangeGesture();
            }
        }
    }

    auto& state = parameters.state;
    // Written after the loop, so these values replace anything the parameter changes did to the
    // same properties.
    state.setProperty (PresetStateKeys::name, juce::String(), nullptr);
    state.setProperty (PresetStateKeys::category, juce::String(), nullptr);
    state.removeProperty (PresetStateKeys::filePath, nullptr);
    state.setProperty (PresetStateKeys::dirty, false, nullptr);

    if (crossfeedParameters != nullptr && defaultCrossfeedState.isValid())
    {
        // Value trees share their data when copied plainly. The deep copy keeps later edits from
        // altering the stored defaults.
        crossfeedParameters->replaceState (defaultCrossfeedState.createCopy());
        rebindStateListeners(); // so that edits of the new crossfeed tree are tracked at once
    }

    resetGraphLayoutSettings (parameters);
    stateChangeBroadcaster.sendChangeMessage(); // nothing is posted while it has no listeners

    reloadCrossfeedEngine();
    syncMacroEnabledToEngine();

    // Ids without a parameter are skipped, as in the loop above.
    for (const auto& id : ids)
        if (parameters.getParameter (id) != nullptr)
            pushParameterToUpdateManager (id.toRawUTF8());

    pipeline->requestReset (3, false);
    productState.record (factoryDefaultsLabel);
    setStatusMessage ("Factory defaults restored");
}

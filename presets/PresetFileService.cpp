/*
 * Saves and loads presets between files and the live parameters, either as a full state or as one
 * parameter group. A save makes sure the user folder exists, collects the current values, lets
 * PresetFileFormat choose the file, adds the header attributes and writes. A load parses and
 * checks the file before it sets a parameter, then walks a fixed list of ids and counts values as
 * loaded or as skipped because of a lock. Drive takes its own path through
 * resolveDriveOnPresetLoad, which weighs its lock and the factory drive mode. Both loaders end in
 * finishLoad, which decides on success and records the current preset on the main tree.
 */
#include "presets/PresetFileService.h"

#include "core/MainParameterTable.h"
#include "core/PresetStateKeys.h"
#include "presets/PresetFileFormat.h"
#include "presets/PresetFolders.h"
#include "presets/PresetGroupTable.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace
{
// In a copy to slot two these ids do not take a value from slot one; writeParameterGroupPreset
// writes 0 for them instead.
const char* const slotTwoThresholdIds[] = { ParamId::thresholdLimiter2Slot1.text(),
                                            ParamId::thresholdSimpleLimiter2Slot1.text(),
                                            ParamId::standardThresholdL2S1.text(),
                                            ParamId::enhancedThresholdL2S1.text() };

/** The thresholds that a load without their value sets to 0 (the simple limiter's is not among them). */
bool isZeroedWhenMissing (const juce::String& id)
{
    return id == ParamId::thresholdLimiter2Slot1 || id == ParamId::standardThresholdL2S1 ||
           id == ParamId::enhancedThresholdL2S1;
}

bool isSlotTwoThreshold (const juce::String& id)
{
    for (const auto* threshold : slotTwoThresholdIds)
        if (id == threshold)
            return true;
    return false;
}

// A lock whose parameter does not exist counts as off, so loading goes ahead. A lock that is not a
// bool parameter is on from a normalised 0.5 upwards.
bool isLockOn (juce::AudioProcessorValueTreeState& parameters, const juce::String& lockId)
{
    auto* parameter = parameters.getParameter (lockId);
    if (parameter == nullptr)
        return false;
    if (auto* boolean = dynamic_cast<juce::AudioParameterBool*> (parameter))
        return boolean->get();
    return parameter->getValue() >= 0.5f;
}

/** True when the id has a lock and that lock is on. */
bool isLocked (juce::AudioProcessorValueTreeState& parameters, const juce::String& id)
{
    if (id == ParamId::input)
        return isLockOn (parameters, ParamId::inputLock);
    if (id == ParamId::output)
        return isLockOn (parameters, ParamId::outputLock);
    if (id == ParamId::drive)
        return isLockOn (parameters, ParamId::driveLock);
    return false;
}

PresetFileResult failure (const juce::String& message)
{
    PresetFileResult result;
    result.errorMessage = message;
    return result;
}

bool ensureFolderExists (const juce::File& folder)
{
    // An empty File is refused before anything is created. createDirectory also makes missing
    // parent folders.
    return folder != juce::File() && (folder.isDirectory() || folder.createDirectory().wasOk());
}

/** Applies a preset's drive through the drive rule, counting it as loaded or skipped; a drive that is
    not a finite number is neither. */
void loadDrive (juce::AudioProcessorValueTreeState& parameters, double presetDrive, bool isFactory, int& loaded,
                int& skipped)
{
    if (! std::isfinite (presetDrive))
        return;

    // Limited in double before the cast, because a value such as 1e300 has no float form. 1e30
    // lies well inside the float range; the parameter's own range is applied later by
    // setParameterPlainValue.
    const auto clampedDrive = (float) juce::jlimit (-1.0e30, 1.0e30, presetDrive);
    const auto drive = resolveDriveOnPresetLoad (clampedDrive, isFactory, parameters);
    // This happens only while the drive lock is on. The preset's value counts as skipped, which is
    // enough for finishLoad to report success.
    if (! drive.apply)
    {
        ++skipped;
        return;
    }

    if (auto* parameter = parameters.getParameter (ParamId::drive); parameter != nullptr)
        if (setParameterPlainValue (*parameter, drive.value))
            ++loaded;
}

/** Finishes a load: on success the four current-preset properties, in order, on the main tree. */
PresetFileResult finishLoad (juce::AudioProcessorValueTreeState& parameters, const juce::File& file,
                             const juce::String& name, const juce::String& category, int loaded, int skipped)
{
    PresetFileResult result;
    result.parameterCount = loaded;
    // A load whose values were all held back by locks still succeeds. Only when nothing was loaded
    // or skipped does it fail, and the current-preset properties then keep their old values.
    result.success = loaded > 0 || skipped > 0;

    if (! result.success)
    {
        result.errorMessage = "No parameters loaded from preset file: " + file.getFullPathName();
        return result;
    }

    // This is the main tree even after a crossfeed load, whose values went to the other one. The
    // nullptr arguments keep the changes out of any undo history.
    auto& state = parameters.state;
    state.setProperty (PresetStateKeys::name, name, nullptr);
    state.setProperty (PresetStateKeys::category, category, nullptr);
    state.setProperty (PresetStateKeys::filePath, file.getFullPathName(), nullptr);
    state.setProperty (PresetStateKeys::dirty, false, nullptr);
    return result;
}
} // namespace

//==============================================================================
PresetFileResult writeFullStatePreset (const juce::String& name, const juce::String& description,
                                       juce::AudioProcessorValueTreeState& parameters)
{
    const auto folder = PresetGroupDirectories::getInstance().getUserDirectoryForGroup ("FULL_STATE");
    if (! ensureFolderExists (folder))
        return failure ("Could not create preset directory for FULL_STATE");

    // This call may already rename an older file, so target.file has to be used from here on
    // rather than a path built from the name.
    const auto target = chooseFullStatePresetTarget (folder, name);

    // The root takes the main tree's type because readFullStatePreset compares the tag with it and
    // refuses any other.
    juce::ValueTree tree (parameters.state.getType());
    int count = 0;
    for (const auto& id : buildFullStateParameterIds())
    {
        auto* parameter = parameters.getParameter (juce::String (id));
        if (parameter == nullptr)
            continue;

        const auto& range = parameter->getNormalisableRange();
        // The normalised value is turned into the parameter's own units and snapped, the form that
        // setParameterPlainValue takes on loading. For a linear range of 0 to 20 in steps of 1,
        // 0.52 becomes 10.4 and is stored as 10.
        const auto value =
            range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue())));
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", juce::String (id), nullptr);
        child.setProperty ("value", (double) value, nullptr);
        tree.appendChild (child, nullptr);
        ++count;
    }

    const auto xml = tree.createXml();
    if (xml == nullptr)
        return failure ("Failed to create XML from current state");

    // The header sits on the root and the values in PARAM children; a group preset keeps both as
    // attributes of the root.
    xml->setAttribute ("name", name);
    xml->setAttribute ("description", description.isNotEmpty() ? description : juce::String ("User full state preset"));
    xml->setAttribute ("category", "FULL_STATE");
    xml->setAttribute ("parameterGroupId", "FULL_STATE");
    xml->setAttribute ("isFactory", "0");
    // Must be read before writePresetXml replaces the file: a stored 4 gives 5, and a target that
    // does not exist yet gives 1.
    xml->setAttribute ("version", readNextPresetVersion (target.file));
    xml->setAttribute ("client_updated_at", currentTimeMillisText());
    // target.uuid is valid already and comes back unchanged, so the header agrees with the UUID in
    // a canonical file name.
    xml->setAttribute ("preset_uuid", readOrCreatePresetUuid (target.file, target.uuid));

    if (! writePresetXml (*xml, target))
        return failure ("Failed to write preset file: " + target.file.getFullPathName());

    PresetFileResult result;
    result.success = true;
    result.parameterCount = count;
    result.file = target.file;
    return result;
}

// Writes a preset under the target group's ids while taking the values, where possible, from the
// matching parameters of the source group. The live parameters are only read, so the copy takes
// effect when the file is loaded.
PresetFileResult writeParameterGroupPreset (const juce::String& name, const juce::String& sourceGroupId,
                                            const juce::String& targetGroupId,
                                            juce::AudioProcessorValueTreeState& parameters)
{
    const auto sourceCode = normaliseGroupIdToColumnCode (sourceGroupId);
    const auto targetCode = normaliseGroupIdToColumnCode (targetGroupId);
    const auto sourceGroup = getPresetGroup (sourceCode);
    const auto targetGroup = getPresetGroup (targetCode);
    if (targetGroup.parameterIds.empty())
        return failure ("No parameters found for target group: " + targetCode);

    const auto sourceIsSlotOne = sourceCode.contains ("_L1");
    const auto targetIsSlotTwo = targetCode.contains ("_L2");

    const auto folder = PresetGroupDirectories::getInstance().getUserDirectoryForGroup (targetCode);
    if (! ensureFolderExists (folder))
        return failure ("Could not create target directory for: " + targetCode);

    // The body first: nothing on disk changes for a copy that would hold nothing.
    const std::set<std::string> sourceIds (sourceGroup.parameterIds.begin(), sourceGroup.parameterIds.end());
    // The map is searched by target id, so its direction is the reverse of the copy: a source with
    // "_L1" needs the map from limiter 2 ids to limiter 1 ids. Any other source takes the opposite
    // map.
    const auto& counterparts =
        sourceIsSlotOne ? getLimiter2ToLimiter1ParameterMap() : getLimiter1ToLimiter2ParameterMap();

    juce::XmlElement body ("PARAMETERS");
    int count = 0;
    for (const auto& targetId : targetGroup.parameterIds)
    {
        const juce::String id (targetId);
        // A slot two target gets this switch as on, whatever the live parameter says.
        if (targetIsSlotTwo && id == ParamId::enabledSimpleLimiter2Slot1)
        {
            body.setAttribute (id, "1");
            ++count;
            continue;
        }
        if (targetIsSlotTwo && isSlotTwoThreshold (id))
        {
            // From a slot one source the threshold is 0 without a look at the parameter. From
            // another source the target parameter's own current value is written, and 0 only steps
            // in when that parameter is missing or of an unsupported kind.
            if (sourceIsSlotOne || ! writeParameterValueAttribute (parameters.getParameter (id), id, &body))
                body.setAttribute (id, 0.0);
            ++count;
            continue;
        }

        const auto counterpart = counterparts.find (targetId);
        // The source parameter is used only when the map names one, it belongs to the source group
        // and it exists. Otherwise the target's own parameter supplies the value, so an id without
        // a partner still gets its current setting.
        const auto hasSourceCounterpart = counterpart != counterparts.end() && ! counterpart->second.empty() &&
                                          sourceIds.count (counterpart->second) > 0 &&
                                          parameters.getParameter (juce::String (counterpart->second)) != nullptr;
        auto* parameter = hasSourceCounterpart ? parameters.getParameter (juce::String (counterpart->second))
                                               : parameters.getParameter (id);
        if (writeParameterValueAttribute (parameter, id, &body))
            ++count;
    }

    if (count == 0)
        return failure ("No parameters saved for synced preset: " + targetCode);

    // Chosen only now because the call may rename a file, and the checks that can refuse the copy
    // lie behind it.
    const auto target = chooseGroupPresetTarget (folder, name);

    juce::XmlElement root ("PARAMETERS");
    root.setAttribute ("name", name);
    root.setAttribute ("description", "User " + targetCode + " preset (synced)");
    root.setAttribute ("category", targetCode);
    root.setAttribute ("parameterGroupId", targetCode);
    root.setAttribute ("isFactory", "0");
    root.setAttribute ("version", readNextPresetVersion (target.file));
    root.setAttribute ("client_updated_at", currentTimeMillisText());
    root.setAttribute ("syncedFrom", sourceCode);
    root.setAttribute ("lookupId", targetCode);
    root.setAttribute ("preset_uuid", readOrCreatePresetUuid (target.file, target.uuid));
    // Attributes keep their insertion order, so the header stands first in the file and the values
    // follow.
    for (int i = 0; i < body.getNumAttributes(); ++i)
        root.setAttribute (body.getAttributeName (i), body.getAttributeValue (i));

    if (! writePresetXml (root, target))
        return failure ("Failed to write synced preset file: " + target.file.getFullPathName());

    PresetFileResult result;
    result.success = true;
    result.parameterCount = count;
    result.file = target.file;
    return result;
}

//==============================================================================
PresetFileResult readFullStatePreset (const juce::File& file, juce::AudioProcessorValueTreeState& parameters)
{
    const auto xml = readPresetXml (file);
    if (xml == nullptr)
        return failure ("Failed to parse XML file: " + file.getFullPathName());

    // Only a full state of this product's tree is applied: another root, another group's file or a
    // file without one of the full state's parameters changes nothing.
    if (xml->getTagName() != parameters.state.getType().toString())
        return failure ("Not a full state preset (root " + xml->getTagName() + "): " + file.getFullPathName());
    // A missing or empty key passes, so a file without group marks is judged by its parameters
    // further down.
    for (const auto* key : { "parameterGroupId", "category" })
        if (const auto group = xml->getStringAttribute (key); group.isNotEmpty() && group != "FULL_STATE")
            return failure ("Not a full state preset (" + juce::String (key) + " " + group +
                            "): " + file.getFullPathName());

    const auto name = getPresetDisplayName (*xml, file);
    const auto isFactory = xml->getBoolAttribute ("isFactory");

    // The parameter entries: child elements with both an id and a finite value; a later one replaces an
    // earlier.
    std::map<juce::String, double> values;
    // Values are gathered before the first one is applied, so the check below can still refuse the
    // file with the live parameters untouched.
    for (const auto* child : xml->getChildIterator())
        if (child->hasAttribute ("id") && child->hasAttribute ("value"))
            if (const auto value = child->getDoubleAttribute ("value"); std::isfinite (value))
                values[child->getStringAttribute ("id")] = value;

    const auto& ids = buildFullStateParameterIds();
    // One known id with a live parameter is enough. Without this test, a file that has none would
    // still get its missing thresholds set to 0 in the loop below, and those would count as loaded
    // and make the load a success.
    const auto belongs =
        std::any_of (ids.begin(), ids.end(),
                     [&values, &parameters] (const std::string& id)
                     {
                         const juce::String parameterId (id);
                         return values.count (parameterId) > 0 && parameters.getParameter (parameterId) != nullptr;
                     });
    if (! belongs)
        return failure ("No full state parameters in preset: " + file.getFullPathName());

    int loaded = 0, skipped = 0;
    // The id list drives the loop, not the file: entries with other ids are ignored, and values
    // are applied in list order whatever their order in the file.
    for (const auto& stdId : buildFullStateParameterIds())
    {
        const juce::String id (stdId);
        auto* parameter = parameters.getParameter (id);
        const auto found = values.find (id);

        if (found == values.end())
        {
            // Other parameters that the file lacks keep their live value. No lock is asked here,
            // since isLocked knows none for these thresholds.
            if (isZeroedWhenMissing (id) && parameter != nullptr && setParameterPlainValue (*parameter, 0.0))
                ++loaded;
            continue;
        }

        // Drive has to be tested ahead of isLocked: loadDrive checks the lock itself and also
        // applies the factory rule.
        if (id == ParamId::drive)
            loadDrive (parameters, found->second, isFactory, loaded, skipped);
        else if (isLocked (parameters, id))
            ++skipped;
        else if (parameter != nullptr && setParameterPlainValue (*parameter, found->second))
            ++loaded;
    }

    return finishLoad (parameters, file, name, "FULL_STATE", loaded, skipped);
}

PresetFileResult readParameterGroupPreset (const juce::File& file, const juce::String& category,
                                           juce::AudioProcessorValueTreeState& parameters,
                                           juce::AudioProcessorValueTreeState* crossfeedParameters)
{
    const auto xml = readPresetXml (file);
    if (xml == nullptr)
        return failure ("Failed to parse XML file: " + file.getFullPathName());

    const auto name = getPresetDisplayName (*xml, file);

    // The group id stored in the file wins; the caller's category only steps in when the file
    // names none.
    auto groupId = xml->getStringAttribute ("parameterGroupId");
    if (groupId.isEmpty())
        groupId = category.toUpperCase();
    groupId = normaliseGroupIdToColumnCode (groupId);

    // Either text can mark the load as crossfeed, and without the second parameter set it then
    // fails before anything is changed.
    const auto isCrossfeedLoad = isCrossfeedCategory (category) || isCrossfeedCategory (groupId);
    if (isCrossfeedLoad && crossfeedParameters == nullptr)
        return failure ("Crossfeed VTS unavailable for category: " + category);

    // Only the group id picks the tree. A crossfeed category with a group id of another kind still
    // loads into the main one.
    auto& target =
        (isCrossfeedCategory (groupId) && crossfeedParameters != nullptr) ? *crossfeedParameters : parameters;
    // The locks and the drive rule belong to the main tree, so the loop leaves them out when the
    // values go to the crossfeed tree.
    const auto targetIsMain = &target == &parameters;

    const auto group = getPresetGroup (groupId);
    if (group.parameterIds.empty())
        return failure ("No parameters found for group: " + groupId);

    const auto isFactory = xml->getBoolAttribute ("isFactory");

    int loaded = 0, skipped = 0;
    for (const auto& stdId : group.parameterIds)
    {
        const juce::String id (stdId);
        const auto hasAttribute = xml->hasAttribute (id);

        if (targetIsMain && id == ParamId::drive)
        {
            // Without the attribute drive keeps its live value and is not counted; the continue
            // keeps it from the general path either way.
            if (hasAttribute)
                loadDrive (parameters, xml->getDoubleAttribute (id), isFactory, loaded, skipped);
            continue;
        }

        if (targetIsMain && isLocked (parameters, id))
        {
            // A locked parameter counts as skipped only when the file holds a value for it, so a
            // file with no value for the group does not pass as a success.
            if (hasAttribute)
                ++skipped;
            continue;
        }

        auto* parameter = target.getParameter (id);
        if (parameter == nullptr)
            continue;

        if (hasAttribute)
        {
            // Group values are read according to the parameter's kind, the counterpart of
            // writeParameterValueAttribute. A refused value leaves both counts as they are.
            if (applyParameterValueText (*parameter, xml->getStringAttribute (id)))
                ++loaded;
        }
        else if (isZeroedWhenMissing (id) && dynamic_cast<juce::AudioParameterFloat*> (parameter) != nullptr)
        {
            if (setParameterPlainValue (*parameter, 0.0))
                ++loaded;
        }
    }

    // The category recorded is the caller's, upper-cased, even when the file's own group id chose
    // the parameters.
    return finishLoad (parameters, file, name, category.toUpperCase(), loaded, skipped);
}

//==============================================================================
int getFactoryDriveMode (juce::AudioProcessorValueTreeState& parameters)
{
    auto* parameter = parameters.getParameter (ParamId::factoryDriveMode);
    if (parameter == nullptr)
        return 1;

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        return juce::jlimit (0, 2, choice->getIndex());

    // NaN has to be caught before the conversion to int, which is undefined for it. The rest is
    // rounded and limited to the three modes: 1.6 gives 2, 7 gives 2 and -3 gives 0.
    const auto raw = (double) parameter->convertFrom0to1 (parameter->getValue());
    if (std::isnan (raw))
        return 1;
    return (int) juce::jlimit (0.0, 2.0, std::round (raw));
}

DriveOnPresetLoad resolveDriveOnPresetLoad (float presetDrive, bool isFactoryPreset,
                                            juce::AudioProcessorValueTreeState& parameters)
{
    // The lock comes first, so it holds for factory and user presets alike.
    if (isLockOn (parameters, ParamId::driveLock))
        return { false, presetDrive };
    // Mode 1 replaces a factory preset's drive with 0. A factory drive of 6 thus loads as 0 in
    // mode 1 and as 6 in modes 0 and 2, while a user preset keeps its 6 in each mode.
    if (isFactoryPreset && getFactoryDriveMode (parameters) == 1)
        return { true, 0.0f };
    return { true, presetDrive };
}

bool isCrossfeedCategory (const juce::String& text)
{
    // The underscore belongs to the prefixes: "cf_a" matches in either case, but "CFX" and
    // "CROSSFEEDER" do not.
    const auto upper = text.toUpperCase();
    return upper == "CROSSFEED" || upper.startsWith ("CROSSFEED_") || upper.startsWith ("CF_");
}

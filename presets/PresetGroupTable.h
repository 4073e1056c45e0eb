#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <unordered_map>
#include <vector>

/** One named subset of the processor's parameters that a group preset saves and loads. */
struct PresetGroupDefinition
{
    std::string displayName;
    std::string description;
    int typeNumber = 0;
    std::vector<std::string> parameterIds;
    int typeGroup = 0;
};

/** The parameter identifier list of each preset group, filled during static initialisation. */
namespace PresetGroupLists
{
const std::vector<std::string>& nevoPass1L1();
const std::vector<std::string>& nevoPass1L2();
const std::vector<std::string>& simpleL1();
const std::vector<std::string>& simpleL2();
const std::vector<std::string>& standardL1();
const std::vector<std::string>& standardL2();
const std::vector<std::string>& enhancedL1();
const std::vector<std::string>& enhancedL2();
const std::vector<std::string>& globalColumn();
const std::vector<std::string>& multibandColumn();
const std::vector<std::string>& safetyColumn();
const std::vector<std::string>& softColumn();
const std::vector<std::string>& softLegacy();
const std::vector<std::string>& softMvp2();
const std::vector<std::string>& meterContainer();
const std::vector<std::string>& driveReduction();
const std::vector<std::string>& adaptIn();
const std::vector<std::string>& macroPreset();
const std::vector<std::string>& crossfeed();
const std::vector<std::string>& postDspEq();
} // namespace PresetGroupLists

/**
    The sorted, duplicate-free union of the limiter, column, meter and drive-reduction group lists
    plus the navigation and mood identifiers: the FULL_STATE group's list. Built once.
*/
const std::vector<std::string>& buildFullStateParameterIds();

/** The group with this identifier (case-insensitive); unknown identifiers give FULL_STATE. */
PresetGroupDefinition getPresetGroup (const juce::String& groupId);

/** The limiter group identifiers offered as folders and filter entries, in order. */
std::vector<juce::String> getPresetGroupIds();

const std::unordered_map<std::string, std::string>& getLimiter1ToLimiter2ParameterMap();
const std::unordered_map<std::string, std::string>& getLimiter2ToLimiter1ParameterMap();

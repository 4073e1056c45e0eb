/*
 * Defines the constant strings that the header declares, each one a string object at namespace
 * scope.
 */
#include "core/ProductConstants.h"

namespace ProductConstants
{
// These objects are built at run time during static initialisation, whose order across source
// files is not fixed. A static object elsewhere must therefore not read them in its constructor.
const juce::String familyProductName { "NEVO Studio" };
const juce::String familyVersion { "1.0.0" };
// An absolute Windows path written with forward slashes. The next constant repeats it as a prefix,
// so a change here has to be made there too.
const juce::String sharedPresetFolder { "C:/ProgramData/Orvalent/shared/preset/Nevo" };
const juce::String sharedPresetAutoFolder { "C:/ProgramData/Orvalent/shared/preset/Nevo/full/User/AUTO" };
const juce::String referencesFolderName { "References" };
const juce::String resourcesFolderName { "Resources" };
const juce::String referenceDocumentsFileName { "reference_documents.json" };
const juce::String aiSlotA { "AI_A" };
const juce::String aiSlotB { "AI_B" };
const juce::String autoSlotA { "AUTO_A" };
const juce::String autoSlotB { "AUTO_B" };
// The extensions include the dot, so they append directly to a bare name: "curve" becomes
// "curve.yaml".
const juce::String yamlExtension { ".yaml" };
const juce::String csvExtension { ".csv" };
const juce::String jsonExtension { ".json" };
const juce::String makerName { "Orvalent Audio" };
const juce::String contactEmail { "support@orvalent.example" };
const juce::String makerDisplayName { "Orvalent Audio" };
const juce::String makerWebsite { "https://www.orvalent.example/" };
const juce::String communityInviteUrl { "https://chat.orvalent.example/invite" };
const juce::String chatCompletionsUrl { "https://ai.orvalent.example/v1/chat/completions" };
const juce::String serviceBaseUrl { "https://api.orvalent.example/" };
const juce::String oauthClientId { "000000000000-00000000000000000000000000000000.apps.orvalent.example" };
const juce::String nevoOnePageUrl { "https://www.orvalent.example/nevo-one" };
const juce::String aiGeneratedLabel { "AI Generated" };
const juce::String presetsPageId { "presets" };
const juce::String profilesPageId { "profiles" };
} // namespace ProductConstants

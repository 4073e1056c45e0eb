#pragma once

#include <juce_core/juce_core.h>

/** Constant strings shared across the product family. Most are carried as data only. */
namespace ProductConstants
{
extern const juce::String familyProductName;
extern const juce::String familyVersion;
extern const juce::String sharedPresetFolder;
extern const juce::String sharedPresetAutoFolder;
extern const juce::String referencesFolderName;
extern const juce::String resourcesFolderName;
extern const juce::String referenceDocumentsFileName;
extern const juce::String aiSlotA;
extern const juce::String aiSlotB;
extern const juce::String autoSlotA;
extern const juce::String autoSlotB;
extern const juce::String yamlExtension;
extern const juce::String csvExtension;
extern const juce::String jsonExtension;
extern const juce::String makerName;
extern const juce::String contactEmail;
extern const juce::String makerDisplayName;
extern const juce::String makerWebsite;
/** Invitation to the maker's community chat server. */
extern const juce::String communityInviteUrl;
extern const juce::String chatCompletionsUrl;
/** Base address of the maker's web service; ends with "/" so relative paths append directly. */
extern const juce::String serviceBaseUrl;
extern const juce::String oauthClientId;
extern const juce::String nevoOnePageUrl;
extern const juce::String aiGeneratedLabel;
/** Identifier of the library drawer's preset page. */
extern const juce::String presetsPageId;
extern const juce::String profilesPageId;
} // namespace ProductConstants

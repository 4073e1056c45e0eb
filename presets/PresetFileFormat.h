#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/**
    The preset file format shared by the family: names, identity, version, the choice of the file a
    save writes, the text layout of a written file and the value form of each parameter kind.

    Preset files are outside input: every reader here goes through readPresetXml, which refuses what
    the framework's XML parser or number conversions cannot take safely.
*/

//==============================================================================
// Names and identity

/** The display name made fit for a file name: trimmed, tabs and line ends as blanks, the nine
    characters \ / : * ? " < > | as underscores, blank runs collapsed; no leading dot and at most
    maxSanitisedNameBytes of UTF-8 (cut on a character boundary); "Preset" when nothing is left. */
juce::String sanitisePresetFileName (const juce::String& name);

/** Longest sanitised name in bytes: with the UUID suffix a file name stays within 255 bytes. */
constexpr int maxSanitisedNameBytes = 200;

/** sanitisePresetFileName (name) + " [id=" + uuid + "].xml" */
juce::String makePresetFileName (const juce::String& name, const juce::String& uuid);

/** The text before the last " [id=" when the text (trailing blanks removed) ends with "]"; else the text. */
juce::String presetNameFromFileName (const juce::String& text);

/** A new random version-4 UUID, lower case, from a generator owned by the calling thread. */
juce::String generatePresetUuid();

/** 36 characters, "-" at 8, 13, 18 and 23, hexadecimal digits (either case) elsewhere. */
bool isValidUuidText (const juce::String& text);

juce::String currentTimeMillisText();

/** "global", "multiband" and "safety" (exactly) to their column codes; anything else upper-cased. */
juce::String normaliseGroupIdToColumnCode (const juce::String& groupId);

//==============================================================================
// Reading

/** The root element of a preset file, or nullptr when the path is no file, cannot be read, is not
    well-formed UTF-8, declares a document type, nests deeper than the chunk reader allows, is no XML,
    or holds an attribute (other than the free texts "name" and "description") whose number conversion
    would overflow. */
std::unique_ptr<juce::XmlElement> readPresetXml (const juce::File& file);

/** The non-hidden "*.xml" files directly in the folder, in listing order. */
juce::Array<juce::File> findPresetFilesIn (const juce::File& folder);

/** The first listed preset file of the folder whose root "name" equals the name exactly; an empty
    File when there is none. */
juce::File findPresetFileByName (const juce::File& folder, const juce::String& name);

/** The preferred UUID when it is valid; else the file's valid "preset_uuid"; else a new UUID. */
juce::String readOrCreatePresetUuid (const juce::File& file, const juce::String& preferredUuid);

/** The file's "version" (its leading integer, 0 when missing) plus one, 1 when the file does not
    parse; stops at the largest int. */
int readNextPresetVersion (const juce::File& file);

/** The root's "name" or, when missing, the file name without extension, without a UUID suffix. */
juce::String getPresetDisplayName (const juce::XmlElement& root, const juce::File& file);

/** The leading decimal integer of a text (blanks and a sign allowed), limited to the int range;
    0 when it has none. */
int readLeadingInteger (const juce::String& text);

//==============================================================================
// Choosing the file a save writes

struct PresetSaveTarget
{
    /** The file to write. */
    juce::File file;
    /** The UUID chosen for the preset's name; the header's preset_uuid. */
    juce::String uuid;
    /** An older file of the same preset, removed only once the new file has been written. */
    juce::File replacedFile;
};

/** Full-state saves: a same-name file is moved to the canonical name when that name is free and is
    written in place otherwise; an existing canonical file of another preset is never replaced. */
PresetSaveTarget chooseFullStatePresetTarget (const juce::File& folder, const juce::String& name);

/** Group, graphs and synced saves: like the full-state rule, except that an existing canonical file
    with the chosen UUID is written and the same-name file is then removed. */
PresetSaveTarget chooseGroupPresetTarget (const juce::File& folder, const juce::String& name);

/** Writes the element in the preset text layout (declaration, CRLF, wrap 60) through a hidden
    temporary file in the target's folder, then replaces the target. A target that is there but cannot
    be read as a preset is first kept beside it as "<name>.bad". */
bool writePresetXmlFile (const juce::XmlElement& xml, const juce::File& target);

/** writePresetXmlFile to target.file, then removes target.replacedFile when that succeeded. */
bool writePresetXml (const juce::XmlElement& xml, const PresetSaveTarget& target);

//==============================================================================
// Parameter values

/** Writes the parameter's current value under the attribute name by its kind: bool "1"/"0" (at 0.5),
    float as a double in its units, int rounded, choice as its index. False (nothing written) for another
    kind or without parameter or element. */
bool writeParameterValueAttribute (juce::RangedAudioParameter* parameter, const juce::String& attributeName,
                                   juce::XmlElement* element);

/** Sets the parameter from an attribute text by its kind: bool by the leading integer (non-zero on),
    float as a double clamped to the range, int by the leading integer clamped to the range, choice by
    the leading integer clamped to the choices. False when nothing was set: another kind, or a float
    text that is not a finite number. */
bool applyParameterValueText (juce::RangedAudioParameter& parameter, const juce::String& text);

/** Sets the parameter to a value in its own units, clamped to its range and snapped to a legal value.
    False (nothing set) for a value that is not finite. */
bool setParameterPlainValue (juce::RangedAudioParameter& parameter, double value);

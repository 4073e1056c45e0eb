#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    Writes presets from the current parameter state and loads preset files into it. A load sets the
    parameters that the file names one by one, subject to the input, output and drive locks and to the
    factory drive mode, and on success records the preset in the four current-preset properties of the
    main tree's state. Message thread.
*/

/** The result of every preset write and load. */
struct PresetFileResult
{
    bool success = false;
    /** Parameters written to the file or set from it. */
    int parameterCount = 0;
    /** Empty on success. */
    juce::String errorMessage;
    /** Writes only: the file written; empty on failure. */
    juce::File file;
};

/** A full-state preset of the given name in the FULL_STATE user folder. */
PresetFileResult writeFullStatePreset (const juce::String& name, const juce::String& description,
                                       juce::AudioProcessorValueTreeState& parameters);

/** The synced copy of a limiter slot group preset in the other slot's group: the target group's
    parameters, each taken from its counterpart in the source group where there is one. */
PresetFileResult writeParameterGroupPreset (const juce::String& name, const juce::String& sourceGroupId,
                                            const juce::String& targetGroupId,
                                            juce::AudioProcessorValueTreeState& parameters);

PresetFileResult readFullStatePreset (const juce::File& file, juce::AudioProcessorValueTreeState& parameters);

/** Loads a group preset; crossfeed groups go to the crossfeed tree, which may be absent. */
PresetFileResult readParameterGroupPreset (const juce::File& file, const juce::String& category,
                                           juce::AudioProcessorValueTreeState& parameters,
                                           juce::AudioProcessorValueTreeState* crossfeedParameters);

/** 0 Baseline, 1 Neutral (factory presets load with drive 0), 2 Personalized; 1 without the parameter. */
int getFactoryDriveMode (juce::AudioProcessorValueTreeState& parameters);

struct DriveOnPresetLoad
{
    bool apply = false;
    float value = 0.0f;
};

/** Whether and how a preset's drive is applied: never under the drive lock; 0 for a factory preset in
    the Neutral mode; else the preset's value. */
DriveOnPresetLoad resolveDriveOnPresetLoad (float presetDrive, bool isFactoryPreset,
                                            juce::AudioProcessorValueTreeState& parameters);

/** "CROSSFEED", or a text beginning with "CROSSFEED_" or "CF_", in any case. */
bool isCrossfeedCategory (const juce::String& text);

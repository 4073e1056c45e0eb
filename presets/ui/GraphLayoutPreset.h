#pragma once

#include "presets/PresetFileService.h"

#include <juce_audio_processors/juce_audio_processors.h>

/**
    Loads a graph-layout preset ("GRAPHS_PRESET", written by the preset browser) into the main tree's
    state: its "GraphLayout" element, read by the lenient layout reader and written back in the layout
    text form, becomes the state's layout of the preset's panel mode.

    The mode comes from "panel" ("full" or "split"); "category" and "parameterGroupId", where present,
    must name the same mode (GRAPHS_FULL or GRAPHS_SPLIT) and decide it when "panel" is missing. On
    failure nothing in the state changes. On success parameterCount is the number of graphs in the
    layout (0 for an empty layout). The current-preset properties are left to the caller. Message thread.
*/
PresetFileResult readGraphLayoutPreset (const juce::File& file, juce::AudioProcessorValueTreeState& state);

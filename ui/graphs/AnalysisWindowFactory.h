#pragma once

#include "core/AnalysisWindowFactory.h"

/** Builds the analysis window of a kind (what the processor's createAnalysisWindow runs once
    installInterfaceHooks has installed it). Message thread. */
std::unique_ptr<juce::Component> createGraphAnalysisWindow (AnalysisWindowKind kind,
                                                            NEVOLimiterAudioProcessor& processor,
                                                            juce::AudioProcessorValueTreeState& state,
                                                            AnalysisWindowHooks hooks);

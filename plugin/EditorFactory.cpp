/*
 * Makes a new MasterEditor on each call; the caller owns it.
 */
#include "core/EditorFactory.h"

#include "ui/editor/MasterEditor.h"

juce::AudioProcessorEditor* createProcessorEditor (NEVOLimiterAudioProcessor& processor)
{
    return new MasterEditor (processor);
}

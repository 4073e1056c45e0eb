#include "core/NEVOLimiterAudioProcessor.h"
#include "ui/editor/InterfaceHooks.h"

// Both deliverables make their processor here: the interface's hooks go in before the first one exists.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    installInterfaceHooks();
    return new NEVOLimiterAudioProcessor();
}

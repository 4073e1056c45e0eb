// A second process for the graph-layout settings tests: writes one key of the shared settings
// file. Arguments: key, value, and a folder where it leaves "waiting" when it finds the settings
// lock taken by someone else.
#include "core/GraphLayoutSettings.h"

#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    if (argc != 4)
        return 2;

    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::String key (argv[1]), value (argv[2]);
    const juce::File markers { juce::String (argv[3]) };

    const auto written = GraphLayoutSettings::access ([&] (juce::PropertiesFile& file) { file.setValue (key, value); },
                                                      [&] { markers.getChildFile ("waiting").create(); });
    return written ? 0 : 1;
}

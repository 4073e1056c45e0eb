// A second process for the colour-theme file tests: changes one user slot of the shared
// "color_theme.json". Arguments: slot (0 to 3), "clear" or the index of a built-in theme to store,
// and a folder where it leaves "waiting" when it finds the file's lock taken by someone else.
#include "ui/foundation/ThemePersistence.h"

#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    if (argc != 4)
        return 2;

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto slot = juce::String (argv[1]).getIntValue();
    const juce::String action (argv[2]);
    const juce::File markers { juce::String (argv[3]) };

    const auto seeds = Theme::getBuiltInThemeSeeds (action.getIntValue());
    const auto written = Theme::updateColorThemeJson (
        [&] (juce::var& root) { Theme::setUserSlot (root, slot, action == "clear" ? nullptr : &seeds); },
        [&] { markers.getChildFile ("waiting").create(); });
    return written ? 0 : 1;
}

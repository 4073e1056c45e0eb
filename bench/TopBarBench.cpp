// The top bar's preset display and preset stepping with 10, 100 and 1000 crossfeed preset files (half factory,
// half user). Both scan the folders on every call; the display runs on every state notification, so the budget
// is 2 ms at 100 files. Stepping loads through a stand-in reader that only records the file as current, so the
// time is the bar's own (folder scan, sort, search), not the preset library's.
#include "BenchmarkReporting.h"
#include "IsolatedHome.h"
#include "PreparedProcessor.h"
#include "presets/PresetFolders.h"
#include "ui/editor/TopBarPanel.h"
#include "ui/foundation/InterfaceFonts.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
constexpr double budgetSeconds = 0.002;

/** n preset files in the two crossfeed folders, nothing else. */
void writePresetFiles (int n)
{
    ensureCrossfeedPresetDirectories();
    for (const auto* sub : { "FACTORY/CROSSFEED", "USER/CROSSFEED" })
    {
        const auto folder = getCrossfeedPresetRoot().getChildFile (sub);
        folder.deleteRecursively();
        folder.createDirectory();
    }
    for (int i = 0; i < n; ++i)
    {
        const auto folder = getCrossfeedPresetRoot().getChildFile (i % 2 == 0 ? "FACTORY/CROSSFEED" : "USER/CROSSFEED");
        folder
            .getChildFile ("Preset " + juce::String (i).paddedLeft ('0', 4) + " [id=" + juce::String::toHexString (i) +
                           "].xml")
            .replaceWithText ("<PARAMETERS/>");
    }
}

struct Bar
{
    explicit Bar (int files)
    {
        writePresetFiles (files);
        auto& tree = processor->getMainParameters().state;
        tree.setProperty ("currentPresetCategory", "CROSSFEED", nullptr);
        tree.setProperty ("currentPresetName", "Preset 0001", nullptr);
        bar = std::make_unique<TopBarPanel> (processor->getMainParameters(), *processor);
        bar->setSize (1400, 40);
        bar->presetReader = [&tree] (const juce::File& file, const juce::String&)
        {
            tree.setProperty ("currentPresetFilePath", file.getFullPathName(), nullptr);
            return true;
        };
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    ScopedInterfaceFonts fonts;
    std::unique_ptr<NEVOLimiterAudioProcessor> processor = testsupport::makeProcessor();
    std::unique_ptr<TopBarPanel> bar;
};

void updatePresetDisplay (benchmark::State& state)
{
    Bar b ((int) state.range (0));
    for (auto _ : state)
        b.bar->updatePresetDisplay();
    testsupport::reportShareOfBudget (state, budgetSeconds, "share_of_2ms");
    state.SetLabel (std::to_string (state.range (0)) + " files");
}

void stepPreset (benchmark::State& state)
{
    Bar b ((int) state.range (0));
    for (auto _ : state)
        b.bar->stepPreset (1);
    testsupport::reportShareOfBudget (state, budgetSeconds, "share_of_2ms");
    state.SetLabel (std::to_string (state.range (0)) + " files");
}
} // namespace

BENCHMARK (updatePresetDisplay)->Arg (10)->Arg (100)->Arg (1000)->Unit (benchmark::kMicrosecond);
BENCHMARK (stepPreset)->Arg (10)->Arg (100)->Arg (1000)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    const testsupport::ScopedIsolatedHome home ("orvalent-top-bar-bench");
    return testsupport::runBenchmarks (argc, argv);
}

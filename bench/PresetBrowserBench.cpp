// The preset browser: one slide step of the library drawer at 960 x 740 over the main editor with its glass
// cached (the drawer alone, and with the preset page), the glass capture of one opening, a full list reload
// with 10, 100 and 1000 presets in each crossfeed folder, and the presets table rebuilt for one search
// keystroke over 1000 entries.
#include "BenchmarkReporting.h"
#include "platform/MessageLoop.h"
#include "IsolatedHome.h"
#include "PreparedProcessor.h"
#include "presets/PresetFolders.h"
#include "presets/ui/PresetPanel.h"
#include "ui/editor/NEVOLimiterAudioProcessorEditorV2.h"
#include "ui/panels/LibraryPanel.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** The editor with the library drawer of its own, open on the preset page, its clock held by the bench. */
struct OpenDrawer
{
    OpenDrawer()
    {
        editor.setSize (960, 780);
        editor.setSlideClock ([this] { return now; });
        editor.openLibraryPresetsPage();
        library = editor.getLibraryPanel();
        library->advanceAnimation(); // takes the start time
        now += 300;
        library->advanceAnimation();
        platform::runMessageLoopFor (30);
    }

    ~OpenDrawer()
    {
        library->hideDrawer();
        platform::runMessageLoopFor (20);
    }

    std::unique_ptr<NEVOLimiterAudioProcessor> processor = testsupport::makePreparedProcessor();
    NEVOLimiterAudioProcessorEditorV2 editor { *processor, processor->getMainParameters() };
    juce::int64 now = 1000;
    LibraryPanel* library = nullptr;
};

void slideStep (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto what = state.range (0); // 0 drawer paint only, 1 step and drawer paint, 2 step and whole drawer
    OpenDrawer drawer;
    auto& library = *drawer.library;
    // Closing and holding the clock mid-slide: every step moves the drawer and repaints it.
    library.hideDrawer();
    drawer.now += 150;

    juce::Image image (juce::Image::ARGB, 960, 740, true);
    library.advanceAnimation();
    for (auto _ : state)
    {
        if (what > 0)
            library.advanceAnimation();
        juce::Graphics g (image);
        if (what == 2)
            library.paintEntireComponent (g, true);
        else
            library.paint (g);
        benchmark::ClobberMemory();
    }
    state.SetLabel (what == 0   ? "paint of the drawer (cached glass, border, separator)"
                    : what == 1 ? "step and paint of the drawer"
                                : "step and paint of the drawer with the preset page");
}

void captureOnOpening (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    OpenDrawer drawer;
    auto& glass = drawer.library->getGlass();
    for (auto _ : state)
    {
        juce::Rectangle<int> area (0, 40, 960, 740);
        glass.captureBackdrop (&drawer.editor, area);
        benchmark::DoNotOptimize (glass.getBackdrop());
    }
    state.SetLabel ("960 x 740 at a quarter, blur radius 4");
}

void writeLibrary (int perFolder)
{
    getSharedPresetDirectory().deleteRecursively();
    const auto root = getCrossfeedPresetRoot();
    for (const auto* folder : { "FACTORY/CROSSFEED", "USER/CROSSFEED" })
    {
        const auto directory = root.getChildFile (folder);
        directory.createDirectory();
        for (int i = 0; i < perFolder; ++i)
        {
            juce::XmlElement xml ("PRESET");
            xml.setAttribute ("name", "Preset " + juce::String (i) + " warm");
            xml.setAttribute ("preset_uuid", juce::Uuid().toDashedString());
            xml.setAttribute ("client_updated_at", "1710417600000");
            xml.setAttribute ("cf_cutoff", 700 + i);
            xml.writeTo (directory.getChildFile ("p" + juce::String (i) + ".xml"));
        }
    }
}

void reload (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto perFolder = (int) state.range (0);
    writeLibrary (perFolder);
    auto processor = testsupport::makePreparedProcessor();
    PresetPanel panel (processor->getMainParameters(), *processor);
    for (auto _ : state)
    {
        panel.reloadPresetList();
        benchmark::DoNotOptimize (panel.allPresets.data());
    }
    state.SetLabel (std::to_string (panel.allPresets.size()) + " entries");
}

void searchKeystroke (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    writeLibrary (500);
    auto processor = testsupport::makePreparedProcessor();
    PresetPanel panel (processor->getMainParameters(), *processor);
    panel.selectedGroup = panel.selectedCategory = "CROSSFEED";
    int keystroke = 0;
    for (auto _ : state)
    {
        // What the posted filter message does after a keystroke.
        panel.searchText = (++keystroke % 2) != 0 ? "warm" : "war";
        panel.rebuildPresetRows();
        benchmark::DoNotOptimize (panel.presetRows.data());
    }
    state.SetLabel (std::to_string (panel.visiblePresets.presets.size()) + " entries");
}
} // namespace

BENCHMARK (slideStep)->Arg (0)->Arg (1)->Arg (2)->ArgName ("case")->Unit (benchmark::kMicrosecond);
BENCHMARK (captureOnOpening)->Unit (benchmark::kMillisecond);
BENCHMARK (reload)->Arg (10)->Arg (100)->Arg (1000)->ArgName ("perFolder")->Unit (benchmark::kMillisecond);
BENCHMARK (searchKeystroke)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    const testsupport::ScopedIsolatedHome home ("orvalent-preset-browser-bench");
    return testsupport::runBenchmarks (argc, argv);
}

// The colour panel's live theme change on an editor-sized tree, and the paint cost of the tooltip and the
// table frame at their usual sizes, in microseconds per call.
#include "tests/ui/DesktopTestSupport.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/foundation/ThemeManager.h"
#include "ui/foundation/ThemeRemap.h"
#include "ui/widgets/EventDrivenTooltip.h"
#include "ui/widgets/StylizedTableContainer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
// Theme refresh target with next to no work of its own, so a measured theme change shows the cost
// of reaching it. The counter goes through DoNotOptimize so that the increment can't be dropped.
struct Refreshable : juce::Component, Theme::ThemeRefreshable
{
    void refreshTheme() override { benchmark::DoNotOptimize (++refreshes); }
    int refreshes = 0;
};

/** 2 000 components: a third refreshable, a third labels with copied colours, a third plain. */
struct EditorTree
{
    // With the root, the 1999 children make 2 000. Every 50th one becomes the parent of those
    // after it: 0 sits in the root, 1 to 50 in 0, 51 to 100 in 50, and so on to 1950, which gives
    // 40 nested parents.
    EditorTree()
    {
        juce::Component* parent = &root;
        for (int i = 0; i < 1999; ++i)
        {
            std::unique_ptr<juce::Component> c;
            if (i % 3 == 0)
                c = std::make_unique<Refreshable>();
            else if (i % 3 == 1)
            {
                auto label = std::make_unique<juce::Label>();
                // setColour stores a value in the label, which doesn't follow the theme by itself.
                label->setColour (juce::Label::textColourId, ThemeColours::textOnTheme);
                label->setColour (juce::Label::backgroundColourId, ThemeColours::backgroundElevated);
                c = std::move (label);
            }
            else
                c = std::make_unique<juce::Component>();
            parent->addChildComponent (*c);
            // The raw pointer is taken before c is moved from; it stays valid because the vector
            // moves only the owning pointers, not the components.
            if (i % 50 == 0)
                parent = c.get();
            children.push_back (std::move (c));
        }
    }

    juce::Component root;
    std::vector<std::unique_ptr<juce::Component>> children;
};

// Alternates two seed sets that differ only in a slight turn of the accent's hue, so successive
// calls each bring a different theme. Argument 1 gives both the same light background.
void applySeedsLiveOnTwoThousandComponents (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    auto& manager = Theme::ThemeManager::getInstance();
    EditorTree tree;
    manager.registerRootComponent (&tree.root);

    ThemeSeeds first, second;
    second.accentPrimary = first.accentPrimary.withRotatedHue (0.01f);
    if (state.range (0) == 1)
        first.backgroundBase = second.backgroundBase = juce::Colour (0xfff3f4f6);
    const ThemeSeeds steps[] { first, second };
    size_t step = 0;

    for (auto _ : state)
    {
        manager.applySeedsLive ({}, steps[step]);
        step ^= 1;
    }
    // The manager is a singleton that outlives this function: the root has to leave it before the
    // tree is destroyed, and the default seeds go back for whatever runs next in the process.
    manager.unregisterRootComponent (&tree.root);
    manager.setSeeds (ThemeSeeds());
    state.SetLabel (state.range (0) == 1 ? "light theme" : "dark theme");
}

// The image takes the component's size, so the component must have its final, non-empty size
// before the call. Building the Graphics is part of each timed pass; children are painted too.
void paintInto (benchmark::State& state, juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
}

void paintTooltip (benchmark::State& state)
{
    if (! uitest::prepareDesktopForWindows())
    {
        state.SkipWithError ("needs an X display");
        return;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    const ScopedInterfaceFonts fonts;
    EventDrivenTooltip tooltip;
    juce::Component anchor;
    anchor.setSize (100, 30);
    // Shown on the desktop (run under a display, e.g. xvfb-run), then painted into an image.
    const juce::String text = state.range (0) == 0 ? "Volume"
                                                   : "Blends a little of each channel into the other with a short "
                                                     "delay and a gentle low-pass, so that speakers are imitated.";
    tooltip.showTooltip (text, &anchor);
    paintInto (state, tooltip);
    const auto label = juce::String (state.range (0) == 0 ? "one word, " : "two lines, ") +
                       juce::String (tooltip.getWidth()) + "x" + juce::String (tooltip.getHeight());
    state.SetLabel (label.toStdString());
    // Hidden while the anchor still exists: the anchor is declared later and so destroyed before
    // the tooltip.
    tooltip.hideTooltip();
}

// The column is ignored, so both columns draw the same text: row 0 gives "Preset 1", inset 6
// pixels from the left.
struct RowsModel : juce::TableListBoxModel
{
    int getNumRows() override { return 40; }
    void paintRowBackground (juce::Graphics&, int, int, int, bool) override {}
    void paintCell (juce::Graphics& g, int row, int, int width, int height, bool) override
    {
        g.setColour (ThemeColours::textOnTheme);
        g.setFont (makeFont (13.0f));
        g.drawText ("Preset " + juce::String (row + 1), 6, 0, width - 6, height, juce::Justification::centredLeft);
    }
};

void paintTableFrame (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const ScopedInterfaceFonts fonts;
    // Declared before the frame, hence destroyed after it: the table inside keeps a plain pointer
    // to the model.
    RowsModel model;
    StylizedTableContainer frame;
    if (state.range (0) == 1)
    {
        auto table = std::make_unique<juce::TableListBox> ("Presets", &model);
        table->getHeader().addColumn ("Name", 1, 220);
        table->getHeader().addColumn ("Category", 2, 150);
        table->getHeader().setSortColumnId (1, true);
        frame.setTableComponent (std::move (table));
    }
    paintInto (state, frame);
    state.SetLabel (state.range (0) == 1 ? "400x300 with a 40-row table" : "400x300 card and outline only");
}
} // namespace

BENCHMARK (applySeedsLiveOnTwoThousandComponents)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
BENCHMARK (paintTooltip)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);
BENCHMARK (paintTableFrame)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

// This main doesn't start JUCE, which is why each benchmark above holds its own initialiser,
// declared ahead of its components so that it outlives them.
BENCHMARK_MAIN();

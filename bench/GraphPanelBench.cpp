// The graphs page: one 16 ms pump tick with spectrum, spectrogram, waveform and vectorscope tiles at 192 kHz
// (3072 pairs waiting for each, the views' own analysis included; budget 3 ms), a full repaint of the
// 1200 x 820 page (budget 8 ms) and one step of a tile drag, findDropTarget with its trial solve (0.2 ms).
#include "BenchmarkReporting.h"
#include "core/AnalysisTaps.h"
#include "IsolatedHome.h"
#include "PreparedProcessor.h"
#include "core/GraphLayoutSettings.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/graphs/GraphPanel.h"
#include "ui/graphs/GraphSelectorBar.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace
{
constexpr double rate = 192000.0;
// Pairs that arrive in one 16 ms tick at this rate: 192000 * 0.016.
constexpr int pairsPerTick = 3072;

/** A graphs page of 1200 x 820 with the four tiles, on a processor prepared at 192 kHz. */
struct Page
{
    // The stored full-mode layout is removed before the panel is built in that same mode, so tiles
    // left by an earlier page cannot add to the four added here. The panel gets its size before
    // the tiles are added.
    Page()
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        GraphLayoutSettings::removeValue (GraphLayoutSettings::fullLayoutKey);
        processor = testsupport::makePreparedProcessor (rate, 512);
        panel = std::make_unique<GraphPanel> (processor->getMainParameters(), *processor, juce::String(),
                                              GraphLayout::PanelMode::full);
        parent.setBounds (0, 0, 1200, 820);
        parent.addAndMakeVisible (*panel);
        panel->setBounds (0, 0, 1200, 820);
        for (auto kind : { GraphKind::spectrum, GraphKind::spectrogram, GraphKind::waveform, GraphKind::vectorscope })
            panel->addGraph (kind);
        panel->stopTimer(); // ticks only here
    }

    // The panel was built with a reference to the processor, so it goes first. Both go while the
    // parent component, the fonts and the JUCE initialiser are still alive.
    ~Page()
    {
        panel.reset();
        processor.reset();
    }

    // Queues one tick of signal, the same pair to the spectrum and vectorscope rings: 440 Hz on
    // the left, 3000 Hz on the right. Callers follow each call with one timerCallback, so a single
    // tick's worth is added between pumps.
    void pushTwoTones()
    {
        for (int i = 0; i < pairsPerTick; ++i, ++position)
        {
            const auto t = (double) position / rate;
            const StereoSample pair { 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * t),
                                      0.3f * (float) std::sin (juce::MathConstants<double>::twoPi * 3000.0 * t) };
            processor->getAnalysisTaps().getSpectrumRing().push (pair);
            processor->getAnalysisTaps().getVectorscopeRing().push (pair);
        }
    }

    // Must stay the first member: members are built in order and destroyed in reverse, so JUCE is
    // running before the fonts and components exist and until they are gone.
    const juce::ScopedJuceInitialiser_GUI juce;
    ScopedInterfaceFonts fonts;
    std::unique_ptr<NEVOLimiterAudioProcessor> processor;
    juce::Component parent;
    std::unique_ptr<GraphPanel> panel;
    // Pairs pushed since the page was built. It is not reset between ticks, which keeps the phase
    // of both tones continuous from one tick to the next.
    juce::int64 position = 0;
};

// Times the pump alone: the tones are generated and pushed while the clock is paused.
void pumpTick (benchmark::State& state)
{
    Page page;
    for (auto _ : state)
    {
        state.PauseTiming();
        page.pushTwoTones();
        state.ResumeTiming();
        page.panel->timerCallback();
    }
    testsupport::reportShareOfBudget (state, 0.003, "share_of_budget");
}

// Works in stages: fill the views with signal, paint untimed until the caches exist, time the
// whole page, then measure the parts with a separate clock. That last stage runs after the
// benchmark loop and does not enter its time or its share of the budget.
void fullRepaint (benchmark::State& state)
{
    Page page;
    // Twenty ticks are 61440 pairs, 0.32 s of signal, so the tiles have data to draw. No more is
    // pushed afterwards, so all later paints show the same content.
    for (int i = 0; i < 20; ++i)
    {
        page.pushTwoTones();
        page.panel->timerCallback();
    }
    juce::Image image (juce::Image::ARGB, 1200, 820, true);
    for (int i = 0; i < 3; ++i) // first paints build caches and glyphs
    {
        juce::Graphics g (image);
        page.panel->paintEntireComponent (g, true);
    }
    for (auto _ : state)
    {
        juce::Graphics g (image);
        page.panel->paintEntireComponent (g, true);
    }
    testsupport::reportShareOfBudget (state, 0.008, "share_of_budget");

    // Where the time goes: each tile, the selector bar and the panel's own surface, in milliseconds per paint.
    std::vector<std::pair<juce::Component*, std::string>> parts;
    for (int i = 0; i < page.panel->getNumTiles(); ++i)
        parts.emplace_back (page.panel->getTile (i),
                            std::string ("ms_") + getGraphKindName (page.panel->getTile (i)->getKind()));
    parts.emplace_back (&page.panel->getSelectorBar(), "ms_selector_bar");
    parts.emplace_back (page.panel.get(), "ms_whole_page");
    for (auto& [part, name] : parts)
    {
        auto& tile = *part;
        // The image has the part's own size, since a component paints itself from its own origin.
        // The lower bound of 1 keeps the image valid for a part with no width or height. It is
        // created before the clock starts, so its allocation is not counted.
        juce::Image tileImage (juce::Image::ARGB, std::max (1, tile.getWidth()), std::max (1, tile.getHeight()), true);
        const auto start = juce::Time::getHighResolutionTicks();
        for (int n = 0; n < 10; ++n)
        {
            juce::Graphics g (tileImage);
            tile.paintEntireComponent (g, true);
        }
        const auto seconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
        // Milliseconds per paint from the total of ten: seconds * 1000 / 10. For example, 0.025 s
        // in total gives 2.5 ms.
        state.counters[name] = seconds * 100.0;
    }

    // Calls paint rather than paintEntireComponent, so the children are left out and only what the
    // panel draws itself is measured; ms_whole_page above includes them.
    const auto start = juce::Time::getHighResolutionTicks();
    for (int n = 0; n < 10; ++n)
    {
        juce::Graphics g (image);
        page.panel->paint (g);
    }
    state.counters["ms_panel_surface"] =
        juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start) * 100.0;
}

// Asks where a dragged waveform tile would land, without moving it, so each iteration starts from
// the same layout.
void dragStep (benchmark::State& state)
{
    Page page;
    const auto over = page.panel->findTile (GraphKind::spectrum)->getBounds();
    // Both points lie on the spectrum tile's vertical centre line, one 10 pixels above its bottom
    // edge and one 10 below its top. The loop alternates them through the low bit of i (0, 1, 0,
    // 1), so no call repeats the position of the one before.
    const juce::Point<int> points[] = { { over.getCentreX(), over.getBottom() - 10 },
                                        { over.getCentreX(), over.getY() + 10 } };
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize (page.panel->findDropTarget (GraphKind::waveform, points[(i++) & 1]));
    // The budget is given in seconds: 0.0002 is 0.2 ms.
    testsupport::reportShareOfBudget (state, 0.0002, "share_of_budget");
}
} // namespace

BENCHMARK (pumpTick)->Unit (benchmark::kMicrosecond);
BENCHMARK (fullRepaint)->Unit (benchmark::kMillisecond);
BENCHMARK (dragStep)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    // Created before any case runs because each page removes a stored layout setting and builds a
    // processor.
    const testsupport::ScopedIsolatedHome home ("orvalent-graph-panel-bench");
    return testsupport::runBenchmarks (argc, argv);
}

// Every graph kind in its tile at every size the layout solver gives it in the editor, from its default size to
// its largest, on the graphs page and in the inspector column, in every interface language: no two shown controls
// over each other or cut, every caption drawn whole in its box as the language walk measures it, and in tiles the
// user can reach there that are not below the kind's minimum tile size, a plot of at least 60 pixels each way (a
// meter bar as high as it is wide).
#include "GraphPanelTestSupport.h"
#include "ui/editor/NEVOLimiterAudioProcessorEditorV2.h"
#include "ui/foundation/ThemeTestSupport.h"
#include "ui/graphs/GraphInspectorPanel.h"
#include "ui/languages/LanguageWalk.h"
#include "ui/views/FFTComponent.h"
#include "ui/views/MeterContainerWithSliders.h"
#include "ui/views/PolarLevelComponent.h"
#include "ui/views/PolarSampleComponent.h"
#include "ui/views/SpectrogramComponent.h"
#include "ui/views/VectorscopeComponent.h"
#include "ui/views/WaveformComponent.h"
#include "ui/widgets/LockButtonComponent.h"
#include "ui/widgets/ToggleIconButtonComponent.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <iostream>
#include <optional>
#include <map>
#include <set>

namespace
{
constexpr GraphKind allKinds[] = { GraphKind::vectorscope, GraphKind::polarSample, GraphKind::polarLevel,
                                   GraphKind::spectrum,    GraphKind::spectrogram, GraphKind::waveform,
                                   GraphKind::metering,    GraphKind::loudness };

struct PanelArea
{
    GraphLayout::PanelMode mode;
    juce::Rectangle<int> area;
};

GraphPanel* findMainGraphPanel (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* panel = dynamic_cast<GraphPanel*> (child))
            return panel;
    return nullptr;
}

/** The tile areas of the graphs page and of the inspector column in the editor, from its default size to its
    largest, with the column closed and open at its narrowest, its default and its widest; the selector bars
    collapsed as they are once a tile is shown. */
std::vector<PanelArea> editorTileAreas()
{
    std::vector<PanelArea> areas;
    const std::pair<int, int> sizes[] = { { 960, 780 },   { 1100, 800 },  { 1280, 900 },
                                          { 1600, 1000 }, { 1920, 1200 }, { 2550, 2040 } };
    for (int column : { 0, 240, 445, 700 })
    {
        auto processor = testsupport::makeProcessor();
        if (column > 0)
            processor->getMainParameters().state.setProperty ("ui_editor_right_column_width", column, nullptr);
        NEVOLimiterAudioProcessorEditorV2 editor (*processor, processor->getMainParameters());
        editor.setActiveMainRoute (NEVOLimiterAudioProcessorEditorV2::MainRoute::graphs);
        editor.setGraphPanelVisible (true);
        editor.setRightColumnOpen (column > 0);
        testsupport::pumpMessages (5);
        for (auto [w, h] : sizes)
        {
            editor.setSize (w, h);
            if (auto* page = findMainGraphPanel (editor); page != nullptr && page->getWidth() > 0)
            {
                page->getSelectorBar().setCollapsed (true);
                areas.push_back ({ GraphLayout::PanelMode::full, page->getTileArea() });
            }
            if (auto* inspector = editor.getGraphInspector(); column > 0 && inspector != nullptr)
            {
                inspector->flushPendingLayout();
                auto& split = *inspector->getGraphPanel();
                split.getSelectorBar().setCollapsed (true);
                areas.push_back ({ GraphLayout::PanelMode::split, split.getTileArea() });
            }
        }
    }
    return areas;
}

struct TileSize
{
    int width = 0, height = 0;
    bool operator<(const TileSize& other) const
    {
        return std::tie (width, height) < std::tie (other.width, other.height);
    }
};

/** Every tile size the solver gives each kind in those areas, for every set of one to eight graphs in kind order
    and in the reverse order. A size is "addable" when the user can reach it there: the graphs added one by one as
    the panel adds them (one that would overflow opens as a window instead, each pass stores the dividers), or the
    whole set solving without overflow. A layout stored at a larger size is laid out anyway, overflowing. */
std::map<GraphKind, std::map<TileSize, bool>> solvedTileSizes (const std::vector<PanelArea>& areas)
{
    std::map<GraphKind, std::map<TileSize, bool>> sizes;
    auto record = [&sizes] (const SolvedGraphLayout& solved, bool addable)
    {
        for (const auto& tile : solved.tiles)
            sizes[tile.kind][{ tile.bounds.getWidth(), tile.bounds.getHeight() }] |= addable;
    };
    for (const auto& panel : areas)
        for (int mask = 1; mask < 256; ++mask)
            for (bool reversed : { false, true })
            {
                GraphLayout whole, added;
                whole.mode = added.mode = panel.mode;
                for (int k = 0; k < 8; ++k)
                {
                    const auto kind = allKinds[reversed ? 7 - k : k];
                    if ((mask & (1 << (int) kind)) == 0)
                        continue;
                    const GraphLayout::GraphEntry entry { kind, GraphRegion::hero, false, false, 1.0f, 0 };
                    whole.graphs.push_back (entry);
                    added.graphs.push_back (entry);
                    if (! solveGraphLayout (added, panel.area, { false, true }).overflow.empty())
                    {
                        added.graphs.pop_back();
                        continue;
                    }
                    const auto solved = solveGraphLayout (added, panel.area, { true, true });
                    added.storeDividerPositions (solved);
                    record (solved, true);
                }
                record (solveGraphLayout (whole, panel.area, { true, true }),
                        solveGraphLayout (whole, panel.area, { false, true }).overflow.empty());
            }
    return sizes;
}

template <typename Type>
Type* findIn (juce::Component& root)
{
    if (auto* found = dynamic_cast<Type*> (&root))
        return found;
    for (auto* child : root.getChildren())
        if (auto* found = findIn<Type> (*child))
            return found;
    return nullptr;
}

/** Shown inside the tile: it and every parent up to the tile visible. */
bool shownIn (const juce::Component& c, const juce::Component& tile)
{
    for (auto* p = &c; p != nullptr && p != &tile; p = p->getParentComponent())
        if (! p->isVisible() || p->getWidth() <= 0 || p->getHeight() <= 0)
            return false;
    return true;
}

/** Drawn as an icon: its button text is a name for screen readers. */
bool isIconControl (juce::Component& c)
{
    return dynamic_cast<LockButtonComponent*> (&c) != nullptr ||
           dynamic_cast<ToggleIconButtonComponent*> (&c) != nullptr;
}

bool isControl (juce::Component& c)
{
    if (auto* label = dynamic_cast<juce::Label*> (&c))
        return label->getText().trim().isNotEmpty(); // an empty label shows nothing
    return isIconControl (c) || dynamic_cast<juce::Button*> (&c) != nullptr ||
           dynamic_cast<juce::Label*> (&c) != nullptr || dynamic_cast<juce::Slider*> (&c) != nullptr ||
           dynamic_cast<juce::ComboBox*> (&c) != nullptr ||
           dynamic_cast<SharedMetering::PolarityLineDisplay*> (&c) != nullptr ||
           dynamic_cast<SharedMetering::StereoBalanceDisplay*> (&c) != nullptr;
}

/** The controls shown in the tile, outermost first: a control's own parts (a drop-down's label) are not listed.
    A slider made invisible to the mouse and transparent (a wheel target) is not a control one sees. */
void collectControls (juce::Component& c, juce::Component& tile, std::vector<juce::Component*>& out)
{
    for (auto* child : c.getChildren())
    {
        if (! shownIn (*child, tile))
            continue;
        if (isControl (*child))
        {
            if (child->getAlpha() > 0.0f)
                out.push_back (child);
            continue;
        }
        collectControls (*child, tile, out);
    }
}

juce::String describe (juce::Component& c)
{
    juce::String text;
    if (auto* b = dynamic_cast<juce::Button*> (&c))
        text = b->getButtonText();
    else if (auto* l = dynamic_cast<juce::Label*> (&c))
        text = l->getText();
    auto name = juce::String (typeid (c).name()).fromLastOccurrenceOf ("N", false, false);
    return name + (c.getName().isNotEmpty() ? " '" + c.getName() + "'" : juce::String()) +
           (text.isNotEmpty() ? " \"" + text + "\"" : juce::String());
}

/** Where the kind draws its data, in tile coordinates; empty when the kind has no single plot. */
juce::Rectangle<int> plotOf (GraphKind kind, juce::Component& tile)
{
    auto inTile = [&tile] (juce::Component& c, juce::Rectangle<int> r) { return tile.getLocalArea (&c, r); };
    switch (kind)
    {
        case GraphKind::vectorscope:
            if (auto* v = findIn<VectorscopeComponent> (tile))
                return inTile (*v, v->getLocalBounds());
            break;
        case GraphKind::polarSample:
            if (auto* v = findIn<PolarSampleComponent> (tile))
                return inTile (*v, v->getLocalBounds());
            break;
        case GraphKind::polarLevel:
            if (auto* v = findIn<PolarLevelComponent> (tile))
                return inTile (*v, v->getLocalBounds());
            break;
        case GraphKind::spectrum:
            if (auto* v = findIn<FFTComponent> (tile))
            {
                const auto m = v->computeLayoutMetrics();
                return inTile (*v, { m.plotLeft, m.plotTop, v->getWidth() - m.plotLeft - m.plotRight,
                                     v->getHeight() - m.plotTop - m.plotBottom });
            }
            break;
        case GraphKind::spectrogram:
            if (auto* v = findIn<SpectrogramComponent> (tile))
                return inTile (*v, v->getLocalBounds());
            break;
        case GraphKind::waveform:
            if (auto* v = findIn<WaveformComponent> (tile))
            {
                // The plot with a 2-pixel margin, cut at the view's edges.
                auto area = v->getPictureChangeArea();
                const auto bottom = area.getBottom() == v->getHeight() ? area.getBottom() : area.getBottom() - 2;
                area = area.reduced (2, 0).withTop (area.getY() + 2).withBottom (bottom);
                return inTile (*v, area);
            }
            break;
        case GraphKind::metering:
            if (auto* section = findIn<MeterSectionWithSlider> (tile))
                return inTile (*section, section->meter.barArea[0]);
            break;
        case GraphKind::loudness:
        case GraphKind::mobile: break;
    }
    return {};
}

constexpr int smallestPlotSide = 60;

/** What is wrong with the tile at its size: controls over each other or cut by their parents, captions that are
    not drawn whole, and (when the plot is checked) a plot smaller than the smallest side. */
std::vector<juce::String> problemsOf (GraphKind kind, juce::Component& tile, bool plotChecked)
{
    std::vector<juce::String> problems;
    std::vector<juce::Component*> controls;
    collectControls (tile, tile, controls);
    std::vector<juce::Rectangle<int>> bounds;
    for (auto* c : controls)
    {
        const auto r = tile.getLocalArea (c->getParentComponent(), c->getBounds());
        bounds.push_back (r);
        // A pixel over the edge is not a cut control (the spectrogram's gear sits a pixel above its view).
        if (! c->getParentComponent()->getLocalBounds().expanded (1).contains (c->getBounds()))
            problems.push_back (describe (*c) + " " + c->getBounds().toString() + " is cut by its parent " +
                                c->getParentComponent()->getLocalBounds().toString());
        if (isIconControl (*c))
            continue;
        if (auto box = languagewalk::textBoxOf (*c); box.has_value() && box->text.trim().isNotEmpty())
            if (const auto overflow = languagewalk::describeOverflow (*box); overflow.isNotEmpty())
                problems.push_back (describe (*c) + ": " + overflow);
    }
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j)
            if (bounds[i].intersects (bounds[j]))
                problems.push_back (describe (*controls[i]) + " " + bounds[i].toString() + " overlaps " +
                                    describe (*controls[j]) + " " + bounds[j].toString());
    if (plotChecked && kind != GraphKind::loudness)
    {
        // A meter bar at least as high as it is wide; every other plot at least the smallest side both ways.
        const auto plot = plotOf (kind, tile);
        const auto tooSmall = kind == GraphKind::metering
                                  ? plot.getHeight() < plot.getWidth()
                                  : std::min (plot.getWidth(), plot.getHeight()) < smallestPlotSide;
        if (plot.isEmpty() || tooSmall)
            problems.push_back ("the plot is " + plot.toString());
    }
    return problems;
}
} // namespace

TEST (GraphTileFit, EveryKindShowsItsControlsWholeAtEverySizeInEveryLanguage)
{
    ScopedInterfaceFonts fonts;
    const auto sizes = solvedTileSizes (editorTileAreas());
    ASSERT_EQ ((int) sizes.size(), 8);

    std::map<GraphKind, int> failing;
    juce::String examples;
    int reported = 0;
    const auto& codes = languagewalk::languageCodes();
    for (int language = 0; language < codes.size(); ++language)
    {
        auto processor = testsupport::makeProcessor();
        setCurrentLanguageIndex (processor->getMainParameters(), language);
        LocaleManager::getInstance().loadEmbeddedLanguage (codes[language]);
        GraphPanel panel (processor->getMainParameters(), *processor, {}, GraphLayout::PanelMode::full);
        juce::Component parent;
        parent.setBounds (0, 0, 2600, 2100);
        parent.addAndMakeVisible (panel);
        panel.setBounds (parent.getLocalBounds());
        for (const auto& [kind, kindSizes] : sizes)
        {
            GraphPanel::GraphTile tile (kind, panel.getGraphTitle (kind), panel.createGraphComponent (kind));
            panel.addAndMakeVisible (tile);
            for (const auto& [size, addable] : kindSizes)
            {
                tile.setSize (size.width, size.height);
                // The plot is held to its size in tiles the solver does not mark too small for the kind.
                const auto [minimumWidth, minimumHeight] = getGraphMinimumTileSize (kind);
                const auto plotChecked = addable && size.width >= minimumWidth && size.height >= minimumHeight;
                for (const auto& problem : problemsOf (kind, tile, plotChecked))
                {
                    ++failing[kind];
                    const auto line = codes[language] + " " + getGraphKindName (kind) + " " +
                                      juce::String (size.width) + "x" + juce::String (size.height) +
                                      (addable ? "" : " (overflowing)") + ": " + problem;
                    std::cout << line << "\n";
                    if (reported++ < 12)
                        examples << "\n  " << line;
                }
            }
        }
    }
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    std::cout << std::flush;
    for (const auto& [kind, count] : failing)
        ADD_FAILURE() << getGraphKindName (kind) << ": " << count << " problems";
    EXPECT_TRUE (failing.empty()) << examples;
}

TEST (GraphTileFit, PicturesOfTheSmallestTileOfEachKind)
{
    ScopedInterfaceFonts fonts;
    themetest::DefaultThemeAfterTest restoreTheme;
    const auto sizes = solvedTileSizes (editorTileAreas());
    const auto& codes = languagewalk::languageCodes();
    for (const auto* code : { "en", "jp", "de" })
    {
        const auto language = codes.indexOf (code);
        auto processor = testsupport::makeProcessor();
        setCurrentLanguageIndex (processor->getMainParameters(), language);
        LocaleManager::getInstance().loadEmbeddedLanguage (code);
        GraphPanel panel (processor->getMainParameters(), *processor, {}, GraphLayout::PanelMode::full);
        juce::Component parent;
        parent.setBounds (0, 0, 1200, 900);
        parent.addAndMakeVisible (panel);
        panel.setBounds (parent.getLocalBounds());
        for (const auto& [kind, kindSizes] : sizes)
        {
            // The addable size of the smallest area.
            std::optional<TileSize> smallest;
            for (const auto& [size, addable] : kindSizes)
                if (addable && (! smallest || size.width * size.height < smallest->width * smallest->height))
                    smallest = size;
            ASSERT_TRUE (smallest.has_value()) << getGraphKindName (kind);

            GraphPanel::GraphTile tile (kind, panel.getGraphTitle (kind), panel.createGraphComponent (kind));
            panel.addAndMakeVisible (tile);
            tile.setBounds (8, 8, smallest->width, smallest->height);
            for (bool light : { false, true })
            {
                themetest::setDarkOrLightTheme (light);
                panel.refreshTheme();
                tile.refreshTheme();
                testsupport::pumpMessages (5);
                const auto picture =
                    widgettest::paintOver (tile, light ? juce::Colour (0xfff2f0f5) : ThemeColours::background);
                widgettest::saveScreenshotIn ("graph-panel", picture,
                                              juce::String ("smallest_") + getGraphKindName (kind) + "_" + code + "_" +
                                                  (light ? "light" : "dark"));
            }
        }
    }
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
}

TEST_F (GraphPanelTest, PictureOfTheGraphsPageOfTheDefaultEditorWithFourGraphs)
{
    themetest::DefaultThemeAfterTest restoreTheme;
    // The graphs page of a 960 x 780 editor: its panel fills the 766 x 692 main area.
    auto& p = makePanel (GraphLayout::PanelMode::full, 766, 692);
    for (auto kind : { GraphKind::vectorscope, GraphKind::spectrum, GraphKind::spectrogram, GraphKind::waveform })
        p.addGraph (kind);
    ASSERT_EQ (p.getNumTiles(), 4);
    for (int i = 0; i < p.getNumTiles(); ++i)
        EXPECT_TRUE (problemsOf (p.getTile (i)->getKind(), *p.getTile (i), true).empty())
            << getGraphKindName (p.getTile (i)->getKind());
    widgettest::saveScreenshotIn ("graph-panel", widgettest::paintOver (p, ThemeColours::background),
                                  "graphs_page_960x780_four_tiles");
}

// Every graph kind in its tile at every size the layout solver gives it in the editor, from its default size to
// its largest, on the graphs page and in the inspector column, in every interface language: no two shown controls
// over each other or cut, every caption drawn whole in its box as the language walk measures it, and in tiles the
// user can reach there that are not below the kind's minimum tile size, a plot of at least 60 pixels each way (a
// meter bar as high as it is wide). A control the tile shows when roomy is left out only where its box (which a
// layout keeps on it while hidden) cannot fit clear of the shown controls inside its parents, or where it would
// take the plot below that size; the buttons of a strip that floats over the plot take none of it. A caption is
// left out also by empty bounds (no width or no height): it is judged at the box its text needs where it is placed.
#include "GraphPanelTestSupport.h"
#include "ui/DesktopTestSupport.h"
#include "ui/editor/MasterEditor.h"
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
#include "ui/views/WaveformTransportToolbar.h"
#include "ui/widgets/LockButtonComponent.h"
#include "ui/widgets/ToggleIconButtonComponent.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <iostream>
#include <optional>
#include <map>
#include <set>

using graphpaneltest::GraphPanelTest;

namespace
{
constexpr GraphKind tileKinds[] = { GraphKind::vectorscope, GraphKind::polarSample, GraphKind::polarLevel,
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
                    const auto kind = tileKinds[reversed ? 7 - k : k];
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
/** The least room between two controls, and between a control and a plot it does not float over. */
constexpr int controlClearance = 3;
constexpr int plotClearance = 8;
/** The card's frame around the header and the view. */
constexpr int tileFrame = 6;

/** A meter bar at least as high as it is wide; every other plot at least the smallest side both ways. */
bool plotIsUsable (GraphKind kind, juce::Rectangle<int> plot)
{
    if (plot.isEmpty())
        return false;
    return kind == GraphKind::metering ? plot.getHeight() >= plot.getWidth()
                                       : std::min (plot.getWidth(), plot.getHeight()) >= smallestPlotSide;
}

/** The width a one-line label needs for its text, squeezed as far as the framework's fitted text squeezes it,
    with its border. */
int squeezedWidthOf (juce::Label& label)
{
    auto& lf = label.getLookAndFeel();
    const auto scale = label.getMinimumHorizontalScale() > 0.0f ? label.getMinimumHorizontalScale()
                                                                : juce::Font::getDefaultMinimumHorizontalScaleFactor();
    return (int) std::ceil (lf.getLabelFont (label).getStringWidthFloat (label.getText()) * scale) +
           lf.getLabelBorderSize (label).getLeftAndRight();
}

/** The height a one-line label needs for its text, with its border. */
int lineHeightOf (juce::Label& label)
{
    return (int) std::ceil (label.getLookAndFeel().getLabelFont (label).getHeight()) +
           label.getLookAndFeel().getLabelBorderSize (label).getTopAndBottom();
}

/** Whether the control is hidden by its bounds: a layout hides a caption by giving it no width or no height. */
bool hasEmptyBounds (const juce::Component& c) { return c.getWidth() <= 0 || c.getHeight() <= 0; }

/** The control's bounds in its parent; of a caption hidden by empty bounds the box its text needs where it is placed,
    which the test judges as it judges the box a hidden control keeps. */
juce::Rectangle<int> placeOf (juce::Component& c)
{
    auto place = c.getBounds();
    if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && hasEmptyBounds (c))
    {
        if (place.getWidth() <= 0)
            place.setWidth (squeezedWidthOf (*label));
        if (place.getHeight() <= 0)
            place.setHeight (lineHeightOf (*label));
    }
    return place;
}

/** The control's box in tile coordinates; of a label only what its squeezed text takes, placed as it is justified. */
juce::Rectangle<int> takenBoxOf (juce::Component& c, juce::Component& tile)
{
    auto box = tile.getLocalArea (c.getParentComponent(), placeOf (c));
    if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && ! box.isEmpty())
        if (const auto needs = squeezedWidthOf (*label); needs < box.getWidth())
            box = label->getJustificationType().appliedToRectangle (box.withWidth (needs), box);
    return box;
}

/** What two controls keep clear of each other: the taken box, of a label whose text fits on one line only the
    height of that line (its border kept), placed as it is justified; labels stacked edge to edge keep their text
    apart so. */
juce::Rectangle<int> clearedBoxOf (juce::Component& c, juce::Component& tile)
{
    const auto box = takenBoxOf (c, tile);
    if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && ! box.isEmpty())
        if (const auto line = lineHeightOf (*label);
            squeezedWidthOf (*label) <= box.getWidth() && line < box.getHeight())
            return label->getJustificationType().appliedToRectangle (box.withHeight (line), box);
    return box;
}

/** The buttons of the waveform's transport strip and of the polar sample view lie over the plot: they take none. */
bool floatsOverThePlot (juce::Component& c)
{
    if (dynamic_cast<PolarSampleComponent*> (c.getParentComponent()) != nullptr)
        return true;
    for (auto* p = c.getParentComponent(); p != nullptr; p = p->getParentComponent())
        if (dynamic_cast<WaveformTransportToolbar*> (p) != nullptr)
            return true;
    return false;
}

/** Whether a box lies inside every parent of its control up to the tile's frame; the transport strip's buttons
    inside the plot instead of the strip, which takes the width of the buttons it shows. A hidden parent is left
    out with what it holds: it must fit itself. */
bool insideItsParents (juce::Rectangle<int> box, juce::Component& c, juce::Component& tile, juce::Rectangle<int> plot)
{
    for (auto* p = c.getParentComponent(); p != nullptr; p = p->getParentComponent())
    {
        if (p == &tile)
            return tile.getLocalBounds().reduced (tileFrame).contains (box);
        const auto strip = dynamic_cast<WaveformTransportToolbar*> (p) != nullptr;
        const auto area = tile.getLocalArea (p->getParentComponent(), p->getBounds());
        if (! (strip ? plot : area).contains (box))
            return false;
        if (! p->isVisible() && ! strip)
            box = area;
    }
    return false;
}

/** The plot a control competes with: in the metering tile its own section's bar, elsewhere the kind's plot. */
juce::Rectangle<int> plotUnder (GraphKind kind, juce::Component& c, juce::Component& tile, juce::Rectangle<int> plot)
{
    if (kind == GraphKind::metering)
        for (auto* p = c.getParentComponent(); p != nullptr && p != &tile; p = p->getParentComponent())
            if (auto* section = dynamic_cast<MeterSectionWithSlider*> (p))
                return tile.getLocalArea (section, section->meter.barArea[0]);
    return plot;
}

/** What is left of the plot beside a control in a row above or below it, kept clear of it. */
juce::Rectangle<int> plotBesideRow (juce::Rectangle<int> plot, juce::Rectangle<int> box)
{
    const auto keep = box.expanded (plotClearance);
    if (! keep.intersects (plot))
        return plot;
    const auto above = plot.withBottom (std::max (plot.getY(), keep.getY()));
    const auto below = plot.withTop (std::min (plot.getBottom(), keep.getBottom()));
    return above.getHeight() >= below.getHeight() ? above : below;
}

/** Why a control the roomy tile shows may be left out at this size: empty when it may not. */
juce::String whyLeftOut (GraphKind kind, juce::Component& c, juce::Component& tile,
                         const std::vector<juce::Component*>& shown, juce::Rectangle<int> plot)
{
    auto* label = dynamic_cast<juce::Label*> (&c);
    const auto box = takenBoxOf (c, tile);
    if (const auto place = placeOf (c);
        label != nullptr && (squeezedWidthOf (*label) > place.getWidth() ||
                             label->getBorderSize().subtractedFrom (place.withZeroOrigin()).getHeight() <= 0))
        return "its text does not fit its place";
    if (! insideItsParents (box, c, tile, plot))
        return "it does not fit inside its parents";
    // A control laid over a hidden sibling that does not fit (a section's lock) goes with it.
    for (auto* sibling : c.getParentComponent()->getChildren())
        if (const auto area = tile.getLocalArea (sibling->getParentComponent(), placeOf (*sibling));
            sibling != &c && (! sibling->isVisible() || hasEmptyBounds (*sibling)) && area.intersects (box) &&
            ! insideItsParents (area, *sibling, tile, plot))
            return "it goes with " + describe (*sibling);
    for (auto* other : shown)
        if (clearedBoxOf (*other, tile).intersects (clearedBoxOf (c, tile).expanded (controlClearance)))
            return "it would meet " + describe (*other);
    if (floatsOverThePlot (c) || plot.isEmpty())
        return {};
    const auto left = plotBesideRow (plot, box);
    const auto side = [] (juce::Rectangle<int> r) { return std::min (r.getWidth(), r.getHeight()); };
    if (! plotIsUsable (kind, left) && side (left) < side (plot))
        return "it would leave the plot " + left.toString();
    return {};
}

/** What is wrong with the tile at its size: controls over each other or cut by their parents, captions that are
    not drawn whole, controls of the roomy tile left out where they would fit, and (when the plot is checked) a
    plot smaller than the smallest side. */
std::vector<juce::String> problemsOf (GraphKind kind, juce::Component& tile, bool plotChecked,
                                      const std::vector<juce::Component*>& roomyControls)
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

    const auto plot = plotOf (kind, tile);
    for (auto* c : roomyControls)
    {
        if (std::find (controls.begin(), controls.end(), c) != controls.end())
            continue;
        const auto box = takenBoxOf (*c, tile);
        if (box.isEmpty())
            problems.push_back (describe (*c) + " is left out without the box it would have");
        else if (whyLeftOut (kind, *c, tile, controls, plotUnder (kind, *c, tile, plot)).isEmpty())
            problems.push_back (describe (*c) + " " + box.toString() + " is left out although it fits" +
                                (hasEmptyBounds (*c) ? " (hidden by empty bounds)" : ""));
    }

    if (plotChecked && kind != GraphKind::loudness && ! plotIsUsable (kind, plot))
        problems.push_back ("the plot is " + plot.toString());
    return problems;
}

/** The controls the tile shows at a roomy size, which no size needs to leave out; the tile keeps its bounds. */
std::vector<juce::Component*> roomyControlsOf (juce::Component& tile)
{
    const auto bounds = tile.getBounds();
    tile.setSize (1400, 1000);
    std::vector<juce::Component*> controls;
    collectControls (tile, tile, controls);
    tile.setBounds (bounds);
    return controls;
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
            const auto roomy = roomyControlsOf (tile);
            for (const auto& [size, addable] : kindSizes)
            {
                tile.setSize (size.width, size.height);
                // The plot is held to its size in tiles the solver does not mark too small for the kind.
                const auto [minimumWidth, minimumHeight] = getGraphMinimumTileSize (kind);
                const auto plotChecked = addable && size.width >= minimumWidth && size.height >= minimumHeight;
                for (const auto& problem : problemsOf (kind, tile, plotChecked, roomy))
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

TEST (GraphTileFit, ARoomyTileShowsEveryControlOfItsKind)
{
    // What the walk holds every size to: a tile that left out something even when roomy would excuse it there.
    ScopedInterfaceFonts fonts;
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    auto processor = testsupport::makeProcessor();
    GraphPanel panel (processor->getMainParameters(), *processor, {}, GraphLayout::PanelMode::full);
    const auto nameOf = [] (juce::Component& c) -> juce::String
    {
        if (auto* label = dynamic_cast<juce::Label*> (&c))
            return label->getText();
        if (dynamic_cast<LockButtonComponent*> (&c) != nullptr)
            return "lock icon";
        if (dynamic_cast<ToggleIconButtonComponent*> (&c) != nullptr)
            return "icon";
        if (auto* button = dynamic_cast<juce::Button*> (&c))
            return button->getButtonText();
        if (dynamic_cast<juce::Slider*> (&c) != nullptr)
            return "slider";
        if (dynamic_cast<juce::ComboBox*> (&c) != nullptr)
            return "box";
        if (dynamic_cast<SharedMetering::PolarityLineDisplay*> (&c) != nullptr)
            return "polarity";
        return dynamic_cast<SharedMetering::StereoBalanceDisplay*> (&c) != nullptr ? "balance" : "?";
    };
    const auto quad = [] (const char* title)
    {
        return juce::StringArray { title,        "Momentary", "LUFS", "---", "Short Term", "LUFS", "---",
                                   "Integrated", "LUFS",      "---",  "LRA", "LU",         "0.0" };
    };
    const std::map<GraphKind, juce::StringArray> views {
        { GraphKind::vectorscope, { "polarity", "balance", "Lissajous" } },
        { GraphKind::polarSample, { "3D", "Party", "polarity", "balance", "Polar Sample" } },
        { GraphKind::polarLevel, { "polarity", "balance", "Polar Level" } },
        { GraphKind::spectrum, { "STEREO", "L", "R", "MID", "SIDES", "box", "FFT Spectrum", "icon" } },
        { GraphKind::spectrogram, { "STEREO", "L", "R", "MID", "SIDES", "box", "Spectrogram", "icon" } },
        { GraphKind::waveform, { "IN", "OUT", "GR", "icon", "icon", "icon", "icon", "icon", "icon", "icon" } },
        { GraphKind::metering,
          { "INPUT", "0.0", "slider", "OUTPUT", "0.0", "slider", "GR", "slider", "lock icon", "lock icon" } },
        { GraphKind::loudness,
          [&]
          {
              juce::StringArray all;
              for (const auto* section : { "INPUT", "OUTPUT" })
              {
                  all.addArray (quad (section));
                  all.addArray ({ section, "True Peak" });
              }
              all.addArray (quad ("DELTA"));
              all.addArray ({ "icon", "icon" });
              return all;
          }() },
    };
    for (const auto& [kind, view] : views)
    {
        GraphPanel::GraphTile tile (kind, panel.getGraphTitle (kind), panel.createGraphComponent (kind));
        panel.addAndMakeVisible (tile);
        juce::StringArray expected { panel.getGraphTitle (kind), "LOCK", "OPEN", "X" }, shown;
        expected.addArray (view);
        for (auto* c : roomyControlsOf (tile))
            shown.add (nameOf (*c));
        expected.sort (false);
        shown.sort (false);
        EXPECT_EQ (shown.joinIntoString (", "), expected.joinIntoString (", ")) << getGraphKindName (kind);
    }
}

TEST (GraphTileFit, ACaptionHiddenWhereItWouldFitIsFoundHoweverItIsHidden)
{
    // A roomy tile with one caption hidden by hand: made invisible in its box, or given no width or no height (the
    // box its text needs at its place is judged then). Hidden where that box would fit, the walk names it; where the
    // box would meet a shown control or reach past its parent, it lets it go.
    ScopedInterfaceFonts fonts;
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    auto processor = testsupport::makeProcessor();
    GraphPanel panel (processor->getMainParameters(), *processor, {}, GraphLayout::PanelMode::full);
    using Hide = void (*) (juce::Label&);
    const struct
    {
        GraphKind kind;
        const char* caption; // a caption of the view by its text; null for the tile's own title
        const char* hiding;
        Hide hide;
        bool wouldFit;
    } cases[] = {
        { GraphKind::spectrum, "FFT Spectrum", "invisible", [] (juce::Label& l) { l.setVisible (false); }, true },
        { GraphKind::spectrum, "FFT Spectrum", "no width", [] (juce::Label& l) { l.setSize (0, l.getHeight()); },
          true },
        { GraphKind::spectrogram, "Spectrogram", "no width and invisible",
          [] (juce::Label& l)
          {
              l.setSize (0, l.getHeight());
              l.setVisible (false);
          },
          true },
        { GraphKind::vectorscope, "Lissajous", "no height", [] (juce::Label& l) { l.setSize (l.getWidth(), 0); },
          true },
        { GraphKind::metering, "GR", "no width", [] (juce::Label& l) { l.setSize (0, l.getHeight()); }, true },
        { GraphKind::loudness, "DELTA", "no height", [] (juce::Label& l) { l.setSize (l.getWidth(), 0); }, true },
        { GraphKind::waveform, nullptr, "no width", [] (juce::Label& l) { l.setSize (0, l.getHeight()); }, true },
        // Its text would lie over the range box and STEREO at the row's left end.
        { GraphKind::spectrum, "FFT Spectrum", "no width at the left edge",
          [] (juce::Label& l) { l.setBounds (0, l.getY(), 0, l.getHeight()); }, false },
        // Its text would reach below its section.
        { GraphKind::loudness, "LUFS", "no height at the section's bottom",
          [] (juce::Label& l) { l.setBounds (l.getX(), l.getParentComponent()->getHeight(), l.getWidth(), 0); },
          false },
    };
    for (const auto& c : cases)
    {
        const auto text = c.caption != nullptr ? juce::String (c.caption) : panel.getGraphTitle (c.kind);
        const auto name = juce::String (getGraphKindName (c.kind)) + " \"" + text + "\" " + c.hiding;
        GraphPanel::GraphTile tile (c.kind, panel.getGraphTitle (c.kind), panel.createGraphComponent (c.kind));
        panel.addAndMakeVisible (tile);
        tile.setSize (1400, 1000);
        const auto roomy = roomyControlsOf (tile);
        const auto before = problemsOf (c.kind, tile, true, roomy);
        ASSERT_TRUE (before.empty()) << name << ": " << before[0];
        juce::Label* caption = nullptr;
        for (auto* control : roomy)
            if (auto* label = dynamic_cast<juce::Label*> (control); label != nullptr && caption == nullptr)
                if (label->getText() == text)
                    caption = label;
        ASSERT_NE (caption, nullptr) << name;

        c.hide (*caption);
        const auto problems = problemsOf (c.kind, tile, true, roomy);
        if (! c.wouldFit)
        {
            EXPECT_TRUE (problems.empty()) << name << ": " << (problems.empty() ? juce::String() : problems[0]);
            continue;
        }
        ASSERT_EQ (problems.size(), 1u) << name;
        EXPECT_TRUE (problems[0].startsWith (describe (*caption)) && problems[0].contains ("left out although it fits"))
            << name << ": " << problems[0];
    }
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
        EXPECT_TRUE (
            problemsOf (p.getTile (i)->getKind(), *p.getTile (i), true, roomyControlsOf (*p.getTile (i))).empty())
            << getGraphKindName (p.getTile (i)->getKind());
    widgettest::saveScreenshotIn ("graph-panel", widgettest::paintOver (p, ThemeColours::background),
                                  "graphs_page_960x780_four_tiles");
}

TEST_F (GraphPanelTest, PicturesOfTheGraphsPageOfA960By780EditorWithThePointerOnTheWaveform)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs an X display";
    themetest::DefaultThemeAfterTest restoreTheme;
    const auto& codes = languagewalk::languageCodes();
    for (const auto* code : { "en", "de" })
        for (const auto light : { false, true })
        {
            const auto name =
                juce::String ("graphs_page_960x780_pointer_on_waveform_") + code + "_" + (light ? "light" : "dark");
            themetest::setDarkOrLightTheme (light);
            GraphLayoutSettings::removeValue (GraphLayoutSettings::fullLayoutKey);
            auto fresh = testsupport::makeProcessor();
            setCurrentLanguageIndex (fresh->getMainParameters(), codes.indexOf (code));
            LocaleManager::getInstance().loadEmbeddedLanguage (code);
            MasterEditor editor (*fresh);
            editor.setSize (960, 780);
            editor.addToDesktop (0);
            editor.setVisible (true);
            auto& main = *editor.getMainView();
            main.setActiveMainRoute (NEVOLimiterAudioProcessorEditorV2::MainRoute::graphs);
            main.setGraphPanelVisible (true);
            testsupport::pumpMessages (10);
            auto* page = findMainGraphPanel (main);
            ASSERT_NE (page, nullptr) << name;
            // VECTOR, FFT, SPECTROGRAM and WAVEFORM clicked in that order.
            for (auto kind :
                 { GraphKind::vectorscope, GraphKind::spectrum, GraphKind::spectrogram, GraphKind::waveform })
            {
                dynamic_cast<juce::Button&> (*page->getSelectorButtons()[(size_t) kind]).triggerClick();
                testsupport::pumpMessages (5);
            }
            ASSERT_EQ (page->getNumTiles(), 4) << name;

            auto& tile = *page->findTile (GraphKind::waveform);
            auto& view = *findIn<WaveformComponent> (tile);
            auto& strip = view.getToolbar();
            const auto plot = view.getPictureChangeArea().reduced (2);
            // Moves the pointer to a point of the view, again (a pixel aside) while the view's tracking has not
            // followed it: a move made before the window is mapped reaches no one.
            const auto movePointerUntil = [&] (juce::Point<int> inView, const std::function<bool()>& done)
            {
                const auto over = view.getLocalBounds().contains (inView);
                int moves = 0;
                return testsupport::pumpUntil (
                    [&]
                    {
                        if (view.isMouseOver (true) != over)
                            juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (
                                view.localPointToGlobal (inView.translated (moves++ % 2, 0)).toFloat());
                        return done();
                    },
                    10000);
            };
            // The view starts as if the pointer were over it, its strip shown, and looks at the pointer every few
            // ticks: a shown strip tells nothing until the view has seen the pointer away (it fades the strip out)
            // and then over the plot (it fades it in).
            EXPECT_TRUE (movePointerUntil ({ -20, -20 }, [&] { return strip.getTargetOpacity() <= 0.0f; })) << name;
            EXPECT_TRUE (movePointerUntil (
                plot.getCentre(), [&]
                { return strip.getTargetOpacity() >= 1.0f && strip.getCurrentOpacity() >= 1.0f && strip.isVisible(); }))
                << name;
            testsupport::pumpMessages (20);

            // The strip shows, over the plot, every button that fits there: in the 260-pixel tile all but the last.
            const ToggleIconButtonComponent* buttons[] = { &strip.rewindButton,  &strip.playPauseButton,
                                                           &strip.forwardButton, &strip.zoomOutButton,
                                                           &strip.zoomInButton,  &strip.resetButton };
            for (auto* button : buttons)
                EXPECT_EQ (button->isVisible(), view.getPictureChangeArea().reduced (2).contains (
                                                    view.getLocalArea (&strip, button->getBounds())))
                    << name << " " << (int) (button - buttons[0]);
            EXPECT_TRUE (strip.zoomInButton.isVisible()) << name << " " << tile.getWidth();
            EXPECT_FALSE (strip.resetButton.isVisible()) << name << " " << tile.getWidth();
            for (int i = 0; i < page->getNumTiles(); ++i)
                for (const auto& problem : problemsOf (page->getTile (i)->getKind(), *page->getTile (i), true,
                                                       roomyControlsOf (*page->getTile (i))))
                    ADD_FAILURE() << name << " " << getGraphKindName (page->getTile (i)->getKind()) << ": " << problem;

            // The picture shows the strip whole, the pointer still over the plot.
            EXPECT_TRUE (view.isMouseOver (true) && strip.getCurrentOpacity() >= 1.0f) << name;
            const auto picture = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
            widgettest::saveScreenshotIn ("graph-panel", picture, name);
            editor.removeFromDesktop();
        }
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
}

/*
 * Hosts a set of live graph tiles under a row of selector buttons and keeps their arrangement in
 * step with the plug-in state. The layout member is the model: adding, removing, pinning and
 * loading change it, resized() solves it into bounds held in solution, and saveLayout() writes it
 * out as text. Tiles and layout entries are matched by graph kind, so both must change together.
 * Callbacks from tiles, buttons and the picker reach the panel through a guarded weak pointer, and
 * changes that may come from other threads are posted to the message thread. The remaining code
 * chooses when the panel and tiles may be opaque and paints them over cached images of the still
 * background.
 */
#include "ui/graphs/GraphPanel.h"
#include "ui/graphs/LoudnessSwitchId.h"

#include "core/NEVOLimiterAudioProcessor.h"
#include "ui/widgets/ColumnResizeDividerComponent.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/MessageThreadPost.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/graphs/GraphLayoutText.h"
#include "ui/graphs/GraphReaderSlots.h"
#include "ui/graphs/GraphSelectorBar.h"
#include "ui/graphs/WindowButtonPanel.h"
#include "ui/views/AxisLabels.h"
#include "ui/views/LoudnessMeterContainer.h"
#include "ui/views/MeterContainerWithSliders.h"
#include "ui/views/PolarLevelComponent.h"
#include "ui/views/PolarSampleComponent.h"
#include "ui/views/SharedFftContainer.h"
#include "ui/views/SharedSpectrogramContainer.h"
#include "ui/views/SharedWaveformContainer.h"
#include "ui/views/VectorscopeComponent.h"
#include "ui/widgets/HorizontalButton.h"
#include "ui/widgets/HorizontalButtonWToggle.h"
#include "ui/widgets/RoundedDropDownContainer.h"

#include <algorithm>

namespace
{
// The kind's number doubles as its index in selectorButtons, so the enum order and the order in
// which the buttons are created must agree.
constexpr int spectrogramKind = (int) GraphKind::spectrogram;
constexpr int loudnessKind = (int) GraphKind::loudness;
// Distance from the tile area's left edge to the picker; the same width must stay free on its
// right before it is shown.
constexpr int pickerInset = 10;
// Measured from the tile area's bottom edge up to the top of the picker, not to its bottom.
constexpr int pickerRise = 34;
constexpr int emptyMessageInset = 12;

// The tables here share one language order: English, Russian, Japanese, Portuguese, German,
// Spanish, French. A text placed out of order would show up in the wrong language.
LanguageTextArray spectrogramTitle = { "SPECTROGRAM",  "СПЕКТРОГРАММА", "スペクトログラム", "ESPECTROGRAMA",
                                       "SPEKTROGRAMM", "ESPECTROGRAMA", "SPECTROGRAMME" };
LanguageTextArray spectrogramTooltip = { "Open spectrogram window",           "Открыть окно спектрограммы",
                                         "スペクトログラムウィンドウを開く",  "Abrir janela do espectrograma",
                                         "Spektrogrammfenster öffnen",        "Abrir ventana de espectrograma",
                                         "Ouvrir la fenêtre du spectrogramme" };
LanguageTextArray autoText = { "Auto", "Авто", "自動", "Auto", "Auto", "Auto", "Auto" };
LanguageTextArray columnRowsText = { "Column + Rows",   "Колонка + Строки", "列 + 行",         "Coluna + Linhas",
                                     "Spalte + Zeilen", "Columna + Filas",  "Colonne + Lignes" };
LanguageTextArray fullColumnText = { "Full Column",           "Полная колонка", "全高の列",
                                     "Coluna completa",       "Volle Spalte",   "Columna completa",
                                     "Colonne pleine hauteur" };
// Adjacent literals without a comma join into one entry, so the fourteen string pieces below make
// seven texts. A comma added or lost inside a pair would shift the languages after it.
LanguageTextArray pickerTooltip = {
    "Panel arrangement. Auto uses the first arrangement that fits every graph and switches as graphs come and go; "
    "choosing one pins it until you return to Auto.",
    "Компоновка панели. Авто использует первую компоновку, в которую помещаются все графики, и переключается при "
    "добавлении или удалении графиков; выбор компоновки закрепляет её до возврата к Авто.",
    "パネルの配置。自動はすべてのグラフが収まる最初の配置を使い、グラフの追加・削除に応じて切り替わります。配置を選ぶと"
    "自動に戻すまで固定されます。",
    "Disposição do painel. Auto usa a primeira disposição em que todos os gráficos cabem e muda quando gráficos são "
    "adicionados ou removidos; escolher uma fixa-a até voltar a Auto.",
    "Anordnung des Panels. Auto verwendet die erste Anordnung, in die alle Graphen passen, und wechselt, wenn Graphen "
    "hinzukommen oder entfernt werden; eine Auswahl fixiert sie, bis Sie zu Auto zurückkehren.",
    "Disposición del panel. Auto usa la primera disposición en la que caben todos los gráficos y cambia al añadir o "
    "quitar gráficos; elegir una la fija hasta que vuelvas a Auto.",
    "Disposition du panneau. Auto utilise la première disposition où tous les graphes tiennent et change quand des "
    "graphes sont ajoutés ou retirés ; en choisir une la verrouille jusqu'au retour à Auto."
};

/** Runs the call with the panel only while it exists and sits in a parent. */
template <typename Call>
auto guarded (juce::Component::SafePointer<GraphPanel> safe, Call call)
{
    // The weak pointer is captured by value and tested at call time, so a callback that outlives
    // the panel does nothing. A panel that has been taken out of its parent ignores the call too.
    // Extra arguments, such as a switch state or a drag position, are passed on after the panel
    // reference.
    return [safe, call] (auto&&... args)
    {
        if (safe != nullptr && safe->getParentComponent() != nullptr)
            call (*safe, std::forward<decltype (args)> (args)...);
    };
}

} // namespace

/** Passes the picker's selection changes to the panel. */
struct GraphPanel::PickerListener : RoundedDropDownContainer::Listener
{
    // Called through a copy, so the function being run stays alive even if the handler replaces or
    // clears this member.
    std::function<void()> onChange;
    void dropDownSelectionChanged (RoundedDropDownContainer*, int) override
    {
        if (auto callback = onChange)
            callback();
    }
};

//==============================================================================
GraphPanel::GraphPanel (juce::AudioProcessorValueTreeState& tree, NEVOLimiterAudioProcessor& p,
                        const juce::String& activeParameter, GraphLayout::PanelMode mode)
    : RoundedPanelBase (15.0f), parameters (tree), processor (p), activeParameterId (activeParameter),
      layoutStateKey (getGraphLayoutKey (mode))
{
    // Set before anything else uses the layout, because the mode selects the saved text that is
    // read and the reader slot given to hosted graphs.
    layout.mode = mode;
    setOutlineThickness (1.4f);
    setSurfaceCached (true); // repainted behind the live views every frame
    repaint();
    setLookAndFeel (&lookAndFeel);
    LocaleManager::getInstance().addListener (this);

    // The buttons and the bar must exist before localeChanged(), refreshTheme() and the loudness
    // update below, which dereference them without a null test.
    setupButtons();
    setupMacroPicker();

    // The indicator is a hidden child that lets the mouse through, so showing it during a drag
    // cannot take events from the tiles beneath.
    dropIndicator.valid = true;
    dropIndicator.setInterceptsMouseClicks (false, false);
    addChildComponent (dropIndicator);

    // The listener only reports later changes, so the current value is read once by hand to bring
    // the switch in line with the parameter.
    parameters.addParameterListener (loudnessEnabledId, this);
    if (auto* value = parameters.getRawParameterValue (loudnessEnabledId))
        setLoudnessSwitchFromValue (value->load());

    // Reuses the language change path for the first fill of captions and tooltips. No tiles exist
    // yet, so its layout pass only places the selector bar.
    localeChanged();
    refreshTheme();

    // An empty id means that no parameter controls the panel, and active keeps its initial value.
    // Otherwise a raw value above 0.5 counts as on.
    if (activeParameterId.isNotEmpty())
    {
        parameters.addParameterListener (activeParameterId, this);
        if (auto* value = parameters.getRawParameterValue (activeParameterId))
            active = value->load() > 0.5f;
    }
    if (active)
        startTimer (timerIntervalMs);

    // Runs after active is known, because each hosted tile receives that state when it is created.
    loadInitialLayout();
    if (macroPicker != nullptr)
        syncMacroPickerSelection();

    // Attached once the initial layout is in place, since both paths can end in a reload that
    // deletes and rebuilds the tiles.
    processor.getStateChangeBroadcaster().addChangeListener (this);
    parameters.state.addListener (this);
}

// Detaches from everything that can call in before any child is destroyed. Callbacks are cleared
// first, then the tiles go, then the bar, and the buttons whose raw pointers the bar was given go
// last.
GraphPanel::~GraphPanel()
{
    stopTimer();
    parameters.state.removeListener (this);
    processor.getStateChangeBroadcaster().removeChangeListener (this);
    LocaleManager::getInstance().removeListener (this);
    parameters.removeParameterListener (loudnessEnabledId, this);
    if (activeParameterId.isNotEmpty())
        parameters.removeParameterListener (activeParameterId, this);

    if (macroPicker != nullptr)
        macroPicker->removeListener (pickerListener.get());
    for (auto& tile : tiles)
        tile->clearCallbacks();
    for (auto& divider : dividers)
    {
        divider->onDragStart = nullptr;
        divider->onDrag = nullptr;
        divider->onDragEnd = nullptr;
    }
    for (auto& button : selectorButtons)
        button->onClick = nullptr;
    if (loudnessButton != nullptr)
        loudnessButton->onSwitchChanged = nullptr;
    if (selectorBar != nullptr)
        selectorBar->onCollapsedChanged = nullptr;

    tiles.clear();
    selectorBar.reset();
    selectorButtons.clear();
    // The look-and-feel is a member and dies before the Component base class does, so the base
    // must stop referring to it here.
    setLookAndFeel (nullptr);
}

//==============================================================================
// Selector buttons and texts

void GraphPanel::setupButtons()
{
    const juce::Component::SafePointer<GraphPanel> safe (this);
    // Buttons are pushed in kind order, which is what lets the other methods use a kind as an
    // index. The loudness button alone is of the type with a switch; loudnessButton is a second,
    // non-owning pointer to it, while selectorButtons owns it.
    for (int kind = 0; kind < numSelectorButtons; ++kind)
    {
        if (kind == loudnessKind)
        {
            auto button = std::make_unique<HorizontalButtonWToggle> (juce::String());
            loudnessButton = button.get();
            selectorButtons.push_back (std::move (button));
        }
        else
        {
            selectorButtons.push_back (std::make_unique<HorizontalButton> (juce::String()));
        }
        applySelectorButtonText (kind, getGraphTitle ((GraphKind) kind));
    }

    loudnessButton->switchVisible = true;

    // The click looks for an existing tile rather than at the button's toggle state, so what is
    // hosted decides between adding and removing. updateSelectorButtonStates() brings the lit
    // state back in line afterwards.
    for (int kind = 0; kind < numSelectorButtons; ++kind)
        selectorButtons[(size_t) kind]->onClick = guarded (safe,
                                                           [kind] (GraphPanel& panel)
                                                           {
                                                               if (panel.findTile ((GraphKind) kind) != nullptr)
                                                                   panel.removeGraph ((GraphKind) kind);
                                                               else
                                                                   panel.addGraph ((GraphKind) kind);
                                                           });

    // The switch writes the loudness parameter and leaves the tile alone; showing or hiding the
    // tile is the job of the button's click.
    loudnessButton->onSwitchChanged =
        guarded (safe, [] (GraphPanel& panel, bool on) { panel.writeLoudnessSwitch (on); });

    selectorBar = std::make_unique<GraphSelectorBar>();
    addAndMakeVisible (*selectorBar);
    // The bar gets raw pointers in kind order; ownership stays with selectorButtons.
    std::vector<juce::Button*> buttons;
    for (auto& button : selectorButtons)
        buttons.push_back (button.get());
    selectorBar->setButtons (buttons);
    refreshSpectrogramShortLabel();

    // Folding or unfolding the bar changes the height left for the tiles, so the whole layout pass
    // has to run again.
    selectorBar->onCollapsedChanged = guarded (safe,
                                               [] (GraphPanel& panel, bool)
                                               {
                                                   panel.resized();
                                                   panel.repaint();
                                               });
}

// Used for the first fill and again on a language change, so it sets the font height and
// toggleable flag each time along with the caption. The two button types are tried in turn because
// the font height is set on the concrete class.
void GraphPanel::applySelectorButtonText (int kind, const juce::String& text)
{
    auto& button = *selectorButtons[(size_t) kind];
    setGraphButtonCaption (button, text);
    button.setToggleable (true);
    if (auto* pill = dynamic_cast<HorizontalButton*> (&button))
        pill->setFontHeight (GraphSelectorBar::textFontHeight);
    else if (auto* switched = dynamic_cast<HorizontalButtonWToggle*> (&button))
        switched->setFontHeight (GraphSelectorBar::textFontHeight);
    button.repaint();
}

// Hands the bar a long and a short text for the spectrogram button. Must follow a change of
// captions, or the bar would keep the texts of the previous language.
void GraphPanel::refreshSpectrogramShortLabel()
{
    selectorBar->setButtonTexts (selectorButtons[(size_t) spectrogramKind].get(),
                                 getGraphTitle (GraphKind::spectrogram), tr ("graphpanel_spectrogram_short"));
}

void GraphPanel::writeLoudnessSwitch (bool on)
{
    auto* parameter = parameters.getParameter (loudnessEnabledId);
    if (parameter == nullptr)
        return;
    const auto wanted = on ? 1.0f : 0.0f;
    // Both values are normalised to 0..1. Skipping a write that changes nothing spares the host a
    // needless notification: with the parameter at 1.0 and the switch turned on, the difference is
    // 0 and no call is made.
    if (std::abs (parameter->getValue() - wanted) > 0.01f)
        parameter->setValueNotifyingHost (wanted);
}

// Takes the value from the parameter to the button. After the user flips the switch, the
// parameter's notification comes back here, finds the button already in that state and returns
// without a repaint.
void GraphPanel::setLoudnessSwitchFromValue (float value)
{
    const auto on = value > 0.5f;
    if (loudnessButton->getSwitchState() == on)
        return;
    loudnessButton->setSwitchState (on, false);
    loudnessButton->repaint();
}

// Derives the lit state from the hosted tiles, so it has to be called after tiles are added or
// removed. Sending no notification keeps this from being taken for a click, which would add or
// remove graphs.
void GraphPanel::updateSelectorButtonStates()
{
    for (int kind = 0; kind < numSelectorButtons; ++kind)
        selectorButtons[(size_t) kind]->setToggleState (findTile ((GraphKind) kind) != nullptr,
                                                        juce::dontSendNotification);
    selectorBar->resized();
}

std::vector<juce::Component*> GraphPanel::getSelectorButtons() const
{
    std::vector<juce::Component*> result;
    for (auto& button : selectorButtons)
        result.push_back (button.get());
    return result;
}

juce::String GraphPanel::getGraphTitle (GraphKind kind) const { return getGraphTitleText (kind, parameters); }

juce::String GraphPanel::getGraphTooltip (GraphKind kind) const { return getGraphTooltipText (kind); }

// Gives an empty string for a kind that has no label table or lies outside the selector range. The
// spectrogram uses the table above and is handled before the general lookup.
juce::String getGraphTitleText (GraphKind kind, juce::AudioProcessorValueTreeState& parameters)
{
    const auto index = (int) kind;
    if (kind == GraphKind::spectrogram)
        return localizedText (spectrogramTitle, parameters);
    if (kind == GraphKind::mobile)
        return "MOBILE";
    if (auto* table = getGraphWindowLabelTable (index);
        table != nullptr && index >= 0 && index < GraphPanel::numSelectorButtons)
        return localizedText (*table, parameters);
    return {};
}

juce::String getGraphTooltipText (GraphKind kind)
{
    // A selector button shows or hides its kind's tile; the tile's OPEN button opens the window.
    static const char* const keys[] = {
        "graphpanel_selector_vectorscope_tooltip", "graphpanel_selector_polar_sample_tooltip",
        "graphpanel_selector_polar_level_tooltip", "graphpanel_selector_spectrum_tooltip",
        "graphpanel_selector_spectrogram_tooltip", "graphpanel_selector_waveform_tooltip",
        "graphpanel_selector_metering_tooltip",    "graphpanel_selector_loudness_tooltip"
    };
    // Catches a missing or extra key at compile time, but not a wrong order: the keys are picked
    // by kind number and must follow the enum.
    static_assert (std::size (keys) == GraphPanel::numSelectorButtons);
    const auto index = (int) kind;
    return index >= 0 && index < GraphPanel::numSelectorButtons ? LocaleManager::getInstance().translate (keys[index])
                                                                : juce::String();
}

// Describes opening the graph's window, in contrast to getGraphTooltipText(), which describes the
// selector button. Kinds without a table give an empty string.
juce::String getGraphWindowTooltipText (GraphKind kind, juce::AudioProcessorValueTreeState& parameters)
{
    const auto index = (int) kind;
    if (kind == GraphKind::spectrogram)
        return localizedText (spectrogramTooltip, parameters);
    if (auto* table = getGraphWindowTooltipTable (index); table != nullptr && index < GraphPanel::numSelectorButtons)
        return localizedTooltipText (*table, parameters);
    return {};
}

void GraphPanel::localeChanged()
{
    // On another thread the call is posted and this one returns at once, since the components
    // below may only be touched on the message thread.
    if (postUnlessOnMessageThread (this, [] (GraphPanel& panel) { panel.localeChanged(); }))
        return;

    for (int kind = 0; kind < numSelectorButtons; ++kind)
    {
        applySelectorButtonText (kind, getGraphTitle ((GraphKind) kind));
        selectorButtons[(size_t) kind]->setTooltip (getGraphTooltip ((GraphKind) kind));
    }
    loudnessButton->switchVisible = true;
    refreshSpectrogramShortLabel();
    for (auto& tile : tiles)
        tile->updateTexts (getGraphTitle (tile->getKind()));
    refreshMacroPickerItems();
    updateSelectorButtonStates();
    // Runs after all texts are set, so the bar's preferred height is asked for with the new
    // captions in place.
    resized();
    repaint();
}

void GraphPanel::refreshTheme()
{
    // Buttons that do not implement the theme interface are passed over.
    for (auto& button : selectorButtons)
        if (auto* themed = dynamic_cast<Theme::ThemeRefreshable*> (button.get()))
            themed->refreshTheme();
    selectorBar->refreshTheme();
    if (macroPicker != nullptr)
        macroPicker->refreshTheme();
    for (auto& tile : tiles)
        tile->refreshTheme();
    repaint();
}

// JUCE may deliver this on whichever thread changed the parameter, so no component is touched
// here. The value travels by copy and the weak pointer is tested when the message runs, by which
// time the panel may be gone.
void GraphPanel::parameterChanged (const juce::String& parameterID, float newValue)
{
    const juce::Component::SafePointer<GraphPanel> safe (this);
    if (parameterID == loudnessEnabledId)
    {
        juce::MessageManager::callAsync (
            [safe, newValue]
            {
                if (safe != nullptr)
                    safe->setLoudnessSwitchFromValue (newValue);
            });
    }
    else if (activeParameterId.isNotEmpty() && parameterID == activeParameterId)
    {
        juce::MessageManager::callAsync (
            [safe, newValue]
            {
                if (safe != nullptr)
                    safe->setActive (newValue > 0.5f);
            });
    }
}

//==============================================================================
// Arrangement picker

void GraphPanel::setupMacroPicker()
{
    // With fewer than two arrangements there is nothing to choose, so no picker is made. The other
    // methods therefore have to accept a null macroPicker.
    if (layout.getCandidateArrangements().size() < 2)
        return;

    macroPicker = std::make_unique<RoundedDropDownContainer>();
    macroPicker->setPillStyle();
    macroPicker->setFontHeight (GraphSelectorBar::textFontHeight);
    macroPicker->setBufferedToImage (true); // over a live tile: drawn again on each of the tile's frames
    addAndMakeVisible (*macroPicker);
    refreshMacroPickerItems();

    // Attached after the first fill, so building the item list during construction cannot reach
    // applyMacroPickerSelection(), which saves the layout.
    pickerListener = std::make_unique<PickerListener>();
    pickerListener->onChange = guarded (juce::Component::SafePointer<GraphPanel> (this),
                                        [] (GraphPanel& panel) { panel.applyMacroPickerSelection(); });
    macroPicker->addListener (pickerListener.get());
}

// The number must match the arrangement enum's value. An unknown one gives an empty string, which
// would show as a blank item or as empty brackets after Auto.
juce::String GraphPanel::getArrangementDisplayName (int arrangement) const
{
    switch (arrangement)
    {
        case 0: return localizedText (columnRowsText, parameters);
        case 1: return localizedText (fullColumnText, parameters);
        case 2: return "stack";
        default: return {};
    }
}

// Item 0 is Auto and candidate i sits at item i + 1; the two selection methods below rely on this.
// Once an automatic result is known it is named in the first item, so in English arrangement 0
// reads "Auto (Column + Rows)".
void GraphPanel::refreshMacroPickerItems()
{
    if (macroPicker == nullptr)
        return;

    auto first = localizedText (autoText, parameters);
    if (lastAutoArrangementKnown)
        first << " (" << getArrangementDisplayName (lastAutoArrangement) << ")";

    juce::StringArray items { first };
    for (auto arrangement : layout.getCandidateArrangements())
        items.add (getArrangementDisplayName ((int) arrangement));
    macroPicker->setItems (items);
    macroPicker->setTooltip (localizedText (pickerTooltip, parameters));
    syncMacroPickerSelection();
}

void GraphPanel::syncMacroPickerSelection()
{
    if (macroPicker == nullptr)
        return;

    // Item 0 stands for Auto and also serves a pinned arrangement that is not among the
    // candidates. With candidates A and B and a pin on B, the distance is 1 and the wanted item is
    // 2.
    int wanted = 0;
    if (layout.pinned)
    {
        const auto& candidates = layout.getCandidateArrangements();
        const auto found = std::find (candidates.begin(), candidates.end(), layout.arrangement);
        wanted = found == candidates.end() ? 0 : 1 + (int) std::distance (candidates.begin(), found);
    }
    if (wanted != macroPicker->getSelectedItemIndex())
    {
        macroPicker->setSelectedItemIndex (wanted);
        macroPicker->refreshTheme();
    }
}

// The reverse of syncMacroPickerSelection(): item 2 pins candidate 1. Item 0, a missing picker or
// an index out of range clears the pin, and the layout pass that follows is then free to choose.
// The new choice is laid out first and saved afterwards.
void GraphPanel::applyMacroPickerSelection()
{
    const auto i = macroPicker != nullptr ? macroPicker->getSelectedItemIndex() : 0;
    const auto& candidates = layout.getCandidateArrangements();
    if (i >= 1 && i <= (int) candidates.size())
    {
        layout.pinned = true;
        layout.arrangement = candidates[(size_t) i - 1];
    }
    else
    {
        layout.pinned = false;
    }
    resized();
    repaint();
    saveLayout();
}

//==============================================================================
// Graphs and tiles

GraphPanel::GraphTile* GraphPanel::findTile (GraphKind kind) const
{
    for (auto& tile : tiles)
        if (tile->getKind() == kind)
            return tile.get();
    return nullptr;
}

// The pointer goes into the layout.graphs vector, so it must not be kept across code that adds or
// removes entries.
GraphLayout::GraphEntry* GraphPanel::findEntry (GraphKind kind)
{
    for (auto& entry : layout.graphs)
        if (entry.kind == kind)
            return &entry;
    return nullptr;
}

// Returns null when the last layout pass gave the kind no place. The pointer is good until
// layoutTiles() replaces the solution.
const SolvedGraphTile* GraphPanel::findSolvedTile (GraphKind kind) const
{
    for (auto& tile : solution.tiles)
        if (tile.kind == kind)
            return &tile;
    return nullptr;
}

// The split panel and the other panel mode read as different hosts, so that the waveform view is
// given the slot belonging to its own host.
int GraphPanel::getReaderSlot (GraphKind kind) const
{
    const auto host =
        layout.mode == GraphLayout::PanelMode::split ? GraphReaderHost::inspector : GraphReaderHost::graphPage;
    return getGraphReaderSlot (host, kind).slot;
}

// Returns a new view owned by the caller, or null for a kind that cannot be shown as a tile.
// hostGraphTile() turns that null into a failure, upon which its callers drop the layout entry.
std::unique_ptr<juce::Component> GraphPanel::createGraphComponent (GraphKind kind)
{
    switch (kind)
    {
        case GraphKind::vectorscope: return std::make_unique<SharedVectorscopeContainer> (processor);
        case GraphKind::polarSample: return std::make_unique<SharedPolarSampleContainer> (processor);
        case GraphKind::polarLevel: return std::make_unique<SharedPolarLevelContainer> (processor);
        case GraphKind::spectrum: return std::make_unique<SharedFftContainer> (parameters, false);
        case GraphKind::spectrogram: return std::make_unique<SharedSpectrogramContainer> (parameters, false);
        case GraphKind::waveform:
            return std::make_unique<SharedWaveformContainer> (parameters, processor, false,
                                                              getReaderSlot (GraphKind::waveform));
        case GraphKind::metering:
            return std::make_unique<MeterContainerWithSliders> ("METERS", processor, parameters, nullptr,
                                                                MeterContainerWithSliders::Source::auxiliary);
        case GraphKind::loudness:
            return std::make_unique<LoudnessMeterContainer> ("Loudness", processor, parameters, nullptr,
                                                             LoudnessMeterContainer::Source::auxiliary, false);
        case GraphKind::mobile:
        default: return nullptr;
    }
}

// True means that the processor returned a window. The tile's OPEN button depends on this to
// decide whether the tile may go.
bool GraphPanel::openGraphWindow (GraphKind kind)
{
    switch (kind)
    {
        case GraphKind::vectorscope: return processor.openVectorscopeWindow() != nullptr;
        case GraphKind::polarSample: return processor.openPolarSampleWindow() != nullptr;
        case GraphKind::polarLevel: return processor.openPolarLevelWindow() != nullptr;
        case GraphKind::spectrum: return processor.openFFTWindow() != nullptr;
        case GraphKind::spectrogram: return processor.openSpectrogramWindow() != nullptr;
        case GraphKind::waveform: return processor.openWaveformWindow() != nullptr;
        case GraphKind::metering: return processor.openMeteringWindow() != nullptr;
        case GraphKind::loudness: return processor.openLoudnessMeterWindow() != nullptr;
        case GraphKind::mobile:
        default: return false;
    }
}

void GraphPanel::postRemoval (GraphKind kind)
{
    // The tile goes with its button: remove it once the click has returned.
    juce::MessageManager::callAsync (guarded (juce::Component::SafePointer<GraphPanel> (this),
                                              [kind] (GraphPanel& panel) { panel.removeGraph (kind); }));
}

// Succeeds without doing anything if the kind already has a tile, so duplicate entries in a layout
// share one tile. It neither adds a layout entry nor saves; callers do both.
bool GraphPanel::hostGraphTile (GraphKind kind)
{
    if (findTile (kind) != nullptr)
        return true;

    auto content = createGraphComponent (kind);
    if (content == nullptr)
        return false;

    auto tile = std::make_unique<GraphTile> (kind, getGraphTitle (kind), std::move (content));
    const juce::Component::SafePointer<GraphPanel> safe (this);
    // The callbacks carry the kind instead of a tile pointer, so one that runs late looks up the
    // current tile and cannot reach a deleted one.
    tile->onRemove = guarded (safe, [kind] (GraphPanel& panel) { panel.postRemoval (kind); });
    tile->onOpen = guarded (safe,
                            [kind] (GraphPanel& panel)
                            {
                                // The graph moves from the panel to its window. If no window
                                // opens, the tile stays.
                                if (panel.openGraphWindow (kind))
                                    panel.postRemoval (kind);
                            });
    tile->onLockToggled = guarded (safe, [kind] (GraphPanel& panel, bool on) { panel.setTileLocked (kind, on); });
    tile->onDragStarted = guarded (safe, [kind] (GraphPanel& panel) { panel.beginTileDrag (kind); });
    tile->onDragMoved =
        guarded (safe, [kind] (GraphPanel& panel, juce::Point<int> p) { panel.updateDropIndicator (kind, p); });
    tile->onDragEnded =
        guarded (safe, [kind] (GraphPanel& panel, juce::Point<int> p) { panel.finishTileDrag (kind, p); });

    // The lock is taken from the layout entry, so the entry has to exist before the tile is
    // hosted.
    if (auto* entry = findEntry (kind))
        tile->setLockedState (entry->locked);
    setTileViewActive (*tile, active);
    addAndMakeVisible (*tile);
    tiles.push_back (std::move (tile));
    return true;
}

// Tries the graph in the layout before building its view. If it does not fit, or the panel has no
// usable area, the entry is taken out again and the graph opens in its own window. Saving happens
// only when a tile was really added.
void GraphPanel::addGraph (GraphKind kind)
{
    if (findTile (kind) != nullptr)
    {
        updateSelectorButtonStates();
        return;
    }

    if (findEntry (kind) == nullptr)
        layout.graphs.push_back ({ kind, GraphRegion::hero, false, false, 1.0f, 0 });

    const auto area = getTileArea();
    const auto innerWidth = std::max (0, getWidth() - 2 * margin);
    // The entry is already in the layout here, so the trial covers the existing graphs plus the
    // new one. The result is used for its overflow list and then thrown away; the bounds come from
    // the layout pass further down.
    const auto trial = solveGraphLayout (layout, area, { false, true });
    const auto overflows = std::find (trial.overflow.begin(), trial.overflow.end(), kind) != trial.overflow.end();
    if (overflows || innerWidth == 0 || area.getHeight() < 1)
    {
        layout.removeGraph (kind);
        openGraphWindow (kind);
        updateSelectorButtonStates();
        return;
    }

    if (! hostGraphTile (kind))
    {
        layout.removeGraph (kind);
        updateSelectorButtonStates();
        return;
    }

    // A size of 1 after hosting means this is the first graph. The bar folds up to leave the tiles
    // more room, which is why the real layout pass comes afterwards.
    if (tiles.size() == 1)
        selectorBar->setCollapsed (true);

    updateSelectorButtonStates();
    resized();
    // Needs the solution that resized() has just computed. With no area the pass leaves an empty
    // solution, and the stored divider positions are left as they are.
    if (innerWidth != 0 && getTileArea().getHeight() != 0)
        layout.storeDividerPositions (solution);
    repaint();
    saveLayout();
}

// Destroys the tile at once, so it must not be called from inside that tile's own callback;
// postRemoval() exists for that case. Removing the last graph unfolds the selector bar again.
void GraphPanel::removeGraph (GraphKind kind)
{
    for (auto it = tiles.begin(); it != tiles.end();)
    {
        if ((*it)->getKind() == kind)
        {
            (*it)->clearCallbacks();
            // Ends a drag of the tile that is about to disappear, or the drop indicator would stay
            // on screen with no tile behind it.
            if (tileDragging && draggedKind == kind)
            {
                tileDragging = false;
                dropIndicator.setVisible (false);
            }
            it = tiles.erase (it);
        }
        else
        {
            ++it;
        }
    }

    layout.removeGraph (kind);
    if (tiles.empty())
        selectorBar->setCollapsed (false);
    updateSelectorButtonStates();
    resized();
    repaint();
    saveLayout();
}

//==============================================================================
// Layout pass

juce::Rectangle<int> GraphPanel::computeTileArea (int barHeight) const
{
    const auto innerWidth = std::max (0, getWidth() - 2 * margin);
    const auto innerHeight = std::max (0, getHeight() - 2 * margin);
    const auto b = std::min (innerHeight, barHeight);
    const auto rest = innerHeight - b;
    const auto gap = std::min (rest, barGap);
    return { margin, margin + b + gap, innerWidth, rest - gap };
}

// Uses the height the bar wants at the current width, so the answer is right even before the bar
// has been given its bounds. addGraph() needs this for its trial.
juce::Rectangle<int> GraphPanel::getTileArea() const
{
    return computeTileArea (selectorBar->getPreferredHeight (std::max (0, getWidth() - 2 * margin)));
}

juce::Rectangle<int> GraphPanel::getEmptyMessageArea() const
{
    return computeTileArea (selectorBar->getHeight()).reduced (emptyMessageInset);
}

// The one place where the bar, tiles, dividers, picker and opacity flags are brought up to date
// together. Backdrops come last because they depend on which tiles ended up visible.
void GraphPanel::resized()
{
    const auto innerWidth = std::max (0, getWidth() - 2 * margin);
    const auto innerHeight = std::max (0, getHeight() - 2 * margin);
    selectorBar->setBounds (margin, margin, innerWidth,
                            std::min (innerHeight, selectorBar->getPreferredHeight (innerWidth)));
    layoutTiles (getTileArea());
    updateBackdrops();
}

void GraphPanel::layoutTiles (juce::Rectangle<int> area)
{
    // Cleared first, so with no tiles or no area the loop below finds nothing and hides every tile
    // instead of using old bounds.
    solution = {};
    if (! tiles.empty() && area.getWidth() >= 1 && area.getHeight() >= 1)
        solution = solveGraphLayout (layout, area, { true, true });

    for (auto& tile : tiles)
    {
        if (auto* solved = findSolvedTile (tile->getKind()))
        {
            tile->setBounds (solved->bounds);
            tile->setVisible (true);
        }
        else
        {
            tile->setBounds ({});
            tile->setVisible (false);
        }
    }

    layoutDividers();

    if (macroPicker == nullptr)
        return;

    // The picker needs 10 pixels free on both sides, so the width must be at least pickerWidth +
    // 20. At the smallest height accepted, 44, its top lies 34 above the bottom edge and thus 10
    // below the top.
    if (! tiles.empty() && area.getWidth() > pickerWidth + 2 * pickerInset - 1 && area.getHeight() > 43)
    {
        macroPicker->setVisible (true);
        // Follows the arrangement the solver picked while in Auto, and rebuilds the items only
        // when it changes. Both members are set before the refresh because the Auto caption is
        // made from them. While pinned, the caption keeps the last automatic result.
        if (! layout.pinned && (! lastAutoArrangementKnown || solution.arrangement != lastAutoArrangement))
        {
            lastAutoArrangement = solution.arrangement;
            lastAutoArrangementKnown = true;
            refreshMacroPickerItems();
        }
        // For a tile area at (16, 60) sized 600 by 400, the picker lands at x = 26 and y = 460 -
        // 34 = 426.
        macroPicker->setBounds (area.getX() + pickerInset, area.getBottom() - pickerRise, pickerWidth, pickerHeight);
        // Tiles added later would otherwise cover it; false leaves the keyboard focus where it is.
        macroPicker->toFront (false);
    }
    else
    {
        macroPicker->setVisible (false);
    }

    // The picker lies over the lower left tile: that view keeps its scale labels clear of it.
    for (auto& tile : tiles)
        if (auto* content = tile->getContent())
            if (auto* target = dynamic_cast<AxisLabels::KeepOutTarget*> (content))
            {
                // The picker's bounds are converted into the view's own coordinates and clipped to
                // it. A view the picker does not touch gets an empty rectangle, which also
                // replaces the area left from an earlier pass.
                const auto covered = macroPicker->isVisible() && tile->isVisible()
                                         ? content->getLocalArea (this, macroPicker->getBounds())
                                               .getIntersection (content->getLocalBounds())
                                         : juce::Rectangle<int>();
                target->setLabelKeepOut (covered);
            }
}

// Sets the opaque flags that paint() relies on. An opaque component must fill its whole area
// itself, so the flag is given only while a still background can be found. It must run again when
// size, visibility, parent or drag state changes.
void GraphPanel::updateBackdrops()
{
    const auto still = ! tiles.empty() && GraphBackdrop::findStillBackground (*this, *this) != nullptr;
    setOpaque (still);
    for (auto& tile : tiles)
    {
        // Tiles are not opaque during a drag, so what lies beneath them is painted in the normal
        // way.
        tile->setOpaque (still && ! tileDragging && tile->isVisible() &&
                         GraphBackdrop::findStillBackground (*this, *tile) != nullptr);
        // A view on an opaque card draws itself over the card's image.
        if (auto* target = dynamic_cast<ViewBackdrop::Target*> (tile->getContent()))
            target->setViewBackdrop (tile->isOpaque() ? tile.get() : nullptr);
    }
}

void GraphPanel::paint (juce::Graphics& g)
{
    if (isOpaque())
    {
        if (auto* background = GraphBackdrop::findStillBackground (*this, *this);
            background != nullptr && ! tiles.empty())
        {
            // Holds the values the image depends on, including the pixel scale, so that a cached
            // image can be told apart from one made for another surface.
            GraphBackdrop::Key key;
            appendSurfaceKey (key, g.getInternalContext().getPhysicalPixelScaleFactor());
            if (backdrop.paint (g, *this, *background, std::move (key),
                                [this] (juce::Graphics& ig) { RoundedPanelBase::paint (ig); }))
                return;
        }
        // The state changed since the flags were set: this frame paints what lies under the panel itself.
        GraphBackdrop::paintUnderPanel (g, *this, *this);
    }
    RoundedPanelBase::paint (g);
}

// Paints the layers beneath a tile's view from the bottom up: background, the part of the panel
// under the tile, then the tile's own card. The cached image is tried first, and the same layers
// are drawn directly if there is no still background or the cache declines.
void GraphPanel::paintTileBackdrop (GraphTile& tile, juce::Graphics& g)
{
    // The panel's origin in the tile's coordinates. A tile at (20, 60) gives (-20, -60), so the
    // panel surface drawn from there lines up with the panel around the tile.
    const auto offset = tile.getLocalPoint (this, juce::Point<int>());
    const auto paintPanelUnder = [this, offset] (juce::Graphics& ig)
    {
        const juce::Graphics::ScopedSaveState save (ig);
        ig.setOrigin (offset);
        RoundedPanelBase::paint (ig);
    };

    if (auto* background = GraphBackdrop::findStillBackground (*this, tile))
    {
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        GraphBackdrop::Key key;
        appendSurfaceKey (key, scale);
        tile.appendSurfaceKey (key, scale);
        // Position, size, lock state, the empty flag and the text colour can change the picture
        // without changing the surface keys. The casts wrap negative offsets to large numbers, but
        // different offsets still give different values.
        key.insert (key.end(), { (juce::uint32) offset.x, (juce::uint32) offset.y, (juce::uint32) getWidth(),
                                 (juce::uint32) getHeight(), tile.isLocked() ? 1u : 0u, tiles.empty() ? 1u : 0u,
                                 ThemeColours::primaryText.getARGB() });
        if (tile.getBackdrop().paint (g, tile, *background, std::move (key),
                                      [&] (juce::Graphics& ig)
                                      {
                                          paintPanelUnder (ig);
                                          tile.paintOwnLayer (ig);
                                      }))
            return;
    }

    GraphBackdrop::paintUnderPanel (g, *this, tile);
    paintPanelUnder (g);
    tile.paintOwnLayer (g);
}

// The still background is looked for among what surrounds the panel, so showing, hiding or moving
// it to another parent can change the result.
void GraphPanel::visibilityChanged() { updateBackdrops(); }

void GraphPanel::parentHierarchyChanged() { updateBackdrops(); }

void GraphPanel::paintContent (juce::Graphics& g)
{
    if (! tiles.empty())
        return;

    // 0xbf is 191 of 255, about 75 percent opacity.
    g.setColour (ThemeColours::textSecondary.withAlpha ((juce::uint8) 0xbf));
    g.setFont (makeFont (14.0f));
    g.drawFittedText (LocaleManager::getInstance().translate ("graphpanel_empty_message"), getEmptyMessageArea(),
                      juce::Justification::centred, 2);
}

//==============================================================================
// Persistence

void GraphPanel::saveLayout()
{
    const auto text = graphLayoutToXml (layout);
    // Recorded before the state is written, because that write triggers
    // valueTreePropertyChanged(). The follow-up then compares the state with this text, finds them
    // equal and does not rebuild the tiles.
    knownStateText = text;
    saveGraphLayoutToState (parameters, layout.mode, text);
    saveGraphLayoutToSettings (layout.mode, text);
    ++saveCount;
}

void GraphPanel::hostTilesOfLayout()
{
    // The kinds are copied first because removeGraph() changes layout.graphs, which would break a
    // loop running over it. Entries whose view cannot be created are dropped here, so the layout
    // lists only graphs that have a tile.
    std::vector<GraphKind> kinds;
    for (auto& entry : layout.graphs)
        kinds.push_back (entry.kind);
    for (auto kind : kinds)
        if (! hostGraphTile (kind))
            layout.removeGraph (kind);
}

void GraphPanel::loadInitialLayout()
{
    knownStateText = readGraphLayoutTextFromState (parameters, layout.mode);
    GraphLayout loaded;
    loaded.mode = layout.mode;
    // If nothing could be loaded, the layout keeps its initial content with the mode set by the
    // constructor. Loading does not save anything back.
    if (loadGraphLayoutForMode (parameters, layout.mode, loaded))
        layout = loaded;

    hostTilesOfLayout();
    if (! tiles.empty() && ! selectorBar->isCollapsed())
        selectorBar->setCollapsed (true);
    updateSelectorButtonStates();
}

// Clears the tiles without touching the layout or saving, unlike removeGraph(). Callbacks go first
// so that nothing a tile does while being destroyed can reach the panel.
void GraphPanel::deleteAllTiles()
{
    for (auto& tile : tiles)
        tile->clearCallbacks();
    tiles.clear();
}

// Rebuilds everything from the saved text. Empty or unreadable text gives an empty layout, which
// removes all tiles and unfolds the selector bar. It does not save, so following the state never
// writes to it.
void GraphPanel::reloadLayoutFromState()
{
    deleteAllTiles();
    solution = {};
    // Drag state refers to tiles and dividers of the layout being replaced, so it is reset before
    // new ones appear. The mobile kind serves as a neutral value since it never gets a tile.
    dividerDrag = {};
    tileDragging = false;
    draggedKind = GraphKind::mobile;
    dropIndicator.setVisible (false);

    GraphLayout fresh;
    fresh.mode = layout.mode;
    const auto text = readGraphLayoutTextFromState (parameters, layout.mode);
    knownStateText = text;
    GraphLayout read;
    if (text.isNotEmpty() && parseGraphLayoutXml (text, read))
    {
        // Fields are copied one by one so that the panel keeps its own mode, whatever the parsed
        // text says.
        fresh.pinned = read.pinned;
        fresh.arrangement = read.arrangement;
        fresh.graphs = read.graphs;
        fresh.dividers = read.dividers;
    }
    layout = fresh;

    hostTilesOfLayout();
    selectorBar->setCollapsed (! tiles.empty());
    syncMacroPickerSelection();
    updateSelectorButtonStates();
    resized();
    repaint();
}

// Reloads without comparing texts, in contrast to followLayoutInState(), so the tiles are rebuilt
// even when the layout text is the same.
void GraphPanel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &processor.getStateChangeBroadcaster())
        reloadLayoutFromState();
}

// The state tree reports changes to all its properties; those other than this panel's layout key
// are ignored before anything is posted.
void GraphPanel::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property != layoutStateKey)
        return;

    // Always posted: the change may come from another thread or from inside someone's write.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<GraphPanel> (this)]
        {
            if (safe != nullptr)
                safe->followLayoutInState();
        });
}

// Reads the state when the message runs, not when the change happened. After several quick writes
// the first message picks up the latest text, and the following ones find it already known.
void GraphPanel::followLayoutInState()
{
    // The panel's own saves leave the text it knows; only another text is reloaded.
    if (readGraphLayoutTextFromState (parameters, layout.mode) != knownStateText)
        reloadLayoutFromState();
}

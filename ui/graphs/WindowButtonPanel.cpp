/*
 * Opens and closes the analysis windows from a button panel and its popup. In WindowButtonPanel
 * the graphs button and the arrow both end in buttonClicked, which puts a GraphButtonPopup on the
 * top-level component. The popup's toggle buttons are bound to the window parameters and ask the
 * processor's analysis windows to open or close. One index ties these parts together: it is the
 * window kind and the position in the label, tooltip and target tables.
 * syncGraphWindowButtonParameters works the other way, setting the parameters from the windows
 * that are actually visible.
 */
#include "ui/graphs/WindowButtonPanel.h"
#include "ui/graphs/LoudnessSwitchId.h"

#include "core/NEVOLimiterAudioProcessor.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/TargetIds.h"
#include "ui/foundation/TargetRegistry.h"
#include "ui/widgets/ArrowButtonComponent.h"
#include "ui/widgets/HorizontalButton.h"
#include "ui/widgets/HorizontalButtonWToggle.h"

namespace
{
// The spectrogram takes its texts from translation keys, so its entry in the name, text, label and
// tooltip tables is null. Code that reads those tables by index must test for this index first.
constexpr int spectrogramIndex = 4;
// Buttons 0 to 4 fill the popup's left column; the rest, from 5 on, go to the right one.
constexpr int leftColumnRows = 5;
constexpr int rowHeight = 30;
constexpr int rowGap = 8;

// Popup placement beside the panel.
constexpr int popupGap = 4;
// How far above the panel's top edge the popup starts, as long as there is room for it.
constexpr int popupRise = 242;

// The cast makes button order and AnalysisWindowKind order the same thing: reordering either one
// without the other would bind buttons to the wrong windows.
AnalysisWindowKind kindOf (int index) { return (AnalysisWindowKind) index; }

// Component names, not the visible texts.
const char* const buttonNames[] = { "Vectorscope", "PolarSample", "PolarLevel", "FFT",
                                    nullptr,       "Waveform",    "Metering",   "Loudness" };
// Shown from construction until applyLocale replaces them with the texts of the label tables.
const char* const initialTexts[] = { "VECTORSCOPE", "POLAR SAMPLE", "POLAR LEVEL", "SPECTRUM",
                                     nullptr,       "WAVEFORM",     "METERING",    "LOUD" };

// The text tables share one language order: English, Russian, Japanese, Portuguese, German,
// Spanish, French. A new language has to be added at the same position in each of them.
LanguageTextArray graphLabel = { "GRAPH", "ГРАФИК", "グラフ", "GRÁFICO", "GRAPH", "GRÁFICO", "GRAPHIQUE" };

// Labels after the first language change, by window button (the spectrogram's is a translation key).
LanguageTextArray vectorscopeLabel = { "VECTOR", "ВЕКТОР", "ベクター", "VETOR", "VEKTOR", "VECTOR", "VECTEUR" };
LanguageTextArray polarSampleLabel = { "P.SAMPLE", "П.ОБРАЗЕЦ", "P.サンプル",   "P.AMOSTRA",
                                       "P.SAMPLE", "P.MUESTRA", "P.ÉCHANTILLON" };
LanguageTextArray polarLevelLabel = { "P.LEVEL", "П.УРОВЕНЬ", "P.レベル", "P.NÍVEL", "P.PEGEL", "P.NIVEL", "P.NIVEAU" };
LanguageTextArray spectrumLabel = { "FFT", "FFT", "FFT", "FFT", "FFT", "FFT", "FFT" };
LanguageTextArray waveformLabel = { "WAVEFORM",   "ВОЛНА",         "波形",        "FORMA DE ONDA",
                                    "WELLENFORM", "FORMA DE ONDA", "FORME D'ONDE" };
LanguageTextArray meteringLabel = {
    "METERING", "ИЗМЕРЕНИЯ", "メータリング", "MEDIÇÃO", "MESSUNG", "MEDICIÓN", "MESURE"
};
LanguageTextArray loudnessLabel = { "LOUD", "LUFS", "LUFS", "LUFS", "LAUT", "LUFS", "LUFS" };

// Follows the button index, with null at the spectrogram's place so that the later entries keep
// their positions.
const LanguageTextArray* const labelTables[] = {
    &vectorscopeLabel, &polarSampleLabel, &polarLevelLabel, &spectrumLabel,
    nullptr,           &waveformLabel,    &meteringLabel,   &loudnessLabel
};

// In the tooltip tables a language's text is split over adjacent literals that the compiler joins;
// a comma ends the language. A dropped comma would merge two languages and shift the ones after
// them, and a split between words needs its space inside the quotes.
LanguageTextArray vectorscopeTooltip = {
    "Open Vectorscope window. Displays stereo correlation and phase relationships to assess mono compatibility and "
    "stereo width.",
    "Открыть окно Vectorscope. Отображает стереокорреляцию и фазовые соотношения для оценки моно‑совместимости и "
    "ширины стерео.",
    "ベクトルスコープウィンドウを開きます。ステレオ相関と位相関係を表示し、モノ互換性やステレオ幅を評価します。",
    "Abrir a janela Vectorscope. Exibe correlação estéreo e relações de fase para avaliar compatibilidade mono e "
    "largura estéreo.",
    "Vectorscope‑Fenster öffnen. Zeigt Stereokorrelation und Phasenbeziehungen zur Beurteilung der "
    "Mono‑Kompatibilität und Stereobreite.",
    "Abrir ventana de Vectorscope. Muestra correlación estéreo y relaciones de fase para evaluar la compatibilidad "
    "mono y la anchura estéreo.",
    "Ouvrir la fenêtre Vectorscope. Affiche la corrélation stéréo et les relations de phase pour évaluer la "
    "compatibilité mono et la largeur stéréo."
};
LanguageTextArray polarSampleTooltip = {
    "Open Polar Sample window. Shows per‑sample stereo position in polar coordinates for detailed spatial inspection.",
    "Открыть окно Polar Sample. Показывает стереопозицию по каждому сэмплу в полярных координатах для детального "
    "пространственного анализа.",
    "ポーラーサンプルウィンドウを開きます。各サンプルのステレオ位置を極座標で表示し、詳細な空間解析を行います。",
    "Abrir a janela Polar Sample. Mostra a posição estéreo por amostra em coordenadas polares para inspeção espacial "
    "detalhada.",
    "Polar‑Sample‑Fenster öffnen. Zeigt die Stereo‑Position pro Sample in Polarkoordinaten für detaillierte räumliche "
    "Analyse.",
    "Abrir ventana Polar Sample. Muestra la posición estéreo por muestra en coordenadas polares para una inspección "
    "espacial detallada.",
    "Ouvrir la fenêtre Polar Sample. Affiche la position stéréo par échantillon en coordonnées polaires pour une "
    "inspection spatiale détaillée."
};
LanguageTextArray polarLevelTooltip = {
    "Open Polar Level window. Displays level‑weighted stereo position over time to examine image balance.",
    "Открыть окно Polar Level. Отображает стереопозицию, взвешенную по уровню, во времени для оценки баланса "
    "изображения.",
    "ポーラーレベルウィンドウを開きます。レベルで重み付けしたステレオ位置を時間経過で表示し、イメージのバランスを検査し"
    "ます。",
    "Abrir a janela Polar Level. Exibe a posição estéreo ponderada por nível ao longo do tempo para examinar o balanço "
    "da imagem.",
    "Polar‑Level‑Fenster öffnen. Zeigt die pegelgewichtete Stereo‑Position über die Zeit zur Beurteilung der "
    "Bildbalance.",
    "Abrir ventana Polar Level. Muestra la posición estéreo ponderada por nivel a lo largo del tiempo para examinar el "
    "equilibrio de la imagen.",
    "Ouvrir la fenêtre Polar Level. Affiche la position stéréo pondérée par le niveau dans le temps pour examiner "
    "l’équilibre de l’image."
};
LanguageTextArray spectrumTooltip = {
    "Open FFT Spectrum analyzer window. Real‑time magnitude spectrum with configurable resolution and display options.",
    "Открыть окно анализатора спектра FFT. Спектр амплитуд в реальном времени с настраиваемым разрешением и "
    "параметрами отображения.",
    "FFT "
    "スペクトラムアナライザーウィンドウを開きます。リアルタイムの振幅スペクトルを表示し、解像度や表示オプションを設定で"
    "きます。",
    "Abrir a janela do analisador de espectro FFT. Espectro de magnitude em tempo real com resolução e opções de "
    "exibição configuráveis.",
    "FFT‑Spektrumanalysator‑Fenster öffnen. Echtzeit‑Amplitudenspektrum mit konfigurierbarer Auflösung und "
    "Anzeigeoptionen.",
    "Abrir ventana del analizador de espectro FFT. Espectro de magnitud en tiempo real con resolución y opciones de "
    "visualización configurables.",
    "Ouvrir la fenêtre d’analyse de spectre FFT. Spectre de magnitude en temps réel avec résolution et options "
    "d’affichage configurables."
};
LanguageTextArray waveformTooltip = {
    "Open Waveform window. Time‑domain display with zoom/pan and multi‑channel view for transient and timing "
    "inspection.",
    "Открыть окно формы волны. Отображение во временной области с масштабированием/прокруткой и многоканальным видом "
    "для анализа транзиентов и тайминга.",
    "波形ウィンドウを開きます。時間領域表示（ズーム／パン、マルチチャンネル表示）でトランジェントやタイミングを検査しま"
    "す。",
    "Abrir a janela de forma de onda. Exibição no domínio do tempo com zoom/pan e visualização multicanal para "
    "inspeção "
    "de transientes e timing.",
    "Wellenform‑Fenster öffnen. Zeitbereichsanzeige mit Zoom/Scroll und Mehrkanalansicht zur Transienten‑ und "
    "Timing‑Analyse.",
    "Abrir ventana de forma de onda. Visualización en el dominio del tiempo con zoom/desplazamiento y vista multicanal "
    "para inspección de transitorios y sincronía.",
    "Ouvrir la fenêtre de forme d’onde. Affichage en domaine temporel avec zoom/défilement et vue multicanal pour "
    "l’inspection des transitoires et du timing."
};
LanguageTextArray meteringTooltip = {
    "Open Metering window. Shows input and output peak and RMS levels and the gain reduction in a dedicated view.",
    "Открыть окно измерений. Показывает пиковые и RMS\u2011уровни входа и выхода и понижение усиления в отдельной "
    "панели.",
    "メータリングウィンドウを開きます。入力と出力のピーク値とRMSレベル、ゲインリダクションを専用ビューで表示します。",
    "Abrir a janela de medição. Mostra os níveis de pico e RMS da entrada e da saída e a redução de ganho em uma vista "
    "dedicada.",
    "Metering\u2011Fenster öffnen. Zeigt Peak\u2011 und RMS\u2011Pegel von Ein\u2011 und Ausgang sowie die "
    "Verstärkungsreduktion in einer eigenen Ansicht.",
    "Abrir ventana de medición. Muestra los niveles de pico y RMS de entrada y salida y la reducción de ganancia en "
    "una vista dedicada.",
    "Ouvrir la fenêtre de mesure. Affiche les niveaux crête et RMS d\u2019entrée et de sortie et la réduction de gain "
    "dans une vue dédiée."
};
LanguageTextArray loudnessTooltip = {
    "Open Loudness window. Displays ITU-R BS.1770 loudness meters showing Momentary, Short-term, Integrated loudness, "
    "Loudness Range, and True Peak for both input and output.",
    "Открыть окно громкости. Отображает измерители громкости ITU-R BS.1770: мгновенная, кратковременная, "
    "интегрированная громкость, диапазон громкости и истинный пик для входа и выхода.",
    "ラウドネスウィンドウを開きます。ITU-R "
    "BS."
    "1770準拠のラウドネスメーターを表示し、入力と出力のモーメンタリー、ショートターム、インテグレーテッド、ラウドネスレ"
    "ンジ、トゥルーピークを確認できます。",
    "Abrir a janela de sonoridade. Exibe medidores de sonoridade ITU-R BS.1770 mostrando Momentânea, Curto-prazo, "
    "Integrada, Faixa de Sonoridade e Pico Verdadeiro para entrada e saída.",
    "Lautheits‑Fenster öffnen. Zeigt ITU-R BS.1770 Lautheitsmeter mit Momentan‑, Kurzzeit‑, Integrierter Lautheit, "
    "Lautheitsbereich und True Peak für Ein‑ und Ausgang.",
    "Abrir ventana de sonoridad. Muestra medidores de sonoridad ITU-R BS.1770 con Momentánea, Corto-plazo, Integrada, "
    "Rango de Sonoridad y Pico Verdadero para entrada y salida.",
    "Ouvrir la fenêtre de sonie. Affiche les indicateurs de sonie ITU-R BS.1770 montrant la sonie Momentanée, "
    "Court-terme, Intégrée, la Plage de sonie et le Pic réel pour l'entrée et la sortie."
};

// Same order and same null entry as labelTables.
const LanguageTextArray* const tooltipTables[] = {
    &vectorscopeTooltip, &polarSampleTooltip, &polarLevelTooltip, &spectrumTooltip, nullptr,
    &waveformTooltip,    &meteringTooltip,    &loudnessTooltip
};

// The spectrogram has an entry here, unlike in the text tables. Holding addresses means the
// strings are not read while this table is set up, so it does not depend on the order in which
// static objects are constructed.
const juce::String* const windowButtonTargets[] = {
    &TargetIds::buttonWindowButtonVectorscope, &TargetIds::buttonWindowButtonPolarSample,
    &TargetIds::buttonWindowButtonPolarLevel,  &TargetIds::buttonWindowButtonFft,
    &TargetIds::buttonWindowButtonSpectrogram, &TargetIds::buttonWindowButtonWaveform,
    &TargetIds::buttonWindowButtonMetering,    &TargetIds::buttonWindowButtonLoudness
};

/** Runs the call now on the message thread; from elsewhere posts it, to run only while the component
    still exists and has a parent. */
template <typename Owner>
bool postUnlessMessageThread (Owner& owner, void (Owner::*call)())
{
    // False means that nothing was posted and the caller has to make the call itself.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        return false;

    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<Owner> (&owner), call]
        {
            if (safe != nullptr && safe->getParentComponent() != nullptr)
                (safe.getComponent()->*call)();
        });
    return true;
}
} // namespace

const LanguageTextArray* getGraphWindowLabelTable (int index)
{
    // Null has two meanings here: an index outside the table, or the spectrogram, whose text comes
    // from a translation key. Callers have to handle both.
    return index >= 0 && index < (int) std::size (labelTables) ? labelTables[index] : nullptr;
}

const LanguageTextArray* getGraphWindowTooltipTable (int index)
{
    // Null for an index outside the table and for the spectrogram, as with the labels.
    return index >= 0 && index < (int) std::size (tooltipTables) ? tooltipTables[index] : nullptr;
}

//==============================================================================
void syncGraphWindowButtonParameters (juce::AudioProcessorValueTreeState& state, NEVOLimiterAudioProcessor& processor)
{
    // A hidden window counts as closed. If a window exists but is not visible while its parameter
    // is still 1, the parameter goes to 0; a visible window brings it to 1.
    for (int index = 0; index < numAnalysisWindowKinds; ++index)
    {
        const auto kind = kindOf (index);
        auto* parameter = state.getParameter (getAnalysisWindowButtonParameterId (kind));
        if (parameter == nullptr)
            continue;

        // Each change may open or close a window through a popup's attachment: read the slot afresh.
        if (auto* window = processor.getAnalysisWindows().getWindow (kind))
        {
            const auto target = window->isVisible() ? 1.0f : 0.0f;
            // The tolerance keeps a value that already matches from being sent to the host again.
            if (std::abs (parameter->getValue() - target) > 0.01f)
                parameter->setValueNotifyingHost (target);
        }
        else if (parameter->getValue() > 0.01f)
        {
            parameter->setValueNotifyingHost (0.0f);
        }
    }
}

//==============================================================================
GraphButtonPopup::GraphButtonPopup (juce::AudioProcessorValueTreeState& s, NEVOLimiterAudioProcessor& p)
    : RoundedPanelBase (15.0f), state (s), processor (p)
{
    setFillTransparent (true);
    LocaleManager::getInstance().addListener (this);

    // Both layers are added before the buttons and therefore lie behind them; resized sends them
    // to the back again.
    for (auto* layer : { &backdrop, &backdropOverlay })
    {
        *layer = std::make_unique<RoundedPanelBase> (15.0f);
        (*layer)->setFillTransparent (true);
        addAndMakeVisible (**layer);
    }

    closeButton = std::make_unique<HorizontalButton> ("CloseButton");
    closeButton->setButtonText (juce::String::charToString ((juce::juce_wchar) 0x2715));
    closeButton->setCloseCross (true);
    // The close button is a plain push button: it must not keep a toggled state between clicks.
    closeButton->setClickingTogglesState (false);
    closeButton->disableSelectionFill();
    closeButton->addListener (this);
    addAndMakeVisible (*closeButton);

    auto& locale = LocaleManager::getInstance();
    // The loop stops one short because the last button, loudness, is of a different type and is
    // built separately below.
    for (int i = 0; i < numWindowButtons - 1; ++i)
    {
        const auto isSpectrogram = i == spectrogramIndex;
        auto& button = windowButtons[(size_t) i];
        // The spectrogram is tested first because its table entries are null.
        button = std::make_unique<HorizontalButton> (isSpectrogram ? locale.translate ("spectrogram_title")
                                                                   : juce::String (buttonNames[i]));
        button->setButtonText (isSpectrogram ? locale.translate ("windowbuttonpanel_spectrogram")
                                             : juce::String::fromUTF8 (initialTexts[i]));
        addAndMakeVisible (*button);
        button->setClickingTogglesState (true);
    }

    loudnessButton = std::make_unique<HorizontalButtonWToggle> (buttonNames[loudnessIndex]);
    loudnessButton->setButtonText (initialTexts[loudnessIndex]);
    loudnessButton->setClickingTogglesState (true);
    loudnessButton->switchVisible = true;
    loudnessButton->repaint();
    addAndMakeVisible (*loudnessButton);
    // The initial state is set before onSwitchChanged exists, so it is not written back to the
    // parameter.
    if (auto* enabled = state.getParameter (loudnessEnabledId))
        loudnessButton->setSwitchState (enabled->getValue() > 0.5f, false);
    // The loudness button carries two separate states: its toggle state says whether the window is
    // open, its switch whether loudness measurement is enabled. This callback serves the switch.
    loudnessButton->onSwitchChanged = [this] (bool on)
    {
        if (auto* enabled = state.getParameter (loudnessEnabledId))
            enabled->setValueNotifyingHost (on ? 1.0f : 0.0f);
    };

    // The attachments give the buttons their states before this popup listens: building opens nothing.
    for (int i = 0; i < numWindowButtons; ++i)
        attachments[(size_t) i] =
            bindParameter (state, getAnalysisWindowButtonParameterId (kindOf (i)), getWindowButton (i));
    for (int i = 0; i < numWindowButtons; ++i)
        getWindowButton (i).addListener (this);

    setOutlineThickness (1.4f);
    setLookAndFeel (&lookAndFeel);
    // The attachment of the loudness button covers its window parameter, so the parameter behind
    // the switch needs this listener of its own.
    state.addParameterListener (loudnessEnabledId, this);

    refreshTheme();
}

GraphButtonPopup::~GraphButtonPopup()
{
    // Unregistering comes first, so that no parameter or language change reaches the popup while
    // its members are being destroyed.
    state.removeParameterListener (loudnessEnabledId, this);
    LocaleManager::getInstance().removeListener (this);
    // The look and feel is a member and goes before the Component base, which must not keep
    // pointing to it.
    setLookAndFeel (nullptr);
    // The members go in reverse order: the attachments before the buttons they hold.
}

juce::Button& GraphButtonPopup::getWindowButton (int index) noexcept
{
    // Hides from callers that the loudness button is stored apart from the others. The index is
    // not checked, so it has to be a valid button index.
    if (index == loudnessIndex)
        return *loudnessButton;
    return *windowButtons[(size_t) index];
}

void GraphButtonPopup::buttonClicked (juce::Button* button)
{
    if (button == closeButton.get())
    {
        // The popup does not hide itself. Its owner does, because the graphs button and the arrow
        // have to change along with it.
        if (onCloseRequested)
            onCloseRequested();
        return;
    }

    for (int i = 0; i < numWindowButtons; ++i)
    {
        if (button != &getWindowButton (i))
            continue;

        // The click has already flipped the toggle state when the listener runs, so the state read
        // here is the wanted one: on opens the window, off closes it. A parameter change that
        // reaches the button through its attachment takes the same path.
        if (button->getToggleState())
            processor.getAnalysisWindows().open (kindOf (i));
        else
            processor.getAnalysisWindows().close (kindOf (i));
        return;
    }
}

void GraphButtonPopup::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (parameterID != loudnessEnabledId || loudnessButton == nullptr)
        return;

    // Parameter listeners can be called off the message thread, so the switch is updated in a
    // posted message. The SafePointer covers a popup that is deleted before the message runs.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<GraphButtonPopup> (this), newValue]
        {
            if (safe == nullptr || safe->loudnessButton == nullptr)
                return;

            const auto on = newValue > 0.5f;
            // Acts only on a real difference, so a change that began at this switch stops here.
            if (on != safe->loudnessButton->getSwitchState())
            {
                safe->loudnessButton->setSwitchState (on, false);
                safe->loudnessButton->repaint();
            }
        });
}

void GraphButtonPopup::resized()
{
    for (auto* layer : { backdrop.get(), backdropOverlay.get() })
    {
        // The layers cover the whole popup and would hide the buttons if they were not at the
        // back.
        layer->setBounds (getLocalBounds());
        layer->toBack();
    }

    // A popup 296 wide leaves 280 inside the margins: two columns of 136 with a gap of 8. The
    // header takes 24 and the space under it 6, so the columns start at y 38.
    auto area = getLocalBounds().reduced (8);
    auto header = area.removeFromTop (24);
    closeButton->setBounds (header.removeFromRight (24));
    area.removeFromTop (6);

    // The left column takes its half first; after the gap is removed, whatever remains is the
    // right column, including an odd pixel.
    auto left = area.removeFromLeft (juce::jmin (area.getWidth(), (area.getWidth() - 8) / 2));
    area.removeFromLeft (8);
    auto right = area;

    const auto layOutColumn = [] (juce::Rectangle<int> column, int first, int count, auto&& buttonAt)
    {
        // The gap goes before each row but the first. From y 38 the five left rows start at 38,
        // 76, 114, 152 and 190, and the last one ends at 220.
        for (int i = 0; i < count; ++i)
        {
            if (i > 0)
                column.removeFromTop (rowGap);
            buttonAt (first + i).setBounds (column.removeFromTop (rowHeight));
        }
    };
    const auto buttonAt = [this] (int index) -> juce::Button& { return getWindowButton (index); };
    layOutColumn (left, 0, leftColumnRows, buttonAt);
    layOutColumn (right, leftColumnRows, numWindowButtons - leftColumnRows, buttonAt);
}

void GraphButtonPopup::localeChanged()
{
    // A posted change goes straight to applyLocale when it runs; on the message thread the call
    // falls through to it here.
    if (postUnlessMessageThread (*this, &GraphButtonPopup::applyLocale))
        return;
    applyLocale();
}

void GraphButtonPopup::applyLocale()
{
    auto& locale = LocaleManager::getInstance();

    // Here too the spectrogram is tested before its null table entry could be dereferenced. Adding
    // a button that is already a child does not move it; the call just makes sure it is visible.
    for (int i = 0; i < numWindowButtons - 1; ++i)
    {
        auto& button = *windowButtons[(size_t) i];
        button.setButtonText (i == spectrogramIndex ? locale.translate ("windowbuttonpanel_spectrogram")
                                                    : localizedText (*labelTables[i], state));
        addAndMakeVisible (button);
        button.setClickingTogglesState (true);
    }
    loudnessButton->setButtonText (localizedText (loudnessLabel, state));

    for (int i = 0; i < numWindowButtons; ++i)
    {
        // The button texts and the tooltips come from separate tables, but both skip the
        // spectrogram in the same way.
        getWindowButton (i).setTooltip (i == spectrogramIndex ? locale.translate ("tooltip_window_spectrogram")
                                                              : localizedTooltipText (*tooltipTables[i], state));
    }

    repaint();
}

void GraphButtonPopup::refreshTheme()
{
    closeButton->refreshTheme();
    for (auto& button : windowButtons)
        button->refreshTheme();
    loudnessButton->refreshTheme();
    repaint();
}

void GraphButtonPopup::registerDemoTargets (TargetRegistry& registry)
{
    // The registered callbacks hold this and raw button pointers, so they may be used only while
    // the popup exists.
    registry.registerPanel (TargetIds::panelGraphButtonPopup, this, "Analysis window buttons");
    registry.registerButton (
        "button.graphPopup.close", closeButton.get(),
        [this]
        {
            if (onCloseRequested)
                onCloseRequested();
        },
        "Close the window buttons");

    for (int i = 0; i < numWindowButtons; ++i)
    {
        auto* button = &getWindowButton (i);
        // The action triggers a real click, so the toggle state flips and buttonClicked opens or
        // closes the window just as for a user. The click is delivered asynchronously, so the
        // window has not changed yet when the action returns. The label is the button text at
        // registration.
        registry.registerButton (
            *windowButtonTargets[i], button, [button] { button->triggerClick(); }, button->getButtonText());
    }

    // Reads and sets the switch, not the toggle state; the window's own button target is
    // registered in the loop above.
    registry.registerToggle (
        "toggle.graphPopup.loudnessPower", loudnessButton.get(),
        [this] { return juce::var (loudnessButton->getSwitchState()); },
        [this] (const juce::var& value)
        {
            loudnessButton->setSwitchState ((bool) value, true);
            loudnessButton->repaint();
        },
        "Loudness measurement on or off");
}

//==============================================================================
WindowButtonPanel::WindowButtonPanel (juce::AudioProcessorValueTreeState& s, NEVOLimiterAudioProcessor& p)
    : RoundedPanelBase (15.0f), state (s), processor (p)
{
    setFillTransparent (true);
    LocaleManager::getInstance().addListener (this);

    graphsButton = std::make_unique<HorizontalButton> (localizedText (graphLabel, state));
    graphsButton->setClickingTogglesState (true);
    graphsButton->addListener (this);
    addAndMakeVisible (*graphsButton);

    arrowButton = std::make_unique<ArrowButtonComponent>();
    setArrowOpen (false);
    arrowButton->toggleButton.addListener (this);
    addAndMakeVisible (*arrowButton);

    // The popup is created hidden and without a parent. buttonClicked attaches it on the first
    // opening, when the panel is part of a window.
    popup = std::make_unique<GraphButtonPopup> (state, processor);
    popup->setVisible (false);
    // The popup's close button comes back here, so the panel can reset its own state along with
    // the popup.
    popup->onCloseRequested = [safe = juce::Component::SafePointer<WindowButtonPanel> (this)]
    {
        if (safe != nullptr)
            safe->hideGraphButtonPopup();
    };

    setOutlineThickness (1.4f);
    setLookAndFeel (&lookAndFeel);

    refreshTheme();
}

WindowButtonPanel::~WindowButtonPanel()
{
    // Runs while the popup and its attachments still exist, and leaves the parameters matching the
    // windows that are open at this point.
    syncGraphWindowButtonParameters (state, processor);
    LocaleManager::getInstance().removeListener (this);
    setLookAndFeel (nullptr);

    // The popup may hang on the top-level component rather than on this panel; deleting it here
    // takes it out of that parent.
    popup.reset();
    arrowButton.reset();
    graphsButton.reset();
}

void WindowButtonPanel::setArrowOpen (bool open)
{
    // An open popup is drawn as the arrow of an untoggled button, a closed one as a toggled one.
    arrowButton->setFixedDirection (open ? 1 : 0);
}

void WindowButtonPanel::hideGraphButtonPopup()
{
    // Each part of the open state is reset by hand, because the graphs button is changed without
    // notification and buttonClicked therefore does not run for it.
    popupOpen = false;
    graphsButton->setSelected (false, juce::dontSendNotification);
    setArrowOpen (false);
    arrowButton->repaint();
    popup->setVisible (false);
}

void WindowButtonPanel::buttonClicked (juce::Button* button)
{
    if (button == graphsButton.get())
    {
        // The button has flipped its own state by now, so popupOpen copies it instead of toggling
        // separately.
        popupOpen = graphsButton->getToggleState();
        setArrowOpen (popupOpen);

        if (! popupOpen)
        {
            popup->setVisible (false);
            return;
        }

        // The popup lies outside the panel's bounds and would be clipped as a child of it, so it
        // goes on the top-level component. The parent is compared at each opening because the
        // panel may have moved to another window since.
        auto* top = getTopLevelComponent();
        if (popup->getParentComponent() != top)
            top->addAndMakeVisible (*popup);

        // Has to come after popupOpen is set and the popup has a parent, since positionPopup does
        // nothing without both.
        positionPopup();
        popup->setVisible (true);
        popup->toFront (true);
        return;
    }

    // The arrow keeps no state of its own: it flips the graphs button with a notification, which
    // leads back into the branch above.
    if (button == &arrowButton->toggleButton)
        graphsButton->setSelected (! graphsButton->getToggleState(), juce::sendNotification);
}

void WindowButtonPanel::positionPopup()
{
    auto* parent = popup->getParentComponent();
    if (! popupOpen || parent == nullptr)
        return;

    // The panel's bounds are converted to the parent's coordinates. A panel at x 10, y 300 with
    // width 150 puts the popup at x 164 (160 plus the gap of 4) and y 58 (300 minus 242).
    const auto r = parent->getLocalArea (this, getLocalBounds());
    auto x = r.getRight() + popupGap;
    // If the popup would run past the right edge, it moves left until it ends at that edge and may
    // then cover the panel. In a parent narrower than the popup it starts at 0.
    if (x + GraphButtonPopup::popupWidth > parent->getWidth())
        x = juce::jmax (0, parent->getWidth() - GraphButtonPopup::popupWidth);
    // A panel less than 242 below the top of the parent gets its popup at y 0.
    const auto y = juce::jmax (0, r.getY() - popupRise);
    popup->setBounds (x, y, GraphButtonPopup::popupWidth, GraphButtonPopup::popupHeight);
}

void WindowButtonPanel::resized()
{
    // A panel of 100 by 40 gives a button at (5, 5) of 90 by 30, and an arrow of 20 by 20 at (71,
    // 10), centred in the button's height and 4 pixels from its right end.
    const auto w = juce::jmax (0, getWidth() - 10), h = juce::jmax (0, getHeight() - 10);
    const auto y0 = juce::jmax (0, (h - 30) / 2);
    graphsButton->setBounds (5, y0 + 5, w, 30);
    arrowButton->setBounds (w - 19, y0 + 10, 20, 20);
    // The arrow overlaps the button and must stay above it to be seen and clicked; false leaves
    // the keyboard focus where it is.
    arrowButton->toFront (false);
}

void WindowButtonPanel::localeChanged()
{
    if (postUnlessMessageThread (*this, &WindowButtonPanel::applyLocale))
        return;
    applyLocale();
}

void WindowButtonPanel::applyLocale()
{
    // Changes just the panel's own texts. The popup is registered with the LocaleManager itself
    // and updates on its own.
    graphsButton->setButtonText (localizedText (graphLabel, state));
    setArrowOpen (popupOpen);
    repaint();
}

void WindowButtonPanel::refreshTheme()
{
    graphsButton->refreshTheme();
    // The popup is not a child of this panel, so the refresh is passed on explicitly, also while
    // it is hidden.
    popup->refreshTheme();
    arrowButton->repaint();
    repaint();
}

void WindowButtonPanel::registerDemoTargets (TargetRegistry& registry)
{
    // Shared by the graphs button, the arrow and the state target below, so that they open the
    // popup through the same path as a user's click.
    const auto toggleGraphs = [this]
    { graphsButton->setSelected (! graphsButton->getToggleState(), juce::sendNotification); };

    registry.registerPanel (TargetIds::panelWindowButton, this, "Analysis window buttons");
    registry.registerButton (TargetIds::buttonWindowButtonGraphsToggle, graphsButton.get(), toggleGraphs,
                             "Open or close the window buttons");
    registry.registerButton ("button.windowButton.arrow", arrowButton.get(), toggleGraphs,
                             "Open or close the window buttons");
    registry.registerValueTarget (
        TargetIds::stateGraphsPopupVisible, this, [this] { return juce::var (popupOpen ? 1.0 : 0.0); },
        [this, toggleGraphs] (const juce::var& value)
        {
            // Values above 0.5 mean open. A request for the state the popup is already in does
            // nothing, so setting the same value twice does not toggle it back.
            const auto open = (double) value > 0.5;
            if (open && ! popupOpen)
                toggleGraphs();
            else if (! open && popupOpen)
                hideGraphButtonPopup();
        },
        "Whether the window buttons are shown", "state");
    // The popup's targets are registered even while it is closed and possibly not yet attached to
    // a window.
    popup->registerDemoTargets (registry);
}

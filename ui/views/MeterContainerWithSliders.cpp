#include "ui/views/MeterContainerWithSliders.h"

#include "core/NEVOLimiterAudioProcessor.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/ThemeColours.h"

#include <cmath>

namespace
{
LanguageTextArray inputTitles { "INPUT", "ВХОД", "入力", "ENTRADA", "EINGANG", "ENTRADA", "ENTRÉE" };
LanguageTextArray outputTitles { "OUTPUT", "ВЫХОД", "出力", "SAÍDA", "AUSGANG", "SALIDA", "SORTIE" };
LanguageTextArray reductionColumnTitles { "GR", "GR", "GR", "GR", "GR", "GR", "GR" };
LanguageTextArray reductionRowTitles { "GAIN REDUCTION", "ПОНИЖЕНИЕ УСИЛЕНИЯ",    "ゲインリダクション",
                                       "REDUÇÃO GANHO",  "VERSTÄRKUNGSREDUKTION", "REDUCCIÓN DE GANANCIA",
                                       "RÉDUCTION GAIN" };
LanguageTextArray inputTooltips {
    "Input metering. Displays pre\u2011processing signal level with peak and RMS readouts.",
    "Индикатор входного уровня. Отображает уровень сигнала до обработки с показаниями пика и RMS.",
    "入力メータリング。処理前の信号レベルをピーク値とRMSで表示します。",
    "Medição de entrada. Exibe o nível do sinal antes do processamento com leituras de pico e RMS.",
    "Eingangs\u2011Metering. Zeigt den Signalpegel vor der Verarbeitung mit Peak\u2011 und RMS\u2011Anzeigen.",
    "Medición de entrada. Muestra el nivel de la señal antes del procesamiento con lecturas de pico y RMS.",
    "Mesure d\u2019entrée. Affiche le niveau du signal avant traitement avec lectures de crête (peak) et RMS."
};
LanguageTextArray outputTooltips {
    "Output metering. Displays post\u2011processing signal level with final peak and RMS readouts.",
    "Индикатор выходного уровня. Отображает уровень сигнала после обработки с итоговыми значениями пика и RMS.",
    "出力メータリング。処理後の信号レベルを最終ピーク値とRMSで表示します。",
    "Medição de saída. Exibe o nível do sinal após o processamento com leituras finais de pico e RMS.",
    "Ausgangs\u2011Metering. Zeigt den Signalpegel nach der Verarbeitung mit finalen Peak\u2011 und RMS\u2011Anzeigen.",
    "Medición de salida. Muestra el nivel de la señal tras el procesamiento con lecturas finales de pico y RMS.",
    "Mesure de sortie. Affiche le niveau du signal après traitement avec lectures finales de crête et RMS."
};

const char* const badgeTooltip = "True Peak - maximum sample value including inter-sample peaks (dBTP)";

float toDb (float x) noexcept
{
    const auto magnitude = std::abs (x);
    return magnitude > 0.0f ? juce::jmax (20.0f * std::log10 (magnitude), -100.0f) : -100.0f;
}
} // namespace

//==============================================================================
namespace MeterData
{
void resetValues (std::array<float, 18>& values) noexcept
{
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = i < 12 ? -100.0f : 0.0f;
}

void update (NEVOLimiterAudioProcessor& processor, bool auxiliary, int ringSlot, std::array<float, 18>& values) noexcept
{
    if (auto* engine = processor.visualizationEngine.get())
    {
        if (const auto* results = engine->getResults())
        {
            const auto& block = results->metering[auxiliary ? 2u : 1u];
            if (block.isUpdated())
            {
                for (int i = 0; i < 4; ++i)
                {
                    values[(size_t) i] = block.load (i);
                    values[(size_t) (6 + i)] = block.load (4 + i);
                    values[(size_t) (12 + i)] = block.load (8 + i);
                }
                values[4] = values[2];
                values[5] = values[3];
                values[10] = values[8];
                values[11] = values[9];
                values[16] = values[14];
                values[17] = values[15];
                return;
            }
        }
    }

    auto& ring = processor.meteringRing;
    std::array<float, 4> maxima { -100.0f, -100.0f, -100.0f, -100.0f };
    const auto n = juce::jmin (ring.getNumAvailable (ringSlot), 1024);
    for (int i = 0; i < n; ++i)
    {
        MeteringFrame frame;
        if (! ring.read (ringSlot, &frame, 1))
            break;
        maxima[0] = juce::jmax (maxima[0], toDb (frame.inputLeft));
        maxima[1] = juce::jmax (maxima[1], toDb (frame.inputRight));
        maxima[2] = juce::jmax (maxima[2], toDb (frame.outputLeft));
        maxima[3] = juce::jmax (maxima[3], toDb (frame.outputRight));
    }
    values[0] = maxima[0];
    values[1] = maxima[1];
    values[6] = maxima[2];
    values[7] = maxima[3];
}

juce::String inputTitle (juce::AudioProcessorValueTreeState& tree) { return localizedText (inputTitles, tree); }
juce::String outputTitle (juce::AudioProcessorValueTreeState& tree) { return localizedText (outputTitles, tree); }
juce::String reductionTitle (juce::AudioProcessorValueTreeState& tree, bool rowForm)
{
    return localizedText (rowForm ? reductionRowTitles : reductionColumnTitles, tree);
}
juce::String inputTooltip (juce::AudioProcessorValueTreeState& tree)
{
    return localizedTooltipText (inputTooltips, tree);
}
juce::String outputTooltip (juce::AudioProcessorValueTreeState& tree)
{
    return localizedTooltipText (outputTooltips, tree);
}
} // namespace MeterData

//==============================================================================
MeterSectionWithSlider::MeterSectionWithSlider (const juce::String& titleIn, Getter l1, Getter r1, Getter l2, Getter r2,
                                                Getter l3, Getter r3, juce::AudioProcessorValueTreeState* tree,
                                                const juce::String& parameterId, bool noOverWarningIn, bool invertedIn,
                                                const juce::String& badge)
    : MeterSectionBase (titleIn, { std::move (l1), std::move (l2), std::move (l3) },
                        { std::move (r1), std::move (r2), std::move (r3) }, tree, parameterId, noOverWarningIn,
                        invertedIn, badge.isEmpty(), false, false),
      badgeText (badge)
{
    badgeLabel.setFont (makeFont (12.0f, true));
    badgeLabel.setJustificationType (juce::Justification::centred);
    badgeLabel.setBorderSize ({});
    badgeLabel.setColour (juce::Label::textColourId, ThemeColours::primaryText);
    badgeLabel.setTooltip (badgeTooltip);
    if (badgeText.isNotEmpty())
    {
        badgeLabel.setText (badgeText, juce::dontSendNotification);
        addAndMakeVisible (badgeLabel);
    }
}

void MeterSectionWithSlider::setTitle (const juce::String& newTitle)
{
    title = newTitle;
    titleLabel.setText (title, juce::dontSendNotification);
    updateValueText (true);
    resized();
}

void MeterSectionWithSlider::setBadgeText (const juce::String& text)
{
    badgeText = text;
    if (text.isNotEmpty())
    {
        badgeLabel.setText (text, juce::dontSendNotification);
        repaint();
    }
}

void MeterSectionWithSlider::setRowToggleCallback (std::function<void()> callback)
{
    installArrowCallback (std::move (callback), true);
}

void MeterSectionWithSlider::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto titleH = juce::jmin (20, h);
    auto rest = h - titleH;

    if (arrowCallback && arrowButton != nullptr)
        arrowButton->setBounds (w - juce::jmin (26, w) + 2, (titleH - 24) / 2, 24, 24);

    const auto titleW = textWidth (titleFont(), title) + 10;
    titleLabel.setBounds (w / 2 - titleW / 2, 0, titleW, titleH);

    auto y = titleH;
    if (hasParameter)
    {
        const auto vh = juce::jmin (rest, 18);
        valueLabel.setBounds (0, titleH, w, vh);
        y += vh;
        rest -= vh;
    }

    const auto gap = juce::jmin (rest, 2);
    rest -= gap;
    const auto top = y + gap;
    const auto readoutH = juce::jmin (rest, 25);
    const auto barH = rest - readoutH;
    const auto readoutY = top + barH;

    const auto w0 = juce::jmin (48, w);
    const auto x1 = w0 + juce::jmin (5, w - w0);
    const auto w1 = juce::jmin (48, w - x1);

    meter.setBounds (0, 0, w, h);
    scale.setBounds (0, top, w, barH);

    if ((hasParameter || trackOnly) && slider != nullptr)
        slider->setBounds ((x1 + w0) / 2 - 10, top + 15, 20, barH - 40);

    meter.barArea = { juce::Rectangle<int> (0, top, w0, barH), juce::Rectangle<int> (x1, top, w1, barH) };
    if (badgeText.isEmpty())
        meter.readoutArea = { juce::Rectangle<int> (0, readoutY, w0, readoutH),
                              juce::Rectangle<int> (x1, readoutY, w1, readoutH) };
    else
    {
        meter.readoutArea = {};
        badgeLabel.setBounds (0, readoutY, juce::jmin (101, w), readoutH);
    }
}

//==============================================================================
MeterContainerWithSliders::MeterContainerWithSliders (const juce::String&, NEVOLimiterAudioProcessor& p,
                                                      juce::AudioProcessorValueTreeState& tree, juce::LookAndFeel*,
                                                      Source sourceIn)
    : RoundedPanelBase (15.0f), source (sourceIn), processor (p), apvts (tree)
{
    setOutlineThickness (1.4f);
    setFillTransparent (true);
    MeterData::resetValues (meterValues);

    LocaleManager::getInstance().addListener (this);
    Theme::ThemeManager::getInstance().addChangeListener (this);

    if (source == Source::main)
        processor.setRegisteredMeterContainer (this);

    const auto getter = [this] (size_t index) { return [this, index] { return meterValues[index]; }; };
    const auto make = [&] (const juce::String& title, size_t first, juce::AudioProcessorValueTreeState* t,
                           const juce::String& id, bool flag)
    {
        return std::make_unique<MeterSectionWithSlider> (title, getter (first), getter (first + 1), getter (first + 2),
                                                         getter (first + 3), getter (first + 4), getter (first + 5), t,
                                                         id, flag, flag, juce::String());
    };

    inputSection = make ("INPUT", 0, &apvts, "input", false);
    addAndMakeVisible (*inputSection);
    outputSection = make ("OUTPUT", 6, &apvts, "output", false);
    addAndMakeVisible (*outputSection);
    reductionSection = make (MeterData::reductionTitle (apvts, false), 12, nullptr, {}, true);
    addAndMakeVisible (*reductionSection);
    reductionSection->showSliderTrackOnly();

    inputLock = std::make_unique<LockButtonComponent>();
    inputLock->attachToParameter (apvts, "input_lock");
    inputLock->setTooltip ("Lock Input Gain during preset loading");
    addAndMakeVisible (*inputLock);
    outputLock = std::make_unique<LockButtonComponent>();
    outputLock->attachToParameter (apvts, "output_lock");
    outputLock->setTooltip ("Lock Output Gain during preset loading");
    addAndMakeVisible (*outputLock);

    if (source == Source::auxiliary)
        startTimer (16);
}

MeterContainerWithSliders::~MeterContainerWithSliders()
{
    stopTimer();
    LocaleManager::getInstance().removeListener (this);
    Theme::ThemeManager::getInstance().removeChangeListener (this);
    if (source == Source::main)
        processor.setRegisteredMeterContainer (nullptr);
    inputLock.reset();
    outputLock.reset();
    reductionSection.reset();
    outputSection.reset();
    inputSection.reset();
}

int MeterContainerWithSliders::getRingSlot() const noexcept { return source == Source::main ? 0 : 2; }

void MeterContainerWithSliders::updateMeterValues()
{
    MeterData::update (processor, source == Source::auxiliary, getRingSlot(), meterValues);
}

void MeterContainerWithSliders::refreshIfEnabled()
{
    if (! displayEnabled)
        return;
    updateMeterValues();
    for (auto* section : { inputSection.get(), outputSection.get(), reductionSection.get() })
        section->refreshDisplay();
}

void MeterContainerWithSliders::timerCallback() { refreshIfEnabled(); }

void MeterContainerWithSliders::setDisplayEnabled (bool enabled)
{
    displayEnabled = enabled;
    for (auto* section : { inputSection.get(), outputSection.get(), reductionSection.get() })
        section->setDisplayEnabled (enabled);
}

void MeterContainerWithSliders::resetMeterState()
{
    if (getParentComponent() == nullptr)
        return;
    MeterData::resetValues (meterValues);
    for (auto* section : { inputSection.get(), outputSection.get(), reductionSection.get() })
        section->refreshDisplay();
    if (displayEnabled)
        repaint();
}

void MeterContainerWithSliders::setRowToggleCallback (std::function<void()> callback)
{
    rowToggleCallback = callback;
    reductionSection->setRowToggleCallback (std::move (callback));
}

void MeterContainerWithSliders::localeChanged()
{
    inputSection->setTitle (MeterData::inputTitle (apvts));
    outputSection->setTitle (MeterData::outputTitle (apvts));
    reductionSection->setTitle (MeterData::reductionTitle (apvts, false));
    inputSection->setSliderTooltip (MeterData::inputTooltip (apvts));
    outputSection->setSliderTooltip (MeterData::outputTooltip (apvts));
    repaint();
}

void MeterContainerWithSliders::refreshTheme()
{
    for (auto* section : { inputSection.get(), outputSection.get(), reductionSection.get() })
        section->refreshTheme();
    inputLock->repaint();
    outputLock->repaint();
    repaint();
}

void MeterContainerWithSliders::changeListenerCallback (juce::ChangeBroadcaster* broadcaster)
{
    if (broadcaster == &Theme::ThemeManager::getInstance())
        refreshTheme();
}

void MeterContainerWithSliders::resized()
{
    auto w = getWidth(), h = getHeight();
    int mx = 0, my = 0;
    if (source == Source::auxiliary)
    {
        mx = juce::jmin (w, 10);
        my = juce::jmin (h, 10);
        w -= mx;
        h -= my + juce::jmin (h - my, 10);
    }
    w = juce::jmax (w, 0);

    const auto w1 = juce::jmin (w, 101);
    inputSection->setBounds (mx, my, w1, h);
    const auto g1 = juce::jmin (w - w1, 6);
    const auto x2 = mx + w1 + g1;
    const auto w2 = juce::jmin (w - w1 - g1, 101);
    outputSection->setBounds (x2, my, w2, h);
    const auto rest = w - w1 - g1 - w2;
    const auto g2 = juce::jmin (rest, 6);
    reductionSection->setBounds (x2 + w2 + g2, my, juce::jmin (rest - g2, 101), h);

    inputLock->setBounds (mx + 3, my + 4, 18, 18);
    outputLock->setBounds (x2 + 3, my + 4, 18, 18);
}

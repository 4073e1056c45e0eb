/*
 * Holds what the level-meter panels share: the 18 meter values, their source, and the upkeep of
 * three sections and two locks. On each refresh the values come from the visualization engine's
 * results or, failing that, from peaks over the metering ring; the sections then read them through
 * getter() closures. Without audio flow the rest values are shown instead. A subclass owns the
 * sections and must hand them to addSections() before a refresh, a language change or a theme
 * change reaches the panel, since those handlers use the sections and locks unchecked.
 */
#include "ui/views/MeterPanelBase.h"

#include "core/NEVOLimiterAudioProcessor.h"
#include "core/AnalysisTaps.h"
#include "core/AudioFlowWatch.h"
#include "ui/foundation/LanguageTexts.h"
#include "core/MainParameterTable.h"

#include <cmath>

namespace
{
// The title and tooltip arrays all list their texts in one language order: English, Russian,
// Japanese, Portuguese, German, Spanish, French. A text put in another place would show up under
// the wrong language.
LanguageTextArray inputTitles { "INPUT", "ВХОД", "入力", "ENTRADA", "EINGANG", "ENTRADA", "ENTRÉE" };
LanguageTextArray outputTitles { "OUTPUT", "ВЫХОД", "出力", "SAÍDA", "AUSGANG", "SALIDA", "SORTIE" };
LanguageTextArray reductionColumnTitles { "GR", "GR", "GR", "GR", "GR", "GR", "GR" };
LanguageTextArray reductionRowTitles { "GAIN REDUCTION", "ПОНИЖЕНИЕ УСИЛЕНИЯ",    "ゲインリダクション",
                                       "REDUÇÃO GANHO",  "VERSTÄRKUNGSREDUKTION", "REDUCCIÓN DE GANANCIA",
                                       "RÉDUCTION GAIN" };
// The sliders set the gains (-20 to +20 dB, gliding); each meter reads the level after its gain.
LanguageTextArray inputTooltips {
    "Input gain, -20 to +20\u00a0dB, applied before processing; a change glides in smoothly. "
    "The meter shows the level after this gain, with peak and RMS readouts.",
    "Входное усиление, от -20 до +20\u00a0дБ, перед обработкой; изменения применяются плавно. "
    "Индикатор показывает уровень после этого усиления, с показаниями пика и RMS.",
    "入力ゲイン（-20〜+20\u00a0dB、処理の前に適用）。"
    "変更は滑らかに反映されます。"
    "メーターはこのゲイン適用後のレベルをピーク値とRMSで表示します。",
    "Ganho de entrada, de -20 a +20\u00a0dB, aplicado antes do processamento; as mudanças entram suavemente. "
    "O medidor mostra o nível após esse ganho, com leituras de pico e RMS.",
    "Eingangsverstärkung, -20 bis +20\u00a0dB, vor der Verarbeitung; Änderungen werden sanft übergeblendet. "
    "Die Anzeige zeigt den Pegel nach dieser Verstärkung mit Peak\u2011 und RMS\u2011Werten.",
    "Ganancia de entrada, de -20 a +20\u00a0dB, aplicada antes del procesamiento; los cambios se aplican de forma "
    "suave. El medidor muestra el nivel tras esta ganancia, con lecturas de pico y RMS.",
    "Gain d\u2019entrée, de -20 à +20\u00a0dB, appliqué avant le traitement ; les changements s\u2019appliquent "
    "en douceur. L\u2019indicateur affiche le niveau après ce gain, avec lectures de crête et RMS."
};
LanguageTextArray outputTooltips {
    "Output gain, -20 to +20\u00a0dB, applied after processing; a change glides in smoothly. "
    "The meter shows the final level after this gain, with peak and RMS readouts.",
    "Выходное усиление, от -20 до +20\u00a0дБ, после обработки; изменения применяются плавно. "
    "Индикатор показывает итоговый уровень после этого усиления, с показаниями пика и RMS.",
    "出力ゲイン（-20〜+20\u00a0dB、処理の後に適用）。"
    "変更は滑らかに反映されます。"
    "メーターはこのゲイン適用後の最終レベルをピーク値とRMSで表示します。",
    "Ganho de saída, de -20 a +20\u00a0dB, aplicado após o processamento; as mudanças entram suavemente. "
    "O medidor mostra o nível final após esse ganho, com leituras de pico e RMS.",
    "Ausgangsverstärkung, -20 bis +20\u00a0dB, nach der Verarbeitung; Änderungen werden sanft übergeblendet. "
    "Die Anzeige zeigt den finalen Pegel nach dieser Verstärkung mit Peak\u2011 und RMS\u2011Werten.",
    "Ganancia de salida, de -20 a +20\u00a0dB, aplicada después del procesamiento; los cambios se aplican de forma "
    "suave. El medidor muestra el nivel final tras esta ganancia, con lecturas de pico y RMS.",
    "Gain de sortie, de -20 à +20\u00a0dB, appliqué après le traitement ; les changements s\u2019appliquent "
    "en douceur. L\u2019indicateur affiche le niveau final après ce gain, avec lectures de crête et RMS."
};

// Turns a linear sample into decibels with a floor of -100: 1.0 gives 0, 0.5 about -6 and 0 gives
// -100. The comparison also sends a NaN to the floor, as NaN > 0 is false.
float toDb (float x) noexcept
{
    const auto magnitude = std::abs (x);
    return magnitude > 0.0f ? juce::jmax (20.0f * std::log10 (magnitude), -100.0f) : -100.0f;
}
} // namespace

//==============================================================================
namespace MeterData
{
// The array is three groups of six, each made of left/right pairs. The first two groups hold
// levels (input from 0, output from 6) and rest at -100; the group from 12 rests at 0.
void resetValues (std::array<float, 18>& values) noexcept
{
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = i < 12 ? -100.0f : 0.0f;
}

// Tries the engine's block first and returns once it is copied. With no engine, no results or no
// update in the block, it falls through to the ring, which can supply only the peaks.
void update (AnalysisTaps& taps, bool auxiliary, int ringSlot, std::array<float, 18>& values) noexcept
{
    if (auto* engine = taps.getVisualizationEngine())
    {
        if (const auto* results = engine->getResults())
        {
            const auto& block = results->metering[auxiliary ? 2u : 1u];
            if (block.isUpdated())
            {
                // The block holds three runs of four, spread here over groups of six: for i = 2,
                // items 2, 6 and 10 go to values 2, 8 and 14.
                for (int i = 0; i < 4; ++i)
                {
                    values[(size_t) i] = block.load (i);
                    values[(size_t) (6 + i)] = block.load (4 + i);
                    values[(size_t) (12 + i)] = block.load (8 + i);
                }
                // The block has no items of its own for the third pair of each group, so that pair
                // repeats the second: 4 and 5 copy 2 and 3.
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

    auto& ring = taps.getMeteringRing();
    std::array<float, 4> maxima { -100.0f, -100.0f, -100.0f, -100.0f };
    // At most 1024 frames are read per call, which bounds the work on the message thread after a
    // long pause.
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
    // Just the first pair of the input and output groups is written; the other 14 values keep what
    // they had. With no frame to read, these four become -100.
    values[0] = maxima[0];
    values[1] = maxima[1];
    values[6] = maxima[2];
    values[7] = maxima[3];
}

juce::String inputTitle (juce::AudioProcessorValueTreeState& tree) { return localizedText (inputTitles, tree); }
juce::String outputTitle (juce::AudioProcessorValueTreeState& tree) { return localizedText (outputTitles, tree); }
// The row form has room for the full words; the column form uses the short "GR" in every language.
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
MeterPanelBase::MeterPanelBase (NEVOLimiterAudioProcessor& p, juce::AudioProcessorValueTreeState& tree, Source sourceIn,
                                int ringSlotIn, bool rowFormIn, Registration registrationIn)
    : RoundedPanelBase (15.0f), source (sourceIn), processor (p), apvts (tree), ringSlot (ringSlotIn),
      rowForm (rowFormIn), registration (registrationIn)
{
    setOutlineThickness (1.4f);
    setFillTransparent (true);
    setSurfaceCached (true); // an outline around meters repainted every frame
    MeterData::resetValues (meterValues);
    // The engine may be absent, in which case the panel runs on the ring alone.
    if (auto* engine = processor.getAnalysisTaps().getVisualizationEngine())
        hubConsumer = engine->registerConsumer (VisualizationEngine::meteringResults);

    LocaleManager::getInstance().addListener (this);
    Theme::ThemeManager::getInstance().addChangeListener (this);
}

MeterPanelBase::~MeterPanelBase()
{
    // Members of the subclass, among them the sections, are already destroyed when this body runs,
    // so `sections` points at dead objects. The timer and both listeners therefore have to be cut
    // off before anything can call back into the panel.
    stopTimer();
    LocaleManager::getInstance().removeListener (this);
    Theme::ThemeManager::getInstance().removeChangeListener (this);
    // Clears the pointer the processor was given in addSections(), which would otherwise outlive
    // the panel.
    if (registration != nullptr)
        (processor.*registration) (nullptr);
    inputLock.reset();
    outputLock.reset();
}

// The closure reads the current value at each call, not the one at creation. It captures `this`,
// so it must not be called after the panel is gone, and the index must be below 18 as nothing
// checks it.
MeterSectionBase::Getter MeterPanelBase::getter (size_t index)
{
    return [this, index] { return meterValues[index]; };
}

// The order matters: localeChanged() and placeLocks() take index 0 as input, 1 as output and 2 as
// reduction.
void MeterPanelBase::addSections (MeterSectionBase& input, MeterSectionBase& output, MeterSectionBase& reduction)
{
    sections = { &input, &output, &reduction };
    for (auto* section : sections)
        addAndMakeVisible (*section);
    reduction.showSliderTrackOnly();
    // Room for the lock as placeLocks() sets it: 3 to its left, 18 for its width and 2 after it,
    // 23 in all. Change these together.
    input.titleLeftInset = output.titleLeftInset = 3 + 18 + 2;

    inputLock = std::make_unique<LockButtonComponent>();
    inputLock->attachToParameter (apvts, ParamId::inputLock);
    inputLock->setTooltip (tr ("metercontainer_input_lock_tooltip"));
    addAndMakeVisible (*inputLock);
    outputLock = std::make_unique<LockButtonComponent>();
    outputLock->attachToParameter (apvts, ParamId::outputLock);
    outputLock->setTooltip (tr ("metercontainer_output_lock_tooltip"));
    addAndMakeVisible (*outputLock);

    // Registration and the timer come last, so that a refresh started by either finds the sections
    // and locks in place.
    if (registration != nullptr)
        (processor.*registration) (this);
    if (source == Source::auxiliary)
        startTimer (16);
}

void MeterPanelBase::updateMeterValues()
{
    MeterData::update (processor.getAnalysisTaps(), source == Source::auxiliary, ringSlot, meterValues);
}

// One tick: values first, then the sections. The sections are refreshed without audio too, or they
// would stay at the last levels.
void MeterPanelBase::refreshIfEnabled()
{
    if (! displayEnabled)
        return;
    if (processor.getAudioFlowWatch().check())
        updateMeterValues();
    else
        showNoAudio();
    for (auto* section : sections)
        section->refreshDisplay();
}

void MeterPanelBase::showNoAudio()
{
    // The rest values, whatever the hub published last; and the ring's frames from before the stop are
    // not shown when audio returns.
    MeterData::resetValues (meterValues);
    processor.getAnalysisTaps().getMeteringRing().skipBacklog (ringSlot);
}

void MeterPanelBase::timerCallback() { refreshIfEnabled(); }

// The timer of an auxiliary panel keeps running when disabled; its ticks return at once in
// refreshIfEnabled().
void MeterPanelBase::setDisplayEnabled (bool enabled)
{
    displayEnabled = enabled;
    // Read only while shown: the hub's threads rest when no one reads.
    if (auto* engine = processor.getAnalysisTaps().getVisualizationEngine())
        engine->keepRegistered (hubConsumer, enabled, VisualizationEngine::meteringResults);
    for (auto* section : sections)
        section->setDisplayEnabled (enabled);
}

// Does nothing while the panel has no parent. The stored values and the sections are reset even
// when the display is disabled; only the repaint depends on it.
void MeterPanelBase::resetMeterState()
{
    if (getParentComponent() == nullptr)
        return;
    MeterData::resetValues (meterValues);
    for (auto* section : sections)
        section->refreshDisplay();
    if (displayEnabled)
        repaint();
}

void MeterPanelBase::localeChanged()
{
    sections[0]->setTitle (MeterData::inputTitle (apvts));
    sections[1]->setTitle (MeterData::outputTitle (apvts));
    sections[2]->setTitle (MeterData::reductionTitle (apvts, rowForm));
    // Only input and output get a slider tooltip, as the reduction section shows just a slider
    // track.
    sections[0]->setSliderTooltip (MeterData::inputTooltip (apvts));
    sections[1]->setSliderTooltip (MeterData::outputTooltip (apvts));
    for (auto* section : sections)
        section->refreshTexts();
    inputLock->setTooltip (tr ("metercontainer_input_lock_tooltip"));
    outputLock->setTooltip (tr ("metercontainer_output_lock_tooltip"));
    repaint();
}

void MeterPanelBase::refreshTheme()
{
    for (auto* section : sections)
        section->refreshTheme();
    inputLock->repaint();
    outputLock->repaint();
    repaint();
}

void MeterPanelBase::changeListenerCallback (juce::ChangeBroadcaster* broadcaster)
{
    if (broadcaster == &Theme::ThemeManager::getInstance())
        refreshTheme();
}

// The third argument is true while the surface is an outline alone, with a transparent fill and no
// glass. drawSurfaceImage() passes the same condition, and the two must agree.
void MeterPanelBase::paint (juce::Graphics& g)
{
    outlineCoverage.paintSurface (g, *this, fillTransparent && ! glassEnabled, cornerRadius, outlineThickness);
}

void MeterPanelBase::drawSurfaceImage (juce::Graphics& g, const juce::Image& image, float scale)
{
    // A false result means the image was not drawn here, so the base class draws it.
    if (! outlineCoverage.drawSurfaceImage (g, *this, image, scale, fillTransparent && ! glassEnabled, cornerRadius,
                                            outlineThickness))
        RoundedPanelBase::drawSurfaceImage (g, image, scale);
}

// An auxiliary panel keeps 10 pixels free at the left, top and bottom but none at the right: 335
// by 200 gives an area at 10, 10 of 325 by 180. Each margin is capped by what is left, so a height
// of 15 yields 0 and not -5.
juce::Rectangle<int> MeterPanelBase::getSectionArea() const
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
    return { mx, my, juce::jmax (w, 0), h };
}

// Call this after the sections have their bounds, because the locks are set relative to them: an
// output section at x = 107 puts its lock at 110.
void MeterPanelBase::placeLocks (int top)
{
    inputLock->setBounds (sections[0]->getX() + 3, sections[0]->getY() + top, 18, 18);
    outputLock->setBounds (sections[1]->getX() + 3, sections[1]->getY() + top, 18, 18);
}

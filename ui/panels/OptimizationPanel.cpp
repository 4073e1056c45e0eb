/*
 * Shows the audio processor's load, timing, latency and fault counters as rows of text with one
 * status line. readFigures copies the figures into a snapshot, and updateStatusText turns that
 * snapshot into texts and colours, so one refresh works from one set of values. Each refresh also
 * writes back to the processor whether audio has stalled. The two buttons reset separate groups of
 * figures. The same labels are placed by layoutWide or layoutCompact, and the side caption is
 * painted only in the wide layout.
 */
#include "ui/panels/OptimizationPanel.h"

#include "core/NEVOLimiterAudioProcessor.h"
#include "core/ProcessingFigures.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/MessageThreadPost.h"
#include "ui/foundation/TargetRegistry.h"
#include "ui/foundation/ThemeColours.h"

namespace
{
// clang-format off
LanguageTextArray cpuLoadTexts { "CPU Load", "Загрузка CPU", "CPU負荷", "Carga CPU", "CPU Last", "Carga CPU", "Charge CPU" };
// As with the other text arrays here, the order is English, Russian, Japanese, Portuguese, German,
// Spanish, French and must be kept.
LanguageTextArray peakTexts { "Peak CPU", "Пиковый CPU", "ピークCPU", "CPU Pico", "Spitzen CPU", "CPU Pico", "CPU Crête" };
LanguageTextArray averageTexts { "Avg CPU", "Средний CPU", "平均CPU", "CPU Médio", "Ø CPU", "CPU Prom", "CPU Moyen" };
LanguageTextArray blockTimeTexts { "Block Time", "Время Блока", "ブロック時間", "Tempo Bloco", "Block Zeit", "Tiempo Bloque", "Temps Bloc" };
LanguageTextArray bufferTexts { "Buffer Util", "Использование Буфера", "バッファ使用率", "Util Buffer", "Puffer Ausl.", "Util Buffer", "Util Tampon" };
LanguageTextArray dropoutTexts { "Dropouts", "Выпадения", "ドロップアウト", "Falhas", "Aussetzer", "Cortes", "Décrochages" };
LanguageTextArray spikeTexts { "Spikes", "Всплески", "スパイク", "Picos", "Spitzen", "Picos", "Pics" };
LanguageTextArray overrunTexts { "Overruns", "Переполнения", "オーバーラン", "Sobrecargas", "Überläufe", "Sobrecarga", "Débordements" };
// Seen only until the first refresh, which builds its own OK line with figures in it.
LanguageTextArray initialStatusTexts { "Audio Status: OK", "Состояние Аудио: OK", "オーディオ状態：OK", "Estado Áudio: OK",
                                       "Audiostatus: OK", "Estado Audio: OK", "État Audio : OK" };
LanguageTextArray resetTexts { "Reset", "Сброс", "リセット", "Redefinir", "Zurücksetzen", "Restablecer", "Réinitialiser" };
LanguageTextArray sideCaptionTexts { "BACKGROUND", "ФОН", "背景", "FUNDO", "HINTERGRUND", "FONDO", "ARRIÈRE-PLAN" };
LanguageTextArray overloadTexts { "Audio Status: GLITCH DETECTED", "Состояние Аудио: СБОЙ ОБНАРУЖЕН", "オーディオ状態：グリッチを検出",
                                  "Estado Áudio: FALHA DETECTADA", "Audio Status: STÖRUNG ERKANNT", "Estado Audio: FALLA DETECTADA",
                                  "État Audio : PROBLÈME DÉTECTÉ" };
LanguageTextArray issuesTexts { "Audio Status: ISSUES DETECTED", "Состояние Аудио: ПРОБЛЕМЫ ОБНАРУЖЕНЫ", "オーディオ状態：問題を検出",
                                "Estado Áudio: PROBLEMAS DETECTADOS", "Audio Status: PROBLEME ERKANNT", "Estado Audio: PROBLEMAS DETECTADOS",
                                "État Audio : PROBLÈMES DÉTECTÉS" };
// clang-format on

// The titles by row; the latency row's title is a translation key.
const LanguageTextArray* const rowTitles[] { &cpuLoadTexts, &peakTexts,    &averageTexts, &blockTimeTexts, &bufferTexts,
                                             nullptr,       &dropoutTexts, &spikeTexts,   &overrunTexts };
// Indexed by row exactly like rowTitles, so a new row needs an entry at the same place in both.
// The "-" belongs to the latency row, whose title entry is null.
const char* const initialValues[] { "0.0%", "0.0%", "0.0%", "0.00ms", "0.0%", "-", "0", "0", "0" };

// The limit itself is still accepted: 100 silent blocks in a row change nothing, the 101st turns
// the status to SILENT.
constexpr juce::uint64 silentBlocksLimit = 100;

juce::String fixed (double value, int decimals) { return juce::String (value, decimals); }
} // namespace

// The clock is kept as a function, nowMs, with JUCE's millisecond counter as its default, so the
// stall check can run on another time source.
OptimizationPanel::OptimizationPanel (juce::AudioProcessorValueTreeState& state, NEVOLimiterAudioProcessor& p)
    : RoundedPanelBase (15.0f), nowMs ([] { return juce::Time::getMillisecondCounter(); }), parameters (state),
      processor (p)
{
    for (auto* button : { &resetGlitchButton, &resetCpuButton })
    {
        const auto text = localizedText (resetTexts, parameters);
        button->setStateTexts (text, text);
    }
    setFillTransparent (true);
    LocaleManager::getInstance().addListener (this);
    setOutlineThickness (1.4f);
    setLookAndFeel (&lookAndFeel);

    for (int row = 0; row < numRows; ++row)
    {
        // A null entry in rowTitles means that the title comes from the translation files;
        // applyTitles follows the same rule.
        addLabel (titles[(size_t) row],
                  rowTitles[row] != nullptr ? localizedText (*rowTitles[row], parameters)
                                            : tr ("optimizationpanel_latency"),
                  false);
        addLabel (values[(size_t) row], initialValues[row], true);
    }

    addAndMakeVisible (statusLine);
    statusLine.setText (localizedText (initialStatusTexts, parameters), juce::dontSendNotification);
    statusLine.setColour (juce::Label::textColourId, ThemeColours::statusGreen);
    statusLine.setFont (makeFont (14.0f, true));

    // The handlers hold a SafePointer, so a click that arrives after the panel is gone does
    // nothing.
    const juce::Component::SafePointer<OptimizationPanel> safe (this);
    resetGlitchButton.onClick = [safe]
    {
        if (safe != nullptr)
            safe->resetGlitch();
    };
    resetCpuButton.onClick = [safe]
    {
        if (safe != nullptr)
            safe->resetCpu();
    };
    for (auto* button : { &resetGlitchButton, &resetCpuButton })
    {
        button->setLookAndFeel (&lookAndFeel);
        button->setClickingTogglesState (false);
        addAndMakeVisible (*button);
    }

    metricsTimer.startTimer (timerIntervalMs);
}

OptimizationPanel::~OptimizationPanel()
{
    LocaleManager::getInstance().removeListener (this);
    metricsTimer.stopTimer();
    // JUCE requires that no component still uses a LookAndFeel when it is destroyed, so the
    // buttons and the panel let go of it here.
    resetGlitchButton.setLookAndFeel (nullptr);
    resetCpuButton.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void OptimizationPanel::addLabel (juce::Label& label, const juce::String& text, bool isValue)
{
    addAndMakeVisible (label);
    label.setText (text, juce::dontSendNotification);
    label.setFont (makeFont (14.0f));
    label.setColour (juce::Label::textColourId, isValue ? ThemeColours::primaryText : ThemeColours::textSecondary);
    label.setJustificationType (juce::Justification::left);
    // A text too long for its label is squeezed to as little as 60 percent of its width before it
    // is shortened.
    label.setMinimumHorizontalScale (0.6f);
}

juce::String OptimizationPanel::getSideCaption() const { return localizedText (sideCaptionTexts, parameters); }

//==============================================================================
OptimizationPanel::Figures OptimizationPanel::readFigures() const
{
    // Each figure is loaded on its own while audio may be running, so one snapshot can mix values
    // of neighbouring blocks. That is enough for a display, but the figures should not be relied
    // on to agree exactly.
    Figures f;
    auto& p = processor;
    f.cpuLoad = p.getProcessingFigures().lastLoadPercent.load();
    f.peakCpu = p.getProcessingFigures().peakLoadPercent.load();
    f.averageCpu = p.getProcessingFigures().averageLoadPercent.load();
    f.blockMs = p.getProcessingFigures().lastPipelineMs.load();
    f.bufferUtil = p.getProcessingFigures().currentLoadPercent.load();
    f.overload = p.getProcessingFigures().highLoad.load();
    f.dropouts = p.getProcessingFigures().health.silenceCount.load();
    f.spikes = p.getProcessingFigures().health.clipCount.load();
    f.overruns = p.getProcessingFigures().health.overloadCount.load();
    f.sampleRate = p.getSampleRate();
    f.reportedLatency = p.getReportedLatency();
    f.currentLatency = p.getTotalLatency();
    f.crossfeedLatency = p.getCrossfeedLatencySamples();
    f.blocksProcessed = (juce::uint64) p.getProcessingFigures().blocksProcessed.load();
    f.lastBlockMs = (juce::uint32) p.getProcessingFigures().lastCallbackMs.load();
    f.inputPeak = p.getProcessingFigures().lastInputPeak.load();
    f.outputPeak = p.getProcessingFigures().lastOutputPeak.load();
    f.consecutiveSilent = (juce::uint64) p.getProcessingFigures().consecutiveSilentBlocks.load();
    f.totalSilent = (juce::uint64) p.getProcessingFigures().totalSilentBlocks.load();
    f.glitch = p.getProcessingFigures().dropoutLatched.load();
    f.glitchInputPeak = p.getProcessingFigures().dropoutInputPeak.load();
    f.glitchOutputPeak = p.getProcessingFigures().dropoutOutputPeak.load();
    f.glitchBlock = (juce::uint64) p.getProcessingFigures().dropoutBlockIndex.load();
    return f;
}

// Status colours are made for light text on a dark ground. When the primary text is dark, a colour
// brighter than 0.42 is brought down to 0.38 with at least 0.45 saturation, and the result is then
// mixed 18 percent towards the text colour. A colour of brightness 0.9 and saturation 0.3 thus
// becomes 0.38 and 0.45 before the mix, with its hue kept.
juce::Colour OptimizationPanel::readableStatusColour (juce::Colour colour, juce::Colour primaryText)
{
    if (primaryText.getBrightness() >= 0.5f)
        return colour;

    auto c = colour.withAlpha (1.0f);
    if (c.getBrightness() > 0.42f)
        c = juce::Colour::fromHSV (c.getHue(), juce::jlimit (0.0f, 1.0f, juce::jmax (c.getSaturation(), 0.45f)), 0.38f,
                                   1.0f);
    return c.interpolatedWith (primaryText, 0.18f);
}

juce::Colour OptimizationPanel::readableStatusColour (juce::Colour colour) const
{
    return readableStatusColour (colour, ThemeColours::primaryText);
}

void OptimizationPanel::setValueText (Row row, const juce::String& text, juce::Colour colour)
{
    auto& label = values[(size_t) row];
    label.setText (text, juce::dontSendNotification);
    label.setColour (juce::Label::textColourId, colour);
}

// Takes a fresh snapshot and shows it at once, without waiting for the timer.
void OptimizationPanel::updateStatusText() { updateStatusText (readFigures()); }

// Stops the refreshes while the panel is hidden. JUCE calls this for the component's own visible
// flag, so hiding only a parent leaves the timer running.
void OptimizationPanel::visibilityChanged()
{
    if (! isVisible())
    {
        metricsTimer.stopTimer();
        return;
    }
    // The figures are out of date after a pause, so they are refreshed before the timer starts
    // again. The constructor has already started the timer, so the first time the panel is shown
    // this block is skipped.
    if (! metricsTimer.isTimerRunning())
    {
        updateStatusText();
        metricsTimer.startTimer (timerIntervalMs);
    }
}

void OptimizationPanel::updateStatusText (const Figures& f)
{
    const auto text = ThemeColours::primaryText;
    const auto green = readableStatusColour (ThemeColours::statusGreen);
    const auto orange = readableStatusColour (ThemeColours::statusOrange);
    const auto red = readableStatusColour (ThemeColours::statusRed);

    // The lower bound belongs to the higher band: 49.9 is green, 50 is orange and 80 is red. The
    // peak and average tests below are strict instead, so a peak of exactly 80 keeps the text
    // colour.
    const auto cpuColour = f.cpuLoad < 50.0 ? green : (f.cpuLoad < 80.0 ? orange : red);
    setValueText (cpuLoadRow, fixed (f.cpuLoad, 1) + "%", cpuColour);
    setValueText (peakCpuRow, fixed (f.peakCpu, 1) + "%", f.peakCpu > 80.0 ? red : text);
    setValueText (averageCpuRow, fixed (f.averageCpu, 1) + "%", f.averageCpu > 70.0 ? orange : text);
    setValueText (blockTimeRow, fixed (f.blockMs, 2) + "ms", text);
    setValueText (bufferRow, fixed (f.bufferUtil, 1) + "%", text);
    setValueText (dropoutsRow, juce::String (f.dropouts), f.dropouts > 0 ? red : text);
    setValueText (spikesRow, juce::String (f.spikes), f.spikes > 0 ? red : text);
    setValueText (overrunsRow, juce::String (f.overruns), f.overruns > 0 ? red : text);

    // A processor that has not been prepared can have no sample rate, and the conversion to
    // milliseconds below would divide by zero.
    if (f.sampleRate <= 0.0)
    {
        setValueText (latencyRow, "-", text);
    }
    else
    {
        const auto r = f.reportedLatency;
        // Samples become milliseconds through the sample rate: 480 samples at 48000 Hz read as
        // 10.00ms.
        auto latency = fixed (r * 1000.0 / f.sampleRate, 2) + "ms  " + juce::String (r) + " smp  (conv " +
                       juce::String (f.convolutionLatency) + " + lim " + juce::String (f.limiterLatency) + " + peq " +
                       juce::String (f.postEqLatency) + " + cf " + juce::String (f.crossfeedLatency) + ")";
        // While the processor's current latency differs from the reported one, the row turns
        // orange and appends the current value, as in " -> 512".
        const bool changing = f.currentLatency != r;
        if (changing)
            latency << " -> " << f.currentLatency;
        setValueText (latencyRow, latency, changing ? orange : text);
    }

    // The unsigned 32-bit difference stays right when the millisecond counter wraps: a last block
    // at 0xFFFFFFF0 and a current time of 0x10 give 32 ms.
    const auto elapsed = (juce::uint32) (nowMs() - f.lastBlockMs);
    const bool stalled = elapsed > ProcessingFigures::stallAfterMs;
    // The stall flag is stored from here on each refresh, so it is only as recent as the panel's
    // last update and does not change while updates are stopped.
    processor.getProcessingFigures().audioStalled.store (stalled);

    const auto totals = " | Blk:" + juce::String ((juce::int64) f.blocksProcessed) +
                        " Silent:" + juce::String ((juce::int64) f.totalSilent);
    juce::String status;
    juce::Colour colour;
    // The first condition that holds decides the line, so the order sets the priority: recorded
    // glitch, stall, silence, overload, counted issues, OK. With no audio for too long and 150
    // silent blocks counted, the line reports the stall.
    if (f.glitch)
    {
        // The output peak gets five decimals because it can be tiny in a dropout: 0.00042 would
        // read as 0.000 with three.
        status = "GLITCH Blk" + juce::String ((juce::int64) f.glitchBlock) + " In:" + fixed (f.glitchInputPeak, 3) +
                 " Out:" + fixed (f.glitchOutputPeak, 5) + " | Now:" + fixed (f.inputPeak, 2) + "/" +
                 fixed (f.outputPeak, 2);
        colour = readableStatusColour (ThemeColours::statusMagenta);
    }
    else if (stalled)
    {
        status = "STALL! No audio for " + juce::String ((juce::int64) elapsed) + "ms";
        colour = red;
    }
    else if (f.consecutiveSilent > silentBlocksLimit)
    {
        // The input peak is shown beside the output peak, which tells a silent source from a
        // signal lost on the way through.
        status = "SILENT! " + juce::String ((juce::int64) f.consecutiveSilent) +
                 " blocks, In:" + fixed (f.inputPeak, 4) + " Out:" + fixed (f.outputPeak, 4);
        colour = red;
    }
    else if (f.overload || f.overruns > 0)
    {
        // The overrun count is tested as well as the present load, so this line stays after the
        // load has dropped, until the count is back at 0.
        status = localizedText (overloadTexts, parameters) + totals;
        colour = red;
    }
    else if (f.dropouts > 0 || f.spikes > 0)
    {
        status = localizedText (issuesTexts, parameters) + totals;
        colour = orange;
    }
    else
    {
        status = "OK | Blk:" + juce::String ((juce::int64) f.blocksProcessed) + " In:" + fixed (f.inputPeak, 3) +
                 " Out:" + fixed (f.outputPeak, 3) + " TSil:" + juce::String ((juce::int64) f.totalSilent);
        colour = green;
    }
    statusLine.setColour (juce::Label::textColourId, colour);
    statusLine.setText (status, juce::dontSendNotification);
}

//==============================================================================
void OptimizationPanel::resetGlitch()
{
    // The health monitor's reset: the counters to 0 and its four flags off.
    processor.getProcessingFigures().health.reset();
}

void OptimizationPanel::resetCpu()
{
    // The audio thread only tries the history lock, so taking it here never holds up a block.
    processor.getProcessingFigures().resetLoadStatistics();
    // The glitch record is cleared by this button; resetGlitch resets the health counters and does
    // not touch the record.
    processor.getProcessingFigures().resetGlitchRecord();
}

void OptimizationPanel::registerDemoTargets (TargetRegistry& registry)
{
    registry.registerPanel ("panel.optimization", this, {});
    const juce::Component::SafePointer<OptimizationPanel> safe (this);
    // Both triggers click the real button, so they take the same path as the user's click and its
    // onClick handler.
    registry.registerButton ("button.optimization.resetGlitch", &resetGlitchButton,
                             [safe]
                             {
                                 if (safe != nullptr)
                                     safe->resetGlitchButton.triggerClick();
                             },
                             {});
    registry.registerButton ("button.optimization.resetCpu", &resetCpuButton,
                             [safe]
                             {
                                 if (safe != nullptr)
                                     safe->resetCpuButton.triggerClick();
                             },
                             {});
}

// Only the titles are replaced. The values do not depend on the language, apart from the status
// line, which updateStatusText rebuilds.
void OptimizationPanel::applyTitles()
{
    for (int row = 0; row < numRows; ++row)
        titles[(size_t) row].setText (rowTitles[row] != nullptr ? localizedText (*rowTitles[row], parameters)
                                                                : tr ("optimizationpanel_latency"),
                                      juce::dontSendNotification);
}

void OptimizationPanel::localeChanged()
{
    if (postUnlessOnMessageThread (this, [] (OptimizationPanel& panel) { panel.localeChanged(); }))
        return;

    const auto reset = localizedText (resetTexts, parameters);
    resetGlitchButton.setStateTexts (reset, reset);
    resetCpuButton.setStateTexts (reset, reset);
    applyTitles();
    // The overload and issues texts are localised too, so the status line is built again now. The
    // repaint after it is for the side caption, which is painted and is not a label.
    updateStatusText();
    repaint();
}

void OptimizationPanel::paintContent (juce::Graphics& g)
{
    if (! isWideLayout())
        return;
    g.setColour (ThemeColours::primaryText);
    g.setFont (makeFont (14.0f, true));
    g.drawText (
        getSideCaption(),
        juce::Rectangle<int> (0, 0, juce::jmin (getWidth(), OptimizationWideLayout::sideCaptionWidth), getHeight()),
        juce::Justification::centred, true);
}

//==============================================================================
void OptimizationPanel::resized()
{
    if (isWideLayout())
        layoutWide();
    else
        layoutCompact();
}

void OptimizationPanel::layoutWide()
{
    using namespace OptimizationWideLayout;
    const int W = getWidth(), H = getHeight();
    const int x0 = sideCaptionWidth + captionGap;
    const int a = W - x0 - rightMargin;
    // Splits the room after the caption into two halves with a gap. With 800 to share and a
    // halfGap of 20, the left half e is 390 and the right half aR is 390; an odd remainder goes to
    // the right.
    const int e = juce::jmin (a, a / 2 - halfGap / 2);
    const int gap = juce::jmin (a - e, halfGap);
    const int xR = x0 + e + gap;
    const int aR = a - e - gap;
    // Centres the block vertically; on a panel lower than the block it starts at 0, so the top
    // rows stay visible and the lower ones are cut.
    const int y0 = juce::jlimit (0, H, (H - blockHeight) / 2);

    // The three rows of a half: 14 high with gaps of 2, each limited to what is left.
    int rowY[3], rowH[3];
    {
        // With a height of 40 and y0 at 0, the rows start at 0, 16 and 32 and are 14, 14 and 8
        // high: the last takes what is left.
        int left = H - y0, y = y0;
        for (int i = 0; i < 3; ++i)
        {
            rowH[i] = juce::jmin (left, rowHeight);
            rowY[i] = y;
            y += rowH[i];
            left -= rowH[i];
            const int g = i < 2 ? juce::jmin (left, rowGap) : 0;
            y += g;
            left -= g;
        }
    }
    // The buttons stand beside the first two rows, clear of the third.
    const int buttonH = juce::jmin (H - y0, buttonHeight);

    {
        int x = x0, left = e;
        // Here i is both the column and the row number, so leftColumns must list its widths in row
        // order from the CPU load onwards. Each title sits in the first line with its value below
        // it.
        for (size_t i = 0; i < leftColumns.size(); ++i)
        {
            const int w = juce::jmin (left, leftColumns[i]);
            titles[i].setBounds (x, rowY[0], w, rowH[0]);
            values[i].setBounds (x, rowY[1], w, rowH[1]);
            x += w;
            left -= w;
        }
        const int buttonX = x + juce::jmin (left, leftButtonGap);
        resetCpuButton.setBounds (buttonX, y0, juce::jmin (buttonWidth, x0 + e - buttonX), buttonH);
        const int firstWidth = juce::jmin (e, leftColumns[0]);
        // The latency text is far longer than the other values, so it gets the third line of the
        // left half to itself, with its title in the width of the first column.
        titles[latencyRow].setBounds (x0, rowY[2], firstWidth, rowH[2]);
        values[latencyRow].setBounds (x0 + firstWidth, rowY[2], e - firstWidth, rowH[2]);
    }
    {
        int x = xR, left = aR;
        for (size_t i = 0; i < rightColumns.size(); ++i)
        {
            const int w = juce::jmin (left, rightColumns[i]);
            // The right half works the same way, counting from dropoutsRow: its first column is
            // dropouts, then spikes and overruns.
            titles[(size_t) dropoutsRow + i].setBounds (x, rowY[0], w, rowH[0]);
            values[(size_t) dropoutsRow + i].setBounds (x, rowY[1], w, rowH[1]);
            x += w;
            left -= w;
        }
        const int buttonX = x + juce::jmin (left, rightButtonGap);
        // The width is limited to what remains of the right half and cannot fall below 0 when the
        // columns have used it up.
        resetGlitchButton.setBounds (buttonX, y0, juce::jlimit (0, buttonWidth, xR + aR - buttonX), buttonH);
        statusLine.setBounds (xR, rowY[2], aR, rowH[2]);
    }
}

void OptimizationPanel::layoutCompact()
{
    const int W = getWidth(), H = getHeight();
    // Margins of 14 and 12, less on a panel too small for them, so every row stays inside.
    const int x = juce::jmin (14, W / 2);
    const int w = juce::jmax (0, W - 28);
    int y = juce::jmin (12, H / 2);
    int left = juce::jmax (0, H - 24);
    // Cuts the next strip off the top of the remaining area and moves y down. When the height runs
    // out it returns strips of height 0, so the rows that no longer fit become empty instead of
    // lying outside the panel.
    auto take = [&] (int height)
    {
        const int h = juce::jmin (left, height);
        const auto area = juce::Rectangle<int> (x, y, w, h);
        y += h;
        left -= h;
        return area;
    };
    auto pairRow = [&] (int row)
    {
        auto area = take (22);
        // A third of the width, held between 82 and 118: a width of 372 gives 118, 300 gives 100
        // and 210 gives 82. A panel narrower than that gives its whole width to the value, and
        // none to the title.
        const int valueWidth = juce::jmin (w, juce::jlimit (82, 118, w / 3));
        values[(size_t) row].setBounds (area.removeFromRight (valueWidth));
        titles[(size_t) row].setBounds (area);
        take (4);
    };
    auto buttonRow = [&] (HorizontalButton& button)
    {
        auto area = take (32);
        button.setBounds (area.removeFromRight (juce::jmin (w, 96)));
        take (12);
    };

    // The order of the take calls is the order on screen. Rows, buttons and status line add up to
    // 394, so with both margins everything fits from a height of 418; below that the status line
    // shrinks first.
    for (int row = cpuLoadRow; row <= bufferRow; ++row)
        pairRow (row);
    {
        auto area = take (22);
        // This row is divided from the left: the title gets 70 and the long latency text all the
        // rest, in place of the narrow value column of the other rows.
        titles[latencyRow].setBounds (area.removeFromLeft (juce::jmin (w, 70)));
        values[latencyRow].setBounds (area);
        take (4);
    }
    buttonRow (resetCpuButton);
    for (int row = dropoutsRow; row <= overrunsRow; ++row)
        pairRow (row);
    buttonRow (resetGlitchButton);
    statusLine.setBounds (take (72));
}

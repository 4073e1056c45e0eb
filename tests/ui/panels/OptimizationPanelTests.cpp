/*
 * Tests the read-out of the processor's load, latency and health, the drawer around it, and the
 * help strip. readFigures() copies the processor's figures into a plain struct, updateStatusText()
 * turns the struct into texts and colours, and the metrics timer does both. Most text tests
 * therefore fill a Figures by hand and skip the reading. updateStatusText() also writes the stall
 * flag back to the processor, so it is more than a display call. The loaded strings are shared by
 * the whole process, so tests load English first, and one that loads another language puts it
 * back.
 */
#include "PreparedProcessor.h"
#include "ScreenshotSupport.h"
#include "TestSupport.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "core/ProcessingFigures.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/foundation/TargetRegistry.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/panels/HelpPanel.h"
#include "ui/panels/OptimizationDataPanel.h"
#include "ui/panels/OptimizationPanel.h"
#include "ui/widgets/ButtonTestSupport.h"
#include "ui/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Figures = OptimizationPanel::Figures;

struct OptimizationPanelFixture : ::testing::Test
{
    OptimizationPanelFixture()
    {
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        // The panel asks this function for the time, so the stall tests move `now` and do not
        // wait.
        panel.nowMs = [this] { return now; };
        panel.setBounds (0, 0, 760, 120);
    }

    /** Fixture figures: quiet and recent. */
    Figures quiet() const
    {
        Figures f;
        // A block at this very moment has an age of 0, which keeps the stall message from hiding
        // what a test looks at.
        f.lastBlockMs = now;
        f.blocksProcessed = 1234;
        return f;
    }

    juce::String status() { return panel.getStatusLine().getText(); }
    juce::Colour statusColour() { return panel.getStatusLine().findColour (juce::Label::textColourId); }
    juce::Colour valueColour (int row) { return panel.getValue (row).findColour (juce::Label::textColourId); }

    // The panel reads `now` and refers to the processor, so both are declared before it and
    // outlive it.
    juce::uint32 now = 100000;
    std::unique_ptr<NEVOLimiterAudioProcessor> processor = testsupport::makeProcessor();
    OptimizationPanel panel { processor->getMainParameters(), *processor };
};
} // namespace

TEST_F (OptimizationPanelFixture, LoadFiguresTakeTheirColoursAtTheThresholds)
{
    const auto text = ThemeColours::primaryText;
    struct Case
    {
        double cpu, peak, average;
        juce::Colour cpuColour, peakColour, averageColour;
    };
    // The rows sit on both sides of each limit. The load turns orange from 50 and red from 80, the
    // limits included; the peak turns red and the average orange only above 80 and 70, so 80.0 and
    // 70.0 keep the text colour. The average stays orange even at 99.
    const Case cases[] {
        { 49.9, 80.0, 70.0, ThemeColours::statusGreen, text, text },
        { 50.0, 80.1, 70.1, ThemeColours::statusOrange, ThemeColours::statusRed, ThemeColours::statusOrange },
        { 79.9, 0.0, 0.0, ThemeColours::statusOrange, text, text },
        { 80.0, 100.0, 99.0, ThemeColours::statusRed, ThemeColours::statusRed, ThemeColours::statusOrange },
    };
    for (const auto& c : cases)
    {
        auto f = quiet();
        f.cpuLoad = c.cpu;
        f.peakCpu = c.peak;
        f.averageCpu = c.average;
        panel.updateStatusText (f);
        EXPECT_EQ (valueColour (OptimizationPanel::cpuLoadRow), c.cpuColour) << c.cpu;
        EXPECT_EQ (valueColour (OptimizationPanel::peakCpuRow), c.peakColour) << c.peak;
        EXPECT_EQ (valueColour (OptimizationPanel::averageCpuRow), c.averageColour) << c.average;
        EXPECT_EQ (panel.getValue (OptimizationPanel::cpuLoadRow).getText(), juce::String (c.cpu, 1) + "%");
    }

    for (int row : { OptimizationPanel::dropoutsRow, OptimizationPanel::spikesRow, OptimizationPanel::overrunsRow })
    {
        // Each counter is tried alone, first at zero and then at 3, so a row wired to the wrong
        // counter would show. The conditional expression below yields the field itself, and the
        // assignment lands in f.
        auto f = quiet();
        panel.updateStatusText (f);
        EXPECT_EQ (valueColour (row), text);
        (row == OptimizationPanel::dropoutsRow ? f.dropouts
         : row == OptimizationPanel::spikesRow ? f.spikes
                                               : f.overruns) = 3;
        panel.updateStatusText (f);
        EXPECT_EQ (valueColour (row), ThemeColours::statusRed);
        EXPECT_EQ (panel.getValue (row).getText(), "3");
    }

    auto f = quiet();
    // The block time is shown with two decimals and the buffer use with one: 0.3333 becomes 0.33
    // and 12.34 becomes 12.3.
    f.blockMs = 0.3333;
    f.bufferUtil = 12.34;
    panel.updateStatusText (f);
    EXPECT_EQ (panel.getValue (OptimizationPanel::blockTimeRow).getText(), "0.33ms");
    EXPECT_EQ (panel.getValue (OptimizationPanel::bufferRow).getText(), "12.3%");
}

TEST (OptimizationPanelColours, LightThemesGetDarkerBlendedStatusColours)
{
    // The colour of the text tells the themes apart: dark text stands for a light theme, where
    // bright status colours would be hard to read.
    const juce::Colour lightText (0xff111827);
    // A colour is darkened, then blended with 18% of the text colour. The pure red further down
    // has no green or blue, so those bytes come from the text alone: 0.18 x 0x18 gives 04 and 0.18
    // x 0x27 gives 07, the end of 520407.
    EXPECT_EQ (OptimizationPanel::readableStatusColour (ThemeColours::statusRed, lightText).getARGB(), 0xff520407u);
    EXPECT_EQ (OptimizationPanel::readableStatusColour (ThemeColours::statusGreen, lightText).getARGB(), 0xff035307u);
    // Already dark enough: only blended.
    EXPECT_EQ (OptimizationPanel::readableStatusColour (juce::Colour (0xff200000), lightText),
               juce::Colour (0xff200000).interpolatedWith (lightText, 0.18f));
    // Made opaque first.
    EXPECT_EQ (OptimizationPanel::readableStatusColour (juce::Colour (0x80ff0000), lightText).getARGB(), 0xff520407u);

    // With white text, as in a dark theme, the colours come back unchanged.
    for (auto colour : { ThemeColours::statusRed, ThemeColours::statusGreen, ThemeColours::statusOrange,
                         ThemeColours::statusMagenta })
        EXPECT_EQ (OptimizationPanel::readableStatusColour (colour, juce::Colours::white), colour);
}

TEST_F (OptimizationPanelFixture, LatencyTextNamesItsPartsAndFlagsAPendingChange)
{
    auto f = quiet();
    f.sampleRate = 48000.0;
    f.reportedLatency = 36;
    f.currentLatency = 36;
    f.crossfeedLatency = 36;
    panel.updateStatusText (f);
    // The label is reused by each update, so one reference serves the whole test.
    auto& latency = panel.getValue (OptimizationPanel::latencyRow);
    // 36 samples at 48000 per second are 0.75 ms. The parts that the figures leave at zero are
    // still listed.
    EXPECT_EQ (latency.getText(), "0.75ms  36 smp  (conv 0 + lim 0 + peq 0 + cf 36)");
    EXPECT_EQ (latency.findColour (juce::Label::textColourId), ThemeColours::primaryText);

    // The current latency now differs from the reported one. The line keeps the reported value and
    // its milliseconds, appends the new one after an arrow, and turns orange.
    f.currentLatency = 48;
    panel.updateStatusText (f);
    EXPECT_TRUE (latency.getText().startsWith ("0.75ms  36 smp  (conv 0 + lim 0 + peq 0 + cf "));
    EXPECT_TRUE (latency.getText().endsWith (") -> 48"));
    EXPECT_EQ (latency.findColour (juce::Label::textColourId), ThemeColours::statusOrange);

    // Without a sample rate there are no milliseconds to work out, so a dash replaces the whole
    // line.
    f.sampleRate = 0.0;
    panel.updateStatusText (f);
    EXPECT_EQ (latency.getText(), "-");
    EXPECT_EQ (panel.getTitle (OptimizationPanel::latencyRow).getText(), "LATENCY");
}

// The figures pile up in one struct, so each new condition has to win over those already set. From
// weakest to strongest the order is: OK, dropouts or spikes, overruns or overload, silence, stall,
// latched glitch.
TEST_F (OptimizationPanelFixture, StatusLineNamesTheWorstCondition)
{
    auto f = quiet();
    panel.updateStatusText (f);
    EXPECT_EQ (status(), "OK | Blk:1234 In:0.000 Out:0.000 TSil:0");
    EXPECT_EQ (statusColour(), ThemeColours::statusGreen);

    f.dropouts = 1;
    panel.updateStatusText (f);
    EXPECT_EQ (status(), "Audio Status: ISSUES DETECTED | Blk:1234 Silent:0");
    EXPECT_EQ (statusColour(), ThemeColours::statusOrange);
    f.dropouts = 0;
    // Spikes alone give the same orange as dropouts.
    f.spikes = 2;
    panel.updateStatusText (f);
    EXPECT_EQ (statusColour(), ThemeColours::statusOrange);

    // The spikes are still set, so red has to win over orange here.
    f.overruns = 1;
    panel.updateStatusText (f);
    EXPECT_EQ (status(), "Audio Status: GLITCH DETECTED | Blk:1234 Silent:0");
    EXPECT_EQ (statusColour(), ThemeColours::statusRed);
    f.overruns = 0;
    // The overload flag alone, with the overruns back at zero, is enough for red.
    f.overload = true;
    panel.updateStatusText (f);
    EXPECT_EQ (statusColour(), ThemeColours::statusRed);

    // The limit for silence is passed above 100 blocks: 100 leaves the glitch text in place, 101
    // replaces it.
    f.consecutiveSilent = 100;
    panel.updateStatusText (f);
    EXPECT_TRUE (status().startsWith ("Audio Status: GLITCH DETECTED"));
    f.consecutiveSilent = 101;
    f.inputPeak = 0.5f;
    panel.updateStatusText (f);
    EXPECT_EQ (status(), "SILENT! 101 blocks, In:0.5000 Out:0.0000");
    EXPECT_EQ (statusColour(), ThemeColours::statusRed);

    // An age of exactly 500 ms is not yet a stall, 501 is. The flag in the processor changes
    // together with the text.
    now = f.lastBlockMs + 500;
    panel.updateStatusText (f);
    EXPECT_TRUE (status().startsWith ("SILENT!"));
    EXPECT_FALSE (processor->getProcessingFigures().audioStalled.load());
    now = f.lastBlockMs + 501;
    panel.updateStatusText (f);
    EXPECT_EQ (status(), "STALL! No audio for 501ms");
    EXPECT_TRUE (processor->getProcessingFigures().audioStalled.load());

    // The clock still stands at 501 ms, so the latched glitch is shown over a stall that goes on.
    f.glitch = true;
    f.glitchBlock = 77;
    f.glitchInputPeak = 0.25f;
    f.glitchOutputPeak = 0.00001f;
    f.outputPeak = 0.126f;
    panel.updateStatusText (f);
    // The decimals differ by field: three for the latched input, five for the latched output so
    // that 0.00001 does not read as zero, two for the present peaks, where 0.126 becomes 0.13.
    EXPECT_EQ (status(), "GLITCH Blk77 In:0.250 Out:0.00001 | Now:0.50/0.13");
    EXPECT_EQ (statusColour(), ThemeColours::statusMagenta);
    EXPECT_TRUE (processor->getProcessingFigures().audioStalled.load())
        << "the stall flag follows the clock whatever the status shows";
}

TEST_F (OptimizationPanelFixture, TheStallTestSurvivesTheClockWrapping)
{
    auto f = quiet();
    f.lastBlockMs = 0xffffff00u;
    // The age is an unsigned 32-bit difference: 0x100 - 0xffffff00 wraps to 0x200, which is 512. A
    // signed or wider subtraction would give a negative age and miss the stall.
    now = 0x100u; // 512 ms later, across the wrap
    panel.updateStatusText (f);
    EXPECT_EQ (status(), "STALL! No audio for 512ms");
    // 0 - 0xffffff00 wraps to 0x100, or 256 ms, which is below the limit.
    now = 0x0u;
    panel.updateStatusText (f);
    EXPECT_TRUE (status().startsWith ("OK"));
}

TEST_F (OptimizationPanelFixture, ReadsTheFiguresOnlyWhileVisible)
{
    // The component's own visible flag starts and stops the timer; no window is opened here.
    panel.setVisible (true);
    EXPECT_TRUE (panel.getMetricsTimer().isTimerRunning());
    panel.setVisible (false);
    EXPECT_FALSE (panel.getMetricsTimer().isTimerRunning());

    // Shown again: the figures of that moment at once, then every 100 ms.
    processor->getProcessingFigures().health.silenceCount = 6;
    panel.setVisible (true);
    // No timer callback has run since the panel was shown, so the 6 must have been read by
    // setVisible itself.
    EXPECT_EQ (panel.getValue (OptimizationPanel::dropoutsRow).getText(), "6");
    EXPECT_TRUE (panel.getMetricsTimer().isTimerRunning());
    EXPECT_EQ (panel.getMetricsTimer().getTimerInterval(), 100);
}

TEST_F (OptimizationPanelFixture, ReadsTheProcessorsOwnFigures)
{
    auto& p = *processor;
    p.getProcessingFigures().lastLoadPercent = 12.5;
    p.getProcessingFigures().peakLoadPercent = 40.0;
    p.getProcessingFigures().averageLoadPercent = 10.0;
    p.getProcessingFigures().lastPipelineMs = 0.25;
    p.getProcessingFigures().currentLoadPercent = 12.5;
    // The names change on the way to the panel: silenceCount is shown as dropouts, clipCount as
    // spikes and overloadCount as overruns. The three values differ, so a mix-up would fail below.
    p.getProcessingFigures().health.silenceCount = 2;
    p.getProcessingFigures().health.clipCount = 3;
    p.getProcessingFigures().health.overloadCount = 4;
    p.getProcessingFigures().blocksProcessed = 99;
    // The time of the last callback is the fixture's `now`, so the figures are not stale on the
    // injected clock.
    p.getProcessingFigures().lastCallbackMs = (juce::int64) now;
    p.getProcessingFigures().consecutiveSilentBlocks = 7;
    p.getProcessingFigures().totalSilentBlocks = 8;
    p.getProcessingFigures().dropoutLatched = true;
    p.getProcessingFigures().dropoutBlockIndex = 5;

    const auto f = panel.readFigures();
    EXPECT_EQ (f.cpuLoad, 12.5);
    EXPECT_EQ (f.peakCpu, 40.0);
    EXPECT_EQ (f.blockMs, 0.25);
    EXPECT_EQ (f.dropouts, 2);
    EXPECT_EQ (f.spikes, 3);
    EXPECT_EQ (f.overruns, 4);
    EXPECT_EQ (f.blocksProcessed, 99u);
    EXPECT_EQ (f.lastBlockMs, now);
    EXPECT_EQ (f.consecutiveSilent, 7u);
    EXPECT_EQ (f.totalSilent, 8u);
    EXPECT_TRUE (f.glitch);
    EXPECT_EQ (f.glitchBlock, 5u);
    // Compared with the processor's own answer and not with a number, so the test does not depend
    // on the latency of the default settings.
    EXPECT_EQ (f.crossfeedLatency, p.getCrossfeedLatencySamples());

    // Called by hand, this goes the whole way from the processor's figures to the status line,
    // where the latched dropout wins.
    panel.getMetricsTimer().timerCallback();
    EXPECT_TRUE (status().startsWith ("GLITCH Blk5"));
    EXPECT_TRUE (panel.getMetricsTimer().isTimerRunning());
    EXPECT_EQ (panel.getMetricsTimer().getTimerInterval(), 100);
}

TEST_F (OptimizationPanelFixture, ResetButtonsClearTheirFigures)
{
    auto& p = *processor;
    p.getProcessingFigures().peakLoadPercent = 95.0;
    p.getProcessingFigures().highLoad = true;
    p.getProcessingFigures().dropoutLatched = true;
    p.getProcessingFigures().dropoutInputPeak = 0.3f;
    p.getProcessingFigures().dropoutOutputPeak = 0.0001f;
    p.getProcessingFigures().dropoutBlockIndex = 12;
    p.getProcessingFigures().totalSilentBlocks = 40;
    p.getProcessingFigures().health.silenceCount = 2;
    p.getProcessingFigures().health.hasProblem = true;

    // Calling onClick directly runs the handler within this line, with no message to wait for. The
    // CPU reset covers the peak load, the load history, the latched dropout with its details and
    // the count of silent blocks.
    panel.getResetCpuButton().onClick();
    EXPECT_EQ (p.getProcessingFigures().peakLoadPercent.load(), 0.0);
    EXPECT_FALSE (p.getProcessingFigures().highLoad.load());
    EXPECT_EQ (p.getProcessingFigures().getLoadHistoryIndex(), 0);
    EXPECT_FALSE (p.getProcessingFigures().dropoutLatched.load());
    EXPECT_EQ (p.getProcessingFigures().dropoutInputPeak.load(), 0.0f);
    EXPECT_EQ (p.getProcessingFigures().dropoutBlockIndex.load(), 0);
    EXPECT_EQ (p.getProcessingFigures().totalSilentBlocks.load(), 0);
    EXPECT_EQ (p.getProcessingFigures().health.silenceCount.load(), 2) << "the CPU reset leaves the health counters";

    // The silence count of 2 and the problem flag survived the first reset; the remaining health
    // figures are set here, so that the second reset has all of them to clear.
    p.getProcessingFigures().health.clipCount = 5;
    p.getProcessingFigures().health.overloadCount = 6;
    p.getProcessingFigures().health.silenceDetected = true;
    p.getProcessingFigures().health.clipDetected = true;
    p.getProcessingFigures().health.overloadDetected = true;
    panel.getResetGlitchButton().onClick();
    EXPECT_EQ (p.getProcessingFigures().health.silenceCount.load(), 0);
    EXPECT_EQ (p.getProcessingFigures().health.clipCount.load(), 0);
    EXPECT_EQ (p.getProcessingFigures().health.overloadCount.load(), 0);
    // Pointers let the loop read the processor's own flags.
    for (auto* flag :
         { &p.getProcessingFigures().health.hasProblem, &p.getProcessingFigures().health.silenceDetected,
           &p.getProcessingFigures().health.clipDetected, &p.getProcessingFigures().health.overloadDetected })
        EXPECT_FALSE (flag->load());
}

TEST_F (OptimizationPanelFixture, WideFromTheWidthItNeedsWithTheSideCaption)
{
    // Returns how many pixels the panel itself paints in the leftmost 120 columns, where the side
    // caption stands. paintContent leaves the child labels out, so any ink there is the caption's.
    // The call also sets the panel's width.
    auto sideCaptionInk = [this] (int width)
    {
        panel.setBounds (0, 0, width, 120);
        juce::Image image (juce::Image::ARGB, width, 120, true);
        juce::Graphics g (image);
        panel.paintContent (g);
        return widgettest::countDifferentFrom (image, juce::Colours::transparentBlack, { 0, 0, 120, 120 });
    };
    // Two halves of 430 (five columns and a button) with a gap of 10, after the 130-pixel caption and before
    // the 10-pixel margin.
    EXPECT_EQ (OptimizationPanel::wideLayoutMinimumWidth, 1010);
    // The layout checks rely on the width set by the call before them, so each has to stay after
    // its own ink check.
    EXPECT_EQ (sideCaptionInk (1009), 0);
    EXPECT_FALSE (panel.isWideLayout());
    EXPECT_GT (sideCaptionInk (1010), 20);
    EXPECT_TRUE (panel.isWideLayout());

    // Wide at 1100 x 120: content from x = 130, a = 960, halves of 475 and 475; block from y = 37. The buttons
    // stand beside the first two rows, clear of the latency value and the status line below them.
    panel.setBounds (0, 0, 1100, 120);
    // 960 is 1100 less the caption's 130 and the margin of 10, and each half is (960 - 10) / 2 =
    // 475, so the second starts at 130 + 475 + 10 = 615. Rows are 14 high and 16 apart, at 37, 53
    // and 69; together they take 46, which leaves 37 above and below in a height of 120.
    EXPECT_EQ (panel.getTitle (OptimizationPanel::cpuLoadRow).getBounds(), juce::Rectangle<int> (130, 37, 70, 14));
    EXPECT_EQ (panel.getValue (OptimizationPanel::peakCpuRow).getBounds(), juce::Rectangle<int> (200, 53, 70, 14));
    // From 37 to 67, the button spans two rows and ends just above the third, whose latency value
    // runs beneath it to the end of the half at 605.
    EXPECT_EQ (panel.getResetCpuButton().getBounds(), juce::Rectangle<int> (490, 37, 70, 30));
    EXPECT_EQ (panel.getValue (OptimizationPanel::latencyRow).getBounds(), juce::Rectangle<int> (200, 69, 405, 14));
    EXPECT_EQ (panel.getTitle (OptimizationPanel::dropoutsRow).getBounds(), juce::Rectangle<int> (615, 37, 70, 14));
    EXPECT_EQ (panel.getResetGlitchButton().getBounds(), juce::Rectangle<int> (615 + 200 + 60, 37, 70, 30));
    EXPECT_EQ (panel.getStatusLine().getBounds(), juce::Rectangle<int> (615, 69, 475, 14));

    // Compact at 500 x 600.
    panel.setBounds (0, 0, 500, 600);
    // Inside margins of 14 there are 472 pixels, three quarters for the title (354) and the rest
    // for the value (118).
    EXPECT_EQ (panel.getTitle (OptimizationPanel::cpuLoadRow).getBounds(), juce::Rectangle<int> (14, 12, 354, 22));
    EXPECT_EQ (panel.getValue (OptimizationPanel::cpuLoadRow).getBounds(), juce::Rectangle<int> (368, 12, 118, 22));
    // The latency text is long, so its title keeps just 70 pixels and the value takes the rest: 14
    // + 70 = 84, up to 486.
    EXPECT_EQ (panel.getValue (OptimizationPanel::latencyRow).getBounds(), juce::Rectangle<int> (84, 142, 402, 22));
    EXPECT_EQ (panel.getResetCpuButton().getBounds(), juce::Rectangle<int> (390, 168, 96, 32));
    // The first button ends at 168 + 32 = 200 and the second group follows 12 below. The status
    // line keeps the same distance from the second button: 290 + 32 + 12 = 334.
    EXPECT_EQ (panel.getTitle (OptimizationPanel::dropoutsRow).getBounds().getY(), 212);
    EXPECT_EQ (panel.getResetGlitchButton().getBounds(), juce::Rectangle<int> (390, 290, 96, 32));
    EXPECT_EQ (panel.getStatusLine().getBounds(), juce::Rectangle<int> (14, 334, 472, 72));
}

TEST_F (OptimizationPanelFixture, TitlesFollowTheLanguage)
{
    // Only the index changes; the loaded strings are still the English ones from the fixture. The
    // German titles therefore follow the index in the parameters.
    setCurrentLanguageIndex (processor->getMainParameters(), 4);
    panel.localeChanged();
    EXPECT_EQ (panel.getTitle (OptimizationPanel::blockTimeRow).getText(), "Block Zeit");
    EXPECT_EQ (panel.getResetCpuButton().getButtonText(), juce::String::fromUTF8 ("Zurücksetzen"));
    EXPECT_EQ (panel.getSideCaption(), "HINTERGRUND");
    // This title is the same in every language tested here, English and German.
    EXPECT_EQ (panel.getTitle (OptimizationPanel::latencyRow).getText(), "LATENCY");
    setCurrentLanguageIndex (processor->getMainParameters(), 0);
}

//==============================================================================
TEST (OptimizationDataPanelLayout, HeaderCloseCrossAndContent)
{
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    auto processor = testsupport::makeProcessor();
    OptimizationDataPanel panel (processor->getMainParameters(), *processor);

    panel.setBounds (0, 0, 760, 420);
    // Margins of 12 and a header of 34 put the content at 12 + 34 + 12 = 58, which leaves 420 - 58
    // - 12 = 350 for its height and 760 - 24 = 736 for its width.
    EXPECT_EQ (panel.getContent().getBounds(), juce::Rectangle<int> (12, 58, 736, 350));
    EXPECT_FALSE (panel.getContent().isWideLayout());
    // The cross ends at the right margin, 748, and is centred in the header: 12 + (34 - 30) / 2 =
    // 14. The title stops 8 before it, at 710.
    EXPECT_EQ (panel.getCloseButton().getBounds(), juce::Rectangle<int> (718, 14, 30, 30));
    EXPECT_EQ (panel.getTitleLabel().getBounds(), juce::Rectangle<int> (12, 12, 698, 34));
    EXPECT_EQ (panel.getTitleLabel().getText(), "OPTIMIZATION DATA");

    // The content is 24 narrower than the drawer.
    panel.setBounds (0, 0, OptimizationPanel::wideLayoutMinimumWidth + 23, 420);
    // A drawer of 1033 gives a content of 1009, one short of the wide layout.
    EXPECT_FALSE (panel.getContent().isWideLayout());
    panel.setBounds (0, 0, OptimizationPanel::wideLayoutMinimumWidth + 24, 420);
    EXPECT_TRUE (panel.getContent().isWideLayout());

    // Too narrow for the cross: the strip shrinks and the icon stays centred on it.
    panel.setBounds (0, 0, 40, 420);
    // Between the margins 16 pixels are left, from 12 to 28, with their centre at 20. The icon
    // keeps its 30 pixels and so runs from 5 to 35.
    EXPECT_EQ (panel.getCloseButton().getBounds(), juce::Rectangle<int> (5, 14, 30, 30));
}

namespace optimisationlayouttest
{
/** The first pair of visible children of the component that overlap, as text; empty when none do. */
juce::String overlappingChildren (juce::Component& parent)
{
    const auto& children = parent.getChildren();
    // Starting j after i visits each pair once. Rectangles that merely touch do not intersect, and
    // neither do empty ones, so a row shrunk to nothing counts as no overlap.
    for (int i = 0; i < children.size(); ++i)
        for (int j = i + 1; j < children.size(); ++j)
            if (children[i]->isVisible() && children[j]->isVisible() &&
                children[i]->getBounds().intersects (children[j]->getBounds()))
                return children[i]->getName() + " " + children[i]->getBounds().toString() + " and " +
                       children[j]->getName() + " " + children[j]->getBounds().toString();
    return {};
}

/** The first visible child that reaches outside its parent, as text; empty when none does. */
juce::String childOutside (juce::Component& parent)
{
    // A child's bounds are in its parent's coordinates, so they are compared with the parent's
    // local bounds, which start at 0, 0.
    for (auto* child : parent.getChildren())
        if (child->isVisible() && ! parent.getLocalBounds().contains (child->getBounds()))
            return child->getName() + " " + child->getBounds().toString();
    return {};
}

/** The first title, value or button of the read-out narrower or lower than its layout draws it whole. */
juce::String cutChild (OptimizationPanel& content)
{
    // The heights and the button size are those of the wide layout, the tighter of the two: the
    // compact one has rows of 22 and buttons of 96 x 32.
    for (int row = 0; row < OptimizationPanel::numRows; ++row)
        for (auto* label : { &content.getTitle (row), &content.getValue (row) })
            if (label->getWidth() < 60 || label->getHeight() < 14)
                return "row " + juce::String (row) + " " + label->getBounds().toString();
    for (auto* button : { &content.getResetCpuButton(), &content.getResetGlitchButton() })
        if (button->getWidth() < 70 || button->getHeight() < 30)
            return "button " + button->getBounds().toString();
    return {};
}
} // namespace optimisationlayouttest

TEST (OptimizationDataPanelLayout, NothingOverlapsLeavesTheDrawerOrIsCutAtAnyWidth)
{
    using namespace optimisationlayouttest;
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    auto processor = testsupport::makeProcessor();
    OptimizationDataPanel panel (processor->getMainParameters(), *processor);
    auto& content = panel.getContent();
    // The helpers report children by name, and these have to be told apart in a failure message.
    content.getResetCpuButton().setName ("resetCpu");
    content.getResetGlitchButton().setName ("resetGlitch");
    content.getStatusLine().setName ("status");
    for (int row = 0; row < OptimizationPanel::numRows; ++row)
    {
        content.getTitle (row).setName ("title" + juce::String (row));
        content.getValue (row).setName ("value" + juce::String (row));
    }

    // The content is 24 narrower than the drawer, so the wide layout starts at a drawer of 1034. The drawer
    // of the editor is 420 wide; 736 is its height in an editor of 780.
    const int threshold = OptimizationPanel::wideLayoutMinimumWidth + 24;
    struct Case
    {
        int width, height;
        bool wide;
    };
    // The drawer of threshold - 24 is itself 1010 wide but its content only 986; it would turn
    // wide if the drawer's width were compared by mistake. In the last case 144 - 58 - 12 leaves a
    // content 74 high, still enough for the three rows of the wide layout.
    const Case cases[] { { 420, 736, false },
                         { 700, 736, false },
                         { 760, 736, false },
                         { 900, 736, false },
                         { threshold - 24, 736, false },
                         { threshold - 1, 736, false },
                         { threshold, 736, true },
                         { threshold + 1, 736, true },
                         { 1200, 736, true },
                         { 1600, 144, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        panel.setBounds (0, 0, c.width, c.height);
        EXPECT_EQ (content.isWideLayout(), c.wide);
        // The drawer and the read-out are checked apart, as each helper looks at direct children
        // and does not go deeper.
        EXPECT_EQ (overlappingChildren (panel), "");
        EXPECT_EQ (childOutside (panel), "");
        EXPECT_EQ (overlappingChildren (content), "");
        EXPECT_EQ (childOutside (content), "");
        EXPECT_EQ (cutChild (content), "");
    }

    // Too small for either layout to show everything: rows shrink, but nothing leaves or overlaps.
    for (const auto& size : { juce::Point<int> (1100, 60), juce::Point<int> (1100, 20), juce::Point<int> (300, 200),
                              juce::Point<int> (60, 60) })
    {
        // Header and margins take 70 pixels of height, so drawers of 60 and 20 leave the content
        // none. The minimum sizes are not checked here, since rows may shrink.
        SCOPED_TRACE (size.toString());
        panel.setBounds (0, 0, size.x, size.y);
        EXPECT_EQ (overlappingChildren (content), "");
        EXPECT_EQ (childOutside (content), "");
    }
}

TEST (OptimizationDataPanelLayout, PicturesAtTheThreshold)
{
    ScopedInterfaceFonts fonts;
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    auto processor = testsupport::makePreparedProcessor();
    OptimizationDataPanel panel (processor->getMainParameters(), *processor);
    const int threshold = OptimizationPanel::wideLayoutMinimumWidth + 24;
    for (const auto& [width, name] : { std::pair<int, const char*> { threshold, "optimisation_drawer_wide" },
                                       std::pair<int, const char*> { threshold - 1, "optimisation_drawer_narrow" } })
    {
        // The wide layout needs three rows, the compact one stacks them all, hence the different
        // heights.
        panel.setBounds (0, 0, width, width < threshold ? 480 : 160);
        processor->getProcessingFigures().lastCallbackMs =
            (juce::int64) juce::Time::getMillisecondCounter(); // audio is running
        // Reads the figures just written, so it has to come after them. This panel runs on the
        // real clock, and an old callback time would put a stall message in the picture.
        panel.prepareToShow();
        testsupport::saveScreenshot (widgettest::paintOver (panel, ThemeColours::backgroundDeep), "finish", name);
    }
}

TEST (OptimizationDataPanelLifecycle, OpeningTwiceRefreshesTwiceAndBuildsNothing)
{
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    auto processor = testsupport::makeProcessor();
    OptimizationDataPanel panel (processor->getMainParameters(), *processor);
    panel.setBounds (0, 0, 760, 420);
    // Taken before the first opening, to show afterwards that neither the children nor the content
    // were built anew.
    const auto children = panel.getNumChildComponents();
    auto* content = &panel.getContent();

    processor->getProcessingFigures().blocksProcessed = 4321;
    // The block count appears in the normal status line but not in the stall message, so the last
    // callback has to be recent.
    processor->getProcessingFigures().lastCallbackMs = (juce::int64) juce::Time::getMillisecondCounter();
    panel.prepareToShow();
    EXPECT_TRUE (panel.getContent().getStatusLine().getText().contains ("4321"));
    panel.prepareToShow();
    EXPECT_EQ (panel.getPrepareCount(), 2);
    EXPECT_EQ (panel.getNumChildComponents(), children);
    EXPECT_EQ (&panel.getContent(), content);

    // From another thread: posted.
    std::thread worker ([&] { panel.prepareToShow(); });
    // The join makes sure that the call has returned. The count is still 2 because the work waits
    // as a message until this thread handles it, which the pumping below does.
    worker.join();
    EXPECT_EQ (panel.getPrepareCount(), 2);
    EXPECT_TRUE (testsupport::pumpUntil ([&] { return panel.getPrepareCount() == 3; }, 2000));
}

TEST (OptimizationDataPanelTargets, BothPanelsRegisterTheirTargets)
{
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    auto processor = testsupport::makeProcessor();
    OptimizationDataPanel panel (processor->getMainParameters(), *processor);
    TargetRegistry registry;
    panel.registerDemoTargets (registry);

    const auto* drawer = registry.findTarget ("panel.optimizationData");
    ASSERT_NE (drawer, nullptr);
    EXPECT_EQ (drawer->component.get(), &panel);
    EXPECT_EQ (drawer->description, "Optimization data drawer opened from the bottom menu.");

    const auto* close = registry.findTarget ("button.optimizationData.close");
    ASSERT_NE (close, nullptr);
    // The target exists before the owner has set a handler, so it has to cope with an empty
    // onClose.
    close->trigger(); // nothing set: nothing happens
    int closes = 0;
    panel.onClose = [&] { ++closes; };
    close->trigger();
    EXPECT_EQ (closes, 1);
    // Unlike the registered trigger above, whose effect is checked at once, triggerClick posts a
    // message, so the loop has to be pumped before the click arrives.
    panel.getCloseButton().triggerClick();
    testsupport::pumpUntil ([&] { return closes == 2; }, 2000);
    EXPECT_EQ (closes, 2);

    // The drawer's registration passes on to the read-out inside it, which adds its own panel and
    // reset buttons to the same registry.
    EXPECT_EQ (registry.findTarget ("panel.optimization")->component.get(), &panel.getContent());
    const auto* resetCpu = registry.findTarget ("button.optimization.resetCpu");
    ASSERT_NE (resetCpu, nullptr);
    ASSERT_NE (registry.findTarget ("button.optimization.resetGlitch"), nullptr);
    processor->getProcessingFigures().dropoutLatched = true;
    resetCpu->trigger();
    // The result of the wait is left aside; the check after it decides.
    testsupport::pumpUntil ([&] { return ! processor->getProcessingFigures().dropoutLatched.load(); }, 2000);
    EXPECT_FALSE (processor->getProcessingFigures().dropoutLatched.load());
}

//==============================================================================
TEST (HelpPanelLayout, TextAreaBesideTheCaption)
{
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    auto processor = testsupport::makeProcessor();
    HelpPanel panel (processor->getMainParameters(), *processor);
    panel.setBounds (0, 0, 900, 60);
    // The text starts at 95, after the caption, and ends 10 before the right edge: 900 - 95 - 10 =
    // 795. A margin of 3 above and below leaves 54.
    EXPECT_EQ (panel.getTextArea().getBounds(), juce::Rectangle<int> (95, 3, 795, 54));
    panel.setBounds (0, 0, 79, 60);
    EXPECT_EQ (panel.getTextArea().getWidth(), 0);
    // The start is held inside the panel, so 95 becomes 90 and 3 becomes 2, and the size goes to
    // zero and not below.
    panel.setBounds (0, 0, 90, 2);
    EXPECT_EQ (panel.getTextArea().getBounds(), juce::Rectangle<int> (90, 2, 0, 0));

    auto& area = panel.getTextArea();
    EXPECT_TRUE (area.isReadOnly());
    EXPECT_TRUE (area.isMultiLine());
    EXPECT_FALSE (area.isCaretVisible());
    EXPECT_EQ (area.getText(), "Hover over any parameter to see detailed information.");
}

// A hidden panel holds no text editor (each keeps the framework polling the pointer): it is made when the panel is
// shown, with the text set before and in its place, and dropped when the panel is hidden.
TEST (HelpPanelLayout, TheTextAreaLivesWhileThePanelIsShown)
{
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    auto processor = testsupport::makeProcessor();
    juce::Component editor;
    HelpPanel panel (processor->getMainParameters(), *processor);
    editor.addChildComponent (panel);
    panel.setBounds (0, 0, 900, 60);
    panel.setHelpText ("Some control's help.");
    // The panel's own flag is now set, but with a hidden parent it is still not on show, so no
    // text editor is made. The help text is kept by the panel itself.
    panel.setVisible (true);
    EXPECT_FALSE (panel.hasTextArea()) << "its parent is hidden";
    EXPECT_EQ (panel.getHelpText(), "Some control's help.");

    // Hidden first, so that the next setVisible is a real change, this time under a visible
    // parent.
    panel.setVisible (false);
    editor.setVisible (true);
    EXPECT_FALSE (panel.hasTextArea());
    panel.setVisible (true);
    ASSERT_TRUE (panel.hasTextArea());
    EXPECT_EQ (panel.getTextArea().getText(), "Some control's help.");
    EXPECT_EQ (panel.getTextArea().getBounds(), juce::Rectangle<int> (95, 3, 795, 54));
    EXPECT_TRUE (panel.getTextArea().isVisible());

    // Hidden again, it lets its text editor go and keeps the text for the next one.
    panel.setVisible (false);
    EXPECT_FALSE (panel.hasTextArea());
    // No child is left, so the text editor is removed and not just hidden. A reference from
    // getTextArea() must not be kept across this.
    EXPECT_EQ (panel.getNumChildComponents(), 0);
    // Set while there is no text editor; the one made on the next showing has to pick it up.
    panel.setHelpText ("Another control's help.");
    panel.setVisible (true);
    ASSERT_TRUE (panel.hasTextArea());
    EXPECT_EQ (panel.getTextArea().getText(), "Another control's help.");
    EXPECT_EQ (panel.getTextArea().getBounds(), juce::Rectangle<int> (95, 3, 795, 54));
}

TEST (HelpPanelLanguage, ALanguageChangeReplacesAShownHelpText)
{
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    auto processor = testsupport::makeProcessor();
    HelpPanel panel (processor->getMainParameters(), *processor);
    panel.setHelpText ("Some control's help.");
    EXPECT_EQ (panel.getHelpText(), "Some control's help.");

    // The index and the loaded strings are changed as a pair; 3 is the index of Portuguese.
    setCurrentLanguageIndex (processor->getMainParameters(), 3);
    LocaleManager::getInstance().loadEmbeddedLanguage ("pt");
    // The panel hears of the change through the message loop, so the check has to wait for it.
    testsupport::pumpMessages (20);
    // The panel cannot know the new language's version of a text handed to it, so it falls back to
    // the general hint in that language.
    EXPECT_EQ (panel.getHelpText(),
               juce::String::fromUTF8 ("Passe o mouse sobre qualquer parâmetro para ver informações detalhadas."));

    setCurrentLanguageIndex (processor->getMainParameters(), 0);
    LocaleManager::getInstance().loadEmbeddedLanguage ("en");
    // Lets the change back to English be delivered while this panel and processor still exist, and
    // not during a later test.
    testsupport::pumpMessages (20);
}

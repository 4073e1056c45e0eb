/*
 * Checks the spectrum view and the container around it: where things are laid out at given sizes,
 * what is painted, and how parameter changes reach the controls. Layout tests build a bare view,
 * set a size and read bounds back; the others use a fixture that puts the container in a parent
 * component and connects it to a prepared processor's parameters. Parameter changes and simulated
 * clicks are followed by pumping the message loop before the result is read. Picture tests paint
 * into an image in memory and probe its pixels. Language and theme colours are shared by the whole
 * process, so a test that changes them affects the ones after it.
 */
#include "SpectrogramTestSupport.h"
#include "core/AnalysisTaps.h"
#include "SpectrumWaveformTestSupport.h"

#include "support/PreparedProcessor.h"
#include "support/TestSupport.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/ThemeColours.h"
#include "ui/views/SharedFftContainer.h"

using namespace spectrogramtest;

namespace
{
struct FftFixture
{
    explicit FftFixture (int width = 340, int height = 250)
    {
        // The language is process-wide, so loading English here keeps one left by an earlier test
        // out of the texts.
        LocaleManager::getInstance().loadEmbeddedLanguage ("en");
        testsupport::pumpMessages (10);
        holder = std::make_unique<SharedFftContainer> (host->getMainParameters(), false);
        parent.setSize (width, height);
        parent.addAndMakeVisible (*holder);
        holder->setBounds (0, 0, width, height);
    }

    FFTComponent& view() { return holder->fftComponent; }

    // Declaration order matters: the holder is built from the host's parameters and is a child of
    // parent, so it stands last and is destroyed first, while both still exist.
    testsupport::PreparedProcessor host { 96000.0, 512 };
    juce::Component parent;
    std::unique_ptr<SharedFftContainer> holder;
};

// Paints the component with its children without needing a window. The black fill makes the image
// opaque, so brightness probes do not depend on transparent pixels.
juce::Image paintView (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    c.paintEntireComponent (g, false);
    return image;
}
} // namespace

TEST (FftDisplay, MetricsAtTheReferenceSize)
{
    FFTComponent view;
    const auto m = view.computeLayoutMetrics();
    EXPECT_FLOAT_EQ (m.scale, 1.0f);
    EXPECT_EQ (m.rowHeight, 22);
    EXPECT_EQ (m.topMargin, 6);
    EXPECT_EQ (m.rowGap, 10);
    // The top margin, the row and the gap add up: 6 + 22 + 10 = 38.
    EXPECT_EQ (m.plotTop, 38);
    EXPECT_EQ (m.buttonGap, 6);
    EXPECT_EQ (m.wideButtonWidth, 44);
    EXPECT_EQ (m.narrowButtonWidth, 22);
    EXPECT_FLOAT_EQ (m.buttonFontHeight, 11.0f);
    EXPECT_FLOAT_EQ (m.axisFontHeight, 9.5f);
    EXPECT_FLOAT_EQ (m.cornerRadius, 4.0f);
    // With side margins of 50 and a bottom margin of 30, a 340 x 250 view leaves 340 - 100 = 240
    // by 250 - 38 - 30 = 182 for the plot.
    EXPECT_EQ (
        juce::Rectangle<int> (m.plotLeft, m.plotTop, 340 - m.plotLeft - m.plotRight, 250 - m.plotTop - m.plotBottom),
        juce::Rectangle<int> (50, 38, 240, 182));
}

TEST (FftDisplay, TheTitleHidesInsteadOfOverlappingTheButtons)
{
    FFTComponent view;
    view.setSize (340, 250);
    // 5 px between R and MID at the reference size: the title keeps that place, hidden.
    EXPECT_FALSE (view.getTitleLabel().isVisible());
    EXPECT_EQ (view.getTitleLabel().getBounds(), juce::Rectangle<int> (179, 6, 5, 22));
    view.setSize (900, 560);
    EXPECT_TRUE (view.getTitleLabel().isVisible());
    EXPECT_GT (view.getChannelButton (3).getX(), view.getTitleLabel().getRight());
}

TEST (FftDisplay, ANarrowRowLeavesOutItsLastButtonsFirst)
{
    // At scale 0.8: STEREO, L and R end at 105, 130 and 155, and must end 3 pixels before the settings corner
    // (W - 33); SIDES ends at W - 50 and MID 5 pixels before it, both 3 pixels clear of the left group.
    struct Case
    {
        int width;
        int shown; // the first channels shown, in order, of the left group; then the right group
        int rightShown, midX;
    };
    // The widths come in pairs one pixel apart, on either side of a threshold. At 293 MID starts
    // at 293 - 135 = 158, just 3 past R's end at 155; at 292 it would start at 157, so SIDES goes
    // and MID takes its place at 292 - 90 = 202. At 247 that place is 157, too close again, and
    // MID goes too. The left group then loses R below 155 + 3 + 33 = 191, L below 166 and STEREO
    // below 141.
    for (const auto& c :
         { Case { 293, 3, 2, 158 }, Case { 292, 3, 1, 202 }, Case { 248, 3, 1, 158 }, Case { 247, 3, 0, 157 },
           Case { 191, 3, 0, 101 }, Case { 190, 2, 0, 100 }, Case { 166, 2, 0, 76 }, Case { 165, 1, 0, 75 },
           Case { 141, 1, 0, 51 }, Case { 140, 0, 0, 50 } })
    {
        FFTComponent view;
        view.setSize (c.width, 200);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (view.getChannelButton (i).isVisible(), i < c.shown) << c.width << " " << i;
        EXPECT_EQ (view.getChannelButton (3).isVisible(), c.rightShown >= 1) << c.width;
        EXPECT_EQ (view.getChannelButton (4).isVisible(), c.rightShown == 2) << c.width;
        // Checked for hidden buttons too: once SIDES is left out, MID sits at W - 90 whether it is
        // shown or not.
        EXPECT_EQ (view.getChannelButton (3).getX(), c.midX) << c.width;
        EXPECT_EQ (view.getChannelButton (4).getBounds(), juce::Rectangle<int> (c.width - 90, 6, 40, 20)) << c.width;
        EXPECT_TRUE (view.getRangeBox().isVisible()) << c.width;
    }
}

TEST (FftDisplay, TheRowStaysWhileThePlotKeepsSixtyPixelsUnderIt)
{
    // At scale 0.8 the row ends at 26 and the plot 30 above the bottom: the gap under the row narrows from 9 to
    // 8 before the row is left out; where even without it the plot has no height, the row stays.
    struct Case
    {
        int height;
        bool rowShown;
        int plotTop;
    };
    // At 125 and 124 the plot is exactly 60 high (125 - 35 - 30, 124 - 34 - 30). At 123 the gap
    // would have to shrink to 7, so the row goes and the plot still starts at 33, keeping its 60.
    // At 95 that rule would give 5, but the top margin holds it at 6. At 37 one pixel of plot is
    // left; at 36 there is none, so the row comes back.
    for (const auto& c : { Case { 125, true, 35 }, Case { 124, true, 34 }, Case { 123, false, 33 },
                           Case { 95, false, 6 }, Case { 37, false, 6 }, Case { 36, true, 34 } })
    {
        FFTComponent view;
        view.setSize (340, c.height);
        const auto m = view.computeLayoutMetrics();
        EXPECT_EQ (m.controlRowShown, c.rowShown) << c.height;
        EXPECT_EQ (m.plotTop, c.plotTop) << c.height;
        EXPECT_EQ (view.getRangeBox().isVisible(), c.rowShown) << c.height;
        for (int i = 0; i < FFTComponent::numChannels; ++i)
            EXPECT_EQ (view.getChannelButton (i).isVisible(), c.rowShown) << c.height << " " << i;
        // Shown or not, the row keeps its place.
        EXPECT_EQ (view.getRangeBox().getBounds(), juce::Rectangle<int> (40, 6, 20, 20)) << c.height;
    }
}

TEST (FftDisplay, ButtonTextsBeforeAndAfterAttachment)
{
    FFTComponent view;
    const char* english[] = { "STEREO", "L", "R", "MID", "SIDES" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (view.getChannelButton (i).getButtonText(), english[i]);

    FftFixture f;
    // The language is chosen through the host's parameters, then localeChanged is called directly
    // so that the buttons take their new texts before they are read.
    setCurrentLanguageIndex (f.host->getMainParameters(), 2);
    f.view().localeChanged();
    EXPECT_EQ (f.view().getChannelButton (0).getButtonText(), juce::String (juce::CharPointer_UTF8 ("ステレオ")));
    setCurrentLanguageIndex (f.host->getMainParameters(), 6);
    f.view().localeChanged();
    EXPECT_EQ (f.view().getChannelButton (4).getButtonText(), juce::String (juce::CharPointer_UTF8 ("CÔTÉS")));
}

TEST (FftDisplay, LayersRerenderOnFloorAndSizeButNotOnAChannelToggle)
{
    FftFixture f;
    auto& view = f.view();
    paintView (view);
    // Counts are compared with the one after the first paint, so the test does not depend on how
    // many renders that paint takes.
    const auto first = view.getLayerRenderCount();
    paintView (view);
    EXPECT_EQ (view.getLayerRenderCount(), first);
    view.getChannelButton (0).setToggleState (true, juce::sendNotificationSync);
    paintView (view);
    EXPECT_EQ (view.getLayerRenderCount(), first);
    // Choice 0 of the range is the -20 dB floor. The pump lets the change reach the view before
    // its floor is read.
    f.host.setParameter ("yAxisRange", 0.0f);
    testsupport::pumpMessages (30);
    EXPECT_EQ (view.getMinDb(), -20.0f);
    paintView (view);
    EXPECT_EQ (view.getLayerRenderCount(), first + 1);
    f.holder->setSize (400, 260);
    paintView (view);
    EXPECT_EQ (view.getLayerRenderCount(), first + 2);

    // A hashed colour changing (here the stereo curve's) renders them again.
    const auto saved = ThemeColours::analysisTrace;
    ThemeColours::analysisTrace = juce::Colour (0xff20a0ff);
    paintView (view);
    ThemeColours::analysisTrace = saved;
    EXPECT_EQ (view.getLayerRenderCount(), first + 3);
}

TEST (FftDisplay, TheMinusTwentyFloorDrawsOnlyTheZeroAndMinusTwentyLines)
{
    FftFixture f;
    auto& view = f.view();
    f.host.setParameter ("yAxisRange", 0.0f);
    testsupport::pumpMessages (30);
    paintView (view);
    const auto& layer = view.getBackgroundLayer();
    // Probe a column between grid lines, so only the horizontal lines differ from their neighbours.
    const int x = 60;
    int lines = 0;
    // A row counts as a line when it is brighter than the rows 3 above and 3 below by more than
    // 0.02. Comparing at a distance keeps a line's own soft edge from being taken as its
    // background. The range stays inside the plot, which runs from 38 to 220.
    for (int y = 39; y < 219; ++y)
        if (layer.getPixelAt (x, y).getBrightness() > layer.getPixelAt (x, y + 3).getBrightness() + 0.02f &&
            layer.getPixelAt (x, y).getBrightness() > layer.getPixelAt (x, y - 3).getBrightness() + 0.02f)
            ++lines;
    EXPECT_EQ (lines, 1); // -20 dB at the bottom is on the frame; the 0 dB line at the top is the one inside
}

TEST (FftHolder, DefaultsShowTheParameterChoices)
{
    FftFixture f;
    // In drop-down order: transform size, window, averaging, attack and release. The view holds
    // the times in seconds, so 10ms and 50ms are expected as 0.01 and 0.05 below.
    const char* expected[] = { "1024", "Hann", "0.1", "10ms", "50ms" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (f.holder->getSettingDropDown (i).getComboBox().getText(), expected[i]) << i;
    EXPECT_EQ (f.view().getFftSize(), 1024);
    EXPECT_EQ (f.view().getWindowType(), 2);
    EXPECT_FLOAT_EQ (f.view().getAveragingTime(), 0.1f);
    EXPECT_FLOAT_EQ (f.view().getAttackTime(), 0.01f);
    EXPECT_FLOAT_EQ (f.view().getReleaseTime(), 0.05f);
}

TEST (FftHolder, LayoutAtTheReferenceSize)
{
    FftFixture f;
    f.holder->setOverlayVisible (true);
    EXPECT_EQ (f.holder->getSettingsButton().getBounds(), juce::Rectangle<int> (304, 3, 28, 28));
    // The three panels share one rectangle, 16 pixels from the top, right and bottom edges: 100 +
    // 224 = 324 and 16 + 218 = 234.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (f.holder->getOverlayPanel (i).getBounds(), juce::Rectangle<int> (100, 16, 224, 218));
    EXPECT_EQ (f.holder->getCloseButton().getBounds(), juce::Rectangle<int> (288, 28, 24, 24));
    // Columns start 12 inside the card and step by 70, a 60 wide control plus a gap of 10. Rows
    // step by 56: a label of 18, a drop-down of 28 and a gap of 10.
    const int xs[] = { 112, 182, 252, 112, 182 };
    const int ys[] = { 60, 60, 60, 116, 116 };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (f.holder->getSettingLabel (i).getBounds(), juce::Rectangle<int> (xs[i], ys[i], 60, 18)) << i;
        EXPECT_EQ (f.holder->getSettingDropDown (i).getBounds(), juce::Rectangle<int> (xs[i], ys[i] + 18, 60, 28)) << i;
    }
}

TEST (FftHolder, ASmallHolderHasNoNegativeSizes)
{
    // The card's usual 224 x 218 does not fit in 200 x 100, so sizes found by subtracting margins
    // could fall below zero here.
    FftFixture f (200, 100);
    f.holder->setOverlayVisible (true);
    for (auto* child : f.holder->getChildren())
    {
        EXPECT_GE (child->getWidth(), 0);
        EXPECT_GE (child->getHeight(), 0);
    }
}

TEST (FftHolder, CloseClearsTheGearAndParametersMoveTheDropDowns)
{
    FftFixture f;
    f.holder->getSettingsButton().triggerClick();
    // triggerClick only posts a message; the click happens while the loop is pumped.
    testsupport::pumpMessages (20);
    EXPECT_TRUE (f.holder->isOverlayVisible());
    EXPECT_TRUE (f.holder->getSettingsButton().getToggleState());
    f.holder->getCloseButton().triggerClick();
    testsupport::pumpMessages (20);
    EXPECT_FALSE (f.holder->isOverlayVisible());
    EXPECT_FALSE (f.holder->getSettingsButton().getToggleState());

    // The values are choice indices, not sizes or times: index 4 selects 16384 here and 0.2 s for
    // the release.
    f.host.setParameter ("fft_size", 4.0f);
    f.host.setParameter ("fft_release", 4.0f);
    testsupport::pumpMessages (50);
    EXPECT_EQ (f.holder->getSettingDropDown (0).getComboBox().getText(), "16384");
    EXPECT_EQ (f.view().getFftSize(), 16384);
    // The interval is in milliseconds: about 12 ticks a second until setActive is called, about 60
    // after it.
    EXPECT_EQ (f.view().getTimerInterval(), 83);
    EXPECT_FLOAT_EQ (f.view().getReleaseTime(), 0.2f);
    f.view().setActive (true);
    EXPECT_EQ (f.view().getTimerInterval(), 16);
}

TEST (FftHolder, FedFromAProcessorTheToneShowsAtItsFrequency)
{
    FftFixture f;
    auto& processor = *f.host;
    const double rate = processor.getSampleRate();
    int n = 0;
    for (int block = 0; block < 200; ++block)
    {
        // The running sample position is passed on so that the tone continues from block to block
        // instead of starting its phase again.
        auto buffer = testsupport::makeBlock (2, 512, n, [rate] (int i, int) { return sine (1000, rate, i, 0.5); });
        n += 512;
        f.host.process (buffer);
        // Samples are taken from the ring after every block, so the 102400 fed in total need not
        // fit in it at once.
        f.holder->pumpSamples (processor.getAnalysisTaps().getSpectrumRing(), 2, processor.getSampleRate());
    }
    const auto& level = f.view().getLevels (0);
    const auto j = peakRow (level);
    // The tolerance is one bin, the sample rate over the transform size: at 96000 Hz and 1024
    // points, 93.75 Hz.
    EXPECT_NEAR (f.view().displayFrequency (j), 1000.0, rate / f.view().getFftSize());
}

TEST (FftScreenshots, SpectrumWithTwoTones)
{
    for (auto [w, h] : { std::pair { 340, 250 }, std::pair { 900, 560 } })
    {
        FftFixture f (w, h);
        auto& view = f.view();
        view.getChannelButton (0).setToggleState (true, juce::sendNotificationSync);
        view.getChannelButton (1).setToggleState (true, juce::sendNotificationSync);
        view.setSampleRate (48000);
        for (int i = 0; i < 48000; ++i)
        {
            // The second tone has a fifth of the first one's amplitude, about 14 dB less, so the
            // test also covers a lower peak.
            const float l = sine (1000, 48000, i, 0.5) + sine (5000, 48000, i, 0.1);
            view.pushSample (l, 0.6f * l);
        }
        const auto image = paintView (*f.holder);
        spectrumwaveformtest::saveScreenshot (image, "spectrum-" + juce::String (w) + "x" + juce::String (h));

        // Each tone's peak: the column whose curve reaches highest near the tone's grid position.
        const auto m = view.computeLayoutMetrics();
        const float pw = (float) (w - m.plotLeft - m.plotRight);
        // Two pixels are left out at the top and bottom so that the plot's frame is not taken for
        // the curve.
        const int top = m.plotTop + 2, bottom = h - m.plotBottom - 2;
        // Returns the highest row in the column brighter than 0.45, or bottom when there is none.
        // It relies on the grid being darker than that and the curve brighter.
        const auto firstLit = [&image, top, bottom] (int x)
        {
            for (int y = top; y < bottom; ++y)
                if (image.getPixelAt (x, y).getBrightness() > 0.45f)
                    return y;
            return bottom;
        };
        for (double hz : { 1000.0, 5000.0 })
        {
            // The axis spans three decades from 20 Hz to 20 kHz. In the 240 wide plot starting at
            // 50, 1000 Hz lies at 50 + 240 * 1.699 / 3, rounded to 186, and 5000 Hz at 242.
            const int x = juce::roundToInt ((float) m.plotLeft + pw * (float) std::log10 (hz / 20.0) / 3.0f);
            int best = x, bestY = bottom;
            // The strict comparison keeps the leftmost of equally high columns. At the smaller
            // size the two search windows, 161 to 211 and 217 to 267, do not meet, so one tone
            // cannot stand in for the other.
            for (int c = x - 25; c <= x + 25; ++c)
                if (firstLit (c) < bestY)
                    bestY = firstLit (best = c);
            EXPECT_NEAR (best, x, 3) << w << " " << hz;
            // Needed besides the position check: with nothing lit, best would still be x and that
            // check would pass.
            EXPECT_LT (bestY, bottom) << w << " " << hz;
        }
    }
}

TEST (FftScreenshots, SettingsCardOpen)
{
    FftFixture f (340, 250);
    // Painted before the card opens, as the picture to compare with.
    const auto closed = paintView (*f.holder);
    f.holder->setOverlayVisible (true);
    testsupport::pumpMessages (30);
    const auto open = paintView (*f.holder);
    spectrumwaveformtest::saveScreenshot (open, "spectrum-settings-340x250");
    EXPECT_TRUE (f.holder->getSettingDropDown (4).isVisible());
    // The card is drawn over the plot: most of its pixels change.
    const auto card = f.holder->getOverlayPanel (0).getBounds().reduced (10);
    int changed = 0;
    for (int y = card.getY(); y < card.getBottom(); ++y)
        for (int x = card.getX(); x < card.getRight(); ++x)
            changed += open.getPixelAt (x, y) != closed.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (changed, card.getWidth() * card.getHeight() / 2);
}

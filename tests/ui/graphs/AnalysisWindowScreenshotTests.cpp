#include "AnalysisWindowTestSupport.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/views/LoudnessMeterContainer.h"
#include "ui/views/MeterContainerWithSliders.h"
#include "ui/views/SharedFftContainer.h"
#include "ui/views/VectorscopeComponent.h"
#include "ui/views/StereoViewTestSupport.h"
#include "ui/widgets/WidgetTestSupport.h"

namespace
{
using windowtest::WindowTest;
using AnalysisWindowScreenshots = WindowTest;

constexpr double toneRate = 48000.0;
constexpr int blockSize = 512;
constexpr float toneAmplitude = 0.5f;

constexpr AnalysisWindowKind screenshotWindowKinds[] = {
    AnalysisWindowKind::vectorscope, AnalysisWindowKind::polarSample, AnalysisWindowKind::polarLevel,
    AnalysisWindowKind::fft,         AnalysisWindowKind::spectrogram, AnalysisWindowKind::waveform,
    AnalysisWindowKind::metering,    AnalysisWindowKind::loudness
};

const char* fileNameOf (AnalysisWindowKind kind)
{
    const char* const names[] = { "vectorscope", "polar_sample", "polar_level", "spectrum",
                                  "spectrogram", "waveform",     "metering",    "loudness" };
    return names[(int) kind];
}

/** Runs blocks of a 1 kHz stereo tone through the processor, letting the windows' timers and the analysis
    threads run between blocks, for about the given time of audio. */
void playTone (NEVOLimiterAudioProcessor& processor, double seconds)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto blocks = (int) (seconds * toneRate / blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i,
                                  toneAmplitude * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 *
                                                                    (b * blockSize + i) / toneRate));
        processor.processBlock (buffer, midi);
        testsupport::pumpMessages (2);
    }
}

/** The window as drawn: its background, then its content. */
juce::Image snapshotOf (juce::Component& window)
{
    return window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
}
} // namespace

TEST_F (AnalysisWindowScreenshots, EachWindowShowsAOneKilohertzTone)
{
    ScopedInterfaceFonts fonts;
    widgettest::DefaultThemeAfterTest restoreTheme;
    testsupport::prepare (*processor, toneRate, blockSize);
    processor->getMainParameters().getParameter ("loudnessMeterEnabled")->setValueNotifyingHost (1.0f);

    for (const auto kind : screenshotWindowKinds)
        ASSERT_NE (processor->getAnalysisWindows().open (kind), nullptr);

    playTone (*processor, 2.0);

    // Levels: a 0.5 sine peaks at -6.02 dB. Loudness: a 0 dBFS 1 kHz sine in one channel reads -3.01 LUFS, so
    // one at -6.02 dBFS in both channels reads -6.02 LUFS.
    auto* metering = dynamic_cast<NEVOWindowing::MeteringWindow*> (slot (AnalysisWindowKind::metering));
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return metering->getView()->meterValues[0] > -7.5f; }));
    EXPECT_NEAR (metering->getView()->meterValues[0], -6.0f, 1.0f);
    EXPECT_NEAR (metering->getView()->meterValues[1], -6.0f, 1.0f);

    auto* loudness = dynamic_cast<NEVOWindowing::LoudnessMeterWindow*> (slot (AnalysisWindowKind::loudness));
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return loudness->getView()->displayValues[0] > -9.0f; }));
    EXPECT_NEAR (loudness->getView()->displayValues[0], -6.02f, 0.5f);

    // The vectorscope: equal channels lie on one line through the centre.
    auto* scope = dynamic_cast<NEVOWindowing::VectorscopeWindow*> (slot (AnalysisWindowKind::vectorscope));
    const auto& points = scope->getView()->getScope().getPoints();
    int stored = 0;
    for (const auto& p : points)
    {
        EXPECT_EQ (p.x, p.y);
        stored += p.x != 0.0f ? 1 : 0;
    }
    EXPECT_GT (stored, 1000);
    {
        // Drawn: the stored dots stand out from the backdrop beside them, off the grid lines.
        auto& view = scope->getView()->getScope();
        const auto image = snapshotOf (*scope);
        const auto probe = [&] (VectorscopeComponent::Point p)
        {
            const auto at = scope->getLocalPoint (&view, view.project (p).roundToInt());
            return stereoviewtest::brightestNear (image, at.x, at.y, 1);
        };
        int brighter = 0, probed = 0;
        for (const auto& p : points)
        {
            if (std::abs (p.x) < 0.2f || probed >= 20)
                continue;
            ++probed;
            brighter += probe (p) > probe ({ p.x + 0.15f, p.y - 0.15f }) + 40 ? 1 : 0;
        }
        EXPECT_EQ (brighter, probed);
    }
    // The spectrum: the loudest display point lies within one bin of 1 kHz.
    auto* spectrum = dynamic_cast<NEVOWindowing::FFTWindow*> (slot (AnalysisWindowKind::fft));
    {
        const auto& view = spectrum->getView()->fftComponent;
        EXPECT_EQ (view.getSampleRate(), toneRate);
        const auto& levels = view.getLevels (1);
        const auto peak = (int) std::distance (levels.begin(), std::max_element (levels.begin(), levels.end()));
        EXPECT_NEAR (view.displayFrequency (peak), 1000.0, toneRate / view.getFftSize());
        EXPECT_GT (levels[(size_t) peak], -20.0f);
    }

    for (const auto kind : screenshotWindowKinds)
    {
        auto* window = slot (kind);
        const auto image = snapshotOf (*window);
        widgettest::saveScreenshotIn ("analysis-windows", image, fileNameOf (kind));

        if (auto* meterWindow = dynamic_cast<NEVOWindowing::NEVOMeterWindow*> (window);
            meterWindow != nullptr && kind != AnalysisWindowKind::metering)
        {
            SCOPED_TRACE (fileNameOf (kind));
            // Probes: the card's outline starts 6 pixels in; the surface shows between it and the window edge.
            const auto y = image.getHeight() / 2;
            const auto edge = stereoviewtest::brightness (image.getPixelAt (6, y));
            const auto surface = stereoviewtest::brightness (image.getPixelAt (3, y));
            EXPECT_GT (std::abs (edge - surface), 20) << "card outline at x = 6";
        }
    }
}

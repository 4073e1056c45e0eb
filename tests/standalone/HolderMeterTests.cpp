#include "ComponentSearch.h"
#include "ScreenshotSupport.h"
#include "StandaloneTestSupport.h"
#include "TestSupport.h"

#include "core/AnalysisTaps.h"
#include "core/AudioFlowWatch.h"
#include "core/ProcessingFigures.h"
#include "ui/editor/MasterEditor.h"
#include "ui/foundation/InterfaceFonts.h"
#include "ui/foundation/LanguageTexts.h"
#include "ui/foundation/LocaleManager.h"
#include "ui/views/MeterRowWithSliders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>

using namespace standalonetest;

// The meter row of the program's editor while a tone plays, when the audio stops in one of the ways it does in
// the program (the device closed, a device type without a device, blocks that stop coming), and when it returns.

namespace holdermeters
{
constexpr float toneDb = -14.0f;
constexpr const char* deviceType = "Test";
constexpr const char* typeWithoutDevice = "No device";

/** The program's holder on the "Test" device (and a second type without a device), running the product's
    processor with its input live, and the product's editor on it, off screen. */
struct MeteredHolder
{
    MeteredHolder()
    {
        auto options = makeTestOptions (scratch.folder);
        options.createProcessor = [this]
        {
            auto made = std::make_unique<NEVOLimiterAudioProcessor>();
            processor = made.get();
            return made;
        };
        options.prepareDeviceManager = [] (juce::AudioDeviceManager& manager)
        {
            manager.addAudioDeviceType (std::make_unique<FakeAudioDeviceType> (true, deviceType));
            manager.addAudioDeviceType (std::make_unique<FakeAudioDeviceType> (false, typeWithoutDevice));
        };
        holder = std::make_unique<CustomStandalonePluginHolder> (std::move (options));
        holder->shouldMuteInput = false;
        testsupport::pumpMessages (10);
        EXPECT_FALSE (holder->muteInput.load());

        // The block stamps' clock, moved on by hand: only a test case that means a stall has one.
        auto& figures = processor->getProcessingFigures();
        processor->getAudioFlowWatch().nowMs = [this, &figures]
        { return (juce::uint32) figures.lastCallbackMs.load() + sinceLastBlockMs.load(); };

        // A painted background keeps the editor's paints quick.
        auto* style = processor->getMainParameters().getParameter ("backgroundStyle");
        style->setValueNotifyingHost (style->convertTo0to1 (1.0f));
        editor.reset (processor->createEditor());
        editor->setSize (960, 780);
        row = testsupport::findDescendant<MeterRowWithSliders> (*editor);
    }

    ~MeteredHolder()
    {
        editor.reset();
        holder.reset();
        testsupport::pumpMessages (10);
    }

    /** One device block of the tone through the holder, then one tick of the row (the editor ticks it too). */
    void playBlock()
    {
        const auto samples = holder->getPreparedBlockSize() > 0 ? holder->getPreparedBlockSize() : 512;
        DeviceBlock block (2, 2, samples);
        const auto amplitude = std::pow (10.0f, toneDb / 20.0f);
        const auto step = juce::MathConstants<double>::twoPi * 1000.0 / 48000.0;
        for (int i = 0; i < samples; ++i)
        {
            const auto x = amplitude * (float) std::sin (phase);
            phase = std::fmod (phase + step, juce::MathConstants<double>::twoPi);
            block.inputs[0][(size_t) i] = block.inputs[1][(size_t) i] = x;
        }
        block.run (*holder, samples);
        testsupport::pumpMessages (2);
        row->refreshIfEnabled();
    }

    /** Plays the tone until the row shows the input's peak and RMS (3 dB lower, over the meters' 0.3 s) and
        the output's, whatever the crossfeed made of its level. */
    bool playUntilTheRowShowsTheTone()
    {
        const auto near = [] (float value, float expected) { return std::abs (value - expected) < 0.5f; };
        for (int i = 0; i < 2000; ++i)
        {
            playBlock();
            const auto& v = row->meterValues;
            if (near (v[0], toneDb) && near (v[1], toneDb) && near (v[2], toneDb - 3.01f) &&
                near (v[3], toneDb - 3.01f) && v[6] > -60.0f && near (v[8], v[6] - 3.01f) && near (v[9], v[7] - 3.01f))
                return true;
        }
        return false;
    }

    /** Ticks without audio, the editor's ticks and the row's, for about the given time. */
    void tickWithoutAudio (int milliseconds)
    {
        for (int elapsed = 0; elapsed < milliseconds; elapsed += 5)
        {
            testsupport::pumpMessages (5);
            row->refreshIfEnabled();
        }
    }

    bool rowRests() const
    {
        for (size_t i = 0; i < row->meterValues.size(); ++i)
            if (row->meterValues[i] != (i < 12 ? -100.0f : 0.0f))
                return false;
        return true;
    }

    /** The row as the editor paints it, stepped on by as many paints. */
    juce::Image paintRow (int paints = 1)
    {
        const auto area = editor->getLocalArea (row, row->getLocalBounds());
        juce::Image image;
        for (int i = 0; i < paints; ++i)
            image = editor->createComponentSnapshot (area, true, 1.0f);
        return image;
    }

    /** Whether every bar, held number and readout of the input and output sections shows nothing. */
    bool barsEmpty() const
    {
        for (auto* section : { row->inputSection.get(), row->outputSection.get() })
            for (const auto& channel : section->meter.channels)
            {
                for (const auto& b : channel.ballistics)
                    if (b.current > -99.0f || b.peak > -99.0f || b.held > -99.0f)
                        return false;
                if (channel.lastReadout > -99.0f)
                    return false;
            }
        return true;
    }

    void setLanguage (const char* code, int index)
    {
        setCurrentLanguageIndex (processor->getMainParameters(), index);
        LocaleManager::getInstance().loadEmbeddedLanguage (code);
        testsupport::pumpMessages (20);
    }

    ScopedInterfaceFonts fonts;
    ScratchFolder scratch;
    NEVOLimiterAudioProcessor* processor = nullptr;
    std::unique_ptr<CustomStandalonePluginHolder> holder;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    MeterRowWithSliders* row = nullptr;
    std::atomic<juce::uint32> sinceLastBlockMs { 0 };
    double phase = 0.0;
};

/** One way the audio stops in the program, and how it comes back. */
struct Stop
{
    const char* name;
    bool releases; // the holder releases the processor
    std::function<void (MeteredHolder&)> stop, resume;
};

const Stop stops[] {
    { "the device closes", true, [] (MeteredHolder& m) { m.holder->deviceManager.closeAudioDevice(); },
      [] (MeteredHolder& m) { m.holder->deviceManager.restartLastAudioDevice(); } },
    { "a device type without a device", true,
      [] (MeteredHolder& m) { m.holder->deviceManager.setCurrentAudioDeviceType (typeWithoutDevice, true); },
      [] (MeteredHolder& m) { m.holder->deviceManager.setCurrentAudioDeviceType (deviceType, true); } },
    { "blocks stop coming without a release", false,
      [] (MeteredHolder& m) { m.sinceLastBlockMs = ProcessingFigures::stallAfterMs + 1; },
      [] (MeteredHolder& m) { m.sinceLastBlockMs = 0; } },
};
} // namespace holdermeters

TEST (HolderMeters, TheMeterRowFallsToSilenceWhenTheAudioStopsAndMovesAgainWhenItReturns)
{
    using namespace holdermeters;
    for (const auto& way : stops)
    {
        SCOPED_TRACE (way.name);
        MeteredHolder m;
        ASSERT_NE (m.row, nullptr);
        ASSERT_TRUE (m.row->isDisplayEnabled());
        ASSERT_TRUE (m.holder->isProcessorPrepared());
        ASSERT_TRUE (m.playUntilTheRowShowsTheTone());
        const auto playing = m.paintRow (120);
        ASSERT_FALSE (m.barsEmpty());

        // Half a second of silence between blocks is not yet a stall.
        m.sinceLastBlockMs = ProcessingFigures::stallAfterMs;
        m.tickWithoutAudio (50);
        EXPECT_NEAR (m.row->meterValues[0], toneDb, 0.5f);

        way.stop (m);
        EXPECT_EQ (m.holder->isProcessorPrepared(), ! way.releases);
        m.tickWithoutAudio (100);
        EXPECT_TRUE (m.rowRests()) << "input peak " << m.row->meterValues[0] << ", output RMS "
                                   << m.row->meterValues[8];
        const auto& published = m.processor->getAnalysisTaps().getVisualizationEngine()->getResults()->metering[1];
        EXPECT_FALSE (published.isUpdated()) << "the hub's meters start afresh";

        // The bars fall by their ballistics; a few hundred ticks later (in the editor's own tick too) they are
        // empty and stay so.
        for (int i = 0; i < 400 && ! m.barsEmpty(); ++i)
        {
            m.row->refreshIfEnabled();
            m.paintRow();
        }
        EXPECT_TRUE (m.barsEmpty());
        const auto stopped = m.paintRow();
        m.tickWithoutAudio (200);
        EXPECT_TRUE (m.rowRests());

        // Where the tone's input bar began, the stopped row shows the empty track.
        const auto& input = *m.row->inputSection;
        const auto bar =
            input.meter.barArea[0].translated (input.getX() + input.meter.getX(), input.getY() + input.meter.getY());
        const juce::Point<int> barStart { bar.getX() + 6, bar.getCentreY() };
        const juce::Point<int> barEnd { bar.getRight() - 6, bar.getCentreY() };
        EXPECT_NE (playing.getPixelAt (barStart.x, barStart.y), playing.getPixelAt (barEnd.x, barEnd.y));
        const auto empty = stopped.getPixelAt (barEnd.x, barEnd.y);
        const auto start = stopped.getPixelAt (barStart.x, barStart.y);
        EXPECT_LE (std::abs (start.getBrightness() - empty.getBrightness()), 0.06f)
            << start.toDisplayString (true) << " against the empty end " << empty.toDisplayString (true);

        // Pictures of the row, in English and Japanese, for the first way.
        const auto pictures = &way == &stops[0];
        if (pictures)
        {
            testsupport::saveScreenshot (playing, "meters", "meter-row-audio-flowing-en");
            testsupport::saveScreenshot (stopped, "meters", "meter-row-device-stopped-en");
            m.setLanguage ("jp", 2);
            m.row->refreshIfEnabled();
            testsupport::saveScreenshot (m.paintRow (4), "meters", "meter-row-device-stopped-jp");
        }

        way.resume (m);
        EXPECT_TRUE (m.holder->isProcessorPrepared());
        EXPECT_TRUE (m.playUntilTheRowShowsTheTone()) << "the meters move again";
        const auto playingAgain = m.paintRow (120);
        EXPECT_FALSE (m.barsEmpty());

        if (pictures)
        {
            testsupport::saveScreenshot (playingAgain, "meters", "meter-row-audio-flowing-jp");
            m.setLanguage ("en", 0);
        }
    }
}

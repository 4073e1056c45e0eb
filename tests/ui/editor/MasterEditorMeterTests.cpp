#include "ComponentSearch.h"
#include "EditorTestSupport.h"
#include "ui/DesktopTestSupport.h"

#include "ui/views/MeterRowWithSliders.h"

#include <chrono>
#include <cmath>

namespace
{
/** Feeds the processor a stereo sine block by block at about the pace of real time and keeps, per output
    channel, the peak and the RMS of the blocks processed after the first half second. */
class SineFeeder
{
public:
    SineFeeder (NEVOLimiterAudioProcessor& processorToRun, double sampleRate, int blockSize, float amplitude,
                double frequency)
    {
        thread = std::thread (
            [this, &processorToRun, sampleRate, blockSize, amplitude, frequency]
            {
                juce::AudioBuffer<float> block (2, blockSize);
                juce::MidiBuffer midi;
                const auto step = juce::MathConstants<double>::twoPi * frequency / sampleRate;
                const auto blockTime = std::chrono::microseconds ((int) (1.0e6 * blockSize / sampleRate));
                const auto settledAfter = (int) (0.5 * sampleRate / blockSize);
                auto next = std::chrono::steady_clock::now();
                double phase = 0.0;
                std::array<double, 2> squares {};
                long settledSamples = 0;

                for (int n = 0; ! stop.load(); ++n)
                {
                    for (int i = 0; i < blockSize; ++i)
                    {
                        const auto x = amplitude * (float) std::sin (phase);
                        phase = std::fmod (phase + step, juce::MathConstants<double>::twoPi);
                        block.setSample (0, i, x);
                        block.setSample (1, i, x);
                    }
                    processorToRun.processBlock (block, midi);

                    if (n >= settledAfter)
                    {
                        for (int c = 0; c < 2; ++c)
                        {
                            const auto magnitude = block.getMagnitude (c, 0, blockSize);
                            if (magnitude > peaks[(size_t) c].load())
                                peaks[(size_t) c].store (magnitude);
                            for (int i = 0; i < blockSize; ++i)
                                squares[(size_t) c] += (double) block.getSample (c, i) * block.getSample (c, i);
                        }
                        settledSamples += blockSize;
                        for (size_t c = 0; c < 2; ++c)
                            rms[c].store ((float) std::sqrt (squares[c] / (double) settledSamples));
                    }

                    next += blockTime;
                    std::this_thread::sleep_until (next);
                }
            });
    }

    ~SineFeeder()
    {
        stop = true;
        thread.join();
    }

    static float toDb (float x) { return 20.0f * std::log10 (x); }

    std::array<std::atomic<float>, 2> peaks {}, rms {};

private:
    std::atomic<bool> stop { false };
    std::thread thread;
};

} // namespace

// A -12 dBFS sine through a real editor on screen: the meters show what went in and what came out.
TEST (MasterEditorMeters, AMinus12DbSineShowsOnTheMeterRow)
{
    if (! uitest::prepareDesktopForWindows())
        GTEST_SKIP() << "needs an X display";

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    auto processor = testsupport::makePreparedProcessor (sampleRate, blockSize);
    // A painted background style keeps the window's first paints quick.
    auto* style = processor->getMainParameters().getParameter ("backgroundStyle");
    ASSERT_NE (style, nullptr);
    style->setValueNotifyingHost (style->convertTo0to1 (1.0f));

    MasterEditor editor (*processor);
    editor.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor.setVisible (true);
    auto* row = testsupport::findDescendant<MeterRowWithSliders> (editor);
    ASSERT_NE (row, nullptr);
    ASSERT_TRUE (testsupport::pumpUntil ([&] { return row->isShowing(); }));

    {
        SineFeeder feeder (*processor, sampleRate, blockSize, 0.25118864f, 1000.0); // -12 dBFS
        testsupport::pumpMessages (1000);
        // The meters move only as they paint; give a slow machine until their peaks have settled.
        // The output's peak falls from the crossfeed's first, higher blocks a step per frame, so a slow run
        // needs longer for it than for the input's.
        const auto inputPeak = [&] (size_t c) { return row->inputSection->meter.channels[c].ballistics[2].held; };
        const auto outputSettled = [&]
        {
            for (size_t c = 0; c < 2; ++c)
                if (std::abs (row->outputSection->meter.channels[c].ballistics[2].held -
                              SineFeeder::toDb (feeder.peaks[c].load())) > 0.2f)
                    return false;
            return true;
        };
        testsupport::pumpUntil ([&] { return std::abs (inputPeak (0) + 12.0f) <= 0.2f && outputSettled(); }, 8000);
        testsupport::pumpMessages (200);

        for (size_t c = 0; c < 2; ++c)
        {
            const auto& input = row->inputSection->meter.channels[c];
            EXPECT_NEAR (input.ballistics[2].held, -12.0f, 0.2f) << c;
            EXPECT_EQ (juce::String (input.ballistics[2].held, 1), "-12.0") << c;
            EXPECT_EQ (juce::String (juce::roundToInt (input.lastReadout)), "-15") << c;

            const auto& output = row->outputSection->meter.channels[c];
            EXPECT_NEAR (output.ballistics[2].held, SineFeeder::toDb (feeder.peaks[c].load()), 0.2f) << c;
            EXPECT_NEAR (output.lastReadout, SineFeeder::toDb (feeder.rms[c].load()), 0.2f) << c;
        }

        editortest::savePng (editor.createComponentSnapshot (editor.getLocalBounds()), "minus-12-dbfs-sine");
    }
    editor.removeFromDesktop();
}

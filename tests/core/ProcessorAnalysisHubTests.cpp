#include "PreparedProcessor.h"
#include "core/NEVOLimiterAudioProcessor.h"
#include "core/AnalysisTaps.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
/** A block of +-0.5 on every channel, alternating per sample: peak and RMS both 0.5. */
void processSquareBlock (NEVOLimiterAudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (processor.getTotalNumInputChannels(), 512);
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, (i & 1) != 0 ? 0.5f : -0.5f);

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}
} // namespace

TEST (ProcessorAnalysisHub, MetersOverTheWindowOfTheLatestPreparedRate)
{
    auto processor = testsupport::makePreparedProcessor (44100.0, 512);
    auto* engine = processor->getAnalysisTaps().getVisualizationEngine();
    ASSERT_NE (engine, nullptr);
    ASSERT_TRUE (engine->isPrepared());

    testsupport::prepare (*processor, 96000.0, 512);
    ASSERT_EQ (processor->getAnalysisTaps().getVisualizationEngine(), engine)
        << "the hub lives as long as the processor";

    EXPECT_TRUE (testsupport::pumpUntil (
        [engine]
        {
            return engine->getMeteringThread (0)->getWindowLength() == 28800 &&
                   engine->getMeteringThread (1)->getWindowLength() == 28800;
        }));
}

TEST (ProcessorAnalysisHub, BlocksReachThePublishedMeterValues)
{
    auto processor = testsupport::makePreparedProcessor (48000.0, 512);
    const auto consumer = processor->getAnalysisTaps().getVisualizationEngine()->registerConsumer();
    const auto* results = processor->getAnalysisTaps().getVisualizationEngine()->getResults();
    const auto inputPeakDb = (float) (20.0 * std::log10 (0.5));

    // The workers publish on their own clock; feed blocks at the audio's own pace (a host's) until the input
    // peak shows. Faster than that, a loaded machine's hub threads may fall a ring behind and drop samples.
    const auto startMs = juce::Time::getMillisecondCounterHiRes();
    int blocksFed = 0;
    EXPECT_TRUE (testsupport::pumpUntil (
        [&]
        {
            const auto elapsedMs = juce::Time::getMillisecondCounterHiRes() - startMs;
            if (blocksFed * 512 * 1000.0 / 48000.0 <= elapsedMs)
            {
                processSquareBlock (*processor);
                ++blocksFed;
            }
            const auto& record = results->metering[1];
            return record.isUpdated() &&
                   std::abs (record.load (MeteringResults::inputPeakLeft) - inputPeakDb) < 1.0e-3 &&
                   results->polar.isUpdated() && results->waveform[0].pointsWritten.load() > 0;
        }));
    EXPECT_EQ (processor->getAnalysisTaps().getVisualizationEngine()->getDroppedPolarSamples(), 0);
}

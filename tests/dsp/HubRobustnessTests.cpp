/*
 * Feeds extreme signals and gains through the analysis and checks that every published value is
 * finite. extremeSignals supplies named sample generators, and the test runs each of them with six
 * gains on a new engine. The caller drives the engine, so the test itself runs the passes after
 * each block and no result depends on thread timing. The rings are shared by all runs, which is
 * why each run begins by skipping the backlog.
 */
#include "dsp/VisualizationEngine.h"
#include "HubTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
using Signal = std::function<float (int frame, int channel)>;

// Each signal depends only on frame and channel, so a failure can be repeated exactly, "random
// extremes" included.
std::vector<std::pair<const char*, Signal>> extremeSignals()
{
    constexpr auto largest = std::numeric_limits<float>::max();
    // About 1.4e-42, still well below the smallest normal float of about 1.2e-38.
    constexpr auto denormal = std::numeric_limits<float>::denorm_min() * 1000.0f;
    return {
        { "zeros", [] (int, int) { return 0.0f; } },
        { "+1e5", [] (int, int) { return 1.0e5f; } },
        { "-1e5", [] (int, int) { return -1.0e5f; } },
        { "alternating 1e5", [] (int i, int c) { return ((i + c) & 1) != 0 ? 1.0e5f : -1.0e5f; } },
        { "denormals", [denormal] (int i, int) { return (i & 1) != 0 ? denormal : -denormal; } },
        { "largest floats", [largest] (int i, int) { return (i & 1) != 0 ? largest : -largest; } },
        { "random extremes",
          [largest, denormal] (int i, int c)
          {
              static constexpr float values[] { 0.0f, 1.0e5f, -1.0e5f, 1.0f, -1.0f, 1.0e-30f };
              // 7 and 9 share no factor, so nine frames in a row visit every pick once: channel 0
              // starts with 0, 7, 5, 3. Channel 1 is three picks ahead, so the channels never get
              // the same pick in one frame.
              const auto pick = (unsigned) (i * 7 + c * 3) % 9u;
              if (pick == 6)
                  return std::numeric_limits<float>::quiet_NaN();
              // Frame 1 of channel 0 lands here and gives infinity; frame 10, the next one, is
              // even and gives the largest negative float.
              if (pick == 7)
                  return (i & 1) != 0 ? std::numeric_limits<float>::infinity() : -largest;
              if (pick == 8)
                  return denormal;
              // Picks 6 to 8 have returned by now, so the index stays within the six entries.
              return values[pick];
          } },
    };
}

// Looks at every record, history and point whether or not its updated flag is set, so values never
// written have to be finite as well.
bool allFinite (const VisualizationResults& results)
{
    for (const auto& record : results.metering)
        for (auto value : record.loadAll())
            if (! std::isfinite (value))
                return false;

    for (auto value : results.polar.loadAll())
        if (! std::isfinite (value))
            return false;

    for (const auto& history : results.waveform)
        for (const auto* points : { &history.inputLevel, &history.outputLevel, &history.gain })
            for (const auto& point : *points)
                if (! std::isfinite (point.load()))
                    return false;

    return true;
}
} // namespace

TEST (AnalysisHubRobustness, PublishesOnlyFiniteValuesForExtremeSignalsAndGains)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    auto meteringRing = hubtest::makeMeteringRing();
    auto waveformRing = hubtest::makeWaveformRing();

    for (const auto& [name, signal] : extremeSignals())
    {
        for (const auto gain : { 0.0f, 1.0f, -1.0e5f, 1.0e5f, nan, std::numeric_limits<float>::denorm_min() })
        {
            VisualizationEngine engine (VisualizationEngine::Workers::drivenByCaller);
            engine.setMeteringRing (meteringRing.get());
            engine.setWaveformRing (waveformRing.get());
            ASSERT_TRUE (engine.prepare (48000.0));
            // These are the read positions of the threads driven below. Without the skip they
            // would start on frames the previous signal or gain left in the ring.
            for (int slot : { 6, 7 })
                meteringRing->skipBacklog (slot);
            for (int slot : { 3, 4 })
                waveformRing->skipBacklog (slot);

            std::int64_t frame = 0;
            // 40 blocks of 512 frames are 20480 frames, about 0.43 s at 48 kHz and so longer than
            // the 0.3 s metering window.
            for (int block = 0; block < 40; ++block)
            {
                for (int i = 0; i < 512; ++i, ++frame)
                {
                    const auto left = signal ((int) frame, 0), right = signal ((int) frame, 1);
                    // The output channels are swapped against the input, so the two sides of a
                    // channel differ wherever the signal differs between channels.
                    const auto f = hubtest::frame (left, right, right, left, gain, gain);
                    meteringRing->push (f);
                    waveformRing->push (hubtest::toWaveform (f, frame));
                    engine.pushPolarSample (left, right);
                }

                for (int i = 0; i < 2; ++i)
                {
                    engine.getMeteringThread (i)->processPass (block);
                    engine.getWaveformThread (i)->processPass (block);
                }
                // The call in the condition does the work; it is repeated until a pass returns 0,
                // whereas the other threads get one pass per block.
                while (engine.getPolarThread().processPass (block) > 0)
                {
                }
            }

            EXPECT_TRUE (allFinite (*engine.getResults())) << name << ", gain " << gain;
        }
    }
}

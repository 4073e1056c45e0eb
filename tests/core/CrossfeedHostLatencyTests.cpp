#include "core/NEVOLimiterAudioProcessor.h"

#include <gtest/gtest.h>

#include <string>

// The host is told the crossfeed engine's latency for every rate and mode.
TEST (CrossfeedHostLatency, HostSeesTheEngineLatencyForEveryRateAndMode)
{
    struct Case
    {
        double rate;
        int target;
        bool bypass, enabled;
        int latency;
    };
    const Case cases[] = {
        { 44100, 1, false, true, 36 }, { 48000, 1, false, true, 36 }, { 88200, 1, false, true, 14 },
        { 96000, 1, false, true, 14 }, { 176400, 1, false, true, 1 }, { 192000, 1, false, true, 1 },
        { 22050, 1, false, true, 1 },  { 48000, 2, false, true, 36 }, { 44100, 0, false, true, 1 },
        { 96000, 1, true, true, 1 },   { 44100, 1, false, false, 0 }, { 192000, 0, false, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.rate) + " Hz, target " + std::to_string (c.target) + (c.bypass ? ", bypass" : "")
                      + (c.enabled ? "" : ", off"));
        std::unique_ptr<NEVOLimiterAudioProcessor> processor (
            dynamic_cast<NEVOLimiterAudioProcessor*> (createPluginFilter()));
        auto& crossfeed = processor->getCrossfeedParameters();
        const auto set = [&crossfeed] (const char* id, float plain)
        {
            auto* parameter = crossfeed.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        };
        set ("cf_targetSampleRate", (float) c.target);
        set ("cf_bypass", c.bypass ? 1.0f : 0.0f);
        set ("cf_enabled", c.enabled ? 1.0f : 0.0f);

        processor->setRateAndBufferSizeDetails (c.rate, 512);
        processor->prepareToPlay (c.rate, 512);
        EXPECT_EQ (processor->getLatencySamples(), c.latency);
    }
}

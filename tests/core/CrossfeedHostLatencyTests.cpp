/*
 * Runs a whole processor through the cases of the latency table and checks that, once prepared at
 * the case's rate, it reports the table's latency to the host.
 */
#include "CrossfeedLatencyCases.h"
#include "PreparedProcessor.h"
#include "core/NEVOLimiterAudioProcessor.h"

#include <gtest/gtest.h>

// The host is told the crossfeed engine's latency for every rate and mode.
TEST (CrossfeedHostLatency, HostSeesTheEngineLatencyForEveryRateAndMode)
{
    for (const auto& c : crossfeedLatencyCases)
    {
        SCOPED_TRACE (c.describe());
        auto processor = testsupport::makeProcessor();
        auto& crossfeed = processor->getCrossfeedParameters();
        const auto set = [&crossfeed] (const char* id, float plain)
        {
            auto* parameter = crossfeed.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        };
        // These go in before prepare, so the latency read below belongs to a processor prepared
        // with the case's settings.
        set ("cf_targetSampleRate", (float) c.target);
        set ("cf_bypass", c.bypass ? 1.0f : 0.0f);
        set ("cf_enabled", c.enabled ? 1.0f : 0.0f);

        testsupport::prepare (*processor, c.rate, 512);
        EXPECT_EQ (processor->getLatencySamples(), c.latency);
    }
}

// Built against the dsp layer alone, like its wrong-way twin: a call into its own layer links.
#include "dsp/CrossfeedResponse.h"

int main()
{
    const auto response = computeCrossfeedResponse (CrossfeedResponseSettings {});
    return response.frequencies.empty() ? 1 : 0;
}

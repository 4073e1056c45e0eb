/*
 * Pairs settings of the crossfeed engine with the latency expected for them; describe() turns a
 * row's settings into text that tells it apart from the others.
 */
#pragma once

#include <string>

/** Latency of the crossfeed engine by rate and mode, as the engine measures it and the host is told. */
struct CrossfeedLatencyCase
{
    double rate;
    int target;
    bool bypass, enabled;
    int latency;

    std::string describe() const
    {
        /* std::to_string prints six decimals, so 44100.4 reads as 44100.400000 and can't be taken
           for 44100. */
        return std::to_string (rate) + " Hz, target " + std::to_string (target) + (bypass ? ", bypass" : "") +
               (enabled ? "" : ", off");
    }
};

/* With enabled false the latency is 0, bypass gives 1, and 44100.4 expects 1 where 44100 expects
   36 at target 1. */
inline constexpr CrossfeedLatencyCase crossfeedLatencyCases[] = {
    { 44100, 1, false, true, 36 },  { 48000, 1, false, true, 36 },  { 88200, 1, false, true, 14 },
    { 96000, 1, false, true, 14 },  { 176400, 1, false, true, 1 },  { 192000, 1, false, true, 1 },
    { 22050, 1, false, true, 1 },   { 44100, 2, false, true, 40 },  { 96000, 2, false, true, 36 },
    { 44100, 0, false, true, 1 },   { 96000, 0, false, true, 1 },   { 48000, 1, true, true, 1 },
    { 88200, 1, true, true, 1 },    { 44100, 1, false, false, 0 },  { 96000, 0, false, false, 0 },
    { 44100.4, 1, false, true, 1 }, { 384000, 2, false, true, 1 },  { 48000, 2, false, true, 40 },
    { 88200, 2, false, true, 36 },  { 176400, 2, false, true, 14 }, { 192000, 2, false, true, 14 },
    { 22050, 2, false, true, 1 },   { 48000, 2, true, true, 1 },    { 192000, 2, false, false, 0 },
};

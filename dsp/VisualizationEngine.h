#pragma once

struct MeteringRing;
struct WaveformRing;

/** The analysis hub: worker threads that turn the processor's rings into display data. */
class VisualizationEngine
{
public:
    VisualizationEngine() = default;
    ~VisualizationEngine() { release(); }

    void setMeteringRing (MeteringRing* ring) noexcept { meteringRing = ring; }
    void setWaveformRing (WaveformRing* ring) noexcept { waveformRing = ring; }

    bool prepare (double rate)
    {
        if (! prepared)
        {
            sampleRate = rate;
            prepared = true;
        }
        return true;
    }

    void release() noexcept {}
    bool isEnabled() const noexcept { return enabled; }
    bool pushPolarSample (float, float) noexcept { return true; }

private:
    MeteringRing* meteringRing = nullptr;
    WaveformRing* waveformRing = nullptr;
    double sampleRate = 48000.0;
    bool enabled = true;
    bool prepared = false;
};

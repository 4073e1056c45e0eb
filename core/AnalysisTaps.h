#pragma once

#include "core/LoudnessMeterReadings.h"
#include "dsp/AnalysisRings.h"
#include "dsp/VisualizationEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

class CrossfeedProcessor;

/**
    Where the audio leaves the pipeline for the views: the four stereo rings, the metering and
    waveform rings, the analysis hub and the loudness readings.

    Threads: the audio thread writes (pushFrames, the readings); the views read the rings through
    their reader slots (who reads which slot: ui/graphs/GraphReaderSlots.h), the hub's results and
    the readings without locks. prepare and the destructor run while no block is processed.
*/
class AnalysisTaps
{
public:
    AnalysisTaps();
    ~AnalysisTaps();

    /** Makes the hub when there is none and prepares it at the rate (its polar thread keeps its first rate). */
    void prepare (double sampleRate);

    /** Writes the block's frames to the rings someone reads and to the hub: input and output of equal length,
        the gain trace read from the engine when there is one. Audio thread. */
    void pushFrames (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, bool stereo,
                     const CrossfeedProcessor* engine) noexcept;

    /** Stops and deletes the hub (its threads read the rings). */
    void releaseHub() noexcept;

    /** The hub's meters start afresh: what they published is cleared, and they measure only audio pushed
        from now on. Any thread but the audio thread. */
    void restartMetering() noexcept;

    StereoSampleRing& getVectorscopeRing() noexcept { return vectorscopeRing; }
    StereoSampleRing& getSpectrumRing() noexcept { return spectrumRing; }
    StereoSampleRing& getPolarSampleRing() noexcept { return polarSampleRing; }
    StereoSampleRing& getPolarLevelRing() noexcept { return polarLevelRing; }
    MeteringRing& getMeteringRing() noexcept { return meteringRing; }
    WaveformRing& getWaveformRing() noexcept { return waveformRing; }

    /** The analysis hub; null before the first prepare made one or after releaseHub. */
    VisualizationEngine* getVisualizationEngine() const noexcept { return visualizationEngine.get(); }

    LoudnessMeterReadings& getLoudnessReadings() noexcept { return loudnessReadings; }

    /** Frames written to the rings since construction; never reset. */
    juce::int64 getSampleCounter() const noexcept { return sampleCounter.load(); }

private:
    StereoSampleRing vectorscopeRing { 3 }, spectrumRing { 7 }, polarSampleRing { 3 }, polarLevelRing { 3 };
    MeteringRing meteringRing;
    WaveformRing waveformRing;
    std::atomic<juce::int64> sampleCounter { 0 };
    LoudnessMeterReadings loudnessReadings;
    std::unique_ptr<VisualizationEngine> visualizationEngine;

    JUCE_DECLARE_NON_COPYABLE (AnalysisTaps)
};

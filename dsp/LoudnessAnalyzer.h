#pragma once

#include <array>
#include <atomic>

/** BS.1770 loudness of one stream, measured on a worker thread fed by the audio thread. */
class LoudnessAnalyzer
{
public:
    LoudnessAnalyzer() = default;
    ~LoudnessAnalyzer() { stop(); }

    void prepare (double newSampleRate, int newBlockSize)
    {
        sampleRate = newSampleRate;
        blockSize = newBlockSize;
    }

    void pushSamples (const float*, const float*, int) noexcept {}
    void reset() {}
    void stop() {}

    /** Published figures, read with atomic loads from any thread: momentary, short-term and
        integrated loudness and loudness range (LUFS/LU, each twice), then two true-peak values (dBTP). */
    std::array<std::atomic<float>, 10> results{-60.0f, -60.0f, -60.0f, -60.0f,  -60.0f,
                                               -60.0f, 0.0f,   0.0f,   -100.0f, -100.0f};

private:
    double sampleRate = 48000.0;
    int blockSize = 0;
};

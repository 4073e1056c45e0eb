#pragma once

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

private:
    double sampleRate = 48000.0;
    int blockSize = 0;
};

#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

/** Test programmes for the loudness meters, generated the way EBU Tech 3341/3342 describe them. */
namespace loudnesstest
{
constexpr double pi = 3.14159265358979323846;

inline double amplitudeOfDbfs (double dbfs) { return std::pow (10.0, dbfs / 20.0); }

struct Segment
{
    double seconds;
    double dbfs;
};

/** Total length of a segment list in whole frames. */
inline std::int64_t framesOf (const std::vector<Segment>& segments, double sampleRate)
{
    double seconds = 0.0;
    for (const auto& s : segments)
        seconds += s.seconds;
    return (std::int64_t) std::llround (seconds * sampleRate);
}

/**
    The same sine in both channels, its level stepping at the segment boundaries (rounded to whole
    frames) with continuous phase. Produced piece by piece so long programmes need no big buffers.
*/
class SegmentedSine
{
public:
    SegmentedSine (double sampleRateIn, double frequencyHzIn, std::vector<Segment> segmentsIn)
        : sampleRate (sampleRateIn), frequencyHz (frequencyHzIn), segments (std::move (segmentsIn))
    {
        double seconds = 0.0;
        for (const auto& s : segments)
        {
            seconds += s.seconds;
            boundaries.push_back ((std::int64_t) std::llround (seconds * sampleRate));
            amplitudes.push_back (amplitudeOfDbfs (s.dbfs));
        }
        stepRe = std::cos (2.0 * pi * frequencyHz / sampleRate);
        stepIm = std::sin (2.0 * pi * frequencyHz / sampleRate);
    }

    std::int64_t totalFrames() const { return boundaries.empty() ? 0 : boundaries.back(); }
    std::int64_t position() const { return frame; }
    double positionSeconds() const { return (double) frame / sampleRate; }

    /** Writes up to n frames; returns how many were written (0 at the end). */
    int fill (double* left, double* right, int n)
    {
        int written = 0;
        while (written < n && frame < totalFrames())
        {
            while (frame >= boundaries[segment])
                ++segment;
            // A rotating phasor, set again from the exact phase every few thousand frames.
            if (frame % resyncFrames == 0 || ! phasorValid)
            {
                const auto angle = 2.0 * pi * std::fmod ((double) frame * frequencyHz / sampleRate, 1.0);
                re = std::cos (angle);
                im = std::sin (angle);
                phasorValid = true;
            }
            left[written] = right[written] = amplitudes[segment] * im;
            const auto nextRe = re * stepRe - im * stepIm;
            im = re * stepIm + im * stepRe;
            re = nextRe;
            ++written;
            ++frame;
        }
        return written;
    }

private:
    static constexpr std::int64_t resyncFrames = 4096;

    double sampleRate, frequencyHz;
    std::vector<Segment> segments;
    std::vector<std::int64_t> boundaries;
    std::vector<double> amplitudes;
    double stepRe, stepIm, re = 1.0, im = 0.0;
    bool phasorValid = false;
    std::int64_t frame = 0;
    size_t segment = 0;
};

/**
    A true-peak test tone of EBU Tech 3341: 2 s of a sine with the given start phase and amplitude,
    10 ms linear fades in and out. One channel; the tests put it in both.
*/
inline std::vector<double> truePeakTone (double sampleRate, double frequencyHz, double phaseDegrees, double amplitude)
{
    const auto frames = (int) std::llround (2.0 * sampleRate);
    const auto fadeFrames = (int) std::llround (0.01 * sampleRate);
    std::vector<double> tone ((size_t) frames);
    for (int i = 0; i < frames; ++i)
    {
        const auto fade = std::min ({ 1.0, (double) i / fadeFrames, (double) (frames - 1 - i) / fadeFrames });
        const auto cycles = std::fmod ((double) i * frequencyHz / sampleRate, 1.0);
        tone[(size_t) i] = fade * amplitude * std::sin (2.0 * pi * cycles + phaseDegrees * pi / 180.0);
    }
    return tone;
}

/** RBJ cookbook biquad (direct form I), designed here independently of the product's filters. */
class CookbookBiquad
{
public:
    static CookbookBiquad lowPass (double sampleRate, double frequencyHz, double q)
    {
        return { sampleRate, frequencyHz, q, true };
    }
    static CookbookBiquad highPass (double sampleRate, double frequencyHz, double q)
    {
        return { sampleRate, frequencyHz, q, false };
    }

    double process (double x)
    {
        const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

private:
    CookbookBiquad (double sampleRate, double frequencyHz, double q, bool lowPass)
    {
        const auto w0 = 2.0 * pi * frequencyHz / sampleRate;
        const auto alpha = std::sin (w0) / (2.0 * q);
        const auto cosW0 = std::cos (w0);
        const auto a0 = 1.0 + alpha;
        const auto edge = lowPass ? (1.0 - cosW0) : (1.0 + cosW0);
        b0 = edge / 2.0 / a0;
        b1 = (lowPass ? edge : -edge) / a0;
        b2 = b0;
        a1 = -2.0 * cosW0 / a0;
        a2 = (1.0 - alpha) / a0;
    }

    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

/**
    Independent white noise in each channel, band-limited to 20 Hz .. 18 kHz (fourth-order
    Butterworth slopes), its level stepping at the segments' boundaries.
*/
class SteppedNoise
{
public:
    SteppedNoise (double sampleRateIn, std::vector<Segment> segmentsIn, unsigned seed)
        : sampleRate (sampleRateIn), segments (std::move (segmentsIn)), random (seed)
    {
        double seconds = 0.0;
        for (const auto& s : segments)
        {
            seconds += s.seconds;
            boundaries.push_back ((std::int64_t) std::llround (seconds * sampleRate));
        }
        for (auto& channel : filters)
            channel = { CookbookBiquad::highPass (sampleRate, 20.0, 0.5411961),
                        CookbookBiquad::highPass (sampleRate, 20.0, 1.3065630),
                        CookbookBiquad::lowPass (sampleRate, 18000.0, 0.5411961),
                        CookbookBiquad::lowPass (sampleRate, 18000.0, 1.3065630) };
    }

    std::int64_t totalFrames() const { return boundaries.back(); }

    int fill (double* left, double* right, int n)
    {
        int written = 0;
        while (written < n && frame < totalFrames())
        {
            while (frame >= boundaries[segment])
                ++segment;
            const auto gain = amplitudeOfDbfs (segments[segment].dbfs);
            double* out[2] = { left, right };
            for (int c = 0; c < 2; ++c)
            {
                auto x = gaussian (random);
                for (auto& f : filters[c])
                    x = f.process (x);
                out[c][written] = gain * x;
            }
            ++written;
            ++frame;
        }
        return written;
    }

private:
    double sampleRate;
    std::vector<Segment> segments;
    std::vector<std::int64_t> boundaries;
    std::mt19937 random;
    std::normal_distribution<double> gaussian { 0.0, 0.25 };
    std::vector<CookbookBiquad> filters[2];
    std::int64_t frame = 0;
    size_t segment = 0;
};
} // namespace loudnesstest

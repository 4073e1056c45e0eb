#pragma once

#include "dsp/AnalysisWorkerThread.h"
#include "dsp/VisualizationResults.h"

#include <memory>
#include <vector>

namespace NEVOVisualization
{
/**
    "MeteringProcessing": drains one MeteringRing reader slot and publishes smoothed dB levels into
    one metering record: batch peaks of input, output and gain reduction, and RMS and average
    reduction over a sliding window of 0.3 s. Each pass takes everything waiting when it begins
    (at most the ring's capacity), so the meters keep up at any supported rate, then waits
    passIntervalMs; with nothing waiting it rests until woken, without publishing.

    The kind is both the reader slot (1 to 7; anything else reads slot 0) and the record: kind 6
    writes metering record 1, any other kind record 2.

    Threads: start, prepareToRun and stop on the owner's thread; setRing and setSampleRate from any
    thread (a new rate takes effect at the next pass); processPass on the worker, or directly by a
    caller while the worker is not running.
*/
class MeteringProcessingThread final : public AnalysisWorkerThread
{
public:
    static constexpr double windowSeconds = 0.3;
    static constexpr int maxWindowLength = 1 << 20;
    static constexpr int passIntervalMs = 16;
    static constexpr int peakRampSteps = 3;
    static constexpr int averageRampSteps = 6;
    static constexpr float floorDb = MeteringResults::floorDb;
    static constexpr float fullReductionDb = 100.0f;
    static constexpr double silentRms = 1.0e-6;
    static constexpr float averageGainOffset = 1.0e-6f;

    /** What one pass did: the values it fed to the smoothers and the values it published. */
    struct Pass
    {
        int entriesTaken = 0;
        bool idle = true;
        MeteringResults::Values measured {};
        MeteringResults::Values smoothed {};
    };

    MeteringProcessingThread (int kind, VisualizationResults* results);
    ~MeteringProcessingThread() override;

    int getKind() const noexcept { return kind; }

    void setRing (MeteringRing* ring) noexcept { meteringRing.store (ring, std::memory_order_release); }
    MeteringRing* getRing() const noexcept { return meteringRing.load (std::memory_order_acquire); }

    /** Stores the rate; the next pass rebuilds the windows when their length changes. */
    void setSampleRate (double rate) noexcept { sampleRate.store (rate, std::memory_order_release); }
    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_acquire); }

    /** Stores the rate, resets the smoothers and windows and starts the worker unless it runs. */
    void start (double rate);

    /** What start does short of starting the worker; for callers that drive the passes. */
    void prepareToRun (double rate);

    void markBacklog() noexcept override;

    Pass processPass (std::int64_t nowTicks);

    /** Frames in the sliding window: 0.3 s at the thread's rate, rounded half away from zero. */
    static int windowLengthFor (double rate) noexcept;

    /** The length the windows have now; follows a rate change at the next pass. */
    int getWindowLength() const noexcept { return windowLength.load (std::memory_order_acquire); }

private:
    /** A sliding window of left and right values with running sums, of squares when squared. */
    struct Window
    {
        explicit Window (bool sumOfSquares) : squared (sumOfSquares) {}

        const bool squared;
        std::vector<float> left, right;
        double sumLeft = 0.0, sumRight = 0.0;

        void reset (int length, float fill);
        void replace (std::size_t index, float newLeft, float newRight) noexcept;
        void recomputeSums() noexcept;
    };

    int runPass (std::int64_t nowTicks) override;
    bool hasWork() const noexcept override;
    void restartForNewConsumer() override;
    void clearPublishedFlag() noexcept override;
    void keepUp() override { rebuildWindowsIfNeeded(); }
    void rebuildWindowsIfNeeded();
    void resetSmoothers() noexcept;
    void feedSmoothers (const MeteringResults::Values& measured) noexcept;

    const int kind;
    MeteringResults* const record;
    std::atomic<MeteringRing*> meteringRing { nullptr };
    std::atomic<double> sampleRate { 48000.0 };
    std::atomic<int> windowLength { 0 };

    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, MeteringResults::numValues> smoothers;
    Window input { true }, output { true }, gain { false };
    int position = 0;
};

/** A new metering thread for the kind (its reader slot), ring unset, not started. */
std::unique_ptr<MeteringProcessingThread> createMeteringProcessingThread (int kind, VisualizationResults* results);
} // namespace NEVOVisualization

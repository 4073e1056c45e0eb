#pragma once

#include <array>
#include <atomic>
#include <cstdint>

/**
    A small record of published float values. The writer stores the values, then the timestamp,
    then sets the updated flag with release order; it never clears the flag. A reader tests the flag
    (acquire) and then copies the values. Because the flag stays set, a copy can overlap the next
    publication: every float is read whole, but a copy may mix two consecutive passes.

    Threads: store and publish on the one writer thread; the loads from any thread.
*/
template <int valueCount>
struct PublishedValues
{
    static constexpr int numValues = valueCount;
    using Values = std::array<float, (std::size_t) valueCount>;

    std::array<std::atomic<float>, (std::size_t) valueCount> values {};
    std::atomic<bool> updated { false };
    std::atomic<std::int64_t> timestamp { 0 };

    void store (int index, float value) noexcept
    {
        values[(std::size_t) index].store (value, std::memory_order_relaxed);
    }
    float load (int index) const noexcept { return values[(std::size_t) index].load (std::memory_order_relaxed); }

    void storeAll (const Values& newValues) noexcept
    {
        for (std::size_t i = 0; i < newValues.size(); ++i)
            values[i].store (newValues[i], std::memory_order_relaxed);
    }

    Values loadAll() const noexcept
    {
        Values copy {};
        for (std::size_t i = 0; i < copy.size(); ++i)
            copy[i] = values[i].load (std::memory_order_relaxed);
        return copy;
    }

    /** Ends a publication: timestamp (high-resolution ticks), then the flag. */
    void markPublished (std::int64_t nowTicks) noexcept
    {
        timestamp.store (nowTicks, std::memory_order_relaxed);
        updated.store (true, std::memory_order_release);
    }

    bool isUpdated() const noexcept { return updated.load (std::memory_order_acquire); }
    std::int64_t getTimestamp() const noexcept { return timestamp.load (std::memory_order_relaxed); }
};

/** Stereo-field values of the polar thread, linear amplitude. */
struct PolarResults : PublishedValues<8>
{
    enum Index
    {
        peakLeft,
        peakRight,
        rmsLeft,
        rmsRight,
        mid,
        rmsMid,
        lastLeft,
        lastRight
    };
};

/** Smoothed levels of one metering thread in dB; gain reduction is positive, 0 meaning none. */
struct MeteringResults : PublishedValues<12>
{
    enum Index
    {
        inputPeakLeft,
        inputPeakRight,
        inputRmsLeft,
        inputRmsRight,
        outputPeakLeft,
        outputPeakRight,
        outputRmsLeft,
        outputRmsRight,
        reductionPeakLeft,
        reductionPeakRight,
        reductionAverageLeft,
        reductionAverageRight
    };

    static constexpr float floorDb = -100.0f;
    static constexpr int firstReductionIndex = reductionPeakLeft;

    MeteringResults() noexcept
    {
        for (int i = 0; i < firstReductionIndex; ++i)
            store (i, floorDb);
    }

    /** True for the peak values, which jump up at once and fall over a short ramp. */
    static constexpr bool isPeak (int index) noexcept
    {
        return index == inputPeakLeft || index == inputPeakRight || index == outputPeakLeft ||
               index == outputPeakRight || index == reductionPeakLeft || index == reductionPeakRight;
    }
};

/**
    A waveform thread's history: one point per pass, in dB, written at writeIndex, which then moves
    on (mod pointCapacity). pointsWritten counts every point since construction.
*/
struct WaveformHistory
{
    static constexpr int pointCapacity = 8192;
    using Points = std::array<std::atomic<float>, (std::size_t) pointCapacity>;

    Points inputLevel {}, outputLevel {}, gain {};
    std::atomic<std::int32_t> writeIndex { 0 };
    std::atomic<std::int32_t> pointsWritten { 0 };
    std::atomic<bool> updated { false };
    std::atomic<std::int64_t> timestamp { 0 };

    /** Writer thread only. */
    void appendPoint (float inputDb, float outputDb, float gainDb, std::int64_t nowTicks) noexcept
    {
        const auto index = (std::size_t) writeIndex.load (std::memory_order_relaxed);
        inputLevel[index].store (inputDb, std::memory_order_relaxed);
        outputLevel[index].store (outputDb, std::memory_order_relaxed);
        gain[index].store (gainDb, std::memory_order_relaxed);
        writeIndex.store ((std::int32_t) ((index + 1) % (std::size_t) pointCapacity), std::memory_order_relaxed);
        pointsWritten.fetch_add (1, std::memory_order_relaxed);
        timestamp.store (nowTicks, std::memory_order_relaxed);
        updated.store (true, std::memory_order_release);
    }

    bool isUpdated() const noexcept { return updated.load (std::memory_order_acquire); }
};

/** Reserved record with a block of values; no thread of this product writes it. */
struct SpareValueSection
{
    std::atomic<std::int64_t> count { 0 };
    std::atomic<std::int32_t> size { 0 };
    std::array<std::atomic<float>, 3000> values {};
    std::atomic<std::int32_t> position { 0 };
    std::atomic<bool> updated { false };
    std::atomic<std::int64_t> timestamp { 0 };
};

/** Reserved record without values; no thread of this product writes it. */
struct SpareStampSection
{
    std::atomic<std::int64_t> count { 0 };
    std::atomic<std::int32_t> size { 0 };
    std::atomic<bool> updated { false };
    std::atomic<std::int64_t> timestamp { 0 };
};

/**
    The analysis hub's shared result block. The hub's threads publish into it and the editor's
    meters and backgrounds read it without locks (see PublishedValues for the order of a
    publication). Record 1 of metering is written by the thread on metering reader slot 6, record 2
    by the one on slot 7; history 0 and 1 by the waveform threads on slots 3 and 4. Nothing writes
    the spare sections or metering record 0.
*/
struct VisualizationResults
{
    SpareValueSection spareValuesA, spareValuesB;
    PolarResults polar;
    SpareStampSection spareStamp;
    std::array<MeteringResults, 3> metering;
    std::array<WaveformHistory, 2> waveform;

    /** Clears all nine updated flags; only while no writer runs. */
    void clearUpdatedFlags() noexcept
    {
        spareValuesA.updated.store (false, std::memory_order_relaxed);
        spareValuesB.updated.store (false, std::memory_order_relaxed);
        polar.updated.store (false, std::memory_order_relaxed);
        spareStamp.updated.store (false, std::memory_order_relaxed);
        for (auto& record : metering)
            record.updated.store (false, std::memory_order_relaxed);
        for (auto& history : waveform)
            history.updated.store (false, std::memory_order_relaxed);
    }
};

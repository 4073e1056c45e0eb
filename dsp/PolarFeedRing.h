#pragma once

#include <array>
#include <atomic>
#include <cstdint>

/**
    The analysis hub's own feed for the polar thread: 8192 stereo entries with a running sequence
    number, one writer and reader index 0 as its one reader. Unlike the processor's rings the writer
    never overwrites: the ring is full when the next write index equals the reader's index, so at
    most 8191 entries wait. The three further reader indices have no reader; they stay 0 and do not
    hold the writer back (were they counted, the ring would stay full for good once the writer first
    reached its last entry).

    An entry is complete once the write index has moved past it (release store, acquire load);
    the reader hands entries back by storing its index with release, and the writer loads the
    reader indices with acquire before it reuses an entry.

    Threads: push on the audio thread; getNumWaiting, read and skipTo on the polar thread; reset only while
    neither side runs; the index queries from any thread.
*/
class PolarFeedRing
{
public:
    static constexpr int capacity = 8192;
    static constexpr int numReaderIndices = 4;

    struct Sample
    {
        float left = 0.0f;
        float right = 0.0f;
        std::uint64_t sequence = 0;
    };

    PolarFeedRing() = default;
    PolarFeedRing (const PolarFeedRing&) = delete;
    PolarFeedRing& operator= (const PolarFeedRing&) = delete;

    /** Stores one entry; false, storing nothing, when the ring is full. Never waits. */
    bool push (float left, float right, std::uint64_t sequence) noexcept
    {
        return push (&left, &right, 1, sequence) == 1;
    }

    /**
        Stores entries for left[j], right[j] with sequence firstSequence + j, j from 0, while there
        is room, and publishes them with one index store. Returns how many were stored. Never waits.
    */
    int push (const float* left, const float* right, int count, std::uint64_t firstSequence) noexcept
    {
        if (count <= 0)
            return 0;

        const auto w = writeIndex.load (std::memory_order_relaxed);
        const auto free = (readerIndices[0].load (std::memory_order_acquire) - w - 1) & mask;
        const auto stored = count < (int) free ? count : (int) free;

        for (int j = 0; j < stored; ++j)
        {
            auto& entry = entries[(std::size_t) ((w + (std::uint64_t) j) & mask)];
            entry.left.store (left[j], std::memory_order_relaxed);
            entry.right.store (right[j], std::memory_order_relaxed);
            entry.sequence.store (firstSequence + (std::uint64_t) j, std::memory_order_relaxed);
        }

        if (stored > 0)
            writeIndex.store ((w + (std::uint64_t) stored) & mask, std::memory_order_release);
        return stored;
    }

    /** Entries waiting for reader 0, from 0 to capacity - 1. */
    int getNumWaiting() const noexcept
    {
        return (
            int) ((writeIndex.load (std::memory_order_acquire) - readerIndices[0].load (std::memory_order_relaxed)) &
                  mask);
    }

    /**
        Copies up to maxCount waiting entries for reader 0, then hands them back to the writer in
        one index store. Returns the number copied.
    */
    int read (Sample* destination, int maxCount) noexcept
    {
        const auto r = readerIndices[0].load (std::memory_order_relaxed);
        const auto waiting = (int) ((writeIndex.load (std::memory_order_acquire) - r) & mask);
        const auto count = waiting < maxCount ? waiting : (maxCount > 0 ? maxCount : 0);

        for (int j = 0; j < count; ++j)
        {
            const auto& entry = entries[(std::size_t) ((r + (std::uint64_t) j) & mask)];
            destination[j] = { entry.left.load (std::memory_order_relaxed),
                               entry.right.load (std::memory_order_relaxed),
                               entry.sequence.load (std::memory_order_relaxed) };
        }

        readerIndices[0].store ((r + (std::uint64_t) count) & mask, std::memory_order_release);
        return count;
    }

    /** Hands the entries before a write index taken earlier back to the writer unread. Reader 0's thread only. */
    void skipTo (std::uint64_t index) noexcept { readerIndices[0].store (index & mask, std::memory_order_release); }

    /** Sets the write index and all reader indices to 0. */
    void reset() noexcept
    {
        writeIndex.store (0, std::memory_order_relaxed);
        for (auto& reader : readerIndices)
            reader.store (0, std::memory_order_release);
    }

    std::uint64_t getWriteIndex() const noexcept { return writeIndex.load (std::memory_order_acquire); }
    std::uint64_t getReaderIndex (int reader) const noexcept
    {
        return readerIndices[(std::size_t) reader].load (std::memory_order_acquire);
    }

private:
    static constexpr std::uint64_t mask = capacity - 1;

    struct Entry
    {
        std::atomic<float> left { 0.0f };
        std::atomic<float> right { 0.0f };
        std::atomic<std::uint64_t> sequence { 0 };
    };

    std::array<Entry, (std::size_t) capacity> entries;
    alignas (64) std::atomic<std::uint64_t> writeIndex { 0 };
    alignas (64) std::array<std::atomic<std::uint64_t>, numReaderIndices> readerIndices {};
};

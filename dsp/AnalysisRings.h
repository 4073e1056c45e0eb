#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>

/** One stereo sample frame: left and right. */
struct StereoSample
{
    float left = 0.0f;
    float right = 0.0f;
};

/** One frame for the meters: input and output pairs and the engine's linear gains (1 = no change). */
struct MeteringFrame
{
    float inputLeft = 0.0f, inputRight = 0.0f;
    float outputLeft = 0.0f, outputRight = 0.0f;
    float gainLeft = 1.0f, gainRight = 1.0f;
};

/** A metering frame plus the processor's running frame number. */
struct WaveformFrame
{
    float inputLeft = 0.0f, inputRight = 0.0f;
    float outputLeft = 0.0f, outputRight = 0.0f;
    float gainLeft = 1.0f, gainRight = 1.0f;
    std::int64_t sampleIndex = 0;
};

/**
    A single-writer ring of frames that any number of readers drain, each through its own reader
    slot. The writer never waits and never looks at the readers: it always accepts a frame and
    overwrites the oldest one, so a reader that falls a whole ring behind silently loses that data.

    Every entry carries a sequence number that is odd while the writer is inside it. A reader reads
    the sequence, the payload and the sequence again and uses the entry only when both readings are
    the same even number; it retries a torn entry once and otherwise ends its batch without moving.

    The payload is kept as relaxed atomic 32-bit words, so a reader racing the writer reads stale or
    torn words but never races in the memory model; the fences order them against the sequence.

    Threads: push on the audio thread only; read, skipBacklog, skipTo and getNumAvailable for slot k on the
    one thread that currently owns slot k; the other queries from any thread.
*/
template <typename Frame, int ringCapacity, int maxReaderSlots>
class SequencedRing
{
public:
    static constexpr int capacity = ringCapacity;

    explicit SequencedRing (int readerSlots = maxReaderSlots) noexcept
        : numReaderSlots (readerSlots < 1 ? 1 : (readerSlots > maxReaderSlots ? maxReaderSlots : readerSlots))
    {
        // As if every entry had been written once with zeros.
        for (auto& entry : entries)
            entry.sequence.store (2, std::memory_order_relaxed);
    }

    SequencedRing (const SequencedRing&) = delete;
    SequencedRing& operator= (const SequencedRing&) = delete;

    /** Writes one frame over the oldest entry. Audio thread only; never fails, never waits. */
    void push (const Frame& frame) noexcept
    {
        pushEach (1, [&frame] (int) { return frame; });
    }

    /**
        Writes count frames, frameAt (0) .. frameAt (count - 1), as count pushes would, but moves
        the write index once at the end. Audio thread only; never fails, never waits.
    */
    template <typename FrameAt>
    void pushEach (int count, FrameAt&& frameAt) noexcept
    {
        auto w = writeIndex.load (std::memory_order_relaxed);
        for (int j = 0; j < count; ++j)
        {
            writeEntry (entries[(std::size_t) w], frameAt (j));
            w = next (w, 1);
        }
        writeIndex.store (w, std::memory_order_release);
    }

    /**
        Copies exactly count frames for the reader slot and advances the slot past them. Returns
        false, without moving the slot, when fewer frames wait or an entry is still torn after a
        retry (destination may then hold some of the frames). A count of 0 returns true.
    */
    bool read (int readerSlot, Frame* destination, int count) noexcept
    {
        if (count < 0)
            return false;

        auto& slot = readIndex[(std::size_t) selectSlot (readerSlot)].value;
        const auto r = slot.load (std::memory_order_relaxed);
        if (waiting (r) < count)
            return false;

        for (int j = 0; j < count; ++j)
            if (! readEntry (next (r, j), destination[j]))
                return false;

        slot.store (next (r, count), std::memory_order_release);
        return true;
    }

    /** Frames waiting for the slot: (writeIndex - readIndex + capacity) mod capacity. */
    int getNumAvailable (int readerSlot) const noexcept
    {
        return waiting (readIndex[(std::size_t) selectSlot (readerSlot)].value.load (std::memory_order_relaxed));
    }

    /** Drops everything waiting for the slot, so its next read starts with the newest frames. */
    void skipBacklog (int readerSlot) noexcept
    {
        readIndex[(std::size_t) selectSlot (readerSlot)].value.store (writeIndex.load (std::memory_order_acquire),
                                                                      std::memory_order_release);
    }

    /** Moves the slot's read index to a write index taken earlier: what came before it is dropped. */
    void skipTo (int readerSlot, int index) noexcept
    {
        readIndex[(std::size_t) selectSlot (readerSlot)].value.store (index & (ringCapacity - 1),
                                                                      std::memory_order_release);
    }

    /** Slots 1 .. getNumReaderSlots() - 1 select themselves; any other value selects slot 0. */
    int selectSlot (int readerSlot) const noexcept
    {
        return (readerSlot >= 1 && readerSlot < numReaderSlots) ? readerSlot : 0;
    }

    int getNumReaderSlots() const noexcept { return numReaderSlots; }
    int getWriteIndex() const noexcept { return writeIndex.load (std::memory_order_acquire); }

    /** The entry's current sequence number; even when no write is in progress. */
    std::uint32_t getSequence (int entryIndex) const noexcept
    {
        return entries[(std::size_t) entryIndex].sequence.load (std::memory_order_acquire);
    }

private:
    static_assert ((ringCapacity & (ringCapacity - 1)) == 0, "the capacity must be a power of two");
    static_assert (sizeof (Frame) % sizeof (std::uint32_t) == 0);

    static constexpr std::size_t wordsPerFrame = sizeof (Frame) / sizeof (std::uint32_t);
    using Words = std::array<std::uint32_t, wordsPerFrame>;

    struct Entry
    {
        std::atomic<std::uint32_t> sequence { 0 };
        std::array<std::atomic<std::uint32_t>, wordsPerFrame> words {};
    };

    struct alignas (64) Index
    {
        std::atomic<int> value { 0 };
    };

    static int next (int index, int steps) noexcept { return (index + steps) & (ringCapacity - 1); }

    static void writeEntry (Entry& entry, const Frame& frame) noexcept
    {
        const auto sequence = entry.sequence.load (std::memory_order_relaxed);

        entry.sequence.store (sequence + 1, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);

        const auto words = std::bit_cast<Words> (frame);
        for (std::size_t i = 0; i < wordsPerFrame; ++i)
            entry.words[i].store (words[i], std::memory_order_relaxed);

        entry.sequence.store (sequence + 2, std::memory_order_release);
    }

    int waiting (int readPosition) const noexcept
    {
        return (writeIndex.load (std::memory_order_acquire) - readPosition) & (ringCapacity - 1);
    }

    bool readEntry (int index, Frame& destination) const noexcept
    {
        const auto& entry = entries[(std::size_t) index];

        for (int attempt = 0; attempt < 2; ++attempt)
        {
            const auto before = entry.sequence.load (std::memory_order_acquire);
            if ((before & 1u) != 0)
                continue;

            Words words;
            for (std::size_t i = 0; i < wordsPerFrame; ++i)
                words[i] = entry.words[i].load (std::memory_order_relaxed);

            std::atomic_thread_fence (std::memory_order_acquire);
            if (entry.sequence.load (std::memory_order_relaxed) == before)
            {
                destination = std::bit_cast<Frame> (words);
                return true;
            }
        }

        return false;
    }

    std::array<Entry, (std::size_t) ringCapacity> entries;
    alignas (64) std::atomic<int> writeIndex { 0 };
    std::array<Index, (std::size_t) maxReaderSlots> readIndex {};
    const int numReaderSlots;
};

/** Output pairs for the vectorscope, spectrum and polar views: 8192 frames, up to seven reader slots. */
struct StereoSampleRing : SequencedRing<StereoSample, 8192, 7>
{
    explicit StereoSampleRing (int readerSlots) noexcept : SequencedRing (readerSlots) {}
};

/** Input, output and gain per frame for the meters: 65536 frames, eight reader slots. */
struct MeteringRing : SequencedRing<MeteringFrame, 65536, 8>
{
};

/** Input, output, gain and frame number for the waveform: 262144 frames, five reader slots. */
struct WaveformRing : SequencedRing<WaveformFrame, 262144, 5>
{
};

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

    A writer that calls readersWant before its pushes writes only while the ring is read: every read,
    skipBacklog and getNumAvailable marks the ring as read, and once idleLimit frames have been offered
    without such a call readersWant refuses them. When it stops it publishes the write index it stopped
    at; a slot still behind that point jumps to it on its next call, so a returning reader gets the
    frames written after the pause, never those from before it.

    Threads: push and readersWant on the audio thread only; read, skipBacklog, skipTo and getNumAvailable for
    slot k on the one thread that currently owns slot k; the other queries from any thread.
*/
template <typename Frame, int ringCapacity, int maxReaderSlots>
class SequencedRing
{
public:
    static constexpr int capacity = ringCapacity;
    /** Frames readersWant accepts after the last reader call (about 1.4 s at 48 kHz). */
    static constexpr int idleLimit = 1 << 16;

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
        Audio thread, once before pushing count frames: false while no reader slot has been used for
        idleLimit frames, so the frames need not be pushed. Never waits.
    */
    bool readersWant (int count) noexcept
    {
        if (readerCalled.load (std::memory_order_relaxed) && readerCalled.exchange (false, std::memory_order_relaxed))
            idleFrames = 0;
        else if (idleFrames <= idleLimit)
            idleFrames += count > 0 ? count : 0;

        if (idleFrames <= idleLimit)
        {
            paused = false;
            return true;
        }

        if (! paused)
        {
            paused = true;
            const auto epoch = (pausePoint.load (std::memory_order_relaxed) >> 32) + 1;
            pausePoint.store ((epoch << 32) | (std::uint32_t) writeIndex.load (std::memory_order_relaxed),
                              std::memory_order_release);
        }
        return false;
    }

    /**
        Copies exactly count frames for the reader slot and advances the slot past them. Returns
        false, without moving the slot (but for the jump past a pause), when fewer frames wait or an entry is still torn
       after a retry (destination may then hold some of the frames). A count of 0 returns true.
    */
    bool read (int readerSlot, Frame* destination, int count) noexcept
    {
        if (count < 0)
            return false;

        auto& index = readIndex[(std::size_t) selectSlot (readerSlot)];
        auto& slot = index.value;
        const auto w = writeIndex.load (std::memory_order_acquire);
        const auto r = catchUp (index);
        if (distance (r, w) < count)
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
        const auto w = writeIndex.load (std::memory_order_acquire);
        return distance (catchUp (readIndex[(std::size_t) selectSlot (readerSlot)]), w);
    }

    /** Drops everything waiting for the slot, so its next read starts with the newest frames. */
    void skipBacklog (int readerSlot) noexcept
    {
        auto& index = readIndex[(std::size_t) selectSlot (readerSlot)];
        const auto w = writeIndex.load (std::memory_order_acquire);
        catchUp (index);
        index.value.store (w, std::memory_order_release);
    }

    /** Moves the slot's read index to a write index taken earlier: what came before it is dropped. */
    void skipTo (int readerSlot, int index) noexcept
    {
        auto& slot = readIndex[(std::size_t) selectSlot (readerSlot)];
        slot.pauseEpoch.store ((std::uint32_t) (pausePoint.load (std::memory_order_acquire) >> 32),
                               std::memory_order_relaxed);
        slot.value.store (index & (ringCapacity - 1), std::memory_order_release);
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
        std::atomic<std::uint32_t> pauseEpoch { 0 }; // the last pause the slot has caught up with
    };

    static int next (int index, int steps) noexcept { return (index + steps) & (ringCapacity - 1); }
    static int distance (int from, int to) noexcept { return (to - from) & (ringCapacity - 1); }

    /**
        Marks the ring as read and moves a slot left behind a pause of the writer to where the writer
        stopped. The caller loads the write index (acquire) first, so a pause before it is seen here.
    */
    int catchUp (Index& index) const noexcept
    {
        if (! readerCalled.load (std::memory_order_relaxed))
            readerCalled.store (true, std::memory_order_relaxed);

        auto r = index.value.load (std::memory_order_relaxed);
        const auto pause = pausePoint.load (std::memory_order_acquire);
        const auto epoch = (std::uint32_t) (pause >> 32);
        if (epoch != index.pauseEpoch.load (std::memory_order_relaxed))
        {
            index.pauseEpoch.store (epoch, std::memory_order_relaxed);
            // Not used since the pause (skipTo would have caught up), so the slot is not past the point.
            r = (int) (pause & 0xffffffffu);
            index.value.store (r, std::memory_order_release);
        }
        return r;
    }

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
    mutable std::array<Index, (std::size_t) maxReaderSlots> readIndex {};
    const int numReaderSlots;

    // Reader interest: raised by the readers, taken by readersWant; the pause point packs the
    // count of pauses (high half) with the write index the writer stopped at (low half).
    alignas (64) mutable std::atomic<bool> readerCalled { false };
    std::atomic<std::uint64_t> pausePoint { 0 };
    alignas (64) int idleFrames = 0; // writer only
    bool paused = false;             // writer only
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

/*
 * Tests rings that carry frames from one writer to several reader slots, each with its own
 * backlog. Numbered frames let a test tell from a value which push it came from. The
 * single-threaded tests pin down counts, wrapping and sequences, while three tests race a writer
 * thread against readers. The tests on AskedRing follow a second protocol: the writer calls
 * readersWant before each block and pushes only on a yes, so pushes stop when nobody reads and a
 * reader's call starts them again.
 */
#include "dsp/AnalysisRings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace
{
template <typename Ring>
void expectFreshRing (const Ring& ring, const char* name)
{
    // FAIL returns from this function, so a bad ring gives one message here instead of one per
    // entry. It needs a function that returns void.
    for (int i = 0; i < Ring::capacity; ++i)
        if (ring.getSequence (i) != 2u)
            FAIL() << name << ": entry " << i << " has sequence " << ring.getSequence (i);

    EXPECT_EQ (ring.getWriteIndex(), 0) << name;
    for (int slot = 0; slot < ring.getNumReaderSlots(); ++slot)
        EXPECT_EQ (ring.getNumAvailable (slot), 0) << name << " slot " << slot;
}

// The two channels are opposite numbers, 5 giving 5 and -5, so a frame mixed from two different
// writes no longer cancels out.
StereoSample pair (int k) { return { (float) k, (float) -k }; }
} // namespace

TEST (AnalysisRings, StartWithEverySequenceAtTwoAndNothingWaiting)
{
    expectFreshRing (*std::make_unique<StereoSampleRing> (5), "stereo");
    expectFreshRing (*std::make_unique<MeteringRing>(), "metering");
    expectFreshRing (*std::make_unique<WaveformRing>(), "waveform");
}

TEST (AnalysisRings, EachReaderSlotDrainsTheStreamOnItsOwn)
{
    auto ring = std::make_unique<StereoSampleRing> (5);
    for (int k = 0; k < 100; ++k)
        ring->push (pair (k));

    for (int slot = 0; slot < 5; ++slot)
        EXPECT_EQ (ring->getNumAvailable (slot), 100) << "slot " << slot;

    std::vector<StereoSample> frames (60);
    // Takes frames 0 to 59 for slot 2 alone, which leaves it 40 of its 100.
    ASSERT_TRUE (ring->read (2, frames.data(), 60));
    for (int k = 0; k < 60; ++k)
        EXPECT_EQ (frames[(size_t) k].left, (float) k) << "frame " << k;

    EXPECT_EQ (ring->getNumAvailable (2), 40);
    EXPECT_EQ (ring->getNumAvailable (3), 100) << "other slots keep their backlog";

    // The buffer has room for 60, so it is the backlog of 40 that makes this read fail. A read of
    // zero frames succeeds.
    EXPECT_FALSE (ring->read (2, frames.data(), 41)) << "more than waiting";
    EXPECT_EQ (ring->getNumAvailable (2), 40) << "a refused read moves nothing";
    EXPECT_TRUE (ring->read (2, frames.data(), 0));

    ASSERT_TRUE (ring->read (2, frames.data(), 40));
    // The second read holds frames 60 to 99, so its last entry is frame 99 with -99 on the right.
    EXPECT_EQ (frames[39].right, -99.0f);

    ring->skipBacklog (4);
    EXPECT_EQ (ring->getNumAvailable (4), 0);
}

TEST (AnalysisRings, ABlockOfFramesReadsAsTheSamePushesOneByOne)
{
    auto single = std::make_unique<WaveformRing>();
    auto block = std::make_unique<WaveformRing>();
    const auto frameAt = [] (int k)
    { return WaveformFrame { (float) k, 1.0f, 2.0f, 3.0f, 0.5f, 0.25f, (std::int64_t) k * 7 }; };

    // Past the wrap, in blocks of uneven size, with a read between them.
    int written = 0;
    std::vector<WaveformFrame> fromSingle (3000), fromBlock (3000);
    // The totals run 1, 1, 3000, capacity, capacity + 2048 and capacity + 5048: an empty block, a
    // ring filled exactly to its end, then blocks beyond it.
    for (const auto count : { 1, 0, 2999, WaveformRing::capacity - 3000, 2048, 3000 })
    {
        for (int j = 0; j < count; ++j)
            single->push (frameAt (written + j));
        // The lambda gets the index within the block, so written is added to number the frames as
        // the single pushes did. It may only advance once both rings have been filled.
        block->pushEach (count, [&] (int j) { return frameAt (written + j); });
        written += count;

        ASSERT_EQ (block->getWriteIndex(), single->getWriteIndex()) << written;
        // Capped at the size of the two buffers; what is left over stays in slot 1's backlog for
        // the next round.
        const auto waiting = std::min (single->getNumAvailable (1), 3000);
        ASSERT_EQ (block->getNumAvailable (1), single->getNumAvailable (1)) << written;
        ASSERT_TRUE (single->read (1, fromSingle.data(), waiting));
        ASSERT_TRUE (block->read (1, fromBlock.data(), waiting));
        for (int j = 0; j < waiting; ++j)
            ASSERT_EQ (std::memcmp (&fromSingle[(size_t) j], &fromBlock[(size_t) j], sizeof (WaveformFrame)), 0)
                << written << " " << j;
    }

    // Reads are capped and may leave entries unseen, so the sequences of the whole ring are
    // compared as well.
    for (int i = 0; i < WaveformRing::capacity; ++i)
        if (single->getSequence (i) != block->getSequence (i))
            FAIL() << "entry " << i << " sequence " << block->getSequence (i);
}

// With five slots, asking for 4 gives 4, while 5 and -1 both fall back to 0.
TEST (AnalysisRings, SlotsOutsideTheRingsRangeReadSlotZero)
{
    struct Case
    {
        int readerSlots;
        int asked;
        int used;
    };

    const Case cases[] = { { 5, 4, 4 }, { 5, 5, 0 }, { 5, -1, 0 }, { 2, 1, 1 }, { 2, 2, 0 }, { 3, 2, 2 }, { 3, 4, 0 } };
    for (const auto& c : cases)
    {
        auto ring = std::make_unique<StereoSampleRing> (c.readerSlots);
        EXPECT_EQ (ring->selectSlot (c.asked), c.used) << c.readerSlots << " slots, asked " << c.asked;
    }

    // The default metering ring has eight slots: 7 is the last one accepted and 8 falls back to 0.
    auto metering = std::make_unique<MeteringRing>();
    EXPECT_EQ (metering->selectSlot (7), 7);
    EXPECT_EQ (metering->selectSlot (8), 0);
}

TEST (AnalysisRings, AWriterThatLapsAReaderLeavesTheNewestWindow)
{
    auto ring = std::make_unique<StereoSampleRing> (2);
    for (int k = 0; k < 9000; ++k)
        ring->push (pair (k));

    // The backlog is counted modulo the capacity: 9000 pushes into 8192 entries report 808
    // waiting.
    EXPECT_EQ (ring->getNumAvailable (0), 9000 % StereoSampleRing::capacity);

    std::vector<StereoSample> frames (808);
    // The slot still stands at entry 0, where frame 8192 has replaced frame 0, so the 808 frames
    // read are 8192 to 8999.
    ASSERT_TRUE (ring->read (0, frames.data(), 808));
    EXPECT_EQ (frames.front().left, 8192.0f) << "the lost backlog is not reported";
    EXPECT_EQ (frames.back().left, 8999.0f);
}

TEST (AnalysisRings, WaveformFramesKeepEveryField)
{
    auto ring = std::make_unique<WaveformRing>();
    // Each field gets a value of its own, so swapped fields would show, and the index needs more
    // than 32 bits.
    ring->push ({ 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, (std::int64_t) 1 << 40 });

    WaveformFrame frame;
    ASSERT_TRUE (ring->read (3, &frame, 1));
    EXPECT_EQ (frame.inputLeft, 0.1f);
    EXPECT_EQ (frame.inputRight, 0.2f);
    EXPECT_EQ (frame.outputLeft, 0.3f);
    EXPECT_EQ (frame.outputRight, 0.4f);
    EXPECT_EQ (frame.gainLeft, 0.5f);
    EXPECT_EQ (frame.gainRight, 0.6f);
    EXPECT_EQ (frame.sampleIndex, (std::int64_t) 1 << 40);
    // A finished write moves an entry's sequence on by two, here from 2 to 4.
    EXPECT_EQ (ring->getSequence (0), 4u) << "written once after construction";
}

// A writer racing a reader on a ring small enough to be lapped all the time: every frame the reader
// accepts must be whole, its fields all from one write. Run under ThreadSanitizer as well.
TEST (AnalysisRings, AReaderRacingTheWriterNeverSeesATornFrame)
{
    using SmallRing = SequencedRing<WaveformFrame, 64, 2>;
    auto ring = std::make_unique<SmallRing>();
    std::atomic<bool> readerDone { false };
    constexpr std::int64_t wanted = 50000;

    std::thread writer (
        [&]
        {
            for (std::int64_t k = 1; ! readerDone.load (std::memory_order_relaxed); ++k)
            {
                // The mask keeps numbers below 1048576, where a float still holds v + 0.5 and v *
                // 2 exactly. Larger values could round and fail the reader's comparison on a whole
                // frame.
                const auto v = (float) (k & 0xfffff);
                ring->push ({ v, -v, v + 0.5f, -v - 0.5f, v * 2.0f, -v * 2.0f, k & 0xfffff });
            }
        });

    std::int64_t accepted = 0, refused = 0, torn = 0;
    WaveformFrame frames[16];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while (accepted < wanted && std::chrono::steady_clock::now() < deadline)
    {
        // Asks for 1 to 16 frames, varying with the number accepted so far and never more than the
        // buffer holds.
        const auto count = std::min (ring->getNumAvailable (1), (int) (accepted % 16) + 1);
        if (count == 0)
            continue;

        if (! ring->read (1, frames, count))
        {
            // A refusal is a normal outcome of the race, so the read is simply tried again and its
            // buffer is not examined.
            ++refused;
            continue;
        }

        for (int j = 0; j < count; ++j)
        {
            const auto& f = frames[j];
            const auto v = (float) f.sampleIndex;
            // Every field is derived again from the index: index 3 must come with 3, -3, 3.5,
            // -3.5, 6 and -6.
            const auto whole = f.inputLeft == v && f.inputRight == -v && f.outputLeft == v + 0.5f &&
                               f.outputRight == -v - 0.5f && f.gainLeft == v * 2.0f && f.gainRight == -v * 2.0f;
            torn += whole ? 0 : 1;
            ++accepted;
        }
    }
    // The writer loops until this flag is set, so setting it after the join would hang. The
    // results are checked after the join because an ASSERT returning earlier would destroy a
    // joinable thread and end the program.
    readerDone.store (true);
    writer.join();

    EXPECT_EQ (torn, 0) << accepted << " frames accepted, " << refused << " reads refused";
    EXPECT_GE (accepted, wanted) << "the reader got too few frames before the deadline";
}

TEST (AnalysisRings, ReadersOnSeveralSlotsShareOneWriter)
{
    auto ring = std::make_unique<StereoSampleRing> (5);
    std::atomic<int> readersDone { 0 };
    constexpr int readers = 3;
    constexpr int wanted = 20000;

    std::thread writer (
        [&]
        {
            // Runs until all three readers have reported, so none of them is left waiting for
            // frames.
            for (int k = 1; readersDone.load (std::memory_order_relaxed) < readers; ++k)
                ring->push (pair (k & 0xfffff));
        });

    std::atomic<std::int64_t> torn { 0 };
    std::vector<std::thread> threads;
    for (int slot = 0; slot < readers; ++slot)
        threads.emplace_back (
            [&, slot]
            {
                StereoSample frame;
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
                for (int accepted = 0; accepted < wanted && std::chrono::steady_clock::now() < deadline;)
                {
                    // A refused read doesn't count towards accepted; only the deadline limits the
                    // retries.
                    if (! ring->read (slot, &frame, 1))
                        continue;
                    ++accepted;
                    if (frame.left != -frame.right)
                        torn.fetch_add (1);
                }
                // Reached on the deadline too, as otherwise the writer would never stop.
                readersDone.fetch_add (1);
            });

    for (auto& thread : threads)
        thread.join();
    writer.join();

    EXPECT_EQ (torn.load(), 0);
}

namespace
{
using AskedRing = SequencedRing<StereoSample, 4096, 3>;

constexpr int offeredBlock = 500;

/** Offers blocks of 500 frames numbered on from first until the ring refuses one; returns the frames pushed. */
int offerUntilRefused (AskedRing& ring, int& first, int maxBlocks = 1000)
{
    int pushed = 0;
    // Leaves first at the number of the first frame not pushed, which the tests use to recognise
    // frames from after the pause. maxBlocks ends the loop if the ring never refuses.
    for (int block = 0; block < maxBlocks && ring.readersWant (offeredBlock); ++block)
    {
        ring.pushEach (offeredBlock, [first] (int j) { return pair (first + j); });
        first += offeredBlock;
        pushed += offeredBlock;
    }
    return pushed;
}
} // namespace

TEST (AnalysisRings, AWriterThatAsksStopsOnceNobodyReads)
{
    auto ring = std::make_unique<AskedRing>();
    int next = 0;
    // The integer division rounds the limit down to whole blocks: a limit of 1200 would let
    // through two blocks, 1000 frames.
    EXPECT_EQ (offerUntilRefused (*ring, next), AskedRing::idleLimit / offeredBlock * offeredBlock)
        << "a new ring is taken as read";

    const auto stoppedAt = ring->getWriteIndex();
    // Asking again doesn't restart the pushes, and neither does the getWriteIndex call above,
    // which doesn't count as reading.
    for (int block = 0; block < 10; ++block)
        EXPECT_FALSE (ring->readersWant (512)) << "block " << block;
    EXPECT_EQ (ring->getWriteIndex(), stoppedAt);
}

TEST (AnalysisRings, AReaderBringsThePushesBackAndSeesOnlyFramesFromAfterThePause)
{
    auto ring = std::make_unique<AskedRing>();
    int next = 0;
    offerUntilRefused (*ring, next);

    // Slot 1 was never read: its backlog is from before the pause and is dropped.
    EXPECT_EQ (ring->getNumAvailable (1), 0);
    // The getNumAvailable call just before is what counts as the reader's return, although it
    // found nothing.
    ASSERT_TRUE (ring->readersWant (512)) << "a reader call brings the pushes back";
    ring->pushEach (512, [next] (int j) { return pair (next + j); });

    EXPECT_EQ (ring->getNumAvailable (1), 512);
    std::vector<StereoSample> frames (512);
    ASSERT_TRUE (ring->read (1, frames.data(), 512));
    for (int j = 0; j < 512; ++j)
        ASSERT_EQ (frames[(size_t) j].left, (float) (next + j)) << j;

    // Slot 2 comes back later, after more pushes: it too starts where the writer went on.
    next += 512;
    ASSERT_TRUE (ring->readersWant (512));
    ring->pushEach (512, [next] (int j) { return pair (next + j); });
    // Both blocks pushed since the pause are waiting, so the first frame read is the start of the
    // earlier one, next - 512.
    EXPECT_EQ (ring->getNumAvailable (2), 1024);
    ASSERT_TRUE (ring->read (2, frames.data(), 1));
    EXPECT_EQ (frames[0].left, (float) (next - 512));
}

TEST (AnalysisRings, ASlotReadOnTimeKeepsItsBacklogAcrossTheWritersChecks)
{
    auto ring = std::make_unique<AskedRing>();
    std::vector<StereoSample> frames (512);
    int next = 0;
    for (int block = 0; block < 400; ++block, next += 512)
    {
        ASSERT_TRUE (ring->readersWant (512)) << "block " << block;
        ring->pushEach (512, [next] (int j) { return pair (next + j); });
        if (block % 3 == 2) // a slower reader: three blocks per read
        {
            // Three blocks of 512 are waiting. As next is the number of the third block's first
            // frame, the oldest unread is next - 1024: at block 2, next is 1024 and frame 0 comes
            // first.
            ASSERT_EQ (ring->getNumAvailable (0), 1536) << "block " << block;
            ASSERT_TRUE (ring->read (0, frames.data(), 512));
            ASSERT_EQ (frames[0].left, (float) (next - 1024)) << "block " << block;
            // Drops the 1024 frames not read, so the next check again finds exactly three blocks.
            ring->skipBacklog (0);
        }
    }
}

TEST (AnalysisRings, SkipBacklogAndSkipToStillWorkAfterAPause)
{
    auto ring = std::make_unique<AskedRing>();
    int next = 0;
    offerUntilRefused (*ring, next);

    ring->skipBacklog (0);
    EXPECT_EQ (ring->getNumAvailable (0), 0);
    // Taken before the push, so moving slot 1 to this mark leaves exactly the 100 new frames
    // waiting, the first numbered next.
    const auto mark = ring->getWriteIndex();
    ASSERT_TRUE (ring->readersWant (100));
    ring->pushEach (100, [next] (int j) { return pair (next + j); });
    ring->skipTo (1, mark);
    EXPECT_EQ (ring->getNumAvailable (1), 100);
    StereoSample frame;
    ASSERT_TRUE (ring->read (1, &frame, 1));
    EXPECT_EQ (frame.left, (float) next);
}

// A reader that comes and goes while the writer asks before every block; run under ThreadSanitizer as well.
TEST (AnalysisRings, ReadersComingAndGoingNeverSeeFramesFromBeforeTheyCame)
{
    auto ring = std::make_unique<AskedRing>();
    std::atomic<bool> done { false };
    std::atomic<int> written { 0 }; // frames pushed, published after each block

    std::thread writer (
        [&]
        {
            int next = 0;
            while (! done.load (std::memory_order_relaxed))
            {
                if (ring->readersWant (64))
                    ring->pushEach (64, [next] (int j) { return pair (next + j); });
                // Numbers advance even when the ring refuses a block. Without that, written would
                // stand still during a pause and the reader's wait for it to grow would last until
                // the deadline.
                next += 64;
                written.store (next, std::memory_order_release);
                std::this_thread::yield();
            }
        });

    int stale = 0, rounds = 0;
    StereoSample frames[64];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (rounds < 20 && std::chrono::steady_clock::now() < deadline)
    {
        // Away until the writer has stopped for want of readers.
        const auto away = written.load (std::memory_order_acquire);
        while (written.load (std::memory_order_acquire) < away + 2 * AskedRing::idleLimit &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();

        // The wait ended at away + 2 * idleLimit or later, so this bound is at least away +
        // idleLimit, above the numbers pushed before the writer stopped.
        const auto cameAt = written.load (std::memory_order_acquire) - AskedRing::idleLimit;
        for (int reads = 0; reads < 50 && std::chrono::steady_clock::now() < deadline;)
        {
            const auto count = std::min (ring->getNumAvailable (1), 64);
            if (count == 0 || ! ring->read (1, frames, count))
                continue;
            ++reads;
            // Frames are read in order, so checking the first of each batch is enough to find an
            // old one.
            stale += frames[0].left < (float) cameAt ? 1 : 0;
        }
        ++rounds;
    }
    done.store (true);
    writer.join();

    EXPECT_EQ (stale, 0);
    EXPECT_GE (rounds, 1);
}

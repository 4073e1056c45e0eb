/*
 * Checks a ring buffer that carries numbered stereo samples from push to read. The ring has 8192
 * positions but holds at most 8191 entries, and a push into a full ring stores nothing more. The
 * tests watch the number waiting, the indices and the sequence numbers to show that entries come
 * out once, in order and across the wrap.
 */
#include "dsp/PolarFeedRing.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST (PolarFeedRing, HoldsAtMost8191EntriesAndRefusesTheNext)
{
    auto ring = std::make_unique<PolarFeedRing>();

    for (std::uint64_t i = 0; i < 8191; ++i)
        ASSERT_TRUE (ring->push ((float) i, 0.0f, i)) << "push " << i;

    EXPECT_EQ (ring->getNumWaiting(), 8191);
    EXPECT_FALSE (ring->push (1.0f, 1.0f, 8191));
    EXPECT_EQ (ring->getWriteIndex(), 8191u);

    // Handing back one entry makes room for exactly one more.
    PolarFeedRing::Sample sample;
    ASSERT_EQ (ring->read (&sample, 1), 1);
    EXPECT_TRUE (ring->push (2.0f, 2.0f, 8192));
    EXPECT_FALSE (ring->push (3.0f, 3.0f, 8193));
}

TEST (PolarFeedRing, ABlockPushStoresWhileThereIsRoomAndNumbersEachEntry)
{
    auto ring = std::make_unique<PolarFeedRing>();
    std::vector<float> left (600), right (600);
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = (float) i;
        right[i] = 0.5f * (float) i;
    }

    // Round the ring more than once, a block at a time, reading most of each block back.
    std::vector<PolarFeedRing::Sample> taken (8192);
    std::uint64_t next = 0; // running number of the next entry read
    for (int round = 0; round < 40; ++round)
    {
        // The number passed belongs to the block's first entry and the ring counts on from it, so
        // round 2 starts at 2200.
        ASSERT_EQ (ring->push (left.data(), right.data(), 600, 1000 + 600 * (std::uint64_t) round), 600) << round;
        // Reads one less than was pushed, so each round leaves one more entry behind and the reads
        // drift against the block borders.
        const auto count = ring->read (taken.data(), 599);
        ASSERT_EQ (count, 599);
        for (int j = 0; j < count; ++j, ++next)
        {
            const auto& entry = taken[(size_t) j];
            ASSERT_EQ (entry.sequence, 1000 + next) << round << " " << j;
            // The samples repeat with every block, so the running number modulo 600 gives the
            // expected value.
            ASSERT_EQ (entry.left, (float) (next % 600));
            ASSERT_EQ (entry.right, 0.5f * (float) (next % 600));
        }
    }

    // The ring then holds 40 entries; a block bigger than the room stores what fits.
    ASSERT_EQ (ring->getNumWaiting(), 40);
    EXPECT_EQ (ring->push (left.data(), right.data(), 600, 0), 600);
    EXPECT_EQ (ring->push (left.data(), right.data(), 600, 0), 600);
    std::vector<float> many (8192, 1.0f);
    // The 40 entries left and two blocks of 600 make 1240, so 6951 of the 8192 offered still fit.
    EXPECT_EQ (ring->push (many.data(), many.data(), 8192, 0), 8191 - 1240);
    EXPECT_EQ (ring->push (many.data(), many.data(), 5, 0), 0);
    EXPECT_EQ (ring->push (many.data(), many.data(), 0, 0), 0);
    EXPECT_EQ (ring->getNumWaiting(), 8191);
}

TEST (PolarFeedRing, ReadsInOrderAcrossTheWrapAndHandsEntriesBack)
{
    auto ring = std::make_unique<PolarFeedRing>();
    std::vector<PolarFeedRing::Sample> batch (256);

    std::uint64_t written = 0, expected = 0;
    for (int round = 0; round < 100; ++round)
    {
        for (int i = 0; i < 200; ++i, ++written)
            ASSERT_TRUE (ring->push ((float) written, -(float) written, written));

        // Asks for more than is waiting, so each round empties the ring.
        const auto taken = ring->read (batch.data(), 256);
        ASSERT_EQ (taken, 200) << "round " << round;
        for (int i = 0; i < taken; ++i, ++expected)
        {
            const auto& s = batch[(std::size_t) i];
            ASSERT_EQ (s.sequence, expected);
            ASSERT_EQ (s.left, (float) expected);
            ASSERT_EQ (s.right, -(float) expected);
        }
    }

    // The reader index is a position in the ring, not a running total: 20000 entries are two full
    // turns and 3616 more.
    EXPECT_EQ (ring->getReaderIndex (0), (std::uint64_t) (20000 % 8192));
    EXPECT_EQ (ring->getNumWaiting(), 0);
}

TEST (PolarFeedRing, ReadTakesNoMoreThanAskedOrWaiting)
{
    auto ring = std::make_unique<PolarFeedRing>();
    for (std::uint64_t i = 0; i < 300; ++i)
        ring->push (0.0f, 0.0f, i);

    std::vector<PolarFeedRing::Sample> batch (300);
    // Zero and negative requests take nothing, so all 300 entries are still there for the reads of
    // 256 and 44.
    EXPECT_EQ (ring->read (batch.data(), 0), 0);
    EXPECT_EQ (ring->read (batch.data(), -5), 0);
    EXPECT_EQ (ring->read (batch.data(), 256), 256);
    EXPECT_EQ (ring->read (batch.data(), 256), 44);
    EXPECT_EQ (ring->read (batch.data(), 256), 0);
}

TEST (PolarFeedRing, ResetEmptiesTheRing)
{
    auto ring = std::make_unique<PolarFeedRing>();
    // The ring is filled completely, so the push at the end can succeed only if the reset made
    // room.
    for (std::uint64_t i = 0; i < 8191; ++i)
        ring->push (0.0f, 0.0f, i);

    ring->reset();
    EXPECT_EQ (ring->getNumWaiting(), 0);
    EXPECT_EQ (ring->getWriteIndex(), 0u);
    for (int reader = 0; reader < PolarFeedRing::numReaderIndices; ++reader)
        EXPECT_EQ (ring->getReaderIndex (reader), 0u);
    EXPECT_TRUE (ring->push (1.0f, 1.0f, 0));
}

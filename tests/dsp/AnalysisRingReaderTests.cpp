/*
 * Checks how the analysis rings hand samples to several independent readers, each known by a slot
 * number. Every test pushes a known run of frames, reads through one or more slots and compares
 * what is still waiting. Together they fix the read contract: all or nothing, in order, one
 * position per slot, and slot 0 for numbers out of range.
 */
#include "dsp/AnalysisRings.h"
#include "HubTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace
{
// Left counts up from start and right is its negative, so a value read back tells which push it
// came from.
void pushRamp (StereoSampleRing& ring, int count, float start = 1.0f)
{
    for (int i = 0; i < count; ++i)
        ring.push ({ start + (float) i, -(start + (float) i) });
}

struct SlotCase
{
    int slot;
    // Also decides whether reading one pair must succeed: it does when this is above zero.
    int expectedWaiting;
};
} // namespace

TEST (StereoSampleRingRead, ACountOfZeroSucceedsAndMovesNothing)
{
    auto ring = std::make_unique<StereoSampleRing> (5);
    pushRamp (*ring, 10);

    StereoSample unused { 7.0f, 7.0f };
    EXPECT_TRUE (ring->read (0, &unused, 0));
    EXPECT_EQ (ring->getNumAvailable (0), 10);
    EXPECT_EQ (unused.left, 7.0f);
}

TEST (StereoSampleRingRead, AskingForMoreThanWaitsFailsAndLeavesTheDestinationUntouched)
{
    auto ring = std::make_unique<StereoSampleRing> (5);
    pushRamp (*ring, 10);

    std::array<StereoSample, 11> destination;
    // A marker the ramp never pushes, so even a partial copy before the refusal would show.
    destination.fill ({ 42.0f, -42.0f });

    EXPECT_FALSE (ring->read (1, destination.data(), 11));
    EXPECT_EQ (ring->getNumAvailable (1), 10);
    for (const auto& pair : destination)
        EXPECT_EQ (pair.left, 42.0f);
}

TEST (StereoSampleRingRead, ReadsPairsInOrderAndAdvancesOnlyItsSlot)
{
    auto ring = std::make_unique<StereoSampleRing> (5);
    pushRamp (*ring, 10);

    std::array<StereoSample, 4> destination {};
    ASSERT_TRUE (ring->read (2, destination.data(), 4));
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (destination[(std::size_t) i].left, 1.0f + (float) i);
        EXPECT_EQ (destination[(std::size_t) i].right, -(1.0f + (float) i));
    }

    EXPECT_EQ (ring->getNumAvailable (2), 6);
    EXPECT_EQ (ring->getNumAvailable (3), 10);

    // The second read goes on where the first stopped: four pairs are gone, so the fifth, 5, comes
    // next.
    ASSERT_TRUE (ring->read (2, destination.data(), 1));
    EXPECT_EQ (destination[0].left, 5.0f);
}

TEST (StereoSampleRingRead, CountsWrapAroundTheRing)
{
    auto ring = std::make_unique<StereoSampleRing> (5);
    pushRamp (*ring, 9000);

    // 9000 frames into an empty slot of 8192 entries leave 9000 mod 8192 waiting.
    EXPECT_EQ (ring->getNumAvailable (0), 808);

    StereoSample pair;
    ASSERT_TRUE (ring->read (0, &pair, 1));
    // Push number 8192, counted from zero, landed on entry 0 again and replaced the 1 there with
    // 8193.
    EXPECT_EQ (pair.left, 1.0f + 8192.0f);
}

TEST (StereoSampleRingRead, SlotsOutsideTheRangeReadSlotZero)
{
    auto ring = std::make_unique<StereoSampleRing> (5);
    pushRamp (*ring, 10);

    // Slot 0 alone is drained; any slot that still sees 0 waiting must be slot 0.
    std::array<StereoSample, 10> sink;
    ASSERT_TRUE (ring->read (0, sink.data(), 10));

    for (const auto& c : { SlotCase { -1, 0 }, SlotCase { 0, 0 }, SlotCase { 1, 10 }, SlotCase { 4, 10 },
                           SlotCase { 5, 0 }, SlotCase { 1000, 0 } })
    {
        EXPECT_EQ (ring->getNumAvailable (c.slot), c.expectedWaiting) << "slot " << c.slot;
        StereoSample pair { 3.0f, 3.0f };
        // Each slot expected to hold 10 appears once in the table, so the pair taken here disturbs
        // no later row.
        EXPECT_EQ (ring->read (c.slot, &pair, 1), c.expectedWaiting > 0) << "slot " << c.slot;
    }
}

TEST (MeteringRingAvailable, CountsPerSlotAndSendsOutOfRangeSlotsToSlotZero)
{
    auto ring = hubtest::makeMeteringRing();
    for (int i = 0; i < 100; ++i)
        ring->push (hubtest::frame (0.5f, 0.5f, 0.5f, 0.5f));

    std::array<MeteringFrame, 100> sink;
    ASSERT_TRUE (ring->read (0, sink.data(), 100));
    // Slot 7 is the last valid one here: 100 - 40 leaves 60, while slot 8 already falls back to
    // the drained slot 0.
    ASSERT_TRUE (ring->read (7, sink.data(), 40));

    for (const auto& c : { SlotCase { -3, 0 }, SlotCase { 0, 0 }, SlotCase { 1, 100 }, SlotCase { 6, 100 },
                           SlotCase { 7, 60 }, SlotCase { 8, 0 } })
        EXPECT_EQ (ring->getNumAvailable (c.slot), c.expectedWaiting) << "slot " << c.slot;
}

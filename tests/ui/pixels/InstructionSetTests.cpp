/*
 * Checks which instruction set the pixel code runs with: the active one must be supported by the
 * processor, and a ScopedInstructionSet forces another until it is destroyed. Scopes nest, each
 * giving back the choice that held when it began.
 */
#include "ui/pixels/InstructionSet.h"

#include <gtest/gtest.h>

#include <stdexcept>

using pixels::InstructionSet;

TEST (InstructionSet, EveryProcessorRunsTheScalarAndX86TheSse2Branch)
{
    EXPECT_TRUE (pixels::isSupported (InstructionSet::scalar));
#if defined(__x86_64__)
    EXPECT_TRUE (pixels::isSupported (InstructionSet::sse2));
#endif
    EXPECT_TRUE (pixels::isSupported (pixels::activeInstructionSet()));
}

TEST (InstructionSet, AForcedSetHoldsWhileItsScopeLivesAndTheChoiceBeforeComesBack)
{
    const auto before = pixels::activeInstructionSet();
    for (const auto set : pixels::allInstructionSets)
    {
        if (! pixels::isSupported (set))
        {
            // An unsupported set is refused by the constructor, so there is no scope to test and
            // the loop moves on.
            EXPECT_THROW (pixels::ScopedInstructionSet { set }, std::invalid_argument) << pixels::nameOf (set);
            continue;
        }
        {
            const pixels::ScopedInstructionSet outer (set);
            EXPECT_EQ (pixels::activeInstructionSet(), set) << pixels::nameOf (set);
            {
                // When this scope ends, the outer scope's set must return, not `before`.
                const pixels::ScopedInstructionSet inner (InstructionSet::scalar);
                EXPECT_EQ (pixels::activeInstructionSet(), InstructionSet::scalar);
            }
            EXPECT_EQ (pixels::activeInstructionSet(), set) << pixels::nameOf (set);
        }
        EXPECT_EQ (pixels::activeInstructionSet(), before);
    }
}

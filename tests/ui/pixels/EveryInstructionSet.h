#pragma once

#include "ui/pixels/InstructionSet.h"

#include <gtest/gtest.h>

namespace pixeltests
{
/** Runs check (set) once on every instruction set this processor runs, with the kernels forced onto it. */
template <typename Check>
void onEveryInstructionSet (Check&& check)
{
    for (const auto set : pixels::allInstructionSets)
    {
        if (! pixels::isSupported (set))
            continue;
        const pixels::ScopedInstructionSet forced (set);
        SCOPED_TRACE (pixels::nameOf (set));
        check (set);
    }
}
} // namespace pixeltests

#pragma once

#include "ui/pixels/CoverTint.h"

#include <gtest/gtest.h>

namespace pixeltests
{
/** Runs check() with the cover tints forced onto their plain loops, then (where the build has it) on their SSE2
    branch. */
template <typename Check>
void onBothBranches (Check&& check)
{
    for (const bool plain : { true, false })
    {
        const pixels::ScopedPlainTintLoops forced (plain);
        if (! plain && ! pixels::tintsTakeSse2())
            continue;
        SCOPED_TRACE (plain ? "plain loops" : "SSE2 branch");
        check();
    }
}
} // namespace pixeltests

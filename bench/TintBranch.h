#pragma once

#include "ui/pixels/CoverTint.h"

#include <benchmark/benchmark.h>

/** The cover tints' branch a case's first argument names (0: the plain loops, 1: SSE2), forced while it lives; the
    case is skipped where the build has no SSE2 branch. */
class ForcedTintBranch
{
public:
    explicit ForcedTintBranch (benchmark::State& state) : forced (state.range (0) == 0)
    {
        if (state.range (0) != 0 && ! pixels::tintsTakeSse2())
            state.SkipWithError ("no SSE2 branch in this build");
    }

private:
    const pixels::ScopedPlainTintLoops forced;
};

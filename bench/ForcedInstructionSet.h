#pragma once

#include "ui/pixels/InstructionSet.h"

#include <benchmark/benchmark.h>

#include <optional>

/** The instruction set a case's first argument names, forced for the case's life; empty, the case skipped, where
    this processor does not have it. */
inline std::optional<pixels::InstructionSet> instructionSetOrSkip (benchmark::State& state)
{
    const auto set = (pixels::InstructionSet) state.range (0);
    if (pixels::isSupported (set))
        return set;
    state.SkipWithError ("not run by this processor");
    return std::nullopt;
}

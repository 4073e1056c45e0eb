#pragma once

#include <gtest/gtest.h>

/**
    Pieces of the product that some conformance checks need and that this build does not have yet
    (their stand-ins pass audio through or keep the plain editor). A check that needs one starts with
    SKIP_UNTIL_LANDED and is reported as skipped, naming the piece, while its flag is true. Set a flag
    to false when its piece lands: every check that waits for it then runs.
*/
namespace pending
{
/** The crossfeed engine; its stand-in leaves the audio untouched. */
inline constexpr bool crossfeedEngine = false;

/** The editor shell (MasterEditor with its per-view size limits); the plain editor stands in. */
inline constexpr bool editorShell = false;
} // namespace pending

#define SKIP_UNTIL_LANDED(piece, description)                                                                          \
    if (pending::piece)                                                                                                \
    GTEST_SKIP() << "waits for " description

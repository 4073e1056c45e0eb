/*
 * Overrides HOME for the length of the test and shows that a file store then reports no state
 * directory, refuses the lock, remembers no completed id and leaves /shared absent.
 */
#include "presets/Migration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST (MigrationFileStore, WithoutADataRootNothingIsWrittenAnywhere)
{
    const std::string home = std::getenv ("HOME");
    setenv ("HOME", "", 1);

    Migration::FileStore store ("Orvalent Crossfeed 2");
    EXPECT_EQ (store.getStateDirectory(), juce::File());
    store.markCompleted ("some_id", {});
    store.appendLog ("text");
    EXPECT_FALSE (store.tryAcquireLock());
    EXPECT_FALSE (store.hasCompleted ("some_id"));
    EXPECT_FALSE (juce::File ("/shared").exists());

    setenv ("HOME", home.c_str(), 1);
}

/*
 * Checks that creating and moving files never takes over a name already in use, be it held by a
 * file, a folder or a symbolic link. Each test works in a randomly named folder of its own under
 * the temporary directory and deletes it in its last step. Beyond the returned false or null, the
 * tests read back what held the name, since a refusal that had already emptied or replaced it
 * would be no use.
 */
#include "platform/ExclusiveFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// The Uuid in the name keeps tests that run at the same time out of each other's files. The caller
// deletes the folder.
juce::File freshFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("orvalent-exclusive-" + juce::Uuid().toString());
    folder.createDirectory();
    return folder;
}
} // namespace

TEST (ExclusiveFile, CreatesOnlyWhereNothingOfThatNameExists)
{
    const auto folder = freshFolder();
    const auto file = folder.getChildFile ("lock");

    EXPECT_TRUE (platform::createFileExclusively (file));
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getSize(), 0);

    EXPECT_FALSE (platform::createFileExclusively (file)) << "an existing file";
    // The text gives the next refusal something to lose: an empty file that was emptied again
    // would look untouched.
    ASSERT_TRUE (file.replaceWithText ("kept"));
    EXPECT_FALSE (platform::createFileExclusively (file));
    EXPECT_EQ (file.loadFileAsString(), "kept") << "the existing file is left alone";

    const auto subfolder = folder.getChildFile ("sub");
    ASSERT_TRUE (subfolder.createDirectory());
    EXPECT_FALSE (platform::createFileExclusively (subfolder)) << "a folder of that name";
    EXPECT_FALSE (platform::createFileExclusively (folder.getChildFile ("missing/lock"))) << "no such folder";
    // A default juce::File holds no path, so there is no name to create.
    EXPECT_FALSE (platform::createFileExclusively (juce::File()));

    folder.deleteRecursively();
}

TEST (ExclusiveFile, OfManyThreadsCreatingAtOnceExactlyOneSucceeds)
{
    const auto folder = freshFolder();
    for (int round = 0; round < 20; ++round)
    {
        // Every round needs a new name, because the file left by the round before would make all
        // four threads fail.
        const auto file = folder.getChildFile ("lock" + juce::String (round));
        std::atomic<int> winners { 0 };
        // Holds the threads back until all four exist. Without it the first could be done before
        // the last had started, and nothing would compete.
        std::atomic<bool> go { false };
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back (
                [&]
                {
                    while (! go.load())
                        std::this_thread::yield();
                    if (platform::createFileExclusively (file))
                        ++winners;
                });
        go = true;
        for (auto& thread : threads)
            thread.join();
        // Two or more winners would mean that looking for the file and creating it are separate
        // steps with a gap between them.
        EXPECT_EQ (winners.load(), 1);
    }
    folder.deleteRecursively();
}

TEST (ExclusiveFile, AStreamWritesOnlyIntoAFileItCreated)
{
    const auto folder = freshFolder();
    const auto outside = folder.getChildFile ("outside.txt");
    ASSERT_TRUE (outside.replaceWithText ("theirs"));
    ASSERT_TRUE (folder.getChildFile ("taken").replaceWithText ("kept"));
    ASSERT_TRUE (folder.getChildFile ("folder").createDirectory());
    ASSERT_TRUE (outside.createSymbolicLink (folder.getChildFile ("link"), true));
    // The target nowhere.txt does not exist, and an ordinary open for writing would create it
    // through the link.
    ASSERT_TRUE (folder.getChildFile ("nowhere.txt").createSymbolicLink (folder.getChildFile ("dangling"), true));

    for (const auto* name : { "taken", "folder", "link", "dangling" })
        EXPECT_EQ (platform::createFileExclusivelyForWriting (folder.getChildFile (name)), nullptr) << name;
    EXPECT_EQ (outside.loadFileAsString(), "theirs");
    EXPECT_EQ (folder.getChildFile ("taken").loadFileAsString(), "kept");
    EXPECT_FALSE (folder.getChildFile ("nowhere.txt").exists()) << "a dangling link is not followed";

    const auto fresh = folder.getChildFile ("fresh");
    {
        auto stream = platform::createFileExclusivelyForWriting (fresh);
        ASSERT_NE (stream, nullptr);
        EXPECT_TRUE (stream->writeText ("abc", false, false, nullptr));
        // Three letters give position 3, so no byte order mark was written ahead of them.
        EXPECT_EQ (stream->getPosition(), 3);
    }
    // Read only after the block above has destroyed the stream, which writes out what it still
    // buffers.
    EXPECT_EQ (fresh.loadFileAsString(), "abc");
    folder.deleteRecursively();
}

TEST (ExclusiveFile, AMoveNeverReplacesWhatHoldsTheTargetName)
{
    const auto folder = freshFolder();
    const auto source = folder.getChildFile ("source");
    ASSERT_TRUE (source.replaceWithText ("new"));

    ASSERT_TRUE (folder.getChildFile ("file").replaceWithText ("old"));
    ASSERT_TRUE (folder.getChildFile ("folder").createDirectory());
    ASSERT_TRUE (folder.getChildFile ("file").createSymbolicLink (folder.getChildFile ("link"), true));
    for (const auto* name : { "file", "folder", "link" })
    {
        EXPECT_FALSE (platform::moveFileWithoutReplacing (source, folder.getChildFile (name))) << name;
        // The same source serves all three refusals and the successful move below, so a refused
        // move must leave it whole.
        EXPECT_EQ (source.loadFileAsString(), "new") << name;
    }
    EXPECT_EQ (folder.getChildFile ("file").loadFileAsString(), "old");
    EXPECT_TRUE (folder.getChildFile ("folder").isDirectory());

    EXPECT_TRUE (platform::moveFileWithoutReplacing (source, folder.getChildFile ("free")));
    EXPECT_FALSE (source.exists());
    EXPECT_EQ (folder.getChildFile ("free").loadFileAsString(), "new");
    // The move to "free" used up the source, so this call fails although its target name is
    // unused.
    EXPECT_FALSE (platform::moveFileWithoutReplacing (source, folder.getChildFile ("other"))) << "no source";
    folder.deleteRecursively();
}

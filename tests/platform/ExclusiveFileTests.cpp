#include "platform/ExclusiveFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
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
    ASSERT_TRUE (file.replaceWithText ("kept"));
    EXPECT_FALSE (platform::createFileExclusively (file));
    EXPECT_EQ (file.loadFileAsString(), "kept") << "the existing file is left alone";

    const auto subfolder = folder.getChildFile ("sub");
    ASSERT_TRUE (subfolder.createDirectory());
    EXPECT_FALSE (platform::createFileExclusively (subfolder)) << "a folder of that name";
    EXPECT_FALSE (platform::createFileExclusively (folder.getChildFile ("missing/lock"))) << "no such folder";
    EXPECT_FALSE (platform::createFileExclusively (juce::File()));

    folder.deleteRecursively();
}

TEST (ExclusiveFile, OfManyThreadsCreatingAtOnceExactlyOneSucceeds)
{
    const auto folder = freshFolder();
    for (int round = 0; round < 20; ++round)
    {
        const auto file = folder.getChildFile ("lock" + juce::String (round));
        std::atomic<int> winners { 0 };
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
        EXPECT_EQ (winners.load(), 1);
    }
    folder.deleteRecursively();
}

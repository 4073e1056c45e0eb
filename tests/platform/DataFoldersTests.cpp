/*
 * Checks the data folder functions against the real file system: the paths they name, the order in
 * which missing folders are made, and what happens when a file is in the way or HOME is unusable.
 * Three of the tests delete the company folder recursively, so they need a home whose contents may
 * be lost.
 */
#include "IsolatedHome.h"
#include "platform/DataFolders.h"

#include <gtest/gtest.h>

#include <string>

using testsupport::ScopedHome;

TEST (DataFolders, AFirstStartCreatesTheFoldersInOrder)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const auto company = home.getChildFile (".config").getChildFile ("Orvalent");
    company.deleteRecursively();

    const auto created = ensureStateFolderExists();

    ASSERT_EQ (created.size(), 4);
    EXPECT_EQ (created[0], company);
    EXPECT_EQ (created[1], company.getChildFile ("product"));
    EXPECT_EQ (created[2], company.getChildFile ("product").getChildFile ("RIDAROVIR_A2"));
    EXPECT_EQ (created[3], company.getChildFile ("product").getChildFile ("RIDAROVIR_A2").getChildFile ("state"));
    for (const auto& folder : created)
        EXPECT_TRUE (folder.isDirectory()) << folder.getFullPathName();

    // An empty result means only that nothing new was made: it comes back here with all four
    // folders in place, and also when a file blocks the path.
    EXPECT_TRUE (ensureStateFolderExists().isEmpty()) << "a second call creates nothing";
    EXPECT_EQ (getStateFolder(), created[3]);
    company.deleteRecursively();
}

TEST (DataFolders, AFileWhereAFolderBelongsStopsTheFoldersBelowIt)
{
    const auto company = getCompanyDataFolder();
    company.deleteRecursively();
    company.getChildFile ("product").create(); // creates "Orvalent" and a file "product"

    // The company folder already exists, so it is not reported, and no folder can be made below a
    // plain file.
    const auto created = ensureStateFolderExists();
    EXPECT_TRUE (created.isEmpty());
    EXPECT_TRUE (company.getChildFile ("product").existsAsFile());
    company.deleteRecursively();
}

TEST (DataFolders, WithoutAUsableHomeThereIsNoDataRootAndNothingIsCreated)
{
    // An unset variable and an empty one are separate cases because getenv tells them apart.
    const std::pair<const char*, std::optional<std::string>> cases[] {
        { "unset", std::nullopt },
        { "empty", std::string() },
        { "relative", std::string ("some/relative/home") },
    };

    for (const auto& [name, value] : cases)
    {
        SCOPED_TRACE (name);
        const ScopedHome home (value);

        EXPECT_FALSE (isDataRootAvailable());
        EXPECT_EQ (getCompanyDataFolder(), juce::File());
        EXPECT_EQ (getProductDataFolder(), juce::File());
        EXPECT_EQ (getStateFolder(), juce::File());
        EXPECT_TRUE (ensureStateFolderExists().isEmpty());
    }

    // Appending to an empty home would give paths such as "/.config/Orvalent", at the root of the
    // file system.
    EXPECT_FALSE (juce::File ("/Orvalent").exists());
    EXPECT_FALSE (juce::File ("/.config/Orvalent").exists());
}

TEST (DataFolders, LiveBelowTheUsersApplicationDataFolderAndAreNotCreated)
{
    const auto home = juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
    ASSERT_TRUE (home.isDirectory());

    const auto company = getCompanyDataFolder();
    company.deleteRecursively();
    EXPECT_EQ (company.getFileName(), "Orvalent");
    EXPECT_TRUE (company.isAChildOf (home)) << company.getFullPathName();
    EXPECT_EQ (company.getParentDirectory(), juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));

    const auto product = getProductDataFolder();
    EXPECT_EQ (product, company.getChildFile ("product").getChildFile ("RIDAROVIR_A2"));
    // The getters ran after the deletion, so a folder found here would have been created by asking
    // for its path.
    EXPECT_FALSE (company.exists());
    EXPECT_FALSE (product.exists());
}

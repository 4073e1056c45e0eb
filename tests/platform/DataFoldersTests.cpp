#include "platform/DataFolders.h"

#include <gtest/gtest.h>

TEST (DataFolders, LiveBelowTheUsersApplicationDataFolderAndAreNotCreated)
{
    const auto home = juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {}));
    ASSERT_TRUE (home.isDirectory());

    const auto company = getCompanyDataFolder();
    EXPECT_EQ (company.getFileName(), "Orvalent");
    EXPECT_TRUE (company.isAChildOf (home)) << company.getFullPathName();
    EXPECT_EQ (company.getParentDirectory(), juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));

    const auto product = getProductDataFolder();
    EXPECT_EQ (product, company.getChildFile ("product").getChildFile ("RIDAROVIR_A2"));
    EXPECT_FALSE (company.exists());
    EXPECT_FALSE (product.exists());
}

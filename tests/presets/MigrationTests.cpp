#include "platform/DataFolders.h"
#include "presets/Migration.h"

#include <gtest/gtest.h>

TEST (MigrationRegistry, RegistrationInstallsAStoreAndRunsNothing)
{
    Migration::Registry registry;
    Migration::Context context;
    context.productName = "Orvalent Crossfeed 2";
    int hookCalls = 0;
    context.hasValidSession = [&hookCalls] { return ++hookCalls > 0; };

    Migration::registerAllMigrations (registry, context);
    ASSERT_NE (registry.getStore(), nullptr);
    EXPECT_EQ (registry.getNumItems(), 0u);

    registry.runPendingMigrations();
    EXPECT_EQ (hookCalls, 0);
    EXPECT_FALSE (getCompanyDataFolder().getChildFile ("shared/state/migrations.json").exists());
}

TEST (MigrationRegistry, RunsReadyItemsOnceAndRecordsThem)
{
    Migration::Registry registry;
    Migration::Context context;
    context.productName = "Test Product";
    Migration::registerAllMigrations (registry, context);

    std::vector<std::string> order;
    registry.registerItem ({ "late",
                             1,
                             { "migration_needs_desktop" },
                             [&]
                             {
                                 order.push_back ("late");
                                 return Migration::Result { 1, 0, 0, "done" };
                             } });
    registry.registerItem ({ "early",
                             0,
                             {},
                             [&]
                             {
                                 order.push_back ("early");
                                 return Migration::Result {};
                             } });
    registry.registerItem ({ "blocked",
                             0,
                             { "unknown_precondition" },
                             [&]
                             {
                                 order.push_back ("blocked");
                                 return Migration::Result {};
                             } });

    registry.runPendingMigrations();
    registry.runPendingMigrations();
    EXPECT_EQ (order, (std::vector<std::string> { "early", "late" }));

    const auto stateFolder = getCompanyDataFolder().getChildFile ("shared/state");
    const auto records = juce::JSON::parse (stateFolder.getChildFile ("migrations.json"));
    EXPECT_EQ (records["late"]["product"], juce::var ("Test Product"));
    EXPECT_EQ ((int) records["late"]["migrated"], 1);
    EXPECT_TRUE (
        stateFolder.getChildFile ("migrations.log").loadFileAsString().contains ("[Test Product] late: done\r\n"));
}

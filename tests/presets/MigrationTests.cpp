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

TEST (MigrationRegistry, StatusListRunResultsAndListeners)
{
    Migration::Registry registry;
    Migration::Context context;
    context.productName = "Status Product";
    Migration::registerAllMigrations (registry, context);

    const auto suffix = juce::Uuid().toString().toStdString();
    bool signedIn = false;
    registry.addPrecondition ("signed_in", [&] { return signedIn; });
    registry.registerItem ({ "user-" + suffix,
                             1,
                             { "signed_in" },
                             [] {
                                 return Migration::Result { 3, 1, 0, {} };
                             },
                             [] { return 3; } });
    registry.registerItem ({ "auto-" + suffix, 0, {}, [] { return Migration::Result { 2, 0, 0, {} }; } });
    registry.registerItem ({ "empty-" + suffix, 0, {}, nullptr, [] { return 0; } });

    EXPECT_TRUE (registry.findItem ("user-" + suffix).has_value());
    EXPECT_EQ (registry.findItem ("user-" + suffix)->kind, 1);
    EXPECT_FALSE (registry.findItem ("missing").has_value());

    int first = 0, second = 0;
    const auto a = registry.addListener ([&] { ++first; });
    const auto b = registry.addListener ([&] { ++second; });
    EXPECT_NE (a, b);

    registry.refreshStatus();
    auto status = registry.getStatusList();
    ASSERT_EQ (status.size(), 2u) << "an item with nothing pending is not listed";
    EXPECT_EQ (status[0].item.id, "user-" + suffix);
    EXPECT_EQ (status[0].pendingCount, 3);
    EXPECT_EQ (status[0].unmetPreconditions, std::vector<std::string> { "signed_in" });
    EXPECT_EQ (status[1].pendingCount, 1);
    EXPECT_TRUE (status[1].unmetPreconditions.empty());
    EXPECT_EQ (first, 1);
    EXPECT_EQ (second, 1);

    // Only the ready item runs; each run appends a record and notifies.
    registry.removeListener (b);
    registry.runPendingMigrations();
    auto results = registry.getRunResults();
    ASSERT_EQ (results.size(), 1u);
    EXPECT_EQ (results[0].itemId, "auto-" + suffix);
    EXPECT_EQ (results[0].migrated, 2);
    EXPECT_EQ (registry.getStatusList().size(), 1u);
    EXPECT_EQ (first, 3) << "one notification for the run, one at the end";
    EXPECT_EQ (second, 1);

    signedIn = true;
    registry.runPendingMigrations();
    results = registry.getRunResults();
    ASSERT_EQ (results.size(), 2u);
    EXPECT_EQ (results[1].itemId, "user-" + suffix);
    EXPECT_EQ (results[1].skipped, 1);
    EXPECT_TRUE (registry.getStatusList().empty());
    EXPECT_EQ (registry.getNumRunResults(), 2u);
}

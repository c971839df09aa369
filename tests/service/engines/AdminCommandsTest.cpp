/*
 * Runs the operator's commands against a real database on each engine and checks their exit code,
 * their printed text and what they leave in the data. The commands get the settings, not the
 * fixture's store, so a change seen through that store has travelled through the database itself.
 */
#include "service/AdminCommands.h"

#include <gtest/gtest.h>

#include <sstream>

#include "service/MarketBook.h"
#include "service/Store.h"
#include "tests/service/fixture/ServiceFixture.h"
#include "tests/service/fixture/TestDatabase.h"

namespace service {
namespace {

using testing::TestDatabase;
using testing::TestEngine;

// The operator's commands reach the data wherever the Database setting puts it.
class AdminCommandsEngineTest : public ::testing::TestWithParam<TestEngine> {
protected:
    AdminCommandsEngineTest() : clock(testing::At(2025, 3, 10, 12, 0)), database(GetParam()) {}
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the body may rely on an open
        // store.
        if (!database.available()) GTEST_SKIP() << database.unavailable();
        settings.Database = database.where();
        settings.UtcOffsetMinutes = 0;
        auto opened = Store::Open(settings.Database);
        ASSERT_TRUE(opened) << opened.Error();
        store = std::move(*opened);
        // The markets must be there before a command names one.
        MarketBook(*store, clock, 0).Seed();
    }
    int Run(std::vector<std::string> args) {
        // Emptied before each run, so the texts checked belong to the latest command alone.
        out.str({});
        err.str({});
        return AdminCommands::Run(settings, args, clock, out, err);
    }

    ManualClock clock;
    TestDatabase database;
    Settings settings;
    std::unique_ptr<Store> store;
    std::ostringstream out, err;
};

INSTANTIATE_TEST_SUITE_P(Engines, AdminCommandsEngineTest,
                         ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres), testing::EngineName);

TEST_P(AdminCommandsEngineTest, DeclareMaintenanceAndReleaseChangeTheSharedData) {
    ASSERT_EQ(Run({"declare", "silver bay", "42"}), 0) << err.str();
    // The name was given in lower case; the answer shows it as stored, with the day taken from the
    // fixed clock.
    EXPECT_EQ(out.str(), "Silver Bay 2025-03-10: 42\n");
    ASSERT_EQ(Run({"maintenance", "on", "--msg", "Back at noon"}), 0) << err.str();
    ASSERT_EQ(Run({"release", "2.5"}), 0) << err.str();

    auto market = store->FindMarket("Silver Bay");
    ASSERT_TRUE(market);
    // The clock has not moved since the declaration, so the result must already show at the very
    // second it was made.
    EXPECT_EQ(store->ResultOn(
                  market->Id, "2025-03-10",
                  std::chrono::duration_cast<std::chrono::seconds>(clock.Now().time_since_epoch()).count()),
              "42");
    AppConfig config = store->LoadAppConfig({});
    EXPECT_TRUE(config.MaintenanceOn);
    EXPECT_EQ(config.MaintenanceMessage, "Back at noon");
    EXPECT_EQ(config.ReleaseVersion, "2.5");

    ASSERT_EQ(Run({"markets"}), 0) << err.str();
    EXPECT_NE(out.str().find("Silver Bay"), std::string::npos);
    // An unknown market ends the command with exit code 1.
    EXPECT_EQ(Run({"declare", "Nowhere", "12"}), 1);
}

}  // namespace
}  // namespace service

#include "service/ResultWatch.h"

#include <gtest/gtest.h>

#include "tests/service/fixture/ServiceFixture.h"
#include "tests/service/fixture/TestDatabase.h"

namespace service {
namespace {

using testing::At;
using testing::TestDatabase;
using testing::TestEngine;

// The demo markets in fresh data, on each engine; the watch on a connection of its own, as in the
// service, and every other write over other connections, as the service's requests, the admin
// command and the other nodes of a farm make them.
class ResultWatchTest : public ::testing::TestWithParam<TestEngine> {
protected:
    ResultWatchTest() : clock(At(2025, 3, 10, 8, 0)), database(GetParam()) {}
    void SetUp() override {
        if (!database.available()) GTEST_SKIP() << database.unavailable();
        store = Open();
        ASSERT_TRUE(store);
        MarketBook(*store, clock, 0).Seed();
        watch = std::make_unique<ResultWatch>(Open(), clock, 0);
    }
    std::unique_ptr<Store> Open() { return database.OpenStore(); }
    static std::vector<std::string> Names(const std::vector<Market>& markets) {
        std::vector<std::string> names;
        for (const auto& market : markets) names.push_back(market.Name);
        return names;
    }

    ManualClock clock;
    TestDatabase database;
    std::unique_ptr<Store> store;
    std::unique_ptr<ResultWatch> watch;
};

INSTANTIATE_TEST_SUITE_P(Engines, ResultWatchTest,
                         ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres), testing::EngineName);

TEST_P(ResultWatchTest, ADeclarationByAnotherProcessIsReportedOnce) {
    EXPECT_TRUE(watch->Changed().empty());
    auto admin = Open();
    MarketBook book(*admin, clock, 0);
    ASSERT_TRUE(book.Declare(*admin->FindMarket("Sunrise Gold"), "42"));
    ASSERT_TRUE(book.Declare(*admin->FindMarket("Morning Star"), "7"));
    EXPECT_EQ(Names(watch->Changed()), (std::vector<std::string>{"Sunrise Gold", "Morning Star"}));
    EXPECT_TRUE(watch->Changed().empty());
    // Declared again: a change again.
    ASSERT_TRUE(book.Declare(*admin->FindMarket("Sunrise Gold"), "43"));
    EXPECT_EQ(Names(watch->Changed()), (std::vector<std::string>{"Sunrise Gold"}));
}

TEST_P(ResultWatchTest, ADemoResultIsDeclaredAndReportedWhenItsTimeComes) {
    clock.Set(At(2025, 3, 10, 9, 29));
    EXPECT_TRUE(watch->Changed().empty());
    clock.Set(At(2025, 3, 10, 9, 30));
    EXPECT_EQ(Names(watch->Changed()), (std::vector<std::string>{"Morning Star"}));
    EXPECT_EQ(store->ResultOn(store->FindMarket("Morning Star")->Id, "2025-03-10",
                              At(2025, 3, 10, 9, 30).time_since_epoch() / std::chrono::seconds(1)),
              MarketBook::DemoResult("Morning Star", "2025-03-10"));
    EXPECT_TRUE(watch->Changed().empty());
    // Declared elsewhere first (a request's look at the calendar): reported all the same, once.
    clock.Set(At(2025, 3, 10, 10, 15));
    MarketBook(*store, clock, 0).DeclareDue();
    EXPECT_EQ(Names(watch->Changed()), (std::vector<std::string>{"Sunrise Gold"}));
    EXPECT_TRUE(watch->Changed().empty());
}

TEST_P(ResultWatchTest, WritesOtherThanResultsReportNothing) {
    auto user = store->AddUser("device-a", "hash", "GUEST", "Guest", "guid-a", 0);
    ASSERT_TRUE(user);
    ASSERT_TRUE(store->SetFollow(user->Id, 2, true));
    ASSERT_TRUE(store->SetMaintenance(true, false, std::nullopt));
    EXPECT_TRUE(watch->Changed().empty());
}

}  // namespace
}  // namespace service

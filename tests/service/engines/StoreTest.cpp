/*
 * Pins down what callers may rely on in the store: how ids and names behave, when a result becomes
 * visible, how result changes are numbered, and what holds when several connections write at once.
 * The tests run once per engine on a database of their own, through the store opened in SetUp.
 * Further calls to Open() play the part of another process. Moments are plain numbers handed in by
 * the caller, so most tests use small ones such as 100 and 200 instead of a clock.
 */
#include "service/Store.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "service/MarketBook.h"
#include "tests/service/fixture/ServiceFixture.h"
#include "tests/service/fixture/TestDatabase.h"

namespace service {
namespace {

using testing::TestDatabase;
using testing::TestEngine;

// The store's behaviour, the same on each engine.
class StoreTest : public ::testing::TestWithParam<TestEngine> {
protected:
    StoreTest() : database(GetParam()) {}
    void SetUp() override {
        if (!database.available()) GTEST_SKIP() << database.unavailable();
        store = Open();
        ASSERT_TRUE(store);
    }
    // Another connection to the same data, not new data: what one store has committed, the others
    // can read.
    std::unique_ptr<Store> Open() { return database.OpenStore(); }

    TestDatabase database;
    std::unique_ptr<Store> store;
};

INSTANTIATE_TEST_SUITE_P(Engines, StoreTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         testing::EngineName);

TEST_P(StoreTest, UserIdsStartAt1001AndLoginIdsAreUnique) {
    auto first = store->AddUser("device-a", "hash", "GUEST", "Guest", "guid-a", 0);
    auto second = store->AddUser("device-b", "hash", "GUEST", "Guest", "guid-b", 0);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Id, 1001);
    EXPECT_EQ(second->Id, 1002);
    // The login is taken, and the new guid does not help: the call gives back nothing rather than
    // the existing user.
    EXPECT_FALSE(store->AddUser("device-a", "hash", "GUEST", "Guest", "guid-c", 0));
    EXPECT_EQ(store->FindUserByLogin("device-b")->Guid, "guid-b");
    EXPECT_FALSE(store->FindUser(1));
}

TEST_P(StoreTest, TextWithSqlInItIsStoredAsText) {
    // Spliced into a statement, the quote would end the literal and the rest would run as SQL;
    // bound as a value it is merely an odd name, found again below.
    const std::string name = "Bay'); DROP TABLE markets; --";
    auto id = store->AddMarket(name, 600, "#123456");
    ASSERT_GT(id, 0);
    auto found = store->FindMarket(name);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Id, id);
    EXPECT_EQ(store->Markets().size(), 1u);
    EXPECT_FALSE(store->FindUserByLogin("' OR '1'='1"));
}

TEST_P(StoreTest, MarketsAreFoundByIdOrByNameInAnyCase) {
    auto id = store->AddMarket("Silver Bay", 660, "#3949AB");
    // The same argument takes an id written in digits or a name, so "99" finds nothing when
    // neither matches.
    EXPECT_EQ(store->FindMarket(std::to_string(id))->Name, "Silver Bay");
    EXPECT_EQ(store->FindMarket("silver bay")->Id, id);
    EXPECT_FALSE(store->FindMarket("99"));
    EXPECT_FALSE(store->FindMarketById(99));
}

TEST_P(StoreTest, ResultsAreSeenOnlyFromTheMomentTheyWereDeclared) {
    auto id = store->AddMarket("Silver Bay", 660, "#3949AB");
    store->PutResult(id, "2025-03-09", "11", 100, false);
    store->PutResult(id, "2025-03-10", "22", 200, false);
    // The second result was declared at 200: hidden at 199, shown at 200 itself, so the limit is
    // inclusive.
    EXPECT_EQ(store->ResultOn(id, "2025-03-10", 199), std::nullopt);
    EXPECT_EQ(store->ResultOn(id, "2025-03-10", 200), "22");
    // At 150 the result declared at 100 is already visible, and its day lies before the one asked
    // about.
    EXPECT_EQ(store->LatestBefore(id, "2025-03-10", 150)->Result, "11");
    // This takes no moment, so it gives the last day stored whether or not its result would be
    // visible yet.
    EXPECT_EQ(store->LatestDay(id), "2025-03-10");
    // A kept result stays unless replaced.
    store->PutResult(id, "2025-03-10", "33", 200, false);
    // The last argument decides: with false the stored "22" survives the second write, with true
    // "33" takes its place along with the new moment, 250.
    EXPECT_EQ(store->ResultOn(id, "2025-03-10", 300), "22");
    store->PutResult(id, "2025-03-10", "33", 250, true);
    EXPECT_EQ(store->ResultOn(id, "2025-03-10", 300), "33");
    // Two days have results; the replaced one still counts once.
    EXPECT_EQ(store->ResultsBetween(id, "2025-03-01", "2025-03-31", 300).size(), 2u);
}

TEST_P(StoreTest, FollowsAndDevicesChangeInPlace) {
    auto user = store->AddUser("device-a", "hash", "GUEST", "Guest", "guid", 0);
    auto market = store->AddMarket("Silver Bay", 660, "#3949AB");
    store->SetFollow(user->Id, market, true);
    // Following twice must not leave two rows. Follows() returns a set and would hide a duplicate,
    // but the vector from Followers() would show it.
    store->SetFollow(user->Id, market, true);
    EXPECT_EQ(store->Follows(user->Id), (std::set<std::int64_t>{market}));
    EXPECT_EQ(store->Followers(market), (std::vector<std::int64_t>{user->Id}));
    store->SetFollow(user->Id, market, false);
    EXPECT_TRUE(store->Follows(user->Id).empty());
    EXPECT_TRUE(store->Followers(market).empty());

    Device device{user->Id, "device-a", "installer", "1.0", "model", "name", "token-1", "os", "1", "2", "ip"};
    store->PutDevice(device, 0);
    device.Token = "token-2";
    // Same user and same device id, so this overwrites the first row and the new token is the one
    // found.
    store->PutDevice(device, 1);
    EXPECT_EQ(store->FindDevice(user->Id, "device-a")->Token, "token-2");
}

TEST_P(StoreTest, TheApplicationAnswerFallsBackToDefaultsAndKeepsItsMessage) {
    AppConfig defaults;
    defaults.ReleaseVersion = "1.0";
    defaults.ScaleRatio = 1.5;
    EXPECT_EQ(store->LoadAppConfig(defaults).ReleaseVersion, "1.0");
    EXPECT_FALSE(store->LoadAppConfig(defaults).MaintenanceOn);

    store->SetMaintenance(true, true, std::string_view("Back soon"));
    // No message given means the stored one is kept, so "Back soon" outlives switching maintenance
    // off.
    store->SetMaintenance(false, false, std::nullopt);
    store->SetRelease("2.0", std::nullopt);
    auto config = Open()->LoadAppConfig(defaults);  // as another process sees it
    EXPECT_FALSE(config.MaintenanceOn);
    EXPECT_EQ(config.MaintenanceMessage, "Back soon");
    EXPECT_EQ(config.ReleaseVersion, "2.0");
    EXPECT_EQ(config.ReleasePackage, "");
    // Never written to the store, so it still comes from the defaults passed in.
    EXPECT_EQ(config.ScaleRatio, 1.5);
}

TEST_P(StoreTest, EveryResultWrittenNumbersItsMarketsChangeWhicheverConnectionWritesIt) {
    auto first = store->AddMarket("Morning Star", 570, "#E53935");
    auto second = store->AddMarket("Silver Bay", 660, "#3949AB");
    auto other = Open();
    // Changes are compared with this starting number rather than with fixed values, so the test
    // does not depend on where the numbering begins.
    const auto before = store->LastResultChange();

    ASSERT_TRUE(other->PutResult(first, "2025-03-10", "11", 0, false));
    ASSERT_TRUE(store->PutResult(second, "2025-03-10", "22", 0, false));
    auto changes = store->ResultChangesAfter(before);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].MarketId, first);
    EXPECT_EQ(changes[1].MarketId, second);
    EXPECT_LT(changes[0].Seq, changes[1].Seq);

    // A result kept as it was is no change; a replaced one is, and its market is listed once.
    const auto seen = store->LastResultChange();
    // True here means the call did not fail, not that "33" was written: "11" stays and no change
    // is numbered.
    ASSERT_TRUE(other->PutResult(first, "2025-03-10", "33", 0, false));
    EXPECT_TRUE(store->ResultChangesAfter(seen).empty());
    ASSERT_TRUE(other->PutResult(first, "2025-03-10", "33", 0, true));
    ASSERT_TRUE(other->PutResult(first, "2025-03-11", "44", 0, false));
    changes = store->ResultChangesAfter(before);
    ASSERT_EQ(changes.size(), 2u);
    // A market is placed by its latest change. The first market changed again after the second, so
    // the order is now the reverse of the one above.
    EXPECT_EQ(changes[0].MarketId, second);
    EXPECT_EQ(changes[1].MarketId, first);
    // Two writes to the first market came after this point, the replacement and the new day, yet
    // they make one entry.
    EXPECT_EQ(store->ResultChangesAfter(seen).size(), 1u);
}

TEST_P(StoreTest, MarketNamesAreUniqueInAnyCase) {
    ASSERT_GT(store->AddMarket("Silver Bay", 660, "#3949AB"), 0);
    // A clash is reported as id 0, which is why successful calls are checked with > 0.
    EXPECT_EQ(store->AddMarket("SILVER BAY", 600, "#000000"), 0);
    EXPECT_EQ(store->Markets().size(), 1u);
}

TEST_P(StoreTest, EachSchemaStepIsAppliedOnceAndANewerSchemaIsRefused) {
    ASSERT_GT(store->AddMarket("Silver Bay", 660, "#3949AB"), 0);
    ASSERT_TRUE(Open());  // steps already applied are not applied again over the data
    EXPECT_EQ(store->Markets().size(), 1u);

    // A version above those this code knows makes the data look as if a newer program had written
    // it; opening must then fail with a message that says so.
    Statement later(store->database(), "INSERT INTO schema_version(version) VALUES ($1)");
    ASSERT_TRUE(later.Bind(1, 99).Run());
    auto opened = Store::Open(database.where());
    EXPECT_FALSE(opened);
    EXPECT_NE(opened.Error().find("newer"), std::string::npos) << opened.Error();
}

TEST_P(StoreTest, AnInnerTransactionLeftUncommittedUndoesTheOuterOne) {
    {
        Database::Transaction outer(store->database());
        store->AddMarket("Silver Bay", 660, "#3949AB");
        {
            // Leaves its scope without Commit(), which dooms the outer transaction too: its
            // Commit() returns false and neither market is kept.
            Database::Transaction inner(store->database());
            store->AddMarket("Harbor Day", 720, "#039BE5");
        }
        EXPECT_FALSE(outer.Commit());
    }
    // Read through a new connection, which sees what was really committed rather than this
    // connection's own view.
    EXPECT_TRUE(Open()->Markets().empty());
    {
        Database::Transaction outer(store->database());
        store->AddMarket("Silver Bay", 660, "#3949AB");
        // Inside the transaction the connection already sees its own uncommitted market, so its id
        // can be looked up.
        ASSERT_TRUE(store->PutResult(store->FindMarket("Silver Bay")->Id, "2025-03-10", "11", 0, false));
        EXPECT_TRUE(outer.Commit());
    }
    EXPECT_EQ(Open()->ResultOn(store->FindMarket("Silver Bay")->Id, "2025-03-10", 0), "11");
}

// Nodes of a farm open the same data at once: each seeds, registers and declares from its own
// connections, and what they make together is what one would have made.
TEST_P(StoreTest, ConnectionsWritingAtOnceMakeOneSeedDistinctUsersAndNumberedChanges) {
    ManualClock clock(testing::At(2025, 3, 10, 12, 0));
    constexpr int kConnections = 4, kUsersEach = 10;
    std::vector<std::unique_ptr<Store>> stores;
    // One store per thread, opened before the threads start; no connection is shared between them.
    for (int i = 0; i < kConnections; ++i) stores.push_back(Open());
    // Taken before any seeding, so that the changes counted below cover every result the threads
    // write.
    const auto before = store->LastResultChange();
    std::vector<std::thread> threads;
    for (int i = 0; i < kConnections; ++i) {
        threads.emplace_back([&, i] {
            MarketBook book(*stores[i], clock, 0);
            book.Seed();
            book.CompleteHistory();  // the older results, asked for by every connection at once
            for (int u = 0; u < kUsersEach; ++u) {
                std::string login = "device-" + std::to_string(i) + "-" + std::to_string(u);
                EXPECT_TRUE(stores[i]->AddUser(login, "hash", "GUEST", "Guest", login, 0)) << login;
            }
        });
    }
    for (auto& thread : threads) thread.join();

    // Four connections seeded, yet the markets are there once and not four times.
    EXPECT_EQ(store->Markets().size(), 12u);
    std::set<std::int64_t> ids;
    for (int i = 0; i < kConnections; ++i) {
        for (int u = 0; u < kUsersEach; ++u) {
            auto user = store->FindUserByLogin("device-" + std::to_string(i) + "-" + std::to_string(u));
            ASSERT_TRUE(user);
            EXPECT_GE(user->Id, 1001);
            ids.insert(user->Id);
        }
    }
    // 4 connections with 10 users each must give 40 different ids; a set would shrink if two users
    // shared one.
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(kConnections * kUsersEach));
    // Every result written numbered a change of its own, one after another, whoever wrote it.
    Statement count(store->database(), "SELECT COUNT(*) FROM results");
    ASSERT_TRUE(count.Step());
    // 12 * 365 is 4380: more than a year of results for each market on average, which shows that
    // the history was filled in.
    EXPECT_GT(count.Int(0), 12 * 365);
    // Equality means no gaps and no doubles: a result written twice, or a number used up without a
    // row, would make the difference larger than the count.
    EXPECT_EQ(store->LastResultChange() - before, count.Int(0));
    auto changes = store->ResultChangesAfter(before);
    ASSERT_EQ(changes.size(), 12u);
    for (std::size_t i = 1; i < changes.size(); ++i) EXPECT_LT(changes[i - 1].Seq, changes[i].Seq);
}

TEST_P(StoreTest, TheMarketsOfADayShowOnlyWhatWasDeclaredByThenAndTheUsersFollows) {
    auto bay = store->AddMarket("Silver Bay", 660, "#3949AB");
    auto star = store->AddMarket("Morning Star", 570, "#E53935");
    auto user = store->AddUser("device-a", "hash", "GUEST", "Guest", "guid", 0);
    ASSERT_TRUE(user);
    store->SetFollow(user->Id, star, true);
    store->PutResult(bay, "2025-03-08", "07", 100, false);
    store->PutResult(bay, "2025-03-09", "11", 200, false);
    store->PutResult(bay, "2025-03-10", "22", 300, false);

    // At 250 the results declared at 100 and 200 are visible and the one declared at 300 is not.
    // The day itself is therefore still open, and the previous result is "11", the later of the
    // two.
    auto days = store->MarketDays("2025-03-10", 250, user->Id);
    ASSERT_EQ(days.size(), 2u);
    // Silver Bay was added first and comes first, although its number, 660, is larger than Morning
    // Star's 570.
    EXPECT_EQ(days[0].market.Id, bay);
    EXPECT_EQ(days[0].Result, std::nullopt);  // declared at 300
    EXPECT_EQ(days[0].Previous, "11");
    EXPECT_FALSE(days[0].Followed);
    EXPECT_EQ(days[1].Result, std::nullopt);
    EXPECT_EQ(days[1].Previous, std::nullopt);
    EXPECT_TRUE(days[1].Followed);
    EXPECT_EQ(store->MarketDays("2025-03-10", 300, user->Id)[0].Result, "22");
    // At 150 even "11" is not declared yet, so the previous result falls back to the day before
    // it.
    EXPECT_EQ(store->MarketDays("2025-03-10", 150, 0)[0].Previous, "07");
}

}  // namespace
}  // namespace service

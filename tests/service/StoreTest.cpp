/*
 * Exercises Store on a new database file for each test. The store is handed its moments as plain
 * numbers: a result is written with the moment it was declared, and a read passes the moment it
 * looks from, so tests need no clock. Where another process matters, Open gives a second Store on
 * the same file, and what one writes the other must see.
 */
#include "service/Store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace service {
namespace {

class StoreTest : public ::testing::Test {
protected:
    StoreTest() {
        std::random_device random;
        path =
            (std::filesystem::temp_directory_path() / ("brivane-store-" + std::to_string(random()) + ".db"))
                .string();
        store = Open();
    }
    ~StoreTest() override {
        // The connection is closed before the database and its write-ahead files are deleted.
        store.reset();
        for (auto suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    }
    std::unique_ptr<Store> Open() {
        std::string error;
        auto opened = Store::Open(path, error);
        // EXPECT is used because ASSERT returns without a value and would not compile in this
        // function.
        EXPECT_TRUE(opened) << error;
        return opened;
    }

    std::string path;
    std::unique_ptr<Store> store;
};

TEST_F(StoreTest, UserIdsStartAt1001AndLoginIdsAreUnique) {
    auto first = store->AddUser("device-a", "hash", "GUEST", "Guest", "guid-a", 0);
    auto second = store->AddUser("device-b", "hash", "GUEST", "Guest", "guid-b", 0);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Id, 1001);
    EXPECT_EQ(second->Id, 1002);
    // A login id already taken gives an empty answer instead of a second user.
    EXPECT_FALSE(store->AddUser("device-a", "hash", "GUEST", "Guest", "guid-c", 0));
    EXPECT_EQ(store->FindUserByLogin("device-b")->Guid, "guid-b");
    EXPECT_FALSE(store->FindUser(1));
}

TEST_F(StoreTest, TextWithSqlInItIsStoredAsText) {
    // Spliced into a statement, the quote would end the text and the rest would run as SQL. That
    // one market is still listed afterwards shows that the table survived.
    const std::string name = "Bay'); DROP TABLE markets; --";
    auto id = store->AddMarket(name, 600, "#123456");
    ASSERT_GT(id, 0);
    auto found = store->FindMarket(name);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Id, id);
    EXPECT_EQ(store->Markets().size(), 1u);
    EXPECT_FALSE(store->FindUserByLogin("' OR '1'='1"));
}

TEST_F(StoreTest, MarketsAreFoundByIdOrByNameInAnyCase) {
    auto id = store->AddMarket("Silver Bay", 660, "#3949AB");
    // Text made of digits is looked up as an id; other text is compared with the names, ignoring
    // case.
    EXPECT_EQ(store->FindMarket(std::to_string(id))->Name, "Silver Bay");
    EXPECT_EQ(store->FindMarket("silver bay")->Id, id);
    EXPECT_FALSE(store->FindMarket("99"));
    EXPECT_FALSE(store->FindMarketById(99));
}

TEST_F(StoreTest, ResultsAreSeenOnlyFromTheMomentTheyWereDeclared) {
    auto id = store->AddMarket("Silver Bay", 660, "#3949AB");
    store->PutResult(id, "2025-03-09", "11", 100, false);
    store->PutResult(id, "2025-03-10", "22", 200, false);
    // A result declared at 200 is hidden at 199 and visible at 200: the declaration moment itself
    // is included.
    EXPECT_EQ(store->ResultOn(id, "2025-03-10", 199), std::nullopt);
    EXPECT_EQ(store->ResultOn(id, "2025-03-10", 200), "22");
    // Both conditions apply: the day must come before the 10th, and the result must be declared by
    // 150. The 9th's, declared at 100, meets them.
    EXPECT_EQ(store->LatestBefore(id, "2025-03-10", 150)->Result, "11");
    // LatestDay takes no moment, so it counts results whatever their declaration moment.
    EXPECT_EQ(store->LatestDay(id), "2025-03-10");
    // A kept result stays unless replaced.
    store->PutResult(id, "2025-03-10", "33", 200, false);
    EXPECT_EQ(store->ResultOn(id, "2025-03-10", 300), "22");
    store->PutResult(id, "2025-03-10", "33", 250, true);
    EXPECT_EQ(store->ResultOn(id, "2025-03-10", 300), "33");
    // Replacing changed the row of the 10th rather than adding one, so the month still holds two
    // results.
    EXPECT_EQ(store->ResultsBetween(id, "2025-03-01", "2025-03-31", 300).size(), 2u);
}

TEST_F(StoreTest, FollowsAndDevicesChangeInPlace) {
    auto user = store->AddUser("device-a", "hash", "GUEST", "Guest", "guid", 0);
    auto market = store->AddMarket("Silver Bay", 660, "#3949AB");
    store->SetFollow(user->Id, market, true);
    // Following twice leaves one entry, so a single unfollow is enough to clear it.
    store->SetFollow(user->Id, market, true);
    EXPECT_EQ(store->Follows(user->Id), (std::set<std::int64_t>{market}));
    store->SetFollow(user->Id, market, false);
    EXPECT_TRUE(store->Follows(user->Id).empty());

    Device device{user->Id, "device-a", "installer", "1.0", "model", "name", "token-1", "os", "1", "2", "ip"};
    store->PutDevice(device, 0);
    device.Token = "token-2";
    // The same user and device id address the same row, so the later token takes the place of the
    // earlier.
    store->PutDevice(device, 1);
    EXPECT_EQ(store->FindDevice(user->Id, "device-a")->Token, "token-2");
}

TEST_F(StoreTest, TheApplicationAnswerFallsBackToDefaultsAndKeepsItsMessage) {
    AppConfig defaults;
    defaults.ReleaseVersion = "1.0";
    defaults.ScaleRatio = 1.5;
    // Nothing has been stored yet, so the answer is made of the defaults.
    EXPECT_EQ(store->LoadAppConfig(defaults).ReleaseVersion, "1.0");
    EXPECT_FALSE(store->LoadAppConfig(defaults).MaintenanceOn);

    store->SetMaintenance(true, true, std::string_view("Back soon"));
    // std::nullopt leaves the stored message as it is, so switching maintenance off does not erase
    // "Back soon".
    store->SetMaintenance(false, false, std::nullopt);
    store->SetRelease("2.0", std::nullopt);
    auto config = Open()->LoadAppConfig(defaults);  // as another process sees it
    EXPECT_FALSE(config.MaintenanceOn);
    EXPECT_EQ(config.MaintenanceMessage, "Back soon");
    EXPECT_EQ(config.ReleaseVersion, "2.0");
    EXPECT_EQ(config.ReleasePackage, "");
    // No call stored a scale ratio, so the default still comes through beside the stored values.
    EXPECT_EQ(config.ScaleRatio, 1.5);
}

TEST_F(StoreTest, EveryResultWrittenNumbersItsMarketsChangeWhicheverConnectionWritesIt) {
    auto first = store->AddMarket("Morning Star", 570, "#E53935");
    auto second = store->AddMarket("Silver Bay", 660, "#3949AB");
    auto other = Open();
    // Marks the position before the writes; only changes numbered after it are reported below.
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
    // Keeping the existing result still counts as success, so the return value does not tell
    // whether anything changed.
    ASSERT_TRUE(other->PutResult(first, "2025-03-10", "33", 0, false));
    EXPECT_TRUE(store->ResultChangesAfter(seen).empty());
    ASSERT_TRUE(other->PutResult(first, "2025-03-10", "33", 0, true));
    ASSERT_TRUE(other->PutResult(first, "2025-03-11", "44", 0, false));
    // Changes come in the order of each market's latest number. The first market was written
    // again, by a replacement and by a new day, so it now follows the second and still appears
    // once.
    changes = store->ResultChangesAfter(before);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].MarketId, second);
    EXPECT_EQ(changes[1].MarketId, first);
    // Two writes came after this mark, both for the first market, hence one entry.
    EXPECT_EQ(store->ResultChangesAfter(seen).size(), 1u);
}

}  // namespace
}  // namespace service

#include "service/PostgresDatabase.h"

#include <gtest/gtest.h>

#include "service/Store.h"
#include "tests/service/fixture/TestDatabase.h"

namespace service {
namespace {

using testing::TestDatabase;
using testing::TestEngine;

// A node's connections outlive a restart of the server or a connection it cut: the next statement
// opens the connection again, with the statements prepared anew.
TEST(PostgresDatabaseTest, AConnectionTheServerDroppedIsOpenedAgainAtTheNextStatement) {
    TestDatabase database(TestEngine::Postgres);
    if (!database.available()) GTEST_SKIP() << database.unavailable();
    auto opened = Store::Open(database.where());
    ASSERT_TRUE(opened) << opened.Error();
    auto& store = *opened;
    ASSERT_GT(store->AddMarket("Silver Bay", 660, "#3949AB"), 0);

    auto connected = Database::Open(database.where());
    ASSERT_TRUE(connected) << connected.Error();
    auto& admin = *connected;
    ASSERT_TRUE(
        admin->Execute("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                       "WHERE pid <> pg_backend_pid() AND datname = current_database()"));

    EXPECT_EQ(store->Markets().size(), 1u) << store->database().error();
    EXPECT_GT(store->AddMarket("Harbor Day", 720, "#039BE5"), 0) << store->database().error();
    EXPECT_EQ(store->Markets().size(), 2u);
}

}  // namespace
}  // namespace service

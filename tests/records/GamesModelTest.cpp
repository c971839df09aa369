/*
 * Reads a month's result grid from JSON and checks the rows' order and which cells have a value.
 */
#include "records/GamesModel.h"

#include <gtest/gtest.h>

#include "net/wire/Json.h"

namespace {

TEST(GamesModelTest, TheGridKeepsItsRowsInOrder) {
    const wire::Result<GamesModel> read = wire::Deserialize<GamesModel>(
        R"({"Game":"Golden Star","MarketResult":[{"Date":"Day","MOne":"Jan","MSix":"Jun"},)"
        R"({"Date":"01","MOne":"123","MTwo":""}]})");
    ASSERT_TRUE(read) << read.Error();
    EXPECT_EQ(read->Game, "Golden Star");
    ASSERT_EQ(read->MarketResult.size(), 2u);
    EXPECT_EQ(read->MarketResult[0].MSix, "Jun");
    EXPECT_EQ(read->MarketResult[1].MTwo, "");
    // MThree is missing from the second row, so it reads as no value instead of failing the read.
    EXPECT_FALSE(read->MarketResult[1].MThree.has_value());
}

}  // namespace

/*
 * Checks that the two property maps of RoomOptions are written as null when empty, and that such a
 * text reads back equal to the record it came from.
 */
#include "net/wire/RoomOptions.h"

#include <gtest/gtest.h>

#include "net/wire/Json.h"

namespace {

TEST(RoomOptionsTest, MapsThatHoldNothingAreWrittenAsNullAndReadBack) {
    RoomOptions fresh;
    EXPECT_EQ(wire::Serialize(fresh),
              R"({"MaxPlayers":0,"PlayerTtl":0,"EmptyRoomTtl":0,"CustomRoomProperties":null,)"
              R"("PlayerProperties":null})");

    RoomOptions filled;
    filled.MaxPlayers = 4;
    filled.CustomRoomProperties = wire::OrderedMap<std::string>{{"Table", "Gold"}};
    const std::string json = wire::Serialize(filled);
    EXPECT_EQ(json,
              R"({"MaxPlayers":4,"PlayerTtl":0,"EmptyRoomTtl":0,"CustomRoomProperties":{"Table":"Gold"},)"
              R"("PlayerProperties":null})");
    // The null maps must come back empty, so the fresh record and the half-filled one both equal
    // their originals.
    for (const auto& [text, expected] : {std::pair{wire::Serialize(fresh), fresh}, std::pair{json, filled}}) {
        const wire::Result<RoomOptions> read = wire::Deserialize<RoomOptions>(text);
        ASSERT_TRUE(read) << read.Error();
        EXPECT_EQ(*read, expected) << text;
    }
}

}  // namespace

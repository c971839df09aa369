#include "service/PasswordHash.h"

#include <gtest/gtest.h>

namespace service {
namespace {

TEST(PasswordHashTest, OnlyTheSamePasswordMatchesItsSaltedDigest) {
    std::string stored = PasswordHash::Make("device-a");
    EXPECT_TRUE(PasswordHash::Matches("device-a", stored));
    EXPECT_FALSE(PasswordHash::Matches("device-b", stored));
    EXPECT_EQ(stored.find("device-a"), std::string::npos);
    EXPECT_NE(PasswordHash::Make("device-a"), stored);
}

TEST(PasswordHashTest, AStoredValueOfAnotherShapeMatchesNothing) {
    for (std::string stored : {"", "device-a", "pbkdf2-sha256$0$AAAA$AAAA", "md5$1$AAAA$AAAA",
                               "pbkdf2-sha256$20000$AAAA$AAAA", "pbkdf2-sha256$x$AAAA$AAAA"}) {
        EXPECT_FALSE(PasswordHash::Matches("device-a", stored)) << stored;
    }
}

}  // namespace
}  // namespace service

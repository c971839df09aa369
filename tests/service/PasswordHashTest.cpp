/*
 * Checks that a digest from PasswordHash::Make is matched by its own password alone, and that
 * stored text of another shape is refused.
 */
#include "service/PasswordHash.h"

#include <gtest/gtest.h>

namespace service {
namespace {

TEST(PasswordHashTest, OnlyTheSamePasswordMatchesItsSaltedDigest) {
    const PasswordHash hash;
    std::string stored = hash.Make("device-a");
    EXPECT_TRUE(hash.Matches("device-a", stored));
    EXPECT_FALSE(hash.Matches("device-b", stored));
    EXPECT_EQ(stored.find("device-a"), std::string::npos);
    // The salt differs between calls, so equality of two digests says nothing about their
    // passwords.
    EXPECT_NE(hash.Make("device-a"), stored);
}

TEST(PasswordHashTest, AStoredValueOfAnotherShapeMatchesNothing) {
    const PasswordHash hash;
    for (std::string stored : {"", "device-a", "pbkdf2-sha256$0$AAAA$AAAA", "md5$1$AAAA$AAAA",
                               "pbkdf2-sha256$20000$AAAA$AAAA", "pbkdf2-sha256$x$AAAA$AAAA"}) {
        EXPECT_FALSE(hash.Matches("device-a", stored)) << stored;
    }
}

}  // namespace
}  // namespace service

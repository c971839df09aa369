/*
 * Proves that a token gives back its text to the object and purpose it was made with, and that
 * refusals come back as a false value which the tests check directly. The Base64 helpers are
 * tested for exact round trips and for refusing malformed text.
 */
#include "service/signalr/ProtectedData.h"

#include <gtest/gtest.h>

namespace service::signalr {
namespace {

TEST(ProtectedDataTest, ATokenUnprotectsToItsTextUnderTheSamePurpose) {
    ProtectedData data;
    std::string token = data.Protect("1b7f:user", "connectionToken");
    EXPECT_EQ(data.Unprotect(token, "connectionToken"), "1b7f:user");
}

TEST(ProtectedDataTest, ATokenIsRefusedUnderAnotherPurposeOrByAnotherServer) {
    ProtectedData data;
    std::string token = data.Protect("1b7f:", "groupsToken");
    EXPECT_FALSE(data.Unprotect(token, "connectionToken"));
    // The temporary is default-built just like `data`, yet it must refuse the token, so two
    // instances may not accept each other's tokens.
    EXPECT_FALSE(ProtectedData().Unprotect(token, "groupsToken"));
}

TEST(ProtectedDataTest, AnyChangedCharacterMakesTheTokenWorthless) {
    ProtectedData data;
    std::string token = data.Protect("1b7f:", "connectionToken");
    for (std::size_t i = 0; i < token.size(); ++i) {
        std::string altered = token;
        // An 'A' becomes 'B' and anything else becomes 'A', so position i really differs in each
        // pass.
        altered[i] = altered[i] == 'A' ? 'B' : 'A';
        EXPECT_FALSE(data.Unprotect(altered, "connectionToken")) << "position " << i;
    }
    EXPECT_FALSE(data.Unprotect("", "connectionToken"));
    EXPECT_FALSE(data.Unprotect("not base64!", "connectionToken"));
}

TEST(ProtectedDataTest, Base64RoundTripsEveryPaddingLength) {
    // Lengths 0 to 4 cover each remainder modulo 3. The explicit length 4 keeps the leading NUL,
    // which would otherwise end the string at once.
    for (const std::string& bytes :
         std::vector<std::string>{"", "a", "ab", "abc", "abcd", std::string("\0\xff+/", 4)}) {
        EXPECT_EQ(Base64Decode(Base64Encode(bytes)), bytes);
    }
    // Bytes FB FF split into the six-bit groups 62, 63 and 60, giving '+', '/' and '8', then one
    // pad.
    EXPECT_EQ(Base64Encode("\xfb\xff"), "+/8=");
    EXPECT_FALSE(Base64Decode("abc"));
    EXPECT_FALSE(Base64Decode("ab$="));
    EXPECT_FALSE(Base64Decode("+/9="));  // the canonical "+/8=" with an unused bit set
}

}  // namespace
}  // namespace service::signalr

/*
 * Checks the JSON form of a login record in both directions: what wire::Serialize writes,
 * wire::Deserialize must read back as an equal record.
 */
#include "records/LoginRegModel.h"

#include <gtest/gtest.h>

#include "net/wire/Json.h"

namespace {

TEST(LoginRegModelTest, ADefaultRecordRoundTripsUnderItsOwnMemberNames) {
    const std::string json = wire::Serialize(LoginRegModel{});
    // Unset members are written as null, not left out, and comparing the whole text also fixes the
    // member order.
    EXPECT_EQ(json,
              R"({"MobileNo":null,"LoginId":null,"UName":null,"Otp":null,"Password":null,"RegType":"MOBILE",)"
              R"("SocialId":null,"FbPPic":null})");
    const wire::Result<LoginRegModel> back = wire::Deserialize<LoginRegModel>(json);
    ASSERT_TRUE(back) << back.Error();
    EXPECT_EQ(*back, LoginRegModel{});
}

TEST(LoginRegModelTest, TheStoredLoginRecordKeepsItsTwoFields) {
    LoginRegModel login;
    login.LoginId = "9876543210";
    // The quote must be escaped on writing and unescaped on reading, or the round trip fails.
    login.Password = "p\"ss";
    const wire::Result<LoginRegModel> back = wire::Deserialize<LoginRegModel>(wire::Serialize(login));
    ASSERT_TRUE(back) << back.Error();
    EXPECT_EQ(*back, login);
}

TEST(LoginRegModelTest, ARegistrationKindIsSentAsItsMemberName) {
    EXPECT_EQ(wire::EnumText(RegType::GUEST), "GUEST");
    EXPECT_EQ(wire::EnumText(RegType::FACEBOOK), "FACEBOOK");
}

}  // namespace

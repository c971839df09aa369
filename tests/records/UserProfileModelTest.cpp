/*
 * Checks the profile's defaults, its full JSON text and how a reply overrides them. Members
 * missing from the JSON keep the values of a new record, while members that are present replace
 * them, even with null.
 */
#include "records/UserProfileModel.h"

#include <gtest/gtest.h>

#include "net/wire/Json.h"

namespace {

TEST(UserProfileModelTest, AnEmptyObjectReadsAsTheGuestDefaults) {
    const wire::Result<UserProfileModel> read = wire::Deserialize<UserProfileModel>("{}");
    ASSERT_TRUE(read) << read.Error();
    const UserProfileModel& p = *read;
    EXPECT_EQ(p.UName, "Guest");
    EXPECT_EQ(p.UserId, "1");
    EXPECT_EQ(p.CountryId, "0");
    EXPECT_TRUE(p.IsActive);
    EXPECT_FALSE(p.IsVerify);
    EXPECT_EQ(p.RegType, RegType::MOBILE);
    EXPECT_EQ(p.Chips, 0);
    EXPECT_EQ(p.FunChips, 0);
    // These texts have no default, unlike UName, UserId and CountryId, so code that uses them must
    // expect no value.
    for (const auto* s : {&p.PPic, &p.PlayerId, &p.RefferCode, &p.Guid, &p.Email, &p.MobileNo, &p.LoginId})
        EXPECT_FALSE(s->has_value());
}

TEST(UserProfileModelTest, TheCachedTextNamesEveryField) {
    // Unset texts appear as null and RegType as its name, so renaming or reordering a member
    // breaks this comparison.
    EXPECT_EQ(
        wire::Serialize(UserProfileModel{}),
        R"({"PPic":null,"UName":"Guest","UserId":"1","CountryId":"0","Chips":0,"FunChips":0,"PlayerId":null,)"
        R"("RefferCode":null,"IsVerify":false,"IsActive":true,"RegType":"MOBILE","Guid":null,"Email":null,)"
        R"("MobileNo":null,"LoginId":null})");
}

TEST(UserProfileModelTest, AServiceProfileOverridesTheDefaults) {
    const wire::Result<UserProfileModel> read = wire::Deserialize<UserProfileModel>(
        R"({"UserId":"42","UName":null,"Chips":12.5,"RegType":3,"IsActive":false,"MobileNo":"9876543210"})");
    ASSERT_TRUE(read) << read.Error();
    EXPECT_EQ(read->UserId, "42");
    // An explicit null removes the default name; leaving UName out would have kept Guest.
    EXPECT_FALSE(read->UName.has_value());
    EXPECT_EQ(read->Chips, 12.5);
    // The reply sends the number 3, so reading accepts a number for the enum although writing
    // gives the name.
    EXPECT_EQ(read->RegType, RegType::GUEST);
    EXPECT_FALSE(read->IsActive);
    EXPECT_EQ(read->MobileNo, "9876543210");
}

}  // namespace

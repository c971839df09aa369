/*
 * Reads deployment settings from JSON, derives the share link and validates the values. Parsing
 * and validation are separate steps: FromJson fills a record and keeps defaults for what is left
 * out, and Check then looks at the finished record. Both report a problem as error text, and an
 * empty text from Check means that it found none.
 */
#include "scenes/DeploymentSettings.h"

#include <gtest/gtest.h>

#include "engine/device/DeviceProfile.h"

namespace {

TEST(DeploymentSettings, ReadsTheDeploymentFileAndSkipsTheServicesOwnMembers) {
    // The file also holds members of the service, such as Listen and Database, so a member the
    // settings do not know must be skipped instead of failing the read.
    auto settings = DeploymentSettings::FromJson(R"({
        "serverAddress": "10.0.0.5:5080", "IsAllowHttp": false, "BaseURL": "http://10.0.0.5:5080/api/app",
        "API": "0123456789abcdef", "GameServer": "0123456789abcdef0123456789abcdef", "BrandName": "Brivane",
        "ProbeURL": "http://10.0.0.5:5080/probe", "IpEchoURL": "http://10.0.0.5:5080/ip",
        "StoreWebAddress": "https://store.example", "StoreLink": "https://store.example/b", "GuestOtp": "1234",
        "ConnectTimeout": 3, "StallTimeout": 7.5, "RequestTimeout": 20, "MaxReplyBytes": 1048576,
        "MaxImageBytes": 2097152, "Listen": "0.0.0.0:5080", "Database": "service.db" })");
    ASSERT_TRUE(settings) << settings.Error();
    EXPECT_EQ(settings->serverAddress, "10.0.0.5:5080");
    EXPECT_FALSE(settings->IsAllowHttp);
    EXPECT_EQ(settings->GameServer.size(), 32u);
    EXPECT_EQ(settings->GuestOtp, "1234");
    // StoreLink is set here, so it wins over the link that would otherwise be built from
    // StoreWebAddress.
    EXPECT_EQ(settings->ShareLink(), "https://store.example/b");
    EXPECT_EQ(settings->StallTimeout, 7.5);
    EXPECT_EQ(settings->MaxImageBytes, 2097152);
    EXPECT_EQ(settings->Check().Error(), "");
}

TEST(DeploymentSettings, MembersLeftOutKeepTheirDefaults) {
    auto settings = DeploymentSettings::FromJson("{}");
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->IsAllowHttp);
    EXPECT_EQ(settings->BrandName, "Brivane");
    EXPECT_EQ(settings->GuestOtp, "7395");
    // With neither StoreLink nor StoreWebAddress there is nothing to build on, so the link is
    // empty and not a bare path.
    EXPECT_EQ(settings->ShareLink(), "");
    EXPECT_EQ(settings->ConnectTimeout, 5);
    EXPECT_EQ(settings->StallTimeout, 10);
    EXPECT_EQ(settings->RequestTimeout, 30);
    // 8 << 20 is 8 * 1,048,576 = 8,388,608 bytes, or 8 MiB.
    EXPECT_EQ(settings->MaxReplyBytes, 8 << 20);
}

TEST(DeploymentSettings, WithoutALinkTheInvitationPointsAtThisAppsStorePage) {
    DeploymentSettings settings;
    settings.StoreWebAddress = "https://store.example";
    // The expected link takes the identifier from the current device profile, so the test holds on
    // whichever platform it runs.
    EXPECT_EQ(settings.ShareLink(),
              "https://store.example/store/apps/details?id=" + engine::DeviceProfile::Current().identifier);
}

TEST(DeploymentSettings, CheckNamesWhatIsMissingWithoutShowingAKey) {
    DeploymentSettings good;
    good.serverAddress = "127.0.0.1:5080";
    good.BaseURL = "http://127.0.0.1:5080/api/app";
    // This key has 24 characters and the next one 16; the first test's GameServer covers the
    // length of 32.
    good.API = "0123456789abcdef01234567";
    good.GameServer = "0123456789abcdef";
    EXPECT_EQ(good.Check().Error(), "");

    struct Case {
        // Lambdas without captures convert to a plain function pointer, so a case can carry the
        // one edit that spoils a good record.
        void (*spoil)(DeploymentSettings&);
        const char* problem;
    };
    for (const Case& c :
         {Case{[](DeploymentSettings& s) { s.serverAddress.clear(); }, "serverAddress is not set"},
          Case{[](DeploymentSettings& s) { s.BaseURL.clear(); }, "BaseURL is not set"},
          Case{[](DeploymentSettings& s) { s.API = "too-short"; }, "API must be a key of 16, 24 or 32 bytes"},
          Case{[](DeploymentSettings& s) { s.GameServer.clear(); },
               "GameServer must be a key of 16, 24 or 32 bytes"},
          Case{[](DeploymentSettings& s) { s.StallTimeout = 0; },
               "ConnectTimeout, StallTimeout and RequestTimeout must be positive"},
          Case{[](DeploymentSettings& s) { s.MaxReplyBytes = -1; },
               "MaxReplyBytes and MaxImageBytes must be positive"}}) {
        // Each case spoils a fresh copy, so the message can come only from that one edit.
        DeploymentSettings settings = good;
        c.spoil(settings);
        // The exact text is compared, so a message that quoted the key, such as too-short, would
        // fail here.
        EXPECT_EQ(settings.Check().Error(), c.problem);
    }
    // Text where a bool belongs is refused by FromJson itself, before Check has a record to look
    // at.
    EXPECT_EQ(DeploymentSettings::FromJson(R"({"IsAllowHttp": "yes"})").Error().empty(), false);
}

}  // namespace

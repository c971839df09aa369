/*
 * Follows Settings from its sources to its verdict. FromJson reads the deployment file and refuses
 * members of the wrong type, ApplyEnvironment puts variables over what was read, and Check judges
 * whether the values can be used. Missing keys pass FromJson and are left for Check.
 */
#include "service/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace service {
namespace {

TEST(SettingsTest, TheDeploymentFileIsReadWithTheClientsNames) {
    auto settings = Settings::FromJson(R"({
        "serverAddress": "127.0.0.1:5080", "IsAllowHttp": true,
        "BaseURL": "http://127.0.0.1:5080/api/v2/app", "API": "0123456789abcdef",
        "GameServer": "fedcba9876543210", "BrandName": "Brivane", "GuestOtp": "1234",
        "ProbeURL": "http://127.0.0.1:5080/probe", "Database": "data/service.db",
        "DisconnectTimeout": 12.5, "KeepAlive": null, "TryWebSockets": false, "UtcOffsetMinutes": 330,
        "Workers": 3, "RegistrationsPerMinute": 0})",
                                       "/srv/brivane");
    ASSERT_TRUE(settings) << settings.Error();
    EXPECT_EQ(settings->Listen, "127.0.0.1:5080");
    // Only the path of BaseURL is kept; scheme, host and port are dropped.
    EXPECT_EQ(settings->ApiPath, "/api/v2/app");
    EXPECT_EQ(settings->ApiKey, "0123456789abcdef");
    EXPECT_EQ(settings->GameServerKey, "fedcba9876543210");
    EXPECT_EQ(settings->GuestOtp, "1234");
    // The file gives a relative path, which is joined to the folder passed as the second argument.
    EXPECT_EQ(settings->Database, "/srv/brivane/data/service.db");
    EXPECT_EQ(settings->Hub.DisconnectTimeout, 12.5);
    // A null is accepted here and leaves KeepAlive unset, whereas a string such as "10" is refused
    // as a wrong type.
    EXPECT_FALSE(settings->Hub.KeepAlive);
    EXPECT_FALSE(settings->Hub.TryWebSockets);
    EXPECT_EQ(settings->UtcOffset(), 330);
    EXPECT_EQ(settings->WorkerCount(), 3);
    EXPECT_EQ(settings->RegistrationsPerMinute, 0);
    EXPECT_EQ(settings->Check().Error(), "");
}

TEST(SettingsTest, TheServicesOwnListenWinsOverTheClientsAddress) {
    auto settings =
        Settings::FromJson(R"({"serverAddress":"10.1.1.1:80","Listen":"127.0.0.1:0","ApiPath":"/x"})");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->Listen, "127.0.0.1:0");
    EXPECT_EQ(settings->ApiPath, "/x");
}

TEST(SettingsTest, MalformedFilesAreRefusedWithTheMemberNamed) {
    // "[]" is valid JSON but no object, and "{" is no JSON at all. The others have a wrong type, a
    // fraction where a whole number is needed, or a negative count.
    for (std::string text :
         {"[]", "{", R"({"API": 5})", R"({"KeepAlive": "10"})", R"({"UtcOffsetMinutes": 1.5})",
          R"({"Workers": -1})", R"({"RegistrationsPerMinute": "30"})"}) {
        auto settings = Settings::FromJson(text);
        EXPECT_FALSE(settings) << text;
        EXPECT_FALSE(settings.Error().empty());
    }
    EXPECT_EQ(Settings::FromJson(R"({"API": 5})").Error(), "setting API has the wrong type");
}

TEST(SettingsTest, KeysOfTheWrongLengthAreNamedButNeverShown) {
    Settings settings;
    settings.ApiKey = "short-secret";
    settings.GameServerKey = "fedcba9876543210";
    std::string problem = settings.Check().Error();
    EXPECT_NE(problem.find("API key"), std::string::npos);
    EXPECT_EQ(problem.find("short-secret"), std::string::npos);
    // The 12-character key gives way to one of 24, leaving the empty game-server key for the
    // report to name.
    settings.ApiKey = "0123456789abcdef01234567";
    settings.GameServerKey = "";
    EXPECT_NE(settings.Check().Error().find("game-server key"), std::string::npos);
}

TEST(SettingsTest, TheEnvironmentWinsOverTheFile) {
    Settings settings;
    settings.BrandName = "FromFile";
    // The environment belongs to the whole process, so both variables are removed right after they
    // are read, before the checks, to keep them out of other tests.
    setenv("BRIVANE_BRAND", "FromEnvironment", 1);
    setenv("BRIVANE_API_KEY", "0123456789abcdef", 1);
    settings.ApplyEnvironment();
    unsetenv("BRIVANE_BRAND");
    unsetenv("BRIVANE_API_KEY");
    EXPECT_EQ(settings.BrandName, "FromEnvironment");
    EXPECT_EQ(settings.ApiKey, "0123456789abcdef");
}

}  // namespace
}  // namespace service

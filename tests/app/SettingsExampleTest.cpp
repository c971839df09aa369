// The example settings file in the repository: what the app and the service make of it, and that
// it explains every key it holds and every key the service's help names.
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <set>
#include <sstream>
#include <string>

#include "engine/device/File.h"
#include "scenes/DeploymentSettings.h"
#include "service/CommandLine.h"
#include "service/Settings.h"

namespace {

const std::string kExample = std::string(BRIVANE_SOURCE_DIR) + "/settings.example.json";

TEST(SettingsExample, TheAppAndTheServiceBothReadItAndTheServiceAsksForKeysOfItsOwn) {
    auto text = engine::File::ReadAllText(kExample);
    ASSERT_TRUE(text) << text.Error();
    auto client = DeploymentSettings::FromJson(*text);
    ASSERT_TRUE(client) << client.Error();
    EXPECT_EQ(client->serverAddress, "127.0.0.1:5080");
    EXPECT_EQ(client->BaseURL, "http://127.0.0.1:5080/api/app");
    EXPECT_EQ(client->GuestOtp, "7395");

    auto service = service::Settings::FromFile(kExample);
    ASSERT_TRUE(service) << service.Error();
    EXPECT_EQ(service->Listen, "127.0.0.1:5080");
    EXPECT_EQ(service->ApiPath, "/api/app");
    EXPECT_EQ(service->Database, std::string(BRIVANE_SOURCE_DIR) + "/service.db");
    EXPECT_EQ(service->UtcOffset(), 0);
    // No key ships in the repository: both are left for the deployment to give.
    EXPECT_NE(service->Check().Error().find("BRIVANE_API_KEY"), std::string::npos);
    EXPECT_NE(client->Check().Error().find("API"), std::string::npos);
}

TEST(SettingsExample, EveryKeyHasItsExplanationAndEveryKeyTheHelpNamesIsThere) {
    auto text = engine::File::ReadAllText(kExample);
    ASSERT_TRUE(text) << text.Error();
    const auto example = boost::json::parse(*text).as_object();
    std::set<std::string> keys, explained;
    for (const auto& member : example) {
        const std::string name(member.key());
        if (name == "//") continue;
        if (name.starts_with("// "))
            explained.insert(name.substr(3));
        else
            keys.insert(name);
    }
    EXPECT_EQ(keys, explained);

    // "Settings keys: A, B, ...\n  C, D.\n" in the service's help.
    const std::string usage = service::CommandLine::Usage();
    const auto start = usage.find("Settings keys: ");
    ASSERT_NE(start, std::string::npos);
    std::istringstream list(usage.substr(start + 15, usage.find('.', start) - start - 15));
    for (std::string key; list >> key;) {
        if (key.back() == ',') key.pop_back();
        EXPECT_TRUE(keys.count(key)) << key;
    }
}

}  // namespace

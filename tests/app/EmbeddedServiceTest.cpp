/*
 * Starts the service the app embeds, stops it, and then reads the same data folder through
 * brivane-service's command line. Both sides must arrive at the same keys and the same store, or
 * the admin commands could not work on the app's own data.
 */
#include "app/EmbeddedService.h"

#include <gtest/gtest.h>

#include "service/CommandLine.h"
#include "tests/engine/device/TempDataFolder.h"

namespace {

TEST(EmbeddedService, KeepsItsKeysAndStoreWhereBrivaneServiceLooksForThem) {
    engine::TempDataFolder folder;
    EmbeddedService embedded;
    ASSERT_TRUE(embedded.Start(folder.data(), false)) << embedded.error();
    // The settings are kept as a value, so they can still be compared after the service has
    // stopped.
    const DeploymentSettings client = embedded.settings();
    EXPECT_TRUE(client.Check()) << client.Check().Error();
    EXPECT_EQ(client.BaseURL, "http://" + client.serverAddress + "/api/app");
    embedded.Stop();

    // The same folder, seen by brivane-service --data: the same keys and the same store.
    auto line = service::CommandLine::Parse({"--data", folder.data()});
    ASSERT_TRUE(line);
    auto standalone = line->ServiceSettings();
    ASSERT_TRUE(standalone) << standalone.Error();
    EXPECT_EQ(standalone->ApiKey, client.API);
    EXPECT_EQ(standalone->GameServerKey, client.GameServer);
    auto command = service::CommandLine::Parse({"--data", folder.data(), "markets"});
    ASSERT_TRUE(command);
    EXPECT_TRUE(command->CommandSettings()) << "the embedded service made its store there";
}

}  // namespace

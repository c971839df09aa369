/*
 * Restarts the service under a running app and expects the lobby to reconnect the same user
 * unaided and stay usable.
 */
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "shell/ApplicationLoaderController.h"
#include "tests/e2e/WholeAppFixture.h"

namespace {

using wholeapp::WholeAppTest;

TEST_F(WholeAppTest, AfterTheServiceRestartsTheLobbyConnectsTheUserAgain) {
    ReachLobby();
    const std::string userId = PreferenceManager::GetUserProfile()->UserId.value_or("");
    // Emptied before the restart, so the connect lines found below belong to the reconnection and
    // not to the first connection.
    log.Clear();

    RestartService();
    // Waiting for the drop first keeps the later check for Connected from passing on the old
    // connection.
    ASSERT_TRUE(Until(
        [&] { return ServerManager::Instance->ConnectionState() != engine::ConnectionStates::Connected; }));
    ASSERT_TRUE(Until([&] { return log.Contains("OnUserConnected:::::"); }, 30));
    EXPECT_TRUE(log.Contains("ServerManager:::ConnectUser::" + userId));
    EXPECT_EQ(ServerManager::Instance->ConnectionState(), engine::ConnectionStates::Connected);
    EXPECT_TRUE(
        Until([&] { return !ApplicationManager::Instance->ApplicationLoader->gameObject()->activeSelf(); }));
    // Still the lobby, and it still works: the catalogue lists the markets.
    Click(board()->BtnAddMarket);
    EXPECT_TRUE(Until([&] { return catalogue()->list.size() == 12; }));
}

}  // namespace

/*
 * Registers deployment settings and checks that they reach the static members of the screens that
 * use them. Those members outlive a test, so the fixture puts them back after each one.
 */
#include "scenes/Scenes.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/Canvas.h"
#include "lobby/SubscribedMarketsDialogController.h"
#include "net/DeviceManager.h"
#include "records/Api.h"
#include "scenes/DeploymentSettings.h"
#include "shell/ApplicationManager.h"
#include "startup/DialogAutoUpdateController.h"
#include "startup/SplashController.h"

namespace {

class ScenesTest : public ::testing::Test {
protected:
    // Registering sets what the classes keep for the whole run; later tests start without it.
    void TearDown() override {
        engine::Engine::Reset();
        engine::Canvas::SetScreenSource({});
        ApplicationManager::SetProbeURL("");
        DeviceManager::SetIpEchoURL("");
        SplashController::StoreWebAddress.clear();
        // This is also the GuestOtp of settings read from an empty object, so later tests see the
        // code they would have without a deployment.
        SplashController::GuestOtp = "7395";
        SubscribedMarketsDialogController::StoreLink.clear();
        DialogAutoUpdateController::IsAllowHttp = true;
        Api::SetBaseUrl("");
    }
};

TEST_F(ScenesTest, RegisteringADeploymentHandsItsSettingsToTheScreensThatUseThem) {
    // Both values are needed: the flag is normally true, so true alone would pass even if Register
    // never copied it.
    for (const bool allowHttp : {false, true}) {
        DeploymentSettings settings;
        settings.IsAllowHttp = allowHttp;
        settings.StoreWebAddress = "https://store.example";
        settings.GuestOtp = "2468";
        // The second pass registers again without a reset between, so it must overwrite the false
        // left by the first.
        Scenes::Register(settings);
        EXPECT_EQ(DialogAutoUpdateController::IsAllowHttp, allowHttp);
        EXPECT_EQ(SplashController::StoreWebAddress, "https://store.example");
        EXPECT_EQ(SplashController::GuestOtp, "2468");
    }
}

}  // namespace

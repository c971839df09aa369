#pragma once
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceProfile.h"
#include "engine/store/PlayerPrefs.h"
#include "engine/store/SecurePrefs.h"
#include "engine/time/DateTime.h"
#include "shell/ApplicationManager.h"
#include "shell/ShellEvents.h"
#include "tests/engine/device/TempDataFolder.h"

namespace shelltest {

// A fresh world on a fresh simulated phone (1080x2340 portrait, its own data folder), with the
// log on and the shared events empty again afterwards.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::Log::SetEnabled(true);
    }
    void TearDown() override {
        engine::Engine::Reset();
        ApplicationManager::OnApplicationForground.Clear();
        ApplicationManager::OnApplicationBackground.Clear();
        ApplicationManager::OnSceneChanged.Clear();
        ShellEvents::ScaleRatioReceived.Clear();
        ApplicationManager::SetOnlineMode();
        ApplicationManager::SetProbeURL("");
        engine::PlayerPrefs::Close();
        engine::SecurePrefs::Close();
        engine::DateTime::UseSystemClock();
    }

    engine::TempDataFolder m_folder;
};

}  // namespace shelltest

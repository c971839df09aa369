/*
 * Checks a static lookup that turns a screen size into a scale factor, and checks that a live
 * UIScaleManager component leaves a canvas scaler alone when a scene loads.
 */
#include "shell/UIScaleManager.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "prefs/PreferenceManager.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

using UIScaleManagerTest = shelltest::ShellTest;

TEST_F(UIScaleManagerTest, TheResolutionTableGivesFactorsByWidthAndSometimesHeight) {
    struct Case {
        int width, height;
        float factor;
    };
    // Height matters only at some widths: 1440 gives 0.9 at both 2560 and 2960 but 0.78 at 3200,
    // and 480 gives 0.31 at 854 but 0.29 at 800.
    const Case cases[] = {
        {1080, 2340, 0.7f}, {1080, 2400, 0.68f}, {1440, 2960, 0.9f}, {1440, 2560, 0.9f},  {1440, 3200, 0.78f},
        {480, 854, 0.31f},  {480, 800, 0.29f},   {2048, 2732, 1.0f}, {2048, 1536, 0.65f}, {1000, 2000, 0.8f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(UIScaleManager::GetScaleFactor(c.width, c.height), c.factor)
            << c.width << "x" << c.height;
}

TEST_F(UIScaleManagerTest, ItListensToNothingSoTheScalersKeepTheirSettings) {
    engine::SceneManager::RegisterScene("Lobby", [] {});
    PreferenceManager::SetScaleRatio(0.8f);
    engine::GameObject::Create("ApplicationManager")->AddComponent<ApplicationManager>()->CancelInvoke();
    engine::GameObject::Create("UIScaleManager")->AddComponent<UIScaleManager>();
    auto* canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>();
    auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
    // 1.5 is none of the factors in the table above, so a write from that table would show.
    scaler->scaleFactor = 1.5f;
    // The canvas has to outlive the scene load, or the scaler pointer read at the end would
    // dangle.
    engine::Object::DontDestroyOnLoad(canvas);
    engine::SceneManager::LoadScene("Lobby");
    engine::Engine::AdvanceFrames(1);
    EXPECT_EQ(scaler->scaleFactor, 1.5f);
}

}  // namespace

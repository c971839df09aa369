/*
 * Checks how UIScaler reacts to a scene change, with and without a stored scale ratio, and the
 * arithmetic behind the match value it writes. The fixture keeps two canvases alive across the
 * load, and LoadLobby triggers the change the component reacts to.
 */
#include "shell/UIScaler.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/device/DeviceProfile.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "prefs/PreferenceManager.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

class UIScalerTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        engine::SceneManager::RegisterScene("Lobby", [] {});
        manager = engine::GameObject::Create("ApplicationManager")->AddComponent<ApplicationManager>();
        manager->CancelInvoke();
        engine::GameObject::Create("UIScaler")->AddComponent<UIScaler>();
        // One canvas is switched off, so the tests also show that inactive objects are reached.
        for (bool active : {true, false}) {
            auto* object = engine::GameObject::Create(active ? "Shown" : "Hidden");
            object->AddComponent<engine::RectTransform>();
            object->AddComponent<engine::Canvas>();
            scalers.push_back(object->AddComponent<engine::CanvasScaler>());
            object->SetActive(active);
            engine::Object::DontDestroyOnLoad(object);
        }
    }
    static void LoadLobby() {
        engine::SceneManager::LoadScene("Lobby");
        // The frame lets the scene change take effect before a test reads the scalers.
        engine::Engine::AdvanceFrames(1);
    }

    ApplicationManager* manager = nullptr;
    std::vector<engine::CanvasScaler*> scalers;
};

TEST_F(UIScalerTest, WithoutARatioFromTheServiceTheScalersAreLeftAlone) {
    LoadLobby();
    for (auto* scaler : scalers) {
        EXPECT_EQ(scaler->uiScaleMode, engine::CanvasScaler::ScaleMode::ConstantPixelSize);
        EXPECT_EQ(scaler->matchWidthOrHeight, 0);
    }
}

TEST_F(UIScalerTest, ASceneChangeWithARatioSetsEveryScalerFromTheScreen) {
    // The ratio has to be stored before the load; without one the scalers keep their defaults, as
    // the previous test shows.
    PreferenceManager::SetScaleRatio(0.8f);
    LoadLobby();
    for (auto* scaler : scalers) {
        EXPECT_EQ(scaler->uiScaleMode, engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
        EXPECT_EQ(scaler->screenMatchMode, engine::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight);
        // This is the figure the table below gives for 1080x2340; the stored 0.8 is not itself the
        // match value.
        EXPECT_NEAR(scaler->matchWidthOrHeight, 0.696f, 5e-4f);
        EXPECT_EQ(scaler->referenceResolution, (engine::Vector2{800, 600}));  // the scene's own
    }
}

TEST_F(UIScalerTest, TheMatchTakesTheScreenHeightAgainstTheLongReferenceSide) {
    struct Case {
        int width, height;
        float match;
    };
    // With the shape unchanged the match follows the size: 1080x1920 gives 0.6, and 720x1280, two
    // thirds of it, gives 0.4.
    for (Case c : {Case{1080, 2340, 0.696f}, Case{1080, 1920, 0.6f}, Case{720, 1280, 0.4f},
                   Case{1440, 3200, 0.946f}}) {
        // GetScale takes the height first, the reverse of the order in Case.
        EXPECT_NEAR(UIScaler::GetScale(c.height, c.width, UIScaler::ReferenceResolution,
                                       UIScaler::MatchWidthOrHeight),
                    c.match, 5e-4f)
            << c.width << "x" << c.height;
    }
}

}  // namespace

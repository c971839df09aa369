/*
 * Runs the widget helpers on live engine objects and reads the results back from the same objects.
 * Each test starts from a reset engine with one canvas and one target that carries an Image. The
 * pointer tests send screen positions to the static EventSystem, so the placement made in SetUp
 * decides what is hit. The other tests add a label or field to that target, or change its
 * transform, and check the text, colour or copied values. The engine and the screen source are
 * global, so teardown resets both.
 */
#include "common/ExtensionsWidgets.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Orvel::Library::Extensions {
namespace {

using engine::EventSystem;
using engine::EventTriggerType;

// A 1000 x 1000 screen with one canvas at scale 1 and a 100 x 100 target at (100, 100).
class ExtensionsWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Reset();
        engine::Canvas::SetScreenSource([] { return engine::Canvas::ScreenInfo{1000, 1000, 0}; });
        canvas = engine::GameObject::Create("Canvas");
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<engine::Canvas>();
        target = engine::GameObject::Create("Target", canvas->transform());
        rect = target->AddComponent<engine::RectTransform>();
        // With anchors and pivot all at (0, 0), the anchored position is the rectangle's minimum
        // corner. It covers 100 to 200 on both axes, so (150, 150) hits it while (50, 50) and
        // (500, 500) miss.
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({0, 0});
        rect->SetPivot({0, 0});
        rect->SetAnchoredPosition({100, 100});
        rect->SetSizeDelta({100, 100});
        target->AddComponent<engine::Image>();
    }
    void TearDown() override {
        // An empty source replaces the fixed screen, which would otherwise outlive this fixture.
        engine::Canvas::SetScreenSource({});
        engine::Engine::Reset();
    }

    engine::GameObject* canvas = nullptr;
    engine::GameObject* target = nullptr;
    engine::RectTransform* rect = nullptr;
};

TEST_F(ExtensionsWidgetsTest, ToAddEventReactsToAPressOnlyWhateverTheTypeGiven) {
    int calls = 0;
    // The type asks for a click, yet the count rises on the press and stays at 1 after the
    // release.
    ToAddEvent(*target, EventTriggerType::PointerClick, [&] { ++calls; });
    EventSystem::PointerDown({150, 150});
    EXPECT_EQ(calls, 1);
    EventSystem::PointerUp({150, 150});
    EXPECT_EQ(calls, 1);
    // A drag that starts elsewhere and ends on the object is no press on it.
    EventSystem::PointerDown({500, 500});
    EventSystem::PointerUp({150, 150});
    EXPECT_EQ(calls, 1);
    EventSystem::PointerDown({50, 50});
    EXPECT_EQ(calls, 1);
}

TEST_F(ExtensionsWidgetsTest, ToAddEventAddsAHandlerEachTime) {
    int first = 0, second = 0;
    ToAddEvent(*target, EventTriggerType::PointerDown, [&] { ++first; });
    ToAddEvent(*target, EventTriggerType::PointerDown, [&] { ++second; });
    // Each call adds a trigger component of its own, so the second handler does not replace the
    // first and one press runs both.
    EXPECT_EQ(target->GetComponents<engine::EventTrigger>().size(), 2u);
    EventSystem::PointerDown({150, 150});
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(ExtensionsWidgetsTest, CloneSnapshotsThePlacement) {
    // The turn is put on the parent, not on the target, so the clone can only show it if it holds
    // the world rotation.
    canvas->transform()->SetLocalEulerAngles({0, 0, 90});
    rect->SetLocalScale({2, 3, 1});
    rect->SetPivot({0.25f, 0.75f});
    rect->SetSizeDelta({40, 60});
    const engine::Vector3 position = rect->position();

    TransformClone clone = Clone(*rect);
    rect->SetSizeDelta({1, 1});  // later changes do not reach the snapshot

    EXPECT_EQ(clone.position, position);
    EXPECT_EQ(clone.localScale, engine::Vector3(2, 3, 1));
    EXPECT_EQ(clone.pivot, engine::Vector2(0.25f, 0.75f));
    EXPECT_EQ(clone.sizeDelta, engine::Vector2(40, 60));
    // A turn of 90 degrees about z is the quaternion (0, 0, sin 45, cos 45), so z and w are both
    // about 0.7071.
    EXPECT_NEAR(clone.rotation.z, std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(clone.rotation.w, std::sqrt(0.5f), 1e-6);
    EXPECT_EQ(clone.rotation.x, 0);
    EXPECT_EQ(clone.rotation.y, 0);
    EXPECT_EQ(clone.RowIndex, 0);
    EXPECT_EQ(clone.CardIndex, 0);
}

TEST_F(ExtensionsWidgetsTest, ToColorOfALabelFollowsItsSign) {
    auto* label = target->AddComponent<engine::Text>();
    label->text = "-12";
    EXPECT_EQ(ToColor(*label).color(), engine::Color(1, 0, 0, 1));
    label->text = "12";
    EXPECT_EQ(ToColor(*label).color(), engine::Color(0, 1, 0, 1));
}

TEST_F(ExtensionsWidgetsTest, ToColorOfAnImageParsesTheColourCode) {
    auto* image = target->GetComponent<engine::Image>();
    ToColor(*image, Colors::boldRed);  // alpha 00 comes along
    // Compared as bytes, because a channel such as 0x76 is held as a float fraction, 118 / 255.
    EXPECT_EQ(engine::Color32(image->color()), engine::Color32(0x76, 0x13, 0x13, 0));
    ToColor(*image, Colors::red);
    EXPECT_EQ(engine::Color32(image->color()), engine::Color32(255, 0, 0, 255));
    ToColor(*image, static_cast<Colors>(77));  // "77" is no colour: nothing changes
    EXPECT_EQ(engine::Color32(image->color()), engine::Color32(255, 0, 0, 255));
}

TEST_F(ExtensionsWidgetsTest, IsNullOrEmptyLooksAtTheWidgetText) {
    auto* label = target->AddComponent<engine::Text>();
    label->text = std::string(2, ' ');
    // White space alone counts as empty, although the name speaks only of null and empty.
    EXPECT_TRUE(IsNullOrEmpty(*label));
    label->text = std::string("x");
    EXPECT_FALSE(IsNullOrEmpty(*label));
    auto* field = target->AddComponent<engine::InputField>();
    EXPECT_TRUE(IsNullOrEmpty(*field));
    field->SetText("mail");
    EXPECT_FALSE(IsNullOrEmpty(*field));
}

}  // namespace
}  // namespace Orvel::Library::Extensions

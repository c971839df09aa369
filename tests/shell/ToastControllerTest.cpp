/*
 * Follows a toast through its pop-in, its stay and its end by stepping simulated time and reading
 * scale, alpha and the active flag. An auto-hiding toast is destroyed after fading, while one
 * shown without auto-hide remains until Hide switches it off. The fixture builds the toast by hand
 * and leaves it hidden and faint before Show is called.
 */
#include "shell/ToastController.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

class ToastControllerTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        object = engine::GameObject::Create("Toast");
        object->AddComponent<engine::RectTransform>();
        group = object->AddComponent<engine::CanvasGroup>();
        text = engine::GameObject::Create("Label", object->transform())->AddComponent<engine::Text>();
        toast = object->AddComponent<ToastController>();
        toast->goToast = object;
        // Starting hidden with an alpha of 0.2 makes Show do the work: the checks for an active
        // object and an alpha of 1 could not pass on leftover values.
        object->SetActive(false);
        group->alpha = 0.2f;
    }

    float Scale() const { return object->transform()->localScale().x; }

    engine::GameObject* object = nullptr;
    engine::CanvasGroup* group = nullptr;
    engine::Text* text = nullptr;
    ToastController* toast = nullptr;
};

TEST_F(ToastControllerTest, AnAutoHidingToastPopsInStaysThreeSecondsFadesAndIsGone) {
    // The raw pointer cannot tell that its object has been destroyed; the weak reference can, so
    // the final check reads it and leaves the object alone.
    engine::WeakRef<engine::GameObject> alive(object);
    toast->Show("Internet Connection Error", true);
    EXPECT_EQ(text->text, "Internet Connection Error");
    EXPECT_TRUE(object->activeSelf());
    EXPECT_EQ(group->alpha, 1);
    EXPECT_FLOAT_EQ(Scale(), 0.6f);

    // Brackets the end of the pop: the scale grows from 0.6, is still below 1 at 0.3 s and has
    // reached it at 0.35 s.
    engine::Engine::Advance(0.3);
    EXPECT_LT(Scale(), 1);
    engine::Engine::Advance(0.05);
    EXPECT_FLOAT_EQ(Scale(), 1);
    engine::Engine::Advance(3.0);  // 3.35 s
    EXPECT_FLOAT_EQ(group->alpha, 1);
    // At 3.55 s the toast must be partly faded but still exist; by 3.7 s it is gone.
    engine::Engine::Advance(0.2);
    EXPECT_GT(group->alpha, 0);
    EXPECT_LT(group->alpha, 1);
    EXPECT_TRUE(alive);
    engine::Engine::Advance(0.15);  // 3.7 s
    EXPECT_FALSE(alive);
}

TEST_F(ToastControllerTest, AToastThatDoesNotHideItselfStaysUntilHidden) {
    toast->Show("Please check your internet connection!", false);
    // Well beyond the 3.7 s in which an auto-hiding toast would have vanished.
    engine::Engine::Advance(10);
    EXPECT_TRUE(object->activeSelf());
    EXPECT_EQ(group->alpha, 1);
    EXPECT_FLOAT_EQ(Scale(), 1);
    toast->Hide();
    // Hide deactivates the toast without destroying it, so the object can still be read here.
    EXPECT_FALSE(object->activeSelf());
}

}  // namespace

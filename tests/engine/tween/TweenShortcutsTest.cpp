/*
 * Runs the shortcut tweens on real components through engine frames and checks the property they
 * write. The fixture builds one panel carrying a RectTransform, a CanvasGroup and an Image, and
 * the parameterised suite pairs a function that makes a tween with one that reads the property
 * back. The remaining tests cover the edges: zero duration, a target destroyed while its tween or
 * sequence plays, and a null target.
 */
#include "engine/tween/TweenShortcuts.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// A panel under a parent that doubles its size.
class TweenShortcutsTest : public testing::Test {
public:
    void SetUp() override {
        Engine::Reset();
        GameObject* parent = GameObject::Create("Parent");
        // The scale of 2 makes world and local distances differ, so a world move applied as if it
        // were local would end up at the wrong anchored position.
        parent->AddComponent<RectTransform>()->SetLocalScale({2, 2, 1});
        object = GameObject::Create("Panel", parent->transform());
        rect = object->AddComponent<RectTransform>();
        group = object->AddComponent<CanvasGroup>();
        image = object->AddComponent<Image>();
    }
    void TearDown() override { Engine::Reset(); }

    // Public because the lambdas in the case table are not members and reach these through a T&.
    GameObject* object = nullptr;
    RectTransform* rect = nullptr;
    CanvasGroup* group = nullptr;
    Image* image = nullptr;
};

struct ShortcutCase {
    const char* name;
    std::function<Tween(TweenShortcutsTest&)> make;
    std::function<float(TweenShortcutsTest&)> read;
    // The value expected 0.5 s into a 1 s tween under linear ease.
    float halfWay;
};

class TweenShortcutsProperty : public TweenShortcutsTest, public testing::WithParamInterface<ShortcutCase> {};

TEST_P(TweenShortcutsProperty, MovesItsPropertyAlongTheEase) {
    const ShortcutCase& c = GetParam();
    c.make(*this).SetEase(Ease::Linear);
    Engine::Advance(0.5);
    EXPECT_NEAR(c.read(*this), c.halfWay, 1e-3f);
}

using T = TweenShortcutsTest;
// Half way is the mean of start and end: the scale goes from 1 to 0 and gives 0.5, the image's
// alpha goes from 1 to 0.2 and gives (1 + 0.2) / 2 = 0.6. The last lambda names the tests after
// their cases, so case names must be unique and valid as test names.
INSTANTIATE_TEST_SUITE_P(
    Shortcuts, TweenShortcutsProperty,
    testing::Values(ShortcutCase{"DOScale", [](T& t) { return DOScale(t.rect, 0, 1); },
                                 [](T& t) { return t.rect->localScale().y; }, 0.5f},
                    // A world move of 100 is 50 of anchored position under the doubling parent.
                    ShortcutCase{"DOMove",
                                 [](T& t) {
                                     return DOMove(t.rect, {100, 0, 0}, 1);
                                 },
                                 [](T& t) { return t.rect->anchoredPosition().x; }, 25},
                    ShortcutCase{"DOAnchorPosX", [](T& t) { return DOAnchorPosX(t.rect, -300, 1); },
                                 [](T& t) { return t.rect->anchoredPosition().x; }, -150},
                    ShortcutCase{"DOFadeGroup", [](T& t) { return DOFade(t.group, 0, 1); },
                                 [](T& t) { return t.group->alpha; }, 0.5f},
                    ShortcutCase{"DOFadeImage", [](T& t) { return DOFade(t.image, 0.2f, 1); },
                                 [](T& t) { return t.image->color().a; }, 0.6f}),
    [](const testing::TestParamInfo<ShortcutCase>& info) { return info.param.name; });

TEST_F(TweenShortcutsTest, AZeroDurationTweenAppliesAtOnce) {
    // No frame runs in this test, so the values must be in place when the calls return, and
    // chaining SetEase afterwards must not undo that.
    DOAnchorPosX(rect, 1080, 0);
    DOFade(group, 0, 0).SetEase(Ease::Linear);
    EXPECT_EQ(rect->anchoredPosition().x, 1080);
    EXPECT_EQ(group->alpha, 0);
}

TEST_F(TweenShortcutsTest, ATweenWhoseTargetIsDestroyedEndsQuietly) {
    bool completed = false;
    Tween tween = DOScale(rect, 2, 1).OnComplete([&] { completed = true; });
    Engine::Advance(0.25);
    // Destroyed a quarter of the way in: the tween goes inactive without OnComplete, since it did
    // not reach its end.
    Object::Destroy(object);
    Engine::Advance(1);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_FALSE(completed);
}

TEST_F(TweenShortcutsTest, ASequenceEndsQuietlyWhenATargetInsideItIsDestroyed) {
    bool completed = false;
    Sequence toast = Tweens::Sequence()
                         .Append(DOScale(rect, 1, 0.35f))
                         .AppendInterval(3)
                         .Append(DOFade(group, 0, 0.35f))
                         .OnComplete([&] { completed = true; });
    // At 1 s the 0.35 s scale is over and the interval is running, so the target is destroyed
    // while no tween is moving it. The fade would begin at 3.35 s, well within the 6 s played.
    Engine::Advance(1);
    Object::Destroy(object);
    Engine::Advance(5);
    EXPECT_FALSE(toast.IsActive());
    EXPECT_FALSE(completed);
}

TEST_F(TweenShortcutsTest, ANullTargetGivesAnEmptyTween) {
    EXPECT_FALSE(DOScale(nullptr, 1, 1).IsActive());
    // A bare nullptr would fit both the CanvasGroup and the Image overload of DOFade, so the cast
    // picks one.
    EXPECT_FALSE(DOFade(static_cast<Image*>(nullptr), 1, 1).IsActive());
}

}  // namespace
}  // namespace engine

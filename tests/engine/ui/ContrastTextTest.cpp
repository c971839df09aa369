#include "engine/ui/ContrastText.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/image/ColorUtility.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

TEST(ColorUtilityTest, ContrastIsWcagsRatioOfRelativeLuminances) {
    EXPECT_NEAR(ColorUtility::ContrastRatio(Color::white(), Color::black()), 21, 0.01);
    EXPECT_NEAR(ColorUtility::ContrastRatio(Color::black(), Color::white()), 21, 0.01);
    EXPECT_NEAR(ColorUtility::ContrastRatio(Color::red(), Color::red()), 1, 1e-6);
    // #777777 on white is the classic just-below-AA grey; #767676 just reaches it.
    EXPECT_NEAR(
        ColorUtility::ContrastRatio(Color(0x77 / 255.f, 0x77 / 255.f, 0x77 / 255.f, 1), Color::white()), 4.48,
        0.01);
    EXPECT_NEAR(
        ColorUtility::ContrastRatio(Color(0x76 / 255.f, 0x76 / 255.f, 0x76 / 255.f, 1), Color::white()), 4.54,
        0.01);
    EXPECT_EQ(ColorUtility::Over(Color(1, 1, 1, 0.5f), Color::black()), Color(0.5f, 0.5f, 0.5f, 1));
}

// A result label over a market's badge, in a row: it follows the badge as it blinks.
TEST(ContrastTextTest, TheLabelTakesBlackOrWhiteByWhatShowsBehindIt) {
    Engine::Reset();
    GameObject* row = GameObject::Create("Row");
    row->AddComponent<RectTransform>();
    row->AddComponent<Image>()->color = Color(0.176f, 0.216f, 0.329f, 1);
    GameObject* badgeObject = GameObject::Create("Badge", row->transform());
    badgeObject->AddComponent<RectTransform>();
    auto* badge = badgeObject->AddComponent<Image>();
    GameObject* labelObject = GameObject::Create("Result", row->transform());
    labelObject->AddComponent<RectTransform>();
    auto* label = labelObject->AddComponent<Text>("45");
    auto* contrast = labelObject->AddComponent<ContrastText>();
    contrast->background = badge;

    struct Case {
        Color badge;
        Color label;
    };
    for (const Case& c : {Case{Color(0.992f, 0.847f, 0.208f, 1), Color::black()},     // yellow
                          Case{Color(1, 0, 0, 1), Color::black()},                    // the blink's red
                          Case{Color(1, 1, 1, 0), Color::white()},                    // blinked away: the row
                          Case{Color(0.557f, 0.141f, 0.667f, 1), Color::white()}}) {  // purple
        badge->color = c.badge;
        Engine::AdvanceFrames(1);
        EXPECT_EQ(label->color, c.label)
            << c.badge.r << "," << c.badge.g << "," << c.badge.b << "," << c.badge.a;
        EXPECT_GE(ColorUtility::ContrastRatio(label->color, contrast->Behind()), 4.5f);
    }
    Engine::Reset();
}

}  // namespace
}  // namespace engine

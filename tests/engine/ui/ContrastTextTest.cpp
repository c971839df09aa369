#include "engine/ui/ContrastText.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/image/ColorUtility.h"
#include "engine/tween/TweenShortcuts.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

// A result label over a market's badge, in a row: it follows the badge as it blinks.
TEST(ContrastTextTest, TheLabelTakesBlackOrWhiteByWhatShowsBehindIt) {
    Engine::Reset();
    GameObject* row = GameObject::Create("Row");
    row->AddComponent<RectTransform>();
    row->AddComponent<Image>()->SetColor(Color(0.176f, 0.216f, 0.329f, 1));
    GameObject* badgeObject = GameObject::Create("Badge", row->transform());
    badgeObject->AddComponent<RectTransform>();
    auto* badge = badgeObject->AddComponent<Image>();
    GameObject* labelObject = GameObject::Create("Result", row->transform());
    labelObject->AddComponent<RectTransform>();
    auto* label = labelObject->AddComponent<Text>("45");
    auto* contrast = labelObject->AddComponent<ContrastText>();
    contrast->SetBackground(badge);

    struct Case {
        Color badge;
        Color label;
    };
    for (const Case& c : {Case{Color(0.992f, 0.847f, 0.208f, 1), Color::black()},     // yellow
                          Case{Color(1, 0, 0, 1), Color::black()},                    // the blink's red
                          Case{Color(1, 1, 1, 0), Color::white()},                    // blinked away: the row
                          Case{Color(0.557f, 0.141f, 0.667f, 1), Color::white()}}) {  // purple
        badge->SetColor(c.badge);
        Engine::AdvanceFrames(1);
        EXPECT_EQ(label->color(), c.label)
            << c.badge.r << "," << c.badge.g << "," << c.badge.b << "," << c.badge.a;
        EXPECT_GE(ColorUtility::ContrastRatio(label->color(), contrast->Behind()), 4.5f);
    }
    Engine::Reset();
}

// A label chooses again only for the colours it reads that changed: whichever way one changes,
// the choice follows in the same frame.
TEST(ContrastTextTest, EveryWayAColourItReadsChangesReachesTheLabel) {
    const Color navy(0.176f, 0.216f, 0.329f, 1), yellow(0.992f, 0.847f, 0.208f, 1);
    struct Row {
        Image* row;
        Image* badge;
        Image* other;
        Text* label;
        ContrastText* contrast;
    };
    struct Step {
        std::function<void(Row&)> change;
        Color label;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"the badge set", {{[&](Row& r) { r.badge->SetColor(navy); }, Color::white()}}},
        // A fade writes the alpha alone, frame by frame: the row shows through in the end.
        {"the badge faded by a tween",
         {{[](Row& r) { DOFade(r.badge, 0, 0.2f); }, Color::black()}, {[](Row&) {}, Color::white()}}},
        // The row starts to show only once the badge lets it through.
        {"the row behind a badge that turned clear",
         {{[](Row& r) { r.badge->SetColor(Color::clear()); }, Color::white()},
          {[&](Row& r) { r.row->SetColor(yellow); }, Color::black()}}},
        {"the label's own colour set by someone else",
         {{[](Row& r) { r.label->SetColor(Color::white()); }, Color::black()}}},
        {"another background", {{[](Row& r) { r.contrast->SetBackground(r.other); }, Color::white()}}},
        {"other colours to choose from",
         {{[&](Row& r) { r.contrast->SetChoices(Color::white(), navy); }, navy}}},
    };
    for (const Case& c : cases) {
        Engine::Reset();
        GameObject* rowObject = GameObject::Create("Row");
        rowObject->AddComponent<RectTransform>();
        Row r{};
        r.row = rowObject->AddComponent<Image>();
        r.row->SetColor(navy);
        for (auto [name, graphic] : {std::pair{"Badge", &r.badge}, std::pair{"Other", &r.other}}) {
            GameObject* o = GameObject::Create(name, rowObject->transform());
            o->AddComponent<RectTransform>();
            *graphic = o->AddComponent<Image>();
        }
        r.badge->SetColor(yellow);
        r.other->SetColor(Color(0.557f, 0.141f, 0.667f, 1));
        GameObject* labelObject = GameObject::Create("Result", rowObject->transform());
        labelObject->AddComponent<RectTransform>();
        r.label = labelObject->AddComponent<Text>("45");
        r.contrast = labelObject->AddComponent<ContrastText>();
        r.contrast->SetBackground(r.badge);
        // Frames that see the same tree, so that only what changed is chosen again.
        Engine::AdvanceFrames(2);
        ASSERT_EQ(r.label->color(), Color::black()) << c.name;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            c.steps[i].change(r);
            Engine::Advance(i + 1 < c.steps.size() ? 1 / 60.0 : 0.5);
            EXPECT_EQ(r.label->color(), c.steps[i].label) << c.name << ", step " << i;
        }
    }
    Engine::Reset();
}

}  // namespace
}  // namespace engine

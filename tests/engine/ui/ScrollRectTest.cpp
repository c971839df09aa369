#include "engine/ui/ScrollRect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine {
namespace {

// A 1000 x 1000 screen at scale 1. The list's viewport spans x 0..400, y 500..900; ten rows
// of 100, each a toggle, are stacked in its content, so it scrolls by up to 600. Unscrolled,
// row i spans y 800 - 100 i .. 900 - 100 i.
class ScrollRectTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Canvas::SetScreenSource([] { return Canvas::ScreenInfo{1000, 1000, 0}; });
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();

        GameObject* list = GameObject::Create("List", canvas->transform());
        auto* view = RectTransform::Add(list, {0, 0}, {0, 0}, {0, 0}, {0, 500}, {400, 400});
        list->AddComponent<Image>()->SetColor(Color::clear());
        list->AddComponent<RectMask2D>();
        GameObject* content = GameObject::Create("Content", list->transform());
        auto* contentRect = RectTransform::Add(content, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
        content->AddComponent<VerticalLayoutGroup>();
        content->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
        for (int i = 0; i < 10; ++i) {
            GameObject* row = GameObject::Create("Row " + std::to_string(i), content->transform());
            RectTransform::Add(row, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100});
            row->AddComponent<Image>();
            auto* toggle = row->AddComponent<Toggle>();
            toggle->SetIsOnWithoutNotify(false);
            rows.push_back(toggle);
        }
        scroll = list->AddComponent<ScrollRect>();
        scroll->viewport = view;
        scroll->content = contentRect;
        Engine::AdvanceFrames(1);  // laid out and sized
    }
    void TearDown() override {
        Engine::Reset();
        Canvas::SetScreenSource({});
    }

    static void Drag(std::vector<Vector2> path) {
        EventSystem::PointerDown(path.front());
        for (size_t i = 1; i < path.size(); ++i) EventSystem::PointerMove(path[i]);
        EventSystem::PointerUp(path.back());
    }
    float Scrolled() const { return scroll->content->anchoredPosition().y; }
    GameObject* HitAt(Vector2 point) const {
        Graphic* hit = EventSystem::Raycast(point);
        return hit ? hit->gameObject() : nullptr;
    }

    ScrollRect* scroll = nullptr;
    std::vector<Toggle*> rows;
};

TEST_F(ScrollRectTest, TheContentIsAsTallAsItsRows) {
    EXPECT_FLOAT_EQ(scroll->content->rect().height, 1000);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
}

TEST_F(ScrollRectTest, ADragMovesTheContentWithThePointerAndStopsAtEitherEnd) {
    struct Case {
        std::vector<Vector2> path;
        float scrolled;
    } cases[] = {
        {{{200, 600}, {200, 700}, {200, 750}}, 150},  // up by 150, in two moves
        {{{200, 600}, {200, 650}, {200, 600}}, 0},    // there and back
        {{{200, 600}, {200, 500}}, 0},                // down from the top: stays at the top
        {{{200, 550}, {200, 880}, {250, 880}}, 330},  // sideways moves do not scroll
    };
    for (const Case& c : cases) {
        scroll->SetVerticalNormalizedPosition(1);
        Drag(c.path);
        EXPECT_FLOAT_EQ(Scrolled(), c.scrolled) << c.path.back().y;
    }
    Drag({{200, 510}, {200, 890}});
    Drag({{200, 510}, {200, 890}});  // 760 in all: no more than the 600 there is
    EXPECT_FLOAT_EQ(Scrolled(), 600);
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
    for (Toggle* row : rows) EXPECT_FALSE(row->isOn()) << "a drag is no click";
}

TEST_F(ScrollRectTest, APressThatBarelyMovesStillTogglesTheRowOfAScrolledList) {
    Drag({{200, 600}, {200, 900}});  // scrolled by 300: row 4 spans y 700..800
    ASSERT_FLOAT_EQ(Scrolled(), 300);
    Drag({{200, 750}, {203, 754}, {204, 756}});  // a few pixels of wobble
    EXPECT_FLOAT_EQ(Scrolled(), 300);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(rows[i]->isOn(), i == 4) << i;
}

// A list whose rows all fit (an open drop-down list of a few options) does not scroll, so a
// hand that wobbles while it clicks still picks the row.
TEST_F(ScrollRectTest, InAListThatFitsAWobblingPressIsStillAClick) {
    scroll->content->SetSizeDelta({0, 400});
    for (int i = 4; i < 10; ++i) rows[i]->gameObject()->SetActive(false);
    Engine::AdvanceFrames(1);
    Drag({{200, 750}, {215, 740}, {212, 738}});
    EXPECT_FLOAT_EQ(Scrolled(), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rows[i]->isOn(), i == 1) << i;
}

TEST_F(ScrollRectTest, ARowOutsideTheViewportIsNotHit) {
    EXPECT_EQ(HitAt({200, 450}), nullptr);  // row 4, below the viewport
    Drag({{200, 600}, {200, 850}});         // row 0 now spans 1050..1150, row 1 950..1050
    EXPECT_EQ(HitAt({200, 960}), nullptr);
    EXPECT_EQ(HitAt({200, 880}), rows[2]->gameObject());
    EventSystem::Click(Vector2{200, 960});
    EXPECT_FALSE(rows[1]->isOn());
}

TEST_F(ScrollRectTest, TheWheelScrollsBySensitivityAndStaysClamped) {
    EventSystem::Scroll({200, 700}, {0, -1});  // towards the user: further down the list
    EXPECT_FLOAT_EQ(Scrolled(), 100);
    EventSystem::Scroll({200, 700}, {0, -10});
    EXPECT_FLOAT_EQ(Scrolled(), 600);
    EventSystem::Scroll({200, 700}, {0, 2.5f});
    EXPECT_FLOAT_EQ(Scrolled(), 350);
    EventSystem::Scroll({700, 700}, {0, 1});  // beside the list: nothing
    EXPECT_FLOAT_EQ(Scrolled(), 350);
}

TEST_F(ScrollRectTest, AContentThatShrinksIsClampedAfterTheNextLayout) {
    scroll->SetVerticalNormalizedPosition(0);
    ASSERT_FLOAT_EQ(Scrolled(), 600);
    for (int i = 2; i < 10; ++i) rows[i]->gameObject()->SetActive(false);  // 200 tall: fits
    Engine::AdvanceFrames(2);
    EXPECT_FLOAT_EQ(Scrolled(), 0);
    EventSystem::Scroll({200, 700}, {0, -1});
    EXPECT_FLOAT_EQ(Scrolled(), 0);
}

// The clamp is worked out again only when what it reads changed: a screen that grows taller
// changes no placement, yet it lets a viewport that stretches with it show more of the content.
TEST_F(ScrollRectTest, AViewportThatGrowsWithTheScreenClampsTheContentAgain) {
    RectTransform* view = scroll->viewport;
    view->SetAnchorMax({0, 1});
    view->SetSizeDelta({400, -600});  // 400 tall on this screen, as before
    Engine::AdvanceFrames(1);
    scroll->SetVerticalNormalizedPosition(0);
    ASSERT_FLOAT_EQ(Scrolled(), 600);
    Engine::AdvanceFrames(1);
    EXPECT_FLOAT_EQ(Scrolled(), 600);
    Canvas::SetScreenSource([] { return Canvas::ScreenInfo{1000, 1300, 0}; });  // 700 tall: 300 to scroll
    Engine::AdvanceFrames(1);
    EXPECT_FLOAT_EQ(Scrolled(), 300);
}

}  // namespace
}  // namespace engine

/*
 * Checks how EventSystem turns screen points into button clicks and trigger callbacks: which of
 * several overlapping widgets is hit, and which pairs of press and release count as a click. The
 * fixture resets the engine, fixes the screen size and builds one canvas. Tests add buttons whose
 * listeners append their names to a shared string, send pointer events, then compare that string,
 * which so records both who was clicked and in what order. A parameterised suite changes one
 * property of the upper of two stacked buttons to see whether it takes the click, lets it through
 * or swallows it.
 */
#include "engine/ui/EventSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// A 1000 x 1000 screen with one canvas at scale 1, so screen points are canvas points.
class EventSystemTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Canvas::SetScreenSource([] { return Canvas::ScreenInfo{1000, 1000, 0}; });
        canvas = MakeCanvas("Canvas", 0);
    }
    void TearDown() override {
        Engine::Reset();  // the listeners capture this fixture
        // An empty source takes the fixed screen away again, so it does not carry over into tests
        // that run later in the same process.
        Canvas::SetScreenSource({});
    }

    GameObject* MakeCanvas(const char* name, int sortingOrder) {
        GameObject* object = GameObject::Create(name);
        object->AddComponent<RectTransform>();
        object->AddComponent<Canvas>()->sortingOrder = sortingOrder;
        return object;
    }
    // A button covering `area` (in screen pixels, the canvas being at the origin) that logs its name.
    Button* MakeButton(const std::string& name, GameObject* parent, Rect area) {
        GameObject* object = GameObject::Create(name, parent->transform());
        auto* rect = object->AddComponent<RectTransform>();
        // With both anchors and the pivot at the lower-left corner, the anchored position is the
        // button's lower-left corner and the size delta its full size: {100, 100, 200, 200} covers
        // 100 to 300 on both axes.
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({0, 0});
        rect->SetPivot({0, 0});
        rect->SetAnchoredPosition({area.x, area.y});
        rect->SetSizeDelta({area.width, area.height});
        object->AddComponent<Image>();
        auto* button = object->AddComponent<Button>();
        // The name is captured by value because the parameter is a reference that may not outlive
        // this call. The fixture is captured as a plain pointer, so the button must be gone before
        // the fixture is.
        button->onClick.AddListener([this, name] { clicks += name; });
        return button;
    }

    GameObject* canvas = nullptr;
    // Names are appended without a separator, so "BAB" stands for three clicks.
    std::string clicks;
};

TEST_F(EventSystemTest, AClickGoesToTheTopmostTargetOnly) {
    MakeButton("A", canvas, {100, 100, 200, 200});
    MakeButton("B", canvas, {150, 150, 200, 200});
    // A covers 100 to 300 and B 150 to 350, with B created later and so on top. (200, 200) lies in
    // both and goes to B, (120, 120) lies in A alone, (340, 340) in B alone.
    EventSystem::Click({200, 200});
    EventSystem::Click({120, 120});
    EventSystem::Click({340, 340});
    EXPECT_EQ(clicks, "BAB");
}

TEST_F(EventSystemTest, AClickOutsideEveryTargetDoesNothing) {
    MakeButton("A", canvas, {100, 100, 200, 200});
    EventSystem::Click({50, 50});
    EventSystem::Click({300, 300});  // the far edge is outside
    EXPECT_EQ(clicks, "");
}

struct CoverCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and hold just
    // letters, digits or underscores.
    const char* name;
    // Runs once both buttons exist and before the click.
    std::function<void(Button& top)> change;
    // The whole click log, not just the top button's share: an empty string means that neither
    // button reacted.
    const char* expected;
};

class EventSystemCover : public EventSystemTest, public testing::WithParamInterface<CoverCase> {};

TEST_P(EventSystemCover, DecidesWhetherTheUpperButtonTakesTheClick) {
    // Both buttons get the same rectangle, so the upper one's state alone decides where the click
    // at (200, 200) ends up.
    MakeButton("Below", canvas, {100, 100, 200, 200});
    Button* top = MakeButton("Top", canvas, {100, 100, 200, 200});
    GetParam().change(*top);
    EventSystem::Click({200, 200});
    EXPECT_EQ(clicks, GetParam().expected);
}

// Three outcomes are possible. Whatever takes the upper image out of hit testing passes the click
// to "Below"; whatever merely stops the button from reacting leaves the image in the way, and the
// log stays empty. That is why disabling the Image gives "Below" while disabling the Button gives
// "".
INSTANTIATE_TEST_SUITE_P(
    Conditions, EventSystemCover,
    testing::Values(
        CoverCase{"Plain", [](Button&) {}, "Top"},
        CoverCase{"Inactive", [](Button& b) { b.gameObject()->SetActive(false); }, "Below"},
        CoverCase{"NotARaycastTarget", [](Button& b) { b.GetComponent<Image>()->raycastTarget = false; },
                  "Below"},
        CoverCase{"GraphicDisabled", [](Button& b) { b.GetComponent<Image>()->SetEnabled(false); }, "Below"},
        CoverCase{"GroupLetsRaycastsThrough",
                  [](Button& b) { b.gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
                  "Below"},
        // A button that does not react still covers what lies beneath it.
        CoverCase{"NotInteractable", [](Button& b) { b.interactable = false; }, ""},
        CoverCase{"GroupNotInteractable",
                  [](Button& b) { b.gameObject()->AddComponent<CanvasGroup>()->interactable = false; }, ""},
        CoverCase{"ButtonDisabled", [](Button& b) { b.SetEnabled(false); }, ""}),
    [](const testing::TestParamInfo<CoverCase>& info) { return info.param.name; });

TEST_F(EventSystemTest, CanvasesStackBySortingOrderNotCreationOrder) {
    // The canvas made first is raised to 5, above the second one's 1. If creation order decided,
    // "Back" would win.
    canvas->GetComponent<Canvas>()->sortingOrder = 5;
    MakeButton("Front", canvas, {0, 0, 500, 500});
    MakeButton("Back", MakeCanvas("Lower", 1), {0, 0, 500, 500});
    EventSystem::Click({250, 250});
    EXPECT_EQ(clicks, "Front");
}

TEST_F(EventSystemTest, ANestedCanvasWithItsOwnSortingDrawsAboveLaterSiblings) {
    GameObject* popup = MakeButton("Popup", canvas, {0, 0, 500, 500})->gameObject();
    auto* layer = popup->AddComponent<Canvas>();
    // Popup is the earlier sibling, so without a sorting of its own it would lie beneath "Later",
    // which covers the same area.
    layer->overrideSorting = true;
    layer->sortingOrder = 10;
    MakeButton("Later", canvas, {0, 0, 500, 500});
    EventSystem::Click({250, 250});
    EXPECT_EQ(clicks, "Popup");
}

TEST_F(EventSystemTest, AClickNeedsThePressAndTheReleaseOnTheSameTarget) {
    MakeButton("A", canvas, {0, 0, 100, 100});
    MakeButton("B", canvas, {200, 0, 100, 100});
    EventSystem::PointerDown({50, 50});
    // The press was on A, and x = 250 lies in B (200 to 300), so neither button has both halves of
    // a click.
    EventSystem::PointerUp({250, 50});
    EventSystem::PointerUp({50, 50});  // no press pending
    EXPECT_EQ(clicks, "");
}

// A dialog sliding in moves its button under a pointer that stays put: the press is still its.
TEST_F(EventSystemTest, APointerThatStaysPutClicksTheWidgetThatMovedUnderIt) {
    Button* ok = MakeButton("Ok", canvas, {0, 0, 100, 100});
    MakeButton("Beside", canvas, {200, 0, 100, 100});
    auto* rect = static_cast<RectTransform*>(ok->transform());
    EventSystem::PointerDown({50, 50});
    rect->SetAnchoredPosition({-80, 0});  // now 20 wide under the pointer's left
    EventSystem::PointerUp({50, 50});
    EXPECT_EQ(clicks, "Ok");
    // Slid off on purpose: no click.
    EventSystem::PointerDown({10, 50});
    // After the move Ok spans x from -80 to 20, so the press at x = 10 still hits it. This time
    // the pointer itself travels, ending on "Beside", and the log stays at the one earlier "Ok".
    EventSystem::PointerUp({250, 50});
    EXPECT_EQ(clicks, "Ok");
}

TEST_F(EventSystemTest, ATriggerSeesThePressAndTheReleaseWhereverItEnds) {
    GameObject* pad = MakeButton("Pad", canvas, {0, 0, 100, 100})->gameObject();
    std::string seen;
    auto* trigger = pad->AddComponent<EventTrigger>();
    for (auto [type, tag] :
         {std::pair{EventTriggerType::PointerDown, "down "}, std::pair{EventTriggerType::PointerUp, "up "},
          std::pair{EventTriggerType::PointerClick, "click "}}) {
        // Each event type gets its own entry, and the tag is copied into the listener as a string,
        // so the three callbacks can be told apart in the log.
        auto entry = std::make_shared<EventTrigger::Entry>();
        entry->eventID = type;
        entry->callback.AddListener([&seen, tag = std::string(tag)](BaseEventData*) { seen += tag; });
        trigger->triggers.push_back(entry);
    }
    EventSystem::PointerDown({50, 50});
    // Nothing lies at (500, 500). The release is still reported to the pad that took the press,
    // but no click follows.
    EventSystem::PointerUp({500, 500});
    EXPECT_EQ(seen, "down up ");
    EventSystem::PointerUp({50, 50});  // a release without a press
    // A full click adds all three tags in order. The stray release before it added none, or a
    // second "up " would show up ahead of the last "down ".
    EventSystem::Click({50, 50});
    EXPECT_EQ(seen, "down up down up click ");
    // The button on the same object hears the click as well as the trigger does, and just once:
    // the press that ended elsewhere did not count for it either.
    EXPECT_EQ(clicks, "Pad");
}

TEST_F(EventSystemTest, ClickingAnObjectNeedsItToBeWhatIsHitThere) {
    Button* below = MakeButton("Below", canvas, {0, 0, 100, 100});
    EXPECT_TRUE(EventSystem::Click(below->gameObject()));
    MakeButton("Cover", canvas, {0, 0, 100, 100});
    // The cover has the same area and lies on top, so the call reports failure. The log shows that
    // neither the covered button nor the cover was clicked instead.
    EXPECT_FALSE(EventSystem::Click(below->gameObject()));
    EXPECT_EQ(clicks, "Below");
}

}  // namespace
}  // namespace engine

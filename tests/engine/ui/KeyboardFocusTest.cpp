/*
 * Checks how the keyboard focus travels between widgets, presses them and gives way to the
 * pointer. Tests lay out buttons, a scrolling list or a dropdown, move the focus step by step and
 * compare the names of the objects it lands on. What can be focused depends on what is usable and
 * uncovered at that moment, so a dialog or an open dropdown list confines the moves to its own
 * widgets. The focus is reached through static calls, which is why the fixture resets the engine
 * around each test.
 */
#include "engine/ui/KeyboardFocus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace engine {
namespace {

// A 1000 x 1000 screen with one canvas at scale 1.
class KeyboardFocusTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Canvas::SetScreenSource([] { return Canvas::ScreenInfo{1000, 1000, 0}; });
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
    }
    void TearDown() override {
        Engine::Reset();
        Canvas::SetScreenSource({});
    }

    // A button over `area` (screen pixels from the lower-left) that logs its name when pressed.
    Button* MakeButton(const std::string& name, GameObject* parent, Rect area) {
        GameObject* object = GameObject::Create(name, parent->transform());
        RectTransform::Add(object, {0, 0}, {0, 0}, {0, 0}, {area.x, area.y}, {area.width, area.height});
        auto* image = object->AddComponent<Image>();
        auto* button = object->AddComponent<Button>();
        button->targetGraphic = image;
        // The trailing space separates the names, so a log of two presses reads "Share Add ".
        button->onClick.AddListener([this, name] { pressed += name + " "; });
        return button;
    }
    // "none" stands for no focus, so tests can compare plain strings without a null check.
    std::string Focused() const {
        Selectable* widget = KeyboardFocus::current();
        return widget ? widget->gameObject()->name() : "none";
    }
    // Moves the focus the given number of times and notes where it is after each step. The moves
    // start from the present focus and leave it on the last widget, so consecutive calls continue
    // one another.
    std::vector<std::string> Tabs(int count, FocusMove move = FocusMove::Next) {
        std::vector<std::string> seen;
        for (int i = 0; i < count; ++i) {
            KeyboardFocus::Move(move);
            seen.push_back(Focused());
        }
        return seen;
    }

    GameObject* canvas = nullptr;
    std::string pressed;
};

TEST_F(KeyboardFocusTest, TabGoesThroughWhatATapCouldReachInReadingOrderAndRoundAgain) {
    // Share is created before Report but lies to its right at the same height, so an order by
    // creation would differ from the reading order expected below.
    MakeButton("Share", canvas, {700, 850, 200, 100});
    MakeButton("Report", canvas, {100, 850, 200, 100});
    MakeButton("Add", canvas, {400, 100, 200, 100});
    // The next three buttons must each be skipped for a different reason: one is not interactable,
    // one has a fully transparent graphic, and one lies beneath a later image.
    MakeButton("Off", canvas, {400, 500, 200, 100})->interactable = false;
    MakeButton("Unseen", canvas, {100, 500, 200, 100})->targetGraphic->SetColor(Color::clear());
    MakeButton("Covered", canvas, {700, 500, 200, 100});
    GameObject* cover = GameObject::Create("Cover", canvas->transform());
    // Covers 650 to 950 by 450 to 650, which holds the whole of "Covered" at 700 to 900 by 500 to
    // 600.
    RectTransform::Add(cover, {0, 0}, {0, 0}, {0, 0}, {650, 450}, {300, 200});
    cover->AddComponent<Image>();

    EXPECT_EQ(Focused(), "none");
    EXPECT_EQ(Tabs(4), (std::vector<std::string>{"Report", "Share", "Add", "Report"}));
    // The focus is on Report, the first in order, so the first step back wraps round to Add.
    EXPECT_EQ(Tabs(2, FocusMove::Previous), (std::vector<std::string>{"Add", "Share"}));
    EXPECT_TRUE(KeyboardFocus::Press());
    EXPECT_EQ(pressed, "Share ");
    EXPECT_EQ(Focused(), "Share");  // the press keeps it there
    // The point lies inside Add, so the click presses that button as well as clearing the focus;
    // the last check sees both.
    EventSystem::Click(Vector2{500, 150});
    EXPECT_EQ(Focused(), "none");  // the pointer puts it away
    EXPECT_FALSE(KeyboardFocus::Press());
    EXPECT_EQ(pressed, "Share Add ");
}

TEST_F(KeyboardFocusTest, ADialogOverTheScreenTakesTheFocusToItsOwnButtons) {
    MakeButton("Share", canvas, {100, 850, 200, 100});
    // Puts the focus on Share before the dialog exists, so the later moves start from a widget
    // that has since been covered.
    KeyboardFocus::Move(FocusMove::Next);
    GameObject* overlay = GameObject::Create("Overlay");
    overlay->AddComponent<RectTransform>();
    overlay->AddComponent<Canvas>()->sortingOrder = 100;
    GameObject* dim = GameObject::Create("Dim", overlay->transform());
    // Anchors from corner to corner with no size delta stretch the image over the whole overlay,
    // so Share is covered everywhere.
    RectTransform::Add(dim, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    dim->AddComponent<Image>()->SetColor(Color(0, 0, 0, 0.6f));
    MakeButton("Cancel", overlay, {150, 300, 300, 100});
    MakeButton("Confirm", overlay, {550, 300, 300, 100});
    // The first move leaves Share for the dialog, and the third wraps from Confirm to Cancel
    // without going back to the screen beneath.
    EXPECT_EQ(Tabs(3), (std::vector<std::string>{"Cancel", "Confirm", "Cancel"}));
}

// A list of ten rows of 100 in a viewport of 400: the arrows go row by row, and a row out of
// sight is scrolled into view.
TEST_F(KeyboardFocusTest, TheArrowsMoveThroughAListScrollingItsRowsIntoView) {
    GameObject* list = GameObject::Create("List", canvas->transform());
    auto* view = RectTransform::Add(list, {0, 0}, {0, 0}, {0, 0}, {0, 500}, {400, 400});
    list->AddComponent<Image>()->SetColor(Color::clear());
    list->AddComponent<RectMask2D>();
    GameObject* content = GameObject::Create("Content", list->transform());
    // The content hangs from the viewport's top edge by its own top edge, so its anchored y is the
    // distance scrolled: 0 shows the first rows, and larger values show later ones.
    auto* rows = RectTransform::Add(content, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 0});
    content->AddComponent<VerticalLayoutGroup>();
    // Takes the height from the layout group, which makes ten rows of 100 a content 1000 tall.
    content->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 10; ++i) {
        GameObject* row = GameObject::Create("Row " + std::to_string(i), content->transform());
        RectTransform::Add(row, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 100});
        auto* toggle = row->AddComponent<Toggle>();
        toggle->targetGraphic = row->AddComponent<Image>();
        toggle->SetIsOnWithoutNotify(false);
    }
    auto* scroll = list->AddComponent<ScrollRect>();
    scroll->viewport = view;
    scroll->content = rows;
    MakeButton("Below", canvas, {0, 100, 400, 100});
    // The rows need a frame to be laid out before the focus can move by their positions.
    Engine::AdvanceFrames(1);

    EXPECT_EQ(Tabs(1), std::vector<std::string>{"Row 0"});
    EXPECT_EQ(Tabs(5, FocusMove::Down),
              (std::vector<std::string>{"Row 1", "Row 2", "Row 3", "Row 4", "Row 5"}));
    // Row 5 ends 600 below the content's top and the viewport is 400 tall, so the list scrolls by
    // 600 - 400 = 200, no further than it takes to show the row.
    EXPECT_FLOAT_EQ(rows->anchoredPosition().y, 200);  // rows 2 to 5 in sight
    EXPECT_TRUE(KeyboardFocus::Press());
    EXPECT_TRUE(content->transform()->GetChild(5)->GetComponent<Toggle>()->isOn());
    EXPECT_EQ(Tabs(2, FocusMove::Up), (std::vector<std::string>{"Row 4", "Row 3"}));
    EXPECT_FLOAT_EQ(rows->anchoredPosition().y, 200);  // in sight already: nothing moves
    EXPECT_EQ(Tabs(2, FocusMove::Up), (std::vector<std::string>{"Row 2", "Row 1"}));
    // Row 2 starts at 200 and was still in sight. Row 1 starts at 100, so the list moves back just
    // far enough to bring its top edge to the viewport's.
    EXPECT_FLOAT_EQ(rows->anchoredPosition().y, 100);
    // Jumps straight to the last row; one more step down then leaves the list for the button
    // beneath it.
    KeyboardFocus::Set(content->transform()->GetChild(9)->GetComponent<Toggle>());
    EXPECT_EQ(Tabs(1, FocusMove::Down), std::vector<std::string>{"Below"});
}

TEST_F(KeyboardFocusTest, ADropDownListOpensOnItsChoiceAndAPickGivesTheFocusBack) {
    GameObject* object = GameObject::Create("Years", canvas->transform());
    RectTransform::Add(object, {0, 0}, {0, 0}, {0, 0}, {100, 800}, {300, 100});
    auto* dropdown = object->AddComponent<Dropdown>();
    dropdown->targetGraphic = object->AddComponent<Image>();
    GameObject* caption = GameObject::Create("Label", object->transform());
    RectTransform::Add(caption, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    dropdown->captionText = caption->AddComponent<Text>();
    dropdown->AddOptions(std::vector<std::string>{"2024", "2023", "2022"});
    // Index 1 is "2023", neither the first nor the last option, so opening on the current choice
    // can be told from opening at either end.
    dropdown->SetValueWithoutNotify(1);
    MakeButton("Show", canvas, {600, 800, 300, 100});

    KeyboardFocus::Move(FocusMove::Next);
    ASSERT_EQ(Focused(), "Years");
    EXPECT_TRUE(KeyboardFocus::Press());
    ASSERT_TRUE(dropdown->IsExpanded());
    EXPECT_EQ(Focused(), "Item 1: 2023");
    // Only the options are in reach while the list is open.
    EXPECT_EQ(Tabs(3, FocusMove::Down),
              (std::vector<std::string>{"Item 2: 2022", "Item 2: 2022", "Item 2: 2022"}));
    // Next wraps from the last option to the first, whereas Down stayed on the last one.
    EXPECT_EQ(Tabs(3), (std::vector<std::string>{"Item 0: 2024", "Item 1: 2023", "Item 2: 2022"}));
    // The focus is on "Item 2: 2022", so this press picks index 2, closes the list and hands the
    // focus back to the dropdown.
    EXPECT_TRUE(KeyboardFocus::Press());
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(Focused(), "Years");
    Engine::AdvanceFrames(1);  // the closed list's objects go

    EXPECT_TRUE(KeyboardFocus::Press());
    EXPECT_TRUE(KeyboardFocus::Cancel());  // Escape: closed, nothing picked
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(Focused(), "Years");
    // The false result tells the caller that the key was not used up here.
    EXPECT_FALSE(KeyboardFocus::Cancel());  // nothing open: the back key's
    Engine::AdvanceFrames(1);
    // With the list closed, the rest of the screen is within reach again, and the move continues
    // from Years to its right-hand neighbour.
    EXPECT_EQ(Tabs(1), std::vector<std::string>{"Show"});
}

}  // namespace
}  // namespace engine

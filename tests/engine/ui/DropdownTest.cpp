/*
 * Exercises the dropdown through its methods and through clicks and wheel steps sent by
 * EventSystem, on a 1000 x 1000 screen whose y grows upwards. The fixture builds a canvas, a
 * dropdown in its centre and a caption, and records in changes the values its listener receives.
 * Opening makes a child called "Dropdown List" with one row per option under "Content"; tests find
 * it by name and compare world rectangles. Closing shows in IsExpanded at once, but the list's
 * objects stay until the frame ends.
 */
#include "engine/ui/Dropdown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

class DropdownTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        // A fixed screen makes the pixel positions in the tests predictable. The source is shared
        // by all canvases, so TearDown empties it again.
        Canvas::SetScreenSource([] { return Canvas::ScreenInfo{1000, 1000, 0}; });
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        GameObject* object = GameObject::Create("Months", canvas->transform());
        auto* rect = object->AddComponent<RectTransform>();
        rect->SetSizeDelta({200, 40});  // centred: 400..600 x 480..520
        object->AddComponent<Image>();
        dropdown = object->AddComponent<Dropdown>();
        GameObject* label = GameObject::Create("Label", rect);
        label->AddComponent<RectTransform>();
        dropdown->captionText = label->AddComponent<Text>();
        dropdown->AddOptions(std::vector<std::string>{"Jan-June", "July-Dec"});
        dropdown->onValueChanged.AddListener([this](int value) { changes.push_back(value); });
    }
    void TearDown() override {
        Engine::Reset();  // the listeners capture this fixture
        Canvas::SetScreenSource({});
    }

    Dropdown* dropdown = nullptr;
    std::vector<int> changes;
};

TEST_F(DropdownTest, ShowsTheSelectedOptionInItsCaption) {
    EXPECT_EQ(dropdown->captionText->text, "Jan-June");
    dropdown->SetValue(1);
    EXPECT_EQ(dropdown->captionText->text, "July-Dec");
    EXPECT_EQ(changes, std::vector<int>{1});
}

TEST_F(DropdownTest, NotifiesOnlyRealChangesAndClampsIntoTheOptions) {
    dropdown->SetValue(0);
    // 7 is clamped to the last index, and the listener hears the clamped 1. Setting 0 over 0
    // before it and the silent reset after it add nothing to changes.
    dropdown->SetValue(7);
    dropdown->SetValueWithoutNotify(0);
    EXPECT_EQ(changes, std::vector<int>{1});
    EXPECT_EQ(dropdown->value(), 0);
}

TEST_F(DropdownTest, ClearingTheOptionsResetsTheValueSilently) {
    dropdown->SetValue(1);
    // The value falls from 1 to 0 here without a notification, so changes still holds just the 1
    // from before.
    dropdown->ClearOptions();
    EXPECT_EQ(dropdown->value(), 0);
    EXPECT_EQ(dropdown->captionText->text, "");
    dropdown->SetValue(1);  // nothing to choose from
    EXPECT_EQ(changes, std::vector<int>{1});
}

TEST_F(DropdownTest, AClickOpensTheListAndAClickOnAnOptionChoosesIt) {
    // The centre of the dropdown.
    EventSystem::Click({500, 500});
    ASSERT_TRUE(dropdown->IsExpanded());
    // Items hang below the dropdown, 40 pixels each: the second spans y 400..440.
    EventSystem::Click({500, 420});
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->value(), 1);
    EXPECT_EQ(changes, std::vector<int>{1});
}

TEST_F(DropdownTest, AClickOutsideTheOpenListClosesItWithoutChoosing) {
    EventSystem::Click({500, 500});
    // Beyond both the dropdown and its list, which spans 400..600 across and 400..480 up.
    EventSystem::Click({900, 900});
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_TRUE(changes.empty());
    Engine::Tick(1.0 / 60);  // the list's objects are gone at the end of the frame
    EXPECT_EQ(dropdown->transform()->Find("Dropdown List"), nullptr);
}

TEST_F(DropdownTest, TheOpenListIsStyledLikeTheCaptionInTheListAndItemColours) {
    Text* caption = dropdown->captionText.Get();
    caption->SetColor(Color::black());
    caption->fontSize = 31;
    caption->fontStyle = FontStyle::Bold;
    caption->alignment = TextAnchor::MiddleRight;
    auto* captionRect = static_cast<RectTransform*>(caption->transform());
    captionRect->SetAnchorMin({0, 0});
    captionRect->SetAnchorMax({1, 1});
    // Stretched over a dropdown at x 400..600, the caption runs from 400 + 12 = 412 to 600 - 30 =
    // 570. The row labels must take over these insets along with the font settings.
    captionRect->SetOffsetMin({12, 0});
    captionRect->SetOffsetMax({-30, 0});
    dropdown->listColor = Color::red();
    dropdown->itemColor = Color::blue();
    dropdown->Show();

    Transform* list = dropdown->transform()->Find("Dropdown List");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetComponent<Image>()->color(), Color::red());
    Transform* rows = list->Find("Content");
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->childCount(), 2);
    for (int i = 0; i < 2; ++i) {
        Transform* item = rows->GetChild(i);
        EXPECT_EQ(item->GetComponent<Image>()->color(), Color::blue());
        auto* label = item->Find("Item Label")->GetComponent<Text>();
        EXPECT_EQ(label->color(), Color::black());
        EXPECT_EQ(label->fontSize, 31);
        EXPECT_EQ(label->fontStyle, FontStyle::Bold);
        EXPECT_EQ(label->alignment, TextAnchor::MiddleRight);
        Rect r = label->rectTransform()->worldRect();
        EXPECT_FLOAT_EQ(r.xMin(), 412);
        EXPECT_FLOAT_EQ(r.xMax(), 570);
    }
}

// The dropdown spans y 480..520 of the 1000 pixel screen unless a case moves it.
TEST_F(DropdownTest, AListTallerThanTheRoomOpensOnTheRoomierSideWithinTheScreen) {
    // The offset y moves the dropdown from its usual 480..520. At -400 it spans 80..120, so 5
    // rows, 200 pixels high, go above, from 120 to 320. At 10 it spans 490..530, leaving 490 below
    // and 470 above, so 40 rows open below and are cut to 490. At -50 it spans 430..470, leaving
    // 430 below and 530 above, so they open above and are cut to 530.
    struct Case {
        float y;            // of the dropdown's centre
        int count;          // options, 40 pixels each
        float top, bottom;  // of the open list
    } cases[] = {
        {0, 2, 480, 400},      // fits below
        {-400, 5, 320, 120},   // no room below (80): above, where it fits
        {10, 40, 490, 0},      // fits nowhere: below, with more room than above
        {-50, 40, 1000, 470},  // fits nowhere: above, with more room than below
    };
    for (const Case& c : cases) {
        static_cast<RectTransform*>(dropdown->transform())->SetAnchoredPosition({0, c.y});
        dropdown->ClearOptions();
        // The options are written directly, without AddOptions, and Show builds its rows from what
        // it finds there.
        for (int i = 0; i < c.count; ++i) dropdown->options.emplace_back("Option " + std::to_string(i));
        dropdown->Show();
        auto* list = static_cast<RectTransform*>(dropdown->transform()->Find("Dropdown List"));
        ASSERT_NE(list, nullptr);
        EXPECT_FLOAT_EQ(list->worldRect().yMax(), c.top) << c.y << " " << c.count;
        EXPECT_FLOAT_EQ(list->worldRect().yMin(), c.bottom) << c.y << " " << c.count;
        dropdown->Hide();
        // Hide leaves the old list in place until the frame ends; without this frame the next Find
        // could return it instead of the new one.
        Engine::AdvanceFrames(1);  // and gone
    }
}

TEST_F(DropdownTest, TheWheelBringsTheLastOfManyOptionsIntoViewAndAClickChoosesIt) {
    dropdown->ClearOptions();
    for (int i = 0; i < 40; ++i) dropdown->options.emplace_back("Option " + std::to_string(i));
    EventSystem::Click({500, 500});
    ASSERT_TRUE(dropdown->IsExpanded());
    // The last of 40 rows. Unscrolled, its top is at 480 - 39 * 40 = -1080.
    auto* last =
        static_cast<RectTransform*>(dropdown->transform()->Find("Dropdown List/Content")->GetChild(39));
    EXPECT_LT(last->worldRect().yMax(), 0);  // far below the screen

    // The rows are 1600 pixels high in a view of 480, so they can move by 1120 at most. Scrolling
    // stops there, which puts the last row at y 0..40, where the click at 20 meets it.
    EventSystem::Scroll({500, 200}, {0, -40});  // down to the end of the list
    EXPECT_FLOAT_EQ(last->worldRect().yMin(), 0);
    EventSystem::Click({500, 20});
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->value(), 39);
    EXPECT_EQ(changes, std::vector<int>{39});
}

TEST_F(DropdownTest, ALongListOpensScrolledToTheSelectedOption) {
    dropdown->ClearOptions();
    for (int i = 0; i < 40; ++i) dropdown->options.emplace_back("Option " + std::to_string(i));
    dropdown->SetValueWithoutNotify(20);
    // Unscrolled, row 20 would have its top at 480 - 20 * 40 = -320. Bringing it to the top of the
    // list takes 800 of the 1120 pixels of scroll range, so the end of the list does not get in
    // the way.
    dropdown->Show();
    Transform* rows = dropdown->transform()->Find("Dropdown List/Content");
    // At the list's top, y 440..480.
    EXPECT_FLOAT_EQ(static_cast<RectTransform*>(rows->GetChild(20))->worldRect().yMax(), 480);
}

TEST_F(DropdownTest, ANonInteractableDropdownStaysClosed) {
    dropdown->interactable = false;
    // The same click that opens the list in the other tests.
    EventSystem::Click({500, 500});
    EXPECT_FALSE(dropdown->IsExpanded());
}

}  // namespace
}  // namespace engine

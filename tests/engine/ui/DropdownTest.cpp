#include "engine/ui/Dropdown.h"

#include <gtest/gtest.h>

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
    dropdown->SetValue(7);
    dropdown->SetValueWithoutNotify(0);
    EXPECT_EQ(changes, std::vector<int>{1});
    EXPECT_EQ(dropdown->value(), 0);
}

TEST_F(DropdownTest, ClearingTheOptionsResetsTheValueSilently) {
    dropdown->SetValue(1);
    dropdown->ClearOptions();
    EXPECT_EQ(dropdown->value(), 0);
    EXPECT_EQ(dropdown->captionText->text, "");
    dropdown->SetValue(1);  // nothing to choose from
    EXPECT_EQ(changes, std::vector<int>{1});
}

TEST_F(DropdownTest, AClickOpensTheListAndAClickOnAnOptionChoosesIt) {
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
    EventSystem::Click({900, 900});
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_TRUE(changes.empty());
    Engine::Tick(1.0 / 60);  // the list's objects are gone at the end of the frame
    EXPECT_EQ(dropdown->transform()->Find("Dropdown List"), nullptr);
}

TEST_F(DropdownTest, TheOpenListIsStyledLikeTheCaptionInTheListAndItemColours) {
    Text* caption = dropdown->captionText.Get();
    caption->color = Color::black();
    caption->fontSize = 31;
    caption->fontStyle = FontStyle::Bold;
    caption->alignment = TextAnchor::MiddleRight;
    auto* captionRect = static_cast<RectTransform*>(caption->transform());
    captionRect->SetAnchorMin({0, 0});
    captionRect->SetAnchorMax({1, 1});
    captionRect->SetOffsetMin({12, 0});
    captionRect->SetOffsetMax({-30, 0});
    dropdown->listColor = Color::red();
    dropdown->itemColor = Color::blue();
    dropdown->Show();

    Transform* list = dropdown->transform()->Find("Dropdown List");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetComponent<Image>()->color, Color::red());
    ASSERT_EQ(list->childCount(), 2);
    for (int i = 0; i < 2; ++i) {
        Transform* item = list->GetChild(i);
        EXPECT_EQ(item->GetComponent<Image>()->color, Color::blue());
        auto* label = item->Find("Item Label")->GetComponent<Text>();
        EXPECT_EQ(label->color, Color::black());
        EXPECT_EQ(label->fontSize, 31);
        EXPECT_EQ(label->fontStyle, FontStyle::Bold);
        EXPECT_EQ(label->alignment, TextAnchor::MiddleRight);
        Rect r = label->rectTransform()->worldRect();
        EXPECT_FLOAT_EQ(r.xMin(), 412);
        EXPECT_FLOAT_EQ(r.xMax(), 570);
    }
}

TEST_F(DropdownTest, ANonInteractableDropdownStaysClosed) {
    dropdown->interactable = false;
    EventSystem::Click({500, 500});
    EXPECT_FALSE(dropdown->IsExpanded());
}

}  // namespace
}  // namespace engine

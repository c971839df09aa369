#include "engine/window/WindowInput.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/device/Application.h"
#include "engine/device/DeviceProfile.h"
#include "engine/render/UIRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

// The default 1080 x 2340 phone in a 540 x 1170 window (half size), with a canvas at scale 1
// and one button at screen x 100..300, y 200..300, i.e. window x 50..150, y 1020..1070.
class WindowInputTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        DeviceProfile::Reset();
        Application::ClearRecords();
        renderer = std::make_unique<UIRenderer>();  // the canvases cover the phone's screen
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        GameObject* object = GameObject::Create("BtnShare", canvas->transform());
        auto* rect = object->AddComponent<RectTransform>();
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({0, 0});
        rect->SetPivot({0, 0});
        rect->SetAnchoredPosition({100, 200});
        rect->SetSizeDelta({200, 100});
        object->AddComponent<Image>();
        object->AddComponent<Button>()->onClick.AddListener([this] { ++clicks; });
    }
    void TearDown() override {
        Engine::Reset();
        renderer.reset();
        Application::ClearRecords();
    }
    void ClickAt(Vector2 windowPoint) {
        WindowInput::PointerDown(windowPoint, kWindow);
        WindowInput::PointerUp(windowPoint, kWindow);
    }

    static constexpr Vector2 kWindow{540, 1170};
    std::unique_ptr<UIRenderer> renderer;
    GameObject* canvas = nullptr;
    int clicks = 0;
};

TEST_F(WindowInputTest, AClickOnAButtonsPlaceInTheWindowInvokesItOnce) {
    ClickAt({100, 1045});
    EXPECT_EQ(clicks, 1);
}

TEST_F(WindowInputTest, PressesOutsideEveryWidgetOrReleasedElsewhereClickNothing) {
    ClickAt({400, 300});
    ClickAt({100, 1000});  // just above the button
    WindowInput::PointerDown({100, 1045}, kWindow);
    WindowInput::PointerUp({400, 300}, kWindow);  // dragged off before release
    EXPECT_EQ(clicks, 0);
}

TEST_F(WindowInputTest, EscapeIsTheBackKeyForTheNextFrame) {
    WindowInput::KeyDown(KeyCode::Escape);
    Engine::Tick(1.0 / 60);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
    Engine::Tick(1.0 / 60);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
}

TEST_F(WindowInputTest, TypingEditsTheFocusedFieldAndReturnEndsTheEdit) {
    GameObject* object = GameObject::Create("Field", canvas->transform());
    object->AddComponent<RectTransform>();
    object->AddComponent<Image>();
    auto* field = object->AddComponent<InputField>();
    std::string ended;
    field->onEndEdit.AddListener([&ended](const std::string& text) { ended = text; });
    field->ActivateInputField();
    WindowInput::TypeText("4é");
    WindowInput::KeyDown(KeyCode::Backspace);
    WindowInput::TypeText("5");
    WindowInput::KeyDown(KeyCode::Return);
    EXPECT_EQ(ended, "45");
    EXPECT_FALSE(field->isFocused());
}

TEST_F(WindowInputTest, TheWheelAndADragWithTheButtonHeldScrollTheListUnderThePointer) {
    // A list at screen x 0..1080, y 1000..2000 (window y 170..670) with content 3000 tall.
    GameObject* list = GameObject::Create("List", canvas->transform());
    auto* view = list->AddComponent<RectTransform>();
    view->SetAnchorMin({0, 0});
    view->SetAnchorMax({1, 0});
    view->SetPivot({0.5f, 0});
    view->SetAnchoredPosition({0, 1000});
    view->SetSizeDelta({0, 1000});
    list->AddComponent<Image>();
    GameObject* content = GameObject::Create("Content", list->transform());
    auto* rows = content->AddComponent<RectTransform>();
    rows->SetAnchorMin({0, 1});
    rows->SetAnchorMax({1, 1});
    rows->SetPivot({0.5f, 1});
    rows->SetSizeDelta({0, 3000});
    auto* scroll = list->AddComponent<ScrollRect>();
    scroll->content = rows;
    scroll->scrollSensitivity = 50;

    WindowInput::Scroll({270, 400}, kWindow, {0, -2});  // two notches towards the user
    EXPECT_FLOAT_EQ(rows->anchoredPosition().y, 100);
    WindowInput::Scroll({270, 1000}, kWindow, {0, -2});  // over the button, not the list
    EXPECT_FLOAT_EQ(rows->anchoredPosition().y, 100);

    WindowInput::PointerDown({270, 600}, kWindow);
    WindowInput::PointerMove({270, 500}, kWindow);  // up by 100 window points: 200 screen pixels
    WindowInput::PointerUp({270, 500}, kWindow);
    EXPECT_FLOAT_EQ(rows->anchoredPosition().y, 300);
}

// The window shows the phone at half size: a wobble of a few window pixels is twice as many of
// the screen's, and still a click.
TEST_F(WindowInputTest, ADragStartsAfterTenWindowPixelsHoweverSmallTheScreenShows) {
    GameObject* list = GameObject::Create("List", canvas->transform());
    RectTransform::Add(list, {0, 0}, {1, 0}, {0.5f, 0}, {0, 1000}, {0, 1000});  // window y 170..670
    list->AddComponent<Image>();
    GameObject* content = GameObject::Create("Content", list->transform());
    auto* rows = RectTransform::Add(content, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 3000});
    GameObject* row = GameObject::Create("Row", content->transform());
    RectTransform::Add(row, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 1000});
    row->AddComponent<Image>();
    int pressed = 0;
    row->AddComponent<Button>()->onClick.AddListener([&] { ++pressed; });
    list->AddComponent<ScrollRect>()->content = rows;

    WindowInput::PointerDown({270, 400}, kWindow);
    WindowInput::PointerMove({276, 406}, kWindow);  // 8.5 window points, 17 screen pixels
    WindowInput::PointerUp({276, 406}, kWindow);
    EXPECT_EQ(pressed, 1);
    EXPECT_FLOAT_EQ(rows->anchoredPosition().y, 0);

    WindowInput::PointerDown({270, 400}, kWindow);
    WindowInput::PointerMove({270, 388}, kWindow);  // 12 window points: a drag
    WindowInput::PointerUp({270, 388}, kWindow);
    EXPECT_EQ(pressed, 1);
    EXPECT_FLOAT_EQ(rows->anchoredPosition().y, 24);
}

// The keyboard alone: Tab to the button, Enter presses it; Escape is the back key.
TEST_F(WindowInputTest, TabAndEnterPressAButtonAndEscapeIsTheBackKey) {
    WindowInput::KeyDown(KeyCode::Return);  // nothing has the focus: only a key
    EXPECT_EQ(clicks, 0);
    WindowInput::KeyDown(KeyCode::Tab);
    WindowInput::KeyDown(KeyCode::Return);
    WindowInput::KeyDown(KeyCode::Space);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Return));
    WindowInput::KeyDown(KeyCode::Escape);
    Engine::Tick(1.0 / 60);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
}

TEST_F(WindowInputTest, ClosingTheWindowAsksTheApplicationToQuit) {
    WindowInput::CloseRequested();
    EXPECT_TRUE(Application::isQuitRequested());
}

}  // namespace
}  // namespace engine

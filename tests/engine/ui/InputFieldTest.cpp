/*
 * Checks the life of an edit in an InputField: a click gives it the focus, typed text reaches it
 * through EventSystem, and a submit or a press elsewhere ends the edit. The fixture builds one
 * field with a label and a limit of five characters, and logs both of its events in vectors, so
 * that tests can check how often each fired as well as with what text.
 */
#include "engine/ui/InputField.h"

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

class InputFieldTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        Canvas::SetScreenSource([] { return Canvas::ScreenInfo{1000, 1000, 0}; });
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        GameObject* object = GameObject::Create("Name", canvas->transform());
        object->AddComponent<RectTransform>();  // 450..550 on both axes
        object->AddComponent<Image>();
        field = object->AddComponent<InputField>();
        GameObject* label = GameObject::Create("Text", object->transform());
        label->AddComponent<RectTransform>();
        field->textComponent = label->AddComponent<Text>();
        field->characterLimit = 5;
        field->onValueChanged.AddListener([this](const std::string& t) { changes.push_back(t); });
        field->onEndEdit.AddListener([this](const std::string& t) { ends.push_back(t); });
    }
    void TearDown() override {
        Engine::Reset();  // the listeners capture this fixture
        Canvas::SetScreenSource({});
    }

    InputField* field = nullptr;
    std::vector<std::string> changes, ends;
};

TEST_F(InputFieldTest, TypedTextGoesToTheClickedFieldUpToItsLimit) {
    // Nothing has the focus yet, so this text must not turn up in the field later.
    EventSystem::TypeText("ignored");
    EventSystem::Click({500, 500});
    EXPECT_TRUE(field->isFocused());
    EventSystem::TypeText("ab");
    // Two characters are there already, so just "cde" of these five fits. The change event fires
    // once per call with the whole text, not once per character.
    EventSystem::TypeText("cdefg");
    EXPECT_EQ(field->text(), "abcde");
    EXPECT_EQ(field->textComponent->text, "abcde");
    EXPECT_EQ(changes, (std::vector<std::string>{"ab", "abcde"}));
}

TEST_F(InputFieldTest, EditingEndsOnSubmitOrAPressElsewhere) {
    EventSystem::Click({500, 500});
    EventSystem::TypeText("ab");
    EventSystem::Submit();
    EXPECT_FALSE(field->isFocused());
    EventSystem::Click({500, 500});
    // The second edit types nothing, yet leaving it still reports an end, with the "ab" kept from
    // the first.
    EventSystem::Click({10, 10});
    EXPECT_EQ(ends, (std::vector<std::string>{"ab", "ab"}));
}

}  // namespace
}  // namespace engine

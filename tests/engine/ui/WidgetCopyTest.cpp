/*
 * Checks what Object::Instantiate carries over when a list row with widgets is copied. The fixture
 * builds a template whose Row component refers to widgets inside its own tree and to one label
 * outside it. The tests then copy a component, get its counterpart on the new object, and compare
 * state, references and listeners with the template. References into the tree must lead to the
 * copied widgets, those leading out of it must stay, and listeners must not come along.
 */
#include "engine/ui/Toggle.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

// A list row as the screens build them: labels and a switch reached through references.
class Row : public Component {
    ENGINE_COMPONENT(Row)

public:
    Row() = default;
    // A memberwise copy: a Ref field added to this class is carried over without a change here.
    Row(const Row&) = default;

    Ref<Text> TxtName;
    Ref<Toggle> Switch;
    Ref<Image> Badge;
    // Set to a label that is not below the row, to tell references that must be redirected from
    // one that must not.
    Ref<Text> Outside;
};

class WidgetCopyTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        GameObject* list = GameObject::Create("List");
        list->AddComponent<RectTransform>();
        outside = GameObject::Create("Title", list->transform())->AddComponent<Text>("Markets");

        GameObject* object = GameObject::Create("ItemMarket", list->transform());
        auto* rect = object->AddComponent<RectTransform>();
        rect->SetAnchoredPosition({5, -40});
        rect->SetSizeDelta({300, 40});
        template_ = object->AddComponent<Row>();
        template_->Switch = object->AddComponent<Toggle>();
        // A toggle starts on, so off is a state the copy can have only by taking it over.
        template_->Switch->SetIsOnWithoutNotify(false);
        // Does nothing when called; it is there to be counted, so that a copy without listeners
        // differs from its original.
        template_->Switch->onValueChanged.AddListener([](bool) {});

        GameObject* badge = GameObject::Create("Badge", object->transform());
        badge->AddComponent<RectTransform>();
        template_->Badge = badge->AddComponent<Image>();
        template_->Badge->SetColor(Color::red());
        // The same image is now referred to by two components, Row and Toggle. After copying, both
        // references must again meet in one image, the copied one.
        template_->Switch->graphic = template_->Badge.Get();

        GameObject* name = GameObject::Create("Name", object->transform());
        name->AddComponent<RectTransform>();
        template_->TxtName = name->AddComponent<Text>("<b>Day</b>");
        template_->TxtName->fontSize = 30;
        template_->Outside = outside;
    }

    Row* template_ = nullptr;
    Text* outside = nullptr;
};

TEST_F(WidgetCopyTest, ACopiedRowKeepsItsWidgetStateAndPointsIntoItself) {
    // Instantiate is given a component but copies its whole object with the children, and returns
    // the matching component of the copy.
    Row* copy = Object::Instantiate(template_, template_->transform()->parent());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, template_);

    // Being below the copy's transform rules out a reference that still leads to the template's
    // label.
    EXPECT_TRUE(copy->TxtName->transform()->IsChildOf(copy->transform()));
    EXPECT_EQ(copy->TxtName->text, "<b>Day</b>");
    EXPECT_EQ(copy->TxtName->fontSize, 30);
    EXPECT_EQ(copy->Switch.Get(), copy->GetComponent<Toggle>());
    EXPECT_FALSE(copy->Switch->isOn());
    EXPECT_EQ(copy->Switch->graphic.Get(), copy->Badge.Get());
    EXPECT_EQ(copy->Badge->color(), Color::red());
    EXPECT_EQ(copy->Outside.Get(), outside) << "a reference out of the row stays";

    // The cast shows that the copy has a RectTransform and not some plainer transform, and it
    // gives access to the placement set in the fixture.
    auto* rect = dynamic_cast<RectTransform*>(copy->transform());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->anchoredPosition(), Vector2(5, -40));
    EXPECT_EQ(rect->sizeDelta(), Vector2(300, 40));
}

TEST_F(WidgetCopyTest, ACopyHasNoneOfTheOriginalsListeners) {
    Row* copy = Object::Instantiate(template_, template_->transform()->parent());
    EXPECT_EQ(copy->Switch->onValueChanged.GetListenerCount(), 0u);
    EXPECT_EQ(template_->Switch->onValueChanged.GetListenerCount(), 1u);
    // Writes to the copy and reads the template, to show that the two labels share no text.
    copy->TxtName->text = "changed";
    EXPECT_EQ(template_->TxtName->text, "<b>Day</b>");
}

TEST_F(WidgetCopyTest, ACopiedTriggerHasItsOwnEntries) {
    auto* trigger = template_->gameObject()->AddComponent<EventTrigger>();
    // The list holds shared pointers, so copying the pointers alone would leave both triggers
    // editing one entry. Hence the check below that the entry is a different object with the same
    // eventID and no listeners.
    auto entry = std::make_shared<EventTrigger::Entry>();
    entry->eventID = EventTriggerType::PointerDown;
    entry->callback.AddListener([](BaseEventData*) {});
    trigger->triggers.push_back(entry);

    auto* copy = Object::Instantiate(trigger, nullptr);
    ASSERT_EQ(copy->triggers.size(), 1u);
    EXPECT_NE(copy->triggers[0], entry);
    EXPECT_EQ(copy->triggers[0]->eventID, EventTriggerType::PointerDown);
    EXPECT_EQ(copy->triggers[0]->callback.GetListenerCount(), 0u);
}

TEST_F(WidgetCopyTest, ACopiedDropdownKeepsItsOptionsAndCaption) {
    auto* dropdown = template_->gameObject()->AddComponent<Dropdown>();
    // Refers to the label that the template's Row also names, so the copied caption can be checked
    // against the copied Row.
    dropdown->captionText = template_->TxtName.Get();
    dropdown->AddOptions(std::vector<std::string>{"2024", "2023"});
    // Picks the second option, because index 0 could also be the value of a dropdown that was not
    // copied properly.
    dropdown->SetValueWithoutNotify(1);
    auto* copy = Object::Instantiate(dropdown, nullptr);
    EXPECT_EQ(copy->value(), 1);
    EXPECT_EQ(copy->options.size(), 2u);
    EXPECT_EQ(copy->captionText.Get(), copy->GetComponent<Row>()->TxtName.Get());
}

}  // namespace
}  // namespace engine

/*
 * Builds small widget trees and compares the plain text that TextView makes of them, line by line.
 * The helpers below create the objects, and TextViewHint roles steer how a subtree is read: as a
 * row, a badge, a box, a covering screen, or not at all. The static Render gives the text at once,
 * while an instance keeps the last view and its Update tells whether the text became different.
 * The fixture starts from a reset engine with one canvas.
 */
#include "engine/ui/TextView.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextViewHint.h"
#include "engine/ui/Toggle.h"

namespace engine {
namespace {

// A null parent makes a root object, which is how the canvases are built.
GameObject* Make(const char* name, GameObject* parent) {
    GameObject* object = GameObject::Create(name, parent ? parent->transform() : nullptr);
    object->AddComponent<RectTransform>();
    return object;
}

Text* Label(const char* name, GameObject* parent, const char* text) {
    return Make(name, parent)->AddComponent<Text>(text);
}

// The caption is a separate Text child. The view must fold it into the brackets, as in [Ok], and
// not print it on a line of its own.
Button* ButtonWith(const char* name, GameObject* parent, const char* label) {
    GameObject* object = Make(name, parent);
    Label("Text", object, label);
    return object->AddComponent<Button>();
}

// Builds a list row with three label columns and a badge. The badge starts inactive, so a test
// that wants NEW in the view has to find the Badge child and activate it.
GameObject* Row(GameObject* parent, const char* result, const char* name, const char* last, bool on) {
    GameObject* row = Make("Row", parent);
    row->AddComponent<TextViewHint>(TextViewRole::Row);
    row->AddComponent<Toggle>()->SetIsOnWithoutNotify(on);
    Label("Result", row, result);
    Label("Name", row, name);
    Label("Last", row, last);
    GameObject* badge = Make("Badge", row);
    badge->AddComponent<TextViewHint>(TextViewRole::Badge);
    Label("Text", badge, "NEW");
    badge->SetActive(false);
    return row;
}

class TextViewTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::Reset();
        canvas = Make("Canvas", nullptr);
        canvas->AddComponent<Canvas>();
    }
    void TearDown() override { Engine::Reset(); }

    GameObject* canvas = nullptr;
};

// Columns line up across the rows of a list. Silver Bay is padded to the 18 characters of Harbor
// Day Evening, with 2 spaces between columns. The empty Last of the second row still takes the 9
// characters of LAST - 12, so 2 + 9 + 2 = 13 spaces come before NEW. Markup, blank lines and outer
// spaces are dropped, and line breaks inside a button or a row label become spaces.
TEST_F(TextViewTest, ReadsLabelsWidgetsAndRowsAsAPersonDoes) {
    Label("Title", canvas, "<b>My</b> Markets\n\n  second line  ");
    ButtonWith("Share", canvas, "Monthly\nReport");
    Make("Cover", canvas)->AddComponent<Button>();  // no label: nothing to read
    GameObject* list = Make("List", canvas);
    Row(list, "45", "Silver\nBay", "LAST - 12", true);
    GameObject* second = Row(list, "-", "Harbor Day Evening", "", false);
    second->transform()->Find("Badge")->gameObject()->SetActive(true);
    // Three ways to be left out follow: a Skip hint, a group with alpha 0 and a disabled Text.
    // None of them may leave even an empty line.
    Label("Clock", canvas, "10:15:02 AM")->gameObject()->AddComponent<TextViewHint>(TextViewRole::Skip);
    Label("Faded", canvas, "gone")->gameObject()->AddComponent<CanvasGroup>()->alpha = 0;
    Label("Off", canvas, "unseen")->SetEnabled(false);
    GameObject* years = Make("Years", canvas);
    auto* dropdown = years->AddComponent<Dropdown>();
    // The caption label lies inside the dropdown, yet the chosen option must appear once, as
    // <2024>.
    dropdown->captionText = Label("Label", years, "");
    dropdown->AddOptions(std::vector<std::string>{"2024", "2023"});
    Make("Follow", canvas)->AddComponent<Toggle>()->SetIsOnWithoutNotify(false);

    EXPECT_EQ(TextView::Render(),
              "My Markets\n"
              "second line\n"
              "[Monthly Report]\n"
              "[x]  45  Silver Bay          LAST - 12\n"
              "[ ]  -   Harbor Day Evening             NEW\n"
              "<2024>\n"
              "[ ]\n");
}

TEST_F(TextViewTest, AScreenHidesWhatLiesUnderItAndABoxIsFramed) {
    Label("Board", canvas, "My Markets");
    GameObject* overlay = Make("Overlay", nullptr);
    // The high order puts the overlay above the board, which is what lets the Screen role in it
    // hide the board.
    overlay->AddComponent<Canvas>()->sortingOrder = 100;
    GameObject* loader = Make("Loader", overlay);
    loader->AddComponent<TextViewHint>(TextViewRole::Screen);
    Label("Message", loader, "Connecting");
    EXPECT_EQ(TextView::Render(), "Connecting\n");

    // With the Screen object inactive the board must come back, since a Box is drawn below it
    // without hiding it. The frame fits its longest line: Cannot connect has 14 characters, plus a
    // space on either side, so 16 dashes.
    loader->SetActive(false);
    GameObject* panel = Make("Panel", overlay);
    panel->AddComponent<TextViewHint>(TextViewRole::Box);
    Label("Title", panel, "Alert");
    Label("Content", panel, "Cannot connect");
    GameObject* buttons = Make("Buttons", panel);
    buttons->AddComponent<TextViewHint>(TextViewRole::Row);
    ButtonWith("Left", buttons, "Retry");
    ButtonWith("Right", buttons, "Ok");
    EXPECT_EQ(TextView::Render(),
              "My Markets\n"
              "+----------------+\n"
              "| Alert          |\n"
              "| Cannot connect |\n"
              "| [Retry]  [Ok]  |\n"
              "+----------------+\n");
}

// The escape sequences are wrapped around pieces of the text and must not count towards the column
// widths. The lone row has an empty Last, so that column takes no room and just 2 spaces stand
// before NEW.
TEST_F(TextViewTest, InColourOnlyTheLookChanges) {
    Label("Title", canvas, "Alert")->fontStyle = FontStyle::Bold;
    ButtonWith("Ok", canvas, "Ok");
    Row(canvas, "45", "Silver Bay", "", true)->transform()->Find("Badge")->gameObject()->SetActive(true);
    EXPECT_EQ(TextView::Render(true),
              "\x1b[1mAlert\x1b[0m\n"
              "\x1b[1;36m[Ok]\x1b[0m\n"
              "\x1b[32m[x]\x1b[0m  45  Silver Bay  \x1b[1;7mNEW\x1b[0m\n");
}

TEST_F(TextViewTest, AnInstanceSaysWhenTheViewChanged) {
    Text* label = Label("Title", canvas, "Loading");
    TextView view;
    // The first call reports a change because nothing was rendered before; the next one finds the
    // same text and reports none.
    EXPECT_TRUE(view.Update());
    EXPECT_EQ(view.view(), "Loading\n");
    EXPECT_FALSE(view.Update());
    label->text = "Connecting";
    EXPECT_TRUE(view.Update());
    EXPECT_EQ(view.view(), "Connecting\n");
    // Values read without a change of the tree's shape count too.
    GameObject* row = Row(canvas, "45", "Silver Bay", "", true);
    EXPECT_TRUE(view.Update());
    row->GetComponent<Toggle>()->SetIsOnWithoutNotify(false);
    EXPECT_TRUE(view.Update());
    EXPECT_EQ(view.view(), "Connecting\n[ ]  45  Silver Bay\n");
    // A new group alters the tree but not the text, so no change is reported until its alpha drops
    // to 0 and the row disappears.
    auto* group = row->AddComponent<CanvasGroup>();
    EXPECT_FALSE(view.Update());
    group->alpha = 0;
    EXPECT_TRUE(view.Update());
    EXPECT_EQ(view.view(), "Connecting\n");
}

// A clock the view leaves out ticks every second: the view stays as it is without reading every
// label again, and still sees a label it shows change after many such ticks.
TEST_F(TextViewTest, ChangesToValuesTheViewLeavesOutAreNoChange) {
    Text* title = Label("Title", canvas, "Board");
    Row(canvas, "45", "Silver Bay", "", true);
    GameObject* clockObject = Make("Clock", canvas);
    // The hint sits on the parent of the ticking label, so it has to cover the children as well.
    clockObject->AddComponent<TextViewHint>(TextViewRole::Skip);
    Text* clock = Label("Text", clockObject, "10:00:00");
    TextView view;
    ASSERT_TRUE(view.Update());
    clock->text = "10:00:01";
    EXPECT_FALSE(view.Update());
    for (int second = 2; second < 200; ++second) clock->text = "10:00:" + std::to_string(second);
    EXPECT_FALSE(view.Update());
    // The one change that matters is made before 200 ticks that do not, so it must not get lost
    // behind them.
    title->text = "My board";
    for (int second = 0; second < 200; ++second) clock->text = "10:01:" + std::to_string(second);
    EXPECT_TRUE(view.Update());
    EXPECT_EQ(view.view(), "My board\n[x]  45  Silver Bay\n");
    // The title goes away from its shown value and back between two updates. What counts is the
    // resulting text, not the number of writes.
    title->text = "Board";
    title->text = "My board";
    EXPECT_FALSE(view.Update());
}

}  // namespace
}  // namespace engine

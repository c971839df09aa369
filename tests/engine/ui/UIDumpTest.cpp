/*
 * Checks the indented text that UIDump writes for a widget tree, and when a kept dump reports that
 * this text changed. The first test compares the dump of a single canvas with the exact expected
 * lines. The rest run a table: each case builds a fresh Screen, applies one change, and compares
 * the answer of Update with the expected flag. A fresh DumpScreen serves there as the reference
 * for the kept text.
 */
#include "engine/ui/UIDump.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {
namespace {

// Pass null as the parent to get a root object, as the canvases need.
GameObject* Make(const char* name, GameObject* parent) {
    GameObject* object = GameObject::Create(name, parent ? parent->transform() : nullptr);
    object->AddComponent<RectTransform>();
    return object;
}

// Children are indented by two more spaces than their parent. Unlike a view meant for reading, the
// dump keeps the markup and escapes quotes and line breaks, so that a text stays on one line.
// Hidden is inactive and goes missing together with its child, whereas Muted keeps its line and
// loses just its text, because there the component is disabled and not the object.
TEST(UIDump, ShowsTheActiveTreeWithWhatItsWidgetsShow) {
    Engine::Reset();
    GameObject* canvas = Make("Canvas", nullptr);
    canvas->AddComponent<Canvas>();
    GameObject* dialog = Make("Dialog", canvas);
    dialog->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Make("Title", dialog)->AddComponent<Text>("<b>Alert</b> \"now\"\nsecond line");
    Make("Row", dialog)->AddComponent<Toggle>()->SetIsOnWithoutNotify(false);
    GameObject* years = Make("Years", dialog);
    auto* dropdown = years->AddComponent<Dropdown>();
    dropdown->captionText = Make("Label", years)->AddComponent<Text>();
    dropdown->AddOptions(std::vector<std::string>{"2024", "2023"});
    Make("Name", dialog)->AddComponent<InputField>()->SetText("guest");
    Make("Ok", dialog)->AddComponent<Button>()->interactable = false;
    GameObject* hidden = Make("Hidden", dialog);
    Make("Inside", hidden);
    hidden->SetActive(false);
    Make("Muted", dialog)->AddComponent<Text>("unseen")->SetEnabled(false);

    EXPECT_EQ(UIDump::Dump(*canvas),
              "Canvas\n"
              "  Dialog alpha=0.50\n"
              "    Title text=\"<b>Alert</b> \\\"now\\\"\\nsecond line\"\n"
              "    Row toggle=off\n"
              "    Years dropdown=0:\"2024\"\n"
              "      Label text=\"2024\"\n"
              "    Name input=\"guest\"\n"
              "    Ok disabled\n"
              "    Muted\n");
    // The canvas is the one root on the screen, so both ways of dumping must agree.
    EXPECT_EQ(UIDump::DumpScreen(), UIDump::Dump(*canvas));
}

// A screen of two root canvases with one of each widget, for the kept dump.
struct Screen {
    // Resetting the engine here gives every case the same starting tree, whatever the case before
    // it changed.
    Screen() {
        Engine::Reset();
        GameObject* back = Make("Back", nullptr);
        // Kept so that a case can raise its order above that of Front, which swaps the two trees
        // in the dump.
        backCanvas = back->AddComponent<Canvas>();
        GameObject* front = Make("Front", nullptr);
        front->AddComponent<Canvas>();
        dialog = Make("Dialog", front);
        group = dialog->AddComponent<CanvasGroup>();
        title = Make("Title", dialog)->AddComponent<Text>("Hello");
        toggle = Make("Row", dialog)->AddComponent<Toggle>();
        GameObject* years = Make("Years", dialog);
        dropdown = years->AddComponent<Dropdown>();
        dropdown->AddOptions(std::vector<std::string>{"2024", "2023"});
        input = Make("Name", dialog)->AddComponent<InputField>();
        button = Make("Ok", dialog)->AddComponent<Button>();
        // Gives the table something visible to change, a colour, that the dump does not write out.
        badge = Make("Badge", back)->AddComponent<Image>();
    }
    Canvas* backCanvas;
    GameObject* dialog;
    CanvasGroup* group;
    Text* title;
    Toggle* toggle;
    Dropdown* dropdown;
    InputField* input;
    Button* button;
    Image* badge;
};

struct KeptDumpCase {
    const char* name;
    std::function<void(Screen&)> change;
    bool shows;  // whether the dump says something else afterwards
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// KeptDumpCase. It makes a failure show the name of the case.
void PrintTo(const KeptDumpCase& c, std::ostream* os) {
    *os << c.name;
}

class KeptDump : public testing::TestWithParam<KeptDumpCase> {};

// The first two updates set the baseline: one that reports the initial text, one that settles.
// Only then is the change applied, so the third answer is due to it alone.
TEST_P(KeptDump, ChangesWhenWhatItShowsChangesAndOnlyThen) {
    Screen screen;
    UIDump dump;
    EXPECT_TRUE(dump.Update());
    EXPECT_FALSE(dump.Update());
    GetParam().change(screen);
    EXPECT_EQ(dump.Update(), GetParam().shows);
    // Guards against a stale text: even when Update reports no change, what it kept must equal a
    // dump made from scratch.
    EXPECT_EQ(dump.screen(), UIDump::DumpScreen());
    // A change is reported once and then counts as seen.
    EXPECT_FALSE(dump.Update());
}

// Several cases write a public field directly, such as the text of options[0], with no setter call
// on the widget in between, and the change must be noticed all the same. Setters that notify no
// listener must be noticed too. The last argument turns the case name into the test name, so names
// have to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Changes, KeptDump,
    testing::Values(
        KeptDumpCase{"Nothing", [](Screen&) {}, false},
        KeptDumpCase{"ATextsText", [](Screen& s) { s.title->text = "Bye"; }, true},
        KeptDumpCase{"AToggle", [](Screen& s) { s.toggle->SetIsOnWithoutNotify(false); }, true},
        KeptDumpCase{"ADropdownsValue", [](Screen& s) { s.dropdown->SetValueWithoutNotify(1); }, true},
        KeptDumpCase{"TheShownOptionsText", [](Screen& s) { s.dropdown->options[0].text = "2025"; }, true},
        KeptDumpCase{"AnInputsText", [](Screen& s) { s.input->SetTextWithoutNotify("guest"); }, true},
        KeptDumpCase{"AButtonsInteractable", [](Screen& s) { s.button->interactable = false; }, true},
        KeptDumpCase{"AGroupsAlpha", [](Screen& s) { s.group->alpha = 0.5f; }, true},
        KeptDumpCase{"AGroupThatStopsInteraction", [](Screen& s) { s.group->interactable = false; }, true},
        KeptDumpCase{"TheOrderOfTheLayers", [](Screen& s) { s.backCanvas->sortingOrder = 1; }, true},
        KeptDumpCase{"AnObjectsName", [](Screen& s) { s.dialog->SetName("Alert"); }, true},
        KeptDumpCase{"AnObjectsActiveFlag", [](Screen& s) { s.dialog->SetActive(false); }, true},
        KeptDumpCase{"ANewObject", [](Screen& s) { Make("Extra", s.dialog); }, true},
        KeptDumpCase{"ADisabledText", [](Screen& s) { s.title->SetEnabled(false); }, true},
        KeptDumpCase{"AColourTheDumpDoesNotShow", [](Screen& s) { s.badge->SetColor(Color(1, 0, 0, 1)); },
                     false}),
    [](const testing::TestParamInfo<KeptDumpCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine

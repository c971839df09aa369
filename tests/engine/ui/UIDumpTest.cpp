#include "engine/ui/UIDump.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {
namespace {

GameObject* Make(const char* name, GameObject* parent) {
    GameObject* object = GameObject::Create(name, parent ? parent->transform() : nullptr);
    object->AddComponent<RectTransform>();
    return object;
}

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
    EXPECT_EQ(UIDump::DumpScreen(), UIDump::Dump(*canvas));
}

}  // namespace
}  // namespace engine

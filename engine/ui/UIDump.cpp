#include "engine/ui/UIDump.h"

#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {

namespace {

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

template <class T>
T* Enabled(const GameObject& object) {
    for (T* component : object.GetComponents<T>())
        if (component->enabled()) return component;
    return nullptr;
}

void DumpObject(const GameObject& object, int depth, std::string& out) {
    if (!object.activeSelf()) return;
    out.append(depth * 2, ' ');
    out += object.name();
    bool disabled = false;
    if (auto* text = Enabled<Text>(object)) out += " text=" + Quoted(text->text);
    if (auto* input = Enabled<InputField>(object)) {
        out += " input=" + Quoted(input->text());
        disabled = disabled || !input->IsInteractable();
    }
    if (auto* toggle = Enabled<Toggle>(object)) {
        out += toggle->isOn() ? " toggle=on" : " toggle=off";
        disabled = disabled || !toggle->IsInteractable();
    }
    if (auto* dropdown = Enabled<Dropdown>(object)) {
        int value = dropdown->value();
        bool shown = value >= 0 && value < static_cast<int>(dropdown->options.size());
        out +=
            " dropdown=" + std::to_string(value) + ":" + Quoted(shown ? dropdown->options[value].text : "");
        disabled = disabled || !dropdown->IsInteractable();
    }
    if (auto* button = Enabled<Button>(object)) disabled = disabled || !button->IsInteractable();
    if (disabled) out += " disabled";
    if (auto* group = Enabled<CanvasGroup>(object); group && group->alpha != 1) {
        char alpha[32];
        std::snprintf(alpha, sizeof alpha, " alpha=%.2f", group->alpha);
        out += alpha;
    }
    out += '\n';
    for (const auto& child : object.children()) DumpObject(*child, depth + 1, out);
}

}  // namespace

std::string UIDump::Dump(const GameObject& root) {
    std::string out;
    DumpObject(root, 0, out);
    return out;
}

std::string UIDump::DumpScreen() {
    std::string out;
    for (Canvas* canvas : Canvas::Layers())
        if (canvas->isRootCanvas()) out += Dump(*canvas->gameObject());
    return out;
}

}  // namespace engine

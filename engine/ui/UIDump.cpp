/*
 * Writes the active objects of a tree as text, one line each, indented by depth, with the name
 * followed by the state of its label, widgets and group. DumpObject does the walk for both Dump
 * and DumpScreen, and given a Shown it also records each value that it prints or that decides what
 * it prints. Update uses that record to skip the work while nothing differs. The record points
 * into the tree, so the hierarchy version is compared before the pointers are followed.
 */
#include "engine/ui/UIDump.h"

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/ShownValues.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {

namespace {

// Escaping line feeds keeps an object on one line, and escaping quotes and backslashes leaves the
// closing quote clear: a"b becomes "a\"b".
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
    for (const auto& component : object.components())
        if (auto* t = ComponentCast<T>(component.get()); t && t->enabled()) return t;
    return nullptr;
}

// Returns a reference, so the empty caption for a choice outside the options has to be a static
// string that outlives the call.
const std::string& DropdownCaption(const Dropdown& dropdown) {
    static const std::string none;
    const int value = dropdown.value();
    return value >= 0 && value < static_cast<int>(dropdown.options.size()) ? dropdown.options[value].text
                                                                           : none;
}

}  // namespace

// What a dump showed, besides the tree's shape: each value as it was then. Every field that can
// change what the dump says without a change of shape is here.
struct UIDump::Shown {
    std::vector<Canvas*> layers;
    std::vector<std::pair<const Text*, std::string>> texts;
    std::vector<std::pair<const InputField*, std::string>> inputs;
    std::vector<std::pair<const Toggle*, bool>> toggles;
    std::vector<std::tuple<const Dropdown*, int, std::string>> dropdowns;
    // The widget's own flag, not the result of IsInteractable; what the groups add to that result
    // is watched through `groups`.
    std::vector<std::pair<const Selectable*, bool>> interactable;
    std::vector<std::tuple<const CanvasGroup*, float, bool, bool>> groups;

    // Labels, toggles and text fields are compared only after one of those read changed.
    ShownValues::Reading values;

    // Also gives `values` the current version, so it must come before the reading: a change during
    // the dump then still counts.
    void Clear() { *this = Shown{}; }

    // Labels go in by the address of their text, fields and toggles by their own, to match what
    // ShownValues::Changed is given.
    void Index() {
        std::vector<const void*> read;
        for (const auto& entry : texts) read.push_back(&entry.first->text);
        for (const auto& entry : inputs) read.push_back(entry.first);
        for (const auto& entry : toggles) read.push_back(entry.first);
        values.Set(std::move(read));
    }

    // Takes disabled groups as well, unlike the printed alpha, which comes from an enabled one.
    void AddGroups(const GameObject& object) {
        for (const auto& component : object.components())
            if (auto* group = ComponentCast<CanvasGroup>(component.get()))
                groups.emplace_back(group, group->alpha, group->interactable, group->ignoreParentGroups);
    }

    bool Same() const {
        if (Canvas::Layers() != layers) return false;
        for (const auto& [dropdown, value, caption] : dropdowns)
            if (dropdown->value() != value || DropdownCaption(*dropdown) != caption) return false;
        for (const auto& [widget, on] : interactable)
            if (widget->interactable != on) return false;
        // Alpha is compared exactly though two decimals are printed: going from 0.501 to 0.502
        // makes a new dump, but both print 0.50 and Update still returns false.
        for (const auto& [group, alpha, on, alone] : groups)
            if (group->alpha != alpha || group->interactable != on || group->ignoreParentGroups != alone)
                return false;
        if (values.Unchanged()) return true;
        for (const auto& [text, shown] : texts)
            if (text->text != shown) return false;
        for (const auto& [input, shown] : inputs)
            if (input->text() != shown) return false;
        for (const auto& [toggle, on] : toggles)
            if (toggle->isOn() != on) return false;
        // A change was counted, yet each value reads as before; without this the next call would
        // compare them all again.
        values.Seen();
        return true;
    }
};

void UIDump::DumpObject(const GameObject& object, int depth, std::string& out, Shown* shown) {
    // Its children are left out too, as the walk does not go below it.
    if (!object.activeSelf()) return;
    out.append(depth * 2, ' ');
    out += object.name();
    bool disabled = false;
    // Shared by all the widgets on the object: one that does not react is enough for a single "
    // disabled", written after their states.
    auto widget = [&](const Selectable& selectable) {
        disabled = disabled || !selectable.IsInteractable();
        if (shown) shown->interactable.emplace_back(&selectable, selectable.interactable);
    };
    if (auto* text = Enabled<Text>(object)) {
        out += " text=" + Quoted(text->text);
        if (shown) shown->texts.emplace_back(text, text->text);
    }
    if (auto* input = Enabled<InputField>(object)) {
        out += " input=" + Quoted(input->text());
        widget(*input);
        if (shown) shown->inputs.emplace_back(input, input->text());
    }
    if (auto* toggle = Enabled<Toggle>(object)) {
        out += toggle->isOn() ? " toggle=on" : " toggle=off";
        widget(*toggle);
        if (shown) shown->toggles.emplace_back(toggle, toggle->isOn());
    }
    if (auto* dropdown = Enabled<Dropdown>(object)) {
        out += " dropdown=" + std::to_string(dropdown->value()) + ":" + Quoted(DropdownCaption(*dropdown));
        widget(*dropdown);
        if (shown) shown->dropdowns.emplace_back(dropdown, dropdown->value(), DropdownCaption(*dropdown));
    }
    // A button has no state of its own to print and shows only through " disabled"; its label
    // appears on the line of the object that holds it.
    if (auto* button = Enabled<Button>(object)) widget(*button);
    if (disabled) out += " disabled";
    if (auto* group = Enabled<CanvasGroup>(object); group && group->alpha != 1) {
        char alpha[32];
        std::snprintf(alpha, sizeof alpha, " alpha=%.2f", group->alpha);
        out += alpha;
    }
    // Recorded even at alpha 1, when nothing is printed, so that a later fade is noticed.
    if (shown) shown->AddGroups(object);
    out += '\n';
    for (const auto& child : object.children()) DumpObject(*child, depth + 1, out, shown);
}

std::string UIDump::Dump(const GameObject& root) {
    std::string out;
    DumpObject(root, 0, out, nullptr);
    return out;
}

std::string UIDump::DumpScreen() {
    return DumpScreen(nullptr);
}

std::string UIDump::DumpScreen(Shown* shown) {
    std::string out;
    const auto layers = Canvas::Layers();
    if (shown) shown->layers = layers;
    for (Canvas* canvas : layers) {
        if (!canvas->isRootCanvas()) continue;
        // Groups above a root canvas still decide whether its widgets take input.
        if (shown)
            for (const GameObject* o = canvas->gameObject()->parent(); o; o = o->parent())
                shown->AddGroups(*o);
        DumpObject(*canvas->gameObject(), 0, out, shown);
    }
    return out;
}

UIDump::UIDump() : m_shown(std::make_unique<Shown>()) {}
// Stays in this file because deleting Shown needs its full definition.
UIDump::~UIDump() = default;

bool UIDump::Update() {
    if (m_version == GameObject::hierarchyVersion() && m_shown->Same()) return false;
    m_shown->Clear();
    std::string screen = DumpScreen(m_shown.get());
    // Needs the lists that DumpScreen has just filled; before it, `values` would watch nothing.
    m_shown->Index();
    m_version = GameObject::hierarchyVersion();
    // The record and version are already renewed here, so a change that does not show in the text
    // is not examined again.
    if (screen == m_screen) return false;
    m_screen = std::move(screen);
    return true;
}

}  // namespace engine

/*
 * Lays out a centred row in two passes: the first adds up the widths, the second places the
 * children from the left edge. It runs on enabling and then from a frame hook until disabled.
 */
#include "engine/ui/HorizontalLayoutGroup.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void HorizontalLayoutGroup::OnEnable() {
    SetLayout();
    m_layoutPass = Engine::AddFrameHook(FramePhase::LateUpdate, [this] { SetLayout(); });
}

void HorizontalLayoutGroup::OnDisable() {
    // The hook's lambda captures this, so it must not outlive the component.
    Engine::RemoveFrameHook(m_layoutPass);
    m_layoutPass = 0;
}

void HorizontalLayoutGroup::SetLayout() {
    std::vector<RectTransform*> placed;
    float width = 0;
    for (const auto& child : gameObject()->children()) {
        auto* rect = child->activeSelf() ? ComponentCast<RectTransform>(child->transform()) : nullptr;
        if (!rect) continue;
        width += (placed.empty() ? 0 : spacing) + rect->sizeDelta().x;
        placed.push_back(rect);
    }
    // Widths 100 and 60 with spacing 20 total 180, so the children's left edges land at -90 and
    // 30.
    float x = -width / 2;
    for (RectTransform* rect : placed) {
        const float childWidth = rect->sizeDelta().x;
        rect->SetAnchorMin({0.5f, 0});
        rect->SetAnchorMax({0.5f, 1});
        rect->SetPivot({0, 0.5f});
        rect->SetAnchoredPosition({x, 0});
        rect->SetSizeDelta({childWidth, 0});
        x += childWidth + spacing;
    }
}

}  // namespace engine

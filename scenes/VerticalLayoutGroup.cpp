/*
 * Stacks the active children of its object from the top down, once on enabling and again in each
 * LateUpdate until disabled.
 */
#include "scenes/VerticalLayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

void VerticalLayoutGroup::OnEnable() {
    SetLayout();
    m_layoutPass = engine::Engine::AddFrameHook(engine::FramePhase::LateUpdate, [this] { SetLayout(); });
}

void VerticalLayoutGroup::OnDisable() {
    // The hook captures this, so it must not outlive the enabled component.
    engine::Engine::RemoveFrameHook(m_layoutPass);
    m_layoutPass = 0;
}

// With paddingTop 20, spacing 10 and a first child 100 tall, the tops lie at -20 and -130; an
// inactive child takes no room.
void VerticalLayoutGroup::SetLayout() {
    float y = -paddingTop;
    for (const auto& child : gameObject()->children()) {
        if (!child->activeSelf()) continue;
        auto* rect = dynamic_cast<engine::RectTransform*>(child->transform());
        if (!rect) continue;
        const float height = rect->sizeDelta().y;
        rect->SetAnchorMin({0, 1});
        rect->SetAnchorMax({1, 1});
        rect->SetPivot({0.5f, 1});
        rect->SetAnchoredPosition({0, y});
        rect->SetSizeDelta({-2 * paddingSide, height});
        y -= height + spacing;
    }
}

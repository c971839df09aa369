#include "engine/ui/VerticalLayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

template <class Each>
void ForEachRow(const GameObject& object, Each each) {
    for (const auto& child : object.children()) {
        if (!child->activeSelf()) continue;
        if (auto* rect = ComponentCast<RectTransform>(child->transform())) each(*rect);
    }
}

}  // namespace

void VerticalLayoutGroup::OnEnable() {
    SetLayout();
    m_layoutPass = Engine::AddFrameHook(FramePhase::LateUpdate, [this] { SetLayout(); });
}

void VerticalLayoutGroup::OnDisable() {
    Engine::RemoveFrameHook(m_layoutPass);
    m_layoutPass = 0;
}

// The rows are placed again only when something may have moved them: a row came, went or
// changed its size, or the padding changed (any change to a row's placement counts, to be
// safe; a placement elsewhere, a toast sliding in, does not).
void VerticalLayoutGroup::SetLayout() {
    if (Current() != m_laidOut) {
        float y = -paddingTop;
        ForEachRow(*gameObject(), [&](RectTransform& rect) {
            const float height = rect.sizeDelta().y;
            rect.SetAnchorMin({0, 1});
            rect.SetAnchorMax({1, 1});
            rect.SetPivot({0.5f, 1});
            rect.SetAnchoredPosition({0, y});
            rect.SetSizeDelta({-2 * paddingSide, height});
            y -= height + spacing;
        });
    }
    for (auto* fitter : GetComponents<ContentSizeFitter>())
        if (fitter->enabled()) fitter->SetLayoutVertical();
    m_laidOut = Current();
}

float VerticalLayoutGroup::preferredHeight() const {
    if (Current() == m_measured) return m_preferredHeight;
    float height = paddingTop;
    int rows = 0;
    ForEachRow(*gameObject(), [&](RectTransform& rect) {
        height += rect.sizeDelta().y;
        ++rows;
    });
    m_preferredHeight = paddingBottom + (rows > 0 ? height + spacing * (rows - 1) : height);
    m_measured = Current();
    return m_preferredHeight;
}

VerticalLayoutGroup::Inputs VerticalLayoutGroup::Current() const {
    return {GameObject::hierarchyVersion(),
            transform()->childPlacementVersion(),
            paddingTop,
            paddingSide,
            paddingBottom,
            spacing};
}

}  // namespace engine

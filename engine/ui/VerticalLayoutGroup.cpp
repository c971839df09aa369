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

void VerticalLayoutGroup::SetLayout() {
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
    for (auto* fitter : GetComponents<ContentSizeFitter>())
        if (fitter->enabled()) fitter->SetLayoutVertical();
}

float VerticalLayoutGroup::preferredHeight() const {
    float height = paddingTop;
    int rows = 0;
    ForEachRow(*gameObject(), [&](RectTransform& rect) {
        height += rect.sizeDelta().y;
        ++rows;
    });
    return rows > 0 ? height + spacing * (rows - 1) : height;
}

}  // namespace engine

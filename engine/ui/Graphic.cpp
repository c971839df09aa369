/*
 * Gives drawn components their colour change notice and their hit test.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const {
    return ComponentCast<RectTransform>(transform());
}

void Graphic::SetColor(const Color& color) {
    if (color == m_color) return;
    // Stored before the call, so the listener already reads the new colour.
    m_color = color;
    if (colorChanged) colorChanged(*this);
}

bool Graphic::Raycast(Vector2 screenPoint) const {
    if (!raycastTarget || !enabled() || !gameObject()->activeInHierarchy()) return false;
    RectTransform* rect = rectTransform();
    // Without a RectTransform there is no area to hit, so the graphic is passed over.
    if (!rect || !rect->ContainsScreenPoint(screenPoint)) return false;
    return CanvasGroup::AllowsRaycasts(gameObject());
}

}  // namespace engine

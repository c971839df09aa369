#include "engine/ui/ContrastText.h"

#include "engine/core/GameObject.h"
#include "engine/image/ColorUtility.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {

void ContrastText::OnEnable() {
    Apply();
    m_pass = Engine::AddFrameHook(FramePhase::LateUpdate, [this] { Apply(); });
}

void ContrastText::OnDisable() {
    Engine::RemoveFrameHook(m_pass);
    m_pass = 0;
}

Color ContrastText::Behind() const {
    const Graphic* front = background.Get();
    if (!front) return Color::black();
    // The parents' plain images, nearest first, until one lets nothing through.
    std::vector<Color> layers{front->color};
    for (const GameObject* o = front->gameObject()->parent(); o && layers.back().a < 1; o = o->parent())
        if (const auto* image = o->GetComponent<Image>(); image && image->enabled() && !image->sprite)
            layers.push_back(image->color);
    Color shown = Color::black();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) shown = ColorUtility::Over(*it, shown);
    shown.a = 1;
    return shown;
}

void ContrastText::Apply() {
    Text* label = GetComponent<Text>();
    if (!label) return;
    const Color behind = Behind();
    label->color = ColorUtility::ContrastRatio(light, behind) >= ColorUtility::ContrastRatio(dark, behind)
                       ? light
                       : dark;
}

}  // namespace engine

#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Vector.h"
#include "engine/ui/Forward.h"

// Sets every canvas scaler, on active canvases or not, to scale with the screen size with a
// match value taken from the screen, whenever the application manager reports a scene change
// with a UI ratio. The ratio is only the signal; it does not enter the match.
class UIScaler : public engine::Component {
    ENGINE_COMPONENT(UIScaler)

public:
    int width = 0;
    int height = 0;

    static constexpr engine::Vector2 ReferenceResolution{3200, 1800};
    static constexpr float MatchWidthOrHeight = 0.25f;

    // (width / reference x)^(1 - match) × (height / reference y)^match.
    static float GetScale(int width, int height, engine::Vector2 scalerReferenceResolution,
                          float scalerMatchWidthOrHeight);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void ApplicationManager_OnSceneChanged(float scaleFactor);
    void UpdateUIScale(const std::vector<engine::Canvas*>& canvasList);

    engine::Subscriptions m_subscriptions;
};

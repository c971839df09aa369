#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Forward.h"

// A second way to scale the canvases: a constant pixel size, either the service's ratio or a
// factor from a table of known phone resolutions. It is kept but listens to nothing, so
// neither way runs; UIScaler is the one in effect.
class UIScaleManager : public engine::Component {
    ENGINE_COMPONENT(UIScaleManager)

public:
    // The factor for a portrait resolution; 0.8 for one the table does not know.
    static float GetScaleFactor(int Width, int Height);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void ApplicationManager_OnSceneChanged(float scaleFactor);
    void UpdateUIScale(const std::vector<engine::Canvas*>& canvasList, float scaleFactor);
    void OnActiveSceneChanged();
    void UpdateUIScale(const std::vector<engine::Canvas*>& canvasList);
};

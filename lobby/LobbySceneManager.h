#pragma once
#include "engine/core/Component.h"

// Marks the lobby scene; it keeps no state and does nothing when it becomes active or inactive.
class LobbySceneManager : public engine::Component {
    ENGINE_COMPONENT(LobbySceneManager)
};

#pragma once
#include "engine/core/Component.h"

// The device-integrity check: whether the phone looks rooted (a su binary or a superuser app in
// the usual places). Nothing in the app acts on the answer.
class RootChecker : public engine::Component {
    ENGINE_COMPONENT(RootChecker)

public:
    bool IsDeviceRooted = false;

    void InitRootChecker();
};

#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/device/Forward.h"
#include "records/FbUser.h"

// The social sign-in: initializes the SDK when created, signs the user in with read
// permissions and hands the basic Graph profile to the caller as an FbUser. Every completion
// arrives on the frame thread; a completion that finds the controller destroyed does nothing.
class FbController : public engine::Component {
    ENGINE_COMPONENT(FbController)

public:
    static engine::WeakRef<FbController> Instance;

    // Single slots, set by Login: a second Login before the first completes takes over.
    std::function<void(const FbUser&)> OnFbLoginSuccess;
    std::function<void()> OnFbLoginFailure;

    void Login(std::function<void(const FbUser&)> OnFbLoginSuccess, std::function<void()> OnFbLoginFailure);

    void InitCallback();
    void OnHideUnity(bool isGameShown);
    void AuthCallback(const engine::LoginResult& result);
    void OnFacebookLogin(const engine::GraphResult& result);

protected:
    void Awake() override;
};

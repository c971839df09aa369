/*
 * Runs the sign-in as a chain of SDK callbacks: Awake starts the SDK, Login opens the permission
 * screen, AuthCallback asks Graph for the profile and OnFacebookLogin passes the outcome to a
 * stored function. The callbacks hold weak references and look the controller up when they run,
 * since an answer can take longer than the controller lives.
 */
#include "startup/FbController.h"

#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/device/FB.h"

engine::WeakRef<FbController> FbController::Instance;

void FbController::Awake() {
    Instance = this;
    // The SDK may already be running, for example from an earlier controller. Then it is not
    // initialized again and only the activation is signalled.
    if (engine::FB::IsInitialized()) {
        engine::FB::ActivateApp();
        return;
    }
    engine::WeakRef<FbController> self(this);
    engine::FB::Init(
        [self] {
            if (FbController* c = self.Get()) c->InitCallback();
        },
        [self](bool isGameShown) {
            if (FbController* c = self.Get()) c->OnHideUnity(isGameShown);
        });
}

void FbController::Login(std::function<void(const FbUser&)> onSuccess, std::function<void()> onFailure) {
    OnFbLoginSuccess = std::move(onSuccess);
    OnFbLoginFailure = std::move(onFailure);
    engine::WeakRef<FbController> self(this);
    engine::FB::LogInWithReadPermissions({"public_profile", "email"},
                                         [self](const engine::LoginResult& result) {
                                             if (FbController* c = self.Get()) c->AuthCallback(result);
                                         });
}

// Runs when initialization has ended, which does not mean that it worked, so the SDK is asked for
// its state again.
void FbController::InitCallback() {
    if (engine::FB::IsInitialized())
        engine::FB::ActivateApp();
    else
        engine::Log::Info("Failed to Initialize the Facebook SDK");
}

// The SDK's own screens cover the app: its clock stands still until they are gone.
void FbController::OnHideUnity(bool isGameShown) {
    engine::Time::SetTimeScale(isGameShown ? 1 : 0);
}

void FbController::AuthCallback(const engine::LoginResult&) {
    // The SDK's own login state decides here, not the result handed to the callback.
    if (!engine::FB::IsLoggedIn()) {
        engine::Log::Info("User cancelled login");
        return;
    }
    if (const engine::AccessToken* token = engine::AccessToken::CurrentAccessToken()) {
        engine::Log::Info(token->UserId);
        for (const std::string& permission : token->Permissions) engine::Log::Info(permission);
    }
    engine::WeakRef<FbController> self(this);
    // Graph returns only a few default fields unless the wanted ones are named, so a new FbUser
    // member needs its field added here too.
    engine::FB::API("/me?fields=id,first_name,last_name,email", engine::HttpMethod::GET,
                    [self](const engine::GraphResult& result) {
                        if (FbController* c = self.Get()) c->OnFacebookLogin(result);
                    });
}

void FbController::OnFacebookLogin(const engine::GraphResult& result) {
    if (!result.Error.empty()) {
        if (OnFbLoginFailure) OnFbLoginFailure();
        return;
    }
    // Keeps an absent key apart from an empty value: Graph leaves out the email when it has none
    // to give, and Email then stays without a value.
    auto member = [&](const std::string& key) -> std::optional<std::string> {
        if (!result.ResultDictionary.contains(key)) return std::nullopt;
        return result.GetValueOrDefault(key);
    };
    FbUser user;
    user.UserId = member("id");
    user.Name = member("first_name").value_or("") + " " + member("last_name").value_or("");
    user.Email = member("email");
    // Only the address is built here; the picture itself is not fetched.
    user.ProfilePic = engine::FB::GraphApiHost + "/" + user.UserId.value_or("") +
                      "/picture?type=large&return_ssl_resources=1";
    if (OnFbLoginSuccess) OnFbLoginSuccess(user);
}

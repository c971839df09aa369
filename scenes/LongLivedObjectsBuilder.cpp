/*
 * Creates the objects that persist between scenes and copies the deployment's settings into the
 * server manager. Build runs whenever the start-up scene loads but does its work only while no
 * ServerManager exists; one BuildScope spans it all, so the server manager has its settings before
 * it wakes.
 */
#include "scenes/LongLivedObjectsBuilder.h"

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/device/AudioSource.h"
#include "net/DeviceManager.h"
#include "net/RpcController.h"
#include "net/ServerManager.h"
#include "scenes/ApplicationManagerBuilder.h"
#include "scenes/DeploymentSettings.h"
#include "shell/AudioManager.h"
#include "shell/UIScaler.h"
#include "startup/ApiController.h"
#include "startup/FbController.h"

namespace {

// Creates a root object, marks it to survive scene loads and returns its new component, whose
// fields the caller can still fill while the build scope is open.
template <class T>
T* LongLived(const std::string& name) {
    engine::GameObject* object = engine::GameObject::Create(name);
    // Some of these keep themselves across scene loads; the rest are kept here.
    engine::Object::DontDestroyOnLoad(object);
    return object->AddComponent<T>();
}

void BuildAudio() {
    auto* audio = LongLived<AudioManager>("AudioManager");
    engine::Transform* parent = audio->transform();
    // The clip's name also names the child object. As children of the audio manager the sources
    // survive scene loads with it; only the background music loops.
    auto source = [parent](const char* clip, bool loop = false) {
        auto* s = engine::GameObject::Create(clip, parent)->AddComponent<engine::AudioSource>();
        s->clip = clip;
        s->loop = loop;
        return s;
    };
    audio->BgMusic = source("bg_music", true);
    audio->ButtonClick = source("button_click");
    audio->CollectReward = source("collect_reward");
    audio->DialogOpen = source("dialog_open");
    audio->CardFlip = source("card_flip");
    audio->CardDealt = source("card_dealt");
    audio->PlaceBet = source("place_bet");
    audio->GotTurn = source("got_turn");
    audio->Warning = source("warning");
    audio->Fold = source("fold");
    audio->Win = source("win");
    audio->Showdown = source("showdown");
    audio->SideShow = source("side_show");
}

}  // namespace

void LongLivedObjectsBuilder::Build(const DeploymentSettings& settings) {
    // Without this, returning to the start-up scene would create a second set beside the one that
    // survived.
    if (ServerManager::Instance) return;
    engine::BuildScope scope;

    auto* server = LongLived<ServerManager>("ServerManager");
    server->BrandName = settings.BrandName;
    server->serverAddress = settings.serverAddress;
    server->IsAllowHttp = settings.IsAllowHttp;
    server->BaseURL = settings.BaseURL;
    server->API = settings.API;
    server->GameServer = settings.GameServer;
    // Rounded up because the field holds whole seconds: 2.5 becomes 3, and 0.4 becomes 1 where a
    // plain cast would give 0.
    server->RequestTimeout = static_cast<int>(std::ceil(settings.RequestTimeout));
    server->MaxReplyBytes = static_cast<std::size_t>(settings.MaxReplyBytes);

    LongLived<ApiController>("ApiController");
    ApplicationManagerBuilder::Build();  // it keeps itself across scene loads
    LongLived<RpcController>("RpcController");
    LongLived<UIScaler>("UIScaler");
    LongLived<DeviceManager>("DeviceManager");
    LongLived<FbController>("FbController");
    BuildAudio();
}

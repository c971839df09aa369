/*
 * Queues remote calls by method name, sends them through ServerManager once the hub connection is
 * alive, and receives the RPC replies. WebRPC stores the call in RpcRequestsList and passes
 * ServerManager::IsAlive a callback that empties the list and raises each entry as an RPC event.
 * Start hands RpcResponse to the server manager, so ServerManager::Instance must be set by then,
 * which that class does in Awake.
 */
#include "net/RpcController.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "common/ExtensionLibrary.h"
#include "engine/core/Log.h"
#include "net/ServerManager.h"
#include "net/wire/SecretMembers.h"
#include "shell/ApplicationManager.h"

engine::WeakRef<RpcController> RpcController::Instance;

void RpcController::Awake() {
    Instance = this;
    DontDestroyOnLoad(gameObject());
}

void RpcController::Start() {
    ServerManager* server = ServerManager::Instance;
    if (!server) return;
    // The server manager keeps this handler, so it holds a weak reference: a reply that arrives
    // after this controller is destroyed is ignored.
    engine::WeakRef<RpcController> self(this);
    server->AttachRpc([self](const BaseDataModel& response) {
        if (RpcController* controller = self.Get()) controller->RpcResponse(response);
    });
}

void RpcController::WebRPC(const std::string& rpcName, const wire::JsonValue& data, int actionCode) {
    RpcRequestModel request;
    request.Method = rpcName;
    request.ActionCode = actionCode;
    request.Data = data;
    // Stored before IsAlive is asked, so a callback that runs at once already finds this call in
    // the list. If the connection fails, the entry stays and goes out with a later flush.
    ManageRPCRequest(request, true);

    ServerManager* server = ServerManager::Instance;
    if (!server) return;
    engine::WeakRef<RpcController> self(this);
    // The connection keeps one pending callback, so the one that runs flushes every call made
    // while it was down; each goes out with the values stored with it.
    auto flushed = std::make_shared<bool>(false);
    server->IsAlive(
        [self, flushed] {
            RpcController* controller = self.Get();
            ServerManager* manager = ServerManager::Instance;
            if (*flushed || !controller || !manager) return;
            *flushed = true;
            // The list is emptied before anything is sent, so a call added during the loop lands
            // in the new list and cannot upset the iteration.
            std::vector<RpcRequestModel> pending = std::exchange(controller->RpcRequestsList, {});
            for (const RpcRequestModel& entry : pending) {
                manager->RaiseEvent(entry.Method.value_or(""), entry.Data, entry.ActionCode,
                                    RequestType::RPC);
            }
        },
        [](const std::string&) {});
}

std::vector<RpcRequestModel>& RpcController::ManageRPCRequest(const RpcRequestModel& rpcData,
                                                              bool IsRequestToAdd) {
    auto found = std::find_if(RpcRequestsList.begin(), RpcRequestsList.end(),
                              [&](const RpcRequestModel& entry) { return entry.Method == rpcData.Method; });
    if (!IsRequestToAdd) {
        if (found != RpcRequestsList.end()) RpcRequestsList.erase(found);
    } else if (found != RpcRequestsList.end()) {
        // The waiting entry keeps its own data: after WebRPC("ping", a, 1) and WebRPC("ping", b,
        // 2) with no flush between them, "ping" goes out once, with a and 1.
        engine::Log::Info(ExtensionLibrary::ToCustomFormatString(
            "ManageRPCRequest :::::Request already exists..." + rpcData.Method.value_or(""),
            ExtensionLibrary::CustomColors::BLUE, ExtensionLibrary::CustomTextSize::TEN));
    } else {
        RpcRequestsList.push_back(rpcData);
    }
    return RpcRequestsList;
}

void RpcController::RpcResponse(const BaseDataModel& responseData) {
    engine::Log::Info(wire::MaskSecretMembers(responseData.Data.Json()));
    if (ExtensionLibrary::IsNullOrEmpty(responseData.Method)) {
        ApplicationManager* app = ApplicationManager::Instance;
        if (!app) return;
        app->HideLoader();
        app->ShowActionDialog(
            "Alert", "Something went wrong please check RPC response data", false, false, true, "Ok",
            [] {
                if (ApplicationManager* manager = ApplicationManager::Instance) manager->HideActionDialog();
            },
            false, "Text", nullptr);
        return;
    }
    // The app defines no remote procedures of its own, so a named reply needs nothing more.
}

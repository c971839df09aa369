#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "net/wire/BaseDataModel.h"
#include "net/wire/JsonValue.h"
#include "net/wire/RpcRequestModel.h"

// Remote procedure calls over the hub: a call waits in the pending list (one per method name)
// until the connection is alive, then every pending call goes out as an RPC envelope for the
// active room, each with its own method, data and action code. The service's RPC envelopes
// come back to RpcResponse through the server manager.
//
//     RpcController::Instance->WebRPC("ping", wire::ToJsonValue(parameters), 0);
class RpcController : public engine::Component {
    ENGINE_COMPONENT(RpcController)

public:
    // The newest controller created; reads null once it is destroyed.
    static engine::WeakRef<RpcController> Instance;

    // Pending calls in the order they were made.
    std::vector<RpcRequestModel> RpcRequestsList;

    void WebRPC(const std::string& rpcName, const wire::JsonValue& data, int actionCode);
    // Adds a call unless one of that method is pending (logged), or removes the first of that
    // method; returns the pending list.
    std::vector<RpcRequestModel>& ManageRPCRequest(const RpcRequestModel& rpcData, bool IsRequestToAdd);
    // The handler of RPC envelopes.
    void RpcResponse(const BaseDataModel& responseData);

protected:
    void Awake() override;
    void Start() override;
};

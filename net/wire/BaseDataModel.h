#pragma once
#include <optional>
#include <string>

#include "net/wire/JsonValue.h"
#include "net/wire/Record.h"
#include "net/wire/RequestType.h"

// The envelope of every API request and reply and of every hub event request and reply.
// A request built without setting Type goes out as RPC.
struct BaseDataModel {
    RequestType Type = RequestType::RPC;
    std::optional<std::string> RoomId;
    std::optional<std::string> LobbyId;
    std::optional<std::string> Method;
    std::optional<std::string> Message;
    wire::JsonValue Data;
    bool Status = false;
    int ActionCode = 0;

    bool operator==(const BaseDataModel&) const = default;
};
WIRE_RECORD(BaseDataModel, Type, RoomId, LobbyId, Method, Message, Data, Status, ActionCode)

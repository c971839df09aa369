#pragma once
#include <optional>
#include <string>

#include "net/wire/JsonValue.h"
#include "net/wire/Record.h"

// A public broadcast, sent and received on the hub.
struct BroadcastDataModel {
    std::optional<std::string> RoomId;
    std::optional<std::string> LobbyId;
    std::optional<std::string> Method;
    wire::JsonValue Data;

    bool operator==(const BroadcastDataModel&) const = default;
};
WIRE_RECORD(BroadcastDataModel, RoomId, LobbyId, Method, Data)

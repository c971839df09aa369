#pragma once
#include <optional>
#include <string>

#include "net/wire/Record.h"

// A room's identity: the answer to every room operation, and the active room.
struct RoomInfo {
    std::optional<std::string> Msg;
    std::optional<std::string> LobbyId;
    std::optional<std::string> RoomId;

    bool operator==(const RoomInfo&) const = default;
};
WIRE_RECORD(RoomInfo, Msg, LobbyId, RoomId)

#pragma once
#include <optional>
#include <string>

#include "net/wire/Record.h"

// The service's answer to a user connection.
struct LobbyInfo {
    std::optional<std::string> Msg;
    std::optional<std::string> LobbyId;

    bool operator==(const LobbyInfo&) const = default;
};
WIRE_RECORD(LobbyInfo, Msg, LobbyId)

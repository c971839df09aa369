#pragma once
#include <optional>
#include <string>

#include "net/wire/OrderedMap.h"
#include "net/wire/Record.h"

// Options for creating or joining a room. The two lifetimes are in the service's unit. A map
// that was never given holds no value and is written as null, as every field without one is.
struct RoomOptions {
    int MaxPlayers = 0;
    int PlayerTtl = 0;
    int EmptyRoomTtl = 0;
    std::optional<wire::OrderedMap<std::string>> CustomRoomProperties;
    std::optional<wire::OrderedMap<std::string>> PlayerProperties;

    bool operator==(const RoomOptions&) const = default;
};
WIRE_RECORD(RoomOptions, MaxPlayers, PlayerTtl, EmptyRoomTtl, CustomRoomProperties, PlayerProperties)

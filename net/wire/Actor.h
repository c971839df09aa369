#pragma once
#include <optional>
#include <string>

#include "net/wire/Record.h"

// The user identity sent when a user is connected on the hub.
struct Actor {
    std::optional<std::string> UserId;
    std::optional<std::string> IpAddress;
    double Lat = 0;
    double Long = 0;
    std::optional<std::string> DeviceId;
};
WIRE_RECORD(Actor, UserId, IpAddress, Lat, Long, DeviceId)

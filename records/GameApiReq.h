#pragma once
#include <optional>
#include <string>

#include "net/wire/Record.h"

// Part of the service's record set; nothing here builds, sends or reads it.
struct GameApiReq {
    std::optional<std::string> Data;

    bool operator==(const GameApiReq&) const = default;
};
WIRE_RECORD(GameApiReq, Data)
